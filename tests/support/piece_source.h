// A text source that hands its text over in pieces, for checking that the
// parser gives the same outcome however its input is cut.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include <objecttext/parser.h>

namespace testsupport {

class TPieceSource final : public objecttext::TTextSource {
 public:
  // Each read gives at most the next of sizes, in turn (all zero or none: as
  // much as is asked for).
  explicit TPieceSource(std::string_view text, std::vector<std::size_t> sizes = {})
      : text_(text), sizes_(std::move(sizes)) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    std::size_t n = std::min(size, text_.size());
    if (!sizes_.empty()) {
      if (sizes_[next_] != 0) n = std::min(n, sizes_[next_]);
      next_ = (next_ + 1) % sizes_.size();
    }
    text_.copy(buffer, n);  // copies nothing from an empty text, which may have no data
    text_.remove_prefix(n);
    given_ += n;
    return n;
  }

  // How many characters have been handed over so far.
  std::size_t Given() const noexcept { return given_; }

 private:
  std::string_view text_;
  std::vector<std::size_t> sizes_;
  std::size_t next_ = 0;
  std::size_t given_ = 0;
};

}  // namespace testsupport
