/*
 * Pairs a light and a dark value for each theme colour and copies one of the two columns into the
 * process-wide colour variables. The table, the key list and the list made by Variables() are tied
 * by position alone, so an entry must keep the same index in all of them. The variables are plain
 * copies: after a change of style they stay as they were until AffecterCouleur runs again, whereas
 * the adapting and testing methods consult the active style at each call.
 */
#include "ui/U_GestionCouleurs.h"

#include "platform/vcl/Themes.h"

const std::array<TCouleurTheme, 18> CouleursTheme = {{
    {0xD7D7D7, 0x3E3E3E},
    {0xF2F2F2, 0x535353},
    {0x80FFFF, 0xFFDCB9},
    {0x8080FF, 0x8D80E4},
    {0xBFD3AD, 0xBFD3AD},
    {0xFFD3AD, 0xFFD3AD},
    {0xFFCCE3, 0xFFCCE3},
    {0x80AAFF, 0x80AAFF},
    {0xF6F6F6, 0x575757},
    {0x84F2FB, 0x84F2FB},
    {0xE8E8E8, 0x4B4B4B},
    {0xC8C8C8, 0x323232},
    {0xEADFDF, 0x464033},
    {0xCBECFE, 0xCBECFE},
    {0x0079FE, 0x0079FE},
    {0xFBF9F9, 0x2E0100},
    {0x82C0FF, 0x82C0FF},
    {0xF9F8F5, 0xF9F8F5},
}};

const std::array<const char16_t*, 12> ClesCouleursTheme = {
    u"Grise_QN",      u"GRISE_CLAIR_QN",       u"JAUNE_QN",      u"ROUGE_QN",
    u"VERT_QN",       u"BLEU_QN",              u"VIOLET_QN",     u"ORANGE_QN",
    u"GRIS_LIGNE_QN", u"JAUNE_FONCE_LIGNE_QN", u"GRIS_SOUS_COL", u"GRIS_COL"};

namespace {

std::array<vcl::TColor*, 18> Variables() {
  return {&Grise_QN,      &GRISE_CLAIR_QN, &JAUNE_QN,      &ROUGE_QN,      &VERT_QN,       &BLEU_QN,
          &VIOLET_QN,     &ORANGE_QN,      &GRIS_LIGNE_QN, &JAUNE_FONCE_LIGNE_QN, &GRIS_SOUS_COL, &GRIS_COL,
          &COULEUR_QN_13, &COULEUR_QN_14,  &COULEUR_QN_15, &COULEUR_QN_16, &COULEUR_QN_17, &COULEUR_QN_18};
}

}  // namespace

bool TGestionCouleur::EstModeSombre() {
  const vcl::TStyleManager& m = vcl::StyleManager();
  if (!m.Enabled || !m.IsCustomStyleActive()) return false;
  const String& nom = m.ActiveStyle().Name;
  return nom == u"Zivido_Sombre" || nom == u"Zivido_Sombre_Menu";
}

void TGestionCouleur::AffecterCouleur() {
  const bool sombre = EstModeSombre();
  auto v = Variables();
  for (size_t i = 0; i < CouleursTheme.size(); ++i) *v[i] = sombre ? CouleursTheme[i].Sombre : CouleursTheme[i].Clair;
}

// In dark mode 0xD7D7D7 becomes 0x3E3E3E, and in light mode the reverse. A colour already in the
// current column, or absent from the table, comes back unchanged.
vcl::TColor TGestionCouleur::AdapterCouleurTheme(vcl::TColor Couleur) {
  const bool sombre = EstModeSombre();
  for (const TCouleurTheme& c : CouleursTheme) {
    if (sombre && c.Clair == Couleur) return c.Sombre;
    if (!sombre && c.Sombre == Couleur) return c.Clair;
  }
  return Couleur;
}

bool TGestionCouleur::EstCouleurQN(vcl::TColor CouleurATester) {
  const bool sombre = EstModeSombre();
  for (const TCouleurTheme& c : CouleursTheme)
    if ((sombre ? c.Sombre : c.Clair) == CouleurATester) return true;
  return false;
}

// Only the colours that have a key can be reached. The result is the variable's value, hence the
// column last copied by AffecterCouleur.
vcl::TColor TGestionCouleur::StringToColorQN(const String& CouleurATester) {
  auto v = Variables();
  for (size_t i = 0; i < ClesCouleursTheme.size(); ++i)
    if (CouleurATester == ClesCouleursTheme[i]) return *v[i];
  return Grise_QN;
}

void U_GestionCouleurs_Initialiser() { TGestionCouleur::AffecterCouleur(); }
