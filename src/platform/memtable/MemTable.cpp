/*
 * Keeps a table's records in memory, column by column, and gives the dataset sorted, ranged and
 * searched views of them. A record is a handle, the number of its slot in the columns, and the
 * slot of a deleted record is not reused before the table is emptied. Sorting is put off: in an
 * index, new records wait in tail, then in pending, and join order when positions are needed,
 * which is what ViewCount sees to. Index lists are searched by the records' current values, so a
 * record leaves an index before its key changes and is added again afterwards.
 */
#include "platform/memtable/MemTable.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/Format.h"

namespace memtable {

using db::TRecId;
using db::TValue;
using K = TValue::Kind;

namespace {

// Records added since an index was last sorted wait in a second sorted
// list, merged in when it outgrows this share of the index (a merge costs a
// pass over the whole index) or when positions are needed.
size_t PendingMax(size_t indexSize) {
  // root becomes the smallest power of two whose square reaches indexSize. For 10000 records, 64 *
  // 64 falls short and 128 * 128 is enough, so 1024 records may wait; up to 4096 records the floor
  // of 512 applies.
  size_t root = 1;
  while (root * root < indexSize) root *= 2;
  return std::max<size_t>(512, root * 8);
}

// Counted in elements of the pool: char16_t for text, char for bytes.
struct Slice {
  uint32_t off = 0;
  uint32_t len = 0;
};

// One field's values, one slot per record handle.
struct Column {
  // Decides which of i, d and s is filled while the other two stay empty, so it must be set before
  // the first AppendSlot.
  K kind = K::Text;
  std::vector<int64_t> i;  // Integer, LargeInt, Boolean, Currency
  std::vector<double> d;   // Float, DateTime
  std::vector<Slice> s;    // Text, Bytes
  std::vector<char16_t> text;
  std::vector<char> bytes;
  std::vector<uint8_t> null;
  // Pool elements that no slice covers any more. The count must be exact, as Compact subtracts it
  // from the pool's size to reserve room.
  size_t garbage = 0;

  bool UsesInt() const { return kind == K::Integer || kind == K::LargeInt || kind == K::Boolean || kind == K::Currency; }
  bool UsesDouble() const { return kind == K::Float || kind == K::DateTime; }

  void Clear() {
    i.clear();
    d.clear();
    s.clear();
    text.clear();
    bytes.clear();
    null.clear();
    garbage = 0;
  }

  void Reserve(size_t n) {
    null.reserve(n);
    if (UsesInt()) i.reserve(n);
    else if (UsesDouble()) d.reserve(n);
    else s.reserve(n);
  }

  void AppendSlot() {
    // A new slot is null until Set fills it, and its empty slice tells Put that there is no space
    // to reuse.
    null.push_back(1);
    if (UsesInt()) i.push_back(0);
    else if (UsesDouble()) d.push_back(0);
    else s.push_back({});
  }

  // The view points into the pool, so a later Set on this column can move the characters and leave
  // it dangling.
  rtl::StringView TextAt(TRecId r) const {
    const Slice& sl = s[r];
    return rtl::StringView(text.data() + sl.off, sl.len);
  }
  std::string_view BytesAt(TRecId r) const {
    const Slice& sl = s[r];
    return std::string_view(bytes.data() + sl.off, sl.len);
  }

  template <typename C, typename T>
  static Slice Put(C& pool, Slice old, const T* data, size_t n, size_t& garbage) {
    // A value that fits overwrites the old one, a longer one goes to the end of the pool.
    // Replacing 5 characters by 3 keeps the offset and adds 2 to garbage; putting 5 back no longer
    // fits the recorded length of 3, so it is appended and adds 3 more.
    if (n <= old.len && old.len > 0) {
      std::copy(data, data + n, pool.begin() + old.off);
      garbage += old.len - n;
      return {old.off, static_cast<uint32_t>(n)};
    }
    garbage += old.len;
    Slice sl{static_cast<uint32_t>(pool.size()), static_cast<uint32_t>(n)};
    pool.insert(pool.end(), data, data + n);
    return sl;
  }

  void Set(TRecId r, const TValue& v) {
    if (v.IsNull()) {
      // For a number the null flag is enough and the old value stays behind it; a text or bytes
      // slice is also given up and counted as garbage.
      if (!null[r] && (kind == K::Text || kind == K::Bytes)) {
        garbage += s[r].len;
        s[r] = {};
      }
      null[r] = 1;
      return;
    }
    null[r] = 0;
    switch (kind) {
      case K::Integer: i[r] = v.kind() == K::Integer ? v.RawInteger() : v.ToInt64(); break;
      case K::LargeInt: i[r] = v.kind() == K::LargeInt ? v.RawLargeInt() : v.ToInt64(); break;
      case K::Boolean: i[r] = v.kind() == K::Boolean ? v.RawBoolean() : (v.ToDouble() != 0); break;
      case K::Currency: i[r] = v.kind() == K::Currency ? v.RawLargeInt() : rtl::Currency::FromDouble(v.ToDouble()).Raw(); break;
      case K::Float:
      case K::DateTime: d[r] = v.ToDouble(); break;
      case K::Text: {
        const rtl::String& t = v.RawText();
        s[r] = Put(text, s[r], t.data(), t.size(), garbage);
        break;
      }
      case K::Bytes: {
        const std::string& b = v.RawBytes();
        s[r] = Put(bytes, s[r], b.data(), b.size(), garbage);
        break;
      }
      case K::Null: break;
    }
    // Two tests keep rewriting rare: a pool of 200000 elements is compacted once more than 100000
    // are wasted, and no pool is before 65537 are. Numeric columns count no garbage, so they stop
    // at the first test.
    if (garbage > (1u << 16) && garbage * 2 > (kind == K::Text ? text.size() : bytes.size())) Compact();
  }

  void Read(TRecId r, TValue& out) const {
    if (null[r]) {
      out.Clear();
      return;
    }
    switch (kind) {
      case K::Integer: out.SetInteger(static_cast<int32_t>(i[r])); break;
      case K::LargeInt: out.SetLargeInt(i[r]); break;
      case K::Boolean: out.SetBoolean(i[r] != 0); break;
      case K::Currency: out.SetCurrency(rtl::Currency::FromRaw(i[r])); break;
      case K::Float: out.SetFloat(d[r]); break;
      case K::DateTime: out.SetDateTime(d[r]); break;
      case K::Text: out.SetText(TextAt(r)); break;
      case K::Bytes: out.SetBytes(BytesAt(r)); break;
      case K::Null: out.Clear(); break;
    }
  }

  // Rewrites the pool without the space of replaced values.
  void Compact() {
    if (kind == K::Text) {
      std::vector<char16_t> fresh;
      fresh.reserve(text.size() - garbage);
      for (Slice& sl : s) {
        // The new offset is the size of the fresh pool before this value is added. Slices are
        // updated in place, so record handles keep their meaning.
        uint32_t off = static_cast<uint32_t>(fresh.size());
        fresh.insert(fresh.end(), text.begin() + sl.off, text.begin() + sl.off + sl.len);
        sl.off = off;
      }
      text.swap(fresh);
    } else {
      std::vector<char> fresh;
      fresh.reserve(bytes.size() - garbage);
      for (Slice& sl : s) {
        uint32_t off = static_cast<uint32_t>(fresh.size());
        fresh.insert(fresh.end(), bytes.begin() + sl.off, bytes.begin() + sl.off + sl.len);
        sl.off = off;
      }
      bytes.swap(fresh);
    }
    garbage = 0;
  }
};

// Compares instead of subtracting, since the difference of two 64-bit values can overflow.
int Sign(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
int SignD(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

// Between two operations, while dirty is false, an existing record is in exactly one of the three
// lists. Once dirty is true their content no longer counts, and Sort rebuilds order. The vectors
// fields, desc and ci run in parallel, one entry per key field.
struct RtIndex {
  rtl::String name;  // empty for the index of IndexFieldNames
  std::vector<int> fields;
  std::vector<uint8_t> desc, ci;
  bool unique = false;
  std::vector<TRecId> order;    // sorted
  std::vector<TRecId> pending;  // sorted too, not yet merged into order
  std::vector<TRecId> tail;     // added since the last search, unsorted
  bool dirty = true;            // order must be rebuilt from all records
};

// The columns, deleted and tags are indexed by record handle and grow together in NewSlot. natural
// lists the existing records in their unsorted order, and natPos is its inverse, from handle to
// position.
class Store {
 public:
  std::vector<Column> cols;
  uint32_t nrec = 0;
  std::vector<uint8_t> deleted;
  std::vector<uint8_t> tags;
  uint32_t live = 0;
  std::vector<TRecId> natural;
  std::vector<uint32_t> natPos;
  bool natPosValid = true;
  std::vector<RtIndex> indexes;
  int current = -1;
  // The range on the current index, as positions in its order.
  bool rangeValid = false;
  // Half open: rlo is inside the range, rhi just after it. Both mean something only while
  // rangeValid is true.
  int64_t rlo = 0, rhi = 0;

  bool Exists(TRecId r) const { return r < nrec && !deleted[r]; }

  // An empty text sorts and matches as a null does.
  static bool Blank(const Column& c, TRecId r) {
    return c.null[r] || ((c.kind == K::Text || c.kind == K::Bytes) && c.s[r].len == 0);
  }

  int CompareField(const Column& c, TRecId a, TRecId b, bool ci) const {
    bool na = Blank(c, a), nb = Blank(c, b);
    // A blank comes before any value in ascending order, and two blanks are equal.
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    if (c.UsesInt()) return Sign(c.i[a], c.i[b]);
    if (c.UsesDouble()) return SignD(c.d[a], c.d[b]);
    if (c.kind == K::Text) return db::CompareStrings(c.TextAt(a), c.TextAt(b), ci);
    int r = c.BytesAt(a).compare(c.BytesAt(b));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
  }

  int CompareRecs(const RtIndex& ix, TRecId a, TRecId b) const {
    for (size_t k = 0; k < ix.fields.size(); ++k) {
      int r = CompareField(cols[static_cast<size_t>(ix.fields[k])], a, b, ix.ci[k]);
      if (r) return ix.desc[k] ? -r : r;
    }
    // Equal keys are ordered by handle, ascending even in a descending index. Two different
    // records therefore never compare equal, which lets PositionIn find one exact record by binary
    // search.
    return Sign(a, b);
  }

  // Key (converted to the fields' kinds) against a record, on nkeys fields.
  int CompareKey(const RtIndex& ix, const std::vector<TValue>& key, size_t nkeys, TRecId rec) const {
    // The sign places the key relative to the record in index order. A key with fewer values than
    // the index has fields equals all the records that share those leading values: [5] matches
    // both (5, 1) and (5, 9).
    for (size_t k = 0; k < nkeys; ++k) {
      const Column& c = cols[static_cast<size_t>(ix.fields[k])];
      const TValue& v = key[k];
      int r;
      bool nk = v.IsNull() || (v.IsText() && v.RawText().empty()) || (v.kind() == K::Bytes && v.RawBytes().empty());
      bool nr = Blank(c, rec);
      if (nk || nr) {
        // Two blanks count as equal here too, so a unique index treats two records with empty keys
        // as duplicates.
        r = nk == nr ? 0 : (nk ? -1 : 1);
      } else if (c.UsesInt()) {
        // The raw value is read without conversion, so the key must already be of the field's own
        // kind, as PrepareKeys makes it.
        int64_t kv = v.kind() == K::Boolean ? v.RawBoolean() : (v.kind() == K::Integer ? v.RawInteger() : v.RawLargeInt());
        r = Sign(kv, c.i[rec]);
      } else if (c.UsesDouble()) {
        r = SignD(v.ToDouble(), c.d[rec]);
      } else if (c.kind == K::Text) {
        r = db::CompareStrings(v.RawText(), c.TextAt(rec), ix.ci[k]);
      } else {
        int x = std::string_view(v.RawBytes()).compare(c.BytesAt(rec));
        r = x < 0 ? -1 : (x > 0 ? 1 : 0);
      }
      if (r) return ix.desc[k] ? -r : r;
    }
    return 0;
  }

  // Sorts the records added since the last search into the pending list:
  // appending many rows costs one sort, searching between appends a few
  // binary insertions.
  void Settle(RtIndex& ix) {
    // A dirty index is left alone: its rebuild starts from natural, which already includes the
    // records of the tail.
    if (ix.tail.empty() || ix.dirty) return;
    auto less = [&](TRecId a, TRecId b) { return CompareRecs(ix, a, b) < 0; };
    if (ix.tail.size() < 16) {
      for (TRecId r : ix.tail) ix.pending.insert(std::lower_bound(ix.pending.begin(), ix.pending.end(), r, less), r);
    } else {
      std::sort(ix.tail.begin(), ix.tail.end(), less);
      // Kept as an offset because the insertion may reallocate the vector and invalidate its
      // iterators.
      size_t mid = ix.pending.size();
      ix.pending.insert(ix.pending.end(), ix.tail.begin(), ix.tail.end());
      std::inplace_merge(ix.pending.begin(), ix.pending.begin() + static_cast<std::ptrdiff_t>(mid), ix.pending.end(), less);
    }
    ix.tail.clear();
    if (ix.pending.size() > PendingMax(ix.order.size())) Merge(ix);
  }

  void Sort(RtIndex& ix) {
    if (ix.dirty) {
      // Deleted records have left natural, so the rebuild needs no test for them.
      ix.order.assign(natural.begin(), natural.end());
      std::sort(ix.order.begin(), ix.order.end(), [&](TRecId a, TRecId b) { return CompareRecs(ix, a, b) < 0; });
      ix.pending.clear();
      ix.tail.clear();
      ix.dirty = false;
      rangeValid = false;
      return;
    }
    // After these two calls tail and pending are empty, so a position in order is a position in
    // the whole index.
    Settle(ix);
    Merge(ix);
  }

  void Merge(RtIndex& ix) {
    if (!ix.pending.empty()) {
      auto less = [&](TRecId a, TRecId b) { return CompareRecs(ix, a, b) < 0; };
      size_t mid = ix.order.size();
      ix.order.insert(ix.order.end(), ix.pending.begin(), ix.pending.end());
      std::inplace_merge(ix.order.begin(), ix.order.begin() + static_cast<std::ptrdiff_t>(mid), ix.order.end(), less);
      ix.pending.clear();
      // Merging shifts positions in order, so range bounds computed earlier no longer hold.
      rangeValid = false;
    }
  }

  // Position of a record in a sorted list of an index, -1 when absent.
  int64_t PositionIn(const RtIndex& ix, const std::vector<TRecId>& list, TRecId rec) const {
    auto it = std::lower_bound(list.begin(), list.end(), rec,
                               [&](TRecId a, TRecId b) { return CompareRecs(ix, a, b) < 0; });
    // lower_bound gives the place where the record would stand; another handle there means it is
    // not in this list.
    if (it == list.end() || *it != rec) return -1;
    return it - list.begin();
  }
  int64_t PositionIn(const RtIndex& ix, TRecId rec) const { return PositionIn(ix, ix.order, rec); }

  // Called while the record still holds the values it is sorted by.
  void RemoveFrom(RtIndex& ix, TRecId rec) {
    if (ix.dirty) return;
    // The tail is not searched below, so it is sorted into pending first. Otherwise a record added
    // just before would be missed and stay listed after its removal.
    Settle(ix);
    int64_t p = PositionIn(ix, ix.pending, rec);
    if (p >= 0) {
      // Nothing moves in order when the record was still pending, so the range bounds can stay.
      ix.pending.erase(ix.pending.begin() + p);
      return;
    }
    p = PositionIn(ix, rec);
    if (p >= 0) ix.order.erase(ix.order.begin() + p);
    rangeValid = false;
  }

  void AddTo(RtIndex& ix, TRecId rec) {
    // The record must already hold its new values, since Settle will sort it by them. A dirty
    // index needs no entry, as its rebuild finds the record in natural.
    if (!ix.dirty) ix.tail.push_back(rec);
  }

  // First position in [lo, hi) of a sorted list whose key is not below the given key.
  int64_t LowerBound(const RtIndex& ix, const std::vector<TRecId>& list, const std::vector<TValue>& key, size_t n,
                     int64_t lo, int64_t hi) const {
    // With keys 3, 5, 5, 8, a search for 5 tests position 2 (equal, hi = 2), 1 (equal, hi = 1) and
    // 0 (record below, lo = 1) and returns 1.
    while (lo < hi) {
      int64_t mid = lo + (hi - lo) / 2;
      if (CompareKey(ix, key, n, list[static_cast<size_t>(mid)]) > 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }
  int64_t LowerBound(const RtIndex& ix, const std::vector<TValue>& key, size_t n, int64_t lo, int64_t hi) const {
    return LowerBound(ix, ix.order, key, n, lo, hi);
  }
  int64_t UpperBound(const RtIndex& ix, const std::vector<TValue>& key, size_t n, int64_t lo, int64_t hi) const {
    // Here an equal record also moves lo forward, so the result is the position after the last
    // match: 3 for key 5 among 3, 5, 5, 8. Only order is searched, so pending records must be
    // merged first.
    while (lo < hi) {
      int64_t mid = lo + (hi - lo) / 2;
      if (CompareKey(ix, key, n, ix.order[static_cast<size_t>(mid)]) >= 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }

  // The first record of an index (both lists) whose leading fields equal the
  // key and that `accept` lets through; kNoRecord when none. `inOrder` tells
  // whether it came from the merged part.
  template <typename Accept>
  TRecId FirstEqual(RtIndex& ix, const std::vector<TValue>& key, int64_t lo, int64_t hi, Accept accept,
                    int64_t& posInOrder) {
    Settle(ix);
    TRecId best = db::kNoRecord;
    posInOrder = -1;
    for (int64_t p = LowerBound(ix, ix.order, key, key.size(), lo, hi); p < hi; ++p) {
      TRecId r = ix.order[static_cast<size_t>(p)];
      if (CompareKey(ix, key, key.size(), r) != 0) break;
      if (accept(r)) {
        best = r;
        posInOrder = p;
        break;
      }
    }
    const int64_t np = static_cast<int64_t>(ix.pending.size());
    for (int64_t p = LowerBound(ix, ix.pending, key, key.size(), 0, np); p < np; ++p) {
      TRecId r = ix.pending[static_cast<size_t>(p)];
      if (CompareKey(ix, key, key.size(), r) != 0) break;
      if (!accept(r)) continue;
      // Both lists are sorted, so their first accepted matches are enough, and the one that comes
      // first in index order wins. A winner from pending has no position in order, hence the -1.
      if (best == db::kNoRecord || CompareRecs(ix, r, best) < 0) {
        best = r;
        posInOrder = -1;
      }
      break;
    }
    return best;
  }

  TRecId NewSlot() {
    // The record exists from here on, with null values, but is in no list yet: the caller still
    // has to fill it, place it in natural and, unless the indexes are dirty, add it to them.
    TRecId r = nrec++;
    for (Column& c : cols) c.AppendSlot();
    deleted.push_back(0);
    tags.push_back(0);
    ++live;
    return r;
  }

  void PlaceNatural(TRecId r, TRecId before) {
    if (before != db::kNoRecord && Exists(before)) {
      EnsureNatPos();
      natural.insert(natural.begin() + natPos[before], r);
      // The records after the insertion point have moved by one. natPos is rebuilt when next
      // needed, so several changes in a row cost one rebuild.
      natPosValid = false;
    } else {
      natural.push_back(r);
      if (natPosValid) {
        // An append keeps natPos valid by adding one entry. nrec already counts r, because NewSlot
        // ran before.
        if (natPos.size() < nrec) natPos.resize(nrec);
        natPos[r] = static_cast<uint32_t>(natural.size() - 1);
      }
    }
  }

  void EnsureNatPos() {
    if (natPosValid && natPos.size() >= nrec) return;
    // UINT32_MAX stays for handles that are no longer in natural.
    natPos.assign(nrec, UINT32_MAX);
    for (size_t p = 0; p < natural.size(); ++p) natPos[natural[p]] = static_cast<uint32_t>(p);
    natPosValid = true;
  }

  void Clear() {
    for (Column& c : cols) c.Clear();
    // Handles start again at 0, so one kept from before may later name a different record.
    nrec = live = 0;
    deleted.clear();
    tags.clear();
    natural.clear();
    natPos.clear();
    natPosValid = true;
    for (RtIndex& ix : indexes) {
      ix.order.clear();
      ix.pending.clear();
      ix.tail.clear();
      // Empty lists are a correct order for an empty table, so the next posts go through tail
      // without a rebuild.
      ix.dirty = false;
    }
    rangeValid = false;
  }
};

// ---- Table ----

TkbmCustomMemTable::TkbmCustomMemTable() = default;
TkbmCustomMemTable::~TkbmCustomMemTable() = default;
TkbmMemTable::~TkbmMemTable() = default;

namespace {
[[noreturn]] void IndexNotFound(rtl::StringView name) {
  throw EMemTableError(u"Index '" + rtl::String(name) + u"' non trouvé");
}
}  // namespace

void TkbmCustomMemTable::CreateTable() {
  Close();
  if (!DefaultFields() && Fields().Count() > 0) return;  // persistent fields define the table
  DeleteFields();
  CreateFields();
}

void TkbmCustomMemTable::CreateTableAs(db::TDataSet& source, TkbmMemTableCopyTableOptions options) {
  Close();
  DeleteFields();
  FieldDefs().Clear();
  for (int i = 0; i < source.FieldCount(); ++i) {
    const db::TField& f = source.Fields()[i];
    if (f.FieldKind() == db::fkCalculated && !options.Contains(mtcpoCalculated)) continue;
    if (f.FieldKind() == db::fkLookup && !options.Contains(mtcpoLookup)) continue;
    // A result with two columns of one name (a join) keeps the first.
    if (FieldDefs().IndexOf(f.FieldName()) >= 0) continue;
    db::TFieldDef& d = FieldDefs().Add(f.FieldName(), f.DataType(), f.Size(), f.Required());
    d.Precision = f.Precision();
  }
  CreateFields();
  if (options.Contains(mtcpoProperties)) {
    for (int i = 0; i < FieldCount(); ++i) {
      db::TField& dst = Fields()[i];
      // Matched by name, since skipped calculated, lookup or repeated fields make positions differ
      // between the two tables.
      const db::TField* src = source.Fields().FindField(dst.FieldName());
      if (!src) continue;
      dst.SetDisplayLabel(src->DisplayLabel());
      dst.SetVisible(src->Visible());
      dst.SetDisplayFormat(src->DisplayFormat());
      dst.SetDisplayWidth(src->DisplayWidth());
      dst.SetDefaultExpression(src->DefaultExpression());
      dst.SetCurrency(src->Currency());
      dst.SetDisplayValues(src->DisplayValues());
    }
  }
}

void TkbmCustomMemTable::LoadFromDataSet(db::TDataSet& source, TkbmMemTableCopyTableOptions options) {
  if (&source == this) throw EMemTableError(u"Une table ne peut pas être chargée depuis elle-même");
  if (options.Contains(mtcpoStructure)) CreateTableAs(source, options);
  if (!Active()) Open();
  CheckBrowseMode();
  if (!options.Contains(mtcpoAppend)) EmptyTable();
  const int n = FieldCount();
  // A null entry means that no source field feeds this one; the field is then null in the loaded
  // records.
  std::vector<const db::TField*> map(static_cast<size_t>(n), nullptr);
  for (int i = 0; i < n; ++i) {
    if (options.Contains(mtcpoFieldIndex))
      map[static_cast<size_t>(i)] = i < source.FieldCount() ? &source.Fields()[i] : nullptr;
    else
      map[static_cast<size_t>(i)] = source.Fields().FindField(Fields()[i].FieldName());
  }
  if (OnLoadField)
    for (int i = 0; i < n; ++i) OnLoadField(*this, i + 1, map[static_cast<size_t>(i)]);
  Store& st = *store_;
  // The loading loop does not call AddTo, so the indexes must be rebuilt from all records; one
  // full sort at first use replaces many insertions.
  for (RtIndex& ix : st.indexes) ix.dirty = true;
  const bool wasActive = source.Active();
  if (!wasActive) source.Open();
  source.DisableControls();
  db::TBookmark mark = source.GetBookmark();
  std::vector<TValue> buf(static_cast<size_t>(n));
  TValue scratch;
  try {
    source.First();
    while (!source.Eof()) {
      for (int i = 0; i < n; ++i) {
        TValue& slot = buf[static_cast<size_t>(i)];
        const db::TField* src = map[static_cast<size_t>(i)];
        if (!src) {
          slot.Clear();
          continue;
        }
        src->ReadValue(scratch);
        const db::TField& dst = Fields()[i];
        // A value of the same type is swapped in without conversion, provided a text fits. A
        // 30-character text for a non-blob field of size 20 goes through Coerce instead.
        if (src->DataType() == dst.DataType() && (scratch.kind() != K::Text || dst.IsBlob() ||
                                                    scratch.RawText().size() <= static_cast<size_t>(dst.Size()))) {
          std::swap(slot, scratch);
        } else {
          try {
            dst.Coerce(scratch, slot);
          } catch (const rtl::Exception&) {
            // With mtcpoIgnoreErrors a value that cannot be converted becomes null. Without it the
            // load stops, and the records already added remain.
            if (!options.Contains(mtcpoIgnoreErrors)) throw;
            slot.Clear();
          }
        }
      }
      // The slot is taken once the whole record has been converted, so a failing conversion leaves
      // no half-filled record behind.
      TRecId r = st.NewSlot();
      for (int i = 0; i < n; ++i) {
        const TValue& v = buf[static_cast<size_t>(i)];
        // The counter follows the highest number loaded, so the next automatic value comes after
        // it.
        if (Fields()[i].DataType() == db::ftAutoInc && !v.IsNull() && v.ToInt64() > autoInc_) autoInc_ = v.ToInt64();
        st.cols[static_cast<size_t>(i)].Set(r, v);
      }
      st.PlaceNatural(r, db::kNoRecord);
      source.Next();
    }
  } catch (...) {
    source.EnableControls();
    InvalidatePositions();
    throw;
  }
  // The source goes back to its former record before its controls are enabled again.
  if (source.BookmarkValid(mark)) source.GotoBookmark(mark);
  source.EnableControls();
  if (!wasActive) source.Close();
  InvalidatePositions();
  First();
  if (OnLoad) OnLoad(*this);
}

void TkbmCustomMemTable::EmptyTable() {
  CheckActive();
  // An edit in progress would refer to a record that Clear is about to remove.
  if (State() == db::dsEdit || State() == db::dsInsert) Cancel();
  store_->Clear();
  autoInc_ = 0;
  InvalidatePositions();
  SetCursor(db::kNoRecord);
  First();
}

// ---- Indexes ----

void TkbmCustomMemTable::AddIndex(rtl::StringView name, rtl::StringView fields, db::TIndexOptions options) {
  indexDefs_.Add(name, fields, options);
  if (Active()) {
    // Rebuild the runtime list so the new definition is resolved (and
    // checked) now.
    SelectCurrentIndex();
  }
}

void TkbmCustomMemTable::DeleteIndex(rtl::StringView name) {
  int i = indexDefs_.IndexOf(name);
  if (i < 0) IndexNotFound(name);
  indexDefs_.Delete(i);
  // Without this, SelectCurrentIndex would look for the deleted index by name and raise.
  if (rtl::AnsiSameText(indexName_, name)) indexName_.clear();
  if (Active()) SelectCurrentIndex();
}

void TkbmCustomMemTable::SetIndexName(rtl::StringView name) {
  if (Active()) {
    CheckBrowseMode();
    // Tested before any member changes, so an unknown name leaves the current index in force. On a
    // closed table the test waits for the opening, in SelectCurrentIndex.
    if (!name.empty() && indexDefs_.IndexOf(name) < 0) IndexNotFound(name);
  }
  indexName_.assign(name.data(), name.size());
  indexFieldNames_.clear();
  // The old bounds were keys for the former index's fields and mean nothing for another one.
  rangeActive_ = false;
  if (Active()) SelectCurrentIndex();
}

void TkbmCustomMemTable::SetIndexFieldNames(rtl::StringView fields) {
  if (Active()) {
    CheckBrowseMode();
    ResolveFields(fields);  // raises on an unknown field
  }
  indexFieldNames_.assign(fields.data(), fields.size());
  indexName_.clear();
  rangeActive_ = false;
  if (Active()) SelectCurrentIndex();
}

rtl::String TkbmCustomMemTable::CurrentIndexFields() const {
  if (!indexFieldNames_.empty()) return indexFieldNames_;
  if (const db::TIndexDef* d = indexDefs_.Find(indexName_)) return d->Fields;
  return rtl::String();
}

int TkbmCustomMemTable::FindRuntimeIndex(rtl::StringView name) const {
  // The index built from IndexFieldNames has an empty name and is skipped, so an empty name gives
  // -1.
  for (size_t i = 0; i < store_->indexes.size(); ++i)
    if (!store_->indexes[i].name.empty() && rtl::AnsiSameText(store_->indexes[i].name, name)) return static_cast<int>(i);
  return -1;
}

namespace {
bool InList(const std::vector<rtl::String>& list, rtl::StringView name) {
  for (const rtl::String& s : list)
    if (rtl::AnsiSameText(rtl::Trim(s), name)) return true;
  return false;
}
}  // namespace

// Builds the runtime indexes from the definitions and picks the current
// one; the orders are sorted when first used.
void TkbmCustomMemTable::SelectCurrentIndex() {
  Store& st = *store_;
  std::vector<RtIndex> fresh;
  auto build = [&](rtl::StringView name, rtl::StringView fieldList, db::TIndexOptions opt, rtl::StringView descFields,
                   rtl::StringView ciFields) {
    RtIndex ix;
    ix.name.assign(name.data(), name.size());
    std::vector<rtl::String> descs = rtl::SplitString(descFields, u";"), cis = rtl::SplitString(ciFields, u";");
    for (db::TField* f : ResolveFields(fieldList)) {
      ix.fields.push_back(f->Index());
      // The options apply to all the fields of the index, while the lists name single fields: with
      // the list "B", an index on "A;B" sorts A ascending and B descending.
      ix.desc.push_back(opt.Contains(db::ixDescending) || InList(descs, f->FieldName()));
      ix.ci.push_back(opt.Contains(db::ixCaseInsensitive) || InList(cis, f->FieldName()));
    }
    ix.unique = opt.Contains(db::ixUnique) || opt.Contains(db::ixPrimary);
    ix.dirty = true;
    // Keep an already sorted order of the same definition.
    for (RtIndex& old : st.indexes) {
      // unique is left out of the comparison because it does not change the order. The three lists
      // move together, since a record waiting in pending or tail is in no other one.
      if (rtl::AnsiSameText(old.name, ix.name) && old.fields == ix.fields && old.desc == ix.desc && old.ci == ix.ci) {
        ix.order.swap(old.order);
        ix.pending.swap(old.pending);
        ix.tail.swap(old.tail);
        ix.dirty = old.dirty;
        break;
      }
    }
    fresh.push_back(std::move(ix));
  };
  for (int i = 0; i < indexDefs_.Count(); ++i) {
    const db::TIndexDef& d = indexDefs_[i];
    build(d.Name, d.Fields, d.Options, d.DescFields, d.CaseInsFields);
  }
  int current = -1;
  if (!indexFieldNames_.empty()) {
    build(u"", indexFieldNames_, {}, u"", u"");
    // The unnamed index is built last and takes precedence over indexName_.
    current = static_cast<int>(fresh.size()) - 1;
  } else if (!indexName_.empty()) {
    for (size_t i = 0; i < fresh.size(); ++i)
      if (rtl::AnsiSameText(fresh[i].name, indexName_)) current = static_cast<int>(i);
    if (current < 0) IndexNotFound(indexName_);
  }
  st.indexes.swap(fresh);
  st.current = current;
  // The bounds were positions in the order of the former current index.
  st.rangeValid = false;
  InvalidatePositions();
}

void TkbmCustomMemTable::SetEnableIndexes(bool v) {
  if (v == enableIndexes_) return;
  enableIndexes_ = v;
  if (store_)
    for (RtIndex& ix : store_->indexes) ix.dirty = true;
  InvalidatePositions();
}

void TkbmCustomMemTable::RebuildIndexes() {
  if (!store_) return;
  // Nothing is sorted here; an index is rebuilt from natural when it is next used.
  for (RtIndex& ix : store_->indexes) ix.dirty = true;
  store_->rangeValid = false;
  InvalidatePositions();
}

// ---- Storage ----

void TkbmCustomMemTable::InternalOpen() {
  auto st = std::make_unique<Store>();
  st->cols.resize(static_cast<size_t>(FieldCount()));
  for (int i = 0; i < FieldCount(); ++i) st->cols[static_cast<size_t>(i)].kind = Fields()[i].StorageKind();
  // SelectCurrentIndex works on store_, so the new storage is put in place first and dropped again
  // if an index definition cannot be resolved.
  store_ = std::move(st);
  autoInc_ = 0;
  try {
    SelectCurrentIndex();
  } catch (...) {
    store_.reset();
    throw;
  }
}

void TkbmCustomMemTable::InternalClose() {
  // The records live in the store alone, so closing the table loses them.
  store_.reset();
  rangeActive_ = false;
}

int64_t TkbmCustomMemTable::ViewCount() {
  Store& st = *store_;
  if (st.current < 0) return static_cast<int64_t>(st.natural.size());
  RtIndex& ix = st.indexes[static_cast<size_t>(st.current)];
  st.Sort(ix);
  if (!rangeActive_) return static_cast<int64_t>(ix.order.size());
  if (!st.rangeValid) {
    int64_t n = static_cast<int64_t>(ix.order.size());
    // With keys 3, 5, 5, 7, 9 and a range from 5 to 7, rlo is 1 and rhi is 4, so three records are
    // in view. The second search starts at rlo, so a start placed after the end gives an empty
    // range and not a negative count.
    st.rlo = st.LowerBound(ix, rangeStart_, rangeStart_.size(), 0, n);
    st.rhi = st.UpperBound(ix, rangeEnd_, rangeEnd_.size(), st.rlo, n);
    st.rangeValid = true;
  }
  return st.rhi - st.rlo;
}

TRecId TkbmCustomMemTable::ViewRecord(int64_t pos) {
  Store& st = *store_;
  if (st.current < 0) return st.natural[static_cast<size_t>(pos)];
  ViewCount();  // sorts and bounds the range when needed
  const RtIndex& ix = st.indexes[static_cast<size_t>(st.current)];
  // pos counts from the start of the range and must be at least 0 and below ViewCount(); it is not
  // checked here.
  return ix.order[static_cast<size_t>((rangeActive_ ? st.rlo : 0) + pos)];
}

int64_t TkbmCustomMemTable::ViewPosition(TRecId rec) {
  Store& st = *store_;
  if (!st.Exists(rec)) return -1;
  if (st.current < 0) {
    st.EnsureNatPos();
    return st.natPos[rec];
  }
  ViewCount();
  const RtIndex& ix = st.indexes[static_cast<size_t>(st.current)];
  int64_t p = st.PositionIn(ix, rec);
  if (p < 0) return -1;
  if (rangeActive_) {
    // A record can exist and still be out of view, which gives -1 as for a deleted one.
    if (p < st.rlo || p >= st.rhi) return -1;
    p -= st.rlo;
  }
  return p;
}

bool TkbmCustomMemTable::RecordExists(TRecId rec) const { return store_ && store_->Exists(rec); }

void TkbmCustomMemTable::ReadRecordValue(TRecId rec, int fieldIndex, TValue& out) const {
  store_->cols[static_cast<size_t>(fieldIndex)].Read(rec, out);
}

TRecId TkbmCustomMemTable::InternalPost(TRecId rec, std::vector<TValue>& buf, TRecId before) {
  Store& st = *store_;
  const int n = FieldCount();
  for (int i = 0; i < n; ++i) {
    if (Fields()[i].DataType() != db::ftAutoInc) continue;
    TValue& v = buf[static_cast<size_t>(i)];
    // With autoInc_ at 7, a new record without a value gets 8. An explicit 20 raises the counter
    // to 20, so the next automatic value is 21. An existing record whose value is null is not
    // numbered.
    if (v.IsNull() && rec == db::kNoRecord)
      v.SetInteger(static_cast<int32_t>(++autoInc_));
    else if (!v.IsNull() && v.ToInt64() > autoInc_)
      autoInc_ = v.ToInt64();
  }
  // Indexes whose key this post changes (all of them for a new record).
  std::vector<size_t> changed;
  TValue cur;
  for (size_t k = 0; k < st.indexes.size(); ++k) {
    const RtIndex& ix = st.indexes[k];
    // An existing record whose key fields are unchanged keeps its place in that index, so the
    // index needs neither the duplicate test nor the removal below.
    bool differs = rec == db::kNoRecord;
    for (size_t f = 0; f < ix.fields.size() && !differs; ++f) {
      st.cols[static_cast<size_t>(ix.fields[f])].Read(rec, cur);
      differs = db::CompareValues(cur, buf[static_cast<size_t>(ix.fields[f])], false) != 0;
    }
    if (differs) changed.push_back(k);
  }
  for (size_t k : changed) {
    RtIndex& ix = st.indexes[k];
    if (!ix.unique) continue;
    if (ix.dirty) st.Sort(ix);
    std::vector<TValue> key(ix.fields.size());
    for (size_t f = 0; f < ix.fields.size(); ++f) key[f] = buf[static_cast<size_t>(ix.fields[f])];
    int64_t unused;
    // The record being changed is still listed under its old values and must not count as its own
    // duplicate. This test comes before anything is stored, so a refused post leaves the stored
    // values as they were.
    bool dup = st.FirstEqual(ix, key, 0, static_cast<int64_t>(ix.order.size()),
                             [rec](TRecId other) { return other != rec; }, unused) != db::kNoRecord;
    if (dup) throw EMemTableDupKey(u"Clé en double dans l'index '" + ix.name + u"'");
  }
  if (rec == db::kNoRecord) {
    rec = st.NewSlot();
    for (int i = 0; i < n; ++i) st.cols[static_cast<size_t>(i)].Set(rec, buf[static_cast<size_t>(i)]);
    st.PlaceNatural(rec, before);
  } else {
    // The removal has to come before the values are overwritten: RemoveFrom finds the record by
    // binary search on the key it was sorted by.
    for (size_t k : changed) st.RemoveFrom(st.indexes[k], rec);
    for (int i = 0; i < n; ++i) st.cols[static_cast<size_t>(i)].Set(rec, buf[static_cast<size_t>(i)]);
  }
  for (size_t k : changed) st.AddTo(st.indexes[k], rec);
  if (!changed.empty()) st.rangeValid = false;
  return rec;
}

void TkbmCustomMemTable::InternalDelete(TRecId rec) {
  Store& st = *store_;
  if (!st.Exists(rec)) return;
  // First, while the key values are still there to find the record by; they are set to null
  // further down.
  for (RtIndex& ix : st.indexes) st.RemoveFrom(ix, rec);
  st.EnsureNatPos();
  st.natural.erase(st.natural.begin() + st.natPos[rec]);
  st.natPosValid = false;
  TValue none;
  // Setting null gives the space of texts and bytes back to their pools as garbage.
  for (Column& c : st.cols) c.Set(rec, none);
  // The slot stays, so other handles are not renumbered and a kept handle is recognised as
  // deleted.
  st.deleted[rec] = 1;
  --st.live;
  st.rangeValid = false;
}

void TkbmCustomMemTable::DoOnNewRecord() {
  if (!ignorerDefauts_) {
    for (int i = 0; i < FieldCount(); ++i) {
      db::TField& f = Fields()[i];
      const rtl::String& expr = f.DefaultExpression();
      // The expression is assigned as literal text and not evaluated, apart from NULL, which
      // clears the field. Large integer fields get no default.
      if (expr.empty() || f.DataType() == db::ftLargeint) continue;
      if (rtl::SameText(expr, u"NULL"))
        f.Clear();
      else
        f.SetAsString(expr);
    }
  }
  db::TDataSet::DoOnNewRecord();
}

uint8_t TkbmCustomMemTable::RecordTag(TRecId rec) const { return RecordExists(rec) ? store_->tags[rec] : 0; }

void TkbmCustomMemTable::SetRecordTag(TRecId rec, uint8_t tag) {
  // A missing record is ignored without an error, just as RecordTag answers 0 for it. Tags take no
  // part in sorting, so no index is touched.
  if (RecordExists(rec)) store_->tags[rec] = tag;
}

void TkbmCustomMemTable::WriteRecordValue(TRecId rec, int fieldIndex, const TValue& value) {
  Store& st = *store_;
  if (!st.Exists(rec)) throw EMemTableError(u"Enregistrement inexistant");
  TValue v;
  // Converted before any index is touched, so a value the field refuses leaves the record and the
  // lists unchanged.
  Fields()[fieldIndex].Coerce(value, v);
  std::vector<size_t> touched;
  for (size_t k = 0; k < st.indexes.size(); ++k) {
    const std::vector<int>& f = st.indexes[k].fields;
    if (std::find(f.begin(), f.end(), fieldIndex) != f.end()) touched.push_back(k);
  }
  // The same order as in InternalPost: out of the indexes, new value, back in. Indexes without
  // this field are not affected.
  for (size_t k : touched) st.RemoveFrom(st.indexes[k], rec);
  st.cols[static_cast<size_t>(fieldIndex)].Set(rec, v);
  for (size_t k : touched) st.AddTo(st.indexes[k], rec);
  if (!touched.empty()) {
    st.rangeValid = false;
    InvalidatePositions();
  }
}

// ---- Searches ----

bool TkbmCustomMemTable::PrepareKeys(int index, const std::vector<TValue>& in, std::vector<TValue>& out) const {
  const RtIndex& ix = store_->indexes[static_cast<size_t>(index)];
  // Fewer values than fields are allowed and make a partial key; more could not be compared with
  // anything.
  if (in.size() > ix.fields.size())
    throw EMemTableError(u"La recherche donne plus de valeurs que l'index n'a de champs");
  out.resize(in.size());
  for (size_t k = 0; k < in.size(); ++k) {
    const db::TField& f = Fields()[ix.fields[k]];
    if (in[k].IsNull()) {
      out[k].Clear();
    } else {
      // Through the field's own conversion: a text key is cut to the field's
      // size as the stored values were.
      try {
        f.Coerce(in[k], out[k]);
      } catch (const rtl::Exception&) {
        // A value that the field cannot hold matches no record. The searches then end without a
        // match, whereas SetRange raises an error.
        return false;
      }
    }
  }
  return true;
}

bool TkbmCustomMemTable::FindKey(const std::vector<TValue>& keyValues) {
  CheckActive();
  CheckBrowseMode();
  Store& st = *store_;
  if (st.current < 0) throw EMemTableError(u"Aucun index actif pour la recherche");
  std::vector<TValue> key;
  if (!PrepareKeys(st.current, keyValues, key)) return false;
  RtIndex& ix = st.indexes[static_cast<size_t>(st.current)];
  // Searching does not need the records added since the last sort to be
  // merged in: both sorted lists are searched.
  if (ix.dirty || rangeActive_) ViewCount();
  // With a range active, ViewCount has just merged the lists and set the bounds, so the search
  // stays between them.
  int64_t lo = rangeActive_ ? st.rlo : 0, hi = rangeActive_ ? st.rhi : static_cast<int64_t>(ix.order.size());
  int64_t bestPos;
  TRecId best = st.FirstEqual(ix, key, lo, hi, [this](TRecId r) { return FilterPasses(r); }, bestPos);
  // GotoRecord is given positions in view, which count from the start of the range.
  if (bestPos >= 0) bestPos -= lo;
  if (best == db::kNoRecord) return false;
  if (!ix.pending.empty()) bestPos = -1;  // positions move when the lists are merged
  GotoRecord(best, bestPos);
  return true;
}

void TkbmCustomMemTable::FindNearest(const std::vector<TValue>& keyValues) {
  CheckActive();
  CheckBrowseMode();
  Store& st = *store_;
  if (st.current < 0) throw EMemTableError(u"Aucun index actif pour la recherche");
  std::vector<TValue> key;
  if (!PrepareKeys(st.current, keyValues, key)) return;
  int64_t n = ViewCount();
  RtIndex& ix = st.indexes[static_cast<size_t>(st.current)];
  int64_t lo = rangeActive_ ? st.rlo : 0;
  // The search runs on positions in order and lo is subtracted to get positions in view. With keys
  // 10, 20, 30, looking for 15 stops at 20, or at 30 if the filter hides 20; looking for 35 finds
  // nothing and goes to the last record.
  for (int64_t p = st.LowerBound(ix, key, key.size(), lo, lo + n) - lo; p < n; ++p) {
    TRecId r = ViewRecord(p);
    if (FilterPasses(r)) {
      GotoRecord(r, p);
      return;
    }
  }
  Last();
}

void TkbmCustomMemTable::SetRange(const std::vector<TValue>& startValues, const std::vector<TValue>& endValues) {
  CheckActive();
  CheckBrowseMode();
  Store& st = *store_;
  if (st.current < 0) throw EMemTableError(u"Aucun index actif pour la plage");
  std::vector<TValue> lo, hi;
  // Both keys are converted before any member changes, so an error leaves the former range in
  // force.
  if (!PrepareKeys(st.current, startValues, lo) || !PrepareKeys(st.current, endValues, hi))
    throw rtl::EConvertError(u"Valeur de plage incompatible avec les champs de l'index");
  rangeStart_ = std::move(lo);
  rangeEnd_ = std::move(hi);
  rangeActive_ = true;
  st.rangeValid = false;
  InvalidatePositions();
  First();
}

void TkbmCustomMemTable::CancelRange() {
  if (!rangeActive_) return;
  rangeActive_ = false;
  // The range can be cancelled on a closed table, when there is no store.
  if (store_) store_->rangeValid = false;
  InvalidatePositions();
  if (Active()) First();
}

bool TkbmCustomMemTable::Locate(rtl::StringView keyFields, const std::vector<TValue>& keyValues,
                                db::TLocateOptions options) {
  CheckActive();
  CheckBrowseMode();
  std::vector<db::TField*> fields = ResolveFields(keyFields);
  if (fields.empty() || keyValues.size() != fields.size())
    throw db::EDatabaseError(u"Le nombre de valeurs ne correspond pas au nombre de champs de la recherche");
  Store& st = *store_;
  const bool ci = options.Contains(db::loCaseInsensitive);
  if (!options.Contains(db::loPartialKey)) {
    // An index whose leading fields are the key fields, compared the same way.
    int use = -1;
    // The first pass considers only the current index, whose first match is also the first in
    // view; the second pass tries the others.
    for (int pass = 0; pass < 2 && use < 0; ++pass) {
      for (size_t k = 0; k < st.indexes.size() && use < 0; ++k) {
        if ((pass == 0) != (static_cast<int>(k) == st.current)) continue;
        const RtIndex& ix = st.indexes[k];
        if (ix.fields.size() < fields.size()) continue;
        bool fits = true;
        for (size_t f = 0; f < fields.size() && fits; ++f) {
          bool textField = fields[f]->StorageKind() == K::Text;
          // Fields must match in the same order, and text fields must treat case as the search
          // asks. Descending order does not matter when looking for equal values.
          fits = ix.fields[f] == fields[f]->Index() && (!textField || static_cast<bool>(ix.ci[f]) == ci);
        }
        if (fits) use = static_cast<int>(k);
      }
    }
    if (use >= 0) {
      std::vector<TValue> key;
      if (!PrepareKeys(use, keyValues, key)) return false;
      RtIndex& ix = st.indexes[static_cast<size_t>(use)];
      if (ix.dirty) st.Sort(ix);
      if (use == st.current) {
        if (rangeActive_) ViewCount();
        int64_t lo = rangeActive_ ? st.rlo : 0;
        int64_t hi = rangeActive_ ? st.rhi : static_cast<int64_t>(ix.order.size());
        int64_t pos;
        TRecId best = st.FirstEqual(ix, key, lo, hi, [this](TRecId r) { return FilterPasses(r); }, pos);
        if (best == db::kNoRecord) return false;
        // The position is passed on only if nothing is pending, since a later merge could shift
        // it; otherwise -1 is given.
        GotoRecord(best, pos >= 0 && ix.pending.empty() ? pos - lo : -1);
        return true;
      }
      // Another index: every match is a candidate; the current order decides.
      st.Settle(ix);
      std::vector<TRecId> hits;
      for (const std::vector<TRecId>* list : {&ix.order, &ix.pending}) {
        const int64_t n = static_cast<int64_t>(list->size());
        for (int64_t p = st.LowerBound(ix, *list, key, key.size(), 0, n); p < n; ++p) {
          TRecId r = (*list)[static_cast<size_t>(p)];
          if (st.CompareKey(ix, key, key.size(), r) != 0) break;
          if (FilterPasses(r)) hits.push_back(r);
        }
      }
      // A single match without a range needs no comparison of positions, which spares sorting the
      // current index.
      if (hits.size() == 1 && !rangeActive_) {
        GotoRecord(hits[0], -1);
        return true;
      }
      TRecId best = db::kNoRecord;
      int64_t bestPos = -1;
      for (TRecId r : hits) {
        int64_t vp = ViewPosition(r);
        // ViewPosition gives -1 for a match outside the range, so it is passed over; among the
        // rest the lowest position in view wins.
        if (vp >= 0 && (bestPos < 0 || vp < bestPos)) {
          best = r;
          bestPos = vp;
        }
      }
      if (best == db::kNoRecord) return false;
      GotoRecord(best, bestPos);
      return true;
    }
  }
  // Partial keys, and fields that no index covers in a suitable way, are left to the inherited
  // search.
  return db::TDataSet::Locate(keyFields, keyValues, options);
}

}  // namespace memtable
