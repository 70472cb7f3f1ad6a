// "Start with the desktop": the autostart entry written, read and removed
// under $XDG_CONFIG_HOME, how its Exec key names the program, and the System
// tab's box that drives it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/settings/MainForm.h"
#include "app/shell/Autostart.h"
#include "tests/ScopedEnv.h"
#include "tests/app/SettingsTestSupport.h"

using namespace quelma;

namespace {

// Paths go into the environment in the local 8-bit file-name encoding, so the program decodes the
// variable back to the same path the test compares against.
std::string Local(const QString& Path) {
  return QFile::encodeName(Path).toStdString();
}

// A file that cannot be opened reads as an empty string, so a missing entry fails the content
// checks rather than stopping the test.
QString ReadText(const QString& Path) {
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? QString::fromUtf8(F.readAll()) : QString();
}

// Parent folders are made first. The result is true only when the file opens and every UTF-8 byte
// is written; a short write counts as failure.
bool WriteText(const QString& Path, const QString& Text) {
  QDir().mkpath(QFileInfo(Path).path());
  QFile F(Path);
  return F.open(QIODevice::WriteOnly) && F.write(Text.toUtf8()) == Text.toUtf8().size();
}

// Members initialise in declaration order, so Root must come first: Config and Entry take paths
// inside the temporary folder. The config folder itself is not created here, so SetAutostart has
// to make config/autostart on its own.
class Autostart : public SettingsAppTest {
protected:
  QTemporaryDir Root;
  const TScopedEnv Config{"XDG_CONFIG_HOME", Local(Root.filePath("config"))};
  const QString Entry = Root.filePath("config/autostart/org.quelma.Quelma.desktop");
  const QString Program = QStringLiteral("/opt/quelma/bin/quelma");
};

TEST_F(Autostart, TheEntryIsWrittenReadAndRemoved) {
  // The entry path follows XDG_CONFIG_HOME plus autostart/org.quelma.Quelma.desktop. Nothing has
  // been written yet, so it is not enabled.
  ASSERT_EQ(AutostartFile(), Entry);
  EXPECT_FALSE(AutostartEnabled());
  ASSERT_TRUE(SetAutostart(true, Program));
  EXPECT_TRUE(AutostartEnabled());
  // The expected keys are looked up as whole lines in any order; only the group header is pinned
  // to the first line.
  const QStringList Lines = ReadText(Entry).split(QLatin1Char('\n'));
  EXPECT_EQ(Lines.front(), "[Desktop Entry]");
  for (const char* Line : {"Type=Application", "Exec=/opt/quelma/bin/quelma /TRAY",
                           "X-GNOME-Autostart-enabled=true", "Icon=org.quelma.Quelma"})
    EXPECT_TRUE(Lines.contains(QString::fromLatin1(Line))) << Line;
  // Writing again replaces the entry rather than adding to it.
  ASSERT_TRUE(SetAutostart(true, Program));
  // A second enable that appended instead of replacing would leave two Exec lines here.
  EXPECT_EQ(ReadText(Entry).count(QStringLiteral("Exec=")), 1);
  ASSERT_TRUE(SetAutostart(false, Program));
  EXPECT_FALSE(QFileInfo::exists(Entry));
  EXPECT_FALSE(AutostartEnabled());
  // Disabling when the file is already gone still reports success.
  EXPECT_TRUE(SetAutostart(false, Program)) << "removing a missing entry is no failure";
}

// Only keys in the [Desktop Entry] group count, and blanks around '=' are allowed. Either
// Hidden=true or X-GNOME-Autostart-enabled=false turns the entry off. No Exec line is needed for
// an entry to count as enabled, and Hidden=true under another group leaves it on.
TEST_F(Autostart, AnEntryThatTurnsItselfOffIsNotEnabled) {
  const struct {
    const char* Text;
    bool Enabled;
  } Cases[] = {
      {"[Desktop Entry]\nExec=quelma /TRAY\n", true},
      {"[Desktop Entry]\nExec=quelma /TRAY\nHidden=true\n", false},
      {"[Desktop Entry]\nHidden = true\n", false},
      {"[Desktop Entry]\nHidden=false\n", true},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Desktop Entry]\nExec=quelma\n[Desktop Action x]\nHidden=true\n", true},
  };
  for (const auto& C : Cases) {
    // Each case overwrites the same entry file, so no case depends on an earlier one.
    ASSERT_TRUE(WriteText(Entry, QString::fromLatin1(C.Text)));
    EXPECT_EQ(AutostartEnabled(), C.Enabled) << C.Text;
  }
}

TEST_F(Autostart, TheConfigFolderFollowsTheBaseDirectoryRules) {
  const TScopedEnv Home("HOME", Local(Root.filePath("home")));
  const QString Default = Root.filePath("home/.config/autostart/org.quelma.Quelma.desktop");
  // An unset, empty or relative XDG_CONFIG_HOME is unusable, and each one falls back to
  // $HOME/.config.
  for (const char* Value : {static_cast<const char*>(nullptr), "", "relative/config"}) {
    const TScopedEnv Unusable("XDG_CONFIG_HOME", Value);
    EXPECT_EQ(AutostartFile(), Default) << (Value ? Value : "unset");
  }
  // With a relative HOME and no XDG_CONFIG_HOME there is no place for the entry. The path is empty
  // and enabling fails, but disabling succeeds because there is nothing to remove.
  const TScopedEnv NoHome("HOME", "relative"), Unset("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(AutostartFile(), "");
  EXPECT_FALSE(SetAutostart(true, Program));
  EXPECT_TRUE(SetAutostart(false, Program));
}

TEST_F(Autostart, ExecNamesAnInstalledProgramByNameAndOthersByQuotedPath) {
  // An installation: the program is the one PATH finds.
  const QString Bin = Root.filePath("bin");
  ASSERT_TRUE(WriteText(Bin + "/quelma", "#!/bin/sh\n"));
  // Owner execute permission is set, and PATH holds only Bin, so the lookup finds this file and
  // Exec may name the program without its folder.
  QFile::setPermissions(Bin + "/quelma", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const TScopedEnv Path("PATH", Local(Bin));
  EXPECT_EQ(AutostartCommand(Bin + "/quelma"), "quelma");
  // Expected Exec quoting, traced: a plain path stays bare, and a space makes it quoted. '$' is
  // quoted, with two backslashes before it in the entry text. A backslash inside quotes becomes
  // four. '%' is doubled to "%%" without quoting.
  const struct {
    const char* Program;
    const char* Exec;
  } Cases[] = {
      {"/home/u/build/app/quelma", "/home/u/build/app/quelma"},
      {"/home/u/my build/app/quelma", "\"/home/u/my build/app/quelma\""},
      {"/home/u/$x/quelma", "\"/home/u/\\\\$x/quelma\""},
      {"/home/u/a\\b/quelma", "\"/home/u/a\\\\\\\\b/quelma\""},
      {"/home/u/100%/quelma", "/home/u/100%%/quelma"},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(AutostartCommand(QString::fromLatin1(C.Program)), QString::fromLatin1(C.Exec))
        << C.Program;
}

// The box shows the entry as the tab is made, and clearing and checking it
// again removes and rewrites the entry; one that cannot be written leaves the
// box clear.
TEST_F(Autostart, TheSystemTabBoxShowsAndSetsTheEntry) {
  {
    // No entry exists yet, so the new form shows the box clear. Checking it writes the entry
    // through the box's handler.
    TQUELMAMainForm Form;
    EXPECT_EQ(Form.AutostartBox->text(), "Start with the desktop");
    EXPECT_EQ(Form.AutostartBox->objectName(), "AutostartBox");
    EXPECT_FALSE(Form.AutostartBox->isChecked());
    Form.AutostartBox->setChecked(true);
    EXPECT_TRUE(AutostartEnabled());
    EXPECT_TRUE(ReadText(Entry).contains(QStringLiteral(" /TRAY\n")));
  }
  {
    // A new form reads the entry as it is built. Clearing the box deletes the file, and checking
    // it again writes a fresh entry.
    TQUELMAMainForm Form;
    EXPECT_TRUE(Form.AutostartBox->isChecked());
    Form.AutostartBox->setChecked(false);
    EXPECT_FALSE(QFileInfo::exists(Entry));
    Form.AutostartBox->setChecked(true);
    EXPECT_TRUE(AutostartEnabled());
  }
  // The file exists but says Hidden=true, so a form built afterwards must still show the box
  // clear.
  ASSERT_TRUE(WriteText(Entry, "[Desktop Entry]\nExec=quelma /TRAY\nHidden=true\n"));
  {
    TQUELMAMainForm Form;
    EXPECT_FALSE(Form.AutostartBox->isChecked());
  }
  // A file where the autostart folder should be: the entry cannot be written.
  ASSERT_TRUE(QFile::remove(Entry));
  ASSERT_TRUE(QDir(Root.filePath("config/autostart")).removeRecursively());
  // A plain file now sits where the autostart folder belongs, so the entry cannot be written.
  // After the failed write the box unchecks itself.
  ASSERT_TRUE(WriteText(Root.filePath("config/autostart"), "in the way"));
  {
    TQUELMAMainForm Form;
    Form.AutostartBox->setChecked(true);
    EXPECT_FALSE(Form.AutostartBox->isChecked());
  }
}

} // namespace
