/*
 * Caches pictures by file name, draws them on a canvas in two ways, and gives the small unit
 * conversions and path helpers that go with them. One mutex guards the map for the three
 * TListeImages methods, and callers share ownership of a bitmap with the map. DessinerBitmapEtire
 * leaves the scaling to the canvas, while DessinerBitmapParZones does it itself, one filled
 * rectangle per run of equal pixels.
 */
#include "layout/U_UtilsEditeur.h"

#include <cmath>
#include <map>
#include <mutex>

#include "base/U_ZYMFormater.h"
#include "platform/rtl/Exception.h"

namespace {
// Items load pictures outside the print lock and draw them inside it.
std::mutex g_images_mutex;
std::map<String, std::shared_ptr<canvas::TBitmap>> g_images;
}  // namespace

// The lock is dropped while the file loads, so a slow load does not hold up other threads. Two
// threads may then load the same file: emplace keeps the first entry, and both callers get that
// one while the second copy is freed. An exception from the load leaves the map unchanged, so a
// later call tries again.
std::shared_ptr<canvas::TBitmap> TListeImages::LImages(const String& nom) {
  {
    std::lock_guard<std::mutex> lock(g_images_mutex);
    auto it = g_images.find(nom);
    if (it != g_images.end()) return it->second;
  }
  std::shared_ptr<canvas::TBitmap> bmp = canvas::TBitmap::LoadFromFile(nom);
  std::lock_guard<std::mutex> lock(g_images_mutex);
  auto [it, nouveau] = g_images.emplace(nom, bmp);
  return it->second;
}

// Drops only the cache's own references; a bitmap still held by a caller lives on until that
// caller lets go.
void TListeImages::ToutSupprimer() {
  std::lock_guard<std::mutex> lock(g_images_mutex);
  g_images.clear();
}

int TListeImages::Nombre() {
  std::lock_guard<std::mutex> lock(g_images_mutex);
  return static_cast<int>(g_images.size());
}

void DessinerBitmapEtire(canvas::TCanvas& c, const canvas::TBitmap& bmp, const canvas::TRect& r) {
  // With cmSrcAnd a white source pixel leaves the page pixel as it was, which makes white act as
  // transparent.
  c.StretchDraw(r, bmp, bmp.Transparent ? canvas::TCanvas::TCopyMode::cmSrcAnd : canvas::TCanvas::TCopyMode::cmSrcCopy);
}

void DessinerBitmapParZones(canvas::TCanvas& c, const canvas::TBitmap& bmp, const canvas::TRect& r) {
  if (bmp.BitsPerPixel() != 8 && bmp.BitsPerPixel() != 24)
    throw rtl::Exception(u"Seuls les bitmaps 8bits et 24bits sont gérés !");
  // Page pixels per picture pixel: 100 columns drawn into a width of 250 give 2.5, so a run from
  // column 10 to 14 starts at Left + 25 and is 10 wide.
  double sx = static_cast<double>(r.Width()) / bmp.Width();
  double sy = static_cast<double>(r.Height()) / bmp.Height();
  canvas::TBrush ancien = c.Brush;
  c.Brush.Style = canvas::TBrushStyle::bsSolid;
  for (int row = 0; row < bmp.Height(); ++row) {
    int start = 0;
    while (start < bmp.Width()) {
      canvas::TColor col = bmp.Pixel(start, row);
      int fin = start + 1;
      while (fin < bmp.Width() && bmp.Pixel(fin, row) == col) ++fin;
      if (col != canvas::clWhite) {
        double y = r.Top + row * sy;
        int x0 = static_cast<int>(std::nearbyint(r.Left + start * sx));
        int y0 = static_cast<int>(std::nearbyint(y));
        int w = static_cast<int>(ZYMFormater::Arrondi((fin - start) * sx));
        c.Brush.Color = col;
        // The bottom edge is the rounded top of the next row, so rows meet without gap or overlap:
        // with Top 0 and sy 1.5, the rows cover 0 to 2, 2 to 3, then 3 to 4.
        c.FillRect({x0, y0, x0 + w, y0 + static_cast<int>(std::nearbyint(y + sy)) - y0});
      }
      start = fin;
    }
  }
  c.Brush = ancien;
}

int PixelsParPouceEcran() { return canvas::PixelsPerInch; }
int CmVersPixels(double cm) { return static_cast<int>(std::nearbyint(PixelsParPouceEcran() * cm / 2.54)); }
// Dividing by 72.0 keeps the fraction until the rounding: 10 points at 96 give 13.33, hence 13. An
// exact half goes to the even number in the default rounding mode, so 3 points at 300 (12.5) give
// 12.
int PointsVersPixels(int points, int resolution) { return static_cast<int>(std::nearbyint(resolution * points / 72.0)); }
double Distance(canvas::TPoint a, canvas::TPoint b) {
  double dx = a.X - b.X, dy = a.Y - b.Y;
  return std::sqrt(dx * dx + dy * dy);
}
bool PointsEgaux(canvas::TPoint a, canvas::TPoint b) { return a == b; }

// "C:\Clients\Archives\Annee\etat.pdf" becomes "C:\...\etat.pdf". The last part is kept whole, so
// a long file name can still give more than 30 characters.
String CheminAbrege(const String& chemin) {
  if (chemin.size() <= 30) return chemin;
  auto p = chemin.find_last_of(u'\\');
  return chemin.substr(0, 2) + u"\\..." + (p == String::npos ? String() : chemin.substr(p));
}

// A path that ends with a separator gives an empty string.
String NomSansDossier(const String& chemin) {
  auto p = chemin.find_last_of(u"/\\");
  return p == String::npos ? chemin : chemin.substr(p + 1);
}
