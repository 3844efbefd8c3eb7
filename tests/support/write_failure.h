// A component whose text would not read back: both ways of writing it, as
// text and as a tree, refuse it with the same conversion error.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include <objecttext/conversions.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/writer.h>

namespace testsupport {

inline void ExpectBothWritersRefuse(const rtl::TComponent& object, const std::string& message) {
  try {
    objecttext::ClassesToString(object);
    ADD_FAILURE() << "written as text: " << message;
  } catch (const rtl::EConvertError& e) {
    EXPECT_EQ(e.Message(), message);
  }
  try {
    objecttext::BuildObjectTextNode(object);
    ADD_FAILURE() << "written as a tree: " << message;
  } catch (const rtl::EConvertError& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

}  // namespace testsupport
