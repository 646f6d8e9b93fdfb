// The fees, benefits in kind and allowances paid to non-employee
// beneficiaries in one declaration: a row per beneficiary with its slots of
// amounts by kind, and a last row summing each kind and code over all.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/StringList.h"
#include "reports/U_ZymEdition.h"

namespace memtable {
class TkbmMemTable;
}

class TZymEditionHonoraires : public TZymEdition {
 public:
  TZymEditionHonoraires();
  ~TZymEditionHonoraires() override;

  void Initialiser(int64_t DsnId);

  memtable::TkbmMemTable& Table() { return *FkbmMemTableDonnees; }
  const TStringList& EntetePiedPage() const { return FEntetePiedPage; }

  // Adds the fee the source is on (HON_TYPE, HON_CODE, HON_R_MONTANT) to the
  // current row of the table, which is being edited or inserted.
  void AjouterHonoraire(db::TDataSet& Source);

 protected:
  void ChargerDonnees() override;
  void EvaluerChampDynamique(TCChampDynamique& Champ) override;
  void FiltrerBande(TCBande& Bande) override;
  String NomFichierModele() override;

 private:
  void ChargerEntetePiedPage();
  String ValeurEntetePiedPage(const String& Code) const;

  int64_t FDsnId = 0;
  TStringList FEntetePiedPage;
  std::unique_ptr<memtable::TkbmMemTable> FkbmMemTableDonnees;
};
