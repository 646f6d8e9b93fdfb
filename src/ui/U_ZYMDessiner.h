// Painting of grid cells: texts, amounts, dates and rates in the theme's
// colours. The caller owns the canvas; fonts and brushes it set stay, except
// the font colour and text alignment, which return to the grid's defaults.
#pragma once

#include "base/U_ZYMFormater.h"
#include "layout/U_Composants.h"
#include "platform/canvas/Canvas.h"
#include "platform/rtl/DateTime.h"

class ZYMDessiner {
 public:
  ZYMDessiner() = delete;

  static void Texte(canvas::TCanvas& Canvas, const canvas::TRect& Rect, const String& Texte, bool Gras,
                    TAlignment Alignement, canvas::TColor CouleurTexte, bool ForcerCouleur,
                    bool CentrerVerticalement);
  static void Monnaie(canvas::TCanvas& Canvas, const canvas::TRect& Rect, const String& S, bool AffZeros,
                      TZYMTypeChamp Fmt, int Decalage);
  static void Date(canvas::TCanvas& Canvas, const canvas::TRect& Rect, TDateTime LaDate, bool Gras);
  static void Taux(canvas::TCanvas& Canvas, const canvas::TRect& Rect, double Taux, bool Gras,
                   TAlignment Alignement, int NbDecimal);
  // The text Taux draws.
  static String TexteTaux(double Taux, int NbDecimal);
};
