// The button's settings-window side: real check boxes whose toggled handlers
// run, the engine, the shipped style file, and the icons of a fixture home
// read through Qt's screens.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/desktopicons/DesktopIconsHost.h"
#include "engine/FlameDisplay.h"
#include "engine/FlameEngine.h"
#include "engine/state/StateFile.h"
#include "engine/state/StyleMapping.h"
#include "tests/ScopedEnv.h"
#include "tests/app/SettingsTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace quelma;

namespace fs = std::filesystem;

namespace {

class DesktopIconsHostTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { SettingsTestApp(); } // before any widget member
  void SetUp() override {
    form.OriginX = 400;
    form.OriginY = 300;
    front.setChecked(true);
    QObject::connect(&front, &QCheckBox::toggled,
                     [this](bool on) { log += on ? "front+ " : "front- "; });
    QObject::connect(&style, &QCheckBox::toggled,
                     [this](bool on) { log += on ? "style+ " : "style- "; });
    QObject::connect(&art, &QCheckBox::toggled, [this](bool on) { log += on ? "art+ " : "art- "; });
  }

  // What the settings window's "Load" does, with the boxes as they are.
  void Load(const QString& FileName) {
    log += "load";
    TStateFileOptions o;
    o.LoadStyle = style.isChecked();
    o.LoadArt = art.isChecked();
    LoadSaveState(QFile::encodeName(FileName).toStdString(), false, form, settings, o);
  }

  TSurfaceDisplay display;
  TPartForm form{display};
  TStyleSettings settings;
  QCheckBox front, style, art;
  std::string log;
  QStringList notes; // what the host told the user: text, then detail
  TDesktopIconsHost host{
      &front, &style, &art, [this](const QString& f) { Load(f); },
      [this](const QString& text, const QString& detail) { notes << text << detail; }};
  const std::string styleFile = std::string(QUELMA_SOURCE_DIR) + "/Data/Alternate fire.quelma";
};

TEST_F(DesktopIconsHostTest, ClickRunsTheBoxHandlersLoadsAndPlaces) {
  style.setChecked(true); // already set: no handler runs for it
  log.clear();
  host.ReadIcons = [] { return TDesktopIcons{{{100, 200}, {300, 200}}, 48}; };
  ASSERT_TRUE(DeskIconsBtnClick(form, host, styleFile));
  EXPECT_EQ(log, "front- art+ load");
  EXPECT_FALSE(front.isChecked());
  EXPECT_TRUE(art.isChecked());
  ASSERT_EQ(form.FEmitters.Count, 12);
  EXPECT_FLOAT_EQ(form.Emitter(0)->X, 124 - form.OriginX);
  EXPECT_FLOAT_EQ(form.Emitter(0)->Y, 205 - form.OriginY);
  EXPECT_EQ(settings.Thickness, 6);
}

TEST_F(DesktopIconsHostTest, NoIconsSayWhyAndLeaveTheBoxesAndTheArt) {
  form.AddEmitter(nullptr, 256, 5, 6);
  log.clear();
  host.ReadIcons = [] { return TDesktopIcons{}; };
  EXPECT_FALSE(DeskIconsBtnClick(form, host, styleFile));
  ASSERT_EQ(notes.size(), 2);
  EXPECT_EQ(notes[0], QStringLiteral("No desktop icons were found: nothing was set on fire."));
  EXPECT_TRUE(notes[1].contains(QStringLiteral("\"Keep in front\" are as they were")));
  EXPECT_EQ(log, "");
  EXPECT_TRUE(front.isChecked());
  EXPECT_EQ(form.FEmitters.Count, 1);
}

TEST_F(DesktopIconsHostTest, FixtureHomeGivesTheGridOfTheDesktopFolder) {
  const TTempFolder folder("quelma-host");
  const fs::path home = folder;
  fs::create_directories(home / "Desktop");
  for (const char* n : {"b.txt", "a.txt", "c"})
    std::ofstream(home / "Desktop" / n) << "x";
  TScopedEnv h("HOME", home.c_str()), c("XDG_CONFIG_HOME", nullptr), d("XDG_DESKTOP_DIR", nullptr),
      cur("XDG_CURRENT_DESKTOP", nullptr);

  const TDesktopPlace place = CurrentDesktopPlace();
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(place.WorkArea, (TScreenRect{work.left(), work.top(), work.width(), work.height()}));
  ASSERT_FALSE(place.Monitors.empty());
  EXPECT_EQ(place.DesktopDir, home / "Desktop");

  ASSERT_TRUE(DeskIconsBtnClick(form, host, styleFile)); // the host reads the real desktop
  fs::remove_all(home);
  ASSERT_EQ(form.FEmitters.Count, 18);
  // The first icon of the default grid: 80 x 72 cells 8 pixels in, a
  // 32-pixel icon centred, 4 pixels down; its centre emitter 16 right, 5 down.
  EXPECT_FLOAT_EQ(form.Emitter(0)->X, float(work.left() + 8 + 24 + 16) - form.OriginX);
  EXPECT_FLOAT_EQ(form.Emitter(0)->Y, float(work.top() + 8 + 4 + 5) - form.OriginY);
}

} // namespace
