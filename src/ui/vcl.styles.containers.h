// Group boxes under a style: where the caption sits.
#pragma once

#include <cstdint>

struct TRectangle {
  int32_t Left, Top, Right, Bottom;
};

class TGroupBoxStyleHookCustom {
 public:
  TGroupBoxStyleHookCustom() = delete;
  // As high and as wide as the caption's text, 9 pixels from the left edge
  // (from the right edge when read right to left).
  static TRectangle RectangleLegende(int32_t LargeurBoite, int32_t LargeurTexte, int32_t HauteurTexte,
                                     bool DroiteAGauche);
};
