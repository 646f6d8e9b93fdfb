#include "data/webservice/U_Encodage.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Strict decoding: overlong forms, surrogates and truncated sequences fail.
bool DecoderUtf8(const unsigned char* s, size_t n, std::u16string& out) {
  size_t i = 0;
  while (i < n) {
    uint32_t c = s[i];
    size_t suite;
    uint32_t min;
    if (c < 0x80) {
      out.push_back(static_cast<char16_t>(c));
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      suite = 1, min = 0x80, c &= 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      suite = 2, min = 0x800, c &= 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      suite = 3, min = 0x10000, c &= 0x07;
    } else {
      return false;
    }
    if (n - i <= suite) return false;
    for (size_t k = 1; k <= suite; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      c = (c << 6) | (s[i + k] & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += suite + 1;
  }
  return true;
}

}  // namespace

uint32_t UTF8::ToUnicode(char16_t* Dest, uint32_t MaxDestChars, const char* Source, uint32_t SourceBytes) {
  if (!Source) return 0;
  const bool termine = SourceBytes == UINT32_MAX;
  const size_t n = termine ? std::strlen(Source) + 1 : SourceBytes;
  std::u16string u;
  if (!DecoderUtf8(reinterpret_cast<const unsigned char*>(Source), n, u)) return 0;
  if (!Dest || MaxDestChars == 0) return static_cast<uint32_t>(u.size());
  uint32_t r = static_cast<uint32_t>(std::min<size_t>(u.size(), MaxDestChars));
  std::memcpy(Dest, u.data(), r * sizeof(char16_t));
  if (termine && r > 0 && r == u.size() && Dest[r - 1] == 0) return r;
  // The null must fit in the buffer too (a single character gives way to it).
  if (r == MaxDestChars) --r;
  Dest[r] = 0;
  return r;
}

String UTF8::ConvertirEnChaine(const std::string& S, uint32_t Size) {
  std::vector<char16_t> tampon(16385);
  const uint32_t n = std::min<uint32_t>(Size, static_cast<uint32_t>(S.size()));
  uint32_t l = ToUnicode(tampon.data(), static_cast<uint32_t>(tampon.size()), S.data(), n);
  return String(tampon.data(), l);
}

String UTF8::Decoder(const String& Chaine) {
  struct Paire {
    const char16_t* motif;
    const char16_t* devient;
  };
  static const Paire table[] = {
      {u"\u00C3\u00A2", u"â"}, {u"\u00C3\u00A9", u"é"}, {u"\u00C3\u00A8", u"è"}, {u"\u00C3\u00AA", u"ê"},
      {u"\u00C3\u00AB", u"ë"}, {u"\u00C3\u00AE", u"î"}, {u"\u00C3\u00AF", u"ï"}, {u"\u00C3\u00B4", u"ô"},
      {u"\u00C3\u00B6", u"ö"}, {u"\u00C3\u00B9", u"ù"}, {u"\u00C3\u00BB", u"û"}, {u"\u00C3\u00BC", u"ü"},
      {u"\u00C3\u00A7", u"ç"}, {u"\u00C5\u2019", u"Œ"}, {u"\u00C5", u"œ"},       {u"\u00E2\u00AC", u"€"},
      {u"\u00C2\u00B0", u"°"}, {u"\u00C3\u002C", u"Â"}, {u"\u00C3\u2030", u"É"}, {u"\u00C3\u02C6", u"È"},
      {u"\u00C3\u0160", u"Ê"}, {u"\u00C3\u2039", u"Ë"}, {u"\u00C3\u017D", u"Î"}, {u"\u00C3\u201D", u"Ô"},
      {u"\u00C3\u2013", u"Ö"}, {u"\u00C3\u2122", u"Ù"}, {u"\u00C3\u203A", u"Û"}, {u"\u00C3\u0153", u"Ü"},
      {u"\u00C3\u2021", u"Ç"}, {u"\u00C3\u20AC", u"À"}, {u"\u00C3", u"à"},
  };
  String r = Chaine;
  for (const Paire& p : table) r = rtl::StringReplaceAll(r, p.motif, p.devient);
  return r;
}

String JSONEncoder::Encoder(const String& Chaine) {
  String r = rtl::StringReplaceAll(Chaine, u"\r\n", u"\\n");
  r = rtl::StringReplaceAll(r, u"\r", u"\\n");
  return rtl::StringReplaceAll(r, u"\n", u"\\n");
}
