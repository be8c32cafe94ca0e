#pragma once
// Names the cases of a parameterised test after their `name` field, every character that GoogleTest does
// not allow in a test name turned into '_' ("16:9 fullscreen" -> "16_9_fullscreen").
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testsupport {

struct ParamName {
  template <typename P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    std::string n = info.param.name;
    for (char& c : n)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
  }
};

}  // namespace testsupport
