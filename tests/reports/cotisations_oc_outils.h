// Fixtures of the complementary and other organisms' reports: the sample
// firm with its organisms of every type, on the Jet stand-in or on MariaDB,
// and the report's table read back row by row.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cotisations_outils.h"
#include "platform/memtable/MemTable.h"

namespace cotisations_oc {

inline std::string ScriptDossier() {
  return cotisations::ScriptDossier() + cotisations::LireEchantillon("cotisations-oc.sql");
}
inline std::string ScriptReference() {
  return cotisations::ScriptReference() + cotisations::LireEchantillon("reference-cotisations-oc.sql");
}

// The rows in print order, each as "COL=value|COL=value" over the columns
// given; null and empty both read as nothing.
inline std::vector<std::string> Lignes(memtable::TkbmMemTable& t, const std::vector<const char16_t*>& colonnes) {
  std::vector<std::string> v;
  for (t.First(); !t.Eof(); t.Next()) {
    std::string l;
    for (const char16_t* c : colonnes) {
      if (!l.empty()) l += "|";
      l += rtl::ToUtf8(c) + "=" + rtl::ToUtf8(t.FieldByName(c).AsString());
    }
    v.push_back(l);
  }
  return v;
}

class EchantillonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    outils::CreerBaseSQLite(dossier_ / "dossier.db", ScriptDossier().c_str());
    outils::CreerBaseSQLite(dossier_ / "reference.db", ScriptReference().c_str());
    TDataModuleCommun::InitParametresBaseJet(bases_.connexion, rtl::FromUtf8(dossier_ / "dossier.db"),
                                             u"DB_D_RIZI_DSN", u"");
    bases_.commun = TDataModuleCommun::CreateJet(rtl::FromUtf8(dossier_ / "reference.db"), u"DB_C_RIZI_ZYM", u"");
  }
  void Executer(const std::string& sql) { outils::CreerBaseSQLite(dossier_ / "dossier.db", sql.c_str()); }

  outils::DossierTemp dossier_;
  cotisations::Bases bases_;
};

class EchantillonMySQL : public outils::TestAvecMySQL {
 protected:
  // False when the server is absent (the test is then skipped).
  bool Preparer() {
    auto script = cotisations::Ordres(ScriptDossier());
    auto reference = cotisations::Ordres(ScriptReference());
    script.insert(script.end(), reference.begin(), reference.end());
    PreparerBase(script);
    if (IsSkipped()) return false;
    const String serveur = rtl::FromUtf8(serveur_.hote + ":" + std::to_string(serveur_.port));
    const String base = rtl::FromUtf8(base_->Nom()), utilisateur = rtl::FromUtf8(serveur_.utilisateur),
                 mdp = rtl::FromUtf8(serveur_.motDePasse);
    TDataModuleCommun::InitParametresBaseMySql(bases_.connexion, serveur, base, utilisateur, mdp);
    bases_.commun = TDataModuleCommun::CreateMySql(serveur, base, utilisateur, mdp);
    return true;
  }
  cotisations::Bases bases_;
};

}  // namespace cotisations_oc
