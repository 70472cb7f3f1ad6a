// The settings window with its parts: the style tabs, the "Files" tab, the
// hot keys, the tray menu, the preferences at creation and destruction, the
// debug readout and the hand-over, all reaching the engine and the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "app/settings/FilesTab.h"
#include "app/settings/HotKeyEdit.h"
#include "app/settings/HotKeysGroup.h"
#include "app/settings/MainForm.h"
#include "app/settings/MessageBoxes.h"
#include "app/settings/ProgramCommands.h"
#include "app/settings/StyleTabs.h"
#include "app/shell/HotKeys.h"
#include "app/shell/Tray.h"
#include "controls/NumBar.h"
#include "display/FlameWindow.h"
#include "engine/FlameEngine.h"
#include "tests/app/SettingsTestSupport.h"

using namespace quelma;

namespace {

// Fixture for the settings window tests. Each test gets one temporary folder for state and picture
// files and another for the preferences store. The form is created only after the store has been
// pointed at that folder and seeded, so creation reads the test's own preferences. Every message
// meant for the user is recorded instead of shown.
class SettingsWindow : public SettingsAppTest {
protected:
  void SetUp() override {
    // Messages keeps only the text, for plain equality checks. Shown keeps the whole message, so
    // tests can check its caption, kind and detail.
    SetUserMessageHandler([this](const TUserMessage& M) {
      Messages << M.Text;
      Shown.push_back(M);
    });
    ASSERT_TRUE(Prefs.isValid());
    // This must come before WritePrefs and FormCreate. Both the seeded file and the form's own
    // reads and writes then land in Prefs and not in the user's store.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Prefs.path());
    // The seed is written before the form exists because the form reads the preferences while it
    // is created; see AreReadAtCreation.
    WritePrefs();
    Form = std::make_unique<TQUELMAMainForm>();
    Form->FormCreate(Folder.path(), {});
  }
  void TearDown() override {
    // The form goes first, while the handlers still exist, because its destruction writes the
    // preferences. The debug handler is cleared next because a test may install one that captures
    // a local of the test body. SettleEvents then drains whatever the teardown posted.
    Form.reset();
    SetDebugMessageHandler(nullptr);
    SettleEvents();
  }
  // Hook for derived fixtures to write the store before creation. The default writes nothing, so
  // the form starts from its built-in defaults.
  virtual void WritePrefs() {}
  // The store file inside the preferences folder; its base name matches the "QUELMA" application
  // name the tests pass to QSettings.
  QString PrefsFile() const { return Prefs.filePath(QStringLiteral("QUELMA.conf")); }
  // Name is read as Latin-1 and placed inside the per-test file folder.
  QString File(const char* Name) const { return Folder.filePath(QString::fromLatin1(Name)); }

  QTemporaryDir Folder, Prefs;
  QStringList Messages;
  std::vector<TUserMessage> Shown;
  std::unique_ptr<TQUELMAMainForm> Form;
};

// The expected intervals fit 1000 ms divided by the frame rate, rounded down. The default gives
// 33, and 16 FPS gives 1000 / 16 = 62.5, which becomes 62.
TEST_F(SettingsWindow, StyleControlsDriveTheEngineAndTheTimer) {
  TPartForm& E = *Form->Engine();
  TStyleTabs& S = *Form->StyleTabs;
  EXPECT_EQ(Form->AnimTimer.Interval(), 33);
  S.MoveSlider(QStringLiteral("FPSSel"), 16);
  EXPECT_EQ(Form->AnimTimer.Interval(), 62);
  S.MoveSlider(QStringLiteral("GravitySel"), 1000);
  EXPECT_GT(E.FGravity, 0.0f);
  EXPECT_EQ(Form->FStyle.Gravity, 1000);
  Form->AddBox->setChecked(true);
  // Checking AddBox clears the top byte (bits 24 to 31) of the engine's colour. The preferences
  // test below calls this state additive.
  EXPECT_EQ(E.FStyle.Color >> 24, 0u);
  // The sliders stand on their tabs.
  EXPECT_EQ(S.PASel->parentWidget(), Form->EmittersSheet);
  EXPECT_EQ(S.FHCycleSel->parentWidget(), Form->FadingSheet);
  EXPECT_EQ(S.EFOSel->parentWidget(), Form->AnimationSheet);
}

// LoadSaveState saves when its second argument is true and loads when it is false. The saved file
// holds one emitter and a gravity of 400. Each load then runs with one of the Files tab's load
// boxes unchecked, to show which half comes back.
TEST_F(SettingsWindow, StateFilesFollowLoadStyleAndLoadArt) {
  TPartForm& E = *Form->Engine();
  TStyleTabs& S = *Form->StyleTabs;
  E.AddEmitter(nullptr, 256, 5, 6);
  S.MoveSlider(QStringLiteral("GravitySel"), 400);
  ASSERT_TRUE(Form->LoadSaveState(File("a.quelma"), true));
  // The state is changed after saving: a second emitter and zero gravity. Whatever a load restores
  // is then visible as a difference.
  E.AddEmitter(nullptr, 256, 7, 8);
  S.MoveSlider(QStringLiteral("GravitySel"), 0);

  // Art loading is off, so only the style may change.
  Form->FilesTab->LArtBox->setChecked(false);
  ASSERT_TRUE(Form->LoadSaveState(File("a.quelma"), false));
  EXPECT_EQ(S.GravitySel->Position(), 400); // the style came back
  EXPECT_GT(E.FGravity, 0.0f);
  EXPECT_EQ(E.FEmitters.Count, 2); // the art stayed

  // Gravity is set back to 0 so the next load shows that it leaves the style alone.
  S.MoveSlider(QStringLiteral("GravitySel"), 0);
  Form->FilesTab->LArtBox->setChecked(true);
  Form->FilesTab->LStyleBox->setChecked(false);
  // Only the art loads, so the emitter count drops from 2 back to the saved 1 while gravity stays
  // at 0.
  ASSERT_TRUE(Form->LoadSaveState(File("a.quelma"), false));
  EXPECT_EQ(S.GravitySel->Position(), 0);
  EXPECT_EQ(E.FEmitters.Count, 1);
  // No message at all across one save and two loads.
  EXPECT_TRUE(Messages.isEmpty());
}

// The style section in this file is complete, but its one emitter has no X, so the load fails
// after the style has been read. The sliders still show the values read, while the engine keeps
// its old ones.
TEST_F(SettingsWindow, AFailedReadShowsWhatItReadOnTheSliders) {
  TPartForm& E = *Form->Engine();
  QFile F(File("b.quelma"));
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write(
      "<QUELMA_state Version=\"1.0.0.0\"><Style><Animation FPS=\"30\" Gravity=\"700\" "
      "Attraction=\"0\" "
      "Emitter_lifetime=\"1000\" Emitter_fade_out=\"200\"/></Style><Art><Emitters><New Y=\"1\"/>"
      "</Emitters></Art></QUELMA_state>");
  F.close();
  // The gravity is kept from before the load, to prove the failed read never reached the engine.
  const float Gravity = E.FGravity;
  EXPECT_FALSE(Form->LoadSaveState(File("b.quelma"), false));
  EXPECT_EQ(Messages, QStringList{QStringLiteral("Error loading the file.")});
  EXPECT_EQ(Form->StyleTabs->GravitySel->Position(), 700);
  EXPECT_EQ(E.FGravity, Gravity);                     // applied only when a control changes
  EXPECT_EQ(QApplication::overrideCursor(), nullptr); // the hourglass is gone
}

// Every file that fails says which file and why, with a warning icon, in the
// "Debug" box; the "Files" tab's buttons reach it as a user's click would.
TEST_F(SettingsWindow, FileErrorsNameTheFileAndTheReason) {
  // ChooseFile stands in for the file dialog and returns whatever Chosen holds. A button click
  // then runs the same path a user's click would.
  TFilesTab& Tab = *Form->FilesTab;
  QString Chosen;
  Tab.ChooseFile = [&Chosen](TFileDialogKind) { return Chosen; };
  // It uses EXPECT rather than ASSERT because gtest's fatal assertions need a function returning
  // void, and this lambda returns the path.
  auto Write = [this](const char* Name, const QByteArray& Bytes) {
    QFile F(File(Name));
    EXPECT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Bytes);
    return File(Name);
  };
  // A directory named like a state file, so that saving onto that name must fail.
  ASSERT_TRUE(QDir(Folder.path()).mkdir(QStringLiteral("folder.quelma")));
  // Each case gives the file the dialog returns, the button to click, the expected message text
  // and a substring of the reason line.
  const struct {
    const char* Name;
    QString File;
    QPushButton* Button;
    const char* Text;
    const char* Reason;
  } Cases[] = {
      {"load a file without art positions",
       Write("broken.quelma",
             "<QUELMA_state Version=\"1.0.0.0\"><Art><Emitters>\n<New Y=\"1\" FS=\"0\" AM=\"1\"/>"
             "</Emitters></Art></QUELMA_state>"),
       Tab.LoadBtn, "Error loading the file.",
       "element \"New\" at line 2, column 1 has no \"X\" attribute"},
      {"save into a missing folder", File("missing/style.quelma"), Tab.SaveBtn,
       "Error saving the file.", "No such file or directory"},
      {"save over a folder", File("folder.quelma"), Tab.SaveBtn, "Error saving the file.",
       "folder"},
      {"import a picture that is none", Write("picture.png", "not a picture"), Tab.Button2,
       "Error importing the picture.", "PNG is invalid"},
      {"import a kind of picture nobody reads", Write("picture.xyz", "XYZ"), Tab.Button2,
       "Error importing the picture.", "Unknown picture file extension (.xyz)"},
  };
  // Shown is cleared for each case, so the size check counts only this click's messages.
  for (const auto& C : Cases) {
    Shown.clear();
    Chosen = C.File;
    C.Button->click();
    ASSERT_EQ(Shown.size(), 1u) << C.Name;
    const TUserMessage& M = Shown.front();
    EXPECT_EQ(M.Caption, QStringLiteral("Debug")) << C.Name;
    EXPECT_EQ(M.Text, QString::fromUtf8(C.Text)) << C.Name;
    EXPECT_EQ(M.Kind, TUserMessage::Warning) << C.Name;
    // The detail must be exactly two lines: the file path first, then the reason.
    const QStringList Detail = M.Detail.split(QLatin1Char('\n'));
    ASSERT_EQ(Detail.size(), 2) << C.Name << ": " << M.Detail.toStdString();
    EXPECT_EQ(Detail[0], C.File) << C.Name;
    EXPECT_TRUE(Detail[1].contains(QString::fromUtf8(C.Reason)))
        << C.Name << ": " << M.Detail.toStdString();
  }
  // The debug readout of a file's version is no error.
  Shown.clear();
  // With debug on, loading a valid file shows its version as an Information message with no
  // detail, and nothing else.
  Form->DebugBox->setChecked(true);
  Chosen = QStringLiteral(QUELMA_SOURCE_DIR "/Data/Neon.quelma");
  Tab.LoadBtn->click();
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown.front().Text, QStringLiteral("1.0.0.0"));
  EXPECT_EQ(Shown.front().Kind, TUserMessage::Information);
  EXPECT_TRUE(Shown.front().Detail.isEmpty());
}

// "Save" writes a file whatever name the dialog gave: the extension is added
// when missing, and the file then loads back.
TEST_F(SettingsWindow, SavingWithoutTheExtensionWritesAFileThatLoadsBack) {
  // Each typed name maps to the name expected on disk. ".quelma" is appended unless the name
  // already ends with it, compared without regard to case. A trailing dot is not doubled, so
  // "dot." becomes "dot.quelma".
  TFilesTab& Tab = *Form->FilesTab;
  QString Chosen;
  Tab.ChooseFile = [&Chosen](TFileDialogKind) { return Chosen; };
  TPartForm& E = *Form->Engine();
  const struct {
    const char* Typed;
    const char* Written;
  } Cases[] = {
      {"plain", "plain.quelma"},        {"style.txt", "style.txt.quelma"}, {"dot.", "dot.quelma"},
      {"upper.QUELMA", "upper.QUELMA"}, {"kept.quelma", "kept.quelma"},
  };
  for (const auto& C : Cases) {
    // The art is reset to exactly one emitter before each save. It is cleared again before
    // loading, so a count of 1 proves the load restored it.
    E.FEmitters.Clear();
    E.AddEmitter(nullptr, 256, 7, 8);
    Chosen = File(C.Typed);
    Tab.SaveBtn->click();
    EXPECT_TRUE(QFileInfo::exists(File(C.Written))) << C.Typed;
    E.FEmitters.Clear();
    EXPECT_TRUE(Form->LoadSaveState(File(C.Written), false)) << C.Typed;
    EXPECT_EQ(E.FEmitters.Count, 1) << C.Typed;
  }
  // One file per case and no more: no file is also left under the typed name.
  EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files).size(),
            int(std::size(Cases))); // nothing else
  EXPECT_TRUE(Messages.isEmpty());
}

// Index 0 toggles drawing, 1 toggles the flame display and 2 hides the settings window. The window
// is shown first so that 2 has something to hide.
TEST_F(SettingsWindow, HotKeysTrayAndHandOverReachTheirActions) {
  TProgramCommands P(*Form);
  Form->show();
  P.HotKeyPressed(0);
  EXPECT_TRUE(Form->DrawingBox->isChecked());
  P.HotKeyPressed(0);
  EXPECT_FALSE(Form->DrawingBox->isChecked());
  P.HotKeyPressed(1);
  EXPECT_FALSE(Form->DisplayBox->isChecked());
  // A registered key's press, as the platform reports it, reaches the same action.
  Form->HotKeys->Keys->OnHotKey(1);
  EXPECT_TRUE(Form->DisplayBox->isChecked());
  Form->HotKeys->Keys->OnHotKey(1);
  EXPECT_FALSE(Form->DisplayBox->isChecked());
  P.HotKeyPressed(2);
  EXPECT_FALSE(Form->isVisible());
  // The tray's Settings item brings the hidden window back, and Draw turns drawing on.
  P.Tray->SettingsMenu->trigger();
  EXPECT_TRUE(Form->isVisible());
  P.Tray->DrawMenu->trigger();
  EXPECT_TRUE(Form->DrawingBox->isChecked());
  EXPECT_EQ(P.Tray->TrayIcon->toolTip(), QStringLiteral("QUELMA"));
  EXPECT_EQ(P.Tray->ExitMenu->text(), QStringLiteral("Exit"));

  // The file saved here holds one emitter. A second is added so the hand-over's load can be seen
  // restoring the count to 1. An empty answer from HandOver means success.
  Form->Engine()->AddEmitter(nullptr, 256, 1, 1);
  ASSERT_TRUE(Form->LoadSaveState(File("h.quelma"), true));
  Form->Engine()->AddEmitter(nullptr, 256, 2, 2);
  EXPECT_EQ(P.HandOver(File("h.quelma")), QString());
  EXPECT_EQ(Form->Engine()->FEmitters.Count, 1);
  // An empty file name loads nothing, so the art is unchanged.
  P.HandOver(QString()); // shows the window
  EXPECT_EQ(Form->Engine()->FEmitters.Count, 1);

  // In debug mode a read shows the file's version: for a hand-over only
  // after the answer, since the second start waits for it.
  std::vector<QString> Readouts;
  // Readouts is a local of this test, which is why TearDown clears the handler.
  SetDebugMessageHandler([&](const QString& T) { Readouts.push_back(T); });
  Form->DebugBox->setChecked(true);
  // The version readout is posted, not shown at once: nothing arrives until the events are
  // processed.
  EXPECT_EQ(P.HandOver(File("h.quelma")), QString());
  EXPECT_TRUE(Readouts.empty());
  SettleEvents();
  EXPECT_EQ(Readouts.size(), 1u);
  // A file that cannot be read: the reason for the sender, the box after.
  {
    // The inner scope closes the file, so its bytes are on disk before the hand-over reads them.
    QFile Broken(File("broken.quelma"));
    ASSERT_TRUE(Broken.open(QIODevice::WriteOnly));
    Broken.write("not xml");
  }
  Form->DebugBox->setChecked(false);
  Readouts.clear();
  // The failure reason goes back to the caller in the returned string. The message box follows
  // only after events are processed.
  const QString Why = P.HandOver(File("broken.quelma"));
  EXPECT_TRUE(Why.contains(QStringLiteral("Error loading the file."))) << Why.toStdString();
  EXPECT_TRUE(Readouts.empty());
  SettleEvents();
  ASSERT_EQ(Readouts.size(), 1u); // the box, once the answer is out
  EXPECT_EQ(Readouts.front(), QStringLiteral("Error loading the file."));
  // A missing file is reported as its path followed by ": no such file".
  EXPECT_EQ(P.HandOver(File("gone.quelma")),
            File("gone.quelma") + QStringLiteral(": no such file"));
}

// The cases run in order, and each checks the state the one before it left. ShowSettings runs
// twice to show that it shows and never toggles. "drawing off" also requires that no drawing form
// remains.
TEST_F(SettingsWindow, RemoteCommandsDoWhatTheirHotKeysAndButtonsDo) {
  TProgramCommands P(*Form);
  Form->show();
  struct TCase {
    TRemoteCommand Command;
    const char* What;
    std::function<bool()> Holds;
  };
  const TCase Cases[] = {
      {TRemoteCommand::ToggleDrawing, "drawing on", [&] { return Form->DrawingBox->isChecked(); }},
      {TRemoteCommand::ToggleDrawing, "drawing off",
       [&] { return !Form->DrawingBox->isChecked() && !Form->DrawingForm(); }},
      {TRemoteCommand::ToggleVisible, "flame hidden",
       [&] { return !Form->DisplayBox->isChecked(); }},
      {TRemoteCommand::ToggleVisible, "flame shown", [&] { return Form->DisplayBox->isChecked(); }},
      {TRemoteCommand::ToggleSettings, "settings hidden", [&] { return !Form->isVisible(); }},
      {TRemoteCommand::ShowSettings, "settings shown", [&] { return Form->Shown(); }},
      {TRemoteCommand::ShowSettings, "settings still shown", [&] { return Form->Shown(); }},
      {TRemoteCommand::ToggleSettings, "settings hidden again", [&] { return !Form->isVisible(); }},
      {TRemoteCommand::ToggleSettings, "settings back", [&] { return Form->Shown(); }},
      {TRemoteCommand::StartOver, "art gone", [&] { return Form->Engine()->FEmitters.Count == 0; }},
  };
  // Drawing starts off so the first ToggleDrawing turns it on. The one emitter gives StartOver
  // something to remove.
  Form->DrawingBox->setChecked(false);
  Form->Engine()->AddEmitter(nullptr, 256, 1, 1);
  for (const TCase& C : Cases) {
    P.RemoteCommand(C.Command);
    EXPECT_TRUE(C.Holds()) << C.What;
  }
  // A minimised window comes back.
  Form->setWindowState(Qt::WindowMinimized);
  P.RemoteCommand(TRemoteCommand::ShowSettings);
  EXPECT_FALSE(Form->windowState() & Qt::WindowMinimized);
}

// Debug mode sets the engine's flag and appends a snapshot line to the help text, e.g. "EM0 X:3
// Y:4" for emitter 0 at the position given to AddEmitter. A timer tick writes the counts into the
// caption, and turning debug off restores "QUELMA".
TEST_F(SettingsWindow, DebugModeShowsTheSnapshotAndRestoresTheCaption) {
  Form->Engine()->AddEmitter(nullptr, 256, 3, 4);
  Form->DebugBox->setChecked(true);
  EXPECT_TRUE(Form->Engine()->FDebug);
  EXPECT_TRUE(Form->HelpMemo->toPlainText().endsWith(QStringLiteral("\nEM0 X:3 Y:4")));
  Form->AnimTimerTimer();
  EXPECT_TRUE(Form->windowTitle().startsWith(QStringLiteral("Emitters: 1")));
  Form->DebugBox->setChecked(false);
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("QUELMA"));
}

// Destroying the form writes the preferences. Every value is stored as decimal text, and the
// position goes under the QUELMAMainForm group.
TEST_F(SettingsWindow, ThePreferencesAreWrittenWhenTheWindowEnds) {
  Form->HotKeys->DrawingHotKey->SetHotKey(0);
  Form->WSolidBox->setChecked(true);
  Form->move(100, 50);
  Form.reset();
  QSettings Raw(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QUELMA"));
  EXPECT_EQ(Raw.value(QStringLiteral("DrawingHotKey")).toString(), QStringLiteral("0"));
  EXPECT_EQ(Raw.value(QStringLiteral("WSolidBox")).toString(), QStringLiteral("1"));
  EXPECT_EQ(Raw.value(QStringLiteral("QUELMAMainForm/Left")).toString(), QStringLiteral("100"));
  EXPECT_EQ(Raw.value(QStringLiteral("QUELMAMainForm/Top")).toString(), QStringLiteral("50"));
}

// The store is seeded before creation. 24644 is 0x6044, the value the preferences test stores for
// Ctrl+Shift+D. WFrontBox=2 checks that only 1 sets a box. EditorHotKey is absent, so it keeps the
// default 16501.
class SettingsWindowWithPrefs : public SettingsWindow {
protected:
  void WritePrefs() override {
    QFile F(PrefsFile());
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("[General]\nDrawingHotKey=0\nDisplayHotKey=24644\nWSolidBox=1\nAddBox=1\nWFrontBox=2\n"
            "[QUELMAMainForm]\nLeft=100\nTop=50\n");
  }
};

TEST_F(SettingsWindowWithPrefs, AreReadAtCreation) {
  EXPECT_EQ(Form->pos(), QPoint(100, 50));
  EXPECT_EQ(Form->HotKeys->DrawingHotKey->HotKey(), 0);
  EXPECT_EQ(Form->HotKeys->DisplayHotKey->HotKey(), 24644);
  EXPECT_EQ(Form->HotKeys->EditorHotKey->HotKey(), 16501);
  EXPECT_TRUE(Form->WSolidBox->isChecked());
  EXPECT_FALSE(Form->WFrontBox->isChecked());            // only 1 sets a box
  EXPECT_FALSE(Form->Controller.Requests().KeepInFront); // cleared as a click would
  EXPECT_TRUE(Form->Controller.Requests().Solid);
  EXPECT_TRUE(Form->AddBox->isChecked());
  EXPECT_EQ(Form->Engine()->FStyle.Color >> 24, 0u); // additive from the start
}

} // namespace

// Press sends a ShortcutOverride before the KeyPress, in the order Qt delivers them for a key that
// may be a shortcut.
TEST_F(SettingsWindow, AHotKeyAnotherEditHoldsIsRefusedWithANote) {
  THotKeysGroup& P = *Form->HotKeys;
  auto Press = [](THotKeyEdit* Edit, int Key, Qt::KeyboardModifiers Mods) {
    QKeyEvent Override(QEvent::ShortcutOverride, Key, Mods);
    QCoreApplication::sendEvent(Edit, &Override);
    QKeyEvent E(QEvent::KeyPress, Key, Mods);
    QCoreApplication::sendEvent(Edit, &E);
  };
  // Ctrl+F7 is held by the display edit, so the drawing edit keeps its default and the note names
  // the holder.
  Press(P.DrawingHotKey, Qt::Key_F7, Qt::ControlModifier);
  EXPECT_EQ(P.DrawingHotKey->HotKey(), DefaultDrawingHotKey);
  EXPECT_FALSE(P.HotKeyNote->isHidden());
  EXPECT_EQ(P.HotKeyNote->text(),
            QStringLiteral("Ctrl+F7 is already used by \"Toggle visibility\"."));
  // Its own value again is no change, and no refusal either.
  Press(P.EditorHotKey, Qt::Key_F6, Qt::ControlModifier);
  EXPECT_EQ(P.HotKeyNote->text(),
            QStringLiteral("Ctrl+F7 is already used by \"Toggle visibility\"."));
  // A combination no other edit holds is accepted, and the note is hidden again.
  Press(P.DrawingHotKey, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(P.DrawingHotKey->HotKey(), scCtrl | scShift | 'D');
  EXPECT_TRUE(P.HotKeyNote->isHidden());
  // This is now refused because the drawing edit took Ctrl+Shift+D just before.
  Press(P.EditorHotKey, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(P.EditorHotKey->HotKey(), DefaultEditorHotKey);
  EXPECT_EQ(P.HotKeyNote->text(),
            QStringLiteral("Ctrl+Shift+D is already used by \"Toggle drawing\"."));
  // None is never a clash: two edits may both be empty.
  Press(P.DrawingHotKey, Qt::Key_Backspace, Qt::NoModifier);
  Press(P.DisplayHotKey, Qt::Key_Backspace, Qt::NoModifier);
  EXPECT_EQ(P.DrawingHotKey->HotKey(), 0);
  EXPECT_EQ(P.DisplayHotKey->HotKey(), 0);
}

// Closing the window as it ends moves the focus out of a hot-key edit; that
// must not reach back into the half-destroyed window (the sanitizer build
// reports the call on a destroyed object).
TEST_F(SettingsWindow, EndsWithAHotKeyEditFocused) {
  // The tab holding the edit is made current first, because a widget on a hidden page cannot take
  // focus.
  THotKeyEdit* Edit = Form->HotKeys->DisplayHotKey;
  for (int i = 0; i < Form->SheetSelect->count(); ++i)
    if (Form->SheetSelect->widget(i)->isAncestorOf(Edit))
      Form->SheetSelect->setCurrentIndex(i);
  Form->show();
  SettleEvents();
  // The window is made active and events are processed so the focus really arrives. The assertion
  // message says whether another window was active or none was.
  QApplication::setActiveWindow(Form.get());
  Edit->setFocus(Qt::MouseFocusReason);
  QCoreApplication::processEvents();
  ASSERT_TRUE(Edit->hasFocus()) << (QApplication::activeWindow() ? "other active" : "none active");
  // Destroying the form with the focus still in the edit is the case under test.
  Form.reset();
  SettleEvents();
}
