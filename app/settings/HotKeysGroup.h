#pragma once
// The "Global hot keys" group of the System tab: the three hot-key edits with
// the notes under them, and the keys they hold registered on the whole
// desktop. One combination, one action: a key another edit holds is refused.
// While an edit takes a combination the keys are not grabbed, or pressing one
// of them there would run its action instead of being recorded.
#include <QGroupBox>
#include <QString>

#include <array>
#include <functional>

class QLabel;

namespace quelma {

class TGlobalHotKeys;
class THotKeyEdit;

class THotKeysGroup : public QGroupBox {
public:
  explicit THotKeysGroup(QWidget* Parent = nullptr);

  THotKeyEdit* DrawingHotKey; // "Toggle drawing", Ctrl+F8
  THotKeyEdit* DisplayHotKey; // "Toggle visibility", Ctrl+F7
  THotKeyEdit* EditorHotKey;  // "Toggle settings", Ctrl+F6
  QLabel* HotKeyNote;         // why a combination was refused
  QLabel* HotKeysTakenNote;   // keys held by other programs; hidden when none
  QLabel* HotKeysSessionNote; // where the hot keys cannot work everywhere; hidden when ""
  TGlobalHotKeys* Keys;

  // A registered key was pressed: 0 drawing, 1 display, 2 settings.
  std::function<void(int Index)> OnHotKey;
  // The drawing hot key as text ("" for none), at every registration.
  std::function<void(const QString& Text)> OnDrawingKeyText;

  // The three edits' shortcuts, in the order drawing, display, settings;
  // setting them runs no change handling.
  std::array<int, 3> ShortCuts() const;
  void SetShortCuts(const std::array<int, 3>& ShortCuts);
  // Whether slot Index holds a key now (an empty or failed one does not).
  bool Registered(int Index) const;
  // The three edits' shortcuts registered; failures are ignored, and the
  // keys other programs hold are named under the edits.
  void RegisterHotKeys();
  // As the window ends: the keys are released and the edits no longer
  // register them.
  void UnregisterHotKeys();
  // Where the hot keys cannot work everywhere; "" hides the note.
  void ShowSessionNote(const QString& Note);

private:
  std::array<THotKeyEdit*, 3> Edits() const;
  bool FEditing = false; // an edit has the focus
};

} // namespace quelma
