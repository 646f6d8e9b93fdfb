/*
 * Wraps the MySQL C client in a lockable connection, buffered queries, a row-by-row streaming
 * reader and editable table access. Buffered results pass through one path: the server's column
 * metadata picks a column kind, then every cell is converted from the client's text form to that
 * kind. Connection methods take the connection's recursive lock themselves, whereas the streaming
 * reader keeps it from opening until closing. Queries and tables connect on first use, so their
 * callers need not open the database beforehand.
 */
#include "platform/mysql/MySQLDAC.h"

#include <mysql.h>

#include <cstdlib>
#include <map>

namespace mysqlc {
namespace {

std::string U8(StringView s) { return rtl::ToUtf8(s); }

// Maps server column metadata to a column kind; taille is set only for text and stays 0 otherwise.
// The display length separates booleans from integers: TINYINT(1) becomes Booleen, TINYINT(4)
// becomes Entier.
db::GenreColonne Genre(const MYSQL_FIELD& f, int& taille) {
  taille = 0;
  // 63 is MySQL's binary character set number; it is what tells a BLOB from a TEXT, since both
  // arrive with the same blob types.
  const bool binaire = f.charsetnr == 63;
  switch (f.type) {
    case MYSQL_TYPE_TINY: return f.length == 1 ? db::GenreColonne::Booleen : db::GenreColonne::Entier;
    case MYSQL_TYPE_BIT: return f.length == 1 ? db::GenreColonne::Booleen : db::GenreColonne::GrandEntier;
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_YEAR: return db::GenreColonne::Entier;
    case MYSQL_TYPE_LONG:
      // An unsigned 32-bit value can reach 4294967295, beyond a signed 32-bit integer, hence the
      // wider kind.
      return (f.flags & UNSIGNED_FLAG) ? db::GenreColonne::GrandEntier : db::GenreColonne::Entier;
    case MYSQL_TYPE_LONGLONG: return db::GenreColonne::GrandEntier;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: return db::GenreColonne::Reel;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP: return db::GenreColonne::DateHeure;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB: return binaire ? db::GenreColonne::Binaire : db::GenreColonne::Memo;
    case MYSQL_TYPE_NULL: return db::GenreColonne::Reel;
    default:
      // Enum and set values are excluded so that they stay readable text even when reported with
      // the binary character set.
      if (binaire && (f.flags & BINARY_FLAG) && f.type != MYSQL_TYPE_ENUM && f.type != MYSQL_TYPE_SET)
        return db::GenreColonne::Binaire;
      // Lengths are in bytes of the connection's character set (4 per character).
      taille = static_cast<int>(f.length / 4);
      // A VARCHAR(20) reports 80 bytes and gives 20; lengths under 4 would give 0, so 1 is the
      // minimum.
      if (taille <= 0) taille = 1;
      return db::GenreColonne::Texte;
  }
}

// Converts one cell; a null pointer is SQL NULL, distinct from an empty string, which arrives as a
// valid pointer with length 0.
db::ValeurBrute Valeur(db::GenreColonne g, const char* v, unsigned long len) {
  if (!v) return std::monostate();
  std::string s(v, len);
  switch (g) {
    case db::GenreColonne::Entier:
    case db::GenreColonne::GrandEntier:
    case db::GenreColonne::Booleen:
      // BIT columns arrive as raw bytes, not digits: the byte 1 is caught here, while the digit
      // "1" is byte 49 and goes on to strtoll.
      if (s.size() == 1 && static_cast<unsigned char>(s[0]) <= 1) return static_cast<int64_t>(s[0]);  // BIT(1)
      return static_cast<int64_t>(std::strtoll(s.c_str(), nullptr, 10));
    case db::GenreColonne::Reel:
    case db::GenreColonne::Monnaie: return std::strtod(s.c_str(), nullptr);
    case db::GenreColonne::Binaire: return s;
    default: return rtl::FromUtf8(s);
  }
}

}  // namespace

// Must run before several threads use the client, because the library's initialisation is not
// thread-safe.
void MySQLDAC_Initialiser() { mysql_library_init(0, nullptr, nullptr); }

void MySQLDAC_Finaliser() { mysql_library_end(); }

// Escapes text for use between quotes in a statement; it does not add the surrounding quotes. For
// example, l'eau becomes l\'eau.
String EscapeString(StringView s) {
  String r;
  r.reserve(s.size() + 8);
  for (char16_t c : s) {
    switch (c) {
      case u'\'': r += u"\\'"; break;
      case u'"': r += u"\\\""; break;
      case u'\\': r += u"\\\\"; break;
      case u'\t': r += u"\\t"; break;
      case u'\n': r += u"\\n"; break;
      case u'\r': r += u"\\r"; break;
      case u'\0': r += u"\\0"; break;
      default: r += c;
    }
  }
  return r;
}

TMySQLDatabase::TMySQLDatabase() = default;

TMySQLDatabase::~TMySQLDatabase() { Close(); }

// Reads the error held by the connection, so call it before any other client call replaces that
// error. With no connection the code is 0.
void TMySQLDatabase::RaiseError() {
  unsigned code = conn_ ? mysql_errno(conn_) : 0;
  String m = rtl::FromUtf8(conn_ ? mysql_error(conn_) : "connexion MySQL fermée");
  throw EMySQLDatabaseError(m, code);
}

// Does nothing when already connected. conn_ is assigned only after a successful connection, so a
// failure leaves the object closed and Open can be tried again.
void TMySQLDatabase::Open() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (conn_) return;
  MYSQL* c = mysql_init(nullptr);
  if (!c) throw rtl::EOutOfMemory();
  unsigned timeout = static_cast<unsigned>(ConnectionTimeout > 0 ? ConnectionTimeout : 15);
  mysql_options(c, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  // Must be set before connecting: the UTF-8 conversions here and the division by 4 in Genre both
  // rely on this character set.
  mysql_options(c, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  std::string host = U8(Host.empty() ? String(u"localhost") : Host), user = U8(UserName), pw = U8(UserPassword),
              base = U8(DatabaseName);
  if (!mysql_real_connect(c, host.c_str(), user.c_str(), pw.c_str(), base.empty() ? nullptr : base.c_str(),
                          static_cast<unsigned>(Port), nullptr, 0)) {
    // The code and message are copied first because mysql_close frees the handle that holds them.
    unsigned code = mysql_errno(c);
    String m = rtl::FromUtf8(mysql_error(c));
    mysql_close(c);
    throw EMySQLDatabaseError(m, code);
  }
  conn_ = c;
}

void TMySQLDatabase::Close() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (conn_) mysql_close(conn_);
  conn_ = nullptr;
}

void TMySQLDatabase::CheckConnected() {
  if (!conn_) throw EMySQLDatabaseError(u"La connexion MySQL n'est pas ouverte.", 0);
}

// Returns the affected row count, or 0 for a statement that yields rows; those rows are still
// fetched and freed, as the connection accepts no new command until they are.
int64_t TMySQLDatabase::Execute(StringView sql) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  CheckConnected();
  std::string q = U8(sql);
  if (mysql_real_query(conn_, q.data(), q.size()) != 0) RaiseError();
  MYSQL_RES* res = mysql_store_result(conn_);
  if (res) {
    mysql_free_result(res);
    return 0;
  }
  // A missing result is normal for an INSERT, but an error if the statement should have produced
  // columns.
  if (mysql_field_count(conn_) != 0) RaiseError();
  return static_cast<int64_t>(mysql_affected_rows(conn_));
}

db::Resultat TMySQLDatabase::Query(StringView sql) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  CheckConnected();
  std::string q = U8(sql);
  if (mysql_real_query(conn_, q.data(), q.size()) != 0) RaiseError();
  std::unique_ptr<MYSQL_RES, void (*)(MYSQL_RES*)> res(mysql_store_result(conn_), mysql_free_result);
  db::Resultat r;
  if (!res) {
    if (mysql_field_count(conn_) != 0) RaiseError();
    return r;
  }
  const unsigned nb = mysql_num_fields(res.get());
  MYSQL_FIELD* champs = mysql_fetch_fields(res.get());
  std::map<String, int> vus;
  for (unsigned i = 0; i < nb; ++i) {
    db::ColonneResultat c;
    c.Nom = rtl::FromUtf8(champs[i].name);
    c.Genre = Genre(champs[i], c.Taille);
    // Counted in upper case, so "Id" and "ID" clash. All names must be counted before the renaming
    // loop, so that the first of two duplicates is renamed too: a.Id and b.ID.
    ++vus[rtl::UpperCase(c.Nom)];
    r.Colonnes.push_back(std::move(c));
  }
  // Several tables giving one name: each is named by its table alias, as Jet does.
  for (unsigned i = 0; i < nb; ++i)
    if (vus[rtl::UpperCase(r.Colonnes[i].Nom)] > 1 && champs[i].table && *champs[i].table)
      r.Colonnes[i].Nom = rtl::FromUtf8(champs[i].table) + u"." + r.Colonnes[i].Nom;
  while (MYSQL_ROW row = mysql_fetch_row(res.get())) {
    unsigned long* longueurs = mysql_fetch_lengths(res.get());
    std::vector<db::ValeurBrute> ligne;
    ligne.reserve(nb);
    for (unsigned i = 0; i < nb; ++i) {
      ligne.push_back(Valeur(r.Colonnes[i].Genre, row[i], longueurs[i]));
      // Sizes count UTF-16 units, and an emoji takes two: in a VARCHAR(1) the size computed from
      // metadata is 1, and is widened here to 2.
      if (auto s = std::get_if<String>(&ligne.back()))
        if (r.Colonnes[i].Genre == db::GenreColonne::Texte && static_cast<int>(s->size()) > r.Colonnes[i].Taille)
          r.Colonnes[i].Taille = static_cast<int>(s->size());
    }
    r.Lignes.push_back(std::move(ligne));
  }
  return r;
}

std::vector<String> TMySQLDatabase::GetTableNames() {
  db::Resultat r = Query(u"SHOW TABLES");
  std::vector<String> noms;
  for (const auto& l : r.Lignes)
    if (auto s = std::get_if<String>(&l[0])) noms.push_back(*s);
  return noms;
}

uint64_t TMySQLDatabase::LastInsertId() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  CheckConnected();
  return mysql_insert_id(conn_);
}

TmySQLDirectQuery::~TmySQLDirectQuery() { Close(); }

// Streams rows instead of buffering them, and stands on the first row on return. On a failure
// before held_ takes the lock, the local lock releases it.
void TmySQLDirectQuery::Open() {
  Close();
  if (!Database) throw EMySQLDatabaseError(u"\"MySQLDataBase\" non renseignée !", 0);
  // The connection serves nothing else while the rows stream in.
  std::unique_lock<std::recursive_mutex> verrou(Database->Lock());
  // Open locks again on the same thread, which works only because the mutex is recursive.
  if (!Database->Connected()) Database->Open();
  std::string q = U8(SQL);
  if (mysql_real_query(Database->Handle(), q.data(), q.size()) != 0) Database->RaiseError();
  res_ = mysql_use_result(Database->Handle());
  if (!res_) {
    if (mysql_field_count(Database->Handle()) != 0) Database->RaiseError();
    return;
  }
  // The lock now lasts until Close, which must run on this same thread. It does not stop this
  // thread from reusing the connection, so close the reader before running another statement.
  held_ = std::move(verrou);
  MYSQL_FIELD* champs = mysql_fetch_fields(res_);
  for (unsigned i = 0; i < mysql_num_fields(res_); ++i) names_.push_back(rtl::FromUtf8(champs[i].name));
  eof_ = false;
  Next();
}

void TmySQLDirectQuery::Next() {
  if (!res_ || eof_) return;
  row_ = mysql_fetch_row(res_);
  lengths_ = row_ ? mysql_fetch_lengths(res_) : nullptr;
  if (!row_) {
    eof_ = true;
    // A null row means either the end or a broken transfer; only the error number tells them
    // apart.
    if (mysql_errno(Database->Handle()) != 0) Database->RaiseError();
  }
}

// Freeing the result reads off any remaining rows, so it must come before the unlock, when other
// threads may use the connection. The database must outlive this object, since the destructor also
// comes here.
void TmySQLDirectQuery::Close() {
  if (res_) mysql_free_result(res_);
  res_ = nullptr;
  row_ = nullptr;
  lengths_ = nullptr;
  eof_ = true;
  names_.clear();
  if (held_.owns_lock()) held_.unlock();
  held_ = std::unique_lock<std::recursive_mutex>();
}

bool TmySQLDirectQuery::FieldIsNull(int i) const { return !row_ || !row_[i]; }

String TmySQLDirectQuery::FieldValue(int i) const {
  if (FieldIsNull(i)) return String();
  // The explicit length keeps zero bytes inside the value.
  return rtl::FromUtf8(std::string_view(row_[i], lengths_[i]));
}

int TmySQLDirectQuery::FieldIndex(StringView name) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (rtl::SameText(names_[i], name)) return static_cast<int>(i);
  return -1;
}

}  // namespace mysqlc

#include <cstdio>

#include "platform/rtl/DateTime.h"

namespace mysqlc {
namespace {

TMySQLDatabase& Connexion(TMySQLDatabase* db) {
  if (!db) throw EMySQLDatabaseError(u"\"MySQLDataBase\" non renseignée !", 0);
  if (!db->Connected()) db->Open();
  return *db;
}

}  // namespace

// Doubles inner backquotes: a`b becomes `a``b`.
String QuoteName(StringView name) { return u"`" + rtl::StringReplaceAll(name, u"`", u"``") + u"`"; }

bool TMySQLQuery::LireResultat(db::Resultat& r) {
  r = Connexion(Database).Query(SQL.Text());
  return true;
}

int64_t TMySQLQuery::ExecSQL() {
  rowsAffected_ = Connexion(Database).Execute(SQL.Text());
  return rowsAffected_;
}

// Reads the primary key columns, then the rows, ordered by the named index if there is one. In
// both SHOW results, position 4 (from 0) is the column name.
bool TMySQLTable::LireResultat(db::Resultat& r) {
  TMySQLDatabase& c = Connexion(Database);
  ClePrimaire.clear();
  db::Resultat cles = c.Query(u"SHOW KEYS FROM " + QuoteName(TableName()) + u" WHERE Key_name = 'PRIMARY'");
  for (const auto& l : cles.Lignes)
    if (auto nom = std::get_if<String>(&l[4])) ClePrimaire.push_back(*nom);
  // An index name orders the rows by its fields.
  String ordre;
  if (!IndexName().empty()) {
    db::Resultat champs = c.Query(u"SHOW INDEX FROM " + QuoteName(TableName()) + u" WHERE Key_name = '" +
                                  EscapeString(IndexName()) + u"'");
    // An index on A and B builds " ORDER BY `A`, `B`"; an unknown index leaves the text empty and
    // raises instead of returning unordered rows.
    for (const auto& l : champs.Lignes)
      if (auto nom = std::get_if<String>(&l[4])) ordre += (ordre.empty() ? u" ORDER BY " : u", ") + QuoteName(*nom);
    if (ordre.empty())
      throw EMySQLDatabaseError(u"Index « " + IndexName() + u" » introuvable dans la table « " + TableName() + u" ».", 0);
  }
  r = c.Query(u"SELECT * FROM " + QuoteName(TableName()) + ordre);
  return true;
}

String TMySQLTable::NomSQL(const String& nom) const { return QuoteName(nom); }

String TMySQLTable::LitteralSQL(const db::TValue& v) const {
  using K = db::TValue::Kind;
  String commun;
  if (LitteralCommun(v, commun)) return commun;
  switch (v.kind()) {
    case K::Boolean: return v.RawBoolean() ? u"1" : u"0";
    // Fractions of a second are dropped from the literal.
    case K::DateTime: return u"'" + rtl::FormatDateTime(u"yyyy-mm-dd hh:nn:ss", v.RawDateTime()) + u"'";
    default: return u"'" + EscapeString(v.RawText()) + u"'";
  }
}

int64_t TMySQLTable::ExecuterOrdre(const String& sql) { return Connexion(Database).Execute(sql); }

// The server keeps this value per connection, so read it on the connection that ran the insert,
// before another insert replaces it.
int64_t TMySQLTable::DernierIdInsere() { return static_cast<int64_t>(Connexion(Database).LastInsertId()); }

}  // namespace mysqlc
