// Colour arithmetic on 0x00BBGGRR values.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"
#include "platform/vcl/Controls.h"

// Each of red, green and blue moved by Pas, clamped to 0..255, the high byte
// kept; NivProf times.
vcl::TColor DecalerCouleur(vcl::TColor Couleur, int32_t Pas, int32_t NivProf);

// The style elements whose colour ExtraireCouleurDeTheme reads.
enum class TElementStyle : uint8_t { Fenetre, Panneau, Edit, Grille, CelluleNormale, CelluleFixe, Surbrillance };

class ZYMUtilsStyle {
 public:
  ZYMUtilsStyle() = delete;

  static inline constexpr vcl::TColor CouleurBleuClair = 0xFF5B5B;
  static inline constexpr vcl::TColor CouleurRougeClair = 0x4646FF;

  static vcl::TColor DeterminerCouleurAlternative(vcl::TColor Couleur, int32_t NivProf = 1);
  static vcl::TColor EclaircirCouleur(vcl::TColor Couleur, int32_t Delta);
  static vcl::TColor AssombrirCouleur(vcl::TColor Couleur, int32_t Delta);
  static bool EstCouleurClaire(vcl::TColor Couleur);
  static vcl::TColor ObtenirNegatifCouleur(vcl::TColor Couleur);
  static vcl::TColor ExtraireCouleurDeTheme(TElementStyle Detail);
  // No styled-form pack here: no parent form is ever acrylic.
  static bool EstParentAcrylic(const vcl::TControl* Composant);
  static bool EstCouleurBleu(vcl::TColor Couleur);
  static bool EstCouleurRouge(vcl::TColor Couleur);
  static bool EstCouleurVert(vcl::TColor Couleur);
  static vcl::TColor ObtenirCouleurBleuClair() { return CouleurBleuClair; }
  static vcl::TColor ObtenirCouleurRougeClair() { return CouleurRougeClair; }
  static vcl::TColor ObtenirCouleurVertClair();
  // The rich-text image list's resource for the theme in force; it also sets
  // the pack's dark-icons switch.
  static String ChargerSVGWPList();
};

// The rich-text pack's dark-icons switch.
inline bool IconesSombresTexteRiche = false;
