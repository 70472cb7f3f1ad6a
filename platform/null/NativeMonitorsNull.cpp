// Platforms without X11: Qt's screens are the only list of monitors.
#include "display/NativeMonitors.h"

namespace quelma {

std::optional<TNativeMonitors> ReadNativeMonitors() {
  return std::nullopt;
}

} // namespace quelma
