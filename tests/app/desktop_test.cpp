// The window as a desktop user handles it: resizing it, pressing Enter,
// dragging the splitter, switching to another palette while it runs.
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <memory>

#include "app/Unit1.h"
#include "app/application.h"
#include "app/memo.h"
#include "sample_text.h"

namespace {

// QCOMPARE prints the contents of a QByteArray when a comparison fails, which makes differences in
// line ends visible.
QByteArray Bytes(const std::string& s) {
  return QByteArray::fromStdString(s);
}

// A dark palette whose tooltip colours differ from every other role.
QPalette DarkPalette() {
  // This constructor derives the remaining colours from the one given; the calls below then set
  // apart the four roles that the palette test compares.
  QPalette dark(QColor(53, 53, 53));
  dark.setColor(QPalette::Base, QColor(30, 30, 30));
  dark.setColor(QPalette::Text, QColor(230, 230, 230));
  dark.setColor(QPalette::ToolTipBase, QColor(70, 66, 40));
  dark.setColor(QPalette::ToolTipText, QColor(255, 250, 200));
  return dark;
}

class DesktopTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void PanelFollowsTheWindow_data();
  void PanelFollowsTheWindow();
  void MinimumSizeKeepsEveryControlWhole();
  void EnterPressesTheFocusedButton_data();
  void EnterPressesTheFocusedButton();
  void EnterInATextAreaStartsANewLine();
  void SplitterKeepsBothAreasVisible_data();
  void SplitterKeepsBothAreasVisible();
  void PanelCaptionDoesNotShowThroughTheGap();
  void Memo2FollowsPaletteChanges_data();
  void Memo2FollowsPaletteChanges();
  void WindowHasItsOwnIcon();

 private:
  // Built anew for each test and each data row, so no size, text or palette set on the window
  // carries over. It is destroyed in cleanup, while the application object still exists.
  std::unique_ptr<app::TForm1> form_;
};

// Runs before every data row as well as every plain test. Keyboard focus needs an active window,
// hence the wait. A skip here also skips the test that would have followed.
void DesktopTest::init() {
  form_ = std::make_unique<app::TForm1>();
  form_->show();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  if (form_->logicalDpiY() != 96) QSKIP("the expectations are pixels at 96 dpi");
}

void DesktopTest::cleanup() {
  form_.reset();
}

void DesktopTest::PanelFollowsTheWindow_data() {
  QTest::addColumn<QSize>("size");
  QTest::newRow("design") << QSize(878, 685);
  QTest::newRow("grown") << QSize(1400, 1000);
  QTest::newRow("shrunk") << QSize(500, 300);
  QTest::newRow("wider, lower") << QSize(1200, 400);
}

// At the design size of 878 x 685 the panel gets 685 - 19 - 74 = 592 pixels of height. The button
// keeps its place and size in every row.
void DesktopTest::PanelFollowsTheWindow() {
  QFETCH(QSize, size);
  app::TForm1& form = *form_;
  form.resize(size);
  QCoreApplication::processEvents();
  // A resize is limited by the window's minimum size, so this also shows that 500 x 300 is still
  // allowed.
  QCOMPARE(form.size(), size);
  // Under the button, over the status bar, as wide as the window.
  QCOMPARE(form.Panel1()->geometry(), QRect(0, 74, size.width(), size.height() - 19 - 74));
  QCOMPARE(form.StatusBar1()->geometry(), QRect(0, size.height() - 19, size.width(), 19));
  QCOMPARE(form.Button4()->geometry(), QRect(16, 16, 281, 25));
  QCOMPARE(form.Splitter1()->geometry(), form.Panel1()->contentsRect());
  for (const app::TMemo* memo : {form.Memo1(), form.Memo2()})
    QCOMPARE(memo->height(), form.Panel1()->contentsRect().height());
  // The areas and the gap between them fill the panel's inside.
  QCOMPARE(form.Memo1()->width() + form.Splitter1()->handleWidth() + form.Memo2()->width(),
           form.Panel1()->contentsRect().width());
  // At 1400 wide the panel's inside is 1398, which leaves 1398 - 416 - 6 = 976 for Memo2. Below
  // the design width just the sum of the widths is checked, not how the two areas share the loss.
  if (size.width() >= 878) QCOMPARE(form.Memo1()->width(), 416);  // Memo2 takes what is added
}

void DesktopTest::MinimumSizeKeepsEveryControlWhole() {
  app::TForm1& form = *form_;
  // Small enough for the smallest screen the window is placed on.
  QVERIFY(form.minimumWidth() <= 640 - 8);
  // The limits come to 632 pixels of width and 416 of height.
  QVERIFY(form.minimumHeight() <= 450 - 34);

  // Qt raises a size below the minimum to the minimum, so asking for 1 x 1 gives the smallest
  // window possible.
  form.resize(1, 1);
  QCoreApplication::processEvents();
  QCOMPARE(form.size(), form.minimumSize());
  const QRect client = form.rect();
  QVERIFY(client.contains(form.Button4()->geometry()));
  QVERIFY(form.Button4()->geometry().bottom() < form.Panel1()->y());
  QCOMPARE(form.StatusBar1()->geometry(), QRect(0, client.height() - 19, client.width(), 19));
  // QRect::bottom() is the last row inside the rectangle, so one is added to get the row where the
  // status bar has to begin.
  QCOMPARE(form.Panel1()->geometry().bottom() + 1, form.StatusBar1()->y());
  for (const app::TMemo* memo : {form.Memo1(), form.Memo2()}) {
    QVERIFY(memo->width() >= 30);
    // Both arrows and a slider fit.
    const QScrollBar* bar = memo->verticalScrollBar();
    // The memos are empty here, so the bar has to be shown even when there is nothing to scroll.
    QVERIFY(bar->isVisible());
    QVERIFY2(bar->height() >= bar->sizeHint().height(),
             qPrintable(QString("%1 < %2").arg(bar->height()).arg(bar->sizeHint().height())));
  }

  // And back to a larger size, with everything following.
  form.resize(1000, 800);
  QCoreApplication::processEvents();
  QCOMPARE(form.Panel1()->geometry(), QRect(0, 74, 1000, 800 - 19 - 74));
}

void DesktopTest::EnterPressesTheFocusedButton_data() {
  QTest::addColumn<Qt::Key>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter, so code
  // that handles one does not handle the other by itself.
  QTest::newRow("Enter") << Qt::Key_Return << Qt::KeyboardModifiers();
  QTest::newRow("keypad Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
}

void DesktopTest::EnterPressesTheFocusedButton() {
  QFETCH(Qt::Key, key);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  app::TForm1& form = *form_;
  form.Button4()->setFocus(Qt::TabFocusReason);
  QCOMPARE(QApplication::focusWidget(), form.Button4());
  QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  const std::string text = testing_fixtures::SampleObjectText() + "\r\n";
  QCOMPARE(Bytes(form.Memo1()->WholeText()), Bytes(text));
  // The second key press is sent without setting the focus again, so it works only if the
  // conversion left the focus on the button.
  QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  QCOMPARE(Bytes(form.Memo1()->WholeText()), Bytes(text + text));
  // Each listing has 38 lines that end in a line break. Two of them make 76 breaks and so 77
  // blocks, the last one empty.
  QCOMPARE(form.Memo2()->document()->blockCount(), 2 * 38 + 1);
  QCOMPARE(QApplication::focusWidget(), form.Button4());
}

void DesktopTest::EnterInATextAreaStartsANewLine() {
  app::TForm1& form = *form_;
  // In a Qt dialog, a default or auto-default button can be pressed by Enter while another widget
  // has the focus. With both properties off, Enter is left to the text areas.
  QVERIFY(!form.Button4()->isDefault());
  QVERIFY(!form.Button4()->autoDefault());
  for (app::TMemo* memo : {form.Memo1(), form.Memo2()}) {
    memo->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(memo, "ab");
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "cd");
    QTest::keyClick(memo, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClicks(memo, "ef");
    // WholeText joins the lines with CR LF and adds nothing after the last line when no break was
    // typed there.
    QCOMPARE(Bytes(memo->WholeText()), QByteArray("ab\r\ncd\r\nef"));
  }
  // Neither Enter reached the button: nothing was converted.
  QVERIFY(!form.Memo1()->toPlainText().contains("object"));
  QVERIFY(!form.Memo2()->toPlainText().contains("Track"));
}

void DesktopTest::SplitterKeepsBothAreasVisible_data() {
  QTest::addColumn<int>("dragBy");
  QTest::addColumn<int>("memo1Width");
  // The panel's inside is 876 wide: two areas and the 6-pixel gap.
  QTest::newRow("far left") << -2000 << 30;
  // The drag goes far beyond the panel, so the result is the limit itself: 876 - 6 - 30 = 840 for
  // Memo1, with Memo2 kept at 30. The small drag stays inside the limits: 416 - 100 = 316.
  QTest::newRow("far right") << 2000 << 876 - 6 - 30;
  QTest::newRow("a little left") << -100 << 316;
}

void DesktopTest::SplitterKeepsBothAreasVisible() {
  QFETCH(int, dragBy);
  QFETCH(int, memo1Width);
  app::TForm1& form = *form_;
  // Handle 0 of a QSplitter is always hidden; handle 1 is the bar between the first and the second
  // widget.
  QSplitterHandle* handle = form.Splitter1()->handle(1);
  const QPoint grip = handle->rect().center();
  // Press, moves and release form one drag, with positions counted from the handle's own corner.
  // The widths are read after the release, when the splitter has its final position.
  QTest::mousePress(handle, Qt::LeftButton, {}, grip);
  QTest::mouseMove(handle, grip + QPoint(dragBy / 2, 0));
  QTest::mouseMove(handle, grip + QPoint(dragBy, 0));
  QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(dragBy, 0));
  QCoreApplication::processEvents();
  QCOMPARE(form.Memo1()->width(), memo1Width);
  QCOMPARE(form.Memo2()->width(), 876 - 6 - memo1Width);
  QVERIFY(form.Memo1()->isVisible());
  QVERIFY(form.Memo2()->isVisible());
}

void DesktopTest::PanelCaptionDoesNotShowThroughTheGap() {
  // A caption large enough to reach well across the gap between the areas;
  // the gap must look the same with it and without it.
  auto* panel = qobject_cast<QLabel*>(form_->Panel1());
  // Panel1() has to be a QLabel for the caption to be changed below; the cast gives null for
  // another class and the test stops here.
  QVERIFY(panel);
  QFont large = panel->font();
  large.setPixelSize(400);
  panel->setFont(large);
  const QWidget* handle = form_->Splitter1()->handle(1);
  // grab() takes a rectangle in the panel's own coordinates, so the handle's corner is mapped into
  // them first.
  const QRect gap(handle->mapTo(panel, QPoint(0, 0)), handle->size());
  const QImage withCaption = panel->grab(gap).toImage();
  // The text is the one thing that changes between the two pictures, so a difference can come only
  // from the caption.
  panel->setText(QString());
  const QImage withoutCaption = panel->grab(gap).toImage();
  QCOMPARE(withCaption, withoutCaption);
}

void DesktopTest::Memo2FollowsPaletteChanges_data() {
  QTest::addColumn<bool>("wholeApplication");
  QTest::newRow("the application's palette") << true;
  QTest::newRow("the window's palette") << false;
}

void DesktopTest::Memo2FollowsPaletteChanges() {
  QFETCH(bool, wholeApplication);
  app::TForm1& form = *form_;
  // The application's palette outlives the window, so it is saved here and set again at the end;
  // otherwise later tests would start with the dark one.
  const QPalette original = QApplication::palette();
  // A failed QCOMPARE returns from the lambda, not from the test, so the steps after it still run
  // and the original palette is put back.
  const auto expectColours = [&form](const QPalette& palette) {
    QCOMPARE(form.Memo2()->palette().color(QPalette::Base), palette.color(QPalette::ToolTipBase));
    QCOMPARE(form.Memo2()->palette().color(QPalette::Text), palette.color(QPalette::ToolTipText));
    QCOMPARE(form.Memo1()->palette().color(QPalette::Base), palette.color(QPalette::Base));
    QCOMPARE(form.Memo1()->palette().color(QPalette::Text), palette.color(QPalette::Text));
  };
  // The pairing must hold before the switch too: Memo2 uses the tooltip roles and Memo1 the
  // ordinary ones.
  expectColours(original);

  const QPalette dark = DarkPalette();
  if (wholeApplication)
    QApplication::setPalette(dark);
  else
    form.setPalette(dark);
  QCoreApplication::processEvents();
  expectColours(dark);

  if (wholeApplication)
    QApplication::setPalette(original);
  else
    form.setPalette(QPalette());
  // A default-constructed palette sets no role of its own, so the window takes the application's
  // colours again, and Memo2 must follow that change as well.
  QCoreApplication::processEvents();
  expectColours(original);
}

void DesktopTest::WindowHasItsOwnIcon() {
  const QIcon icon = form_->windowIcon();
  QVERIFY(!icon.isNull());
  QVERIFY(!icon.pixmap(QSize(32, 32)).isNull());
  // The icon holds one picture of 64 x 64; the 32 x 32 pixmap asked for above is scaled down from
  // it.
  QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(64, 64)});
}

}  // namespace

int main(int argc, char* argv[]) {
  app::TApplication application(argc, argv);
  DesktopTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "desktop_test.moc"
