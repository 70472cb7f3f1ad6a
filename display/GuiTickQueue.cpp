#include "display/GuiTickQueue.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <exception>

namespace quelma {

TGuiTickQueue::TGuiTickQueue(QObject* Parent) : QObject(Parent) {
  // The name of the timers' hidden window, which this object stands in for.
  setObjectName(QStringLiteral("TTimerWindow"));
}

TGuiTickQueue::~TGuiTickQueue() {
  DetachTimerPoster(this);
}

QEvent::Type TGuiTickQueue::TickEvent() {
  static const QEvent::Type Type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return Type;
}

bool TGuiTickQueue::event(QEvent* Event) {
  if (Event->type() != TickEvent())
    return QObject::event(Event);
  // An exception must not cross Qt's event loop. The timer is idle again already, so the
  // next tick runs the handler afresh.
  try {
    DeliverOne();
  } catch (const std::exception& Error) {
    qWarning("Timer handler failed: %s", Error.what());
  } catch (...) {
    qWarning("Timer handler failed");
  }
  return true;
}

// Called with the queue locked, from a timer thread.
void TGuiTickQueue::Posted() {
  QCoreApplication::postEvent(this, new QEvent(TickEvent()));
}

// Called with the queue locked, from the GUI thread: one announcing event per tick left.
void TGuiTickQueue::Purged(std::size_t Remaining) {
  QCoreApplication::removePostedEvents(this, TickEvent());
  for (std::size_t I = 0; I < Remaining; ++I)
    QCoreApplication::postEvent(this, new QEvent(TickEvent()));
}

namespace {
TGuiTickQueue* GGuiTickQueue = nullptr;
}

TGuiTickQueue* InstallGuiTickQueue() {
  if (!GGuiTickQueue) {
    GGuiTickQueue = new TGuiTickQueue;
    // Gone with the application object at the latest, while its event queues still exist.
    qAddPostRoutine(FreeGuiTickQueue);
  }
  SetTimerPoster(GGuiTickQueue);
  return GGuiTickQueue;
}

void FreeGuiTickQueue() {
  if (!GGuiTickQueue)
    return;
  qRemovePostRoutine(FreeGuiTickQueue);
  delete GGuiTickQueue;
  GGuiTickQueue = nullptr;
}

} // namespace quelma
