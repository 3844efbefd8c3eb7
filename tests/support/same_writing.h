// Two ways of writing a double that must give the same text, checked value
// by value: the fast paths of the number writers against the one they stand
// in for.
#pragma once

#include <cmath>
#include <ios>
#include <string>

#include <gtest/gtest.h>

#include "objecttext/numberform.h"

namespace testsupport {

class TSameWriting {
 public:
  using TWrite = char* (*)(char*, double);
  TSameWriting(TWrite own, TWrite reference) : own_(own), reference_(reference) {}

  void Check(double v) {
    char own[objecttext::kMaxNumberLength];
    char reference[objecttext::kMaxNumberLength];
    const std::string a(own, own_(own, v));
    const std::string b(reference, reference_(reference, v));
    ASSERT_EQ(a, b) << std::hexfloat << v;
    ++checked_;
  }
  // v, the doubles beside it, and -v.
  void WithNeighbours(double v) {
    Check(v);
    Check(std::nextafter(v, 0.0));
    Check(std::nextafter(v, 2 * v));
    Check(-v);
  }
  // How many values were checked, so that a test can tell its loops ran.
  int Checked() const { return checked_; }

 private:
  TWrite own_, reference_;
  int checked_ = 0;
};

}  // namespace testsupport
