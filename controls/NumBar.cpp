/*
 * Puts a Qt widget face on the slider logic of TNumBarModel. Mouse, wheel, key and focus events
 * become model calls, and the model's hooks (Changed, KnobMoved, PartsChanged and others) move,
 * create or repaint the child widgets. The knob and the two arrow buttons ignore the mouse and
 * only paint by calling back into the slider, so all hit-testing happens in mousePressEvent under
 * one implicit pointer grab. Left drags follow the pointer's position; right and middle drags hide
 * the pointer, wrap it inside the screen and feed relative movement. Held arrow buttons repeat
 * through the shared RepeatClock.
 */
#include "controls/NumBar.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <optional>

#include "controls/RepeatClock.h"

namespace quelma {

namespace {

// Keys not listed give nullopt, and the key handlers then pass them on to QWidget and so to the
// parent.
std::optional<TNumBarKey> MapKey(int Key) {
  switch (Key) {
  case Qt::Key_PageUp:
    return nkPageUp;
  case Qt::Key_PageDown:
    return nkPageDown;
  case Qt::Key_Home:
    return nkHome;
  case Qt::Key_End:
    return nkEnd;
  // Up and Down step as Left and Right do: a slider is not a list to move
  // through.
  case Qt::Key_Left:
  case Qt::Key_Down:
    return nkLeft;
  case Qt::Key_Right:
  case Qt::Key_Up:
    return nkRight;
  case Qt::Key_Insert:
    return nkInsert;
  default:
    return std::nullopt;
  }
}

// Only these three buttons reach the model; any other is handed to QWidget by mousePressEvent.
std::optional<TDragButton> MapButton(Qt::MouseButton Button) {
  switch (Button) {
  case Qt::LeftButton:
    return dbLeft;
  case Qt::RightButton:
    return dbRight;
  case Qt::MiddleButton:
    return dbMiddle;
  default:
    return std::nullopt;
  }
}

// Monotonic milliseconds, so SmoothTick's catch-up is not disturbed by changes to the wall clock.
qint64 SteadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// ---- TKnob --------------------------------------------------------------

TKnob::TKnob(TNumBar* Slider) : QWidget(Slider), FSlider(Slider) {
  // The slider hit-tests its parts itself, so that one pointer grab covers every drag.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

// The slider does the painting, since it holds the colours, the text and the optional OnPaintKnob
// handler.
void TKnob::paintEvent(QPaintEvent*) {
  QPainter canvas(this);
  FSlider->PaintKnob(canvas, rect());
}

// ---- TNumBarButton ------------------------------------------------------

TNumBarButton::TNumBarButton(TNumBar* Slider, bool Increment)
    : QWidget(Slider), FSlider(Slider), FIncrement(Increment), FGlyphIndex(Increment ? 1 : 0) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

TNumBarButton::~TNumBarButton() {
  // Ends any repeat still registered for this button before it goes.
  RepeatClock().StopRepeat(this);
}

void TNumBarButton::SetGlyphIndex(int Value) {
  // Repaints only when the glyph really changes.
  if (Value == FGlyphIndex)
    return;
  FGlyphIndex = Value;
  update();
}

void TNumBarButton::Press() {
  // A press while already held is ignored, so one hold starts one repeat.
  if (FPressed)
    return;
  FPressed = true;
  update();
  QPointer<TNumBarButton> self(this);
  FSlider->StepArrow(FIncrement);
  // The change handler may have taken the arrow buttons away.
  if (!self || !FPressed)
    return;
  // The first step has already happened; the next comes after RepeatFirstDelay, and RepeatTick
  // then switches to RepeatNextDelay for the rest of the hold.
  RepeatClock().StartRepeat(
      RepeatFirstDelay, [this] { RepeatTick(); }, this);
}

void TNumBarButton::RepeatTick() {
  RepeatClock().SetInterval(RepeatNextDelay);
  FSlider->StepArrow(FIncrement);
}

void TNumBarButton::Release() {
  if (!FPressed)
    return;
  FPressed = false;
  RepeatClock().StopRepeat(this);
  update();
  FSlider->NotifyRelease(this); // last: the handler may free this button
}

// Unlike Release: no repaint and no release notification. PartsChanged uses it while removing the
// button.
void TNumBarButton::Cancel() {
  FPressed = false;
  RepeatClock().StopRepeat(this);
}

void TNumBarButton::paintEvent(QPaintEvent*) {
  QPainter canvas(this);
  FSlider->PaintArrowButton(canvas, rect(), FGlyphIndex, FPressed);
}

// ---- TNumBar: creation and properties -----------------------------------

TNumBar::TNumBar(QWidget* Parent) : QWidget(Parent) {
  FColor = palette().color(QPalette::Button);
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);
  setFocusPolicy(Qt::StrongFocus);
  // Created before LayoutParts, which may call KnobMoved; KnobMoved returns early while FKnob is
  // still null.
  FKnob = new TKnob(this);
  FSmoothTimer = new QTimer(this);
  FSmoothTimer->setInterval(AnimationInterval);
  QObject::connect(FSmoothTimer, &QTimer::timeout, this, [this] { SmoothTick(); });
  LayoutParts();
}

TNumBar::~TNumBar() {
  QObject::disconnect(FLinkedConnection);
  // Destroyed during a right or middle drag: the blank cursor override is undone so the
  // application's pointer does not stay hidden.
  if (FPointerHidden)
    QGuiApplication::restoreOverrideCursor();
}

void TNumBar::SetColor(const QColor& Value) {
  FColor = Value;
  update();
  FKnob->update();
  for (auto& a : FArrows)
    if (a)
      a->update();
}

void TNumBar::SetBorderStyle(TBorderStyle Value) {
  FBorderStyle = Value;
  // A single border takes one pixel on each side, so the client size and every part rectangle must
  // be recomputed.
  const int m = Value == bsSingle ? 1 : 0;
  setContentsMargins(m, m, m, m);
  SyncClientSize();
  PartsChanged();
  KnobMoved();
  update();
}

bool TNumBar::TabStop() const {
  // StrongFocus includes TabFocus and NoFocus does not, so the tab stop is read from the focus
  // policy and not stored.
  return (focusPolicy() & Qt::TabFocus) != 0;
}

void TNumBar::SetTabStop(bool Value) {
  setFocusPolicy(Value ? Qt::StrongFocus : Qt::NoFocus);
}

void TNumBar::SetLinkedNumBar(TNumBar* Value) {
  QObject::disconnect(FLinkedConnection);
  // A link to itself counts as no link.
  if (Value == this)
    Value = nullptr;
  FLinkedBar = Value;
  TNumBarModel::SetLinkedNumBar(Value);
  // When the linked bar is destroyed, the model's link is cleared so it never refers to a freed
  // bar.
  if (Value)
    FLinkedConnection = QObject::connect(Value, &QObject::destroyed, this,
                                         [this] { TNumBarModel::SetLinkedNumBar(nullptr); });
}

QSize TNumBar::sizeHint() const {
  // With a font 16 px high the slider is 24 px thick and 150 px long.
  const int thickness = QFontMetrics(font()).height() + 8;
  return Orientation() == trHorizontal ? QSize(150, thickness) : QSize(thickness, 150);
}

QRect TNumBar::ToWidget(const TNumBarRect& R) const {
  // Model rectangles are in client coordinates; adding ClientOrigin moves them past the border.
  return QRect(R.Left, R.Top, R.Width, R.Height).translated(ClientOrigin());
}

void TNumBar::SyncClientSize() {
  const QRect c = contentsRect();
  SetClientSize(c.width(), c.height());
}

void TNumBar::wheelEvent(QWheelEvent* Event) {
  if (!isEnabled()) {
    Event->ignore();
    return;
  }
  // A horizontal wheel (or a tilted one) steps too.
  const QPoint D = Event->angleDelta();
  // The larger axis wins: (0, 120) passes 120, and (-120, 15) passes -120 from the horizontal
  // axis.
  Wheel(std::abs(D.y()) >= std::abs(D.x()) ? D.y() : D.x());
  Event->accept();
}

void TNumBar::NotifyRelease(QObject* Sender) {
  // A copy, so the handler can reassign OnRelease while it runs.
  if (TReleaseEvent handler = OnRelease)
    handler(Sender);
}

// ---- TNumBar: model hooks -----------------------------------------------

void TNumBar::Changed() {
  // A copy: the handler may assign another one.
  if (TNotifyEvent handler = OnChange)
    handler(this);
}

void TNumBar::Released() {
  NotifyRelease(this);
}

void TNumBar::AdjustKnobWidth(int& Width) {
  // The handler may change Width in place; without one the model's width stands.
  if (TSetKnobWidthEvent handler = OnSetKnobWidth)
    handler(this, Width);
}

int TNumBar::TextWidth(const std::string& Text) const {
  return QFontMetrics(font()).horizontalAdvance(QString::fromStdString(Text));
}

void TNumBar::KnobMoved() {
  if (!FKnob)
    return; // during construction
  FKnob->setGeometry(ToWidget(KnobRect()));
  FKnob->setVisible(KnobVisible());
}

void TNumBar::KnobChanged() {
  if (FKnob)
    FKnob->update();
}

void TNumBar::PartsChanged() {
  for (int i = 0; i < 2; ++i) {
    const bool increment = i == 1;
    if (HasArrowButtons()) {
      // Buttons are created the first time the model asks for arrows and reused after that.
      if (!FArrows[i])
        FArrows[i] = new TNumBarButton(this, increment);
      TNumBarButton* a = FArrows[i];
      a->SetGlyphIndex(ArrowGlyph(increment));
      a->setGeometry(ToWidget(ArrowRect(increment)));
      a->setVisible(ArrowsVisible());
      a->raise(); // the knob's end pixels lie under the buttons
    } else if (FArrows[i]) {
      // Later, not now: this may run inside the button's own press or release.
      TNumBarButton* a = FArrows[i];
      FArrows[i] = nullptr;
      a->Cancel();
      a->hide();
      a->deleteLater();
    }
  }
  update();
}

void TNumBar::RepaintNow() {
  // repaint paints at once, unlike update; the knob is its own widget, so it is repainted
  // separately.
  repaint();
  if (FKnob->isVisible())
    FKnob->repaint();
}

void TNumBar::EnabledStateChanged(bool Enabled) {
  // Only when it differs: a parent's disabling must not stick to the slider.
  if (isEnabled() != Enabled)
    setEnabled(Enabled);
}

void TNumBar::StartSmoothingClock() {
  // Starts counting from now, so the first tick does not catch up on time spent idle.
  FSmoothLast = SteadyMilliseconds();
  FSmoothTimer->start();
}

void TNumBar::StopSmoothingClock() {
  FSmoothTimer->stop();
}

void TNumBar::SmoothTick() {
  // Ticks the event loop could not deliver in time are caught up in one go.
  const qint64 now = SteadyMilliseconds();
  // If the interval were 10 ms, 34 ms since the last call gives (34 + 5) / 10 = 3 ticks, and
  // SmoothStep gets 2. An early call gives 0, and a long stall is capped at 1000.
  const qint64 ticks = (now - FSmoothLast + AnimationInterval / 2) / AnimationInterval;
  FSmoothLast = now;
  SmoothStep(static_cast<int>(std::clamp<qint64>(ticks - 1, 0, 1000)));
}

void TNumBar::GrabPointer() {
  // The pointer itself is held by the press that started the drag (Qt's implicit grab).
  if (TabStop() && !hasFocus())
    setFocus(Qt::MouseFocusReason);
}

void TNumBar::BeginRelativePointer() {
  // The drag starts from the press point when it is known; EndRelativePointer returns the pointer
  // there.
  FDragStartGlobal = FPressKnown ? FPressGlobal : QCursor::pos();
  FLastPointer = FDragStartGlobal;
  QScreen* s = screen();
  // Inset 32 px on each side, so WrapPointer moves the pointer back before it can stop against a
  // screen edge. Without a screen the rectangle is empty.
  const QRect area = s ? s->virtualGeometry().adjusted(32, 32, -32, -32) : QRect();
  FPointerClip = {area.left(), area.top(), area.width(), area.height()};
  // Qt stacks override cursors; the flag keeps exactly one, which EndRelativePointer or the
  // destructor removes.
  if (!FPointerHidden) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    FPointerHidden = true;
  }
}

void TNumBar::EndRelativePointer() {
  // The hidden pointer has wandered and wrapped during the drag; it reappears where the drag
  // began.
  QCursor::setPos(FDragStartGlobal);
  if (FPointerHidden) {
    QGuiApplication::restoreOverrideCursor();
    FPointerHidden = false;
  }
}

// ---- TNumBar: input -----------------------------------------------------

void TNumBar::CancelPointer() {
  // Cleared before Release, which ends in the release handler, so nothing seen there still counts
  // as pressed.
  if (FPressedButton) {
    TNumBarButton* b = FPressedButton;
    FPressedButton = nullptr;
    b->Release();
  }
  // DragState is non-negative only while a drag runs, holding the dragging button.
  if (DragState() >= 0)
    EndDrag();
}

void TNumBar::mousePressEvent(QMouseEvent* Event) {
  const std::optional<TDragButton> button = MapButton(Event->button());
  if (!button) {
    QWidget::mousePressEvent(Event);
    return;
  }
  Event->accept();
  // Client coordinates, the ones the model's rectangles use.
  const QPoint p = Event->position().toPoint() - ClientOrigin();
  FPressGlobal = Event->globalPosition().toPoint();
  FPressKnown = true;
  if (ArrowsVisible()) {
    for (bool increment : {false, true}) {
      if (!ArrowRect(increment).Contains(p.x(), p.y()))
        continue;
      // A second button over an arrow is ignored while one is held or a drag runs.
      if (FPressedButton || DragState() != dsIdle)
        return;
      if (*button == dbLeft) {
        if (TabStop())
          setFocus(Qt::MouseFocusReason);
        FPressedButton = ArrowButton(increment);
        FPressedButton->Press();
      } else {
        // Right and middle over an arrow start a relative drag, as they would on the track.
        StartDrag(*button, p.x(), p.y());
      }
      return;
    }
  }
  if (FPressedButton)
    return;
  if (KnobVisible() && KnobRect().Contains(p.x(), p.y()))
    MouseDownKnob(*button, p.x(), p.y());
  else
    MouseDownTrack(*button, p.x(), p.y());
}

void TNumBar::mouseMoveEvent(QMouseEvent* Event) {
  const int state = DragState();
  // The left button follows the pointer's position; right and middle use movement only.
  if (state == dbLeft) {
    const QPoint p = Event->position().toPoint() - ClientOrigin();
    DragMove(p.x(), p.y());
  } else if (state == dbRight || state == dbMiddle) {
    const QPoint current = Event->globalPosition().toPoint();
    // Measured before any wrap, as last minus current: moving 5 px right gives -5. After a wrap
    // FLastPointer is the moved-to point, so the jump itself never counts as movement.
    const QPoint movement = FLastPointer - current;
    const TNumBarPoint wrapped = WrapPointer({current.x(), current.y()}, FPointerClip);
    FLastPointer = QPoint(wrapped.X, wrapped.Y);
    if (FLastPointer != current)
      QCursor::setPos(FLastPointer);
    RelativeDragMove(movement.x(), movement.y());
  }
  Event->accept();
}

void TNumBar::mouseReleaseEvent(QMouseEvent* Event) {
  Event->accept();
  if (FPressedButton) {
    // Only the left button ends an arrow press; other buttons going up are swallowed.
    if (Event->button() != Qt::LeftButton)
      return;
    TNumBarButton* b = FPressedButton;
    FPressedButton = nullptr;
    b->Release();
    return;
  }
  // Any button up ends the pointer capture, and with it the drag.
  if (DragState() >= 0)
    EndDrag();
}

void TNumBar::contextMenuEvent(QContextMenuEvent* Event) {
  // Taken either way: without a menu the right button drags, and no parent menu should open.
  Event->accept();
  if (FPopupMenu)
    FPopupMenu->popup(Event->globalPos());
}

void TNumBar::keyPressEvent(QKeyEvent* Event) {
  if (const std::optional<TNumBarKey> key = MapKey(Event->key())) {
    KeyDown(*key);
    Event->accept();
    return;
  }
  QWidget::keyPressEvent(Event); // the rest goes to the parent
}

void TNumBar::keyReleaseEvent(QKeyEvent* Event) {
  if (const std::optional<TNumBarKey> key = MapKey(Event->key())) {
    // Held keys repeat as press and release pairs here; only the real release ends the change.
    if (!Event->isAutoRepeat())
      KeyUp(*key);
    Event->accept();
    return;
  }
  QWidget::keyReleaseEvent(Event);
}

void TNumBar::focusInEvent(QFocusEvent* Event) {
  FocusIn();
  // Repainted so paintEvent switches the track between the Focused and Base colours.
  if (TabStop())
    update();
  QWidget::focusInEvent(Event);
}

void TNumBar::focusOutEvent(QFocusEvent* Event) {
  FocusOut();
  if (TabStop())
    update();
  QWidget::focusOutEvent(Event);
}

void TNumBar::hideEvent(QHideEvent* Event) {
  // A hidden slider gets no button-up: end what the pointer started.
  CancelPointer();
  QWidget::hideEvent(Event);
}

void TNumBar::resizeEvent(QResizeEvent* Event) {
  SyncClientSize();
  QWidget::resizeEvent(Event);
}

void TNumBar::changeEvent(QEvent* Event) {
  switch (Event->type()) {
  case QEvent::EnabledChange:
    // A disabled slider gets no further input, so a press or drag in progress is ended first.
    if (!isEnabled())
      CancelPointer();
    SetEnabledState(isEnabled());
    break;
  case QEvent::FontChange:
    // The font sets the text width and the thickness, so the parts are laid out again.
    LayoutParts();
    break;
  default:
    break;
  }
  QWidget::changeEvent(Event);
}

// ---- TNumBar: painting --------------------------------------------------

void TNumBar::paintEvent(QPaintEvent*) {
  QPainter canvas(this);
  const TShadeScheme scheme = Scheme();
  if (FBorderStyle == bsSingle) {
    const QRect r = rect();
    canvas.fillRect(r, scheme.Highlight);
    // Highlight fills the whole border, then one-pixel Shadow lines on the top and left give a
    // sunken frame; the track painted next covers the inside.
    canvas.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), scheme.Shadow);
    canvas.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), scheme.Shadow);
  }
  const QRect track = ToWidget(TrackRect()).intersected(contentsRect());
  // The handler tells the parts apart by index: -1 for the back, -2 for the knob, and the glyph
  // index for an arrow.
  if (OnPaintKnob && Options().Contains(nbOnBackPaint)) {
    canvas.save();
    OnPaintKnob(this, canvas, hasFocus(), -1, track);
    canvas.restore();
    return;
  }
  canvas.fillRect(track, hasFocus() ? scheme.Focused : scheme.Base);
}

void TNumBar::PaintKnob(QPainter& Canvas, const QRect& R) {
  const bool pressed = KnobPressed();
  if (OnPaintKnob) {
    OnPaintKnob(this, Canvas, pressed, -2, R);
    return;
  }
  const TShadeScheme scheme = Scheme();
  PaintPartFrame(Canvas, R, scheme, pressed);
  // A pressed knob draws its contents one pixel down and right, as the arrow buttons do.
  const QPoint shift = pressed ? QPoint(1, 1) : QPoint(0, 0);
  // Without text, the knob shows grip lines across its length.
  if (Text().empty()) {
    PaintGripLines(Canvas, R.translated(shift), Orientation() == trHorizontal, scheme, pressed);
    return;
  }
  Canvas.setFont(font());
  Canvas.setPen(palette().color(QPalette::ButtonText));
  Canvas.setBackgroundMode(Qt::TransparentMode);
  Canvas.drawText(R.translated(shift), Qt::AlignCenter, QString::fromStdString(Text()));
}

void TNumBar::PaintArrowButton(QPainter& Canvas, const QRect& R, int GlyphIndex, bool Pressed) {
  if (OnPaintKnob) {
    OnPaintKnob(this, Canvas, Pressed, GlyphIndex, R);
    return;
  }
  const TShadeScheme scheme = Scheme();
  PaintPartFrame(Canvas, R, scheme, Pressed);
  PaintArrowGlyph(Canvas, Pressed ? R.translated(1, 1) : R, GlyphIndex, scheme);
}

} // namespace quelma
