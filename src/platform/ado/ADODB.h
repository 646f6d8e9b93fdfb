// The ADO connection to a Jet database. A Jet file here is either an SQLite
// file (the embedded stand-in, read-write) or a real .mdb file, read-only:
// its tables are copied into a private in-memory SQLite database, copied
// again when the file changes. Every text sent is Jet SQL, rewritten for
// SQLite as the Jet provider would parse it.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "platform/db/CustomConnection.h"
#include "platform/db/DataSetLignes.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/String.h"

namespace ado {

using rtl::StringView;

enum class TConnectMode { cmUnknown, cmRead, cmWrite, cmReadWrite, cmShareDenyRead, cmShareDenyWrite,
                          cmShareExclusive, cmShareDenyNone };

using db::ColonneResultat;
using db::GenreColonne;
using db::Resultat;
using db::ValeurBrute;

// The connection string with the value of every property whose name holds
// "Password" masked, for trace lines.
String MasquerMotsDePasse(StringView connectionString);

// Protects a stand-in file with a password, or removes the protection with
// an empty one. Only a salted PBKDF2 digest is kept, in a hidden table of the
// file; a stand-in file without that table has no password.
void DefinirMotDePasseFichier(const std::string& fichier, StringView motDePasse);

class TADOConnection : public db::TCustomConnection {
 public:
  TADOConnection();
  ~TADOConnection() override;

  String ConnectionString;
  bool LoginPrompt = true;
  TConnectMode Mode = TConnectMode::cmUnknown;

  String ClassName() const override { return u"TADOConnection"; }
  void Open() override;
  void Close() override;
  bool Connected() const override { return db_ != nullptr; }

  // A real Jet file: every order that would change it is refused.
  bool LectureSeule() const { return lectureSeule_; }
  const std::string& Fichier() const { return fichier_; }

  // Runs a Jet select; the rows are read at once.
  Resultat Ouvrir(StringView jet);
  // Runs a Jet order without rows; gives the number of rows it changed.
  int Executer(StringView jet);
  std::vector<String> GetTableNames();

  void BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  bool InTransaction() const;

  // The row id SQLite gave the last insertion (auto-increment keys).
  int64_t DernierIdInsere();

  // The SQLite text a Jet order becomes (also used by tests and traces).
  static String Traduire(StringView jet);

 private:
  void VerifierFraicheur();
  void ChargerMdb();
  void VerifierEcriture(StringView jet) const;
  sqlite3_stmt* Preparer(const std::string& sql);

  sqlite3* db_ = nullptr;
  bool lectureSeule_ = false;
  std::string fichier_;
  struct timespec mtime_ {};
  off_t taille_ = 0;
  mutable std::recursive_mutex verrou_;
};

// A query: its SQL (Jet) runs when it opens; the rows are read at once.
class TADOQuery : public db::TDataSetLignes {
 public:
  TADOConnection* Connection = nullptr;
  rtl::TStringList SQL;

  // Runs the SQL as an order without rows.
  int ExecSQL();
  int RowsAffected() const { return rowsAffected_; }

 protected:
  bool LireResultat(Resultat& r) override;

 private:
  int rowsAffected_ = 0;
};

// A table of the connection, every column; edits are written back.
class TADOTable : public db::TTableLignes {
 public:
  TADOConnection* Connection = nullptr;

 protected:
  bool LireResultat(Resultat& r) override;
  String NomSQL(const String& nom) const override { return u"[" + nom + u"]"; }
  String LitteralSQL(const db::TValue& v) const override;
  int64_t ExecuterOrdre(const String& sql) override;
  int64_t DernierIdInsere() override;
};

}  // namespace ado
