// The preview printer: pages recorded as drawings, for the caller to show,
// copy or save; the same device makes the report thumbnail.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "layout/U_Impression.h"
#include "platform/canvas/Canvas.h"

enum TPrinterPrevuStatus : uint8_t { mpReady, mpBusy, mpFinished };

class TPrinterPrevu {
 public:
  TPrinterPrevu();
  ~TPrinterPrevu();

  canvas::TCanvas* Canvas() const { return canvas_.get(); }
  canvas::TMetafile* Page() const { return page_; }
  int PageCount() const { return page_count_; }
  int PageNumber() const { return page_number_; }
  void SetPageNumber(int n);
  TPrinterOrientation Orientation() const { return orientation_; }
  void SetOrientation(TPrinterOrientation o);
  int LargeurPage() const { return largeur_; }
  int HauteurPage() const { return hauteur_; }
  int LeftWaste() const { return waste_; }
  int TopWaste() const { return waste_; }
  int TotalLargeurPage() const { return largeur_ + 2 * waste_; }
  int TotalHauteurPage() const { return hauteur_ + 2 * waste_; }
  int Resolution = 96;
  TPrinterPrevuStatus Status() const { return status_; }
  bool Canceled = false;
  std::function<void(TPrinterPrevu&)> OnPreview;
  std::function<void(TPrinterPrevu&)> SurChangementDePage;

  void BeginDoc();
  void NewPage();
  void EndDoc();
  void CleanUp();
  // Page n (1-based) once the document is finished.
  canvas::TMetafile* PageN(int n) const;
  void SauverPageEMF(const String& nom);
  // Every page as the name, "_pg", its number and ".emf".
  void SauverEtatEMF(const String& nom);
  void CopierPageDansClipBoard();
  void Preview();
  void Cancel() { Canceled = true; }

 private:
  void NouvellePageInterne();
  TPrinterPrevuStatus status_ = mpReady;
  TPrinterOrientation orientation_ = poPortrait;
  int largeur_ = 748, hauteur_ = 1078, waste_ = 19;
  int page_count_ = 0, page_number_ = 0;
  std::vector<std::unique_ptr<canvas::TMetafile>> pages_;
  std::unique_ptr<canvas::TMetafile> en_cours_;
  canvas::TMetafile* page_ = nullptr;
  std::unique_ptr<canvas::TCanvas> canvas_;
};

// The process-wide preview and thumbnail printers (used under the print lock).
TPrinterPrevu& PrinterPrevu();
TPrinterPrevu& PrinterEtiquette();

// The report thumbnail: page 1 of the thumbnail printer in a framed
// 105 x 148 bitmap (105 x 74 in landscape), scaled by tailleEtiq.
std::unique_ptr<canvas::TBitmap> CreerEtiquette(uint8_t tailleEtiq);

void U_Prevu_Initialiser();
void U_Prevu_Finaliser();
