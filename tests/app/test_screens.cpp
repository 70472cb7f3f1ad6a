// Monitor arithmetic: the desktop rectangle and the emitter-space origin.
#include <gtest/gtest.h>

#include "app/shell/Screens.h"

using namespace quelma;

namespace {

TEST(Screens, DesktopIsTheUnionOfThePrimaryScreenAndEveryMonitor) {
  // One monitor.
  EXPECT_EQ(DesktopUnion(QRect(0, 0, 1920, 1080), {QRect(0, 0, 1920, 1080)}),
            (TRect{0, 0, 1920, 1080}));
  // A second monitor to the left and lower: negative coordinates.
  EXPECT_EQ(DesktopUnion(QRect(0, 0, 1920, 1080),
                         {QRect(0, 0, 1920, 1080), QRect(-1280, 200, 1280, 1024)}),
            (TRect{-1280, 0, 1920, 1224}));
  // The primary screen counts from (0, 0) even when no monitor starts there.
  EXPECT_EQ(DesktopUnion(QRect(100, 100, 800, 600), {QRect(100, 100, 800, 600)}),
            (TRect{0, 0, 900, 700}));
}

TEST(Screens, OriginIsTheMonitorCentreAsSingles) {
  EXPECT_EQ(MonitorCentre(QRect(0, 0, 1920, 1080)), QPointF(960, 540));
  EXPECT_EQ(MonitorCentre(QRect(1920, 0, 1279, 1023)), QPointF(2559.5, 511.5));
  EXPECT_EQ(MonitorCentre(QRect(-1280, -1024, 1280, 1024)), QPointF(-640, -512));
}

TEST(Screens, TheSettingsWindowIsPlacedWhollyOnAMonitorThatHoldsIt) {
  // Two monitors side by side: a wide one and, to its right, a narrow one.
  const QList<TScreenArea> Two = {{QRect(0, 0, 800, 800), QRect(0, 0, 800, 780)},
                                  {QRect(800, 0, 480, 800), QRect(800, 0, 480, 800)}};
  const struct {
    const char* Case;
    QRect Frame;
    QList<TScreenArea> Screens;
    QPoint To;
  } Cases[] = {
      {"wholly on a monitor: stays", QRect(10, 20, 700, 400), Two, QPoint(10, 20)},
      {"partly off the wide one: pulled in", QRect(-50, 500, 700, 400), Two, QPoint(0, 380)},
      {"mostly on the narrow one, too small for it: onto the wide one", QRect(700, 100, 700, 400),
       Two, QPoint(100, 100)},
      {"off every monitor: onto the nearest", QRect(3000, 100, 300, 200), Two, QPoint(980, 100)},
      {"larger than every monitor: top-left on the one showing most", QRect(100, 100, 900, 900),
       Two, QPoint(0, 0)},
      {"no monitor at all: left as it is", QRect(5, 6, 100, 100), {}, QPoint(5, 6)},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(PlaceOnScreen(C.Frame, C.Screens), C.To) << C.Case;
}

TEST(Screens, TheAnchorFollowsItsMonitorByName) {
  const QString A = QStringLiteral("A"), B = QStringLiteral("B"), C = QStringLiteral("C");
  TMonitorAnchor Anchor;
  Anchor.Attach({{A, QRect(0, 0, 1600, 900)}, {B, QRect(1600, 0, 800, 900)}}, QPoint(800, 450));
  EXPECT_TRUE(Anchor.Attached());
  EXPECT_EQ(Anchor.Name(), A);
  struct Step {
    const char* what;
    QList<TMonitor> monitors;
    QPoint moved;
  };
  const Step Steps[] = {
      {"nothing changed", {{A, QRect(0, 0, 1600, 900)}, {B, QRect(1600, 0, 800, 900)}}, {}},
      {"a monitor added right", {{A, QRect(0, 0, 1600, 900)}, {C, QRect(1600, 0, 1280, 1024)}}, {}},
      {"one added left moves ours right",
       {{C, QRect(0, 0, 1280, 1024)}, {A, QRect(1280, 0, 1600, 900)}},
       {1280, 0}},
      {"ours resized in place", {{C, QRect(0, 0, 1280, 1024)}, {A, QRect(1280, 0, 1024, 768)}}, {}},
      {"ours gone", {{C, QRect(0, 0, 1280, 1024)}}, {}},
      {"ours back, counted from where it was last", {{A, QRect(0, 0, 1600, 900)}}, {-1280, 0}},
  };
  for (const Step& S : Steps) {
    SCOPED_TRACE(S.what);
    EXPECT_EQ(Anchor.Follow(S.monitors), S.moved);
  }
  // A point on no monitor anchors to none, which never moves.
  Anchor.Attach({{A, QRect(0, 0, 1600, 900)}}, QPoint(-5, 0));
  EXPECT_FALSE(Anchor.Attached());
  EXPECT_EQ(Anchor.Follow({{A, QRect(100, 0, 1600, 900)}}), QPoint());
}

TEST(Screens, TheDisplaysOwnMonitorsWinOverQtsStaleList) {
  const QString L = QStringLiteral("L"), R = QStringLiteral("R");
  // The display: a wide monitor on the right, a narrow one on the left (the
  // primary), a panel along the bottom of the whole desktop.
  const TNativeMonitors Display{
      {{R, QRect(480, 0, 800, 800), false}, {L, QRect(0, 0, 480, 800), true}},
      QRect(0, 0, 1280, 770)};
  // Qt still lists the layout before: L wide on the left, R narrow.
  const QList<TMonitor> Stale = {{L, QRect(0, 0, 800, 800), QRect(0, 0, 800, 770), true},
                                 {R, QRect(800, 0, 480, 800), QRect(800, 0, 480, 770)}};
  const QList<TMonitor> Now = MonitorsOfDisplay(Display, Stale);
  ASSERT_EQ(Now.size(), 2);
  EXPECT_EQ(Now[0], (TMonitor{R, QRect(480, 0, 800, 800), QRect(480, 0, 800, 770), false}));
  EXPECT_EQ(Now[1], (TMonitor{L, QRect(0, 0, 480, 800), QRect(0, 0, 480, 770), true}));
  // A window across both of Qt's old monitors goes onto the wide one now.
  QList<TScreenArea> Areas;
  for (const TMonitor& M : Now)
    Areas.append({M.Geometry, M.Available});
  EXPECT_EQ(PlaceOnScreen(QRect(300, 100, 600, 400), Areas), QPoint(480, 100));
  EXPECT_EQ(WorkAreaNearest(QRect(300, 100, 600, 400), Now), QRect(480, 0, 800, 770));
  EXPECT_EQ(WorkAreaNearest(QRect(5000, 0, 10, 10), Now), QRect(480, 0, 800, 770));
  EXPECT_EQ(WorkAreaNearest(QRect(0, 0, 10, 10), {}), QRect());
  EXPECT_EQ(DesktopOf(Now), (TRect{0, 0, 1280, 800}));

  // Qt's work area is kept for a monitor it lists alike (it may know struts
  // per monitor); without a published work area a monitor is all work area.
  const QList<TMonitor> Alike = {{R, QRect(480, 0, 800, 800), QRect(480, 30, 800, 770)}};
  EXPECT_EQ(MonitorsOfDisplay(Display, Alike)[0].Available, QRect(480, 30, 800, 770));
  const TNativeMonitors NoWorkArea{Display.Monitors, QRect()};
  EXPECT_FALSE(MonitorsOfDisplay(NoWorkArea, {})[1].Available.isValid());
}

TEST(Screens, QtRectanglesBecomeExclusiveRectangles) {
  EXPECT_EQ(ToTRect(QRect(10, 20, 30, 40)), (TRect{10, 20, 40, 60}));
}

} // namespace
