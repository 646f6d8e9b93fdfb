#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "data/webservice/U_Encodage.h"

namespace {

TEST(Encodage, DecoderRepareLeTexteEncodeDeuxFois) {
  struct {
    String entree, attendu;
  } cas[] = {
      {u"\u00C3\u00A9t\u00C3\u00A9", u"été"},
      {u"gar\u00C3\u00A7on", u"garçon"},
      {u"\u00C3\u2030cole", u"École"},
      {u"\u00C3\u00A2ge \u00C3\u00AEle \u00C3\u00B4t\u00C3\u00A9 \u00C3\u00BC", u"âge île ôté ü"},
      {u"\u00C5\u2019uvre c\u00C5ur", u"Œuvre cœur"},
      {u"12 \u00E2\u00AC 3\u00C2\u00B0", u"12 € 3°"},
      {u"\u00C3\u20AC bient\u00C3\u00B4t", u"À bientôt"},
      // A lone U+00C3 last, so a pair is never broken by it.
      {u"d\u00C3\u00A9j\u00C3 vu", u"déjà vu"},
      {u"texte déjà correct, rien à faire", u"texte déjà correct, rien à faire"},
      {u"", u""},
  };
  for (const auto& c : cas) EXPECT_EQ(UTF8::Decoder(c.entree), c.attendu) << rtl::ToUtf8(c.attendu);
  // Text read the wrong way round, then repaired, comes back whole.
  const String original = u"Élève âgé, façade, île, où, Ô";
  EXPECT_EQ(UTF8::Decoder(rtl::FromAnsi(rtl::ToUtf8(original))), original);
}

TEST(Encodage, JSONEncoderUneEchappementParSautDeLigne) {
  EXPECT_EQ(JSONEncoder::Encoder(u"a\r\nb\rc\nd\n\re"), u"a\\nb\\nc\\nd\\n\\ne");
  EXPECT_EQ(JSONEncoder::Encoder(u"\"guillemets\" et \\"), u"\"guillemets\" et \\");
}

TEST(Encodage, ToUnicode) {
  const char* s = "\xC3\xA9t\xC3\xA9";  // "été", 5 bytes
  char16_t tampon[8];
  // Sizes only.
  EXPECT_EQ(UTF8::ToUnicode(nullptr, 0, s, 5), 3u);
  EXPECT_EQ(UTF8::ToUnicode(nullptr, 0, s, UINT32_MAX), 4u);  // the null counted
  EXPECT_EQ(UTF8::ToUnicode(tampon, 8, nullptr, 5), 0u);
  EXPECT_EQ(UTF8::ToUnicode(tampon, 0, s, 5), 3u);
  // Room to spare: the text and a null after it.
  std::fill(std::begin(tampon), std::end(tampon), u'#');
  EXPECT_EQ(UTF8::ToUnicode(tampon, 8, s, 5), 3u);
  EXPECT_EQ(std::u16string(tampon, 4), std::u16string(u"été\0", 4));
  // Null-terminated source: its null is part of the count.
  EXPECT_EQ(UTF8::ToUnicode(tampon, 8, s, UINT32_MAX), 4u);
  EXPECT_EQ(std::u16string(tampon), u"été");
  // Exactly full: the last character gives way to the null, never past the end.
  std::fill(std::begin(tampon), std::end(tampon), u'#');
  EXPECT_EQ(UTF8::ToUnicode(tampon, 3, s, 5), 2u);
  EXPECT_EQ(std::u16string(tampon, 4), std::u16string(u"ét\0#", 4));
  EXPECT_EQ(UTF8::ToUnicode(tampon, 1, s, 5), 0u);
  EXPECT_EQ(tampon[0], u'\0');
  EXPECT_EQ(tampon[1], u't');
  // Not UTF-8: nothing converted.
  for (const char* faux : {"\xC3", "\xC3(", "\xE9t\xE9", "\xC0\xAF", "\xED\xA0\x80"})
    EXPECT_EQ(UTF8::ToUnicode(tampon, 8, faux, static_cast<uint32_t>(std::strlen(faux))), 0u) << faux;
}

TEST(Encodage, ConvertirEnChaineBorneA16384) {
  EXPECT_EQ(UTF8::ConvertirEnChaine("\xC3\xA9t\xC3\xA9 suite", 5), u"été");
  EXPECT_EQ(UTF8::ConvertirEnChaine("abc", 10), u"abc");
  EXPECT_EQ(UTF8::ConvertirEnChaine("", 0), u"");
  EXPECT_EQ(UTF8::ConvertirEnChaine(std::string(16384, 'a'), 16384).size(), 16384u);
  EXPECT_EQ(UTF8::ConvertirEnChaine(std::string(20000, 'a'), 20000).size(), 16384u);
  EXPECT_EQ(UTF8::ConvertirEnChaine("a\xC3", 2), u"");
}

}  // namespace
