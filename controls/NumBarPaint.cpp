/*
 * Derives a five-colour shade scheme from one control colour and paints the slider's parts with
 * plain axis-aligned fillRect calls, so every edge lands on exact pixels. PaintPartFrame draws a
 * one-pixel frame with a raised or sunken bevel inside it. PaintGripLines draws short ridges
 * across a part, and PaintArrowGlyph draws a triangle with a drop shadow. All of them take their
 * colours from a TShadeScheme made by From.
 */
#include "controls/NumBarPaint.h"

#include <QPainter>

namespace quelma {

TShadeScheme TShadeScheme::From(const QColor& Color) {
  TShadeScheme s;
  s.Base = Color;
  s.Focused = Color.darker(112);
  s.Highlight = Color.lighter(160);
  if (s.Highlight == Color)
    s.Highlight = Qt::white; // lighter() leaves black black
  s.Shadow = Color.darker(160);
  s.Frame = Qt::black;
  return s;
}

void PaintPartFrame(QPainter& Canvas, const QRect& R, const TShadeScheme& Scheme, bool Pressed) {
  if (R.width() <= 0 || R.height() <= 0)
    return;
  // Antialiasing is switched off for the one-pixel bevel lines; save and restore give the caller
  // back its own render hints.
  Canvas.save();
  Canvas.setRenderHint(QPainter::Antialiasing, false);
  Canvas.fillRect(R, Scheme.Frame);
  // The frame is the one-pixel ring left after the inner fill. For R = (0,0) 10x10, inner is (1,1)
  // 8x8: highlight on row 1 and column 1, shadow on row 8 and column 8. The shadow is drawn last,
  // so it wins at the corners (8,1) and (1,8).
  const QRect inner = R.adjusted(1, 1, -1, -1);
  if (inner.width() > 0 && inner.height() > 0) {
    Canvas.fillRect(inner, Scheme.Base);
    const int l = inner.left(), t = inner.top(), r = inner.right(), b = inner.bottom();
    if (Pressed) {
      // Sunken: a shadow along the top and left edges only.
      Canvas.fillRect(QRect(l, t, inner.width(), 1), Scheme.Shadow);
      Canvas.fillRect(QRect(l, t, 1, inner.height()), Scheme.Shadow);
    } else {
      Canvas.fillRect(QRect(l, t, inner.width(), 1), Scheme.Highlight);
      Canvas.fillRect(QRect(l, t, 1, inner.height()), Scheme.Highlight);
      Canvas.fillRect(QRect(l, b, inner.width(), 1), Scheme.Shadow);
      Canvas.fillRect(QRect(r, t, 1, inner.height()), Scheme.Shadow);
    }
  }
  Canvas.restore();
}

void PaintGripLines(QPainter& Canvas, const QRect& R, bool Horizontal, const TShadeScheme& Scheme,
                    bool Pressed) {
  const int length = Horizontal ? R.width() : R.height();
  const int thickness = Horizontal ? R.height() : R.width();
  // Lines keep 4 pixels clear on each long side, so a part thinner than 9 pixels gets no grip.
  const int across = thickness - 8;
  if (across <= 0)
    return;
  // For length 20, lines fall at 4, 7, 10 and 13. The highlight beside the last one is at 14,
  // which stays inside the 4-pixel end margin.
  for (int at = 4; at <= length - 5; at += 3) {
    if (Horizontal) {
      Canvas.fillRect(QRect(R.left() + at, R.top() + 4, 1, across), Scheme.Shadow);
      if (!Pressed)
        Canvas.fillRect(QRect(R.left() + at + 1, R.top() + 4, 1, across), Scheme.Highlight);
    } else {
      Canvas.fillRect(QRect(R.left() + 4, R.top() + at, across, 1), Scheme.Shadow);
      if (!Pressed)
        Canvas.fillRect(QRect(R.left() + 4, R.top() + at + 1, across, 1), Scheme.Highlight);
    }
  }
}

void PaintArrowGlyph(QPainter& Canvas, const QRect& R, int GlyphIndex, const TShadeScheme& Scheme) {
  // Size 7 across the base and 4 along the point, drawn line by line for exact pixels.
  const bool sideways = GlyphIndex < 2;
  const int w = sideways ? 4 : 7, h = sideways ? 7 : 4;
  // Integer halving puts an odd spare pixel after the glyph. For width 16 and w 7, x is left+4, so
  // the glyph leaves 4 pixels before it and 5 after.
  const int x = R.left() + (R.width() - w) / 2;
  const int y = R.top() + (R.height() - h) / 2;
  const auto shape = [&](int X, int Y, const QColor& Color) {
    for (int i = 0; i < 4; ++i) {
      switch (GlyphIndex) {
      case 0:
        // Column i is 2i+1 pixels tall, centred on row Y+3. Column 0 is the single-pixel tip and
        // column 3 is the 7-pixel base, so the point faces left.
        Canvas.fillRect(QRect(X + i, Y + 3 - i, 1, 2 * i + 1), Color);
        break; // left
      case 1:
        Canvas.fillRect(QRect(X + i, Y + i, 1, 7 - 2 * i), Color);
        break; // right
      case 2:
        Canvas.fillRect(QRect(X + 3 - i, Y + i, 2 * i + 1, 1), Color);
        break; // up
      default:
        Canvas.fillRect(QRect(X + i, Y + i, 7 - 2 * i, 1), Color);
        break; // down
      }
    }
  };
  // The shadow goes first so the black shape covers it, leaving only a one-pixel rim to the right
  // and below.
  shape(x + 1, y + 1, Scheme.Shadow);
  shape(x, y, Qt::black);
}

} // namespace quelma
