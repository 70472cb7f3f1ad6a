/*
 * Builds the text readout that the end-to-end tests read, and writes it to a file on a timer.
 * TestProbeText gathers its lines in a fixed order: the focus, the caller's facts, the monitors,
 * the titled top-level windows, each named widget's place and value, and then the clipped widgets.
 * ControllerFacts supplies the controller's share of the facts. InstallTestProbe starts a timer
 * only when QUELMA_TEST_PROBE names a file, and each tick rewrites that file with TestProbeText.
 */
#include "app/probe/TestProbe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSaveFile>
#include <QScreen>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

#include "app/controller/FlameController.h"
#include "app/shell/Screens.h"
#include "controls/NumBar.h"
#include "engine/FlameEngine.h"

namespace quelma {

namespace {

// Escapes each line break as a backslash followed by n, so every fact stays on one "name=value"
// line.
QString OneLine(QString S) {
  return S.replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

QString StateText(const QWidget& W) {
  if (W.windowState() & Qt::WindowMinimized)
    return QStringLiteral("minimized");
  if (W.windowState() & Qt::WindowMaximized)
    return QStringLiteral("maximized");
  return QStringLiteral("normal");
}

} // namespace

namespace {

// A caption as it reads, without the mark of its Alt key.
QString Caption(QString Text) {
  // Parks each doubled ampersand as a \x01 placeholder so that the removal below spares it. This
  // way "Style && art" reads "Style & art" and "&Load" reads "Load".
  Text.replace(QLatin1String("&&"), QLatin1String("\x01"));
  Text.remove(QLatin1Char('&'));
  Text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return Text;
}

// A child widget clips when it is shorter than its height for its current width (or than its
// hint's height), narrower than a positive hint width, or placed partly outside its parent's
// rectangle. Top-level windows never count.
bool Clips(const QWidget& W) {
  if (W.isWindow())
    return false;
  const QSize Need = W.minimumSizeHint();
  const int NeedHeight = W.hasHeightForWidth() ? W.heightForWidth(W.width()) : Need.height();
  if (W.height() < NeedHeight || (Need.width() > 0 && W.width() < Need.width()))
    return true;
  // Laid out beyond the page or window that holds it.
  const QWidget* Parent = W.parentWidget();
  return Parent && !Parent->rect().contains(W.geometry());
}

} // namespace

QString TestProbeText(const std::function<TProbeFacts()>& Facts) {
  QString Out;
  auto Line = [&Out](const QString& Name, const QString& Value) {
    Out += Name + QLatin1Char('=') + OneLine(Value) + QLatin1Char('\n');
  };
  // The focus line is written even when nothing has focus, with an empty value, so the key is
  // always there.
  if (QWidget* F = QApplication::focusWidget())
    Line(QStringLiteral("focus"), F->objectName());
  else
    Line(QStringLiteral("focus"), QString());
  if (Facts)
    for (const auto& [Name, Value] : Facts())
      Line(Name, Value);
  // The monitors as the program goes by them, and as Qt lists them, beside
  // what the display says.
  auto RectText = [](const QRect& G) {
    return QStringLiteral("%1 %2 %3 %4").arg(G.x()).arg(G.y()).arg(G.width()).arg(G.height());
  };
  QStringList Screens;
  // Each list gives "x y width height" per monitor, joined by commas, for example "0 0 1920
  // 1080,1920 0 1280 1024".
  for (const TMonitor& M : CurrentMonitors())
    Screens << RectText(M.Geometry);
  QStringList QtScreens;
  for (const QScreen* S : QGuiApplication::screens())
    QtScreens << RectText(S->geometry());
  Line(QStringLiteral("qtscreens"), QtScreens.join(QLatin1Char(',')));
  Line(QStringLiteral("screens"), Screens.join(QLatin1Char(',')));
  for (QWidget* W : QApplication::topLevelWidgets()) {
    const QString Title = W->windowTitle();
    // An untitled window is skipped entirely, so a message box without a title writes none of its
    // lines.
    if (Title.isEmpty())
      continue;
    if (W->isVisible())
      Line(QStringLiteral("window.") + Title,
           StateText(*W) + (W->isActiveWindow() ? QStringLiteral(" active") : QString()));
    // When several message boxes are open, each writes the same keys in turn, and a reader that
    // keeps the last value sees the last box that Qt listed.
    if (auto* Box = qobject_cast<QMessageBox*>(W); Box && Box->isVisible()) {
      Line(QStringLiteral("messagebox.title"), Box->windowTitle());
      Line(QStringLiteral("messagebox.text"), Box->text());
      Line(QStringLiteral("messagebox.informative"), Box->informativeText());
      Line(QStringLiteral("messagebox.detail"), Box->detailedText());
      Line(QStringLiteral("messagebox.icon"), QString::number(int(Box->icon())));
    }
  }
  QStringList Clipped;
  // Only named widgets are read, and Qt's internal "qt_" ones are left out. The pos and geom lines
  // come only for visible widgets, but value lines are written even for hidden ones, with two
  // exceptions: a hidden tab widget writes nothing and a hidden label writes an empty value.
  for (QWidget* W : QApplication::allWidgets()) {
    const QString Name = W->objectName();
    if (Name.isEmpty() || Name.startsWith(QLatin1String("qt_")))
      continue;
    // Where a test clicks it: the centre in desktop coordinates.
    if (W->isVisible()) {
      // A check box takes clicks on its box and caption only: aim at the box.
      const QPoint C = W->mapToGlobal(qobject_cast<QCheckBox*>(W) ? QPoint(8, W->height() / 2)
                                                                  : W->rect().center());
      Line(QStringLiteral("pos.") + Name, QStringLiteral("%1 %2").arg(C.x()).arg(C.y()));
      const QPoint TopLeft = W->mapToGlobal(QPoint(0, 0));
      Line(QStringLiteral("geom.") + Name, QStringLiteral("%1 %2 %3 %4")
                                               .arg(TopLeft.x())
                                               .arg(TopLeft.y())
                                               .arg(W->width())
                                               .arg(W->height()));
      if (Clips(*W))
        Clipped << Name;
    }
    // Each widget gets at most one value line, chosen in this order. A hidden tab widget falls
    // through to the casts below, and none of them match it. Tab positions are keyed by caption,
    // as "pos.tab.<caption>", and only for tabs that are not hidden.
    if (auto* Tabs = qobject_cast<QTabWidget*>(W); Tabs && Tabs->isVisible()) {
      Line(Name, Caption(Tabs->tabText(Tabs->currentIndex())));
      for (int I = 0; I < Tabs->count(); ++I)
        if (Tabs->isTabVisible(I)) {
          const QRect R = Tabs->tabBar()->tabRect(I);
          const QPoint C = Tabs->tabBar()->mapToGlobal(R.center());
          Line(QStringLiteral("pos.tab.") + Caption(Tabs->tabText(I)),
               QStringLiteral("%1 %2").arg(C.x()).arg(C.y()));
        }
    } else if (auto* Bar = dynamic_cast<TNumBar*>(W)) {
      Line(Name, QString::number(Bar->Position()));
    } else if (auto* Box = qobject_cast<QCheckBox*>(W)) {
      Line(Name, Box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (auto* Edit = qobject_cast<QLineEdit*>(W)) {
      Line(Name, Edit->text());
    } else if (auto* Label = qobject_cast<QLabel*>(W)) {
      Line(Name, Label->isVisible() ? Label->text() : QString());
    } else if (auto* Browser = qobject_cast<QTextBrowser*>(W)) {
      // Its first line, and the line at the top of its view.
      Line(Name, Browser->toPlainText().section(QLatin1Char('\n'), 0, 0));
      // The point (4, 4) lies near the top-left corner of the viewport, so this line gives the
      // text block at the top of the scrolled view.
      Line(Name + QStringLiteral(".top"), Browser->cursorForPosition(QPoint(4, 4)).block().text());
    }
  }
  // Shown widgets that have less room than they need to be read whole.
  Line(QStringLiteral("clipped"), Clipped.join(QLatin1Char(' ')));
  return Out;
}

// The engine facts appear only once the engine exists, with the desktop given as "left top width
// height". The counters, the pause, the shown flags and the tray are always written, each flag as
// "1" or "0".
TProbeFacts ControllerFacts(const TFlameController& Controller) {
  TProbeFacts Facts;
  if (const TPartForm* E = Controller.Engine()) {
    const TRect& D = E->DesktopRect;
    Facts.append({QStringLiteral("emitters"), QString::number(E->FEmitters.Count)});
    Facts.append(
        {QStringLiteral("desktop"),
         QStringLiteral("%1 %2 %3 %4").arg(D.Left).arg(D.Top).arg(D.Width()).arg(D.Height())});
    Facts.append({QStringLiteral("origin"),
                  QStringLiteral("%1 %2").arg(double(E->OriginX)).arg(double(E->OriginY))});
  }
  const TShownState& Shown = Controller.Shown();
  const auto Bit = [](bool B) { return B ? QStringLiteral("1") : QStringLiteral("0"); };
  Facts.append({QStringLiteral("ticks"), QString::number(Controller.TickCount())});
  Facts.append({QStringLiteral("steps"), QString::number(Controller.StepCount())});
  Facts.append({QStringLiteral("paused"), Bit(Shown.Paused)});
  Facts.append({QStringLiteral("shown.flame"), Bit(Shown.Flame)});
  Facts.append({QStringLiteral("shown.drawing"), Bit(Shown.Drawing)});
  Facts.append({QStringLiteral("tray"), Bit(Controller.Conditions().TrayAvailable)});
  return Facts;
}

// An unset or empty variable leaves the program without a timer. The timer belongs to Parent and
// dies with it. It fires every 100 ms, about ten readouts a second, and Facts is moved into the
// slot so that it is asked afresh on every tick.
void InstallTestProbe(QObject* Parent, std::function<TProbeFacts()> Facts) {
  const char* Path = std::getenv("QUELMA_TEST_PROBE");
  if (!Path || !*Path)
    return;
  auto* Timer = new QTimer(Parent);
  const QString File = QFile::decodeName(Path);
  QObject::connect(Timer, &QTimer::timeout, Timer, [File, Facts = std::move(Facts)] {
    // Written whole and renamed: a reader never sees half a readout.
    QSaveFile Out(File);
    // If the file cannot be opened, only this readout is skipped and the next tick tries again.
    // Without the commit, the old file stays as it was.
    if (!Out.open(QIODevice::WriteOnly))
      return;
    Out.write(TestProbeText(Facts).toUtf8());
    Out.commit();
  });
  Timer->start(100);
}

} // namespace quelma
