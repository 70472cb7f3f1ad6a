// The queue of timer ticks onto the GUI thread: the Qt side of the timers. Timer threads post
// their ticks here; the ticks run on the thread the queue lives in, the GUI thread. It is no
// window: Qt's posted events carry the ticks.
#pragma once

#include "timing/Timers.h"

#include <QEvent>
#include <QObject>

namespace quelma {

// Each posted tick is queued in the TTimerQueue and announced by one event of TickEvent()
// type. Qt can remove posted events only by receiver and type, not by their contents, so a
// purge removes this timer's ticks from the queue and then replaces the queue's posted
// tick events with one per tick left: other timers' ticks stay, in their order.
class TGuiTickQueue final : public QObject, public TTimerQueue {
  Q_OBJECT

public:
  explicit TGuiTickQueue(QObject* Parent = nullptr);
  // Stops the timers that post here first, so no timer thread posts into a dead queue.
  ~TGuiTickQueue() override;

  static QEvent::Type TickEvent();

protected:
  bool event(QEvent* Event) override;
  void Posted() override;
  void Purged(std::size_t Remaining) override;
};

// The process-wide queue: created on the first call, and installed as the poster of
// every timer started from then on. Freed by FreeGuiTickQueue, or when the application object
// goes away.
TGuiTickQueue* InstallGuiTickQueue();
void FreeGuiTickQueue();

} // namespace quelma
