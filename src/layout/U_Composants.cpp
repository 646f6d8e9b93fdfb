/*
 * Converts page items to and from fixed-layout byte records and draws them on screen, PDF or
 * printer. The Copier and Coller of an item use the same offsets, so they must change together.
 * Printing goes through TCComposant::Imprime, which turns the design bounds into device
 * coordinates; the items then draw in that rectangle on the canvas chosen by CanvasImpression.
 * Design coordinates refer to a page of 748 by 1078 in portrait, and the printer is the one
 * destination that scales them.
 */
#include "layout/U_Composants.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "layout/U_Bandes.h"
#include "layout/U_CreationComposants.h"
#include "layout/U_LiensServices.h"
#include "layout/U_UtilsEditeur.h"

using canvas::TCanvas;
using canvas::TRect;

namespace {
// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4. Using
// lround instead would move some coordinates by one unit.
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }
}  // namespace

// --- record fields --------------------------------------------------------------

namespace enreg {

// Records are little-endian whatever the host's byte order. Each byte is widened to unsigned
// before its shift, so a high byte of 128 or more does not run into a sign bit. Nothing checks the
// bounds here: callers run VerifierTaille first.
int32_t LireI32(const uint8_t* b, size_t off) {
  uint32_t v = uint32_t(b[off]) | (uint32_t(b[off + 1]) << 8) | (uint32_t(b[off + 2]) << 16) | (uint32_t(b[off + 3]) << 24);
  return static_cast<int32_t>(v);
}

void EcrireI32(uint8_t* b, size_t off, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  // The low byte goes first: 258 is written as 2, 1, 0, 0.
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<uint8_t>(u >> (8 * i));
}

uint16_t LireU16(const uint8_t* b, size_t off) { return static_cast<uint16_t>(b[off] | (b[off + 1] << 8)); }

void EcrireU16(uint8_t* b, size_t off, uint16_t v) {
  b[off] = static_cast<uint8_t>(v);
  b[off + 1] = static_cast<uint8_t>(v >> 8);
}

// The field is a length byte followed by n bytes, n + 1 in all. A length above n means a damaged
// record; for n = 255 no byte value can exceed it.
String LireChaineCourte(const uint8_t* b, size_t off, int n) {
  int len = b[off];
  if (len > n) throw EMoteurImpression(ceFichierEndommage);
  return rtl::FromAnsi(std::string(reinterpret_cast<const char*>(b + off + 1), len));
}

void EcrireChaineCourte(uint8_t* b, size_t off, int n, const String& s) {
  std::string a = rtl::ToAnsi(s.size() > static_cast<size_t>(n) ? s.substr(0, n) : s);
  // The cut is repeated after conversion because the number of bytes can exceed the number of
  // characters. n must not pass 255, as the length is stored in one byte.
  if (a.size() > static_cast<size_t>(n)) a.resize(n);
  // The whole field is cleared, so the unused tail is the same for equal strings.
  std::memset(b + off, 0, n + 1);
  b[off] = static_cast<uint8_t>(a.size());
  std::memcpy(b + off + 1, a.data(), a.size());
}

// A font takes 42 bytes: the style, 33 for the name with its length byte, then size and colour at
// 4 bytes each. Items place their next field 42 bytes further on.
void LirePolice(const uint8_t* b, size_t off, canvas::TFont& f) {
  f.Style = b[off] & 0x0F;
  f.Name = LireChaineCourte(b, off + 1, 32);
  f.SetSize(LireI32(b, off + 34));
  f.Color = LireI32(b, off + 38);
}

void EcrirePolice(uint8_t* b, size_t off, const canvas::TFont& f) {
  b[off] = f.Style & 0x0F;
  EcrireChaineCourte(b, off + 1, 32, f.Name);
  EcrireI32(b, off + 34, f.Size());
  EcrireI32(b, off + 38, f.Color);
}

void VerifierTaille(size_t recu, size_t attendu) {
  // Longer records are accepted and their extra bytes ignored; a shorter one would be read past
  // its end.
  if (recu < attendu) throw EMoteurImpression(ceFichierEndommage);
}

// The record holds the right and bottom edges rather than the size: Left 10 and Width 80 store 90,
// and LireBornes subtracts to get 80 back.
void EcrireBornes(uint8_t* b, const TCComposant& c) {
  EcrireI32(b, 0, c.Left);
  EcrireI32(b, 4, c.Top);
  EcrireI32(b, 8, c.Left + c.Width);
  EcrireI32(b, 12, c.Top + c.Height);
}

void LireBornes(const uint8_t* b, TCComposant& c) {
  int l = LireI32(b, 0), t = LireI32(b, 4), r = LireI32(b, 8), bo = LireI32(b, 12);
  c.SetBounds(l, t, r - l, bo - t);
}

}  // namespace enreg

using namespace enreg;

// --- TCComposant ----------------------------------------------------------------

TCComposant::TCComposant() = default;
TCComposant::~TCComposant() = default;

void TCComposant::Imprime(TDestinationImpression destination, TRect& r) {
  r = BoundsRect();
  // The rectangle ends on the item's last pixel: Left 10 and Width 80 give a Right of 89.
  r.Right -= 1;
  r.Bottom -= 1;
  switch (destination) {
    case diImprimante: {
      const TInfosMargesImp& m = Imprimante().InfosMargesImp;
      bool paysage = Imprimante().Orientation == poLandscape;
      int hu = paysage ? 748 : 1078, wu = paysage ? 1078 : 748;
      // Each coordinate is scaled from the design page to the printable area and then shifted by
      // its origin. In portrait, with a height of 2156 and a page top of 50, a Top of 100 becomes
      // 200 + 50 = 250.
      r.Top = canvas::MulDiv(r.Top, m.Hauteur, hu) + m.Page.Top;
      r.Bottom = canvas::MulDiv(r.Bottom, m.Hauteur, hu) + m.Page.Top;
      r.Left = canvas::MulDiv(r.Left, m.Largeur, wu) + m.Page.Left;
      r.Right = canvas::MulDiv(r.Right, m.Largeur, wu) + m.Page.Left;
      break;
    }
    case diPDF: {
      if (!ImpressionQNE) throw EMoteurImpression(ceAutreErreur, u"\"ImpressionQNE\" non assigné !");
      TWPPDFPrinterOrientable* p = ImpressionQNE->WPPDFPrinterInterne();
      // The engine's own PDF printer gives the margin when there is one, otherwise the shared one
      // does. PDF coordinates are shifted but not scaled.
      int marge = p ? p->Marge() : ImprimantePDF().Marge();
      r = {r.Left + marge, r.Top + marge, r.Right + marge, r.Bottom + marge};
      break;
    }
    default:
      break;
  }
}

String TCComposant::TexteAncreStyle(TEltStyle s) {
  // Numbers a style within its group: the third value from esTitre1 gives 2 + 1, hence (t3). This
  // needs consecutive enumeration values in each group.
  auto n = [](int base, TEltStyle v, TEltStyle premier) { return rtl::IntToStr(static_cast<int>(v) - premier + base); };
  if (s == esFDP) return u"(fdp)";
  if (s == esTitre) return u"(t)";
  if (s >= esTitre1 && s <= esTitre5) return u"(t" + n(1, s, esTitre1) + u")";
  if (s >= esTexte1 && s <= esTexte5) return u"(tx" + n(1, s, esTexte1) + u")";
  if (s >= esNombre1 && s <= esNombre5) return u"(n" + n(1, s, esNombre1) + u")";
  if (s >= esForme1 && s <= esForme5) return u"(f" + n(1, s, esForme1) + u")";
  if (s == esCommentaire) return u"(comm)";
  return String();
}

void TCComposant::DessinerAncreStyle(TCanvas& c) const {
  // The style mark belongs to the design view and does not appear in printed output.
  if (!ModeConception() || AncreStyle == esAucun) return;
  canvas::TFont ancienne = c.Font;
  c.Font = canvas::TFont{};
  c.Font.Name = u"Verdana";
  c.Font.SetSize(6);
  c.Font.Color = canvas::RGB(0, 128, 0);
  c.BkMode = canvas::TBkMode::bkTransparent;
  c.TextAlign = canvas::TTextAlign::taRight;
  c.TextOut(Left + Width - 2, Top + 2, TexteAncreStyle(AncreStyle));
  c.TextAlign = canvas::TTextAlign::taLeft;
  // The canvas is shared with the drawing that follows, so the font is put back and the alignment
  // above returned to left.
  c.Font = ancienne;
}

// For PDF the engine's canvas comes first; when it has none, the destination's usual canvas is
// used.
canvas::TCanvas* TCComposant::CanvasImpression(TDestinationImpression destination) const {
  if (destination == diPDF && ImpressionQNE && ImpressionQNE->WPPDFPrinterInterne()) {
    canvas::TCanvas* c = ImpressionQNE->WPPDFPrinterInterne()->Canvas();
    if (c) return c;
  }
  return CanvasDestination(destination);
}

// --- TCLabel ----------------------------------------------------------------------

TCLabel::TCLabel() {
  Caption = u"#VIDE";
  Font.Name = u"Times New Roman";
  Font.SetSize(8);
  Font.Color = canvas::clBlack;
}

// The caption takes bytes 16 to 271 with its length byte, the font 278 to 319, and the last two
// bytes bring the record to 322. TCXLabel writes this body too, so a moved field changes both
// records.
void TCLabel::EcrireCorpsLabel(uint8_t* b) const {
  EcrireBornes(b, *this);
  EcrireChaineCourte(b, 16, 255, Caption);
  b[272] = Transparent;
  b[273] = AutoSize;
  EcrireI32(b, 274, Color);
  EcrirePolice(b, 278, Font);
  b[320] = Alignment;
  b[321] = AncreStyle;
}

void TCLabel::LireCorpsLabel(const uint8_t* b) {
  LireBornes(b, *this);
  Caption = LireChaineCourte(b, 16, 255);
  Transparent = b[272] != 0;
  AutoSize = b[273] != 0;
  Color = LireI32(b, 274);
  LirePolice(b, 278, Font);
  // Enumeration bytes are capped at their last accepted value: a stored 7 is read as taCenter.
  Alignment = static_cast<TAlignment>(std::min<uint8_t>(b[320], taCenter));
  AncreStyle = static_cast<TEltStyle>(std::min<uint8_t>(b[321], esCommentaire));
}

TCorpsEnreg TCLabel::Copier() const {
  TCorpsEnreg b(GetTailleEnreg(), 0);
  EcrireCorpsLabel(b.data());
  return b;
}

void TCLabel::Coller(const uint8_t* corps, size_t taille) {
  VerifierTaille(taille, 322);
  LireCorpsLabel(corps);
}

void TCLabel::PreparerCanvas(TCanvas& c) const {
  c.SetFontFor(Font);
  // The font's angle is cleared so that text is measured and drawn horizontally.
  c.Font.Escapement = 0;
  c.Brush.Color = Color;
  c.Brush.Style = canvas::TBrushStyle::bsSolid;
}

namespace {
// Lines at CR LF (a lone CR or LF breaks too).
std::vector<String> Lignes(const String& t) {
  // There is at least one line: an empty text gives one empty line, and a text ending with a break
  // gives a final empty one.
  std::vector<String> out;
  String cur;
  for (size_t i = 0; i < t.size(); ++i) {
    char16_t ch = t[i];
    if (ch == u'\r' || ch == u'\n') {
      out.push_back(cur);
      cur.clear();
      // The LF of a CR LF pair is skipped, or the pair would count as two breaks.
      if (ch == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') ++i;
    } else {
      cur += ch;
    }
  }
  out.push_back(cur);
  return out;
}
}  // namespace

String TCLabel::CouperLignes(TCanvas& c, int largeur) const {
  // CR LF is swapped for a single character to split on, so a § in the caption itself also starts
  // a new paragraph.
  String t = rtl::StringReplaceAll(Caption, u"\r\n", u"§");
  std::vector<String> paras = rtl::SplitString(t, u"§");
  String out;
  for (size_t p = 0; p < paras.size(); ++p) {
    String para = paras[p];
    if (!para.empty()) {
      int pw = c.TextWidth(para);
      // A paragraph that measures nothing cannot be wrapped.
      if (pw > 0) {
        // The width is turned into a character count using the paragraph's average width: 50
        // characters over 300 units average 6, so a width of 120 gives n = 20.
        int n = Round(largeur / (static_cast<double>(pw) / para.size()));
        // Below 2 characters per line the paragraph is left whole.
        if (n >= 2) {
          String res;
          int compte = 0;
          long blanc = -1;  // position in res of the last blank of the current line
          for (size_t i = 0; i < para.size(); ++i) {
            res += para[i];
            ++compte;
            if (para[i] == u' ') blanc = static_cast<long>(res.size()) - 1;
            // ">=" rather than "==": a word longer than a line breaks at its next blank.
            if (compte >= n - 1 && blanc >= 0) {
              // The break goes after the blank, so the blank stays at the end of its line and no
              // character is lost.
              res.insert(static_cast<size_t>(blanc) + 1, u"\r\n");
              // The characters already moved to the new line are counted. With 22 characters and
              // the blank at 18, the text grows to 24 and the count restarts at 24 - 21 = 3.
              compte = static_cast<int>(res.size() - (blanc + 3));
              // The blank now belongs to the finished line; keeping it would break again at the
              // same place.
              blanc = -1;
            }
          }
          para = res;
        }
      }
    }
    if (p > 0) out += u"\r\n";
    out += para;
  }
  return out;
}

// Changes the canvas font so that the widest line fits the width, with a tolerance of 2 units.
// Captions of up to 3 characters keep their font, as do texts that measure nothing. The item's own
// Font is not modified.
void TCLabel::AjusterPolice(TCanvas& c, const String& texte, int largeur) const {
  if (Caption.size() <= 3) return;
  String longue;
  int lw = -1;
  for (const String& l : Lignes(texte)) {
    int w = c.TextWidth(l);
    if (w > lw) {
      lw = w;
      longue = l;
    }
  }
  if (lw <= 0) return;
  // The height is worked on as a positive number and written back negative, the form that counts
  // the character height without internal leading.
  int h = c.Font.Height < 0 ? -c.Font.Height : std::max(1, c.Font.Height);
  // Bounded: a height of 0 would be the device's default, and a line of
  // zero-width characters never grows.
  const int hmax = std::max(8, Height * 4);
  auto largeurA = [&](int hh) {
    c.Font.Height = -hh;
    return c.TextWidth(longue);
  };
  if (lw > largeur + 2) {
    while (h > 1 && largeurA(h) > largeur + 2) --h;
  } else {
    while (h < hmax && largeurA(h) < largeur + 2) ++h;
    // Growth stops on the first height that reaches the limit, so one step back returns to the
    // last one that stayed under it.
    if (h > 1) --h;
  }
  // The measuring helper has changed the canvas font on the way, so the chosen height must be set
  // again.
  c.Font.Height = -h;
}

void TCLabel::Imprime(TDestinationImpression destination, TRect& r) {
  TCComposant::Imprime(destination, r);
  // The rectangle is computed even for an invisible label, so the caller receives it in both
  // cases.
  if (Invisible()) return;
  TCanvas& c = *CanvasImpression(destination);
  if (destination == diNeant) {
    // For diNeant a line at mid-height, 16 units in from each side, stands for the text.
    c.Pen = canvas::TPen{canvas::clBlack, 1, canvas::TPenStyle::psSolid};
    int y = r.Top + r.Height() / 2;
    c.MoveTo(r.Left + 16, y);
    c.LineTo(r.Right - 16, y);
    return;
  }
  PreparerCanvas(c);
  c.BkMode = canvas::TBkMode::bkTransparent;
  if (!Transparent) c.FillRect(r);
  // TCXLabel clears this flag: it uses the background drawn above and then writes its text at an
  // angle itself.
  if (!dessine_texte_) return;

  String texte = Caption;
  // Wrapping applies without AutoSize and the font adjustment with it, so a label never goes
  // through both.
  if (!AutoSize && RetourALaLigne) texte = CouperLignes(c, r.Width());
  if (destination == diImprimante && AutoSize) AjusterPolice(c, texte, r.Width());
  // Measured after AjusterPolice, since the line spacing depends on the final font.
  int hl = c.TextHeight(u"Tj");
  int y = r.Top;
  for (String ligne : Lignes(texte)) {
    if (ligne.empty()) ligne = u" ";
    if (!AutoSize) {
      int lw = c.TextWidth(ligne);
      if (lw > r.Width() && lw > 0) {
        // The number of characters that fit is estimated from the average width, less one as a
        // reserve: 30 characters over 240 units in a width of 120 give 15 - 1 = 14. At least one
        // is kept.
        int n = std::max(1, Round(r.Width() / (static_cast<double>(lw) / ligne.size())) - 1);
        if (static_cast<size_t>(n) < ligne.size())
          ligne = Alignment == taRightJustify ? ligne.substr(ligne.size() - n) : ligne.substr(0, n);
      }
    }
    int x;
    switch (Alignment) {
      case taRightJustify:
        x = r.Left + r.Width();
        c.TextAlign = canvas::TTextAlign::taRight;
        break;
      case taCenter:
        x = r.Left + r.Width() / 2;
        c.TextAlign = canvas::TTextAlign::taCenter;
        break;
      default:
        x = r.Left;
        c.TextAlign = canvas::TTextAlign::taLeft;
        break;
    }
    c.TextOut(x, y, ligne);
    y += hl;
  }
  c.TextAlign = canvas::TTextAlign::taLeft;
}

// --- TCLabelCourt ---------------------------------------------------------------------

TCorpsEnreg TCLabelCourt::Copier() const {
  // Same order of fields as the long label, but the caption has 64 characters: its 65 bytes end at
  // 80, the font runs from 87 to 128 and the record totals 131. A longer caption is cut in the
  // record, not in the item.
  TCorpsEnreg v(131, 0);
  uint8_t* b = v.data();
  EcrireBornes(b, *this);
  EcrireChaineCourte(b, 16, 64, Caption);
  b[81] = Transparent;
  b[82] = AutoSize;
  EcrireI32(b, 83, Color);
  EcrirePolice(b, 87, Font);
  b[129] = Alignment;
  b[130] = AncreStyle;
  return v;
}

void TCLabelCourt::Coller(const uint8_t* b, size_t taille) {
  VerifierTaille(taille, 131);
  LireBornes(b, *this);
  Caption = LireChaineCourte(b, 16, 64);
  Transparent = b[81] != 0;
  AutoSize = b[82] != 0;
  Color = LireI32(b, 83);
  LirePolice(b, 87, Font);
  Alignment = static_cast<TAlignment>(std::min<uint8_t>(b[129], taCenter));
  AncreStyle = static_cast<TEltStyle>(std::min<uint8_t>(b[130], esCommentaire));
}

// --- TCXLabel ----------------------------------------------------------------------------

TCXLabel::TCXLabel() { dessine_texte_ = false; }

// Brings an angle into -180 to 180. The remainder keeps the sign of its operand, so both
// corrections are needed: 270 becomes -90 and -270 becomes 90.
void TCXLabel::SetAngle(int degres) {
  int a = degres % 360;
  if (a > 180) a -= 360;
  if (a < -180) a += 360;
  angle_ = a;
}

TCorpsEnreg TCXLabel::Copier() const {
  TCorpsEnreg v(325, 0);
  uint8_t* b = v.data();
  EcrireCorpsLabel(b);
  // Must follow EcrireCorpsLabel, which has put the alignment and the style at 320 and 321: the
  // angle overwrites both, and the style goes to 324.
  EcrireI32(b, 320, angle_);
  b[324] = AncreStyle;
  return v;
}

void TCXLabel::Coller(const uint8_t* b, size_t taille) {
  VerifierTaille(taille, 325);
  // The label's layout up to 319; the angle takes the alignment's place.
  LireCorpsLabel(b);
  // The alignment and style just read were bytes of the angle, so both are replaced here.
  Alignment = taLeftJustify;
  SetAngle(LireI32(b, 320));
  AncreStyle = static_cast<TEltStyle>(std::min<uint8_t>(b[324], esCommentaire));
}

// Draws the caption turned by the angle, with x and y as the top-left corner of the box around the
// turned text. The starting point of the text depends on the quadrant.
void TCXLabel::DessinerTexteIncline(TCanvas& c, int x, int y, bool dimensionner) {
  if (Caption.empty()) return;
  canvas::TFont ancienne = c.Font;
  // -180 and 180 are the same direction; the start point is that of 180.
  int angle = angle_ == -180 ? 180 : angle_;
  // The extent must be that of the unturned text, from which the box is calculated.
  c.Font.Escapement = 0;
  canvas::TPoint ext = c.TextExtent(Caption);
  double w = ext.X, h = ext.Y;
  double t = angle * M_PI / 180.0;
  int plus = Relief ? 1 : 0;
  // The box of the turned rectangle: a text of 100 by 20 at 30 degrees needs 10 + 86.6, or 97
  // across, and 50 + 17.3, or 67 down. Relief adds one unit for the shadow.
  int W = Round(std::fabs(std::sin(t) * h) + std::fabs(std::cos(t) * w)) + plus;
  int H = Round(std::fabs(std::sin(t) * w) + std::fabs(std::cos(t) * h)) + plus;
  int ox, oy;
  if (angle >= 0 && angle <= 90) {
    ox = 0;
    // Positive angles rise from the starting point, so it lies lower in the box: at 90 degrees a
    // text 100 wide starts 100 below the top.
    oy = Round(std::fabs(w * std::sin(t)));
  } else if (angle >= -90 && angle < 0) {
    // Turned downwards, the text's height extends to the left of the starting point, which moves
    // right by that amount.
    ox = Round(std::fabs(h * std::sin(t)));
    oy = 0;
  } else if (angle > 90) {
    ox = Round(std::fabs(w * std::cos(t)));
    oy = H;
  } else {
    ox = W;
    oy = Round(std::fabs(h * std::cos(t)));
  }
  if (!Transparent) {
    c.Brush.Color = Color;
    c.Brush.Style = canvas::TBrushStyle::bsSolid;
    c.FillRect({x, y, x + W, y + H});
  }
  c.BkMode = canvas::TBkMode::bkTransparent;
  c.TextAlign = canvas::TTextAlign::taLeft;
  // The font takes its angle in tenths of a degree.
  c.Font.Escapement = angle * 10;
  if (Relief) {
    c.Font.Color = canvas::RGB(128, 128, 128);
    // The grey copy is drawn first, one unit right and down, so the text itself lies on top.
    c.TextOut(x + ox + 1, y + oy + 1, Caption);
    c.Font.Color = ancienne.Color;
  }
  c.TextOut(x + ox, y + oy, Caption);
  // Without this the angle would remain on the canvas for the next text.
  c.Font = ancienne;
  // Printing passes false, so an item's design size is not replaced by a size measured on the
  // output device.
  if (dimensionner) {
    Width = W;
    Height = H;
  }
}

void TCXLabel::Imprime(TDestinationImpression destination, TRect& r) {
  TCLabel::Imprime(destination, r);
  if (destination == diNeant || Invisible()) return;
  // The base call has drawn the background, or the placeholder line for diNeant, where nothing
  // more is added.
  TCanvas& c = *CanvasImpression(destination);
  PreparerCanvas(c);
  DessinerTexteIncline(c, r.Left, r.Top, false);
}

// --- TCShape -------------------------------------------------------------------------------

TCShape::TCShape() {
  Width = 80;
  Height = 80;
  Pen = canvas::TPen{canvas::clBlack, 1, canvas::TPenStyle::psInsideFrame};
  Brush = canvas::TBrush{canvas::clWhite, canvas::TBrushStyle::bsSolid};
  Color = canvas::clWhite;
}

// Lines along one edge get bounds 5 units thick, while the stroke follows the pen. A size wanted
// for such a shape has to be set after this call.
void TCShape::SetShape(TCShapeType s) {
  shape_ = s;
  if (s == cstVGLigne || s == cstVDLigne) Width = 5;
  if (s == cstHHLigne || s == cstHBLigne || s == cstPoints) Height = 5;
}

// contour_ is the width kept in the record; the pen follows it, with 0 meaning no outline at all.
void TCShape::SetContour(int largeur) {
  contour_ = largeur;
  if (largeur != 0) {
    Pen.Style = canvas::TPenStyle::psInsideFrame;
    Pen.Width = largeur;
  } else {
    Pen.Style = canvas::TPenStyle::psClear;
    Pen.Width = 0;
  }
}

// These 31 bytes also open the comment zone's record, whose own fields start at 31, so the length
// cannot change for one alone.
void TCShape::EcrireCorpsShape(uint8_t* b) const {
  EcrireBornes(b, *this);
  b[16] = static_cast<uint8_t>(Brush.Style);
  EcrireI32(b, 17, contour_);
  EcrireI32(b, 21, Brush.Color);
  b[25] = shape_;
  EcrireI32(b, 26, Pen.Color);
  b[30] = AncreStyle;
}

void TCShape::LireCorpsShape(const uint8_t* b) {
  LireBornes(b, *this);
  Brush.Style = static_cast<canvas::TBrushStyle>(std::min<uint8_t>(b[16], 7));
  int contour = LireI32(b, 17);
  contour_ = contour;
  Pen.Style = contour != 0 ? canvas::TPenStyle::psInsideFrame : canvas::TPenStyle::psClear;
  Pen.Width = contour;
  Brush.Color = LireI32(b, 21);
  // The record has a single fill colour, which serves both the brush and Color.
  Color = Brush.Color;
  shape_ = static_cast<TCShapeType>(std::min<uint8_t>(b[25], cstPoints));
  Pen.Color = LireI32(b, 26);
  AncreStyle = static_cast<TEltStyle>(std::min<uint8_t>(b[30], esCommentaire));
}

TCorpsEnreg TCShape::Copier() const {
  TCorpsEnreg v(31, 0);
  EcrireCorpsShape(v.data());
  return v;
}

void TCShape::Coller(const uint8_t* b, size_t taille) {
  VerifierTaille(taille, 31);
  LireCorpsShape(b);
}

void TCShape::Imprime(TDestinationImpression destination, TRect& r) {
  TCComposant::Imprime(destination, r);
  Dessiner(*CanvasImpression(destination), r, destination);
}

// Adjustments are made on the canvas's copies of the pen and brush, so the item keeps its design
// values for the next destination.
void TCShape::Dessiner(TCanvas& c, const TRect& r, TDestinationImpression destination) {
  c.Pen = Pen;
  c.Brush = Brush;
  double echelle = 1;
  if (destination == diNeant || destination == diPDF) {
    if (c.Pen.Style == canvas::TPenStyle::psInsideFrame) c.Pen.Style = canvas::TPenStyle::psSolid;
    if (destination == diNeant) {
      // Integer division: a width of 3 becomes 1, and 1 becomes 0.
      c.Pen.Width /= 2;
      if (canvas::ColorToRGB(c.Pen.Color) == canvas::clBlack) c.Pen.Color = canvas::RGB(128, 128, 128);
    }
  } else if (destination == diImprimante) {
    const TInfosMargesImp& m = Imprimante().InfosMargesImp;
    // The ratio of the printable height to the design height: 4312 units in portrait give 4312 /
    // 1078 = 4.
    echelle = static_cast<double>(m.Hauteur) / (Imprimante().Orientation == poLandscape ? 748 : 1078);
    if (c.Pen.Width < 2) {
      // Pens thinner than 2 are raised to 2 above 300 pixels per inch and left alone below.
      if (Imprimante().PixelsParPouceX() > 300) c.Pen.Width = 2;
    } else {
      // Wider pens take half the page scale: a width of 3 at scale 4 becomes 6.
      c.Pen.Width = Round(c.Pen.Width * echelle / 2);
    }
  }
  bool conception = ModeConception();
  auto ligne = [&c](int x1, int y1, int x2, int y2) {
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
  };
  int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  switch (shape_) {
    case cstRectangle: c.Rectangle(r); break;
    case cstRoundRect: c.RoundRect(r, Round(16 * echelle), Round(16 * echelle)); break;
    case cstEllipse: c.Ellipse(r); break;
    case cstVGLigne: ligne(r.Left, r.Top, r.Left, r.Bottom); break;
    case cstVDLigne: {
      // In design mode the line is drawn one unit inside the right edge; the bottom line below
      // does the same.
      int x = conception ? r.Right - 1 : r.Right;
      ligne(x, r.Top, x, r.Bottom);
      break;
    }
    case cstHHLigne: ligne(r.Left, r.Top, r.Right, r.Top); break;
    case cstHBLigne: {
      int y = conception ? r.Bottom - 1 : r.Bottom;
      ligne(r.Left, y, r.Right, y);
      break;
    }
    case cstGDLigne: ligne(r.Left, r.Top, r.Right, r.Bottom); break;
    case cstDGLigne: ligne(r.Right, r.Top, r.Left, r.Bottom); break;
    // Each quarter is given by its start and end points, counterclockwise: this one goes from the
    // top middle to the left middle. Exchanging the points would draw the other three quarters.
    case cstHGArc: c.Arc(r, {cx, r.Top}, {r.Left, cy}); break;
    case cstHDArc: c.Arc(r, {r.Right, cy}, {cx, r.Top}); break;
    case cstBDArc: c.Arc(r, {cx, r.Bottom}, {r.Right, cy}); break;
    case cstBGArc: c.Arc(r, {r.Left, cy}, {cx, r.Bottom}); break;
    case cstPoints: {
      // The dot side must be at least 1: with 0 the step of the loop would be 0 and it would not
      // end.
      int s = std::max(1, Round(c.Pen.Width * echelle));
      canvas::TBrush ancien = c.Brush;
      c.Brush = canvas::TBrush{c.Pen.Color, canvas::TBrushStyle::bsSolid};
      // Dots are squares of side s every 4 * s units: a side of 2 leaves gaps of 6. A dot that
      // would reach the right edge is left out.
      for (int x = r.Left; x + s < r.Right; x += 4 * s) c.FillRect({x, r.Bottom - s, x + s, r.Bottom});
      c.Brush = ancien;
      break;
    }
  }
}

TCHBLigne::TCHBLigne() { SetShape(cstHBLigne); }

void TCLigneDer::Imprime(TDestinationImpression destination, TRect& r) {
  TCBande* bande = BandeMere();
  bool imprimer = ModeConception();
  if (!imprimer && bande && bande->TypeBande() == tbDetail) {
    int hauteurPage = ImpressionQNE ? ImpressionQNE->HauteurPageOrg() : 1078;
    // In a detail band the line is printed when one more band of the same height, plus HauteurBDP,
    // no longer fits. With a page of 1078, a band of 20 and 60 below, a line ending at 1000 gives
    // 1080 and is printed; one ending at 980 gives 1060 and is not.
    imprimer = Top + Height + bande->Height + HauteurBDP > hauteurPage;
  }
  if (imprimer) {
    TCShape::Imprime(destination, r);
  } else {
    // An empty rectangle tells the caller that nothing was printed.
    r = TRect{};
  }
}

// --- TCImage ------------------------------------------------------------------------------

TCImage::TCImage() { Font.SetSize(10); }

void TCImage::ChargerFichier(const String& nom, bool redimensionner) {
  // The name is stored before loading, so a picture that cannot be read still keeps its name in
  // the record.
  nom_fichier_ = nom;
  try {
    image_ = TListeImages::LImages(nom);
    if (redimensionner) {
      Width = image_->Width();
      Height = image_->Height();
    }
    // An empty caption marks success: DessinerImage shows the picture only then, and otherwise the
    // caption set on failure.
    Caption.clear();
  } catch (const std::exception&) {
    image_.reset();
    Caption = NomSansDossier(nom) + u"?";
  }
}

TCorpsEnreg TCImage::Copier() const {
  TCorpsEnreg v(274, 0);
  uint8_t* b = v.data();
  EcrireBornes(b, *this);
  EcrireChaineCourte(b, 16, 255, nom_fichier_);
  b[272] = AncreStyle;
  b[273] = Transparence;
  return v;
}

void TCImage::Coller(const uint8_t* b, size_t taille) {
  VerifierTaille(taille, 274);
  LireBornes(b, *this);
  String nom = LireChaineCourte(b, 16, 255);
  AncreStyle = static_cast<TEltStyle>(std::min<uint8_t>(b[272], esCommentaire));
  Transparence = b[273] != 0;
  // The size comes from the record, so the picture's own dimensions are not applied.
  if (!nom.empty()) ChargerFichier(nom, false);
}

void TCImage::Imprime(TDestinationImpression destination, TRect& r) {
  TCComposant::Imprime(destination, r);
  DessinerImage(*CanvasImpression(destination), r, destination);
}

namespace {
void Substitut(TCanvas& c, const TRect& r, const String& caption, const canvas::TFont& font) {
  c.Pen = canvas::TPen{canvas::clBlack, 1, canvas::TPenStyle::psSolid};
  c.Brush = canvas::TBrush{canvas::clWhite, canvas::TBrushStyle::bsClear};
  c.Rectangle(r);
  canvas::TFont f = font;
  // The size is fixed at 10 whatever the font received; a copy is changed, not the item's font.
  f.SetSize(10);
  c.SetFontFor(f);
  c.BkMode = canvas::TBkMode::bkTransparent;
  c.TextAlign = canvas::TTextAlign::taLeft;
  c.TextOut(r.Left + 2, r.Top + 2, caption);
}
}  // namespace

void TCImage::DessinerImage(TCanvas& c, const TRect& r, TDestinationImpression destination) {
  if (!Visible) return;
  // Transparence matters for the printer alone, where the picture is then drawn by zones. A
  // missing picture shows its caption in a frame, except for diNeant, which stays empty.
  if (Caption.empty() && image_) {
    if (destination == diNeant || destination == diPrevu)
      c.StretchDraw(r, *image_);
    else if (destination == diImprimante && Transparence)
      DessinerBitmapParZones(c, *image_, r);
    else
      DessinerBitmapEtire(c, *image_, r);
  } else if (destination != diNeant) {
    Substitut(c, r, Caption, Font);
  }
}

// --- TCOle -------------------------------------------------------------------------------

TCOle::TCOle() {
  Width = 50;
  Height = 50;
  Font.SetSize(10);
}

void TCOle::SetAutoSize(bool v) {
  auto_size_ = v;
  // Without a picture yet, the flag is only remembered; ChargerOle applies it once one is loaded.
  if (v && image_) {
    Width = image_->Width();
    Height = image_->Height();
  }
}

void TCOle::ChargerOle(const String& fichier) {
  // The same name is not loaded twice, which is why Rafraichir and Coller empty the stored name
  // first.
  if (fichier == nom_fichier_) return;
  nom_fichier_ = fichier;
  Caption.clear();
  image_.reset();
  if (fichier.empty()) return;
  try {
    // A name without a dot gives npos, which substr would refuse with an exception; the minimum
    // turns it into the length, and so into an empty extension.
    String ext = rtl::UpperCase(fichier.substr(std::min(fichier.size(), fichier.find_last_of(u'.'))));
    if (ext == u".XLS" || ext == u".XLSX" || ext == u".XLSM" || ext == u".DOC" || ext == u".DOCX")
      throw rtl::Exception(u"Automation Office indisponible pour \"" + fichier + u"\"");
    // No container can render arbitrary documents here; pictures render themselves.
    image_ = TListeImages::LImages(fichier);
    if (auto_size_) SetAutoSize(true);
  } catch (const std::exception& e) {
    liens::Signaler(rtl::ExceptionMessage(e));
    image_.reset();
    Caption = fichier + u"?";
  }
}

void TCOle::Rafraichir() {
  // The name is copied before it is cleared, since ChargerOle must receive it while the stored one
  // differs.
  String f = nom_fichier_;
  nom_fichier_.clear();
  ChargerOle(f);
}

TCorpsEnreg TCOle::Copier() const {
  TCorpsEnreg v(275, 0);
  uint8_t* b = v.data();
  EcrireBornes(b, *this);
  EcrireChaineCourte(b, 16, 255, nom_fichier_);
  b[272] = AncreStyle;
  // Byte 273 is written as 0 and Coller does not read it; it keeps the flag that follows at 274.
  b[273] = 0;
  b[274] = auto_size_;
  return v;
}

void TCOle::Coller(const uint8_t* b, size_t taille) {
  VerifierTaille(taille, 275);
  LireBornes(b, *this);
  String nom = LireChaineCourte(b, 16, 255);
  AncreStyle = static_cast<TEltStyle>(std::min<uint8_t>(b[272], esCommentaire));
  // Set before loading, so that with automatic sizing the picture's dimensions replace those of
  // the record.
  auto_size_ = b[274] != 0;
  nom_fichier_.clear();
  ChargerOle(nom);
}

void TCOle::Imprime(TDestinationImpression destination, TRect& r) {
  TCComposant::Imprime(destination, r);
  DessinerOle(*CanvasImpression(destination), r, destination);
}

void TCOle::DessinerOle(TCanvas& c, const TRect& r, TDestinationImpression destination) {
  if (Caption.empty()) {
    if (image_) c.StretchDraw(r, *image_);
  } else if (destination != diNeant) {
    Substitut(c, r, Caption, Font);
  }
}

// --- TCBouton -----------------------------------------------------------------------------

TCBouton::TCBouton() {
  Width = 75;
  Height = 25;
}

void TCBouton::Click() {
  if (SurClick) SurClick(*this);
}

// The label takes 65 bytes from 16 and the instructions 256 from 81, so the style is at 337 and
// the record totals 338.
TCorpsEnreg TCBouton::Copier() const {
  TCorpsEnreg v(338, 0);
  uint8_t* b = v.data();
  EcrireBornes(b, *this);
  EcrireChaineCourte(b, 16, 64, Libelle);
  EcrireChaineCourte(b, 81, 255, Instructions);
  b[337] = AncreStyle;
  return v;
}

void TCBouton::Coller(const uint8_t* b, size_t taille) {
  VerifierTaille(taille, 338);
  LireBornes(b, *this);
  Libelle = LireChaineCourte(b, 16, 64);
  Instructions = LireChaineCourte(b, 81, 255);
  AncreStyle = static_cast<TEltStyle>(std::min<uint8_t>(b[337], esCommentaire));
}

// A button reports its rectangle but leaves no mark on the output.
void TCBouton::Imprime(TDestinationImpression destination, TRect& r) { TCComposant::Imprime(destination, r); }

void TCLigneDer::RelierMoteur(TImpressionQNE& moteur) {
  TListeBandes& b = moteur.Bandes();
  // Bands are numbered from 1, so the last one has the number of bands as its index. Its height is
  // copied once, here: the bands must already be loaded, and a later change of height is not
  // followed. Without bands the reserve is 0.
  HauteurBDP = b.NbComposants() > 0 ? b.LBande(b.NbComposants())->Height : 0;
}
