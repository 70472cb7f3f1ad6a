/*
 * Records per-tick timing for profiling. Instance opens the file named by QUELMA_TICK_STATS once,
 * and TTickTiming brackets a scope with two Now stamps. Add writes one line per tick and pushes
 * the buffer to the file about once a second.
 */
#include "app/shell/TickStats.h"

#include <cstdlib>
#include <ctime>
#include <memory>

namespace quelma {

TTickStats* TTickStats::Instance() {
  // Built on the first call only: an unset variable or a file that cannot be opened leaves nullptr
  // for the whole run, so the message on standard error appears once.
  static const std::unique_ptr<TTickStats> Stats = []() -> std::unique_ptr<TTickStats> {
    const char* Path = std::getenv("QUELMA_TICK_STATS");
    if (!Path || !*Path)
      return nullptr;
    std::FILE* File = std::fopen(Path, "w");
    if (!File) {
      std::fprintf(stderr, "quelma: QUELMA_TICK_STATS: cannot write %s\n", Path);
      return nullptr;
    }
    // A 64 KiB full buffer holds the per-tick lines between the once-a-second flushes in Add.
    std::setvbuf(File, nullptr, _IOFBF, 1 << 16);
    return std::make_unique<TTickStats>(File);
  }();
  return Stats.get();
}

TTickStats::TStamp TTickStats::Now() {
  TStamp S;
  S.Wall = std::chrono::steady_clock::now();
#ifdef CLOCK_THREAD_CPUTIME_ID
  timespec T{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T) == 0)
    S.ThreadCpuMs = double(T.tv_sec) * 1e3 + double(T.tv_nsec) / 1e6;
#endif
  return S;
}

TTickStats::~TTickStats() {
  std::fclose(FFile);
}

void TTickStats::Add(const TStamp& Start, const TStamp& End) {
  using namespace std::chrono;
  const double Wall = duration<double, std::milli>(End.Wall - Start.Wall).count();
  // Unlike the two durations, the end time comes from the system clock, as seconds since the
  // epoch.
  const double Ended = duration<double>(system_clock::now().time_since_epoch()).count();
  std::fprintf(FFile, "%.6f %.3f %.3f\n", Ended, Wall, End.ThreadCpuMs - Start.ThreadCpuMs);
  // The steady clock decides the flush: a tick ending 1.2 s after the last flush writes the buffer
  // out and restarts the count from its end time.
  if (End.Wall - FLastFlush >= seconds(1)) {
    std::fflush(FFile);
    FLastFlush = End.Wall;
  }
}

} // namespace quelma
