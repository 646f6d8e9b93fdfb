/*
 * Draws picture buttons in one of three ways: classic, themed or through the style hook. Each way
 * measures the caption without its accelerator marks, lets CalcGlyphLayout place text and glyph,
 * draws the text, then hands the glyph to DrawGlyphForState. The layout also writes to the button
 * (Spacing, NumGlyphs, Glyph, sometimes Caption), so these must be read after it. Automatic
 * pictures come from a shared list sorted by normalised caption, which keeps ownership of the
 * bitmaps it lends.
 */
#include "ui/U_XPBitBtn.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

#include "platform/rtl/Exception.h"
#include "platform/vcl/Themes.h"
#include "ui/kvTHEMES.h"

using canvas::TBitmap;
using canvas::TCanvas;
using canvas::TPoint;
using canvas::TRect;

namespace {

bool FinitParPoints(const String& s) { return s.size() >= 3 && s.compare(s.size() - 3, 3, u"...") == 0; }

bool ImageTropLarge(const TXPBitBtn& b, const TRect& TextBounds, const TBitmap* Image) {
  // With a 16-pixel image, Spacing 4 and a text ending at 60, the sum 80 reaches the limit 76 of
  // an 80-pixel button, so the image is too large. Without an image the answer is false.
  return Image && Image->Width() + b.Spacing + TextBounds.Right >= b.Width - b.Spacing;
}

// The caption as drawn: without the accelerator marks.
String SansAccelerateur(const String& s) {
  String r;
  for (size_t i = 0; i < s.size(); ++i) {
    // A mark is skipped and the character after it kept, so "&Ok" gives "Ok" and "A && B" gives "A
    // & B"; a mark at the very end is dropped.
    if (s[i] == u'&' && i + 1 < s.size()) ++i;
    else if (s[i] == u'&') continue;
    r.push_back(s[i]);
  }
  return r;
}

// The glyph a button shows when no picture replaces it.
const TBitmap* GlypheBouton(const TXPBitBtn& b) { return b.Glyph.get(); }

void DessinerTexte(TCanvas& c, const TRect& r, const String& texte, canvas::TColor couleur) {
  c.Font.Color = couleur;
  c.BkMode = canvas::TBkMode::bkTransparent;
  c.TextAlign = canvas::TTextAlign::taLeft;
  c.TextOut(r.Left, r.Top, texte);
}

}  // namespace

// --- TXPBitBtn -----------------------------------------------------------------------------

TXPBitBtn::TXPBitBtn(vcl::TComponent* AOwner) : vcl::TBitBtn(AOwner) { DoubleBuffered = true; }

bool TXPBitBtn::WMEraseBkgnd(TCanvas& Canvas) {
  if (!ThemesWindowsActifs() || EnConception) return false;
  // The parent's background shows through the themed button's corners.
  const vcl::TControl* p = Parent();
  Canvas.Brush.Color = vcl::ColorToRGB(p ? p->Color : vcl::clBtnFace);
  Canvas.Brush.Style = canvas::TBrushStyle::bsSolid;
  Canvas.FillRect(canvas::Rect(0, 0, Width, Height));
  return true;
}

void TXPBitBtn::CMEnter() { fHasFocus = true; }
void TXPBitBtn::CMExit() { fHasFocus = false; }

void TXPBitBtn::CMMouseEnter() {
  // Without Windows themes or at design time, hovering is neither recorded nor repainted.
  if (!ThemesWindowsActifs() || EnConception) return;
  fMouseOver = true;
  Repaint();
}

void TXPBitBtn::CMMouseLeave() {
  if (!ThemesWindowsActifs() || EnConception) return;
  fMouseOver = false;
  Repaint();
}

// The order of the tests sets the priority: a focused button under the mouse is hot, not
// defaulted, and a disabled one ignores everything else.
int TXPBitBtn::EtatBoutonPousse(bool ItemSelectionne) const {
  if (!Enabled) return PBS_DISABLED;
  if (ItemSelectionne) return PBS_PRESSED;
  if (fMouseOver) return PBS_HOT;
  if (Default || fHasFocus) return PBS_DEFAULTED;
  return PBS_NORMAL;
}

void TXPBitBtn::DessinClassique(TCanvas& Canvas, bool ItemSelectionne) {
  DernierChemin = TCheminDessin::Classique;
  const TRect client = canvas::Rect(0, 0, Width, Height);
  Canvas.Brush.Style = canvas::TBrushStyle::bsSolid;
  Canvas.Brush.Color = vcl::ColorToRGB(vcl::clBtnFace);
  Canvas.FillRect(client);
  Canvas.Brush.Color = vcl::ColorToRGB(ItemSelectionne ? vcl::clBlack : vcl::clBtnShadow);
  Canvas.FrameRect(client);
  const String texte = SansAccelerateur(Caption);
  TPoint ext = Canvas.TextExtent(texte);
  TRect tr = canvas::Rect(0, 0, ext.X, ext.Y);
  TPoint pos;
  // No picture is passed, so automatic images play no part here and the caption stays intact. The
  // call may still fill Button.Glyph from Images, which is why the glyph is fetched only
  // afterwards.
  CalcGlyphLayout(*this, Canvas, BiDiMode, false, nullptr, tr, pos, client);
  DernierTexteDessine = texte;
  DernierePosGlyphe = pos;
  DessinerTexte(Canvas, tr, texte, vcl::ColorToRGB(Enabled ? vcl::clBtnText : vcl::clGrayText));
  DrawGlyphForState(GlypheBouton(*this), Canvas, pos, Enabled, EtatBoutonPousse(ItemSelectionne), NumGlyphs);
}

void TXPBitBtn::CNDrawItem(TCanvas& Canvas, bool ItemSelectionne) {
  if (!ThemesWindowsActifs() || EnConception || !PointEntreeTheme("OpenThemeData")) {
    DessinClassique(Canvas, ItemSelectionne);
    return;
  }
  DernierChemin = TCheminDessin::Theme;
  const int etat = EtatBoutonPousse(ItemSelectionne);
  const TRect client = canvas::Rect(0, 0, Width, Height);
  // The parent's colour first covers the whole client area; the face is then filled one pixel in,
  // which leaves a one-pixel rim of that colour.
  WMEraseBkgnd(Canvas);
  Canvas.Brush.Style = canvas::TBrushStyle::bsSolid;
  Canvas.Brush.Color = vcl::ColorToRGB(vcl::clBtnFace);
  Canvas.FillRect(canvas::Rect(1, 1, Width - 1, Height - 1));
  // The caption may have lost its final dots in an earlier paint; the lookup still succeeds
  // because the keys ignore dots.
  const TBitmap* image = ImageAuto ? ImagesBoutons().TrouverImage(Caption) : nullptr;
  String texte = SansAccelerateur(Caption);
  TPoint ext = Canvas.TextExtent(texte);
  TRect tr = canvas::Rect(0, 0, ext.X, ext.Y);
  TPoint pos;
  CalcGlyphLayout(*this, Canvas, BiDiMode, true, image, tr, pos, client);
  texte = SansAccelerateur(Caption);  // the layout may have shortened the caption
  if (fHasFocus) {
    Canvas.Brush.Color = vcl::ColorToRGB(vcl::clBlack);
    Canvas.FrameRect(canvas::Rect(3, 3, Width - 3, Height - 3));
  }
  DernierTexteDessine = texte;
  DernierePosGlyphe = pos;
  DessinerTexte(Canvas, tr, texte, vcl::ColorToRGB(etat == PBS_DISABLED ? vcl::clGrayText : vcl::clBtnText));
  // When a picture was found, the layout has set NumGlyphs to 1, so the same argument suits both
  // the picture and the button's own glyph.
  DrawGlyphForState(image ? image : GlypheBouton(*this), Canvas, pos, Enabled, etat, NumGlyphs);
}

// --- TXPBitBtnStyleHook --------------------------------------------------------------------

void TXPBitBtnStyleHook::DrawButton(TCanvas& Canvas, bool MouseInControl) {
  auto* b = dynamic_cast<TXPBitBtn*>(&Control_);
  const vcl::TStyleManager& styles = vcl::StyleManager();
  const vcl::TStyle& style = styles.ActiveStyle();
  const TRect client = canvas::Rect(0, 0, Control_.Width, Control_.Height);
  // A control of another class gets the panel background and nothing more.
  if (!b) {
    Canvas.Brush.Style = canvas::TBrushStyle::bsSolid;
    Canvas.Brush.Color = vcl::ColorToRGB(style.Couleurs.Panneau);
    Canvas.FillRect(client);
    return;
  }
  b->DernierChemin = TCheminDessin::Style;
  // Focus and the default button do not change the glyph here, unlike in EtatBoutonPousse; 1 is
  // the normal cell.
  int etatGlyphe = 1;
  if (!b->Enabled) etatGlyphe = PBS_DISABLED;
  else if (Enfonce) etatGlyphe = PBS_PRESSED;
  else if (MouseInControl) etatGlyphe = PBS_HOT;
  Canvas.Brush.Style = canvas::TBrushStyle::bsSolid;
  Canvas.Brush.Color = vcl::ColorToRGB(style.Couleurs.Panneau);
  Canvas.FillRect(client);

  canvas::TColor couleur;
  const bool systeme = style.Name == vcl::TStyleManager::NomStyleSysteme;
  if (b->Enabled && systeme) {
    couleur = b->Font.Color;
  } else {
    // A style colour of clNone means that the style sets none, and the button's own font colour is
    // used.
    vcl::TColor c = b->Enabled ? style.Couleurs.TexteFenetre : style.Couleurs.TexteDesactive;
    couleur = c == vcl::clNone ? b->Font.Color : c;
  }

  const TBitmap* image = nullptr;
  // CustomGlyph counts only if the button also has a Glyph, and the automatic picture only if it
  // has neither Images nor a Glyph.
  if (b->CustomGlyph && b->Glyph) image = b->CustomGlyph;
  else if (b->ImageAuto && !b->Images && !b->Glyph) image = ImagesBoutons().TrouverImage(b->Caption);

  const String texte = SansAccelerateur(b->Caption);
  TPoint ext = Canvas.TextExtent(texte);
  TRect tr = canvas::Rect(0, 0, ext.X, ext.Y);
  TPoint pos;
  CalcGlyphLayout(*b, Canvas, b->BiDiMode, false, image, tr, pos, client);
  // Only the drawn copy is shortened, and Caption keeps its dots. The layout has already moved tr,
  // so the width test works on the right edge of the placed text.
  const String aDessiner = SansAccelerateur(TruncateCaption(*b, tr, image));
  b->DernierTexteDessine = aDessiner;
  b->DernierePosGlyphe = pos;
  DessinerTexte(Canvas, tr, aDessiner, vcl::ColorToRGB(couleur));

  // An entry of Images is drawn as a single cell, so a disabled button shows it greyed; an index
  // outside the list falls through to the other glyphs.
  if (b->Images && b->ImageIndex >= 0 && b->ImageIndex < static_cast<int>(b->Images->size())) {
    const TBitmap* img = (*b->Images)[static_cast<size_t>(b->ImageIndex)].get();
    DrawGlyphForState(img, Canvas, pos, b->Enabled, b->Enabled ? 1 : PBS_DISABLED, 1);
  } else {
    DrawGlyphForState(image ? image : GlypheBouton(*b), Canvas, pos, b->Enabled, etatGlyphe,
                      image ? 1 : b->NumGlyphs);
  }
}

// --- TReferentielImage ---------------------------------------------------------------------

String TReferentielImage::Normaliser(const String& Libelle) {
  // Lower case without marks or dots: "&Imprimer..." and "Imprimer" share the key "imprimer".
  String n;
  for (char16_t c : rtl::AnsiLowerCase(Libelle))
    if (c != u'&' && c != u'.') n.push_back(c);
  return n;
}

void TReferentielImage::Vider() { entrees_.clear(); }

bool TReferentielImage::Ajouter(const String& Libelle, const String& NomRessource) {
  std::unique_ptr<TBitmap> image;
  // The image is loaded before the list is touched, so a failed load leaves any existing entry in
  // place.
  try {
    image = TBitmap::LoadFromFile(NomRessource);
  } catch (const rtl::Exception&) {
    return false;
  }
  Ajouter(Libelle, std::move(image));
  return true;
}

void TReferentielImage::Ajouter(const String& Libelle, std::unique_ptr<TBitmap> Image) {
  String cle = Normaliser(Libelle);
  // Inserting at the lower bound keeps the list sorted, as the binary search in TrouverImage
  // requires. An existing key has its bitmap replaced, which destroys the old one and invalidates
  // pointers obtained earlier.
  auto it = std::lower_bound(entrees_.begin(), entrees_.end(), cle,
                             [](const auto& e, const String& k) { return e.first < k; });
  if (it != entrees_.end() && it->first == cle) it->second = std::move(Image);
  else entrees_.emplace(it, std::move(cle), std::move(Image));
}

const TBitmap* TReferentielImage::TrouverImage(const String& Libelle) const {
  const String cle = Normaliser(Libelle);
  auto it = std::lower_bound(entrees_.begin(), entrees_.end(), cle,
                             [](const auto& e, const String& k) { return e.first < k; });
  return it != entrees_.end() && it->first == cle ? it->second.get() : nullptr;
}

TReferentielImage& ImagesBoutons() {
  static TReferentielImage r;
  return r;
}

void U_XPBitBtn_Finaliser() { ImagesBoutons().Vider(); }

// --- Layout and glyph drawing --------------------------------------------------------------

void CalcGlyphLayout(TXPBitBtn& Button, TCanvas& /*Canvas*/, TBiDiMode BiDiMode, bool Raccourcir,
                     const TBitmap* Image, TRect& TextBounds, TPoint& GlyphPos, const TRect& Client) {
  // TextBounds comes in as the text's size at the origin and goes out moved to its place in
  // Client; GlyphPos is output only.
  const TBitmap* glyphe = Image;
  if (Image) {
    // A picture passed in is a single cell. This value and the reduced Spacing below stay on the
    // button after the call.
    Button.NumGlyphs = 1;
    if (ImageTropLarge(Button, TextBounds, Image)) {
      Button.Spacing = 2;
      if (Raccourcir && FinitParPoints(Button.Caption)) Button.Caption.resize(Button.Caption.size() - 3);
    }
  } else {
    if (Button.Images && Button.ImageIndex != -1 && Button.ImageIndex >= 0 &&
        Button.ImageIndex < static_cast<int>(Button.Images->size())) {
      const TBitmap& src = *(*Button.Images)[static_cast<size_t>(Button.ImageIndex)];
      // The button gets its own copy, replacing any previous Glyph, and the copy is renewed at
      // each layout.
      auto copie = std::make_unique<TBitmap>(src.Width(), src.Height());
      TCanvas c(*copie);
      c.Draw(0, 0, src);
      Button.Glyph = std::move(copie);
    }
    glyphe = Button.Glyph.get();
  }

  TButtonLayout layout = Button.Layout;
  int margin = Button.Margin;
  int spacing = Button.Spacing;
  // Reading from right to left swaps the two side layouts; top and bottom are unaffected.
  if (BiDiMode == bdRightToLeft) {
    if (layout == blGlyphLeft) layout = blGlyphRight;
    else if (layout == blGlyphRight) layout = blGlyphLeft;
  }

  const TPoint clientSize{Client.Width(), Client.Height()};
  const int nb = std::max(1, Button.NumGlyphs);
  // A strip 64 pixels wide with four glyphs counts as 16 wide; the minimum of 1 avoids a division
  // by zero.
  const TPoint glyphSize = glyphe ? TPoint{glyphe->Width() / nb, glyphe->Height()} : TPoint{0, 0};
  const TPoint textSize{TextBounds.Right - TextBounds.Left, TextBounds.Bottom - TextBounds.Top};
  TPoint textPos;
  GlyphPos = TPoint{};
  const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
  if (horizontal) {
    GlyphPos.Y = (clientSize.Y - glyphSize.Y) / 2;
    textPos.Y = (clientSize.Y - textSize.Y) / 2;
  } else {
    GlyphPos.X = (clientSize.X - glyphSize.X) / 2;
    textPos.X = (clientSize.X - textSize.X) / 2;
  }

  // With only text or only a glyph there is nothing to separate, and a leftover gap would push the
  // single item off centre.
  if (textSize.X == 0 || glyphSize.X == 0) spacing = 0;
  const int client = horizontal ? clientSize.X : clientSize.Y;
  const int g = horizontal ? glyphSize.X : glyphSize.Y;
  const int t = horizontal ? textSize.X : textSize.Y;
  // -1 means automatic. For a client of 100, a glyph of 16 and a text of 40, both automatic give
  // 44 / 3 = 14 for margin and spacing; a spacing of 4 gives a margin of 40 / 2 = 20.
  if (margin == -1) {
    if (spacing == -1) {
      margin = (client - g - t) / 3;
      spacing = margin;
    } else {
      margin = (client - g - spacing - t) / 2;
    }
  } else if (spacing == -1) {
    spacing = (client - margin - g - t) / 2;
  }

  switch (layout) {
    case blGlyphLeft:
      // A passed picture sits 4 pixels from the left whatever the margin, and the text is centred
      // in what remains: with the same sizes and a spacing of 4 it starts at 20 + 36 / 2 = 38.
      if (Image) {
        GlyphPos.X = 4;
        textPos.X = 4 + glyphSize.X + (clientSize.X - 4 - glyphSize.X - spacing - textSize.X) / 2;
      } else {
        GlyphPos.X = margin;
        textPos.X = margin + glyphSize.X + spacing;
      }
      break;
    case blGlyphRight:
      GlyphPos.X = clientSize.X - margin - glyphSize.X;
      textPos.X = GlyphPos.X - spacing - textSize.X;
      break;
    case blGlyphTop:
      GlyphPos.Y = margin;
      textPos.Y = margin + glyphSize.Y + spacing;
      break;
    case blGlyphBottom:
      GlyphPos.Y = clientSize.Y - margin - glyphSize.Y;
      textPos.Y = GlyphPos.Y - spacing - textSize.Y;
      break;
  }
  GlyphPos.X += Client.Left;
  GlyphPos.Y += Client.Top;
  TextBounds.Left += textPos.X;
  TextBounds.Right += textPos.X;
  TextBounds.Top += textPos.Y;
  TextBounds.Bottom += textPos.Y;
}

String TruncateCaption(const TXPBitBtn& Button, const TRect& TextBounds, const TBitmap* Image) {
  String s = Button.Caption;
  if (ImageTropLarge(Button, TextBounds, Image) && FinitParPoints(s)) s.resize(s.size() - 3);
  return s;
}

std::unique_ptr<TBitmap> GreyBitmap(const TBitmap& Bitmap) {
  auto r = std::make_unique<TBitmap>(Bitmap.Width(), Bitmap.Height());
  for (int y = 0; y < Bitmap.Height(); ++y)
    for (int x = 0; x < Bitmap.Width(); ++x) {
      const canvas::TColor c = Bitmap.Pixel(x, y);
      // The plain average of the three channels: pure red, 0x0000FF, becomes 85 in each, or
      // 0x555555.
      const int gris = ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)) / 3;
      r->SetPixel(x, y, canvas::RGB(gris, gris, gris));
    }
  r->Transparent = Bitmap.Transparent;
  return r;
}

void DrawGlyphForState(const TBitmap* Bitmap, TCanvas& Canvas, TPoint GlyphPos, bool Enabled, int State,
                       int NumGlyphs) {
  if (!Bitmap) return;
  NumGlyphs = std::max(1, NumGlyphs);
  std::unique_ptr<TBitmap> gris;
  const TBitmap* source = Bitmap;
  int cellule = 1;
  // A strip supplies its own look for each state, so greying is kept for a disabled button with a
  // single glyph. States other than 2, 3 and 4, or beyond the strip's length, use the first cell.
  if (Enabled || NumGlyphs > 1) {
    cellule = (State == 2 || State == 3 || State == 4) ? State : 1;
    if (cellule > NumGlyphs) cellule = 1;
  } else {
    // Greying comes before the transparent colour is read below, so that colour and the pixels
    // compared with it have undergone the same conversion.
    gris = GreyBitmap(*Bitmap);
    source = gris.get();
  }
  const int largeur = source->Width() / NumGlyphs;
  const int hauteur = source->Height();
  // A bitmap narrower than its number of glyphs has no whole cell to draw.
  if (largeur <= 0) return;
  // The bottom-left pixel names the colour that lets the button show through.
  const canvas::TColor transparente = source->Pixel(0, hauteur - 1);
  TBitmap cell(largeur, hauteur);
  cairo_surface_t* s = cell.Surface();
  // Cairo requires a flush before its pixels are accessed directly and a mark_dirty afterwards, or
  // it may work from stale contents.
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const int x0 = (cellule - 1) * largeur;
  for (int y = 0; y < hauteur; ++y)
    for (int x = 0; x < largeur; ++x) {
      const canvas::TColor c = source->Pixel(x0 + x, y);
      uint32_t p = 0;
      // The canvas colour has red in the low byte, while the surface takes alpha, red, green, blue
      // from the top: 0x0000FF becomes 0xFFFF0000. Transparent pixels stay 0, with no alpha.
      if (c != transparente) p = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
      std::memcpy(data + y * stride + x * 4, &p, 4);
    }
  cairo_surface_mark_dirty(s);
  Canvas.Draw(GlyphPos.X, GlyphPos.Y, cell);
}
