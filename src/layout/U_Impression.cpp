/*
 * Runs a print document on one of several devices picked by destination number: a PDF file, the
 * printer, the preview or the thumbnail. DebutDocumentDestination opens the document with its
 * first page, NouvellePageDestination moves to the next page and FinDocumentDestination finishes
 * it, while the drawing in between goes to the device's canvas. The devices are process-wide
 * objects made on first use, so their orientation, file name and open page carry over from call to
 * call. A printer job is itself made as a PDF, then handed to CUPS unless an output file was set.
 */
#include "layout/U_Impression.h"

#include <cups/cups.h>

#include <cstdio>

#include <cmath>
#include <mutex>

#include "layout/U_LiensServices.h"
#include "layout/U_Prevu.h"
#include "layout/U_ZYMPDF.h"
#include "platform/rtl/Format.h"

// --- EMoteurImpression -------------------------------------------------------

String EMoteurImpression::MessagePour(TCodeErreur code, const String& a) {
  auto f = [&](const char16_t* fmt) { return rtl::Format(fmt, {a}); };
  switch (code) {
    case ceMauvaisFormat: return f(u"Format de fichier incorrect (%s) !");
    case ceOuvertureImpossible: return f(u"Ouverture du fichier impossible (%s) !");
    case ceLectureImpossible: return f(u"Lecture du fichier impossible (%s) !");
    case ceEcritureImpossible: return f(u"Ecriture du fichier impossible (%s) !");
    case ceFichierEndommage: return f(u"Fichier endommagé (%s) !");
    case ceGenerationImpossible: return f(u"Génération de l'état impossible (%s) !");
    case ceErreurCommentaires: return f(u"Erreur de fichier de commentaires (%s) !");
    case ceErreurFormatCommentaires: return u"Erreur le fichier doit comporter une zone de commentaires !";
    case ceRienAImprimer: return u"Erreur: rien à imprimer !";
    case ceNumEtatIncorrect: return f(u"Numéro d'état incorrect (%s)");
    case ceErreurFormatage: return f(u"Erreur de formatage (%s) !");
    case ceErreurBDD: return u"La source de donnée n'est pas spécifiée !";
    case ceCompressionImpossible: return f(u"Compression du fichier impossible (%s)");
    case ceDecompressionImpossible: return f(u"Décompression du fichier impossible (%s)");
    case ceInteractionImpossible: return f(u"Interaction impossible (%s) !");
    case ceQRNonMultiThread: return u"La génération d'un état QR en multithread est impossible !";
    case ceAutreErreur: return f(u"Erreur du moteur d'impression (%s) !");
    // Codes without a case of their own end here with their ordinal in hexadecimal:
    // ceRubriqueNonTrouvee gives "Code n°7". A new code needs its own case to get a readable
    // message.
    default: return rtl::Format(u"Erreur du moteur d'édition QNE. Code n°%x", {static_cast<int>(code)});
  }
}

EMoteurImpression::EMoteurImpression(TCodeErreur code, const String& argument)
    : rtl::Exception(MessagePour(code, argument)), CodeErreur(code) {}

// --- TWPPDFPrinterOrientable ---------------------------------------------------

TWPPDFPrinterOrientable::TWPPDFPrinterOrientable()
    : Modes(ModePDF(wpExactTextPositioning) | ModePDF(wpNoTextRectClipping) | ModePDF(wpClipRectSupport)),
      // 6 mm at the screen's resolution.
      marge_(static_cast<int>(std::nearbyint(canvas::PixelsPerInch * 0.23622047244094488189))) {
  pdf_.Producer = ZYMPDF::Producteur();
  // The switch turns compression off. It is read once, at construction, so the process-wide
  // printer does not look at it again for later documents.
  pdf_.Compress = !liens::ParametreExiste(u"/COMPRESSPDF-");
}

TWPPDFPrinterOrientable::~TWPPDFPrinterOrientable() = default;

void TWPPDFPrinterOrientable::BeginDoc() { pdf_.BeginDoc(); }

// The page size follows Orientation, which must therefore be set before this call. With a marge_
// of 23, portrait gives 748 + 46 = 794 by 1078 + 46 = 1124, and landscape swaps the two.
void TWPPDFPrinterOrientable::DebutPage() {
  largeur_ = 748 + 2 * marge_;
  hauteur_ = 1078 + 2 * marge_;
  if (Orientation == poLandscape) std::swap(largeur_, hauteur_);
  pdf_.StartPage(largeur_, hauteur_);
}

void TWPPDFPrinterOrientable::EndDoc() { pdf_.EndDoc(); }

void TWPPDFPrinterOrientable::CreerSignet(const String& nom) { pdf_.AddOutline(nom, 1, 1); }

// --- TImprimante ------------------------------------------------------------------------

namespace {
// A file of the user's private temporary folder; none when there is no such
// folder (a document then fails to start rather than land elsewhere).
String FichierTemporaire(const char16_t* nom) {
  String dossier = liens::DossierTemporaire();
  return dossier.empty() ? String() : dossier + u"/" + nom;
}
}  // namespace

TImprimante::TImprimante() = default;

// Works out the rectangle the engine may draw in, relative to the printable area and not to the
// sheet. The paper sizes and offsets are stored for portrait and swapped here, so Orientation must
// be set first.
void TImprimante::Marges() {
  const TCapacitesImprimante& c = Capacites;
  int physW = c.LargeurPhysique, physH = c.HauteurPhysique, offX = c.DecalageX, offY = c.DecalageY;
  int horz = c.LargeurImprimable, vert = c.HauteurImprimable;
  if (Orientation == poLandscape) {
    std::swap(physW, physH);
    std::swap(offX, offY);
    std::swap(horz, vert);
  }
  // 6 mm in device pixels: 600 * 0.23622 rounds to 142.
  int mx = static_cast<int>(std::nearbyint(c.PixelsParPouceX * 0.23622047244094488189));
  int my = static_cast<int>(std::nearbyint(c.PixelsParPouceY * 0.23622047244094488189));
  canvas::TRect& p = InfosMargesImp.Page;
  // The part of the 6 mm that the printer already leaves blank is not counted twice: an offset of
  // 100 leaves Left at 142 - 100 = 42, and one of 142 or more gives 0. The right and bottom sides
  // do the same with what remains of the sheet beyond the printable area. With the default A4
  // values, Left is 142, Right 4960 - 142 = 4818 and Largeur 4676.
  p.Left = std::max(0, mx - offX);
  p.Top = std::max(0, my - offY);
  p.Right = horz - std::max(0, mx - (physW - horz - offX));
  p.Bottom = vert - std::max(0, my - (physH - vert - offY));
  InfosMargesImp.Largeur = p.Right - p.Left;
  InfosMargesImp.Hauteur = p.Bottom - p.Top;
}

void TImprimante::DebutPage() {
  int w = Capacites.LargeurImprimable, h = Capacites.HauteurImprimable;
  if (Orientation == poLandscape) std::swap(w, h);
  // The page covers the whole printable area; the margins from Marges are only published in
  // InfosMargesImp and do not shrink it.
  pdf_.StartPage(w, h);
}

void TImprimante::BeginDoc(TPrinterOrientation orientation, const String& nomTravail) {
  // A job still open is dropped, not finished: its pages are not sent to the printer.
  if (Printing()) Abort();
  // EndDoc takes a non-empty name as the order to send the file to CUPS, so a name left by an
  // aborted job must not survive into a job written to FichierSortie.
  imprimante_.clear();
  String fichier = FichierSortie;
  if (fichier.empty()) {
    // A null name asks CUPS for the default destination. The name is copied before cupsFreeDests
    // releases the record that holds it.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) throw EMoteurImpression(ceAutreErreur, u"Aucune imprimante n'est installée");
    imprimante_ = rtl::FromUtf8(dest->name);
    cupsFreeDests(1, dest);
    // The job is made in the private temporary folder, then handed to the printer.
    fichier = FichierTemporaire(u"imprimante.pdf");
  }
  travail_ = nomTravail;
  Orientation = orientation;
  // Needs the Orientation set just above. The resolution and file name below must likewise be in
  // place before the document begins.
  Marges();
  pdf_.UnitsPerInch = Capacites.PixelsParPouceX;
  pdf_.FileName = fichier;
  pdf_.Title = nomTravail;
  pdf_.Producer = ZYMPDF::Producteur();
  pdf_.BeginDoc();
  DebutPage();
}

void TImprimante::NewPage() {
  if (!Printing()) return;
  pdf_.EndPage();
  DebutPage();
}

// Closes the PDF, then prints it if BeginDoc chose a CUPS destination; a job for FichierSortie
// stops after the first step and its file stays.
void TImprimante::EndDoc() {
  pdf_.EndDoc();
  if (imprimante_.empty()) return;
  const std::string fichier = rtl::ToUtf8(pdf_.FileName), imprimante = rtl::ToUtf8(imprimante_);
  // Cleared before printing, so that an error thrown below does not leave a destination behind.
  imprimante_.clear();
  const int travail = cupsPrintFile(imprimante.c_str(), fichier.c_str(), rtl::ToUtf8(travail_).c_str(), 0, nullptr);
  // The temporary file is removed before the result is tested, so it goes away on failure too.
  // CUPS returns job number 0 when the job was refused.
  std::remove(fichier.c_str());
  if (travail == 0) throw EMoteurImpression(ceAutreErreur, rtl::FromUtf8(cupsLastErrorString()));
}

// --- TSpecialPrinterWrapper --------------------------------------------------------

bool TSpecialPrinterWrapper::Printing() const { return Imprimante().Printing(); }
int TSpecialPrinterWrapper::PageWidth() const { return Imprimante().InfosMargesImp.Largeur; }
int TSpecialPrinterWrapper::PageHeight() const { return Imprimante().InfosMargesImp.Hauteur; }
void TSpecialPrinterWrapper::NewPage() { Imprimante().NewPage(); }
canvas::TCanvas* TSpecialPrinterWrapper::Canvas() const { return Imprimante().Canvas(); }

// The count is fixed once a document is open: a call made during printing is ignored.
void TSpecialPrinterWrapper::SetCopies(int n) {
  if (!Imprimante().Printing()) copies_ = n;
}

// Remembers whether the document is its own. When one is already open, the text joins it and the
// matching EndDoc leaves it open for the code that began it.
void TSpecialPrinterWrapper::BeginDoc(const String& titre) {
  separee_ = !Imprimante().Printing();
  if (separee_) Imprimante().BeginDoc(Imprimante().Orientation, titre);
}

void TSpecialPrinterWrapper::EndDoc() {
  if (separee_) Imprimante().EndDoc();
  separee_ = false;
}

// --- process-wide devices ---------------------------------------------------------

namespace {
std::unique_ptr<TWPPDFPrinterOrientable> g_pdf;
std::unique_ptr<TImprimante> g_imprimante;
std::unique_ptr<TSpecialPrinterWrapper> g_wrapper;
}  // namespace

TSpecialPrinterWrapper& SpecialPrinterWrapper() {
  if (!g_wrapper) g_wrapper = std::make_unique<TSpecialPrinterWrapper>();
  return *g_wrapper;
}

TImprimante& Imprimante() {
  if (!g_imprimante) g_imprimante = std::make_unique<TImprimante>();
  return *g_imprimante;
}

// The default file name is given only when the object is made; a name set later through
// SetFileName stays for the following documents.
TWPPDFPrinterOrientable& ImprimantePDF() {
  if (!g_pdf) {
    g_pdf = std::make_unique<TWPPDFPrinterOrientable>();
    g_pdf->SetFileName(FichierTemporaire(u"defaut.pdf"));
  }
  return *g_pdf;
}

// Creates the devices up front. ZYMPDF comes first because the PDF printer's constructor asks it
// for the producer text.
void U_Impression_Initialiser() {
  ZYMPDF::Initialiser();
  ImprimantePDF();
  Imprimante();
  SpecialPrinterWrapper();
  U_Prevu_Initialiser();
}

// References obtained earlier from the accessors are dangling after this; a later accessor call
// makes a new device with default settings.
void U_Impression_Finaliser() {
  U_Prevu_Finaliser();
  g_pdf.reset();
  g_imprimante.reset();
  g_wrapper.reset();
}

// --- destinations ------------------------------------------------------------

namespace {
[[noreturn]] void DestinationIncorrecte(int d) {
  throw EMoteurImpression(ceAutreErreur, rtl::Format(u"La destination d'impression n'est pas correcte (%d) !", {d}));
}
}  // namespace

// Accepts ordinals 0, 1, 4 and 6 and raises ceAutreErreur for the others. A caller that passes its
// own pdf must pass the same one to the page and end calls, or those act on the process-wide
// printer.
void DebutDocumentDestination(int destination, TPrinterOrientation orientation, const String& nomTravail,
                              TWPPDFPrinterOrientable* pdf) {
  switch (destination) {
    case diPDF: {
      // The job name (the layout's path) is not written into the document.
      TWPPDFPrinterOrientable& p = pdf ? *pdf : ImprimantePDF();
      p.BeginDoc();
      // Set before DebutPage, which reads it to size the first page.
      p.Orientation = orientation;
      p.DebutPage();
      return;
    }
    case diImprimante:
      Imprimante().BeginDoc(orientation, nomTravail);
      return;
    case diNeant:
    case diPrevu: {
      TPrinterPrevu& p = destination == diNeant ? PrinterEtiquette() : PrinterPrevu();
      // Comes before BeginDoc because the first page is created there with the size chosen here.
      p.SetOrientation(orientation);
      p.BeginDoc();
      return;
    }
    default:
      DestinationIncorrecte(destination);
  }
}

void NouvellePageDestination(int destination, TWPPDFPrinterOrientable* pdf) {
  switch (destination) {
    case diPDF: {
      TWPPDFPrinterOrientable& p = pdf ? *pdf : ImprimantePDF();
      // The finished page is closed before the next one starts; without an open document there is
      // none to close.
      if (p.Printing()) p.EndPage();
      p.DebutPage();
      return;
    }
    case diImprimante:
      Imprimante().NewPage();
      return;
    case diNeant:
      PrinterEtiquette().NewPage();
      return;
    case diPrevu:
      PrinterPrevu().NewPage();
      return;
    default:
      DestinationIncorrecte(destination);
  }
}

void FinDocumentDestination(int destination, TWPPDFPrinterOrientable* pdf) {
  switch (destination) {
    case diPDF: {
      TWPPDFPrinterOrientable& p = pdf ? *pdf : ImprimantePDF();
      // The last page is still open at this point and is closed before the document is ended.
      if (p.Printing()) p.EndPage();
      p.EndDoc();
      liens::Signaler(rtl::Format(u"Génération du PDF terminée : \"%s\"", {p.FileName()}));
      return;
    }
    case diImprimante:
      Imprimante().EndDoc();
      return;
    case diNeant:
      PrinterEtiquette().EndDoc();
      return;
    case diPrevu:
      PrinterPrevu().EndDoc();
      return;
    default:
      DestinationIncorrecte(destination);
  }
}

// Returns the canvas of the process-wide device, so a document made on a caller's own PDF printer
// must be drawn through that printer's Canvas(). diEMF shares the preview's canvas. A device
// without a canvas leads to the exception at the end, so the result is not null.
canvas::TCanvas* CanvasDestination(TDestinationImpression destination) {
  switch (destination) {
    case diPDF:
      if (ImprimantePDF().Canvas()) return ImprimantePDF().Canvas();
      break;
    case diImprimante:
      if (Imprimante().Canvas()) return Imprimante().Canvas();
      break;
    case diNeant:
      if (PrinterEtiquette().Canvas()) return PrinterEtiquette().Canvas();
      break;
    case diPrevu:
    case diEMF:
      if (PrinterPrevu().Canvas()) return PrinterPrevu().Canvas();
      break;
    default:
      break;
  }
  throw EMoteurImpression(ceAutreErreur, u"Canvas non défini pour cette destination !");
}

// Shifts the rectangle by the designer's origin and keeps its size: {20, 20, 120, 70} becomes {0,
// 0, 100, 50}. AgrandirRect is the exact inverse.
canvas::TRect ReduireRect(const canvas::TRect& r) { return {r.Left - 20, r.Top - 20, r.Right - 20, r.Bottom - 20}; }
canvas::TRect AgrandirRect(const canvas::TRect& r) { return {r.Left + 20, r.Top + 20, r.Right + 20, r.Bottom + 20}; }
