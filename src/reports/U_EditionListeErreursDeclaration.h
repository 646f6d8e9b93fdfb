// The control results of a declaration (errors, warnings, information) as
// the host filtered them, each with the object it points to and its message
// cut into printable lines.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/memtable/MemTable.h"
#include "platform/rtl/StringList.h"
#include "reports/U_ZymEdition.h"

// Which window built the filter: kinds of result, or rubric=target pairs.
enum TListeErreurProvenance { lepFenetreControle, lepFenetreDetail };

class TEditionListeErreursDeclaration : public TZymEdition {
 public:
  static constexpr int TailleLot = 30;
  static constexpr int LargeurLigne = 140;

  TEditionListeErreursDeclaration();
  ~TEditionListeErreursDeclaration() override;

  int32_t DsnId() const { return FDsnId; }
  void SetDsnId(int32_t Valeur) { FDsnId = Valeur; }
  // "0;1" (kinds of result) or "S21.G00.40.001=125;..." (rubric and target).
  void SetListeFiltre(const String& Value);

  TListeErreurProvenance Provenance() const { return FProvenance; }
  const TStringList& Filtres() const { return FFiltres; }
  memtable::TkbmMemTable& Table() { return *FTable; }

  // The WHERE condition of one batch of filter items; an item not of its
  // expected form fails rather than reaching the query.
  String ConditionLot(int Debut, int Nombre) const;
  // The message in pieces of at most Largeur characters: cut at each CR LF
  // (dropped), else at the last blank that keeps the piece within the width
  // (dropped), else hard at the width. An empty message gives one empty piece.
  static std::vector<String> DecouperMessage(const String& Message, int Largeur);
  String DescriptionCible(int32_t Cible, const String& Segment);

 protected:
  void ChargerDonnees() override;
  void EvaluerChampDynamique(TCChampDynamique& Champ) override;
  String NomFichierModele() override;

 private:
  String Salarie(const String& Condition);
  String SalarieParId(int32_t DsId);
  String SalarieParSalId(int32_t SalId, int32_t Dsn);
  String Contrat(const String& Condition);
  String ContratParId(int32_t DcId);
  String ContratParCtId(int32_t CtId, int32_t Dsn);
  String Versement(int32_t VerId);
  String VersementPar(const String& Table, const String& Cle, int32_t Cible);
  String BaseAssujettie(int32_t BaId);
  String BaseAssujettiePar(const String& Table, const String& Cle, int32_t Cible);
  String Affiliation(int32_t ApId);
  String OrganismeContrat(int32_t DccId);
  String Bordereau(const String& Source);

  int32_t FDsnId = 0;
  TStringList FFiltres;
  TListeErreurProvenance FProvenance = lepFenetreControle;
  std::unique_ptr<memtable::TkbmMemTable> FTable;
};
