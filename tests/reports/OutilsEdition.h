// Helpers of the report tests: the sample scripts and a fixture with the
// sample payroll and reference databases as Jet stand-in files.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/OutilsTest.h"
#include "platform/db/CustomConnection.h"
#include "reports/D_Commun.h"
#include "reports/U_ZymEdition.h"

namespace outils {

inline std::string LireEchantillon(const std::string& nom) {
  std::ifstream f(std::string(ZYM_SOURCE_DIR) + "/samples/" + nom, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The statements of a sample script, each ending a line with ";", for a
// server that takes one statement at a time.
inline std::vector<std::string> OrdresScript(const std::string& script) {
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

// Payroll base from dossier.sql and the given complements, reference base
// from reference.sql (or the given script), both open.
class BasesEchantillon : public ::testing::Test {
 protected:
  void OuvrirBases(const std::vector<std::string>& complementsDossier, const std::string& scriptReference = "") {
    CreerBaseSQLite(dossier_ / "dossier.db", LireEchantillon("dossier.sql").c_str());
    for (const auto& c : complementsDossier) CreerBaseSQLite(dossier_ / "dossier.db", LireEchantillon(c).c_str());
    CreerBaseSQLite(dossier_ / "reference.db",
                    (scriptReference.empty() ? LireEchantillon("reference.sql") : scriptReference).c_str());
    TDataModuleCommun::InitParametresBaseJet(connexion_, rtl::FromUtf8(dossier_ / "dossier.db"), u"DB_D_RIZI_DSN",
                                             u"");
    commun_ = TDataModuleCommun::CreateJet(rtl::FromUtf8(dossier_ / "reference.db"), u"DB_C_RIZI_ZYM", u"");
  }
  // The report on the sample bases, as the engine lends them.
  void Brancher(TZymEdition& e) {
    e.ConnexionDossier = connexion_.get();
    e.DataModuleCommun = commun_.get();
    e.CabinetRs = u"Cabinet Exemple";
  }
  std::string Fichier(const std::string& nom, const std::string& octets) {
    const std::string p = dossier_ / nom;
    std::ofstream(p, std::ios::binary) << octets;
    return p;
  }

  DossierTemp dossier_;
  std::unique_ptr<db::TCustomConnection> connexion_;
  std::unique_ptr<TDataModuleCommun> commun_;
};

}  // namespace outils
