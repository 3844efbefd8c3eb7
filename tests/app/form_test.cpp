/*
 * Drives the main window as a user would and compares the controls, the two text areas and the
 * opened addresses with expected values. A click on Button4 appends object text to Memo1 and a
 * listing, made from the first object text there, to Memo2; the expected strings are built from
 * the sample data, apart from the window under test. Every test gets a new window, while one
 * address catcher serves the whole run and is emptied before each test. It is registered with Qt
 * before the first test and removed after the last.
 */
#include <QDesktopServices>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <string>

#include "app/Unit1.h"
#include "app/application.h"
#include "app/memo.h"
#include "app/shown_box.h"
#include "demo/sample.h"
#include "demo/settings.h"
#include "sample_text.h"
#include "support/listing.h"

using testing_fixtures::CloseTheBoxWhenItShows;
using testing_fixtures::ShownBox;

namespace {

// Stands in for the web browser: records every address the program opens.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  // In order of arrival and with duplicates kept, so tests can count how often a page was opened.
  QList<QUrl> opened;

 public slots:
  // QDesktopServices finds this slot by the name "Open" at run time. Renaming it, or changing its
  // QUrl parameter, would still compile but the addresses would no longer arrive.
  void Open(const QUrl& url) { opened << url; }
};

QByteArray Bytes(const std::string& s) {
  return QByteArray::fromStdString(s);
}

// The listing of the sample, lines each ending with CR LF.
std::string SampleListing() {
  // Builds the sample anew on each call, so the expected text does not depend on anything the
  // window did.
  return testsupport::ListingText(*demo::BuildSampleTrackData());
}

// Replaces every occurrence. The search goes on behind the inserted text, so a replacement that
// contains the searched text is not replaced again. The searched text must not be empty, because
// an empty string is found at every position.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
    text.replace(at, from.size(), to), at += to.size();
  return text;
}

// The length is passed along because a string_view need not end in a zero byte.
QString Latin1(std::string_view s) {
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

QString WebAddress() {
  return Latin1(demo::AuthorWebAddress);
}

// A point on the status bar's text, clear of the size grip, in window coordinates.
QPoint OnStatusBar(const app::TForm1& form) {
  // Clicks sent to the window's handle need window coordinates, unlike those sent straight to the
  // status bar.
  return form.StatusBar1()->geometry().topLeft() + QPoint(20, form.StatusBar1()->height() / 2);
}

class FormTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();

  void ControlsAreCreatedInOrderWithTheirCaptions();
  void Layout_data();
  void Layout();
  void TextAreasWrapWithoutAddingBreaks();
  void TabMovesMemo1Memo2Button4();

  void FirstClick();
  void SecondClickListsTheFirstObjectTextAgain();
  void EditedFirstObjectTextIsWhatIsListed();
  void EmptiedMemo1WorksLikeTheFirstClick();
  void FailureIsShownAndTheWindowStaysUsable_data();
  void FailureIsShownAndTheWindowStaysUsable();

  void AnyMouseButtonOnTheStatusBarOpensTheWebPage_data();
  void AnyMouseButtonOnTheStatusBarOpensTheWebPage();
  void DoubleClickOnTheStatusBarOpensTheWebPageTwice();

 private:
  // Lives as long as the test object, because Qt keeps a pointer to it from initTestCase to
  // cleanupTestCase.
  UrlCatcher urls_;
  // Made in init and destroyed in cleanup, so each data row starts with empty text areas.
  std::unique_ptr<app::TForm1> form_;
};

void FormTest::initTestCase() {
  // The handler is registered for the scheme alone, so it receives each address of that scheme,
  // not just the expected one. No browser is started while it is in place.
  QDesktopServices::setUrlHandler(QUrl(WebAddress()).scheme(), &urls_, "Open");
}

void FormTest::cleanupTestCase() {
  QDesktopServices::unsetUrlHandler(QUrl(WebAddress()).scheme());
}

void FormTest::init() {
  // The tests compare exact counts, so addresses left over from an earlier test would break them.
  urls_.opened.clear();
  form_ = std::make_unique<app::TForm1>();
  form_->show();
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void FormTest::cleanup() {
  form_.reset();
}

void FormTest::ControlsAreCreatedInOrderWithTheirCaptions() {
  const app::TForm1& form = *form_;
  QCOMPARE(form.objectName(), QString("Form1"));
  QCOMPARE(form.windowTitle(), QString("Ejemplo de convertir clases a string"));
  // Each control under its name, with its parent; the splitter holds the two areas.
  QCOMPARE(form.findChild<QWidget*>("Panel1", Qt::FindDirectChildrenOnly), form.Panel1());
  // Only direct children are searched, so a control with the right name but the wrong parent gives
  // null and the comparison fails.
  QCOMPARE(form.Panel1()->findChild<QWidget*>("Splitter1", Qt::FindDirectChildrenOnly),
           form.Splitter1());
  QCOMPARE(form.Splitter1()->count(), 2);
  QCOMPARE(form.Splitter1()->widget(0), form.Memo1());
  QCOMPARE(form.Splitter1()->widget(1), form.Memo2());
  QCOMPARE(form.Memo1()->objectName(), QString("Memo1"));
  QCOMPARE(form.Memo2()->objectName(), QString("Memo2"));
  QCOMPARE(form.findChild<QWidget*>("Button4", Qt::FindDirectChildrenOnly), form.Button4());
  QCOMPARE(form.findChild<QWidget*>("StatusBar1", Qt::FindDirectChildrenOnly), form.StatusBar1());

  QCOMPARE(form.Button4()->text(), QString("Convertir estructura de clases a string"));
  QCOMPARE(qobject_cast<QLabel*>(form.Panel1())->text(), QString("Panel1"));
  // The message is the name, seven blanks, the address with a full stop, fourteen blanks and the
  // year. The blanks are part of what is compared.
  QCOMPARE(form.StatusBar1()->currentMessage(), Latin1(demo::AuthorName) + QString(7, ' ') +
                                                    WebAddress() + "." + QString(14, ' ') + "2013");
  QVERIFY(form.Memo1()->toPlainText().isEmpty());
  QVERIFY(form.Memo2()->toPlainText().isEmpty());

  const QFont font = form.font();
  QCOMPARE(font.pointSize(), 8);
  // The named font is not installed everywhere, so the expected family depends on the machine; the
  // size of 8 points does not.
  if (QFontDatabase::families().contains("MS Sans Serif"))
    QCOMPARE(font.family(), QString("MS Sans Serif"));
  else
    QCOMPARE(font.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  // The text areas take the window's font instead of keeping one of their own.
  QCOMPARE(form.Memo1()->font(), font);

  QCOMPARE(form.Memo2()->palette().color(QPalette::Base),
           QApplication::palette().color(QPalette::ToolTipBase));
  QVERIFY(form.Memo1()->palette().color(QPalette::Base) !=
          QApplication::palette().color(QPalette::ToolTipBase));
  QCOMPARE(form.StatusBar1()->cursor().shape(), Qt::PointingHandCursor);
  QCOMPARE(form.Splitter1()->handle(1)->cursor().shape(), Qt::SplitHCursor);
}

void FormTest::Layout_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QRect>("rect");  // in its table parent's coordinates (the panel or the form)
  // The rows fit together: the panel ends at 74 + 592 = 666, where the status bar starts, and 666
  // + 19 = 685 is the window's height. Across, 1 + 416 + 6 + 454 + 1 = 878.
  QTest::newRow("Panel1") << "Panel1" << QRect(0, 74, 878, 592);
  QTest::newRow("Memo1") << "Memo1" << QRect(1, 1, 416, 590);
  QTest::newRow("Splitter1") << "Splitter1" << QRect(417, 1, 6, 590);
  // Memo2 fills the rest of the panel, up to its inner right edge.
  QTest::newRow("Memo2") << "Memo2" << QRect(423, 1, 878 - 1 - 423, 590);
  QTest::newRow("Button4") << "Button4" << QRect(16, 16, 281, 25);
  QTest::newRow("StatusBar1") << "StatusBar1" << QRect(0, 666, 878, 19);
}

void FormTest::Layout() {
  QFETCH(QString, control);
  QFETCH(QRect, rect);
  if (form_->logicalDpiY() != 96) QSKIP("the table holds pixels at 96 dpi");
  QCOMPARE(form_->pos(), QPoint(383, 137));
  QCOMPARE(form_->size(), QSize(878, 685));

  const QWidget* panel = form_->Panel1();
  QWidget* widget = form_->findChild<QWidget*>(control);
  QVERIFY(widget);
  // The splitter widget itself covers both areas as well, so the row is compared with its handle
  // instead.
  if (control == "Splitter1") widget = form_->Splitter1()->handle(1);  // the bar between the areas
  // Panel1 is excluded by the first condition because it has to be measured against the window and
  // not against itself.
  const QWidget* parent = widget != panel && panel->isAncestorOf(widget) ? panel : form_.get();
  // The memos are children of the splitter, so their own geometry would count from there; mapping
  // gives Memo1 the position (1, 1) inside the panel.
  QCOMPARE(QRect(widget->mapTo(parent, QPoint(0, 0)), widget->size()), rect);
}

// The 300 words make a single paragraph of 1500 characters. It has to be laid out on several
// lines, yet come back from WholeText without a line break and with its last blank.
void FormTest::TextAreasWrapWithoutAddingBreaks() {
  for (app::TMemo* memo : {form_->Memo1(), form_->Memo2()}) {
    QVERIFY(memo->verticalScrollBar()->isVisible());
    memo->setPlainText(QString("word ").repeated(300));
    QCoreApplication::processEvents();
    QVERIFY(memo->document()->firstBlock().layout()->lineCount() > 1);
    QVERIFY(!memo->horizontalScrollBar()->isVisible());
    QCOMPARE(Bytes(memo->WholeText()), QByteArray("word ").repeated(300));
  }
}

void FormTest::TabMovesMemo1Memo2Button4() {
  form_->Memo1()->setFocus();
  QCOMPARE(QApplication::focusWidget(), form_->Memo1());
  // The casts give the three pointers one common type, which the braced list needs. The last step
  // returns to Memo1, so the order is a closed ring.
  for (QWidget* next :
       {static_cast<QWidget*>(form_->Memo2()), static_cast<QWidget*>(form_->Button4()),
        static_cast<QWidget*>(form_->Memo1())}) {
    // Sent to whichever widget has the focus. In a text area Tab therefore has to move on instead
    // of inserting a tab character.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
  }
}

void FormTest::FirstClick() {
  QTest::mouseClick(form_->Button4(), Qt::LeftButton);
  QCOMPARE(Bytes(form_->Memo1()->WholeText()),
           Bytes(testing_fixtures::SampleObjectText() + "\r\n"));
  const std::string listing = SampleListing();
  // Fixes the size of the expected listing, so the next comparison cannot pass with two empty
  // texts.
  QCOMPARE(std::count(listing.begin(), listing.end(), '\n'), 38);
  QCOMPARE(Bytes(form_->Memo2()->WholeText()), Bytes(listing));
}

// Both object texts are equal here, so this shows that the areas are appended to and not replaced.
// Which of the two texts is listed is settled by the test with the edited name.
void FormTest::SecondClickListsTheFirstObjectTextAgain() {
  form_->Button4Click();
  form_->Button4Click();
  const std::string text = testing_fixtures::SampleObjectText() + "\r\n";
  QCOMPARE(Bytes(form_->Memo1()->WholeText()), Bytes(text + text));
  QCOMPARE(Bytes(form_->Memo2()->WholeText()), Bytes(SampleListing() + SampleListing()));
}

void FormTest::EditedFirstObjectTextIsWhatIsListed() {
  form_->Button4Click();
  // Edit the first track's name in the first object text, as a user would.
  app::TMemo& memo1 = *form_->Memo1();
  // The cursor that find() returns has the match selected. Once it is the memo's cursor, typing
  // replaces the selection.
  QTextCursor found = memo1.document()->find("Track 1 -sendero-");
  QVERIFY(!found.isNull());
  memo1.setTextCursor(found);
  QTest::keyClicks(&memo1, "Track 1 -editado-");
  form_->Button4Click();

  const std::string text = testing_fixtures::SampleObjectText() + "\r\n";
  QCOMPARE(Bytes(memo1.WholeText()),
           Bytes(Replaced(text, "Track 1 -sendero-", "Track 1 -editado-") + text));
  // The second listing has the edited name although the newest object text in Memo1 has the old
  // one, so listing the last text instead of the first would fail here.
  QCOMPARE(
      Bytes(form_->Memo2()->WholeText()),
      Bytes(SampleListing() + Replaced(SampleListing(), "Track 1 -sendero-", "Track 1 -editado-")));
}

void FormTest::EmptiedMemo1WorksLikeTheFirstClick() {
  form_->Button4Click();
  form_->Memo1()->selectAll();
  QTest::keyClick(form_->Memo1(), Qt::Key_Delete);
  QVERIFY(form_->Memo1()->document()->isEmpty());
  form_->Button4Click();
  QCOMPARE(Bytes(form_->Memo1()->WholeText()),
           Bytes(testing_fixtures::SampleObjectText() + "\r\n"));
  // Emptying Memo1 does not touch Memo2: the earlier listing stays and the new one follows it.
  QCOMPARE(Bytes(form_->Memo2()->WholeText()), Bytes(SampleListing() + SampleListing()));
}

void FormTest::FailureIsShownAndTheWindowStaysUsable_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("message");
  // The rows fail at different points: text that does not start an object, a class name that is
  // not known, and a readable object of the wrong class.
  QTest::newRow("not object text") << "x"
                                   << "OBJECT expected on line 1.";
  QTest::newRow("unknown class") << "object TNoSuchClass end"
                                 << "Class TNoSuchClass not found.";
  QTest::newRow("no track data") << "object TComponent end"
                                 << QString::fromUtf16(
                                        u"El objeto leído es un TComponent, no un TTrackData.");
}

// The typed text comes first in Memo1, so it is what the click tries to read. The object text is
// appended before the reading fails and therefore stays, after a line break that ends the typed
// line.
void FormTest::FailureIsShownAndTheWindowStaysUsable() {
  QFETCH(QString, typed);
  QFETCH(QString, message);
  app::TForm1& form = *form_;
  form.Memo1()->setPlainText(typed);
  form.Memo2()->setPlainText("earlier listing");

  ShownBox shown;
  // The value -1 means that the callback never ran, which keeps that case apart from the expected
  // 0.
  qsizetype openedWhileShown = -1;
  CloseTheBoxWhenItShows(shown, [&] {
    // Input to the window does not get through while the box is open.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, OnStatusBar(form));
    openedWhileShown = urls_.opened.size();
  });
  // The click returns only after the box is closed, so the callback has to be set up before it.
  QTest::mouseClick(form.Button4(), Qt::LeftButton);

  QVERIFY(shown.seen);
  QCOMPARE(shown.text, message);
  QCOMPARE(shown.icon, QMessageBox::Critical);
  QCOMPARE(shown.buttons, qsizetype{1});
  QCOMPARE(shown.standardButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QCOMPARE(shown.caption, QString("form_tests"));
  QCOMPARE(openedWhileShown, qsizetype{0});

  // Memo1 keeps the appended text, Memo2 gets nothing.
  QCOMPARE(Bytes(form.Memo1()->WholeText()),
           typed.toLatin1() + "\r\n" + Bytes(testing_fixtures::SampleObjectText()));
  QCOMPARE(form.Memo2()->toPlainText(), QString("earlier listing"));

  // Afterwards the window is active and takes input again.
  QVERIFY(!QApplication::activeModalWidget());
  QVERIFY(form.isEnabled());
  // The window system reports activation with a delay, so this comparison is repeated until it
  // holds or times out.
  QTRY_COMPARE(QApplication::activeWindow(), &form);
  QCOMPARE(QApplication::focusWidget(), form.Button4());
  QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, OnStatusBar(form));
  // Exactly one: the click made while the box was open was dropped, not held back and delivered
  // later.
  QCOMPARE(urls_.opened.size(), qsizetype{1});
}

void FormTest::AnyMouseButtonOnTheStatusBarOpensTheWebPage_data() {
  QTest::addColumn<Qt::MouseButton>("button");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::newRow("left") << Qt::LeftButton << Qt::KeyboardModifiers();
  QTest::newRow("right") << Qt::RightButton << Qt::KeyboardModifiers();
  QTest::newRow("middle with shift")
      << Qt::MiddleButton << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

void FormTest::AnyMouseButtonOnTheStatusBarOpensTheWebPage() {
  QFETCH(Qt::MouseButton, button);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QTest::mousePress(form_->StatusBar1(), button, modifiers, QPoint(20, 5));
  // The opened address has a slash at its end that the status bar's text does not show.
  QCOMPARE(urls_.opened, QList<QUrl>{QUrl(WebAddress() + "/")});
  QTest::mouseRelease(form_->StatusBar1(), button, modifiers, QPoint(20, 5));
  QCOMPARE(urls_.opened.size(), qsizetype{1});  // the press opens it, the release does not
}

void FormTest::DoubleClickOnTheStatusBarOpensTheWebPageTwice() {
  // Through the window, as the desktop delivers them: press, release, and a
  // second press soon enough to make a double click.
  QTest::mouseDClick(form_->windowHandle(), Qt::LeftButton, {}, OnStatusBar(*form_));
  const QUrl page(WebAddress() + "/");
  // Qt hands a widget the second press as a double-click event in place of a press, so both kinds
  // of event have to open the page.
  QCOMPARE(urls_.opened, (QList<QUrl>{page, page}));
  // Another double click with the right button, a little later: two more.
  QTest::mouseDClick(form_->windowHandle(), Qt::RightButton, {}, OnStatusBar(*form_));
  // The list is not cleared in between: two from the left button and two from the right make four.
  QCOMPARE(urls_.opened.size(), qsizetype{4});
}

}  // namespace

int main(int argc, char* argv[]) {
  // Created first and so destroyed last, because widgets may exist only while the application
  // object does. The value returned by qExec is the number of failed tests, so zero means success.
  app::TApplication application(argc, argv);
  FormTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "form_test.moc"
