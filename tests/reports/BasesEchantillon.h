// The sample firm's payroll and reference databases, each built from its
// main script and the complements a report needs, as Jet stand-in files or
// on the test MariaDB server.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/OutilsTest.h"
#include "platform/db/CustomConnection.h"
#include "reports/D_Commun.h"
#include "reports/OutilsEdition.h"

namespace outils {

// The sample scripts on the test MariaDB server, payroll and reference in
// one base, opened the way the engine does.
class BasesEchantillonMySQL : public TestAvecMySQL {
 protected:
  void Charger(std::initializer_list<const char*> scripts) {
    std::vector<std::string> ordres;
    for (const char* n : scripts) {
      auto o = OrdresScript(LireEchantillon(n));
      ordres.insert(ordres.end(), o.begin(), o.end());
    }
    PreparerBase(ordres);
    if (::testing::Test::IsSkipped()) return;
    const String serveur = rtl::FromUtf8(serveur_.hote + ":" + std::to_string(serveur_.port));
    const String base = rtl::FromUtf8(base_->Nom()), utilisateur = rtl::FromUtf8(serveur_.utilisateur),
                 mdp = rtl::FromUtf8(serveur_.motDePasse);
    TDataModuleCommun::InitParametresBaseMySql(connexion_, serveur, base, utilisateur, mdp);
    commun_ = TDataModuleCommun::CreateMySql(serveur, base, utilisateur, mdp);
  }
  std::unique_ptr<db::TCustomConnection> connexion_;
  std::unique_ptr<TDataModuleCommun> commun_;
};

class BasesCompletees : public ::testing::Test {
 protected:
  // Builds both files and opens them the way the engine does.
  void Charger(std::initializer_list<const char*> dossier, std::initializer_list<const char*> reference) {
    std::string sd, sr;
    for (const char* n : dossier) sd += LireEchantillon(n) + "\n";
    for (const char* n : reference) sr += LireEchantillon(n) + "\n";
    CreerBaseSQLite(dossier_ / "dossier.db", sd.c_str());
    CreerBaseSQLite(dossier_ / "reference.db", sr.c_str());
    TDataModuleCommun::InitParametresBaseJet(connexion_, rtl::FromUtf8(dossier_ / "dossier.db"), u"DB_D_RIZI_DSN",
                                             u"");
    commun_ = TDataModuleCommun::CreateJet(rtl::FromUtf8(dossier_ / "reference.db"), u"DB_C_RIZI_ZYM", u"");
  }
  // Runs SQL on the payroll file, to shape a case.
  void ExecuterDossier(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dossier_ / "dossier.db").c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    const std::string m = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << m << "\n" << sql;
  }

  DossierTemp dossier_;
  std::unique_ptr<db::TCustomConnection> connexion_;
  std::unique_ptr<TDataModuleCommun> commun_;
};

}  // namespace outils
