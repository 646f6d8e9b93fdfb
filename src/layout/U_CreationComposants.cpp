/*
 * Loads a layout into bands and items, links them to the engine, then prints them band by band to
 * the chosen destination. Charger has to come first, then InitialiserSourceDeDonnees to hand out
 * the dataset, then Imprimer, which holds the process-wide lock for the whole run; Executer chains
 * the three. A run either repeats band 1 as a full page, or walks the records through nested
 * groups and detail bands. In that second mode PlacerBande decides on page breaks from y_, the
 * height already used on the current page, and ImprimerBandeNonMasquee evaluates and draws. Bands
 * and their child lists only refer to items, which the engine owns through composants_.
 */
#include "layout/U_CreationComposants.h"

#include <unistd.h>

#include "layout/U_Chart.h"
#include "layout/U_ChampDynamique.h"
#include "layout/U_Commentaire.h"
#include "layout/U_FichiersEditeur.h"
#include "layout/U_LiensServices.h"
#include "layout/U_Prevu.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Format.h"
#include "ui/U_ZYMLangue.h"
#include "ui/U_ZYMProgressBar.h"

namespace {
std::unique_ptr<std::recursive_mutex> g_verrou;
std::once_flag g_verrou_once;

// Gives the UTF-8 form of a path with forward slashes, for system calls: "out\a.pdf" becomes
// "out/a.pdf". A drive letter, if there is one, is kept.
std::string CheminSysteme(const String& p) {
  std::string s = rtl::ToUtf8(p);
  for (auto& c : s)
    if (c == '\\') c = '/';
  return s;
}
}  // namespace

// The mutex is recursive, so an event handler that starts another print on the same thread during
// a run does not block itself.
std::recursive_mutex& VerrouImpression() {
  // Programs that skip the library start-up (tests) still get one lock.
  std::call_once(g_verrou_once, [] {
    if (!g_verrou) g_verrou = std::make_unique<std::recursive_mutex>();
  });
  return *g_verrou;
}

void U_CreationComposants_Initialiser() { VerrouImpression(); }

void U_CreationComposants_Finaliser() {}

// --- TImpressionQNE ---------------------------------------------------------------

TImpressionQNE::TImpressionQNE(const void* owner) : MultiThread(owner != nullptr) {
  FontZoneCommentaire.Name = u"Times New Roman";
  FontZoneCommentaire.SetSize(10);
}

TImpressionQNE::~TImpressionQNE() {
  liens::Ecrire(u"TImpressionQNE.Destroy", fichier_source_ + u"-Libération mémoire");
  Reinitialiser();
  liens::Ecrire(u"TImpressionQNE.Destroy", u"Nettoyage références");
  if (pdf_interne_ && pdf_interne_->Printing()) pdf_interne_->Abort();
}

void TImpressionQNE::SetFichierSource(const String& f) {
  fichier_source_ = f;
  // The first source ever set is remembered; later calls change only the current one.
  if (fichier_source_origine_.empty()) fichier_source_origine_ = f;
  TFormatEtat k = FormatEtat();
  // ole_ is filled by Charger, so the snapshot is refreshed only when a layout is already loaded.
  // List positions start at 1.
  if ((k == feExcel || k == feWord) && ole_.NbComposants() > 0)
    if (auto* ole = dynamic_cast<TCOle*>(ole_.LComposant(1))) ole->ChargerOle(f);
}

void TImpressionQNE::SetDonnees(db::TDataSet* d) { donnees_ = d; }

void TImpressionQNE::SetPortee(const String& p) {
  if (p == portee_) return;
  portee_ = p;
}

void TImpressionQNE::SetTypeChampsVivants(TTypeChampsVivants t) {
  type_champs_vivants_ = t;
  // This loop reaches only the fields loaded so far, since vivants_ is rebuilt by each Charger.
  for (TCComposant* c : vivants_) c->AppliquerTypeChampsVivants(t);
}

// The type of band 1 selects the print mode. A layout without bands also counts as a page
// background, which keeps ConstruireRuptures and the detail run, both of which rely on bands, away
// from it.
bool TImpressionQNE::FDP() const { return bandes_.NbComposants() == 0 || bandes_.LBande(1)->TypeBande() == tbFDP; }

TFormatEtat TImpressionQNE::FormatEtatImpression() const {
  TFormatEtat f = FormatEtat();
  if (f == feWord && !FichierStyle.empty()) return feWord;
  return f;
}

void TImpressionQNE::Reinitialiser() {
  // The lists that merely point at items are emptied before the items are destroyed, so none is
  // left holding dead pointers.
  ruptures_.ToutEffacer();
  fdp_dt_.reset();
  index_detail_ = -1;
  vivants_.ToutEffacer();
  ole_.ToutEffacer();
  // Items belong to the engine through Composants; bands through Bandes.
  for (int i = 1; i <= bandes_.NbComposants(); ++i) bandes_.LBande(i)->ComposantsEnfants().ToutEffacer();
  composants_.DetruireComposants();
  bandes_.DetruireComposants();
}

// Pairs each group start with its end from the outside in. With bands 1 header, 2 start A, 3 start
// B, 4 detail, 5 end B, 6 end A, 7 footer, start 2 searches down from 7 and finds 6, then start 3
// searches down from 5 and finds 5. ruptures_ then holds 2, 6, 3, 5: starts at odd positions, each
// followed by its end, outermost group first. The printing and query code step through it by two.
void TImpressionQNE::ConstruireRuptures() {
  ruptures_.ToutEffacer();
  int n = bandes_.NbComposants();
  int fin = n + 1;  // the end search continues upwards from here
  for (int i = 2; i <= n; ++i) {
    TCBande* debut = bandes_.LBande(i);
    if (debut->TypeBande() != tbDebutRupture) continue;
    int j = fin - 1;
    while (j > i && bandes_.LBande(j)->TypeBande() != tbFinRupture) --j;
    // A start with no end band left below it makes the layout unusable, so loading fails here.
    if (j <= i) throw EMoteurImpression(ceMauvaisFormat, fichier_source_);
    ruptures_.Ajoute(debut);
    ruptures_.Ajoute(bandes_.LBande(j));
    fin = j;
  }
  index_detail_ = bandes_.RechercherBande(tbDetail, 1);
  // The filler band that CompleterPage stretches between the last band and the footer. It copies
  // the detail's left edge, width and colour so that the column runs on down the page; its height
  // is set at each use.
  fdp_dt_ = std::make_unique<TCBande>();
  fdp_dt_->SetTypeBande(tbComplementaire);
  fdp_dt_->ImpressionQNE = this;
  TCBande* detail = index_detail_ > 0 ? bandes_.LBande(index_detail_) : nullptr;
  fdp_dt_->Left = detail ? detail->Left : 0;
  fdp_dt_->Width = detail ? detail->Width : LargeurPageOrg();
  fdp_dt_->Color = detail ? detail->Color : canvas::clWhite;
  fdp_dt_->Brush.Color = fdp_dt_->Color;
  fdp_dt_->Top = 0;
  fdp_dt_->Height = 0;
}

void TImpressionQNE::Charger() {
  Reinitialiser();
  try {
    if (!ChargeurImpression) throw EMoteurImpression(ceOuvertureImpossible, fichier_source_);
    ChargeurImpression(*this);
    if (FormatEtat() == feQuickRep && MultiThread) throw EMoteurImpression(ceQRNonMultiThread);
    // This may add an item to composants_, so it runs before the loop below, which then links that
    // item like the loaded ones.
    if (FDP() && !Header.FichierCom.empty()) PreparerZoneCommentaire();
    NbChampsModifiables = 0;
    NbChampsInteractifs = 0;
    for (TCComposant* c : composants_) {
      c->ImpressionQNE = this;
      c->RelierMoteur(*this);
      if (c->CommeChampDynamique()) vivants_.Ajoute(c);
      if (dynamic_cast<TCOle*>(c)) ole_.Ajoute(c);
      // Value fields are left out of the translation; only the captions of plain labels go through
      // it.
      if (Langue != 0 && !c->CommeChampDynamique())
        if (auto* l = dynamic_cast<TCLabel*>(c)) l->Caption = ZYMLangue::Traduire(ContexteTraduction, l->Caption, Langue);
      if (auto* r = dynamic_cast<TCRubrique*>(c)) {
        if (r->NiveauTab == ntModif) ++NbChampsModifiables;
        if (r->NiveauTab == ntInter) ++NbChampsInteractifs;
      }
    }
    for (int i = 1; i <= bandes_.NbComposants(); ++i) bandes_.LBande(i)->ImpressionQNE = this;
    if (!FDP()) ConstruireRuptures();
  } catch (...) {
    // A partial layout would print as a success on the next run.
    Reinitialiser();
    throw;
  }
  // Raised outside the try block: an exception from the handler reaches the caller but leaves the
  // loaded layout in place.
  if (SurApresChargement) SurApresChargement(*this);
}

// Makes sure a page background with a comment file has a zone to show it in. An existing zone is
// kept and only the font may come from the style file; otherwise a full-page zone is added to band
// 1.
void TImpressionQNE::PreparerZoneCommentaire() {
  bool zone = false;
  for (TCComposant* c : composants_) zone = zone || dynamic_cast<TCCommentaire*>(c);
  if (zone) {
    if (!FichierStyle.empty())
      if (auto police = PoliceCommentaire(FichierStyle)) FontZoneCommentaire = *police;
    return;
  }
  if (bandes_.NbComposants() == 0) return;
  TCBande* page = bandes_.LBande(1);
  auto z = std::make_unique<TCCommentaire>();
  z->ImpressionQNE = this;
  z->SetBandeMere(page);
  z->SetPageComplete(true);
  composants_.Ajoute(z.get());
  // The raw pointer is now in both lists, but only composants_ destroys it, hence the release.
  page->ComposantsEnfants().Ajoute(z.release());
}

TCCommentaire* TImpressionQNE::TrouverCommentaire() const {
  if (bandes_.NbComposants() == 0) return nullptr;
  for (TCComposant* c : bandes_.LBande(1)->ComposantsEnfants())
    if (auto* z = dynamic_cast<TCCommentaire*>(c)) return z;
  return nullptr;
}

void TImpressionQNE::Executer() {
  // A QuickReport source is reloaded at each run, other formats only when nothing is loaded.
  if (FormatEtat() == feQuickRep || !EtatCharge()) Charger();
  InitialiserSourceDeDonnees();
  Imprimer(false);
}

// A missing dataset is an error only if at least one item cannot print without it; a layout of
// fixed labels and shapes runs with none.
void TImpressionQNE::VerifierSourceDeDonnees() {
  if (donnees_) return;
  for (TCComposant* c : composants_)
    if (c->ExigeDonnees()) throw EMoteurImpression(ceErreurBDD);
}

void TImpressionQNE::InitialiserSourceDeDonnees() {
  // The handler comes first because it may set the dataset through SetDonnees; the items then
  // receive the final pointer, which may be null.
  if (SurInitialiserSourceDeDonnees) SurInitialiserSourceDeDonnees(*this);
  for (TCComposant* c : composants_) c->AttribuerDonnees(donnees_);
  VerifierSourceDeDonnees();
}

// Builds the query from the table, the groups and the scope. With table CLIENTS, groups on REGION
// and VILLE and scope "Nord;Lyon", the text is SELECT * FROM CLIENTS WHERE REGION = :P1 AND VILLE
// = :P2 ORDER BY REGION, VILLE, with Nord and Lyon as parameters. A scope of "Nord" filters on
// REGION alone, and values beyond the number of groups are ignored.
TRequeteMoteur TImpressionQNE::ConstruireRequete() const {
  TRequeteMoteur r;
  r.DatabaseName = Header.Alias;
  r.SQL = u"SELECT * FROM " + Header.Table;
  std::vector<String> valeurs = portee_.empty() ? std::vector<String>{} : rtl::SplitString(portee_, u";");
  size_t v = 0;
  bool where = false;
  // Puts WHERE before the first condition and AND before the following ones, so callers need not
  // know which came first.
  auto joindre = [&](const String& cond) {
    r.SQL += (where ? u" AND " : u" WHERE ") + cond;
    where = true;
  };
  std::vector<String> champs;
  for (int i = 1; i <= ruptures_.NbComposants(); i += 2) {
    auto* rup = dynamic_cast<TCRupture*>(ruptures_.LComposant(i));
    champs.push_back(rup ? rup->Champ : String());
  }
  for (const String& champ : champs) {
    if (v >= valeurs.size()) break;
    r.Parametres.push_back(valeurs[v++]);
    joindre(champ + u" = :P" + rtl::IntToStr(static_cast<int64_t>(r.Parametres.size())));
  }
  if (UtiliseQNEIndex) {
    // With the QNE index the rows come in QNE_NUM order, which replaces the sort on the group
    // fields.
    joindre(u"QNE_TYPE <> 'S'");
    r.SQL += u" ORDER BY QNE_NUM";
  } else if (!champs.empty()) {
    String ordre;
    for (const String& c : champs) ordre += (ordre.empty() ? u"" : u", ") + c;
    r.SQL += u" ORDER BY " + ordre;
  }
  return r;
}

// The engine takes ownership of the item. When no band contains it, it is still owned through
// composants_ but sits in no band's child list.
void TImpressionQNE::AffilierComposant(TCComposant* c) {
  c->ImpressionQNE = this;
  composants_.Ajoute(c);
  TCBande* b = bandes_.TrouverBandeMere(*c);
  c->SetBandeMere(b);
  if (b) b->ComposantsEnfants().Ajoute(c);
}

// Children are drawn in list order, so a stamp meant for the background must stand before the
// plain labels. With children shape, L1, field, L2, the labels are taken out, the stamp is
// appended, and the labels return: shape, field, stamp, L1, L2. In the other cases the stamp is
// simply appended.
void TImpressionQNE::AffilierTampon(TCTampon* tampon, bool arrierePlan) {
  if (!FDP() || !arrierePlan) {
    AffilierComposant(tampon);
    return;
  }
  TCBande* b = bandes_.TrouverBandeMere(*tampon);
  if (!b) {
    // Not attached: the caller keeps it.
    return;
  }
  TListeComposants& enfants = b->ComposantsEnfants();
  std::vector<TCComposant*> labels;
  // Walking from the end keeps the remaining positions valid while items are removed; inserting at
  // the front of labels restores their original order.
  for (int i = enfants.NbComposants(); i >= 1; --i) {
    TCComposant* c = enfants.LComposant(i);
    if (dynamic_cast<TCLabel*>(c) && !dynamic_cast<TCTampon*>(c) && !c->CommeChampDynamique() && !c->ComposantStyle) {
      labels.insert(labels.begin(), c);
      enfants.Supprime(i);
    }
  }
  AffilierComposant(tampon);
  for (TCComposant* c : labels) enfants.Ajoute(c);
}

// Takes the item out of its band and of the engine's lists, then deletes it, so the caller's
// pointer is dead afterwards. bandes_ and ruptures_ are not searched: this is for items, not for
// bands.
void TImpressionQNE::RetirerComposant(TCComposant* c) {
  if (!c) return;
  if (TCBande* b = c->BandeMere()) {
    int p = b->ComposantsEnfants().RechercherComposant(c);
    if (p > 0) b->ComposantsEnfants().Supprime(p);
  }
  int p = composants_.RechercherComposant(c);
  if (p > 0) composants_.Supprime(p);
  p = vivants_.RechercherComposant(c);
  if (p > 0) vivants_.Supprime(p);
  p = ole_.RechercherComposant(c);
  if (p > 0) ole_.Supprime(p);
  std::default_delete<TCComposant>{}(c);
}

// The engine's own PDF printer wins over the shared canvas as soon as it has a canvas of its own.
canvas::TCanvas* TImpressionQNE::CanvasCourant() const {
  if (DestImp == diPDF && pdf_interne_ && pdf_interne_->Canvas()) return pdf_interne_->Canvas();
  return CanvasDestination(DestImp);
}

void TImpressionQNE::AbandonnerDocument() {
  if (DestImp == diNeant || DestImp == diPrevu || DestImp == diEMF) {
    // An EMF run draws on the preview printer, so both are given up the same way.
    TPrinterPrevu& p = DestImp == diNeant ? PrinterEtiquette() : PrinterPrevu();
    p.EndDoc();
    p.CleanUp();
  } else if (DestImp == diPDF) {
    // The run may have used the engine's own PDF printer or the shared one, so each is aborted if
    // it is printing.
    if (pdf_interne_ && pdf_interne_->Printing()) pdf_interne_->Abort();
    if (ImprimantePDF().Printing()) ImprimantePDF().Abort();
  } else if (DestImp == diImprimante && Imprimante().Printing()) {
    Imprimante().Abort();
  }
}

// Runs one print from start to end under the lock. Whatever the outcome, termine_ ends up true: it
// means the run is over, not that it succeeded. On failure the open document is abandoned before
// the exception leaves.
void TImpressionQNE::Imprimer(bool, const String&) {
  liens::Signaler(rtl::Format(u"Génération de l'état \"%s\" (mode : %d)", {fichier_source_, static_cast<int>(DestImp)}));
  std::lock_guard<std::recursive_mutex> verrou(VerrouImpression());
  termine_ = false;
  try {
    // An engine created with an owner prints PDF on a printer of its own, made at the first such
    // run and reused afterwards.
    if (DestImp == diPDF && MultiThread) {
      if (!pdf_interne_) {
        pdf_interne_ = std::make_unique<TWPPDFPrinterOrientable>();
        pdf_interne_->Modes |= ModePDF(wpNoTextRectClipping);
      }
      if (PDFModes != 0) pdf_interne_->Modes = PDFModes;
      // An earlier file of that name is removed before a new document starts. If the printer
      // already has a document open, its file and name are left alone and this report adds to it.
      if (!FichierDestination.empty() && !pdf_interne_->Printing()) {
        ::unlink(CheminSysteme(FichierDestination).c_str());
        pdf_interne_->SetFileName(FichierDestination);
      }
    }
    NumPageEnCoursImpression = 1;
    switch (FormatEtatImpression()) {
      case feExcel:
      case feWord:
      case fePDF:
      case feQuickRep:
        throw EMoteurImpression(ceAutreErreur, u"Source non imprimable sur ce poste (" + fichier_source_ + u")");
      case feCmt:
        throw EMoteurImpression(ceAutreErreur, u"Etat \"cmt\" non imprimable directement !");
      default:
        ImprimerEtatQNE();
        break;
    }
    // The page counter starts at 1 and grows at each page break, so at this point it equals the
    // number of pages.
    if (GestionAutoPagination) NbPages = NumPageEnCoursImpression;
    nb_pages_reel_ = NumPageEnCoursImpression;
    if (DestImp == diNeant && !etiquette_) etiquette_ = CreerEtiquette(TailleEtiq);
  } catch (const EMoteurImpression& e) {
    // Engine errors are rethrown as they are to keep their code; other exceptions are turned into
    // ceGenerationImpossible with their message below.
    liens::Signaler(rtl::Format(u"Génération de l'état impossible (%s) !", {fichier_source_}) + u" (\"" + e.Message() + u"\")");
    AbandonnerDocument();
    termine_ = true;
    throw;
  } catch (const std::exception& e) {
    String msg = rtl::ExceptionMessage(e);
    liens::Signaler(rtl::Format(u"Génération de l'état impossible (%s) !", {fichier_source_}) + u" (\"" + msg + u"\")");
    AbandonnerDocument();
    termine_ = true;
    throw EMoteurImpression(ceGenerationImpossible, fichier_source_ + rtl::Format(u" / \"%s\"", {msg}));
  }
  termine_ = true;
}

// --- the print run -------------------------------------------------------------

namespace {
// Compared after conversion to RGB, so a symbolic colour that resolves to white counts as white
// too.
bool EstBlanc(canvas::TColor c) { return canvas::ColorToRGB(c) == canvas::clWhite; }
}  // namespace

// The counterpart of FermerDocument; the two must cover the same destinations. For the printer and
// PDF, GestionSpool false means the caller opens and closes the document, which lets several
// reports share one.
void TImpressionQNE::OuvrirDocument() {
  switch (DestImp) {
    case diNeant:
      DebutDocumentDestination(diNeant, Header.Orientation, fichier_source_);
      break;
    case diFichiers:
    case diFenModif:
      Header.NomEtat = fichier_source_.substr(0, 64);
      ImprimanteFichiers().DebutDocument(FichierDestination, Header);
      break;
    case diPrevu:
    case diEMF:
      DebutDocumentDestination(diPrevu, Header.Orientation, fichier_source_);
      break;
    case diImprimante:
    case diPDF:
      if (GestionSpool) DebutDocumentDestination(DestImp, Header.Orientation, fichier_source_, pdf_interne_.get());
      break;
  }
}

void TImpressionQNE::FermerDocument() {
  switch (DestImp) {
    case diNeant:
      FinDocumentDestination(diNeant);
      break;
    case diPrevu:
      FinDocumentDestination(diPrevu);
      break;
    case diEMF:
      FinDocumentDestination(diPrevu);
      // The pages can be saved only once the preview document is finished.
      PrinterPrevu().SauverEtatEMF(FichierDestination);
      break;
    case diFichiers:
    case diFenModif:
      ImprimanteFichiers().FinDocument();
      break;
    case diImprimante:
    case diPDF:
      if (GestionSpool) FinDocumentDestination(DestImp, pdf_interne_.get());
      break;
  }
}

void TImpressionQNE::ImprimerEtatQNE() {
  if (BarreDeProgression) {
    BarreDeProgression->Visible = true;
    BarreDeProgression->SetMax(100);
    BarreDeProgression->SetPosition(100);
  }
  OuvrirDocument();
  if (donnees_) {
    // A dataset that is already open is rewound, so a second run starts again at the first record.
    if (donnees_->Active())
      donnees_->First();
    else
      donnees_->Open();
  }
  RemettreCalculsAZero();
  y_ = 0;
  if (FDP())
    ImprimerEtatFondDePage();
  else
    ImprimerEtatDetail();
  // Only the dataset bearing this name is closed; one with another name stays open for its owner.
  if (donnees_ && donnees_->Name() == u"TImpressionQNE_Donnees") donnees_->Close();
  FermerDocument();
  if (BarreDeProgression) BarreDeProgression->Visible = false;
}

void TImpressionQNE::ImprimerEtatFondDePage() {
  if (bandes_.NbComposants() == 0) return;
  TCBande* page = bandes_.LBande(1);
  switch (Header.TypeAcces) {
    case taNormal:
      if (!donnees_) throw EMoteurImpression(ceErreurBDD);
      while (!FinDonnees()) {
        ImprimerBande(0, page, true);
        donnees_->Next();
        // The break comes only when another record follows, so the document does not end on a
        // blank page.
        if (!FinDonnees()) NouvellePage(false);
      }
      break;
    case taEnreg:
      // Prints a single page from the current record, without moving the dataset. The comment
      // starts again at its first line, even after an earlier run.
      if (TCCommentaire* z = TrouverCommentaire()) z->LgnDebut = 0;
      ImprimerBande(0, page, true);
      break;
    case taCommentaire: {
      TCCommentaire* z = TrouverCommentaire();
      if (!z) throw EMoteurImpression(ceErreurFormatCommentaires);
      // LgnDebut is the line the next page resumes from; zero or less after printing means the
      // text is complete. If it goes from 0 to 30, another page is printed from there. If it stays
      // at 30, or only reaches 1 from 0, nothing more fitted, and a zone that does not fill the
      // page raises the error.
      z->LgnDebut = 0;
      for (;;) {
        int avant = z->LgnDebut;
        ImprimerBande(0, page, true);
        if (z->LgnDebut <= 0) break;
        // A page that draws no new line would repeat without end.
        if (!z->PageComplete() && z->LgnDebut <= std::max(avant, 1))
          throw EMoteurImpression(ceErreurCommentaires, Header.FichierCom);
        NouvellePage(false);
      }
      break;
    }
  }
}

void TImpressionQNE::ImprimerEtatDetail() {
  if (DestImp == diFenModif)
    throw EMoteurImpression(ceAutreErreur, u"Impossible de transférer un état de détail sur une fenêtre de modification !");
  if (!donnees_) throw EMoteurImpression(ceErreurBDD);
  if (BarreDeProgression) {
    BarreDeProgression->SetPosition(0);
    BarreDeProgression->SetMax(donnees_->RecordCount());
  }
  y_ = 0;
  if (ruptures_.NbComposants() > 0) {
    // Runs at least once, so an empty dataset still prints the outer group's start and end bands.
    do {
      ImprimerRupture(1);
    } while (!FinDonnees());
  } else {
    ImprimerDetails();
  }
  if (!Header.FichierCom.empty()) ImprimerCommentaireFinal();
  // A page that received no band yet still gets its header.
  if (y_ == 0) {
    if (ImprimerBande(0, bandes_.LBande(1), false)) y_ = bandes_.LBande(1)->Height;
  }
  // The order matters: the filler uses up the room left after the last band, then the footer takes
  // its fixed place at the bottom, then the stamps go over the finished page. Earlier pages get
  // the same through PlacerBande and NouvellePage.
  CompleterPage();
  TCBande* pied = BasDePage();
  ImprimerBande(HauteurPageOrg() - pied->Height, pied, false);
  ImprimerTampons();
}

void TImpressionQNE::PlacerBande(TCBande* bande) {
  // The band event is asked before the room is measured: a masked band takes
  // no room, so it breaks no page either (reports that chain one child band
  // per kind of row mask all but one of them on every row).
  if (BandeMasquee(bande)) {
    PlacerEnfants(bande);
    return;
  }
  bool teinte = !EstBlanc(bande->Color);
  // A tinted band takes one more unit of height on these destinations, so the next band starts
  // just below its coloured area.
  int extra = teinte && (DestImp == diNeant || DestImp == diImprimante || DestImp == diPrevu || DestImp == diEMF) ? 1 : 0;
  TCBande* pied = BasDePage();
  // A band fits if the footer still fits under it. With a page of 2970 and a footer of 100, a band
  // of 50 at y_ = 2800 ends at 2950 and stays. At 2850 it would reach 3000, so the footer, the
  // filler and a new page come first.
  int bas = y_ + bande->Height + pied->Height;
  if (y_ == 0 || bas > HauteurPageOrg()) {
    if (y_ > 0) ImprimerBande(HauteurPageOrg() - pied->Height, pied, false);
    if (bas > HauteurPageOrg() && y_ > 0) {
      CompleterPage();
      NouvellePage(true);
    }
    TCBande* tete = bandes_.LBande(1);
    // A masked header takes no room, and the band then starts at the very top. A band taller than
    // the page is still printed once, since a fresh page is not broken again.
    y_ = ImprimerBande(0, tete, false) ? tete->Height + extra : 0;
  }
  // ImprimerBande would raise the band event a second time, after the mask flag has been consumed.
  ImprimerBandeNonMasquee(y_, bande, true);
  if (BarreDeProgression) {
    auto* rupture = dynamic_cast<TCRupture*>(bande);
    // Progress counts records, which are consumed by detail bands and by group starts that read a
    // record themselves.
    if (bande->TypeBande() == tbDetail || (bande->TypeBande() == tbDebutRupture && rupture && rupture->Lecture))
      BarreDeProgression->StepUp();
  }
  // Totals are updated after the detail is drawn, and before its child bands, which therefore
  // already see this record included.
  if (bande->TypeBande() == tbDetail) CalculerTotaux(bande);
  y_ += bande->Height + extra;
  PlacerEnfants(bande);
}

// Prints the chain of child bands that directly follows this one. For detail, child 1, child 2,
// footer, the detail leads to child 1, which leads to child 2 through PlacerBande, and the footer
// ends the chain. A masked band still passes the turn to its children.
void TImpressionQNE::PlacerEnfants(TCBande* bande) {
  int pos = bandes_.RechercherComposant(bande);
  if (pos > 0 && pos < bandes_.NbComposants() && bandes_.LBande(pos + 1)->TypeBande() == tbEnfant)
    PlacerBande(bandes_.LBande(pos + 1));
}

void TImpressionQNE::ImprimerComposant(TCComposant* c) {
  if (DestImp == diFichiers || DestImp == diFenModif) {
    ImprimanteFichiers().Imprimer(*c);
    return;
  }
  canvas::TRect r;
  c->Imprime(DestImp, r);
}

// The event may set Masquer, and a set flag is cleared as it is read: it hides the band once, and
// a second call for the same printing could answer differently.
bool TImpressionQNE::BandeMasquee(TCBande* bande) {
  if (SurImprimerBande) SurImprimerBande(*bande);
  if (!bande->Masquer) return false;
  bande->Masquer = false;
  return true;
}

// The result tells the caller whether the band was drawn and so whether its height counts.
bool TImpressionQNE::ImprimerBande(int offset, TCBande* bande, bool fusion) {
  return !BandeMasquee(bande) && ImprimerBandeNonMasquee(offset, bande, fusion);
}

// Draws a band at the given height by moving it and its children for the time of the drawing. A
// band designed at 300 with an item at 320, printed at offset 1000, puts the item at 1020. Page
// numbers and field values are set before anything is drawn; a diNeant run skips the evaluation.
bool TImpressionQNE::ImprimerBandeNonMasquee(int offset, TCBande* bande, bool fusion) {
  NumeroterComposantsBande(bande);
  if (DestImp != diNeant) EvaluerChampsBande(bande, fusion);
  int hautBande = bande->Top;
  bande->Top = offset;
  // Puts Top back on leaving the scope, also when drawing throws; otherwise the next printing
  // would start from a shifted design position.
  struct Restaurer {
    TCComposant* c;
    int top;
    ~Restaurer() { c->Top = top; }
  } rb{bande, hautBande};
  ImprimerComposant(bande);
  bool modeBandes = !FDP();
  for (TCComposant* c : bande->ComposantsEnfants()) {
    // With bands, stamps are printed once per page by ImprimerTampons, not each time a band comes
    // up.
    if (modeBandes && dynamic_cast<TCTampon*>(c)) continue;
    Restaurer ri{c, c->Top};
    c->Top = c->Top - hautBande + offset;
    ImprimerComposant(c);
    // A total restarts from zero once printed, so the next group does not include the previous
    // one.
    if (DestImp != diNeant)
      if (auto* calc = dynamic_cast<TCCalcul*>(c); calc && calc->TypeCalcul != tcAucun) calc->SetEnDecimal(0);
  }
  return true;
}

void TImpressionQNE::NumeroterComposantsBande(TCBande* bande) {
  for (TCComposant* c : bande->ComposantsEnfants()) {
    c->NumeroDePageLocal = NumPageEnCoursImpression;
    if (auto* z = dynamic_cast<TCCommentaire*>(c)) {
      // The header's path and file, when given, replace those of the zone before the text is
      // loaded.
      if (!Header.CheminCom.empty()) z->Chemin = Header.CheminCom;
      if (!Header.FichierCom.empty()) z->Fichier = Header.FichierCom;
      try {
        z->ChargerFichierRTF();
      } catch (const std::exception&) {
        throw EMoteurImpression(ceErreurCommentaires, z->Fichier);
      }
    }
  }
}

void TImpressionQNE::EvaluerChampsBande(TCBande* bande, bool fusion) {
  TListeComposants& items = bande->ComposantsEnfants();
  // All formulas drop their results before any is calculated, so none in the second pass can pick
  // up a value cached for the previous record.
  for (TCComposant* c : items) {
    if (auto* calc = dynamic_cast<TCCalcul*>(c)) {
      calc->InvaliderResultat();
      if (auto* dyn = dynamic_cast<TCCalculDyna*>(c)) dyn->Fusion();
    }
  }
  for (TCComposant* c : items) {
    if (auto* graphe = dynamic_cast<TCChart*>(c)) {
      graphe->MAJSeries();
    } else if (auto* rub = dynamic_cast<TCRubrique*>(c)) {
      // Headers, footers and fillers are printed with fusion false, so their merge fields are not
      // refreshed from the current record.
      if (fusion) rub->Fusion();
    } else if (auto* sys = dynamic_cast<TCSysteme*>(c)) {
      if (rtl::SameText(sys->Code(), u"PAGE(G)")) sys->NbPagesAvant = NbPagesAvant;
      sys->Evaluer();
    } else if (auto* calc = dynamic_cast<TCCalcul*>(c)) {
      // Only plain formulas are calculated here; running totals advance in CalculerTotaux.
      if (calc->TypeCalcul == tcAucun) {
        try {
          calc->Calculer(false);
          if (auto* dyn = dynamic_cast<TCCalculDyna*>(c)) dyn->MAJDonnees();
        } catch (const std::exception&) {
          // The field shows its own marker; the run goes on.
        }
      }
    } else if (auto* dyna = dynamic_cast<TCDyna*>(c)) {
      dyna->Evaluer();
    }
  }
}

// Adds the current detail to the totals. It goes through all the value fields of the layout
// because a total usually sits in another band, such as a group end; each one is pointed at the
// detail's items before calculating.
void TImpressionQNE::CalculerTotaux(TCBande* bande) {
  for (TCComposant* c : vivants_) {
    auto* calc = dynamic_cast<TCCalcul*>(c);
    if (!calc || calc->TypeCalcul == tcAucun) continue;
    calc->ListeComposants = &bande->ComposantsEnfants();
    calc->Calculer(true);
  }
}

void TImpressionQNE::CompleterPage() {
  if (!fdp_dt_) return;
  // With a page of 2970, a footer of 100 and y_ at 2850, the filler is 20 high and y_ moves to
  // 2870. No room is left then, so the next band with any height goes to a new page. A page
  // already overfull gives 0, not a negative height.
  int h = std::max(0, HauteurPageOrg() - BasDePage()->Height - y_);
  fdp_dt_->Top = 0;
  fdp_dt_->Height = h;
  ImprimerBande(y_, fdp_dt_.get(), false);
  y_ += h;
}

// Joins the values of the groups from the outermost to position v, so an inner group also ends
// when an outer value changes. At v = 3 with REGION Nord and VILLE Lyon, the key is Nord, a tab,
// Lyon. The tab keeps AB and C distinct from A and BC.
String TImpressionQNE::CleRupture(int v) {
  String cle;
  for (int i = 1; i <= v; i += 2) {
    auto* r = dynamic_cast<TCRupture*>(ruptures_.LComposant(i));
    String champ = r ? rtl::Trim(r->Champ) : String();
    String valeur = champ.empty() ? String() : donnees_->FieldByName(champ).AsString();
    if (i > 1) cle += u'\t';
    cle += valeur;
  }
  return cle;
}

// Prints one group: its start band, its content while the key stays the same, then its end band.
// The innermost level consumes the records; an outer level calls this method for the next pair, v
// + 2, until its own key changes.
void TImpressionQNE::ImprimerRupture(int v) {
  auto* debut = static_cast<TCBande*>(ruptures_.LComposant(v));
  auto* rup = dynamic_cast<TCRupture*>(debut);
  String cle = CleRupture(v);
  // Filling the page here makes the start band open a new one. The first group is exempt, or the
  // report would begin with an empty page.
  if (!DebutDonnees() && !debut->Masquer && rup && rup->NouvellePage) CompleterPage();
  PlacerBande(debut);
  // Such a start band prints a record itself, so the content begins with the next one.
  if (rup && rup->Lecture && !FinDonnees()) donnees_->Next();
  bool interieur = v + 1 == ruptures_.NbComposants();
  while (!FinDonnees()) {
    if (CleRupture(v) != cle) break;
    if (interieur) {
      // Without a detail band the records are still walked, or the group never ends.
      if (index_detail_ > 0) PlacerBande(bandes_.LBande(index_detail_));
      donnees_->Next();
    } else {
      ImprimerRupture(v + 2);
    }
  }
  // By now the dataset stands on the first record after the group, or at its end.
  PlacerBande(static_cast<TCBande*>(ruptures_.LComposant(v + 1)));
}

void TImpressionQNE::ImprimerDetails() {
  if (index_detail_ < 1) {
    // Nothing to repeat: the records are not walked.
    return;
  }
  while (!FinDonnees()) {
    PlacerBande(bandes_.LBande(index_detail_));
    donnees_->Next();
  }
}

// Prints the comment file after the last record through a temporary band that is not in bandes_,
// one slice per page. PlacerBande handles the breaks, headers and footers as for an ordinary band.
void TImpressionQNE::ImprimerCommentaireFinal() {
  TCBande* detail = index_detail_ > 0 ? bandes_.LBande(index_detail_) : nullptr;
  auto bande = std::make_unique<TCBande>();
  bande->SetTypeBande(tbComplementaire);
  bande->ImpressionQNE = this;
  bande->Color = detail ? detail->Color : canvas::clWhite;
  bande->Brush.Color = bande->Color;
  auto zone = std::make_unique<TCCommentaire>();
  zone->ImpressionQNE = this;
  zone->Chemin = Header.CheminCom;
  zone->Fichier = Header.FichierCom;
  zone->SetContour(0);
  zone->SurCodeCommentaire = SurEvaluerCommentaires;
  zone->SetBandeMere(bande.get());
  bande->ComposantsEnfants().Ajoute(zone.get());
  // Its failures never stop a run: the run goes on to the page's end.
  try {
    zone->ChargerFichierRTF();
    // The most a page can hold between header and footer.
    const int corps = HauteurPageOrg() - bandes_.LBande(1)->Height - BasDePage()->Height;
    do {
      int h = HauteurPageOrg() - BasDePage()->Height - y_;
      // On a page not begun yet the header comes first and takes its room.
      if (h < HauteurPageOrg() / 8 || y_ == 0) h = corps;
      bande->Left = detail ? detail->Left : 0;
      bande->Width = detail ? detail->Width : LargeurPageOrg();
      bande->Top = 0;
      bande->Height = h;
      zone->SetBoundsRect(bande->BoundsRect());
      int avant = zone->LgnDebut;
      PlacerBande(bande.get());
      // A line that does not fit a whole page body would repeat without end;
      // one that only missed the end of a page gets the next page.
      if (zone->LgnDebut > 0 && zone->LgnDebut <= std::max(avant, 1) && h == corps) {
        liens::Signaler(u"Zone de commentaires trop petite pour son texte (" + Header.FichierCom + u")");
        break;
      }
    } while (zone->LgnDebut > 0);
  } catch (const std::exception& e) {
    liens::Signaler(u"Impression du commentaire final impossible (" + Header.FichierCom + u") : " + rtl::ExceptionMessage(e));
  }
  // The zone is destroyed before the band, so the band's list must let go of it first.
  bande->ComposantsEnfants().ToutEffacer();
}

void TImpressionQNE::ImprimerTampons() {
  // Stamps are drawn at their own position on the page, without any band offset.
  for (TCComposant* c : composants_)
    if (dynamic_cast<TCTampon*>(c)) ImprimerComposant(c);
}

void TImpressionQNE::RemettreCalculsAZero() {
  for (TCComposant* c : vivants_)
    if (auto* calc = dynamic_cast<TCCalcul*>(c)) calc->SetEnDecimal(0);
}

// Without a dataset both tests are true, so the loops over records end at once.
bool TImpressionQNE::DebutDonnees() const { return !donnees_ || donnees_->Bof(); }
bool TImpressionQNE::FinDonnees() const { return !donnees_ || donnees_->Eof(); }

void TImpressionQNE::NouvellePage(bool avecTampons) {
  // Stamps belong to the page being left, so they go out before the break. Page backgrounds pass
  // false, since there the stamps are drawn with band 1.
  if (avecTampons) ImprimerTampons();
  switch (DestImp) {
    case diNeant:
    case diImprimante:
      NouvellePageDestination(DestImp);
      break;
    case diPrevu:
    case diEMF:
      NouvellePageDestination(diPrevu);
      break;
    case diPDF:
      NouvellePageDestination(diPDF, pdf_interne_.get());
      break;
    case diFichiers:
    case diFenModif:
      ImprimanteFichiers().NouvellePage();
      break;
  }
  ++NumPageEnCoursImpression;
}
