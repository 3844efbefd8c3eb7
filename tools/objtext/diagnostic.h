// What objtext prints on standard error about a failure: text from the input
// made safe for a terminal and put in the chosen encoding, and the diagnostic
// of check in the form compilers and editors use.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <objecttext/reader.h>
#include <objecttext/rtl/classes.h>
#include <objecttext/rtl/exceptions.h>

namespace objtext {

// How printed text is encoded; the library's own text is Windows-1252.
enum class TEncoding { Utf8, Windows1252 };

// Bytes as they may be printed on a terminal: control characters (C0, DEL,
// and C1 written in UTF-8) shown as \r, \n, \t or \xHH, the rest unchanged.
std::string Visible(std::string_view bytes);

// Windows-1252 text from the library (a message, a line of the input) as
// printed: control characters shown as Visible does, including the C1 ones
// that the code page's five undefined bytes stand for, then encoded.
std::string ShownText(std::string_view ansi, TEncoding encoding);

// "NAME:LINE:COLUMN: error: MESSAGE", the line with a caret under the column,
// and notes: the object path of a reading failure, and the closest published
// property when a name does not exist. text is the Windows-1252 text that was
// read; name is printed as given (Visible).
std::string CheckDiagnostic(std::string_view name, std::string_view text,
                            const rtl::Exception& failure, TEncoding encoding);

// The same form for an entry a reading passed over: "warning:" instead of
// "error:", the line and caret, the path note.
std::string WarningDiagnostic(std::string_view name, std::string_view text,
                              const objecttext::TReadWarning& warning, TEncoding encoding);

// Edits (insertions, deletions, substitutions, swaps of two neighbours) that
// turn a into b, ASCII letters compared without case.
std::size_t EditDistance(std::string_view a, std::string_view b);

// The property of cls (or a component's Left and Top) closest in spelling to
// name, when close enough to be a slip of the keyboard; the first in property
// order among equally close ones.
std::optional<std::string> ClosestProperty(const rtl::TClassInfo& cls, std::string_view name);

}  // namespace objtext
