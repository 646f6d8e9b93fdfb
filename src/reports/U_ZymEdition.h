// The base of every DSN report: load the data into the report's own table
// first, then hand the table, two event handlers and the layout file to the
// layout engine. It carries the connection and data module the engine lends
// it and the lookups several reports share.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "layout/U_CreationComposants.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

class TDataModuleCommun;
namespace db {
class TCustomConnection;
class TDataSet;
}  // namespace db

// A report that found nothing to print. Not logged by the engine.
class ERienAImprimer : public rtl::Exception {
 public:
  ERienAImprimer() : rtl::Exception(u"Aucune donnée à éditer !") {}
  explicit ERienAImprimer(String message) : rtl::Exception(std::move(message)) {}
};

class TZymEdition : public TImpressionQNE {
 public:
  TZymEdition();
  ~TZymEdition() override;

  String CabinetRs;
  String RepertoireQne;
  // Borrowed from the engine, never freed by the report.
  db::TCustomConnection* ConnexionDossier = nullptr;
  TDataModuleCommun* DataModuleCommun = nullptr;

  void Executer() override;

  // "Mars 2024" for a monthly declaration of March 2024; empty for another nature.
  String TrouverPeriode(int32_t DsnId);

  // The path of the layout: RepertoireQne, a separator unless it already
  // ends with one, then NomFichierModele.
  String CheminModele();

  static std::unique_ptr<db::TDataSet> OuvrirRequete(db::TCustomConnection* Connexion, const String& Requete);
  static std::unique_ptr<db::TDataSet> OuvrirRequete(db::TCustomConnection* Connexion, const String& Requete,
                                                     std::initializer_list<rtl::FormatArg> Args);
  // "20240315" -> "15/03/2024"; "202403" -> "03/2024"; empty stays empty.
  static String FormaterDate(const String& Valeur);
  static String FormaterMois(const String& Valeur);
  static String FormaterAdresse(const String& LibVoie, const String& CpltLoc, const String& ServiceDistrib,
                                const String& CodePostal, const String& Localite, const String& Pays,
                                const String& CodeDistrib);

 protected:
  // Gives the dynamic field its value by its code.
  virtual void EvaluerChampDynamique(TCChampDynamique& Champ) = 0;
  // Runs the report's queries or reads its file into the report's table.
  virtual void ChargerDonnees() = 0;
  // Before a band prints for the current row; may set its Masquer.
  virtual void FiltrerBande(TCBande& Bande);
  virtual String NomFichierModele() = 0;

  String LibelleValeur(const String& Rubrique, const String& Valeur, bool AffichageCode);
  bool EstRubriqueDate(const String& Rubrique);
  String LireSiren();
  String LibelleDossier();
  String EtablissementDeclaration(int32_t DsnId);
  String TitreDeclaration(int32_t DsnId);
  // The last declaration of the chain that replaces DsnId (DsnId itself when
  // none does); a chain that loops back fails instead of running forever.
  int32_t DerniereDsnLiee(int32_t DsnId);

  TDataModuleCommun& Commun();
};
