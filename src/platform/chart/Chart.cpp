/*
 * Draws a chart onto a canvas by handing out a shrinking rectangle: the title takes its top, the
 * legend its right side, and the plot gets what is left. Dessiner controls this order and passes
 * the remainder to DessinerSecteurs if a pie series exists, otherwise to DessinerAxes, which
 * scales bars and lines on common axes. Both change the canvas font, pen, brush or alignment
 * freely, because Dessiner saves these settings first and puts them back at the end.
 */
#include "platform/chart/Chart.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/rtl/Format.h"

namespace chart {

namespace {

// Resolves the colour to plain RGB first, then splits it with red in the low byte: 0x0000FF gives
// 1, 0, 0.
void Source(cairo_t* cr, canvas::TColor c) {
  c = canvas::ColorToRGB(c);
  cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

String TexteValeur(double v) { return rtl::FormatFloat(u"0.##", v); }

// A round step giving about n intervals over the span.
double Pas(double etendue, int n) {
  // An empty span has no logarithm, so the step is simply 1.
  if (etendue <= 0) return 1;
  // The raw step is rounded up to 1, 2, 5 or 10 times a power of ten. A span of 90 with n = 5
  // gives 18, p = 10, and so a step of 20.
  double brut = etendue / std::max(1, n);
  double p = std::pow(10.0, std::floor(std::log10(brut)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (brut <= m * p) return m * p;
  // Catches a raw step that rounding in the logarithm leaves just above 10 * p.
  return 10 * p;
}

}  // namespace

TChart::TChart() {
  PoliceTitre.Name = u"Arial";
  PoliceTitre.SetSize(12);
  PoliceElements.Name = u"Arial";
  PoliceElements.SetSize(8);
}

// Takes ownership. The returned reference survives later additions, since the vector moves the
// pointers and not the series, and ends when the series is removed.
TSerie& TChart::AjouterSerie(std::unique_ptr<TSerie> s) {
  Series.push_back(std::move(s));
  return *Series.back();
}

void TChart::ViderSeries() {
  while (!Series.empty()) Series.pop_back();
}

canvas::TColor TChart::CouleurAuto(size_t n) {
  static const canvas::TColor kPalette[] = {
      canvas::RGB(255, 0, 0),   canvas::RGB(0, 128, 0),   canvas::RGB(255, 255, 0), canvas::RGB(0, 0, 255),
      canvas::RGB(255, 128, 0), canvas::RGB(128, 0, 128), canvas::RGB(0, 128, 128), canvas::RGB(128, 128, 0),
      canvas::RGB(255, 0, 255), canvas::RGB(128, 0, 0),   canvas::RGB(0, 255, 255), canvas::RGB(128, 128, 128)};
  // Ranks past the end start again: with 12 colours, rank 12 is red like rank 0.
  return kPalette[n % (sizeof kPalette / sizeof kPalette[0])];
}

void TChart::Dessiner(canvas::TCanvas& c, const canvas::TRect& r) const {
  if (r.IsEmpty()) return;
  canvas::TFont avantF = c.Font;
  canvas::TPen avantP = c.Pen;
  canvas::TBrush avantB = c.Brush;
  canvas::TTextAlign avantA = c.TextAlign;
  canvas::TBkMode avantM = c.BkMode;
  c.BkMode = canvas::TBkMode::bkTransparent;
  c.Brush = {Couleur, canvas::TBrushStyle::bsSolid};
  c.FillRect(r);

  // From here on, zone is the area still free; each part drawn reduces it for the next.
  canvas::TRect zone{r.Left + 8, r.Top + 6, r.Right - 8, r.Bottom - 6};
  if (!Titre.empty()) {
    c.Font = PoliceTitre;
    c.TextAlign = canvas::TTextAlign::taCenter;
    c.TextOut((r.Left + r.Right) / 2, zone.Top, Titre);
    zone.Top += c.TextHeight(Titre) + 6;
  }
  // Must come before the plot, which relies on the reduced right edge. The legend is as wide as
  // its longest title.
  if (Legende && !Series.empty()) {
    c.Font = PoliceElements;
    int hl = c.TextHeight(u"Tj") + 4;
    int wl = 0;
    for (const auto& s : Series) wl = std::max(wl, c.TextWidth(s->Titre));
    // The 28 pixels are 23 before the text, which hold the colour box, and 5 after it.
    wl += 28;
    // One row per series plus 3 pixels above and below: with rows of 16, three series need 54.
    int hauteur = hl * static_cast<int>(Series.size()) + 6;
    canvas::TRect cadre{zone.Right - wl, zone.Top, zone.Right, zone.Top + hauteur};
    c.Brush = {canvas::clWhite, canvas::TBrushStyle::bsSolid};
    c.Pen = {canvas::clBlack, 1, canvas::TPenStyle::psSolid};
    c.Rectangle(cadre);
    c.TextAlign = canvas::TTextAlign::taLeft;
    for (size_t i = 0; i < Series.size(); ++i) {
      const TSerie& s = *Series[i];
      int y = cadre.Top + 3 + hl * static_cast<int>(i);
      // A bar series shows the palette colour of its rank, the same one DessinerAxes gives its
      // clAuto points.
      c.Brush = {s.Type == TTypeSerie::Lignes ? s.Couleur : CouleurAuto(i), canvas::TBrushStyle::bsSolid};
      c.Rectangle({cadre.Left + 5, y + 2, cadre.Left + 19, y + hl - 3});
      c.Font.Color = canvas::clBlack;
      c.TextOut(cadre.Left + 23, y + 1, s.Titre);
    }
    zone.Right = cadre.Left - 8;
  }
  if (zone.Width() > 10 && zone.Height() > 10) {
    // The first pie series takes the whole plot; other series then appear in the legend alone.
    const TSerie* secteurs = nullptr;
    for (const auto& s : Series)
      if (s->Type == TTypeSerie::Secteurs) {
        secteurs = s.get();
        break;
      }
    if (secteurs)
      DessinerSecteurs(c, zone, *secteurs);
    else
      DessinerAxes(c, zone);
  }
  c.Font = avantF;
  c.Pen = avantP;
  c.Brush = avantB;
  c.TextAlign = avantA;
  c.BkMode = avantM;
}

void TChart::DessinerSecteurs(canvas::TCanvas& c, const canvas::TRect& zone, const TSerie& s) const {
  cairo_t* cr = c.Context();
  double total = 0;
  // Negative values count as zero here and are skipped in the loop below, so the drawn slices add
  // up to a full circle.
  for (const auto& p : s.Points) total += std::max(0.0, p.Valeur);
  c.Font = PoliceElements;
  // With marks, two text lines are left free around the pie for the labels.
  int marge = s.Marques ? c.TextHeight(u"Tj") * 2 : 4;
  double rayon = std::max(2.0, std::min(zone.Width(), zone.Height()) / 2.0 - marge);
  double cx = (zone.Left + zone.Right) / 2.0, cy = (zone.Top + zone.Bottom) / 2.0;
  cairo_save(cr);
  cairo_set_line_width(cr, 1);
  // Nothing to share out: draws an empty circle, which also avoids a division by zero below.
  if (total <= 0) {
    cairo_arc(cr, cx, cy, rayon, 0, 2 * M_PI);
    Source(cr, canvas::clBlack);
    cairo_stroke(cr);
    cairo_restore(cr);
    return;
  }
  // Starts at twelve o'clock and turns clockwise, because y grows downwards. Values 1, 1 and 2
  // sweep 90, 90 and 180 degrees.
  double angle = -M_PI / 2;
  for (size_t i = 0; i < s.Points.size(); ++i) {
    const TPointSerie& p = s.Points[i];
    // Skipped points still advance i, so the others keep the palette colours of their positions.
    if (p.Valeur <= 0) continue;
    double balayage = 2 * M_PI * p.Valeur / total;
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, rayon, angle, angle + balayage);
    cairo_close_path(cr);
    Source(cr, p.Couleur == clAuto ? CouleurAuto(i) : p.Couleur);
    // Keeps the path so that the black outline follows the same slice.
    cairo_fill_preserve(cr);
    Source(cr, canvas::clBlack);
    cairo_stroke(cr);
    if (s.Marques) {
      double milieu = angle + balayage / 2;
      int tx = static_cast<int>(std::lround(cx + std::cos(milieu) * (rayon + 6)));
      int ty = static_cast<int>(std::lround(cy + std::sin(milieu) * (rayon + 6)));
      String texte = p.Libelle.empty() ? TexteValeur(p.Valeur) : p.Libelle;
      // Labels sit 6 pixels outside the middle of their slice. Left alignment on the right half
      // and right alignment on the left half make the text run away from the pie.
      c.TextAlign = std::cos(milieu) >= 0 ? canvas::TTextAlign::taLeft : canvas::TTextAlign::taRight;
      c.TextOut(tx, ty - c.TextHeight(texte) / 2, texte);
    }
    angle += balayage;
  }
  cairo_restore(cr);
}

void TChart::DessinerAxes(canvas::TCanvas& c, const canvas::TRect& zone) const {
  size_t categories = 0;
  // Starting both at 0 keeps zero on the axis, even when every value is positive or every value
  // negative.
  double mini = 0, maxi = 0;
  for (const auto& s : Series) {
    categories = std::max(categories, s->Points.size());
    for (const auto& p : s->Points) {
      mini = std::min(mini, p.Valeur);
      maxi = std::max(maxi, p.Valeur);
    }
  }
  // With no data or only zeros, the axis runs from 0 to 1 and the later divisions stay defined.
  if (maxi - mini <= 0) maxi = mini + 1;
  double pas = Pas(maxi - mini, 5);
  // Widens the range to whole steps: values from -3 to 87 with a step of 20 give -20 to 100, so 6
  // intervals.
  mini = std::floor(mini / pas) * pas;
  maxi = std::ceil(maxi / pas) * pas;
  // Ticks by count: on huge values a step can vanish in the rounding.
  int graduations = std::isfinite(maxi - mini) ? static_cast<int>(std::min(50.0, std::round((maxi - mini) / pas))) : 0;
  // Values that leave no finite, usable scale draw no axes or series.
  if (graduations < 1 || !std::isfinite(mini)) return;

  c.Font = PoliceElements;
  c.Font.Color = canvas::clBlack;
  int ht = c.TextHeight(u"Tj");
  int wv = 0;
  // The labels are measured before the plot is placed, as the widest one sets the left margin.
  for (int k = 0; k <= graduations; ++k) wv = std::max(wv, c.TextWidth(TexteValeur(mini + k * pas)));
  // Half a text line at the top makes room for the highest label; one line at the bottom holds the
  // category names.
  canvas::TRect trace{zone.Left + wv + 10, zone.Top + ht / 2, zone.Right - 2, zone.Bottom - ht - 6};
  if (trace.Width() < 4 || trace.Height() < 4) return;
  constexpr int kMur = 4;
  // Walls: silver on the left and under the plot, the back one behind it.
  c.Pen = {canvas::clBlack, 1, canvas::TPenStyle::psClear};
  c.Brush = {CouleurMurs, canvas::TBrushStyle::bsSolid};
  c.FillRect({trace.Left - kMur, trace.Top, trace.Left, trace.Bottom + kMur});
  c.FillRect({trace.Left - kMur, trace.Bottom, trace.Right, trace.Bottom + kMur});
  c.Brush = {CouleurMurFond, canvas::TBrushStyle::bsSolid};
  c.FillRect(trace);

  // Maps mini to the bottom edge and maxi to the top. On a scale of -20 to 100 with a height of
  // 180, the value 40 lies 90 pixels above the bottom.
  auto yDe = [&](double v) {
    return trace.Bottom - static_cast<int>(std::lround((v - mini) / (maxi - mini) * trace.Height()));
  };
  c.Pen = {canvas::clBlack, 1, canvas::TPenStyle::psSolid};
  c.MoveTo(trace.Left - kMur, trace.Top);
  c.LineTo(trace.Left - kMur, trace.Bottom + kMur);
  c.LineTo(trace.Right, trace.Bottom + kMur);
  c.TextAlign = canvas::TTextAlign::taRight;
  for (int k = 0; k <= graduations; ++k) {
    double v = mini + k * pas;
    int y = yDe(v);
    c.MoveTo(trace.Left - kMur - 3, y);
    c.LineTo(trace.Left - kMur, y);
    // Repeated fractional steps can land a hair away from zero; anything under a millionth of a
    // step is shown as 0.
    c.TextOut(trace.Left - kMur - 4, y - ht / 2, TexteValeur(std::abs(v) < pas / 1e6 ? 0 : v));
  }
  // Without points, the empty axes remain drawn.
  if (categories == 0) return;
  double largeurCat = static_cast<double>(trace.Width()) / static_cast<double>(categories);
  c.TextAlign = canvas::TTextAlign::taCenter;
  for (size_t k = 0; k < categories; ++k) {
    // The first series with a non-empty label at this position names the category for all of them.
    String libelle;
    for (const auto& s : Series)
      if (k < s->Points.size() && !s->Points[k].Libelle.empty()) {
        libelle = s->Points[k].Libelle;
        break;
      }
    // Centres the label in its slot: 3 categories over 300 pixels fall at 50, 150 and 250.
    int x = trace.Left + static_cast<int>(std::lround(largeurCat * (static_cast<double>(k) + 0.5)));
    c.TextOut(x, trace.Bottom + kMur + 2, libelle);
  }

  size_t nbBarres = 0;
  for (const auto& s : Series) nbBarres += s->Type == TTypeSerie::Barres;
  // Counts bar series only, apart from i, so a line series between two bar series leaves no gap in
  // the group.
  size_t rangBarre = 0;
  // Bars start from the zero line, which lies inside the plot because mini is never above 0.
  int zero = yDe(std::max(mini, 0.0));
  for (size_t i = 0; i < Series.size(); ++i) {
    const TSerie& s = *Series[i];
    if (s.Type == TTypeSerie::Barres) {
      // Bars fill 70% of a category. With a slot of 100 and two bar series, each bar is 35 wide,
      // starting at 15 and 50.
      double groupe = largeurCat * 0.7;
      double w = groupe / static_cast<double>(nbBarres);
      for (size_t k = 0; k < s.Points.size(); ++k) {
        const TPointSerie& p = s.Points[k];
        double x0 = trace.Left + largeurCat * static_cast<double>(k) + (largeurCat - groupe) / 2 + w * static_cast<double>(rangBarre);
        int y = yDe(p.Valeur);
        // Taking the lesser y as top keeps the rectangle upright for negative values, which hang
        // below the zero line.
        canvas::TRect barre{static_cast<int>(std::lround(x0)), std::min(y, zero), static_cast<int>(std::lround(x0 + w)),
                            std::max(y, zero)};
        c.Brush = {p.Couleur == clAuto ? CouleurAuto(i) : p.Couleur, canvas::TBrushStyle::bsSolid};
        c.Pen = {canvas::clBlack, 1, canvas::TPenStyle::psSolid};
        if (barre.Bottom > barre.Top) c.Rectangle(barre);
        // Relies on the centred alignment set for the category names. For a negative value the
        // mark stands above the zero line, not under the bar.
        if (s.Marques) c.TextOut((barre.Left + barre.Right) / 2, std::min(y, zero) - ht - 1, TexteValeur(p.Valeur));
      }
      ++rangBarre;
    } else if (s.Type == TTypeSerie::Lignes) {
      c.Pen = {s.Couleur, 2, canvas::TPenStyle::psSolid};
      // Points use the same slot centres as the category names, which keeps lines and bars of one
      // category aligned.
      for (size_t k = 0; k < s.Points.size(); ++k) {
        int x = trace.Left + static_cast<int>(std::lround(largeurCat * (static_cast<double>(k) + 0.5)));
        int y = yDe(s.Points[k].Valeur);
        if (k == 0)
          c.MoveTo(x, y);
        else
          c.LineTo(x, y);
      }
      // A second pass, after the whole line, so that the squares and their values lie on top of
      // it.
      if (s.Marques) {
        c.Pen = {canvas::clBlack, 1, canvas::TPenStyle::psSolid};
        c.Brush = {s.Couleur, canvas::TBrushStyle::bsSolid};
        for (size_t k = 0; k < s.Points.size(); ++k) {
          int x = trace.Left + static_cast<int>(std::lround(largeurCat * (static_cast<double>(k) + 0.5)));
          int y = yDe(s.Points[k].Valeur);
          c.Rectangle({x - 3, y - 3, x + 4, y + 4});
          c.TextOut(x, y - ht - 4, TexteValeur(s.Points[k].Valeur));
        }
      }
    }
  }
}

}  // namespace chart
