/*
 * Reads the monitor layout from Qt, or from the display's own list when ReadNativeMonitors gives
 * one. From it the code derives the desktop rectangle, the monitor nearest a rectangle, and where
 * a window must go to be seen whole. NearestIndex and PlaceOnScreen both rank monitors by overlap
 * area first, and by squared distance to the centre when nothing overlaps. TMonitorAnchor keeps a
 * monitor's name and last top-left between layout changes, so Follow can tell how far that monitor
 * moved.
 */
#include "app/shell/Screens.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <limits>

namespace quelma {

namespace {

// Squared distance from P to the nearest point of R (0 inside).
long long SquaredDistance(QPoint P, const QRect& R) {
  // QRect's right() and bottom() are inclusive, so a point on the last column or row has distance
  // 0; x 5 against a left of 10 gives 5.
  const long long Dx = P.x() < R.left()    ? R.left() - P.x()
                       : P.x() > R.right() ? P.x() - R.right()
                                           : 0;
  const long long Dy = P.y() < R.top()      ? R.top() - P.y()
                       : P.y() > R.bottom() ? P.y() - R.bottom()
                                            : 0;
  // The gaps are long long so that squaring far-apart coordinates cannot overflow int.
  return Dx * Dx + Dy * Dy;
}

} // namespace

TRect ToTRect(const QRect& R) {
  // Width is added instead of using right(), which is left + width - 1: (10, 20, 100x50) becomes
  // 10, 20, 110, 70.
  return TRect{R.x(), R.y(), R.x() + R.width(), R.y() + R.height()};
}

TRect DesktopUnion(const QRect& Primary, const QList<QRect>& Monitors) {
  // Starting from the primary's size at the origin keeps (0, 0) inside even when no monitor covers
  // it.
  QRect U(0, 0, Primary.width(), Primary.height());
  for (const QRect& M : Monitors)
    U = U.united(M);
  return ToTRect(U);
}

QList<TMonitor> MonitorsOfDisplay(const TNativeMonitors& Native, const QList<TMonitor>& QtScreens) {
  QList<TMonitor> Out;
  for (const TNativeMonitor& N : Native.Monitors) {
    // The display's geometry and primary flag are used; Available starts invalid, which means the
    // whole monitor.
    TMonitor M{N.Name, N.Geometry, QRect(), N.Primary};
    const auto Alike = std::find_if(QtScreens.begin(), QtScreens.end(), [&N](const TMonitor& S) {
      return S.Name == N.Name && S.Geometry == N.Geometry;
    });
    // Qt's work area is used only when both name and geometry match. Otherwise the desktop work
    // area is clipped to this monitor, and when they do not meet, Available stays invalid.
    if (Alike != QtScreens.end())
      M.Available = Alike->Available;
    else if (Native.WorkArea.intersects(N.Geometry))
      M.Available = Native.WorkArea.intersected(N.Geometry);
    Out.append(M);
  }
  return Out;
}

QList<TMonitor> CurrentMonitors() {
  QList<TMonitor> Screens;
  const QScreen* Primary = QGuiApplication::primaryScreen();
  for (QScreen* S : QGuiApplication::screens())
    Screens.append(TMonitor{S->name(), S->geometry(), S->availableGeometry(), S == Primary});
  // Without a native list, Qt's screens are returned unchanged.
  if (const std::optional<TNativeMonitors> Native = ReadNativeMonitors())
    return MonitorsOfDisplay(*Native, Screens);
  return Screens;
}

TRect DesktopOf(const QList<TMonitor>& Monitors) {
  QList<QRect> Rects;
  QRect Primary;
  for (const TMonitor& M : Monitors) {
    Rects.append(M.Geometry);
    // The first monitor stands in as primary until a flagged one appears; when several are
    // flagged, the last one wins.
    if (M.Primary || Rects.size() == 1)
      Primary = M.Geometry;
  }
  return DesktopUnion(Primary, Rects);
}

TRect CurrentDesktopRect() {
  return DesktopOf(CurrentMonitors());
}

void TMonitorAnchor::Attach(const QList<TMonitor>& Monitors, QPoint Point) {
  // Resetting first means a point outside every monitor leaves the anchor detached with an empty
  // name.
  FAttached = false;
  FName.clear();
  for (const TMonitor& M : Monitors)
    if (M.Geometry.contains(Point)) {
      FAttached = true;
      FName = M.Name;
      FTopLeft = M.Geometry.topLeft();
      return;
    }
}

QPoint TMonitorAnchor::Follow(const QList<TMonitor>& Monitors) {
  if (!FAttached)
    return {};
  for (const TMonitor& M : Monitors)
    if (M.Name == FName) {
      // For example, last seen at (0, 0) and now at (1920, 0) returns (1920, 0). It stores the new
      // corner, so the next call returns (0, 0) unless the monitor moves again.
      const QPoint Moved = M.Geometry.topLeft() - FTopLeft;
      FTopLeft = M.Geometry.topLeft();
      return Moved;
    }
  // FTopLeft is kept while the named monitor is absent, so on its return the move is counted from
  // where it was last seen.
  return {};
}

namespace {

// The index of the rectangle showing most of R, else of the one nearest to
// its centre; -1 when there is none.
qsizetype NearestIndex(const QRect& R, const QList<QRect>& Rects) {
  qsizetype Best = -1;
  long long BestArea = 0;
  for (qsizetype I = 0; I < Rects.size(); ++I) {
    const QRect Common = Rects[I].intersected(R);
    const long long Area = static_cast<long long>(Common.width()) * Common.height();
    // Strictly greater: a tie keeps the earlier rectangle, and zero overlap never wins, which
    // leaves Best at -1 for the distance pass.
    if (Area > BestArea) {
      Best = I;
      BestArea = Area;
    }
  }
  if (Best >= 0)
    return Best;
  long long BestDist = std::numeric_limits<long long>::max();
  for (qsizetype I = 0; I < Rects.size(); ++I) {
    const long long Dist = SquaredDistance(R.center(), Rects[I]);
    if (Dist < BestDist) {
      Best = I;
      BestDist = Dist;
    }
  }
  return Best;
}

} // namespace

QScreen* ScreenNearest(const QRect& R) {
  const QList<QScreen*> Screens = QGuiApplication::screens();
  QList<QRect> Rects;
  for (QScreen* S : Screens)
    Rects.append(S->geometry());
  const qsizetype I = NearestIndex(R, Rects);
  // With no screens listed at all, the primary screen is returned.
  return I >= 0 ? Screens[I] : QGuiApplication::primaryScreen();
}

QRect WorkAreaNearest(const QRect& R, const QList<TMonitor>& Monitors) {
  QList<QRect> Rects;
  for (const TMonitor& M : Monitors)
    Rects.append(M.Geometry);
  const qsizetype I = NearestIndex(R, Rects);
  if (I < 0)
    return {};
  return Monitors[I].Available.isValid() ? Monitors[I].Available : Monitors[I].Geometry;
}

QPointF MonitorCentre(const QRect& Monitor) {
  // Halves are taken in double before the cast, so width 1921 at x 0 gives 960.5.
  return QPointF(static_cast<float>(Monitor.x() + Monitor.width() / 2.0),
                 static_cast<float>(Monitor.y() + Monitor.height() / 2.0));
}

QList<TScreenArea> CurrentScreenAreas() {
  QList<TScreenArea> Areas;
  for (const TMonitor& M : CurrentMonitors())
    Areas.append(TScreenArea{M.Geometry, M.Available});
  return Areas;
}

QPoint PlaceOnScreen(const QRect& Frame, const QList<TScreenArea>& Screens) {
  const TScreenArea* Best = nullptr;
  bool BestFits = false;
  long long BestArea = 0;
  long long BestDist = std::numeric_limits<long long>::max();
  const QPoint C = Frame.center();
  for (const TScreenArea& S : Screens) {
    // A screen holding the whole frame ends the search and the frame stays where it is.
    if (S.Geometry.contains(Frame))
      return Frame.topLeft();
    // A monitor too small for the window would leave part of it off: one
    // that holds it whole wins over more overlap.
    const QRect& Room = S.Available.isValid() ? S.Available : S.Geometry;
    const bool Fits = Room.width() >= Frame.width() && Room.height() >= Frame.height();
    // Once some screen fits, screens too small for the frame are no longer considered.
    if (BestFits && !Fits)
      continue;
    const QRect I = S.Geometry.intersected(Frame);
    const long long Area = static_cast<long long>(I.width()) * I.height();
    const long long Dist = SquaredDistance(C, S.Geometry);
    // The first fitting screen replaces any non-fitting best; otherwise more overlap wins. When no
    // screen so far overlaps at all, the nearer one wins.
    if ((Fits && !BestFits) || Area > BestArea || (BestArea == 0 && Area == 0 && Dist < BestDist)) {
      Best = &S;
      BestFits = Fits;
      BestArea = Area;
      BestDist = Dist;
    }
  }
  if (!Best)
    return Frame.topLeft(); // no screen at all: nothing to go by
  const QRect A = Best->Available.isValid() ? Best->Available : Best->Geometry;
  // The frame's left is clamped between the area's left and right edges, left bound last, so a
  // frame wider than the area sits at its left. For example, an area 0..1920 with frame left 1800
  // and width 400 gives min(1800, 1520) = 1520.
  const int X = std::max(A.left(), std::min(Frame.left(), A.left() + A.width() - Frame.width()));
  const int Y = std::max(A.top(), std::min(Frame.top(), A.top() + A.height() - Frame.height()));
  return QPoint(X, Y);
}

} // namespace quelma
