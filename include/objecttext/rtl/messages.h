// Every message text of the library, in one place. "%s" and "%d" are filled
// by rtl::Format.
#pragma once

#include <string_view>

namespace rtl::msg {

// Parsing: syntax errors, placed into ParseError.
inline constexpr std::string_view ParseError = "%s on line %d";
inline constexpr std::string_view Expected = "%s expected";          // "OBJECT", "item"
inline constexpr std::string_view CharExpected = "''%s'' expected";  // "=", "]", ","
inline constexpr std::string_view IdentifierExpected = "Identifier expected";
inline constexpr std::string_view NumberExpected = "Number expected";
inline constexpr std::string_view StringExpected = "String expected";
inline constexpr std::string_view InvalidPropertyValue = "Invalid property value";
inline constexpr std::string_view InvalidBinary = "Invalid binary value";
inline constexpr std::string_view InvalidString = "Invalid string constant";
inline constexpr std::string_view LineTooLong = "Line too long";
// Our own: nesting beyond this depth is refused instead of exhausting the stack.
inline constexpr std::string_view NestingTooDeep = "Nesting deeper than %d levels";

// Parsing: number conversion errors, without line number.
inline constexpr std::string_view InvalidInteger = "'%s' is not a valid integer value";
inline constexpr std::string_view InvalidFloat = "'%s' is not a valid floating point value";

// Reading.
inline constexpr std::string_view ClassNotFound = "Class %s not found";
inline constexpr std::string_view UnknownProperty = "Property %s does not exist";
inline constexpr std::string_view InvalidPropertyPath = "Invalid property path";
inline constexpr std::string_view FloatOverflow = "Floating point overflow";
inline constexpr std::string_view InvalidName = "''%s'' is not a valid component name";
inline constexpr std::string_view DuplicateName = "A component named %s already exists";
inline constexpr std::string_view ErrorReading = "Error reading %s%s%s: %s";
inline constexpr std::string_view AncestorNotFound = "Ancestor for '%s' not found";
// Reading into a root the caller made.
inline constexpr std::string_view RootClassDiffers =
    "Object text of class %s cannot be read into a %s";

// Writing: a value that the text has no form for, rather than text that
// would not read back. The value is "INF", "-INF" or "NAN".
inline constexpr std::string_view NotFiniteNumber =
    "Property %s.%s holds %s, which object text does not carry";
// An enumeration or set value without a name, as its number.
inline constexpr std::string_view UnnamedValue =
    "Property %s.%s holds the value %d, which has no name";
inline constexpr std::string_view NotUtf8 = "Property %s.%s holds text that is not UTF-8";

// Registering classes: declarations that would lose data are refused.
inline constexpr std::string_view ClassNameTaken =
    "Class name %s is already registered for another class";
inline constexpr std::string_view NoVirtualConstructor = "Class %s has no virtual constructor";
inline constexpr std::string_view ClassTypeDiffers =
    "A new object of class %s reports the class %s";
inline constexpr std::string_view DefaultDiffers =
    "Property %s.%s has a default that a new object does not have";
inline constexpr std::string_view PropertyTwice = "Class %s publishes the property %s twice";
// Names the text could not carry, or would read as something else.
inline constexpr std::string_view PropertyWithoutName =
    "Class %s publishes a property without a name";
inline constexpr std::string_view PropertyNameNoIdentifier =
    "Property %s.%s has a name that is no identifier";
inline constexpr std::string_view PropertyNameTooLong =
    "Property %s.%s has a name longer than %d characters";
inline constexpr std::string_view PropertyNameReserved =
    "Property %s.%s has the name of a word of object text";
inline constexpr std::string_view PropertyNameDesignPosition =
    "Property %s.%s has the name of a component's design position";
inline constexpr std::string_view PropertyPathTooLong =
    "Property %s.%s is written under a name longer than %d characters";
inline constexpr std::string_view ValueNameNoIdentifier =
    "Property %s.%s has a value named %s, which is no identifier";
inline constexpr std::string_view ValueNameTooLong =
    "Property %s.%s has a value name longer than %d characters";
inline constexpr std::string_view ValueNameReserved =
    "Property %s.%s has a value named %s, which object text reads as a word of its own";
inline constexpr std::string_view ValueNameTwice = "Property %s.%s has two values named %s";
// Former names, which reading takes as well as the current ones.
inline constexpr std::string_view PropertyAliasTaken =
    "Property %s.%s has the former name %s, which the class already uses";
inline constexpr std::string_view FormerClassNameTwice =
    "Class %s has the former name %s, which the class already uses";
inline constexpr std::string_view FormerClassNameNoIdentifier =
    "Class %s has a former name %s, which is no identifier";
// Objects that declarations in the class's body do not describe.
inline constexpr std::string_view ItemClassWithoutConstructor =
    "Property %s.%s holds a collection whose item class %s has no virtual constructor";
inline constexpr std::string_view SubObjectUndeclared =
    "Property %s.%s holds an object whose class lacks its own OBJECTTEXT_CLASS";

}  // namespace rtl::msg
