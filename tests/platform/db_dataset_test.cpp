// The dataset and field model, exercised through the in-memory table (the
// one storage every dataset of the system uses).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/memtable/MemTable.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

using db::TValue;
using memtable::TkbmMemTable;
using rtl::String;

namespace {

// A small table of every kind of column.
class DataSetTest : public ::testing::Test {
 protected:
  // Runs before each test on a new fixture object, so each test starts with an open, empty table.
  // The definitions go in before Open, which builds the fields from them. Their order and number
  // matter: NB is expected at field number 2, and a reopened table must have 12 fields again.
  void SetUp() override {
    t.SetName(u"Tbl");
    t.FieldDefs().Add(u"CODE", db::ftString, 5);
    t.FieldDefs().Add(u"NB", db::ftInteger);
    t.FieldDefs().Add(u"PETIT", db::ftSmallint);
    t.FieldDefs().Add(u"GRAND", db::ftLargeint);
    t.FieldDefs().Add(u"TAUX", db::ftFloat);
    t.FieldDefs().Add(u"MONTANT", db::ftCurrency);
    t.FieldDefs().Add(u"DEC", db::ftBCD);
    t.FieldDefs().Add(u"ACTIF", db::ftBoolean);
    t.FieldDefs().Add(u"LE", db::ftDateTime);
    t.FieldDefs().Add(u"JOUR", db::ftDate);
    t.FieldDefs().Add(u"NOTE", db::ftWideMemo);
    t.FieldDefs().Add(u"IMG", db::ftBlob);
    t.Open();
  }

  // Fills two columns and leaves the other ten null. The posted record stays current and the table
  // is no longer in edit, which several tests rely on right after the call.
  void Add(const char16_t* code, int nb) {
    t.Append();
    t.FieldByName(u"CODE").SetAsString(code);
    t.FieldByName(u"NB").SetAsInteger(nb);
    t.Post();
  }

  // Walks the records visible through the current filter, in view order. The walk ends at Eof, so
  // a test that cares about its position must move the cursor again afterwards.
  std::vector<String> Codes() {
    std::vector<String> out;
    for (t.First(); !t.Eof(); t.Next()) out.push_back(t.FieldByName(u"CODE").AsString());
    return out;
  }

  TkbmMemTable t;
};

TEST_F(DataSetTest, TypedAccessorsConvertAsTheFieldClassesDo) {
  t.Append();
  auto& f = t.Fields();
  f.FieldByName(u"CODE").SetAsString(u"ABCDEFGH");  // cut to the size
  f.FieldByName(u"NB").SetAsString(u" 42");
  // Too large for 32 bits (the limit is 2147483647), so reading it back with AsInteger must raise
  // instead of cutting the number.
  f.FieldByName(u"GRAND").SetAsLargeInt(9000000000LL);
  f.FieldByName(u"TAUX").SetAsString(u"12,5");
  f.FieldByName(u"MONTANT").SetAsFloat(1234.5);
  // Currency counts ten-thousandths: 0.12345 reads back as raw 1234, that is 0.1234. In the same
  // unit 1234.5 is raw 12345000.
  f.FieldByName(u"DEC").SetAsFloat(0.12345);
  f.FieldByName(u"ACTIF").SetAsString(u"faux");
  f.FieldByName(u"LE").SetAsString(u"15/03/2024 10:30");
  // 0.75 of a day is 18:00; a date-only field must keep just the whole days.
  f.FieldByName(u"JOUR").SetAsDateTime(rtl::EncodeDate(2024, 3, 15) + 0.75);
  f.FieldByName(u"NOTE").SetAsString(u"une longue note qui dépasse toute taille");
  // The length is given explicitly because the first byte is zero: built from the bare literal,
  // the string would be empty.
  f.FieldByName(u"IMG").SetAsBytes(std::string("\x00\x01\xff", 3));
  t.Post();

  EXPECT_EQ(f.FieldByName(u"CODE").AsString(), u"ABCDE");
  EXPECT_EQ(f.FieldByName(u"NB").AsInteger(), 42);
  EXPECT_EQ(f.FieldByName(u"NB").AsString(), u"42");
  EXPECT_DOUBLE_EQ(f.FieldByName(u"NB").AsFloat(), 42.0);
  EXPECT_EQ(f.FieldByName(u"GRAND").AsLargeInt(), 9000000000LL);
  EXPECT_THROW(f.FieldByName(u"GRAND").AsInteger(), rtl::ERangeError);
  EXPECT_DOUBLE_EQ(f.FieldByName(u"TAUX").AsFloat(), 12.5);
  EXPECT_EQ(f.FieldByName(u"TAUX").AsString(), u"12,5");
  EXPECT_EQ(f.FieldByName(u"TAUX").AsInteger(), 12);  // ties to even
  EXPECT_EQ(f.FieldByName(u"MONTANT").AsCurrency(), rtl::Currency::FromRaw(12345000));
  // The display text groups thousands with a no-break space and adds two decimals and the euro
  // sign. An ordinary space in the expected text would not match.
  EXPECT_EQ(f.FieldByName(u"MONTANT").DisplayText(), u"1\u00A0234,50 €");
  EXPECT_EQ(f.FieldByName(u"DEC").AsCurrency(), rtl::Currency::FromRaw(1234));  // four decimals
  EXPECT_FALSE(f.FieldByName(u"ACTIF").AsBoolean());
  EXPECT_EQ(f.FieldByName(u"ACTIF").AsString(), u"Faux");
  EXPECT_EQ(f.FieldByName(u"LE").AsString(), u"15/03/2024 10:30:00");
  EXPECT_DOUBLE_EQ(f.FieldByName(u"JOUR").AsDateTime(), rtl::EncodeDate(2024, 3, 15));  // the time is dropped
  EXPECT_EQ(f.FieldByName(u"JOUR").AsString(), u"15/03/2024");
  EXPECT_EQ(f.FieldByName(u"NOTE").AsString(), u"une longue note qui dépasse toute taille");
  EXPECT_EQ(f.FieldByName(u"IMG").AsBytes(), std::string("\x00\x01\xff", 3));
}

// Only text fields tell an empty value from null. A null number reads as 0 or as empty text and a
// null boolean as false, so IsNull is the way to tell null from a real zero.
TEST_F(DataSetTest, NullAndEmptyTextAreDifferent) {
  t.Append();
  t.FieldByName(u"CODE").SetAsString(u"");
  t.Post();
  EXPECT_FALSE(t.FieldByName(u"CODE").IsNull());
  EXPECT_TRUE(t.FieldByName(u"NB").IsNull());
  EXPECT_EQ(t.FieldByName(u"NB").AsInteger(), 0);
  EXPECT_EQ(t.FieldByName(u"NB").AsString(), u"");
  EXPECT_FALSE(t.FieldByName(u"ACTIF").AsBoolean());
  // An empty text given to a number or a date clears it.
  t.Edit();
  // NB is still null from the append, so it first gets a 3; otherwise the blank text would have
  // nothing to clear.
  t.FieldByName(u"NB").SetAsInteger(3);
  t.FieldByName(u"NB").SetAsString(u"  ");
  t.FieldByName(u"LE").SetAsString(u"");
  t.Post();
  EXPECT_TRUE(t.FieldByName(u"NB").IsNull());
  EXPECT_TRUE(t.FieldByName(u"LE").IsNull());
}

// Covers texts that are malformed ("12a"), use a point where the decimal comma is expected
// ("12.5"), or are well formed but name no real day (31/02/2024).
TEST_F(DataSetTest, BadTextsRaiseAndKeepTheValue) {
  struct Case {
    const char16_t* field;
    const char16_t* text;
  } cases[] = {{u"NB", u"12a"}, {u"TAUX", u"12.5"}, {u"ACTIF", u"peut-être"}, {u"LE", u"31/02/2024"}, {u"LE", u"demain"}};
  Add(u"A", 1);
  for (const Case& c : cases) {
    // Each case has its own Edit and Cancel, so a refused text leaves no open edit behind for the
    // next one.
    t.Edit();
    EXPECT_THROW(t.FieldByName(c.field).SetAsString(c.text), rtl::EConvertError) << rtl::ToUtf8(c.text);
    t.Cancel();
  }
  t.Edit();
  // A smallint ends at 32767. The number is valid but does not fit, hence ERangeError and not the
  // EConvertError of unreadable texts.
  EXPECT_THROW(t.FieldByName(u"PETIT").SetAsInteger(40000), rtl::ERangeError);
  t.Cancel();
  EXPECT_EQ(t.FieldByName(u"NB").AsInteger(), 1);
}

TEST_F(DataSetTest, WritingOutsideEditOrOnReadOnlyFieldsRaises) {
  Add(u"A", 1);
  // Add has posted, so the record is not in edit and the write is refused for that reason. The
  // second attempt is made after Edit, so there only the read-only flag can be the cause.
  EXPECT_THROW(t.FieldByName(u"NB").SetAsInteger(2), db::EDatabaseError);
  t.FieldByName(u"NB").SetReadOnly(true);
  t.Edit();
  EXPECT_THROW(t.FieldByName(u"NB").SetAsInteger(2), db::EDatabaseError);
  t.Cancel();
  EXPECT_EQ(t.FieldByName(u"NB").AsInteger(), 1);
}

TEST_F(DataSetTest, FieldLookupIgnoresCaseAndTablePrefix) {
  // Compares addresses: both spellings must give the same field object, not just equal fields.
  EXPECT_EQ(&t.FieldByName(u"code"), &t.FieldByName(u"CODE"));
  // The part before the dot is ignored even though it is not this table's name, which is Tbl.
  EXPECT_EQ(t.FindField(u"BH.CODE"), t.FindField(u"CODE"));
  EXPECT_EQ(t.FindField(u"ABSENT"), nullptr);
  // A try block and not EXPECT_THROW, because the message is checked too. FAIL records the failure
  // and returns, so a lookup that does not throw cannot pass unnoticed.
  try {
    t.FieldByName(u"ABSENT");
    FAIL();
  } catch (const db::EDatabaseError& e) {
    EXPECT_EQ(e.Message(), u"Tbl: Champ 'ABSENT' non trouvé");
  }
  EXPECT_EQ(t.FieldByName(u"NB").FieldNo(), 2);
}

// Bof and Eof are both true on an empty table. Otherwise they depend on how the cursor got where
// it is: after posting C, the last record, Eof is still false, and it turns true only after Last
// or a Next that finds no further record.
TEST_F(DataSetTest, CursorFlagsOnEmptyAndAtBothEnds) {
  EXPECT_TRUE(t.Bof());
  EXPECT_TRUE(t.Eof());
  EXPECT_TRUE(t.IsEmpty());
  EXPECT_EQ(t.RecNo(), -1);
  t.Next();
  EXPECT_TRUE(t.Eof());
  Add(u"A", 1);
  Add(u"B", 2);
  Add(u"C", 3);
  EXPECT_FALSE(t.Eof());
  t.First();
  EXPECT_TRUE(t.Bof());
  EXPECT_EQ(t.RecNo(), 1);
  t.Prior();
  EXPECT_TRUE(t.Bof());
  EXPECT_EQ(t.FieldByName(u"CODE").AsString(), u"A");
  t.Last();
  EXPECT_TRUE(t.Eof());
  t.Next();  // stays on the last record
  EXPECT_EQ(t.FieldByName(u"CODE").AsString(), u"C");
  // MoveBy returns the distance really covered: from record 3 only two steps back exist, so asking
  // for -5 gives -2 and stops on record 1.
  EXPECT_EQ(t.MoveBy(-5), -2);
  EXPECT_EQ(t.RecNo(), 1);
  t.SetRecNo(3);
  EXPECT_EQ(t.FieldByName(u"CODE").AsString(), u"C");
  db::TBookmark b = t.GetBookmark();
  t.First();
  t.GotoBookmark(b);
  EXPECT_EQ(t.FieldByName(u"CODE").AsString(), u"C");
  EXPECT_EQ(t.RecordCount(), 3);
}

TEST_F(DataSetTest, InsertGoesBeforeTheCurrentRecordAndCancelReturns) {
  Add(u"A", 1);
  Add(u"C", 3);
  t.First();
  t.Next();
  // The cursor is on C, the second record, so B goes between A and C.
  t.Insert();
  t.FieldByName(u"CODE").SetAsString(u"B");
  t.Post();
  EXPECT_EQ(Codes(), (std::vector<String>{u"A", u"B", u"C"}));
  // Codes left the cursor at the end. Going back to A first makes the check meaningful: Cancel
  // must return to the record that was current before Append, not to the last one.
  t.First();
  t.Append();
  t.FieldByName(u"CODE").SetAsString(u"Z");
  t.Cancel();
  EXPECT_EQ(t.FieldByName(u"CODE").AsString(), u"A");
  EXPECT_EQ(t.RecordCount(), 3);
  // Moving away from an unchanged new record drops it; a changed one is posted.
  t.Append();
  t.First();
  EXPECT_EQ(t.RecordCount(), 3);
  t.Append();
  t.FieldByName(u"CODE").SetAsString(u"D");
  // No explicit Post: leaving the changed record posts it, which takes the count from 3 to 4.
  t.First();
  EXPECT_EQ(t.RecordCount(), 4);
}

TEST_F(DataSetTest, DeleteMovesToTheNextRecordAndSetsEofAfterTheLast) {
  // Makes the codes A to E with NB 0 to 4. The temporary string lives until the call ends, so its
  // pointer stays valid throughout Add.
  for (int i = 0; i < 5; ++i) Add(std::u16string(1, static_cast<char16_t>(u'A' + i)).c_str(), i);
  // The usual "delete some while walking" loop ends and keeps the others.
  t.First();
  while (!t.Eof()) {
    // Delete already brings the following record under the cursor, so calling Next as well would
    // skip one. A, C and E go (0, 2, 4); deleting E, the last, sets Eof and ends the loop.
    if (t.FieldByName(u"NB").AsInteger() % 2 == 0)
      t.Delete();
    else
      t.Next();
  }
  EXPECT_EQ(Codes(), (std::vector<String>{u"B", u"D"}));
  t.Last();
  t.Delete();
  EXPECT_TRUE(t.Eof());
  // Eof is set, yet the cursor has fallen back on B, so a record is still current and can be
  // deleted next.
  EXPECT_EQ(t.FieldByName(u"CODE").AsString(), u"B");
  t.Delete();
  EXPECT_TRUE(t.IsEmpty());
  EXPECT_THROW(t.Delete(), db::EDatabaseError);
  t.Edit();  // on an empty dataset: a new record
  EXPECT_EQ(t.State(), db::dsInsert);
  t.Cancel();
}

TEST_F(DataSetTest, RequiredFieldsRefuseNullAndEmptyText) {
  t.Close();
  t.FieldDefs().Clear();
  // The last argument makes the field required. VALEUR is not required and stays null, so the
  // error can only name SEGMENT.
  t.FieldDefs().Add(u"SEGMENT", db::ftString, 300, true);
  t.FieldDefs().Add(u"VALEUR", db::ftString, 300);
  t.Open();
  // The null pointer stands for "never written". The cast gives both list elements one type,
  // without which the list's type could not be deduced.
  for (const char16_t* v : {static_cast<const char16_t*>(nullptr), u""}) {
    t.Append();
    if (v) t.FieldByName(u"SEGMENT").SetAsString(v);
    try {
      t.Post();
      FAIL();
    } catch (const db::EDatabaseError& e) {
      EXPECT_EQ(e.Message(), u"Le champ 'SEGMENT' doit avoir une valeur");
    }
    // A refused Post leaves the new record pending, so it must be cancelled before the next round.
    EXPECT_EQ(t.State(), db::dsInsert);
    t.Cancel();
  }
  EXPECT_EQ(t.RecordCount(), 0);
}

TEST_F(DataSetTest, EventsRunInTheClassLibraryOrder) {
  std::vector<std::string> log;
  // Builds a handler that logs its own name. The name pointer is copied and points to a literal;
  // the log is held by reference and must outlive the calls.
  auto rec = [&log](const char* n) { return [&log, n](db::TDataSet&) { log.push_back(n); }; };
  t.BeforeInsert = rec("BeforeInsert");
  t.OnNewRecord = rec("OnNewRecord");
  t.AfterInsert = rec("AfterInsert");
  t.BeforePost = rec("BeforePost");
  t.AfterPost = rec("AfterPost");
  t.BeforeEdit = rec("BeforeEdit");
  t.AfterEdit = rec("AfterEdit");
  t.BeforeCancel = rec("BeforeCancel");
  t.AfterCancel = rec("AfterCancel");
  t.BeforeDelete = rec("BeforeDelete");
  t.AfterDelete = rec("AfterDelete");
  // Set on NB alone, so Add logs one OnChange although it writes CODE as well.
  t.FieldByName(u"NB").OnChange = [&log](db::TField&) { log.push_back("OnChange"); };
  Add(u"A", 1);
  t.Edit();
  t.Cancel();
  t.Delete();
  EXPECT_EQ(log, (std::vector<std::string>{"BeforeInsert", "OnNewRecord", "AfterInsert", "OnChange", "BeforePost",
                                           "AfterPost", "BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel",
                                           "BeforeDelete", "AfterDelete"}));
}

TEST_F(DataSetTest, PostErrorHandlerCanRetryOrAbort) {
  t.Close();
  t.FieldDefs().Clear();
  t.FieldDefs().Add(u"K", db::ftInteger, 0, true);
  t.Open();
  int calls = 0;
  // The handler supplies the missing key before asking for a retry, so the second attempt succeeds
  // and one call is counted.
  t.OnPostError = [&](db::TDataSet& ds, const rtl::Exception&, db::TDataAction& a) {
    ++calls;
    ds.FieldByName(u"K").SetAsInteger(7);
    a = db::daRetry;
  };
  t.Append();
  t.Post();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(t.FieldByName(u"K").AsInteger(), 7);
  t.OnPostError = [](db::TDataSet&, const rtl::Exception&, db::TDataAction& a) { a = db::daAbort; };
  t.Append();
  EXPECT_THROW(t.Post(), rtl::EAbort);
  // After the abort the new record is still pending; Cancel drops it.
  t.Cancel();
}

TEST_F(DataSetTest, ValidateCanRefuseAValue) {
  Add(u"A", 1);
  // During validation the field already reads as the new value, so the handler sees -1. Throwing
  // refuses it and the field reads 1 again, with the edit still open for the Post below.
  t.FieldByName(u"NB").OnValidate = [](db::TField& f) {
    if (f.AsInteger() < 0) throw db::EDatabaseError(u"négatif");
  };
  t.Edit();
  EXPECT_THROW(t.FieldByName(u"NB").SetAsInteger(-1), db::EDatabaseError);
  EXPECT_EQ(t.FieldByName(u"NB").AsInteger(), 1);
  t.Post();
}

TEST_F(DataSetTest, FilterTextsSelectRecords) {
  Add(u"A", 1);
  Add(u"AB", 2);
  Add(u"b", 3);
  Add(u"C", 4);
  t.Append();
  t.FieldByName(u"CODE").SetAsString(u"N");
  t.Post();  // NB is null
  struct Case {
    const char16_t* filter;
    std::vector<String> codes;
    bool ci = false;
  } cases[] = {
      {u"NB = 2", {u"AB"}},
      {u"NB>=3", {u"b", u"C"}},
      {u"CODE = 'A*'", {u"A", u"AB"}},
      {u"CODE = 'b'", {u"b"}},
      {u"CODE = 'B'", {u"b"}, true},
      {u"(NB = 1 OR NB = 4) AND NOT CODE = 'C'", {u"A"}},
      {u"NB IS NULL", {u"N"}},
      {u"NB <> NULL", {u"A", u"AB", u"b", u"C"}},
      {u"[CODE] IN ('C', 'AB')", {u"AB", u"C"}},
      {u"CODE LIKE '%B'", {u"AB"}},
      {u"NB <> 2", {u"A", u"b", u"C"}},
  };
  // A trailing star matches a prefix, so 'A*' finds A and AB. The record N, whose NB is null, is
  // found by IS NULL but not by NB <> 2: a null does not count as different from a number.
  for (const Case& c : cases) {
    t.SetFilterOptions(c.ci ? db::TFilterOptions{db::foCaseInsensitive} : db::TFilterOptions{});
    t.SetFilter(c.filter);
    t.SetFiltered(true);
    EXPECT_EQ(Codes(), c.codes) << rtl::ToUtf8(c.filter);
    EXPECT_EQ(t.RecordCount(), static_cast<int>(c.codes.size())) << rtl::ToUtf8(c.filter);
    t.SetFiltered(false);
  }
  // With this option the star is an ordinary character, and no code is literally "A*".
  t.SetFilterOptions({db::foNoPartialCompare});
  t.SetFilter(u"CODE = 'A*'");
  t.SetFiltered(true);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(DataSetTest, BadFilterRaisesAndKeepsThePreviousOne) {
  Add(u"A", 1);
  Add(u"B", 2);
  t.SetFilter(u"NB = 1");
  t.SetFiltered(true);
  // Both bad texts are refused as soon as they are set, while filtering is on; the old text and
  // its selection stay in force.
  EXPECT_THROW(t.SetFilter(u"NB = "), db::EDatabaseError);
  EXPECT_THROW(t.SetFilter(u"ABSENT = 1"), db::EDatabaseError);
  EXPECT_EQ(t.Filter(), u"NB = 1");
  EXPECT_EQ(Codes(), (std::vector<String>{u"A"}));
}

TEST_F(DataSetTest, LongFiltersWorkAndDeepNestingIsRefused) {
  for (int i = 0; i < 10; ++i) Add(u"X", i);
  String chain = u"NB = 3";
  // The added values run from 100 to 5099 and the records from 0 to 9, so only the leading NB = 3
  // can match.
  for (int i = 0; i < 5000; ++i) chain += u" OR NB = " + rtl::IntToStr(100 + i);
  t.SetFilter(chain);
  t.SetFiltered(true);
  EXPECT_EQ(t.RecordCount(), 1);
  String deep = String(1000, u'(') + u"NB = 1" + String(1000, u')');
  EXPECT_THROW(t.SetFilter(deep), db::EDatabaseError);
  String nots;
  // Repeated NOT nests as parentheses do, and must meet the same limit with an ordinary database
  // error.
  for (int i = 0; i < 1000; ++i) nots += u"NOT ";
  EXPECT_THROW(t.SetFilter(nots + u"NB = 1"), db::EDatabaseError);
  EXPECT_EQ(t.RecordCount(), 1);
}

TEST_F(DataSetTest, OnFilterRecordAndRecNoCountVisibleRecords) {
  for (int i = 1; i <= 6; ++i) Add(u"X", i);
  // Accepts 3 and 6 out of 1 to 6. RecNo counts accepted records only, so the record holding 6 is
  // number 2.
  t.OnFilterRecord = [](db::TDataSet& ds, bool& accept) { accept = ds.FieldByName(u"NB").AsInteger() % 3 == 0; };
  t.SetFiltered(true);
  EXPECT_EQ(t.RecordCount(), 2);
  t.Last();
  EXPECT_EQ(t.FieldByName(u"NB").AsInteger(), 6);
  EXPECT_EQ(t.RecNo(), 2);
  // A record posted that the filter refuses stays current until the cursor moves.
  t.Append();
  t.FieldByName(u"NB").SetAsInteger(7);
  t.Post();
  EXPECT_EQ(t.FieldByName(u"NB").AsInteger(), 7);
  // The refused 7 is left for good: First goes to 3, Next to 6, and the second Next reaches the
  // end without meeting it.
  t.First();
  t.Next();
  t.Next();
  EXPECT_TRUE(t.Eof());
}

TEST_F(DataSetTest, LocateAndLookupWithOptions) {
  Add(u"Alpha", 1);
  Add(u"alpha", 2);
  Add(u"Beta", 3);
  EXPECT_TRUE(t.Locate(u"CODE", {u"alpha"}));
  EXPECT_EQ(t.FieldByName(u"NB").AsInteger(), 2);
  // Without regard to case both Alpha and alpha match, and the first in table order wins.
  EXPECT_TRUE(t.Locate(u"CODE", {u"ALPHA"}, {db::loCaseInsensitive}));
  EXPECT_EQ(t.FieldByName(u"NB").AsInteger(), 1);
  EXPECT_TRUE(t.Locate(u"CODE", {u"be"}, {db::loCaseInsensitive, db::loPartialKey}));
  EXPECT_EQ(t.FieldByName(u"NB").AsInteger(), 3);
  EXPECT_FALSE(t.Locate(u"CODE", {u"be"}));
  EXPECT_EQ(t.FieldByName(u"NB").AsInteger(), 3);  // unmoved
  EXPECT_TRUE(t.Locate(u"CODE;NB", {u"Alpha", u"1"}));
  // A text that cannot become a number is simply not found, whereas a wrong number of values for
  // the listed fields raises.
  EXPECT_FALSE(t.Locate(u"NB", {u"pas un nombre"}));
  EXPECT_THROW(t.Locate(u"CODE;NB", {u"Alpha"}), db::EDatabaseError);
  EXPECT_EQ(t.Lookup(u"NB", {3}, u"CODE"), TValue(u"Beta"));
  EXPECT_TRUE(t.Lookup(u"NB", {9}, u"CODE").IsNull());
}

TEST_F(DataSetTest, ClosingDropsRecordsAndDefaultFields) {
  Add(u"A", 1);
  t.Close();
  // Fields built by Open go with Close, but the definitions remain, so the next Open builds all
  // twelve again without the old records.
  EXPECT_EQ(t.FieldCount(), 0);
  EXPECT_THROW(t.First(), db::EDatabaseError);
  t.Open();
  EXPECT_EQ(t.FieldCount(), 12);
  EXPECT_EQ(t.RecordCount(), 0);
}

TEST_F(DataSetTest, PersistentFieldsStayAcrossClose) {
  TkbmMemTable p;
  // AddField creates the field before opening, and such fields outlive Close: the reference f must
  // still be valid and keep its label after the table is reopened.
  db::TField& f = p.AddField(u"ID", db::ftAutoInc);
  p.AddField(u"NOM", db::ftString, 30);
  f.SetDisplayLabel(u"Identifiant");
  p.Open();
  // The null leaves the ID to the table, which numbers the two records 1 and 2.
  p.AppendRecord({TValue(), u"Dupont"});
  p.AppendRecord({TValue(), u"Martin"});
  EXPECT_EQ(p.FieldByName(u"ID").AsInteger(), 2);
  p.Close();
  p.Open();
  EXPECT_EQ(&p.FieldByName(u"ID"), &f);
  EXPECT_EQ(f.DisplayLabel(), u"Identifiant");
  EXPECT_EQ(p.FieldDefs().Count(), 2);
}

TEST(CompareStrings, FrenchWordOrder) {
  // Each text sorts strictly before the next one.
  const char16_t* ordered[] = {u"",     u" ",     u"1",    u"9",     u"a",    u"A",     u"à",   u"abc",
                               u"ABC",  u"a-bd",  u"abd",  u"coté",  u"côte", u"Côte",  u"côté", u"d'arc",
                               u"darc", u"DE LA", u"DELA", u"éclat", u"ECLAT2", u"Émile", u"f",   u"ZZZZ"};
  // Checking neighbours in both directions covers the sign as well as the order. Accents, case and
  // hyphens only separate texts whose letters tie, as in "a-bd" before "abd", while a space counts
  // as a character: "DE LA" comes before "DELA".
  for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
    EXPECT_LT(db::CompareStrings(ordered[i], ordered[i + 1], false), 0)
        << rtl::ToUtf8(ordered[i]) << " < " << rtl::ToUtf8(ordered[i + 1]);
    EXPECT_GT(db::CompareStrings(ordered[i + 1], ordered[i], false), 0);
  }
  EXPECT_EQ(db::CompareStrings(u"Émile", u"émile", true), 0);
  // The last argument drops case only; accents and hyphens still make texts differ.
  EXPECT_NE(db::CompareStrings(u"Emile", u"émile", true), 0);
  EXPECT_NE(db::CompareStrings(u"a-b", u"ab", true), 0);
  EXPECT_EQ(db::CompareStrings(u"œuvre", u"ŒUVRE", true), 0);
}

TEST_F(DataSetTest, DateFieldsReadFrenchAndDatabaseTexts) {
  struct Case {
    const char16_t* text;
    double expected;
  } cases[] = {
      {u"15/03/2024", rtl::EncodeDate(2024, 3, 15)},
      {u"15/03/2024 08:05:09", rtl::EncodeDate(2024, 3, 15) + rtl::EncodeTime(8, 5, 9, 0)},
      {u"2024-03-15", rtl::EncodeDate(2024, 3, 15)},
      {u"2024-03-15 08:05:09", rtl::EncodeDate(2024, 3, 15) + rtl::EncodeTime(8, 5, 9, 0)},
  };
  t.Append();
  for (const Case& c : cases) {
    t.FieldByName(u"LE").SetAsString(c.text);
    // Times are fractions of a day in a double, so a tolerance is needed: 1e-9 day is under a
    // tenth of a millisecond.
    EXPECT_NEAR(t.FieldByName(u"LE").AsDateTime(), c.expected, 1e-9) << rtl::ToUtf8(c.text);
  }
  EXPECT_THROW(t.FieldByName(u"LE").SetAsString(u"2024-02-30"), rtl::EConvertError);
  t.Cancel();
}

TEST_F(DataSetTest, VariantsInAndOut) {
  t.Append();
  t.FieldByName(u"NB").SetAsVariant(rtl::Variant(u"12"));
  t.FieldByName(u"ACTIF").SetAsVariant(rtl::Variant(true));
  t.FieldByName(u"LE").SetAsVariant(rtl::Variant::FromDate(rtl::EncodeDate(2024, 1, 2)));
  t.FieldByName(u"CODE").SetAsVariant(rtl::Variant(u"x"));
  t.Post();
  EXPECT_EQ(t.FieldByName(u"NB").AsVariant(), rtl::Variant(12));
  EXPECT_TRUE(t.FieldByName(u"TAUX").AsVariant().IsNull());
  EXPECT_EQ(t.FieldByName(u"LE").AsVariant().VarType(), rtl::varDate);
  // Several fields take an array with one value per field; a single field takes a bare variant.
  EXPECT_TRUE(t.LocateVariant(u"CODE;NB", rtl::VarArrayOf({u"x", 12})));
  EXPECT_TRUE(t.LocateVariant(u"ACTIF", rtl::Variant(true)));
  t.Edit();
  t.FieldByName(u"NB").SetAsVariant(rtl::Variant::Null());
  EXPECT_TRUE(t.FieldByName(u"NB").IsNull());
  t.Cancel();
}

}  // namespace
