// An exact rendering of a tree, so that trees compare as strings and a
// mismatch shows where it is. Floats are shown in hexadecimal, signs included;
// string units above 127 as \u escapes.
#pragma once

#include <string>
#include <vector>

#include <objecttext/tree.h>

namespace testsupport {

std::string Dump(const objecttext::TObjectTextNode& node);
std::string Dump(const objecttext::TObjectTextValue& value);
std::string Dump(const std::vector<objecttext::TObjectTextProperty>& properties);

}  // namespace testsupport
