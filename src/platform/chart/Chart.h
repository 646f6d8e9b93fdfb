// A small charting layer: bar, pie and line series with a title and a
// legend, drawn flat on a canvas.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/canvas/Canvas.h"
#include "platform/rtl/String.h"

namespace chart {

// A point colour chosen by the chart from its palette.
constexpr canvas::TColor clAuto = 0x20000000;

enum class TTypeSerie : uint8_t { Barres, Secteurs, Lignes };

struct TPointSerie {
  double Valeur = 0;
  String Libelle;
  canvas::TColor Couleur = clAuto;
};

class TSerie {
 public:
  explicit TSerie(TTypeSerie type) : Type(type) {}
  TTypeSerie Type;
  String Titre;
  canvas::TColor Couleur = canvas::clRed;
  bool Marques = false;
  std::vector<TPointSerie> Points;
  void Clear() { Points.clear(); }
  void Add(double valeur, const String& libelle, canvas::TColor couleur = clAuto) {
    Points.push_back({valeur, libelle, couleur});
  }
};

class TChart {
 public:
  TChart();
  int Largeur = 400, Hauteur = 250;  // default size, device units
  String Titre;
  canvas::TFont PoliceTitre;
  canvas::TFont PoliceElements;  // axis labels, marks, legend
  bool Legende = true;
  int Profondeur3D = 0;  // kept; the drawing is flat
  canvas::TColor Couleur = canvas::clWhite;         // the panel
  canvas::TColor CouleurMurFond = canvas::clWhite;  // behind the plot
  canvas::TColor CouleurMurs = canvas::RGB(192, 192, 192);  // left and bottom walls

  std::vector<std::unique_ptr<TSerie>> Series;
  TSerie& AjouterSerie(std::unique_ptr<TSerie> s);
  // Frees every series, last first.
  void ViderSeries();

  // The palette's colour of rank n (points, bar series).
  static canvas::TColor CouleurAuto(size_t n);
  void Dessiner(canvas::TCanvas& c, const canvas::TRect& r) const;

 private:
  void DessinerSecteurs(canvas::TCanvas& c, const canvas::TRect& zone, const TSerie& s) const;
  void DessinerAxes(canvas::TCanvas& c, const canvas::TRect& zone) const;
};

}  // namespace chart
