/*
 * Records a document in memory as one metafile per page, for the preview window and for
 * thumbnails. BeginDoc moves the printer from ready to busy, EndDoc to finished, and CleanUp back
 * to ready; calls made in the wrong state do nothing. While busy, the canvas draws into en_cours_,
 * and each completed page moves into pages_. Once finished, SetPageNumber selects the page to show
 * or save.
 */
#include "layout/U_Prevu.h"

#include <cmath>

#include "base/U_Test.h"
#include "platform/rtl/Format.h"

TPrinterPrevu::TPrinterPrevu() { SetOrientation(poPortrait); }

TPrinterPrevu::~TPrinterPrevu() = default;

// Affects pages created afterwards; one already being recorded keeps its size.
void TPrinterPrevu::SetOrientation(TPrinterOrientation o) {
  orientation_ = o;
  largeur_ = o == poLandscape ? 1078 : 748;
  hauteur_ = o == poLandscape ? 748 : 1078;
  waste_ = static_cast<int>(std::nearbyint(Resolution * 0.19685039370078740158));  // 5 mm
}

void TPrinterPrevu::NouvellePageInterne() {
  // The screen and the desktop share one resolution here: pages are the page size.
  en_cours_ = std::make_unique<canvas::TMetafile>(largeur_, hauteur_);
  page_ = en_cours_.get();
  canvas_ = std::make_unique<canvas::TCanvas>(*en_cours_);
}

void TPrinterPrevu::BeginDoc() {
  // A handler set for the previous document must not draw over the pages of this one.
  SurChangementDePage = nullptr;
  if (status_ == mpFinished) CleanUp();
  if (status_ != mpReady) return;
  pages_.clear();
  NouvellePageInterne();
  canvas_->MoveTo(0, 0);
  status_ = mpBusy;
  page_number_ = 1;
  page_count_ = 1;
}

void TPrinterPrevu::NewPage() {
  if (status_ != mpBusy) return;
  // The canvas draws into en_cours_, so it is released before that page is moved away.
  canvas_.reset();
  pages_.push_back(std::move(en_cours_));
  NouvellePageInterne();
  ++page_count_;
}

void TPrinterPrevu::EndDoc() {
  if (status_ != mpBusy) return;
  canvas_.reset();
  pages_.push_back(std::move(en_cours_));
  status_ = mpFinished;
  page_number_ = 1;
  page_ = pages_.front().get();
}

// Finds completed pages only: while page 3 is being recorded, pages_ holds two and PageN(3) is
// null.
canvas::TMetafile* TPrinterPrevu::PageN(int n) const {
  return n >= 1 && n <= static_cast<int>(pages_.size()) ? pages_[n - 1].get() : nullptr;
}

void TPrinterPrevu::SetPageNumber(int n) {
  // The finished state guarantees that pages_ holds page_count_ entries, which makes the index
  // below valid.
  if (status_ != mpFinished || n < 1 || n > page_count_) return;
  page_number_ = n;
  page_ = pages_[n - 1].get();
  if (SurChangementDePage) {
    // The handler draws over the recorded page.
    canvas_ = std::make_unique<canvas::TCanvas>(*page_);
    SurChangementDePage(*this);
    canvas_.reset();
  }
}

void TPrinterPrevu::CleanUp() {
  if (status_ != mpFinished) return;
  canvas_.reset();
  pages_.clear();
  en_cours_.reset();
  page_ = nullptr;
  page_count_ = 0;
  status_ = mpReady;
}

void TPrinterPrevu::SauverPageEMF(const String& nom) {
  if (!page_) return;
  std::string chemin = rtl::ToUtf8(nom);
  // Accepts Windows separators. Replacing single bytes is sound in UTF-8, where a backslash byte
  // is never part of a longer character.
  for (auto& c : chemin)
    if (c == '\\') c = '/';
  canvas::SaveMetafileAsEmf(*page_, chemin);
}

// Writes one file per page: "etat" with two pages gives etat_pg1.emf and etat_pg2.emf. Going
// through SetPageNumber lets the page-change handler draw before the page is saved; the page shown
// before is selected again at the end.
void TPrinterPrevu::SauverEtatEMF(const String& nom) {
  int courante = page_number_;
  for (int n = 1; n <= page_count_; ++n) {
    SetPageNumber(n);
    SauverPageEMF(nom + u"_pg" + rtl::IntToStr(n) + u".emf");
  }
  SetPageNumber(courante);
}

void TPrinterPrevu::CopierPageDansClipBoard() {}

void TPrinterPrevu::Preview() {
  if (OnPreview) {
    OnPreview(*this);
    return;
  }
  ZymMessageDlg::Afficher(u"Aucun écran de prévisualisation n'a été défini !", vcl::mtInformation, {vcl::mbOK});
}

namespace {
std::unique_ptr<TPrinterPrevu> g_prevu, g_etiquette;
}

TPrinterPrevu& PrinterPrevu() {
  if (!g_prevu) g_prevu = std::make_unique<TPrinterPrevu>();
  return *g_prevu;
}

TPrinterPrevu& PrinterEtiquette() {
  if (!g_etiquette) g_etiquette = std::make_unique<TPrinterPrevu>();
  return *g_etiquette;
}

// Scales the thumbnail printer's first page into a framed bitmap. Size 2 gives 210 x 296 in
// portrait and 210 x 148 in landscape.
std::unique_ptr<canvas::TBitmap> CreerEtiquette(uint8_t tailleEtiq) {
  TPrinterPrevu& p = PrinterEtiquette();
  bool paysage = p.Orientation() == poLandscape;
  int w = 105 * tailleEtiq;
  int h = (paysage ? 74 : 148) * tailleEtiq;
  auto bmp = std::make_unique<canvas::TBitmap>(w, h);
  bmp->SetBitsPerPixel(4);
  canvas::TCanvas c(*bmp);
  c.Pen = canvas::TPen{canvas::clBlack, 1, canvas::TPenStyle::psSolid};
  c.Brush = canvas::TBrush{canvas::clWhite, canvas::TBrushStyle::bsSolid};
  c.Rectangle({0, 0, w, h});
  // Without a completed page the white frame stays empty.
  if (canvas::TMetafile* page = p.PageN(1)) c.PlayMetafile({5, 5, w - 5, h - 5}, *page);
  c.Pen.Color = canvas::RGB(128, 128, 128);
  // Grey replaces the black frame along the right and bottom edges.
  c.MoveTo(w - 1, 1);
  c.LineTo(w - 1, h - 1);
  c.LineTo(0, h - 1);
  return bmp;
}

void U_Prevu_Initialiser() {
  PrinterPrevu();
  PrinterEtiquette();
}

void U_Prevu_Finaliser() {
  g_prevu.reset();
  g_etiquette.reset();
}
