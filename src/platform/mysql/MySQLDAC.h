// The MySQL component pack over libmariadb: the server connection and a
// forward-only direct query. Texts travel as UTF-8 (the server converts to
// the columns' own character set).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/db/CustomConnection.h"
#include "platform/db/DataSetLignes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "platform/rtl/StringList.h"

struct st_mysql;
struct st_mysql_res;

namespace mysqlc {

using rtl::String;
using rtl::StringView;

// The client library's process-wide set-up, at library load (mysql_init
// would otherwise do it on first use, from whatever thread comes first).
void MySQLDAC_Initialiser();
void MySQLDAC_Finaliser();

// A failure of the server or of the client library, with its error number.
class EMySQLDatabaseError : public rtl::Exception {
 public:
  EMySQLDatabaseError(String message, unsigned code) : rtl::Exception(std::move(message)), ErrorCode(code) {}
  unsigned ErrorCode;
};

// MySQL string escaping: a backslash before ' " and \, and \t \n \r \0 as
// backslash sequences.
String EscapeString(StringView s);

class TMySQLDatabase : public db::TCustomConnection {
 public:
  TMySQLDatabase();
  ~TMySQLDatabase() override;

  String Host;
  int32_t Port = 3306;
  String UserName;
  String UserPassword;
  String DatabaseName;
  bool LoginPrompt = true;
  // Seconds before a connection attempt gives up.
  int32_t ConnectionTimeout = 15;

  String ClassName() const override { return u"TMySQLDatabase"; }
  void Open() override;
  void Close() override;
  bool Connected() const override { return conn_ != nullptr; }

  // Runs one statement; gives the number of rows it changed.
  int64_t Execute(StringView sql);
  // Runs one statement and reads all its rows.
  db::Resultat Query(StringView sql);
  std::vector<String> GetTableNames();
  // The id the last INSERT of this connection generated.
  uint64_t LastInsertId();

  std::recursive_mutex& Lock() { return lock_; }
  st_mysql* Handle() { return conn_; }

  [[noreturn]] void RaiseError();

 private:
  void CheckConnected();
  st_mysql* conn_ = nullptr;
  std::recursive_mutex lock_;
};

// Forward-only reading of one statement's rows, streamed from the server.
class TmySQLDirectQuery {
 public:
  explicit TmySQLDirectQuery(TMySQLDatabase* database = nullptr) : Database(database) {}
  ~TmySQLDirectQuery();
  TmySQLDirectQuery(const TmySQLDirectQuery&) = delete;
  TmySQLDirectQuery& operator=(const TmySQLDirectQuery&) = delete;

  TMySQLDatabase* Database;
  String SQL;

  void Open();
  void Close();
  bool Active() const { return res_ != nullptr; }
  bool Eof() const { return eof_; }
  void Next();
  int FieldCount() const { return static_cast<int>(names_.size()); }
  const String& FieldName(int i) const { return names_.at(static_cast<size_t>(i)); }
  bool FieldIsNull(int i) const;
  String FieldValue(int i) const;
  int FieldIndex(StringView name) const;  // -1 when absent

 private:
  st_mysql_res* res_ = nullptr;
  char** row_ = nullptr;
  unsigned long* lengths_ = nullptr;
  bool eof_ = true;
  std::vector<String> names_;
  std::unique_lock<std::recursive_mutex> held_;
};

// A query on the server: its SQL runs when it opens, the rows are read at once.
class TMySQLQuery : public db::TDataSetLignes {
 public:
  explicit TMySQLQuery(TMySQLDatabase* database = nullptr) : Database(database) {}
  TMySQLDatabase* Database;
  rtl::TStringList SQL;

  int64_t ExecSQL();
  int64_t RowsAffected() const { return rowsAffected_; }

 protected:
  bool LireResultat(db::Resultat& r) override;

 private:
  int64_t rowsAffected_ = 0;
};

// A table of the server, every column; edits are written back by primary key.
class TMySQLTable : public db::TTableLignes {
 public:
  explicit TMySQLTable(TMySQLDatabase* database = nullptr) : Database(database) {}
  TMySQLDatabase* Database;

 protected:
  bool LireResultat(db::Resultat& r) override;
  String NomSQL(const String& nom) const override;
  String LitteralSQL(const db::TValue& v) const override;
  int64_t ExecuterOrdre(const String& sql) override;
  int64_t DernierIdInsere() override;
};

// `name`, a back-quote inside doubled.
String QuoteName(StringView name);

}  // namespace mysqlc
