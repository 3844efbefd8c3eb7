/*
 * Joins the list's lines into one string, each ended by CR LF, the last included.
 */
#include <objecttext/rtl/strings.h>

namespace rtl {

std::string TStringList::Text() const {
  std::size_t size = 0;
  for (const auto& line : lines_) size += line.size() + 2;
  std::string out;
  out.reserve(size);
  for (const auto& line : lines_) {
    out += line;
    out += "\r\n";
  }
  return out;
}

}  // namespace rtl
