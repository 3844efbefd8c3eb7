// The failure kinds of the system. Every failure carries its message text;
// ClassName() names the kind, so that tools can report it. A failure that
// comes from a text also carries its place there, beside the message, which
// stays exactly as it is.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include <objecttext/export.h>

namespace rtl {

struct TClassInfo;

// Where in a text a failure arose.
struct TTextPlace {
  // The token's line and column, 1-based; the column counts the characters of
  // the text as given, a tab as one. Both 0 when the failure came from
  // reading a tree, which keeps no places. 64 bits: a text may hold more
  // lines than an int counts.
  std::int64_t Line = 0;
  std::int64_t Column = 0;
  // Reading failures: the object path that led there, from the root, with
  // item indexes and child components by name (class name when unnamed), as
  // in TrackList[0].TrackPoints[2].Lonx; empty for the failures of parsing
  // and for those of the root block itself.
  std::string Path;
  // Reading failures: the failure's own message, before the entries it
  // passed through wrapped it ("Property Lonx does not exist").
  std::string Cause;
  // Reading failures of a property entry: the class of the object whose
  // property list the failing name was looked up in.
  const TClassInfo* Class = nullptr;
};

class OBJECTTEXT_API Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }
  virtual std::string_view ClassName() const noexcept { return "Exception"; }

  // Absent when the failure does not come from a text or a tree read from one.
  const std::optional<TTextPlace>& Place() const noexcept { return place_; }
  void SetPlace(TTextPlace place) { place_ = std::move(place); }

 private:
  std::string message_;
  std::optional<TTextPlace> place_;
};

// Syntax errors of object text; the message already holds " on line N".
class OBJECTTEXT_API EParserError final : public Exception {
 public:
  using Exception::Exception;
  std::string_view ClassName() const noexcept override { return "EParserError"; }
};

// Number tokens that are no valid number.
class OBJECTTEXT_API EConvertError final : public Exception {
 public:
  using Exception::Exception;
  std::string_view ClassName() const noexcept override { return "EConvertError"; }
};

// Reading failures, and the wrapper that names the entry a failure passed through.
class OBJECTTEXT_API EReadError final : public Exception {
 public:
  using Exception::Exception;
  std::string_view ClassName() const noexcept override { return "EReadError"; }
};

class OBJECTTEXT_API EClassNotFound final : public Exception {
 public:
  using Exception::Exception;
  std::string_view ClassName() const noexcept override { return "EClassNotFound"; }
};

// Component naming rules.
class OBJECTTEXT_API EComponentError final : public Exception {
 public:
  using Exception::Exception;
  std::string_view ClassName() const noexcept override { return "EComponentError"; }
};

// A float too large in magnitude for a double property.
class OBJECTTEXT_API EOverflow final : public Exception {
 public:
  using Exception::Exception;
  std::string_view ClassName() const noexcept override { return "EOverflow"; }
};

// A class declaration that registering refuses: a name another class holds,
// or a description that would lose values on the way through object text.
class OBJECTTEXT_API ERegistrationError final : public Exception {
 public:
  using Exception::Exception;
  std::string_view ClassName() const noexcept override { return "ERegistrationError"; }
};

}  // namespace rtl
