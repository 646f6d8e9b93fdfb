/*
 * Checks the picture button from its parts up to the finished drawing. The caption-to-picture
 * table and the layout arithmetic come first, then the choice of glyph cell and the button states,
 * and last the drawing as a whole. Layout is tested by calling CalcGlyphLayout with a text
 * rectangle of known size, so the expected positions do not depend on fonts. The drawing tests
 * read pixels back and look at what the button recorded about its last drawing. ImagesBoutons() is
 * shared by the process, so the test that fills it empties it before and after.
 */
#include <gtest/gtest.h>

#include "platform/canvas/Canvas.h"
#include "platform/vcl/Themes.h"
#include "ui/U_XPBitBtn.h"
#include "ui/kvTHEMES.h"

using canvas::TBitmap;
using canvas::TCanvas;
using canvas::TPoint;
using canvas::TRect;

namespace {

// Returns a bitmap of one colour, owned by the caller. When such a glyph is to be drawn, its
// bottom-left pixel must be changed first: that pixel gives the transparent colour, and a uniform
// picture would vanish entirely.
std::unique_ptr<TBitmap> Uni(int w, int h, canvas::TColor c) {
  auto b = std::make_unique<TBitmap>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->SetPixel(x, y, c);
  return b;
}

// A button of a given size with its owner. proprietaire is declared before b because members are
// initialised in that order and b is created through it.
struct Bouton {
  vcl::TComponent proprietaire{nullptr};
  TXPBitBtn* b = proprietaire.Creer<TXPBitBtn>();
  Bouton(int w, int h, const String& caption) {
    b->Width = w;
    b->Height = h;
    b->Caption = caption;
  }
};

}  // namespace

TEST(BoutonThemes, InactifsSansBibliothequeNiAvantChargement) {
  LibererBibliothequeThemes();
  EXPECT_FALSE(ThemesWindowsActifs());
  ChargerBibliothequeThemes();  // the visual-styles library is absent here
  EXPECT_FALSE(BibliothequeThemesChargee());
  EXPECT_FALSE(ThemesWindowsActifs());
  EXPECT_EQ(PointEntreeTheme("IsThemeActive"), nullptr);
  LibererBibliothequeThemes();
}

// Captions are compared without case, ampersands or dots, so "&Annuler" and "A.n.n.u.l.e.r." find
// the same entry. Pointer equality proves that it is the same stored picture and not an equal one.
TEST(BoutonReferentiel, LibelleNormaliseEtTrie) {
  TReferentielImage ref;
  ref.Ajouter(u"Valider", Uni(4, 4, canvas::clGreen));
  ref.Ajouter(u"annuler", Uni(4, 4, canvas::clRed));
  const TBitmap* annuler = ref.TrouverImage(u"annuler");
  ASSERT_NE(annuler, nullptr);
  EXPECT_EQ(ref.TrouverImage(u"&Annuler"), annuler);
  EXPECT_EQ(ref.TrouverImage(u"A.n.n.u.l.e.r."), annuler);
  EXPECT_EQ(ref.TrouverImage(u"&VALIDER"), ref.TrouverImage(u"valider"));
  EXPECT_EQ(ref.TrouverImage(u"Fermer"), nullptr);
  ref.Ajouter(u"&Annuler", Uni(2, 2, canvas::clBlack));  // same caption: replaced
  EXPECT_EQ(ref.Count(), 2);
  EXPECT_EQ(ref.TrouverImage(u"annuler")->Width(), 2);
  // The overload taking a path reports an unreadable file by returning false.
  EXPECT_FALSE(ref.Ajouter(u"x", u"/inexistant/image.bmp"));
  ref.Vider();
  EXPECT_EQ(ref.TrouverImage(u"annuler"), nullptr);
}

TEST(BoutonDisposition, PositionsSelonLaDisposition) {
  // One layout and its expected result: glyphe is the glyph's top-left corner, texteX and texteY
  // that of the text. A margin or spacing of -1 asks for it to be computed. In the first case the
  // text starts at 25 + 16 + 4 = 45, and the heights are (40 - 16) / 2 = 12 and (40 - 10) / 2 =
  // 15. On the right, the glyph is at 100 - 5 - 16 = 79 and the text at 79 - 4 - 30 = 45. At the
  // bottom, they are at 40 - 2 - 16 = 22 and 22 - 3 - 10 = 9.
  struct Cas {
    TButtonLayout layout;
    TBiDiMode bidi;
    int margin, spacing;
    TPoint glyphe;
    int texteX, texteY;
  };
  // Client 100x40, glyph 16x16, text 30x10.
  const Cas cas[] = {
      {blGlyphLeft, bdLeftToRight, -1, 4, {25, 12}, 45, 15},   // margin (100-16-4-30)/2
      {blGlyphLeft, bdLeftToRight, 5, 4, {5, 12}, 25, 15},
      {blGlyphLeft, bdLeftToRight, -1, -1, {18, 12}, 52, 15},  // (100-46)/3 both
      {blGlyphLeft, bdLeftToRight, 10, -1, {10, 12}, 48, 15},  // spacing (100-10-46)/2
      {blGlyphRight, bdLeftToRight, 5, 4, {79, 12}, 45, 15},
      {blGlyphLeft, bdRightToLeft, 5, 4, {79, 12}, 45, 15},    // left becomes right
      {blGlyphTop, bdLeftToRight, 2, 3, {42, 2}, 35, 21},
      {blGlyphBottom, bdLeftToRight, 2, 3, {42, 22}, 35, 9},
  };
  for (const Cas& c : cas) {
    Bouton bt(100, 40, u"Texte");
    bt.b->Glyph = Uni(16, 16, canvas::clRed);
    bt.b->Layout = c.layout;
    bt.b->Margin = c.margin;
    bt.b->Spacing = c.spacing;
    TBitmap surface(100, 40);
    TCanvas cv(surface);
    // The rectangle goes in at the origin with just the size of the text, and CalcGlyphLayout
    // moves it into place without changing its width.
    TRect tr = canvas::Rect(0, 0, 30, 10);
    TPoint pos;
    CalcGlyphLayout(*bt.b, cv, c.bidi, false, nullptr, tr, pos, canvas::Rect(0, 0, 100, 40));
    SCOPED_TRACE(testing::Message() << "layout " << int(c.layout) << " margin " << c.margin << " spacing "
                                    << c.spacing << " bidi " << int(c.bidi));
    EXPECT_EQ(pos, c.glyphe);
    EXPECT_EQ(tr.Left, c.texteX);
    EXPECT_EQ(tr.Top, c.texteY);
    EXPECT_EQ(tr.Width(), 30);
  }
}

TEST(BoutonDisposition, SansGlypheNiTextePasDEspacementEtOrigineDuClient) {
  Bouton bt(100, 40, u"Texte");
  bt.b->Margin = -1;
  TBitmap surface(120, 60);
  TCanvas cv(surface);
  TRect tr = canvas::Rect(0, 0, 30, 10);
  TPoint pos;
  // The client area starts at (10, 5) but is still 100x40. The text position stays relative to it,
  // (100 - 30) / 2 = 35, while the glyph position includes the origin.
  CalcGlyphLayout(*bt.b, cv, bdLeftToRight, false, nullptr, tr, pos, canvas::Rect(10, 5, 110, 45));
  EXPECT_EQ(tr.Left, 35);  // centred: spacing dropped without a glyph
  EXPECT_EQ(pos, (TPoint{10 + 35, 5 + 20}));
}

TEST(BoutonDisposition, ImageAGaucheEtImageTropLarge) {
  // Picture at 4 pixels, text centred in the rest.
  {
    Bouton bt(100, 30, u"OK");
    auto img = Uni(20, 20, canvas::clRed);
    TBitmap surface(100, 30);
    TCanvas cv(surface);
    TRect tr = canvas::Rect(0, 0, 20, 10);
    TPoint pos;
    // The true flag allows shortening, yet the caption stays as it is because the picture and the
    // text fit.
    CalcGlyphLayout(*bt.b, cv, bdLeftToRight, true, img.get(), tr, pos, canvas::Rect(0, 0, 100, 30));
    EXPECT_EQ(pos, (TPoint{4, 5}));
    // The text is centred in what the picture leaves: 24 + (100 - 4 - 20 - 4 - 20) / 2 = 24 + 26 =
    // 50.
    EXPECT_EQ(tr.Left, 4 + 20 + (100 - 4 - 20 - 4 - 20) / 2);
    EXPECT_EQ(bt.b->Spacing, 4);
    EXPECT_EQ(bt.b->Caption, u"OK");
  }
  // Too wide: spacing 2, the "..." dropped only when shortening.
  for (bool raccourcir : {true, false}) {
    // A 20 pixel picture and 40 pixels of text already fill the 60 pixel button, leaving no room
    // for margin and spacing. The call changes the button itself, so each pass needs a new one.
    Bouton bt(60, 30, u"Parcourir...");
    // Starts at 4 to show that using a picture from outside the button sets the cell count back to
    // 1.
    bt.b->NumGlyphs = 4;
    auto img = Uni(20, 20, canvas::clRed);
    TBitmap surface(60, 30);
    TCanvas cv(surface);
    TRect tr = canvas::Rect(0, 0, 40, 10);
    EXPECT_EQ(TruncateCaption(*bt.b, tr, img.get()), u"Parcourir");
    TPoint pos;
    CalcGlyphLayout(*bt.b, cv, bdLeftToRight, raccourcir, img.get(), tr, pos, canvas::Rect(0, 0, 60, 30));
    EXPECT_EQ(bt.b->Spacing, 2);
    EXPECT_EQ(bt.b->NumGlyphs, 1);
    EXPECT_EQ(bt.b->Caption, raccourcir ? u"Parcourir" : u"Parcourir...");
  }
  Bouton court(60, 30, u"Fermer");
  auto img = Uni(20, 20, canvas::clRed);
  // A caption without trailing dots comes back unchanged, with or without a picture.
  EXPECT_EQ(TruncateCaption(*court.b, canvas::Rect(0, 0, 40, 10), img.get()), u"Fermer");
  EXPECT_EQ(TruncateCaption(*court.b, canvas::Rect(0, 0, 40, 10), nullptr), u"Fermer");
}

TEST(BoutonGlyphe, GrisEtCellulesSelonLEtat) {
  auto src = std::make_unique<TBitmap>(2, 1);
  src->SetPixel(0, 0, canvas::RGB(30, 60, 90));
  src->SetPixel(1, 0, canvas::RGB(255, 0, 0));
  auto g = GreyBitmap(*src);
  // Grey is the mean of the three channels: (30 + 60 + 90) / 3 = 60, and 255 / 3 = 85 for pure
  // red.
  EXPECT_EQ(g->Pixel(0, 0), canvas::RGB(60, 60, 60));
  EXPECT_EQ(g->Pixel(1, 0), canvas::RGB(85, 85, 85));

  // Four cells of 4x4: cell colours 1..4, the bottom-left pixel of each cell transparent.
  const canvas::TColor couleurs[] = {canvas::RGB(255, 0, 0), canvas::RGB(0, 255, 0), canvas::RGB(0, 0, 255),
                                     canvas::RGB(200, 100, 0)};
  const canvas::TColor fond = canvas::RGB(255, 0, 255);
  auto quatre = std::make_unique<TBitmap>(16, 4);
  for (int c = 0; c < 4; ++c)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) quatre->SetPixel(c * 4 + x, y, (x == 0 && y == 3) ? fond : couleurs[c]);

  // etat is the button state, counted from 1, and nb the number of cells the glyph is said to
  // hold. States 1 to 4 pick the cell of the same number; state 5, or a state beyond nb, falls
  // back to the first cell.
  struct Cas {
    bool enabled;
    int etat, nb;
    canvas::TColor attendu;
  };
  const Cas cas[] = {
      {true, 1, 4, couleurs[0]},  {true, 2, 4, couleurs[1]},  {true, 3, 4, couleurs[2]},
      {false, 4, 4, couleurs[3]}, {true, 5, 4, couleurs[0]},  {true, 3, 2, couleurs[0]},  // fewer cells: cell 1
  };
  for (const Cas& c : cas) {
    TBitmap page(10, 10);
    TCanvas cv(page);
    // Drawing at (2, 2) puts cell pixel (1, 1) at page pixel (3, 3), and the transparent corner
    // (0, 3) at (2, 5).
    DrawGlyphForState(quatre.get(), cv, TPoint{2, 2}, c.enabled, c.etat, c.nb);
    SCOPED_TRACE(testing::Message() << "etat " << c.etat << " cellules " << c.nb);
    EXPECT_EQ(page.Pixel(3, 3), c.attendu);
    EXPECT_EQ(page.Pixel(2, 5), canvas::clWhite);  // transparent pixel shows the page
    EXPECT_EQ(page.Pixel(1, 1), canvas::clWhite);
    EXPECT_EQ(page.Pixel(2 + 16 / c.nb, 3), canvas::clWhite);  // one cell wide
  }
  // A disabled one-cell glyph is drawn grey.
  auto un = Uni(4, 4, canvas::RGB(30, 60, 90));
  // Without this different corner the whole glyph would count as transparent and nothing would be
  // drawn.
  un->SetPixel(0, 3, fond);
  TBitmap page(10, 10);
  TCanvas cv(page);
  DrawGlyphForState(un.get(), cv, TPoint{0, 0}, false, 4, 1);
  EXPECT_EQ(page.Pixel(1, 1), canvas::RGB(60, 60, 60));
  EXPECT_EQ(page.Pixel(0, 3), canvas::clWhite);
  DrawGlyphForState(nullptr, cv, TPoint{0, 0}, true, 1, 1);  // nothing, no crash
}

// Walks one button through its states. The order of precedence is disabled, then pressed, then
// focused or default, then normal, so each step changes one thing and asks for the state again.
TEST(BoutonMessages, EtatsEtCheminDeDessin) {
  Bouton bt(80, 25, u"&Valider");
  EXPECT_TRUE(bt.b->DoubleBuffered);
  EXPECT_TRUE(bt.b->ImageAuto);
  EXPECT_EQ(bt.b->EtatBoutonPousse(false), PBS_NORMAL);
  bt.b->CMEnter();
  EXPECT_TRUE(bt.b->HasFocus());
  EXPECT_EQ(bt.b->EtatBoutonPousse(false), PBS_DEFAULTED);
  EXPECT_EQ(bt.b->EtatBoutonPousse(true), PBS_PRESSED);
  bt.b->CMExit();
  EXPECT_FALSE(bt.b->HasFocus());
  // The focus was just removed, so the defaulted look now comes from Default alone.
  bt.b->Default = true;
  EXPECT_EQ(bt.b->EtatBoutonPousse(false), PBS_DEFAULTED);
  bt.b->Enabled = false;
  EXPECT_EQ(bt.b->EtatBoutonPousse(true), PBS_DISABLED);
  bt.b->Enabled = true;

  // Without native themes the mouse changes nothing and the classic drawing runs.
  bt.b->CMMouseEnter();
  EXPECT_FALSE(bt.b->MouseOver());
  EXPECT_EQ(bt.b->NombreRepeints, 0);
  TBitmap page(80, 25);
  TCanvas cv(page);
  EXPECT_FALSE(bt.b->WMEraseBkgnd(cv));
  bt.b->CNDrawItem(cv, false);
  EXPECT_EQ(bt.b->DernierChemin, TCheminDessin::Classique);
  // The ampersand marks the shortcut key and is not part of the drawn text.
  EXPECT_EQ(bt.b->DernierTexteDessine, u"Valider");
}

TEST(BoutonStyle, ImageDuReferentielEtTexteRaccourci) {
  // Pictures left in the shared table by another test could otherwise be found for this caption.
  ImagesBoutons().Vider();
  auto img = Uni(20, 20, canvas::RGB(0, 128, 0));
  img->SetPixel(0, 19, canvas::RGB(255, 0, 255));
  ImagesBoutons().Ajouter(u"parcourir", std::move(img));
  // The ampersand and the dots are ignored by the lookup, so this caption finds the "parcourir"
  // picture.
  Bouton bt(60, 30, u"&Parcourir...");
  TXPBitBtnStyleHook hook(*bt.b);
  TBitmap page(60, 30);
  TCanvas cv(page);
  hook.DrawButton(cv, false);
  EXPECT_EQ(bt.b->DernierChemin, TCheminDessin::Style);
  EXPECT_EQ(bt.b->DernierTexteDessine, u"Parcourir");  // shortened in the drawing only
  EXPECT_EQ(bt.b->Caption, u"&Parcourir...");
  EXPECT_EQ(bt.b->Spacing, 2);
  const TPoint p = bt.b->DernierePosGlyphe;
  // The picture keeps its 4 pixel margin and is centred in height: (30 - 20) / 2 = 5.
  EXPECT_EQ(p, (TPoint{4, 5}));
  EXPECT_EQ(page.Pixel(p.X + 10, p.Y + 10), canvas::RGB(0, 128, 0));

  // A glyph of its own wins over the table; a custom glyph replaces it.
  Bouton autre(100, 30, u"Parcourir");
  autre.b->Glyph = Uni(10, 10, canvas::RGB(0, 0, 128));
  autre.b->Glyph->SetPixel(0, 9, canvas::RGB(255, 0, 255));
  auto perso = Uni(10, 10, canvas::RGB(128, 0, 0));
  perso->SetPixel(0, 9, canvas::RGB(255, 0, 255));
  TXPBitBtnStyleHook h2(*autre.b);
  TBitmap page2(100, 30);
  TCanvas cv2(page2);
  h2.DrawButton(cv2, false);
  TPoint q = autre.b->DernierePosGlyphe;
  EXPECT_EQ(page2.Pixel(q.X + 5, q.Y + 5), canvas::RGB(0, 0, 128));
  // Only the address is passed and perso keeps ownership, so the bitmap must live until the
  // drawing is over.
  autre.b->CustomGlyph = perso.get();
  h2.DrawButton(cv2, false);
  q = autre.b->DernierePosGlyphe;
  EXPECT_EQ(page2.Pixel(q.X + 5, q.Y + 5), canvas::RGB(128, 0, 0));
  ImagesBoutons().Vider();
}
