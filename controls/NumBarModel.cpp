/*
 * Implements the slider's behaviour behind the widget: ranges, value, knob geometry, keys,
 * pointer, wheel and smoothing, reported through virtual hooks that the widget overrides. User
 * actions end in ChangeValue, which brings the value into range through ApplyRange and stores it
 * through SetPosition, which places the knob and refreshes the number text. ChangeValue then
 * starts or stops smoothing and calls Changed only when the value really moved. Size, orientation,
 * option, arrow width and enabled-state changes run LayoutParts, which sets the track, then
 * UpdateKnob sizes the knob and sends the current value through ChangeValue again. A drag starts
 * in StartDrag, moves through DragMove or RelativeDragMove and ends in EndDrag, which also clears
 * a linked slider's state.
 */
#include "controls/NumBarModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quelma {

namespace {

// In the default rounding mode, halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double Value) {
  return static_cast<int>(std::nearbyint(Value));
}

// Narrows a 64-bit accumulator without overflow: anything past the int limits becomes the limit.
int ClampToInt(int64_t Value) {
  return static_cast<int>(std::clamp<int64_t>(Value, INT_MIN, INT_MAX));
}

} // namespace

TNumBarPoint WrapPointer(TNumBarPoint P, const TNumBarRect& Clip) {
  // A clip area too small to move in leaves the pointer alone.
  if (Clip.Width < 2 || Clip.Height < 2)
    return P;
  // Wraps to the far edge. For a clip of {0, 0, 100, 50}, X -1 becomes 99 and X 100 becomes 0.
  const int right = Clip.Left + Clip.Width - 1;
  const int bottom = Clip.Top + Clip.Height - 1;
  if (P.X < Clip.Left)
    P.X = right;
  else if (P.X > right)
    P.X = Clip.Left;
  if (P.Y < Clip.Top)
    P.Y = bottom;
  else if (P.Y > bottom)
    P.Y = Clip.Top;
  return P;
}

// ---- Ranges -------------------------------------------------------------

int TNumBarModel::ApplyRange(int64_t Value) const {
  // Wrap-around is off while a drag moves the value, so dragging past an end stops there.
  const bool endless = FOptions.Contains(nbEndless) && !FDragMoving;
  // Widened so that the turn length and the sums below cannot overflow int.
  const int64_t lo = FMin, hi = FMax;
  if (Value >= lo && Value <= hi)
    return static_cast<int>(Value);
  if (!endless)
    return static_cast<int>(Value < lo ? lo : hi);
  // Whole turns at once: the same result as adding or subtracting one turn at a time.
  const int64_t turn = hi - lo + 1;
  if (Value < lo)
    return static_cast<int>(Value + ((lo - Value + turn - 1) / turn) * turn);
  return static_cast<int>(Value - ((Value - hi + turn - 1) / turn) * turn);
}

void TNumBarModel::SetMin(int Value) {
  // Skipped when unchanged, because SetRange would also reset the movement range.
  if (Value != FMin)
    SetRange(Value, FMax);
}

void TNumBarModel::SetMax(int Value) {
  if (Value != FMax)
    SetRange(FMin, Value);
}

void TNumBarModel::SetMoveMin(int Value) {
  SetMoveRange(Value, FMoveMax);
}

void TNumBarModel::SetMoveMax(int Value) {
  SetMoveRange(FMoveMin, Value);
}

void TNumBarModel::SetRange(int A, int B) {
  FMin = A;
  // Reversed bounds collapse: SetRange(10, 5) gives Min 10 and Max 10, which disables the control
  // below.
  FMax = std::max(A, B);
  SetMoveRange(FMin, FMax);
  if (Smoothing())
    FSmoothed = std::clamp(FSmoothed, FMin, FMax);
  SetEnabledState(FMin < FMax);
}

void TNumBarModel::SetMoveRange(int A, int B) {
  // MoveMin stays inside Min..Max and MoveMax inside MoveMin..Max. From Min 0 and Max 100,
  // SetMoveRange(80, 20) gives 80..80.
  FMoveMin = std::clamp(A, FMin, FMax);
  FMoveMax = std::clamp(B, FMoveMin, FMax);
  UpdateKnob();
}

// ---- Position -----------------------------------------------------------

void TNumBarModel::SetPosition(int Value) {
  // No Changed call here, so values set from code raise no event.
  FPosition = ApplyRange(Value);
  PlaceKnob();
  if (FOptions.Contains(nbShowNumber)) {
    std::string text = std::to_string(FPosition);
    // KnobChanged fires only when the shown number really differs.
    if (text != FText) {
      FText = std::move(text);
      KnobChanged();
    }
  }
}

void TNumBarModel::PlaceKnob() {
  if (FMoveMin == FMoveMax) {
    FKnobOffset = FTrackStart;
  } else {
    // Values outside the movement range rest at the end of the track.
    const int v = std::clamp(FPosition, FMoveMin, FMoveMax);
    const double span = static_cast<double>(FMoveMax) - FMoveMin;
    // The knob's inner part slides over TrackLength - KnobInner pixels. With track 200 from 1,
    // inner 20 and range 0..100, value 50 gives 180 * 50 / 100 + 1 - 1 = 90.
    FKnobOffset = RoundHalfEven(static_cast<double>(FTrackLength - FKnobInner) *
                                (static_cast<double>(v) - FMoveMin) / span) +
                  FTrackStart - 1;
  }
  KnobMoved();
}

void TNumBarModel::ChangeValue(int64_t Value, bool Notify, bool Smooth) {
  const int value = ApplyRange(Value);
  const int old = FPosition;
  SetPosition(value);
  // An unchanged value returns here, with no event, repaint or smoothing change.
  if (FPosition == old)
    return;
  if (FSmoothingTime != 0 && Smooth) {
    // A running smoothing keeps its shown value and heads for the new position; a fresh one starts
    // from the old value.
    if (!Smoothing())
      StartSmoothing(old);
  } else if (Smoothing()) {
    StopSmoothing();
  }
  if (FOptions.Contains(nbUpdateOnChange))
    RepaintNow();
  if (Notify)
    Changed();
}

void TNumBarModel::SetText(const std::string& Value) {
  if (Value == FText)
    return;
  FText = Value;
  KnobChanged();
}

// ---- Options and layout -------------------------------------------------

void TNumBarModel::SetOrientation(TTrackBarOrientation Value) {
  FOrientation = Value;
  LayoutParts();
}

void TNumBarModel::SetOptions(TNumBarOptions Value) {
  FOptions = Value;
  // Clearing the text makes the next SetPosition differ from it, so with nbShowNumber the number
  // is written again.
  FText.clear();
  PartsChanged();
  LayoutParts();
}

void TNumBarModel::SetSmoothingTime(int Value) {
  FSmoothingTime = Value;
  // The filter counts in animation ticks, for example 240 / 24 = 10.
  FFilter.Setup(static_cast<double>(Value) / AnimationInterval);
}

void TNumBarModel::SetArrowsWidth(int Value) {
  FArrowsWidth = Value;
  LayoutParts();
}

void TNumBarModel::SetLinkedNumBar(TNumBarModel* Value) {
  // A slider linked to itself would take both axes at once.
  FLinked = Value == this ? nullptr : Value;
}

void TNumBarModel::SetClientSize(int Width, int Height) {
  if (Width == FClientWidth && Height == FClientHeight)
    return;
  FClientWidth = Width;
  FClientHeight = Height;
  LayoutParts();
}

void TNumBarModel::SetEnabledState(bool Value) {
  if (Value == FEnabled)
    return;
  FEnabled = Value;
  // The hook runs before the relayout because arrow and knob visibility depend on FEnabled.
  EnabledStateChanged(Value);
  LayoutParts();
}

void TNumBarModel::EndLoading() {
  FLoading = false;
  LayoutParts();
}

void TNumBarModel::LayoutParts() {
  // EndLoading lays out once when loading is over.
  if (FLoading)
    return;
  const int length = Horizontal() ? FClientWidth : FClientHeight;
  FThickness = Horizontal() ? FClientHeight : FClientWidth;
  // Without arrows one pixel is kept at each end: a width of 200 gives a track of 198 from 1.
  FTrackStart = 1;
  FTrackLength = length - 2;
  // With arrows 23 wide and length 200: 200 >= 45, so the track starts at 23 and is 154 long.
  FArrowsVisible = HasArrowButtons() && FEnabled && length >= 2 * FArrowsWidth - 1;
  if (FArrowsVisible) {
    FTrackStart = FArrowsWidth;
    FTrackLength = length - 2 * FArrowsWidth;
  }
  // Arrow buttons are updated before the knob is sized on the new track.
  PartsChanged();
  UpdateKnob();
}

void TNumBarModel::UpdateKnob() {
  // With track 198, Min 0 and MoveMax 100, 101 values give 198 / 101 + 2 = 3 pixels, raised to 22
  // below.
  const int64_t values = static_cast<int64_t>(FMoveMax) - FMin + 1; // at least 1: MoveMax >= Min
  int w = static_cast<int>(FTrackLength / values) + 2;
  if (FOptions.Contains(nbShowNumber)) {
    const int64_t widest =
        std::max(std::llabs(static_cast<int64_t>(FMin)), std::llabs(static_cast<int64_t>(FMax)));
    // Room for the number of the larger magnitude of Min and Max, plus 16 pixels.
    w = std::max(w, TextWidth(std::to_string(widest)) + 16);
  } else {
    w = std::max(w, 22);
  }
  AdjustKnobWidth(w);
  FKnobInner = w - 2;
  FKnobWidth = w;
  // The knob shows only when its inner part is shorter than the track.
  FKnobVisible = FEnabled && FKnobInner < FTrackLength;
  // Re-places the knob on the new geometry; Changed fires only if the value moved into range.
  ChangeValue(FPosition, true, true);
}

TNumBarRect TNumBarModel::KnobRect() const {
  if (Horizontal())
    return {FKnobOffset, 0, FKnobWidth, FThickness};
  return {0, FKnobOffset, FThickness, FKnobWidth};
}

TNumBarRect TNumBarModel::ArrowRect(bool Increment) const {
  const int length = Horizontal() ? FClientWidth : FClientHeight;
  const int start = Increment ? length - FArrowsWidth : 0;
  if (Horizontal())
    return {start, 0, FArrowsWidth, FThickness};
  return {0, start, FThickness, FArrowsWidth};
}

TNumBarRect TNumBarModel::TrackRect() const {
  // Between arrows 23 wide on 200 pixels, this runs from 22 over 156 pixels, one pixel into each
  // arrow rectangle.
  if (Horizontal())
    return {FTrackStart - 1, 0, FTrackLength + 2, FThickness};
  return {0, FTrackStart - 1, FThickness, FTrackLength + 2};
}

bool TNumBarModel::KnobPressed() const {
  // A slider moved as the linked one also counts as pressed.
  return FDragState != dsIdle && !FOptions.Contains(nbNotPressed);
}

// ---- Keys and focus -----------------------------------------------------

bool TNumBarModel::KeyDown(TNumBarKey Key) {
  // 64-bit, so that the value plus or minus a step cannot overflow before ApplyRange.
  const int64_t pos = FPosition;
  int64_t value = pos;
  switch (Key) {
  case nkPageUp:
    value = pos - FPageSize;
    break;
  case nkPageDown:
    value = pos + FPageSize;
    break;
  case nkEnd:
    value = FMax;
    break;
  case nkHome:
    value = FMin;
    break;
  case nkLeft:
    value = pos - FLineSize;
    break;
  case nkRight:
    value = pos + FLineSize;
    break;
  case nkInsert:
    // Integer division rounds toward zero: Min -5 and Max 0 give -2.
    value = (static_cast<int64_t>(FMin) + FMax) / 2;
    break; // toward zero
  }
  ChangeValue(value, true, true);
  // Remembers the hold so that FocusOut can report a release the key-up will not bring here.
  FKeyHeld = true;
  return true;
}

bool TNumBarModel::KeyUp(TNumBarKey) {
  FKeyHeld = false;
  Released();
  return true;
}

void TNumBarModel::FocusIn() {
  // Only a key pressed while focused is later reported as released.
  FKeyHeld = false;
}

void TNumBarModel::FocusOut() {
  if (!FKeyHeld)
    return;
  FKeyHeld = false;
  Released();
}

// ---- Pointer ------------------------------------------------------------

void TNumBarModel::MouseDownTrack(TDragButton Button, int X, int Y) {
  if (FDragState != dsIdle || !FKnobVisible)
    return;
  // Without an offset, DragMove centres the knob's inner part on the press point.
  FDragOffset = 0;
  StartDrag(Button, X, Y);
}

void TNumBarModel::MouseDownKnob(TDragButton Button, int X, int Y) {
  if (FDragState != dsIdle)
    return;
  const int inKnob = (Horizontal() ? X : Y) - FKnobOffset;
  // Cancels the grab point inside the knob. Offset 90, inner 20 and a press at 95 give 11 - 5 = 6,
  // and DragMove then maps 95 + 6 - 1 - 10 = 90 back to value 50 on a track of 200 from 1 over
  // 0..100, so the knob does not jump.
  FDragOffset = FOptions.Contains(nbSlideKnob) ? FKnobInner / 2 + 1 - inKnob : 0;
  StartDrag(Button, X, Y);
}

void TNumBarModel::StartDrag(TDragButton Button, int X, int Y) {
  if (Button == dbRight && HasPopupMenu())
    return; // the popup menu opens instead
  const bool relative = Button != dbLeft;
  if (relative) {
    BeginRelativePointer();
    // The relative accumulator starts at the current value times RelativeScale, as does the linked
    // slider's.
    FDragOffset = static_cast<int64_t>(FPosition) * RelativeScale;
    if (FLinked) {
      FLinked->FDragOffset = static_cast<int64_t>(FLinked->FPosition) * RelativeScale;
      FLinked->FDragState = dsLinked;
      FLinked->KnobChanged();
    }
  }
  GrabPointer();
  FDragState = Button;
  KnobChanged();
  // A zero first move leaves the value where it is; an absolute drag takes the press point at
  // once.
  if (relative)
    RelativeDragMove(0, 0);
  else
    DragMove(X, Y);
}

void TNumBarModel::DragMove(int X, int Y) {
  if (FDragState != dbLeft)
    return;
  const int room = FTrackLength - FKnobInner;
  if (room <= 0)
    return; // no track to slide on (the control shrank during the drag)
  const int along = Horizontal() ? X : Y;
  const double pixels =
      static_cast<double>(along) + static_cast<double>(FDragOffset) - FTrackStart - FKnobInner / 2;
  int64_t value = static_cast<int64_t>(
      std::nearbyint(pixels * (static_cast<double>(FMoveMax) - FMoveMin) / room + FMoveMin));
  // The track maps onto the movement range only; the rest is for keys and relative drags.
  value = std::clamp<int64_t>(value, FMoveMin, FMoveMax);
  FDragMoving = true;
  ChangeValue(value, true, true);
  FDragMoving = false;
}

void TNumBarModel::RelativeDragMove(int DX, int DY) {
  if (FDragState != dbRight && FDragState != dbMiddle)
    return;
  const int along = Horizontal() ? DX : DY;
  const int across = Horizontal() ? DY : DX;
  // DX and DY are previous minus current, so moving 3 pixels right at MoveSpeed 16 adds 48, which
  // is 3 steps.
  FDragOffset -= static_cast<int64_t>(along) * FMoveSpeed;
  FDragMoving = true;
  // The shift floors, since the value is signed 64-bit: -1 >> 4 gives -1.
  ChangeValue(ClampToInt(FDragOffset >> 4), true, true);
  FDragMoving = false;
  // The linked slider takes the other pointer axis.
  if (FLinked && FLinked->FDragState == dsLinked) {
    FLinked->FDragOffset -= static_cast<int64_t>(across) * FLinked->FMoveSpeed;
    FLinked->FDragMoving = true;
    FLinked->ChangeValue(ClampToInt(FLinked->FDragOffset >> 4), true, true);
    FLinked->FDragMoving = false;
  }
}

void TNumBarModel::EndDrag() {
  // Below zero covers idle and dsLinked, so a linked slider cannot end the other slider's drag.
  if (FDragState < 0)
    return;
  const bool relative = FDragState != dbLeft;
  FDragState = dsIdle;
  KnobChanged();
  if (FLinked && FLinked->FDragState == dsLinked) {
    FLinked->FDragState = dsIdle;
    FLinked->KnobChanged();
  }
  // The drag state is already cleared when OnRelease runs; the pointer is restored after it.
  Released();
  if (relative)
    EndRelativePointer();
}

void TNumBarModel::StepArrow(bool Increment) {
  // The negation is done in 64 bits so that it cannot overflow.
  const int64_t step = Increment ? FLineSize : -static_cast<int64_t>(FLineSize);
  ChangeValue(FPosition + step, true, true);
}

void TNumBarModel::Wheel(int WheelDelta) {
  constexpr int Notch = 120;
  // A reversal drops what was left of the other direction.
  if ((WheelDelta > 0 && FWheelRest < 0) || (WheelDelta < 0 && FWheelRest > 0))
    FWheelRest = 0;
  FWheelRest = static_cast<int>(
      std::clamp<int64_t>(int64_t(FWheelRest) + WheelDelta, -100 * Notch, 100 * Notch));
  // Truncates toward zero: a rest of 250 gives 2 notches and keeps 10.
  const int Notches = FWheelRest / Notch;
  if (Notches == 0)
    return;
  FWheelRest -= Notches * Notch;
  for (int i = 0; i < std::abs(Notches); ++i)
    StepArrow(Notches > 0);
  // Sent once per event that has at least one whole notch, even when the steps met the end of the
  // range.
  Released();
}

// ---- Smoothing ----------------------------------------------------------

void TNumBarModel::StartSmoothing(int From) {
  FSmoothed = From;
  FFilter.Setup(static_cast<double>(FSmoothingTime) / AnimationInterval);
  FFilter.Reset(From);
  // The filter starts at the old value and takes its first step at once.
  SmoothStep(0);
  // The first step may already have arrived; only a running smoothing needs the clock.
  if (Smoothing())
    StartSmoothingClock();
}

void TNumBarModel::StopSmoothing() {
  StopSmoothingClock();
  FSmoothed = NotSmoothing;
}

void TNumBarModel::SmoothStep(int Missed) {
  if (!Smoothing())
    return;
  const int old = FSmoothed;
  // Catches up Missed ticks; a negative count is taken as 0.
  for (int i = 0; i <= std::max(Missed, 0); ++i)
    FSmoothed = RoundHalfEven(FFilter.Next(FPosition));
  if (FSmoothed != old)
    Changed();
  // Smoothing ends when the shown value reaches the position.
  if (FSmoothed == FPosition)
    StopSmoothing();
}

} // namespace quelma
