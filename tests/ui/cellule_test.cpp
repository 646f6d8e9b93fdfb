/*
 * Checks how grid cells are painted: plain text, amounts, rates and dates. Each test draws on an
 * in-memory bitmap, then Relever scans a rectangle and reports its colours and the outermost
 * columns that differ from the background. Alignment, clipping and sign colours are judged from
 * that report, with tolerances instead of exact glyph pixels. Where a test compares several
 * drawings, it uses a new bitmap for each so that earlier ink cannot count.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/canvas/Canvas.h"
#include "platform/rtl/DateTime.h"
#include "ui/U_ZYMDessiner.h"

using canvas::TBitmap;
using canvas::TCanvas;
using canvas::TRect;

namespace {

// The colours found in a rectangle of the bitmap, and the leftmost/rightmost
// columns holding a colour other than the background.
struct Releve {
  std::set<canvas::TColor> couleurs;
  // Both stay at -1 when the rectangle holds nothing but background, which is how the tests
  // recognise an empty cell.
  int gauche = -1, droite = -1;
};

// Right and Bottom are excluded, as in canvas rectangles. The comparison with fond is exact, so
// even a faint smoothed edge counts as ink.
Releve Relever(const TBitmap& b, const TRect& r, canvas::TColor fond) {
  Releve rel;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      const canvas::TColor c = b.Pixel(x, y);
      rel.couleurs.insert(c);
      if (c != fond) {
        if (rel.gauche < 0 || x < rel.gauche) rel.gauche = x;
        if (x > rel.droite) rel.droite = x;
      }
    }
  return rel;
}

// A 140x25 cell inside a larger white page, so that drawing outside the cell can be seen. page
// must be declared before cv, which is built on it.
struct Cellule : ::testing::Test {
  TBitmap page{200, 40};
  TCanvas cv{page};
  const TRect cellule = canvas::Rect(10, 5, 150, 30);
  const canvas::TColor fond = canvas::RGB(240, 240, 200);
  void SetUp() override {
    cv.Font.Name = u"DejaVu Sans";
    cv.Font.Height = -12;
    cv.Brush.Color = fond;
  }
  // Looks for at least one clearly red or clearly blue pixel. Red is in the low byte of a colour
  // and blue in the third. The wide thresholds accept smoothed edges, and the background (240,
  // 240, 200) matches neither test.
  bool ContientTeinte(const Releve& r, bool rouge) const {
    for (canvas::TColor c : r.couleurs) {
      const int R = c & 0xFF, B = (c >> 16) & 0xFF;
      if (rouge ? (R > 150 && B < 100) : (B > 150 && R < 100)) return true;
    }
    return false;
  }
};

}  // namespace

TEST_F(Cellule, TexteRempliAligneEtCoupe) {
  struct Cas {
    TAlignment alignement;
    bool prochesGauche, prochesDroite;
  };
  // Text within 4 pixels of an edge counts as touching it; centred text must touch neither.
  for (const Cas& c : {Cas{taLeftJustify, true, false}, Cas{taRightJustify, false, true}, Cas{taCenter, false, false}}) {
    TBitmap p(200, 40);
    TCanvas k(p);
    k.Font = cv.Font;
    k.Brush.Color = fond;
    ZYMDessiner::Texte(k, cellule, u"Abc", false, c.alignement, canvas::RGB(0, 0, 0), false, true);
    const Releve r = Relever(p, cellule, fond);
    SCOPED_TRACE(int(c.alignement));
    ASSERT_GE(r.gauche, 0);
    EXPECT_EQ(p.Pixel(cellule.Left, cellule.Top), fond);   // filled with the brush
    EXPECT_EQ(p.Pixel(5, 2), canvas::clWhite);              // nothing outside
    EXPECT_EQ(r.gauche - cellule.Left <= 4, c.prochesGauche);
    EXPECT_EQ(cellule.Right - 1 - r.droite <= 4, c.prochesDroite);
    EXPECT_EQ(k.TextAlign, canvas::TTextAlign::taLeft);    // alignment restored
  }
  // A text wider than the cell stays inside it.
  ZYMDessiner::Texte(cv, canvas::Rect(10, 5, 40, 30), u"Un texte bien trop long pour la cellule", true, taCenter,
                     0, false, false);
  // White is taken as the background here, so -1 means that nothing was painted to the right of
  // column 40 over the full height.
  EXPECT_EQ(Relever(page, canvas::Rect(40, 0, 200, 40), canvas::clWhite).gauche, -1);
  EXPECT_NE(Relever(page, canvas::Rect(10, 5, 40, 30), fond).gauche, -1);
  EXPECT_TRUE(cv.Font.Style & canvas::fsBold);  // the bold asked for stays on the canvas
}

TEST_F(Cellule, MontantZeroMasqueEtCouleursDuSigne) {
  // A zero amount still fills the cell with the brush but writes no text, unlike the empty string
  // below, which leaves even the background untouched.
  ZYMDessiner::Monnaie(cv, cellule, u"0", false, atcMonnetaire, 2);
  Releve r = Relever(page, cellule, fond);
  EXPECT_EQ(r.gauche, -1);  // only the background
  EXPECT_EQ(page.Pixel(cellule.Left, cellule.Top), fond);

  TBitmap vide(50, 20);
  TCanvas kv(vide);
  ZYMDessiner::Monnaie(kv, canvas::Rect(0, 0, 50, 20), u"", true, atcMonnetaire, 2);
  EXPECT_EQ(vide.Pixel(1, 1), canvas::clWhite);  // an empty string draws nothing at all

  // A negative amount must show red and no blue, a positive one blue and no red.
  for (auto [s, rouge] : {std::pair{u"-12,5", true}, std::pair{u"1234,5", false}}) {
    TBitmap p(200, 40);
    TCanvas k(p);
    k.Font = cv.Font;
    k.Brush.Color = fond;
    ZYMDessiner::Monnaie(k, cellule, s, false, atcMonnetaire, 2);
    r = Relever(p, cellule, fond);
    ASSERT_GE(r.droite, 0);
    EXPECT_GE(r.droite, cellule.Right - 6);  // right-aligned
    EXPECT_TRUE(ContientTeinte(r, rouge));
    EXPECT_FALSE(ContientTeinte(r, !rouge));
  }
}

TEST_F(Cellule, TauxTexteEtCouleur) {
  struct Cas {
    double taux;
    int nb;
    const char16_t* attendu;
  };
  // nb is a minimum number of decimals, not a limit: 1.5 with 3 is padded to "1,500", while
  // 2.12345 with 2 keeps its five digits. NaN is written as zero.
  const Cas cas[] = {
      {1.5, 3, u"1,500"}, {-0.25, 2, u"-0,25"}, {2.12345, 2, u"2,12345"}, {7, 2, u"7,00"},
      {7, 0, u"7"},       {NAN, 2, u"0,00"},     {0.1, 1, u"0,1"},
  };
  for (const Cas& c : cas) EXPECT_EQ(ZYMDessiner::TexteTaux(c.taux, c.nb), String(c.attendu)) << c.taux;

  ZYMDessiner::Taux(cv, cellule, -0.25, false, taLeftJustify, 2);
  EXPECT_TRUE(ContientTeinte(Relever(page, cellule, fond), true));
  TBitmap p(200, 40);
  TCanvas k(p);
  k.Font = cv.Font;
  k.Brush.Color = fond;
  ZYMDessiner::Taux(k, cellule, 1.5, false, taLeftJustify, 3);
  const Releve r = Relever(p, cellule, fond);
  EXPECT_TRUE(ContientTeinte(r, false));
  EXPECT_FALSE(ContientTeinte(r, true));
}

TEST_F(Cellule, DateEcriteAGauche) {
  // The date is checked by its position only, not by its text.
  ZYMDessiner::Date(cv, cellule, rtl::EncodeDate(2024, 3, 5), false);
  const Releve r = Relever(page, cellule, fond);
  ASSERT_GE(r.gauche, 0);
  EXPECT_LE(r.gauche - cellule.Left, 4);
}
