/*
 * Shows an integer currency amount as formatted text coloured by its sign, and switches the edit
 * to a calculation mode with its own colour and a longer limit.
 */
#include "ui/U_EditMonnaie.h"

#include "base/U_ZYMFormater.h"
#include "ui/U_ZYMUtilsTheme.h"

namespace {
constexpr vcl::TColor clInactiveCaptionText = static_cast<vcl::TColor>(0xFF000013);
constexpr vcl::TColor CouleurModeCalcul = 0x80FF00;
}  // namespace

void TEditMonnaie::DefinirModeCalcul(bool Mode) {
  if (Mode == FModeCalcul) return;
  FModeCalcul = Mode;
  MaxLength = Mode ? 64 : 15;
  Color = Mode ? CouleurModeCalcul : vcl::clWindow;
  Repaint();
}

void TEditMonnaie::DefinirValeurMonnaie(int64_t Valeur) {
  FValeur = Valeur;
  DefinirModeCalcul(false);
  if (Enabled)
    Font.Color = Valeur < 0 ? ZYMUtilsTheme::ObtenirCouleurMontantNegatif()
                            : ZYMUtilsTheme::ObtenirCouleurMontantPositif();
  else
    Font.Color = clInactiveCaptionText;
  // Only the text is emptied; ValeurMonnaie still returns the value.
  if ((Valeur == ValeurNonDefinie && VideSiNonDefini) || (Valeur == 0 && VideSiZero)) {
    Text.clear();
    return;
  }
  // 125000 gives 12.5.
  const double v = static_cast<double>(Valeur) / 10000.0;
  // Without AvecCentimes, QuatreDecimales has no effect.
  TZYMTypeChamp fmt = !AvecCentimes ? atcMonnetaireSansCts : QuatreDecimales ? atc4Decimales : atcMonnetaire;
  Text = ZYMFormater::Nombre(v, fmt);
}
