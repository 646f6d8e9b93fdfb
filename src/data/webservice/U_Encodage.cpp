/*
 * Converts UTF-8 bytes to UTF-16, repairs French text that was decoded with the wrong character
 * set, and escapes line breaks for JSON. ConvertirEnChaine goes through ToUnicode with a fixed
 * buffer; the other functions are plain text replacements. Nothing here keeps state between calls.
 */
#include "data/webservice/U_Encodage.h"

#include <algorithm>
#include <cstring>
#include <vector>


uint32_t UTF8::ToUnicode(char16_t* Dest, uint32_t MaxDestChars, const char* Source, uint32_t SourceBytes) {
  if (!Source) return 0;
  const bool termine = SourceBytes == UINT32_MAX;
  // The added 1 takes in the terminating null, so "abc" counts as 4 bytes and a measuring call
  // returns 4.
  const size_t n = termine ? std::strlen(Source) + 1 : SourceBytes;
  const std::string_view octets(Source, n);
  const std::u16string u = rtl::FromUtf8(octets);
  // Bytes that are not UTF-8 come back as replacement characters: the round trip tells.
  if (rtl::ToUtf8(u) != octets) return 0;
  if (!Dest || MaxDestChars == 0) return static_cast<uint32_t>(u.size());
  uint32_t r = static_cast<uint32_t>(std::min<size_t>(u.size(), MaxDestChars));
  std::memcpy(Dest, u.data(), r * sizeof(char16_t));
  // The converted text already ends with its null, which is counted in the result: "abc" in a
  // buffer of 10 returns 4.
  if (termine && r > 0 && r == u.size() && Dest[r - 1] == 0) return r;
  // The null must fit in the buffer too (a single character gives way to it).
  if (r == MaxDestChars) --r;
  Dest[r] = 0;
  return r;
}

String UTF8::ConvertirEnChaine(const std::string& S, uint32_t Size) {
  // 16384 characters plus the null that ToUnicode writes.
  std::vector<char16_t> tampon(16385);
  // Size may exceed the text; the smaller value keeps the read inside S. Invalid UTF-8 gives an
  // empty string.
  const uint32_t n = std::min<uint32_t>(Size, static_cast<uint32_t>(S.size()));
  uint32_t l = ToUnicode(tampon.data(), static_cast<uint32_t>(tampon.size()), S.data(), n);
  return String(tampon.data(), l);
}

String UTF8::Decoder(const String& Chaine) {
  struct Paire {
    const char16_t* motif;
    const char16_t* devient;
  };
  // Order matters: the single characters U+00C5 and U+00C3 come after the pairs that begin with
  // them. Placed earlier, U+00C3 would turn the pair for "é" into "à" followed by a stray sign.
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
  // CR LF goes first, otherwise each pair would give two escapes instead of one.
  String r = rtl::StringReplaceAll(Chaine, u"\r\n", u"\\n");
  r = rtl::StringReplaceAll(r, u"\r", u"\\n");
  return rtl::StringReplaceAll(r, u"\n", u"\\n");
}
