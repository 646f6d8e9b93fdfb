#include "platform/canvas/Canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/canvas/Fonts.h"
#include "platform/rtl/Exception.h"

namespace canvas {

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long p = static_cast<long long>(a) * b;
  long long q = c;
  bool neg = (p < 0) != (q < 0);
  long long ap = p < 0 ? -p : p, aq = q < 0 ? -q : q;
  long long r = (ap + aq / 2) / aq;
  return static_cast<int>(neg ? -r : r);
}

TColor ColorToRGB(TColor c) {
  if ((static_cast<uint32_t>(c) & 0xFF000000u) != 0xFF000000u) return c & 0x00FFFFFF;
  // Windows' default system colours, by index.
  static const TColor kSys[] = {
      0xC8C8C8, 0xD1B499, 0xDBCDBF, 0x000000, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000,
      0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000,
      0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0};
  uint32_t i = static_cast<uint32_t>(c) & 0xFF;
  return i < sizeof(kSys) / sizeof(kSys[0]) ? kSys[i] : clBlack;
}

int TFont::Size() const {
  int h = Height < 0 ? -Height : Height;
  return MulDiv(h, 72, PixelsPerInch);
}

void TFont::SetSize(int points) { Height = -MulDiv(points, PixelsPerInch, 72); }

namespace {

struct FaceSize {
  const TFace* Face;
  double Ppem;
};

FaceSize Resoudre(const TFont& f) {
  const TFace& face = FaceFor(f.Name, f.Style & fsBold, f.Style & fsItalic);
  double ppem;
  if (f.Height < 0)
    ppem = -f.Height;
  else if (f.Height > 0)
    ppem = std::round(static_cast<double>(f.Height) * face.UnitsPerEm / (face.WinAscent + face.WinDescent));
  else
    ppem = 16;  // GDI's default height
  return {&face, ppem};
}

int Unites(double fontUnits, const FaceSize& fs) { return static_cast<int>(std::lround(fontUnits * fs.Ppem / fs.Face->UnitsPerEm)); }

// Code points of a UTF-16 text with the UTF-8 length of each.
struct CodePoint {
  uint32_t Cp;
  int Utf8Len;
};
std::vector<CodePoint> CodePoints(rtl::StringView s) {
  std::vector<CodePoint> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    int len = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    out.push_back({c, len});
  }
  return out;
}

int Largeur(const std::vector<CodePoint>& cps, const FaceSize& fs) {
  int w = 0;
  for (const auto& c : cps) w += Unites(fs.Face->AdvanceOf(c.Cp), fs);
  return w;
}

}  // namespace

// --- TBitmap ---------------------------------------------------------------

TBitmap::TBitmap(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_)) {
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface_);
    throw rtl::EOutOfMemory();
  }
  cairo_t* cr = cairo_create(surface_);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
}

TBitmap::~TBitmap() { cairo_surface_destroy(surface_); }

TColor TBitmap::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return clWhite;
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  uint32_t p;
  std::memcpy(&p, data + y * stride + x * 4, 4);
  uint32_t a = p >> 24;
  auto un = [a](uint32_t v) { return a == 0 ? 255u : std::min(255u, v * 255 / a); };
  return RGB(un((p >> 16) & 0xFF), un((p >> 8) & 0xFF), un(p & 0xFF));
}

void TBitmap::SetPixel(int x, int y, TColor c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  cairo_surface_flush(surface_);
  unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  c = ColorToRGB(c);
  uint32_t p = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  std::memcpy(data + y * stride + x * 4, &p, 4);
  cairo_surface_mark_dirty(surface_);
}

// --- TMetafile -------------------------------------------------------------

TMetafile::TMetafile(int width, int height) : width_(std::max(1, width)), height_(std::max(1, height)) {
  cairo_rectangle_t ext{0, 0, static_cast<double>(width_), static_cast<double>(height_)};
  surface_ = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &ext);
}

TMetafile::~TMetafile() { cairo_surface_destroy(surface_); }

// --- TCanvas ---------------------------------------------------------------

TCanvas::TCanvas(cairo_t* cr) : cr_(cr), owns_cr_(false) { cairo_save(cr_); }
TCanvas::TCanvas(TMetafile& mf) : cr_(cairo_create(mf.Surface())), owns_cr_(true) {}
TCanvas::TCanvas(TBitmap& bmp) : cr_(cairo_create(bmp.Surface())), owns_cr_(true) {}

TCanvas::~TCanvas() {
  if (owns_cr_)
    cairo_destroy(cr_);
  else
    cairo_restore(cr_);
}

void TCanvas::SetFontFor(const TFont& f) {
  Font = f;
  if (PixelsPerInch != canvas::PixelsPerInch) Font.Height = MulDiv(f.Height, PixelsPerInch, canvas::PixelsPerInch);
}

void TCanvas::ApplyColor(TColor c) const {
  c = ColorToRGB(c);
  cairo_set_source_rgb(cr_, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

TTextMetric TCanvas::TextMetric() const {
  FaceSize fs = Resoudre(Font);
  TTextMetric m;
  m.Ascent = Unites(fs.Face->WinAscent, fs);
  m.Descent = Unites(fs.Face->WinDescent, fs);
  m.Height = m.Ascent + m.Descent;
  return m;
}

int TCanvas::TextWidth(rtl::StringView s) const { return Largeur(CodePoints(s), Resoudre(Font)); }
int TCanvas::TextHeight(rtl::StringView) const { return TextMetric().Height; }
TPoint TCanvas::TextExtent(rtl::StringView s) const { return {TextWidth(s), TextHeight(s)}; }

void TCanvas::TextOut(int x, int y, rtl::StringView s) {
  FaceSize fs = Resoudre(Font);
  auto cps = CodePoints(s);
  int w = Largeur(cps, fs);
  TTextMetric m = TextMetric();
  int start = TextAlign == TTextAlign::taLeft ? 0 : TextAlign == TTextAlign::taRight ? -w : -(w / 2);

  cairo_save(cr_);
  cairo_translate(cr_, x, y);
  if (Font.Escapement != 0) cairo_rotate(cr_, -Font.Escapement / 10.0 * M_PI / 180.0);
  if (BkMode == TBkMode::bkOpaque && Brush.Style != TBrushStyle::bsClear) {
    ApplyColor(Brush.Color);
    cairo_rectangle(cr_, start, 0, w, m.Height);
    cairo_fill(cr_);
  }
  if (!cps.empty()) {
    cairo_set_font_face(cr_, fs.Face->CairoFace);
    cairo_set_font_size(cr_, fs.Ppem);
    cairo_font_options_t* opt = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr_, opt);
    cairo_font_options_destroy(opt);

    std::vector<cairo_glyph_t> glyphs(cps.size());
    std::vector<cairo_text_cluster_t> clusters(cps.size());
    std::string utf8 = rtl::ToUtf8(s);
    double pen = start;
    for (size_t i = 0; i < cps.size(); ++i) {
      glyphs[i].index = fs.Face->GlyphOf(cps[i].Cp);
      glyphs[i].x = pen;
      glyphs[i].y = m.Ascent;
      pen += Unites(fs.Face->AdvanceOf(cps[i].Cp), fs);
      clusters[i].num_bytes = cps[i].Utf8Len;
      clusters[i].num_glyphs = 1;
    }
    ApplyColor(Font.Color);
    // The clusters keep the text extractable from the PDF.
    cairo_show_text_glyphs(cr_, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(), static_cast<int>(glyphs.size()),
                           clusters.data(), static_cast<int>(clusters.size()), static_cast<cairo_text_cluster_flags_t>(0));
    auto trait = [&](double posBelowBaseline, double epaisseur) {
      double t = std::max(1.0, std::round(epaisseur * fs.Ppem / fs.Face->UnitsPerEm));
      double yy = m.Ascent + std::round(posBelowBaseline * fs.Ppem / fs.Face->UnitsPerEm);
      cairo_rectangle(cr_, start, yy, w, t);
      cairo_fill(cr_);
    };
    if (Font.Style & fsUnderline) trait(fs.Face->UnderlinePosition, fs.Face->UnderlineThickness);
    if (Font.Style & fsStrikeOut) trait(-fs.Face->StrikeoutPosition, fs.Face->StrikeoutSize);
  }
  cairo_restore(cr_);
}

void TCanvas::FillPath() const {
  switch (Brush.Style) {
    case TBrushStyle::bsClear:
      return;
    case TBrushStyle::bsSolid:
      ApplyColor(Brush.Color);
      cairo_fill_preserve(cr_);
      return;
    default: {
      // Hatches are 8-unit cells repeated from the page origin, as GDI's.
      cairo_surface_t* cell = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
      cairo_t* c = cairo_create(cell);
      TColor col = ColorToRGB(Brush.Color);
      cairo_set_source_rgb(c, (col & 0xFF) / 255.0, ((col >> 8) & 0xFF) / 255.0, ((col >> 16) & 0xFF) / 255.0);
      cairo_set_line_width(c, 1);
      cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
      auto seg = [c](double x1, double y1, double x2, double y2) {
        cairo_move_to(c, x1, y1);
        cairo_line_to(c, x2, y2);
      };
      switch (Brush.Style) {
        case TBrushStyle::bsHorizontal: seg(0, 3.5, 8, 3.5); break;
        case TBrushStyle::bsVertical: seg(3.5, 0, 3.5, 8); break;
        case TBrushStyle::bsFDiagonal: seg(0, 0, 8, 8); break;
        case TBrushStyle::bsBDiagonal: seg(0, 8, 8, 0); break;
        case TBrushStyle::bsCross: seg(0, 3.5, 8, 3.5); seg(3.5, 0, 3.5, 8); break;
        default: seg(0, 0, 8, 8); seg(0, 8, 8, 0); break;
      }
      cairo_stroke(c);
      cairo_destroy(c);
      cairo_pattern_t* pat = cairo_pattern_create_for_surface(cell);
      cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
      cairo_set_source(cr_, pat);
      cairo_fill_preserve(cr_);
      cairo_pattern_destroy(pat);
      cairo_surface_destroy(cell);
      return;
    }
  }
}

bool TCanvas::StrokePath() const {
  if (Pen.Style == TPenStyle::psClear) return false;
  ApplyColor(Pen.Color);
  cairo_set_line_width(cr_, std::max(1, Pen.Width));
  switch (Pen.Style) {
    case TPenStyle::psDash: { double d[] = {18, 6}; cairo_set_dash(cr_, d, 2, 0); break; }
    case TPenStyle::psDot: { double d[] = {3, 3}; cairo_set_dash(cr_, d, 2, 0); break; }
    case TPenStyle::psDashDot: { double d[] = {9, 6, 3, 6}; cairo_set_dash(cr_, d, 4, 0); break; }
    case TPenStyle::psDashDotDot: { double d[] = {9, 3, 3, 3, 3, 3}; cairo_set_dash(cr_, d, 6, 0); break; }
    default: cairo_set_dash(cr_, nullptr, 0, 0); break;
  }
  cairo_stroke_preserve(cr_);
  return true;
}

// The path rectangle a pen strokes for a figure bounded by r: GDI puts the
// outline on the first and last pixel rows; an inside-frame pen keeps its
// whole width within r.
static void BoiteTrait(const TRect& r, const TPen& pen, double& x, double& y, double& w, double& h) {
  double pw = std::max(1, pen.Width);
  double inset = pen.Style == TPenStyle::psInsideFrame ? pw / 2.0 : 0.5;
  if (pen.Style == TPenStyle::psClear) inset = 0;
  x = r.Left + inset;
  y = r.Top + inset;
  w = std::max(0.0, r.Width() - 2 * inset);
  h = std::max(0.0, r.Height() - 2 * inset);
}

void TCanvas::FillRect(const TRect& r) {
  if (r.IsEmpty()) return;
  cairo_new_path(cr_);
  cairo_rectangle(cr_, r.Left, r.Top, r.Width(), r.Height());
  FillPath();
  cairo_new_path(cr_);
}

void TCanvas::FrameRect(const TRect& r) {
  if (r.IsEmpty()) return;
  cairo_new_path(cr_);
  ApplyColor(Brush.Color);
  cairo_set_line_width(cr_, 1);
  cairo_rectangle(cr_, r.Left + 0.5, r.Top + 0.5, r.Width() - 1, r.Height() - 1);
  cairo_stroke(cr_);
}

void TCanvas::Rectangle(const TRect& r) {
  cairo_new_path(cr_);
  cairo_rectangle(cr_, r.Left, r.Top, r.Width(), r.Height());
  FillPath();
  cairo_new_path(cr_);
  double x, y, w, h;
  BoiteTrait(r, Pen, x, y, w, h);
  cairo_rectangle(cr_, x, y, w, h);
  StrokePath();
  cairo_new_path(cr_);
}

static void CheminArrondi(cairo_t* cr, double x, double y, double w, double h, double rx, double ry) {
  rx = std::min(rx, w / 2);
  ry = std::min(ry, h / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  auto coin = [cr, rx, ry](double cx, double cy, double a1, double a2) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, a1, a2);
    cairo_restore(cr);
  };
  cairo_new_sub_path(cr);
  coin(x + w - rx, y + ry, -M_PI / 2, 0);
  coin(x + w - rx, y + h - ry, 0, M_PI / 2);
  coin(x + rx, y + h - ry, M_PI / 2, M_PI);
  coin(x + rx, y + ry, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void TCanvas::RoundRect(const TRect& r, int cw, int ch) {
  cairo_new_path(cr_);
  CheminArrondi(cr_, r.Left, r.Top, r.Width(), r.Height(), cw / 2.0, ch / 2.0);
  FillPath();
  cairo_new_path(cr_);
  double x, y, w, h;
  BoiteTrait(r, Pen, x, y, w, h);
  CheminArrondi(cr_, x, y, w, h, cw / 2.0, ch / 2.0);
  StrokePath();
  cairo_new_path(cr_);
}

static void CheminEllipse(cairo_t* cr, double x, double y, double w, double h) {
  if (w <= 0 || h <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, x + w / 2, y + h / 2);
  cairo_scale(cr, w / 2, h / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  cairo_restore(cr);
}

void TCanvas::Ellipse(const TRect& r) {
  cairo_new_path(cr_);
  CheminEllipse(cr_, r.Left, r.Top, r.Width(), r.Height());
  FillPath();
  cairo_new_path(cr_);
  double x, y, w, h;
  BoiteTrait(r, Pen, x, y, w, h);
  CheminEllipse(cr_, x, y, w, h);
  StrokePath();
  cairo_new_path(cr_);
}

void TCanvas::Arc(const TRect& r, TPoint start, TPoint end) {
  double x, y, w, h;
  BoiteTrait(r, Pen, x, y, w, h);
  if (w <= 0 || h <= 0) return;
  double cx = x + w / 2, cy = y + h / 2, rx = w / 2, ry = h / 2;
  double a1 = std::atan2((start.Y - cy) / ry, (start.X - cx) / rx);
  double a2 = std::atan2((end.Y - cy) / ry, (end.X - cx) / rx);
  cairo_new_path(cr_);
  cairo_save(cr_);
  cairo_translate(cr_, cx, cy);
  cairo_scale(cr_, rx, ry);
  // Counter-clockwise on a y-down page is cairo's negative direction.
  cairo_arc_negative(cr_, 0, 0, 1, a1, a2);
  cairo_restore(cr_);
  StrokePath();
  cairo_new_path(cr_);
}

void TCanvas::MoveTo(int x, int y) { pen_pos_ = {x, y}; }

void TCanvas::LineTo(int x, int y) {
  cairo_new_path(cr_);
  double off = (std::max(1, Pen.Width) % 2) ? 0.5 : 0.0;
  cairo_move_to(cr_, pen_pos_.X + off, pen_pos_.Y + off);
  cairo_line_to(cr_, x + off, y + off);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
  StrokePath();
  cairo_new_path(cr_);
  pen_pos_ = {x, y};
}

void TCanvas::StretchDraw(const TRect& r, const TBitmap& bmp, TCopyMode mode) {
  if (r.IsEmpty()) return;
  cairo_save(cr_);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, r.Left, r.Top, r.Width(), r.Height());
  cairo_clip(cr_);
  cairo_translate(cr_, r.Left, r.Top);
  cairo_scale(cr_, static_cast<double>(r.Width()) / bmp.Width(), static_cast<double>(r.Height()) / bmp.Height());
  cairo_set_source_surface(cr_, bmp.Surface(), 0, 0);
  // Pixel copies as the device stretches them, without blending neighbours.
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
  // AND of source and page: white shows the paper, black stays black.
  if (mode == TCopyMode::cmSrcAnd) cairo_set_operator(cr_, CAIRO_OPERATOR_MULTIPLY);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void TCanvas::PlayMetafile(const TRect& r, const TMetafile& mf) {
  if (r.IsEmpty()) return;
  cairo_save(cr_);
  cairo_translate(cr_, r.Left, r.Top);
  cairo_scale(cr_, static_cast<double>(r.Width()) / mf.Width(), static_cast<double>(r.Height()) / mf.Height());
  cairo_set_source_surface(cr_, mf.Surface(), 0, 0);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void TCanvas::SetClipRect(const TRect& r) {
  ResetClip();
  cairo_save(cr_);
  clipped_ = true;
  cairo_new_path(cr_);
  cairo_rectangle(cr_, r.Left, r.Top, r.Width(), r.Height());
  cairo_clip(cr_);
}

void TCanvas::ResetClip() {
  if (clipped_) {
    cairo_restore(cr_);
    clipped_ = false;
  }
}

}  // namespace canvas
