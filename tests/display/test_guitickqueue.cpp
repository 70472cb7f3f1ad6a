// The queue of ticks onto the GUI thread: ticks from timer threads run on the GUI thread, and
// stopping a timer drops its posted ticks while other timers' ticks stay.
#include "display/GuiTickQueue.h"

#include "tests/display/DisplayTestSupport.h"
#include "tests/timing/ManualTimerClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <stdexcept>
#include <vector>

using namespace quelma;

namespace {

// Counts the tick events the queue receives.
class TTickCounter : public QObject {
public:
  int Events = 0;
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == TGuiTickQueue::TickEvent())
      ++Events;
    // Returning the base filter's answer means counting never swallows the event, so the queue
    // still handles each tick.
    return QObject::eventFilter(Watched, Event);
  }
};

// Records each tick's Id, flags any tick run on another thread than Thread, and quits Loop when
// the QuitAfter-th tick arrives; with Loop null it only records.
struct TRecorder {
  std::vector<int> Ticks{};
  int Id = 0;
  QThread* Thread = nullptr;
  bool WrongThread = false;
  QEventLoop* Loop = nullptr;
  int QuitAfter = 0;
  void Tick() {
    Ticks.push_back(Id);
    if (QThread::currentThread() != Thread)
      WrongThread = true;
    if (Loop && int(Ticks.size()) == QuitAfter)
      Loop->quit();
  }
};

class GuiTickQueueTest : public ::testing::Test {
protected:
  void SetUp() override {
    TestApp();
    // Installing the queue makes it the timer poster, as the first test checks; TearDown frees it
    // and clears any manual clock a test set.
    Queue = InstallGuiTickQueue();
  }
  void TearDown() override {
    FreeGuiTickQueue();
    SetTimerClock(nullptr);
  }
  TGuiTickQueue* Queue = nullptr;
};

TEST_F(GuiTickQueueTest, TicksFromTheTimerThreadRunOnTheGuiThread) {
  EXPECT_EQ(TimerPoster(), Queue);
  EXPECT_EQ(Queue->objectName(), QStringLiteral("TTimerWindow"));
  QEventLoop Loop;
  TRecorder R;
  R.Thread = QThread::currentThread();
  R.Loop = &Loop;
  R.QuitAfter = 5;
  TQuickTimer T;
  T.SetInterval(5);
  T.SetNoOverflow(true);
  T.SetOnTimer(MakeTimerEvent<&TRecorder::Tick>(&R));
  T.SetEnabled(true);
  ASSERT_TRUE(T.Enabled());
  QTimer::singleShot(10000, &Loop, &QEventLoop::quit); // a safety net, not a timing check
  Loop.exec();
  T.SetEnabled(false);
  EXPECT_EQ(R.Ticks.size(), 5u);
  EXPECT_FALSE(R.WrongThread);
  // Flushing tick events after the stop shows that stopping also removed ticks still posted but
  // not yet run.
  QCoreApplication::sendPostedEvents(Queue, TGuiTickQueue::TickEvent());
  EXPECT_EQ(R.Ticks.size(), 5u) << "nothing arrives after the timer was stopped";
}

TEST_F(GuiTickQueueTest, StoppingATimerDropsOnlyItsPostedTicks) {
  TManualTimerClock Clock;
  SetTimerClock(&Clock);
  TTickCounter Counter;
  Queue->installEventFilter(&Counter);
  TRecorder A, B;
  A.Id = 1;
  B.Id = 2;
  A.Thread = B.Thread = QThread::currentThread();
  TQuickTimer TA, TB;
  TA.SetInterval(10);
  TB.SetInterval(15);
  TA.SetOnTimer(MakeTimerEvent<&TRecorder::Tick>(&A));
  TB.SetOnTimer(MakeTimerEvent<&TRecorder::Tick>(&B));
  TA.SetEnabled(true);
  TB.SetEnabled(true);
  // No event loop runs while the clock advances, so all seven ticks stay posted in the queue.
  Clock.Advance(45); // A at 10, 20, 30, 40; B at 15, 30, 45
  ASSERT_EQ(Queue->Count(), 7u);

  TA.SetEnabled(false);
  // Disabling A removes its four posted ticks and leaves B's three.
  EXPECT_EQ(Queue->Count(), 3u);
  QCoreApplication::sendPostedEvents(Queue, TGuiTickQueue::TickEvent());
  EXPECT_TRUE(A.Ticks.empty());
  EXPECT_EQ(B.Ticks.size(), 3u);
  EXPECT_EQ(Counter.Events, 3) << "one posted event per tick left, none stale";

  // A tick posted after the purge is delivered as usual.
  Clock.Advance(15);
  // At 60 ms only B ticks again; A is stopped, so nothing of it is posted.
  QCoreApplication::sendPostedEvents(Queue, TGuiTickQueue::TickEvent());
  EXPECT_EQ(B.Ticks.size(), 4u);
  Queue->removeEventFilter(&Counter);
}

TEST_F(GuiTickQueueTest, AFailingHandlerIsContainedAndTheTimerGoesOn) {
  TManualTimerClock Clock;
  SetTimerClock(&Clock);
  struct TThrower {
    int Calls = 0;
    void Tick() {
      ++Calls;
      throw std::runtime_error("no frame today");
    }
  } Thrower;
  TQuickTimer T;
  T.SetInterval(10);
  T.SetNoOverflow(true);
  T.SetOnTimer(MakeTimerEvent<&TThrower::Tick>(&Thrower));
  T.SetEnabled(true);
  for (int I = 0; I < 3; ++I) {
    Clock.Advance(10);
    // Each call throws; the queue catches it, sendPostedEvents returns normally, the tick is no
    // longer pending and the next interval still fires.
    QCoreApplication::sendPostedEvents(Queue, TGuiTickQueue::TickEvent());
    EXPECT_FALSE(T.Pending());
  }
  EXPECT_EQ(Thrower.Calls, 3);
}

TEST_F(GuiTickQueueTest, FreeingTheQueueStopsTheTimersPostingIntoIt) {
  TManualTimerClock Clock;
  SetTimerClock(&Clock);
  TQuickTimer T;
  T.SetInterval(10);
  T.SetEnabled(true);
  Clock.Advance(10);
  // Freeing the queue disables the timers posting into it: the id drops to 0, no poster remains
  // and the manual clock runs no timer afterwards.
  FreeGuiTickQueue();
  EXPECT_EQ(T.TimerID(), 0u);
  EXPECT_EQ(TimerPoster(), nullptr);
  Clock.Advance(100);
  EXPECT_EQ(Clock.Running(), 0u);

  // A new queue takes over at the next start.
  Queue = InstallGuiTickQueue();
  // Disabling and enabling again makes the timer start with the new poster; a non-zero id shows it
  // is running.
  T.SetEnabled(false);
  T.SetEnabled(true);
  EXPECT_NE(T.TimerID(), 0u);
}

} // namespace
