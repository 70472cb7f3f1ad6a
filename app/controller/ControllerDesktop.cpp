// What the desktop does around the program: windows that hide the flame,
// monitors that come and go, a compositing manager and a tray that start and
// stop.
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <cmath>

#include "app/controller/FlameController.h"
#include "display/DesktopWindowing.h"
#include "display/FlameWindow.h"
#include "engine/FlameEngine.h"

namespace quelma {

void TFlameController::SetUnseenWatch(std::unique_ptr<IUnseenWatch> Watch) {
  FUnseen = std::move(Watch);
  FDesktop.Unseen = {};
  if (FUnseen) {
    if (FEngine)
      FUnseen->SetArea(QRect(FEngine->DesktopRect.Left, FEngine->DesktopRect.Top,
                             FEngine->DesktopRect.Width(), FEngine->DesktopRect.Height()));
    FUnseen->SetOnChange([this] {
      FDesktop.Unseen = FUnseen->State();
      Apply();
    });
    FDesktop.Unseen = FUnseen->State();
  }
  Apply();
}

void TFlameController::WatchDesktop() {
  CheckDesktop();
  if (!FDesktopWatch) {
    // Either may start or stop while the program runs. Asking the display is
    // a few round trips, once a second.
    FDesktopWatch = new QTimer(this);
    QObject::connect(FDesktopWatch, &QTimer::timeout, this, [this] { CheckDesktop(); });
  }
  if (DesktopWatched())
    FDesktopWatch->start(DesktopCheckInterval);
}

void TFlameController::CheckDesktop() {
  const QString Note = PerPixelAlphaWarning();
  FDesktop.Compositing = Note.isEmpty();
  if (Note != FCompositingNote) {
    FCompositingNote = Note;
    emit CompositingNoteChanged(Note);
  }
  SetTrayAvailable(QSystemTrayIcon::isSystemTrayAvailable());
  // The X server sends no event when RandR monitors are set or deleted, and
  // Qt's list of screens has kept an old layout after quick changes: the
  // server's own list is the check.
  if (FEngine && FPartWindow && !FMonitorsQueued && CurrentMonitors() != FMonitors)
    MonitorsChanged();
}

void TFlameController::WatchMonitors() {
  if (!FEngine)
    return;
  FMonitors = CurrentMonitors();
  FAnchor.Attach(FMonitors,
                 QPoint(int(std::floor(FEngine->OriginX)), int(std::floor(FEngine->OriginY))));
  auto Watch = [this](QScreen* S) {
    QObject::connect(S, &QScreen::geometryChanged, this, [this] { MonitorsChanged(); });
    QObject::connect(S, &QScreen::availableGeometryChanged, this, [this] { MonitorsChanged(); });
  };
  for (QScreen* S : QGuiApplication::screens())
    Watch(S);
  QObject::connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, Watch](QScreen* S) {
    Watch(S);
    MonitorsChanged();
  });
  QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { MonitorsChanged(); });
  QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this,
                   [this] { MonitorsChanged(); });
}

QRect TFlameController::DrawingArea() {
  // The settings window's monitor as the display lists it now.
  if (!FSettings)
    return IDrawingHost::DrawingArea();
  const QRect Area = WorkAreaNearest(FSettings->frameGeometry(), CurrentMonitors());
  return Area.isValid() ? Area : IDrawingHost::DrawingArea();
}

void TFlameController::MonitorsChanged() {
  // A removed screen is still listed while its notice runs, and one change
  // of the layout comes as several notices: read the monitors once they
  // have all been handled.
  if (FMonitorsQueued)
    return;
  FMonitorsQueued = true;
  QTimer::singleShot(0, this, [this] {
    FMonitorsQueued = false;
    const QList<TMonitor> Monitors = CurrentMonitors();
    ApplyMonitors(Monitors, DesktopOf(Monitors));
  });
}

void TFlameController::ApplyMonitors(const QList<TMonitor>& Monitors, const TRect& Desktop) {
  if (!FEngine || !FPartWindow)
    return;
  FMonitors = Monitors;
  const QPoint Shift = FAnchor.Follow(Monitors);
  const bool Moved = !Shift.isNull();
  if (Desktop != FEngine->DesktopRect || Moved) {
    FEngine->MoveDesktop(Desktop, TPoint{Shift.x(), Shift.y()});
    FPartWindow->FDesktopRect = Desktop;
  }
  if (FUnseen)
    FUnseen->SetArea(QRect(Desktop.Left, Desktop.Top, Desktop.Width(), Desktop.Height()));
  // The settings window finds its place on the monitors first; the drawing
  // window then covers the work area of its monitor, as when it opened.
  emit MonitorsApplied();
  if (FDrawing)
    FDrawing->FitToScreen();
}

} // namespace quelma
