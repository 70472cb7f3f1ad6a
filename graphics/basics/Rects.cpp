/*
 * Rectangle moves and growth wrap through unsigned arithmetic instead of overflowing; the overlap
 * test treats Right and Bottom as exclusive.
 */
#include "graphics/basics/Rects.h"

namespace quelma {

namespace {
// Wrapping 32-bit addition without signed overflow.
int32_t Wrap(int32_t a, int32_t b) {
  return int32_t(uint32_t(a) + uint32_t(b));
}
} // namespace

bool OffsetRect(TRect& r, int32_t dx, int32_t dy) {
  r.Left = Wrap(r.Left, dx);
  r.Right = Wrap(r.Right, dx);
  r.Top = Wrap(r.Top, dy);
  r.Bottom = Wrap(r.Bottom, dy);
  return true;
}

bool InflateRect(TRect& r, int32_t dx, int32_t dy) {
  // 0u - dx negates through unsigned, so dx = INT32_MIN wraps instead of overflowing.
  r.Left = Wrap(r.Left, int32_t(0u - uint32_t(dx)));
  r.Right = Wrap(r.Right, dx);
  r.Top = Wrap(r.Top, int32_t(0u - uint32_t(dy)));
  r.Bottom = Wrap(r.Bottom, dy);
  return true;
}

bool RectsOverlap(const TRect& a, const TRect& b) {
  // Strict comparisons mean rectangles that only touch, a.Right == b.Left == 4, do not overlap.
  return a.Left < b.Right && a.Right > b.Left && a.Top < b.Bottom && a.Bottom > b.Top;
}

} // namespace quelma
