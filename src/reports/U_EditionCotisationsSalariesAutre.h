// Bases and individual contributions declared to the organisms that are
// neither URSSAF nor complementary organisms, employee by employee, then the
// contributions of all employees together.
#pragma once

#include "platform/rtl/StringList.h"
#include "reports/U_AbstractEditionCotisations.h"

class TEditionCotisationsSalariesAutre : public TAbstractEditionCotisation {
 public:
  TEditionCotisationsSalariesAutre();
  ~TEditionCotisationsSalariesAutre() override;

  void Initialiser(int64_t EtablissementId, const String& DateD, const String& DateF, const String& ChampDeclaration,
                   const String& TypeCaisse, bool TriParNom);
  // Options keep their defaults; no single declaration is kept.
  void InitialiserSelection(int64_t EtablissementId, const String& DateDeb, const String& DateFin,
                            const String& TypeCaisse, const String& ChampDeclaration, int64_t DsnId) override;
  static String TypesCaisseGeres() {
    return u"\"01\",\"02\",\"03\",\"04\",\"05\",\"06\",\"07\",\"08\",\"10\",\"11\",\"12\",\"13\",\"22\"";
  }
  // The current row's employee code, ";" and organism key.
  String CleSalarieCaisse();

 protected:
  void ChargerDonnees() override;
  void FiltrerBande(TCBande& Bande) override;
  void EvaluerChampDynamique(TCChampDynamique& Champ) override;
  String NomFichierModele() override { return u"DsnCotisationsSalariesAutre.qne"; }

  bool FTriParNom = false;
  rtl::TStringList FRubriquesDsn;
  String FSalarieEtCaissePrecedent;

 private:
  String Conditions() const;
  // Bases grouped by organism, employee and base code, each group with its
  // complementary bases; FermetureUnique keeps one closing row per employee.
  void AjouterBases(const String& Requete, bool FermetureUnique);
  void AjouterCotisationsSalaries(const String& Requete, int TypeLigne, int TypeTotal);
};
