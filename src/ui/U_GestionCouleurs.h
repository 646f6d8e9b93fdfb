// The eighteen theme colours, each with a light and a dark value. The column
// in force is copied into the process-wide variables; only the dark
// accounting style selects the dark column.
#pragma once

#include <array>

#include "platform/rtl/String.h"
#include "platform/vcl/Controls.h"

struct TCouleurTheme {
  vcl::TColor Clair;
  vcl::TColor Sombre;
};
extern const std::array<TCouleurTheme, 18> CouleursTheme;
// The keys of the first twelve, in the table's order.
extern const std::array<const char16_t*, 12> ClesCouleursTheme;

// The column in force, in the table's order (light until a look is applied).
inline vcl::TColor Grise_QN = 0xD7D7D7, GRISE_CLAIR_QN = 0xF2F2F2, JAUNE_QN = 0x80FFFF, ROUGE_QN = 0x8080FF,
                   VERT_QN = 0xBFD3AD, BLEU_QN = 0xFFD3AD, VIOLET_QN = 0xFFCCE3, ORANGE_QN = 0x80AAFF,
                   GRIS_LIGNE_QN = 0xF6F6F6, JAUNE_FONCE_LIGNE_QN = 0x84F2FB, GRIS_SOUS_COL = 0xE8E8E8,
                   GRIS_COL = 0xC8C8C8, COULEUR_QN_13 = 0xEADFDF, COULEUR_QN_14 = 0xCBECFE,
                   COULEUR_QN_15 = 0x0079FE, COULEUR_QN_16 = 0xFBF9F9, COULEUR_QN_17 = 0x82C0FF,
                   COULEUR_QN_18 = 0xF9F8F5;

class TGestionCouleur {
 public:
  TGestionCouleur() = delete;

  // The active style is "Zivido_Sombre" or "Zivido_Sombre_Menu".
  static bool EstModeSombre();
  static void AffecterCouleur();
  // A colour of one column becomes its pair in the column of the current mode.
  static vcl::TColor AdapterCouleurTheme(vcl::TColor Couleur);
  static bool EstCouleurQN(vcl::TColor CouleurATester);
  // By key, case-sensitively; any other name gives Grise_QN.
  static vcl::TColor StringToColorQN(const String& CouleurATester);
};

void U_GestionCouleurs_Initialiser();
