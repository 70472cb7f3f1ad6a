#include "app/settings/HotKeysGroup.h"

#include <QFormLayout>
#include <QLabel>
#include <QStringList>

#include <utility>

#include "app/settings/HotKeyEdit.h"
#include "app/shell/HotKeys.h"

namespace quelma {

THotKeysGroup::THotKeysGroup(QWidget* Parent)
    : QGroupBox(QStringLiteral("Global hot keys"), Parent) {
  auto* Rows = new QFormLayout(this);
  struct TEditSpec {
    THotKeyEdit** Edit;
    const char* Name;
    const char* Label;
    int Default;
  };
  for (const TEditSpec& S :
       {TEditSpec{&DrawingHotKey, "DrawingHotKey", "Toggle drawing", DefaultDrawingHotKey},
        TEditSpec{&DisplayHotKey, "DisplayHotKey", "Toggle visibility", DefaultDisplayHotKey},
        TEditSpec{&EditorHotKey, "EditorHotKey", "Toggle settings", DefaultEditorHotKey}}) {
    auto* E = new THotKeyEdit(this);
    E->setObjectName(QString::fromLatin1(S.Name));
    E->SetHotKey(S.Default);
    // DisplayHotKeyChange: a new combination works at once.
    E->OnChange = [this](THotKeyEdit*) {
      HotKeyNote->hide();
      RegisterHotKeys();
    };
    E->OnFocusChange = [this](bool Focused) {
      FEditing = Focused;
      if (!Focused)
        HotKeyNote->hide();
      RegisterHotKeys();
    };
    Rows->addRow(QString::fromLatin1(S.Label), E);
    *S.Edit = E;
  }
  // Notes under the edits, hidden until there is something to say; the first
  // says why a combination was refused, until the next change or the focus
  // leaves.
  auto Note = [this, Rows](const QString& Name) {
    auto* L = new QLabel(this);
    L->setObjectName(Name);
    L->setWordWrap(true);
    L->hide();
    Rows->addRow(L);
    return L;
  };
  HotKeyNote = Note(QStringLiteral("HotKeyNote"));
  HotKeyNote->setStyleSheet(QStringLiteral("color: #b00000"));
  HotKeysTakenNote = Note(QStringLiteral("HotKeysTakenNote"));
  HotKeysTakenNote->setStyleSheet(QStringLiteral("color: #b00000"));
  HotKeysSessionNote = Note(QStringLiteral("HotKeysSessionNote"));
  HotKeysSessionNote->setTextInteractionFlags(Qt::TextSelectableByMouse); // to copy the commands
  const std::array<std::pair<THotKeyEdit*, QString>, 3> Labelled = {
      std::pair{DrawingHotKey, QStringLiteral("Toggle drawing")},
      std::pair{DisplayHotKey, QStringLiteral("Toggle visibility")},
      std::pair{EditorHotKey, QStringLiteral("Toggle settings")}};
  for (const auto& [Edit, Label] : Labelled) {
    Edit->Refuse = [Labelled, Edit = Edit](int ShortCut) {
      for (const auto& [Other, OtherLabel] : Labelled)
        if (Other != Edit && ShortCut != 0 && Other->HotKey() == ShortCut)
          return QStringLiteral("%1 is already used by \"%2\".")
              .arg(ShortCutToText(ShortCut), OtherLabel);
      return QString();
    };
    Edit->OnRefused = [this](const QString& Why) {
      HotKeyNote->setText(Why);
      HotKeyNote->show();
    };
  }
  Keys = new TGlobalHotKeys(this);
  Keys->OnHotKey = [this](int Index) {
    if (OnHotKey)
      OnHotKey(Index);
  };
}

std::array<THotKeyEdit*, 3> THotKeysGroup::Edits() const {
  return {DrawingHotKey, DisplayHotKey, EditorHotKey};
}

std::array<int, 3> THotKeysGroup::ShortCuts() const {
  return {DrawingHotKey->HotKey(), DisplayHotKey->HotKey(), EditorHotKey->HotKey()};
}

void THotKeysGroup::SetShortCuts(const std::array<int, 3>& ShortCuts) {
  for (size_t i = 0; i < ShortCuts.size(); ++i)
    Edits()[i]->SetHotKey(ShortCuts[i]);
}

bool THotKeysGroup::Registered(int Index) const {
  return Keys->Registered(Index);
}

void THotKeysGroup::RegisterHotKeys() {
  // An open drawing window names the drawing hot key as it is now.
  const int DrawingKey = DrawingHotKey->HotKey();
  if (OnDrawingKeyText)
    OnDrawingKeyText(DrawingKey == 0 ? QString() : ShortCutToText(DrawingKey));
  if (FEditing) {
    Keys->UnregisterHotKeys();
    return;
  }
  Keys->RegisterHotKeys(ShortCuts());
  // No edit may show a key that does nothing without saying so.
  QStringList Taken;
  if (Keys->Available()) {
    int Index = 0;
    for (THotKeyEdit* E : Edits()) {
      if (E->HotKey() != 0 && !Keys->Registered(Index))
        Taken << ShortCutToText(E->HotKey());
      ++Index;
    }
  }
  HotKeysTakenNote->setText(
      Taken.isEmpty()
          ? QString()
          : QStringLiteral("%1 %2 held by another program and %3 nothing here.")
                .arg(Taken.join(QStringLiteral(", ")),
                     Taken.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                     Taken.size() == 1 ? QStringLiteral("does") : QStringLiteral("do")));
  HotKeysTakenNote->setVisible(!Taken.isEmpty());
}

void THotKeysGroup::UnregisterHotKeys() {
  // For good: the window is ending, and closing it moves the focus out of an
  // edit, which would otherwise register the keys again through a window
  // that is half destroyed.
  for (THotKeyEdit* E : Edits()) {
    E->OnChange = nullptr;
    E->OnFocusChange = nullptr;
  }
  Keys->UnregisterHotKeys();
}

void THotKeysGroup::ShowSessionNote(const QString& Note) {
  HotKeysSessionNote->setText(Note);
  HotKeysSessionNote->setVisible(!Note.isEmpty());
}

} // namespace quelma
