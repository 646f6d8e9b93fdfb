/*
 * Runs the reports against two shared resources, the payroll connection and the common data
 * module. The InitialiserParametres methods set these up and must come before a report, since
 * Preparer merely lends the raw pointers and would otherwise hand over null. A report method gives
 * ExecuterEdition a lambda that creates the report object, calls Preparer, passes the report's own
 * parameters and ends with Executer. The object is freed when the lambda ends, by return or by
 * exception, and a failure reaches the caller after its log line.
 */
#include "library/U_MoteurEditionDsn.h"

#include <limits>

#include "base/U_ZYMChemin.h"
#include "base/U_UtilsDivers.h"
#include "base/U_ZYMLog.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/db/CustomConnection.h"
#include "reports/D_Commun.h"
#include "reports/U_EditionCotisationsSalariesAutre.h"
#include "reports/U_EditionCotisationsSalariesOC.h"
#include "reports/U_EditionFichierDSN.h"
#include "reports/U_EditionListeErreursDeclaration.h"
#include "reports/U_EditionSynthese.h"
#include "reports/U_EditionTotalCotisationsAutres.h"
#include "reports/U_EditionTotalCotisationsOC.h"
#include "reports/U_EditionTotalCotisationsURSSAF.h"
#include "reports/U_EditionVersementsOps.h"
#include "reports/U_EditionHonoraires.h"
#include "reports/U_EditionPrelevementALaSource.h"
#include "reports/U_EditionRemunerationAnnuelle.h"
#include "reports/U_EditionXmlActivitePartielle.h"
#include "reports/U_ZymEdition.h"

namespace {

// No candidate report class handles the organism type; no report is made.
[[noreturn]] void TypeCaisseInvalide(const String& TypeOps) {
  // Being noreturn, it can end a lambda or guard the code below it without a return after the
  // call.
  throw rtl::Exception(rtl::Format(u"\"%s\" n'est pas un type de caisse valide pour cette édition", {TypeOps}));
}

}  // namespace

void U_MoteurEditionDsn_Initialiser() {
  // Makes a repeated start-up do nothing, even if the first one failed to open a log.
  static bool premiere = true;
  if (!premiere) return;
  premiere = false;
  // A log that is already open is kept, and the temporary folder is then not even looked up.
  if (ZYMLog::EstFichierErreurActif()) return;
  // The first attempt passes false to keep existing content; the second, with true, is made only
  // when the first reports failure.
  const String dossier = ZYMChemin::GetCheminTemp();
  // A host's existing log is reopened for appending, never emptied.
  if (!ZYMLog::CreerFichierLog(dossier, String(), false)) ZYMLog::CreerFichierLog(dossier, String(), true);
  // Comes after the attempts to open the file, and is skipped with them when a log was already
  // active.
  EcrireAvertissementTraceEnAttente();
}

// Defined here rather than in the header, where the two owned classes are only declared:
// unique_ptr needs their full types to destroy them.
TMoteurEditionDsn::TMoteurEditionDsn() = default;

TMoteurEditionDsn::~TMoteurEditionDsn() {
  // The data module is freed while the connection still exists; keep this order, which is also the
  // one the member declarations would give.
  FDataModuleCommun.reset();
  FConnexionDossier.reset();
}

void TMoteurEditionDsn::InitialiserParametresDossierJet(const String& CheminBase, const String& MotDePasse) {
  // Passes the owning pointer itself, so that the connection ends up in the member that Preparer
  // reads.
  TDataModuleCommun::InitParametresBaseJet(FConnexionDossier, CheminBase, u"DB_D_RIZI_DSN", MotDePasse);
}

void TMoteurEditionDsn::InitialiserParametresDossierMySql(const String& Serveur, const String& Base,
                                                          const String& Utilisateur, const String& MotDePasse) {
  TDataModuleCommun::InitParametresBaseMySql(FConnexionDossier, Serveur, Base, Utilisateur, MotDePasse);
}

void TMoteurEditionDsn::InitialiserParametresCommunJet(const String& CheminBase) {
  // The reference file is opened without a password.
  FDataModuleCommun = TDataModuleCommun::CreateJet(CheminBase, u"DB_C_RIZI_ZYM", String());
}

void TMoteurEditionDsn::InitialiserParametresCommunMySql(const String& Serveur, const String& Base,
                                                         const String& Utilisateur, const String& MotDePasse) {
  FDataModuleCommun = TDataModuleCommun::CreateMySql(Serveur, Base, Utilisateur, MotDePasse);
}

// Works for a report class that has these five members, with no common base required. It must run
// before Executer, and the report must not outlive the engine, which keeps ownership of both
// pointers. The template can stay in this source file because its callers are here.
template <typename Edition>
void TMoteurEditionDsn::Preparer(Edition& e, const String& FichierDest) {
  e.ConnexionDossier = FConnexionDossier.get();
  e.DataModuleCommun = FDataModuleCommun.get();
  e.FichierDestination = FichierDest;
  e.RepertoireQne = FRepertoireQNE;
  e.CabinetRs = FCabinetRs;
}

// Runs the procedure before returning, which lets the report methods capture the engine and raw
// pointers. An exception that is not a std::exception passes through without a log line.
void TMoteurEditionDsn::ExecuterEdition(const std::function<void()>& Procedure, const String& Entree) {
  try {
    Procedure();
  } catch (const ERienAImprimer&) {
    throw;
  } catch (const std::exception& e) {
    try {
      // A failed fee report gives a line such as "EditerHonoraires | " followed by the message.
      ZYMLog::Signaler(Entree + u" | " + rtl::ExceptionMessage(e));
    } catch (...) {
      // The failure being reported matters more than its log line.
    }
    // The inner handler has ended by now, so this raises the report's own exception again, with
    // its type intact, and not one thrown by the logging.
    throw;
  }
}

// The arguments are fifteen bools in a row, so a swapped pair compiles and silently selects the
// wrong section.
TSectionsEdition TMoteurEditionDsn::SectionsDepuisIndicateurs(
    bool SecVersement, bool SecRemuneration, bool SecRevenuNet, bool SecPrime, bool SecActivite, bool SecAutreRevenu,
    bool SecBaseAssujettie, bool SecCompltBaseAssujettie, bool SecCotisationIndiv, bool SecDeclarationAT,
    bool SecAutreSuspension, bool SecEntree, bool SecSortie, bool SecChangIndiv, bool SecChangContrat) {
  TSectionsEdition s;
  using S = TSectionEdition;
  // Pairs each flag with its section by name. The rows do not follow the argument order (SecPrime
  // comes before SecRevenuNet here), so a section must not be derived from a position.
  const std::pair<bool, S> table[] = {
      {SecVersement, S::seVersement},
      {SecRemuneration, S::seRemuneration},
      {SecPrime, S::sePrime},
      {SecActivite, S::seActivite},
      {SecAutreRevenu, S::seAutreRevenu},
      {SecRevenuNet, S::seRevenuNet},
      {SecDeclarationAT, S::seDeclarationAT},
      {SecAutreSuspension, S::seAutreSuspContrat},
      {SecBaseAssujettie, S::seBaseAssujettie},
      {SecCompltBaseAssujettie, S::seCompltBaseAssujettie},
      {SecCotisationIndiv, S::seCotisationIndiv},
      {SecEntree, S::seEntree},
      {SecSortie, S::seSortie},
      {SecChangIndiv, S::seChangIndividu},
      {SecChangContrat, S::seChangContrat},
  };
  for (const auto& [demande, section] : table)
    if (demande) s.Include(section);
  return s;
}

int32_t TMoteurEditionDsn::Restreindre32(int64_t Valeur) {
  // Compared in 64 bits before the cast: 2147483647 passes and 2147483648 throws. Without the
  // test, 4294967297 would become 1 and the report would cover another record.
  if (Valeur < std::numeric_limits<int32_t>::min() || Valeur > std::numeric_limits<int32_t>::max())
    throw rtl::ERangeError(u"Erreur de vérification d'étendue");
  return static_cast<int32_t>(Valeur);
}

void TMoteurEditionDsn::EditerListeErreursDeclaration(int64_t Id, const String& FichierDest, const String& Filtres) {
  ExecuterEdition([=, this] {
    auto edition = std::make_unique<TEditionListeErreursDeclaration>();
    Preparer(*edition, FichierDest);
    // Narrowed inside the lambda, so that a range error is logged under this entry's name like
    // other failures.
    edition->SetDsnId(Restreindre32(Id));
    edition->SetListeFiltre(Filtres);
    edition->Executer();
  }, u"EditerListeErreursDeclaration");
}

void TMoteurEditionDsn::EditerFichierDsn(const String& FichierSrc, const String& FichierDest, int32_t Phase) {
  ExecuterEdition([=, this] {
    auto edition = std::make_unique<TEditionFichierDSN>();
    Preparer(*edition, FichierDest);
    edition->FichierDsn = FichierSrc;
    // The phase goes to the report as received, with no check at this level.
    edition->PhaseDsn = Phase;
    edition->Executer();
  }, u"EditerFichierDsn");
}

void TMoteurEditionDsn::EditerSynthese(int64_t DsnId, const String& NomFichier, const TSectionsEdition& Sections) {
  ExecuterEdition([=, this] {
    auto edition = std::make_unique<TEditionSynthese>();
    Preparer(*edition, NomFichier);
    // The set of sections is normally the one built by SectionsDepuisIndicateurs from the export's
    // flags.
    edition->Sections = Sections;
    edition->DsnId = Restreindre32(DsnId);
    edition->Executer();
  }, u"EditerSynthese");
}

// Asks the three report classes in turn whether they handle TypeOps, and the first that accepts
// makes the report. The order therefore matters if a type were accepted by two of them. When none
// accepts, the exception is raised inside the lambda and so gets logged.
void TMoteurEditionDsn::EditerTotalCotisations(int64_t EtablissementId, const String& DateDeb, const String& DateFin,
                                               const String& Champ, const String& TypeOps, const String& FichierDest) {
  ExecuterEdition([=, this] {
    if (TAbstractEditionCotisation::CaisseGeree<TEditionTotalCotisationsURSSAF>(TypeOps)) {
      auto edition = std::make_unique<TEditionTotalCotisationsURSSAF>();
      Preparer(*edition, FichierDest);
      // The last argument is what separates this total from EditerDetailCotisations, which runs
      // the same class with true. The establishment identifier is passed on in 64 bits, without
      // Restreindre32.
      edition->Initialiser(EtablissementId, DateDeb, DateFin, Champ, TypeOps, false);
      edition->Executer();
      // Leaves the lambda only; ExecuterEdition then returns normally.
      return;
    }
    if (TAbstractEditionCotisation::CaisseGeree<TEditionTotalCotisationsOC>(TypeOps)) {
      auto edition = std::make_unique<TEditionTotalCotisationsOC>();
      Preparer(*edition, FichierDest);
      edition->Initialiser(EtablissementId, DateDeb, DateFin, Champ, TypeOps);
      edition->Executer();
      return;
    }
    if (TAbstractEditionCotisation::CaisseGeree<TEditionTotalCotisationsAutres>(TypeOps)) {
      auto edition = std::make_unique<TEditionTotalCotisationsAutres>();
      Preparer(*edition, FichierDest);
      edition->Initialiser(EtablissementId, DateDeb, DateFin, Champ, TypeOps);
      edition->Executer();
      return;
    }
    TypeCaisseInvalide(TypeOps);
  }, u"EditerTotalCotisations");
}

void TMoteurEditionDsn::EditerDetailCotisations(int64_t EtablissementId, const String& DateDeb, const String& DateFin,
                                                const String& Champ, const String& TypeOps,
                                                const String& FichierDest) {
  ExecuterEdition([=, this] {
    // Only the URSSAF class has a detailed form here, so a type accepted by the other two total
    // reports alone is refused before a report object is created.
    if (!TAbstractEditionCotisation::CaisseGeree<TEditionTotalCotisationsURSSAF>(TypeOps)) TypeCaisseInvalide(TypeOps);
    auto edition = std::make_unique<TEditionTotalCotisationsURSSAF>();
    Preparer(*edition, FichierDest);
    edition->Initialiser(EtablissementId, DateDeb, DateFin, Champ, TypeOps, true);
    edition->Executer();
  }, u"EditerDetailCotisations");
}

// Chooses as EditerTotalCotisations does, but between two classes: OC first, then Autre. A type
// that neither accepts is an error, even if the total report handles it.
void TMoteurEditionDsn::EditerCotisationsParSalarie(int64_t EtablissementId, const String& DateDeb,
                                                    const String& DateFin, const String& Champ, const String& TypeOps,
                                                    bool TriParNom, const String& FichierDest) {
  ExecuterEdition([=, this] {
    if (TAbstractEditionCotisation::CaisseGeree<TEditionCotisationsSalariesOC>(TypeOps)) {
      auto edition = std::make_unique<TEditionCotisationsSalariesOC>();
      Preparer(*edition, FichierDest);
      edition->Initialiser(EtablissementId, DateDeb, DateFin, Champ, TypeOps, TriParNom);
      edition->Executer();
      return;
    }
    if (TAbstractEditionCotisation::CaisseGeree<TEditionCotisationsSalariesAutre>(TypeOps)) {
      auto edition = std::make_unique<TEditionCotisationsSalariesAutre>();
      Preparer(*edition, FichierDest);
      edition->Initialiser(EtablissementId, DateDeb, DateFin, Champ, TypeOps, TriParNom);
      edition->Executer();
      return;
    }
    TypeCaisseInvalide(TypeOps);
  }, u"EditerCotisationsParSalarie");
}

void TMoteurEditionDsn::EditerRemunerationAnnuelle(int64_t EtablissementId, int64_t SalarieId, int32_t Annee,
                                                   const String& FichierDest) {
  ExecuterEdition([=, this] {
    // Both identifiers are checked before the report object is created. Initialiser takes the
    // establishment first and the employee second, the same order as this method's parameters.
    const int32_t salarie = Restreindre32(SalarieId);
    const int32_t etablissement = Restreindre32(EtablissementId);
    auto edition = std::make_unique<TZymEditionRemunerationAnnuelle>();
    Preparer(*edition, FichierDest);
    edition->Initialiser(etablissement, salarie, Annee);
    edition->Executer();
  }, u"EditerRemunerationAnnuelle");
}

void TMoteurEditionDsn::EditerPaiementsDeclaration(int64_t DsnId, const String& FichierDest) {
  ExecuterEdition([=, this] {
    auto edition = std::make_unique<TEditionVersementsOPS>();
    Preparer(*edition, FichierDest);
    // Takes the 64-bit identifier as it is, whereas EditerSynthese narrows its own.
    edition->Initialiser(DsnId);
    edition->Executer();
  }, u"EditerPaiementsDeclaration");
}

void TMoteurEditionDsn::EditerPrelevementALaSource(int64_t EtablissementId, const String& DateDeb,
                                                   const String& DateFin, const String& Champ, bool TriParNom,
                                                   const String& FichierDest) {
  ExecuterEdition([=, this] {
    auto edition = std::make_unique<TZymEditionPrelevementALaSource>();
    Preparer(*edition, FichierDest);
    // No organism type is involved, so there is a single report class and no choice to make.
    edition->Initialiser(EtablissementId, DateDeb, DateFin, Champ, TriParNom);
    edition->Executer();
  }, u"EditerPrelevementALaSource");
}

void TMoteurEditionDsn::EditerHonoraires(int64_t DsnId, const String& FichierDest) {
  ExecuterEdition([=, this] {
    auto edition = std::make_unique<TZymEditionHonoraires>();
    Preparer(*edition, FichierDest);
    // Initialiser follows Preparer, so the connection and the data module are already in the
    // report when it receives the identifier.
    edition->Initialiser(DsnId);
    edition->Executer();
  }, u"EditerHonoraires");
}

// Unlike the other report methods it takes raw pointers, and the lambda copies the pointers, not
// the text. They must stay valid until the call returns.
void TMoteurEditionDsn::EditerXmlActivitePartielle(const char16_t* FichierXml, const char16_t* FichierDest) {
  ExecuterEdition([=, this] {
    // Converted inside the lambda, so that a failure while making the strings is logged too.
    const String xml = rtl::S(FichierXml);
    const String dest = rtl::S(FichierDest);
    auto edition = std::make_unique<TZymEditionXmlActivitePartielle>();
    Preparer(*edition, dest);
    edition->Initialiser(xml);
    edition->Executer();
  }, u"EditerXmlActivitePartielle");
}
