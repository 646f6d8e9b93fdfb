// The in-memory table: every report table, cache and data-layer dataset.
//
// Records are stored by column (one typed vector per field, texts in one
// pool per column), so loading or appending rows allocates nothing per row.
// Indexes are vectors of record handles sorted by their fields (then by
// handle, so equal keys keep their insertion order); records added since
// the last sort wait in a short list and are merged in when the order is
// next needed, which keeps "search, then append" loops cheap.
//
// Usage, as the reports do:
//   TkbmMemTable t;
//   t.FieldDefs().Add(u"CODE", db::ftString, 20);
//   t.FieldDefs().Add(u"MONTANT", db::ftFloat);
//   t.IndexDefs().Add(u"IxCode", u"CODE", {db::ixCaseInsensitive});
//   t.SetIndexName(u"IxCode");
//   t.Open();
//   t.Append(); t.FieldByName(u"CODE").SetAsString(u"A"); t.Post();
//   if (t.FindKey({u"a"})) ...
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/db/DataSet.h"

namespace memtable {

enum TkbmMemTableCopyTableOption {
  mtcpoStructure,   // define the table from the source's fields first
  mtcpoProperties,  // also copy display label, visibility, formats, default expression
  mtcpoLookup,
  mtcpoCalculated,
  mtcpoAppend,      // keep the rows already there
  mtcpoFieldIndex,  // map fields by position instead of by name
  mtcpoIgnoreErrors // a value that does not convert is left null
};
using TkbmMemTableCopyTableOptions = db::TOptions<TkbmMemTableCopyTableOption>;

class EMemTableError : public db::EDatabaseError {
  using db::EDatabaseError::EDatabaseError;
};
// A record whose key is already in a unique index.
class EMemTableDupKey : public EMemTableError {
  using EMemTableError::EMemTableError;
};

// Kept for the callers that choose one; every setting stores the same way.
enum TkbmPerformance { mtpfFast, mtpfBalanced, mtpfSmall };

class Store;

class TkbmCustomMemTable : public db::TDataSet {
 public:
  TkbmCustomMemTable();
  ~TkbmCustomMemTable() override;

  // Builds the fields from FieldDefs (closing the table first); Open then
  // gives an empty table.
  void CreateTable();
  // Takes the structure (field definitions) of another dataset.
  void CreateTableAs(db::TDataSet& source, TkbmMemTableCopyTableOptions options = {});
  // Copies the source's rows (from its first to its last visible record;
  // its position is kept), and its structure with mtcpoStructure. Fields
  // match by name; source fields without a column are skipped.
  void LoadFromDataSet(db::TDataSet& source, TkbmMemTableCopyTableOptions options = {});
  // Removes every record (the table stays open).
  void EmptyTable();

  // Index definitions survive Close/Open. Unique indexes refuse, on Post, a
  // key already present (EMemTableDupKey); rows loaded in bulk are not
  // checked. Null sorts before any value; texts follow the French word
  // order (see db::CompareStrings).
  db::TIndexDefs& IndexDefs() { return indexDefs_; }
  void AddIndex(rtl::StringView name, rtl::StringView fields, db::TIndexOptions options = {});
  void DeleteIndex(rtl::StringView name);
  // Empty: the natural (insertion) order. Setting one clears the other.
  const rtl::String& IndexName() const { return indexName_; }
  void SetIndexName(rtl::StringView name);
  const rtl::String& IndexFieldNames() const { return indexFieldNames_; }
  void SetIndexFieldNames(rtl::StringView fields);
  // The fields of the current index (";" list), empty in natural order.
  rtl::String CurrentIndexFields() const;
  // Index maintenance: while off, indexes are rebuilt when next used.
  bool EnableIndexes() const { return enableIndexes_; }
  void SetEnableIndexes(bool v);
  void RebuildIndexes();

  // Searches on the current index; fewer values than index fields match on
  // the leading fields. Both raise when there is no current index.
  bool FindKey(const std::vector<db::TValue>& keyValues);
  // The first record whose key is not below the values; the last record
  // when every key is below.
  void FindNearest(const std::vector<db::TValue>& keyValues);
  // Restricts the view to the keys between the two value lists (inclusive,
  // on as many leading fields as values); switching the index cancels it.
  void SetRange(const std::vector<db::TValue>& startValues, const std::vector<db::TValue>& endValues);
  void CancelRange();
  bool RangeActive() const { return rangeActive_; }

  // Uses an index with the key fields when one fits (exact keys); scans the
  // current order otherwise. The first match in the current order wins.
  bool Locate(rtl::StringView keyFields, const std::vector<db::TValue>& keyValues,
              db::TLocateOptions options = {}) override;

  // The last autoincrement value given; a new record with a null
  // autoincrement field gets the next one, and a record posted with a
  // greater value raises the counter.
  int64_t AutoIncValue() const { return autoInc_; }
  void SetAutoIncValue(int64_t v) { autoInc_ = v; }
  // New records take their fields' default expressions unless this is set.
  bool IgnorerAjoutValeurParDefaut() const { return ignorerDefauts_; }
  void SetIgnorerAjoutValeurParDefaut(bool v) { ignorerDefauts_ = v; }
  // A posted record always takes its place in the current index; the flag
  // is kept for the callers that set it.
  bool AutoReposition() const { return autoReposition_; }
  void SetAutoReposition(bool v) { autoReposition_ = v; }
  TkbmPerformance Performance() const { return performance_; }
  void SetPerformance(TkbmPerformance p) { performance_ = p; }

  // The table lock, for callers that share a table between threads.
  void Lock() { lock_.lock(); }
  void Unlock() { lock_.unlock(); }

  // After LoadFromDataSet has copied the rows.
  std::function<void(db::TDataSet&)> OnLoad;
  // Before the rows are copied, once per column of this table (1-based),
  // with the source field that fills it (none when no source field matches).
  std::function<void(db::TDataSet&, int fieldNo, const db::TField* source)> OnLoadField;

 protected:
  void InternalOpen() override;
  void InternalClose() override;
  int64_t ViewCount() override;
  db::TRecId ViewRecord(int64_t pos) override;
  int64_t ViewPosition(db::TRecId rec) override;
  bool RecordExists(db::TRecId rec) const override;
  void ReadRecordValue(db::TRecId rec, int fieldIndex, db::TValue& out) const override;
  db::TRecId InternalPost(db::TRecId rec, std::vector<db::TValue>& buffer, db::TRecId before) override;
  void InternalDelete(db::TRecId rec) override;
  void DoOnNewRecord() override;

  // A small mark per record (0 when added), free for descendants: a table
  // that loads its records in two steps tells complete ones apart with it.
  uint8_t RecordTag(db::TRecId rec) const;
  void SetRecordTag(db::TRecId rec, uint8_t tag);
  // Stores a value into a record outside any edit (no events, no state
  // change, no uniqueness check); the indexes follow.
  void WriteRecordValue(db::TRecId rec, int fieldIndex, const db::TValue& value);

 private:
  void SelectCurrentIndex();
  int FindRuntimeIndex(rtl::StringView name) const;
  bool PrepareKeys(int index, const std::vector<db::TValue>& in, std::vector<db::TValue>& out) const;

  std::unique_ptr<Store> store_;
  db::TIndexDefs indexDefs_;
  rtl::String indexName_;
  rtl::String indexFieldNames_;
  bool enableIndexes_ = true;
  bool rangeActive_ = false;
  std::vector<db::TValue> rangeStart_, rangeEnd_;
  int64_t autoInc_ = 0;
  bool ignorerDefauts_ = false;
  bool autoReposition_ = false;
  TkbmPerformance performance_ = mtpfFast;
  std::recursive_mutex lock_;
};

class TkbmMemTable : public TkbmCustomMemTable {
 public:
  TkbmMemTable() = default;
  ~TkbmMemTable() override;
};

}  // namespace memtable
