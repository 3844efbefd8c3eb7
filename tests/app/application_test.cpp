/*
 * Checks how a program's file name becomes a title, how an exception's message becomes display
 * text, and what happens when an event handler throws. The first two run over data rows, each
 * feeding one input to the conversion and comparing the result. The last sends a throwing event
 * through the live application object and then reads what was recorded about the message box, so
 * main has to create the application before the tests run.
 */
#include <QTest>
#include <stdexcept>

#include "app/application.h"
#include "app/shown_box.h"

namespace {

using testing_fixtures::CloseTheBoxWhenItShows;
using testing_fixtures::ShownBox;

class Thrower : public QObject {
 public:
  bool event(QEvent* e) override {
    // Just the User type throws; other events go to QObject, so events that Qt itself sends to
    // this object cause no failure.
    if (e->type() == QEvent::User) throw std::runtime_error("boom");
    return QObject::event(e);
  }
};

class ApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  void TitleFromFileName_data();
  void TitleFromFileName();
  void DisplayText_data();
  void DisplayText();
  void FailureInAnEventHandlerIsShownAndTheProgramGoesOn();
};

void ApplicationTest::TitleFromFileName_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("title");
  // The first letter stays and the rest go to lower case: ABC gives Abc.
  QTest::newRow("upper case with extension") << "ABC.EXE"
                                             << "Abc";
  QTest::newRow("directory dropped") << "/opt/track demo/TrackDemo"
                                     << "Trackdemo";
  QTest::newRow("cut at the first dot") << "/usr/bin/Track.Demo.exe"
                                        << "Track";
  QTest::newRow("first letter kept as it is") << "trackdemo-shot"
                                              << "trackdemo-shot";
  QTest::newRow("non-ASCII letters")
      << QString::fromUtf16(u"ÉCLAIR.EXE") << QString::fromUtf16(u"Éclair");
  QTest::newRow("single letter") << "X.EXE"
                                 << "X";
  QTest::newRow("nothing before the dot") << "/bin/.hidden"
                                          << "";
}

void ApplicationTest::TitleFromFileName() {
  QFETCH(QString, path);
  QFETCH(QString, title);
  QCOMPARE(app::TitleFromFileName(path), title);
}

void ApplicationTest::DisplayText_data() {
  QTest::addColumn<QByteArray>("message");
  QTest::addColumn<QString>("shown");
  // A full stop is added when the last character's code is above that of the dot, 0x2E. A slash
  // (0x2F), a colon (0x3A), digits and letters get one; a hyphen (0x2D) or a blank (0x20) does
  // not.
  QTest::newRow("letter") << QByteArray("Class TFoo not found") << "Class TFoo not found.";
  QTest::newRow("digit") << QByteArray("String expected on line 3") << "String expected on line 3.";
  QTest::newRow("colon") << QByteArray("Error:") << "Error:.";
  QTest::newRow("slash comes after the dot") << QByteArray("a/") << "a/.";
  QTest::newRow("full stop") << QByteArray("Done.") << "Done.";
  QTest::newRow("parenthesis") << QByteArray("(x)") << "(x)";
  QTest::newRow("apostrophe") << QByteArray("'x'") << "'x'";
  QTest::newRow("exclamation") << QByteArray("No!") << "No!";
  QTest::newRow("hyphen") << QByteArray("a-") << "a-";
  QTest::newRow("comma") << QByteArray("a,") << "a,";
  QTest::newRow("blank") << QByteArray("a ") << "a ";
  QTest::newRow("empty") << QByteArray("") << "";
  // The byte 0xE9 has to compare as 233 to get its dot; as a signed char it would be negative and
  // fall below 0x2E.
  QTest::newRow("Windows-1252 letter at the end")
      << QByteArray("caf\xE9") << QString::fromUtf16(u"café.");
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, the d
  // of "do" would join \xED.
  QTest::newRow("Windows-1252 inside") << QByteArray(
                                              "le\xED"
                                              "do \x80")
                                       << QString::fromUtf16(u"leído €.");
}

void ApplicationTest::DisplayText() {
  QFETCH(QByteArray, message);
  QFETCH(QString, shown);
  QCOMPARE(app::ExceptionDisplayText(message.toStdString()), shown);
}

void ApplicationTest::FailureInAnEventHandlerIsShownAndTheProgramGoesOn() {
  Thrower thrower;
  ShownBox shown;
  // Must be set up before the event is sent, since sendEvent does not return while the modal box
  // is open.
  CloseTheBoxWhenItShows(shown);
  QEvent event(QEvent::User);
  QCoreApplication::sendEvent(&thrower, &event);
  QVERIFY(shown.seen);
  QCOMPARE(shown.text, QString("boom."));
  QCOMPARE(shown.caption, QString("application_tests"));
  QCOMPARE(shown.icon, QMessageBox::Critical);
  QCOMPARE(shown.buttons, qsizetype{1});
  QCOMPARE(shown.standardButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QVERIFY(!QApplication::activeModalWidget());
}

}  // namespace

int main(int argc, char* argv[]) {
  app::TApplication application(argc, argv);
  ApplicationTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "application_test.moc"
