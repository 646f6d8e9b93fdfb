// The URSSAF contributions and payments of an establishment over a period:
// each contribution summed over the period (totals layout) or kept apart
// by the attachment period of its statement (detailed layout), then each
// organism's total, its payments and their total.
#pragma once

#include "reports/U_AbstractEditionCotisations.h"

class TEditionTotalCotisationsURSSAF : public TAbstractEditionCotisation {
 public:
  // Row kinds of the report's table.
  enum : int {
    kCotisation = 1,
    kSousTotalPeriode = 2,
    kTotalCotisations = 3,
    kVersement = 4,
    kTotalVersements = 5,
  };

  TEditionTotalCotisationsURSSAF();
  ~TEditionTotalCotisationsURSSAF() override;

  void Initialiser(int64_t EtablissementId, const String& DateD, const String& DateF, const String& ChampDeclaration,
                   const String& TypeCaisse, bool Detaillee);
  // Keeps no declaration identifier: this report always covers a period.
  void InitialiserSelection(int64_t EtablissementId, const String& DateDeb, const String& DateFin,
                            const String& TypeCaisse, const String& ChampDeclaration, int64_t DsnId) override;
  static String TypesCaisseGeres() { return u"\"14\""; }
  bool Detaillee() const { return FDetaillee; }

 protected:
  void ChargerDonnees() override;
  void FiltrerBande(TCBande& Bande) override;
  void EvaluerChampDynamique(TCChampDynamique& Champ) override;
  String NomFichierModele() override;

 private:
  String RequeteCotisations(const String& Condition, bool ParPeriode);
  void CotisationsDetaillees();
  void CotisationsTotalisees(const String& Condition);
  void Versements();
  void AjouterFermeture(const String& Cle, const String& Periode, int Type, rtl::Currency Montant);
  void AjouterAuTotal(const String& Cle, rtl::Currency Montant);

  rtl::TStringList FRubriquesDSN;
  bool FDetaillee = false;
};
