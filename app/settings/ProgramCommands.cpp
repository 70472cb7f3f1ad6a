#include "app/settings/ProgramCommands.h"

#include <QApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>

#include <cstdio>

#include "app/settings/HotKeysGroup.h"
#include "app/settings/MainForm.h"
#include "app/settings/MessageBoxes.h"
#include "app/shell/HotKeys.h"
#include "app/shell/Tray.h"

namespace quelma {

TProgramCommands::TProgramCommands(TQUELMAMainForm& Form) : FForm(Form) {
  Tray = new TTray(this);
  Tray->OnClick = [this] { TrayIconClick(); };
  Tray->OnDoubleClick = [this] { TrayIconDblClick(); };
  Tray->OnDrawMenu = [&Form] { Form.Controller.SetDrawing(true); };
  Tray->OnSettingsMenu = [this] { SettingsMenuClick(); };
  Tray->OnExitMenu = [&Form] { Form.ExitBtnClick(); };
  Form.HotKeys->OnHotKey = [this](int Index) { HotKeyPressed(Index); };
}

TProgramCommands::~TProgramCommands() {
  FForm.HotKeys->OnHotKey = nullptr;
}

void TProgramCommands::ShowTray() {
  const bool Held = Tray->Show();
  FForm.Controller.SetTrayAvailable(Held);
  QObject::connect(&FForm.Controller, &TFlameController::TrayAvailableChanged, this,
                   [this](bool Available) {
                     if (Available)
                       Tray->TrayAppeared();
                   });
  if (!Held && !FTrayNoteGiven) {
    FTrayNoteGiven = true;
    const int Key = FForm.HotKeys->ShortCuts()[2];
    const QString Note =
        NoTrayNote(Key == 0 ? QString() : ShortCutToText(Key), FForm.HotKeys->Registered(2));
    std::fprintf(stderr, "quelma: %s\n", Note.toLocal8Bit().constData());
  }
}

QString TProgramCommands::HandOver(const QString& Path) {
  if (Path.isEmpty()) {
    FForm.ShowSettingsWindow();
    return QString();
  }
  TrayIconClick(); // a hidden settings window stays hidden
  // The second start waits for the answer: the message boxes of the read
  // come once it has it.
  TFileFailure Failure;
  const bool Loaded = FForm.LoadSaveState(Path, false, &Failure);
  const QStringList Notes = Failure.DebugMessages;
  const bool Boxed = !Loaded && !Failure.Message.isEmpty();
  if (!Notes.isEmpty() || Boxed)
    QTimer::singleShot(0, &FForm, [Notes, Boxed, Failure, Path] {
      for (const QString& N : Notes)
        ShowDebugMessage(N);
      if (Boxed)
        ShowFileError(Failure.Message, Path, Failure.Reason);
    });
  if (Loaded)
    return QString();
  if (!Boxed) {
    // Nothing read, as for a missing start-up file: no message box here, but
    // the sender must not report success.
    return QStringLiteral("%1: %2").arg(Path, QFileInfo::exists(Path)
                                                  ? QStringLiteral("not a QUELMA state file")
                                                  : QStringLiteral("no such file"));
  }
  return QStringLiteral("%1: %2 %3").arg(Path, Failure.Message, Failure.Reason).trimmed();
}

void TProgramCommands::RemoteCommand(TRemoteCommand Command) {
  switch (Command) {
  case TRemoteCommand::ToggleDrawing:
    HotKeyPressed(0);
    break;
  case TRemoteCommand::ToggleVisible:
    HotKeyPressed(1);
    break;
  case TRemoteCommand::ToggleSettings:
    HotKeyPressed(2);
    break;
  case TRemoteCommand::ShowSettings:
    // The tray's "Show settings" inverts; asked by name, the window shows.
    FForm.ShowSettingsWindow();
    break;
  case TRemoteCommand::StartOver:
    FForm.StartOverClick();
    break;
  case TRemoteCommand::Exit:
    FForm.ExitBtnClick();
    break;
  }
}

void TProgramCommands::SettingsMenuClick() {
  // Toggling leaves the flame alone: only closing the window applies
  // "Visible only when editor visible".
  if (FForm.Shown())
    FForm.hide();
  else
    FForm.ShowSettingsWindow();
}

void TProgramCommands::TrayIconClick() {
  // A double click starts with a click: what it inverts is the state before.
  FShownAtClick = FForm.Shown();
  FClickTime.start();
  if (!FForm.isVisible())
    return;
  FForm.ShowSettingsWindow();
}

void TProgramCommands::TrayIconDblClick() {
  const bool Shown =
      FClickTime.isValid() && FClickTime.elapsed() <= QApplication::doubleClickInterval()
          ? FShownAtClick
          : FForm.Shown();
  FClickTime.invalidate();
  if (Shown)
    FForm.hide();
  else
    FForm.ShowSettingsWindow();
}

void TProgramCommands::HotKeyPressed(int Index) {
  switch (Index) {
  case 0:
    FForm.Controller.ToggleDrawing();
    break;
  case 1:
    FForm.Controller.ToggleVisible();
    break;
  case 2:
    SettingsMenuClick();
    break;
  default:
    break;
  }
}

} // namespace quelma
