// A long session: the convert command run 2,000 times, with a valid and a
// broken first object text in turn. Apart from what the two text areas hold,
// the heap must not grow, and the window must stay usable throughout.
#include <QTest>
#include <QTextCursor>
#include <cstddef>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#define TRACKDEMO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRACKDEMO_ASAN 1
#endif
#endif
#if defined(TRACKDEMO_ASAN)
// From the sanitizer runtime; not every compiler ships its header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "app/Unit1.h"
#include "app/application.h"
#include "app/memo.h"
#include "app/shown_box.h"

using testing_fixtures::CloseTheBoxWhenItShows;
using testing_fixtures::ShownBox;

namespace {

// Bytes of heap in use right now.
std::size_t HeapInUse() {
#if defined(TRACKDEMO_ASAN)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;  // small chunks and mmapped blocks
#endif
}

class SessionTest : public QObject {
  Q_OBJECT

 private slots:
  void TwoThousandClicksLeaveNothingBehind();

 private:
  // One click; a broken first object text (a stray word before it) makes the
  // click fail, which must show the box and append nothing to Memo2.
  void Click(bool broken);
  // Empties both text areas, so that only what else the program holds is left.
  void ClearTextAreas();

  std::unique_ptr<app::TForm1> form_;
  int failures_ = 0;
};

void SessionTest::Click(bool broken) {
  app::TMemo& memo1 = *form_->Memo1();
  QTextCursor start(memo1.document());
  if (broken) {
    start.insertText("x");
  } else if (memo1.document()->firstBlock().text().startsWith('x')) {
    start.deleteChar();
  }
  const std::string before = broken ? form_->Memo2()->WholeText() : std::string();
  ShownBox shown;
  if (broken) CloseTheBoxWhenItShows(shown);
  QTest::mouseClick(form_->Button4(), Qt::LeftButton);
  QCoreApplication::processEvents();
  if (broken) {
    QVERIFY(shown.seen);
    QVERIFY(shown.text.startsWith("OBJECT expected on line 1"));
    QCOMPARE(form_->Memo2()->WholeText(), before);
    ++failures_;
  }
  QVERIFY(form_->isEnabled());
}

void SessionTest::ClearTextAreas() {
  form_->Memo1()->setPlainText(QString());
  form_->Memo2()->setPlainText(QString());
  QCoreApplication::processEvents();
}

void SessionTest::TwoThousandClicksLeaveNothingBehind() {
  form_ = std::make_unique<app::TForm1>();
  form_->show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));

  // The text areas grow by one object text and one listing a click; they are
  // emptied after every round of clicks, so that each round finds them the
  // same and whatever the document keeps for its largest size is reached in
  // the warm-up rounds. After that the heap must stay where it was.
  constexpr int kRound = 200;
  auto runRound = [this] {
    for (int i = 0; i < kRound && !QTest::currentTestFailed(); ++i) Click(i % 2 == 1);
    // Every successful click listed once: 38 lines each.
    QCOMPARE(form_->Memo2()->document()->blockCount(), 38 * (kRound / 2) + 1);
    ClearTextAreas();
  };
  for (int round = 0; round < 2; ++round) {
    runRound();
    if (QTest::currentTestFailed()) return;
  }
  const std::size_t baseline = HeapInUse();

  constexpr int kRounds = 10;  // 2,000 clicks
  for (int round = 0; round < kRounds; ++round) {
    runRound();
    if (QTest::currentTestFailed()) return;
  }
  QCOMPARE(failures_, (2 + kRounds) * kRound / 2);

  const std::size_t after = HeapInUse();
  // A fixed allowance for allocator slack; anything kept per click, from
  // about 130 bytes a click on, exceeds it. LeakSanitizer covers the rest.
  const std::size_t allowance = 256 * 1024;
  QVERIFY2(after <= baseline + allowance,
           qPrintable(QString("heap grew from %1 to %2 bytes").arg(baseline).arg(after)));

  // Still usable: a click after all that works like the first one.
  Click(false);
  QCOMPARE(form_->Memo2()->document()->blockCount(), 39);
}

}  // namespace

int main(int argc, char* argv[]) {
  app::TApplication application(argc, argv);
  SessionTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "session_test.moc"
