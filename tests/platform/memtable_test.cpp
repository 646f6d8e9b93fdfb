// The in-memory table: indexes, key searches, ranges, loading, defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "platform/memtable/MemTable.h"

using db::TValue;
using memtable::TkbmMemTable;
using rtl::String;

namespace {

// Fixture with three indexes defined but none current, so a test sees insertion order until it
// chooses an index. They differ on purpose: several fields with case, one field without case, and
// one descending field with many ties.
class MemTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.FieldDefs().Add(u"CAISSE", db::ftString, 21);
    t.FieldDefs().Add(u"TYPE_BANDE", db::ftInteger);
    t.FieldDefs().Add(u"NOM", db::ftString, 40);
    t.FieldDefs().Add(u"MONTANT", db::ftFloat);
    t.IndexDefs().Add(u"IndexCode", u"CAISSE;TYPE_BANDE;NOM", {});
    t.IndexDefs().Add(u"IndexNom", u"NOM", {db::ixCaseInsensitive});
    t.IndexDefs().Add(u"Desc", u"TYPE_BANDE", {db::ixDescending});
    t.Open();
  }

  // Taking TValue lets a test pass a null for any of the first three columns. If posting raises,
  // for instance on a duplicate key, the new record stays pending and the caller must cancel it.
  void Add(TValue caisse, TValue type, TValue nom, double montant = 0) {
    t.AppendRecord({caisse, type, nom, montant});
  }

  // Reads a column as text in the current order, through any range or filter, and leaves the
  // cursor at the end.
  std::vector<String> Column(const char16_t* name) {
    std::vector<String> out;
    for (t.First(); !t.Eof(); t.Next()) out.push_back(t.FieldByName(name).AsString());
    return out;
  }

  TkbmMemTable t;
};

TEST_F(MemTableTest, IndexesOrderByTheirFieldsWithNullsFirst) {
  Add(u"B", 1, u"dupont");
  Add(u"A", 3, u"Martin");
  Add(u"A", 1, u"Zola");
  Add(TValue(), 2, u"ANDRE");
  Add(u"A", 1, u"abel");
  t.SetIndexName(u"IndexCode");
  // The null CAISSE comes first. Then A with type 1 gives abel and Zola, A with type 3 gives
  // Martin, and B comes last.
  EXPECT_EQ(Column(u"NOM"), (std::vector<String>{u"ANDRE", u"abel", u"Zola", u"Martin", u"dupont"}));
  t.SetIndexName(u"IndexNom");
  EXPECT_EQ(Column(u"NOM"), (std::vector<String>{u"abel", u"ANDRE", u"dupont", u"Martin", u"Zola"}));
  t.SetIndexName(u"Desc");
  EXPECT_EQ(Column(u"TYPE_BANDE"), (std::vector<String>{u"3", u"2", u"1", u"1", u"1"}));
  EXPECT_EQ(Column(u"NOM")[2], u"dupont");  // equal keys keep their insertion order
  // Each MONTANT is 0 here, so NOM decides the order. Choosing fields directly also clears the
  // current index name.
  t.SetIndexFieldNames(u"MONTANT;NOM");
  EXPECT_EQ(t.IndexName(), u"");
  // Case-sensitive texts still sort as words; case only breaks ties.
  EXPECT_EQ(Column(u"NOM"), (std::vector<String>{u"abel", u"ANDRE", u"dupont", u"Martin", u"Zola"}));
  // An empty name means no index, which brings back the insertion order.
  t.SetIndexName(u"");
  EXPECT_EQ(Column(u"NOM"), (std::vector<String>{u"dupont", u"Martin", u"Zola", u"ANDRE", u"abel"}));
  EXPECT_THROW(t.SetIndexName(u"Absent"), memtable::EMemTableError);
}

TEST_F(MemTableTest, PostedRecordTakesItsPlaceAndStaysCurrent) {
  t.SetIndexName(u"IndexNom");
  Add(u"A", 1, u"b");
  Add(u"A", 1, u"d");
  Add(u"A", 1, u"c");
  EXPECT_EQ(t.FieldByName(u"NOM").AsString(), u"c");
  // Inserted between b and d, the new record is current at its sorted place, number 2, and not at
  // the end.
  EXPECT_EQ(t.RecNo(), 2);
  t.Next();
  EXPECT_EQ(t.FieldByName(u"NOM").AsString(), u"d");
  t.Edit();
  // Changing the key moves the record from third to first. The cursor goes with it, so the
  // following Next gives b.
  t.FieldByName(u"NOM").SetAsString(u"a");
  t.Post();
  EXPECT_EQ(t.RecNo(), 1);
  t.Next();
  EXPECT_EQ(t.FieldByName(u"NOM").AsString(), u"b");
  // Switching the index keeps the current record.
  t.SetIndexName(u"");
  EXPECT_EQ(t.FieldByName(u"NOM").AsString(), u"b");
  // In insertion order b was the first record added, hence number 1.
  EXPECT_EQ(t.RecNo(), 1);
}

TEST_F(MemTableTest, FindKeyOnLeadingFieldsAndCase) {
  Add(u"ORG;1", 3, u"Total");
  Add(u"ORG;1", 1, u"Martin", 10);
  Add(u"ORG;1", 1, u"Dupont", 20);
  Add(u"ORG;2", 1, u"Durand", 30);
  EXPECT_THROW(t.FindKey({u"ORG;1"}), memtable::EMemTableError);  // no current index
  t.SetIndexName(u"IndexCode");
  // Two values for a three-field index search on the leading fields. Of the matching records the
  // first in index order is taken: Dupont, although Martin was added earlier.
  ASSERT_TRUE(t.FindKey({u"ORG;1", 1}));
  EXPECT_EQ(t.FieldByName(u"NOM").AsString(), u"Dupont");
  ASSERT_TRUE(t.FindKey({u"ORG;1", 3, u"Total"}));
  EXPECT_FALSE(t.FindKey({u"org;1"}));  // case-sensitive index
  EXPECT_FALSE(t.FindKey({u"ORG;1", u"pas un nombre"}));
  // The two failed searches did not move the cursor, which is still on Total.
  EXPECT_EQ(t.FieldByName(u"NOM").AsString(), u"Total");
  EXPECT_THROW(t.FindKey({u"A", 1, u"B", 4}), memtable::EMemTableError);
  t.SetIndexName(u"IndexNom");
  ASSERT_TRUE(t.FindKey({u"DURAND"}));
  EXPECT_EQ(t.FieldByName(u"MONTANT").AsFloat(), 30);
  // FindNearest stops on the first key not below the one given: after Dupont and Durand, "E" leads
  // to Martin. When each key is smaller, as with "ZZZ", it stays on the last record.
  t.FindNearest({u"E"});
  EXPECT_EQ(t.FieldByName(u"NOM").AsString(), u"Martin");
  t.FindNearest({u"ZZZ"});
  EXPECT_EQ(t.FieldByName(u"NOM").AsString(), u"Total");
  // A key longer than its column is cut as the stored value was.
  t.SetIndexName(u"IndexCode");
  // CAISSE holds 21 characters, so this is stored as "ORGANISME-TRES-LONG;D". Searching with the
  // full text works only because the key is cut the same way.
  Add(u"ORGANISME-TRES-LONG;DELEGATAIRE", 1, u"Long");
  ASSERT_TRUE(t.FindKey({u"ORGANISME-TRES-LONG;DELEGATAIRE", 1}));
  EXPECT_EQ(t.FieldByName(u"NOM").AsString(), u"Long");
  EXPECT_TRUE(t.Locate(u"CAISSE", {u"ORGANISME-TRES-LONG;DELEGATAIRE"}));
}

// The reports' aggregation loop: look a key up, add to it or append it.
TEST_F(MemTableTest, SearchThenAppendLoopMatchesAPlainMap) {
  t.SetIndexName(u"IndexCode");
  // A fixed seed repeats the same sequence on each run, so a failure can be reproduced.
  std::mt19937 rng(7);
  std::map<std::pair<String, int>, double> model;
  for (int i = 0; i < 3000; ++i) {
    String caisse = u"C" + rtl::IntToStr(rng() % 40);
    int type = static_cast<int>(rng() % 3);
    double amount = static_cast<double>(rng() % 100);
    model[{caisse, type}] += amount;
    // There are at most 40 x 3 = 120 different keys for 3000 rounds, so most rounds find their
    // record. FindKey leaves the cursor on it, which the Edit below depends on.
    if (t.FindKey({caisse, type})) {
      t.Edit();
      // MONTANT is not part of IndexCode, so this post does not change the record's place in the
      // index.
      t.FieldByName(u"MONTANT").SetAsFloat(t.FieldByName(u"MONTANT").AsFloat() + amount);
      t.Post();
    } else {
      Add(caisse, type, u"", amount);
    }
  }
  ASSERT_EQ(t.RecordCount(), static_cast<int>(model.size()));
  for (const auto& [key, total] : model) {
    ASSERT_TRUE(t.FindKey({key.first, key.second}));
    EXPECT_DOUBLE_EQ(t.FieldByName(u"MONTANT").AsFloat(), total);
  }
  // And the index order is the map's order.
  t.First();
  // The map compares plain strings and the index compares words, but for a "C" followed by digits
  // both give the same order, for example C1, C10, C2.
  for (const auto& [key, total] : model) {
    ASSERT_FALSE(t.Eof());
    EXPECT_EQ(t.FieldByName(u"CAISSE").AsString(), key.first);
    t.Next();
  }
}

// Random edits, inserts and deletes against a sorted copy.
TEST_F(MemTableTest, IndexStaysSortedUnderRandomChanges) {
  t.SetIndexName(u"IndexNom");
  std::mt19937 rng(11);
  std::vector<String> names;
  for (int step = 0; step < 2000; ++step) {
    // Half the steps add, three in ten rename and two in ten delete, so the table grows. With 500
    // possible names, duplicate keys are common.
    int op = static_cast<int>(rng() % 10);
    if (op < 5 || t.IsEmpty()) {
      Add(u"X", 0, u"N" + rtl::IntToStr(rng() % 500));
    } else if (op < 8) {
      // Record numbers start at 1, hence the + 1. The branch above has already taken the empty
      // table, so the modulo never divides by zero.
      t.SetRecNo(static_cast<int>(rng() % static_cast<unsigned>(t.RecordCount())) + 1);
      t.Edit();
      t.FieldByName(u"NOM").SetAsString(u"N" + rtl::IntToStr(rng() % 500));
      t.Post();
    } else {
      t.SetRecNo(static_cast<int>(rng() % static_cast<unsigned>(t.RecordCount())) + 1);
      t.Delete();
    }
  }
  std::vector<String> got = Column(u"NOM");
  std::vector<String> sorted = got;
  // Compares without case, as IndexNom does. A stable sort leaves equal names where they are, so
  // the two lists match exactly when the index was already in order.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const String& a, const String& b) { return db::CompareStrings(a, b, true) < 0; });
  EXPECT_EQ(got, sorted);
  EXPECT_EQ(static_cast<int>(got.size()), t.RecordCount());
  // The insertion order must hold the same number of records as the index, so a delete has to take
  // a record out of both.
  t.SetIndexName(u"");
  EXPECT_EQ(static_cast<int>(Column(u"NOM").size()), t.RecordCount());
}

TEST_F(MemTableTest, UniqueIndexRefusesADuplicateKey) {
  // The index is added to an open table and is not made current until later, yet it must already
  // refuse duplicates. Without regard to case, "a" with type 1 collides with "A" with type 1.
  t.AddIndex(u"Pk", u"CAISSE;TYPE_BANDE", {db::ixPrimary, db::ixUnique, db::ixCaseInsensitive});
  Add(u"A", 1, u"x");
  Add(u"B", 1, u"y");
  EXPECT_THROW(Add(u"a", 1, u"z"), memtable::EMemTableDupKey);
  t.Cancel();
  t.Locate(u"CAISSE", {u"B"});
  t.Edit();
  // Turns B/1 into A/1, so an edit is checked for duplicates as an append is.
  t.FieldByName(u"CAISSE").SetAsString(u"A");
  EXPECT_THROW(t.Post(), memtable::EMemTableDupKey);
  t.Cancel();
  EXPECT_EQ(t.RecordCount(), 2);
  t.SetIndexName(u"Pk");
  EXPECT_EQ(Column(u"CAISSE"), (std::vector<String>{u"A", u"B"}));
  // Editing a record without changing its key is no duplicate of itself.
  t.First();
  t.Edit();
  // The key stays A/1, which the index already holds for this very record; the duplicate check
  // must leave the record itself out.
  t.FieldByName(u"NOM").SetAsString(u"w");
  t.Post();
}

TEST_F(MemTableTest, LocateUsesIndexesAndFindsTheFirstInTheCurrentOrder) {
  Add(u"K", 2, u"b");
  Add(u"K", 1, u"a");
  Add(u"k", 1, u"c");
  t.SetIndexName(u"Desc");  // current order: type 2 first
  // Two records match. IndexCode would meet "a" first (type 1), but the current descending order
  // puts "b" first, and that order decides.
  ASSERT_TRUE(t.Locate(u"CAISSE", {u"K"}));
  EXPECT_EQ(t.FieldByName(u"NOM").AsString(), u"b");
  ASSERT_TRUE(t.Locate(u"NOM", {u"C"}, {db::loCaseInsensitive}));  // through IndexNom
  EXPECT_EQ(t.FieldByName(u"CAISSE").AsString(), u"k");
  // IndexNom ignores case, so it could offer "c" for "C"; a search that respects case must still
  // reject it.
  EXPECT_FALSE(t.Locate(u"NOM", {u"C"}));
  ASSERT_TRUE(t.Locate(u"CAISSE;TYPE_BANDE", {u"K", 1}));  // through IndexCode
  EXPECT_EQ(t.FieldByName(u"NOM").AsString(), u"a");
  t.SetFilter(u"NOM <> 'a'");
  t.SetFiltered(true);
  // Matches all three records when case is ignored, but the filter hides "a"; "b" comes first in
  // the descending order. The next search wants only the hidden record and finds nothing.
  ASSERT_TRUE(t.Locate(u"CAISSE", {u"k"}, {db::loCaseInsensitive}));
  EXPECT_EQ(t.FieldByName(u"NOM").AsString(), u"b");
  EXPECT_FALSE(t.Locate(u"CAISSE;TYPE_BANDE", {u"K", 1}));
}

TEST_F(MemTableTest, RangeRestrictsTheViewOnLeadingFields) {
  Add(u"A", 1, u"a1");
  Add(u"B", 2, u"b2");
  Add(u"B", 1, u"b1");
  Add(u"C", 1, u"c1");
  t.SetIndexName(u"IndexCode");
  // The bounds name the first index field only and both are included, so B is shown with each of
  // its types.
  t.SetRange({u"B"}, {u"B"});
  EXPECT_EQ(Column(u"NOM"), (std::vector<String>{u"b1", u"b2"}));
  EXPECT_EQ(t.RecordCount(), 2);
  Add(u"B", 0, u"b0");
  // The record is stored but lies outside the range, so it does not show until CancelRange, when
  // all six are counted.
  Add(u"D", 0, u"d0");
  EXPECT_EQ(Column(u"NOM"), (std::vector<String>{u"b0", u"b1", u"b2"}));
  EXPECT_FALSE(t.FindKey({u"C"}));
  // The two bounds may have different lengths. The lower one, B with type 1, leaves out b0; the
  // upper one, C alone, takes in each record of C.
  t.SetRange({u"B", 1}, {u"C"});
  EXPECT_EQ(Column(u"NOM"), (std::vector<String>{u"b1", u"b2", u"c1"}));
  t.CancelRange();
  EXPECT_EQ(t.RecordCount(), 6);
}

TEST_F(MemTableTest, LoadFromDataSetCopiesStructureAndRows) {
  Add(u"A", 1, u"a", 1.5);
  Add(u"B", 2, TValue(), 2.5);
  t.SetIndexName(u"Desc");
  t.First();
  t.Next();
  TkbmMemTable copy;
  // The copy has no fields of its own, so the structure option creates them from the source, sizes
  // included. Rows are read in the source's descending order: B, whose NOM is null, then A.
  copy.LoadFromDataSet(t, {memtable::mtcpoStructure});
  EXPECT_EQ(t.FieldByName(u"CAISSE").AsString(), u"A");  // source position kept
  ASSERT_EQ(copy.FieldCount(), 4);
  EXPECT_EQ(copy.FieldByName(u"CAISSE").Size(), 21);
  EXPECT_EQ(copy.RecordCount(), 2);
  copy.First();  // in the source's order
  EXPECT_TRUE(copy.FieldByName(u"NOM").IsNull());
  copy.Last();
  EXPECT_DOUBLE_EQ(copy.FieldByName(u"MONTANT").AsFloat(), 1.5);
  // Into an existing structure: by name, other fields left null, appended.
  TkbmMemTable other;
  other.FieldDefs().Add(u"NOM", db::ftWideString, 1);
  other.FieldDefs().Add(u"AUTRE", db::ftInteger);
  other.Open();
  other.AppendRecord({u"z", 9});
  // Appending keeps the row already there: 1 + 2 = 3. Without options, as below, the old row is
  // replaced and 2 remain.
  other.LoadFromDataSet(t, {memtable::mtcpoAppend});
  EXPECT_EQ(other.RecordCount(), 3);
  other.Last();
  EXPECT_EQ(other.FieldByName(u"NOM").AsString(), u"a");
  EXPECT_TRUE(other.FieldByName(u"AUTRE").IsNull());
  other.LoadFromDataSet(t);
  EXPECT_EQ(other.RecordCount(), 2);
}

TEST_F(MemTableTest, DefaultExpressionsAndAutoIncrement) {
  TkbmMemTable d;
  d.FieldDefs().Add(u"ID", db::ftAutoInc);
  d.FieldDefs().Add(u"ACTIF", db::ftBoolean);
  d.FieldDefs().Add(u"LIB", db::ftString, 10);
  d.FieldDefs().Add(u"NB", db::ftInteger);
  d.FieldDefs().Add(u"BIG", db::ftLargeint);
  // Creates the fields before the table is opened, so their default expressions can be set.
  d.CreateTable();
  d.FieldByName(u"ACTIF").SetDefaultExpression(u"True");
  // Read as a null and not as a four-letter text, even in a text column.
  d.FieldByName(u"LIB").SetDefaultExpression(u"NULL");
  d.FieldByName(u"NB").SetDefaultExpression(u"5");
  d.FieldByName(u"BIG").SetDefaultExpression(u"7");
  d.Open();
  d.Append();
  EXPECT_TRUE(d.FieldByName(u"ACTIF").AsBoolean());
  EXPECT_TRUE(d.FieldByName(u"LIB").IsNull());
  EXPECT_EQ(d.FieldByName(u"NB").AsInteger(), 5);
  EXPECT_TRUE(d.FieldByName(u"BIG").IsNull());  // large integers take no default
  // Filling in defaults does not count as a change. It matters because moving off a new record
  // posts it only if it was modified.
  EXPECT_FALSE(d.Modified());
  d.Post();
  EXPECT_EQ(d.FieldByName(u"ID").AsInteger(), 1);
  // An explicit 10 moves the counter forward, so the next automatic number is 11 and not 2.
  d.AppendRecord({10});
  d.AppendRecord({});
  EXPECT_EQ(d.FieldByName(u"ID").AsInteger(), 11);
  EXPECT_EQ(d.AutoIncValue(), 11);
  // With this set, a new record gets no defaults, so NB stays null where it was 5 before.
  d.SetIgnorerAjoutValeurParDefaut(true);
  d.Append();
  EXPECT_TRUE(d.FieldByName(u"NB").IsNull());
  d.Cancel();
  d.EmptyTable();
  EXPECT_EQ(d.RecordCount(), 0);
  EXPECT_TRUE(d.Eof());
}

TEST_F(MemTableTest, LongTextsAreReplacedInPlaceWithoutLosingOthers) {
  std::vector<String> expected;
  for (int i = 0; i < 200; ++i) {
    String name = String(static_cast<size_t>(30 + i % 10), static_cast<char16_t>(u'a' + i % 26));
    Add(u"A", i, name);
    expected.push_back(name);
  }
  // Rewrite every name many times, longer and shorter, so the text pool is compacted.
  for (int round = 0; round < 60; ++round) {
    int i = 0;
    // No index is current, so rewriting NOM does not move the record and i stays in step with the
    // walk. With IndexNom current, each post could carry the cursor elsewhere.
    for (t.First(); !t.Eof(); t.Next(), ++i) {
      // Lengths run from 1 to 40, the size of NOM, so no name is cut. For round 1 and record 0 the
      // length is 1 + 7 = 8 and the letter is B.
      String name = String(static_cast<size_t>(1 + (round * 7 + i) % 40), static_cast<char16_t>(u'A' + (round + i) % 26));
      t.Edit();
      t.FieldByName(u"NOM").SetAsString(name);
      t.Post();
      expected[static_cast<size_t>(i)] = name;
    }
  }
  EXPECT_EQ(Column(u"NOM"), expected);
}

// The closing rows are looked for with empty texts where the rows hold nulls.
TEST_F(MemTableTest, EmptyTextsSearchAndSortAsNulls) {
  t.SetIndexName(u"IndexCode");
  Add(u"A", 3, TValue(), 1);
  Add(u"A", 3, u"", 2);
  Add(TValue(), 1, u"x", 3);
  Add(u"", 1, u"y", 4);
  Add(u"A", 1, u"z", 5);
  // The empty text equals the null of the first record and the empty text of the second. Equal
  // keys keep insertion order, so the first is found, and its null is left as it was.
  ASSERT_TRUE(t.FindKey({u"A", 3, u""}));
  EXPECT_EQ(t.FieldByName(u"MONTANT").AsFloat(), 1);
  EXPECT_TRUE(t.FieldByName(u"NOM").IsNull());
  // It works the other way too: a null in the key finds the record stored with an empty text.
  ASSERT_TRUE(t.FindKey({TValue(), 1, u"y"}));
  EXPECT_EQ(t.FieldByName(u"MONTANT").AsFloat(), 4);
  EXPECT_EQ(Column(u"MONTANT"), (std::vector<String>{u"3", u"4", u"5", u"1", u"2"}));
  ASSERT_TRUE(t.Locate(u"CAISSE;NOM", {u"", u"x"}));
  EXPECT_EQ(t.FieldByName(u"MONTANT").AsFloat(), 3);
  t.SetIndexName(u"");
  ASSERT_TRUE(t.Locate(u"NOM", {TValue()}));
  EXPECT_EQ(t.FieldByName(u"MONTANT").AsFloat(), 1);
  t.Next();
  // Locate starts again from the first record, not from the cursor: the current record also
  // matches, yet the one with amount 1 is found.
  ASSERT_TRUE(t.Locate(u"NOM", {u""}));
  EXPECT_EQ(t.FieldByName(u"MONTANT").AsFloat(), 1);
}

// The norm label caches: loaded from a query, then a unique,
// case-insensitive, descending index made current.
TEST(MemTableCache, LoadedThenIndexedDescendingWithoutRegardToCase) {
  TkbmMemTable source;
  source.FieldDefs().Add(u"LD_DATATYPE", db::ftWideString, 30);
  source.FieldDefs().Add(u"LD_VALEUR", db::ftWideString, 10);
  source.FieldDefs().Add(u"LD_LIB", db::ftWideString, 100);
  source.Open();
  source.AppendRecord({u"DSN_Nature", u"01", u"mensuelle"});
  source.AppendRecord({u"DSN_Nature", u"02", u"fin de contrat"});
  source.AppendRecord({u"DSN_Type", u"01", u"normale"});
  source.AppendRecord({u"dsn_type", u"ab", u"minuscule"});
  TkbmMemTable cache;
  cache.LoadFromDataSet(source, {memtable::mtcpoStructure});
  // The index is added once the rows are loaded, so it must take in records that already exist and
  // hold their keys unique from then on.
  cache.AddIndex(u"DataTypeValeur", u"LD_DATATYPE;LD_VALEUR", {db::ixUnique, db::ixCaseInsensitive, db::ixDescending});
  cache.RebuildIndexes();
  cache.SetIndexName(u"DataTypeValeur");
  ASSERT_TRUE(cache.FindKey({u"dsn_nature", u"02"}));
  EXPECT_EQ(cache.FieldByName(u"LD_LIB").AsString(), u"fin de contrat");
  ASSERT_TRUE(cache.FindKey({u"DSN_TYPE", u"AB"}));
  EXPECT_EQ(cache.FieldByName(u"LD_LIB").AsString(), u"minuscule");
  // On the leading field only: the first in descending order.
  ASSERT_TRUE(cache.FindKey({u"DSN_NATURE"}));
  // The order is descending, so of the two matching values "02" comes before "01".
  EXPECT_EQ(cache.FieldByName(u"LD_VALEUR").AsString(), u"02");
  cache.Next();
  EXPECT_EQ(cache.FieldByName(u"LD_VALEUR").AsString(), u"01");
  EXPECT_FALSE(cache.FindKey({u"DSN_Absent"}));
  // Differs only in case from a loaded key, so the index refuses it.
  EXPECT_THROW(cache.AppendRecord({u"DSN_NATURE", u"01", u"doublon"}), memtable::EMemTableDupKey);
}

// A table that completes its records in batches when they become current,
// as a partially loaded table does.
class TablePartielle : public TkbmMemTable {
 public:
  // Appending makes each new record current, which would complete it at once; the test switches
  // this on when all rows are in.
  bool Actif = false;  // off while the rows are added
  int Lots = 0;
  std::vector<db::TRecId> Completes;

 protected:
  // Returns at once for a record already tagged. Otherwise it looks at up to three view positions,
  // starting with the activated record and going the way the cursor moves, so the records likely
  // to be visited next are ready.
  void DoRecordActivated(db::TRecId rec, bool backward) override {
    if (!Actif || RecordTag(rec) != 0) return;
    ++Lots;
    int64_t pos = ViewPosition(rec);
    for (int k = 0; k < 3 && pos >= 0 && pos < ViewCount(); ++k, pos += backward ? -1 : 1) {
      db::TRecId r = ViewRecord(pos);
      // A tagged record is skipped but still uses up one of the three positions.
      if (RecordTag(r) != 0) continue;
      TValue code;
      ReadRecordValue(r, 0, code);
      // Writes field 1 straight into the stored record, without Edit or Post, from the text of
      // field 0.
      WriteRecordValue(r, 1, u"valeur " + code.RawText());
      // The tag is what makes sure a record is completed only once, however often it becomes
      // current.
      SetRecordTag(r, 1);
      Completes.push_back(r);
    }
  }
};

TEST(MemTablePartielle, RecordsAreCompletedOnceWhenTheyBecomeCurrent) {
  TablePartielle t;
  t.FieldDefs().Add(u"CODE", db::ftString, 10);
  t.FieldDefs().Add(u"VALEUR", db::ftString, 20);
  t.IndexDefs().Add(u"Valeur", u"VALEUR", {});
  t.Open();
  for (const char16_t* c : {u"a", u"b", u"c", u"d", u"e", u"f", u"g"}) t.AppendRecord({c});
  t.Actif = true;
  std::vector<String> vues;
  for (t.First(); !t.Eof(); t.Next()) vues.push_back(t.FieldByName(u"VALEUR").AsString());
  EXPECT_EQ(vues, (std::vector<String>{u"valeur a", u"valeur b", u"valeur c", u"valeur d", u"valeur e", u"valeur f",
                                       u"valeur g"}));
  // Activating a completes a, b and c; d completes d, e and f; g is alone. That makes three
  // batches for seven records, and Last then finds a tagged record and adds none.
  EXPECT_EQ(t.Lots, 3);
  EXPECT_EQ(t.Completes.size(), 7u);
  t.Last();
  EXPECT_EQ(t.Lots, 3);
  // The index on the completed field follows the written values.
  t.SetIndexName(u"Valeur");
  ASSERT_TRUE(t.FindKey({u"valeur d"}));
  EXPECT_EQ(t.FieldByName(u"CODE").AsString(), u"d");
}

TEST_F(MemTableTest, RefreshLoadEventsAndLock) {
  std::vector<std::string> log;
  t.BeforeRefresh = [&](db::TDataSet&) { log.push_back("BeforeRefresh"); };
  t.AfterRefresh = [&](db::TDataSet&) { log.push_back("AfterRefresh"); };
  Add(u"A", 1, u"x");
  Add(u"B", 1, u"y");
  t.Refresh();
  EXPECT_EQ(t.FieldByName(u"NOM").AsString(), u"y");
  EXPECT_EQ(log, (std::vector<std::string>{"BeforeRefresh", "AfterRefresh"}));
  TkbmMemTable copie;
  std::vector<int> colonnes;
  // Logs the column number, made negative if there is no source field. Four positive numbers show
  // that each column found its source.
  copie.OnLoadField = [&](db::TDataSet&, int no, const db::TField* src) { colonnes.push_back(src ? no : -no); };
  // The count in the log shows that both rows are already in when OnLoad runs.
  copie.OnLoad = [&](db::TDataSet& ds) { log.push_back("OnLoad " + std::to_string(ds.RecordCount())); };
  copie.LoadFromDataSet(t, {memtable::mtcpoStructure});
  EXPECT_EQ(colonnes, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(log.back(), "OnLoad 2");
  // A second Lock from the same thread must not block, and each Lock has its own Unlock.
  copie.Lock();
  copie.Lock();
  copie.Unlock();
  copie.Unlock();
}

}  // namespace
