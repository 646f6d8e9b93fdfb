/*
 * Checks the texts that ZYMFormater builds from numbers, dates and masks, along with its rounding
 * helpers. Most tests walk a table of inputs and expected results, and each failure prints the
 * input or row number, so one bad row does not hide the rest. The formatter keeps its settings in
 * static members shared by the whole process. The test that changes them therefore runs in a
 * fixture that puts back the values on which the other tests rely.
 */
#include <gtest/gtest.h>

#include "base/U_ZYMFormater.h"
#include "platform/rtl/Exception.h"

namespace {

// Both sides of a comparison go through UTF-8 because gtest prints a std::string as readable text
// when they differ.
std::string U8(const String& s) { return rtl::ToUtf8(s); }

// Restores the unit settings that a test changes.
class FormaterReglages : public ::testing::Test {
 protected:
  // gtest runs this even when the test body stops early, so a failure cannot leak a setting into
  // later tests. The expected texts elsewhere in this file assume exactly these values: two
  // decimals, grouped thousands and accounting negatives in parentheses.
  void TearDown() override {
    ZYMFormater::SansCentimes = false;
    ZYMFormater::NbDecimales = 2;
    ZYMFormater::NegatifsEntreParentheses = true;
    ZYMFormater::ZeroEnChiffre = false;
    ZYMFormater::SeparateurMilliers = true;
  }
};

// One row of the Chaine tests. The expected text stays null in the table of failing inputs, where
// it is not read.
struct CasChaine {
  const char16_t* valeur;
  TZYMTypeChamp format;
  const char16_t* attendu;
};

TEST(FormaterChaine, NumbersByFormat) {
  // Numbers use a decimal comma, and halves move away from zero: "-2,5" without cents becomes 3,
  // then "(3)" in an accounting format. A percentage of 1000 is still written out while 1500 in
  // either sign gives "N/S". Dates arrive as a day count, where 45000 is 15 March 2023. The custom
  // format carries its mask in the value itself, after the semicolon.
  const CasChaine cas[] = {
      {u"1234567,891", atcMonnetaire, u"1 234 567,89"},
      {u"1234567,891", atcMonnetaireSansCts, u"1 234 568"},
      {u"-1234,5", atcMonnetaireCpt, u"(1 234,50)"},
      {u"1234,5", atcMonnetaireCpt, u"1 234,50"},
      {u"-1234,5", atcMonnetaireSansZeroCpt, u"(1 234,50)"},
      {u"-2,5", atcMonnetaireSansCtsCpt, u"(3)"},
      {u"-0,6", atcMonnetaireSansZeroEtCtsCpt, u"(1)"},
      {u"-1234567", atcMonnetaire, u"-1 234 567,00"},
      {u"-123456", atcMonnetaireSansCts, u"-123 456"},
      {u"1234567890123,45", atcMonnetaire, u"1234567890123,45"},  // too long to group
      {u"1234,567", atcAlphaNum, u"1 234,57"},
      {u"12,5", atcPourcentage, u"12,50"},
      {u"1000", atcPourcentage, u"1 000,00"},
      {u"1500", atcPourcentage, u"N/S"},
      {u"-1500", atcPourcentage, u"N/S"},
      {u"2,345", atc4Decimales, u"2,3450"},
      {u"1,23456", atc4DecimalesSansZeros, u"1,2346"},
      {u"1,0005", atc3DecimalesSansZeros, u"1,001"},
      {u"1,000005", atc5Decimales, u"1,00001"},
      {u"2,5", atcMonnetaireSansZeroEtCts, u"3"},
      {u"1234,5", atcNumerique, u"1234,5"},
      {u"0,1", atcNumerique, u"0,1"},
      {u"100", atcNumerique, u"100"},
      {u"-0,125", atcNumerique, u"-0,125"},
      {u"45000", atcDate1, u"15/03/23"},
      {u"45000", atcDate2, u"15/03/2023"},
      {u"KLMNOP;xx-xx-xx", atcPersonnalise, u"KL-MN-OP"},
      {u"#DPZ", atcMonnetaire, u""},
  };
  for (const auto& c : cas)
    EXPECT_EQ(U8(ZYMFormater::Chaine(c.valeur, c.format)), U8(c.attendu)) << U8(c.valeur) << " fmt " << int(c.format);
}

TEST(FormaterChaine, ZeroValuesGiveTheZeroTextOfTheirFormat) {
  // Zero is judged after rounding to the precision of the format, not on the raw value. "0,4"
  // without cents rounds to 0 and so gets the empty text of its format, and "-0,49" gives that
  // same empty text instead of a zero in parentheses.
  const CasChaine cas[] = {
      {u"0", atcAlphaNum, u"0"},        {u"0", atcNumerique, u"0"},          {u"", atcNumerique, u"0"},
      {u"0", atcMonnetaire, u"0,00"},   {u"", atcMonnetaire, u"0,00"},       {u"0,001", atcMonnetaire, u"0,00"},
      {u"0", atcPourcentage, u""},      {u"0,4", atcMonnetaireSansZeroEtCts, u""},
      {u"-0,49", atcMonnetaireSansZeroEtCtsCpt, u""},                      {u"0", atcMonnetaireSansZero, u""},
      {u"0", atc4Decimales, u"0,0000"}, {u"0", atcMonnetaireSansCts, u"0"},  {u"0", atcMonnetaireCpt, u"0,00"},
      {u"0", atc4DecimalesSansZeros, u""}, {u"0", atc3DecimalesSansZeros, u""}, {u"0", atc5Decimales, u"0,00000"},
  };
  for (const auto& c : cas)
    EXPECT_EQ(U8(ZYMFormater::Chaine(c.valeur, c.format)), U8(c.attendu)) << U8(c.valeur) << " fmt " << int(c.format);
}

TEST(FormaterChaine, AnyFailureBecomesOneConversionError) {
  // "1.5" fails because the decimal separator is a comma. "1E300" is a readable number but far
  // beyond a 64-bit integer, and it must end in the same error as unreadable text. The bad masked
  // date also gets this general message, although ChainePersonnalisee called directly reports its
  // own.
  const CasChaine cas[] = {
      {u"abc", atcMonnetaire, nullptr},  {u"1.5", atcMonnetaire, nullptr}, {u"abc", atcNumerique, nullptr},
      {u"abc", atcDate2, nullptr},       {u"abc;jj/mm/aaaa", atcPersonnalise, nullptr},
      {u"1E300", atcMonnetaireSansCts, nullptr},
  };
  for (const auto& c : cas) {
    // Reaching the line after the call is itself the failure. An exception of another type is not
    // caught here, so gtest reports it and the test fails.
    try {
      ZYMFormater::Chaine(c.valeur, c.format);
      ADD_FAILURE() << "no error for " << U8(c.valeur);
    } catch (const rtl::EConvertError& e) {
      EXPECT_EQ(U8(e.Message()), "Paramètre incorrect dans le formatage de chaine !");
    }
  }
}

TEST(FormaterChaine, NombreWritesFifteenDecimalsFirst) {
  EXPECT_EQ(U8(ZYMFormater::Nombre(1234.5, atcMonnetaire)), "1 234,50");
  // In binary, 0.1 + 0.2 is about 0.30000000000000004. Written with fifteen decimals the stray
  // digit disappears, and the trailing zeros are then dropped, leaving "0,3".
  EXPECT_EQ(U8(ZYMFormater::Nombre(0.1 + 0.2, atcNumerique)), "0,3");
  EXPECT_EQ(U8(ZYMFormater::Nombre(-1234.5, atcMonnetaireCpt)), "(1 234,50)");
  EXPECT_EQ(U8(ZYMFormater::Nombre(0, atcMonnetaireSansZero)), "");
}

TEST_F(FormaterReglages, SettingsChangeTheTexts) {
  // The setting turns formats with cents into their counterparts without them. 0,3 then rounds to
  // 0, so the format that hides zeros gives an empty text. Each setting is put back before the
  // next one changes, so that every expectation depends on a single change.
  ZYMFormater::SansCentimes = true;
  EXPECT_EQ(U8(ZYMFormater::Chaine(u"1234,56", atcMonnetaire)), "1 235");
  EXPECT_EQ(U8(ZYMFormater::Chaine(u"-1234,56", atcMonnetaireCpt)), "(1 235)");
  EXPECT_EQ(U8(ZYMFormater::Chaine(u"0,3", atcMonnetaireSansZero)), "");
  EXPECT_EQ(U8(ZYMFormater::Zero(atcMonnetaire)), "0");
  ZYMFormater::SansCentimes = false;

  // With this on, zero is the single digit "0", both where the text would be empty and where it
  // would be "0,00".
  ZYMFormater::ZeroEnChiffre = true;
  EXPECT_EQ(U8(ZYMFormater::Chaine(u"0", atcMonnetaireSansZero)), "0");
  EXPECT_EQ(U8(ZYMFormater::Chaine(u"0", atcMonnetaire)), "0");
  ZYMFormater::ZeroEnChiffre = false;

  ZYMFormater::NegatifsEntreParentheses = false;
  EXPECT_EQ(U8(ZYMFormater::Chaine(u"-1234,5", atcMonnetaireCpt)), "-1 234,50");
  ZYMFormater::NegatifsEntreParentheses = true;

  ZYMFormater::SeparateurMilliers = false;
  EXPECT_EQ(U8(ZYMFormater::Chaine(u"1234567,891", atcMonnetaire)), "1234567,89");
  ZYMFormater::SeparateurMilliers = true;

  // Applies to the ordinary and accounting money formats alike: 1,2345 rounds up at the third
  // decimal to 1,235. No line here puts the value back, since TearDown does.
  ZYMFormater::NbDecimales = 3;
  EXPECT_EQ(U8(ZYMFormater::Chaine(u"1,2345", atcMonnetaire)), "1,235");
  EXPECT_EQ(U8(ZYMFormater::Zero(atcMonnetaireCpt)), "0,000");
}

TEST(FormaterFormats, ZeroAndWithoutCentsMappingForEveryFormat) {
  // Rows must follow the order of the enumeration, because the loop compares each format with its
  // index. If a format is added without a row, the array's last element is zero-filled and the
  // ordinal check fails.
  const struct {
    TZYMTypeChamp f;
    const char16_t* zero;
    TZYMTypeChamp sansCts;
  } cas[NbTZYMTypeChamp] = {
      {atcAlphaNum, u"0", atcAlphaNum},
      {atcNumerique, u"0", atcNumerique},
      {atcMonnetaire, u"0,00", atcMonnetaireSansCts},
      {atcPourcentage, u"", atcPourcentage},
      {atcMonnetaireSansZeroEtCts, u"", atcMonnetaireSansZeroEtCts},
      {atcMonnetaireSansZero, u"", atcMonnetaireSansZeroEtCts},
      {atc4Decimales, u"0,0000", atc4Decimales},
      {atcMonnetaireSansCts, u"0", atcMonnetaireSansCts},
      {atcMonnetaireCpt, u"0,00", atcMonnetaireSansCtsCpt},
      {atcMonnetaireSansZeroEtCtsCpt, u"", atcMonnetaireSansZeroEtCtsCpt},
      {atcMonnetaireSansZeroCpt, u"", atcMonnetaireSansZeroEtCtsCpt},
      {atcMonnetaireSansCtsCpt, u"0", atcMonnetaireSansCtsCpt},
      {atcPersonnalise, u"0", atcPersonnalise},
      {atcDate1, u"0", atcDate1},
      {atcDate2, u"0", atcDate2},
      {atc4DecimalesSansZeros, u"", atcMonnetaireSansZeroEtCts},
      {atc3DecimalesSansZeros, u"", atcMonnetaireSansZeroEtCts},
      {atc5Decimales, u"0,00000", atc5Decimales},
  };
  for (int i = 0; i < NbTZYMTypeChamp; ++i) {
    EXPECT_EQ(int(cas[i].f), i) << "ordinal";
    EXPECT_EQ(U8(ZYMFormater::Zero(cas[i].f)), U8(cas[i].zero)) << i;
    // Formats without a counterpart map to themselves, and so do the results of the mapping:
    // applying it twice gives the same format as applying it once.
    EXPECT_EQ(ZYMFormater::EstFormatMonnetaireSansCts(cas[i].f), cas[i].sansCts) << i;
  }
}

TEST(FormaterArrondis, RoundingRules) {
  // Arrondi sends halves away from zero and takes a value just under a half as one: 2.4999999999
  // gives 3, but 2.49 gives 2. ArrondiDefaut sends halves toward zero, so -2.5 gives -2. It still
  // counts 2.50004 as a half and gives 2, while 2.51 gives 3.
  const struct {
    double x;
    int64_t arrondi, defaut, superieur;
  } cas[] = {
      {2.5, 3, 2, 3},       {-2.5, -3, -2, -1},    {2.4999999999, 3, 2, 3}, {2.49, 2, 2, 3},
      {2.51, 3, 3, 3},      {-2.51, -3, -3, -1},   {2.50004, 3, 2, 3},      {0.5, 1, 0, 1},
      {-0.4, 0, 0, 0},      {2, 2, 2, 2},          {-2, -2, -2, -2},        {-1.5, -2, -1, 0},
      {-1.2, -1, -1, 0},    {1.2, 1, 1, 2},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(ZYMFormater::Arrondi(c.x), c.arrondi) << c.x;
    EXPECT_EQ(ZYMFormater::ArrondiDefaut(c.x), c.defaut) << c.x;
    EXPECT_EQ(ZYMFormater::ArrondiSuperieur(c.x), c.superieur) << c.x;
  }
  // 1e19 exceeds the largest int64_t, about 9.22e18, and NaN has no integer value. Both must raise
  // an error, since a plain C++ cast of either is undefined.
  EXPECT_THROW(ZYMFormater::Arrondi(1e19), rtl::ERangeError);
  EXPECT_THROW(ZYMFormater::Arrondi(std::nan("")), rtl::ERangeError);
}

TEST(FormaterArrondis, DecimalAndCurrencyRounding) {
  // The double nearest to 1.005 lies slightly below it, as does the one for 2.675. Simple scaling
  // and rounding could therefore lose the half, and these rows require the decimal result a reader
  // expects.
  EXPECT_DOUBLE_EQ(ZYMFormater::ArrondiDecimal(1.005, 2), 1.01);
  EXPECT_DOUBLE_EQ(ZYMFormater::ArrondiDecimal(-1.005, 2), -1.01);
  EXPECT_DOUBLE_EQ(ZYMFormater::ArrondiDecimal(2.675, 2), 2.68);
  EXPECT_DOUBLE_EQ(ZYMFormater::ArrondiDecimal(3, 2), 3);
  EXPECT_DOUBLE_EQ(ZYMFormater::ArrondiDecimal(0.12345, 4), 0.1235);
  // Raw holds the amount in ten-thousandths, so 1.01 is 10100 and -12.34 is -123400.
  EXPECT_EQ(ZYMFormater::ArrondiMonnetaire(1.005).Raw(), 10100);
  EXPECT_EQ(ZYMFormater::ArrondiMonnetaire(-12.344).Raw(), -123400);

  int a = -1, m = -1;
  // The fraction of a year is converted to months: 0.5 × 12 = 6. The starting values of -1 would
  // show an output that was left unset.
  ZYMFormater::ConvertirDureeEnAnneeMois(2.5, a, m);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(m, 6);
  // 0.99 × 12 = 11.88 rounds to 12 months, and this is not carried into the years. The result
  // stays at 1 year and 12 months.
  ZYMFormater::ConvertirDureeEnAnneeMois(1.99, a, m);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(m, 12);
  // Long durations are capped at 99 years and 12 months.
  ZYMFormater::ConvertirDureeEnAnneeMois(150, a, m);
  EXPECT_EQ(a, 99);
  EXPECT_EQ(m, 12);
}

TEST(FormaterPersonnalise, DateAndCharacterMasks) {
  // In a character mask, each x in either case takes the next character and a dash is copied. Once
  // the value runs out, x gives a space, so "KLMNOP" under four pairs ends in "-  ". A quote
  // stands for two spaces, a tilde for three and an underscore for five. Date masks drop the time:
  // 45000,75 is still 15 March.
  const struct {
    const char16_t* chn;
    const char16_t* attendu;
  } cas[] = {
      {u"45000;jj/mm/aaaa", u"15/03/2023"},
      {u"45000;JJ/MM/AAAA", u"15/03/2023"},
      {u"45000;jj mmmm aa", u"15 mars 23"},
      {u"45000;jj mmm aaaa", u"15 mars 2023"},
      {u"45000;dddd jj", u"mercredi 15"},
      {u"45000;mm/aaaa", u"03/2023"},
      {u"45000;aaaa", u"2023"},
      {u"45000,75;jj/mm/aaaa", u"15/03/2023"},
      {u"15/03/2023;jj/mm/aaaa", u"15/03/2023"},
      {u"0;jj/mm/aaaa", u""},
      {u"  ;jj/mm/aaaa", u""},
      {u"KLMNOP;xx-xx-xx", u"KL-MN-OP"},
      {u"KLMNOP;xx-xx-xx-xx", u"KL-MN-OP-  "},
      {u"KLMNOP;XX", u"KL"},
      {u"AB;x\"x", u"A  B"},
      {u"ABC;x~x_x", u"A   B     C"},
      {u"Choix 2;@Oui;Non", u"Choix 2"},
      {u"sans masque", u""},
  };
  for (const auto& c : cas) EXPECT_EQ(U8(ZYMFormater::ChainePersonnalisee(c.chn)), U8(c.attendu)) << U8(c.chn);

  // The first value is not a date at all. The second has a correct shape but names a day that does
  // not exist, and it is refused instead of rolling over into March.
  for (const char16_t* faux : {u"abc;jj/mm/aaaa", u"31/02/2023;jj/mm/aaaa"}) {
    try {
      ZYMFormater::ChainePersonnalisee(faux);
      ADD_FAILURE() << U8(faux);
    } catch (const rtl::EConvertError& e) {
      EXPECT_EQ(U8(e.Message()), "Format de date incorrect !");
    }
  }
}

TEST(FormaterPersonnalise, DateMaskRecognition) {
  // Recognition is case-sensitive, so "JJ" is not a date mask here even though ChainePersonnalisee
  // formats with "JJ/MM/AAAA". A leading at sign rules a date out, whatever follows it.
  const struct {
    const char16_t* masque;
    bool date;
  } cas[] = {{u"jj/mm", true}, {u"aaaa", true},  {u"dddd", true}, {u"ddd", false},
             {u"xx-xx", false}, {u"@jj", false}, {u"JJ", false},  {u"", false}};
  for (const auto& c : cas) {
    EXPECT_EQ(ZYMFormater::EstFormatDatePerso(c.masque), c.date) << U8(c.masque);
    EXPECT_EQ(ZYMFormater::EstFormatDate(atcPersonnalise, c.masque), c.date) << U8(c.masque);
  }
  // The mask counts for the custom format. The two date formats are dates even with the mask "xx",
  // and a money format is not one even with "jj".
  EXPECT_TRUE(ZYMFormater::EstFormatDate(atcDate1, u""));
  EXPECT_TRUE(ZYMFormater::EstFormatDate(atcDate2, u"xx"));
  EXPECT_FALSE(ZYMFormater::EstFormatDate(atcMonnetaire, u"jj"));
}

TEST(FormaterDates, DateTexts) {
  // Day zero, negative days and a count too large for a calendar date give an empty text instead
  // of an error. A format that is not a date gives "00/00/00".
  EXPECT_EQ(U8(ZYMFormater::Date(0, atcDate1)), "");
  EXPECT_EQ(U8(ZYMFormater::Date(45000, atcDate1)), "15/03/23");
  EXPECT_EQ(U8(ZYMFormater::Date(45000.5, atcDate2)), "15/03/2023");
  EXPECT_EQ(U8(ZYMFormater::Date(45000, atcMonnetaire)), "00/00/00");
  EXPECT_EQ(U8(ZYMFormater::Date(45000)), "15/03/2023");
  EXPECT_EQ(U8(ZYMFormater::Date(0)), "");
  EXPECT_EQ(U8(ZYMFormater::Date(-3)), "");
  EXPECT_EQ(U8(ZYMFormater::Date(1e9)), "");
  // The time is cut off, not rounded: 45000.99 stays on 15 March. Year first makes file names sort
  // by date.
  EXPECT_EQ(U8(ZYMFormater::DatePourFichier(45000.99)), "20230315");
}

}  // namespace
