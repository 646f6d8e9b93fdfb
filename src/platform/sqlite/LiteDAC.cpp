/*
 * Runs SQL through libsqlite3 and copies the results into an in-memory table. Named parameters
 * collect in a map under upper-case keys; a run prepares the text, binds that map, steps the
 * statement and finalizes it. ExecSQL throws rows away and works through several statements, while
 * Ouvrir first reads the rows into memory, then derives the fields from the columns and values,
 * and only then fills the table through AffecterValeur. Both open the connection on demand, and an
 * SQLite error code is raised as an ELiteError.
 */
#include "platform/sqlite/LiteDAC.h"

#include <cmath>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

namespace litedac {

namespace {

// With a connection the text is its latest error message, so call this before an unrelated SQLite
// call on db replaces it; without one it is the generic text for rc.
[[noreturn]] void Echec(sqlite3* db, int rc) {
  throw ELiteError(rtl::FromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)), rc);
}

// Walks the statement's own parameters, numbered from 1, rather than the map: entries the SQL does
// not mention are ignored, and a parameter missing from the map is bound to NULL. The keys must
// already be upper-case, as SetParam makes them; ":id" is looked up as "ID".
void Lier(sqlite3* db, sqlite3_stmt* st, const std::map<rtl::String, rtl::Variant>& params) {
  const int n = sqlite3_bind_parameter_count(st);
  for (int i = 1; i <= n; ++i) {
    const char* nom = sqlite3_bind_parameter_name(st, i);
    if (!nom) continue;
    const rtl::String cle = rtl::UpperCase(rtl::FromUtf8(nom + 1));
    auto it = params.find(cle);
    int rc = SQLITE_OK;
    if (it == params.end() || it->second.IsNull() || it->second.IsEmpty()) {
      rc = sqlite3_bind_null(st, i);
    } else {
      const rtl::Variant& v = it->second;
      switch (v.VarType()) {
        case rtl::varBoolean:
          rc = sqlite3_bind_int(st, i, v.RawBoolean() ? 1 : 0);
          break;
        case rtl::varSingle:
        case rtl::varDouble:
          rc = sqlite3_bind_double(st, i, v.RawDouble());
          break;
        default:
          if (v.IsNumeric()) {
            rc = sqlite3_bind_int64(st, i, v.AsInt64());
          } else {
            const std::string t = rtl::ToUtf8(v.AsString());
            // SQLITE_TRANSIENT makes SQLite take its own copy, since t is gone at the end of this
            // block, before the statement is stepped.
            rc = sqlite3_bind_text(st, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
          }
      }
    }
    if (rc != SQLITE_OK) Echec(db, rc);
  }
}

db::TValue LireColonne(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return db::TValue(static_cast<long long>(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return db::TValue(sqlite3_column_double(st, i));
    case SQLITE_TEXT:
      return db::TValue(rtl::FromUtf8(std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                                       static_cast<size_t>(sqlite3_column_bytes(st, i)))));
    case SQLITE_BLOB: {
      const char* b = static_cast<const char*>(sqlite3_column_blob(st, i));
      // A zero-length blob comes back as a null pointer, which std::string must not be given.
      return db::TValue::FromBytes(std::string(b ? b : "", static_cast<size_t>(sqlite3_column_bytes(st, i))));
    }
    default: return db::TValue();
  }
}

// The field type of a column from its declared type (SQLite's affinity
// rules, in the words the engine writes), else from its first value.
db::TFieldType TypeColonne(const char* decl, const db::TValue& premiere, int& taille) {
  taille = 0;
  const rtl::String d = rtl::UpperCase(rtl::FromUtf8(decl ? decl : ""));
  auto contient = [&](const char16_t* m) { return d.find(m) != rtl::String::npos; };
  if (!d.empty()) {
    if (contient(u"CHAR")) {
      const size_t p = d.find(u'(');
      int32_t n = 255;
      // "VARCHAR(50)" gives 50. With no closing bracket the length wraps to a huge number and
      // substr stops at the end of the text.
      if (p != rtl::String::npos) rtl::TryStrToInt(rtl::Trim(d.substr(p + 1, d.find(u')') - p - 1)), n);
      if (n <= 0) n = 255;
      taille = n;
      // "VARCHAR(255)" is still a string field; "VARCHAR(256)" becomes a memo with taille 256.
      return n < 256 ? db::ftString : db::ftWideMemo;
    }
    // SMALLINT and BIGINT contain INT, so they have to be tested before it.
    if (contient(u"SMALLINT")) return db::ftSmallint;
    if (contient(u"BIGINT")) return db::ftLargeint;
    if (contient(u"INT")) return db::ftInteger;
    if (contient(u"BIT") || contient(u"BOOL")) return db::ftBoolean;
    if (contient(u"BYTES")) return db::ftWord;
    if (contient(u"DATE") || contient(u"TIME")) return db::ftDateTime;
    if (contient(u"FLOA") || contient(u"DOUB") || contient(u"REAL") || contient(u"NUM") || contient(u"DEC"))
      return db::ftFloat;
    if (contient(u"BLOB")) return db::ftBlob;
    return db::ftWideMemo;
  }
  // Reached without a declared type, as for an expression such as COUNT(*).
  switch (premiere.kind()) {
    case db::TValue::Kind::LargeInt: return db::ftLargeint;
    case db::TValue::Kind::Float: return db::ftFloat;
    case db::TValue::Kind::Bytes: return db::ftBlob;
    default: return db::ftWideMemo;
  }
}

// Tries a date first, then a time alone; dt is left untouched on false. "2024-03-05" fills three
// fields and gives midnight; "08:30" stops after one field in the first format, then fills two in
// the second and gives 08:30:00 with no day part.
bool LireDateHeure(const rtl::String& t, rtl::TDateTime& dt) {
  int a = 0, m = 0, j = 0, h = 0, n = 0, s = 0;
  const std::string u = rtl::ToUtf8(rtl::Trim(t));
  if (std::sscanf(u.c_str(), "%d-%d-%d %d:%d:%d", &a, &m, &j, &h, &n, &s) >= 3 && u.find('-') != std::string::npos) {
    dt = rtl::EncodeDate(a, m, j) + rtl::EncodeTime(h, n, s, 0);
    return true;
  }
  if (std::sscanf(u.c_str(), "%d:%d:%d", &h, &n, &s) >= 2 && u.find(':') != std::string::npos) {
    dt = rtl::EncodeTime(h, n, s, 0);
    return true;
  }
  return false;
}

}  // namespace

TLiteConnection::~TLiteConnection() { Disconnect(); }

void TLiteConnection::Connect() {
  if (db_) return;
  if (!Password.empty())
    throw ELiteError(u"Les bases SQLite protégées par un mot de passe ne sont pas prises en charge !", SQLITE_AUTH);
  sqlite3* h = nullptr;
  const std::string chemin = rtl::ToUtf8(Database);
  const int rc = sqlite3_open_v2(chemin.c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails; its message has to be copied
    // before the handle is closed.
    const rtl::String msg = rtl::FromUtf8(h ? sqlite3_errmsg(h) : sqlite3_errstr(rc));
    sqlite3_close(h);
    throw ELiteError(msg, rc);
  }
  // A double-quoted word is a name, never a text: "NOM" must not silently
  // compare with a column called NOM.
  sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_busy_timeout(h, 10000);
  db_ = h;
}

void TLiteConnection::Disconnect() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void TLiteConnection::GetTableNames(rtl::TStrings& Liste) {
  Connect();
  Liste.Clear();
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name",
                              -1, &st, nullptr);
  if (rc != SQLITE_OK) Echec(db_, rc);
  while ((rc = sqlite3_step(st)) == SQLITE_ROW)
    Liste.Add(rtl::FromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
  // Finalized before rc is tested, since Echec throws and would leave the statement behind.
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) Echec(db_, rc);
}

int TLiteConnection::ExecSQL(const rtl::String& Texte, const std::map<rtl::String, rtl::Variant>& Params) {
  Connect();
  const std::string texte = rtl::ToUtf8(Texte);
  const char* reste = texte.c_str();
  int changes = 0;
  // Each pass compiles one statement and moves on to the tail SQLite returns, a pointer into
  // texte. They share the same Params. No transaction is opened here, so a failure can leave the
  // effects of earlier statements in place.
  while (reste && *reste) {
    sqlite3_stmt* st = nullptr;
    const char* suite = nullptr;
    int rc = sqlite3_prepare_v2(db_, reste, -1, &st, &suite);
    if (rc != SQLITE_OK) Echec(db_, rc);
    reste = suite;
    if (!st) continue;  // blanks or a lone ";"
    try {
      Lier(db_, st, Params);
    } catch (...) {
      sqlite3_finalize(st);
      throw;
    }
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) Echec(db_, rc);
    // Only INSERT, UPDATE and DELETE alter this count: an UPDATE of 3 rows followed by a SELECT
    // still returns 3.
    changes = sqlite3_changes(db_);
  }
  return changes;
}

int64_t TLiteConnection::LastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

// The same folding as in Lier, which makes the names match; setting a name again replaces its
// value.
void TLiteQuery::SetParam(const rtl::String& Nom, const rtl::Variant& Valeur) { params_[rtl::UpperCase(Nom)] = Valeur; }

void TLiteQuery::Fermer() {
  Close();
}

int TLiteQuery::Execute() {
  rowsAffected_ = connexion_->ExecSQL(SQL, params_);
  return rowsAffected_;
}

void TLiteQuery::Ouvrir() {
  Close();
  connexion_->Connect();
  sqlite3* db = connexion_->Handle();
  const std::string texte = rtl::ToUtf8(SQL);
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, texte.c_str(), -1, &st, nullptr);
  if (rc != SQLITE_OK) Echec(db, rc);
  std::vector<std::vector<db::TValue>> lignes;
  try {
    Lier(db, st, params_);
    const int n = sqlite3_column_count(st);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::vector<db::TValue> l(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) l[static_cast<size_t>(i)] = LireColonne(st, i);
      lignes.push_back(std::move(l));
    }
    if (rc != SQLITE_DONE) Echec(db, rc);
    DeleteFields();
    FieldDefs().Clear();
    for (int i = 0; i < n; ++i) {
      // The first non-null value of the column settles the type when no declared type does, which
      // is why the rows are read before the fields are defined.
      db::TValue premiere;
      for (const auto& l : lignes)
        if (!l[static_cast<size_t>(i)].IsNull()) {
          premiere = l[static_cast<size_t>(i)];
          break;
        }
      int taille = 0;
      const db::TFieldType t = TypeColonne(sqlite3_column_decltype(st, i), premiere, taille);
      rtl::String nom = rtl::FromUtf8(sqlite3_column_name(st, i));
      // Two columns of the same name (a join): the later one is told apart.
      while (FieldDefs().IndexOf(nom) >= 0) nom += u"_1";
      FieldDefs().Add(nom, t, taille);
    }
  } catch (...) {
    sqlite3_finalize(st);
    throw;
  }
  // Column names and declared types belong to the statement, so it is finalized only after the
  // field definitions are built.
  sqlite3_finalize(st);
  CreateTable();
  Open();
  SetEnableIndexes(false);
  for (const auto& l : lignes) {
    Append();
    for (size_t i = 0; i < l.size(); ++i) AffecterValeur(Fields()[static_cast<int>(i)], l[i]);
    Post();
  }
  SetEnableIndexes(true);
  First();
}

db::TFieldType TypeColonneDeclaree(const rtl::String& Declaration, int& Taille) {
  const std::string d = rtl::ToUtf8(Declaration);
  return TypeColonne(d.empty() ? "TEXT" : d.c_str(), db::TValue(), Taille);
}

void AffecterValeur(db::TField& Champ, const db::TValue& Valeur) {
  if (Valeur.IsNull()) {
    Champ.Clear();
    return;
  }
  switch (Champ.DataType()) {
    case db::ftDate:
    case db::ftDateTime:
    case db::ftTime:
      if (Valeur.IsText()) {
        rtl::TDateTime dt;
        // Text that is neither a date nor a time clears the field when blank, and is otherwise
        // read as a number of days.
        if (LireDateHeure(Valeur.RawText(), dt)) Champ.SetAsDateTime(dt);
        else if (rtl::Trim(Valeur.RawText()).empty()) Champ.Clear();
        else Champ.SetAsDateTime(rtl::StrToFloat(Valeur.RawText()));
      } else {
        Champ.SetAsDateTime(Valeur.ToDouble());
      }
      return;
    case db::ftBoolean:
      if (Valeur.IsText()) {
        const rtl::String u = rtl::UpperCase(rtl::Trim(Valeur.RawText()));
        // Text other than these counts as true, so "1" and "VRAI" both do.
        Champ.SetAsBoolean(!(u.empty() || u == u"0" || u == u"FALSE" || u == u"FAUX"));
      } else {
        Champ.SetAsBoolean(Valeur.ToInt64() != 0);
      }
      return;
    case db::ftFloat:
    case db::ftCurrency:
    case db::ftBCD:
      if (Valeur.IsText()) {
        // SQLite writes its numbers with a point.
        Champ.SetAsFloat(rtl::StrToFloat(rtl::StringReplaceAll(rtl::Trim(Valeur.RawText()), u".", u",")));
        return;
      }
      break;
    case db::ftBlob:
      if (Valeur.kind() == db::TValue::Kind::Bytes) {
        Champ.SetAsBytes(Valeur.RawBytes());
        return;
      }
      break;
    default:
      break;
  }
  // 12.5 goes into a text field as "12.5", with SQLite's point instead of FloatToStr's comma.
  if (Champ.IsTextType() && Valeur.kind() == db::TValue::Kind::Float) {
    Champ.SetAsString(rtl::StringReplaceAll(rtl::FloatToStr(Valeur.RawFloat()), u",", u"."));
    return;
  }
  Champ.SetValue(Valeur);
}

}  // namespace litedac
