// The settings window on Qt's offscreen platform, with the real flame window
// and engine. No queue of GUI ticks is installed, so fades take effect at once and no
// frames run unless a test calls the frame handler.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>

#include "tests/app/SettingsTestSupport.h"
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

#include "app/settings/ControlGuide.h"
#include "app/settings/FilesTab.h"
#include "app/settings/HelpAbout.h"
#include "app/settings/HotKeyEdit.h"
#include "app/settings/MainForm.h"
#include "app/settings/MessageBoxes.h"
#include "app/settings/StyleTabs.h"
#include "app/shell/FloatingPoint.h"
#include "controls/NumBar.h"
#include "display/FlameWindow.h"
#include "engine/FlameEngine.h"
#include "engine/state/StateFile.h"
#include "input/DrawingWindow.h"
#include "tests/ScopedEnv.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

using namespace quelma;

namespace {

QApplication& App() {
  return SettingsTestApp();
}

// Three passes, because a deleteLater issued while one pass handles its events is only carried out
// on the next. Chained deletions, such as a closing drawing window, then finish before a test
// reads state or the next test starts.
void Settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

// Each test gets a fresh form built in SetUp. Members are constructed in the order they are
// declared and destroyed in reverse, and the fixture relies on that order.
class MainForm : public ::testing::Test {
protected:
  void SetUp() override {
    // The handler captures this and appends to Messages. TearDown must clear it before the fixture
    // is destroyed, or a later message would write into a dead vector.
    SetDebugMessageHandler([this](const QString& T) { Messages.push_back(T); });
    // Runs in SetUp rather than in the constructor, so a derived fixture's override of the virtual
    // Arguments() is the one called.
    Form.FormCreate(Folder.path(), Arguments());
  }
  void TearDown() override {
    SetDebugMessageHandler(nullptr);
    Settle();
  }
  virtual QStringList Arguments() { return {}; }

  // Reads AnimatedVisible, the state the fades aim at. Several tests check it beside isVisible so
  // both the target and the real window state are covered.
  bool FlameShown() { return Form.PartWindow()->AnimatedVisible(); }

  // Declared first so it is initialised before Form is constructed, because widgets need the
  // application to exist.
  QApplication& Application = App();
  QTemporaryDir Folder; // the program's folder: no Data beside it
  std::vector<QString> Messages;
  // Declared last so it is destroyed first, while Folder and Messages still exist.
  TQUELMAMainForm Form;
};

TEST_F(MainForm, IsACaptionedToolWindowWithTheTopRowAndTheTabs) {
  EXPECT_EQ(Form.windowTitle(), "QUELMA");
  // Masking with WindowType_Mask compares only the window type, so hints such as stays-on-top do
  // not affect the check.
  EXPECT_EQ(Form.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_EQ(Form.size(), QSize(681, 322));
  EXPECT_EQ(Form.StartOverBtn->text(), "&Start over"); // Alt+S
  EXPECT_TRUE(Form.StartOverBtn->font().bold());
  EXPECT_EQ(Form.ClearFadingBtn->text(), "&Clear fading");
  EXPECT_EQ(Form.CenterArtBtn->text(), "Ce&nter art");
  EXPECT_EQ(Form.ExitBtn->text(), "E&xit");
  QStringList Shown;
  // Only visible tabs are listed, with the '&' Alt markers stripped so the names compare as plain
  // words.
  for (int i = 0; i < Form.SheetSelect->count(); ++i)
    if (Form.SheetSelect->isTabVisible(i))
      Shown << Form.SheetSelect->tabText(i).remove(QLatin1Char('&'));
  EXPECT_EQ(Shown,
            QStringList({"Files", "Emitters", "Fading", "Animation", "System", "Help", "About"}));
  EXPECT_EQ(Form.SheetSelect->currentWidget(), Form.SystemSheet);
  // The Art sheet is part of the tab widget but starts with its tab hidden.
  EXPECT_FALSE(Form.SheetSelect->isTabVisible(Form.SheetSelect->indexOf(Form.ArtSheet)));
  EXPECT_EQ(Form.VersionLabel->text(), "Version 1.0.0.0");
  EXPECT_TRUE(
      Form.HelpMemo->toPlainText().startsWith("Quick help:\n\nFirst, see the 'System' tab"));
  EXPECT_TRUE(
      Form.HelpMemo->toPlainText().endsWith("QUELMA minimizes as an icon in your taskbar."));
  // Beside it the user manual, built into the program.
  EXPECT_TRUE(Form.ManualView->toPlainText().startsWith("QUELMA user manual"));
  EXPECT_TRUE(Form.ManualView->toPlainText().contains("A first flame in five steps"));
}

TEST_F(MainForm, SystemTabBoxesStandInOrderWithTheirDefaults) {
  // Lists the boxes from top to bottom, each with its caption and starting check state.
  const struct {
    QCheckBox* Box;
    const char* Caption;
    bool Checked;
  } Expected[] = {
      {Form.DrawingBox, "Enable drawing", false},
      {Form.DisplayBox, "Visible", true},
      {Form.WOEVisibleBox, "Visible only when editor visible", false},
      {Form.WFrontBox, "Keep in front", true},
      {Form.WSolidBox, "Solid (no click-through)", false},
      {Form.AddBox, "Additive (only works with some graphic cards)", false},
      {Form.DebugBox, "Debug mode", false},
  };
  // Shown and settled so the layouts have placed the boxes; their positions are only meaningful
  // after that.
  Form.show();
  Settle();
  int LastY = -1;
  for (const auto& E : Expected) {
    EXPECT_EQ(E.Box->text(), E.Caption);
    EXPECT_EQ(E.Box->isChecked(), E.Checked) << E.Caption;
    // Mapping to the form gives every box a position in the form's own coordinates, so boxes in
    // different layouts compare; each must sit strictly below the one before.
    const int Y = E.Box->mapTo(&Form, QPoint(0, 0)).y();
    EXPECT_GT(Y, LastY) << E.Caption;
    LastY = Y;
  }
  EXPECT_TRUE(Form.DrawingBox->font().bold());
  // The flame window starts shown, in front and click-through.
  EXPECT_TRUE(Form.PartWindow()->isVisible());
  EXPECT_TRUE(Form.PartWindow()->StayOnTop());
  EXPECT_FALSE(Form.PartWindow()->Solid());
}

TEST_F(MainForm, VisibilityRule) {
  // The flame shows only when Visible is on and either the editor-only option is off or the editor
  // is shown. For example, Visible on, editor-only on and editor hidden gives no flame.
  const struct {
    bool Display, OnlyWithEditor, EditorVisible, Flame;
  } Cases[] = {
      {true, false, true, true},  {true, false, false, true},  {true, true, true, true},
      {true, true, false, false}, {false, false, true, false}, {false, true, false, false},
  };
  for (const auto& C : Cases) {
    Form.WOEVisibleBox->setChecked(C.OnlyWithEditor);
    // Showing or hiding the editor may already apply the rule, so it is applied once more after
    // all three inputs are set. The result then depends only on this case.
    Form.setVisible(C.EditorVisible);
    Form.DisplayBox->setChecked(C.Display);
    Form.ApplyVisibilityRule();
    // The three inputs are streamed so a failure names its case.
    EXPECT_EQ(FlameShown(), C.Flame) << C.Display << C.OnlyWithEditor << C.EditorVisible;
    EXPECT_EQ(Form.PartWindow()->isVisible(), C.Flame);
  }
}

TEST_F(MainForm, VisibleBoxHidesAndShowsTheFlame) {
  Form.show();
  // Unchecking the box acts at once, with no explicit call to ApplyVisibilityRule.
  Form.DisplayBox->setChecked(false);
  EXPECT_FALSE(FlameShown());
  EXPECT_FALSE(Form.PartWindow()->isVisible());
  EXPECT_FALSE(Form.AnimTimer.Enabled()); // frames stop with the window
  Form.DisplayBox->setChecked(true);
  EXPECT_TRUE(FlameShown());
  EXPECT_TRUE(Form.PartWindow()->isVisible());
}

TEST_F(MainForm, ClosingHidesTheWindowAndAppliesTheRule) {
  Form.WOEVisibleBox->setChecked(true); // runs nothing by itself
  Form.show();
  EXPECT_TRUE(FlameShown());
  // The close event is refused, so close() returns false and the window only hides.
  EXPECT_FALSE(Form.close()); // refused: the window only hides
  EXPECT_FALSE(Form.isVisible());
  EXPECT_FALSE(FlameShown());
  // Reshowing the editor brings the flame back under the editor-only rule.
  Form.show(); // the show event runs the rule
  EXPECT_TRUE(FlameShown());
  // Hiding without closing (tray, hot key) leaves the flame alone.
  Form.hide();
  EXPECT_TRUE(FlameShown());
}

TEST_F(MainForm, ClosingWithoutTheOptionKeepsTheFlame) {
  Form.show();
  // Without the editor-only option, the rule does not tie the flame to the settings window.
  Form.close();
  EXPECT_FALSE(Form.isVisible());
  EXPECT_TRUE(FlameShown());
}

TEST_F(MainForm, EnablingDrawingOpensTheWindowAndSetsVisible) {
  Form.show();
  Form.WFrontBox->setChecked(false); // only drawing keeps the window on top
  Form.DisplayBox->setChecked(false);
  // Turning drawing on also checks Visible, and puts the settings window on top even though Keep
  // in front is off.
  Form.DrawingBox->setChecked(true);
  // ASSERT stops the test here, because the lines below dereference the drawing window.
  ASSERT_NE(Form.DrawingForm(), nullptr);
  EXPECT_TRUE(Form.DisplayBox->isChecked());
  EXPECT_TRUE(FlameShown());
  EXPECT_TRUE(Form.windowFlags() & Qt::WindowStaysOnTopHint);
  TInputForm* W = Form.DrawingForm();
  Form.DrawingBox->setChecked(true); // same state: nothing runs
  EXPECT_EQ(Form.DrawingForm(), W);
  // Clearing "Visible" keeps the drawing window.
  Form.DisplayBox->setChecked(false);
  EXPECT_EQ(Form.DrawingForm(), W);
  EXPECT_FALSE(FlameShown());
  // Turning drawing off destroys the drawing window. With Keep in front already off, nothing keeps
  // the settings window on top any more.
  Form.DrawingBox->setChecked(false);
  EXPECT_EQ(Form.DrawingForm(), nullptr);
  EXPECT_FALSE(Form.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(MainForm, DrawingWindowClosingClearsEnableDrawing) {
  Form.DrawingBox->setChecked(true);
  ASSERT_NE(Form.DrawingForm(), nullptr);
  Form.DrawingForm()->close(); // right click or Escape
  // Closing the drawing window from its own side clears the pointer and unchecks the box, so the
  // box never claims drawing that is not there.
  EXPECT_EQ(Form.DrawingForm(), nullptr);
  EXPECT_FALSE(Form.DrawingBox->isChecked());
  // Still on top: the flame is kept in front, and the art must not cover it.
  EXPECT_TRUE(Form.windowFlags() & Qt::WindowStaysOnTopHint);
  Form.WFrontBox->setChecked(false);
  EXPECT_FALSE(Form.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(MainForm, KeepInFrontEndsDrawingAndReshowsTheFlame) {
  Form.DrawingBox->setChecked(true);
  ASSERT_NE(Form.DrawingForm(), nullptr);
  // Changing Keep in front ends drawing and reshows the flame with the new on-top state.
  Form.WFrontBox->setChecked(false);
  EXPECT_FALSE(Form.PartWindow()->StayOnTop());
  EXPECT_TRUE(Form.PartWindow()->isVisible());
  EXPECT_EQ(Form.DrawingForm(), nullptr);
  EXPECT_FALSE(Form.DrawingBox->isChecked());
  // The next drawing window takes the new state.
  Form.DrawingBox->setChecked(true);
  ASSERT_NE(Form.DrawingForm(), nullptr);
  // The new drawing window is built from the current Keep in front state, so it is not on top.
  EXPECT_FALSE(Form.DrawingForm()->windowFlags() & Qt::WindowStaysOnTopHint);
  Form.WFrontBox->setChecked(true);
  EXPECT_TRUE(Form.PartWindow()->StayOnTop());
}

TEST_F(MainForm, SolidFollowsTheBox) {
  // Each change of the box reaches the flame window at once.
  Form.WSolidBox->setChecked(true);
  EXPECT_TRUE(Form.PartWindow()->Solid());
  Form.WSolidBox->setChecked(false);
  EXPECT_FALSE(Form.PartWindow()->Solid());
}

TEST_F(MainForm, SuspendAndResumeHideAndRestoreDrawingAndDisplay) {
  Form.show();
  Form.DrawingBox->setChecked(true);
  // Suspend hides the drawing window and the flame without touching the boxes. Resume then
  // rebuilds both from those boxes.
  Form.SuspendDisplay();
  // The boxes keep what the user asked; nothing of it shows meanwhile.
  EXPECT_TRUE(Form.DrawingBox->isChecked());
  EXPECT_TRUE(Form.DisplayBox->isChecked());
  EXPECT_EQ(Form.DrawingForm(), nullptr);
  EXPECT_FALSE(FlameShown());
  Form.ResumeDisplay();
  EXPECT_TRUE(Form.DrawingBox->isChecked());
  EXPECT_TRUE(Form.DisplayBox->isChecked());
  EXPECT_NE(Form.DrawingForm(), nullptr);
  EXPECT_TRUE(FlameShown());
}

TEST_F(MainForm, ResumeReopensDrawingThenClearsVisibleAgain) {
  Form.show();
  Form.DrawingBox->setChecked(true);
  // Enabling drawing checks Visible, so Visible is cleared afterwards to make the user's choice
  // differ from what drawing would set.
  Form.DisplayBox->setChecked(false);
  Form.SuspendDisplay();
  // After reopening the drawing window, Resume must put Visible back to unchecked. The three
  // checks below verify that order.
  Form.ResumeDisplay();
  EXPECT_NE(Form.DrawingForm(), nullptr);
  EXPECT_TRUE(Form.DrawingBox->isChecked());
  EXPECT_FALSE(Form.DisplayBox->isChecked());
  EXPECT_FALSE(FlameShown());
}

TEST_F(MainForm, TheManualBecomesAWebPage) {
  // The page goes into a "cache" subfolder of the fresh temporary folder.
  const QString Page = Folder.filePath(QStringLiteral("cache/manual.html"));
  QString Why;
  ASSERT_TRUE(WriteManualPage(Page, &Why)) << Why.toStdString();
  QFile F(Page);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  const QString Html = QString::fromUtf8(F.readAll());
  EXPECT_TRUE(Html.contains("<title>QUELMA user manual</title>"));
  EXPECT_TRUE(Html.contains("Importing pictures"));
  // Where nothing can be written, it says why.
  EXPECT_FALSE(WriteManualPage(QStringLiteral("/proc/quelma/manual.html"), &Why));
  EXPECT_FALSE(Why.isEmpty());
}

TEST_F(MainForm, ButtonsAndTabsHaveTheirOwnAltKeys) {
  // What shows at once: the top row, the tabs and one page.
  const auto Key = [](const QString& Caption) {
    const qsizetype At = Caption.indexOf(QLatin1Char('&'));
    return At >= 0 && At + 1 < Caption.size() ? Caption.at(At + 1).toLower() : QChar();
  };
  QStringList Always;
  for (QPushButton* B : {Form.StartOverBtn, Form.ClearFadingBtn, Form.CenterArtBtn, Form.ExitBtn})
    Always << B->text();
  for (int i = 0; i < Form.SheetSelect->count(); ++i)
    if (Form.SheetSelect->isTabVisible(i))
      Always << Form.SheetSelect->tabText(i);
  // Only one page shows at a time. Each page's buttons are therefore checked against the
  // always-visible captions, not against other pages.
  for (int i = 0; i < Form.SheetSelect->count(); ++i) {
    QStringList Shown = Always;
    for (QPushButton* B : Form.SheetSelect->widget(i)->findChildren<QPushButton*>())
      Shown << B->text();
    // Holds the keys already taken for this page, so a repeat fails and names its caption.
    QString Keys;
    for (const QString& Caption : Shown) {
      const QChar K = Key(Caption);
      EXPECT_FALSE(K.isNull()) << Caption.toStdString() << " has no Alt key";
      EXPECT_FALSE(Keys.contains(K))
          << Caption.toStdString() << " takes Alt+" << K.toLatin1() << " of another";
      Keys += K;
    }
  }
}

TEST_F(MainForm, EveryControlSaysWhatItDoes) {
  // The returned list names guides that found no control, so it must be empty.
  EXPECT_EQ(ApplyControlGuides(Form), QStringList()); // no guide for a control that is not there
  QStringList Silent;
  for (QWidget* W : Form.findChildren<QWidget*>()) {
    // Any button counts as a control, check boxes included, as do NumBar sliders and hot key
    // edits.
    const bool Control = qobject_cast<QAbstractButton*>(W) || dynamic_cast<TNumBar*>(W) ||
                         dynamic_cast<THotKeyEdit*>(W);
    // Qt's internal widgets, named "qt_…", and the tab bar's own buttons are skipped, as are
    // unnamed widgets below.
    const bool Qts = W->objectName().startsWith("qt_") || qobject_cast<QTabBar*>(W->parentWidget());
    if (Control && !W->objectName().isEmpty() && !Qts && W->toolTip().isEmpty())
      Silent << W->objectName();
  }
  // The names are joined into one string so a failure prints every silent control at once.
  EXPECT_EQ(Silent.join(' ').toStdString(), "");
  // The sliders name their range.
  EXPECT_TRUE(Form.StyleTabs->MaxCountSel->toolTip().contains("10 to 20000"));
}

TEST_F(MainForm, ChangesOfTheArtAreUndoneAndRedone) {
  // E is the form's engine, and the same object throughout undo and redo.
  TPartForm& E = *Form.Engine();
  EXPECT_FALSE(Form.FilesTab->UndoBtn->isEnabled()); // a new start has no step
  // Adds 30 emitters at x = 0, 1, …, 29, so the last one tells whether both order and positions
  // come back.
  for (int i = 0; i < 30; ++i)
    E.AddEmitter(nullptr, 256, float(i), 0);
  Form.StartOverBtn->click();
  EXPECT_EQ(E.FEmitters.Count, 0);
  EXPECT_TRUE(Form.FilesTab->UndoBtn->isEnabled());
  Form.FilesTab->UndoBtn->click();
  EXPECT_EQ(E.FEmitters.Count, 30);
  EXPECT_EQ(E.Emitter(29)->X, 29.0f);
  EXPECT_TRUE(Form.FilesTab->RedoBtn->isEnabled());
  Form.FilesTab->RedoBtn->click();
  EXPECT_EQ(E.FEmitters.Count, 0);
  // This brings the 30 emitters back for the next part.
  Form.Controller.Undo();

  // A lower Max count takes emitters; undone, they and the slider come back.
  Form.StyleTabs->MoveSlider(QStringLiteral("MaxCountSel"), 10);
  EXPECT_EQ(E.FEmitters.Count, 10);
  EXPECT_TRUE(Form.Controller.Undo());
  EXPECT_EQ(E.FEmitters.Count, 30);
  EXPECT_EQ(Form.FStyle.MaxCount, TStyleSettings{}.MaxCount);
  EXPECT_EQ(Form.StyleTabs->MaxCountSel->Position(), TStyleSettings{}.MaxCount);

  // A state file read is one step, its style and art together.
  const QString File = Folder.filePath(QStringLiteral("ten.quelma"));
  {
    // A separate engine with its own display writes a file of 10 emitters and Thickness 40. The
    // scope closes F, so the file is complete before it is loaded.
    TSurfaceDisplay D;
    TPartForm Other(D);
    TStyleSettings S;
    S.Thickness = 40;
    ApplyStyle(Other, S);
    for (int i = 0; i < 10; ++i)
      Other.AddEmitter(nullptr, 256, 5, float(i));
    QFile F(File);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(QByteArray::fromStdString(WriteStateText(Other, S)));
  }
  // With false, LoadSaveState reads; with true, as elsewhere, it writes.
  ASSERT_TRUE(Form.LoadSaveState(File, false));
  EXPECT_EQ(E.FEmitters.Count, 10);
  EXPECT_EQ(Form.FStyle.Thickness, 40);
  EXPECT_TRUE(Form.Controller.Undo());
  EXPECT_EQ(E.FEmitters.Count, 30);
  EXPECT_EQ(Form.FStyle.Thickness, TStyleSettings{}.Thickness);
  // PMaxSizeSel is the slider that shows Thickness, so its position must follow the undo.
  EXPECT_EQ(Form.StyleTabs->PMaxSizeSel->Position(), TStyleSettings{}.Thickness);
  // A file that is not there changes nothing and is no step.
  const std::size_t Steps = Form.Controller.History().Steps();
  EXPECT_FALSE(Form.LoadSaveState(Folder.filePath(QStringLiteral("gone.quelma")), false));
  EXPECT_EQ(Form.Controller.History().Steps(), Steps);

  // An import, its style shown on the controls included, is one step.
  const QString Picture = Folder.filePath(QStringLiteral("red.png"));
  // A 6 × 4 picture, and the import below yields 24 emitters, which equals 6 × 4.
  QImage Red(6, 4, QImage::Format_RGB32);
  Red.fill(Qt::red);
  ASSERT_TRUE(Red.save(Picture));
  TFilesTab& Files = *Form.FilesTab;
  // Replacing ChooseFile returns the picture's path without opening a dialog. The click on Button2
  // then imports that file.
  Files.ChooseFile = [&](TFileDialogKind) { return Picture; };
  Files.Button2->click();
  EXPECT_EQ(E.FEmitters.Count, 24);
  EXPECT_EQ(Form.Controller.History().Steps(), Steps + 1);
  EXPECT_TRUE(Form.Controller.Undo());
  EXPECT_EQ(E.FEmitters.Count, 30);
}

TEST_F(MainForm, EscapeEndsDrawingFirstThenHidesTheWindow) {
  Form.show();
  Form.DrawingBox->setChecked(true);
  // The first call only ends drawing and leaves the window shown. The second, with no drawing
  // left, hides the window.
  Form.FormKeyDown();
  EXPECT_EQ(Form.DrawingForm(), nullptr);
  EXPECT_FALSE(Form.DrawingBox->isChecked());
  EXPECT_TRUE(Form.isVisible());
  Form.FormKeyDown();
  EXPECT_FALSE(Form.isVisible());
}

TEST_F(MainForm, TopRowButtonsActOnTheArt) {
  TPartForm& E = *Form.Engine();
  // Emitters at x = 100 and 120 centre on 110, so centring moves them to −10 and 10.
  E.AddEmitter(nullptr, 256, 100, 50);
  E.AddEmitter(nullptr, 256, 120, 50);
  Form.CenterArtBtn->click(); // centre the art on the origin
  EXPECT_FLOAT_EQ(E.Emitter(0)->X, -10);
  EXPECT_FLOAT_EQ(E.Emitter(1)->X, 10);
  // Clear fading resets the cover rectangle to EmptyCover and leaves the emitters alone.
  Form.ClearFadingBtn->click();
  EXPECT_EQ(E.FCoverRect.Left, EmptyCover.Left);
  EXPECT_EQ(E.FEmitters.Count, 2);
  Form.StartOverBtn->click();
  EXPECT_EQ(E.FEmitters.Count, 0);
}

TEST_F(MainForm, FrameHandlerGrowsTheFlameWindowAroundTheArt) {
  TPartForm& E = *Form.Engine();
  // Emitter coordinates are relative to the origin, so an emitter at 0, 0 sits at OriginX,
  // OriginY, and the bounds must straddle both.
  E.AddEmitter(nullptr, 256, 0, 0);
  // A direct call runs exactly one frame.
  Form.AnimTimerTimer();
  const TRect B = Form.PartWindow()->LayeredBounds();
  EXPECT_LT(B.Left, Form.Engine()->OriginX);
  EXPECT_GT(B.Right, Form.Engine()->OriginX);
  EXPECT_LT(B.Top, Form.Engine()->OriginY);
  EXPECT_GT(B.Bottom, Form.Engine()->OriginY);
  // The window's top-left is moved to the layered bounds.
  EXPECT_EQ(Form.PartWindow()->geometry().topLeft(), QPoint(B.Left, B.Top));
}

TEST_F(MainForm, OriginIsTheCentreOfTheSettingsWindowsMonitor) {
  const QRect M = Form.screen()->geometry();
  // The half-width is taken in double and then cast to float, matching the form's computation
  // exactly. For example, a monitor at x = 0 and 800 wide gives 400.
  EXPECT_EQ(Form.Engine()->OriginX, static_cast<float>(M.x() + M.width() / 2.0));
  EXPECT_EQ(Form.Engine()->OriginY, static_cast<float>(M.y() + M.height() / 2.0));
  // The form sits 24 pixels from the left, with its bottom edge 32 pixels above the desktop's
  // bottom.
  EXPECT_EQ(Form.pos(), QPoint(24, Form.Engine()->DesktopRect.Bottom - Form.height() - 32));
  // The style was applied: the engine has its emitter limit and timer interval.
  EXPECT_EQ(Form.Engine()->FMaxCount, 10000);
  EXPECT_EQ(Form.AnimTimer.Interval(), 33);
}

TEST_F(MainForm, StateFileErrorsGoToTheDebugBox) {
  const QString Bad = Folder.filePath("bad.quelma");
  QFile F(Bad);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  // A state file cut off in the middle of an attribute, so it cannot be parsed.
  F.write("<QUELMA_state><Style><Emitters Max_alpha=");
  F.close();
  EXPECT_FALSE(Form.LoadSaveState(Bad, false));
  // Exactly one message: the failed load reports once.
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Error loading the file.");
  // Missing files and other extensions are skipped silently.
  EXPECT_FALSE(Form.LoadSaveState(Folder.filePath("missing.quelma"), false));
  EXPECT_FALSE(Form.LoadSaveState(Folder.filePath("notes.txt"), false));
  EXPECT_EQ(Messages.size(), 1u);
}

TEST_F(MainForm, SavedStateReadsBack) {
  Form.Engine()->AddEmitter(nullptr, 256, 5, 6);
  const QString File = Folder.filePath("art.quelma");
  // Saves the one emitter at x = 5. StartOverBtnClick then empties the art before it is read back.
  EXPECT_TRUE(Form.LoadSaveState(File, true));
  Form.StartOverBtnClick();
  EXPECT_TRUE(Form.LoadSaveState(File, false));
  ASSERT_EQ(Form.Engine()->FEmitters.Count, 1);
  EXPECT_EQ(Form.Engine()->Emitter(0)->X, 5);
  EXPECT_TRUE(Messages.empty());
}

// The start-up file is found in the data folders ($XDG_DATA_DIRS), in the
// share/quelma of the program's prefix and beside the program in a build tree;
// the folder it is in is the shipped styles' folder.
TEST(StartupFile, FoundInTheDataFoldersTheInstalledLayoutAndTheBuildTree) {
  App();
  // QUELMA_SOURCE_DIR comes from the build, and the shipped start-up file must exist there.
  const QString Shipped = QStringLiteral(QUELMA_SOURCE_DIR "/Data/Startup.quelma");
  ASSERT_TRUE(QFile::exists(Shipped));
  const struct {
    const char* Layout;
    const char* Program; // the program's folder under the root
    const char* Data;    // where Startup.quelma is
  } Layouts[] = {
      {"build tree", "app", "app/Data"},
      {"installed", "prefix/bin", "prefix/share/quelma"},
      {"data dirs", "elsewhere/bin", "system/quelma"},
  };
  for (const auto& L : Layouts) {
    SCOPED_TRACE(L.Layout);
    QTemporaryDir Root;
    const QString Program = Root.filePath(L.Program), Data = Root.filePath(L.Data);
    // XDG_DATA_DIRS points at root/system for this pass only. Only the "data dirs" layout puts
    // Startup.quelma under it.
    const TScopedEnv DataDirs("XDG_DATA_DIRS",
                              QFile::encodeName(Root.filePath("system")).toStdString());
    ASSERT_TRUE(QDir().mkpath(Program));
    ASSERT_TRUE(QDir().mkpath(Data));
    ASSERT_TRUE(QFile::copy(Shipped, Data + "/Startup.quelma"));
    TQUELMAMainForm Form;
    // The program folder is passed with a trailing slash.
    Form.FormCreate(Program + "/", {});
    // canonicalPath resolves both paths, so links and trailing slashes do not matter. Both folders
    // exist, so neither side is empty.
    EXPECT_EQ(QDir(Form.DataFolder()).canonicalPath(), QDir(Data).canonicalPath());
    // A non-empty art shows the start-up file was actually loaded, not just found.
    EXPECT_GT(Form.Engine()->FEmitters.Count, 0);
  }
}

TEST(StartupFile, CommandLineFilesLoadInOrderAndTrayIsNoticed) {
  App();
  QTemporaryDir Dir;
  std::vector<QString> Messages;
  SetDebugMessageHandler([&](const QString& T) { Messages.push_back(T); });
  QString Files[2];
  for (int i = 0; i < 2; ++i) {
    // Each writer saves one emitter, at x = 10 for the first file and x = 20 for the second.
    TQUELMAMainForm Writer;
    Writer.FormCreate(Dir.path(), {});
    Writer.Engine()->AddEmitter(nullptr, 256, 10.0f * (i + 1), 0);
    Files[i] = Dir.filePath(QStringLiteral("f%1.quelma").arg(i));
    ASSERT_TRUE(Writer.LoadSaveState(Files[i], true));
  }
  TQUELMAMainForm Form;
  // Mixes two state files, the tray switch, an unknown switch and a missing non-state file.
  // Neither of the last two may produce a message.
  Form.FormCreate(Dir.path(), {Files[0], "/tray", Files[1], "/other", "missing.txt"});
  EXPECT_TRUE(Form.StartInTray);
  ASSERT_EQ(Form.Engine()->FEmitters.Count, 1); // the second file's art replaced the first's
  EXPECT_EQ(Form.Engine()->Emitter(0)->X, 20);
  EXPECT_TRUE(Messages.empty());
  SetDebugMessageHandler(nullptr);
}

TEST(CommandLine, SplitsFilesAndTheTraySwitch) {
  const struct {
    QStringList Args;
    QStringList Files;
    bool Tray;
  } Cases[] = {
      {{}, {}, false},
      {{"/TRAY"}, {}, true},
      {{"/tray"}, {}, true},
      {{"/Tray", "a.quelma"}, {"a.quelma"}, true},
      {{"a.quelma", "b.quelma"}, {"a.quelma", "b.quelma"}, false},
      {{"/TRAYS", "/x", "c.txt"}, {"c.txt"}, false},
      // Absolute paths are files, not switches.
      {{"/home/me/a.quelma", "/TRAY", "/tmp/"}, {"/home/me/a.quelma", "/tmp/"}, true},
  };
  for (const auto& C : Cases) {
    const TCommandLine R = ParseCommandLine(C.Args);
    EXPECT_EQ(R.Files, C.Files) << C.Args.join(' ').toStdString();
    EXPECT_EQ(R.StartInTray, C.Tray) << C.Args.join(' ').toStdString();
  }
}

TEST(FloatingPoint, ExceptionsMaskedRoundToEvenFlushToZero) {
  SetFloatingPointMode();
#if defined(__x86_64__) || defined(__i386__)
  EXPECT_EQ(_mm_getcsr() & ~0x3Fu, SseControlWord & ~0x3Fu); // low bits are sticky flags
#endif
  // volatile stops the compiler from folding the division. With exceptions masked, 1/0 gives
  // infinity instead of trapping.
  volatile float Zero = 0.0f;
  EXPECT_TRUE(std::isinf(1.0f / Zero));
  // nearbyint follows the current rounding mode. 2.5 → 2 and 3.5 → 4 both land on the even
  // neighbour.
  EXPECT_EQ(std::nearbyint(2.5), 2.0);
  EXPECT_EQ(std::nearbyint(3.5), 4.0);
}

} // namespace
