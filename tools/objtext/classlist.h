// What objtext classes prints: the classes a text may name, and for one class
// the published properties a text may give it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace objtext {

// Every registered class with its base, then the item classes that the
// registered classes' collections make, which a text names only through them.
std::string ClassesText();

// One class's header line and its published properties in order, with kind,
// default and stored flag; nothing when no class of that name is known
// (ASCII letters compared without case).
std::optional<std::string> ClassText(std::string_view name);

}  // namespace objtext
