// Helpers shared by the evaluator and value-field tests.
#pragma once

#include <string>

#include "platform/rtl/Format.h"
#include "platform/rtl/String.h"

namespace evaltest {

// Cases are written with a point; the code reads the current separator.
inline String F(const std::string& utf8) {
  String s = rtl::FromUtf8(utf8);
  for (char16_t& c : s)
    if (c == u'.') c = rtl::DefaultFormatSettings().DecimalSeparator;
  return s;
}

}  // namespace evaltest
