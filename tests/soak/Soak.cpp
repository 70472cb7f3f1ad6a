/*
 * Drives the flame engine for a set number of seconds through random frames and user-like actions,
 * then reports counts and memory use. A TSoak holds the display, form and style under test; Frame
 * and Act each change the engine and then call Check, which records only the first broken
 * invariant in Fault. RunSoak makes a temporary folder, sets up the desktop, loads any startup
 * files and seeds emitters. Its loop runs until time is up or Fault is set, spacing actions with
 * its own generator and bounding resident memory. On a fault the state is saved and the folder
 * kept for a closer look.
 */
#include "tests/soak/Soak.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/FlameEngine.h"
#include "engine/state/BitmapImport.h"
#include "engine/state/DataFolders.h"
#include "engine/state/StateFile.h"
#include "engine/state/StyleMapping.h"
#include "graphics/surface/DIBmp.h"
#include "tests/support/TempFolder.h"
#include "tools/FrameImage.h"

using namespace quelma;

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
// Set when built with AddressSanitizer, found through GCC's macro or Clang's __has_feature; it
// turns the memory bound off in RunSoak.
#define QUELMA_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUELMA_SOAK_ASAN 1
#endif
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Resident memory of this process in bytes, 0 when it cannot be read.
int64_t ResidentBytes() {
  // statm gives the total size and then the resident size, both in pages. Resident pages times the
  // page size gives bytes. Where the file cannot be read the result is 0, which RunSoak takes to
  // mean no bound.
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0, resident = 0;
  if (!(statm >> size >> resident))
    return 0;
  return resident * int64_t(::sysconf(_SC_PAGESIZE));
}

double Megabytes(int64_t Bytes) {
  return double(Bytes) / (1024.0 * 1024.0);
}

// Reads the whole file as bytes, so it can be compared byte for byte with the text that was
// written.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Tallies for the final report. MostEmitters is the largest emitter count any Check has seen.
struct TCounts {
  int64_t Frames = 0, Actions = 0, StyleChanges = 0, Strokes = 0, Added = 0, Deletions = 0,
          ArtOps = 0, Saves = 0, Reloads = 0, ShippedLoads = 0, Imports = 0;
  int32_t MostEmitters = 0;
};

class TSoak {
public:
  // Keeps the latest debug caption, so Frame can check that a frame in debug mode produced a
  // readout.
  TSoak(const TRenderOptions& O, fs::path Dir) : O(O), Dir(std::move(Dir)) {
    Form.OnDebugCaption = [this](const std::string& Caption) { LastCaption = Caption; };
  }

  TSurfaceDisplay Display;
  TPartForm Form{Display};
  TStyleSettings Style;
  TCounts Counts;
  std::string Fault; // the first broken invariant

  // Reads, not writes, since false is passed. A file that is not a state file and one that throws
  // EStateFileError both return false with a message, so callers handle one failure path.
  bool LoadFile(const std::string& File, std::string& Error) {
    try {
      if (!LoadSaveState(File, false, Form, Style, FileOptions(O.DecimalSeparator))) {
        Error = File + ": not a state file";
        return false;
      }
    } catch (const EStateFileError& e) {
      Error = File + ": " + e.what();
      return false;
    }
    return true;
  }

  // One frame: the timer may have swallowed a few ticks before it.
  void Frame() {
    // About one frame in eight (Pick(0, 7) == 0) passes 1 to 3 swallowed ticks; the others pass 0.
    Form.Tick(int32_t(Pick(0, 7) == 0 ? Pick(1, 3) : 0));
    ++Counts.Frames;
    // A caption counts only if it starts with "Emitters: "; rfind at position 0 is a prefix test.
    if (Fault.empty() && Form.FDebug && LastCaption.rfind("Emitters: ", 0) != 0)
      Fault = "no debug readout after a frame in debug mode";
    Check("after a frame");
  }

  // One random action of a user (or of a file, or of the desktop icons).
  void Act() {
    // The first sixteen actions go through every kind once, so that even a
    // short soak uses them all.
    const int64_t kind = Counts.Actions < 16 ? Counts.Actions : Pick(0, 15);
    ++Counts.Actions;
    switch (kind) {
    case 0:
    case 1:
    case 2:
    case 3:
      ChangeStyleValue();
      break;
    case 4:
    case 5:
    case 6:
      Stroke();
      break;
    case 7:
      DeleteSome();
      break;
    case 8:
      ArtOperation();
      break;
    case 9:
    case 10:
      SaveAndReload();
      break;
    case 11:
      LoadShippedFile();
      break;
    case 12:
      ImportPicture();
      break;
    case 13:
      ToggleCheck();
      break;
    case 14:
      // Back to the default settings, applied as a whole.
      Style = TStyleSettings{};
      ApplyStyle(Form, Style);
      ++Counts.StyleChanges;
      break;
    default:
      LowerMaxCount();
      break;
    }
    Check("after an action");
  }

  // Checks what must hold whatever happened; records the first fault.
  void Check(const char* When) {
    // Only the first fault is kept; once it is set, RunSoak's loop stops at its next test.
    if (!Fault.empty())
      return;
    auto fail = [&](const std::string& What) { Fault = What + " (" + When + ")"; };
    Counts.MostEmitters = std::max(Counts.MostEmitters, Form.FEmitters.Count);
    // Must hold even right after LowerMaxCount lowers the limit.
    if (Form.FEmitters.Count > Form.FMaxCount)
      return fail("emitter count " + std::to_string(Form.FEmitters.Count) + " above FMaxCount " +
                  std::to_string(Form.FMaxCount));
    for (int32_t i = 0; i < Form.FEmitters.Count; ++i) {
      const TEmitter& e = *Form.Emitter(i);
      // Positions must be finite, while fall and life are only checked for NaN.
      if (!std::isfinite(e.X) || !std::isfinite(e.Y) || std::isnan(e.Fall) || std::isnan(e.Life))
        return fail("emitter " + std::to_string(i) +
                    " holds a position, fall or life that is no number");
      // BaseAlpha runs from 0 to 256, with 256 the full stroke intensity; Alpha may reach 65536.
      if (e.Alpha < 0 || e.Alpha > 65536 || e.BaseAlpha < 0 || e.BaseAlpha > 256)
        return fail("emitter " + std::to_string(i) + " has an intensity out of range");
      // An emitter's style pointer must point to its own copy or to the form's shared style; any
      // other address fails.
      if (e.Style != &e.OwnStyle && e.Style != &Form.FStyle)
        return fail("emitter " + std::to_string(i) +
                    " follows a style that is neither its own nor the shared one");
    }
    const TRect b = Display.FLayeredBounds;
    const TRect& d = Form.DesktopRect;
    // The bounds (0, 0, 16, 16) are taken as the reset window and are exempt from the desktop
    // test.
    const bool reset = b.Left == 0 && b.Top == 0 && b.Right == 16 && b.Bottom == 16;
    if (!reset && (b.Left < d.Left || b.Top < d.Top || b.Right > d.Right || b.Bottom > d.Bottom))
      return fail("the flame window (" + RectText(b) + ") leaves the desktop (" + RectText(d) +
                  ")");
    const TDIBmp& s = Display.FSurface;
    // The surface must have the window's size and 32 bits per pixel.
    if (s.Width != b.Width() || s.Height != b.Height() || s.BitCount != 32)
      return fail("the surface (" + std::to_string(s.Width) + "x" + std::to_string(s.Height) +
                  ") does not match the flame window (" + RectText(b) + ")");
  }

private:
  const TRenderOptions& O;
  const fs::path Dir;
  std::mt19937 Gen{0x50AC}; // the soak's own choices; the engine keeps its sequence
  std::string LastCaption;
  // Counts saves, so file names cycle through soak0, soak1 and soak2.
  int Saved = 0;

  // Both bounds are inclusive.
  int64_t Pick(int64_t Lo, int64_t Hi) {
    return std::uniform_int_distribution<int64_t>(Lo, Hi)(Gen);
  }
  double Real(double Lo, double Hi) { return std::uniform_real_distribution<double>(Lo, Hi)(Gen); }

  static std::string RectText(const TRect& r) {
    return std::to_string(r.Left) + ", " + std::to_string(r.Top) + ", " + std::to_string(r.Right) +
           ", " + std::to_string(r.Bottom);
  }

  static TStateFileOptions FileOptions(const std::string& Separator) {
    TStateFileOptions o;
    o.DecimalSeparator = Separator;
    return o;
  }

  // A slider moved by the user (its handler runs), sometimes past its ends
  // as a value set from elsewhere would be.
  void ChangeStyleValue() {
    ++Counts.StyleChanges;
    std::vector<const TStyleValue*> sliders;
    for (const TStyleValue& v : StyleValues)
      if (v.Slider)
        sliders.push_back(&v);
    const TStyleValue& v = *sliders[std::size_t(Pick(0, int64_t(sliders.size()) - 1))];
    const int span = v.Max - v.Min;
    // Reaches an eighth of the range past each end: with Min 0 and Max 100 the pick is from -12 to
    // 112. The result goes through InRange before any handler sees it.
    Style.*v.Slider = int(Pick(v.Min - span / 8, v.Max + span / 8));
    Style = InRange(Style);
    // The FPS slider runs FPSSelChange and the other animation sliders run GravitySelChange; every
    // other group runs YMotionSelChange.
    if (v.Group == TStyleGroup::Animation) {
      if (v.Slider == &TStyleSettings::FPS)
        FPSSelChange(Form, Style);
      else
        GravitySelChange(Form, Style);
    } else {
      YMotionSelChange(Form, Style);
    }
  }

  void ToggleCheck() {
    ++Counts.StyleChanges;
    switch (Pick(0, 3)) {
    case 0:
      Style.Fat = !Style.Fat;
      IndPartBoxClick(Form, Style);
      break;
    case 1:
      Style.Independent = !Style.Independent;
      IndPartBoxClick(Form, Style);
      break;
    case 2:
      Style.Additive = !Style.Additive;
      YMotionSelChange(Form, Style);
      break;
    default:
      Style.Debug = !Style.Debug;
      DebugBoxClick(Form, Style);
      // Cleared so that the next frame must produce a fresh readout before Frame's check passes.
      LastCaption.clear();
      break;
    }
  }

  // Emitters along a mouse path, as the drawing window adds them; now and
  // then far off the desktop.
  void Stroke() {
    ++Counts.Strokes;
    const double w = Form.DesktopRect.Width(), h = Form.DesktopRect.Height();
    // One stroke in 21 may start up to 4 desktop sizes from the centre; on a 1920-wide desktop
    // that is ±7680 against ±1152 for the rest.
    const double reach = Pick(0, 20) == 0 ? 4.0 : 0.6;
    double x = Real(-w * reach, w * reach), y = Real(-h * reach, h * reach);
    const int32_t intensity = int32_t(std::vector<int>{256, 128, 64}[std::size_t(Pick(0, 2))]);
    // Pick(0, 9) picks the length range: one stroke in ten has up to 3000 emitters, the rest up to
    // 200. Each one moves a random step of up to 6 pixels in x and y.
    for (int64_t n = Pick(1, Pick(0, 9) == 0 ? 3000 : 200); n > 0; --n) {
      Form.AddEmitter(nullptr, intensity, float(x), float(y));
      x += Real(-6, 6);
      y += Real(-6, 6);
      ++Counts.Added;
    }
  }

  void DeleteSome() {
    ++Counts.Deletions;
    // One time in ten the art is started over. Otherwise up to 500 random emitters are deleted,
    // stopping early once none are left.
    if (Pick(0, 9) == 0) {
      Form.StartOver();
      return;
    }
    for (int64_t n = Pick(1, 500); n > 0 && Form.FEmitters.Count > 0; --n)
      Form.FEmitters.Delete(int32_t(Pick(0, Form.FEmitters.Count - 1)));
    // Set by hand because the deletions above go straight to the emitter list.
    Form.FChanged = true;
  }

  void LowerMaxCount() {
    ++Counts.StyleChanges;
    // A quarter of the time the limit drops to between 10 and 200, so Check's count bound is
    // tested while the art is large.
    Style.MaxCount = int(Pick(0, 3) == 0 ? Pick(10, 200) : Pick(10, 20000));
    YMotionSelChange(Form, Style);
  }

  void ArtOperation() {
    ++Counts.ArtOps;
    switch (Pick(0, 3)) {
    case 0:
      Form.RotateArt();
      break;
    case 1:
      Form.CenterArt();
      break;
    case 2:
      Form.ClearFading();
      break;
    default:
      for (int64_t n = Pick(1, 20); n > 0; --n)
        Form.RotateArt();
      break;
    }
  }

  // Saves the state, reads it back and checks that what the program wrote
  // reads back unchanged.
  void SaveAndReload() {
    // Half the time the file uses a comma separator, so both kinds of file are read back.
    const std::string separator = Pick(0, 1) ? O.DecimalSeparator : std::string(",");
    const TStateFileOptions options = FileOptions(separator);
    const fs::path file = Dir / ("soak" + std::to_string(Saved++ % 3) + ".quelma");
    // The text is made in memory first, so the file written next can be compared with it.
    const std::string text = WriteStateText(Form, Style, options);
    const int32_t count = Form.FEmitters.Count;
    try {
      // true writes the state to the file.
      LoadSaveState(file.string(), true, Form, Style, options);
      ++Counts.Saves;
      if (ReadAll(file) != text) {
        Fault = "a saved state file differs from the document it should hold";
        return;
      }
      // The style and the emitter count are always compared, whether or not emitters are
      // independent.
      const TStyleSettings before = Style;
      LoadSaveState(file.string(), false, Form, Style, options);
      ++Counts.Reloads;
      // Emitters that followed the shared style come back with their own copy
      // while "Independent emitters" is on; everything else is as written.
      if (Style != before || Form.FEmitters.Count != count ||
          (!Form.FIndependent && WriteStateText(Form, Style, options) != text))
        Fault =
            "a state file the program wrote did not read back unchanged (" + file.string() + ")";
    } catch (const EStateFileError& e) {
      Fault = std::string("saving or reading back a state file: ") + e.what();
    }
  }

  void LoadShippedFile() {
    std::vector<fs::path> files;
    std::error_code ec;
    const std::string shipped = ShippedDataFolder(RunningProgramFolder());
    if (shipped.empty())
      return;
    // The error_code form makes an unreadable folder give no entries instead of throwing.
    for (const auto& entry : fs::directory_iterator(shipped, ec))
      if (HasStateFileExtension(entry.path().string()))
        files.push_back(entry.path());
    if (files.empty())
      return;
    // Sorting makes the picked index independent of the directory's order.
    std::sort(files.begin(), files.end());
    std::string error;
    if (!LoadFile(files[std::size_t(Pick(0, int64_t(files.size()) - 1))].string(), error))
      Fault = error;
    // Counted whether or not the load succeeded.
    ++Counts.ShippedLoads;
  }

  // A picture written by the program (a random one, or the flame itself) and
  // imported back as art.
  void ImportPicture() {
    ++Counts.Imports;
    TImportSettings settings;
    settings.MaxSize = int(Pick(0, 128));
    settings.Scaling = int(Pick(100, 1000));
    settings.ResetStyle = Pick(0, 1) == 0;
    settings.MaskOnly = Pick(0, 3) == 0;
    fs::path file;
    try {
      // Half the time the current flame is written as a PNG; otherwise a random BMP of 1 to 300
      // pixels on each side is written.
      if (Pick(0, 1)) {
        file = Dir / "flame.png";
        WritePng(file.string(), FrameFromSurface(Display.FSurface));
      } else {
        file = Dir / "picture.bmp";
        const int32_t w = int32_t(Pick(1, 300)), h = int32_t(Pick(1, 300));
        TDIBmp p(w, h, 32, true);
        const uint32_t base = uint32_t(Gen());
        for (int32_t y = 0; y < h; ++y)
          for (int32_t x = 0; x < w; ++x)
            *p.PixelAddress(x, y) =
                (x * 7 + y * 13) % 5 == 0 ? 0u : base ^ uint32_t(x * 0x10305 + y * 0x3011);
        // Half the generated pictures are converted to 24 bits, so imports are tried at both
        // depths.
        if (Pick(0, 1)) {
          p.PixelFormat = MakePixelFormat(8, 8, 8);
          p.ConvertBitCount(24);
        }
        p.SaveToFile(file.string());
      }
    } catch (const std::exception& e) {
      Fault = std::string("writing a picture to import: ") + e.what();
      return;
    }
    TDIBmp picture;
    std::string why;
    try {
      picture.LoadFromFile(file.string());
      // A picture that becomes no emitter (Max size 0, a flame not yet drawn)
      // is refused; the art must then be as it was.
      const int32_t before = Form.FEmitters.Count;
      const TImportResult r = ImportBitmap(Form, picture, settings, Style);
      // A refused import must give a reason and leave the emitter count unchanged.
      if (!r.Imported() && (r.Why.empty() || Form.FEmitters.Count != before))
        why = "a refused import changed the art or gave no reason";
    } catch (const std::exception& e) {
      // An exception from loading or importing is also reported as a fault.
      why = e.what();
    }
    if (!why.empty())
      Fault = "importing a picture the program wrote failed (" + file.string() + "): " + why;
  }
};

} // namespace

// Returns 0 when the soak passes, 2 when setting up fails, and ExitSoakFault when an invariant
// breaks.
int RunSoak(const TRenderOptions& O, int64_t Seconds, const std::string& StartupFile) {
  // A folder of its own for the soak's files, removed at the end unless the
  // soak fails.
  std::optional<TTempFolder> folder;
  try {
    folder.emplace("quelma-soak");
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "quelma-soak: cannot make a folder for the soak's files: %s\n",
                 e.code().message().c_str());
    return 2;
  }
  const fs::path dir = *folder;

  TSoak soak(O, dir);
  // The desktop starts at (0, 0); the origin at its centre is (960, 540) on 1920x1080.
  soak.Form.DesktopRect = MakeRect(0, 0, O.DesktopWidth, O.DesktopHeight);
  soak.Form.OriginX = float(O.DesktopWidth / 2.0);
  soak.Form.OriginY = float(O.DesktopHeight / 2.0);
  ApplyStyle(soak.Form, soak.Style);

  std::vector<std::string> files;
  if (!StartupFile.empty())
    files.push_back(StartupFile);
  files.insert(files.end(), O.Files.begin(), O.Files.end());
  // The startup file is loaded first, then the others in order; any failure ends the run with 2
  // before the loop starts.
  for (const std::string& f : files) {
    std::string error;
    if (!soak.LoadFile(f, error)) {
      std::fprintf(stderr, "quelma-soak: %s\n", error.c_str());
      return 2;
    }
  }
  // Spreads the starting emitters around the centre: with width 1920 and i = 100, x = 3700 % 1920
  // - 960 = 820.
  for (int32_t i = 0; i < O.Emitters; ++i)
    soak.Form.AddEmitter(nullptr, 256, float((i * 37) % O.DesktopWidth - O.DesktopWidth / 2),
                         float((i * 101) % O.DesktopHeight - O.DesktopHeight / 2));

  const int64_t startRss = ResidentBytes();
  int64_t peakRss = startRss;
#ifdef QUELMA_SOAK_ASAN
  const bool boundRss = false; // freed memory sits in quarantine; LeakSanitizer checks at exit
#else
  // Without a resident size to start from, no bound is applied.
  const bool boundRss = startRss > 0;
#endif
  std::printf(
      "soak: %lld s on a %dx%d desktop; resident memory %.1f MB at the start, %s\n",
      (long long)Seconds, O.DesktopWidth, O.DesktopHeight, Megabytes(startRss),
      boundRss ? ("bound " + std::to_string(SoakMemoryGrowthBound >> 20) + " MB above it").c_str()
               : "no bound (address sanitizer build or no /proc)");
  std::fflush(stdout);

  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(Seconds);
  auto nextReport = start + std::chrono::seconds(60);
  // Spaces the actions with its own fixed seed, apart from the soak's choices.
  std::mt19937 pace(7);
  // Frames left before the next action. Each action is followed by 0 to 12 frames, about 6 on
  // average.
  int64_t untilAction = 0;
  while (soak.Fault.empty() && Clock::now() < end) {
    if (untilAction-- <= 0) {
      soak.Act();
      untilAction = std::uniform_int_distribution<int64_t>(0, 12)(pace);
    } else {
      soak.Frame();
    }
    // Sampled on every iteration; growth beyond SoakMemoryGrowthBound above the start is a fault.
    const int64_t rss = ResidentBytes();
    peakRss = std::max(peakRss, rss);
    if (boundRss && soak.Fault.empty() && rss - startRss > SoakMemoryGrowthBound)
      soak.Fault = "resident memory grew to " + std::to_string(rss >> 20) + " MB, more than " +
                   std::to_string(SoakMemoryGrowthBound >> 20) + " MB above the start";
    if (Clock::now() >= nextReport) {
      // Advanced by 60 seconds from the last due time, not from now, so reports stay on a
      // 60-second grid.
      nextReport += std::chrono::seconds(60);
      const double s = std::chrono::duration<double>(Clock::now() - start).count();
      std::printf(
          "soak: %.0f s  frames %lld  actions %lld  emitters %d  resident %.1f MB (peak %.1f MB)\n",
          s, (long long)soak.Counts.Frames, (long long)soak.Counts.Actions,
          soak.Form.FEmitters.Count, Megabytes(rss), Megabytes(peakRss));
      std::fflush(stdout);
    }
  }

  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const TCounts& c = soak.Counts;
  std::printf("soak: %.1f s, %lld frames (%.1f frames/s), %lld actions\n", seconds,
              (long long)c.Frames, seconds > 0 ? double(c.Frames) / seconds : 0.0,
              (long long)c.Actions);
  std::printf("  style changes %lld, strokes %lld (%lld emitters added), deletions %lld, art "
              "operations %lld\n",
              (long long)c.StyleChanges, (long long)c.Strokes, (long long)c.Added,
              (long long)c.Deletions, (long long)c.ArtOps);
  std::printf("  state files saved %lld, read back %lld, shipped files loaded %lld, pictures "
              "imported %lld\n",
              (long long)c.Saves, (long long)c.Reloads, (long long)c.ShippedLoads,
              (long long)c.Imports);
  std::printf("  emitters: most %d, at the end %d\n", c.MostEmitters, soak.Form.FEmitters.Count);
  std::printf("  resident memory: start %.1f MB, peak %.1f MB, end %.1f MB\n", Megabytes(startRss),
              Megabytes(peakRss), Megabytes(ResidentBytes()));

  if (!soak.Fault.empty()) {
    // The state that broke it, for a closer look.
    const fs::path keep = dir / "fault.quelma";
    try {
      LoadSaveState(keep.string(), true, soak.Form, soak.Style);
    } catch (const EStateFileError&) {
    }
    std::printf("soak: FAILED after %.1f s, frame %lld: %s\n  the state at that moment: %s\n",
                seconds, (long long)c.Frames, soak.Fault.c_str(), keep.string().c_str());
    folder->Keep();
    return ExitSoakFault;
  }
  std::printf("soak: passed\n");
  return 0;
}
