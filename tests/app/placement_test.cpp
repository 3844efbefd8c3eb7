// Where the window opens: its design rectangle when that fits the screen's
// available area, otherwise moved in and, if it must be, shrunk.
#include <QScreen>
#include <QTest>
#include <memory>

#include "app/Unit1.h"
#include "app/application.h"
#include "app/placement.h"

namespace {

// The design rectangle at 96 dpi, frame and caption included, and the design
// frame: what the outer size adds to the client area.
const QRect kDesign(383, 137, 886, 719);
const QSize kFrame(8, 34);

class PlacementTest : public QObject {
  Q_OBJECT

 private slots:
  void FitIntoArea_data();
  void FitIntoArea();
  void WindowOpensInsideTheScreen();
};

void PlacementTest::FitIntoArea_data() {
  QTest::addColumn<QRect>("area");
  QTest::addColumn<QRect>("expected");
  const QSize minimum(321, 180);
  QTest::newRow("full HD: kept") << QRect(0, 0, 1920, 1080) << kDesign;
  QTest::newRow("exactly the design rectangle: kept") << kDesign << kDesign;
  QTest::newRow("1366 x 768: moved up only") << QRect(0, 0, 1366, 768) << QRect(383, 49, 886, 719);
  QTest::newRow("1024 x 768: moved up and left")
      << QRect(0, 0, 1024, 768) << QRect(138, 49, 886, 719);
  QTest::newRow("top panel: bottom edge on the area")
      << QRect(0, 27, 1024, 741) << QRect(138, 49, 886, 719);
  QTest::newRow("top panel pushing it below it")
      << QRect(0, 150, 1920, 930) << QRect(383, 150, 886, 719);
  QTest::newRow("1280 x 900 at twice the size: shrunk")
      << QRect(0, 0, 640, 450) << QRect(0, 0, 640, 450);
  QTest::newRow("only too wide: shrunk across, kept down")
      << QRect(0, 0, 600, 1080) << QRect(0, 137, 600, 719);
  QTest::newRow("screen to the right: moved onto it")
      << QRect(1920, 0, 1280, 1024) << QRect(1920, 137, 886, 719);
  QTest::newRow("screen above: moved onto it")
      << QRect(0, -1080, 1920, 1080) << QRect(383, -719, 886, 719);
  QTest::newRow("smaller than the minimum: minimum, at the top left")
      << QRect(10, 20, 200, 100) << QRect(10, 20, 321, 180);
}

void PlacementTest::FitIntoArea() {
  QFETCH(QRect, area);
  QFETCH(QRect, expected);
  QCOMPARE(app::FitIntoArea(kDesign, QSize(321, 180), area), expected);
}

void PlacementTest::WindowOpensInsideTheScreen() {
  // The same window on each screen the tests are run on.
  app::TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  if (form.logicalDpiY() != 96) QSKIP("the expectations are at 96 dpi");
  const QScreen* screen = form.screen();
  const QRect area = screen->availableGeometry();
  QVERIFY(area.contains(form.frameGeometry()));

  struct Expected {
    QRect area;
    QRect client;  // at pos(), the frame's corner
  };
  const Expected cases[] = {
      {QRect(0, 0, 1920, 1080), QRect(QPoint(383, 137), kDesign.size() - kFrame)},
      {QRect(0, 0, 1024, 768), QRect(QPoint(138, 49), kDesign.size() - kFrame)},
      {QRect(0, 0, 640, 450), QRect(QPoint(0, 0), QSize(640, 450) - kFrame)},
  };
  for (const Expected& expected : cases) {
    if (expected.area != area) continue;
    QCOMPARE(QRect(form.pos(), form.size()), expected.client);
    return;
  }
  QSKIP("no expectation for this screen");
}

}  // namespace

int main(int argc, char* argv[]) {
  app::TApplication application(argc, argv);
  PlacementTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "placement_test.moc"
