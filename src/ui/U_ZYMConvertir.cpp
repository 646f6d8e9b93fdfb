/*
 * Builds an icon from two new bitmaps of one size, painting the picture into the first and an
 * opaque mask into the second.
 */
#include "ui/U_ZYMConvertir.h"

#include "platform/vcl/Controls.h"

std::unique_ptr<TIcone> ZYMConvertir::ConvertirBitmapEnIcone(const canvas::TBitmap* Image, int Largeur,
                                                             int Hauteur) {
  auto icone = std::make_unique<TIcone>();
  icone->Couleur = std::make_unique<canvas::TBitmap>(Largeur, Hauteur);
  icone->Masque = std::make_unique<canvas::TBitmap>(Largeur, Hauteur);
  const canvas::TRect tout = canvas::Rect(0, 0, icone->Couleur->Width(), icone->Couleur->Height());
  {
    canvas::TCanvas c(*icone->Couleur);
    // A null or zero-sized source takes the button-face branch, so the colour picture never stays
    // unpainted.
    if (Image && Image->Width() > 0 && Image->Height() > 0) {
      c.StretchDraw(tout, *Image);
    } else {
      c.Brush.Color = vcl::ColorToRGB(vcl::clBtnFace);
      c.FillRect(tout);
    }
  }
  canvas::TCanvas m(*icone->Masque);
  m.Brush.Color = 0;
  m.FillRect(tout);
  return icone;
}
