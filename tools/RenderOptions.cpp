/*
 * Holds the option table of quelma-render and its readers. Each TOption entry names a reader built
 * by WholeNumber, Flag or one of the Read functions; ParseOptions calls it with the value, and it
 * either stores into TRenderOptions or its ImportSettings through Field or returns the refusal
 * text. ParseRenderOptions then checks combinations that only the whole command line shows, and
 * RenderUsage builds --help from the same table.
 */
#include "tools/RenderOptions.h"

#include <charconv>
#include <string_view>

#include "engine/FrameWorkers.h"
#include "engine/state/StateFile.h"
#include "tools/AnimatedOutput.h"
#include "tools/FrameImage.h"

namespace quelma {

namespace {

// The whole text must be a number: std::from_chars takes no leading '+' or blanks, so "12x", " 5"
// and "+5" all fail. out is written only on success, so a refused value leaves the field at its
// earlier setting.
template <class T> bool ParseNumber(std::string_view text, T& out, T lo, T hi) {
  T v{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi)
    return false;
  out = v;
  return true;
}

// Where a value is stored: a field of the options or of their import settings.
template <class T> T& Field(TRenderOptions& O, T TRenderOptions::*Member) {
  return O.*Member;
}
// Overload resolution on the member pointer's class picks this one for TImportSettings members, so
// WholeNumber and Flag serve both kinds of field.
template <class T> T& Field(TRenderOptions& O, T TImportSettings::*Member) {
  return O.ImportSettings.*Member;
}

// A whole number from Lo to Hi. Wants: how the refusal describes it, by
// default "a whole number from Lo to Hi".
template <class M, class T>
TOptionReader WholeNumber(M Member, T Lo, T Hi, const char* Wants = {}) {
  // Lo, Hi and Wants are copied into the reader. A refusal reads, e.g., "--quality wants a whole
  // number from 0 to 100, not 'best'", with Used being the name as typed.
  return [=](TRenderOptions& O, const std::string& Used, const std::string& Value) {
    if (ParseNumber<T>(Value, Field(O, Member), Lo, Hi))
      return std::string();
    const std::string wants =
        Wants ? std::string(Wants)
              : "a whole number from " + std::to_string(Lo) + " to " + std::to_string(Hi);
    return Used + " wants " + wants + ", not '" + Value + "'";
  };
}

// A flag that sets a field to Value.
template <class M> TOptionReader Flag(M Member, bool Value = true) {
  // The value is ignored; --keep-style passes Value false to clear ResetStyle.
  return [=](TRenderOptions& O, const std::string&, const std::string&) {
    Field(O, Member) = Value;
    return std::string();
  };
}

std::string ReadDesktop(TRenderOptions& O, const std::string& Used, const std::string& Value) {
  // Splits at the first 'x' or 'X': "1920x1080" gives 1920 and 1080, while "1920x1080x2" fails
  // because "1080x2" is not wholly a number.
  const auto x = Value.find_first_of("xX");
  int32_t w = 0, h = 0;
  // Each side alone may reach 16384, but the product is capped too: 16384x16384 is 268435456
  // pixels, over the 67108864 of 8192x8192, and is refused.
  if (x == std::string::npos ||
      !ParseNumber<int32_t>(std::string_view(Value).substr(0, x), w, 16, MaxDesktopSide) ||
      !ParseNumber<int32_t>(std::string_view(Value).substr(x + 1), h, 16, MaxDesktopSide) ||
      int64_t(w) * h > MaxDesktopPixels)
    return Used +
           " wants WIDTHxHEIGHT, each 16 to 16384 and at most 8192x8192 pixels in all, not '" +
           Value + "'";
  // Both sides are stored only once both pass, so a refusal changes neither.
  O.DesktopWidth = w;
  O.DesktopHeight = h;
  return {};
}

std::string ReadOut(TRenderOptions& O, const std::string& Used, const std::string& Value) {
  // Checks go pattern, then extension, then number: "out/%04d.gif" passes the first two and is
  // refused for its %d.
  const auto pattern = TFramePattern::Parse(Value);
  if (Value.empty() || !pattern)
    return Used + " wants a file name with at most one %d (or %4d, %04d), not '" + Value + "'";
  const auto kind = OutputKindOf(Value);
  if (!kind)
    return Used + " writes .png frames or an animated .webp or .gif picture; '" + Value +
           "' names none of them";
  if (*kind != TOutputKind::Png && pattern->HasNumber())
    return Used + " '" + Value + "': an animation holds every frame in one file; leave out the %d";
  O.Out = Value;
  return {};
}

std::string ReadBackground(TRenderOptions& O, const std::string&, const std::string& Value) {
  std::string_view v = Value;
  // A leading '#' is optional, then exactly six hexadecimal digits of either case: "#FF8000" and
  // "ff8000" both give 0xFF8000, while "0xff80" fails on the 'x'.
  if (!v.empty() && v[0] == '#')
    v.remove_prefix(1);
  uint32_t rgb = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), rgb, 16);
  if (v.size() != 6 || ec != std::errc() || end != v.data() + v.size())
    return "--background wants a colour RRGGBB in hexadecimal, not '" + Value + "'";
  O.Background = rgb;
  return {};
}

std::string ReadSave(TRenderOptions& O, const std::string&, const std::string& Value) {
  if (!HasStateFileExtension(Value))
    return "--save wants a file name ending in .quelma, not '" + Value + "'";
  O.Save = Value;
  return {};
}

std::string ReadDecimalSeparator(TRenderOptions& O, const std::string&, const std::string& Value) {
  // Accepts 1 to 8 bytes, so one multi-byte UTF-8 character also fits; any digit, sign, exponent
  // letter, blank or one of < > & " ' refuses it.
  if (Value.empty() || Value.size() > 8 ||
      Value.find_first_of("0123456789+-eE \t\r\n<>&\"'") != std::string::npos)
    return "--decimal-separator wants one separator character such as . or ,";
  O.DecimalSeparator = Value;
  return {};
}

std::string ReadImport(TRenderOptions& O, const std::string&, const std::string& Value) {
  // Only emptiness is checked here; the file itself is not opened.
  if (Value.empty())
    return "--import wants a picture file name";
  O.Import = Value;
  return {};
}

// --seed has no help text, so --help never lists it, yet reading it always refuses; ParseOptions
// calls Read before its "takes no value" check, so "--seed=5" gets this message too.
std::string RefuseSeed(TRenderOptions&, const std::string&, const std::string&) {
  return "there is no --seed: the random generator always starts at 0";
}

// The order here is the order of --help. Entries with a short name, an alias or ImportOnly use
// designated initializers; ImportOnly is checked only after parsing, in ParseRenderOptions. --fps
// accepts no 0, so a nonzero Fps there means it was given.
const TOption Options[] = {
    {"--no-startup", nullptr, "do not load Startup.quelma first", Flag(&TRenderOptions::NoStartup)},
    {.Name = "--desktop",
     .ValueName = "WxH",
     .Help = "desktop size in pixels, default 1920x1080; the emitter\n"
             "origin is its centre (--size is the same)",
     .Read = ReadDesktop,
     .Alias = "--size"},
    {"--frames", "N", "ticks to run, default 90 (0: load, then save or exit)",
     WholeNumber(&TRenderOptions::Frames, int64_t(0), MaxFrames)},
    {.Name = "--out",
     .ValueName = "FILE",
     .Help = "where the frames go, by the name's extension:\n"
             ".png  PNG pictures; a pattern with %d, %4d or %04d\n"
             "      (e.g. out/%04d.png) writes every frame under its\n"
             "      number, a plain name only the last frame\n"
             ".webp one animated picture of all the frames, lossy\n"
             "      (--quality) with alpha\n"
             ".gif  one animated picture of all the frames, 255\n"
             "      colours per frame; pixels less than half opaque\n"
             "      are transparent\n"
             "Each frame is the flame surface with straight (un-\n"
             "premultiplied) alpha. An animation loops forever; its\n"
             "frames are the size of the whole flame over the run",
     .Read = ReadOut,
     .Short = "-o"},
    {"--every", "K",
     "with a numbered pattern or an animation, write every\n"
     "K-th frame only (an animation shows each K times longer)",
     WholeNumber(&TRenderOptions::Every, int64_t(1), MaxFrames, "a whole number of at least 1")},
    {"--fps", "N",
     "an animation's frames per second, 1 to 1000, default the\n"
     "style's frame rate; the engine still steps by the style's\n"
     "frame time. GIF keeps at most 50: faster frames are\n"
     "dropped",
     WholeNumber(&TRenderOptions::Fps, 1, MaxFps)},
    {"--quality", "N",
     "a WebP animation's quality, 0 (smallest) to 100 (best),\n"
     "default 80",
     WholeNumber(&TRenderOptions::Quality, 0, 100)},
    {"--background", "RRGGBB", "composite each frame over an opaque colour", ReadBackground},
    {"--desktop-frames", nullptr,
     "write desktop-sized frames with the flame at its screen\n"
     "position",
     Flag(&TRenderOptions::DesktopFrames)},
    {"--emitters", "N",
     "add N emitters (at most 20000) at random desktop\n"
     "positions; raises the style's max count to N if needed",
     WholeNumber(&TRenderOptions::Emitters, 0, MaxEmitterOption)},
    {"--import", "PICTURE",
     "after the state files, turn a BMP, PNG, TGA, JPEG, GIF\n"
     "or WebP picture into the art (one emitter per sample;\n"
     "status 2 when it gives none)",
     ReadImport},
    {.Name = "--max-size",
     .ValueName = "N",
     .Help = "samples on the picture's longer side, 0 to 128,\n"
             "default 128",
     .Read = WholeNumber(&TImportSettings::MaxSize, ImportMaxSizeMin, ImportMaxSizeMax),
     .ImportOnly = true},
    {.Name = "--scaling",
     .ValueName = "N",
     .Help = "emitter spacing in hundredths of a pixel, 100 to 1000,\n"
             "default 400",
     .Read = WholeNumber(&TImportSettings::Scaling, ImportScalingMin, ImportScalingMax),
     .ImportOnly = true},
    {.Name = "--keep-style",
     .ValueName = nullptr,
     .Help = "keep the style (default: set a style suited to pictures)",
     .Read = Flag(&TImportSettings::ResetStyle, false),
     .ImportOnly = true},
    {.Name = "--mask-only",
     .ValueName = nullptr,
     .Help = "with a 32-bit picture, use only its alpha and keep the\n"
             "style's colour",
     .Read = Flag(&TImportSettings::MaskOnly),
     .ImportOnly = true},
    {"--save", "FILE", "write a state file (.quelma) after the last frame", ReadSave},
    {"--decimal-separator", "S", "decimal separator of floats in state files, default '.'",
     ReadDecimalSeparator},
    {"--bench", nullptr,
     "print milliseconds per frame (min, median, max) for the\n"
     "whole tick and for Render alone, frames per second,\n"
     "emitter count, cover size, kernels and threads;\n"
     "writes no frames",
     Flag(&TRenderOptions::Bench)},
    {"--threads", "N",
     "threads that render each frame, 1 to 8; 0 (the\n"
     "default) picks by the flame's size: one up to 1920x1080\n"
     "pixels, one more per further 1920x1080, at most the\n"
     "processor's. Any number gives the same frames",
     WholeNumber(&TRenderOptions::Threads, 0, MaxFrameThreads)},
    {"--checksum", nullptr,
     "print a checksum of the last frame's surface (its\n"
     "premultiplied pixels) and its size",
     Flag(&TRenderOptions::Checksum)},
    {.Name = "--help",
     .ValueName = nullptr,
     .Help = "show this help",
     .Read = Flag(&TRenderOptions::Help),
     .Short = "-h"},
    {"--version", nullptr, "show the version", Flag(&TRenderOptions::Version)},
    {"--seed", nullptr, nullptr, RefuseSeed},
};

// Compares the long Name only, which also covers options given by a short name or alias, since
// Given holds the table entries themselves.
bool WasGiven(const std::vector<const TOption*>& Given, std::string_view Name) {
  for (const TOption* o : Given)
    if (Name == o->Name)
      return true;
  return false;
}

} // namespace

std::span<const TOption> RenderOptionTable() {
  // The span views the static table, so its entries and the pointers ParseOptions stores stay
  // valid for the whole run.
  return Options;
}

std::string RenderUsage() {
  // Adjacent literals join at compile time; the first + then works because OptionHelp returns a
  // std::string.
  return "Usage: quelma-render [options] [STATE_FILE ...]\n"
         "Runs the flame engine without a display: loads Startup.quelma and the given\n"
         "state files in order, runs the frames and writes them as PNG pictures or as\n"
         "one animated WebP or GIF picture.\n"
         "\n" +
         OptionHelp(Options) +
         "\n"
         "A render that takes longer than a second shows its progress on standard error\n"
         "when that is a terminal.\n"
         "The program's random generator always starts at 0, so the same inputs give\n"
         "the same frames.\n"
         "With --frames 0 --save FILE, --import turns a picture into a state file.\n" +
         StartupFileHelp +
         "Exit status: 0 done, 1 bad usage, 2 a file could not be read or written.\n";
}

std::optional<TRenderOptions> ParseRenderOptions(int argc, char** argv, std::string& Error) {
  TRenderOptions o;
  std::vector<const TOption*> given;
  if (!ParseOptions(Options, argc, argv, o, given, Error))
    return std::nullopt;
  // These checks run after the whole command line is read, so option order does not matter: "--fps
  // 30 --out a.gif" passes. Fps stays 0 unless --fps was given, since its reader accepts only 1 to
  // 1000.
  if (o.Fps > 0 && (o.Out.empty() || OutputKindOf(o.Out) == TOutputKind::Png)) {
    Error = "--fps only applies to an animated .webp or .gif --out";
    return std::nullopt;
  }
  // Quality's default 80 can also be given explicitly, so whether --quality appeared is taken from
  // Given, not from the value.
  if (WasGiven(given, "--quality") && (o.Out.empty() || OutputKindOf(o.Out) != TOutputKind::WebP)) {
    Error = "--quality only applies to a .webp --out";
    return std::nullopt;
  }
  // The last option that means something only with --import names the fault.
  for (auto it = given.rbegin(); it != given.rend(); ++it)
    if ((*it)->ImportOnly && o.Import.empty()) {
      // E.g. "--max-size 64 --mask-only" without --import reports --mask-only.
      Error = std::string((*it)->Name) + " only applies with --import";
      return std::nullopt;
    }
  return o;
}

} // namespace quelma
