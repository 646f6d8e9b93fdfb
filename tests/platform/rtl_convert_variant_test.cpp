/*
 * Pins the text conversions for currency, dates and Variant values under French conventions:
 * decimal comma, day before month, euro amounts with four decimals. Table-driven cases feed the
 * Try functions, which report failure by their result, and separate checks cover the variants that
 * throw. The Variant test then shows the same rules reached through its As methods, along with its
 * null, range and array behaviour.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Convert.h"
#include "platform/rtl/Variant.h"

using namespace rtl;

namespace {

// Currency is a 64-bit count of ten-thousandths. 0,00005 is 0.5 units and goes to the even 0;
// 0,00015 is 1.5 and goes to 2. 922337203685478 would need 9223372036854780000 units, above
// INT64_MAX, so it is refused instead of wrapping.
TEST(Convert, CurrencyReadAndWrite) {
  struct { String texte; bool ok; int64_t raw; } cas[] = {
      {u"12,5", true, 125000},     {u" -3 ", true, -30000},   {u"0,00005", true, 0},  // ties to even
      {u"0,00015", true, 2},       {u"0,000151", true, 2},    {u"1,23456", true, 12346},
      {u"922337203685477,5807", true, INT64_MAX},               {u"922337203685478", false, 0},
      {u"1.5", false, 0},          {u"", false, 0},           {u",", false, 0},        {u"1,2,3", false, 0},
  };
  for (auto& c : cas) {
    Currency v;
    EXPECT_EQ(TryStrToCurr(c.texte, v), c.ok) << ToUtf8(c.texte);
    // The output is compared only after success; what a failed call leaves in it is not specified
    // here.
    if (c.ok) {
      EXPECT_EQ(v.Raw(), c.raw) << ToUtf8(c.texte);
    }
  }
  EXPECT_THROW(StrToCurr(u"x"), EConvertError);
  EXPECT_EQ(CurrToStr(Currency::FromRaw(12345000)), u"1234,5");
  EXPECT_EQ(CurrToStr(Currency::FromRaw(-1)), u"-0,0001");
  // The lowest value has no positive counterpart in 64 bits, so formatting by simply negating it
  // would overflow.
  EXPECT_EQ(CurrToStr(Currency::FromRaw(INT64_MIN)), u"-922337203685477,5808");
}

TEST(Convert, DatesAndTimes) {
  int y, m, d;
  // The current year is needed for the case 3/4, where a date without a year means 3 April of this
  // year.
  DecodeDate(Date(), y, m, d);
  // The part after the point in 08:26:22.5 is a number of milliseconds, so it means 5 ms, not half
  // a second. Impossible dates and hours are rejected, not carried over into the next month or
  // day.
  struct { String texte; bool ok; TDateTime attendu; } cas[] = {
      {u"19/12/2026", true, EncodeDate(2026, 12, 19)},
      {u" 1/2/2026 ", true, EncodeDate(2026, 2, 1)},
      {u"19/12/2026 08:26:22", true, EncodeDate(2026, 12, 19) + EncodeTime(8, 26, 22, 0)},
      {u"19/12/2026 8:05", true, EncodeDate(2026, 12, 19) + EncodeTime(8, 5, 0, 0)},
      {u"08:26:22.5", true, EncodeTime(8, 26, 22, 5)},
      {u"3/4", true, EncodeDate(y, 4, 3)},
      {u"31/02/2026", false, 0},
      {u"19-12-2026", false, 0},
      {u"19/12/2026 25:00", false, 0},
      {u"", false, 0},
      {u"12", false, 0},
  };
  for (auto& c : cas) {
    TDateTime v = -1;
    EXPECT_EQ(TryStrToDateTime(c.texte, v), c.ok) << ToUtf8(c.texte);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.attendu) << ToUtf8(c.texte);
    }
  }
  TDateTime v;
  ASSERT_TRUE(TryStrToDate(u"1/1/30", v));
  DecodeDate(v, y, m, d);
  EXPECT_EQ(y % 100, 30);
  // 1930 would pass the modulo check above but fails here, so the two-digit year 30 must resolve
  // to a later century.
  EXPECT_GE(y, 1976);
  // The date-only parser rejects a time part instead of dropping it, and StrToTime likewise
  // rejects a date.
  EXPECT_FALSE(TryStrToDate(u"19/12/2026 08:00", v));
  EXPECT_THROW(StrToTime(u"19/12/2026"), EConvertError);
  // A value at exactly midnight is written without its time.
  EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 1, 2)), u"02/01/2026");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 1, 2) + EncodeTime(13, 4, 5, 0)), u"02/01/2026 13:04:05");
}

TEST(Convert, StringReplaceFlags) {
  EXPECT_EQ(StringReplace(u"aAa", u"a", u"b", 0), u"bAa");
  EXPECT_EQ(StringReplace(u"aAa", u"a", u"b", rfReplaceAll), u"bAb");
  EXPECT_EQ(StringReplace(u"aAé", u"É", u"e", rfReplaceAll | rfIgnoreCase), u"aAe");
  EXPECT_EQ(StringReplace(u"abc", u"", u"x", rfReplaceAll), u"abc");
  // The scan resumes after the replaced text: the first aa becomes a, the last a stays, giving aa.
  // Rescanning the result would shrink it to a.
  EXPECT_EQ(StringReplace(u"aaa", u"aa", u"a", rfReplaceAll), u"aa");
}

TEST(Variant, ConversionsFollowTheRunTime) {
  EXPECT_TRUE(Variant().IsEmpty());
  EXPECT_TRUE(VarIsClear(Variant::Null()));
  EXPECT_EQ(Variant(u"12").AsInteger(), 12);
  EXPECT_EQ(Variant(2.5).AsInteger(), 2);  // banker's rounding
  // True converts to -1, all bits set, so code testing for 1 would miss it.
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_DOUBLE_EQ(Variant(u"1,5").AsDouble(), 1.5);
  EXPECT_EQ(Variant(u"1,25").AsCurrency().Raw(), 12500);
  EXPECT_TRUE(Variant(u"true").AsBoolean());
  EXPECT_FALSE(Variant(0).AsBoolean());
  EXPECT_DOUBLE_EQ(Variant(u"02/01/2026").AsDateTime(), EncodeDate(2026, 1, 2));
  EXPECT_THROW(Variant(u"x").AsInteger(), EVariantTypeCastError);
  EXPECT_THROW(Variant::Null().AsInteger(), EVariantTypeCastError);
  EXPECT_THROW(Variant::Null().AsString(), EVariantTypeCastError);
  // 3000000000 exceeds the 32-bit maximum 2147483647 and throws instead of being truncated.
  EXPECT_THROW(Variant(3000000000LL).AsInteger(), EVariantTypeCastError);
  // VarToStr accepts null, unlike AsString just above.
  EXPECT_EQ(VarToStr(Variant::Null()), u"");
  EXPECT_EQ(VarToStr(Variant(false)), u"False");
  EXPECT_EQ(VarToStr(Variant(0.1)), u"0,1");
  EXPECT_EQ(VarToStr(Variant(Currency::FromRaw(10000))), u"1");
  EXPECT_EQ(VarToStr(Variant(18446744073709551615ULL)), u"18446744073709551615");

  Variant a = VarArrayOf({1, u"deux", Variant::Null()});
  EXPECT_EQ(VarArrayHighBound(a), 2);
  EXPECT_EQ(a[1].AsString(), u"deux");
  Variant b = a;
  // Writing through b must leave a untouched; the comparison below then finds them different.
  b[0] = Variant(5);  // arrays are values
  EXPECT_EQ(a[0].AsInteger(), 1);
  EXPECT_FALSE(a == b);
  // Three elements give indexes 0 to 2, so 3 is the first one out of range.
  EXPECT_THROW(a[3], EVariantError);
  EXPECT_THROW(VarToStr(a), EVariantTypeCastError);
  EXPECT_THROW(Variant(1).ArrayLength(), EVariantError);
}

}  // namespace
