// Totals declared to the complementary organisms over a period: the
// complementary bases and the individual contributions by contract, the
// establishment contributions, and the payments with their components.
#pragma once

#include "platform/rtl/StringList.h"
#include "reports/U_AbstractEditionCotisations.h"

class TEditionTotalCotisationsOC : public TAbstractEditionCotisation {
 public:
  TEditionTotalCotisationsOC();
  ~TEditionTotalCotisationsOC() override;

  void Initialiser(int64_t EtablissementId, const String& DateD, const String& DateF, const String& ChampDeclaration,
                   const String& TypeCaisse);
  static String TypesCaisseGeres() { return u"\"09\""; }

 protected:
  void ChargerDonnees() override;
  void FiltrerBande(TCBande& Bande) override;
  void EvaluerChampDynamique(TCChampDynamique& Champ) override;
  String NomFichierModele() override { return u"DsnTotalCotisationsOC.qne"; }

  rtl::TStringList FRubriquesDSN;

 private:
  // The joins and conditions every section shares, after its own FROM part.
  String Conditions() const;
  void AjouterLigne(const String& Cle, int TypeBande, db::TDataSet* Source, double Montant, bool AvecMontant);
  void ChargerBasesComplementaires();
  void ChargerCotisationsIndividuelles();
  void ChargerCotisationsEtablissement();
  void ChargerVersements();
  void ChargerComposantsVersement();
};
