/*
 * Keeps one process-wide shared timer for all animation clients, created on the first
 * AddAnimationClient with the stored interval and with NoOverflow set. Removing a client or a
 * control before the clock exists does nothing. SetAnimationInterval updates both the stored value
 * and any live clock. FreeAnimationClock deletes the clock and clears the pointer, so the next
 * AddAnimationClient creates a fresh one.
 */
#include "timing/AnimationClock.h"

namespace quelma {

// ---------------------------------------------------------------------------------------------
// Process-wide clocks

namespace {

// Kept apart from the clock so that an interval set before the clock exists is applied when it is
// created.
int32_t GAnimationInterval = DefaultAnimationInterval;
// Freed by FreeAnimationClock, not by static destruction: the poster may be gone by then.
TQuickSharedTimer* GAnimationClock = nullptr;

} // namespace

bool AddAnimationClient(bool CallNow, TQuickSharedTimer::TClientProc Proc, void* Control) {
  if (!GAnimationClock) {
    GAnimationClock = new TQuickSharedTimer;
    GAnimationClock->SetInterval(GAnimationInterval);
    GAnimationClock->SetNoOverflow(true);
  }
  // With CallNow, Proc runs once right away, before it is registered with the clock.
  if (CallNow)
    Proc(Control);
  return GAnimationClock->AddClient(Proc, Control);
}

void RemoveAnimationClient(TQuickSharedTimer::TClientProc Proc, void* Control) {
  if (GAnimationClock)
    GAnimationClock->RemoveClient(Proc, Control);
}

void RemoveAnimationControl(const void* Control) {
  if (GAnimationClock)
    GAnimationClock->RemoveControl(Control);
}

void SetAnimationInterval(int32_t Milliseconds) {
  GAnimationInterval = Milliseconds;
  if (GAnimationClock)
    GAnimationClock->SetInterval(Milliseconds);
}

int32_t AnimationInterval() {
  return GAnimationInterval;
}
TQuickSharedTimer* AnimationClock() {
  return GAnimationClock;
}

void FreeAnimationClock() {
  delete GAnimationClock;
  GAnimationClock = nullptr;
}

} // namespace quelma
