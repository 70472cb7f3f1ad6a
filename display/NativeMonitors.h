#pragma once
// The monitors as the window system lists them, read from it directly.
//
// Qt's list of screens follows the display through its own notices and has
// been seen to keep an old layout when RandR monitors change quickly several
// times over. Placement that must be right (a window wholly on a monitor, the
// art anchored to its monitor) asks the display itself.
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace quelma {

struct TNativeMonitor {
  QString Name;
  QRect Geometry; // in the display's pixels
  bool Primary = false;
};

struct TNativeMonitors {
  QList<TNativeMonitor> Monitors;
  // The desktop's work area (without panels), in the display's pixels;
  // invalid when no window manager publishes one.
  QRect WorkArea;
};

// Asks the display now (X11: its RandR 1.5 monitors and _NET_WORKAREA).
// Nothing where the platform cannot tell; then Qt's screens are all there is.
std::optional<TNativeMonitors> ReadNativeMonitors();

} // namespace quelma
