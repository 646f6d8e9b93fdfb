// SQLite connections and queries over libsqlite3, in the shape the data
// layer's SQLite engine expects of its component pack. A query is an
// in-memory table: opening it runs the statement and fetches every row.
#pragma once

#include <sqlite3.h>

#include <map>
#include <memory>

#include "platform/memtable/MemTable.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"

namespace litedac {

class ELiteError : public rtl::Exception {
 public:
  ELiteError(const rtl::String& msg, int code) : rtl::Exception(msg), ErrorCode(code) {}
  int ErrorCode;
};

class TLiteConnection {
 public:
  TLiteConnection() = default;
  ~TLiteConnection();
  TLiteConnection(const TLiteConnection&) = delete;
  TLiteConnection& operator=(const TLiteConnection&) = delete;

  rtl::String Database;
  // No encryption is available here: a non-empty password is refused on
  // connecting rather than ignored.
  rtl::String Password;
  rtl::String ClientLibrary;
  bool LoginPrompt = false;
  bool UseUnicode = true;

  void Connect();
  void Disconnect();
  bool Connected() const { return db_ != nullptr; }
  sqlite3* Handle() const { return db_; }
  // Table names, sqlite's own left out.
  void GetTableNames(rtl::TStrings& Liste);
  // Runs every statement of the text; the number of rows the last one changed.
  int ExecSQL(const rtl::String& Texte, const std::map<rtl::String, rtl::Variant>& Params = {});
  int64_t LastInsertRowId() const;

 private:
  sqlite3* db_ = nullptr;
};

class TLiteQuery : public memtable::TkbmCustomMemTable {
 public:
  explicit TLiteQuery(TLiteConnection& Connexion) : connexion_(&Connexion) {}

  rtl::String SQL;
  // ":name" parameters, matched without regard to case.
  void SetParam(const rtl::String& Nom, const rtl::Variant& Valeur);
  void ClearParams() { params_.clear(); }
  bool FetchAll = true;

  // Runs the text and loads its rows; the fields follow the result's columns.
  void Ouvrir();
  void Fermer();
  // Runs the text, rows or not.
  int Execute();
  int RowsAffected() const { return rowsAffected_; }
  TLiteConnection& Connection() const { return *connexion_; }

 private:
  TLiteConnection* connexion_;
  std::map<rtl::String, rtl::Variant> params_;
  int rowsAffected_ = 0;
};

// A column value read back into a field of any type: SQLite keeps dates as
// "YYYY-MM-DD HH:MM:SS" (or a time alone) and booleans as integers.
void AffecterValeur(db::TField& Champ, const db::TValue& Valeur);
// The field type of a declared column type ("VARCHAR(50)": a string of 50).
db::TFieldType TypeColonneDeclaree(const rtl::String& Declaration, int& Taille);

}  // namespace litedac
