// The yearly statement of taxable remuneration of one employee of one
// establishment: identity, taxable pay and withholding tax with their
// regularisations, benefits in kind, expenses and the special amounts, all
// in one row built from the monthly declarations of the fiscal year.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "platform/rtl/Currency.h"
#include "platform/rtl/StringList.h"
#include "reports/U_ZymEdition.h"

namespace memtable {
class TkbmMemTable;
}

class TZymEditionRemunerationAnnuelle : public TZymEdition {
 public:
  TZymEditionRemunerationAnnuelle();
  ~TZymEditionRemunerationAnnuelle() override;

  void Initialiser(int64_t EtablissementId, int64_t SalarieId, int32_t Annee);

  memtable::TkbmMemTable& Table() { return *FkbmMemTableDonnees; }
  // The kept declarations of the year and of the regularisation window, in
  // the order they were kept.
  const TStringList& ListeIdDsn() const { return *FListeIdDsn; }
  const TStringList& ListeIdDsnLimiteRegul() const { return *FListeIdDsnLimiteRegul; }
  // The first and last day ("YYYYMMDD") of a fiscal year by its offset.
  static void BornesExercice(int32_t Annee, int32_t Decalage, String& Debut, String& Fin);

 protected:
  void ChargerDonnees() override;
  void EvaluerChampDynamique(TCChampDynamique& Champ) override;
  void FiltrerBande(TCBande& Bande) override;
  String NomFichierModele() override;

 private:
  void LireEtablissement();
  int32_t LireDecalageFiscal();
  // The monthly declarations of the employee from Debut to Fin, each taken
  // as the last of its replacements when that one is among them.
  void SelectionnerDeclarations(const String& Debut, const String& Fin, TStringList& Liste, String& Texte);
  void AjouterIdentite();
  void LirePourboire();
  void LireNetImposableEtPas();
  void LireRegularisations();
  void LireRevenusBruts(const String& Types, int Maximum, const String& PrefixeMontant, const String& PrefixeLibelle,
                        const String& ColonneTotal);
  void LireSommes();
  void LireHeuresSupplementaires(int32_t Decalage);
  // Overtime before 2024: exempt overtime pay net of contributions.
  void HeuresSupplementairesAvant2024(const String& ListeDsn);

  // A column of the single row grows by the amount, or is set to it.
  void Ajouter(const String& Colonne, rtl::Currency Montant);
  void Affecter(const String& Colonne, const String& Valeur);
  // The payments of the employee in the listed declarations.
  String JointurePaiement(const String& Table, const String& Alias, const String& ListeDsn) const;
  String Libelle(const String& Rubrique, const String& Valeur);

  int64_t FEtablissementId = 0;
  int64_t FSalarieId = 0;
  int32_t FAnnee = 0;
  String FRaisonSociale;
  String FInfosEtablissement;
  String FSiren;
  String FNic;
  String FIdDerniereDsn;
  String FIdDerniereDsnLimiteRegul;
  std::unique_ptr<TStringList> FListeIdDsn;
  std::unique_ptr<TStringList> FListeIdDsnLimiteRegul;
  std::unique_ptr<memtable::TkbmMemTable> FkbmMemTableDonnees;
};
