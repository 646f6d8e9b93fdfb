// A recorded page saved as an enhanced metafile: the page rendered at the
// screen's resolution and stored as one stretched device-independent bitmap,
// which every metafile reader shows as drawn.
#include <cstdio>
#include <string>

#include "platform/canvas/Canvas.h"
#include "platform/rtl/Exception.h"

namespace canvas {

namespace {
// Appends the low byte first, as metafile records require: 88 goes out as 58 00 00 00 in
// hexadecimal. Negative int32_t arguments convert to uint32_t and keep their two's complement
// bits.
void U32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
}
void U16(std::string& b, uint16_t v) {
  b.push_back(static_cast<char>(v));
  b.push_back(static_cast<char>(v >> 8));
}
void Rectl(std::string& b, int32_t l, int32_t t, int32_t r, int32_t bo) {
  U32(b, l); U32(b, t); U32(b, r); U32(b, bo);
}
}  // namespace

void SaveMetafileAsEmf(const TMetafile& mf, const std::string& path) {
  int w = mf.Width(), h = mf.Height();
  TBitmap bmp(w, h);
  {
    // The inner block ends the canvas before bmp.Pixel reads the drawing back below.
    TCanvas c(bmp);
    c.PlayMetafile(Rect(0, 0, w, h), mf);
  }
  // Bitmap rows are padded to a multiple of 4 bytes: for w = 5, 15 bytes of pixels become a stride
  // of 16.
  uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
  uint32_t cbBits = stride * h;
  // These sizes must equal the bytes appended below, because the total goes into the header before
  // the rest exists. kStretch is 80 bytes of record fields plus a 40-byte bitmap header.
  const uint32_t kHeader = 88, kStretch = 80 + 40, kEof = 20;
  uint32_t total = kHeader + kStretch + cbBits + kEof;
  int32_t frameW = w * 2540 / PixelsPerInch, frameH = h * 2540 / PixelsPerInch;  // 0.01 mm

  std::string b;
  b.reserve(total);
  // EMR_HEADER
  U32(b, 1); U32(b, kHeader);
  // Bounds include their last pixel, hence w - 1 and h - 1.
  Rectl(b, 0, 0, w - 1, h - 1);
  Rectl(b, 0, 0, frameW - 1, frameH - 1);
  // The final 3 is the record count: header, bitmap, end. Adding a record means changing it along
  // with total.
  U32(b, 0x464D4520); U32(b, 0x10000); U32(b, total); U32(b, 3);
  U16(b, 1); U16(b, 0);
  U32(b, 0); U32(b, 0); U32(b, 0);
  U32(b, 1024); U32(b, 768);   // reference device, pixels
  U32(b, 271); U32(b, 203);    // and millimetres: 96 pixels per inch
  // EMR_STRETCHDIBITS
  U32(b, 81); U32(b, kStretch + cbBits);
  Rectl(b, 0, 0, w - 1, h - 1);
  U32(b, 0); U32(b, 0); U32(b, 0); U32(b, 0); U32(b, w); U32(b, h);
  // Offsets from the start of the record: bitmap header at 80, pixels at 80 + 40 = 120.
  U32(b, 80); U32(b, 40); U32(b, 120); U32(b, cbBits);
  U32(b, 0); U32(b, 0x00CC0020);  // DIB_RGB_COLORS, SRCCOPY
  U32(b, w); U32(b, h);
  U32(b, 40); U32(b, w); U32(b, h); U16(b, 1); U16(b, 24);
  U32(b, 0); U32(b, cbBits); U32(b, 3780); U32(b, 3780); U32(b, 0); U32(b, 0);
  // A positive height in the bitmap header means bottom-up rows, so the last line is written
  // first.
  for (int y = h - 1; y >= 0; --y) {
    size_t debut = b.size();
    for (int x = 0; x < w; ++x) {
      TColor c = bmp.Pixel(x, y);
      // TColor keeps red in its low byte while the bitmap wants blue first, hence the reversed
      // order.
      b.push_back(static_cast<char>((c >> 16) & 0xFF));
      b.push_back(static_cast<char>((c >> 8) & 0xFF));
      b.push_back(static_cast<char>(c & 0xFF));
    }
    while (b.size() - debut < stride) b.push_back(0);
  }
  // EMR_EOF
  U32(b, 14); U32(b, kEof); U32(b, 0); U32(b, 16); U32(b, kEof);

  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) rtl::RaiseLastOSError();
  bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  // fclose flushes buffered data and can fail by itself. It stands before "&& ok" so that the file
  // is closed even after a short write.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) rtl::RaiseLastOSError();
}

}  // namespace canvas
