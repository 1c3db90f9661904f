#pragma once
#include <cctype>
#include <string>

namespace testsupport {

// The name of a parameterised test's case, from the case's name field: its
// letters and digits, anything else as "_". For INSTANTIATE_TEST_SUITE_P.
struct CaseName {
  template <class Info>
  std::string operator()(const Info& info) const {
    std::string n = info.param.name;
    for (char& c : n)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
  }
};

}  // namespace testsupport
