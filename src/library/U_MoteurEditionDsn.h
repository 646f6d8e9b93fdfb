// The report engine object: one per process, created and freed by the
// exports. It owns the payroll connection and the common data module and
// runs each report call through ExecuterEdition.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/rtl/String.h"
#include "reports/U_EditionSynthese.h"

class TDataModuleCommun;
namespace db {
class TCustomConnection;
}

// Unit start-up: opens the host's log file when no earlier start-up did.
void U_MoteurEditionDsn_Initialiser();

class TMoteurEditionDsn {
 public:
  TMoteurEditionDsn();
  ~TMoteurEditionDsn();
  TMoteurEditionDsn(const TMoteurEditionDsn&) = delete;
  TMoteurEditionDsn& operator=(const TMoteurEditionDsn&) = delete;

  const String& CabinetRs() const { return FCabinetRs; }
  void Set_CabinetRs(const String& Valeur) { FCabinetRs = Valeur; }
  const String& RepertoireQne() const { return FRepertoireQNE; }
  void Set_RepertoireQne(const String& Valeur) { FRepertoireQNE = Valeur; }

  void InitialiserParametresDossierJet(const String& CheminBase, const String& MotDePasse);
  void InitialiserParametresDossierMySql(const String& Serveur, const String& Base, const String& Utilisateur,
                                         const String& MotDePasse);
  void InitialiserParametresCommunJet(const String& CheminBase);
  void InitialiserParametresCommunMySql(const String& Serveur, const String& Base, const String& Utilisateur,
                                        const String& MotDePasse);

  void EditerListeErreursDeclaration(int64_t Id, const String& FichierDest, const String& Filtres);
  void EditerFichierDsn(const String& FichierSrc, const String& FichierDest, int32_t Phase);
  void EditerSynthese(int64_t DsnId, const String& NomFichier, const TSectionsEdition& Sections);
  void EditerTotalCotisations(int64_t EtablissementId, const String& DateDeb, const String& DateFin,
                              const String& Champ, const String& TypeOps, const String& FichierDest);
  void EditerDetailCotisations(int64_t EtablissementId, const String& DateDeb, const String& DateFin,
                               const String& Champ, const String& TypeOps, const String& FichierDest);
  void EditerCotisationsParSalarie(int64_t EtablissementId, const String& DateDeb, const String& DateFin,
                                   const String& Champ, const String& TypeOps, bool TriParNom,
                                   const String& FichierDest);
  void EditerRemunerationAnnuelle(int64_t EtablissementId, int64_t SalarieId, int32_t Annee,
                                  const String& FichierDest);
  void EditerPaiementsDeclaration(int64_t DsnId, const String& FichierDest);
  void EditerPrelevementALaSource(int64_t EtablissementId, const String& DateDeb, const String& DateFin,
                                  const String& Champ, bool TriParNom, const String& FichierDest);
  void EditerHonoraires(int64_t DsnId, const String& FichierDest);
  void EditerXmlActivitePartielle(const char16_t* FichierXml, const char16_t* FichierDest);

  // Runs one report procedure: a report with nothing to print passes
  // through unlogged, any other failure is logged as one line (the entry
  // name, " | ", the message) and raised again.
  static void ExecuterEdition(const std::function<void()>& Procedure, const String& Entree);

  // The sections asked for by the fifteen flags of the export, in the
  // export's argument order.
  static TSectionsEdition SectionsDepuisIndicateurs(
      bool SecVersement, bool SecRemuneration, bool SecRevenuNet, bool SecPrime, bool SecActivite,
      bool SecAutreRevenu, bool SecBaseAssujettie, bool SecCompltBaseAssujettie, bool SecCotisationIndiv,
      bool SecDeclarationAT, bool SecAutreSuspension, bool SecEntree, bool SecSortie, bool SecChangIndiv,
      bool SecChangContrat);

  // 64-bit identifier narrowed to 32 bits, or a range error.
  static int32_t Restreindre32(int64_t Valeur);

 private:
  // The report borrows both for one call; the data module goes first when
  // the engine is freed, then the payroll connection.
  template <typename Edition>
  void Preparer(Edition& e, const String& FichierDest);

  String FCabinetRs;
  String FRepertoireQNE;
  std::unique_ptr<db::TCustomConnection> FConnexionDossier;
  std::unique_ptr<TDataModuleCommun> FDataModuleCommun;
};
