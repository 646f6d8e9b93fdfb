// Short strings: a length byte and at most 255 ANSI bytes, as layout files store them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"

// [0] is the length, [1..255] the bytes.
using ShortString = std::array<uint8_t, 256>;

// The text of a short string (its bytes read as ANSI).
String ShortStringVersTexte(const ShortString& S);

class EZYMWPTailleChaineException : public rtl::Exception {
  using rtl::Exception::Exception;
};

class TZYMWPChaine {
 public:
  TZYMWPChaine() = delete;
  static void ConvertirEnShortString(const String& Chaine, ShortString& Result);
};
