// Bitmaps turned into icons.
#pragma once

#include <memory>

#include "platform/canvas/Canvas.h"

// A 32-bit icon: its colour picture and its mask (black is opaque).
struct TIcone {
  std::unique_ptr<canvas::TBitmap> Couleur;
  std::unique_ptr<canvas::TBitmap> Masque;
  bool EstIcone = true;  // not a cursor
};

class ZYMConvertir {
 public:
  ZYMConvertir() = delete;
  // The source stretched over Largeur x Hauteur, or the button face when there is none; fully opaque.
  static std::unique_ptr<TIcone> ConvertirBitmapEnIcone(const canvas::TBitmap* Image, int Largeur, int Hauteur);
};
