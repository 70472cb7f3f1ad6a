/*
 * Decides, before the application object exists, whether and how the program can run.
 * ChoosePlatform reads the environment through a callable, so it can be fed any values.
 * PreparePlatform applies the choice to the process, checks that the X display answers, and keeps
 * the user's QT_SCALE_FACTOR before turning Qt's scaling off. UserScaleFactor and InterfaceScale
 * later read that kept scale, while ReportWaylandHotKeysOnce asks Qt's platform name and so needs
 * the application.
 */
#include "app/shell/StartupPlatform.h"

#include "display/DesktopWindowing.h"

#include <QGuiApplication>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>

namespace quelma {

bool IsWaylandSession(const TEnvironment& Env) {
  // Either sign alone is enough to count as Wayland.
  return !Env("WAYLAND_DISPLAY").isEmpty() || Env("XDG_SESSION_TYPE") == "wayland";
}

bool WaylandSessionOnX11(const TEnvironment& Env, const QString& Platform) {
  return Platform == QLatin1String("xcb") && IsWaylandSession(Env);
}

QString WaylandHotKeysNote() {
  return QStringLiteral(
      "On this Wayland session the global hot keys work only while an X11 window, such as "
      "QUELMA's settings window, has focus. Bind \"quelma --toggle-drawing\", "
      "\"quelma --toggle-visible\" or \"quelma --toggle-settings\" to keys in your desktop's "
      "settings instead.");
}

QString ReportWaylandHotKeysOnce() {
  if (!WaylandSessionOnX11([](const char* Name) { return qgetenv(Name); },
                           QGuiApplication::platformName()))
    return QString();
  // The static flag limits the printing to once per process, but every call on such a session
  // still returns the text.
  static bool Reported = false;
  if (!Reported) {
    Reported = true;
    std::fprintf(stderr, "quelma: %s\n", WaylandHotKeysNote().toLocal8Bit().constData());
    std::fflush(stderr);
  }
  return WaylandHotKeysNote();
}

TPlatformChoice ChoosePlatform(const TEnvironment& Env) {
  TPlatformChoice C;
  const QByteArray Requested = Env("QT_QPA_PLATFORM");
  const bool Wayland = IsWaylandSession(Env);
  const bool AsksWayland = Requested.startsWith("wayland");
  // With no Wayland in sight, only the default platform or "xcb" needs DISPLAY; any other
  // requested platform passes unchecked.
  if (!Wayland && !AsksWayland) {
    // X11, or a platform chosen on purpose; X11 needs a display to reach.
    if ((Requested.isEmpty() || Requested == "xcb") && Env("DISPLAY").isEmpty()) {
      C.Fatal = true;
      C.Note = QStringLiteral("no display: DISPLAY is not set. QUELMA shows its flame on an X11 "
                              "desktop; start it from a desktop session.");
    }
    return C;
  }
  // In a Wayland session, a requested platform other than wayland or xcb is left as the user chose
  // it.
  if (!Requested.isEmpty() && !AsksWayland && Requested != "xcb")
    return C;
  // XWayland is reached through DISPLAY, so without it there is nothing to run on.
  if (Env("DISPLAY").isEmpty()) {
    C.Fatal = true;
    C.Note = QStringLiteral(
        "this Wayland session has no X server (XWayland): QUELMA places its windows at exact "
        "desktop positions, which needs X11.");
    return C;
  }
  // This also replaces an explicit "wayland" request.
  C.Platform = "xcb";
  C.Note = QStringLiteral(
      "Wayland session: running through XWayland (Qt's xcb platform), so the flame can be "
      "placed on the desktop.");
  return C;
}

namespace {
double GUserScale = 1.0;
}

double UserScaleFactor() {
  return GUserScale;
}

double InterfaceScale(double LogicalDpi) {
  // 96 DPI counts as 1 and lower DPI never shrinks: 144 DPI with a user scale of 1.5 gives 2.25,
  // and 72 DPI gives just the user scale.
  const double Dpi = LogicalDpi > 0 ? LogicalDpi / 96.0 : 1.0;
  return GUserScale * std::max(1.0, Dpi);
}

bool PreparePlatform() {
  const TPlatformChoice C = ChoosePlatform([](const char* Name) { return qgetenv(Name); });
  if (!C.Note.isEmpty())
    std::fprintf(stderr, "quelma: %s\n", C.Note.toLocal8Bit().constData());
  if (C.Fatal)
    return false;
  if (!C.Platform.isEmpty())
    qputenv("QT_QPA_PLATFORM", C.Platform);
  // The value is read back after any change, so a platform the user set stays in force; only the
  // default or xcb is probed for a display.
  const QByteArray Platform = qgetenv("QT_QPA_PLATFORM");
  if (Platform.isEmpty() || Platform == "xcb") {
    // Qt would abort the process on a display it cannot open.
    const QByteArray Display = qgetenv("DISPLAY");
    if (!DisplayAnswers(Display)) {
      std::fprintf(stderr, "quelma: cannot open the display \"%s\": no X server answers there.\n",
                   Display.constData());
      return false;
    }
  }
  // Device pixels everywhere: no scaling of the flame or drawing windows.
  // The settings window scales itself instead (InterfaceScale).
  bool Number = false;
  const double Asked = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&Number);
  // Values outside (0, 8] or not numbers give 1: "2" is kept, while "0" or "10" become 1.
  GUserScale = Number && Asked > 0 && Asked <= 8 ? Asked : 1.0;
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  // The variables are removed so Qt scales nothing; the kept GUserScale scales the settings window
  // instead.
  qunsetenv("QT_SCALE_FACTOR");
  qunsetenv("QT_SCREEN_SCALE_FACTORS");
  return true;
}

} // namespace quelma
