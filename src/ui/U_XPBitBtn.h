// The themed bitmap button: its picture taken from the caption table, drawn
// by the native theme when one is active, by the style hook under a custom
// style, and by the plain bitmap-button drawing otherwise. Drawing goes to a
// canvas handed in by the caller; the last drawn caption is kept for probing.
#pragma once

#include <memory>
#include <vector>

#include "platform/canvas/Canvas.h"
#include "platform/vcl/Controls.h"

enum TButtonLayout : uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TBiDiMode : uint8_t { bdLeftToRight, bdRightToLeft };

// Push-button states, as the native theme numbers them.
enum TEtatBouton : int { PBS_NORMAL = 1, PBS_HOT = 2, PBS_PRESSED = 3, PBS_DISABLED = 4, PBS_DEFAULTED = 5 };

// Which path drew the button last.
enum class TCheminDessin : uint8_t { Aucun, Classique, Theme, Style };

class TXPBitBtn : public vcl::TBitBtn {
 public:
  explicit TXPBitBtn(vcl::TComponent* AOwner);
  String ClassName() const override { return u"TXPBitBtn"; }

  bool ImageAuto = true;
  // Replaces the glyph under a style; borrowed.
  const canvas::TBitmap* CustomGlyph = nullptr;

  std::unique_ptr<canvas::TBitmap> Glyph;  // null when empty
  int NumGlyphs = 1;
  TButtonLayout Layout = blGlyphLeft;
  int Margin = -1;
  int Spacing = 4;
  bool WordWrap = false;
  TBiDiMode BiDiMode = bdLeftToRight;
  // An attached image list (borrowed) and the image shown from it.
  const std::vector<std::shared_ptr<canvas::TBitmap>>* Images = nullptr;
  int ImageIndex = -1;
  bool DoubleBuffered = false;
  bool EnConception = false;  // being designed

  bool HasFocus() const { return fHasFocus; }
  bool MouseOver() const { return fMouseOver; }

  // Messages.
  // Background erase: true when the button erased it itself.
  bool WMEraseBkgnd(canvas::TCanvas& Canvas);
  void CMEnter();
  void CMExit();
  void CMMouseEnter();
  void CMMouseLeave();
  // Owner draw: ItemSelectionne is the pressed look.
  void CNDrawItem(canvas::TCanvas& Canvas, bool ItemSelectionne);

  // The state the native theme draws.
  int EtatBoutonPousse(bool ItemSelectionne) const;
  // The class library's own bitmap-button drawing.
  void DessinClassique(canvas::TCanvas& Canvas, bool ItemSelectionne);

  TCheminDessin DernierChemin = TCheminDessin::Aucun;
  String DernierTexteDessine;
  canvas::TPoint DernierePosGlyphe;

 private:
  bool fHasFocus = false;
  bool fMouseOver = false;
};

// The style hook of TXPBitBtn: only the drawing differs from a push button's.
class TXPBitBtnStyleHook {
 public:
  explicit TXPBitBtnStyleHook(vcl::TControl& Control) : Control_(Control) {}
  // Other buttons get the plain push-button drawing.
  void DrawButton(canvas::TCanvas& Canvas, bool MouseInControl);
  bool Enfonce = false;  // the mouse button is down on the control

 private:
  vcl::TControl& Control_;
};

// The caption-to-picture table of the buttons: one entry per normalised
// caption (lower case, no "&" nor "."), sorted, owning its pictures.
class TReferentielImage {
 public:
  TReferentielImage() = default;
  TReferentielImage(const TReferentielImage&) = delete;
  TReferentielImage& operator=(const TReferentielImage&) = delete;

  void Vider();
  // Loads the picture from a file; false (nothing added) when it cannot be read.
  bool Ajouter(const String& Libelle, const String& NomRessource);
  void Ajouter(const String& Libelle, std::unique_ptr<canvas::TBitmap> Image);
  const canvas::TBitmap* TrouverImage(const String& Libelle) const;
  int Count() const { return static_cast<int>(entrees_.size()); }
  static String Normaliser(const String& Libelle);

 private:
  std::vector<std::pair<String, std::unique_ptr<canvas::TBitmap>>> entrees_;
};
// The process-wide table of the buttons' pictures.
TReferentielImage& ImagesBoutons();

// Shared by both drawing paths.
void CalcGlyphLayout(TXPBitBtn& Button, canvas::TCanvas& Canvas, TBiDiMode BiDiMode, bool Raccourcir,
                     const canvas::TBitmap* Image, canvas::TRect& TextBounds, canvas::TPoint& GlyphPos,
                     const canvas::TRect& Client);
String TruncateCaption(const TXPBitBtn& Button, const canvas::TRect& TextBounds, const canvas::TBitmap* Image);
std::unique_ptr<canvas::TBitmap> GreyBitmap(const canvas::TBitmap& Bitmap);
void DrawGlyphForState(const canvas::TBitmap* Bitmap, canvas::TCanvas& Canvas, canvas::TPoint GlyphPos, bool Enabled,
                       int State, int NumGlyphs);

void U_XPBitBtn_Finaliser();
