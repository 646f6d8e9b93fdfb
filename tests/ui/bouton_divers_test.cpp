/*
 * Checks three small helpers of the interface: turning a bitmap into an icon, showing an amount in
 * a currency edit box, and finding and loading the Skia library. The first two need no fixture.
 * The Skia test derives from EnvironnementUi because it writes registry values, which must land in
 * the test's own folder. The currency test is one long sequence on a single control, so the flags
 * set early still apply to the later steps.
 */
#include <gtest/gtest.h>

#include "EnvironnementUi.h"
#include "base/U_ZYMFormater.h"
#include "base/U_ZYMRegistre.h"
#include "ui/U_EditMonnaie.h"
#include "ui/U_RepertoireSkia.h"
#include "ui/U_ZYMConvertir.h"
#include "ui/U_ZYMUtilsTheme.h"

TEST(BoutonIcone, ImageEtireeOuFaceDeBoutonMasqueOpaque) {
  canvas::TBitmap src(2, 2);
  src.SetPixel(0, 0, canvas::RGB(10, 20, 30));
  src.SetPixel(1, 0, canvas::RGB(10, 20, 30));
  src.SetPixel(0, 1, canvas::RGB(200, 0, 0));
  src.SetPixel(1, 1, canvas::RGB(200, 0, 0));
  // Stretching 2x2 to 16x16 turns each source pixel into an 8x8 block, so row 2 shows the top
  // colour and row 13 the bottom one.
  auto ic = ZYMConvertir::ConvertirBitmapEnIcone(&src, 16, 16);
  ASSERT_EQ(ic->Couleur->Width(), 16);
  EXPECT_EQ(ic->Couleur->Pixel(3, 2), canvas::RGB(10, 20, 30));
  EXPECT_EQ(ic->Couleur->Pixel(3, 13), canvas::RGB(200, 0, 0));
  EXPECT_EQ(ic->Masque->Pixel(8, 8), 0);
  EXPECT_TRUE(ic->EstIcone);
  // Without a source bitmap the icon is filled with the button face colour.
  auto face = ZYMConvertir::ConvertirBitmapEnIcone(nullptr, 8, 8);
  EXPECT_EQ(face->Couleur->Pixel(4, 4), vcl::ColorToRGB(vcl::clBtnFace));
}

TEST(BoutonEditMonnaie, ModeCalculEtTexteSelonLesIndicateurs) {
  vcl::TComponent proprietaire(nullptr);
  auto* e = proprietaire.Creer<TEditMonnaie>();
  e->DefinirModeCalcul(false);
  EXPECT_EQ(e->NombreRepeints, 0);  // unchanged: nothing redrawn
  e->DefinirModeCalcul(true);
  EXPECT_EQ(e->MaxLength, 64);
  EXPECT_EQ(e->Color, 0x80FF00);
  EXPECT_EQ(e->NombreRepeints, 1);

  // Amounts are integers in ten-thousandths: -125000 / 10000 = -12.5. Giving a value also leaves
  // calculation mode, which brings back the window colour and the length limit of 15.
  e->DefinirValeurMonnaie(-125000);
  EXPECT_FALSE(e->ModeCalcul());
  EXPECT_EQ(e->MaxLength, 15);
  EXPECT_EQ(e->Color, vcl::clWindow);
  EXPECT_EQ(e->Font.Color, ZYMUtilsTheme::ObtenirCouleurMontantNegatif());
  EXPECT_EQ(e->Text, ZYMFormater::Nombre(-12.5, atcMonnetaire));
  EXPECT_NE(e->Text.find(u"12,50"), String::npos);
  e->QuatreDecimales = true;
  e->DefinirValeurMonnaie(12345);
  EXPECT_EQ(e->Text, ZYMFormater::Nombre(1.2345, atc4Decimales));
  EXPECT_EQ(e->Font.Color, ZYMUtilsTheme::ObtenirCouleurMontantPositif());
  // QuatreDecimales is still true here, so this shows that dropping the cents takes precedence
  // over four decimals.
  e->AvecCentimes = false;
  e->DefinirValeurMonnaie(12345);
  EXPECT_EQ(e->Text, ZYMFormater::Nombre(1.2345, atcMonnetaireSansCts));

  e->VideSiZero = true;
  e->DefinirValeurMonnaie(0);
  EXPECT_EQ(e->Text, u"");
  e->VideSiNonDefini = true;
  e->DefinirValeurMonnaie(TEditMonnaie::ValeurNonDefinie);
  EXPECT_EQ(e->Text, u"");
  e->Enabled = false;
  // A disabled control does not take the negative colour, even for an amount below zero.
  e->DefinirValeurMonnaie(-1);
  EXPECT_NE(e->Font.Color, ZYMUtilsTheme::ObtenirCouleurMontantNegatif());
}

class BoutonSkia : public EnvironnementUi {};

TEST_F(BoutonSkia, DossierParLeRegistreEtEchecDeChargement) {
  ZYMRegistre::Ecrire(registry::HKEY_CURRENT_USER, u"Software\\VELUN-MORIT\\Global\\Repertoires", u"WinProgramme",
                      u"/opt/programme/");
  // The trailing slash of the stored folder is removed.
  EXPECT_EQ(RepertoireSkia(), u"/opt/programme");
  // The per-user value is still present, so the machine-wide RepExe is shown to win over it.
  ZYMRegistre::Ecrire(registry::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orvalis\\Production", u"RepExe", u"/opt/exe");
  EXPECT_EQ(RepertoireSkia(), u"/opt/exe");
  try {
    // The folder does not exist, so loading must throw, and the message must name the full path
    // that was tried.
    ChargerSkia();
    FAIL() << "chargée";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), u"La librairie Skia n'a pas pu être chargée sur /opt/exe/sk4d.dll");
  }
  EXPECT_FALSE(SkiaCharge());
}
