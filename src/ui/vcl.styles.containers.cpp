/*
 * Computes a caption rectangle from sizes alone; nothing is clipped, so a text wider than its room
 * runs past the box.
 */
#include "ui/vcl.styles.containers.h"

TRectangle TGroupBoxStyleHookCustom::RectangleLegende(int32_t LargeurBoite, int32_t LargeurTexte,
                                                      int32_t HauteurTexte, bool DroiteAGauche) {
  // For a box 200 wide and a text 50 wide: Left 141, Right 191.
  if (DroiteAGauche) return {LargeurBoite - 9 - LargeurTexte, 0, LargeurBoite - 9, HauteurTexte};
  return {9, 0, 9 + LargeurTexte, HauteurTexte};
}
