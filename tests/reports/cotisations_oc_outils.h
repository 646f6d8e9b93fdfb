// Fixtures of the complementary and other organisms' reports: the sample
// firm with its organisms of every type, on the Jet stand-in or on MariaDB,
// and the report's table read back row by row.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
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

// The rows in print order, the given columns of each joined by "|"; null
// and empty both read as nothing.
inline std::vector<std::string> Valeurs(memtable::TkbmMemTable& t, const std::vector<const char16_t*>& colonnes) {
  std::vector<std::string> v;
  for (t.First(); !t.Eof(); t.Next()) {
    std::string l;
    for (size_t i = 0; i < colonnes.size(); ++i) {
      if (i) l += "|";
      l += rtl::ToUtf8(t.FieldByName(colonnes[i]).AsString());
    }
    v.push_back(l);
  }
  return v;
}

// The bands of a list that print for the current row.
template <class Edition>
std::string BandesImprimees(Edition& e, const std::vector<const char16_t*>& noms) {
  std::string r;
  for (const char16_t* nom : noms) {
    TCBande b;
    b.Nom = nom;
    b.SetTypeBande(tbDetail);
    e.FiltrerBande(b);
    if (b.Masquer) continue;
    if (!r.empty()) r += ",";
    r += rtl::ToUtf8(nom);
  }
  return r;
}

// Positions the table on the first row whose columns have the values.
inline bool Aller(memtable::TkbmMemTable& t, const std::vector<std::pair<const char16_t*, String>>& valeurs) {
  for (t.First(); !t.Eof(); t.Next()) {
    bool ok = true;
    for (const auto& [colonne, valeur] : valeurs) ok = ok && t.FieldByName(colonne).AsString() == valeur;
    if (ok) return true;
  }
  return false;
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
