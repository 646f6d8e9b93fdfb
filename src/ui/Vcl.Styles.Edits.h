// The colours that edits and memos take under a style: a default-coloured
// control follows the style, a control given its own colour keeps it.
#pragma once

#include "platform/vcl/Controls.h"

struct TCouleursControle {
  vcl::TColor Fond;
  vcl::TColor Texte;
};

class TEditStyleHookColor {
 public:
  TEditStyleHookColor() = delete;
  // The system colour named by the low byte of the colour is not black.
  static bool EstCouleurParDefaut(vcl::TColor Couleur);
  static TCouleursControle Couleurs(const vcl::TCustomEdit& Controle);
};

class TMemoStyleHookColor {
 public:
  TMemoStyleHookColor() = delete;
  static TCouleursControle Couleurs(const vcl::TCustomEdit& Controle);
};
