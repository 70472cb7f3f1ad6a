// Preferences in a temporary settings folder: first-start defaults, round
// trips, the "only 1 sets a box" rule, hot key 0, and stores that cannot be
// used.
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

#include "app/shell/HotKeys.h"
#include "app/shell/Preferences.h"
#include "tests/app/SettingsTestSupport.h"

using namespace quelma;

namespace {

// Every test of this program keeps its preferences in a folder of its own:
// a settings window created by any test reads and writes them at its start
// and end, and must never touch the user's real ones.
// Each test starts with no preferences at all.
class TPrefsSandbox : public ::testing::EmptyTestEventListener {
public:
  // Run at the start of every test, so each one begins with an empty store.
  void OnTestStart(const ::testing::TestInfo&) override { Use(); }
  static void Use() {
    // The pointer is static, so replacing it deletes the previous folder. The last folder lives
    // until the program exits.
    static std::unique_ptr<QTemporaryDir> Folder;
    Folder = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Folder->path());
  }
};
// It is registered during static initialisation, before any test runs. gtest takes ownership of
// appended listeners.
[[maybe_unused]] const bool PrefsSandboxInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TPrefsSandbox);
  return true;
}();

// The settings window's preferences with their start-up defaults.
struct TTargets {
  // The enum values are indices into HotKeys and Boxes. They must stay in the order the
  // constructor fills those lists.
  enum THotKey { Drawing, Display, Editor };
  enum TBox { WOEVisibleBox, WFrontBox, WSolidBox, AddBox };
  TTargets() {
    Window.setObjectName(QStringLiteral("QUELMAMainForm"));
    // The size and position are set by hand, and the window is never shown. The first-start test
    // checks that loading leaves them alone.
    Window.resize(300, 200);
    Window.move(24, 700);
    Prefs.Window = &Window;
    Prefs.HotKeys = {DefaultDrawingHotKey, DefaultDisplayHotKey, DefaultEditorHotKey};
    Prefs.Boxes = {{QStringLiteral("WOEVisibleBox"), false},
                   {QStringLiteral("WFrontBox"), true},
                   {QStringLiteral("WSolidBox"), false},
                   {QStringLiteral("AddBox"), false}};
  }
  int& HotKey(THotKey Which) { return Prefs.HotKeys[Which]; }
  bool& Box(TBox Which) { return Prefs.Boxes[Which].Checked; }
  QWidget Window;
  TPrefs Prefs;
};

// Each test gets its own store folder. TearDown moves the store to a fresh sandbox before Folder
// is deleted, so no later code writes into a removed directory.
class PrefsTest : public SettingsAppTest {
protected:
  void SetUp() override {
    SettingsTestApp();
    ASSERT_TRUE(Folder.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Folder.path());
  }
  void TearDown() override { TPrefsSandbox::Use(); }
  QString StoreFile() const { return Folder.filePath(QStringLiteral("QUELMA.conf")); }
  void WriteStore(const QByteArray& Text) {
    QFile F(StoreFile());
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Text);
  }
  QByteArray ReadStore() {
    QFile F(StoreFile());
    // Empty when the store cannot be opened, for example when it was never written.
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
  }

  QTemporaryDir Folder;
};

// With no store, every default survives, the window stays hidden and in place, and loading creates
// no file.
TEST_F(PrefsTest, FirstStartKeepsTheDefaultsAndWritesNothing) {
  TTargets T;
  LoadSavePrefs(T.Prefs, false);
  EXPECT_EQ(T.HotKey(TTargets::Drawing), 16503);
  EXPECT_EQ(T.HotKey(TTargets::Display), 16502);
  EXPECT_EQ(T.HotKey(TTargets::Editor), 16501);
  EXPECT_TRUE(T.Box(TTargets::WFrontBox));
  EXPECT_FALSE(T.Box(TTargets::WOEVisibleBox));
  EXPECT_FALSE(T.Box(TTargets::WSolidBox));
  EXPECT_FALSE(T.Box(TTargets::AddBox));
  EXPECT_EQ(T.Window.pos(), QPoint(24, 700));
  EXPECT_FALSE(T.Window.isVisible());
  EXPECT_FALSE(QFile::exists(StoreFile()));
}

TEST_F(PrefsTest, ValuesSurviveARestartAsDecimalStrings) {
  {
    TTargets T;
    T.Window.move(100, 50);
    T.HotKey(TTargets::Drawing) = scCtrl | scShift | 'D';
    T.HotKey(TTargets::Display) = 0;
    T.HotKey(TTargets::Editor) = 0x74; // F5 without modifiers
    T.Box(TTargets::WSolidBox) = true;
    T.Box(TTargets::WFrontBox) = false;
    LoadSavePrefs(T.Prefs, true);
  }
  QSettings Raw(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QUELMA"));
  const QStringList Keys = Raw.allKeys();
  // Every value is stored as a string, never as a typed number.
  for (const QString& K : Keys)
    EXPECT_EQ(Raw.value(K).typeId(), QMetaType::QString) << K.toStdString();
  EXPECT_EQ(Raw.value(QStringLiteral("QUELMAMainForm/Left")).toString(), QStringLiteral("100"));
  EXPECT_EQ(Raw.value(QStringLiteral("QUELMAMainForm/Top")).toString(), QStringLiteral("50"));
  EXPECT_EQ(Raw.value(QStringLiteral("QUELMAMainForm/State")).toString(), QStringLiteral("0"));
  EXPECT_FALSE(Raw.contains(QStringLiteral("QUELMAMainForm/Width")));
  EXPECT_FALSE(Raw.contains(QStringLiteral("QUELMAMainForm/Height")));
  // Ctrl+Shift+D is stored as the decimal text of 0x6044, that is "24644".
  EXPECT_EQ(Raw.value(QStringLiteral("DrawingHotKey")).toString(), QString::number(0x6044));
  EXPECT_EQ(Raw.value(QStringLiteral("DisplayHotKey")).toString(), QStringLiteral("0"));
  EXPECT_EQ(Raw.value(QStringLiteral("WSolidBox")).toString(), QStringLiteral("1"));
  EXPECT_EQ(Raw.value(QStringLiteral("WFrontBox")).toString(), QStringLiteral("0"));

  TTargets Next;
  LoadSavePrefs(Next.Prefs, false);
  EXPECT_EQ(Next.Window.pos(), QPoint(100, 50));
  // The loaded position is applied as an explicit move, so the window is marked as moved.
  EXPECT_TRUE(Next.Window.testAttribute(Qt::WA_Moved));
  EXPECT_EQ(Next.HotKey(TTargets::Drawing), 0x6044);
  EXPECT_EQ(Next.HotKey(TTargets::Display), 0); // unset after the start
  EXPECT_EQ(Next.HotKey(TTargets::Editor), 0x74);
  EXPECT_TRUE(Next.Box(TTargets::WSolidBox));
  EXPECT_FALSE(Next.Box(TTargets::WFrontBox));
}

TEST_F(PrefsTest, OnlyOneSetsABox) {
  struct TCase {
    const char* Stored; // nullptr: missing
    bool Start, Expected;
  };
  // Only "1" sets the box. Other numbers clear it. Text that is no number, or a missing key,
  // leaves the starting value alone.
  const TCase Cases[] = {{"1", false, true},    {"2", true, false},     {"0", true, false},
                         {"-1", true, false},   {"abc", true, true},    {"abc", false, false},
                         {nullptr, true, true}, {nullptr, false, false}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Stored ? C.Stored : "(missing)");
    // A folder per case: the settings layer caches files that look unchanged.
    QTemporaryDir CaseFolder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, CaseFolder.path());
    if (C.Stored) {
      QFile F(CaseFolder.filePath(QStringLiteral("QUELMA.conf")));
      ASSERT_TRUE(F.open(QIODevice::WriteOnly));
      F.write(QByteArray("[General]\nWFrontBox=") + C.Stored + "\n");
    }
    TTargets T;
    T.Box(TTargets::WFrontBox) = C.Start;
    LoadSavePrefs(T.Prefs, false);
    EXPECT_EQ(T.Box(TTargets::WFrontBox), C.Expected);
  }
}

// The stored size is applied on load. Saving does not overwrite it, because only State, Left and
// Top are written.
TEST_F(PrefsTest, StoredSizeAndStateApplyButAreNotWrittenBack) {
  WriteStore("[QUELMAMainForm]\nLeft=10\nTop=20\nWidth=400\nHeight=250\nState=0\n");
  TTargets T;
  LoadSavePrefs(T.Prefs, false);
  EXPECT_EQ(T.Window.geometry(), QRect(10, 20, 400, 250));
  LoadSavePrefs(T.Prefs, true);
  QSettings Raw(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QUELMA"));
  // What came from outside stays; the program writes only State, Left, Top.
  EXPECT_EQ(Raw.value(QStringLiteral("QUELMAMainForm/Width")).toString(), QStringLiteral("400"));
}

TEST_F(PrefsTest, AMinimisedWindowIsNeitherStoredNorRestoredMinimised) {
  // The settings window has no taskbar entry to come back from.
  WriteStore("[QUELMAMainForm]\nLeft=10\nTop=20\nState=1\n");
  TTargets T;
  LoadSavePrefs(T.Prefs, false);
  EXPECT_FALSE(T.Window.windowState() & Qt::WindowMinimized);
  T.Window.setWindowState(Qt::WindowMinimized);
  LoadSavePrefs(T.Prefs, true);
  QSettings Raw(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QUELMA"));
  EXPECT_EQ(Raw.value(QStringLiteral("QUELMAMainForm/State")).toString(), QStringLiteral("0"));
}

TEST_F(PrefsTest, TextThatIsNoNumberGivesTheDefault) {
  // "F8" and "left" are no numbers and keep their defaults. 70000 does not fit 16 bits. The quoted
  // " 117 " is read as 117 despite its spaces. Top is valid on its own and is applied.
  WriteStore("[General]\nDrawingHotKey=F8\nDisplayHotKey=70000\nEditorHotKey=\" 117 \"\n"
             "[QUELMAMainForm]\nLeft=left\nTop=33\n");
  TTargets T;
  LoadSavePrefs(T.Prefs, false);
  EXPECT_EQ(T.HotKey(TTargets::Drawing), 16503);
  EXPECT_EQ(T.HotKey(TTargets::Display), 16502); // not a 16-bit shortcut
  EXPECT_EQ(T.HotKey(TTargets::Editor), 117);
  EXPECT_EQ(T.Window.pos(), QPoint(24, 33));
}

TEST_F(PrefsTest, AValueOfAnotherTypeEndsTheReadingSilently) {
  // A list is not a string value: the placement stops there, and nothing
  // after it (hot keys, boxes) is read.
  WriteStore("[General]\nDrawingHotKey=5\nWSolidBox=1\n[QUELMAMainForm]\nLeft=1, 2\n");
  TTargets T;
  LoadSavePrefs(T.Prefs, false);
  EXPECT_EQ(T.HotKey(TTargets::Drawing), 16503);
  EXPECT_FALSE(T.Box(TTargets::WSolidBox));
}

TEST_F(PrefsTest, AnUnreadableStoreGivesDefaultsAndIsKeptUntilExit) {
  const QByteArray Garbage("[General\n\x01\x02=\"unterminated\n[[[");
  WriteStore(Garbage);
  {
    // The test depends on Qt flagging this text as an error. When the probe reads it cleanly, the
    // test is skipped.
    std::unique_ptr<QSettings> Probe = OpenPrefs();
    if (Probe->status() == QSettings::NoError)
      GTEST_SKIP() << "this Qt reads the text without complaint";
  }
  TTargets T;
  LoadSavePrefs(T.Prefs, false);
  EXPECT_EQ(T.HotKey(TTargets::Drawing), 16503);
  EXPECT_TRUE(T.Box(TTargets::WFrontBox));
  // Loading writes nothing, so the unreadable store stays byte for byte as it was.
  EXPECT_EQ(ReadStore(), Garbage);
}

} // namespace
