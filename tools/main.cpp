// quelma-render: the flame engine without a display.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/FlameEngine.h"
#include "engine/math/Random.h"
#include "engine/state/BitmapImport.h"
#include "engine/state/DataFolders.h"
#include "engine/state/StateFile.h"
#include "engine/state/StyleMapping.h"
#include "graphics/kernels/SimdKernels.h"
#include "graphics/surface/DIBmp.h"
#include "quelma/Version.h"
#include "tools/AnimatedOutput.h"
#include "tools/FrameImage.h"
#include "tools/Progress.h"
#include "tools/RenderOptions.h"

namespace quelma {

namespace fs = std::filesystem;

namespace {

// Exit status 0 is success, 1 is a bad command line and 2 is any failure to read, import or write
// a file.
constexpr int ExitOk = 0;
constexpr int ExitUsage = 1;
constexpr int ExitFile = 2;

// Only reports the message, prefixed with the program's name; each caller returns its own exit
// status after it.
void Fail(const std::string& Message) {
  std::cerr << "quelma-render: " << Message << "\n";
}

bool LoadState(const std::string& File, TPartForm& Form, TStyleSettings& Style,
               const TRenderOptions& O) {
  // With an error_code, fs::exists does not throw: a path it cannot examine counts as absent and
  // is reported as "no such file".
  std::error_code ec;
  if (!HasStateFileExtension(File)) {
    Fail(File + ": not a state file (the name must end in .quelma)");
    return false;
  }
  if (!fs::exists(File, ec)) {
    Fail(File + ": no such file");
    return false;
  }
  TStateFileOptions options;
  options.DecimalSeparator = O.DecimalSeparator;
  try {
    if (!LoadSaveState(File, false, Form, Style, options)) {
      Fail(File + ": no \"QUELMA_state\" element: not a state file");
      return false;
    }
  } catch (const EStateFileError& e) {
    Fail(File + ": " + e.what());
    return false;
  }
  return true;
}

// Emitters spread over the desktop by a generator of their own, so that the
// program's generator keeps its sequence.
void AddRandomEmitters(TPartForm& Form, TStyleSettings& Style, int32_t N, int32_t W, int32_t H) {
  if (N <= 0)
    return;
  // The capacity is raised only when too small, and never above 20000: asking for 30000 emitters
  // sets MaxCount to 20000.
  if (Form.FMaxCount < N) {
    Style.MaxCount = std::min(N, 20000);
    YMotionSelChange(Form, Style);
  }
  // A fixed seed gives the same positions on every run, and in both passes of RenderAnimation,
  // whatever RandSeed holds.
  std::mt19937 gen(20000);
  // gen() yields 0 to 2^32-1, so dividing by 2^32 gives a value in [0, 1).
  auto real = [&] { return double(gen()) / 4294967296.0; };
  for (int32_t i = 0; i < N; ++i) {
    // Positions are centred on zero, from -W/2 up to W/2: with W = 1920 and a draw of 0.75, x =
    // 1440 - 960 = 480.
    const float x = float(real() * W - W / 2.0);
    const float y = float(real() * H - H / 2.0);
    Form.AddEmitter(nullptr, 256, x, y);
  }
}

struct TStats {
  double Min = 0, Median = 0, Max = 0;
};

// Sorts its own copy of the times, so the caller's order is kept. An empty list gives all zeros.
TStats Summarise(std::vector<double> ms) {
  TStats s;
  if (ms.empty())
    return s;
  std::sort(ms.begin(), ms.end());
  s.Min = ms.front();
  s.Max = ms.back();
  const std::size_t n = ms.size();
  // An even count averages the two middle values: {4, 1, 3, 2} sorts to 1 2 3 4, and the median is
  // (2 + 3) / 2 = 2.5.
  s.Median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
  return s;
}

// FNV-1a, 64 bits, over the rows of the surface's pixels.
uint64_t SurfaceChecksum(const TDIB& S) {
  // FNV-1a's offset basis. A surface that is not 32-bit or has no pixel memory returns it
  // unchanged.
  uint64_t h = 14695981039346656037ull;
  if (S.BitCount != 32 || S.PixelMemory == nullptr)
    return h;
  for (int32_t y = 0; y < S.Height; ++y) {
    // Each row is read through PixelAddress, so only Width * 4 bytes of each row enter the hash.
    const auto* p = reinterpret_cast<const uint8_t*>(S.PixelAddress(0, y));
    for (int32_t i = 0; i < S.Width * 4; ++i)
      h = (h ^ p[i]) * 1099511628211ull;
  }
  return h;
}

void PrintStats(const char* What, const TStats& s) {
  // A median of 16.667 ms prints 60.0 frames/s. A zero median prints 0 rather than dividing by it.
  std::printf("%-7s ms per frame: min %.3f  median %.3f  max %.3f  (%.1f frames/s at the median)\n",
              What, s.Min, s.Median, s.Max, s.Median > 0 ? 1000.0 / s.Median : 0.0);
}

// The engine with its display and the style's slider positions.
struct TScene {
  // Members are built in declaration order, so Display must stay above Form, which is constructed
  // from it.
  TSurfaceDisplay Display;
  TPartForm Form{Display};
  TStyleSettings Style;
};

// The scene the options ask for: the start-up file and the given state files,
// the imported picture, the random emitters. Nullptr after a failure it has
// reported.
std::unique_ptr<TScene> BuildScene(const TRenderOptions& O) {
  auto scene = std::make_unique<TScene>();
  TPartForm& form = scene->Form;
  TStyleSettings& style = scene->Style;
  // The desktop starts at 0,0 and the origin sits at its centre, where the random emitters are
  // spread around.
  form.DesktopRect = MakeRect(0, 0, O.DesktopWidth, O.DesktopHeight);
  form.OriginX = float(O.DesktopWidth / 2.0);
  form.OriginY = float(O.DesktopHeight / 2.0);
  form.FThreads = O.Threads;
  // The default style is applied first, and any loaded file then works on top of it.
  ApplyStyle(form, style);

  std::vector<std::string> files;
  if (!O.NoStartup) {
    const std::string startup = FindDataFile(StartupFileName, RunningProgramFolder());
    // A missing start-up file is reported but does not stop the run.
    if (startup.empty())
      Fail("Startup.quelma not found in the data folders; starting from the default style "
           "without art");
    else
      files.push_back(startup);
  }
  // The start-up file loads before the files on the command line, in their order. The first that
  // fails ends the build.
  files.insert(files.end(), O.Files.begin(), O.Files.end());
  for (const std::string& f : files)
    if (!LoadState(f, form, style, O))
      return nullptr;

  // An import failure is reported and returns nullptr, like a failed state file.
  if (!O.Import.empty()) {
    // Loaded here rather than by ImportPictureFile so that a picture too
    // large to load is named as such rather than as a failed allocation.
    TDIBmp picture;
    try {
      picture.LoadFromFile(O.Import);
    } catch (const std::bad_alloc&) {
      Fail(O.Import + ": the picture is too large");
      return nullptr;
    } catch (const std::exception& e) {
      Fail(O.Import + ": " + e.what());
      return nullptr;
    }
    try {
      const TImportResult imported = ImportBitmap(form, picture, O.ImportSettings, style);
      if (!imported.Imported()) {
        Fail(O.Import + ": " + imported.Why);
        return nullptr;
      }
    } catch (const std::exception& e) {
      Fail(O.Import + ": " + e.what());
      return nullptr;
    }
  }

  // Random emitters come last, after the files and the imported picture.
  AddRandomEmitters(form, style, O.Emitters, O.DesktopWidth, O.DesktopHeight);
  return scene;
}

// Runs the frames into one animated picture. Its size must be known before
// the first frame, but the flame's cover may still grow (falling or attracted
// emitters): then the run goes on without writing to learn the final cover,
// and starts over with a fresh scene, which repeats the same frames.
int RenderAnimation(const TRenderOptions& O, TOutputKind Kind, std::unique_ptr<TScene>& Scene,
                    uint32_t StartSeed, TProgressLine& Progress) {
  // The animation is a single file, so the pattern is named once, with number 0.
  const std::string name = TFramePattern::Parse(O.Out)->Name(0);
  // Each written frame lasts Every ticks: with --fps 25 and --every 2, 2 * 40 = 80 ms.
  const double frameMs =
      double(O.Every) * (O.Fps > 0 ? 1000.0 / O.Fps : double(Scene->Form.FFrameTime));
  // The canvas in screen coordinates; empty until the first frame unless
  // desktop-sized.
  TRect canvas;
  bool created = false; // the file exists by our hand
  // A desktop-sized canvas is fixed from the start, so pass 0 never grows it and one pass is
  // enough.
  if (O.DesktopFrames)
    canvas = Scene->Form.DesktopRect;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      // The progress total takes the repeated frames. The old scene is freed before the new one is
      // built, and the seed goes back to its value from before the first build.
      Progress.AddToTotal(O.Frames);
      Scene.reset();
      RandSeed = StartSeed; // the same draws again, so the same frames
      Scene = BuildScene(O);
      if (!Scene)
        return ExitFile;
    }
    TSurfaceDisplay& display = Scene->Display;
    std::unique_ptr<IAnimatedOutput> out;
    bool grown = false;
    try {
      for (int64_t frame = 1; frame <= O.Frames; ++frame) {
        Scene->Form.Tick(0);
        Progress.Frame();
        // Every frame is ticked so that the simulation advances, but only each Every-th frame is
        // kept.
        if (frame % O.Every != 0)
          continue;
        const TRect bounds = display.FLayeredBounds;
        // The first kept frame's bounds set the canvas.
        if (IsRectEmpty(canvas))
          canvas = bounds;
        const bool inside = bounds.Left >= canvas.Left && bounds.Top >= canvas.Top &&
                            bounds.Right <= canvas.Right && bounds.Bottom <= canvas.Bottom;
        // The canvas becomes the union of the old canvas and the new bounds. The writer is
        // dropped, and the rest of pass 0 only ticks to learn the final cover.
        if (!inside && pass == 0 && !O.DesktopFrames) {
          canvas = MakeRect(std::min(canvas.Left, bounds.Left), std::min(canvas.Top, bounds.Top),
                            std::max(canvas.Right, bounds.Right),
                            std::max(canvas.Bottom, bounds.Bottom));
          grown = true;
          out.reset();
        }
        if (grown)
          continue;
        // The writer opens at the first kept frame, once the canvas size is known. created records
        // that the file is ours to delete on failure.
        if (!out) {
          out = OpenAnimatedOutput(Kind, name, canvas.Width(), canvas.Height(),
                                   O.Background.has_value(), O.Quality);
          created = true;
        }
        // The surface's offset inside the canvas, from their screen positions.
        const int32_t x = bounds.Left - canvas.Left, y = bounds.Top - canvas.Top;
        const TFrameImage image =
            O.Background
                ? FrameOverBackground(display.FSurface, *O.Background, x, y, canvas.Width(),
                                      canvas.Height())
                : FrameFromSurface(display.FSurface, x, y, canvas.Width(), canvas.Height());
        out->AddFrame(image, frameMs);
      }
      // An unbroken pass finishes the file and ends here. A grown pass falls through to pass 1.
      if (!grown) {
        out->Finish();
        return ExitOk;
      }
    } catch (const std::exception& e) {
      // The writer is destroyed before the file is removed.
      out.reset();
      Progress.Clear();
      Fail(name + ": " + e.what());
      if (created)
        std::remove(name.c_str()); // no half-written picture
      return ExitFile;
    }
  }
  // The second pass repeats the first, so its frames always fit.
  return ExitOk;
}

} // namespace

} // namespace quelma

using namespace quelma;

int main(int argc, char** argv) {
  std::string error;
  const auto parsed = ParseRenderOptions(argc, argv, error);
  if (!parsed) {
    Fail(error);
    std::cerr << "Try 'quelma-render --help'.\n";
    return ExitUsage;
  }
  const TRenderOptions& O = *parsed;
  if (O.Help) {
    std::fputs(RenderUsage().c_str(), stdout);
    return ExitOk;
  }
  if (O.Version) {
    std::printf("quelma-render %s\n", QUELMA_VERSION);
    return ExitOk;
  }
  // Benchmarking writes no frames, so an output name with --bench is a usage error.
  if (O.Bench && !O.Out.empty()) {
    Fail("--bench writes no frames: leave out --out");
    return ExitUsage;
  }
  const auto pattern = TFramePattern::Parse(O.Out);
  const TOutputKind kind = O.Out.empty() ? TOutputKind::Png : *OutputKindOf(O.Out);
  const bool animated = kind != TOutputKind::Png;
  // Integer division counts the kept frames: --frames 3 with --every 5 gives 0, which is refused.
  if (animated && O.Frames / O.Every == 0) {
    Fail("an animation needs at least one frame: --frames " + std::to_string(O.Frames) +
         (O.Every > 1 ? " with --every " + std::to_string(O.Every) : std::string()) +
         " writes none");
    return ExitUsage;
  }

  // The seed is taken before the scene is built, so RenderAnimation can replay the same draws.
  const uint32_t startSeed = RandSeed;
  std::unique_ptr<TScene> scene = BuildScene(O);
  if (!scene)
    return ExitFile;

  // Progress is drawn only for a run of several frames, outside a benchmark, with standard error
  // on a terminal.
  TProgressLine progress(!O.Bench && O.Frames > 1 && ::isatty(2), O.Frames);
  if (animated) {
    // RenderAnimation may replace the scene. The checksum and save below then use its final state.
    const int status = RenderAnimation(O, kind, scene, startSeed, progress);
    progress.Clear();
    if (status != ExitOk)
      return status;
  }
  std::vector<double> tickMs;
  if (O.Bench)
    tickMs.reserve(std::size_t(O.Frames));
  TSurfaceDisplay& display = scene->Display;
  TPartForm& form = scene->Form;
  for (int64_t frame = 1; frame <= O.Frames && !animated; ++frame) {
    const auto t0 = std::chrono::steady_clock::now();
    // Nothing is swallowed off-line: every tick is handled.
    form.Tick(0);
    // A benchmark times only the tick and writes nothing.
    if (O.Bench) {
      tickMs.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      continue;
    }
    progress.Frame();

    const bool numbered = pattern && pattern->HasNumber();
    // A numbered pattern writes each Every-th frame, for example 10 files for --frames 100 --every
    // 10. An unnumbered name writes only the last frame.
    const bool write = !O.Out.empty() && (numbered ? frame % O.Every == 0 : frame == O.Frames);
    if (!write)
      continue;
    const TDIB& surface = display.FSurface;
    const TRect bounds = display.FLayeredBounds;
    int32_t x = 0, y = 0, w = 0, h = 0;
    // Only desktop-sized frames get an offset and size here. Otherwise x, y, w and h stay 0.
    if (O.DesktopFrames) {
      x = bounds.Left - form.DesktopRect.Left;
      y = bounds.Top - form.DesktopRect.Top;
      w = form.DesktopRect.Width();
      h = form.DesktopRect.Height();
    }
    const TFrameImage image = O.Background ? FrameOverBackground(surface, *O.Background, x, y, w, h)
                                           : FrameFromSurface(surface, x, y, w, h);
    const std::string name = pattern->Name(frame);
    try {
      WritePng(name, image);
    } catch (const std::exception& e) {
      progress.Clear();
      Fail(name + ": " + e.what());
      return ExitFile;
    }
  }
  progress.Clear();

  // Rendering is timed as often as the ticks were, each time on the same final scene.
  if (O.Bench) {
    // Render alone on the scene the ticks left behind.
    std::vector<double> renderMs;
    renderMs.reserve(tickMs.size());
    for (std::size_t i = 0; i < tickMs.size(); ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      form.Render();
      renderMs.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    // The reference kernel path is reported as one thread.
    std::printf("emitters: %d  cover: %dx%d  frames: %lld  kernels: %s  threads: %d\n",
                form.FEmitters.Count, display.FSurface.Width, display.FSurface.Height,
                static_cast<long long>(O.Frames), KernelPathName(ActiveKernelPath()),
                ActiveKernelPath() == TKernelPath::Reference
                    ? 1
                    : form.FrameThreads(display.FSurface.Width, display.FSurface.Height));
    PrintStats("tick", Summarise(tickMs));
    PrintStats("render", Summarise(renderMs));
  }

  if (O.Checksum)
    std::printf("checksum: %016llx  size: %dx%d\n",
                static_cast<unsigned long long>(SurfaceChecksum(display.FSurface)),
                display.FSurface.Width, display.FSurface.Height);

  // LoadSaveState with true saves, here the state after the last tick.
  if (!O.Save.empty()) {
    TStateFileOptions options;
    options.DecimalSeparator = O.DecimalSeparator;
    try {
      LoadSaveState(O.Save, true, form, scene->Style, options);
    } catch (const EStateFileError& e) {
      Fail(O.Save + ": " + e.what());
      return ExitFile;
    }
  }
  return ExitOk;
}
