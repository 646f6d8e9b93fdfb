/*
 * Keeps the rows of a result in memory as typed values and, for tables, turns edits into SQL.
 * Opening runs in order: DoBeforeOpen may fetch a result, DefinirResultat derives the field
 * definitions from it, and InternalOpen converts the raw rows into lignes_. A record id is an
 * index into lignes_ and stays valid because deletion only marks supprime_; vue_ lists the live
 * ids in display order. Posting and deleting call the Ecrire hooks before touching memory, so a
 * hook that throws leaves the rows as they were. TTableLignes fills those hooks with generated
 * INSERT, UPDATE and DELETE orders.
 */
#include "platform/db/DataSetLignes.h"

#include <cstdio>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

namespace db {
namespace {

// "YYYY-MM-DD[ HH:MM:SS]" or "HH:MM:SS"; the zero date of MySQL is 0.
bool DateIso(const rtl::String& s, rtl::TDateTime& out) {
  std::string u = rtl::ToUtf8(s);
  int y = 0, m = 0, d = 0, h = 0, mi = 0, se = 0;
  // The count of fields read tells the form: "2024-03-05" gives 3 and "2024-03-05 14:30" gives 5,
  // while "14:30:00" stops at 1 because a colon stands where a dash is expected.
  int n = std::sscanf(u.c_str(), "%d-%d-%d %d:%d:%d", &y, &m, &d, &h, &mi, &se);
  if (n >= 3) {
    out = 0;
    // An all-zero date stays at 0 without being encoded, since year, month and day 0 are no
    // calendar date.
    if (y != 0 || m != 0 || d != 0) {
      if (!rtl::TryEncodeDate(y, m, d, out)) return false;
    }
    // In a negative TDateTime the fraction still counts forward from midnight, so the time is
    // subtracted: day -1 at 06:00 is -1.25, not -0.75.
    if (n >= 5) out += (out < 0 ? -1 : 1) * rtl::EncodeTime(h, mi, se, 0);
    return true;
  }
  // A time alone needs at least hours and minutes. Hours from 24 up are refused, as they are a
  // duration and not a time of day.
  if (std::sscanf(u.c_str(), "%d:%d:%d", &h, &mi, &se) >= 2 && h < 24) {
    out = rtl::EncodeTime(h, mi, se, 0);
    return true;
  }
  return false;
}

double EnReel(const ValeurBrute& v) {
  if (auto i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  if (auto d = std::get_if<double>(&v)) return *d;
  if (auto s = std::get_if<rtl::String>(&v)) {
    std::string u = rtl::ToUtf8(*s);
    // strtod reads as far as the text is numeric: "12abc" gives 12, and text with no leading
    // number gives 0.
    return std::strtod(u.c_str(), nullptr);
  }
  return 0;
}

int64_t EnEntier(const ValeurBrute& v) {
  if (auto i = std::get_if<int64_t>(&v)) return *i;
  if (auto d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
  if (auto s = std::get_if<rtl::String>(&v)) {
    int64_t r = 0;
    // Whole numbers are parsed directly because a double is exact only up to 2^53. Other text goes
    // through EnReel and loses its fraction: "12.7" gives 12.
    if (rtl::TryStrToInt64(rtl::Trim(*s), r)) return r;
    return static_cast<int64_t>(EnReel(v));
  }
  return 0;
}

}  // namespace

TFieldType TypeChampDe(GenreColonne g) {
  switch (g) {
    case GenreColonne::Entier: return ftInteger;
    case GenreColonne::GrandEntier: return ftLargeint;
    case GenreColonne::Reel: return ftFloat;
    case GenreColonne::Monnaie: return ftCurrency;
    case GenreColonne::Texte: return ftWideString;
    case GenreColonne::Memo: return ftWideMemo;
    case GenreColonne::Booleen: return ftBoolean;
    case GenreColonne::DateHeure: return ftDateTime;
    case GenreColonne::Binaire: return ftBlob;
  }
  // Reached only by a value outside the enumeration, which is then treated as text.
  return ftWideString;
}

TValue ValeurChamp(const ValeurBrute& v, TFieldType t) {
  if (std::holds_alternative<std::monostate>(v)) return TValue();
  TValue r;
  // The field's storage kind decides the conversion, not the column's, so a persistent field may
  // have another type than the column it reads.
  switch (TField::StorageKindOf(t)) {
    case TValue::Kind::Boolean:
      // Text is true for "true" or "vrai" in any case, or for a non-zero number: "1" is true, "0"
      // and "abc" are false.
      if (auto s = std::get_if<rtl::String>(&v))
        r.SetBoolean(rtl::SameText(*s, u"true") || rtl::SameText(*s, u"vrai") || EnEntier(v) != 0);
      else
        r.SetBoolean(EnReel(v) != 0);
      break;
    case TValue::Kind::Integer: r.SetInteger(static_cast<int32_t>(EnEntier(v))); break;
    case TValue::Kind::LargeInt: r.SetLargeInt(EnEntier(v)); break;
    case TValue::Kind::Float: r.SetFloat(EnReel(v)); break;
    // StorageKindOf gives this kind to ftBCD; an ftCurrency field is stored as Float and takes the
    // case above.
    case TValue::Kind::Currency: r.SetCurrency(rtl::Currency::FromDouble(EnReel(v))); break;
    case TValue::Kind::DateTime: {
      rtl::TDateTime dt = 0;
      if (auto s = std::get_if<rtl::String>(&v)) {
        // Date text that cannot be read becomes null instead of stopping the opening.
        if (!DateIso(*s, dt)) return TValue();
      } else {
        dt = EnReel(v);
      }
      r.SetDateTime(dt);
      break;
    }
    // A number has no byte form here, so r stays null.
    case TValue::Kind::Bytes:
      if (auto b = std::get_if<std::string>(&v)) r.SetBytes(*b);
      else if (auto s = std::get_if<rtl::String>(&v)) r.SetBytes(rtl::ToUtf8(*s));
      break;
    default:
      if (auto s = std::get_if<rtl::String>(&v)) r.SetText(*s);
      else if (auto i = std::get_if<int64_t>(&v)) r.SetText(rtl::IntToStr(*i));
      else if (auto d = std::get_if<double>(&v)) r.SetText(rtl::FloatToStr(*d));
      else if (auto b = std::get_if<std::string>(&v)) r.SetText(rtl::FromUtf8(*b));
      break;
  }
  return r;
}

TDataSetLignes::TDataSetLignes() = default;
TDataSetLignes::~TDataSetLignes() = default;

void TDataSetLignes::DefinirResultat(Resultat r) {
  // Checked before anything is replaced, so a refusal keeps the former result and definitions.
  CheckInactive();
  resultat_ = std::move(r);
  FieldDefs().Clear();
  for (const auto& c : resultat_.Colonnes) {
    TFieldType t = TypeChampDe(c.Genre);
    // Only wide strings carry a size, and at least 1: 50 stays 50, 0 becomes 1. Add throws when
    // two columns have the same name, ignoring case.
    FieldDefs().Add(c.Nom, t, t == ftWideString ? (c.Taille > 0 ? c.Taille : 1) : 0);
  }
}

void TDataSetLignes::DoBeforeOpen() {
  TDataSet::DoBeforeOpen();
  Resultat r;
  // When LireResultat returns false, the result given earlier through DefinirResultat is the one
  // opened.
  if (LireResultat(r)) DefinirResultat(std::move(r));
}

void TDataSetLignes::InternalOpen() {
  const int nbChamps = FieldCount();
  // Maps each field index to its column, found once here rather than for every row. A field
  // without a matching column keeps -1 and reads as null.
  std::vector<int> colonne(static_cast<size_t>(nbChamps), -1);
  for (int f = 0; f < nbChamps; ++f) {
    const rtl::String& nom = Fields()[f].FieldName();
    for (size_t c = 0; c < resultat_.Colonnes.size(); ++c)
      if (rtl::SameText(resultat_.Colonnes[c].Nom, nom)) {
        colonne[static_cast<size_t>(f)] = static_cast<int>(c);
        break;
      }
  }
  lignes_.clear();
  lignes_.reserve(resultat_.Lignes.size());
  for (const auto& brute : resultat_.Lignes) {
    std::vector<TValue> ligne(static_cast<size_t>(nbChamps));
    for (int f = 0; f < nbChamps; ++f)
      if (int c = colonne[static_cast<size_t>(f)]; c >= 0)
        ligne[static_cast<size_t>(f)] = ValeurChamp(brute[static_cast<size_t>(c)], Fields()[f].DataType());
    lignes_.push_back(std::move(ligne));
  }
  // The raw rows are released once converted, so a second opening without a new result has columns
  // but no rows.
  resultat_.Lignes.clear();
  supprime_.assign(lignes_.size(), false);
  vue_.resize(lignes_.size());
  for (size_t i = 0; i < vue_.size(); ++i) vue_[i] = static_cast<TRecId>(i);
  InvalidatePositions();
}

void TDataSetLignes::InternalClose() {
  lignes_.clear();
  supprime_.clear();
  vue_.clear();
}

int64_t TDataSetLignes::ViewCount() { return static_cast<int64_t>(vue_.size()); }

TRecId TDataSetLignes::ViewRecord(int64_t pos) {
  return pos >= 0 && pos < static_cast<int64_t>(vue_.size()) ? vue_[static_cast<size_t>(pos)] : kNoRecord;
}

int64_t TDataSetLignes::ViewPosition(TRecId rec) {
  // Rows are appended far more than inserted: the record often sits at its own number.
  if (rec < vue_.size() && vue_[rec] == rec) return rec;
  // Once a row has been deleted or inserted, ids and positions part: with record 2 of 0..4 gone,
  // record 3 sits at position 2 and is found by this scan.
  for (size_t i = 0; i < vue_.size(); ++i)
    if (vue_[i] == rec) return static_cast<int64_t>(i);
  return -1;
}

bool TDataSetLignes::RecordExists(TRecId rec) const { return rec < lignes_.size() && !supprime_[rec]; }

void TDataSetLignes::ReadRecordValue(TRecId rec, int fieldIndex, TValue& out) const {
  if (!RecordExists(rec) || fieldIndex < 0 || static_cast<size_t>(fieldIndex) >= lignes_[rec].size()) {
    out.Clear();
    return;
  }
  out = lignes_[rec][static_cast<size_t>(fieldIndex)];
}

std::vector<TValue> TDataSetLignes::ValeursEnregistrement(TRecId rec) const {
  return RecordExists(rec) ? lignes_[rec] : std::vector<TValue>();
}

TRecId TDataSetLignes::InternalPost(TRecId rec, std::vector<TValue>& buffer, TRecId before) {
  if (rec == kNoRecord) {
    // Runs before the copy into lignes_ because the hook may change the buffer, for example by
    // filling in a generated key.
    EcrireInsertion(buffer);
    TRecId nouveau = static_cast<TRecId>(lignes_.size());
    lignes_.push_back(buffer);
    supprime_.push_back(false);
    // With no record to insert before, or one that has left the view, the new row goes to the end.
    int64_t p = before == kNoRecord ? -1 : ViewPosition(before);
    if (p < 0) vue_.push_back(nouveau);
    else vue_.insert(vue_.begin() + p, nouveau);
    InvalidatePositions();
    return nouveau;
  }
  // The hook needs the old values to find the row in the database, so it comes before they are
  // overwritten.
  EcrireModification(lignes_[rec], buffer);
  lignes_[rec] = buffer;
  return rec;
}

void TDataSetLignes::InternalDelete(TRecId rec) {
  if (!RecordExists(rec)) return;
  EcrireSuppression(lignes_[rec]);
  supprime_[rec] = true;
  int64_t p = ViewPosition(rec);
  if (p >= 0) vue_.erase(vue_.begin() + p);
  InvalidatePositions();
}

}  // namespace db

namespace db {

// Returns false for text, booleans and dates, which the dialect has to write itself.
bool TTableLignes::LitteralCommun(const TValue& v, rtl::String& out) {
  using K = TValue::Kind;
  switch (v.kind()) {
    case K::Null: out = u"NULL"; return true;
    case K::Integer:
    case K::LargeInt: out = rtl::IntToStr(v.ToInt64()); return true;
    case K::Float:
    case K::Currency: {
      char b[40];
      // Seventeen significant digits are enough to read a double back unchanged: 0.1 is written
      // 0.10000000000000001.
      std::snprintf(b, sizeof b, "%.17g", v.ToDouble());
      out = rtl::FromUtf8(b);
      return true;
    }
    case K::Bytes:
      out = u"X'";
      for (unsigned char c : v.RawBytes()) out += rtl::IntToHex(c, 2);
      out += u"'";
      return true;
    default: return false;
  }
}

rtl::String TTableLignes::Condition(const std::vector<TValue>& avant) const {
  rtl::String w;
  for (int f = 0; f < FieldCount(); ++f) {
    const TField& champ = Fields()[f];
    // Without a primary key each field that is not a blob takes part in the comparison.
    bool cle = ClePrimaire.empty() && !champ.IsBlob();
    for (const auto& c : ClePrimaire) cle = cle || rtl::SameText(c, champ.FieldName());
    if (!cle) continue;
    if (!w.empty()) w += u" AND ";
    const TValue& v = avant[static_cast<size_t>(f)];
    // In SQL "= NULL" is never true, so a null old value needs IS NULL.
    w += NomSQL(champ.FieldName()) + (v.IsNull() ? rtl::String(u" IS NULL") : u" = " + LitteralSQL(v));
  }
  return w;
}

void TTableLignes::EcrireInsertion(std::vector<TValue>& apres) {
  rtl::String noms, valeurs;
  for (int f = 0; f < FieldCount(); ++f) {
    const TValue& v = apres[static_cast<size_t>(f)];
    if (v.IsNull()) continue;  // the column's default applies
    if (!noms.empty()) noms += u", ", valeurs += u", ";
    noms += NomSQL(Fields()[f].FieldName());
    valeurs += LitteralSQL(v);
  }
  // With no value to list, the order asks for a row made of defaults.
  rtl::String sql = noms.empty() ? u"INSERT INTO " + NomSQL(tableName_) + u" DEFAULT VALUES"
                                 : u"INSERT INTO " + NomSQL(tableName_) + u" (" + noms + u") VALUES (" + valeurs + u")";
  ExecuterOrdre(sql);
  // A null auto-increment key takes the value the database gave it.
  if (ClePrimaire.size() == 1) {
    TField* cle = FindField(ClePrimaire[0]);
    if (cle && apres[static_cast<size_t>(cle->Index())].IsNull()) {
      int64_t id = DernierIdInsere();
      if (id > 0) {
        // InternalPost stores this same vector next, so the row in memory gets the new key without
        // being read again.
        apres[static_cast<size_t>(cle->Index())] = ValeurChamp(ValeurBrute(id), cle->DataType());
      }
    }
  }
}

void TTableLignes::EcrireModification(const std::vector<TValue>& avant, const std::vector<TValue>& apres) {
  rtl::String set;
  for (int f = 0; f < FieldCount(); ++f) {
    const TValue& v = apres[static_cast<size_t>(f)];
    // Only changed columns are sent; if none changed, no order is executed.
    if (v == avant[static_cast<size_t>(f)]) continue;
    if (!set.empty()) set += u", ";
    set += NomSQL(Fields()[f].FieldName()) + u" = " + (v.IsNull() ? rtl::String(u"NULL") : LitteralSQL(v));
  }
  if (set.empty()) return;
  // The condition uses the old values, so a row whose key was edited from 7 to 8 is still found
  // under 7.
  ExecuterOrdre(u"UPDATE " + NomSQL(tableName_) + u" SET " + set + u" WHERE " + Condition(avant));
}

void TTableLignes::EcrireSuppression(const std::vector<TValue>& avant) {
  ExecuterOrdre(u"DELETE FROM " + NomSQL(tableName_) + u" WHERE " + Condition(avant));
}

}  // namespace db
