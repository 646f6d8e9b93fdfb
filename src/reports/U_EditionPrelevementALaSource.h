// The income tax withheld at source for the employees of one establishment
// over a period of monthly declarations: a line per payment and per
// regularisation, a total per employee and a grand total.
#pragma once

#include <cstdint>

#include "platform/rtl/Currency.h"
#include "platform/rtl/StringList.h"
#include "reports/U_AbstractEditionCotisations.h"

// The declarations and the page values are chosen as for the contribution
// reports, whose base gives them; no organism type narrows anything here.
class TZymEditionPrelevementALaSource : public TAbstractEditionCotisation {
 public:
  TZymEditionPrelevementALaSource();
  ~TZymEditionPrelevementALaSource() override;

  void Initialiser(int64_t EtablissementId, const String& DateDeb, const String& DateFin, const String& Champ,
                   bool TriParNom);

  memtable::TkbmMemTable& Table() { return TableDonnees(); }
  const TStringList& EntetePiedPage() const { return FEntetePiedPage; }

 protected:
  void ChargerDonnees() override;
  void EvaluerChampDynamique(TCChampDynamique& Champ) override;
  void FiltrerBande(TCBande& Bande) override;
  String NomFichierModele() override;

 private:
  // One line of a payment or a regularisation, after its employee's total.
  void AjouterLigne(db::TDataSet& q, const char16_t* ChampMontant, bool Regularisation);
  String PeriodeDsn();

  bool FTriParNom = false;
  TStringList FRubriquesDSN;
  rtl::Currency FTotalGeneral;
};
