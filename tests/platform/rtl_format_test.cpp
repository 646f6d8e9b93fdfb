/*
 * Pins how numbers, dates and strings become text and back, under French settings. Format is
 * checked for argument selection, width, precision and rounding, then FloatToStr, FormatFloat and
 * FormatDateTime for their own layouts. The string tests cover the code page conversions,
 * one-based positions and integer parsing on which callers depend.
 */
#include <gtest/gtest.h>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/String.h"

using namespace rtl;

TEST(Format, IntegerTextAndIndexes) {
  struct Case { const char16_t* fmt; String expected; } cases[] = {
      {u"%d", u"42"}, {u"%.3d", u"042"}, {u"%5d|", u"   42|"}, {u"%-5d|", u"42   |"}, {u"%x", u"2A"},
      {u"%.4x", u"002A"}, {u"%s", u"texte"}, {u"%.2s", u"te"},
  };
  for (auto& c : cases) {
    String arg = u"texte";
    // The argument follows the specifier: a pattern containing s gets the text, the others get 42,
    // because a mismatch throws, as checked below.
    if (String(c.fmt).find(u's') != String::npos)
      EXPECT_EQ(Format(c.fmt, {arg}), c.expected) << ToUtf8(c.fmt);
    else
      EXPECT_EQ(Format(c.fmt, {42}), c.expected) << ToUtf8(c.fmt);
  }
  // 1: and 3: select an argument by zero-based index. The first three specifiers take 1, h and 5
  // in turn, %1:s takes h again and %3:.2d takes 7.
  EXPECT_EQ(Format(u"%.2d%s%.2d%1:s%3:.2d", {1, u"h", 5, 7}), u"01h05h07");
  EXPECT_EQ(Format(u"%d%%", {-5}), u"-5%");
  EXPECT_THROW(Format(u"%d", {u"x"}), EConvertError);
  EXPECT_THROW(Format(u"%d %d", {1}), EConvertError);
}

TEST(Format, FloatsRoundHalfAwayFromZeroUnderFrenchSettings) {
  // 0.125 is exact in binary, so this is a true tie, and it moves away from zero on both sides.
  EXPECT_EQ(Format(u"%.2f", {0.125}), u"0,13");
  EXPECT_EQ(Format(u"%.2f", {-0.125}), u"-0,13");
  EXPECT_EQ(Format(u"%.0f", {2.5}), u"3");
  EXPECT_EQ(Format(u"%.2f", {2.675}), u"2,67");  // 18 digits: 2.67499999999999982
  // Thousands are separated by a no-break space, U+00A0, so a comparison with an ordinary space
  // fails.
  EXPECT_EQ(Format(u"%n", {1234567.891}), u"1\u00A0234\u00A0567,89");
  EXPECT_EQ(Format(u"%m", {-1234.5}), u"-1\u00A0234,50 €");
  EXPECT_EQ(Format(u"%f", {0.0}), u"0,00");
  EXPECT_EQ(FloatToStr(0.1), u"0,1");
  EXPECT_EQ(FloatToStr(1e20), u"1E20");
  EXPECT_EQ(FloatToStr(123.456), u"123,456");
  EXPECT_EQ(FloatToStr(0.00001), u"1E-5");
  // The mantissa carries 15 significant digits and the exponent a sign and three digits.
  EXPECT_EQ(Format(u"%e", {1234.5}), u"1,23450000000000E+003");
  EXPECT_EQ(FormatFloat(u"#,##0.00", 1234.5), u"1\u00A0234,50");
  // The section after the semicolon serves negative numbers and replaces the minus sign: -3.256
  // becomes (3,26).
  EXPECT_EQ(FormatFloat(u"0.00;(0.00)", -3.256), u"(3,26)");
  EXPECT_EQ(FormatFloat(u"#,##0.00", 0.0), u"0,00");
}

TEST(Strings, ConversionsRoundTrip) {
  String s = u"é€\U0001F600";
  EXPECT_EQ(FromUtf8(ToUtf8(s)), s);
  // The emoji takes two UTF-16 units but gives a single question mark.
  EXPECT_EQ(ToAnsi(u"é€\U0001F600"), std::string("\xE9\x80?"));
  EXPECT_EQ(FromAnsi("\x80\x9C"), u"€œ");
  EXPECT_EQ(FromOem("\x82\xD5"), u"é€");
  EXPECT_EQ(AnsiUpperCase(u"éœÿ"), u"ÉŒŸ");
  EXPECT_EQ(Copy(u"abcdef", 2, 3), u"bcd");
  EXPECT_EQ(Copy(u"abc", 5, 3), u"");
  // Positions count from 1. The search starts at 4, past the cd at 3, and finds the one at 5.
  EXPECT_EQ(Pos(u"cd", u"abcdcd", 4), 5);
}

TEST(Strings, IntegerParsing) {
  int32_t v;
  EXPECT_TRUE(TryStrToInt(u"-12", v));
  EXPECT_EQ(v, -12);
  EXPECT_TRUE(TryStrToInt(u"$FF", v));
  EXPECT_EQ(v, 255);
  EXPECT_TRUE(TryStrToInt(u"0x10", v));
  EXPECT_EQ(v, 16);
  // One above the 32-bit maximum: refused, not wrapped to a negative number.
  EXPECT_FALSE(TryStrToInt(u"2147483648", v));
  EXPECT_FALSE(TryStrToInt(u"", v));
  EXPECT_FALSE(TryStrToInt(u"12a", v));
  EXPECT_THROW(StrToInt(u"x"), EConvertError);
}

TEST(FormatDateTime, TokensAndTheCharactersAroundThem) {
  // Month 3 and minute 5 differ, so the table can tell the two readings of mm apart: the month in
  // yyyy-mm-dd, but the minutes right after an hour, where h:mm gives 9:05.
  const TDateTime dt = EncodeDate(2024, 3, 7) + EncodeTime(9, 5, 3, 42);
  struct Cas { const char16_t* format; String attendu; } cas[] = {
      {u"yyyy-mm-dd", u"2024-03-07"},
      {u"dd/mm/yyyy hh:nn:ss:zzz", u"07/03/2024 09:05:03:042"},
      {u"mmmm yyyy", u"mars 2024"},
      {u"dddd d mmm", u"jeudi 7 mars"},
      {u"h:mm", u"9:05"},
      {u"\"le\" d(9)", u"le 7(9)"},
      {u"yy.mm", u"24.03"},
  };
  for (const auto& c : cas) EXPECT_EQ(FormatDateTime(c.format, dt), c.attendu) << ToUtf8(c.format);
}
