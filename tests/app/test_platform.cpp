// The platform chosen before the application starts.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/shell/StartupPlatform.h"

using namespace quelma;

namespace {

// Turns a map into the getter ChoosePlatform takes. A name not in the map reads as an empty
// QByteArray, as an unset variable would.
TPlatformChoice Choose(const std::map<std::string, QByteArray>& Vars) {
  return ChoosePlatform([&](const char* Name) {
    const auto It = Vars.find(Name);
    return It == Vars.end() ? QByteArray() : It->second;
  });
}

TEST(Platform, X11IsLeftAlone) {
  const TPlatformChoice C = Choose({{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}});
  // An empty Platform leaves Qt's own choice in place.
  EXPECT_TRUE(C.Platform.isEmpty());
  EXPECT_TRUE(C.Note.isEmpty());
  EXPECT_FALSE(C.Fatal);
}

TEST(Platform, X11WithoutADisplayCannotRun) {
  // Without DISPLAY, both an empty environment and an explicit xcb choice are fatal.
  for (const auto& Vars : {std::map<std::string, QByteArray>{},
                           std::map<std::string, QByteArray>{{"QT_QPA_PLATFORM", "xcb"}}}) {
    const TPlatformChoice C = Choose(Vars);
    EXPECT_TRUE(C.Fatal);
    EXPECT_TRUE(C.Note.startsWith("no display")) << C.Note.toStdString();
  }
  // A platform chosen on purpose needs none.
  EXPECT_FALSE(Choose({{"QT_QPA_PLATFORM", "offscreen"}}).Fatal);
}

TEST(Platform, WaylandRunsThroughXWaylandAndSaysSo) {
  // Each map marks a Wayland session a different way. With DISPLAY set, xcb is chosen even when
  // QT_QPA_PLATFORM lists wayland first.
  for (const auto& Vars :
       {std::map<std::string, QByteArray>{{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}},
        std::map<std::string, QByteArray>{{"DISPLAY", ":1"}, {"XDG_SESSION_TYPE", "wayland"}},
        std::map<std::string, QByteArray>{{"DISPLAY", ":1"},
                                          {"WAYLAND_DISPLAY", "wayland-0"},
                                          {"QT_QPA_PLATFORM", "wayland;xcb"}}}) {
    const TPlatformChoice C = Choose(Vars);
    EXPECT_EQ(C.Platform, "xcb");
    EXPECT_TRUE(C.Note.contains("XWayland"));
    EXPECT_FALSE(C.Fatal);
  }
}

TEST(Platform, WaylandWithoutAnXServerCannotRun) {
  // Wayland with no DISPLAY leaves no X server to fall back to.
  const TPlatformChoice C = Choose({{"WAYLAND_DISPLAY", "wayland-0"}});
  EXPECT_TRUE(C.Fatal);
  EXPECT_FALSE(C.Note.isEmpty());
}

TEST(Platform, AnExplicitNonWaylandPlatformIsKept) {
  // An explicit offscreen choice is kept even inside a Wayland session.
  const TPlatformChoice C =
      Choose({{"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "offscreen"}});
  EXPECT_TRUE(C.Platform.isEmpty());
  EXPECT_FALSE(C.Fatal);
}

TEST(Platform, WaylandSessionOnX11) {
  using TVars = std::map<std::string, QByteArray>;
  struct TCase {
    TVars Vars;
    const char* Platform;
    bool Expected;
  } const Cases[] = {
      {{{"WAYLAND_DISPLAY", "wayland-1"}}, "xcb", true},
      {{{"XDG_SESSION_TYPE", "wayland"}}, "xcb", true},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_SESSION_TYPE", "x11"}}, "xcb", true},
      {{{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, "xcb", false},
      {{{"DISPLAY", ":0"}}, "xcb", false},
      {{{"WAYLAND_DISPLAY", ""}, {"XDG_SESSION_TYPE", "tty"}}, "xcb", false},
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, "wayland", false}, // keys reach native windows
      {{{"XDG_SESSION_TYPE", "wayland"}}, "offscreen", false},
  };
  for (const TCase& C : Cases) {
    // Builds the trace from the platform and the variables so a failing case names itself.
    std::string Name = C.Platform;
    for (const auto& [K, V] : C.Vars)
      Name += " " + K + "=" + V.toStdString();
    SCOPED_TRACE(Name);
    EXPECT_EQ(WaylandSessionOnX11(
                  [&](const char* N) {
                    const auto It = C.Vars.find(N);
                    return It == C.Vars.end() ? QByteArray() : It->second;
                  },
                  QString::fromLatin1(C.Platform)),
              C.Expected);
  }
  // The note names the commands to bind instead.
  for (const char* Command : {"--toggle-drawing", "--toggle-visible", "--toggle-settings"})
    EXPECT_TRUE(WaylandHotKeysNote().contains(QLatin1String(Command))) << Command;
}

} // namespace
