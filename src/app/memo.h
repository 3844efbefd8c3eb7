// The window's multi-line text areas. They hold Unicode text; the rest of the
// program speaks Windows-1252, so every way in and out converts.
#pragma once

#include <QPlainTextEdit>
#include <QTextBlock>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <objecttext/parser.h>
#include <objecttext/rtl/strings.h>

class QTextDocument;

namespace app {

class TMemo : public QPlainTextEdit {
 public:
  explicit TMemo(QWidget* parent = nullptr);

  // Appends text at the very end. When the area is empty or ends with a line
  // break, the text is followed by a line break; otherwise a line break goes
  // before it and none after. Line breaks inside the text start new lines.
  void AppendLine(std::string_view ansi);

  // Appends the lines as AppendLine would one after another, in one edit:
  // a large document makes every edit dearer, so a listing costs one.
  void AppendLines(const std::vector<std::string>& lines);

  // The whole text, lines separated by CR LF exactly as held.
  std::string WholeText() const;

  // A string list whose Add appends one line, so listings write straight in.
  rtl::TStrings& Lines() noexcept { return lines_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class TLines final : public rtl::TStrings {
   public:
    explicit TLines(TMemo& memo) noexcept : memo_(memo) {}
    void Add(std::string_view line) override { memo_.AppendLine(line); }

   private:
    TMemo& memo_;
  };

  bool EndsWithLineBreak() const;
  // Inserts text, whose line breaks are all '\n', at the very end.
  void InsertAtEnd(const QString& text);

  TLines lines_{*this};
  bool caretToEndPending_ = false;
};

// Hands a text area's text to the parser line by line, converting each line
// only when the parser gets to it: reading the first object text costs the
// same however much follows it. The text must not change while it is read.
class TMemoTextSource final : public objecttext::TTextSource {
 public:
  explicit TMemoTextSource(const QTextDocument& document);
  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  bool NextLine();

  QTextBlock next_;
  std::string pending_;  // the current line in Windows-1252, with its CR LF
  std::size_t offset_ = 0;
};

}  // namespace app
