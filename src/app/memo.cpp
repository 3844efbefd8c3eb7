#include "app/memo.h"

#include <QKeyEvent>
#include <QString>
#include <QStringView>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>

#include <objecttext/rtl/codepage.h>

namespace app {
namespace {

// A line as the rest of the program sees it. A line separator (pasted text
// may hold one) shows as a line break, so it is handed on as one.
void AppendLineAnsi(std::string& out, const QString& line) {
  QStringView rest(line);
  for (;;) {
    const qsizetype cut = rest.indexOf(QChar::LineSeparator);
    const QStringView part = cut < 0 ? rest : rest.left(cut);
    out += rtl::UnicodeToAnsi(std::u16string_view(part.utf16(), part.size()));
    if (cut < 0) return;
    out += "\r\n";
    rest = rest.mid(cut + 1);
  }
}

// Adds ansi as the document takes it: CR LF, and a lone CR or LF, become one
// '\n' (each starts a new line). Returns whether the line now being written
// is empty, i.e. whether the text ends with a line break.
bool AppendUnicode(QString& out, std::string_view ansi) {
  const std::u16string text = rtl::AnsiToUnicode(ansi);
  out.reserve(out.size() + static_cast<qsizetype>(text.size()) + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\r') {
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      c = u'\n';
    }
    out += QChar(c);
  }
  return text.empty() || out.back() == u'\n' || out.back() == QChar::LineSeparator;
}

// Adds one appended line to out, given whether the text so far ends with a
// line break, and returns whether it does afterwards.
bool AppendOne(QString& out, std::string_view ansi, bool atBreak) {
  if (atBreak) {
    AppendUnicode(out, ansi);
    out += u'\n';
    return true;
  }
  out += u'\n';
  return AppendUnicode(out, ansi);
}

}  // namespace

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Tab moves to the next control, as in the other controls of the window.
  setTabChangesFocus(true);
}

void TMemo::AppendLine(std::string_view ansi) {
  QString text;
  AppendOne(text, ansi, document()->isEmpty() || EndsWithLineBreak());
  InsertAtEnd(text);
}

void TMemo::AppendLines(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  bool atBreak = document()->isEmpty() || EndsWithLineBreak();
  QString text;
  for (const std::string& line : lines) atBreak = AppendOne(text, line, atBreak);
  InsertAtEnd(text);
}

void TMemo::InsertAtEnd(const QString& text) {
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  // One insert: the document splits the lines at each '\n' itself.
  cursor.insertText(text);
  // The caret follows the new text and the area scrolls to it, once for a
  // whole listing rather than line by line.
  if (!caretToEndPending_) {
    caretToEndPending_ = true;
    QTimer::singleShot(0, this, [this] {
      caretToEndPending_ = false;
      moveCursor(QTextCursor::End);
    });
  }
}

std::string TMemo::WholeText() const {
  const QTextDocument& doc = *document();
  std::string text;
  text.reserve(static_cast<std::size_t>(doc.characterCount()) + doc.blockCount());
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    if (block != doc.begin()) text += "\r\n";
    AppendLineAnsi(text, block.text());
  }
  return text;
}

bool TMemo::EndsWithLineBreak() const {
  const QTextBlock last = document()->lastBlock();
  if (last != document()->firstBlock() && last.length() == 1) return true;
  return last.text().endsWith(QChar::LineSeparator);
}

void TMemo::keyPressEvent(QKeyEvent* event) {
  // Shift+Enter would insert a line separator; here every Enter starts a line.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & Qt::ShiftModifier)) {
    QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                    event->text(), event->isAutoRepeat(), static_cast<ushort>(event->count()));
    QPlainTextEdit::keyPressEvent(&plain);
    event->setAccepted(plain.isAccepted());
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

TMemoTextSource::TMemoTextSource(const QTextDocument& document) : next_(document.begin()) {}

std::size_t TMemoTextSource::Read(char* buffer, std::size_t size) {
  std::size_t copied = 0;
  while (copied < size) {
    if (offset_ == pending_.size() && !NextLine()) break;
    const std::size_t n = std::min(size - copied, pending_.size() - offset_);
    std::copy_n(pending_.data() + offset_, n, buffer + copied);
    offset_ += n;
    copied += n;
  }
  return copied;
}

bool TMemoTextSource::NextLine() {
  if (!next_.isValid()) return false;
  pending_.clear();
  offset_ = 0;
  AppendLineAnsi(pending_, next_.text());
  next_ = next_.next();
  if (next_.isValid()) pending_ += "\r\n";
  return true;
}

}  // namespace app
