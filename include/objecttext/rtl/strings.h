// String lists: ordered lines of single-byte text with an append-a-line
// operation. Listings write into TStrings; each text area of the window offers one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <objecttext/export.h>

namespace rtl {

class OBJECTTEXT_API TStrings {
 public:
  virtual ~TStrings() = default;
  virtual void Add(std::string_view line) = 0;
};

class OBJECTTEXT_API TStringList final : public TStrings {
 public:
  void Add(std::string_view line) override { lines_.emplace_back(line); }
  std::size_t Count() const noexcept { return lines_.size(); }
  const std::string& operator[](std::size_t i) const { return lines_[i]; }
  const std::vector<std::string>& Lines() const noexcept { return lines_; }
  void Clear() noexcept { lines_.clear(); }
  // The lines, each followed by CR LF.
  std::string Text() const;

 private:
  std::vector<std::string> lines_;
};

}  // namespace rtl
