/*
 * Checks the small conversion classes for text, Booleans, decimals, variants, memo fields and
 * hashes. Nearly every test is a table of inputs and expected results run through one function, so
 * a new case is usually one more row. Many functions come in a strict form that raises an
 * exception and a lenient one that gives zero, and the tables hold both to the same inputs.
 * Decimal texts use a comma, as in French, whatever the kind of value.
 */
#include <gtest/gtest.h>

#include "base/U_ZYMException.h"
#include "base/U_ZYMHachage.h"
#include "base/U_ZYMType.h"
#include "base/U_ZYMWPChaine.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Json.h"
#include "platform/rtl/StringList.h"

namespace {

TEST(ZYMChaine, ExtraireEltSyntaxical) {
  // The element is returned and the text keeps the rest, without the separator between them.
  // inverse takes the last element instead of the first. When the separator is empty or not found,
  // the whole text is returned and nothing is left.
  struct { String chaine, sep; bool inverse; String jeton, reste; } cas[] = {
      {u"a;b;c", u";", false, u"a", u"b;c"},
      {u"a;b;c", u";", true, u"c", u"a;b"},
      {u"a;", u";", false, u"a", u""},
      {u";a", u";", true, u"a", u""},
      {u"abc", u";", false, u"abc", u""},
      {u"abc", u"", false, u"abc", u""},
      {u"", u";", false, u"", u""},
      {u"a£¤b£¤c", u"£¤", false, u"a", u"b£¤c"},
      {u"a£¤b£¤c", u"£¤", true, u"c", u"a£¤b"},
      {u";;", u";", false, u"", u";"},
  };
  for (auto& c : cas) {
    // The call shortens its argument, so each case works on a copy.
    String s = c.chaine;
    EXPECT_EQ(ZYMChaine::ExtraireEltSyntaxical(s, c.sep, c.inverse), c.jeton) << rtl::ToUtf8(c.chaine);
    EXPECT_EQ(s, c.reste) << rtl::ToUtf8(c.chaine);
  }
  String s = u"x,y";
  EXPECT_EQ(ZYMChaine::ExtraireEltSyntaxical(s, u',', false), u"x");
  EXPECT_EQ(s, u"y");
  // Reading a whole list until the text is used up.
  String liste = u"1;2;;3";
  // The loop ends because an element without a separator behind it empties the text. The empty
  // element between two separators is returned, but a text that ends with a separator gives no
  // empty last element.
  std::vector<String> lus;
  while (!liste.empty()) lus.push_back(ZYMChaine::ExtraireEltSyntaxical(liste, u";"));
  EXPECT_EQ(lus, (std::vector<String>{u"1", u"2", u"", u"3"}));
}

TEST(ZYMChaine, OccurrencesAndPositions) {
  // Matches do not overlap: after the one at the start of "aaa" a single letter is left.
  EXPECT_EQ(ZYMChaine::CompterOccurences(u"aaa", u"aa"), 1);
  EXPECT_EQ(ZYMChaine::CompterOccurences(u"abAB ab", u"ab"), 2);
  EXPECT_EQ(ZYMChaine::CompterOccurences(u"abc", u""), 0);
  EXPECT_TRUE(ZYMChaine::PossedeOccurence(u"xyz", u"yz"));
  EXPECT_FALSE(ZYMChaine::PossedeOccurence(u"xyz", u"Y"));
  // The text sought comes first. Positions start at 1, and 0 means not found, which is also the
  // answer for an empty text.
  EXPECT_EQ(ZYMChaine::PosIgnoreCase(u"where", u"SELECT * FROM T WHERE X"), 17);
  EXPECT_EQ(ZYMChaine::PosIgnoreCase(u"É", u"é"), 0);  // a-z only
  EXPECT_EQ(ZYMChaine::PosIgnoreCase(u"", u"abc"), 0);
  // Here positions start at 0 and -1 means not found, unlike PosIgnoreCase. The last blank of "a
  // b\r\nc d" is at 6. An empty separator is passed over.
  EXPECT_EQ(ZYMChaine::LastIndexOfAny(u"a b\r\nc d", {u" ", u"\r\n"}), 6);
  EXPECT_EQ(ZYMChaine::LastIndexOfAny(u"abc", {u" ", u""}), -1);
  EXPECT_EQ(ZYMChaine::Remplacer(u"Un deux UN", {u"un", u"deux"}, u"x"), u"x x x");
  // Without flags, as above, every match is replaced and case is ignored. Explicit flags take the
  // place of that default, so with rfReplaceAll alone "Un" stays.
  EXPECT_EQ(ZYMChaine::Remplacer(u"Un un", {u"un"}, u"x", rtl::rfReplaceAll), u"Un x");
}

TEST(ZYMChaine, RemplacerHorsChaines) {
  // Only text outside quotes is replaced, and case is ignored. A doubled quote, as in 'it''s',
  // closes one stretch and opens the next at once, so its content stays protected.
  struct { String chaine, ancienne, nouvelle, attendu; } cas[] = {
      {u"SELECT \"a\" + a", u"a", u"b", u"SELECT \"a\" + b"},
      {u"x 'it''s' x", u"x", u"y", u"y 'it''s' y"},
      {u"A \"don't\" a", u"a", u"b", u"b \"don't\" b"},  // the other quote is plain text inside
      {u"a 'ouvert a", u"a", u"b", u"b 'ouvert a"},     // never closed: the rest stays
      {u"aucun", u"z", u"y", u"aucun"},
      {u"fin a", u"A", u"b", u"fin b"},                  // last character belongs to the stretch
      {u"\"\"a", u"a", u"b", u"\"\"b"},
      {u"Now() & NOW()", u"now()", u"Date()", u"Date() & Date()"},
  };
  for (auto& c : cas)
    EXPECT_EQ(ZYMChaine::RemplacerHorsChaines(c.chaine, c.ancienne, c.nouvelle), c.attendu) << rtl::ToUtf8(c.chaine);
  EXPECT_EQ(ZYMChaine::RemplacerHorsChaines(u"a b 'a b'", {u"a", u"b"}, u"c"), u"c c 'a b'");
}

TEST(ZYMChaine, AccentsAndCapitals) {
  // One character may become two, as with Æ or Œ, so the result can be longer than the input. ß
  // and € have no entry and pass unchanged.
  EXPECT_EQ(ZYMChaine::ConvertirCaracteresEtendus(u"ÀÆÇÈÌÐÑÒØÙÝŸàæçèìñòøùýÿŒœŠšß€"),
            u"AAECEIDNOOUYYaaeceinoouyyOEoeSsß€");
  // Capitals lose their accents on the way: "é" becomes "E". "ç" and the "É" that is already a
  // capital stay as they are.
  EXPECT_EQ(ZYMChaine::ConvertirEnMajuscule(u"àâäéèêëîïôöùûüç azÉ"), u"AAAEEEEIIOOUUUç AZÉ");
}

TEST(ZYMChaine, IntegerConversionsFailOrGiveZero) {
  // valide tells whether the strict call must succeed. The lenient call gives 0 for each bad text,
  // so 0 alone does not tell a failure from "0" or an empty text. "$1F" is hexadecimal, and
  // 2147483648 is one past the largest 32-bit value.
  struct { String texte; bool valide; int32_t valeur; } cas[] = {
      {u"42", true, 42},     {u"-7", true, -7},      {u"$1F", true, 31},   {u"", true, 0},
      {u"12a", false, 0},    {u"1 2", false, 0},     {u"2147483648", false, 0}, {u"abc", false, 0},
  };
  for (auto& c : cas) {
    EXPECT_EQ(ZYMChaine::ConvertirEnEntier(c.texte, false), c.valeur) << rtl::ToUtf8(c.texte);
    if (c.valide) {
      EXPECT_EQ(ZYMChaine::ConvertirEnEntier(c.texte, true), c.valeur);
    } else {
      EXPECT_THROW(ZYMChaine::ConvertirEnEntier(c.texte, true), rtl::EConvertError) << rtl::ToUtf8(c.texte);
    }
  }
  // Both ordinary and no-break spaces are removed before the conversion.
  EXPECT_EQ(ZYMChaine::ConvertirEnEntierIgnorerEspace(u" 1 234\u00A0567 ", true), 1234567);
  // 64-bit reading, 32-bit result.
  EXPECT_EQ(ZYMChaine::ConvertirEnEntier64(u"2147483647", true), 2147483647);
  EXPECT_THROW(ZYMChaine::ConvertirEnEntier64(u"3000000000", true), rtl::EConvertError);
  EXPECT_EQ(ZYMChaine::ConvertirEnEntier64(u"3000000000", false), 0);
  EXPECT_EQ(ZYMChaine::ConvertirEnEntier64IgnorerEspace(u" -12 000 ", true), -12000);
  // A text may pass this test and still not fit the 32-bit conversions, as 30 000 000 000 shows.
  EXPECT_TRUE(ZYMChaine::EstUnEntier(u" 30 000 000 000 "));
  EXPECT_FALSE(ZYMChaine::EstUnEntier(u"1,5"));
  // An empty text is not an integer here, although ConvertirEnEntier accepts it as 0.
  EXPECT_FALSE(ZYMChaine::EstUnEntier(u""));
  EXPECT_TRUE(ZYMChaine::EstUnEntierFlottant(u"1 234,5"));
  EXPECT_FALSE(ZYMChaine::EstUnEntierFlottant(u"1.5"));
  // Only the digits stay. The minus sign and the comma go as well, so the result may stand for
  // quite another number.
  EXPECT_EQ(ZYMChaine::SupprimerCaractereNonEntier(u"a1-2,3é"), u"123");
}

TEST(ZYMChaine, DecimalAndCurrencyConversions) {
  EXPECT_DOUBLE_EQ(ZYMChaine::ConvertirEnDouble(u"1,5", true), 1.5);
  EXPECT_DOUBLE_EQ(ZYMChaine::ConvertirEnDouble(u"", true), 0);
  // The plain conversion takes the comma alone as decimal sign. The versions below that ignore
  // spaces accept a point as well.
  EXPECT_THROW(ZYMChaine::ConvertirEnDouble(u"1.5", true), rtl::EConvertError);
  EXPECT_DOUBLE_EQ(ZYMChaine::ConvertirEnDouble(u"1.5", false), 0);
  EXPECT_DOUBLE_EQ(ZYMChaine::ConvertirEnDoubleIgnorerEspace(u" 1 234.5 ", true), 1234.5);
  EXPECT_DOUBLE_EQ(ZYMChaine::ConvertirEnDoubleIgnorerEspace(u"12,25", true), 12.25);
  // raw is the amount times 10000, the unit in which Currency keeps its four decimals: 1234.56
  // becomes 12345600 and -0,0001 becomes -1.
  struct { String texte; int64_t raw; } cas[] = {
      {u"  ", 0}, {u"1 234.56", 12345600}, {u"1\u00A0234,5", 12345000}, {u"-0,0001", -1}, {u"12", 120000},
  };
  for (auto& c : cas) EXPECT_EQ(ZYMChaine::ConvertirChaineEnCurr(c.texte).Raw(), c.raw) << rtl::ToUtf8(c.texte);
  EXPECT_THROW(ZYMChaine::ConvertirChaineEnCurr(u"12x"), rtl::EConvertError);
}

TEST(ZYMChaine, CodesOnNDigits) {
  EXPECT_EQ(ZYMChaine::ConvertirCodeNumSurNDigits(7, 3), u"007");
  // The number of digits is a minimum, so a longer code is not cut.
  EXPECT_EQ(ZYMChaine::ConvertirCodeNumSurNDigits(1234, 2), u"1234");
  // A negative code gives empty text, while a code that is not a number raises the exception
  // checked below.
  EXPECT_EQ(ZYMChaine::ConvertirCodeNumSurNDigits(-1, 3), u"");
  EXPECT_EQ(ZYMChaine::ConvertirCodeNumSurNDigits(u"-1", 3), u"");
  EXPECT_EQ(ZYMChaine::ConvertirCodeNumSur2Digits(u"5"), u"05");
  EXPECT_EQ(ZYMChaine::ConvertirCodeNumSur2Digits(9), u"09");
  try {
    ZYMChaine::ConvertirCodeNumSurNDigits(u"A1", 2);
    FAIL();
  } catch (const EZYMException& e) {
    EXPECT_EQ(e.Fonction(), u"ZYMChaine.ConvertirCodeNumSurNDigits()");
    EXPECT_EQ(e.Details(), u"Le code donné \"A1\" doit être de type numérique pour être traité");
    EXPECT_EQ(e.Code(), 0);
  }
}

TEST(ZYMChaine, BlanksTruncationAndKeys) {
  // SupprimerEspaces takes out ordinary spaces only, while RetirerEspaces takes no-break spaces
  // too.
  EXPECT_EQ(ZYMChaine::SupprimerEspaces(u" a b\u00A0c "), u"ab\u00A0c");
  EXPECT_EQ(ZYMChaine::RetirerEspaces(u" a b\u00A0c "), u"abc");
  // taille includes the three dots, so 5 keeps two characters, but a taille of 2 still gives all
  // three dots. With mot, the last separator of the whole text is used if it lies within the part
  // kept. For "un deux trois quatre" and 12, nine characters are kept and the last blank is at 13,
  // so the word is cut: "un deux t...".
  struct { String s; int taille; bool mot; String attendu; } cas[] = {
      {u"abcdef", 6, false, u"abcdef"},
      {u"abcdef", 5, false, u"ab..."},
      {u"abcdef", 2, false, u"..."},
      {u"un deux trois", 10, true, u"un deux..."},  // kept part cut at the last blank
      {u"un deux trois", 8, true, u"un de..."},   // last blank (7) beyond the kept part
      {u"un deux trois quatre", 12, true, u"un deux t..."},
      {u"un\r\ndeux trois", 13, true, u"un\r\ndeux..."},
      {u"un\r\ndeux", 7, true, u"un..."},
      {u" abcdef", 5, true, u" a..."},            // a separator at 0 does not count
  };
  for (auto& c : cas)
    EXPECT_EQ(ZYMChaine::Tronquer(c.s, c.taille, c.mot), c.attendu) << rtl::ToUtf8(c.s) << " " << c.taille;
  EXPECT_TRUE(ZYMChaine::EstAlphaNumerique(u"Ab9", false));
  EXPECT_FALSE(ZYMChaine::EstAlphaNumerique(u"A b", false));
  EXPECT_TRUE(ZYMChaine::EstAlphaNumerique(u"A b", true));
  EXPECT_FALSE(ZYMChaine::EstAlphaNumerique(u"é", true));
  // An empty text passes, so callers that need content must check for it themselves.
  EXPECT_TRUE(ZYMChaine::EstAlphaNumerique(u"", false));
  // An accepted key comes back, a lower case letter as its capital, and a refused one becomes 0.
  // The two flags are independent: allowing "#" does not allow "*". Code 8 is the backspace, which
  // has to pass for typing to be corrected.
  struct { char16_t in; bool diese, meta; char16_t out; } touches[] = {
      {u'a', false, false, u'A'}, {8, false, false, 8}, {u'_', false, false, u'_'}, {u'#', false, false, 0},
      {u'#', true, false, u'#'},  {u'*', false, true, u'*'}, {u'[', false, true, u'['}, {u'*', true, false, 0},
      {u'é', true, true, 0},      {u' ', true, true, 0},
  };
  for (auto& t : touches) {
    char16_t k = t.in;
    ZYMChaine::CaracteresCodeAutorise(k, t.diese, t.meta);
    EXPECT_EQ(k, t.out) << static_cast<int>(t.in);
  }
}

TEST(ZYMChaine, ShortStringsAndOem) {
  ShortString s;
  ZYMChaine::ConvertirEnShortString(String(255, u'é'), s);
  // Byte 0 holds the length and the characters start at 1, one ANSI byte each. A length byte
  // cannot go past 255, hence the limit tested next.
  EXPECT_EQ(s[0], 255);
  EXPECT_EQ(s[255], 0xE9);
  EXPECT_EQ(ShortStringVersTexte(s), String(255, u'é'));
  try {
    ZYMChaine::ConvertirEnShortString(String(256, u'x'), s);
    FAIL();
  } catch (const EZYMException& e) {
    EXPECT_EQ(e.Message(), u"ZYMChaine.ConvertirEnShortString() : La chaine ne peut pas être convertie car elle "
                           u"dépasse les 255 caractères.");
  }
  // The same excess raises a class of its own here, so a handler can tell it from other errors.
  EXPECT_THROW(TZYMWPChaine::ConvertirEnShortString(String(256, u'x'), s), EZYMWPTailleChaineException);
  // To OEM: each OEM byte as the character of that code, the euro kept.
  EXPECT_EQ(ZYMChaine::ConvertirEnOEM(u"é€a"), String(u"\u0082€a"));
  // A list read as ANSI from an OEM file comes back right, euro included.
  TStringList l;
  // Byte 0x82 is "é" in the OEM code page but was read as ANSI, which gives U+201A. The conversion
  // turns such characters back. 0x80 is left as the euro, although OEM has another character
  // there.
  l.LoadFromBytes("caf\x82\r\n\x80 5", rtl::TEncoding::Ansi);
  ZYMChaine::ConvertirListeOEMEnChar(l);
  EXPECT_EQ(l[0], u"café");
  EXPECT_EQ(l[1], u"€ 5");
  String dst;
  EXPECT_TRUE(ZYMOEM::ConvertirEnChar(u"\u201A", dst));
  EXPECT_EQ(dst, u"é");
}

TEST(ZYMChaine, JsonChecksAndValues) {
  // The start is judged without skipping blanks, and an array counts only if it is empty or begins
  // with an object. "[1]" is thus valid JSON but refused.
  struct { String texte; bool debut, vide; } cas[] = {
      {u"{\"a\":1}", true, false}, {u"[{\"a\":1}]", true, false}, {u"{}", true, true}, {u"[]", true, true},
      {u" {\"a\":1}", false, false}, {u"[1]", false, false},    {u"", false, false},
  };
  for (auto& c : cas) {
    EXPECT_EQ(ZYMChaine::EstDebutJSON(c.texte), c.debut) << rtl::ToUtf8(c.texte);
    EXPECT_EQ(ZYMChaine::EstJSONVide(c.texte), c.vide) << rtl::ToUtf8(c.texte);
  }
  auto json = rtl::ParseJSONValue(u"{\"a\":{\"b\":[{\"c\":\"x\\u00e9\"},2.5]},\"t\":true,\"n\":null,\"o\":{}}");
  // Null, an object, a missing name, an index past the end and a name asked of an array all give
  // empty text. A caller cannot tell these cases apart.
  struct { String chemin, attendu; } vals[] = {
      {u"a.b[0].c", u"xé"}, {u"a.b[1]", u"2.5"}, {u"t", u"true"}, {u"n", u""},
      {u"o", u""},          {u"absent", u""},    {u"a.b[9]", u""}, {u"a.b.c", u""},
  };
  for (auto& v : vals) EXPECT_EQ(ZYMChaine::RecupererValeurJSON(v.chemin, *json), v.attendu) << rtl::ToUtf8(v.chemin);
  EXPECT_THROW(rtl::ParseJSONValue(u"{\"a\":}"), rtl::EJSONParseException);
  // Very deep nesting has to end in the ordinary parse exception and not in a stack overflow.
  EXPECT_THROW(rtl::ParseJSONValue(String(2000, u'[')), rtl::EJSONParseException);
}

TEST(ZYMChaine, Utf8SeenAsAnsi) {
  // Each character of the input stands for one UTF-8 byte read as ANSI: "Ã©" is C3 A9, which is
  // "é". The first three characters are the UTF-8 mark, and it is dropped.
  EXPECT_EQ(ZYMChaine::ConvertirUTF8EnString(u"ï»¿Ã©tÃ©"), u"été");
  EXPECT_EQ(ZYMChaine::ConvertirUTF8EnString(u"Ã©"), u"é");
  EXPECT_EQ(ZYMChaine::ConvertirUTF8EnString(u"abc"), u"abc");
}

TEST(ZYMBooleen, TextForms) {
  EXPECT_EQ(ZYMBooleen::ConvertirEnChaine(true), u"True");
  EXPECT_EQ(ZYMBooleen::ConvertirEnChaine(false), u"False");
  // Outer blanks and case are ignored, and French and English words are both accepted. Anything
  // else raises an exception and does not count as false.
  struct { String texte; bool valeur; } cas[] = {
      {u" vrai ", true}, {u"TRUE", true}, {u"1", true}, {u"faux", false}, {u"False", false}, {u"0", false},
  };
  for (auto& c : cas) EXPECT_EQ(ZYMBooleen::ObtenirDepuisChaine(c.texte), c.valeur) << rtl::ToUtf8(c.texte);
  try {
    ZYMBooleen::ObtenirDepuisChaine(u" oui");
    FAIL();
  } catch (const EZYMException& e) {
    // The message quotes the text before trimming, which is why two blanks stand before "oui".
    EXPECT_EQ(e.Message(), u"ZYMBooleen.ObtenirDepuisChaine() : La valeur  oui ne peut être interprétée en valeur "
                           u"booléenne");
  }
}

TEST(ZYMDecimal, ToleranceOnMagnitudes) {
  // A tolerance of -1 asks for the built-in one. The cases place it above the 0.00000001 used
  // further down and below 0.1.
  EXPECT_TRUE(ZYMDecimal::EstEgal(0.1 + 0.2, 0.3, -1));
  EXPECT_TRUE(ZYMDecimal::EstSuperieur(-5, 3, -1));  // magnitudes are compared
  EXPECT_TRUE(ZYMDecimal::EstEgal(-3, 3, -1));
  // The difference is about 0.1: more than 0.01, so 1 is the smaller, but less than 0.2, so the
  // next line finds them equal.
  EXPECT_TRUE(ZYMDecimal::EstInferieur(1, 1.1, 0.01));
  EXPECT_TRUE(ZYMDecimal::EstEgal(1, 1.1, 0.2));
  // 1 is slightly the smaller, but the gap is within the tolerance and counts as equal.
  EXPECT_TRUE(ZYMDecimal::EstSuperieurOuEgal(1, 1.00000001, -1));
  EXPECT_TRUE(ZYMDecimal::EstInferieurOuEgal(2, 2, 0));
  EXPECT_FALSE(ZYMDecimal::EstDifferent(5, 5.000000001, -1));
  EXPECT_TRUE(ZYMDecimal::EstDifferent(5, 5.1, -1));
}

TEST(ZYMVarRec, TextOfEachKind) {
  using T = TVarRec::Type;
  // Booleans give VRAI or FAUX here, while ZYMBooleen and ZYMVariant give True or False. The raw
  // Currency 12345 stands for 1,2345.
  struct { TVarRec v; String attendu; } cas[] = {
      {TVarRec(12), u"12"},
      {TVarRec(static_cast<long long>(1) << 40), u"1099511627776"},
      {TVarRec(true), u"VRAI"},
      {TVarRec(false), u"FAUX"},
      {TVarRec(u'x'), u"x"},
      {TVarRec(u"pw"), u"pw"},
      {TVarRec(String(u"s")), u"s"},
      {TVarRec::Texte(T::AnsiString, u"a"), u"a"},
      {TVarRec(1.5), u"1,5"},
      {TVarRec(rtl::Currency::FromRaw(12345)), u"1,2345"},
      {TVarRec(rtl::Variant(2.25)), u"2,25"},
      {TVarRec(rtl::Variant::Null()), u""},
  };
  for (auto& c : cas) EXPECT_EQ(ZYMVarRec::ConvertirEnChaine(c.v), c.attendu) << rtl::ToUtf8(c.attendu);
  int objet = 0;
  // These kinds carry only an address and have no text form, so each must raise and not print the
  // address.
  for (T t : {T::Object, T::Pointer, T::Class, T::Interface}) {
    try {
      ZYMVarRec::ConvertirEnChaine(TVarRec::Reference(t, &objet));
      FAIL();
    } catch (const EZYMException& e) {
      EXPECT_EQ(e.Message(), u"ZYMVarRec.ConvertirEnChaine() : Type de paramêtre pour l'array de constantes non géré !");
    }
  }
}

TEST(ZYMVariant, TextOfEachKind) {
  // A real number is given with 15 significant digits. A date without a time part shows the day
  // alone, and the time is added only when there is one. Null and an empty variant both give empty
  // text.
  struct { rtl::Variant v; String attendu; } cas[] = {
      {rtl::Variant(1.0 / 3), u"0,333333333333333"},
      {rtl::Variant(rtl::Currency::FromRaw(-15000)), u"-1,5"},
      {rtl::Variant::FromDate(rtl::EncodeDate(2026, 12, 19)), u"19/12/2026"},
      {rtl::Variant::FromDate(rtl::EncodeDate(2026, 12, 19) + rtl::EncodeTime(8, 26, 22, 0)), u"19/12/2026 08:26:22"},
      {rtl::Variant(7), u"7"},
      {rtl::Variant(true), u"True"},
      {rtl::Variant(u"t"), u"t"},
      {rtl::Variant::Null(), u""},
      {rtl::Variant(), u""},
  };
  for (auto& c : cas) EXPECT_EQ(ZYMVariant::ConvertirEnChaine(c.v), c.attendu) << rtl::ToUtf8(c.attendu);
}

TEST(ZYMMemo, DropsOneTrailingNul) {
  EXPECT_EQ(ZYMMemo::Formater(String(u"abc") + u'\0'), u"abc");
  // The length is passed because the constructor would otherwise stop at the first NUL. Of the two
  // at the end, only one goes.
  EXPECT_EQ(ZYMMemo::Formater(String(u"ab\0\0", 4)), String(u"ab\0", 3));
  EXPECT_EQ(ZYMMemo::Formater(u"abc"), u"abc");
  EXPECT_EQ(ZYMMemo::Formater(u""), u"");
}

TEST(ZYMHachage, Md5) {
  // The digest is written as 32 lower case hexadecimal digits, and empty text is hashed like any
  // other.
  EXPECT_EQ(ZYMHachage::MD5(u""), u"d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(ZYMHachage::MD5(u"abc"), u"900150983cd24fb0d6963f7d28e17f72");
  // Shows that the accent reaches the hash, without fixing which bytes "é" is turned into.
  EXPECT_NE(ZYMHachage::MD5(u"é"), ZYMHachage::MD5(u"e"));
}

}  // namespace
