// Colour choices that follow the theme in force; with no look applied they
// give the plain colours.
#pragma once

#include <cstdint>

#include "platform/vcl/Controls.h"

enum TZYMTypeCellule : uint8_t { atcNormal, atcAlternatif, atcFixe, atcSelection };
enum TZYMTypeTheme : uint8_t { attDefaut, attClair, attSombre };
enum TZYMFondComposant : uint8_t { afcPanel, afcEdit };

// The open-file dialog's filter, the part AdapterComposantsAuTheme reads.
class TOpenDialog : public vcl::TComponent {
 public:
  using vcl::TComponent::TComponent;
  String ClassName() const override { return u"TOpenDialog"; }
  String Filter;
};

class ZYMUtilsTheme {
 public:
  ZYMUtilsTheme() = delete;

  static vcl::TColor ObtenirCouleurTexteGrille(TZYMTypeCellule TypeCellule, vcl::TColor CouleurDefaut);
  static vcl::TColor ObtenirCouleurFondCellule(TZYMTypeCellule TypeCellule, vcl::TColor CouleurDefaut,
                                               TZYMTypeTheme Theme = attDefaut);
  static vcl::TColor ObtenirCouleurMontantPositif();
  static vcl::TColor ObtenirCouleurMontantNegatif();
  static void AdapterComposantsAuTheme(vcl::TComponent* Composant);
  static vcl::TColor ObtenirCouleurTexteAuto(vcl::TColor CouleurDuFond, vcl::TColor CouleurDuTexte);
  static vcl::TColor ObtenirCouleurFond(vcl::TColor Couleur, TZYMFondComposant ComposantFond);
  static vcl::TColor ObtenirCouleurPourAcrylic(vcl::TColor Couleur);
};
