// A GDI-like drawing surface over cairo: the subset of device-context
// operations that report items use (fonts, text, pens, brushes, shapes,
// pictures, clipping and recorded drawings). Coordinates are device units;
// every surface here runs at 96 units per inch, as the screen the layouts
// were designed on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/String.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace canvas {

constexpr int PixelsPerInch = 96;

// 0x00BBGGRR; a high byte of 0xFF names a system colour.
using TColor = int32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clGray = 0x808080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor RGB(int r, int g, int b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }
// A system colour resolved to the default Windows palette; others unchanged.
TColor ColorToRGB(TColor c);

struct TPoint {
  int X = 0, Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool operator==(const TRect&) const = default;
};
inline TRect Rect(int l, int t, int r, int b) { return TRect{l, t, r, b}; }

int MulDiv(int a, int b, int c);  // a*b/c rounded half away from zero, -1 when c is 0

// Font style bits, in the layout file's order.
enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

class TFont {
 public:
  String Name = u"Times New Roman";
  TColor Color = clBlack;
  TFontStyles Style = 0;
  // Negative: character height (the em) in device units; positive: cell
  // height (ascent + descent), as GDI's lfHeight.
  int Height = -11;
  int Escapement = 0;  // tenths of a degree, counter-clockwise

  int Size() const;  // points
  void SetSize(int points);
  bool operator==(const TFont&) const = default;
};

enum class TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = TPenStyle::psSolid;
  bool operator==(const TPen&) const = default;
};

// In the layout file's order.
enum class TBrushStyle : uint8_t { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
  bool operator==(const TBrush&) const = default;
};

// Horizontal reference of TextOut (the vertical one is always the top of the cell).
enum class TTextAlign : uint8_t { taLeft, taRight, taCenter };
enum class TBkMode : uint8_t { bkTransparent, bkOpaque };

// The cell metrics of a font, in device units, as GDI's TEXTMETRIC.
struct TTextMetric {
  int Ascent = 0, Descent = 0, Height = 0;
};

// A decoded picture held as a 32-bit surface.
class TBitmap {
 public:
  TBitmap(int width, int height);
  ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  // Loads by the lower-cased extension: .jpg/.jpeg JPEG, .png PNG, any other a
  // Windows bitmap. Failures raise rtl::Exception with the file name.
  static std::unique_ptr<TBitmap> LoadFromFile(const String& path);
  static std::unique_ptr<TBitmap> LoadJpeg(const std::string& bytes);
  static std::unique_ptr<TBitmap> LoadPng(const std::string& bytes);
  static std::unique_ptr<TBitmap> LoadBmp(const std::string& bytes);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Bits per pixel of the picture as stored (24 for JPEG and PNG without
  // palette, the header's value for bitmaps).
  int BitsPerPixel() const { return bpp_; }
  void SetBitsPerPixel(int b) { bpp_ = b; }
  bool Transparent = false;
  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor c);
  cairo_surface_t* Surface() const { return surface_; }

 private:
  int width_, height_;
  int bpp_ = 24;
  cairo_surface_t* surface_;
  std::shared_ptr<std::string> jpeg_;  // original bytes, embedded unchanged in PDF
  friend class TCanvas;
};

// A recorded drawing replayed at any scale (stands for a metafile).
class TMetafile {
 public:
  TMetafile(int width, int height);
  ~TMetafile();
  TMetafile(const TMetafile&) = delete;
  TMetafile& operator=(const TMetafile&) = delete;
  int Width() const { return width_; }
  int Height() const { return height_; }
  cairo_surface_t* Surface() const { return surface_; }

 private:
  int width_, height_;
  cairo_surface_t* surface_;
};

// Writes the recording as an enhanced metafile (one 24-bit picture of the page).
void SaveMetafileAsEmf(const TMetafile& mf, const std::string& path);

class TCanvas {
 public:
  // Draws on the given cairo context (borrowed; the device owns it).
  explicit TCanvas(cairo_t* cr);
  // Draws into a recording.
  explicit TCanvas(TMetafile& mf);
  // Draws into a bitmap.
  explicit TCanvas(TBitmap& bmp);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TFont Font;
  TPen Pen;
  TBrush Brush;
  // Device units per inch: a font given in points takes its height from it.
  int PixelsPerInch = canvas::PixelsPerInch;
  // Font := f, its height recomputed from its size for this device.
  void SetFontFor(const TFont& f);
  TTextAlign TextAlign = TTextAlign::taLeft;
  TBkMode BkMode = TBkMode::bkOpaque;

  // Text: the font's metrics are those of its face at the character height,
  // each advance rounded to whole units as GDI does.
  TTextMetric TextMetric() const;
  int TextWidth(rtl::StringView s) const;
  int TextHeight(rtl::StringView s) const;
  TPoint TextExtent(rtl::StringView s) const;
  // Writes one line with its cell top at y; with an escapement the line
  // turns about (x, y). An opaque background fills the cell with the brush colour.
  void TextOut(int x, int y, rtl::StringView s);

  void FillRect(const TRect& r);
  void FrameRect(const TRect& r);  // one-unit frame in the brush colour
  void Rectangle(const TRect& r);
  void RoundRect(const TRect& r, int cw, int ch);
  void Ellipse(const TRect& r);
  // Counter-clockwise arc of the ellipse inscribed in r from the ray to
  // (x3, y3) to the ray to (x4, y4).
  void Arc(const TRect& r, TPoint start, TPoint end);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  TPoint PenPos() const { return pen_pos_; }

  enum class TCopyMode : uint8_t { cmSrcCopy, cmSrcAnd };
  void StretchDraw(const TRect& r, const TBitmap& bmp, TCopyMode mode = TCopyMode::cmSrcCopy);
  void Draw(int x, int y, const TBitmap& bmp) { StretchDraw(Rect(x, y, x + bmp.Width(), y + bmp.Height()), bmp); }
  void PlayMetafile(const TRect& r, const TMetafile& mf);

  void SetClipRect(const TRect& r);
  void ResetClip();

  cairo_t* Context() const { return cr_; }

 private:
  void ApplyColor(TColor c) const;
  bool StrokePath() const;
  void FillPath() const;

  cairo_t* cr_;
  bool owns_cr_;
  bool clipped_ = false;
  TPoint pen_pos_{};
};

}  // namespace canvas
