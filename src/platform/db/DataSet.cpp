/*
 * Drives a dataset's opening, field access, navigation, editing, searching and filtering on top of
 * storage calls such as InternalOpen, ReadRecordValue and InternalPost. The value of state_
 * decides where a field reads from: the edit buffer, the record under a filter test, or the
 * current record. Moves work on positions in a view, skip the records that Accept refuses, and
 * keep curRec_, curPos_, bof_ and eof_ in step. Edits gather in editBuf_ until Post writes them;
 * moves such as First or Next first settle a pending edit through CheckBrowseMode.
 */
#include "platform/db/DataSet.h"

#include "platform/db/FilterExpression.h"
#include "platform/rtl/Format.h"

namespace db {

TDataSet::TDataSet() { fields_.owner_ = this; }

TDataSet::~TDataSet() = default;

// ---- Fields ----

TField* TDataSet::FindField(rtl::StringView name) const {
  // The full name is tried first, so a field whose own name holds a dot is found. Failing that,
  // the part after the last dot is tried: "T.NOM" looks for "NOM". A name ending in a dot gets no
  // second try.
  TField* f = fields_.FindField(name);
  if (!f) {
    size_t dot = name.rfind(u'.');
    if (dot != rtl::StringView::npos && dot + 1 < name.size()) f = fields_.FindField(name.substr(dot + 1));
  }
  return f;
}

void TDataSet::FieldNotFound(rtl::StringView name) const {
  rtl::String msg = u"Champ '" + rtl::String(name) + u"' non trouvé";
  if (!name_.empty()) msg = name_ + u": " + msg;
  throw EDatabaseError(msg);
}

TField& TDataSet::FieldByName(rtl::StringView name) const {
  if (TField* f = FindField(name)) return *f;
  // No return is needed after this call, because FieldNotFound ends in a throw on every path.
  FieldNotFound(name);
}

TField& TDataSet::AddField(rtl::StringView name, TFieldType type, int size, bool required) {
  CheckInactive();
  if (fields_.FindField(name)) throw EDatabaseError(u"Nom de champ en double '" + rtl::String(name) + u"'");
  // Fields built from the definitions are not mixed with added ones: the first added field
  // replaces the whole default set.
  if (defaultFields_) DestroyDefaultFields();
  auto f = std::make_unique<TField>(*this, name, type, size, required);
  // Taken before the push, so it equals the field's place in the list, which is also its slot in
  // editBuf_: the third field gets 2.
  f->index_ = fields_.Count();
  fields_.list_.push_back(std::move(f));
  return *fields_.list_.back();
}

void TDataSet::DeleteFields() {
  CheckInactive();
  DestroyDefaultFields();
}

// Empties the whole list, added fields included, so callers test defaultFields_ first unless they
// want them all gone. Pointers and references from FindField or FieldByName dangle afterwards.
void TDataSet::DestroyDefaultFields() {
  fields_.list_.clear();
  fields_.lastHit_ = 0;
  defaultFields_ = false;
}

// Expects an empty list, as in Open; otherwise the index given below would not match the place in
// the list.
void TDataSet::CreateFields() {
  if (fieldDefs_.Count() == 0) {
    throw EDatabaseError(Prefix() + u"Aucun champ n'est défini pour l'ensemble de données");
  }
  for (int i = 0; i < fieldDefs_.Count(); ++i) {
    const TFieldDef& d = fieldDefs_[i];
    auto f = std::make_unique<TField>(*this, d.Name, d.DataType, d.Size, d.Required);
    if (d.Precision > 0 && f->StorageKind() == TValue::Kind::Float) f->SetPrecision(d.Precision);
    f->index_ = i;
    fields_.list_.push_back(std::move(f));
  }
  // Tells Close to destroy these fields, so that the next Open builds them again from the
  // definitions of that time.
  defaultFields_ = true;
}

// Empty parts are skipped, so "A; B;;C" gives three fields, in that order. An unknown name throws
// through FieldByName; an empty list gives an empty result, which Locate and Lookup refuse.
std::vector<TField*> TDataSet::ResolveFields(rtl::StringView list) const {
  std::vector<TField*> out;
  for (const rtl::String& part : rtl::SplitString(list, u";")) {
    rtl::String name = rtl::Trim(part);
    if (name.empty()) continue;
    out.push_back(&FieldByName(name));
  }
  return out;
}

// ---- State ----

rtl::String TDataSet::Prefix() const { return name_.empty() ? rtl::String() : name_ + u": "; }

// Refuses dsInactive alone: a dataset still in dsOpening passes here and fails CheckInactive.
void TDataSet::CheckActive() const {
  if (state_ == dsInactive) {
    throw EDatabaseError(Prefix() + u"Opération impossible sur un ensemble de données fermé");
  }
}

void TDataSet::CheckInactive() const {
  if (state_ != dsInactive) {
    throw EDatabaseError(Prefix() + u"Opération impossible sur un ensemble de données ouvert");
  }
}

void TDataSet::CheckCanModify() const {
  if (readOnly_) {
    throw EDatabaseError(Prefix() + u"Impossible de modifier un ensemble de données en lecture seule");
  }
}

void TDataSet::Open() {
  if (Active()) return;
  DoBeforeOpen();
  state_ = dsOpening;
  try {
    // Fields and definitions complete each other before InternalOpen runs: missing fields are
    // built from the definitions, and missing definitions are copied from the fields.
    if (fields_.Count() == 0) {
      CreateFields();
    } else if (fieldDefs_.Count() == 0) {
      for (int i = 0; i < fields_.Count(); ++i) {
        const TField& f = fields_[i];
        fieldDefs_.Add(f.FieldName(), f.DataType(), f.Size(), f.Required());
      }
    }
    InternalOpen();
    // Set only after InternalOpen has returned. The handler below takes dsBrowse to mean that the
    // storage is open and must be closed again, as when CompileFilter throws on a bad filter text.
    state_ = dsBrowse;
    CompileFilter();
  } catch (...) {
    if (state_ == dsBrowse) InternalClose();
    state_ = dsInactive;
    if (defaultFields_) DestroyDefaultFields();
    throw;
  }
  // One null slot per field, addressed by index_, so the size must follow the final field list.
  editBuf_.assign(static_cast<size_t>(fields_.Count()), TValue());
  modified_ = false;
  InvalidatePositions();
  // PlaceFirst raises no event and makes no check, so opening gives AfterOpen and then a single
  // AfterScroll, without BeforeScroll.
  PlaceFirst();
  DoAfterOpen();
  DoAfterScroll();
}

// Nothing here posts a pending edit: what is still in the edit buffer is dropped unless a
// BeforeClose handler saves it.
void TDataSet::Close() {
  if (!Active()) return;
  DoBeforeClose();
  // Changed before InternalClose, so that a field read while closing gives null instead of
  // reaching into storage being torn down.
  state_ = dsInactive;
  InternalClose();
  filterExpr_.reset();
  curRec_ = kNoRecord;
  curPos_ = -1;
  countCache_ = -1;
  bof_ = eof_ = true;
  modified_ = false;
  if (defaultFields_) DestroyDefaultFields();
  DoAfterClose();
}

// ---- Field data ----

void TDataSet::GetFieldData(const TField& f, TValue& out) const {
  const auto i = static_cast<size_t>(f.index_);
  // In edit and insert states the unsaved value is returned, so handlers see what was just
  // assigned.
  switch (state_) {
    case dsEdit:
    case dsInsert:
      out = editBuf_[i];
      return;
    // Lets a filter read the tested record through the ordinary fields while curRec_ stays where
    // it is.
    case dsFilter:
      if (readRec_ != kNoRecord)
        ReadRecordValue(readRec_, f.index_, out);
      else
        out.Clear();
      return;
    case dsInactive:
    case dsOpening:
      out.Clear();
      return;
    default:
      // The current record may have gone from storage since it was selected; it then reads as
      // null.
      if (curRec_ != kNoRecord && RecordExists(curRec_))
        ReadRecordValue(curRec_, f.index_, out);
      else
        out.Clear();
  }
}

void TDataSet::CheckEditing(const TField& f) const {
  if (state_ != dsEdit && state_ != dsInsert) {
    throw EDatabaseError(Prefix() + u"L'ensemble de données n'est pas en mode édition ou insertion");
  }
  if (f.ReadOnly()) throw EDatabaseError(u"Le champ '" + f.DisplayName() + u"' ne peut pas être modifié");
}

void TDataSet::SetFieldData(TField& f, const TValue& v) {
  CheckEditing(f);
  TValue& slot = editBuf_[static_cast<size_t>(f.index_)];
  if (f.OnValidate) {
    TValue old = slot;
    // The new value is put in place before OnValidate, so that the handler reads it through the
    // field. If the handler throws, the old value comes back and modified_ is left alone.
    slot = v;
    try {
      f.OnValidate(f);
    } catch (...) {
      slot = std::move(old);
      throw;
    }
  } else {
    slot = v;
  }
  // CheckBrowseMode later reads this flag to choose between posting and cancelling.
  modified_ = true;
  if (f.OnChange) f.OnChange(f);
}

// ---- Navigation ----

void TDataSet::SetCurrent(TRecId rec, int64_t pos, bool backward) {
  curRec_ = rec;
  // A position of -1 beside a real record means "not known yet"; CurrentPosition works it out when
  // asked. Without a record it is forced to -1.
  curPos_ = rec == kNoRecord ? -1 : pos;
  if (rec != kNoRecord) DoRecordActivated(rec, backward);
}

void TDataSet::SetCursor(TRecId rec) { SetCurrent(rec, -1); }

void TDataSet::GotoRecord(TRecId rec, int64_t pos) {
  DoBeforeScroll();
  SetCurrent(rec, pos);
  bof_ = eof_ = false;
  DoAfterScroll();
}

// While filtered_ is off, both the filter text and OnFilterRecord are ignored.
bool TDataSet::Accept(TRecId rec) { return !filtered_ || FilterRecord(rec); }

bool TDataSet::FilterRecord(TRecId rec) {
  if (!filterExpr_ && !OnFilterRecord) return true;
  TDataSetState saved;
  TRecId savedRec;
  BeginReadRecord(rec, saved, savedRec);
  bool ok = true;
  try {
    if (filterExpr_) ok = filterExpr_->Evaluate();
    // The handler is asked only about records the expression has let through, so ok is true when
    // it starts.
    if (ok && OnFilterRecord) OnFilterRecord(*this, ok);
  } catch (...) {
    // Without this the exception would leave the dataset in dsFilter, with fields reading the
    // tested record.
    EndReadRecord(saved, savedRec);
    throw;
  }
  EndReadRecord(saved, savedRec);
  return ok;
}

// The old state and record go to the caller's variables rather than to members, so that reads can
// nest. Each call needs its EndReadRecord, on the exception path too.
void TDataSet::BeginReadRecord(TRecId rec, TDataSetState& saved, TRecId& savedRec) {
  saved = state_;
  savedRec = readRec_;
  state_ = dsFilter;
  readRec_ = rec;
}

void TDataSet::EndReadRecord(TDataSetState saved, TRecId savedRec) {
  state_ = saved;
  readRec_ = savedRec;
}

// The search includes pos itself, so Next passes the position after the current one. Gives -1 when
// no visible record is left.
int64_t TDataSet::NextVisible(int64_t pos) {
  const int64_t n = ViewCount();
  for (int64_t p = pos < 0 ? 0 : pos; p < n; ++p)
    if (Accept(ViewRecord(p))) return p;
  return -1;
}

int64_t TDataSet::PriorVisible(int64_t pos) {
  const int64_t n = ViewCount();
  // Clamps a start beyond the end. In an empty view this makes pos -1, the loop does not run and
  // the answer is -1.
  if (pos >= n) pos = n - 1;
  for (int64_t p = pos; p >= 0; --p)
    if (Accept(ViewRecord(p))) return p;
  return -1;
}

int64_t TDataSet::CurrentPosition() {
  if (curRec_ == kNoRecord) return -1;
  // Kept for later calls; a negative answer is not, and is asked for again next time.
  if (curPos_ < 0) curPos_ = ViewPosition(curRec_);
  return curPos_;
}

// Makes no check and raises no event; callers do that where needed. With no visible record there
// is no current one, and Bof and Eof are both true.
void TDataSet::PlaceFirst() {
  int64_t p = NextVisible(0);
  SetCurrent(p >= 0 ? ViewRecord(p) : kNoRecord, p);
  bof_ = true;
  eof_ = p < 0;
}

void TDataSet::First() {
  CheckActive();
  CheckBrowseMode();
  DoBeforeScroll();
  PlaceFirst();
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckActive();
  // Settles the pending edit before the view is searched, since a post can add a record or change
  // its place.
  CheckBrowseMode();
  DoBeforeScroll();
  int64_t p = PriorVisible(ViewCount() - 1);
  SetCurrent(p >= 0 ? ViewRecord(p) : kNoRecord, p, true);
  eof_ = true;
  bof_ = p < 0;
  DoAfterScroll();
}

void TDataSet::Next() {
  CheckActive();
  CheckBrowseMode();
  if (eof_) return;
  int64_t pos = CurrentPosition();
  // A current record that left the view (filtered out, out of range) is
  // followed by the first visible one after where it would sort.
  int64_t p = pos >= 0 ? NextVisible(pos + 1) : NextVisible(0);
  // Running off the end sets Eof alone: the last record stays current and no scroll event is
  // raised. With three records and the current one at 2, NextVisible(3) gives -1.
  if (p < 0) {
    eof_ = true;
    return;
  }
  DoBeforeScroll();
  SetCurrent(ViewRecord(p), p);
  bof_ = eof_ = false;
  DoAfterScroll();
}

void TDataSet::Prior() {
  CheckActive();
  CheckBrowseMode();
  if (bof_) return;
  int64_t pos = CurrentPosition();
  // At position 0 the search starts at -1 and finds nothing, so Bof is set and the record stays
  // current. A record without a position in the view is treated the same way.
  int64_t p = pos >= 0 ? PriorVisible(pos - 1) : -1;
  if (p < 0) {
    bof_ = true;
    return;
  }
  DoBeforeScroll();
  SetCurrent(ViewRecord(p), p, true);
  bof_ = eof_ = false;
  DoAfterScroll();
}

// Counts the records really passed; the step that merely reaches Eof or Bof is left out. MoveBy(5)
// from the second of four records returns 2. A backward move returns a negative count.
int TDataSet::MoveBy(int distance) {
  int moved = 0;
  while (distance > 0 && !eof_) {
    Next();
    if (!eof_) ++moved;
    --distance;
  }
  while (distance < 0 && !bof_) {
    Prior();
    if (!bof_) --moved;
    ++distance;
  }
  return moved;
}

bool TDataSet::IsEmpty() {
  if (!Active()) return true;
  // The record being inserted counts, even if nothing is stored yet.
  if (state_ == dsInsert) return false;
  return NextVisible(0) < 0;
}

int TDataSet::RecordCount() {
  if (!Active()) return 0;
  if (!filtered_ || (!filterExpr_ && !OnFilterRecord)) return static_cast<int>(ViewCount());
  // Filtered records are counted once and the result reused while countCache_ is not negative, so
  // an OnFilterRecord whose answer changes is not asked again in the meantime.
  if (countCache_ < 0) {
    int64_t n = ViewCount(), c = 0;
    for (int64_t p = 0; p < n; ++p)
      if (Accept(ViewRecord(p))) ++c;
    countCache_ = c;
  }
  return static_cast<int>(countCache_);
}

// Numbers visible records from 1. If positions 1 and 3 are filtered out, the record at position 4
// has number 3. With a filter on, each call walks from the start of the view.
int TDataSet::RecNo() {
  if (!Active() || state_ == dsInsert) return -1;
  int64_t p = CurrentPosition();
  if (p < 0) return -1;
  if (!filtered_) return static_cast<int>(p + 1);
  int c = 0;
  for (int64_t q = 0; q <= p; ++q)
    if (Accept(ViewRecord(q))) ++c;
  return c;
}

// The reverse of RecNo. A number below 1 or beyond the visible records moves nothing, though a
// pending edit has been settled by then.
void TDataSet::SetRecNo(int recNo) {
  CheckActive();
  CheckBrowseMode();
  int64_t n = ViewCount();
  int c = 0;
  for (int64_t p = 0; p < n; ++p) {
    if (!Accept(ViewRecord(p))) continue;
    if (++c == recNo) {
      DoBeforeScroll();
      SetCurrent(ViewRecord(p), p);
      bof_ = eof_ = false;
      DoAfterScroll();
      return;
    }
  }
}

// The bookmark is the record's identifier, not its position, so it still leads to the same record
// after a sort or filter change shifts positions.
TBookmark TDataSet::GetBookmark() const {
  if (!Active() || curRec_ == kNoRecord) return kNoBookmark;
  return static_cast<TBookmark>(curRec_);
}

bool TDataSet::BookmarkValid(TBookmark b) {
  return Active() && b >= 0 && b < static_cast<TBookmark>(kNoRecord) && RecordExists(static_cast<TRecId>(b));
}

void TDataSet::GotoBookmark(TBookmark b) {
  CheckActive();
  CheckBrowseMode();
  // Tested after CheckBrowseMode, which may have changed the records. Existence is enough: a
  // record hidden by the filter can still be reached.
  if (!BookmarkValid(b)) throw EDatabaseError(u"Enregistrement non trouvé");
  DoBeforeScroll();
  SetCursor(static_cast<TRecId>(b));
  bof_ = eof_ = false;
  DoAfterScroll();
}

void TDataSet::Resync() {
  CheckActive();
  InvalidatePositions();
  // Stale positions were dropped just above, so the view is asked afresh. A record still in it
  // stays current, with Bof and Eof unchanged; otherwise the first visible one is taken.
  if (curRec_ != kNoRecord && RecordExists(curRec_) && ViewPosition(curRec_) >= 0) {
    SetCurrent(curRec_, -1);
    return;
  }
  PlaceFirst();
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  DoBeforeRefresh();
  InternalRefresh();
  Resync();
  DoAfterRefresh();
}

// ---- Editing ----

void TDataSet::RunChecked(const std::function<void()>& op, const TDataSetErrorEvent& handler) {
  // Repeats op until it succeeds or the handler chooses daFail or daAbort, so op must be fit to
  // run again from its start. Exceptions other than EDatabaseError pass straight through.
  for (;;) {
    try {
      op();
      return;
    } catch (const EDatabaseError& e) {
      if (!handler) throw;
      // A handler that leaves the action alone lets the original error through.
      TDataAction action = daFail;
      handler(*this, e, action);
      if (action == daFail) throw;
      if (action == daAbort) throw rtl::EAbort(u"Opération abandonnée");
    }
  }
}

void TDataSet::BeginInsertAppend(bool append) {
  CheckActive();
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeInsert();
  DoBeforeScroll();
  // Cancel returns to this record. insertBefore_ tells InternalPost where an insertion was asked
  // for, with kNoRecord standing for an append.
  restoreRec_ = curRec_;
  insertBefore_ = append ? kNoRecord : curRec_;
  for (TValue& v : editBuf_) v.Clear();
  editRec_ = kNoRecord;
  // Must come before DoOnNewRecord, since CheckEditing would refuse the default values a handler
  // assigns there.
  state_ = dsInsert;
  try {
    DoOnNewRecord();
  } catch (...) {
    state_ = dsBrowse;
    SetCurrent(restoreRec_, -1);
    throw;
  }
  // Cleared after OnNewRecord, so default values alone do not count as a change: moving away then
  // cancels the new record instead of posting it.
  modified_ = false;
  bof_ = eof_ = false;
  DoAfterInsert();
  DoAfterScroll();
}

void TDataSet::Append() { BeginInsertAppend(true); }

void TDataSet::Insert() { BeginInsertAppend(false); }

void TDataSet::Edit() {
  CheckActive();
  if (state_ == dsEdit || state_ == dsInsert) return;
  if (curRec_ == kNoRecord || !RecordExists(curRec_)) {
    // With no current record to edit, as in an empty dataset, editing starts a new one.
    Insert();
    return;
  }
  CheckCanModify();
  DoBeforeEdit();
  RunChecked(
      [&] {
        for (int i = 0; i < fields_.Count(); ++i) ReadRecordValue(curRec_, i, editBuf_[static_cast<size_t>(i)]);
      },
      OnEditError);
  editRec_ = curRec_;
  // Changed only when the whole record is in the buffer, so a failed read leaves the dataset
  // browsing.
  state_ = dsEdit;
  modified_ = false;
  DoAfterEdit();
}

void TDataSet::CheckRequiredFields() {
  for (int i = 0; i < fields_.Count(); ++i) {
    const TField& f = fields_[i];
    // A read-only field is exempt because CheckEditing would refuse to fill it.
    if (!f.Required() || f.ReadOnly() || f.FieldKind() != fkData || f.DataType() == ftAutoInc) continue;
    const TValue& v = editBuf_[static_cast<size_t>(i)];
    // An empty text counts as missing, as a null would.
    if (v.IsNull() || (v.IsText() && v.RawText().empty()))
      throw EDatabaseError(u"Le champ '" + f.DisplayName() + u"' doit avoir une valeur");
  }
}

void TDataSet::Post() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) return;
  // Raised before the required fields are checked, so a handler can still fill them in.
  DoBeforePost();
  RunChecked(
      [&] {
        CheckRequiredFields();
        // An edit passes the record to overwrite, an insertion kNoRecord; the answer becomes the
        // current record. On an error the state is unchanged, so the buffer can be corrected and
        // posted again.
        TRecId r = InternalPost(state_ == dsEdit ? editRec_ : kNoRecord, editBuf_, insertBefore_);
        curRec_ = r;
      },
      OnPostError);
  state_ = dsBrowse;
  modified_ = false;
  // The new values may have moved the record in the view, so its old position cannot be kept.
  InvalidatePositions();
  SetCurrent(curRec_, -1);
  bof_ = eof_ = false;
  DoAfterPost();
}

void TDataSet::Cancel() {
  if (state_ != dsEdit && state_ != dsInsert) return;
  DoBeforeCancel();
  bool wasInsert = state_ == dsInsert;
  state_ = dsBrowse;
  modified_ = false;
  if (wasInsert) {
    // An edit needs no such step, as curRec_ did not move and storage was not written. After an
    // insertion the earlier record may be gone, and then the first visible one is taken.
    SetCurrent(restoreRec_ != kNoRecord && RecordExists(restoreRec_) ? restoreRec_ : kNoRecord, -1);
    if (curRec_ == kNoRecord) {
      PlaceFirst();
    }
  }
  DoAfterCancel();
}

void TDataSet::Delete() {
  CheckActive();
  // The new record is not stored yet, so deleting it means cancelling the insertion.
  if (state_ == dsInsert) {
    Cancel();
    return;
  }
  if (curRec_ == kNoRecord || !RecordExists(curRec_)) {
    throw EDatabaseError(Prefix() + u"Opération impossible sur un ensemble de données vide");
  }
  CheckCanModify();
  DoBeforeDelete();
  DoBeforeScroll();
  // Must be read before the deletion, when the record still has a place. With four records,
  // deleting position 1 leaves the old third one at 1; deleting position 3 finds nothing from 3 on
  // and falls back to 2.
  int64_t pos = CurrentPosition();
  TRecId victim = curRec_;
  RunChecked([&] { InternalDelete(victim); }, OnDeleteError);
  state_ = dsBrowse;
  modified_ = false;
  InvalidatePositions();
  // The record that took the deleted one's place becomes current; after
  // the last record, the new last one, with Eof set.
  int64_t p = NextVisible(pos >= 0 ? pos : 0);
  if (p >= 0) {
    SetCurrent(ViewRecord(p), p);
    bof_ = eof_ = false;
  } else {
    p = pos > 0 ? PriorVisible(pos - 1) : -1;
    SetCurrent(p >= 0 ? ViewRecord(p) : kNoRecord, p, true);
    eof_ = true;
    bof_ = p < 0;
  }
  DoAfterDelete();
  DoAfterScroll();
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  if (state_ == dsEdit || state_ == dsInsert) {
    // An untouched edit is cancelled, so moving through records writes nothing. If Post throws,
    // the calling operation stops there and the edit stays open.
    if (modified_)
      Post();
    else
      Cancel();
  }
}

void TDataSet::AppendRecord(const std::vector<TValue>& values) {
  Append();
  try {
    // Values beyond the last field are ignored; fields beyond the last value keep what OnNewRecord
    // gave them, or null.
    const size_t n = std::min(values.size(), static_cast<size_t>(fields_.Count()));
    for (size_t i = 0; i < n; ++i) fields_[static_cast<int>(i)].SetValue(values[i]);
    Post();
  } catch (...) {
    Cancel();
    throw;
  }
}

// ---- Searches ----

bool TDataSet::MatchesKey(TRecId rec, const TField& f, const TValue& key, bool caseInsensitive, bool partial) const {
  TValue v;
  ReadRecordValue(rec, f.index_, v);
  // An empty key goes on to CompareValues instead, where empty texts and nulls match each other.
  if (v.IsText() && key.IsText() && !key.RawText().empty()) {
    rtl::StringView a(v.RawText()), k(key.RawText());
    // Compares just the start of the value: "dup" finds "Dupont" when case is ignored. A value
    // shorter than the key cannot match.
    if (partial) return a.size() >= k.size() && CompareStrings(a.substr(0, k.size()), k, caseInsensitive) == 0;
    return CompareStrings(a, k, caseInsensitive) == 0;
  }
  return CompareValues(v, key, caseInsensitive) == 0;
}

namespace {
// Key values converted once to their fields' types; false when one cannot
// be, so that no record can match.
bool PrepareKeys(const std::vector<TField*>& fields, const std::vector<TValue>& in, std::vector<TValue>& out) {
  out.resize(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    // A null key stays null and finds records whose field is null or empty.
    if (in[i].IsNull()) {
      out[i].Clear();
      continue;
    }
    // Through the field's own conversion: a text key is cut to the field's
    // size as the stored values were.
    try {
      fields[i]->Coerce(in[i], out[i]);
    } catch (const rtl::Exception&) {
      return false;
    }
  }
  return true;
}
}  // namespace

bool TDataSet::Locate(rtl::StringView keyFields, const std::vector<TValue>& keyValues, TLocateOptions options) {
  CheckActive();
  CheckBrowseMode();
  std::vector<TField*> fields = ResolveFields(keyFields);
  if (fields.empty() || keyValues.size() != fields.size())
    throw EDatabaseError(u"Le nombre de valeurs ne correspond pas au nombre de champs de la recherche");
  std::vector<TValue> keys;
  if (!PrepareKeys(fields, keyValues, keys)) return false;
  const bool ci = options.Contains(loCaseInsensitive), partial = options.Contains(loPartialKey);
  const int64_t n = ViewCount();
  for (int64_t p = 0; p < n; ++p) {
    TRecId rec = ViewRecord(p);
    bool all = true;
    for (size_t i = 0; i < fields.size() && all; ++i)
      all = MatchesKey(rec, *fields[i], keys[i], ci, partial && fields[i]->StorageKind() == TValue::Kind::Text);
    // The filter comes after the keys, so OnFilterRecord runs only for records that match them.
    if (!all || !Accept(rec)) continue;
    DoBeforeScroll();
    SetCurrent(rec, p);
    bof_ = eof_ = false;
    DoAfterScroll();
    return true;
  }
  // The current record is unchanged and no scroll event was raised.
  return false;
}

bool TDataSet::LocateVariant(rtl::StringView keyFields, const rtl::Variant& keyValues, TLocateOptions options) {
  return Locate(keyFields, ToValues(keyValues), options);
}

// Leaves the cursor and a pending edit alone, and reads stored values, not the edit buffer.
// Matching is exact and case-sensitive, and the filter applies. Null is returned both when nothing
// matches and when the field found is null.
TValue TDataSet::Lookup(rtl::StringView keyFields, const std::vector<TValue>& keyValues, rtl::StringView resultField) {
  CheckActive();
  std::vector<TField*> fields = ResolveFields(keyFields);
  TField& result = FieldByName(resultField);
  if (fields.empty() || keyValues.size() != fields.size())
    throw EDatabaseError(u"Le nombre de valeurs ne correspond pas au nombre de champs de la recherche");
  std::vector<TValue> keys;
  if (!PrepareKeys(fields, keyValues, keys)) return TValue();
  const int64_t n = ViewCount();
  for (int64_t p = 0; p < n; ++p) {
    TRecId rec = ViewRecord(p);
    bool all = true;
    for (size_t i = 0; i < fields.size() && all; ++i) all = MatchesKey(rec, *fields[i], keys[i], false, false);
    if (!all || !Accept(rec)) continue;
    TValue v;
    ReadRecordValue(rec, result.index_, v);
    return v;
  }
  return TValue();
}

// ---- Filtering ----

void TDataSet::CompileFilter() {
  // On a closed dataset the text is merely kept, and Open compiles it. A blank text leaves no
  // expression, which lets the records through to OnFilterRecord.
  filterExpr_.reset();
  if (Active() && !rtl::Trim(filterText_).empty())
    filterExpr_ = std::make_unique<TFilterExpression>(*this, filterText_, filterOptions_);
}

void TDataSet::SetFilter(rtl::StringView text) {
  if (Active()) CheckBrowseMode();
  rtl::String old = std::move(filterText_);
  filterText_.assign(text.data(), text.size());
  try {
    CompileFilter();
  } catch (...) {
    filterText_ = std::move(old);
    // The failed attempt had already dropped the former expression, so it is built again from the
    // restored text.
    CompileFilter();
    throw;
  }
  InvalidatePositions();
  if (Active() && filtered_) First();
}

void TDataSet::SetFiltered(bool v) {
  if (v == filtered_) return;
  // A pending edit is settled before the set of visible records changes.
  if (Active()) CheckBrowseMode();
  filtered_ = v;
  InvalidatePositions();
  if (Active()) First();
}

void TDataSet::SetFilterOptions(TFilterOptions o) {
  if (o == filterOptions_) return;
  if (Active()) CheckBrowseMode();
  filterOptions_ = o;
  // The options are handed over when the expression is built, so a change needs a new one.
  CompileFilter();
  InvalidatePositions();
  if (Active() && filtered_) First();
}

// ---- Events ----

void TDataSet::DoBeforeOpen() { if (BeforeOpen) BeforeOpen(*this); }
// These raisers do nothing without a handler and let exceptions through, so a Before handler can
// stop an operation by throwing.
void TDataSet::DoAfterOpen() { if (AfterOpen) AfterOpen(*this); }
void TDataSet::DoBeforeClose() { if (BeforeClose) BeforeClose(*this); }
void TDataSet::DoAfterClose() { if (AfterClose) AfterClose(*this); }
void TDataSet::DoBeforeInsert() { if (BeforeInsert) BeforeInsert(*this); }
void TDataSet::DoAfterInsert() { if (AfterInsert) AfterInsert(*this); }
void TDataSet::DoBeforeEdit() { if (BeforeEdit) BeforeEdit(*this); }
void TDataSet::DoAfterEdit() { if (AfterEdit) AfterEdit(*this); }
void TDataSet::DoBeforePost() { if (BeforePost) BeforePost(*this); }
void TDataSet::DoAfterPost() { if (AfterPost) AfterPost(*this); }
void TDataSet::DoBeforeCancel() { if (BeforeCancel) BeforeCancel(*this); }
void TDataSet::DoAfterCancel() { if (AfterCancel) AfterCancel(*this); }
void TDataSet::DoBeforeDelete() { if (BeforeDelete) BeforeDelete(*this); }
void TDataSet::DoAfterDelete() { if (AfterDelete) AfterDelete(*this); }
void TDataSet::DoBeforeScroll() { if (BeforeScroll) BeforeScroll(*this); }
void TDataSet::DoAfterScroll() { if (AfterScroll) AfterScroll(*this); }
// Runs in dsInsert on a cleared buffer, between BeforeScroll and AfterInsert; if it throws,
// BeginInsertAppend gives up the new record.
void TDataSet::DoOnNewRecord() { if (OnNewRecord) OnNewRecord(*this); }
void TDataSet::DoBeforeRefresh() { if (BeforeRefresh) BeforeRefresh(*this); }
void TDataSet::DoAfterRefresh() { if (AfterRefresh) AfterRefresh(*this); }

}  // namespace db
