// Where the desktop icons are: each desktop's position store read from
// fixture files in a temporary home, the fallback grid, and the order in
// which the stores are asked.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/desktopicons/GioMetadataIconSource.h"
#include "app/desktopicons/GridIconSource.h"
#include "app/desktopicons/IconPositionSource.h"
#include "app/desktopicons/PcmanfmIconSource.h"
#include "app/desktopicons/XfdesktopIconSource.h"
#include "tests/ScopedEnv.h"
#include "tests/support/TempFolder.h"

using namespace quelma;

namespace fs = std::filesystem;

namespace {

// Fixture files are found through the QUELMA_TEST_DATA path fixed at build time.
const fs::path Fixtures = fs::path(QUELMA_TEST_DATA) / "desktopicons";

// Parent folders are made first. Binary mode writes the text byte for byte, including CR and NUL
// bytes.
void Write(const fs::path& p, std::string_view text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Turns a braced list into a vector, so EXPECT_EQ can compare it with a Positions member.
std::vector<TIconPoint> Points(std::initializer_list<TIconPoint> l) {
  return l;
}

// A fresh home with a desktop folder, removed afterwards.
class DesktopIconsSourceTest : public ::testing::Test {
protected:
  // Each test gets a temporary home with an empty desktop folder. The second monitor starts at x
  // 1920, which is why positions on it below are offset by 1920.
  void SetUp() override {
    home = folder;
    place.Home = home;
    place.ConfigHome = home / ".config";
    place.DesktopDir = home / "Desktop";
    place.WorkArea = {0, 0, 1920, 1056};
    place.Monitors = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    fs::create_directories(place.DesktopDir);
  }
  void Desktop(std::initializer_list<const char*> names) {
    for (const char* n : names)
      Write(place.DesktopDir / n, "x");
  }

  // The folder is declared before home and place; SetUp takes its path for both.
  TTempFolder folder{"quelma-icons"};
  fs::path home;
  TDesktopPlace place;
};

// Precedence, traced: with no user-dirs.dirs the folder is home/Desktop. "$HOME/..." in that file
// expands to the test home, and an absolute value is taken as it is. A set XDG_DESKTOP_DIR
// variable overrides the file.
TEST_F(DesktopIconsSourceTest, DesktopFolderFromUserDirs) {
  TScopedEnv env("XDG_DESKTOP_DIR", nullptr);
  EXPECT_EQ(DesktopDirectory(home, place.ConfigHome), home / "Desktop"); // no user-dirs.dirs
  Write(place.ConfigHome / "user-dirs.dirs",
        "# written by "
        "xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_DESKTOP_DIR=\"$HOME/"
        "Schreibtisch\"\n");
  EXPECT_EQ(DesktopDirectory(home, place.ConfigHome), home / "Schreibtisch");
  Write(place.ConfigHome / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"/srv/desk\"\n");
  EXPECT_EQ(DesktopDirectory(home, place.ConfigHome), fs::path("/srv/desk"));
  TScopedEnv set("XDG_DESKTOP_DIR", "/elsewhere/Desk");
  EXPECT_EQ(DesktopDirectory(home, place.ConfigHome), fs::path("/elsewhere/Desk"));
}

TEST_F(DesktopIconsSourceTest, PlaceFromEnvironment) {
  TScopedEnv h("HOME", home.c_str()), c("XDG_CONFIG_HOME", nullptr), d("XDG_DESKTOP_DIR", nullptr),
      cur("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
  // The work area and the monitors passed in are copied into the place unchanged, and the config
  // home defaults to home/.config.
  const TDesktopPlace p = DesktopPlaceFromEnvironment({0, 27, 1920, 1053}, {{0, 0, 1920, 1080}});
  EXPECT_EQ(p.ConfigHome, home / ".config");
  EXPECT_EQ(p.DesktopDir, home / "Desktop");
  EXPECT_EQ(p.CurrentDesktop, "ubuntu:GNOME");
  EXPECT_EQ(p.WorkArea, (TScreenRect{0, 27, 1920, 1053}));
  // "ubuntu:GNOME" is a colon-separated list. "gnome" matches an element regardless of case, but
  // "GNOME-Flashback" does not, so only whole elements count.
  EXPECT_TRUE(DesktopNamed(p.CurrentDesktop, {"gnome"}));
  EXPECT_FALSE(DesktopNamed(p.CurrentDesktop, {"GNOME-Flashback", "XFCE"}));
}

// Dot files are left out. The expected order (Alpha, alpha, beta.desktop, zeta.txt) matches plain
// byte order. A missing folder gives an empty list.
TEST_F(DesktopIconsSourceTest, EntriesSortedWithoutHiddenOnes) {
  Desktop({"zeta.txt", "Alpha", ".hidden", "beta.desktop", "alpha"});
  EXPECT_EQ(DesktopEntries(place.DesktopDir),
            (std::vector<std::string>{"Alpha", "alpha", "beta.desktop", "zeta.txt"}));
  EXPECT_TRUE(DesktopEntries(home / "missing").empty());
}

TEST_F(DesktopIconsSourceTest, GridIsColumnMajorFromTheWorkAreaTopLeft) {
  Desktop({"a", "b", "c", "d"});
  // Positions traced: x = 100 + 8 + (80 - 32) / 2 = 132 and y = 24 + 8 + 4 = 36. The next row is
  // 72 lower, at 108. Two rows fill a column, so c and d start the next column, 80 to the right at
  // 212. An IconSize of 0 goes with the 32-pixel grid.
  place.WorkArea = {100, 24, 800, 160}; // room for two rows of 72 pixels
  const std::optional<TDesktopIcons> icons = TGridIconSource().Read(place);
  ASSERT_TRUE(icons);
  EXPECT_EQ(icons->IconSize, 0);
  // Cells 80 x 72 for 32-pixel icons, 8 pixels in from the edges, icon centred
  // in its cell 4 pixels below the cell top.
  EXPECT_EQ(icons->Positions, Points({{132, 36}, {132, 108}, {212, 36}, {212, 108}}));

  // With 48-pixel icons the cells are 96 wide and 88 high. Two rows would need 176 of the 160
  // pixels, so the second icon goes to the next column: 132 + 96 = 228.
  const std::optional<TDesktopIcons> big = TGridIconSource(48).Read(place);
  EXPECT_EQ(big->IconSize, 48);
  EXPECT_EQ(big->Positions.front(), (TIconPoint{132, 36})); // (96 - 48) / 2 in
  EXPECT_EQ(big->Positions[1], (TIconPoint{228, 36}));      // 88-pixel rows: one row only

  // With no desktop folder the grid still answers, with no positions. The result is dereferenced
  // without a check.
  fs::remove_all(place.DesktopDir);
  EXPECT_TRUE(TGridIconSource().Read(place)->Positions.empty());
}

TEST_F(DesktopIconsSourceTest, PcmanfmDesktopItemsOfTheNewestProfile) {
  Desktop({"Notes.txt", "My Folder", "back\\slash"});
  const fs::path lx = place.ConfigHome / "pcmanfm" / "LXDE-pi";
  // In the newest profile, desktop-items-0 holds the first monitor and desktop-items-1 the second,
  // shifted by 1920. gone.txt is not on the desktop, and bad has no number, so both are dropped.
  // The group "[back\\slash]" in the file names the entry back\slash.
  Write(lx / "desktop-items-0.conf",
        "[Notes.txt]\nx=10\ny=20\n\n[My Folder]\nx=100\ny=20\n\n[gone.txt]\nx=5\ny=5\n\n"
        "[back\\\\slash]\nx=7\ny=8\n\n[bad]\nx=abc\ny=1\n");
  Write(lx / "desktop-items-1.conf", "[Notes.txt]\nx=30\ny=40\n");
  Write(lx / "pcmanfm.conf", "[desktop]\nwallpaper_mode=color\n");
  // An older profile that is no longer used.
  const fs::path old = place.ConfigHome / "pcmanfm" / "default" / "desktop-items-0.conf";
  Write(old, "[Notes.txt]\nx=999\ny=999\n");
  // The default profile is made a day older, so LXDE-pi is read and the 999 positions never
  // appear.
  fs::last_write_time(old,
                      fs::last_write_time(lx / "desktop-items-0.conf") - std::chrono::hours(24));

  TPcmanfmIconSource source;
  std::optional<TDesktopIcons> icons = source.Read(place);
  ASSERT_TRUE(icons);
  EXPECT_EQ(icons->Positions, Points({{10, 20}, {100, 20}, {7, 8}, {1920 + 30, 40}}));
  EXPECT_EQ(icons->IconSize, 0);

  // Read runs again on the same source and now finds the big icon size in libfm.conf.
  Write(place.ConfigHome / "libfm" / "libfm.conf",
        "[config]\nsingle_click=0\n\n[ui]\nbig_icon_size=48\n");
  EXPECT_EQ(source.Read(place)->IconSize, 48);
  EXPECT_TRUE(source.Serves("LXDE"));
  EXPECT_TRUE(source.Serves("LXQt"));
  EXPECT_FALSE(source.Serves("XFCE"));
}

TEST_F(DesktopIconsSourceTest, PcmanfmQtPositions) {
  Desktop({"My File.txt", "b.txt"});
  const fs::path lxqt = place.ConfigHome / "pcmanfm-qt" / "lxqt";
  // Entry names in the Qt variant are percent-encoded: "%20" stands for the space. A negative
  // coordinate is kept, and c.txt is dropped because it is not on the desktop. The icon size comes
  // from settings.conf.
  Write(lxqt / "desktop-items-0.conf",
        "[My%20File.txt]\npos=@Point(12 34)\n\n[b.txt]\npos=@Point(-4 "
        "100)\n\n[c.txt]\npos=@Point(1 1)\n");
  Write(lxqt / "settings.conf", "[Desktop]\nBgColor=#2e3436\nDesktopIconSize=64\n");
  const std::optional<TDesktopIcons> icons = TPcmanfmIconSource().Read(place);
  ASSERT_TRUE(icons);
  EXPECT_EQ(icons->Positions, Points({{12, 34}, {-4, 100}}));
  EXPECT_EQ(icons->IconSize, 64);
}

// Each case gives no answer at all, rather than an empty one. In the damaged file, a.txt has a
// valid position before the broken group header, yet nothing is returned.
TEST_F(DesktopIconsSourceTest, PcmanfmWithoutStoredPositionsHasNoAnswer) {
  Desktop({"a.txt"});
  EXPECT_FALSE(TPcmanfmIconSource().Read(place)); // no configuration at all
  Write(place.ConfigHome / "pcmanfm" / "default" / "desktop-items-0.conf", "");
  EXPECT_FALSE(TPcmanfmIconSource().Read(place)); // nothing placed by hand
  Write(place.ConfigHome / "pcmanfm" / "default" / "desktop-items-0.conf",
        "[a.txt]\nx=1\ny=2\n[a.txt\n");
  EXPECT_FALSE(TPcmanfmIconSource().Read(place)); // damaged: not read at all
}

TEST_F(DesktopIconsSourceTest, XfdesktopYamlPerMonitor) {
  const fs::path dir = place.ConfigHome / "xfce4" / "desktop";
  fs::create_directories(dir);
  // The YAML file is taken over the rc file copied beside it.
  fs::copy_file(Fixtures / "icons.screen0.yaml", dir / "icons.screen0.yaml");
  fs::copy_file(Fixtures / "icons.screen0-1904x1040.rc",
                dir / "icons.screen0-1904x1040.rc"); // older, ignored
  TXfdesktopIconSource source;
  std::optional<TDesktopIcons> icons = source.Read(place);
  ASSERT_TRUE(icons);
  EXPECT_EQ(icons->IconSize, 0);
  // 32-pixel icons: 92-pixel cells 100 apart, 8 in from the monitor, the icon
  // centred 6 below the cell top. The negative row is dropped.
  EXPECT_EQ(icons->Positions, Points({{38, 14}, {138, 214}, {1920 + 38, 14}}));

  fs::create_directories(place.ConfigHome / "xfce4" / "xfconf" / "xfce-perchannel-xml");
  fs::copy_file(Fixtures / "xfce4-desktop.xml", place.ConfigHome / "xfce4" / "xfconf" /
                                                    "xfce-perchannel-xml" / "xfce4-desktop.xml");
  icons = source.Read(place);
  EXPECT_EQ(icons->IconSize, 48); // the desktop-icons one, not the backdrop's
  // With 48-pixel icons, 8 + 42 = 50 across, and the cells are 140 apart: (50 + 140, 14 + 280).
  // The row offset of 14 does not change.
  EXPECT_EQ(icons->Positions, Points({{50, 14}, {190, 294}, {1920 + 50, 14}}));
  EXPECT_TRUE(source.Serves("XFCE"));
}

TEST_F(DesktopIconsSourceTest, XfdesktopRcNamedAfterTheWorkArea) {
  const fs::path dir = place.ConfigHome / "xfce4" / "desktop";
  // The matching rc name is the work area less 16 on each side: 1920 x 1056 gives 1904 x 1040.
  // Positions are measured from the work area's top, y 24.
  place.WorkArea = {0, 24, 1920, 1056}; // files of older versions took 16 off
  Write(dir / "icons.screen0-1904x1040.rc", ReadTextFile(Fixtures / "icons.screen0-1904x1040.rc"));
  const fs::path other = dir / "icons.screen0-1280x1024.rc";
  Write(other, "[x]\nrow=5\ncol=5\n");
  // The other file is made newer, yet the file named after the work area is still chosen over it.
  fs::last_write_time(other, fs::last_write_time(dir / "icons.screen0-1904x1040.rc") +
                                 std::chrono::hours(1));
  const std::optional<TDesktopIcons> icons = TXfdesktopIconSource().Read(place);
  ASSERT_TRUE(icons);
  EXPECT_EQ(icons->Positions, Points({{38, 24 + 114}, {238, 24 + 14}}));

  // No file for this work area: the newest one.
  fs::remove(dir / "icons.screen0-1904x1040.rc");
  // Traced from row 5, col 5 with steps of 100: 38 + 500 = 538 across and 24 + 14 + 500 = 538
  // down.
  EXPECT_EQ(TXfdesktopIconSource().Read(place)->Positions, Points({{538, 24 + 514}}));
}

TEST_F(DesktopIconsSourceTest, XfdesktopParsersIgnoreWhatIsNotACell) {
  // A group without row and col, a row that is not a number, and an icon size of 0 all yield
  // nothing.
  EXPECT_TRUE(
      ParseXfdesktopRc("[xfdesktop-version-4.10.3+-rcfile_format]\n4.10.3+=true\n").empty());
  EXPECT_TRUE(ParseXfdesktopYaml("configs: []\n").empty());
  EXPECT_TRUE(
      ParseXfdesktopYaml("configs:\n- level: 0\n  icons:\n    \"a\":\n      row: x\n      col: 1\n")
          .empty());
  EXPECT_FALSE(XfconfDesktopIconSize("<channel name=\"xfce4-desktop\"/>"));
  EXPECT_FALSE(XfconfDesktopIconSize(
      "<property name=\"desktop-icons\"><property name=\"icon-size\" value=\"0\"/>"));
}

// Parsed cells as "row,col@x,y" ("@-": no monitor geometry), for tables.
std::string CellText(const std::vector<TXfdesktopCell>& Cells) {
  // Cells are joined with single spaces in parse order, so a table row also checks their order.
  std::string t;
  for (const TXfdesktopCell& c : Cells) {
    if (!t.empty())
      t += ' ';
    t += std::to_string(c.Row) + "," + std::to_string(c.Col) + "@";
    t += c.MonitorOrigin
             ? std::to_string(c.MonitorOrigin->X) + "," + std::to_string(c.MonitorOrigin->Y)
             : "-";
  }
  return t;
}

// Files as YAML allows them to be written, not only line by line the way
// xfdesktop does: the structure decides what is an icon and whose row it is.
TEST(XfdesktopYaml, FollowsTheStructureNotTheLines) {
  // In "numbers", only e survives. A row too big for the type, a quoted number, a negative row and
  // a missing col each drop their icon, while "+2" is read as 2. Monitors listed after the icons
  // still apply to them. Each config uses the first monitor that has a geometry, and only within
  // that config.
  const struct {
    const char* What;
    const char* Text;
    const char* Cells;
  } cases[] = {
      {"comment after a value",
       "configs:\n- level: 0\n  icons:\n    \"a\":\n      row: 1 # moved\n      col: 2\n", "1,2@-"},
      {"flow style", "configs: [{level: 0, icons: {\"a\": {row: 3, col: 4}}}]\n", "3,4@-"},
      {"quoted key with a colon and an escaped quote",
       "configs:\n- icons:\n    \"file:///D/a\\\": b.txt\":\n      row: 1\n      col: 1\n",
       "1,1@-"},
      {"explicit key, as an emitter writes a key over 128 characters",
       "configs:\n- icons:\n    ? \"file:///D/long%20name\"\n    : row: 1\n      col: 2\n",
       "1,2@-"},
      {"a nested mapping of an icon is no icon",
       "configs:\n- icons:\n    \"a\":\n      row: 1\n      col: 2\n      emblem:\n        row: "
       "9\n        col: 9\n",
       "1,2@-"},
      {"monitors after the icons",
       "configs:\n- level: 1\n  icons:\n    \"a\":\n      row: 0\n      col: 0\n    \"b\":\n      "
       "row: 1\n      col: 0\n"
       "  monitors:\n  - geometry:\n      x: 1920\n      y: 0\n",
       "0,0@1920,0 1,0@1920,0"},
      {"the first monitor with a geometry",
       "configs:\n- monitors: [{id: a}, {id: b, geometry: {x: 5, y: 6}}, {geometry: {x: 7, y: "
       "8}}]\n"
       "  icons: {a: {row: 0, col: 1}}\n",
       "0,1@5,6"},
      {"a geometry value that is no number counts as 0",
       "configs:\n- monitors: [{geometry: {x: left, y: 40}}]\n  icons: {a: {row: 0, col: 1}}\n",
       "0,1@0,40"},
      {"numbers: too big, quoted, negative, missing",
       "configs:\n- icons:\n    a: {row: 99999999999, col: 0}\n    b: {row: \"1\", col: 0}\n    c: "
       "{row: -1, col: 0}\n"
       "    d: {row: 1}\n    e: {row: +2, col: 0}\n",
       "2,0@-"},
      {"each config its own monitor",
       "configs:\n- monitors: [{geometry: {x: 0, y: 0}}]\n  icons: {a: {row: 0, col: 0}}\n- icons: "
       "{b: {row: 1, col: 1}}\n",
       "0,0@0,0 1,1@-"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CellText(ParseXfdesktopYaml(c.Text)), c.Cells) << c.What;
}

// A damaged or hostile file gives the cells read before the damage, quickly
// and without following aliases or nesting without end (libyaml slows down
// with every level of brackets).
TEST(XfdesktopYaml, MalformedAndHostileFiles) {
  const std::string fixture = ReadTextFile(Fixtures / "icons.screen0.yaml");
  const size_t cut = fixture.find("Photos\":\n      row: 0\n      co");
  ASSERT_NE(cut, std::string::npos);
  // Anchor a holds 10 scalars, and each later anchor lists 10 aliases of the one before. Expanded
  // in full, j would stand for 10^10 scalars; m refers to j, and only n is expected.
  std::string aliases = "a: &a [x, x, x, x, x, x, x, x, x, x]\n";
  for (char c = 'b'; c <= 'j'; ++c) {
    aliases += std::string(1, c) + ": &" + c + " [";
    for (int i = 0; i < 10; ++i)
      aliases += std::string(i ? ", *" : "*") + char(c - 1);
    aliases += "]\n";
  }
  aliases += "configs:\n- icons: {n: {row: 1, col: 1}, m: *j}\n";
  const struct {
    const char* What;
    std::string Text;
    const char* Cells;
  } cases[] = {
      {"cut off in the middle of an icon", fixture.substr(0, cut + 30), "0,0@0,0 2,1@0,0"},
      {"unterminated quote",
       "configs:\n- icons:\n    \"a\": {row: 1, col: 1}\n    \"b\n      row: 2\n", "1,1@-"},
      {"tab indentation", "configs:\n- icons:\n\t\"a\": {row: 1, col: 1}\n", ""},
      // Decoded ahead of parsing: such a file is no YAML at all.
      {"not UTF-8",
       "configs:\n- icons:\n    a: {row: 1, col: 1}\n    \"caf\xe9\": {row: 2, col: 2}\n", ""},
      {"NUL bytes", std::string("configs:\0\0- [\0", 14), ""},
      {"nested without end",
       "configs:\n- icons: {a: {row: 1, col: 1}}\n  junk: " + std::string(200000, '['), "1,1@-"},
      {"deep block nesting inside an icon",
       [] {
         // Block nesting 100 levels deep, each level indented 2 more spaces, under icon b. The
         // icon a read before it is kept.
         std::string t = "configs:\n- icons:\n    a: {row: 3, col: 3}\n    b:\n";
         for (int i = 0; i < 100; ++i)
           t += std::string(6 + 2 * i, ' ') + "k:\n";
         return t;
       }(),
       "3,3@-"},
      {"aliases are not followed", aliases, "1,1@-"},
      {"nothing", "", ""},
      {"a scalar document", "--- just text\n...\n", ""},
  };
  // The whole table is timed at once, with a bound of 5 seconds.
  const auto start = std::chrono::steady_clock::now();
  for (const auto& c : cases)
    EXPECT_EQ(CellText(ParseXfdesktopYaml(c.Text)), c.Cells) << c.What;
  // Milliseconds; with nesting unbounded the bracket line alone takes about a minute.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// The rc files are read by GLib, which takes a file whole or not at all: a
// damaged file gives no cells (the next store answers), never a crash.
TEST(XfdesktopRc, ReadWholeOrNotAtAll) {
  const struct {
    const char* What;
    std::string Text;
    const char* Cells;
  } cases[] = {
      {"blanks and CR line ends", "[a]\r\n row = 1 \r\ncol=\t2\r\n# note\r\n", "1,2@-"},
      {"a group named twice is one, the later value winning",
       "[a]\nrow=1\ncol=1\n[b]\nrow=2\ncol=2\n[a]\nrow=3\n", "3,1@- 2,2@-"},
      {"a name that is not UTF-8", "[caf\xe9]\nrow=1\ncol=2\n", "1,2@-"},
      {"NUL bytes end their line", std::string("[a]\nrow=1\0junk\ncol=2\n", 21), "1,2@-"},
      {"a ';' comment", "[a]\nrow=1\ncol=1\n; note\n", ""},
      {"a key before the first group", "row=0\ncol=0\n[a]\nrow=1\ncol=1\n", ""},
      {"a '[' in a group name", "[a]\nrow=1\ncol=1\n[b [2]]\nrow=2\ncol=2\n", ""},
      {"a line that is no entry", "[a]\nrow=1\ncol=1\njunk\n", ""},
      {"a byte-order mark", "\xef\xbb\xbf[a]\nrow=1\ncol=1\n", ""},
      {"nothing", "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CellText(ParseXfdesktopRc(c.Text)), c.Cells) << c.What;
}

TEST_F(DesktopIconsSourceTest, GioMetadataOfTheDesktopEntries) {
  Desktop({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"});
  // The lambda reads meta by reference, so clearing the map later changes what the source sees. It
  // also records every file asked about.
  std::map<std::pair<std::string, std::string>, std::string> meta = {
      {{"a.txt", "metadata::caja-icon-position"}, "64,32"},
      {{"b.txt", "metadata::desktop-icon-position"}, "1000, 500"},
      {{"c.txt", "metadata::caja-icon-position"}, "oops"},
      {{"c.txt", "metadata::nautilus-icon-position"}, "7,9"},
      {{"d.txt", "metadata::nemo-icon-position"}, ""},
  };
  std::vector<std::string> asked;
  TGioMetadataIconSource source(
      [&](const std::string& path, const char* attribute) -> std::optional<std::string> {
        const std::string name = fs::path(path).filename().string();
        EXPECT_EQ(fs::path(path).parent_path(), place.DesktopDir);
        asked.push_back(name);
        const auto it = meta.find({name, attribute});
        if (it == meta.end())
          return std::nullopt;
        return it->second;
      });
  const std::optional<TDesktopIcons> icons = source.Read(place);
  ASSERT_TRUE(icons);
  // c's first value does not parse, so the next attribute gives (7, 9). d's empty value yields no
  // point, and neither does e. Blanks after the comma are allowed.
  EXPECT_EQ(icons->Positions, Points({{64, 32}, {1000, 500}, {7, 9}}));
  EXPECT_EQ(icons->IconSize, 0);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "a.txt"),
            1); // first attribute found: no more asked
  // e has no value anywhere, so all 4 attributes are tried; a stops at its first.
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "e.txt"), 4);

  meta.clear();
  EXPECT_FALSE(source.Read(place));
  EXPECT_TRUE(source.Serves("MATE"));
  EXPECT_TRUE(source.Serves("X-Cinnamon"));
}

TEST(DesktopIconsGio, PositionTexts) {
  const struct {
    const char* Text;
    std::optional<TIconPoint> Point;
  } cases[] = {{"1,2", TIconPoint{1, 2}},
               {" -5 , 40 ", TIconPoint{-5, 40}},
               {"", std::nullopt},
               {"3", std::nullopt},
               {"1,2,3", std::nullopt},
               {"1.5,2", std::nullopt},
               {"99999999999,1", std::nullopt}};
  for (const auto& c : cases)
    EXPECT_EQ(ParseIconPositionText(c.Text), c.Point) << c.Text;
}

// The real GIO binding, on an attribute every file has.
TEST_F(DesktopIconsSourceTest, GioBindingReadsAStringAttribute) {
  Desktop({"Readme.txt"});
  const std::string path = (place.DesktopDir / "Readme.txt").string();
  const std::optional<std::string> name = GioFileAttribute(path, "standard::display-name");
  ASSERT_TRUE(name);
  EXPECT_EQ(*name, "Readme.txt");
  // The attribute exists but is not a string, so no value is returned. A missing file also gives
  // none.
  EXPECT_FALSE(GioFileAttribute(path, "standard::size")); // a number, not a string
  EXPECT_FALSE(GioFileAttribute(path, "metadata::caja-icon-position"));
  EXPECT_FALSE(GioFileAttribute((place.DesktopDir / "missing").string(), "standard::display-name"));
}

TEST_F(DesktopIconsSourceTest, StoresOfTheRunningDesktopAreAskedFirst) {
  Desktop({"Notes.txt", "two"});
  Write(place.ConfigHome / "pcmanfm" / "LXDE" / "desktop-items-0.conf", "[Notes.txt]\nx=1\ny=2\n");
  Write(place.ConfigHome / "xfce4" / "desktop" / "icons.screen0.yaml",
        ReadTextFile(Fixtures / "icons.screen0.yaml"));
  // List order matters only when no source serves the running desktop. The metadata source throws
  // on every lookup, to show that a failing store is skipped.
  TIconPositionSources sources;
  sources.push_back(std::make_unique<TPcmanfmIconSource>());
  sources.push_back(std::make_unique<TXfdesktopIconSource>());
  sources.push_back(std::make_unique<TGioMetadataIconSource>(
      [](const std::string&, const char*) -> std::optional<std::string> {
        throw std::runtime_error("no bus");
      }));
  sources.push_back(std::make_unique<TGridIconSource>());

  place.CurrentDesktop = "";
  // No desktop is named, so the first store in list order that has positions answers: the pcmanfm
  // file with (1, 2).
  EXPECT_EQ(ReadDesktopIcons(place, sources).Positions, Points({{1, 2}}));
  place.CurrentDesktop = "XFCE";
  EXPECT_EQ(ReadDesktopIcons(place, sources).Positions.size(), 3u);
  // Neither store: the failing metadata source is passed over, the grid answers.
  fs::remove_all(place.ConfigHome);
  place.CurrentDesktop = "MATE";
  // With the config removed, the grid places the two desktop entries from the work area's corner.
  // The first is at 0 + 8 + 24 = 32 across and 0 + 8 + 4 = 12 down, the second one row lower at
  // 84.
  EXPECT_EQ(ReadDesktopIcons(place, sources).Positions, Points({{32, 12}, {32, 84}}));
  EXPECT_EQ(DefaultIconPositionSources().size(), 4u);
}

} // namespace
