// The report engine: loads a layout, binds its value fields to a dataset and
// prints it to one destination under the process-wide print lock.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "layout/U_Bandes.h"
#include "layout/U_Composants.h"
#include "layout/U_EnteteQNE.h"
#include "layout/U_Impression.h"
#include "layout/U_ListeComposants.h"

class TZYMProgressBar;
class TCCommentaire;

enum TExecutionMacro : uint8_t { emToujours, emJamais, emPremiereFois };

using TComposantEvnt = std::function<void(TCChampDynamique&)>;
using TImprimerBandeEvnt = std::function<void(TCBande&)>;
using TImpressionQNEEvnt = std::function<void(TImpressionQNE&)>;
using TSurErreurConversionEvnt = std::function<double(const String&)>;

// The engine's own query: SQL text with ":P1", ":P2"... parameters.
struct TRequeteMoteur {
  String DatabaseName;
  String SQL;
  std::vector<String> Parametres;  // values of :P1, :P2, ...
};

class TImpressionQNE {
 public:
  // With an owner the engine prints PDF through a printer of its own
  // (MultiThread); the owner is not kept.
  explicit TImpressionQNE(const void* owner = nullptr);
  virtual ~TImpressionQNE();
  TImpressionQNE(const TImpressionQNE&) = delete;
  TImpressionQNE& operator=(const TImpressionQNE&) = delete;

  // --- properties ---
  const String& FichierSource() const { return fichier_source_; }
  void SetFichierSource(const String& f);
  const String& FichierSourceOrigine() const { return fichier_source_origine_; }
  String FichierDestination;
  TDestinationImpression DestImp = diPDF;
  db::TDataSet* Donnees() const { return donnees_; }
  void SetDonnees(db::TDataSet* d);
  bool MultiThread;
  const String& Portee() const { return portee_; }
  void SetPortee(const String& p);
  String FichierStyle;
  int NbPagesAvant = 0;
  TZYMProgressBar* BarreDeProgression = nullptr;
  uint8_t TailleEtiq = 1;
  TTypeChampsVivants TypeChampsVivants() const { return type_champs_vivants_; }
  void SetTypeChampsVivants(TTypeChampsVivants t);
  String FichierMacro, Macro, MacroForcerCalculExcel;
  TExecutionMacro ExecutionMacro = emToujours;
  bool UtiliseQNEIndex = false;
  TWPDevModes PDFModes = 0;
  uint8_t Langue = 0;
  String ContexteTraduction;

  TComposantEvnt SurEvaluerDynas;
  TSurErreurConversionEvnt SurRefsNonTrouvees;
  TComposantEvnt SurEvaluerCommentaires;
  TImprimerBandeEvnt SurImprimerBande;
  TImpressionQNEEvnt SurApresChargement;
  TImpressionQNEEvnt SurInitialiserSourceDeDonnees;
  TImpressionQNEEvnt SurInteraction;

  TEnregHeader Header;
  TListeComposants& Composants() { return composants_; }
  TListeComposants& ComposantsVivants() { return vivants_; }
  TListeComposants& ComposantsOle() { return ole_; }
  TListeBandes& Bandes() { return bandes_; }
  // Start 1, end 1, start 2, end 2... (outermost level first), band mode only.
  TListeComposants& ListeRuptures() { return ruptures_; }
  TCBande* BandeComplementaire() const { return fdp_dt_.get(); }
  int IndexBandeDetail() const { return index_detail_; }

  int NbPages = 0;
  int NbPagesReel() const { return nb_pages_reel_; }
  int NumPageEnCoursImpression = 0;
  bool FDP() const;
  int NbChampsModifiables = 0;
  int NbChampsInteractifs = 0;
  bool Accessible() const { return NbChampsModifiables > 0 || NbChampsInteractifs > 0; }
  int HauteurPageOrg() const { return Header.Orientation == poLandscape ? 748 : 1078; }
  int LargeurPageOrg() const { return Header.Orientation == poLandscape ? 1078 : 748; }
  bool EtatVide = false;
  bool GestionAutoPagination = true;
  TFormatEtat FormatEtat() const { return TypeFichierEtat(fichier_source_); }
  TFormatEtat FormatEtatImpression() const;
  canvas::TFont FontZoneCommentaire;
  canvas::TBitmap* BitMapEtiquette() const { return etiquette_.get(); }
  bool Termine() const { return termine_; }
  TWPPDFPrinterOrientable* WPPDFPrinterInterne() const { return pdf_interne_.get(); }
  bool GestionSpool = true;

  // --- operations ---
  virtual void Charger();
  bool EtatCharge() const { return bandes_.NbComposants() > 0; }
  virtual void Executer();
  void InitialiserSourceDeDonnees();
  void VerifierSourceDeDonnees();
  void Imprimer(bool fenetreProgression = false, const String& texteProgression = String());
  void Reinitialiser();
  void ModifierFichierCommentaire(const String& nom) { Header.FichierCom = nom; }
  void ModifierCheminCommentaire(const String& dossier) { Header.CheminCom = dossier; }
  void ModifierAccesBDD(const String& alias, const String& table) {
    Header.Alias = alias;
    Header.Table = table;
  }
  // Takes ownership of the item (as every item in Composants).
  void AffilierComposant(TCComposant* c);
  void AffilierTampon(TCTampon* tampon, bool arrierePlan);
  void RetirerComposant(TCComposant* c);
  TRequeteMoteur ConstruireRequete() const;

  // Fills the engine's lists and header from FichierSource (the layout file
  // unit installs it at start-up).
  static inline std::function<void(TImpressionQNE&)> ChargeurImpression;
  // The whole run of a QNE layout: the document opened on the destination,
  // the dataset walked and the bands laid out page by page, the document closed.
  virtual void ImprimerEtatQNE();
  void ImprimerEtatFondDePage();
  void ImprimerEtatDetail();
  // Places one band at the current position, breaking the page when needed.
  void PlacerBande(TCBande* bande);
  // Prints one band and its items with its top at offset; false when skipped.
  bool ImprimerBande(int offset, TCBande* bande, bool fusion);
  void EvaluerChampsBande(TCBande* bande, bool fusion);
  void NumeroterComposantsBande(TCBande* bande);
  void CalculerTotaux(TCBande* bande);
  void CompleterPage();
  void ImprimerRupture(int v);
  String CleRupture(int v);
  void ImprimerDetails();
  void ImprimerCommentaireFinal();
  // The first comment zone among band 1's items.
  TCCommentaire* TrouverCommentaire() const;
  void ImprimerTampons();
  void RemettreCalculsAZero();
  bool DebutDonnees() const;
  bool FinDonnees() const;
  void NouvellePage(bool avecTampons);
  // The current vertical position of a run (page units from the page top).
  int PositionY() const { return y_; }

  // The destination's canvas for the items (the engine's own PDF printer first).
  canvas::TCanvas* CanvasCourant() const;

 protected:
  String fichier_source_;
  String fichier_source_origine_;
  db::TDataSet* donnees_ = nullptr;
  String portee_;
  TTypeChampsVivants type_champs_vivants_ = tcvOrigine;
  TListeComposants composants_, vivants_, ole_, ruptures_;
  TListeBandes bandes_;
  std::unique_ptr<TCBande> fdp_dt_;
  int index_detail_ = -1;
  int nb_pages_reel_ = 0;
  bool termine_ = true;
  std::unique_ptr<TWPPDFPrinterOrientable> pdf_interne_;
  std::unique_ptr<canvas::TBitmap> etiquette_;

  void ConstruireRuptures();
  // Page form with a comment file: the style's comment font, or a full-page
  // zone when the layout has none.
  void PreparerZoneCommentaire();
  void AbandonnerDocument();
  void OuvrirDocument();
  void FermerDocument();
  void ImprimerComposant(TCComposant* c);
  // The band event asked; true when the band is masked for this print.
  bool BandeMasquee(TCBande* bande);
  bool ImprimerBandeNonMasquee(int offset, TCBande* bande, bool fusion);
  // The child band that follows it in the band list, and its own chain.
  void PlacerEnfants(TCBande* bande);
  TCBande* BasDePage() const { return bandes_.LBande(bandes_.NbComposants()); }
  int y_ = 0;
};

// The process-wide print lock (re-entrant, as a critical section).
std::recursive_mutex& VerrouImpression();

void U_CreationComposants_Initialiser();
void U_CreationComposants_Finaliser();
