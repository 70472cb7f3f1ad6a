/*
 * Builds the three style tabs from the engine's StyleValues table and keeps each created slider or
 * check box in FControls, paired with the table entry that names it and points at its record
 * field. Every control change goes through Run, which calls StyleChanges, copies all controls into
 * the shared record and runs the engine mapping that HandlerOf chose. The System tab's two boxes
 * join FControls only through AttachSystemBoxes, and StyleToControls carries the record back into
 * the controls.
 */
#include "app/settings/StyleTabs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdlib>
#include <cstring>

#include "controls/NumBar.h"
#include "engine/FlameEngine.h"

namespace quelma {

namespace {

// A linear search by C-string compare. The returned reference points into StyleValues itself,
// which is why FControls may keep its address.
const TStyleValue& ValueNamed(const char* Name) {
  for (const TStyleValue& V : StyleValues)
    if (std::strcmp(V.Control, Name) == 0)
      return V;
  // The table is the engine's and complete; a missing name is a programming
  // error caught by the first test run.
  std::abort();
}

} // namespace

TStyleTabs::TStyleTabs(TStyleSettings& Style, QWidget* EmittersSheet, QWidget* FadingSheet,
                       QWidget* AnimationSheet, QObject* Parent)
    : QObject(Parent), FRecord(Style) {
  // Two columns of "label, slider" per tab; the controls follow the table's
  // order down the first column, then the second.
  struct TSheet {
    QWidget* Widget;
    TStyleGroup Group;
  };
  for (const TSheet& Sheet :
       {TSheet{EmittersSheet, TStyleGroup::Emitters}, TSheet{FadingSheet, TStyleGroup::Fading},
        TSheet{AnimationSheet, TStyleGroup::Animation}}) {
    auto* Outer = new QVBoxLayout(Sheet.Widget);
    auto* Grid = new QGridLayout;
    Grid->setHorizontalSpacing(8);
    Grid->setVerticalSpacing(6);
    Grid->setColumnStretch(1, 1);
    Grid->setColumnStretch(3, 1);
    Grid->setColumnMinimumWidth(2, 90);
    Outer->addLayout(Grid);
    auto* Boxes = new QHBoxLayout;
    Outer->addLayout(Boxes);
    Outer->addStretch(1);

    int Sliders = 0;
    for (const TStyleValue& V : StyleValues)
      if (V.Group == Sheet.Group && V.Slider)
        ++Sliders;
    // Rows is the first column's height, rounded up. For example, 8 sliders give 4 rows (indices
    // 0..3 left, 4..7 right), and 5 give 3 rows (0..2 left, 3..4 right). Rows is zero only when
    // the group has no slider, and then the modulo below is never reached.
    const int Rows = (Sliders + 1) / 2;
    int Index = 0;
    for (const TStyleValue& V : StyleValues) {
      if (V.Group != Sheet.Group)
        continue;
      if (V.Slider) {
        // Column is 0 or 2: the label goes there and its bar one column to the right. So the
        // stretched columns 1 and 3 hold the bars, and column 2 holds the second column's labels
        // at a width of at least 90 pixels.
        const int Row = Index % Rows, Column = 2 * (Index / Rows);
        auto* Label = new QLabel(QString::fromLatin1(V.Label), Sheet.Widget);
        TNumBar* Bar = MakeSlider(V, Sheet.Widget);
        Label->setBuddy(Bar);
        Grid->addWidget(Label, Row, Column);
        Grid->addWidget(Bar, Row, Column + 1);
        ++Index;
      } else {
        Boxes->addWidget(MakeBox(V, Sheet.Widget));
      }
    }
    Boxes->addStretch(1);
  }

  // The named fields are looked up after all sheets are built, and a name missing from the table
  // leaves its field nullptr. AddBox and DebugBox are not among them, since they enter FControls
  // only through AttachSystemBoxes.
  PASel = Slider(QStringLiteral("PASel"));
  PHSel = Slider(QStringLiteral("PHSel"));
  PSSel = Slider(QStringLiteral("PSSel"));
  PLSel = Slider(QStringLiteral("PLSel"));
  MaxCountSel = Slider(QStringLiteral("MaxCountSel"));
  PMaxSizeSel = Slider(QStringLiteral("PMaxSizeSel"));
  PXSpreadSel = Slider(QStringLiteral("PXSpreadSel"));
  PYSpreadSel = Slider(QStringLiteral("PYSpreadSel"));
  GlowBox = Box(QStringLiteral("GlowBox"));
  IndPartBox = Box(QStringLiteral("IndPartBox"));
  FASel = Slider(QStringLiteral("FASel"));
  FHSel = Slider(QStringLiteral("FHSel"));
  FSSel = Slider(QStringLiteral("FSSel"));
  FLSel = Slider(QStringLiteral("FLSel"));
  FHCycleSel = Slider(QStringLiteral("FHCycleSel"));
  XBlurSel = Slider(QStringLiteral("XBlurSel"));
  YBlurSel = Slider(QStringLiteral("YBlurSel"));
  YMotionSel = Slider(QStringLiteral("YMotionSel"));
  FPSSel = Slider(QStringLiteral("FPSSel"));
  GravitySel = Slider(QStringLiteral("GravitySel"));
  AttractionSel = Slider(QStringLiteral("AttractionSel"));
  ELTSel = Slider(QStringLiteral("ELTSel"));
  EFOSel = Slider(QStringLiteral("EFOSel"));
}

TNumBar* TStyleTabs::MakeSlider(const TStyleValue& V, QWidget* Parent) {
  auto* Bar = new TNumBar(Parent);
  Bar->setObjectName(QString::fromLatin1(V.Control));
  TNumBarOptions Options{nbShowNumber, nbSlideKnob};
  if (V.Endless)
    Options = Options.With(nbEndless);
  Bar->SetOptions(Options);
  Bar->SetRange(V.Min, V.Max);
  Bar->SetLineSize(1);
  Bar->SetPageSize(10);
  // The default is set before OnChange is assigned, so building the bar runs no handler.
  Bar->SetPosition(V.Default);
  Bar->SetTabStop(true);
  const THandler H = HandlerOf(V);
  Bar->OnChange = [this, H](TNumBar*) { Run(H); };
  FControls.push_back({&V, Bar, nullptr});
  return Bar;
}

QCheckBox* TStyleTabs::MakeBox(const TStyleValue& V, QWidget* Parent) {
  auto* B = new QCheckBox(QString::fromLatin1(V.Label), Parent);
  B->setObjectName(QString::fromLatin1(V.Control));
  B->setChecked(V.Default != 0);
  // toggled: once per real change of state, from the user or from code.
  const THandler H = HandlerOf(V);
  QObject::connect(B, &QCheckBox::toggled, this, [this, H] { Run(H); });
  FControls.push_back({&V, nullptr, B});
  return B;
}

// Gives caption and name only: no default state, handler or FControls entry, which
// AttachSystemBoxes adds later.
QCheckBox* TStyleTabs::CreateAddBox(QWidget* Parent) {
  const TStyleValue& V = ValueNamed("AddBox");
  auto* B = new QCheckBox(QString::fromLatin1(V.Label), Parent);
  B->setObjectName(QString::fromLatin1(V.Control));
  return B;
}

QCheckBox* TStyleTabs::CreateDebugBox(QWidget* Parent) {
  const TStyleValue& V = ValueNamed("DebugBox");
  auto* B = new QCheckBox(QString::fromLatin1(V.Label), Parent);
  B->setObjectName(QString::fromLatin1(V.Control));
  return B;
}

void TStyleTabs::AttachSystemBoxes(QCheckBox* Additive, QCheckBox* Debug) {
  // The null test makes a second call a no-op for a box already attached, so no second connection
  // or duplicate FControls entry arises. A name the caller already gave is kept.
  if (Additive && !AddBox) {
    AddBox = Additive;
    const TStyleValue& V = ValueNamed("AddBox");
    if (AddBox->objectName().isEmpty())
      AddBox->setObjectName(QString::fromLatin1(V.Control));
    QObject::connect(AddBox, &QCheckBox::toggled, this, [this] { Run(THandler::YMotion); });
    FControls.push_back({&V, nullptr, AddBox});
  }
  if (Debug && !DebugBox) {
    DebugBox = Debug;
    const TStyleValue& V = ValueNamed("DebugBox");
    if (DebugBox->objectName().isEmpty())
      DebugBox->setObjectName(QString::fromLatin1(V.Control));
    QObject::connect(DebugBox, &QCheckBox::toggled, this, [this] { Run(THandler::Debug); });
    FControls.push_back({&V, nullptr, DebugBox});
  }
}

TStyleTabs::THandler TStyleTabs::HandlerOf(const TStyleValue& V) {
  const char* N = V.Control;
  // Order matters: FPSSel is tested before the group test below, so it maps to FPS whatever its
  // group, and any other Animation control maps to Gravity.
  if (!std::strcmp(N, "FPSSel"))
    return THandler::FPS;
  if (!std::strcmp(N, "GlowBox") || !std::strcmp(N, "IndPartBox"))
    return THandler::IndPart;
  if (!std::strcmp(N, "DebugBox"))
    return THandler::Debug;
  if (V.Group == TStyleGroup::Animation)
    return THandler::Gravity;
  return THandler::YMotion; // the Emitters and Fading sliders and "Additive"
}

TNumBar* TStyleTabs::Slider(const QString& Name) const {
  // The first match wins. Box entries have no Slider, so a box's name returns nullptr here, and
  // the reverse holds in Box.
  for (const TControl& C : FControls)
    if (C.Slider && Name == QLatin1String(C.Value->Control))
      return C.Slider;
  return nullptr;
}

QCheckBox* TStyleTabs::Box(const QString& Name) const {
  for (const TControl& C : FControls)
    if (C.Box && Name == QLatin1String(C.Value->Control))
      return C.Box;
  return nullptr;
}

void TStyleTabs::ReadControls() {
  for (const TControl& C : FControls) {
    // Value->Slider and Value->Check are member pointers into TStyleSettings, so each entry writes
    // only its own field of FRecord.
    if (C.Slider)
      FRecord.*C.Value->Slider = C.Slider->Position();
    if (C.Box)
      FRecord.*C.Value->Check = C.Box->isChecked();
  }
}

void TStyleTabs::StyleToControls() {
  // Sliders first: a check box's handler reads every control, so they must
  // already show the record when the boxes change.
  const TStyleSettings Wanted = FRecord;
  for (const TControl& C : FControls)
    if (C.Slider)
      C.Slider->SetPosition(Wanted.*C.Value->Slider);
  // From here the record holds the positions the bars actually took, not the ones that were asked
  // for.
  ReadControls();
  for (const TControl& C : FControls)
    if (C.Box) {
      // The field gets the wanted state before the box changes, so whatever the toggled signal
      // runs already finds it in the record.
      FRecord.*C.Value->Check = Wanted.*C.Value->Check;
      C.Box->setChecked(Wanted.*C.Value->Check);
    }
}

void TStyleTabs::Run(THandler H) {
  // StyleChanges runs before ReadControls, while FRecord still holds the previous style; a Debug
  // change does not count as a style change.
  if (StyleChanges && H != THandler::Debug)
    StyleChanges();
  ReadControls();
  // Without an engine, only the record is updated. The Debug case still runs OnDebugBoxClick,
  // since it needs no engine.
  TPartForm* E = Engine ? Engine() : nullptr;
  switch (H) {
  case THandler::YMotion:
    if (E)
      quelma::YMotionSelChange(*E, FRecord);
    break;
  case THandler::Gravity:
    if (E)
      quelma::GravitySelChange(*E, FRecord);
    break;
  case THandler::FPS:
    if (E) {
      const int Interval = quelma::FPSSelChange(*E, FRecord);
      if (OnTimerInterval)
        OnTimerInterval(Interval);
    }
    break;
  case THandler::IndPart:
    if (E)
      quelma::IndPartBoxClick(*E, FRecord);
    break;
  case THandler::Debug:
    if (OnDebugBoxClick)
      OnDebugBoxClick();
    break;
  }
}

void TStyleTabs::YMotionSelChange() {
  Run(THandler::YMotion);
}
void TStyleTabs::GravitySelChange() {
  Run(THandler::Gravity);
}
void TStyleTabs::FPSSelChange() {
  Run(THandler::FPS);
}
void TStyleTabs::IndPartBoxClick() {
  Run(THandler::IndPart);
}

void TStyleTabs::ApplyStyle() {
  // The controls are read even without an engine, so the record is current either way.
  // StyleChanges is not called here.
  ReadControls();
  TPartForm* E = Engine ? Engine() : nullptr;
  if (!E)
    return;
  const int Interval = quelma::ApplyStyle(*E, FRecord);
  if (OnTimerInterval)
    OnTimerInterval(Interval);
}

bool TStyleTabs::MoveSlider(const QString& Name, int Position) {
  TNumBar* Bar = Slider(Name);
  if (!Bar)
    return false;
  // The user's path: an event only on a real change.
  Bar->ChangeValue(Position, true, false);
  return true;
}

} // namespace quelma
