// Picture operations of the editor and the process-wide picture cache.
#pragma once

#include <memory>

#include "platform/canvas/Canvas.h"
#include "platform/rtl/String.h"

// Pictures by file name, loaded once and shared by every item that shows them.
class TListeImages {
 public:
  TListeImages() = delete;
  // The cached picture (exact name), else loaded by the lower-cased
  // extension and cached. A load failure passes on.
  static std::shared_ptr<canvas::TBitmap> LImages(const String& nom);
  static void ToutSupprimer();
  static int Nombre();
};

// The picture stretched into r; a picture marked transparent is ANDed with the page.
void DessinerBitmapEtire(canvas::TCanvas& c, const canvas::TBitmap& bmp, const canvas::TRect& r);
// The picture as runs of one colour, white left as paper (8 and 24-bit pictures only).
void DessinerBitmapParZones(canvas::TCanvas& c, const canvas::TBitmap& bmp, const canvas::TRect& r);

int CmVersPixels(double cm);
int PointsVersPixels(int points, int resolution);
int PixelsParPouceEcran();
double Distance(canvas::TPoint a, canvas::TPoint b);
bool PointsEgaux(canvas::TPoint a, canvas::TPoint b);
// Over 30 characters: the first two, "\...", then the part from the last "\".
String CheminAbrege(const String& chemin);
// The file name without its folder (either separator).
String NomSansDossier(const String& chemin);
