// Fixtures of the contribution and payment report tests: the sample firm's
// databases with their organisms, on the Jet stand-in or on MariaDB.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/OutilsTest.h"
#include "layout/U_Bandes.h"
#include "layout/U_ChampDynamique.h"
#include "platform/db/CustomConnection.h"
#include "platform/memtable/MemTable.h"
#include "reports/D_Commun.h"

namespace cotisations {

inline std::string LireEchantillon(const char* nom) {
  std::ifstream f(std::string(ZYM_SOURCE_DIR) + "/samples/" + nom, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A script cut into its statements, for the server.
inline std::vector<std::string> Ordres(const std::string& script) {
  std::vector<std::string> v;
  std::string courant, ligne;
  std::istringstream in(script);
  while (std::getline(in, ligne)) {
    if (ligne.rfind("--", 0) == 0) continue;
    courant += ligne + "\n";
    if (!ligne.empty() && ligne.back() == ';') {
      v.push_back(courant);
      courant.clear();
    }
  }
  return v;
}

inline std::string ScriptDossier() { return LireEchantillon("dossier.sql") + LireEchantillon("cotisations.sql"); }
inline std::string ScriptReference() {
  return LireEchantillon("reference.sql") + LireEchantillon("reference-cotisations.sql");
}

// What a report borrows from the engine.
struct Bases {
  std::unique_ptr<db::TCustomConnection> connexion;
  std::unique_ptr<TDataModuleCommun> commun;
  template <class Edition>
  void Preter(Edition& e) {
    e.ConnexionDossier = connexion.get();
    e.DataModuleCommun = commun.get();
    e.CabinetRs = u"Cabinet Exemple";
  }
};

// The sample databases as Jet stand-in files.
class CotisationsTest : public ::testing::Test {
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
  Bases bases_;
};

// The same databases on the test server.
class CotisationsMySQL : public outils::TestAvecMySQL {
 protected:
  // False when the server is absent (the test is then skipped).
  bool Preparer() {
    auto script = Ordres(ScriptDossier());
    auto reference = Ordres(ScriptReference());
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
  Bases bases_;
};

// The report's rows in its current order, each as its columns' texts joined
// by "|"; a closing text of Z letters shows as "Z*".
inline std::vector<std::string> Rangees(memtable::TkbmMemTable& t, const std::vector<const char16_t*>& colonnes) {
  std::vector<std::string> v;
  for (t.First(); !t.Eof(); t.Next()) {
    std::string r;
    for (const char16_t* c : colonnes) {
      String texte = t.FieldByName(c).AsString();
      if (texte.size() > 3 && texte.find_first_not_of(u'Z') == String::npos) texte = u"Z*";
      if (!r.empty()) r += "|";
      r += rtl::ToUtf8(texte);
    }
    v.push_back(r);
  }
  return v;
}

// A dynamic field of a band of the given kind, as the layout engine hands it.
struct ChampDansBande {
  TCBande bande;
  TCDyna champ;
  ChampDansBande(const char16_t* code, TTypeBande type, TTypeChamp format = tcNumerique) {
    bande.SetTypeBande(type);
    champ.SetBandeMere(&bande);
    champ.SetCode(code);
    champ.TypeChamp = format;
  }
};

}  // namespace cotisations
