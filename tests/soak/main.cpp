// quelma-soak: the flame engine under random use for a given time, checked
// after every frame and every action (Soak.h). A test program of its own,
// not installed; the continuous integration runs it for a minute.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/state/DataFolders.h"
#include "tests/soak/Soak.h"
#include "tools/RenderOptions.h"

using namespace quelma;

namespace {

// The renderer's options that set up the soak's scene, read the same way.
std::vector<TOption> SoakOptions() {
  // Starts from the renderer's option table and keeps only the scene options, so parsing fills a
  // TRenderOptions the same way the renderer does.
  std::vector<TOption> options =
      PickOptions(RenderOptionTable(),
                  {"--no-startup", "--desktop", "--emitters", "--decimal-separator", "--help"});
  // Only the help text of --emitters changes here; its parsing stays the renderer's.
  for (TOption& o : options)
    if (std::string_view(o.Name) == "--emitters")
      o.Help = "add N emitters (at most 20000) spread over the desktop";
  return options;
}

std::string SoakUsage(const std::vector<TOption>& Options) {
  return "Usage: quelma-soak [options] SECONDS [STATE_FILE ...]\n"
         "Runs the flame engine that long under random use (style changes, strokes,\n"
         "deletions, state files saved and read back, pictures imported), checking it\n"
         "after every frame; prints figures every minute. Loads Startup.quelma and the\n"
         "given state files first.\n"
         "\n" +
         OptionHelp(Options) + "\n" + StartupFileHelp +
         "Exit status: 0 passed, 1 bad usage, 2 a file could not be read or the soak's\n"
         "folder made, 3 the soak found a fault (it names the state file that keeps the\n"
         "state at that moment).\n";
}

// Bad usage exits with status 1, after printing a hint to --help on stderr.
int UsageError(const std::string& Error) {
  std::fprintf(stderr, "quelma-soak: %s\nTry 'quelma-soak --help'.\n", Error.c_str());
  return 1;
}

} // namespace

int main(int argc, char** argv) {
  const std::vector<TOption> options = SoakOptions();
  TRenderOptions o;
  std::vector<const TOption*> given;
  std::string error;
  if (!ParseOptions(options, argc, argv, o, given, error))
    return UsageError(error);
  // --help is checked before anything else, even a missing SECONDS, and exits 0.
  if (o.Help) {
    std::fputs(SoakUsage(options).c_str(), stdout);
    return 0;
  }
  // The first positional argument is SECONDS; any later ones are state files.
  if (o.Files.empty())
    return UsageError("how many SECONDS to soak?");
  const std::string& text = o.Files.front();
  int64_t seconds = 0;
  // from_chars takes no leading '+' or spaces, and the end check rejects trailing text. For
  // example, "60s" stops at 's', so end is not the text's end and the value is refused. "0" and
  // anything past a week fail the range check.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (ec != std::errc() || end != text.data() + text.size() || seconds < 1 ||
      seconds > MaxSoakSeconds)
    return UsageError("SECONDS wants a whole number from 1 to " + std::to_string(MaxSoakSeconds) +
                      ", not '" + text + "'");
  // Drops SECONDS so O.Files holds only the state files RunSoak loads.
  o.Files.erase(o.Files.begin());
  // With --no-startup the empty string tells RunSoak there is no startup file. Otherwise the file
  // is looked up from the running program's folder.
  return RunSoak(o, seconds,
                 o.NoStartup ? std::string()
                             : FindDataFile(StartupFileName, RunningProgramFolder()));
}
