// The flame window on a real X11 display: exact placement, staying above other
// windows, the per-pixel alpha seen on screen, click-through and solid.
//
// Skipped on Qt's offscreen platform; tests/gui/display_x11.sh runs it under
// Xvfb with QT_QPA_PLATFORM=xcb, with and without a compositing manager and a
// window manager. QUELMA_EXPECT_COMPOSITOR (1 or 0) says whether one runs;
// QUELMA_SCREENSHOT names a PNG file to save the screen into for a look;
// QUELMA_WINDOW_MANAGER names the window manager running, if any.
#include "display/FlameWindow.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <cstdlib>
#include <string>

#include "display/GuiTickQueue.h"
#include "engine/FlameEngine.h"
#include "tests/display/DisplayTestSupport.h"
#include "timing/AnimationClock.h"
#include "timing/Timers.h"

using namespace quelma;

namespace {

// An opaque window of one colour that counts the clicks it receives.
class TBelowWindow : public QWidget {
public:
  explicit TBelowWindow(QColor Color) : FColor(Color) { setWindowTitle(QStringLiteral("below")); }
  int Clicks = 0;

protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), FColor); }
  void mousePressEvent(QMouseEvent*) override { ++Clicks; }

private:
  QColor FColor;
};

// Premultiplied gradient: alpha rises to the right, red downwards, blue
// upwards; the left sixth is fully transparent.
uint32_t Gradient(int X, int Y, int W, int H) {
  if (X < W / 6)
    return 0;
  const uint32_t A = uint32_t(X * 255 / (W - 1));
  const uint32_t R = A * uint32_t(Y) / uint32_t(H - 1);
  const uint32_t B = A * uint32_t(H - 1 - Y) / uint32_t(H - 1);
  const uint32_t G = A / 2;
  return (A << 24) | (R << 16) | (G << 8) | B;
}

QImage GrabScreen() {
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
      QImage::Format_RGB32);
}

bool Click(int X, int Y) {
  const std::string Cmd =
      "xdotool mousemove " + std::to_string(X) + " " + std::to_string(Y) + " click 1";
  return std::system(Cmd.c_str()) == 0;
}

class X11FlameWindow : public ::testing::Test {
protected:
  void SetUp() override {
    TestApp();
    if (!RunningOnX11())
      GTEST_SKIP() << "needs an X11 display (QT_QPA_PLATFORM=xcb)";
    const QRect S = QGuiApplication::primaryScreen()->geometry();
    Desktop = TRect{S.left(), S.top(), S.right() + 1, S.bottom() + 1};
  }
  // The screen, where the flame window keeps itself.
  TRect Desktop;
};

TEST_F(X11FlameWindow, KnowsWhetherPerPixelAlphaCanBeSeen) {
  const QByteArray Expect = qgetenv("QUELMA_EXPECT_COMPOSITOR");
  if (Expect.isEmpty())
    GTEST_SKIP() << "QUELMA_EXPECT_COMPOSITOR not given";
  if (Expect == "1") {
    EXPECT_EQ(AlphaCompositing(), TAlphaCompositing::Active);
    EXPECT_TRUE(ReportPerPixelAlphaOnce().isEmpty());
  } else {
    EXPECT_EQ(AlphaCompositing(), TAlphaCompositing::Missing);
    const QString Text = ReportPerPixelAlphaOnce();
    EXPECT_TRUE(Text.contains(QStringLiteral("compositing manager")));
    EXPECT_EQ(ReportPerPixelAlphaOnce(), Text); // the text stays; stderr hears it once
  }
}

TEST_F(X11FlameWindow, SitsExactlyAboveOtherWindowsAndBlendsOverThem) {
  constexpr int L = 150, T = 120, W = 240, H = 120;
  const QColor Gray(96, 96, 96);
  TBelowWindow Below(Gray);
  Below.setGeometry(100, 80, 420, 260);
  ShowExposed(Below);

  TPartWindow Flame;
  Flame.FDesktopRect = Desktop;
  Flame.SetSizeLimits(TRect{W, H, W, H});
  Flame.SetLayeredBounds(TRect{L, T, L + W, T + H}, false);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      *Flame.Surface().PixelAddress(X, Y) = Gradient(X, Y, W, H);
  Flame.show();
  Flame.Present();
  PumpUntil([&] {
    const TNativeWindowState N = NativeWindowState(&Flame);
    return N.Known && N.Mapped && N.OnTop && N.Geometry == QRect(L, T, W, H);
  });

  TNativeWindowState S = NativeWindowState(&Flame);
  ASSERT_TRUE(S.Known);
  EXPECT_EQ(S.Geometry, QRect(L, T, W, H));
  EXPECT_TRUE(S.Unmanaged);
  EXPECT_TRUE(S.Mapped);
  EXPECT_TRUE(S.OnTop);
  EXPECT_NE(QGuiApplication::focusWindow(), Flame.windowHandle());

  // Another window raised over it: the flame comes back on top by itself.
  Below.raise();
  Below.activateWindow();
  Pump(300); // the raise reaches the server first
  PumpUntil([&] { return NativeWindowState(&Flame).OnTop; });
  S = NativeWindowState(&Flame);
  EXPECT_TRUE(S.OnTop);
  EXPECT_EQ(S.Geometry, QRect(L, T, W, H));

  // What is on the screen, once it shows the flame.
  const bool Composited = AlphaCompositing() == TAlphaCompositing::Active;
  QImage Screen;
  int Wrong = 0;
  PumpUntil([&] {
    Screen = GrabScreen();
    Wrong = 0;
    for (int Y = 2; Y < H; Y += 7)
      for (int X = 2; X < W; X += 7) {
        const uint32_t P = Gradient(X, Y, W, H);
        const int A = int(P >> 24);
        const QRgb Got = Screen.pixel(L + X, T + Y);
        const int Src[3] = {int((P >> 16) & 0xFF), int((P >> 8) & 0xFF), int(P & 0xFF)};
        const int Dst[3] = {Gray.red(), Gray.green(), Gray.blue()};
        const int Have[3] = {qRed(Got), qGreen(Got), qBlue(Got)};
        for (int C = 0; C < 3; ++C) {
          // A compositor blends the premultiplied colour over what lies below;
          // plain X11 shows the colour bytes as they are.
          const int Want = Composited ? Src[C] + (Dst[C] * (255 - A) + 127) / 255 : Src[C];
          Wrong += std::abs(Have[C] - Want) > 3;
        }
      }
    return Wrong == 0;
  });
  EXPECT_EQ(Wrong, 0) << (Composited ? "composited" : "no compositor");
  // Just outside the flame: the window below, untouched.
  EXPECT_EQ(QColor(Screen.pixel(L - 3, T + 10)), Gray);
  EXPECT_EQ(QColor(Screen.pixel(L + W + 2, T + H + 2)), Gray);

  const QByteArray Shot = qgetenv("QUELMA_SCREENSHOT");
  if (!Shot.isEmpty()) {
    const std::string Cmd = "import -window root '" + Shot.toStdString() + "'";
    EXPECT_EQ(std::system(Cmd.c_str()), 0) << Cmd;
  }

  // Click-through: the window below gets the click...
  ASSERT_TRUE(Click(L + W - 20, T + H / 2));
  PumpUntil([&] { return Below.Clicks == 1; });
  EXPECT_EQ(Below.Clicks, 1);
  // ...until the flame is made solid: then the flame takes it, unactivated.
  Flame.SetSolid(true);
  Pump(200);
  ASSERT_TRUE(Click(L + W - 20, T + H / 2 + 5));
  Pump(300); // a click that must not arrive can only be waited out
  EXPECT_EQ(Below.Clicks, 1);
  EXPECT_NE(QGuiApplication::focusWindow(), Flame.windowHandle());
  EXPECT_EQ(NativeWindowState(&Flame).Geometry, QRect(L, T, W, H));
  // Outside the flame, and on its transparent pixels, the window below still
  // gets it.
  ASSERT_TRUE(Click(L - 20, T + 10));
  PumpUntil([&] { return Below.Clicks == 2; });
  EXPECT_EQ(Below.Clicks, 2);
  ASSERT_TRUE(Click(L + 10, T + H / 2));
  PumpUntil([&] { return Below.Clicks == 3; });
  EXPECT_EQ(Below.Clicks, 3);
  Flame.SetSolid(false);
  Pump(200);
  ASSERT_TRUE(Click(L + W - 20, T + H / 2));
  PumpUntil([&] { return Below.Clicks == 4; });
  EXPECT_EQ(Below.Clicks, 4);
}

TEST_F(X11FlameWindow, NotKeptInFrontWhenStayOnTopIsOff) {
  TPartWindow Flame;
  Flame.FDesktopRect = Desktop;
  Flame.SetSizeLimits(TRect{64, 64, 64, 64});
  Flame.SetLayeredBounds(TRect{40, 40, 104, 104}, false);
  Flame.SetStayOnTop(false);
  Flame.show();
  PumpUntil([&] { return NativeWindowState(&Flame).Mapped; });
  TBelowWindow Over(QColor(200, 30, 30));
  Over.setGeometry(20, 20, 200, 200);
  ShowExposed(Over);
  // The newer window covers the flame, also under a window manager that
  // stacks its own windows below unmanaged ones.
  Over.raise();
  Over.activateWindow();
  PumpUntil([&] { return !NativeWindowState(&Flame).OnTop; });
  EXPECT_FALSE(NativeWindowState(&Flame).OnTop);
  // Switched on: raised at once and kept there.
  Flame.SetStayOnTop(true);
  PumpUntil([&] { return NativeWindowState(&Flame).OnTop; });
  EXPECT_TRUE(NativeWindowState(&Flame).OnTop);
  Over.raise();
  Pump(500); // the raise and the keeper's answer: nothing to wait for but time
  EXPECT_TRUE(NativeWindowState(&Flame).OnTop);
}

TEST_F(X11FlameWindow, StaysClickThroughWhenKeepInFrontChangesAndItIsShownAgain) {
  constexpr int L = 200, T = 150, W = 120, H = 80;
  TBelowWindow Below(QColor(90, 90, 90));
  Below.setGeometry(150, 100, 300, 200);
  ShowExposed(Below);
  TPartWindow Flame;
  Flame.FDesktopRect = Desktop;
  Flame.SetSizeLimits(TRect{W, H, W, H});
  Flame.SetLayeredBounds(TRect{L, T, L + W, T + H}, false);
  Flame.show();
  PumpUntil([&] { return NativeWindowState(&Flame).Mapped; });
  int Expected = 0;
  for (const bool OnTop : {false, true, false}) {
    Flame.SetStayOnTop(OnTop);
    Flame.hide();
    Flame.show();
    Flame.BringToFront();
    PumpUntil([&] {
      const TNativeWindowState N = NativeWindowState(&Flame);
      return N.Mapped && N.OnTop;
    });
    ASSERT_TRUE(NativeWindowState(&Flame).OnTop) << "in front: " << OnTop;
    ASSERT_TRUE(Click(L + W / 2, T + H / 2));
    ++Expected;
    PumpUntil([&] { return Below.Clicks == Expected; });
    EXPECT_EQ(Below.Clicks, Expected) << "in front: " << OnTop;
  }
}

TEST_F(X11FlameWindow, FadesOutAndInOnScreenWithTheRealClock) {
  InstallGuiTickQueue();
  constexpr int L = 600, T = 300, W = 80, H = 60;
  TPartWindow Flame;
  Flame.FDesktopRect = Desktop;
  Flame.SetSizeLimits(TRect{W, H, W, H});
  Flame.SetLayeredBounds(TRect{L, T, L + W, T + H}, false);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      *Flame.Surface().PixelAddress(X, Y) = 0xFFFFFFFFu; // opaque white
  Flame.show();
  auto Centre = [&] { return qRed(GrabScreen().pixel(L + W / 2, T + H / 2)); };
  PumpUntil([&] { return Centre() == 255; });
  const QRgb Background = GrabScreen().pixel(L - 5, T - 5);
  EXPECT_EQ(Centre(), 255);

  Flame.SetAnimatedVisible(false);
  Pump(150); // about half-way: 17 steps take 384 ms
  const bool Composited = AlphaCompositing() == TAlphaCompositing::Active;
  if (Composited) {
    const int Mid = Centre();
    EXPECT_GT(Mid, qRed(Background) + 10);
    EXPECT_LT(Mid, 245);
  }
  EXPECT_TRUE(NativeWindowState(&Flame).Mapped);
  PumpUntil([&] { return !NativeWindowState(&Flame).Mapped && Centre() == qRed(Background); });
  EXPECT_FALSE(Flame.isVisible());
  EXPECT_FALSE(NativeWindowState(&Flame).Mapped);
  EXPECT_EQ(Centre(), qRed(Background));
  EXPECT_EQ(Flame.FHideLevel, 1.0f);

  Flame.SetAnimatedVisible(true);
  PumpUntil([&] { return Flame.FHideLevel == 0.0f && Centre() == 255; }); // 9 steps: 192 ms
  EXPECT_TRUE(NativeWindowState(&Flame).Mapped);
  EXPECT_EQ(Flame.FHideLevel, 0.0f);
  EXPECT_EQ(Centre(), 255);
  FreeAnimationClock();
  FreeGuiTickQueue();
}

} // namespace
