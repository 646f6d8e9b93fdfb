/*
 * Checks which colours, names, images and tables the theme code answers with no theme, under light
 * and dark styles, and with styles switched off. A test applies a theme through Module(), which
 * changes state shared by the whole process: the active style, colour globals such as Grise_QN
 * and, in some calls, the registry. The helpers are then asked for colours that depend on that
 * state, so the order of calls inside a test matters. Colours are written 0x00BBGGRR, which makes
 * 0x0000FF red. The last tests cover the hooks that colour edits and lists and place a group box
 * caption.
 */
#include <gtest/gtest.h>

#include "EnvironnementUi.h"
#include "base/U_ZYMRegistre.h"
#include "platform/vcl/Themes.h"
#include "ui/D_Theme.h"
#include "ui/U_GestionCouleurs.h"
#include "ui/U_ZYMUtilsStyle.h"
#include "ui/U_ZYMUtilsTheme.h"

namespace {

using namespace vcl;

class Theme : public EnvironnementUi {
 protected:
  // The style manager, the module instance and the colour globals outlive a test, so they are put
  // back at both ends. AffecterCouleur comes after Reinitialiser, so that the globals are assigned
  // with the reset style in place and not with the theme of the previous test.
  void SetUp() override {
    EnvironnementUi::SetUp();
    StyleManager().Reinitialiser();
    TDataModuleTheme::LibererInstance();
    TGestionCouleur::AffecterCouleur();
  }
  void TearDown() override {
    // Same resets as SetUp, with the base class torn down last because it was set up first.
    TDataModuleTheme::LibererInstance();
    StyleManager().Reinitialiser();
    TGestionCouleur::AffecterCouleur();
    EnvironnementUi::TearDown();
  }
  static TDataModuleTheme& Module() { return TDataModuleTheme::ObtenirInstance(); }
  // Reads the stored dark choice as text: the tests below find "-1" after a dark theme and "0"
  // after a light one.
  static String Sombre() {
    return ZYMRegistre::Lire(registry::HKEY_CURRENT_USER, u"Software\\VELUN-MORIT\\Theme", u"Sombre");
  }
};

TEST_F(Theme, AvantToutThemeLesCouleursSimples) {
  EXPECT_FALSE(Module().EstThemeActif());
  EXPECT_EQ(ZYMUtilsTheme::ObtenirCouleurMontantNegatif(), 0x0000FF);
  EXPECT_EQ(ZYMUtilsTheme::ObtenirCouleurMontantPositif(), 0xFF0000);
  // clNone asks for the default of the cell kind, while a real colour passes through unchanged:
  // 0x123456 comes back even for a selected cell.
  EXPECT_EQ(ZYMUtilsTheme::ObtenirCouleurTexteGrille(atcSelection, clNone), clWhite);
  EXPECT_EQ(ZYMUtilsTheme::ObtenirCouleurTexteGrille(atcNormal, clNone), clBlack);
  EXPECT_EQ(ZYMUtilsTheme::ObtenirCouleurTexteGrille(atcFixe, clNone), clBlack);
  EXPECT_EQ(ZYMUtilsTheme::ObtenirCouleurTexteGrille(atcSelection, 0x123456), 0x123456);
  EXPECT_EQ(ZYMUtilsTheme::ObtenirCouleurFondCellule(atcNormal, 0x654321), 0x654321);
  EXPECT_EQ(ZYMUtilsTheme::ObtenirCouleurTexteAuto(clBlack, clBlack), clBlack);
  EXPECT_EQ(ZYMUtilsTheme::ObtenirCouleurFond(0x112233, afcEdit), 0x112233);
  EXPECT_EQ(Grise_QN, 0xD7D7D7);
}

TEST_F(Theme, CouleursDuThemeSelonLeMode) {
  // Some entries are two forms of one colour and are converted both ways: 0xD7D7D7 becomes
  // 0x3E3E3E in the dark, and 0x3E3E3E becomes 0xD7D7D7 in the light. 0x123456 belongs to no such
  // pair and must come back untouched in both modes.
  struct Cas {
    TColor couleur;
    TColor sousSombre;  // under "Zivido_Sombre"
    TColor sousClair;   // under "Zivido"
  } cas[] = {{0xD7D7D7, 0x3E3E3E, 0xD7D7D7}, {0x3E3E3E, 0x3E3E3E, 0xD7D7D7}, {0xBFD3AD, 0xBFD3AD, 0xBFD3AD},
             {0x80FFFF, 0xFFDCB9, 0x80FFFF}, {0x2E0100, 0x2E0100, 0xFBF9F9}, {0x123456, 0x123456, 0x123456}};
  Module().AppliquerTheme(tasZivido, true, false);
  EXPECT_EQ(StyleManager().ActiveStyle().Name, u"Zivido_Sombre");
  EXPECT_TRUE(TGestionCouleur::EstModeSombre());
  for (const Cas& c : cas) EXPECT_EQ(TGestionCouleur::AdapterCouleurTheme(c.couleur), c.sousSombre) << c.couleur;
  // The globals themselves change with the theme, so Grise_QN must not be treated as a constant.
  // EstCouleurQN follows them: the light grey is no longer recognised while the dark style is
  // active.
  EXPECT_EQ(Grise_QN, 0x3E3E3E);
  EXPECT_EQ(COULEUR_QN_16, 0x2E0100);
  EXPECT_TRUE(TGestionCouleur::EstCouleurQN(0x3E3E3E));
  EXPECT_FALSE(TGestionCouleur::EstCouleurQN(0xD7D7D7));
  // Goes straight from dark to light without a reset, to prove that the globals return to their
  // light values.
  Module().AppliquerTheme(tasZivido, false, false);
  for (const Cas& c : cas) EXPECT_EQ(TGestionCouleur::AdapterCouleurTheme(c.couleur), c.sousClair) << c.couleur;
  EXPECT_EQ(Grise_QN, 0xD7D7D7);
  // Only the dark accounting style is the dark mode.
  Module().AppliquerTheme(tasRizi, true, false);
  // EstThemeSombre answers true for this same dark tasRizi in ChoixSombreEnregistre, so the two
  // questions are not interchangeable.
  EXPECT_FALSE(TGestionCouleur::EstModeSombre());
}

TEST_F(Theme, CouleurParCle) {
  // Keys are matched with their exact case. An unmatched or empty key gives the grey 0xD7D7D7 and
  // no error.
  struct Cas {
    const char16_t* cle;
    TColor couleur;
  } cas[] = {{u"Grise_QN", 0xD7D7D7}, {u"GRIS_COL", 0xC8C8C8}, {u"JAUNE_FONCE_LIGNE_QN", 0x84F2FB},
             {u"jaune_qn", 0xD7D7D7}, {u"GRISE_QN", 0xD7D7D7}, {u"", 0xD7D7D7}};
  for (const Cas& c : cas) EXPECT_EQ(TGestionCouleur::StringToColorQN(c.cle), c.couleur) << rtl::ToUtf8(c.cle);
}

TEST_F(Theme, ChoixSombreEnregistre) {
  // With both flags given, the dark choice is applied and then found in the registry.
  Module().AppliquerTheme(tasRizi, true, true);
  EXPECT_EQ(StyleManager().ActiveStyle().Name, u"Rizi_Sombre");
  EXPECT_EQ(Sombre(), u"-1");
  EXPECT_TRUE(Module().EstThemeActif());
  EXPECT_TRUE(Module().EstThemeSombre());
  EXPECT_EQ(Module().ObtenirNomThemeApplication(), u"RIZI");
  Module().AppliquerTheme(tasOrvalis, false, true);
  EXPECT_EQ(Sombre(), u"0");
  // Without flags the mode comes from the registry: the "0" left by the call above gives a light
  // theme, and the "-1" written by hand below gives a dark one. The steps therefore depend on
  // their order.
  Module().AppliquerTheme(tasZivido);
  EXPECT_FALSE(Module().EstThemeSombre());
  ZYMRegistre::Ecrire(registry::HKEY_CURRENT_USER, u"Software\\VELUN-MORIT\\Theme", u"Sombre", u"-1");
  Module().AppliquerTheme(tasRizi);
  EXPECT_TRUE(Module().EstThemeSombre());
  EXPECT_EQ(StyleManager().ActiveStyle().Name, u"Rizi_Sombre");
  // The look's icons and tables come with it.
  EXPECT_TRUE(Module().SVGIconImageCollection.Sombre);
  // The lookup key is the caption as shown, with its accents and its "&". The second answer is a
  // Zivido path although tasRizi was applied last.
  EXPECT_EQ(ReferentielImages().TrouverImage(u"&Aperçu"), u"Commun\\Apercu");
  EXPECT_EQ(ReferentielImages().TrouverImage(u"Suppr. écr"), u"Zivido\\Supprimer_ecriture");
  // These are the sizes of whole tables, so adding or removing an entry means changing the number
  // here too.
  EXPECT_EQ(ReferentielImages().Entrees.size(), 53u);
  EXPECT_EQ(ListeImagesTri().size(), 2u);
  EXPECT_TRUE(Module().StyleHookApplique());

  // Styles off: nothing applies.
  TDataModuleTheme::LibererInstance();
  // The instance is released first, so that EstThemeActif reports on the refused call and not on
  // the theme applied above. The registry still holds the earlier "-1".
  StyleManager().Enabled = false;
  Module().AppliquerTheme(tasZivido, true, true);
  EXPECT_FALSE(Module().EstThemeActif());
  EXPECT_EQ(Sombre(), u"-1");
  EXPECT_EQ(ZYMUtilsTheme::ObtenirCouleurMontantNegatif(), 0x0000FF);
}

TEST_F(Theme, SousUnThemeSombre) {
  Module().AppliquerTheme(tasZivido, true, false);
  // The window colour of the dark style serves as the dark background below.
  // ObtenirCouleurTexteAuto judges by the background it receives, not by the mode alone: black
  // turns white on this one but stays black on clWhite.
  const TColor fond = StyleManager().ActiveStyle().Couleurs.Fenetre;
  EXPECT_EQ(ZYMUtilsTheme::ObtenirCouleurMontantNegatif(), ZYMUtilsStyle::CouleurRougeClair);
  EXPECT_EQ(ZYMUtilsTheme::ObtenirCouleurTexteAuto(fond, clRed), ZYMUtilsStyle::CouleurRougeClair);
  EXPECT_EQ(ZYMUtilsTheme::ObtenirCouleurTexteAuto(fond, clBlack), clWhite);
  EXPECT_EQ(ZYMUtilsTheme::ObtenirCouleurTexteAuto(clWhite, clBlack), clBlack);
  EXPECT_EQ(ZYMUtilsTheme::ObtenirCouleurTexteGrille(atcNormal, clNone),
            StyleManager().ActiveStyle().Couleurs.TexteCelluleNormale);
  EXPECT_EQ(ZYMUtilsTheme::ObtenirCouleurFondCellule(atcSelection, clNone),
            StyleManager().ActiveStyle().Couleurs.Surbrillance);
  // attClair asks for light cell colours even though the active style is dark.
  EXPECT_EQ(ZYMUtilsTheme::ObtenirCouleurFondCellule(atcNormal, clNone, attClair), clWhite);
  EXPECT_EQ(ZYMUtilsTheme::ObtenirCouleurFondCellule(atcAlternatif, clNone, attClair), 0xF5F5F5);
  EXPECT_EQ(ZYMUtilsTheme::ObtenirCouleurFond(0x3E3E3E, afcPanel), 0x3E3E3E) << "a theme colour stays";
  // A colour outside the palette gives way to the panel colour of the style; with no theme the
  // same 0x112233 came back as it was.
  EXPECT_EQ(ZYMUtilsTheme::ObtenirCouleurFond(0x112233, afcPanel), StyleManager().ActiveStyle().Couleurs.Panneau);

  TComponent racine(nullptr);
  auto* forme = racine.Creer<TShape>();
  // One component per rule: a shape in a palette colour is converted, a shape in another colour
  // takes the panel colour, a red label takes a lighter red with StylePolice off, and a
  // clWindowText label keeps StylePolice on.
  forme->Brush.Color = 0xD7D7D7;  // Grise_QN designed light
  auto* autre = racine.Creer<TShape>();
  autre->Brush.Color = 0x00FF00;
  auto* rouge = racine.Creer<TLabel>();
  rouge->Font.Color = clRed;
  auto* noir = racine.Creer<TLabel>();
  noir->Font.Color = clWindowText;
  auto* dialogue = racine.Creer<TOpenDialog>();
  dialogue->Filter = u"Textes|*.txt|Tous|*.*";
  for (int i = 0; i < racine.ComponentCount(); ++i) ZYMUtilsTheme::AdapterComposantsAuTheme(racine.Components(i));
  EXPECT_EQ(forme->Brush.Color, 0x3E3E3E);
  EXPECT_EQ(forme->Pen.Color, clGrayText);
  EXPECT_EQ(autre->Brush.Color, StyleManager().ActiveStyle().Couleurs.Panneau);
  EXPECT_EQ(rouge->Font.Color, ZYMUtilsStyle::CouleurRougeClair);
  EXPECT_FALSE(rouge->StylePolice);
  EXPECT_TRUE(noir->StylePolice);
  EXPECT_EQ(dialogue->Filter, u"Textes (*.txt)|*.txt|Tous (*.*)|*.*");
  // The pattern is added to the description in brackets. A second pass must not give "Textes
  // (*.txt) (*.txt)", as the same component may be adapted again.
  ZYMUtilsTheme::AdapterComposantsAuTheme(dialogue);
  EXPECT_EQ(dialogue->Filter, u"Textes (*.txt)|*.txt|Tous (*.*)|*.*") << "once only";
}

TEST(Couleurs, Arithmetique) {
  // 0xF0 is 240, and 240 + 20 x 2 = 280 is capped at 255. In the next case 0x10 and 0x20 less 0x20
  // stop at 0, and 0x30 leaves 0x10.
  EXPECT_EQ(DecalerCouleur(0x00F0F0F0, 20, 2), 0x00FFFFFF);
  EXPECT_EQ(DecalerCouleur(0x01102030, -0x20, 1), 0x01000010) << "clamped, high byte kept";
  EXPECT_EQ(ZYMUtilsStyle::ObtenirCouleurVertClair(), 0x78F878);
  // A light colour is darkened by 10 per channel (255 to 245), a dark one is lightened: with 2 as
  // factor, 0x20 + 20 = 0x34.
  EXPECT_EQ(ZYMUtilsStyle::DeterminerCouleurAlternative(0xFFFFFF), 0xF5F5F5);
  EXPECT_EQ(ZYMUtilsStyle::DeterminerCouleurAlternative(0x202020, 2), 0x343434);
  EXPECT_EQ(ZYMUtilsStyle::ObtenirNegatifCouleur(0x123456), 0xEDCBA9);
  EXPECT_TRUE(ZYMUtilsStyle::EstCouleurClaire(clBtnFace));
  // The mask leaves 0x00FF80: full green, half red and no blue, which does not count as light.
  EXPECT_FALSE(ZYMUtilsStyle::EstCouleurClaire(0x80FF80 & 0x7FFFFF));
  EXPECT_TRUE(ZYMUtilsStyle::EstCouleurBleu(0x800000));
  EXPECT_TRUE(ZYMUtilsStyle::EstCouleurRouge(0x4646FF));
  EXPECT_TRUE(ZYMUtilsStyle::EstCouleurVert(0x78F878));
  // Pure green is not accepted as "vert", unlike the softer 0x78F878 above.
  EXPECT_FALSE(ZYMUtilsStyle::EstCouleurVert(0x00FF00));
  EXPECT_EQ(ZYMUtilsStyle::AssombrirCouleur(0x646464, 60), 0x282828);
}

TEST_F(Theme, ImageUtilisateurEtLogo) {
  // Two names give one letter each. A surname alone gives its first two letters, a first name
  // alone gives one, and capitals also work on accented letters.
  struct Cas {
    const char16_t* prenom;
    const char16_t* nom;
    const char16_t* initiales;
  } cas[] = {{u"Jean", u"Dupont", u"JD"}, {u"", u"Martin", u"MA"}, {u"élise", u"", u"É"}};
  for (const Cas& c : cas) {
    TZYMInfosUtilisateur u;
    u.Prenom = c.prenom;
    u.Nom = c.nom;
    TImageUtilisateur i = Module().ObtenirImageUtilisateur(u, 32, 32, 0x111111, clWhite, clBlack, 12);
    EXPECT_EQ(i.Initiales, c.initiales);
    EXPECT_TRUE(i.Image.empty());
    EXPECT_EQ(i.Largeur, 32);
  }
  TZYMInfosUtilisateur absent;
  absent.Nom = u"Durand";
  // A path to a file that does not exist falls back to the initials.
  absent.CheminImage = Chemin("absente.png");
  EXPECT_EQ(Module().ObtenirImageUtilisateur(absent, 8, 8, 0, 0, 0, 8).Initiales, u"DU");
  // One byte that is no PNG is enough: the result carries the path, and the image is not decoded
  // here.
  Ecrire("photo.png", "x");
  absent.CheminImage = Chemin("photo.png");
  TImageUtilisateur photo = Module().ObtenirImageUtilisateur(absent, 8, 8, 0, 0, 0, 8);
  EXPECT_EQ(photo.Image, absent.CheminImage);
  EXPECT_TRUE(photo.Initiales.empty());

  EXPECT_EQ(Module().NomLogoApp(), u"LogoApp\\ORVALIS");
  ZYMParametre::Ajouter(u"/UUID", u"=abc");
  EXPECT_EQ(Module().NomLogoApp(), u"LogoApp\\TALVERINE");
}

}  // namespace

#include "ui/Vcl.Styles.Edits.h"
#include "ui/Vcl.Styles.ListView.h"
#include "ui/vcl.styles.containers.h"

namespace {

using namespace vcl;

// Differs from TEdit just by its class name, which is enough for the edit hook to ignore its
// background colour.
class EditMonnaie : public TEdit {
 public:
  using TEdit::TEdit;
  String ClassName() const override { return u"TDBEditMonnaie"; }
};

TEST_F(Theme, CouleursDesControlesSousUnStyle) {
  Module().AppliquerTheme(tasZivido, true, false);
  const TCouleursStyle& s = StyleManager().ActiveStyle().Couleurs;
  TEdit defaut(nullptr);  // clWindow
  TCouleursControle c = TEditStyleHookColor::Couleurs(defaut);
  EXPECT_EQ(c.Fond, s.Edit);
  EXPECT_EQ(c.Texte, s.TexteEdit);
  defaut.Enabled = false;
  c = TEditStyleHookColor::Couleurs(defaut);
  EXPECT_EQ(c.Fond, s.EditDesactive);
  EXPECT_EQ(c.Texte, s.TexteDesactive);

  TEdit jaune(nullptr);
  jaune.Color = 0x80FFFF;  // JAUNE_QN designed light
  jaune.Font.Color = clBlue;
  c = TEditStyleHookColor::Couleurs(jaune);
  EXPECT_EQ(c.Fond, 0xFFDCB9) << "its own colour, adapted to the dark mode";
  EXPECT_EQ(c.Texte, clBlue);
  EXPECT_EQ(TMemoStyleHookColor::Couleurs(jaune).Fond, 0x80FFFF) << "memos are not adapted";

  EditMonnaie monnaie(nullptr);
  monnaie.Color = 0x80FFFF;
  monnaie.Font.Color = clRed;
  c = TEditStyleHookColor::Couleurs(monnaie);
  // The same yellow as above is dropped for the edit colour of the style, while the red text is
  // kept.
  EXPECT_EQ(c.Fond, s.Edit);
  EXPECT_EQ(c.Texte, clRed);

  TListBox liste(nullptr);
  liste.Font.Color = clBlack;
  c = TListViewStyleHookCustom::Couleurs(liste);
  EXPECT_EQ(c.Fond, s.Edit);
  EXPECT_EQ(c.Texte, clWhite) << "black on the dark edit colour turns to its negative";

  // The caption starts 9 from the edge: 9 + 50 = 59. Mirrored, it ends at 200 - 9 = 191 and starts
  // at 191 - 50 = 141.
  TRectangle r = TGroupBoxStyleHookCustom::RectangleLegende(200, 50, 15, false);
  EXPECT_EQ(r.Left, 9);
  EXPECT_EQ(r.Right, 59);
  EXPECT_EQ(r.Bottom, 15);
  r = TGroupBoxStyleHookCustom::RectangleLegende(200, 50, 15, true);
  EXPECT_EQ(r.Right, 191);
  EXPECT_EQ(r.Left, 141);
}

}  // namespace
