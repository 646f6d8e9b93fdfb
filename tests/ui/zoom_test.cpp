/*
 * Checks the zoom level kept in the registry as a percentage, and how forms scale to it. Tests
 * store a text, then read the resulting pixels per inch or step the level up and down; a form
 * picks the level up when shown, or when passed to a level change.
 */
#include <gtest/gtest.h>

#include "EnvironnementUi.h"
#include "base/U_ZYMRegistre.h"
#include "ui/U_ZYMForm.h"

namespace {

class Zoom : public EnvironnementUi {
 protected:
  static String Stocke() {
    return ZYMRegistre::Lire(registry::HKEY_CURRENT_USER, u"Software\\VELUN-MORIT\\Global", u"ZoomAppli");
  }
  static void Stocker(const String& t) {
    ZYMRegistre::Ecrire(registry::HKEY_CURRENT_USER, u"Software\\VELUN-MORIT\\Global", u"ZoomAppli", t);
  }
};

class Fenetre : public TZYMForm {
 public:
  using TZYMForm::TZYMForm;
};

TEST_F(Zoom, NiveauLuDuRegistre) {
  EXPECT_EQ(ZYMZoom::ObtenirZoomEnCours().Valeur, 96) << "nothing stored";
  // The value is the percentage of 96, rounded: 110 gives 105.6, so 106. Texts that are not an
  // exact known level count as 100.
  struct Cas {
    const char16_t* texte;
    int valeur;
  } cas[] = {{u"100", 96}, {u"110", 106}, {u"120", 115}, {u"125", 120}, {u"130", 96}, {u" 110", 96}, {u"", 96}};
  for (const Cas& c : cas) {
    Stocker(c.texte);
    EXPECT_EQ(ZYMZoom::ObtenirZoomEnCours().Valeur, c.valeur) << rtl::ToUtf8(c.texte);
  }
}

TEST_F(Zoom, ZoomerSansBoucler) {
  Stocker(u"120");
  ZYMZoom::Zoomer();
  EXPECT_EQ(Stocke(), u"125");
  ZYMZoom::Zoomer();
  EXPECT_EQ(Stocke(), u"125");
  ZYMZoom::Reinitialiser();
  EXPECT_EQ(Stocke(), u"100");
  ZYMZoom::DeZoomer();
  EXPECT_EQ(Stocke(), u"100");
  // An unknown text counts as 100, so the next step up is 110.
  Stocker(u"bizarre");
  ZYMZoom::Zoomer();
  EXPECT_EQ(Stocke(), u"110");
  ZYMZoom::DeZoomer();
  EXPECT_EQ(Stocke(), u"100");
}

TEST_F(Zoom, ArithmetiqueDeLaFenetre) {
  Stocker(u"110");
  Fenetre f(nullptr);
  f.Width = 400;
  f.Height = 200;
  f.Font.Height = -12;
  EXPECT_DOUBLE_EQ(f.RecupererZoom(), 1.06);
  f.Show();
  EXPECT_EQ(f.PixelsPerInch, 106);
  // 400 x 106 / 96 = 441.7, rounded to 442.
  EXPECT_EQ(f.Width, 442);
  EXPECT_EQ(f.Height, 221);
  EXPECT_EQ(f.Font.Height, -13);
  f.Show();
  EXPECT_EQ(f.Width, 442) << "showing again keeps the scale";
  EXPECT_EQ(f.AdapterZoom(100), 110);
  // A level change rescales the given window.
  ZYMZoom::Zoomer(&f);
  EXPECT_EQ(f.PixelsPerInch, 115);
  // Scaled from the current width, not the designed one: 442 x 115 / 106 = 479.5, so 480, where
  // 400 x 115 / 96 would give 479.
  EXPECT_EQ(f.Width, 480);
  ZYMZoom::Reinitialiser(&f);
  EXPECT_EQ(f.PixelsPerInch, 96);
  EXPECT_EQ(f.AdapterZoom(100), 100);

  Fenetre m(nullptr);
  m.WindowState = vcl::wsMaximized;
  m.ClientWidth = 800;
  m.ClientHeight = 600;
  m.Show();
  EXPECT_EQ(m.ClientWidth, 0);
  EXPECT_EQ(m.ClientHeight, 0);
}

}  // namespace
