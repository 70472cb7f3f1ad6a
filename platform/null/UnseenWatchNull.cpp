// Platforms without X11: no way to tell, so the flame is never taken as unseen.
#include "display/UnseenWatch.h"

namespace quelma {

std::unique_ptr<IUnseenWatch> CreateUnseenWatch() {
  return std::make_unique<TNeverUnseenWatch>();
}

} // namespace quelma
