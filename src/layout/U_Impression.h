// Print destinations, the devices behind them and the engine's exception.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/canvas/Canvas.h"
#include "platform/pdf/PdfPrinter.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"

enum TCodeErreur : uint8_t {
  ceOk,
  ceMauvaisFormat,
  ceOuvertureImpossible,
  ceLectureImpossible,
  ceEcritureImpossible,
  ceFichierEndommage,
  ceGenerationImpossible,
  ceRubriqueNonTrouvee,
  ceErreurCommentaires,
  ceErreurFormatCommentaires,
  ceRienAImprimer,
  ceNumEtatIncorrect,
  ceErreurFormatage,
  ceErreurBDD,
  ceCompressionImpossible,
  ceDecompressionImpossible,
  ceInteractionImpossible,
  ceQRNonMultiThread,
  ceAutreErreur,
};

// The layout engine's failure; the message is chosen by the code and its
// "%s" takes the argument.
class EMoteurImpression : public rtl::Exception {
 public:
  explicit EMoteurImpression(TCodeErreur code, const String& argument = String());
  TCodeErreur CodeErreur;
  static String MessagePour(TCodeErreur code, const String& argument);
};

enum TDestinationImpression : uint8_t { diNeant, diImprimante, diFichiers, diFenModif, diPrevu, diEMF, diPDF };

enum TPrinterOrientation : uint8_t { poPortrait, poLandscape };

// PDF writer modes (kept for callers that set them; the writer itself always
// positions text exactly and never clips text to its rectangle).
enum TWPDevMode : uint8_t { wpExactTextPositioning, wpNoTextRectClipping, wpClipRectSupport };
using TWPDevModes = uint8_t;  // bit set of TWPDevMode
inline constexpr TWPDevModes ModePDF(TWPDevMode m) { return static_cast<TWPDevModes>(1u << m); }

// The PDF printer: pages of 748 x 1078 units plus a margin on each side.
class TWPPDFPrinterOrientable {
 public:
  TWPPDFPrinterOrientable();
  ~TWPPDFPrinterOrientable();

  String FileName() const { return pdf_.FileName; }
  void SetFileName(const String& f) { pdf_.FileName = f; }
  TPrinterOrientation Orientation = poPortrait;
  TWPDevModes Modes;
  int Marge() const { return marge_; }
  int LargeurPageEnCours() const { return largeur_; }
  int HauteurPageEnCours() const { return hauteur_; }
  bool Printing() const { return pdf_.Printing(); }

  void BeginDoc();
  void DebutPage();
  void EndPage() { pdf_.EndPage(); }
  bool PageOuverte() const { return pdf_.PageOpen(); }
  void EndDoc();
  void Abort() { pdf_.Abort(); }
  void CreerSignet(const String& nom);
  canvas::TCanvas* Canvas() const { return pdf_.Canvas(); }
  pdf::PdfPrinter& Imprimante() { return pdf_; }

 private:
  pdf::PdfPrinter pdf_;
  int marge_;
  int largeur_ = 0, hauteur_ = 0;
};

struct TInfosMargesImp {
  canvas::TRect Page;  // printable area kept by the engine, device pixels
  int Largeur = 0, Hauteur = 0;
};

// What the printer reports of its paper (device pixels).
struct TCapacitesImprimante {
  int PixelsParPouceX = 600, PixelsParPouceY = 600;
  int LargeurPhysique = 4960, HauteurPhysique = 7016;  // A4 at 600 dpi
  int DecalageX = 0, DecalageY = 0;                      // unprintable offsets
  int LargeurImprimable = 4960, HauteurImprimable = 7016;
};

// The printer. No print spooler is reachable here: a job is written as a
// PDF file at the device's resolution (FichierSortie), which a caller may
// hand to the system's print command.
class TImprimante {
 public:
  TImprimante();
  TInfosMargesImp InfosMargesImp;
  TCapacitesImprimante Capacites;
  TPrinterOrientation Orientation = poPortrait;
  // Empty: the job goes to the system's default printer (CUPS), and fails
  // with the engine's error when there is none. A path: the job is written
  // there as a PDF at the printer's resolution (printing to a file).
  String FichierSortie;
  int PixelsParPouceX() const { return Capacites.PixelsParPouceX; }
  bool Printing() const { return pdf_.Printing(); }
  // Keeps at least 6 mm of paper on each side of every page.
  void BeginDoc(TPrinterOrientation orientation, const String& nomTravail);
  void NewPage();
  void EndDoc();
  void Abort() { pdf_.Abort(); }
  canvas::TCanvas* Canvas() const { return pdf_.Canvas(); }

 private:
  void Marges();
  void DebutPage();
  pdf::PdfPrinter pdf_;
  String imprimante_;  // the CUPS destination of the job being made
  String travail_;
};
TImprimante& Imprimante();

// The rich-text printing's view of the printer: every call goes to the
// process-wide printer, and a document it did not begin itself is joined,
// not ended.
class TSpecialPrinterWrapper {
 public:
  bool Printing() const;
  int PageWidth() const;
  int PageHeight() const;
  bool Aborted() const { return false; }
  void NewPage();
  void BeginDoc(const String& titre);
  void EndDoc();
  canvas::TCanvas* Canvas() const;
  int Copies() const { return copies_; }
  void SetCopies(int n);
  bool ImpressionSeparee() const { return separee_; }

 private:
  int copies_ = 1;
  bool separee_ = false;
};
TSpecialPrinterWrapper& SpecialPrinterWrapper();

// The process-wide PDF printer (file: the user's temporary folder and
// "defaut.pdf"); used only under the print lock.
TWPPDFPrinterOrientable& ImprimantePDF();

// Document operations by destination ordinal (0 thumbnail, 1 printer,
// 4 preview, 6 PDF); the PDF forms use pdf, or the process-wide printer.
void DebutDocumentDestination(int destination, TPrinterOrientation orientation, const String& nomTravail,
                              TWPPDFPrinterOrientable* pdf = nullptr);
void NouvellePageDestination(int destination, TWPPDFPrinterOrientable* pdf = nullptr);
void FinDocumentDestination(int destination, TWPPDFPrinterOrientable* pdf = nullptr);
canvas::TCanvas* CanvasDestination(TDestinationImpression destination);

// The designer's page origin is at (20, 20).
canvas::TRect ReduireRect(const canvas::TRect& r);
canvas::TRect AgrandirRect(const canvas::TRect& r);

void U_Impression_Initialiser();
void U_Impression_Finaliser();
