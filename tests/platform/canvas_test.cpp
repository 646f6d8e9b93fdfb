/*
 * Draws on small bitmaps in memory and reads back pixels, text sizes and font choices. The drawing
 * tests keep the canvas in an inner block and read the pixels once it is destroyed. Colours are
 * compared exactly, except after JPEG decoding, which loses precision. The text tests rely on the
 * Liberation fonts, whose measures match those of the Windows faces they replace.
 */
#include <gtest/gtest.h>

#include "platform/canvas/Canvas.h"
#include "platform/canvas/Fonts.h"
#include "platform/images_outils.h"
#include "platform/rtl/Exception.h"

using namespace canvas;

TEST(CanvasPolices, TableDeSubstitutionExplicite) {
  struct Cas {
    const char16_t* windows;
    const char* debian;
  } cas[] = {
      {u"Arial", "Liberation Sans"},         {u"times new roman", "Liberation Serif"},
      {u"Courier New", "Liberation Mono"},   {u"Segoe UI", "Noto Sans"},
      {u"Verdana", "DejaVu Sans"},           {u"", "DejaVu Sans"},
  };
  for (const auto& c : cas) EXPECT_EQ(FamilleSubstitution(c.windows), c.debian) << rtl::ToUtf8(c.windows);
  // The last two arguments are bold and italic, in that order.
  EXPECT_NE(FaceFor(u"Arial", false, false).File.find("LiberationSans-Regular.ttf"), std::string::npos);
  EXPECT_NE(FaceFor(u"Arial", true, true).File.find("LiberationSans-BoldItalic.ttf"), std::string::npos);
}

// Heights as a Windows screen gives them for the metric-compatible faces.
TEST(CanvasPolices, HauteursCommeWindows) {
  TBitmap bmp(10, 10);
  TCanvas c(bmp);
  struct Cas {
    const char16_t* nom;
    int points, hauteur;
  } cas[] = {{u"Arial", 10, 15}, {u"Times New Roman", 8, 12}, {u"Times New Roman", 10, 15}, {u"Arial", 8, 12}};
  for (const auto& k : cas) {
    c.Font.Name = k.nom;
    // At 96 units per inch 10 points are 13.33, rounded to 13, and 8 points are 10.67, rounded to
    // 11. TextHeight is larger than that because a line also holds the room above and below the
    // letters.
    c.Font.SetSize(k.points);
    EXPECT_EQ(c.TextHeight(u"Tj"), k.hauteur) << rtl::ToUtf8(k.nom) << " " << k.points;
  }
  c.Font.SetSize(8);
  // The negative sign marks a height of the characters without the extra room of the line. Going
  // back, 11 x 72 / 96 = 8.25 gives the 8 points again.
  EXPECT_EQ(c.Font.Height, -11);
  EXPECT_EQ(c.Font.Size(), 8);
}

TEST(CanvasTexte, LargeurEstLaSommeDesAvancesArrondies) {
  TBitmap bmp(10, 10);
  TCanvas c(bmp);
  c.Font.Name = u"Courier New";
  c.Font.SetSize(10);  // 13 units: every Liberation Mono glyph advances 0.6 em
  int un = c.TextWidth(u"M");
  // 0.6 x 13 is 7.8, rounded to 8 for each glyph. Five glyphs make 40, where rounding the sum once
  // would give 39.
  EXPECT_EQ(un, 8);
  EXPECT_EQ(c.TextWidth(u"MMMMM"), 5 * un);
  EXPECT_EQ(c.TextWidth(u""), 0);
  c.Font.Style = fsBold;
  EXPECT_EQ(c.TextWidth(u"MMMMM"), 5 * un);
}

TEST(CanvasDessin, RectangleRempliEtTrait) {
  TBitmap bmp(40, 40);
  {
    TCanvas c(bmp);
    c.Brush = TBrush{clRed, TBrushStyle::bsSolid};
    c.Pen = TPen{clBlack, 1, TPenStyle::psSolid};
    c.Rectangle(Rect(10, 10, 30, 30));
  }
  EXPECT_EQ(bmp.Pixel(10, 20), clBlack);  // outline on the first column
  EXPECT_EQ(bmp.Pixel(29, 20), clBlack);  // and on the last one inside
  EXPECT_EQ(bmp.Pixel(20, 20), clRed);
  EXPECT_EQ(bmp.Pixel(30, 20), clWhite);  // right edge excluded
  EXPECT_EQ(bmp.Pixel(5, 5), clWhite);
}

TEST(CanvasDessin, TexteOpaqueRemplitLaCellule) {
  TBitmap bmp(100, 30);
  {
    TCanvas c(bmp);
    c.Font.Name = u"Arial";
    c.Font.SetSize(10);
    c.Brush.Color = RGB(0, 0, 255);
    c.BkMode = TBkMode::bkOpaque;
    // Blanks leave no ink, so any colour found in the cell comes from the opaque background,
    // painted in the brush's colour.
    c.TextOut(0, 0, u"   ");
  }
  EXPECT_EQ(bmp.Pixel(2, 2), RGB(0, 0, 255));
  EXPECT_EQ(bmp.Pixel(2, 20), clWhite);  // below the 15-unit cell
}

TEST(CanvasImages, BmpVingtQuatreBitsLuEtEtire) {
  // 2 x 2, bottom-up rows: blue, green / red, white.
  std::string b = "BM";
  // Appends a number with its lowest byte first, the order a BMP file uses.
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b += char(v >> (8 * i)); };
  auto u16 = [&](uint16_t v) { b += char(v); b += char(v >> 8); };
  // The file is 70 bytes long: 54 of headers, which is also where the pixels start, then 16 of
  // pixels. A row of two pixels takes 6 bytes, padded to 8 because BMP rows end on a multiple of
  // 4.
  u32(70); u32(0); u32(54);
  u32(40); u32(2); u32(2); u16(1); u16(24); u32(0); u32(16); u32(0); u32(0); u32(0); u32(0);
  // A pixel is stored blue, green, red, so FF 00 00 is blue. The length 8 is given because the
  // bytes contain zeros.
  b += std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00", 8);  // bottom row: blue, green + padding
  b += std::string("\x00\x00\xFF\xFF\xFF\xFF\x00\x00", 8);  // top row: red, white + padding
  auto bmp = TBitmap::LoadBmp(b);
  EXPECT_EQ(bmp->BitsPerPixel(), 24);
  EXPECT_EQ(bmp->Pixel(0, 0), clRed);
  EXPECT_EQ(bmp->Pixel(1, 0), clWhite);
  EXPECT_EQ(bmp->Pixel(0, 1), RGB(0, 0, 255));
  EXPECT_EQ(bmp->Pixel(1, 1), RGB(0, 255, 0));

  TBitmap page(20, 20);
  {
    TCanvas c(page);
    // Each source pixel becomes a block of 10 x 10, so (4, 4) shows the top left pixel and (15,
    // 15) the bottom right one.
    c.StretchDraw(Rect(0, 0, 20, 20), *bmp);
  }
  EXPECT_EQ(page.Pixel(4, 4), clRed);
  EXPECT_EQ(page.Pixel(15, 15), RGB(0, 255, 0));

  EXPECT_THROW(TBitmap::LoadBmp("BMxx"), rtl::Exception);
  // 60 bytes keep both headers whole but only 6 of the 16 pixel bytes, so the lack shows up only
  // in the pixels.
  EXPECT_THROW(TBitmap::LoadBmp(b.substr(0, 60)), rtl::Exception);
}

TEST(CanvasImages, MetafileRejoueAEchelle) {
  TMetafile mf(10, 10);
  {
    TCanvas c(mf);
    c.Brush = TBrush{clRed, TBrushStyle::bsSolid};
    c.FillRect(Rect(0, 0, 5, 10));
  }
  TBitmap page(40, 20);
  {
    TCanvas c(page);
    // The 10 x 10 drawing is stretched 4 times across and 2 times down. Its red half, 0 to 5,
    // becomes 0 to 20, so x = 10 is red and x = 30 is untouched.
    c.PlayMetafile(Rect(0, 0, 40, 20), mf);
  }
  EXPECT_EQ(page.Pixel(10, 10), clRed);
  EXPECT_EQ(page.Pixel(30, 10), clWhite);
}

TEST(CanvasImages, JpegDecodeEtGardeSesOctets) {
  std::string j = imagestest::JpegUni(8, 4, 200, 10, 10);
  auto bmp = TBitmap::LoadJpeg(j);
  EXPECT_EQ(bmp->Width(), 8);
  EXPECT_EQ(bmp->Height(), 4);
  TColor c = bmp->Pixel(3, 2);
  // JPEG is lossy, hence the margin of 3. A TColor keeps red in its lowest byte and green in the
  // next.
  EXPECT_NEAR(c & 0xFF, 200, 3);
  EXPECT_NEAR((c >> 8) & 0xFF, 10, 3);
  EXPECT_THROW(TBitmap::LoadJpeg(j.substr(0, 20)), rtl::Exception);
  EXPECT_THROW(TBitmap::LoadJpeg("pas une image"), rtl::Exception);
}

TEST(CanvasDessin, HachuresEtDecoupage) {
  TBitmap bmp(32, 32);
  {
    TCanvas c(bmp);
    c.Brush = TBrush{clBlack, TBrushStyle::bsCross};
    c.FillRect(Rect(0, 0, 16, 16));
    c.SetClipRect(Rect(16, 0, 24, 32));
    c.Brush = TBrush{clRed, TBrushStyle::bsSolid};
    c.FillRect(Rect(16, 0, 32, 32));
    // The clip must go before the last fill, whose rectangle lies outside it. Otherwise the pixel
    // would stay white because of the clip and prove nothing about the clear brush.
    c.ResetClip();
    c.Brush.Style = TBrushStyle::bsClear;
    c.FillRect(Rect(0, 16, 16, 32));
  }
  EXPECT_EQ(bmp.Pixel(3, 0), clBlack);   // the cross's vertical line
  EXPECT_EQ(bmp.Pixel(0, 3), clBlack);   // and horizontal one
  EXPECT_EQ(bmp.Pixel(1, 1), clWhite);   // between them
  EXPECT_EQ(bmp.Pixel(20, 10), clRed);
  EXPECT_EQ(bmp.Pixel(28, 10), clWhite);  // clipped away
  EXPECT_EQ(bmp.Pixel(5, 20), clWhite);   // a clear brush paints nothing
}

TEST(CanvasPolices, HauteurSelonLaResolutionDuPeripherique) {
  TBitmap bmp(10, 10);
  TCanvas c(bmp);
  TFont f;
  f.Name = u"Arial";
  f.SetSize(10);  // 13 units at 96 per inch
  c.SetFontFor(f);
  EXPECT_EQ(c.Font.Height, -13);
  c.PixelsPerInch = 600;
  // Changing PixelsPerInch doesn't alter the font already set, so SetFontFor is called again. The
  // new height starts from the rounded 13 units: 13 x 600 / 96 = 81.25 gives 81, whereas 10 points
  // taken directly at 600 per inch would give 83.
  c.SetFontFor(f);
  EXPECT_EQ(c.Font.Height, -81);
  EXPECT_EQ(c.TextHeight(u"Tj"), 90);  // the 10-point line at 600 per inch: 73 + 17
}
