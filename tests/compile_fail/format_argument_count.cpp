// A message formatted with fewer arguments than it has placeholders.
#include <objecttext/rtl/format.h>
#include <objecttext/rtl/messages.h>

int main() {
  return static_cast<int>(rtl::Format(rtl::msg::ParseError, {"Line too long"}).size());
}
