#include "engine/math/Random.h"

namespace quelma {

uint32_t RandSeed = 0;

} // namespace quelma
