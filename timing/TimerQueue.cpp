/*
 * Carries ticks from timer threads to the GUI thread: Post appends a timer pointer to a
 * mutex-guarded deque and wakes one waiter, and the GUI thread takes the pointers out oldest first
 * with DeliverOne or WaitAndDeliver. A timer can appear several times, and Purge drops all of its
 * entries.
 */
#include "timing/TimerQueue.h"

#include <algorithm>

#include "timing/Timers.h"

namespace quelma {

// ---------------------------------------------------------------------------------------------
// TTimerQueue

TTimerQueue::~TTimerQueue() {
  DetachTimerPoster(this);
}

bool TTimerQueue::Post(TQuickCustomTimer* Timer) {
  {
    std::lock_guard<std::mutex> Guard(FLock);
    FTicks.push_back(Timer);
    Posted();
  }
  // Notified after unlocking, so the woken thread does not block on FLock right away.
  FReady.notify_one();
  return true;
}

void TTimerQueue::Purge(TQuickCustomTimer* Timer) {
  std::lock_guard<std::mutex> Guard(FLock);
  FTicks.erase(std::remove(FTicks.begin(), FTicks.end(), Timer), FTicks.end());
  Purged(FTicks.size());
}

bool TTimerQueue::DeliverOne() {
  TQuickCustomTimer* Timer;
  {
    std::lock_guard<std::mutex> Guard(FLock);
    if (FTicks.empty())
      return false;
    Timer = FTicks.front();
    FTicks.pop_front();
  }
  // Runs outside the lock because std::mutex is not recursive: a handler that stops its timer
  // reaches Purge, which would otherwise deadlock.
  Timer->DeliverTick();
  return true;
}

bool TTimerQueue::WaitAndDeliver(std::chrono::milliseconds Timeout) {
  {
    std::unique_lock<std::mutex> Guard(FLock);
    if (!FReady.wait_for(Guard, Timeout, [this] { return !FTicks.empty(); }))
      return false;
  }
  // Only the GUI thread takes ticks out, so the one just seen is still there.
  return DeliverOne();
}

std::size_t TTimerQueue::Count() const {
  std::lock_guard<std::mutex> Guard(FLock);
  return FTicks.size();
}

std::size_t TTimerQueue::Count(const TQuickCustomTimer* Timer) const {
  std::lock_guard<std::mutex> Guard(FLock);
  return static_cast<std::size_t>(std::count(FTicks.begin(), FTicks.end(), Timer));
}

} // namespace quelma
