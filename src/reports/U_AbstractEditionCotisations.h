// The common base of the reports on the contributions and payments declared
// to social protection organisms: which monthly declarations the report
// covers, the organisms' labels, the page header and footer values, the
// bank table and the rules shared by the subclasses' tables and bands.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "platform/rtl/Currency.h"
#include "platform/rtl/StringList.h"
#include "reports/U_ZymEdition.h"

namespace memtable {
class TkbmMemTable;
}
namespace db {
class TField;
}

class TAbstractEditionCotisation : public TZymEdition {
 public:
  TAbstractEditionCotisation();
  ~TAbstractEditionCotisation() override;

  // A named band and the row kinds it prints for.
  struct TRegleBande {
    const char16_t* Nom;
    std::array<int, 4> Types;  // 0 ends the list
  };

  // Closing rows sort after every real row of their group by these values.
  static constexpr int32_t kIdentifiantFin = 2147483647;
  static String TexteFin(int Taille) { return String(static_cast<size_t>(Taille), u'Z'); }

  // True when TypeCaisse is one of the quoted, comma-separated codes of
  // TypesCaisse; an empty code or a part of a code never is.
  static bool TypeDansListe(const String& TypesCaisse, const String& TypeCaisse);
  // The class-level question the engine asks each candidate report class;
  // Edition gives its codes through a static TypesCaisseGeres().
  template <class Edition>
  static bool CaisseGeree(const String& TypeCaisse) {
    return TypeDansListe(Edition::TypesCaisseGeres(), TypeCaisse);
  }

  // Stores the selection; DsnId > 0 names one declaration, 0 a period.
  virtual void InitialiserSelection(int64_t EtablissementId, const String& DateDeb, const String& DateFin,
                                    const String& TypeCaisse, const String& ChampDeclaration, int64_t DsnId);

  memtable::TkbmMemTable& TableDonnees() { return *FkbmMemTableDonnees; }

  void ChargerBanques();
  // Empty before ChargerBanques; "Banque non renseignée" for an unknown bank.
  String LibelleBanque(bool Detail, int64_t BqeId);
  // "label - organism / delegate", each part only when known.
  String LibelleCaisse(const String& IdentifiantCaisse);
  String ValeurEntetePiedPage(const String& Code) const;
  // Dates as AAAAMMJJ, printed JJ/MM/AAAA, the earlier one first.
  static String PeriodeTexte(const String& Debut, const String& Fin, const String& Prefixe,
                             const String& Separateur);
  // Establishment contributions 023 and 024 are shown but not totalled.
  static bool CompteDansTotal(const String& Code);

  const String& ListeIdDsn() const { return FListeIdDsn; }
  const String& IdDerniereDsn() const { return FIdDerniereDsn; }
  int64_t EtabId() const { return FEtabId; }
  int64_t DsnId() const { return FDsnId; }

 protected:
  // Every subclass's ChargerDonnees runs this first.
  void ChargerDonnees() override;

  // --- Helpers for the patterns every subclass follows ---

  // The organism key of a query row: DC_OPS_ID, ";", DC_DELEGATAIRE.
  static String CleCaisse(db::TDataSet& q);
  // Organism blocks: Ligne for each row with the current key; Fermer with the
  // closing key when the next row's key differs or no row remains.
  static void ParcourirBlocs(db::TDataSet& q, const std::function<String(db::TDataSet&)>& Cle,
                             const std::function<void(const String&)>& Ligne,
                             const std::function<void(const String&)>& Fermer);
  static void ParcourirBlocsCaisse(db::TDataSet& q, const std::function<void(const String&)>& Ligne,
                                   const std::function<void(const String&)>& Fermer) {
    ParcourirBlocs(q, CleCaisse, Ligne, Fermer);
  }
  // Copies every field of the query row that names a column of the current
  // record of the report's table, by its text; BooleensTypes copies boolean
  // columns as booleans instead. A null field leaves the column null.
  void CopierChamps(db::TDataSet& q, bool BooleensTypes = false);
  // "IIF(X_SAISI IS NULL, X_CALC, X_SAISI)" for the column prefix X.
  static String MontantSql(const String& Colonne);
  // A field read as an exact amount; null reads as 0.
  static rtl::Currency LireMontant(db::TField& f);
  // The organism type as a Jet text literal.
  String TypeCaisseSql() const;

  // Named bands print only for their kinds, other bands only as page header
  // or page footer.
  void FiltrerSelonTypes(TCBande& Bande, std::span<const TRegleBande> Regles);
  static bool EstEntetePied(const TCChampDynamique& Champ);
  int TypeBandeCourant();
  // A code naming a column gets its value (a decimal for a currency field,
  // else its text, labelled through Rubrique when one is given and the label
  // is not empty); false when the code names no column.
  bool EvaluerColonne(TCChampDynamique& Champ, const String& Rubrique);
  // What the organism totals share: the page header and footer values (the
  // organism of the current row for "CAISSE"), italics on the payment rows
  // (kind TypeVersement) not declared, and their bank text. True when the
  // field got its value here.
  bool EvaluerChampOrganisme(TCChampDynamique& Champ, int TypeVersement);
  // A code shown with its label and a star when the complementary report
  // leaves it out of its total; the code alone when it has no label.
  void EvaluerCodeEtoile(TCChampDynamique& Champ, const String& Rubrique, const String& Valeur);
  // The rubric a list maps Cle to; empty when none.
  static String RubriqueDe(const rtl::TStringList& Rubriques, const String& Cle);

  rtl::TStringList FEntetePiedPage;
  rtl::TStringList FLibelleCaisse;
  int64_t FDsnId = 0;
  int64_t FEtabId = 0;
  String FDateDeb;
  String FDateFin;
  String FChamp;
  String FListeIdDsn;
  String FTypeCaisse;
  String FIdDerniereDsn;
  std::unique_ptr<memtable::TkbmMemTable> FkbmMemTableBanque;

 private:
  void ChoisirDeclarations();
  void ChargerLibellesCaisses();
  void ChargerEntetePiedPage();
  String MoisEnLettres(const String& Date);

  std::unique_ptr<memtable::TkbmMemTable> FkbmMemTableDonnees;
};
