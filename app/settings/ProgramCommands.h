#pragma once
// What reaches the program without its settings window: the tray icon and
// its menu, the global hot keys' presses, and the commands and hand-overs of
// later starts. Each goes to the controller, shows or hides the settings
// window, loads a file or ends the program. Made once the settings window is
// created; the window knows nothing of it.
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include "app/shell/InstanceMessage.h"

namespace quelma {

class TQUELMAMainForm;
class TTray;

class TProgramCommands : public QObject {
public:
  // Builds the tray icon (not shown yet) and takes the settings window's
  // hot-key presses. Ends before the window.
  explicit TProgramCommands(TQUELMAMainForm& Form);
  ~TProgramCommands() override;

  TTray* Tray;

  // Shows the tray icon; without a notification area says so once on
  // standard error.
  void ShowTray();
  // A second instance started: with a path, a visible settings window comes
  // to the front and the path is loaded; without one the settings window
  // shows, as the program's only way back when no tray holds its icon.
  // Returns why the path could not be loaded ("" when it was); the message
  // box about it shows once the second instance has its answer.
  QString HandOver(const QString& Path);
  // A command from the command line ("quelma --toggle-drawing"): what its hot
  // key, tray entry or button does.
  void RemoteCommand(TRemoteCommand Command);

  // ---- Actions ------------------------------------------------------------------
  void SettingsMenuClick(); // invert the settings window's visibility
  void TrayIconClick();     // a visible settings window comes to the front
  // Inverts the settings window's visibility as it was before the click
  // that began the double click (which may have restored it).
  void TrayIconDblClick();
  void HotKeyPressed(int Index);

private:
  TQUELMAMainForm& FForm;
  bool FTrayNoteGiven = false;
  bool FShownAtClick = false;
  QElapsedTimer FClickTime; // since the tray icon's last click
};

} // namespace quelma
