// Individual contributions declared to the complementary organisms, employee
// by employee: for each contract with the organism, then for all of them.
#pragma once

#include "reports/U_AbstractEditionCotisations.h"

class TEditionCotisationsSalariesOC : public TAbstractEditionCotisation {
 public:
  TEditionCotisationsSalariesOC();
  ~TEditionCotisationsSalariesOC() override;

  void Initialiser(int64_t EtablissementId, const String& DateD, const String& DateF, const String& ChampDeclaration,
                   const String& TypeCaisse, bool TriParNom);
  // Options keep their defaults; no single declaration is kept.
  void InitialiserSelection(int64_t EtablissementId, const String& DateDeb, const String& DateFin,
                            const String& TypeCaisse, const String& ChampDeclaration, int64_t DsnId) override;
  static String TypesCaisseGeres() { return u"\"09\""; }

 protected:
  void ChargerDonnees() override;
  void FiltrerBande(TCBande& Bande) override;
  void EvaluerChampDynamique(TCChampDynamique& Champ) override;
  String NomFichierModele() override { return u"DsnCotisationsSalariesOC.qne"; }

  bool FTriParNom = false;

 private:
  void AjouterSalarie(db::TDataSet& q, const String& Cle, const String& Contrat, int TypeBande);
  void AjouterTotal(const String& Cle, const String& Contrat, int TypeBande, rtl::Currency Total);
};
