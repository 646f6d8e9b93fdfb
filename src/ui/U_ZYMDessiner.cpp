/*
 * Paints one grid cell at a time: the background is filled with the caller's brush, a text colour
 * is chosen to go with it, and the text is drawn transparently, clipped to the cell. Dates and
 * rates become text and pass through the general text routine, while amounts have their own path
 * with sign colours. The caller must set the brush colour first, since it also tells whether the
 * cell is highlighted.
 */
#include "ui/U_ZYMDessiner.h"

#include <cmath>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "ui/U_ZYMUtilsTheme.h"

using canvas::TCanvas;
using canvas::TRect;

namespace {

bool BrosseSurbrillance(const TCanvas& c) {
  // The highlight may arrive as the system colour constant or as its resolved RGB value, so both
  // forms are compared.
  return c.Brush.Color == vcl::clHighlight || c.Brush.Color == vcl::ColorToRGB(vcl::clHighlight);
}

canvas::TColor CouleurSelection() {
  return vcl::ColorToRGB(ZYMUtilsTheme::ObtenirCouleurTexteGrille(atcSelection, vcl::clNone));
}

void Remplir(TCanvas& c, const TRect& r) {
  c.Brush.Style = canvas::TBrushStyle::bsSolid;
  c.FillRect(r);
}

void Restaurer(TCanvas& c) {
  c.Font.Color = vcl::ColorToRGB(ZYMUtilsTheme::ObtenirCouleurTexteGrille(atcNormal, vcl::clNone));
  c.TextAlign = canvas::TTextAlign::taLeft;
}

}  // namespace

void ZYMDessiner::Texte(TCanvas& Canvas, const TRect& Rect, const String& Texte, bool Gras, TAlignment Alignement,
                        canvas::TColor CouleurTexte, bool ForcerCouleur, bool CentrerVerticalement) {
  Remplir(Canvas, Rect);
  if (Gras) Canvas.Font.Style |= canvas::fsBold;
  else Canvas.Font.Style &= static_cast<canvas::TFontStyles>(~canvas::fsBold);
  if (!BrosseSurbrillance(Canvas) || ForcerCouleur)
    Canvas.Font.Color = vcl::ColorToRGB(ZYMUtilsTheme::ObtenirCouleurTexteAuto(
        Canvas.Brush.Color, ZYMUtilsTheme::ObtenirCouleurTexteGrille(atcNormal, CouleurTexte)));
  else
    Canvas.Font.Color = CouleurSelection();

  // Centred, a 14-pixel text in a 20-pixel cell starts at Top + 3.
  const int y = CentrerVerticalement ? Rect.Top + (Rect.Height() - Canvas.TextHeight(Texte)) / 2 : Rect.Top + 2;
  int x = Rect.Left + 2;
  Canvas.TextAlign = canvas::TTextAlign::taLeft;
  if (Alignement == taRightJustify) {
    Canvas.TextAlign = canvas::TTextAlign::taRight;
    x = Rect.Right - 2;
  } else if (Alignement == taCenter) {
    const int largeur = Canvas.TextWidth(Texte);
    // Text wider than the cell starts at the left margin, so its beginning stays visible and the
    // clip cuts its end; otherwise 40 pixels in a 100-pixel cell start at Left + 30.
    x = largeur > Rect.Width() ? Rect.Left + 2 : Rect.Left + (Rect.Width() - largeur) / 2;
  }
  const canvas::TBkMode fond = Canvas.BkMode;
  Canvas.BkMode = canvas::TBkMode::bkTransparent;
  Canvas.SetClipRect(Rect);
  Canvas.TextOut(x, y, Texte);
  Canvas.ResetClip();
  Canvas.BkMode = fond;
  Restaurer(Canvas);
}

void ZYMDessiner::Monnaie(TCanvas& Canvas, const TRect& Rect, const String& S, bool AffZeros, TZYMTypeChamp Fmt,
                          int Decalage) {
  // An empty string leaves the cell untouched, background included, unlike a hidden zero, whose
  // cell is still filled.
  if (S.empty()) return;
  Remplir(Canvas, Rect);
  double valeur = 0;
  const bool nombre = rtl::TryStrToFloat(S, valeur);
  // Text that is not a number is drawn even when AffZeros is false; only a readable zero is
  // hidden.
  if (AffZeros || valeur != 0 || !nombre) {
    if (BrosseSurbrillance(Canvas)) Canvas.Font.Color = CouleurSelection();
    else
      Canvas.Font.Color = vcl::ColorToRGB(valeur < 0 ? ZYMUtilsTheme::ObtenirCouleurMontantNegatif()
                                                     : ZYMUtilsTheme::ObtenirCouleurMontantPositif());
    String texte;
    try {
      texte = ZYMFormater::Chaine(S, Fmt);
    } catch (const rtl::EConvertError&) {
      texte = S;  // a cell shows what it cannot format rather than failing the paint
    }
    const canvas::TBkMode fond = Canvas.BkMode;
    Canvas.BkMode = canvas::TBkMode::bkTransparent;
    Canvas.TextAlign = canvas::TTextAlign::taRight;
    Canvas.SetClipRect(Rect);
    Canvas.TextOut(Rect.Right - Decalage, Rect.Top + Decalage, texte);
    Canvas.ResetClip();
    Canvas.BkMode = fond;
  }
  Restaurer(Canvas);
}

void ZYMDessiner::Date(TCanvas& Canvas, const TRect& Rect, TDateTime LaDate, bool Gras) {
  Texte(Canvas, Rect, ZYMFormater::Date(LaDate), Gras, taLeftJustify, 0, false, false);
}

String ZYMDessiner::TexteTaux(double Taux, int NbDecimal) {
  const rtl::FormatSettings& fs = rtl::DefaultFormatSettings();
  String entier = u"0", decimales = u"0";
  if (std::isfinite(Taux)) {
    const String s = rtl::FloatToStr(Taux, fs);
    const size_t p = s.find(fs.DecimalSeparator);
    entier = p == String::npos ? s : s.substr(0, p);
    decimales = p == String::npos ? String() : s.substr(p + 1);
  }
  // NbDecimal is a minimum, not a limit: with 2 and a point as separator, 5.5 gives "5.50", 5.125
  // stays "5.125" and a non-finite rate gives "0.00".
  if (static_cast<int>(decimales.size()) < NbDecimal)
    decimales.append(static_cast<size_t>(NbDecimal) - decimales.size(), u'0');
  return decimales.empty() ? entier : entier + fs.DecimalSeparator + decimales;
}

void ZYMDessiner::Taux(TCanvas& Canvas, const TRect& Rect, double Taux, bool Gras, TAlignment Alignement,
                       int NbDecimal) {
  // The sign colour is passed without forcing, so on a highlighted cell Texte uses the selection
  // colour instead.
  Texte(Canvas, Rect, TexteTaux(Taux, NbDecimal), Gras, Alignement, Taux < 0 ? 0x0000FF : 0xFF0000, false, false);
}
