// The declaration summary: for each requested section of one declaration, a
// heading row and its detail rows, all in one table whose rows each say
// which band of the layout prints them.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/Currency.h"
#include "platform/rtl/Set.h"
#include "reports/U_ZymEdition.h"

namespace memtable {
class TkbmMemTable;
}

// The sections of the summary, in their printing order.
enum class TSectionEdition {
  seVersement,
  seRemuneration,
  sePrime,
  seActivite,
  seAutreRevenu,
  seRevenuNet,
  seBaseAssujettie,
  seCompltBaseAssujettie,
  seCotisationIndiv,
  seDeclarationAT,
  sePreavisFinContrat,
  seAutreSuspContrat,
  seEntree,
  seSortie,
  seChangIndividu,
  seChangContrat,
};

using TSectionsEdition = rtl::Set<TSectionEdition, 16>;

class TEditionSynthese : public TZymEdition {
 public:
  TEditionSynthese();
  ~TEditionSynthese() override;

  int32_t DsnId = 0;
  TSectionsEdition Sections;

  memtable::TkbmMemTable& Table() { return *FkbmMemTableDonnees; }
  // The row kind of a band: its name's position in the list, 0 for a name
  // not in it.
  static int TypeBande(const String& Nom);

 protected:
  void ChargerDonnees() override;
  void EvaluerChampDynamique(TCChampDynamique& Champ) override;
  void FiltrerBande(TCBande& Bande) override;
  String NomFichierModele() override;

 private:
  struct Ligne;
  void Ajouter(const Ligne& l);
  // The heading row of a section comes just before its first detail row.
  void AjouterDetail(int Section, int TypeEntete, const Ligne& l, bool& EnteteFaite);
  String Salarie(db::TDataSet& q);
  // The code, " - " and its label; the code alone when it takes no label.
  String LibelleOuCode(const String& Rubrique, const String& Valeur);
  // Colonne falls in the declaration's month: from its first day to the
  // month followed by "99", compared as text.
  String DansLeMois(const String& Colonne);

  void SectionVersement();
  void SectionRegroupee(int Section, int TypeEntete, const String& Requete, const String& ChampCode,
                        const String& Rubrique);
  void SectionRemuneration();
  void SectionActivite();
  void SectionBaseAssujettie();
  void SectionCompltBaseAssujettie();
  void SectionCotisationIndiv();
  void SectionSalaries(int Section, int TypeEntete, const String& Requete, const String& ChampCode,
                       const String& Rubrique, const String& ChampDebut, const String& ChampFin);
  void SectionArretTravail();
  void SectionEntreeSortie(bool Entree);
  void SectionChangIndividu();
  void SectionChangContrat();

  std::unique_ptr<memtable::TkbmMemTable> FkbmMemTableDonnees;
  String FTitreEtat;
  String FNatureDsn;
  String FMoisDsn;
};
