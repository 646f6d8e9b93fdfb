// Digests of texts.
#pragma once

#include "platform/rtl/String.h"

class ZYMHachage {
 public:
  ZYMHachage() = delete;
  // MD5 of the text's UTF-8 bytes, 32 lower-case hexadecimal digits.
  static String MD5(const String& Chaine);
};
