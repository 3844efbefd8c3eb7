/*
 * Checks how a memo turns set, typed and appended text into two views: WholeText, one-byte
 * Windows-1252 with CR LF breaks, and toPlainText, Unicode with LF. Table-driven tests take their
 * rows from the slot of the same name ending in _data, which Qt Test runs first. The break rule of
 * AppendLine is pinned with literal results; AppendLines is then held to it by filling two memos
 * side by side. The buffered reader is held to WholeText in the same way, so a change to WholeText
 * also changes what the reader must yield.
 */
#include <QTest>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/memo.h"

namespace {

class MemoTest : public QObject {
  Q_OBJECT

 private slots:
  void AppendLine_data();
  void AppendLine();
  void ListingLinesEachEndWithABreak();
  void AppendLinesActsAsOneAppendPerLine_data();
  void AppendLinesActsAsOneAppendPerLine();
  void TextOutsideTheCodePageReadsAsQuestionMarks();
  void ShiftEnterStartsAnOrdinaryLine();
  void SourceYieldsTheWholeText_data();
  void SourceYieldsTheWholeText();
};

// The rows pin where the break goes. An empty text, or one ending in a break, gets the new line
// followed by a break; any other text gets a break first and none after, so "x" plus "abc" becomes
// "x\r\nabc" with an open end.
void MemoTest::AppendLine_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<QByteArray>("appended");
  QTest::addColumn<QByteArray>("whole");
  QTest::addColumn<QString>("shown");

  QTest::newRow("empty") << "" << QByteArray("abc") << QByteArray("abc\r\n") << "abc\n";
  QTest::newRow("empty, nothing appended") << "" << QByteArray("") << QByteArray("\r\n") << "\n";
  QTest::newRow("ends with a break")
      << "x\n"
      << QByteArray("abc") << QByteArray("x\r\nabc\r\n") << "x\nabc\n";
  QTest::newRow("no break at the end")
      << "x" << QByteArray("abc") << QByteArray("x\r\nabc") << "x\nabc";
  // The break goes in front of the empty line, so the text now ends with one and the next append
  // would follow the other branch of the rule.
  QTest::newRow("no break, nothing appended")
      << "x" << QByteArray("") << QByteArray("x\r\n") << "x\n";
  QTest::newRow("only a break") << "\n" << QByteArray("a") << QByteArray("\r\na\r\n") << "\na\n";
  QTest::newRow("CR LF inside") << "x" << QByteArray("a\r\nb") << QByteArray("x\r\na\r\nb")
                                << "x\na\nb";
  // The final break inside the appended text does not replace the one AppendLine adds, hence two
  // at the end.
  QTest::newRow("text with its own final break")
      << "" << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n\r\n") << "a\nb\n\n";
  QTest::newRow("lone LF and CR break lines too")
      << "" << QByteArray("a\nb\rc") << QByteArray("a\r\nb\r\nc\r\n") << "a\nb\nc\n";
  QTest::newRow("Windows-1252 letters")
      << "" << QByteArray("Importaci\xF3n \x80") << QByteArray("Importaci\xF3n \x80\r\n")
      << QString::fromUtf16(u"Importación €\n");
  QTest::newRow("typed lines kept as they are")
      << QString::fromUtf16(u"  ñ\n\nz ") << QByteArray("a") << QByteArray("  \xF1\r\n\r\nz \r\na")
      << QString::fromUtf16(u"  ñ\n\nz \na");
}

void MemoTest::AppendLine() {
  QFETCH(QString, before);
  QFETCH(QByteArray, appended);
  QFETCH(QByteArray, whole);
  QFETCH(QString, shown);
  app::TMemo memo;
  memo.setPlainText(before);
  memo.AppendLine(appended.toStdString());
  QCOMPARE(QByteArray::fromStdString(memo.WholeText()), whole);
  QCOMPARE(memo.toPlainText(), shown);
}

// The memo starts empty, so each Add finds an empty text or one ending in a break, and even the
// empty entry leaves a line of its own.
void MemoTest::ListingLinesEachEndWithABreak() {
  app::TMemo memo;
  rtl::TStrings& lines = memo.Lines();
  lines.Add("one");
  lines.Add("");
  lines.Add("three");
  QCOMPARE(QByteArray::fromStdString(memo.WholeText()), QByteArray("one\r\n\r\nthree\r\n"));
}

void MemoTest::AppendLinesActsAsOneAppendPerLine_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<QList<QByteArray>>("lines");

  using Lines = QList<QByteArray>;
  const Lines listing{"one", "two", "three"};
  // Empty lines and lines ending in a break make the next one go after a
  // break; a CR at the end of one line and an LF at the start of the next
  // are two breaks, not one.
  const Lines awkward{"", "a\r", "\nb", "c\r\n", "d\ne", "", "\xF1"};
  // Each start text meets each list, since the start decides whether the first line gets its break
  // before or after it. The empty list must leave the start text untouched.
  for (const auto& [tag, before] :
       {std::pair{"empty", QString()}, std::pair{"ends with a break", QString("x\n")},
        std::pair{"no break at the end", QString("x")},
        std::pair{"line separator at the end", QString::fromUtf16(u"x\u2028")}}) {
    QTest::newRow(QByteArray(tag) + "/listing") << before << listing;
    QTest::newRow(QByteArray(tag) + "/awkward lines") << before << awkward;
    QTest::newRow(QByteArray(tag) + "/no lines") << before << Lines{};
  }
}

void MemoTest::AppendLinesActsAsOneAppendPerLine() {
  QFETCH(QString, before);
  QFETCH(QList<QByteArray>, lines);
  app::TMemo oneByOne, together;
  oneByOne.setPlainText(before);
  together.setPlainText(before);
  std::vector<std::string> list;
  for (const QByteArray& line : lines) {
    oneByOne.AppendLine(line.toStdString());
    list.push_back(line.toStdString());
  }
  together.AppendLines(list);
  QCOMPARE(together.toPlainText(), oneByOne.toPlainText());
  // toPlainText gives LF for a line separator as well as for a block end, so only the block count
  // shows that both memos are divided alike.
  QCOMPARE(together.blockCount(), oneByOne.blockCount());
}

void MemoTest::TextOutsideTheCodePageReadsAsQuestionMarks() {
  app::TMemo memo;
  // The emoji takes two UTF-16 units yet must give one question mark, not two.
  memo.insertPlainText(QString::fromUtf16(u"€ ł 中 \U0001F600 é"));
  QCOMPARE(QByteArray::fromStdString(memo.WholeText()), QByteArray("\x80 ? ? ? \xE9"));
  // A line separator pasted in shows as a break and reads as one.
  memo.setPlainText(QString::fromUtf16(u"a\u2028b"));
  QCOMPARE(QByteArray::fromStdString(memo.WholeText()), QByteArray("a\r\nb"));
  // The separator counts as a final break, so "c" goes straight after it and gets its own break.
  memo.setPlainText(QString::fromUtf16(u"a\u2028"));
  memo.AppendLine("c");
  QCOMPARE(QByteArray::fromStdString(memo.WholeText()), QByteArray("a\r\nc\r\n"));
}

void MemoTest::ShiftEnterStartsAnOrdinaryLine() {
  app::TMemo memo;
  QTest::keyClick(&memo, 'a');
  QTest::keyClick(&memo, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClick(&memo, 'b');
  // Qt's editors normally put a line separator inside the same block on Shift+Enter; two blocks
  // show that a real line was started.
  QCOMPARE(memo.blockCount(), 2);
  QCOMPARE(QByteArray::fromStdString(memo.WholeText()), QByteArray("a\r\nb"));
}

void MemoTest::SourceYieldsTheWholeText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("bufferSize");

  QString many;
  // One letter here is in the code page and the other is not. The text comes to about 40 KB, so
  // even the 4096-byte buffer has to be filled several times.
  for (int i = 0; i < 3000; ++i) many += QString("line %1 \u00F3\u0142\n").arg(i);
  // A buffer of one byte forces CR and LF into separate reads, and one of three bytes makes reads
  // end at shifting places within lines.
  for (int size : {1, 3, 4096}) {
    const QByteArray tag = QByteArray::number(size);
    QTest::newRow("empty/" + tag) << "" << size;
    QTest::newRow("one line/" + tag) << "abc" << size;
    QTest::newRow("empty lines/" + tag) << "\n\n" << size;
    QTest::newRow("break at the end/" + tag) << "a\nbc\n" << size;
    QTest::newRow("outside the code page/" + tag)
        << QString::fromUtf16(u"\U0001F600x\u2028y\u0142") << size;
    QTest::newRow("many lines/" + tag) << many << size;
  }
}

void MemoTest::SourceYieldsTheWholeText() {
  QFETCH(QString, text);
  QFETCH(int, bufferSize);
  app::TMemo memo;
  memo.setPlainText(text);
  app::TMemoTextSource source(*memo.document());
  std::string read;
  std::string buffer(static_cast<std::size_t>(bufferSize), '\0');
  // Zero means the end of the text, so a read that returned nothing too early would cut the result
  // short and fail the comparison below.
  while (const std::size_t n = source.Read(buffer.data(), buffer.size())) {
    QVERIFY(n <= buffer.size());
    read.append(buffer.data(), n);
  }
  // Reading on after the end must keep giving zero, not start over.
  QCOMPARE(source.Read(buffer.data(), buffer.size()), std::size_t{0});
  QCOMPARE(QByteArray::fromStdString(read), QByteArray::fromStdString(memo.WholeText()));
}

}  // namespace

// Qt needs its application object before a widget is made, so it is constructed ahead of the
// tests.
int main(int argc, char* argv[]) {
  app::TApplication application(argc, argv);
  MemoTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "memo_test.moc"
