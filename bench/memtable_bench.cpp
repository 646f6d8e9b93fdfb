// Loading and searching a report-sized in-memory table (250 000 rows).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "platform/memtable/MemTable.h"

namespace {

// Also the modulus of Name, of the DS_CODE values and of the random searches, so changing it
// changes the data as well as its size.
constexpr int kRows = 250000;

// Must run before Open. IndexCode serves the key searches and the walk; IndexNom starts with NOM
// and ignores case, for the searches by name.
void Define(memtable::TkbmMemTable& t) {
  t.FieldDefs().Add(u"IDENTIFIANT_CAISSE", db::ftString, 21);
  t.FieldDefs().Add(u"TYPE_BANDE", db::ftInteger);
  t.FieldDefs().Add(u"NOM", db::ftString, 60);
  t.FieldDefs().Add(u"DS_CODE", db::ftString, 20);
  t.FieldDefs().Add(u"MONTANT", db::ftFloat);
  t.FieldDefs().Add(u"ASSIETTE", db::ftCurrency);
  t.FieldDefs().Add(u"VER_ID", db::ftInteger);
  t.FieldDefs().Add(u"DATE_DEB", db::ftString, 10);
  t.IndexDefs().Add(u"IndexCode", u"IDENTIFIANT_CAISSE;TYPE_BANDE;DS_CODE;NOM", {});
  t.IndexDefs().Add(u"IndexNom", u"NOM;DS_CODE", {db::ixCaseInsensitive});
}

// 97 and 7 share no factor, so there are 679 different keys: Key(100) is "ORG3;2". The semicolon
// is part of the value here, not a field separator.
String Key(int i) { return u"ORG" + rtl::IntToStr(i % 97) + u";" + rtl::IntToStr(i % 7); }
// 7919 shares no factor with kRows, so the rows 0 to kRows - 1 get distinct names in scattered
// order: Name(1) holds 7919. The product stays within an int for i below kRows.
String Name(int i) { return u"SALARIE " + rtl::IntToStr((i * 7919) % kRows) + u" DUPONT-MARTIN"; }

// Needs an open table. The fields are looked up once before the loop, so the cost measured per row
// is that of setting and posting, not of finding names.
void Fill(memtable::TkbmMemTable& t, int rows) {
  db::TField& caisse = t.FieldByName(u"IDENTIFIANT_CAISSE");
  db::TField& type = t.FieldByName(u"TYPE_BANDE");
  db::TField& nom = t.FieldByName(u"NOM");
  db::TField& code = t.FieldByName(u"DS_CODE");
  db::TField& montant = t.FieldByName(u"MONTANT");
  db::TField& assiette = t.FieldByName(u"ASSIETTE");
  db::TField& ver = t.FieldByName(u"VER_ID");
  db::TField& date = t.FieldByName(u"DATE_DEB");
  for (int i = 0; i < rows; ++i) {
    t.Append();
    caisse.SetAsString(Key(i));
    type.SetAsInteger(i % 4);
    nom.SetAsString(Name(i));
    // 31 shares no factor with kRows either, so a full fill uses each code from 100000 to 349999
    // once. Row 10000 gives 310000 % 250000 = 60000, hence 160000.
    code.SetAsString(rtl::IntToStr(100000 + (i * 31) % kRows));
    montant.SetAsFloat(i * 0.37);
    assiette.SetAsCurrency(rtl::Currency::FromRaw(i * 1234LL));
    ver.SetAsInteger(i);
    date.SetAsString(u"20240301");
    t.Post();
  }
}

// Appending row by row through the fields, with the current index kept.
void BM_AppendPost(benchmark::State& state) {
  for (auto _ : state) {
    memtable::TkbmMemTable t;
    Define(t);
    t.SetIndexName(u"IndexCode");
    t.Open();
    Fill(t, static_cast<int>(state.range(0)));
    t.First();  // the order is needed once the rows are in
    benchmark::DoNotOptimize(t.RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendPost)->Arg(kRows)->Unit(benchmark::kMillisecond);

// Built on the first call and kept until the program ends. The caller asks for it before its timed
// loop, so the fill is not measured.
memtable::TkbmMemTable& Source() {
  static std::unique_ptr<memtable::TkbmMemTable> src = [] {
    auto t = std::make_unique<memtable::TkbmMemTable>();
    Define(*t);
    t->Open();
    Fill(*t, kRows);
    return t;
  }();
  return *src;
}

// Structure and rows copied from another dataset, then sorted by an index.
void BM_LoadFromDataSet(benchmark::State& state) {
  memtable::TkbmMemTable& src = Source();
  for (auto _ : state) {
    memtable::TkbmMemTable t;
    t.LoadFromDataSet(src, {memtable::mtcpoStructure});
    // Only the structure is asked for in the copy options, so the index is defined here, on the
    // same fields as in Define.
    t.AddIndex(u"IndexCode", u"IDENTIFIANT_CAISSE;TYPE_BANDE;DS_CODE;NOM", {});
    t.SetIndexName(u"IndexCode");
    t.First();
    benchmark::DoNotOptimize(t.RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LoadFromDataSet)->Unit(benchmark::kMillisecond);

// One table shared by the searches, the index switch and the walk. Its current index is therefore
// shared state: each user selects the one it needs.
memtable::TkbmMemTable& Indexed() {
  static std::unique_ptr<memtable::TkbmMemTable> t = [] {
    auto m = std::make_unique<memtable::TkbmMemTable>();
    Define(*m);
    m->SetIndexName(u"IndexCode");
    m->Open();
    Fill(*m, kRows);
    m->First();
    return m;
  }();
  return *t;
}

// Random searches on the indexed table, IndexCode current.
template <typename Search>
void Searches(benchmark::State& state, unsigned seed, Search search) {
  memtable::TkbmMemTable& t = Indexed();
  t.SetIndexName(u"IndexCode");
  // A fixed seed repeats the same searches from run to run. The modulus keeps i between 0 and
  // kRows - 1, the range the rows were made from.
  std::mt19937 rng(seed);
  int64_t found = 0;
  for (auto _ : state) found += search(t, static_cast<int>(rng() % kRows));
  // The sum of the hits is used here so that the searches cannot be optimised away.
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations());
}

void BM_FindKey(benchmark::State& state) {
  // A partial key, the first two of the four fields of IndexCode. Key(i) and i % 4 repeat together
  // every 2716 rows, so about 92 rows share each key.
  Searches(state, 1, [](memtable::TkbmMemTable& t, int i) { return t.FindKey({Key(i), i % 4}); });
}
BENCHMARK(BM_FindKey);

void BM_LocateThroughIndex(benchmark::State& state) {
  Searches(state, 2, [](memtable::TkbmMemTable& t, int i) {
    // The option matches the definition of IndexNom, whose first field is NOM, while IndexCode
    // stays current.
    return t.Locate(u"NOM", {Name(i)}, {db::loCaseInsensitive});
  });
}
BENCHMARK(BM_LocateThroughIndex);

// No index fits: the current order is read record by record.
void BM_LocateScan(benchmark::State& state) {
  // VER_ID holds the row number, so one row matches, and no index contains it.
  Searches(state, 3, [](memtable::TkbmMemTable& t, int i) { return t.Locate(u"VER_ID", {i}); });
}
BENCHMARK(BM_LocateScan)->Unit(benchmark::kMillisecond);

// Switching the current index sorts the whole table.
void BM_SwitchIndex(benchmark::State& state) {
  memtable::TkbmMemTable& t = Indexed();
  for (auto _ : state) {
    t.SetIndexName(u"IndexNom");
    // Asks for the sort in every iteration; selecting an index that is already current would not
    // be enough to count on one.
    t.RebuildIndexes();
    t.First();
    benchmark::DoNotOptimize(t.FieldByName(u"NOM").AsString());
  }
  // Puts back the index that the other users of the shared table work with.
  t.SetIndexName(u"IndexCode");
}
BENCHMARK(BM_SwitchIndex)->Unit(benchmark::kMillisecond);

// The reports' totals: look the key up, add to it or append it.
void BM_SearchThenAppend(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    memtable::TkbmMemTable t;
    Define(t);
    t.SetIndexName(u"IndexCode");
    t.Open();
    db::TField& montant = t.FieldByName(u"MONTANT");
    for (int i = 0; i < rows; ++i) {
      // rows / 2 is a divisor, so the argument must be at least 2.
      String code = rtl::IntToStr(i % (rows / 2));
      // The three values follow the first three fields of IndexCode, which must be the current
      // index for this search.
      if (t.FindKey({Key(i), 1, code})) {
        t.Edit();
        montant.SetAsFloat(montant.AsFloat() + 1);
        t.Post();
      } else {
        // Values go in the order of Define: caisse, type, an empty NOM, the code, then the amount.
        // The remaining fields are given no value.
        t.AppendRecord({Key(i), 1, u"", code, 1.0});
      }
    }
    benchmark::DoNotOptimize(t.RecordCount());
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_SearchThenAppend)->Arg(50000)->Unit(benchmark::kMillisecond);

// Walking the table in index order and reading every field in its own
// type, as a print run does.
void BM_Walk(benchmark::State& state) {
  memtable::TkbmMemTable& t = Indexed();
  t.SetIndexName(u"IndexCode");
  for (auto _ : state) {
    double total = 0;
    for (t.First(); !t.Eof(); t.Next()) {
      for (int f = 0; f < t.FieldCount(); ++f) {
        const db::TField& field = t.Fields()[f];
        // Texts such as the names have no reading as a number, so their length is added instead.
        // Adding every value to total keeps the reads from being optimised away.
        if (field.StorageKind() == db::TValue::Kind::Text)
          total += static_cast<double>(field.AsString().size());
        else
          total += field.AsFloat();
      }
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond);

}  // namespace
