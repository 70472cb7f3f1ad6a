// The settings window's creation steps (FormCreate).
#include <QFile>
#include <QLabel>
#include <QScreen>

#include "app/settings/ControlGuide.h"
#include "app/settings/FilesTab.h"
#include "app/settings/HotKeysGroup.h"
#include "app/settings/MainForm.h"
#include "app/shell/FloatingPoint.h"
#include "app/shell/Screens.h"
#include "app/shell/StartupPlatform.h"
#include "display/DesktopWindowing.h"
#include "engine/FlameEngine.h"
#include "engine/state/DataFolders.h"
#include "graphics/kernels/Primitives.h"
#include "quelma/Version.h"

namespace quelma {

void TQUELMAMainForm::FormCreate(const QString& Folder, const QStringList& Arguments) {
  BindPrimitives();
  SetFloatingPointMode();

  // The window is a tool window already: no taskbar entry.
  const TRect Desktop = CurrentDesktopRect();
  move(24, Desktop.Bottom - height() - 32);

  Controller.Create(Desktop);
  Readout.Install(); // the debug caption

  // Placement, hot keys and the five System boxes; a place stored for a
  // monitor that is gone is not kept.
  LoadSavePrefs(false);
  KeepOnScreen();

  if (QScreen* S = ScreenNearest(geometry())) {
    const QPointF C = MonitorCentre(S->geometry());
    Engine()->OriginX = static_cast<float>(C.x());
    Engine()->OriginY = static_cast<float>(C.y());
  }
  ApplyStyle();

  AppFolder = Folder;
  if (!AppFolder.isEmpty() && !AppFolder.endsWith(QLatin1Char('/')))
    AppFolder += QLatin1Char('/');
  FVersion = QStringLiteral(QUELMA_VERSION);
  VersionLabel->setText(QStringLiteral("Version ") + FVersion);
  HotKeys->RegisterHotKeys();

  // A missing start-up file is skipped silently.
  if (const QString Startup = FindDataFile(QString::fromLatin1(StartupFileName));
      !Startup.isEmpty())
    LoadSaveState(Startup, false);
  FilesTab->UserFolder = QFile::decodeName(UserDataFolder().c_str());
  FilesTab->ShippedFolder = DataFolder();

  const TCommandLine Command = ParseCommandLine(Arguments);
  for (const QString& File : Command.Files)
    LoadSaveState(File, false);
  StartInTray = Command.StartInTray;
  // Undo starts from the art the program starts with.
  Controller.ClearHistory();

  ReportPerPixelAlphaOnce(); // on standard error; the note follows below
  const QString SessionNote = ReportWaylandHotKeysOnce();
  HotKeys->ShowSessionNote(SessionNote);
  // A compositing manager or a tray may start or stop while the program
  // runs; the note and the icon follow.
  Controller.WatchDesktop();
  ShowCompositingNote(Controller.CompositingNote());

  Controller.WatchMonitors();
  ApplyControlGuides(*this);
}

} // namespace quelma
