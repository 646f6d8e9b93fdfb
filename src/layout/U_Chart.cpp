/*
 * Stores a chart's series as one ANSI text in a fixed 4096-byte record field and rebuilds the
 * drawable series from it. SetBuffer fills the field and mirrors it in TmpBuf_, which the series
 * methods parse. AjouterSerie and EffacerSerie then run MAJSeries; ESeries and Coller change the
 * text alone, so MAJSeries must follow for the drawing to match. Point values are read from the
 * item list during the rebuild, so the list's fields must hold their values by then. Printing and
 * the design view record the chart in a metafile and play it into the target rectangle.
 */
#include "layout/U_Chart.h"

#include <cmath>

#include "base/U_ZYMLog.h"
#include "layout/U_Bandes.h"
#include "layout/U_ChampDynamique.h"
#include "layout/U_FichiersEditeur.h"
#include "layout/U_ListeComposants.h"
#include "platform/rtl/Format.h"

using namespace enreg;

namespace {

struct TPointChamps {
  String Code, Libelle;
};

// CODE="Label": the code ends before the character that precedes the first
// double quote; the label runs from after it to the point's last character, excluded.
std::vector<TPointChamps> Points(const String& champs) {
  std::vector<TPointChamps> points;
  for (const String& p : rtl::SplitString(champs, u"\\")) {
    if (p.empty()) continue;
    size_t q = p.find(u'"');
    if (q == String::npos) {
      // A point without a quote is a bare code and gets an empty label.
      points.push_back({p, String()});
      continue;
    }
    TPointChamps pt;
    // For T1="Total" the quote is at 3, so the code is the 2 characters before the equals sign and
    // the label is the 5 characters from position 4. A quote in first position gives an empty
    // code.
    pt.Code = q >= 1 ? p.substr(0, q - 1) : String();
    // The size test keeps the unsigned length from wrapping when the opening quote is the point's
    // last character.
    if (p.size() >= q + 2) pt.Libelle = p.substr(q + 1, p.size() - q - 2);
    points.push_back(pt);
  }
  return points;
}

}  // namespace

TCChart::TCChart() : FChart(std::make_unique<chart::TChart>()) {
  Width = FChart->Largeur;
  Height = FChart->Hauteur;
  titre_ = u"Sans titre";
  FChart->Titre = titre_;
  FChart->PoliceTitre.SetSize(12);
}

TCChart::~TCChart() { ViderSeries(); }

// A null list is accepted: MAJSeries then adds no points.
void TCChart::SetListeComposants(TListeComposants* l) {
  FListeComposants = l;
  MAJSeries();
}

// The value is held twice: the member goes into the record, the chart's copy is what gets drawn.
void TCChart::SetPourcentage3D(int v) {
  pourcentage3d_ = v;
  FChart->Profondeur3D = v;
  Repeindre();
}

void TCChart::SetCouleurVolet(canvas::TColor c) {
  couleur_volet_ = c;
  FChart->CouleurMurFond = c;
  Repeindre();
}

void TCChart::SetCouleurFond(canvas::TColor c) {
  couleur_fond_ = c;
  FChart->Couleur = c;
  Repeindre();
}

void TCChart::SetTitre(const String& t) {
  // 255 is the capacity of the title's field in the record.
  titre_ = t.substr(0, 255);
  FChart->Titre = titre_;
  Repeindre();
}

void TCChart::SetLegende(bool v) {
  legende_ = v;
  FChart->Legende = v;
  Repeindre();
}

String TCChart::Buffer() const {
  size_t n = 0;
  while (n < FBuffer.size() && FBuffer[n] != 0) ++n;
  return rtl::FromAnsi(std::string_view(reinterpret_cast<const char*>(FBuffer.data()), n));
}

void TCChart::SetBuffer(const String& texte) {
  // The limit applies to the converted bytes, and it is checked before the field is touched: a
  // refused text leaves the old series intact.
  std::string ansi = rtl::ToAnsi(texte);
  // A cut text would end in the middle of a series.
  if (ansi.size() > FBuffer.size())
    throw EMoteurImpression(ceAutreErreur, u"Séries du graphique trop longues (4096 caractères au plus) !");
  // Without the zeros, a shorter text would be followed by the rest of the old one.
  FBuffer.fill(0);
  std::copy(ansi.begin(), ansi.end(), FBuffer.begin());
  // Reading back from the field makes TmpBuf_ hold what the record holds, including any change
  // made by the ANSI conversion.
  TmpBuf_ = Buffer();
}

std::vector<size_t> TCChart::DebutsSeries() const {
  std::vector<size_t> debuts;
  for (size_t i = 0; i < TmpBuf_.size(); ++i)
    if (TmpBuf_[i] == kDebutSerie) debuts.push_back(i);
  return debuts;
}

int TCChart::NbSeries() const { return static_cast<int>(DebutsSeries().size()); }

// Nothing is escaped, so a name must contain neither a semicolon nor character 255. Champs comes
// last and may contain semicolons, since decoding takes all the remaining text.
String TCChart::CoderSerie(const TCSerie& s) {
  return String(1, kDebutSerie) + s.NomSerie.substr(0, 255) + u";" + rtl::IntToStr(static_cast<int>(s.TypeSerie)) + u";" +
         String(1, s.Marques) + u";" + rtl::IntToStr(static_cast<int64_t>(s.Couleur)) + u";" + s.Champs;
}

// Fields are read in order and decoding stops at the first missing semicolon, which leaves the
// later fields at their defaults. The text must begin with the start mark.
TCSerie TCChart::DecoderSerie(const String& texte) {
  TCSerie s;
  size_t p1 = texte.find(u';');
  // The mark at position 0 is skipped: with a 6-letter name the semicolon is at 7, and the length
  // is 7 - 1.
  s.NomSerie = texte.substr(texte.empty() ? 0 : 1, p1 == String::npos ? String::npos : p1 - 1);
  if (s.NomSerie.empty() || p1 == String::npos) return s;
  size_t p2 = texte.find(u';', p1 + 1);
  String type = texte.substr(p1 + 1, p2 == String::npos ? String::npos : p2 - p1 - 1);
  // Unreadable text gives -1 and ends up as type 255, which MAJSeries refuses. So does 256, which
  // a plain cast would turn into 0, a bar series.
  int32_t t = rtl::StrToIntDef(rtl::Trim(type), -1);
  // Anything not a byte is a type no series has.
  s.TypeSerie = t >= 0 && t <= 255 ? static_cast<uint8_t>(t) : 255;
  if (p2 == String::npos) return s;
  size_t p3 = texte.find(u';', p2 + 1);
  String marques = texte.substr(p2 + 1, p3 == String::npos ? String::npos : p3 - p2 - 1);
  s.Marques = marques.empty() ? u' ' : marques[0];
  if (p3 == String::npos) return s;
  size_t p4 = texte.find(u';', p3 + 1);
  s.Couleur = rtl::StrToIntDef(rtl::Trim(texte.substr(p3 + 1, p4 == String::npos ? String::npos : p4 - p3 - 1)), 0);
  if (p4 != String::npos) s.Champs = texte.substr(p4 + 1);
  return s;
}

TCSerie TCChart::LSeries(int num) const {
  std::vector<size_t> d = DebutsSeries();
  if (num < 1 || num > static_cast<int>(d.size())) return TCSerie{};
  size_t debut = d[num - 1];
  // A series runs up to the next start mark, or to the end of the text for the last one.
  size_t fin = static_cast<size_t>(num) < d.size() ? d[num] : TmpBuf_.size();
  return DecoderSerie(TmpBuf_.substr(debut, fin - debut));
}

int TCChart::RechercherSerie(const String& nom) const {
  int n = NbSeries();
  for (int i = 1; i <= n; ++i)
    if (LSeries(i).NomSerie == nom) return i;
  return -1;
}

// A text that is too long is refused before anything changes. A type that MAJSeries refuses is
// already in the text when it throws.
void TCChart::AjouterSerie(const TCSerie& serie) {
  SetBuffer(TmpBuf_ + CoderSerie(serie));
  MAJSeries();
}

void TCChart::EffacerSerie(int num) {
  std::vector<size_t> d = DebutsSeries();
  if (num < 1 || num > static_cast<int>(d.size())) return;
  size_t debut = d[num - 1];
  size_t fin = static_cast<size_t>(num) < d.size() ? d[num] : TmpBuf_.size();
  String texte = TmpBuf_;
  texte.erase(debut, fin - debut);
  SetBuffer(texte);
  MAJSeries();
}

void TCChart::ESeries(int num, const TCSerie& cs) {
  int n = NbSeries();
  if (num < 1 || num > n) return;
  String texte;
  // The new text is built completely from TmpBuf_ before SetBuffer replaces it, so the numbering
  // holds during the loop.
  for (int i = 1; i <= n; ++i) texte += CoderSerie(i == num ? cs : LSeries(i));
  SetBuffer(texte);
}

void TCChart::ViderSeries() { FChart->ViderSeries(); }

// The first field with this code decides. A missing list, an unknown code or a failed conversion
// gives 0, so the point and its label stay on the chart.
double TCChart::ValeurRubriqueGraphique(const String& code) const {
  if (!FListeComposants) return 0;
  for (TCComposant* c : *FListeComposants) {
    TCChampDynamique* champ = c->CommeChampDynamique();
    if (!champ || champ->Code() != code) continue;
    try {
      return champ->EnDecimal();
    } catch (const std::exception&) {
      ZYMLog::Signaler(rtl::Format(u"Rubrique %s non convertible pour le graphique", {code}));
      return 0;
    }
  }
  return 0;
}

void TCChart::MAJSeries() {
  // The chart appends what it is given, so the old series must go first.
  ViderSeries();
  int n = NbSeries();
  for (int i = 1; i <= n; ++i) {
    TCSerie cs = LSeries(i);
    std::unique_ptr<chart::TSerie> s;
    switch (cs.TypeSerie) {
      case 0: s = std::make_unique<chart::TSerie>(chart::TTypeSerie::Barres); break;
      case 1: s = std::make_unique<chart::TSerie>(chart::TTypeSerie::Secteurs); break;
      case 2: s = std::make_unique<chart::TSerie>(chart::TTypeSerie::Lignes); break;
      default:
        // Series already added are removed, so that no partly built chart remains after the
        // exception.
        ViderSeries();
        throw EMoteurImpression(ceAutreErreur, u"Type de série graphique non correct !");
    }
    // The look every series gives the chart: white panel and back wall,
    // silver side walls.
    FChart->Couleur = canvas::clWhite;
    // These replace the colours on the chart only; couleur_fond_ and couleur_volet_ keep the
    // values that Copier writes.
    FChart->CouleurMurFond = canvas::clWhite;
    FChart->CouleurMurs = canvas::RGB(192, 192, 192);
    s->Titre = cs.NomSerie;
    if (s->Type != chart::TTypeSerie::Barres) s->Couleur = cs.Couleur;
    s->Marques = cs.Marques == u'V';
    chart::TSerie& ajoutee = FChart->AjouterSerie(std::move(s));
    if (FListeComposants) {
      ajoutee.Clear();
      for (const TPointChamps& p : Points(cs.Champs)) ajoutee.Add(ValeurRubriqueGraphique(p.Code), p.Libelle, chart::clAuto);
    }
  }
  Repeindre();
}

void TCChart::SetBandeMere(TCBande* b) {
  TCComposant::SetBandeMere(b);
  // A list assigned earlier wins over the band's own items.
  if (!FListeComposants && b) SetListeComposants(&b->ComposantsEnfants());
}

void TCChart::DessinerGraphique(canvas::TMetafile& mf, const canvas::TRect& r) {
  canvas::TCanvas c(mf);
  // The chart fills the recording from its top-left corner.
  canvas::TRect zone{0, 0, r.Right, r.Bottom};
  if (canvas::ColorToRGB(FChart->Couleur) == canvas::clWhite) {
    c.Brush = {canvas::clWhite, canvas::TBrushStyle::bsSolid};
    c.FillRect(zone);
  }
  FChart->Dessiner(c, zone);
}

void TCChart::Imprime(TDestinationImpression destination, canvas::TRect& r) {
  TCComposant::Imprime(destination, r);
  if (r.IsEmpty()) return;
  canvas::TCanvas* cible = CanvasImpression(destination);
  if (!cible) return;
  // The chart is recorded at one and a half times the target and shrunk on playback: a 300 by 200
  // rectangle is recorded at 450 by 300, so text and lines print at two thirds of their size.
  int w = static_cast<int>(std::lround(r.Width() * 1.5)), h = static_cast<int>(std::lround(r.Height() * 1.5));
  canvas::TMetafile mf(w, h);
  DessinerGraphique(mf, {0, 0, w, h});
  cible->PlayMetafile(r, mf);
}

void TCChart::Paint(canvas::TCanvas& c) {
  canvas::TMetafile mf(Width, Height);
  DessinerGraphique(mf, {0, 0, Width, Height});
  c.PlayMetafile({0, 0, Width, Height}, mf);
  DessinerAncreStyle(c);
}

// Bounds fill bytes 0 to 15, three integers 16 to 27, the title 28 to 283 with its length byte,
// then two flag bytes; the series text starts at 286 and 286 + 4096 gives the 4382 of
// GetTailleEnreg.
TCorpsEnreg TCChart::Copier() const {
  TCorpsEnreg b(GetTailleEnreg(), 0);
  EcrireBornes(b.data(), *this);
  EcrireI32(b.data(), 16, pourcentage3d_);
  EcrireI32(b.data(), 20, couleur_volet_);
  EcrireI32(b.data(), 24, couleur_fond_);
  EcrireChaineCourte(b.data(), 28, 255, titre_);
  b[284] = AncreStyle;
  b[285] = legende_ ? 1 : 0;
  std::copy(FBuffer.begin(), FBuffer.end(), b.begin() + 286);
  return b;
}

void TCChart::Coller(const uint8_t* b, size_t taille) {
  VerifierTaille(taille, GetTailleEnreg());
  LireBornes(b, *this);
  pourcentage3d_ = LireI32(b, 16);
  couleur_volet_ = LireI32(b, 20);
  couleur_fond_ = LireI32(b, 24);
  titre_ = LireChaineCourte(b, 28, 255);
  // An out-of-range byte is brought down to esCommentaire, so the enumeration stays within its
  // values.
  AncreStyle = static_cast<TEltStyle>(std::min<uint8_t>(b[284], esCommentaire));
  legende_ = b[285] != 0;
  std::copy(b + 286, b + 286 + FBuffer.size(), FBuffer.begin());
  // The series methods parse TmpBuf_, so it must follow the field.
  TmpBuf_ = Buffer();
  // The members were set without their setters, so the chart's copies are updated here.
  FChart->Profondeur3D = pourcentage3d_;
  FChart->CouleurMurFond = couleur_volet_;
  FChart->Couleur = couleur_fond_;
  FChart->Titre = titre_;
  FChart->Legende = legende_;
}

void U_Chart_Initialiser() {
  EnregistrerClasseComposant(teChart, []() -> std::unique_ptr<TCComposant> { return std::make_unique<TCChart>(); });
}

void U_Chart_Finaliser() { EnregistrerClasseComposant(teChart, nullptr); }
