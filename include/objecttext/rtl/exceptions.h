// The failure kinds of the system. Every failure carries its message text;
// ClassName() names the kind, so that tools can report it.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include <objecttext/export.h>

namespace rtl {

class OBJECTTEXT_API Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }
  virtual std::string_view ClassName() const noexcept { return "Exception"; }

 private:
  std::string message_;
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
