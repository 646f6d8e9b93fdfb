// Totals declared to the organisms that are neither URSSAF nor complementary
// organisms: bases by code, individual contributions by code (142 and 146
// apart), establishment contributions and payments.
#pragma once

#include <set>

#include "platform/rtl/StringList.h"
#include "reports/U_AbstractEditionCotisations.h"

class TEditionTotalCotisationsAutres : public TAbstractEditionCotisation {
 public:
  TEditionTotalCotisationsAutres();
  ~TEditionTotalCotisationsAutres() override;

  void Initialiser(int64_t EtablissementId, const String& DateD, const String& DateF, const String& ChampDeclaration,
                   const String& TypeCaisse);
  static String TypesCaisseGeres() {
    return u"\"01\",\"02\",\"03\",\"04\",\"05\",\"06\",\"07\",\"08\",\"10\",\"11\",\"12\",\"13\",\"16\",\"21\",\"22\"";
  }
  // One section: a TypeLigne row per query row, a TypeTotal row per organism.
  void AjouterLignesEtTotal(const String& Requete, int TypeLigne, int TypeTotal);

 protected:
  void ChargerDonnees() override;
  void FiltrerBande(TCBande& Bande) override;
  void EvaluerChampDynamique(TCChampDynamique& Champ) override;
  String NomFichierModele() override { return u"DsnTotalCotisationsAutre.qne"; }

  rtl::TStringList FRubriquesDSN;

 private:
  String Conditions() const;
  // A base carried by several contributions, contracts or organisms counts once.
  void AjouterBases(const String& Requete, bool FermetureUnique, std::set<int64_t>& Comptees);
  void ChargerVersements();
};
