#include "diagnostic.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <objecttext/rtl/ascii.h>
#include <objecttext/rtl/codepage.h>
#include <objecttext/rtl/messages.h>

namespace objtext {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendEscape(std::string& out, unsigned code) {
  switch (code) {
    case '\r':
      out += "\\r";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      out += "\\x";
      out += kHexDigits[(code >> 4) & 0xF];
      out += kHexDigits[code & 0xF];
  }
}

// The Windows-1252 bytes that stand for control characters: C0, DEL, and the
// five bytes the code page leaves undefined, which map to C1 characters.
bool IsAnsiControl(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// Windows-1252 text with its control characters escaped; a tab stays when
// keepTabs, so that a line of the input keeps its layout.
std::string EscapedAnsi(std::string_view ansi, bool keepTabs) {
  std::string out;
  out.reserve(ansi.size());
  for (char ch : ansi) {
    auto c = static_cast<unsigned char>(ch);
    if (IsAnsiControl(c) && !(keepTabs && c == '\t'))
      AppendEscape(out, c);
    else
      out += ch;
  }
  return out;
}

std::string Encoded(std::string ansi, TEncoding encoding) {
  return encoding == TEncoding::Utf8 ? rtl::AnsiToUtf8(ansi) : ansi;
}

// The line'th line of text (1-based, lines end at LF), without its CR LF.
std::string_view LineOf(std::string_view text, std::int64_t line) {
  std::size_t start = 0;
  for (std::int64_t n = 1; n < line; ++n) {
    std::size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) return {};
    start = lf + 1;
  }
  std::size_t end = std::min(text.find('\n', start), text.size());
  std::string_view shown = text.substr(start, end - start);
  if (!shown.empty() && shown.back() == '\r') shown.remove_suffix(1);
  return shown;
}

// Blanks as wide as the shown line up to the column, tabs kept, then "^".
std::string CaretLine(std::string_view line, std::int64_t column) {
  std::string caret;
  for (std::size_t i = 0; i + 1 < static_cast<std::size_t>(column); ++i) {
    if (i >= line.size()) {
      caret += ' ';
      continue;
    }
    auto c = static_cast<unsigned char>(line[i]);
    if (c == '\t')
      caret += '\t';
    else
      caret.append(IsAnsiControl(c) ? EscapedAnsi(line.substr(i, 1), false).size() : 1, ' ');
  }
  caret += '^';
  return caret;
}

// The name in "Property %s does not exist", when message is that message.
std::optional<std::string_view> UnknownPropertyName(std::string_view message) {
  std::string_view pattern = rtl::msg::UnknownProperty;
  const std::size_t hole = pattern.find("%s");
  std::string_view before = pattern.substr(0, hole);
  std::string_view after = pattern.substr(hole + 2);
  if (message.size() <= before.size() + after.size() || !message.starts_with(before) ||
      !message.ends_with(after))
    return std::nullopt;
  return message.substr(before.size(), message.size() - before.size() - after.size());
}

}  // namespace

std::string Visible(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x20 || c == 0x7F) {
      AppendEscape(out, c);
    } else if (c == 0xC2 && i + 1 < bytes.size() &&
               static_cast<unsigned char>(bytes[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(bytes[i + 1]) <= 0x9F) {
      AppendEscape(out, static_cast<unsigned char>(bytes[++i]));  // C1, U+0080 to U+009F
    } else {
      out += bytes[i];
    }
  }
  return out;
}

std::string ShownText(std::string_view ansi, TEncoding encoding) {
  return Encoded(EscapedAnsi(ansi, false), encoding);
}

namespace {

// "NAME:LINE:COLUMN: SEVERITY: MESSAGE", the line and its caret, the path
// note; prefix receives "NAME:LINE:COLUMN: " for further notes.
std::string Located(std::string_view name, std::string_view text, std::string_view severity,
                    std::string_view message, const rtl::TTextPlace* place, TEncoding encoding,
                    std::string& prefix) {
  prefix = Visible(name);
  if (place && place->Line > 0) {
    prefix += ':' + std::to_string(place->Line) + ':' + std::to_string(place->Column);
  }
  prefix += ": ";
  std::string out = prefix;
  out.append(severity).append(": ") += ShownText(message, encoding) + '\n';
  if (!place) return out;
  if (place->Line > 0) {
    std::string_view line = LineOf(text, place->Line);
    out += Encoded(EscapedAnsi(line, true), encoding) + '\n';
    out += CaretLine(line, place->Column) + '\n';
  }
  if (!place->Path.empty())
    out += prefix + "note: while reading " + ShownText(place->Path, encoding) + '\n';
  return out;
}

}  // namespace

std::string WarningDiagnostic(std::string_view name, std::string_view text,
                              const objecttext::TReadWarning& warning, TEncoding encoding) {
  rtl::TTextPlace place;
  place.Line = warning.Line;
  place.Column = warning.Column;
  place.Path = warning.Path;
  std::string prefix;
  return Located(name, text, "warning", warning.Message, &place, encoding, prefix);
}

std::string CheckDiagnostic(std::string_view name, std::string_view text,
                            const rtl::Exception& failure, TEncoding encoding) {
  const std::optional<rtl::TTextPlace>& place = failure.Place();
  std::string prefix;
  std::string out =
      Located(name, text, "error", failure.Message(), place ? &*place : nullptr, encoding, prefix);
  if (!place) return out;
  if (place->Class) {
    if (std::optional<std::string_view> unknown = UnknownPropertyName(place->Cause)) {
      if (std::optional<std::string> closest = ClosestProperty(*place->Class, *unknown))
        out += prefix + "note: did you mean '" + *closest + "'?\n";
    }
  }
  return out;
}

std::size_t EditDistance(std::string_view a, std::string_view b) {
  // Three rows of the usual table: the one two back is needed for swaps.
  std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = rtl::AsciiLower(a[i - 1]) == rtl::AsciiLower(b[j - 1]);
      current[j] =
          std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && rtl::AsciiLower(a[i - 1]) == rtl::AsciiLower(b[j - 2]) &&
          rtl::AsciiLower(a[i - 2]) == rtl::AsciiLower(b[j - 1]))
        current[j] = std::min(current[j], before[j - 2] + 1);
    }
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[b.size()];
}

std::optional<std::string> ClosestProperty(const rtl::TClassInfo& cls, std::string_view name) {
  std::vector<std::string_view> candidates;
  for (const rtl::TPropInfo& prop : cls.Properties) candidates.push_back(prop.Name);
  if (cls.IsComponentClass()) candidates.insert(candidates.end(), {"Left", "Top"});
  // One slip in a short name, two in a longer one, three beyond: more would
  // suggest names that merely share a few letters.
  const std::size_t allowed = name.size() <= 4 ? 1 : name.size() <= 8 ? 2 : 3;
  std::optional<std::string> best;
  std::size_t bestDistance = allowed + 1;
  for (std::string_view candidate : candidates) {
    const std::size_t distance = EditDistance(name, candidate);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = std::string(candidate);
    }
  }
  return best;
}

}  // namespace objtext
