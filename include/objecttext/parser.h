// Parsing object text: the first object block of a text becomes a tree, or
// the parse fails with EParserError ("%s on line %d") or EConvertError, each
// placed (rtl::Exception::Place) at the line and column of its token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <objecttext/tree.h>

#include <objecttext/export.h>

namespace objecttext {

// Where the parser takes its text from: a whole string, or a provider that
// hands the text over in parts. The parser asks only for as much as it needs,
// so a huge text whose first block is small costs only that block.
class OBJECTTEXT_API TTextSource {
 public:
  virtual ~TTextSource() = default;
  // Copies up to size characters of the text into buffer and returns how
  // many; 0 only at the end of the text.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

class OBJECTTEXT_API TStringSource final : public TTextSource {
 public:
  explicit TStringSource(std::string_view text) noexcept : text_(text) {}
  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  std::string_view text_;
};

// The text is single-byte text in the ANSI code page (Windows-1252).
OBJECTTEXT_API TObjectTextNode ParseObjectText(std::string_view text);
OBJECTTEXT_API TObjectTextNode ParseObjectText(TTextSource& source);

// Where a token stands in the text: line and column, 1-based, the column
// counting characters (a tab as one). Line 0 when there is no text, as for
// the calls of a reading from a tree.
struct TTokenPlace {
  std::int64_t Line = 0;
  std::int64_t Column = 0;
};

// The tokens of a block header: the object name (the class name when there
// is none) and the class name.
struct THeaderPlaces {
  TTokenPlace ObjectName;
  TTokenPlace ClassName;
};

// The tokens of a property entry: its name's first, and its value's first.
struct TEntryPlaces {
  TTokenPlace Name;
  TTokenPlace Value;
};

// Takes the first object block as the parser reads it, in text order,
// instead of a tree: blocks, their entries, and the items of collection
// values that are entries of their own. Any other value (a collection inside
// a list included) arrives whole. The grammar that builds the tree reads it,
// and a syntax error ends the parse wherever the sink stands.
class OBJECTTEXT_API TObjectTextSink {
 public:
  virtual ~TObjectTextSink() = default;
  // A block's header; its entries follow, then its child blocks, then EndBlock.
  virtual void BeginBlock(TNodeKind kind, const std::string& objectName,
                          const std::string& className, const THeaderPlaces& at) = 0;
  virtual void EndBlock() = 0;
  // An entry whose value is not a collection, nor a string of narrow tokens.
  virtual void Entry(const std::string& name, TObjectTextValue&& value, const TEntryPlaces& at) = 0;
  // An entry whose value is a string without escapes above 127, in the ANSI
  // code page (Windows-1252), the form a string property holds; every byte
  // stands for one character.
  virtual void StringEntry(const std::string& name, std::string&& ansi, const TEntryPlaces& at) = 0;
  // An entry whose value is a collection (at.Value is its "<"): its items,
  // each with its entries.
  virtual void BeginCollection(const std::string& name, const TEntryPlaces& at) = 0;
  virtual void BeginItem() = 0;
  virtual void EndItem() = 0;
  virtual void EndCollection() = 0;
};

OBJECTTEXT_API void ParseObjectText(TTextSource& source, TObjectTextSink& sink);
// The same over a whole text in memory, read where it stands rather than
// copied block by block.
OBJECTTEXT_API void ParseObjectText(std::string_view text, TObjectTextSink& sink);

}  // namespace objecttext
