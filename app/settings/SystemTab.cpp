// The "System" tab: the display options and "Start with the desktop" in the
// left column, the global hot keys in the right one.
#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/settings/HotKeysGroup.h"
#include "app/settings/MainForm.h"
#include "app/shell/Autostart.h"
#include "display/DesktopWindowing.h"

namespace quelma {

void TQUELMAMainForm::BuildSystemSheet() {
  auto* Page = new QVBoxLayout(SystemSheet);
  auto* Columns = new QHBoxLayout;
  Page->addLayout(Columns, 1);
  auto* Left = new QVBoxLayout;
  Columns->addLayout(Left, 1);
  auto* Right = new QVBoxLayout;
  Columns->addLayout(Right, 1);

  DrawingBox = new QCheckBox(QStringLiteral("Enable drawing"), SystemSheet);
  QFont Bold = DrawingBox->font();
  Bold.setBold(true);
  DrawingBox->setFont(Bold);
  DisplayBox = new QCheckBox(QStringLiteral("Visible"), SystemSheet);
  WOEVisibleBox = new QCheckBox(QStringLiteral("Visible only when editor visible"), SystemSheet);
  WFrontBox = new QCheckBox(QStringLiteral("Keep in front"), SystemSheet);
  WSolidBox = new QCheckBox(QStringLiteral("Solid (no click-through)"), SystemSheet);
  AddBox =
      new QCheckBox(QStringLiteral("Additive (only works with some graphic cards)"), SystemSheet);
  DebugBox = new QCheckBox(QStringLiteral("Debug mode"), SystemSheet);
  AutostartBox = new QCheckBox(QStringLiteral("Start with the desktop"), SystemSheet);
  PauseFullScreenBox =
      new QCheckBox(QStringLiteral("Pause while a full-screen window is active"), SystemSheet);
  for (QCheckBox* B : {DrawingBox, DisplayBox, WOEVisibleBox, WFrontBox, WSolidBox, AddBox,
                       DebugBox, AutostartBox})
    Left->addWidget(B);
  // The left column is full: under the hot keys, at the top of the right one.
  Right->addWidget(PauseFullScreenBox);
  Right->addStretch(1);
  // Named for the preferences and the tooltips.
  DrawingBox->setObjectName(QStringLiteral("DrawingBox"));
  DisplayBox->setObjectName(QStringLiteral("DisplayBox"));
  WOEVisibleBox->setObjectName(QStringLiteral("WOEVisibleBox"));
  WFrontBox->setObjectName(QStringLiteral("WFrontBox"));
  WSolidBox->setObjectName(QStringLiteral("WSolidBox"));
  PauseFullScreenBox->setObjectName(QStringLiteral("PauseFullScreenBox"));
  AddBox->setObjectName(QStringLiteral("AddBox"));
  DebugBox->setObjectName(QStringLiteral("DebugBox"));
  AutostartBox->setObjectName(QStringLiteral("AutostartBox"));
  Left->addStretch(1);
  // Across both columns, where its lines have room.
  CompositingLabel = new QLabel(SystemSheet);
  CompositingLabel->setObjectName(QStringLiteral("CompositingLabel"));
  CompositingLabel->setWordWrap(true);
  CompositingLabel->hide();
  Page->addWidget(CompositingLabel);

  // Defaults first, handlers after: the design state runs nothing.
  DisplayBox->setChecked(true);
  WFrontBox->setChecked(true);
  PauseFullScreenBox->setChecked(true);
  // The autostart entry is the desktop's, not a preference: the box shows it.
  AutostartBox->setChecked(AutostartEnabled());
  // QCheckBox::toggled fires once per real change of state, from the user or
  // from code (the preferences set these boxes), and never when set to the
  // state it has. What the controller reports sets them silently.
  QObject::connect(DrawingBox, &QCheckBox::toggled, this, [this] { DrawingBoxClick(); });
  QObject::connect(DisplayBox, &QCheckBox::toggled, this, [this] { DisplayBoxClick(); });
  QObject::connect(WFrontBox, &QCheckBox::toggled, this, [this] { WFrontBoxClick(); });
  QObject::connect(WSolidBox, &QCheckBox::toggled, this, [this] { WSolidBoxClick(); });
  QObject::connect(WOEVisibleBox, &QCheckBox::toggled, this,
                   [this](bool On) { Controller.SetVisibleOnlyWithEditor(On); });
  QObject::connect(PauseFullScreenBox, &QCheckBox::toggled, this,
                   [this](bool On) { Controller.SetPauseFullScreen(On); });
  QObject::connect(AutostartBox, &QCheckBox::toggled, this, [this] { AutostartBoxClick(); });

  // After the boxes, so that Tab reaches the edits last.
  HotKeys = new THotKeysGroup(SystemSheet);
  Right->insertWidget(0, HotKeys);
  // An open drawing window names the drawing hot key.
  HotKeys->OnDrawingKeyText = [this](const QString& Text) {
    Controller.SetDrawingHotKeyText(Text);
  };
}

void TQUELMAMainForm::AutostartBoxClick() {
  // An entry that cannot be written or removed leaves the box showing what
  // the desktop will do.
  if (!SetAutostart(AutostartBox->isChecked(), QCoreApplication::applicationFilePath())) {
    const QSignalBlocker Quiet(AutostartBox);
    AutostartBox->setChecked(AutostartEnabled());
  }
}

} // namespace quelma
