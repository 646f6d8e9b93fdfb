// Charts: bar, pie and line series whose points are the values of value
// fields of an item list (by default the chart's band). The series live
// only as one text in the item's 4096-byte field.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "layout/U_Composants.h"
#include "platform/chart/Chart.h"

class TListeComposants;

using TBufferChart = std::array<uint8_t, 4096>;

// Starts every series in the series text.
inline constexpr char16_t kDebutSerie = u'\u00FF';

struct TCSerie {
  String NomSerie;         // string[255]
  uint8_t TypeSerie = 0;   // 0 bars, 1 pie, 2 lines
  char16_t Marques = u'F'; // "V" shows the point marks
  canvas::TColor Couleur = canvas::clRed;
  // Points separated by "\": a value-field code, one separator character and
  // a label between double quotes (CODE="Label").
  String Champs;
};

class TCChart : public TCComposant {
 public:
  TCChart();
  ~TCChart() override;

  TListeComposants* ListeComposants() const { return FListeComposants; }
  // Rebuilds the series.
  void SetListeComposants(TListeComposants* l);
  int Pourcentage3D() const { return pourcentage3d_; }
  void SetPourcentage3D(int v);
  canvas::TColor CouleurVolet() const { return couleur_volet_; }
  void SetCouleurVolet(canvas::TColor c);
  canvas::TColor CouleurFond() const { return couleur_fond_; }
  void SetCouleurFond(canvas::TColor c);
  const String& Titre() const { return titre_; }
  void SetTitre(const String& t);
  bool Legende() const { return legende_; }
  void SetLegende(bool v);
  // The series text: up to the first zero byte or 4096 characters.
  String Buffer() const;
  // A text over 4096 characters is refused (EMoteurImpression ceAutreErreur).
  void SetBuffer(const String& texte);
  int NbSeries() const;
  const String& TmpBuf() const { return TmpBuf_; }
  chart::TChart& Chart() { return *FChart; }

  void AjouterSerie(const TCSerie& serie);
  void EffacerSerie(int num);
  // Series num (1-based), decoded; an empty one out of range.
  TCSerie LSeries(int num) const;
  // Replaces series num in the text, without rebuilding the chart.
  void ESeries(int num, const TCSerie& cs);
  // The first series named exactly nom, -1 when none.
  int RechercherSerie(const String& nom) const;
  // The chart's series rebuilt from the text, their points from the item list.
  void MAJSeries();

  static String CoderSerie(const TCSerie& s);
  static TCSerie DecoderSerie(const String& texte);
  double ValeurRubriqueGraphique(const String& code) const;
  void DessinerGraphique(canvas::TMetafile& mf, const canvas::TRect& r);
  void ViderSeries();

  void SetBandeMere(TCBande* b) override;
  void Imprime(TDestinationImpression destination, canvas::TRect& rectangle) override;
  // The design view on a canvas of the item's size.
  void Paint(canvas::TCanvas& c);

  TTypeEnreg GetTypeEnreg() const override { return teChart; }
  int GetTailleEnreg() const override { return 4382; }
  TCorpsEnreg Copier() const override;
  void Coller(const uint8_t* corps, size_t taille) override;

 private:
  // Where each series' text starts (at its character 255).
  std::vector<size_t> DebutsSeries() const;
  void Repeindre() {}

  TBufferChart FBuffer{};
  String TmpBuf_;
  TListeComposants* FListeComposants = nullptr;
  std::unique_ptr<chart::TChart> FChart;
  int pourcentage3d_ = 0;
  canvas::TColor couleur_volet_ = canvas::clWhite;
  canvas::TColor couleur_fond_ = canvas::clWhite;
  String titre_;
  bool legende_ = true;
};

// Registers the chart's record type with the layout loader.
void U_Chart_Initialiser();
void U_Chart_Finaliser();
