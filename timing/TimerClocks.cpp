/*
 * Runs each timer on a worker of its own, with its own mutex, condition variable, stop flag and
 * thread. FWorkers, guarded by FLock, owns the workers by id. SetEvent registers the worker before
 * it starts the thread. KillEvent takes the worker out of the map, sets Stopping under the
 * worker's lock, wakes the thread and joins it. The destructor kills every id still in the map.
 */
#include "timing/TimerClocks.h"

#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

namespace quelma {

// ---------------------------------------------------------------------------------------------
// TSteadyTimerClock

struct TSteadyTimerClock::TWorker {
  std::mutex Lock;
  std::condition_variable Wake;
  bool Stopping = false;
  std::thread Thread;
};

namespace {

void RunWorker(std::mutex& Lock, std::condition_variable& Wake, const bool& Stopping,
               int32_t Interval, ITimerClock::TCallback Callback, void* User) {
  using Clock = std::chrono::steady_clock;
  const auto Period = std::chrono::milliseconds(Interval);
  // Ticks stale by more than this are not worth catching up on.
  const auto MaxLag = std::chrono::seconds(1);
  auto Next = Clock::now() + Period;
  std::unique_lock<std::mutex> Guard(Lock);
  // wait_until returns true only once Stopping is set, which ends the loop; a timeout with
  // Stopping still false returns false and causes one tick.
  while (!Wake.wait_until(Guard, Next, [&] { return Stopping; })) {
    // The lock is released during the callback, so KillEvent can set Stopping without waiting; the
    // predicate sees the flag at the next wait.
    Guard.unlock();
    Callback(User);
    Guard.lock();
    // The next deadline counts from the previous deadline, not from now: with 24 ms and a 5 ms
    // callback, ticks stay at 24, 48, 72 ms.
    Next += Period;
    const auto Now = Clock::now();
    // After a 3 s pause, Now - Next exceeds 1 s, so counting restarts from now; a lag under a
    // second is still caught up tick by tick.
    if (Now - Next > MaxLag)
      Next = Now + Period;
  }
}

} // namespace

TSteadyTimerClock::TSteadyTimerClock() = default;

TSteadyTimerClock::~TSteadyTimerClock() {
  // The ids are copied under FLock and killed after it is released, because KillEvent takes FLock
  // itself and joins threads.
  std::vector<uint32_t> Ids;
  {
    std::lock_guard<std::mutex> Guard(FLock);
    for (const auto& Entry : FWorkers)
      Ids.push_back(Entry.first);
  }
  for (uint32_t Id : Ids)
    KillEvent(Id);
}

uint32_t TSteadyTimerClock::SetEvent(int32_t Interval, int32_t Resolution, TCallback Callback,
                                     void* User) {
  (void)Resolution; // sleeping until absolute deadlines needs no resolution request
  if (Interval < 1 || !Callback)
    return 0;
  auto Worker = std::make_unique<TWorker>();
  TWorker* W = Worker.get();
  uint32_t Id;
  {
    std::lock_guard<std::mutex> Guard(FLock);
    // The id skips 0 when the counter wraps, and skips any id that is still in use.
    do
      Id = ++FLastId;
    while (Id == 0 || FWorkers.count(Id) != 0);
    // W stays valid after the move, because only the unique_ptr moves into the map and the worker
    // stays where it is on the heap.
    FWorkers.emplace(Id, std::move(Worker));
  }
  try {
    W->Thread = std::thread(RunWorker, std::ref(W->Lock), std::ref(W->Wake), std::cref(W->Stopping),
                            Interval, Callback, User);
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> Guard(FLock);
    FWorkers.erase(Id);
    return 0;
  }
  return Id;
}

void TSteadyTimerClock::KillEvent(uint32_t Id) {
  std::unique_ptr<TWorker> Worker;
  {
    std::lock_guard<std::mutex> Guard(FLock);
    auto It = FWorkers.find(Id);
    if (It == FWorkers.end())
      return;
    // The worker leaves the map under FLock, but the join happens outside it, so other SetEvent
    // and KillEvent calls are not held up by the join.
    Worker = std::move(It->second);
    FWorkers.erase(It);
  }
  {
    std::lock_guard<std::mutex> Guard(Worker->Lock);
    Worker->Stopping = true;
  }
  Worker->Wake.notify_all();
  if (Worker->Thread.joinable())
    Worker->Thread.join();
}

} // namespace quelma
