// The payments to social protection organisms declared in one declaration:
// complementary organisms by payment and assignment period of its
// components, the other organisms by payment, each organism closed by its
// total when it has two lines or more.
#pragma once

#include "reports/U_AbstractEditionCotisations.h"

class TEditionVersementsOPS : public TAbstractEditionCotisation {
 public:
  enum : int { kVersement = 7, kTotal = 8, kSansTotal = 9 };

  TEditionVersementsOPS();
  ~TEditionVersementsOPS() override;

  // The declaration's own establishment; 0 when the declaration does not exist.
  void Initialiser(int64_t DsnId);
  static String TypesCaisseGeres() {
    return u"\"01\",\"02\",\"03\",\"04\",\"05\",\"06\",\"07\",\"08\",\"09\",\"10\",\"11\",\"12\",\"13\",\"14\"";
  }
  // "2024M02" -> "01/02/2024 - 29/02/2024"; a code it cannot read comes back as it is.
  static String PeriodeAffectationEnDates(const String& Code);

 protected:
  void ChargerDonnees() override;
  void FiltrerBande(TCBande& Bande) override;
  void EvaluerChampDynamique(TCChampDynamique& Champ) override;
  String NomFichierModele() override { return u"liste_versementsops_dsn.qne"; }

 private:
  void VersementsComplementaires();
  void VersementsAutres();
  void AjouterLigne(db::TDataSet& q, const String& Cle, const String& Periode);
  void AjouterFermeture(const String& Cle, int NbLignes, rtl::Currency Total, bool PeriodeFin);

  rtl::TStringList FRubriquesDSN;
};
