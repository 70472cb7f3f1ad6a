// The desktop-icons button: placement arithmetic, the style file, the boxes,
// and the silent failures, on an engine without a desktop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/DesktopIconFire.h"
#include "engine/state/StateFile.h"
#include "engine/state/StyleMapping.h"
#include "tests/engine/EngineTestSupport.h"

using namespace quelma;

namespace {

// Path of the style file that the button tests load; the max-count test reads it, changes its text
// and writes a copy.
const std::string AlternateFire = std::string(QUELMA_SOURCE_DIR) + "/Data/Alternate fire.quelma";

// The settings window as the button sees it: boxes as flags, the real state
// file reader, and a log of the calls in order.
class TFakeHost : public IDesktopIconsHost {
public:
  // Keeps the form so that LoadStateFile loads into the same engine the button has just placed
  // emitters on.
  explicit TFakeHost(TPartForm& Form) : FForm(Form) {}
  TDesktopIcons Icons;
  // Makes GetDesktopIcons throw after logging "icons ", so the click ends before anything else is
  // called.
  bool ThrowOnIcons = false;
  // Makes LoadStateFile throw after logging "load", after the boxes have already been set.
  bool ThrowOnLoad = false;
  bool KeepInFront = true;
  bool LoadStyle = false;
  bool LoadArt = false;
  TStyleSettings Style;
  // Each call appends one token. NoIconsFound appends "none" without a trailing space, so an
  // expected log like "icons none" matches exactly.
  std::string Log;

  TDesktopIcons GetDesktopIcons() override {
    Log += "icons ";
    if (ThrowOnIcons)
      throw std::runtime_error("no access");
    return Icons;
  }
  void SetKeepInFront(bool C) override {
    KeepInFront = C;
    Log += C ? "front+ " : "front- ";
  }
  void NoIconsFound() override { Log += "none"; }
  void SetLoadStyle(bool C) override {
    LoadStyle = C;
    Log += C ? "style+ " : "style- ";
  }
  void SetLoadArt(bool C) override {
    LoadArt = C;
    Log += C ? "art+ " : "art- ";
  }
  void LoadStateFile(const std::string& FileName) override {
    Log += "load";
    if (ThrowOnLoad)
      throw EStateFileError(StateLoadErrorText);
    // The load reads the box flags as they are at this moment, so SetLoadStyle and SetLoadArt must
    // come before LoadStateFile for the file's style and art to load.
    TStateFileOptions o;
    o.LoadStyle = LoadStyle;
    o.LoadArt = LoadArt;
    LoadSaveState(FileName, false, FForm, Style, o);
  }

private:
  TPartForm& FForm;
};

// Lays icons out in columns of five, 90 pixels apart across and 80 down, from (20, 10). For
// example, i = 7 gives (20 + 90 * 1, 10 + 80 * 2) = (110, 170).
std::vector<TIconPoint> Grid(int n) {
  std::vector<TIconPoint> v;
  for (int i = 0; i < n; ++i)
    v.push_back({20 + 90 * (i / 5), 10 + 80 * (i % 5)});
  return v;
}

class DesktopIconFireTest : public EngineTest {
protected:
  TFakeHost host{form};
  // Some art of the user's own, to see it replaced.
  void DrawSomething() {
    for (int i = 0; i < 7; ++i)
      form.AddEmitter(nullptr, 256, float(i), -300.0f);
  }
};

// Ten icons at six emitters each give 60. The log order shows the icons are read first,
// keep-in-front is cleared, both boxes are set, and the file is loaded last.
TEST_F(DesktopIconFireTest, TenIconsGiveSixtyEmittersAndTheFileStyle) {
  DrawSomething();
  host.Icons.Positions = Grid(10);
  host.Icons.IconSize = 48;
  ASSERT_TRUE(DeskIconsBtnClick(form, host, AlternateFire));
  EXPECT_EQ(form.FEmitters.Count, 60); // the file's empty art replaced the drawing
  EXPECT_EQ(host.Log, "icons front- style+ art+ load");
  EXPECT_FALSE(host.KeepInFront);
  EXPECT_EQ(host.Style.Thickness, 6); // "Alternate fire" is the small-flame style
  EXPECT_EQ(host.Style.MaxAlpha, 120);
  // The emitters follow the engine's shared style (no own copy).
  for (int32_t i = 0; i < form.FEmitters.Count; ++i)
    EXPECT_FALSE(form.Emitter(i)->HasOwnStyle());
}

TEST_F(DesktopIconFireTest, MaxCountOfTheLoadedStyleKeepsTheNewest) {
  std::ifstream in(AlternateFire, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  // The matched text `Max_count="10000"` is 17 characters, which is the length passed to replace.
  const auto at = s.find("Max_count=\"10000\"");
  ASSERT_NE(at, std::string::npos);
  s.replace(at, 17, "Max_count=\"25\"");
  const auto file = std::filesystem::temp_directory_path() / "quelma-icons-maxcount.quelma";
  std::ofstream(file, std::ios::binary) << s;

  host.Icons.Positions = Grid(10);
  ASSERT_TRUE(DeskIconsBtnClick(form, host, file.string()));
  std::filesystem::remove(file);
  EXPECT_EQ(form.FMaxCount, 25);
  // Of the 60 placed, only the newest 25 (originals 35 to 59) remain. Kept index 19 is original
  // 54, the first emitter of the tenth icon. With no icon size that emitter sits at (X + 16, Y +
  // 5).
  ASSERT_EQ(form.FEmitters.Count, 25);
  // The last icon's six emitters are the newest and survive.
  const TIconPoint last = host.Icons.Positions.back();
  EXPECT_FLOAT_EQ(form.Emitter(19)->X, float(last.X + 16) - form.OriginX);
  EXPECT_FLOAT_EQ(form.Emitter(19)->Y, float(last.Y + 5) - form.OriginY);
}

TEST_F(DesktopIconFireTest, IconSize48AtScreenPoint100_200) {
  // Half of size 48 is 24, so the first emitter lands at (100 + 24, 200 + 5) = (124, 205). The
  // five row emitters spread 4 pixels apart around X 124, at Y = 203 + 2 * r.
  host.Icons.Positions = {{100, 200}};
  host.Icons.IconSize = 48;
  RandSeed = SeedBefore(0x80000000u); // the first row emitter draws r = 0.5
  ASSERT_TRUE(DeskIconsBtnClick(form, host, AlternateFire));
  ASSERT_EQ(form.FEmitters.Count, 6);
  EXPECT_FLOAT_EQ(form.Emitter(0)->X, 124 - form.OriginX);
  EXPECT_FLOAT_EQ(form.Emitter(0)->Y, 205 - form.OriginY);
  const float dx[5] = {-8, -4, 0, 4, 8};
  for (int k = 0; k < 5; ++k) {
    const TEmitter& e = *form.Emitter(1 + k);
    EXPECT_FLOAT_EQ(e.X, 124 + dx[k] - form.OriginX) << k;
    EXPECT_GE(e.Y, 203 - form.OriginY) << k;
    EXPECT_LT(e.Y, 205 - form.OriginY) << k;
  }
  EXPECT_FLOAT_EQ(form.Emitter(1)->Y, 204 - form.OriginY); // 200 + 3 + 2 * 0.5
}

TEST_F(DesktopIconFireTest, UnknownIconSizeMeans32AndOneDrawPerRowEmitter) {
  // Size 0 is treated as 32. The icon at (0, 0) gets X 16; the one at (-50, 1000) gets (-34,
  // 1005).
  host.Icons.Positions = {{0, 0}, {-50, 1000}}; // a monitor left of the primary too
  const uint32_t before = RandSeed;
  ASSERT_TRUE(DeskIconsBtnClick(form, host, AlternateFire));
  ASSERT_EQ(form.FEmitters.Count, 12);
  EXPECT_FLOAT_EQ(form.Emitter(0)->X, 16 - form.OriginX);
  EXPECT_FLOAT_EQ(form.Emitter(6)->X, -34 - form.OriginX);
  EXPECT_FLOAT_EQ(form.Emitter(6)->Y, 1005 - form.OriginY);
  // Two icons with five row emitters each make ten draws. Each draw advances the seed as seed *
  // 134775813 + 1.
  uint32_t expected = before;
  for (int i = 0; i < 10; ++i)
    expected = expected * 134775813u + 1u;
  EXPECT_EQ(RandSeed, expected);
}

TEST_F(DesktopIconFireTest, NoIconsChangesNothingAndSaysSo) {
  DrawSomething();
  const int32_t Before = form.FEmitters.Count;
  // Returns false with the style untouched. The log stops at "icons none", so keep-in-front and
  // the boxes are never set.
  EXPECT_FALSE(DeskIconsBtnClick(form, host, AlternateFire));
  EXPECT_EQ(form.FEmitters.Count, Before);
  EXPECT_EQ(host.Style, TStyleSettings{});
  EXPECT_EQ(host.Log, "icons none");
}

TEST_F(DesktopIconFireTest, SecondClickReplacesTheArtAgain) {
  host.Icons.Positions = Grid(10);
  ASSERT_TRUE(DeskIconsBtnClick(form, host, AlternateFire));
  DrawSomething();
  ASSERT_TRUE(DeskIconsBtnClick(form, host, AlternateFire));
  // Still 60, not 120. The second click drops both the first placement and the drawing, so emitter
  // 0 is back at the first grid cell, (20 + 16, 10 + 5).
  ASSERT_EQ(form.FEmitters.Count, 60);
  EXPECT_FLOAT_EQ(form.Emitter(0)->X, 20 + 16 - form.OriginX);
  EXPECT_FLOAT_EQ(form.Emitter(0)->Y, 10 + 5 - form.OriginY);
}

TEST_F(DesktopIconFireTest, MissingStyleFilePlacesWithTheCurrentStyle) {
  DrawSomething();
  host.Icons.Positions = Grid(2);
  // With no file to load, the click still succeeds. The two icons' 12 emitters are added on top of
  // the 7 drawn ones, and the style stays at its default.
  ASSERT_TRUE(DeskIconsBtnClick(form, host, "/nonexistent/Alternate fire.quelma"));
  EXPECT_EQ(form.FEmitters.Count, 7 + 12);
  EXPECT_EQ(host.Style, TStyleSettings{});
}

TEST_F(DesktopIconFireTest, FailuresEndTheClickSilently) {
  struct Case {
    const char* Name;
    bool ThrowOnIcons, ThrowOnLoad;
    const char* Log;
  } cases[] = {
      {"icons unreadable", true, false, "icons "},
      {"style file broken", false, true, "icons front- style+ art+ load"},
  };
  for (const Case& c : cases) {
    // A fresh host per case, so each log starts empty. Both cases must return false and leave the
    // form with no emitters.
    TFakeHost h(form);
    h.Icons.Positions = Grid(3);
    h.ThrowOnIcons = c.ThrowOnIcons;
    h.ThrowOnLoad = c.ThrowOnLoad;
    EXPECT_FALSE(DeskIconsBtnClick(form, h, AlternateFire)) << c.Name;
    EXPECT_EQ(form.FEmitters.Count, 0) << c.Name;
    EXPECT_EQ(h.Log, c.Log) << c.Name;
  }
}

} // namespace
