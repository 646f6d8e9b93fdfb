// UTF-8 conversion, the repair of French text whose UTF-8 bytes were read as
// Windows-1252 characters, and the line breaks of JSON texts.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/String.h"

class UTF8 {
 public:
  UTF8() = delete;

  // SourceBytes all ones: Source is null-terminated and its null is converted
  // too. Without Dest (or with MaxDestChars 0): the UTF-16 units needed.
  // Otherwise the length written, a null after it. 0 for no source or bytes
  // that are not UTF-8.
  static uint32_t ToUnicode(char16_t* Dest, uint32_t MaxDestChars, const char* Source, uint32_t SourceBytes);
  // The first Size bytes of S, at most 16384 characters of them.
  static String ConvertirEnChaine(const std::string& S, uint32_t Size);
  static String Decoder(const String& Chaine);
};

class JSONEncoder {
 public:
  JSONEncoder() = delete;
  // Every line break (CR LF, CR or LF) as the escape \n; nothing else.
  static String Encoder(const String& Chaine);
};
