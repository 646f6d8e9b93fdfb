/*
 * Checks how values become SQL literals through three sets of static functions: the Jet dialect,
 * the base class methods that raise EAbstractError, and the base class forms that need no dialect.
 * A test calls one conversion and compares the text it returns, so the tests share no state and
 * can run in any order. Tables of cases drive the conversions chosen by field type, and the input
 * is printed when a case fails. Input texts use day/month/year dates and a decimal comma, so the
 * expectations hold only under such regional settings.
 */
#include <gtest/gtest.h>

#include "base/U_ZYMValSQL.h"
#include "platform/rtl/Exception.h"

namespace {

using namespace db;

TEST(ZYMValSQLJet, DialectForms) {
  // One value carries both parts, 7 March 2026 and 08:05:09, so LaDate and Heure must each pick
  // out their own half and DateHeure must join the two with a plus sign.
  TDateTime dt = rtl::EncodeDate(2026, 3, 7) + rtl::EncodeTime(8, 5, 9, 0);
  EXPECT_EQ(ZYMValSQLJet::Booleen(true), u"TRUE");
  EXPECT_EQ(ZYMValSQLJet::Booleen(false), u"FALSE");
  // The delimiter is the double quote, so only inner double quotes are doubled; the apostrophe
  // stays as it is.
  EXPECT_EQ(ZYMValSQLJet::Texte(u"dit \"oui\" l'ami"), u"\"dit \"\"oui\"\" l'ami\"");
  EXPECT_EQ(ZYMValSQLJet::Texte(u""), u"\"\"");
  EXPECT_EQ(ZYMValSQLJet::Reel(1.5L), u"1.5");
  EXPECT_EQ(ZYMValSQLJet::Reel(-1234567.25L), u"-1234567.25");
  EXPECT_EQ(ZYMValSQLJet::Reel(1e20L), u"1E20");
  EXPECT_EQ(ZYMValSQLJet::LaDate(dt), u"DATESERIAL(2026, 3, 7)");
  EXPECT_EQ(ZYMValSQLJet::Heure(dt), u"TIMESERIAL(8, 5, 9)");
  EXPECT_EQ(ZYMValSQLJet::DateHeure(dt), u"DATESERIAL(2026, 3, 7) + TIMESERIAL(8, 5, 9)");
  // The string forms read with the user's settings.
  EXPECT_EQ(ZYMValSQLJet::DateHeure(u"07/03/2026"), u"DATESERIAL(2026, 3, 7) + TIMESERIAL(0, 0, 0)");
  // The text overloads parse a date alone: an added time raises EConvertError, and so does a bare
  // time given to Heure.
  EXPECT_THROW(ZYMValSQLJet::DateHeure(u"07/03/2026 08:05"), rtl::EConvertError);
  EXPECT_THROW(ZYMValSQLJet::Heure(u"08:05"), rtl::EConvertError);
  EXPECT_EQ(ZYMValSQLJet::LaDate(u"07/03/2026"), u"DATESERIAL(2026, 3, 7)");
  EXPECT_EQ(ZYMValSQLJet::Reel(u"2,5"), u"2.5");
  // With a comma as decimal separator the point is refused, not skipped, so 2.5 can't silently
  // turn into 25.
  EXPECT_THROW(ZYMValSQLJet::Reel(u"2.5"), rtl::EConvertError);
  // The comparison with "Faux" is case-sensitive: "FAUX" counts as ordinary non-empty text and
  // gives TRUE.
  struct { String texte; const char16_t* attendu; } bools[] = {
      {u"", u"FALSE"}, {u"0", u"FALSE"}, {u"Faux", u"FALSE"}, {u"FAUX", u"TRUE"}, {u"1", u"TRUE"}, {u"x", u"TRUE"},
  };
  for (auto& b : bools) EXPECT_EQ(ZYMValSQLJet::Booleen(b.texte), b.attendu) << rtl::ToUtf8(b.texte);
  EXPECT_EQ(ZYMValSQLJet::Booleen(u"0"), u"FALSE");  // a literal is text, not a pointer taken as true
}

TEST(ZYMValSQL, TheAbstractDialectRefuses) {
  EXPECT_THROW(ZYMValSQL::Booleen(true), rtl::EAbstractError);
  EXPECT_THROW(ZYMValSQL::Texte(u"x"), rtl::EAbstractError);
  EXPECT_THROW(ZYMValSQL::Reel(1.0L), rtl::EAbstractError);
  EXPECT_THROW(ZYMValSQL::LaDate(0.0), rtl::EAbstractError);
  EXPECT_THROW(ZYMValSQL::Heure(0.0), rtl::EAbstractError);
  EXPECT_THROW(ZYMValSQL::DateHeure(0.0), rtl::EAbstractError);
  // The date text is a valid one, so the error expected here comes from the missing dialect and
  // not from a failed conversion.
  EXPECT_THROW(ZYMValSQL::DateHeure(u"01/01/2026"), rtl::EAbstractError);
}

TEST(ZYMValSQL, ValeurByFieldType) {
  // The field type picks the conversion. Floats are read with the decimal comma and written with a
  // point, while the currency case already holds a point and comes out unchanged.
  struct { String valeur; TFieldType type; String attendu; } cas[] = {
      {u"a\"b", ftString, u"\"a\"\"b\""},
      {u"m", ftMemo, u"\"m\""},
      {u"0", ftBoolean, u"FALSE"},
      {u"2,5", ftFloat, u"2.5"},
      {u"07/03/2026", ftDate, u"DATESERIAL(2026, 3, 7)"},
      {u"07/03/2026", ftDateTime, u"DATESERIAL(2026, 3, 7) + TIMESERIAL(0, 0, 0)"},
      {u"w\"", ftWideString, u"\"w\"\"\""},  // quoted: a text never reaches SQL bare
      {u"42", ftInteger, u"42"},
      {u"-3.5", ftCurrency, u"-3.5"},
  };
  for (auto& c : cas) EXPECT_EQ(ZYMValSQLJet::Valeur(c.valeur, c.type), c.attendu) << rtl::ToUtf8(c.valeur);
  // Integers are written without quotes, so the text must be checked as a number first; otherwise
  // what follows the semicolon would become a statement.
  EXPECT_THROW(ZYMValSQLJet::Valeur(u"1; DROP TABLE T", ftInteger), rtl::EConvertError);
}

TEST(ZYMValSQL, DialectIndependentForms) {
  EXPECT_EQ(ZYMValSQL::BooleenFrancais(true), u"VRAI");
  EXPECT_EQ(ZYMValSQL::BooleenFrancais(false), u"FAUX");
  // A raw Currency counts ten-thousandths: -12345 / 10000 gives -1.2345.
  EXPECT_EQ(ZYMValSQL::Monnaie(rtl::Currency::FromRaw(-12345)), u"-1.2345");
  EXPECT_EQ(ZYMValSQL::Monnaie(rtl::Currency::FromInt(123456789012LL)), u"123456789012");
  EXPECT_EQ(ZYMValSQL::Double(0.1), u"0.1");
  EXPECT_EQ(ZYMValSQL::Double(1e-5), u"1E-5");
}

TEST(ZYMValSQL, ValeurChamp) {
  // ValeurChamp follows other rules than Valeur: texts take single quotes with apostrophes
  // doubled, and a trailing NUL is dropped. Blank numbers give NULL, but an empty boolean gives
  // FALSE and an empty date 0. Day zero of TDateTime is 30/12/1899, so a value on that day is
  // written as its time alone, or as 0 at midnight. A value with both parts becomes quoted text
  // with dashes.
  struct { TFieldType type; String valeur; String attendu; } cas[] = {
      {ftString, u"l'été", u"'l''été'"},
      {ftWideString, u"", u"''"},
      {ftMemo, String(u"x'") + u'\0', u"'x'''"},
      {ftWideMemo, u"y", u"'y'"},
      {ftInteger, u"  ", u"NULL"},
      {ftSmallint, u"-12", u"-12"},
      {ftAutoInc, u" 7 ", u" 7 "},
      {ftWord, u"", u"NULL"},
      {ftBoolean, u"faux", u"FALSE"},
      {ftBoolean, u"", u"FALSE"},
      {ftBoolean, u"0", u"FALSE"},
      {ftBoolean, u"0,0", u"FALSE"},
      {ftBoolean, u"Vrai", u"TRUE"},
      {ftBoolean, u"-1", u"TRUE"},
      {ftBoolean, u"true", u"TRUE"},
      {ftFloat, u" ", u"NULL"},
      {ftFloat, u"1234,5", u"1234.5"},
      {ftCurrency, u"-0,25", u"-0.25"},
      {ftBCD, u"3", u"3"},
      {ftDate, u"", u"0"},
      {ftDate, u"07/03/2026", u"DATESERIAL(2026,3,7)"},
      {ftDateTime, u"07/03/2026", u"DATESERIAL(2026,3,7)"},
      {ftDateTime, u"07/03/2026 08:05:09", u"'07-03-2026 08:05:09'"},
      {ftDateTime, u"30/12/1899 10:30", u"TIMESERIAL(10,30,0)"},
      {ftDateTime, u"30/12/1899", u"0"},
      {ftTime, u"08:05", u"'08:05'"},
      {ftGuid, u"{a'b}", u"'{a''b}'"},
  };
  for (auto& c : cas)
    EXPECT_EQ(ZYMValSQL::ValeurChamp(c.type, c.valeur), c.attendu) << rtl::ToUtf8(c.valeur) << " " << c.type;
  // Conversion failures, and texts that would be SQL of their own.
  struct { TFieldType type; String valeur; } refus[] = {
      {ftFloat, u"1.5"}, {ftDate, u"32/01/2026"}, {ftDateTime, u"demain"}, {ftInteger, u"1 OR 1=1"},
      {ftInteger, u"$10"}, {ftBoolean, u"1=1 OR X"}, {ftBoolean, u"A'"},
  };
  for (auto& r : refus) EXPECT_THROW(ZYMValSQL::ValeurChamp(r.type, r.valeur), rtl::EConvertError) << rtl::ToUtf8(r.valeur);
}

}  // namespace
