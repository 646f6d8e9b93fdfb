/*
 * Chooses text, background and amount colours according to the theme. The functions ask
 * TDataModuleTheme whether a theme is active or dark, then read the active style or compute a
 * shade with ZYMUtilsStyle; without a theme they return plain colours or the colour received.
 * AdapterComposantsAuTheme applies these choices to shapes and labels, and also completes the
 * filter of open dialogs.
 */
#include "ui/U_ZYMUtilsTheme.h"

#include "platform/vcl/Themes.h"
#include "ui/D_Theme.h"
#include "ui/U_GestionCouleurs.h"
#include "ui/U_ZYMUtilsStyle.h"

namespace {

bool ThemeActif() { return TDataModuleTheme::ObtenirInstance().EstThemeActif(); }
// The dark setting counts only while a theme is active.
bool ThemeSombre() {
  TDataModuleTheme& t = TDataModuleTheme::ObtenirInstance();
  return t.EstThemeActif() && t.EstThemeSombre();
}
const vcl::TCouleursStyle& Style() { return vcl::StyleManager().ActiveStyle().Couleurs; }

}  // namespace

vcl::TColor ZYMUtilsTheme::ObtenirCouleurTexteGrille(TZYMTypeCellule TypeCellule, vcl::TColor CouleurDefaut) {
  // clNone asks for a choice; another colour is returned untouched. An alternate cell gets its
  // default back even when that is clNone, so its caller must handle it.
  if (CouleurDefaut != vcl::clNone || TypeCellule == atcAlternatif) return CouleurDefaut;
  if (ThemeActif()) {
    switch (TypeCellule) {
      case atcSelection: return Style().TexteCelluleSelection;
      case atcFixe: return Style().TexteCelluleFixe;
      default: return Style().TexteCelluleNormale;
    }
  }
  return TypeCellule == atcSelection ? vcl::clWhite : vcl::clBlack;
}

vcl::TColor ZYMUtilsTheme::ObtenirCouleurFondCellule(TZYMTypeCellule TypeCellule, vcl::TColor CouleurDefaut,
                                                     TZYMTypeTheme Theme) {
  if (!ThemeActif()) return CouleurDefaut;
  const vcl::TStyle* style = &vcl::StyleManager().ActiveStyle();
  // A light or dark request looks for the style by name, the application theme's name alone for
  // light and with the suffix for dark. If no such style is found, the active one stays in use.
  if (Theme != attDefaut) {
    String nom = TDataModuleTheme::ObtenirInstance().ObtenirNomThemeApplication();
    if (Theme == attSombre) nom += u"_SOMBRE";
    if (const vcl::TStyle* s = vcl::StyleManager().Trouver(nom)) style = s;
  }
  const vcl::TCouleursStyle& c = style->Couleurs;
  switch (TypeCellule) {
    case atcNormal: return c.CelluleNormale;
    // No style colour is read for alternate rows: a white normal cell gives 0xF5F5F5, ten less per
    // channel.
    case atcAlternatif: return ZYMUtilsStyle::DeterminerCouleurAlternative(c.CelluleNormale);
    case atcFixe: return c.CelluleFixe;
    case atcSelection: return c.Surbrillance;
  }
  return CouleurDefaut;
}

vcl::TColor ZYMUtilsTheme::ObtenirCouleurMontantPositif() {
  return ThemeSombre() ? ZYMUtilsStyle::CouleurBleuClair : vcl::clBlue;
}

vcl::TColor ZYMUtilsTheme::ObtenirCouleurMontantNegatif() {
  return ThemeSombre() ? ZYMUtilsStyle::CouleurRougeClair : vcl::clRed;
}

vcl::TColor ZYMUtilsTheme::ObtenirCouleurTexteAuto(vcl::TColor CouleurDuFond, vcl::TColor CouleurDuTexte) {
  if (!ThemeActif()) return CouleurDuTexte;
  if (CouleurDuTexte == vcl::clNone) CouleurDuTexte = Style().TexteFenetre;
  // One light and one dark colour are contrast enough, so the text colour is kept.
  if (ZYMUtilsStyle::EstCouleurClaire(CouleurDuFond) != ZYMUtilsStyle::EstCouleurClaire(CouleurDuTexte))
    return CouleurDuTexte;
  // Both colours are now light or both dark. Each colour of these three families has a channel
  // under 128 and so counts as dark, which means only dark text on a dark background stops here.
  // These tests must precede the negative, which would lose the hue: red text becomes 0x4646FF,
  // while black text becomes white.
  if (ZYMUtilsStyle::EstCouleurRouge(CouleurDuTexte)) return ZYMUtilsStyle::ObtenirCouleurRougeClair();
  if (ZYMUtilsStyle::EstCouleurBleu(CouleurDuTexte)) return ZYMUtilsStyle::ObtenirCouleurBleuClair();
  if (ZYMUtilsStyle::EstCouleurVert(CouleurDuTexte)) return ZYMUtilsStyle::ObtenirCouleurVertClair();
  return ZYMUtilsStyle::ObtenirNegatifCouleur(CouleurDuTexte);
}

vcl::TColor ZYMUtilsTheme::ObtenirCouleurFond(vcl::TColor Couleur, TZYMFondComposant ComposantFond) {
  if (!ThemeActif() || TGestionCouleur::EstCouleurQN(Couleur)) return Couleur;
  return ComposantFond == afcPanel ? Style().Panneau : Style().Edit;
}

vcl::TColor ZYMUtilsTheme::ObtenirCouleurPourAcrylic(vcl::TColor Couleur) {
  return ZYMUtilsStyle::AssombrirCouleur(Couleur, ThemeSombre() ? 35 : 60);
}

void ZYMUtilsTheme::AdapterComposantsAuTheme(vcl::TComponent* Composant) {
  // A null pointer or a component of another type matches none of the casts and is left as it is.
  if (auto* s = dynamic_cast<vcl::TShape*>(Composant)) {
    if (s->Brush.Style != vcl::bsClear) {
      vcl::TColor c = TGestionCouleur::AdapterCouleurTheme(s->Brush.Color);
      s->Brush.Color = c;
      // These colours carry over as adapted; the others give way to the panel background, provided
      // a theme is active.
      const bool garde = c == vcl::clBtnFace || c == vcl::clSilver || c == BLEU_QN || c == VERT_QN ||
                         c == JAUNE_QN || c == VIOLET_QN || c == ORANGE_QN || c == Grise_QN;
      if (!garde) s->Brush.Color = ObtenirCouleurFond(c, afcPanel);
      // Inside the brush test, so a shape with a clear brush keeps its pen colour too.
      if (s->Pen.Style != vcl::psClear) s->Pen.Color = vcl::clGrayText;
    }
  } else if (auto* l = dynamic_cast<vcl::TLabel*>(Composant)) {
    const vcl::TColor c = l->Font.Color;
    if (c != vcl::clWindowText && c != vcl::clBlack) {
      // Applies to each label with a colour of its own, even one that is neither red nor blue and
      // keeps its colour.
      l->StylePolice = false;
      if (ZYMUtilsStyle::EstCouleurRouge(c))
        l->Font.Color = ObtenirCouleurMontantNegatif();
      else if (ZYMUtilsStyle::EstCouleurBleu(c))
        l->Font.Color = ObtenirCouleurMontantPositif();
    }
  } else if (auto* d = dynamic_cast<TOpenDialog*>(Composant)) {
    // A parenthesis anywhere means the masks are already shown, so a second pass does not add them
    // twice.
    if (d->Filter.find(u'(') != String::npos) return;
    // "description|mask|...": each description shows its mask.
    std::vector<String> parts = rtl::SplitString(d->Filter, u"|");
    String r;
    for (size_t i = 0; i < parts.size(); ++i) {
      if (i > 0) r += u'|';
      r += parts[i];
      // Even parts are descriptions and odd parts masks: "Textes|*.txt" becomes "Textes
      // (*.txt)|*.txt". A last description without a mask stays bare.
      if (i % 2 == 0 && i + 1 < parts.size()) r += u" (" + parts[i + 1] + u")";
    }
    d->Filter = r;
  }
}
