// Datasets and fields: the record model every table, query and report table
// of the system goes through.
//
// Design. `TDataSet` is an abstract base. It owns the fields, the field
// definitions, the state machine (browse, edit, insert), the cursor with its
// Bof/Eof flags, the edit buffer, filtering and the events; it leaves the
// storing of records to a descendant through a small protected interface
// (the "view": the records in the current order, addressed by position, and
// record handles that stay valid until the record is deleted).
//
// The main storage is the in-memory table (memtable::TkbmCustomMemTable),
// with indexes, key search and ranges. A stand-in that produces rows (an
// ADO or SQLite query, a MySQL result) either derives from that table, or
// fills one, or implements the storage interface itself (the row datasets
// of db/DataSetLignes.h do).
//
// Property conventions: a Delphi property `X` is read with `X()` and written
// with `SetX(...)`; events are public std::function members named as in the
// class library.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Value.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"

namespace db {

// The class library's field types, in its order (the ordinals match).
enum TFieldType {
  ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate, ftTime,
  ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle,
  ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT, ftArray, ftReference, ftDataSet,
  ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd, ftFixedWideChar,
  ftWideMemo, ftOraTimeStamp, ftOraInterval, ftLongWord, ftShortint, ftByte, ftExtended, ftConnection, ftParams,
  ftStream, ftTimeStampOffset, ftObject, ftSingle
};
// "ftString", "ftInteger"... for messages.
rtl::String FieldTypeName(TFieldType t);

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

enum TDataSetState {
  dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue, dsOldValue, dsCurValue,
  dsBlockRead, dsInternalCalc, dsOpening
};

enum TLocateOption { loCaseInsensitive, loPartialKey };
enum TFilterOption { foCaseInsensitive, foNoPartialCompare };
enum TDataAction { daFail, daAbort, daRetry };
enum TIndexOption { ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression, ixNonMaintained };

// Delphi's "set of" for the small option enumerations above.
template <typename E>
class TOptions {
 public:
  constexpr TOptions() = default;
  constexpr TOptions(std::initializer_list<E> items) {
    for (E e : items) bits_ |= 1u << static_cast<unsigned>(e);
  }
  constexpr bool Contains(E e) const { return (bits_ >> static_cast<unsigned>(e)) & 1u; }
  constexpr void Include(E e) { bits_ |= 1u << static_cast<unsigned>(e); }
  constexpr void Exclude(E e) { bits_ &= ~(1u << static_cast<unsigned>(e)); }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr bool operator==(const TOptions&) const = default;

 private:
  uint32_t bits_ = 0;
};
using TLocateOptions = TOptions<TLocateOption>;
using TFilterOptions = TOptions<TFilterOption>;
using TIndexOptions = TOptions<TIndexOption>;

// Every failure of the dataset layer.
class EDatabaseError : public rtl::Exception {
  using rtl::Exception::Exception;
};

class TDataSet;
class TField;

// A field's definition, before the field exists (or copied from it).
struct TFieldDef {
  rtl::String Name;
  TFieldType DataType = ftUnknown;
  int Size = 0;
  bool Required = false;
  int Precision = 0;
};

class TFieldDefs {
 public:
  TFieldDef& Add(rtl::StringView name, TFieldType type, int size = 0, bool required = false);
  int Count() const { return static_cast<int>(defs_.size()); }
  TFieldDef& operator[](int i) { return defs_.at(static_cast<size_t>(i)); }
  const TFieldDef& operator[](int i) const { return defs_.at(static_cast<size_t>(i)); }
  int IndexOf(rtl::StringView name) const;  // -1 when absent; names compared without regard to case
  const TFieldDef* Find(rtl::StringView name) const;
  void Clear() { defs_.clear(); }
  void Delete(int i) { defs_.erase(defs_.begin() + i); }

 private:
  std::vector<TFieldDef> defs_;
};

struct TIndexDef {
  rtl::String Name;
  rtl::String Fields;         // ";" list
  TIndexOptions Options;
  rtl::String DescFields;     // fields sorted descending when the whole index is not
  rtl::String CaseInsFields;  // fields compared without regard to case when the whole index is not
};

class TIndexDefs {
 public:
  TIndexDef& Add(rtl::StringView name, rtl::StringView fields, TIndexOptions options);
  int Count() const { return static_cast<int>(defs_.size()); }
  TIndexDef& operator[](int i) { return defs_.at(static_cast<size_t>(i)); }
  const TIndexDef& operator[](int i) const { return defs_.at(static_cast<size_t>(i)); }
  int IndexOf(rtl::StringView name) const;
  const TIndexDef* Find(rtl::StringView name) const;
  void Clear() { defs_.clear(); }
  void Delete(int i) { defs_.erase(defs_.begin() + i); }

 private:
  std::vector<TIndexDef> defs_;
};

// One column of a dataset, typed by DataType. Reading converts as the class
// library's field classes do (French settings); writing converts the given
// value to the field's type and stores it through the dataset.
//
// Text rules: a string field keeps at most Size UTF-16 units (longer texts
// are cut); the empty text is a value, not null (IsNull tells them apart),
// but indexes, searches and the required check take it as null; Booleans
// read as text give "Vrai"/"Faux".
class TField {
 public:
  TField(TDataSet& dataSet, rtl::StringView name, TFieldType type, int size = 0, bool required = false);
  virtual ~TField();
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  TDataSet& DataSet() const { return *dataSet_; }
  const rtl::String& FieldName() const { return name_; }
  void SetFieldName(rtl::StringView name);
  TFieldType DataType() const { return type_; }
  int Size() const { return size_; }
  void SetSize(int size);
  int Index() const { return index_; }        // 0-based position in Fields
  int FieldNo() const { return index_ + 1; }  // 1-based
  TFieldKind FieldKind() const { return kind_; }
  void SetFieldKind(TFieldKind k) { kind_ = k; }
  bool Required() const { return required_; }
  void SetRequired(bool v) { required_ = v; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  // The field name when no label was given.
  const rtl::String& DisplayLabel() const { return displayLabel_.empty() ? name_ : displayLabel_; }
  void SetDisplayLabel(rtl::StringView s) { displayLabel_.assign(s.data(), s.size()); }
  const rtl::String& DisplayName() const { return DisplayLabel(); }
  int DisplayWidth() const;
  void SetDisplayWidth(int w) { displayWidth_ = w; }
  const rtl::String& DefaultExpression() const { return defaultExpression_; }
  void SetDefaultExpression(rtl::StringView s) { defaultExpression_.assign(s.data(), s.size()); }
  // FormatFloat / FormatDateTime pattern used by DisplayText (numbers, dates).
  const rtl::String& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(rtl::StringView s) { displayFormat_.assign(s.data(), s.size()); }
  // "true;false" texts of a Boolean field (default "Vrai;Faux").
  const rtl::String& DisplayValues() const { return displayValues_; }
  void SetDisplayValues(rtl::StringView s) { displayValues_.assign(s.data(), s.size()); }
  // A float field shown as money (ftCurrency fields are).
  bool Currency() const { return currency_; }
  void SetCurrency(bool v) { currency_ = v; }
  int Precision() const { return precision_; }
  void SetPrecision(int p) { precision_ = p; }
  intptr_t Tag() const { return tag_; }
  void SetTag(intptr_t t) { tag_ = t; }

  bool IsBlob() const;       // blob, memo and wide-memo kinds
  bool IsTextType() const;   // string, wide string, fixed char, GUID, memo, wide memo
  bool IsNull() const;
  void Clear();

  rtl::String AsString() const;
  void SetAsString(rtl::StringView v);
  int32_t AsInteger() const;
  void SetAsInteger(int32_t v);
  int64_t AsLargeInt() const;
  void SetAsLargeInt(int64_t v);
  double AsFloat() const;
  void SetAsFloat(double v);
  rtl::Currency AsCurrency() const;
  void SetAsCurrency(rtl::Currency v);
  bool AsBoolean() const;
  void SetAsBoolean(bool v);
  rtl::TDateTime AsDateTime() const;
  void SetAsDateTime(rtl::TDateTime v);
  std::string AsBytes() const;  // blob content; text kinds give their UTF-8 form
  void SetAsBytes(std::string_view v);
  // Null for a null field, else the value in the Variant type of its kind.
  rtl::Variant AsVariant() const;
  void SetAsVariant(const rtl::Variant& v);
  // The stored value as it is (null, or the kind of the field's type).
  TValue Value() const;
  void ReadValue(TValue& out) const;  // the same into a reused buffer
  // Stores any value, converted to the field's type.
  void SetValue(const TValue& v);

  // Text through OnGetText/OnSetText; DisplayText uses DisplayFormat.
  rtl::String Text() const;
  void SetText(rtl::StringView v);
  rtl::String DisplayText() const;

  // Converts a value to this field's stored kind (cut, range checks);
  // raises EConvertError or EDatabaseError as the setters do.
  void Coerce(const TValue& in, TValue& out) const;
  // The kind of value this field stores.
  TValue::Kind StorageKind() const { return storage_; }
  static TValue::Kind StorageKindOf(TFieldType t);

  std::function<void(TField&)> OnChange;
  std::function<void(TField&)> OnValidate;
  std::function<void(TField&, rtl::String& text, bool displayText)> OnGetText;
  std::function<void(TField&, const rtl::String& text)> OnSetText;

 private:
  friend class TDataSet;
  rtl::String TextOf(const TValue& v, bool display) const;
  void Store(const TValue& v);

  TDataSet* dataSet_;
  rtl::String name_;
  TFieldType type_;
  TValue::Kind storage_;
  int size_;
  int index_ = -1;
  TFieldKind kind_ = fkData;
  bool required_;
  bool readOnly_ = false;
  bool visible_ = true;
  bool currency_ = false;
  int precision_ = 15;
  int displayWidth_ = 0;
  intptr_t tag_ = 0;
  rtl::String displayLabel_;
  rtl::String defaultExpression_;
  rtl::String displayFormat_;
  rtl::String displayValues_;
};

class TFields {
 public:
  int Count() const { return static_cast<int>(list_.size()); }
  TField& operator[](int i) const { return *list_.at(static_cast<size_t>(i)); }
  TField* FindField(rtl::StringView name) const;
  TField& FieldByName(rtl::StringView name) const;
  TField& FieldByNumber(int fieldNo) const { return (*this)[fieldNo - 1]; }
  int IndexOf(const TField* f) const;

 private:
  friend class TDataSet;
  std::vector<std::unique_ptr<TField>> list_;
  TDataSet* owner_ = nullptr;
  mutable int lastHit_ = 0;
};

// A record handle: stable while the record exists.
using TRecId = uint32_t;
constexpr TRecId kNoRecord = UINT32_MAX;
// A bookmark is a record handle; kNoBookmark when there is none.
using TBookmark = int64_t;
constexpr TBookmark kNoBookmark = -1;

class TFilterExpression;

class TDataSet {
 public:
  TDataSet();
  virtual ~TDataSet();
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  // The component name (used in messages).
  const rtl::String& Name() const { return name_; }
  void SetName(rtl::StringView n) { name_.assign(n.data(), n.size()); }
  intptr_t Tag() const { return tag_; }
  void SetTag(intptr_t t) { tag_ = t; }

  // Opening and closing.
  void Open();
  void Close();
  bool Active() const { return state_ != dsInactive; }
  void SetActive(bool v) { v ? Open() : Close(); }
  TDataSetState State() const { return state_; }

  // Fields. Fields added while closed are persistent: they stay across
  // Close/Open. Without them, opening creates the fields from FieldDefs and
  // closing destroys them (references to them die with the close).
  TFields& Fields() { return fields_; }
  const TFields& Fields() const { return fields_; }
  int FieldCount() const { return fields_.Count(); }
  TFieldDefs& FieldDefs() { return fieldDefs_; }
  const TFieldDefs& FieldDefs() const { return fieldDefs_; }
  // Exact name first (without regard to case); a name qualified by a table
  // ("BH.BH_ID") is also found by its part after the last point.
  TField* FindField(rtl::StringView name) const;
  // Raises "<Name>: Champ '<name>' non trouvé" when absent (no prefix
  // when the dataset has no name).
  TField& FieldByName(rtl::StringView name) const;
  TField& AddField(rtl::StringView name, TFieldType type, int size = 0, bool required = false);
  void DeleteFields();  // only while closed
  bool DefaultFields() const { return defaultFields_; }

  // Navigation over the visible records (current order, range and filter).
  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int distance);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  virtual bool IsEmpty();
  virtual int RecordCount();
  // 1-based position among the visible records; -1 when there is none.
  int RecNo();
  void SetRecNo(int recNo);
  TBookmark GetBookmark() const;
  void GotoBookmark(TBookmark b);
  bool BookmarkValid(TBookmark b);

  // Editing.
  void Append();
  void Insert();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  // Posts a pending edit that changed something, cancels one that did not.
  void CheckBrowseMode();
  // Refresh: re-reads the records (a memory table has nothing to re-read)
  // and finds the current record again. Resync recomputes the cursor's
  // place after the records changed behind it.
  void Refresh();
  void Resync();
  bool Modified() const { return modified_; }
  void AppendRecord(const std::vector<TValue>& values);
  bool CanModify() const { return !readOnly_; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }

  // Searches. Key fields are a ";" list; values one per key field.
  virtual bool Locate(rtl::StringView keyFields, const std::vector<TValue>& keyValues, TLocateOptions options = {});
  // One value, or an array of values for several key fields.
  // (Named apart: a braced list would fit both forms.)
  bool LocateVariant(rtl::StringView keyFields, const rtl::Variant& keyValues, TLocateOptions options = {});
  // The result field's value of the first matching record, without moving; null when none matches.
  TValue Lookup(rtl::StringView keyFields, const std::vector<TValue>& keyValues, rtl::StringView resultField);

  // Filtering: a text in the filter language (comparisons = <> < > <= >=
  // of fields and literals, AND, OR, NOT, parentheses, IS [NOT] NULL; a
  // text literal ending in "*" matches by prefix unless foNoPartialCompare),
  // and/or OnFilterRecord.
  const rtl::String& Filter() const { return filterText_; }
  virtual void SetFilter(rtl::StringView text);
  bool Filtered() const { return filtered_; }
  virtual void SetFiltered(bool v);
  TFilterOptions FilterOptions() const { return filterOptions_; }
  void SetFilterOptions(TFilterOptions o);

  // Bound controls are told nothing while this count is above zero.
  void DisableControls() { ++disableCount_; }
  void EnableControls() {
    if (disableCount_ > 0) --disableCount_;
  }
  bool ControlsDisabled() const { return disableCount_ > 0; }

  using TDataSetNotifyEvent = std::function<void(TDataSet&)>;
  using TDataSetErrorEvent = std::function<void(TDataSet&, const rtl::Exception&, TDataAction&)>;
  using TFilterRecordEvent = std::function<void(TDataSet&, bool& accept)>;
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert, BeforeEdit,
      AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll,
      AfterScroll, BeforeRefresh, AfterRefresh, OnNewRecord, OnCalcFields;
  TDataSetErrorEvent OnPostError, OnEditError, OnDeleteError;
  TFilterRecordEvent OnFilterRecord;

  // Field value traffic, called by TField. SetFieldData checks the state
  // and read-only flag, stores, and runs OnValidate and OnChange;
  // descendants hook here to see every write.
  void GetFieldData(const TField& f, TValue& out) const;
  virtual void SetFieldData(TField& f, const TValue& v);

 protected:
  // ---- Storage interface ----
  virtual void InternalOpen() = 0;   // fields exist; build the record store
  virtual void InternalClose() = 0;  // drop the records
  // Records of the current view (order and range, before filtering).
  virtual int64_t ViewCount() = 0;
  virtual TRecId ViewRecord(int64_t pos) = 0;
  // Position of a record in the view, -1 when it is not in it.
  virtual int64_t ViewPosition(TRecId rec) = 0;
  virtual bool RecordExists(TRecId rec) const = 0;
  virtual void ReadRecordValue(TRecId rec, int fieldIndex, TValue& out) const = 0;
  // Stores the edit buffer: a new record (rec == kNoRecord; before `before`
  // in the natural order, or at its end) or an existing one. Gives the
  // record's handle.
  virtual TRecId InternalPost(TRecId rec, std::vector<TValue>& buffer, TRecId before) = 0;
  virtual void InternalDelete(TRecId rec) = 0;

  // ---- Overridable steps of the cycle (the base fires the events) ----
  virtual void DoBeforeOpen();
  virtual void DoAfterOpen();
  virtual void DoBeforeClose();
  virtual void DoAfterClose();
  virtual void DoBeforeInsert();
  virtual void DoAfterInsert();
  virtual void DoBeforeEdit();
  virtual void DoAfterEdit();
  virtual void DoBeforePost();
  virtual void DoAfterPost();
  virtual void DoBeforeCancel();
  virtual void DoAfterCancel();
  virtual void DoBeforeDelete();
  virtual void DoAfterDelete();
  virtual void DoBeforeScroll();
  virtual void DoAfterScroll();
  virtual void DoOnNewRecord();
  virtual void DoBeforeRefresh();
  virtual void DoAfterRefresh();
  virtual void InternalRefresh() {}
  // A record became the current one (moving backward or not); a dataset
  // that completes its records on demand does it here.
  virtual void DoRecordActivated(TRecId /*rec*/, bool /*backward*/) {}
  // Whether a record passes the filter (text and OnFilterRecord).
  virtual bool FilterRecord(TRecId rec);
  // FilterRecord when filtering is on, else true.
  bool FilterPasses(TRecId rec) { return Accept(rec); }
  // Creates the fields from FieldDefs (called by Open when there are none).
  virtual void CreateFields();

  void CheckActive() const;
  void CheckInactive() const;
  // Raises the class library's message for a missing field.
  [[noreturn]] void FieldNotFound(rtl::StringView name) const;
  // Moves the cursor to a record (kept even when filtered out); -1 position
  // when unknown. No events.
  void SetCursor(TRecId rec);
  // Moves to a record found by a search: scroll events, Bof and Eof cleared.
  void GotoRecord(TRecId rec, int64_t pos = -1);
  TRecId CurrentRecord() const { return curRec_; }
  // The view changed (order, range, records): positions are recomputed.
  void InvalidatePositions() { curPos_ = -1; countCache_ = -1; }
  // Reads field values of a given record through the fields (used while
  // evaluating filters and searches).
  void BeginReadRecord(TRecId rec, TDataSetState& saved, TRecId& savedRec);
  void EndReadRecord(TDataSetState saved, TRecId savedRec);
  // Compares a record's field with a key value under Locate's rules.
  bool MatchesKey(TRecId rec, const TField& f, const TValue& key, bool caseInsensitive, bool partial) const;
  std::vector<TField*> ResolveFields(rtl::StringView list) const;
  std::vector<TValue>& EditBuffer() { return editBuf_; }
  void SetModified(bool v) { modified_ = v; }
  const TFilterExpression* FilterExpressionCompiled() const { return filterExpr_.get(); }

 private:
  void CheckCanModify() const;
  void CheckEditing(const TField& f) const;
  void BeginInsertAppend(bool append);
  void RunChecked(const std::function<void()>& op, const TDataSetErrorEvent& handler);
  void CheckRequiredFields();
  int64_t CurrentPosition();
  bool Accept(TRecId rec);
  // First visible position at or after / at or before pos; -1 when none.
  int64_t NextVisible(int64_t pos);
  int64_t PriorVisible(int64_t pos);
  void DestroyDefaultFields();
  void SetCurrent(TRecId rec, int64_t pos, bool backward = false);
  void PlaceFirst();  // cursor on the first visible record, no events
  rtl::String Prefix() const;  // "Name: " for messages
  void CompileFilter();

  rtl::String name_;
  intptr_t tag_ = 0;
  TFields fields_;
  TFieldDefs fieldDefs_;
  bool defaultFields_ = false;
  TDataSetState state_ = dsInactive;
  bool bof_ = true;
  bool eof_ = true;
  bool modified_ = false;
  bool readOnly_ = false;
  TRecId curRec_ = kNoRecord;
  int64_t curPos_ = -1;
  int64_t countCache_ = -1;
  TRecId editRec_ = kNoRecord;     // record being edited
  TRecId restoreRec_ = kNoRecord;  // current record before an insert
  TRecId insertBefore_ = kNoRecord;
  std::vector<TValue> editBuf_;
  TRecId readRec_ = kNoRecord;  // record read in dsFilter state
  int disableCount_ = 0;
  rtl::String filterText_;
  bool filtered_ = false;
  TFilterOptions filterOptions_;
  std::unique_ptr<TFilterExpression> filterExpr_;
};

// Text comparison of the system's sorts: letters before case, accents
// after letters, lower case before upper case, hyphens and apostrophes
// weighed last, as the French regional settings order words.
int CompareStrings(rtl::StringView a, rtl::StringView b, bool caseInsensitive);
// Values of the same field: null (or an empty text) first, then by kind.
int CompareValues(const TValue& a, const TValue& b, bool caseInsensitive);

}  // namespace db
