// The flame window as the engine's display: creation, the engine drawing
// through it, no mouse zones, the animation-timer coupling, re-parenting and
// keeping in front.
#include "display/FlameWindow.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <vector>

#include "engine/FlameEngine.h"
#include "tests/display/DisplayTestSupport.h"
#include "tests/timing/ManualTimerClock.h"
#include "timing/AnimationClock.h"
#include "timing/Timers.h"

using namespace quelma;

namespace {

class FlameWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    TestApp();
    SetTimerClock(&Clock);
    SetTimerPoster(&Queue);
  }
  void TearDown() override {
    FreeAnimationClock();
    DetachTimerPoster(&Queue);
    SetTimerClock(nullptr);
  }
  TManualTimerClock Clock;
  TTimerQueue Queue;
};

TEST_F(FlameWindowTest, CreationLeavesAClickThroughSixteenPixelWindow) {
  TPartWindow W;
  EXPECT_EQ(W.windowTitle(), QStringLiteral("PartForm"));
  EXPECT_EQ(W.FLayeredBounds, (TRect{0, 0, 16, 16}));
  EXPECT_EQ(W.FMinClient.X, 16);
  EXPECT_EQ(W.FMaxClient.Y, 16);
  EXPECT_EQ(W.FSurface.Width, 16);
  EXPECT_EQ(W.FTransition, -1);
  EXPECT_FALSE(W.Solid());
  EXPECT_TRUE(W.windowFlags().testFlag(Qt::WindowTransparentForInput));
  EXPECT_TRUE(W.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(W.StayOnTop());
  EXPECT_EQ(W.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_FALSE(W.isVisible());
}

TEST_F(FlameWindowTest, TheEngineDrawsThroughTheWindow) {
  TPartWindow W;
  TPartForm Engine(W);
  Engine.DesktopRect = TRect{0, 0, 1280, 720};
  W.FDesktopRect = Engine.DesktopRect;
  // Start-up: a one-pixel placeholder, detached, then shown.
  W.SetLayeredBounds(TRect{300, 300, 128, 128}, true);
  // The inverted rectangle (right 128 is left of left 300) shrinks to one pixel at its top-left
  // corner, 300,300 to 301,301.
  EXPECT_EQ(W.FLayeredBounds, (TRect{300, 300, 301, 301}));
  W.ReparentToDesktop();
  ShowExposed(W);
  // The window is 16 x 16 although the layered rectangle is one pixel, because the surface never
  // drops below the 16-pixel minimum set at creation.
  EXPECT_EQ(W.geometry(), QRect(300, 300, 16, 16));

  // A cover update: new limits and rectangle, then the frame's presentation.
  IFlameDisplay& D = W;
  // Equal minimum and maximum of 64 x 48 make the surface exactly the size of the rectangle that
  // follows.
  D.SetSizeLimits(TRect{64, 48, 64, 48});
  D.SetLayeredBounds(TRect{500, 400, 564, 448}, false);
  FillPattern(D.Surface());
  D.Present();
  EXPECT_EQ(W.geometry(), QRect(500, 400, 64, 48));
  // The grab reads the window's backing store, which the offscreen platform keeps without alpha,
  // so ShownEquals compares colour bytes only there.
  const QImage Shown = W.screen()->grabWindow(W.winId()).toImage();
  ASSERT_EQ(Shown.size(), QSize(64, 48));
  for (int Y : {0, 17, 47})
    for (int X : {0, 31, 63})
      EXPECT_TRUE(ShownEquals(Shown, X, Y, PatternPixel(X, Y))) << X << "," << Y;

  // "Clear fading" shrinks it back.
  Engine.ClearFading();
  // ClearFading takes the window back to the origin at the 16 x 16 minimum size.
  EXPECT_EQ(W.geometry(), QRect(0, 0, 16, 16));
  W.hide();
}

TEST_F(FlameWindowTest, MouseNeverMovesTheFlame) {
  TPartWindow W;
  W.SetSolid(true);
  W.SetSizeLimits(TRect{0, 0, 30000, 30000});
  W.SetLayeredBounds(TRect{100, 100, 200, 200}, false);
  W.show();
  // The press and move go straight to the widget through sendEvent, a drag of 30,40 pixels;
  // bounds, cursor and activation must all stay as they were.
  const QPointF L(50, 50), G(W.mapToGlobal(QPoint(50, 50)));
  QMouseEvent Press(QEvent::MouseButtonPress, L, L, G, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(&W, &Press);
  const QPointF L2(80, 90), G2(W.mapToGlobal(QPoint(80, 90)));
  QMouseEvent Move(QEvent::MouseMove, L2, L2, G2, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&W, &Move);
  EXPECT_EQ(W.FLayeredBounds, (TRect{100, 100, 200, 200}));
  EXPECT_EQ(W.cursor().shape(), Qt::ArrowCursor);
  EXPECT_FALSE(W.isActiveWindow());
  W.hide();
}

TEST_F(FlameWindowTest, AnimTimerRunsExactlyWhileTheWindowIsVisible) {
  TPartWindow W;
  std::vector<bool> Calls;
  // The hook fires on the change of visibility: true on show, and false only once the fade-out has
  // actually hidden the window.
  W.OnAnimTimerEnable = [&](bool Visible) { Calls.push_back(Visible); };
  W.show();
  EXPECT_EQ(Calls, (std::vector<bool>{true}));
  W.SetAnimatedVisible(false);
  EXPECT_EQ(Calls.size(), 1u); // fading out: frames still run
  // Sixteen handled ticks complete the hide whose first step ran inside SetAnimatedVisible, 17
  // steps in all.
  for (int I = 0; I < 16; ++I) {
    Clock.Advance(DefaultAnimationInterval);
    ASSERT_TRUE(Queue.DeliverOne());
  }
  EXPECT_FALSE(W.isVisible());
  EXPECT_EQ(Calls, (std::vector<bool>{true, false}));
  W.SetAnimatedVisible(true);
  EXPECT_EQ(Calls, (std::vector<bool>{true, false, true}));
  W.hide();
}

TEST_F(FlameWindowTest, ReparentToDesktopHidesAndShowingAgainAtAlphaZero) {
  TPartWindow W;
  W.show();
  W.SetAnimatedVisible(false);
  while (W.isVisible()) {
    Clock.Advance(DefaultAnimationInterval);
    ASSERT_TRUE(Queue.DeliverOne());
  }
  // "Keep in front" changed while faded out: re-parented and shown plainly.
  W.SetStayOnTop(false);
  EXPECT_FALSE(W.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  W.ReparentToDesktop();
  EXPECT_FALSE(W.isVisible());
  EXPECT_EQ(W.parentWidget(), nullptr);
  W.show();
  // Shown plainly after the fade-out, the window keeps constant alpha 0 and stays click-through,
  // so it neither shows nor catches clicks.
  EXPECT_EQ(W.FConstantAlpha, 0); // nothing is seen
  EXPECT_TRUE(W.windowFlags().testFlag(Qt::WindowTransparentForInput));
  W.SetStayOnTop(true);
  EXPECT_TRUE(W.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  W.ReparentToDesktop(); // later calls only hide
  EXPECT_FALSE(W.isVisible());
}

TEST_F(FlameWindowTest, OffX11NothingWarnsAboutTransparency) {
  // The offscreen platform composites nothing and is not X11: no warning.
  EXPECT_FALSE(RunningOnX11());
  EXPECT_EQ(AlphaCompositing(), TAlphaCompositing::Unknown);
  EXPECT_TRUE(PerPixelAlphaWarning().isEmpty());
  EXPECT_TRUE(ReportPerPixelAlphaOnce().isEmpty());
}

} // namespace
