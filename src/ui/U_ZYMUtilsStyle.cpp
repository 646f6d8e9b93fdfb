/*
 * Computes colours channel by channel (shift, lightness, negative), recognises a few blues, reds
 * and greens, and reads the colours of the active style. The lighter, darker and alternate colours
 * all go through DecalerCouleur. The lightness test and the negative first resolve their colour
 * with ColorToRGB, while the shifts work on the bits as given.
 */
#include "ui/U_ZYMUtilsStyle.h"

#include <algorithm>

#include "platform/vcl/Themes.h"
#include "ui/D_Theme.h"

vcl::TColor DecalerCouleur(vcl::TColor Couleur, int32_t Pas, int32_t NivProf) {
  // The inner levels are applied first, then this one; a level of 1 or less still shifts once.
  // Clamping happens at each level: 0x0000FA by 10 twice gives 0x1414FF, the red stopping at 255.
  if (NivProf > 1) Couleur = DecalerCouleur(Couleur, Pas, NivProf - 1);
  const uint32_t c = static_cast<uint32_t>(Couleur);
  auto canal = [&](int decalage) {
    int v = static_cast<int>((c >> decalage) & 0xFFu) + Pas;
    return static_cast<uint32_t>(std::clamp(v, 0, 255)) << decalage;
  };
  return static_cast<vcl::TColor>((c & 0xFF000000u) | canal(16) | canal(8) | canal(0));
}

vcl::TColor ZYMUtilsStyle::DeterminerCouleurAlternative(vcl::TColor Couleur, int32_t NivProf) {
  // The direction is chosen once, from the starting colour, so deeper levels never turn back.
  // White at level 2 becomes 0xEBEBEB.
  return DecalerCouleur(Couleur, EstCouleurClaire(Couleur) ? -10 : 10, NivProf);
}

vcl::TColor ZYMUtilsStyle::EclaircirCouleur(vcl::TColor Couleur, int32_t Delta) {
  return DecalerCouleur(Couleur, Delta, 1);
}

vcl::TColor ZYMUtilsStyle::AssombrirCouleur(vcl::TColor Couleur, int32_t Delta) {
  return DecalerCouleur(Couleur, -Delta, 1);
}

bool ZYMUtilsStyle::EstCouleurClaire(vcl::TColor Couleur) {
  const uint32_t c = static_cast<uint32_t>(vcl::ColorToRGB(Couleur));
  // All three channels must reach 128, so a pure yellow, whose blue is 0, counts as dark.
  return (c & 0xFF) >= 128 && ((c >> 8) & 0xFF) >= 128 && ((c >> 16) & 0xFF) >= 128;
}

vcl::TColor ZYMUtilsStyle::ObtenirNegatifCouleur(vcl::TColor Couleur) {
  const uint32_t c = static_cast<uint32_t>(vcl::ColorToRGB(Couleur));
  // The high byte is kept and the other three are inverted: 0x4646FF gives 0xB9B900.
  return static_cast<vcl::TColor>((c & 0xFF000000u) | (~c & 0x00FFFFFFu));
}

vcl::TColor ZYMUtilsStyle::ExtraireCouleurDeTheme(TElementStyle Detail) {
  const vcl::TCouleursStyle& s = vcl::StyleManager().ActiveStyle().Couleurs;
  switch (Detail) {
    case TElementStyle::Fenetre: return s.Fenetre;
    case TElementStyle::Panneau: return s.Panneau;
    case TElementStyle::Edit: return s.Edit;
    case TElementStyle::Grille: return s.Grille;
    case TElementStyle::CelluleNormale: return s.CelluleNormale;
    case TElementStyle::CelluleFixe: return s.CelluleFixe;
    case TElementStyle::Surbrillance: return s.Surbrillance;
  }
  // Reached only with a value outside the enumeration.
  return s.Fenetre;
}

bool ZYMUtilsStyle::EstParentAcrylic(const vcl::TControl*) { return false; }

bool ZYMUtilsStyle::EstCouleurBleu(vcl::TColor Couleur) {
  // Exact matches only: a neighbouring shade of blue is not recognised.
  return Couleur == vcl::clBlue || Couleur == vcl::clNavy || Couleur == CouleurBleuClair;
}

bool ZYMUtilsStyle::EstCouleurRouge(vcl::TColor Couleur) {
  return Couleur == vcl::clRed || Couleur == vcl::clMaroon || Couleur == CouleurRougeClair;
}

bool ZYMUtilsStyle::EstCouleurVert(vcl::TColor Couleur) {
  return Couleur == vcl::clGreen || Couleur == ObtenirCouleurVertClair();
}

// 120 is added to each channel, not just to green: 0x008000 becomes 0x78F878.
vcl::TColor ZYMUtilsStyle::ObtenirCouleurVertClair() { return EclaircirCouleur(vcl::clGreen, 120); }

String ZYMUtilsStyle::ChargerSVGWPList() {
  IconesSombresTexteRiche = TDataModuleTheme::ObtenirInstance().EstThemeSombre();
  return IconesSombresTexteRiche ? u"WP_LISTE_SVG_SOMBRE" : u"WP_LISTE_SVG_CLAIR";
}
