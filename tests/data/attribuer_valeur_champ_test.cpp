// TZYMDAL::AttribuerValeurChamp: a text stored into each kind of field.
#include <gtest/gtest.h>

#include <cmath>

#include "data/U_ZYMDAL.h"
#include "platform/memtable/MemTable.h"
#include "platform/rtl/DateTime.h"

namespace {

// A dataset that keeps trailing blanks as the data layer's datasets can.
class TableBlancs : public memtable::TkbmMemTable, public TZYMDataSetBlancs {
 public:
  // Tous keeps trailing blanks on all fields, Champ on the one field it names. That name is
  // compared without regard to case, and while both keep their initial values every named field is
  // trimmed.
  bool Tous = false;
  String Champ;
  bool IgnorerTrimRight() const override { return Tous; }
  bool IgnorerTrimRightSurChamp(const String& NomChamp) const override { return rtl::AnsiSameText(NomChamp, Champ); }
};

// Gives each test an open table with one field per type and a row being inserted. Set passes a
// text through AttribuerValeurChamp into that row, and the tests read it back from the same row
// without posting it.
class AttribuerValeurChamp : public ::testing::Test {
 protected:
  void SetUp() override {
    t.FieldDefs().Add(u"S10", db::ftString, 10);
    t.FieldDefs().Add(u"S1", db::ftString, 1);
    t.FieldDefs().Add(u"W10", db::ftWideString, 10);
    t.FieldDefs().Add(u"I", db::ftInteger);
    t.FieldDefs().Add(u"SI", db::ftSmallint);
    t.FieldDefs().Add(u"WO", db::ftWord);
    t.FieldDefs().Add(u"B", db::ftBoolean);
    t.FieldDefs().Add(u"F", db::ftFloat);
    t.FieldDefs().Add(u"C", db::ftCurrency);
    t.FieldDefs().Add(u"BCD", db::ftBCD);
    t.FieldDefs().Add(u"D", db::ftDate);
    t.FieldDefs().Add(u"DT", db::ftDateTime);
    t.FieldDefs().Add(u"M", db::ftMemo);
    t.FieldDefs().Add(u"WM", db::ftWideMemo);
    t.FieldDefs().Add(u"BL", db::ftBlob);
    t.FieldDefs().Add(u"L", db::ftLargeint);
    t.FieldDefs().Add(u"T", db::ftTime);
    t.FieldDefs().Add(u"FMT", db::ftFMTBcd);
    t.FieldDefs().Add(u"GUID", db::ftGuid);
    t.Open();
    // A dataset accepts field values in insert or edit state only, so the row must be started
    // before any Set.
    t.Append();
  }

  db::TField& F(const char16_t* name) { return t.FieldByName(name); }
  void Set(const char16_t* name, const String& v) { TZYMDAL::AttribuerValeurChamp(F(name), v); }

  TableBlancs t;
};

TEST_F(AttribuerValeurChamp, NullInAnyCaseClearsEveryKind) {
  for (int i = 0; i < t.FieldCount(); ++i) {
    db::TField& f = t.Fields()[i];
    // Stores a value first so that the clearing is visible. Time, FMTBcd and Guid are left out
    // because a real value raises for them, as the last test shows; NULL is still accepted there.
    if (f.DataType() != db::ftTime && f.DataType() != db::ftFMTBcd && f.DataType() != db::ftGuid)
      TZYMDAL::AttribuerValeurChamp(f, f.StorageKind() == db::TValue::Kind::DateTime ? u"01/01/2000" : u"1");
    // Odd and even positions alternate two spellings, so the word is recognised whatever its case.
    TZYMDAL::AttribuerValeurChamp(f, i % 2 ? u"NULL" : u"nUlL");
    EXPECT_TRUE(f.IsNull()) << rtl::ToUtf8(f.FieldName());
  }
}

TEST_F(AttribuerValeurChamp, StringsLoseTrailingBlanksUnlessKept) {
  struct Case {
    const char16_t* field;
    const char16_t* text;
    const char16_t* stored;
  } cases[] = {
      {u"S10", u"AB   ", u"AB"},  {u"S10", u" ", u" "},          {u"S10", u"  AB\t\r\n", u"  AB"},
      {u"S1", u" ", u" "},        {u"S1", u"XY", u"X"},          {u"W10", u"été  ", u"été"},
      {u"S10", u"", u""},         {u"S10", u"ABCDEFGHIJKL", u"ABCDEFGHIJ"},
  };
  // Trailing tabs and line ends go as well as spaces, and leading blanks stay. A lone " " is kept
  // rather than becoming empty. Text longer than the field is cut without an error: "XY" gives "X"
  // in S1, and twelve letters become ten in S10.
  for (const Case& c : cases) {
    Set(c.field, c.text);
    EXPECT_EQ(F(c.field).AsString(), c.stored) << rtl::ToUtf8(c.text);
  }
  // S10 now keeps its blanks while W10 is still trimmed, so the exception holds for the named
  // field alone.
  t.Champ = u"s10";
  Set(u"S10", u"AB   ");
  EXPECT_EQ(F(u"S10").AsString(), u"AB   ");
  Set(u"W10", u"AB   ");
  EXPECT_EQ(F(u"W10").AsString(), u"AB");
  t.Tous = true;
  Set(u"W10", u"AB   ");
  EXPECT_EQ(F(u"W10").AsString(), u"AB   ");
}

TEST_F(AttribuerValeurChamp, PlainDatasetsAlwaysTrim) {
  // This table lacks TZYMDataSetBlancs, so it has no way to ask for blanks to be kept.
  memtable::TkbmMemTable plain;
  plain.FieldDefs().Add(u"S", db::ftString, 10);
  plain.Open();
  plain.Append();
  TZYMDAL::AttribuerValeurChamp(plain.FieldByName(u"S"), u"AB   ");
  EXPECT_EQ(plain.FieldByName(u"S").AsString(), u"AB");
}

TEST_F(AttribuerValeurChamp, IntegersFallBackOnTruthWordsThenZero) {
  // A number is tried first, with $ or 0x for hexadecimal ($1F is 31), then the truth words, and
  // anything else becomes 0. "12,5" is not a whole number, so it gives 0 and not 12.
  struct Case {
    const char16_t* text;
    int32_t stored;
  } cases[] = {{u"42", 42},   {u"-7", -7},   {u"$1F", 31},  {u"0x10", 16}, {u"vrai", 1},
               {u"TRUE", 1},  {u"Faux", 0},  {u"abc", 0},   {u"", 0},      {u"12,5", 0}};
  for (const char16_t* field : {u"I", u"SI", u"WO"}) {
    for (const Case& c : cases) {
      // The word field is unsigned, so -7 is not tried on it.
      if (c.stored < 0 && rtl::String(field) == u"WO") continue;
      Set(field, c.text);
      EXPECT_EQ(F(field).AsInteger(), c.stored) << rtl::ToUtf8(field) << " " << rtl::ToUtf8(c.text);
      EXPECT_FALSE(F(field).IsNull());
    }
  }
  // A valid number beyond the smallint limit of 32767 raises; the fallback to 0 covers unreadable
  // text, not overflow.
  EXPECT_THROW(Set(u"SI", u"40000"), rtl::ERangeError);
}

TEST_F(AttribuerValeurChamp, BooleansAreTrueUnlessAFalseWord) {
  struct Case {
    const char16_t* text;
    bool stored;
  } cases[] = {{u"", true},      {u"0", false},   {u"false", false}, {u"FAUX", false},
               {u"faux", false}, {u"1", true},    {u"Non", true},    {u"Vrai", true}};
  // The test is for false words, not true ones: "0", "false" and "faux" give false, while an empty
  // text and even "Non" give true.
  for (const Case& c : cases) {
    Set(u"B", c.text);
    EXPECT_EQ(F(u"B").AsBoolean(), c.stored) << rtl::ToUtf8(c.text);
  }
}

TEST_F(AttribuerValeurChamp, DecimalsTakePointOrCommaExceptBcd) {
  for (const char16_t* text : {u"12.5", u"12,5"}) {
    Set(u"F", text);
    EXPECT_DOUBLE_EQ(F(u"F").AsFloat(), 12.5);
    Set(u"C", text);
    // Currency keeps four decimals in an integer, so 12.5 is stored as 12.5 * 10000 = 125000.
    EXPECT_EQ(F(u"C").AsCurrency(), rtl::Currency::FromRaw(125000));
  }
  Set(u"BCD", u"12,5");
  EXPECT_EQ(F(u"BCD").AsCurrency(), rtl::Currency::FromRaw(125000));
  // A known value goes in first, so that the check after the failed conversion can tell
  // "unchanged" from "cleared".
  Set(u"BCD", u"3");
  EXPECT_THROW(Set(u"BCD", u"12.5"), rtl::EConvertError);
  EXPECT_EQ(F(u"BCD").AsCurrency(), rtl::Currency::FromInt(3));  // unchanged
  for (const char16_t* field : {u"F", u"C", u"BCD"}) {
    // Blank text means 0 for decimals and not null, unlike the dates below.
    Set(field, u"  ");
    EXPECT_FALSE(F(field).IsNull());
    EXPECT_EQ(F(field).AsFloat(), 0.0);
  }
  Set(u"F", u"7");
  EXPECT_THROW(Set(u"F", u"douze"), rtl::EConvertError);
  EXPECT_DOUBLE_EQ(F(u"F").AsFloat(), 7.0);
}

TEST_F(AttribuerValeurChamp, DatesReadTheFrenchFormatAndBlankClears) {
  Set(u"DT", u"15/03/2024 10:30:00");
  // A date-time counts days, with the hour as a fraction: 10:30 adds 0.4375. The sum is compared
  // within 1e-9 day, about a tenth of a millisecond.
  EXPECT_NEAR(F(u"DT").AsDateTime(), rtl::EncodeDate(2024, 3, 15) + rtl::EncodeTime(10, 30, 0, 0), 1e-9);
  Set(u"D", u"15/03/2024");
  EXPECT_DOUBLE_EQ(F(u"D").AsDateTime(), rtl::EncodeDate(2024, 3, 15));
  Set(u"D", u" ");
  EXPECT_TRUE(F(u"D").IsNull());
  Set(u"DT", u"01/01/2000");
  EXPECT_THROW(Set(u"DT", u"2024-13-45"), rtl::EConvertError);
  EXPECT_DOUBLE_EQ(F(u"DT").AsDateTime(), rtl::EncodeDate(2000, 1, 1));
}

TEST_F(AttribuerValeurChamp, TextsAndLargeIntegers) {
  // The trailing blanks are part of the check: memo fields keep them even though the dataset asks
  // for no exception.
  const String longText = u"ligne 1\r\nligne 2   ";
  Set(u"M", longText);
  EXPECT_EQ(F(u"M").AsString(), longText);
  Set(u"WM", longText);
  EXPECT_EQ(F(u"WM").AsString(), longText);
  Set(u"BL", u"abc");
  EXPECT_EQ(F(u"BL").AsBytes(), "abc");
  // Too big for 32 bits, so it would be damaged by a pass through the ordinary integer path.
  Set(u"L", u"9000000000");
  EXPECT_EQ(F(u"L").AsLargeInt(), 9000000000LL);
  Set(u"L", u"");
  EXPECT_EQ(F(u"L").AsLargeInt(), 0);
  EXPECT_FALSE(F(u"L").IsNull());
  // Large integers take empty text as 0 but, unlike the smaller integer fields, have no fallback
  // for words.
  EXPECT_THROW(Set(u"L", u"vrai"), rtl::EConvertError);
}

TEST_F(AttribuerValeurChamp, OtherTypesAreRefusedByName) {
  // The refusal must name the field, and it is raised even though "1" would be a valid number.
  for (const char16_t* field : {u"T", u"FMT", u"GUID"}) {
    try {
      Set(field, u"1");
      FAIL() << rtl::ToUtf8(field);
    } catch (const TZYMDALException& e) {
      EXPECT_EQ(e.Message(), u"Champ: \"" + String(field) + u"\". Type de champ inexistant !");
    }
  }
}

}  // namespace
