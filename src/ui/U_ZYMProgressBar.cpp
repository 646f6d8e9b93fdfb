/*
 * Keeps a position within bounds and records in rendu_ what a painting shows: the block width, the
 * text and the colour of each character. SetPosition decides whether a change deserves a Repaint,
 * which in turn runs Paint. Fraction feeds both the percentage and the block width. Without a
 * custom style, Paint stops once the block width is known.
 */
#include "ui/U_ZYMProgressBar.h"

#include <cmath>

#include "platform/vcl/Themes.h"
#include "ui/U_ZYMUtilsTheme.h"

std::function<int32_t(char16_t)> TZYMProgressBar::LargeurCaractere;
int32_t TZYMProgressBar::HauteurTexte = 15;

TZYMProgressBar::TZYMProgressBar(vcl::TComponent* AOwner) : vcl::TGraphicControl(AOwner) {
  Width = 128;
  Height = 18;
}

float TZYMProgressBar::Fraction() const {
  // An empty range gives 0 here, which also avoids the division by zero; a negative minimum gives
  // 0 as well.
  if (FMin < 0 || FPosition < FMin || FPosition > FMax || FMax == FMin) return 0.0f;
  return static_cast<float>(FPosition - FMin) / static_cast<float>(FMax - FMin);
}

int32_t TZYMProgressBar::Pourcentage() const {
  // Halves go to the even number in the default rounding mode: position 1 of 0..8 is 12.5 and
  // gives 12.
  return static_cast<int32_t>(std::nearbyint(Fraction() * 100.0f));
}

void TZYMProgressBar::SetMin(int32_t Valeur) {
  FMin = Valeur;
  // One hundredth of the range, in whole units; a range under 100 gives 0, which makes SetPosition
  // repaint for each value.
  FMaxIncrement = (FMax - FMin) / 100;
  Invalidate();
}

void TZYMProgressBar::SetMax(int32_t Valeur) {
  FMax = Valeur;
  FMaxIncrement = (FMax - FMin) / 100;
  Invalidate();
}

void TZYMProgressBar::SetPosition(int32_t Valeur) {
  if (Valeur < FMin) {
    FPosition = FMin;
    return;
  }
  if (Valeur > FMax) {
    FPosition = FMax;
    return;
  }
  FPosition = Valeur;
  const int32_t pct = Pourcentage();
  const int32_t pas = FMaxIncrement;
  // The test for 0 comes first because it protects the modulo and the division. With 0..1000 the
  // step is 10: 20 repaints as a multiple, 21 does not (still block 2 and 2 %), 26 does because
  // the percentage becomes 3.
  if (pas == 0 || Valeur % pas == 0 || Valeur / pas != FOldBlockPos || pct != FOldPos) Repaint();
  FOldPos = pct;
  if (pas != 0) FOldBlockPos = Valeur / pas;
}

// At the maximum the step wraps to 0, which SetPosition raises to FMin when that is higher.
void TZYMProgressBar::StepUp() { SetPosition(FPosition >= FMax ? 0 : FPosition + 1); }

void TZYMProgressBar::StepDown() {
  if (FPosition > FMin) SetPosition(FPosition - 1);
}

void TZYMProgressBar::Repaint() {
  vcl::TGraphicControl::Repaint();
  Paint();
}

void TZYMProgressBar::Paint() {
  rendu_ = TRendu{};
  if (!Visible || !Parent()) return;
  rendu_.Dessine = true;
  const vcl::TStyleManager& styles = vcl::StyleManager();
  // "Window" on six letters: the system style "Windows" takes the classic road too.
  const bool style = styles.Enabled && !rtl::StartsText(u"Window", styles.ActiveStyle().Name);
  const int32_t interieur = Width - 2;
  // With a width of 128, half way gives 0.5 * 126 = 63.
  rendu_.LargeurBloc = static_cast<int32_t>(std::nearbyint(Fraction() * static_cast<float>(interieur)));
  if (!style) return;
  rendu_.Style = true;
  String texte = AfficherPourcentage ? rtl::IntToStr(Pourcentage()) + u"%" : Texte;
  if (texte.empty()) return;
  rendu_.Texte = texte;
  auto largeur = [](char16_t c) { return LargeurCaractere ? LargeurCaractere(c) : 7; };
  int32_t total = 0;
  for (char16_t c : texte) total += largeur(c);
  int32_t x = (Width - total) / 2;
  const vcl::TColor normale = ZYMUtilsTheme::ObtenirCouleurTexteGrille(atcNormal, vcl::clNone);
  for (char16_t c : texte) {
    const int32_t l = largeur(c);
    // A character turns white once the block reaches its middle: at x = 50 with a width of 7, from
    // a block of 53.
    const bool sousLeBloc = rendu_.LargeurBloc >= x + l / 2;
    rendu_.Caracteres.push_back({c, x, sousLeBloc ? vcl::TColor(0xFFFFFF) : normale});
    x += l;
  }
}
