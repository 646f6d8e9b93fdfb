// Picture decoders: JPEG through libjpeg (the original bytes are kept so that
// a PDF embeds them unchanged), PNG through cairo, Windows bitmaps by hand.
#include <cairo.h>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <jpeglib.h>

#include "platform/canvas/Canvas.h"
#include "platform/rtl/Exception.h"

namespace canvas {

namespace {

// pub must stay the first member: libjpeg only knows its address, and SortieJpeg casts that
// address back to the whole structure.
struct ErreurJpeg {
  jpeg_error_mgr pub;
  jmp_buf saut;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg does not expect its fatal error handler to return, so this one stores the message and
// jumps back to DecoderJpeg.
void SortieJpeg(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<ErreurJpeg*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  longjmp(e->saut, 1);
}

// Plain C frame: nothing with a destructor lives between setjmp and longjmp.
bool DecoderJpeg(const std::string& bytes, int& w, int& h, std::vector<unsigned char>& rgb, char* err) {
  jpeg_decompress_struct cinfo;
  ErreurJpeg jerr;
  cinfo.err = jpeg_std_error(&jerr.pub);
  jerr.pub.error_exit = SortieJpeg;
  jerr.message[0] = 0;
  // setjmp returns 0 on the direct call and 1 after the jump from SortieJpeg. Any fatal error in
  // the calls below thus ends here, where the decoder is released and the message copied out.
  if (setjmp(jerr.saut)) {
    std::snprintf(err, JMSG_LENGTH_MAX, "%s", jerr.message);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  // Must be set between reading the header and starting: it makes greyscale files also yield three
  // bytes per pixel, the size rgb is given below.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  w = static_cast<int>(cinfo.output_width);
  h = static_cast<int>(cinfo.output_height);
  rgb.resize(static_cast<size_t>(w) * h * 3);
  // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the next
  // row.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rgb.data() + static_cast<size_t>(cinfo.output_scanline) * w * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// Stores an opaque 32-bit pixel straight into the surface memory. Callers flush the surface before
// the first write and mark it dirty after the last, so that cairo sees the change. Coordinates are
// not checked.
void Ecrire(cairo_surface_t* s, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  uint32_t p = 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
  std::memcpy(data + y * stride + x * 4, &p, 4);
}

// Little-endian reads without bounds checks; callers verify the length first. The uint8_t casts
// stop bytes above 127 from extending their sign into the result.
uint32_t Lu16(const std::string& b, size_t o) { return uint8_t(b[o]) | (uint8_t(b[o + 1]) << 8); }
uint32_t Lu32(const std::string& b, size_t o) { return Lu16(b, o) | (Lu16(b, o + 2) << 16); }

[[noreturn]] void Invalide(const char* quoi) { throw rtl::Exception(rtl::FromUtf8(std::string("Image incorrecte : ") + quoi)); }

}  // namespace

std::unique_ptr<TBitmap> TBitmap::LoadJpeg(const std::string& bytes) {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  char err[JMSG_LENGTH_MAX] = {0};
  if (!DecoderJpeg(bytes, w, h, rgb, err)) Invalide(err);
  auto bmp = std::make_unique<TBitmap>(w, h);
  cairo_surface_flush(bmp->surface_);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      Ecrire(bmp->surface_, x, y, p[0], p[1], p[2]);
    }
  cairo_surface_mark_dirty(bmp->surface_);
  bmp->jpeg_ = std::make_shared<std::string>(bytes);
  // Cairo gets a pointer to the bytes, not a copy. This extra shared reference keeps them alive
  // until cairo drops the data and calls the lambda, even if the TBitmap goes first.
  auto* keep = new std::shared_ptr<std::string>(bmp->jpeg_);
  cairo_surface_set_mime_data(bmp->surface_, CAIRO_MIME_TYPE_JPEG, reinterpret_cast<const unsigned char*>(bmp->jpeg_->data()),
                              bmp->jpeg_->size(), [](void* p) { delete static_cast<std::shared_ptr<std::string>*>(p); }, keep);
  bmp->bpp_ = 24;
  return bmp;
}

std::unique_ptr<TBitmap> TBitmap::LoadPng(const std::string& bytes) {
  struct Lecteur {
    const std::string* b;
    size_t pos;
  } lec{&bytes, 0};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(
      [](void* c, unsigned char* data, unsigned int len) -> cairo_status_t {
        auto* l = static_cast<Lecteur*>(c);
        // A truncated file becomes a cairo read error instead of a copy past the end of the
        // string.
        if (l->pos + len > l->b->size()) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, l->b->data() + l->pos, len);
        l->pos += len;
        return CAIRO_STATUS_SUCCESS;
      },
      &lec);
  // Cairo returns an error surface rather than null. It is destroyed before Invalide, which
  // throws.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    Invalide("PNG");
  }
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  auto bmp = std::make_unique<TBitmap>(w, h);
  // Transparent pixels show white, as on a bitmap.
  cairo_t* cr = cairo_create(bmp->surface_);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  // Byte 25 of a PNG is the colour type in its first chunk; 3 means a palette. Palette pictures
  // report 8 bits even when they store fewer, all others 24.
  bmp->bpp_ = (bytes.size() > 25 && bytes[25] == 3) ? 8 : 24;
  return bmp;
}

std::unique_ptr<TBitmap> TBitmap::LoadBmp(const std::string& b) {
  // 54 bytes are the 14-byte file header plus the smallest accepted 40-byte information header, so
  // the fixed offsets read below exist.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') Invalide("BMP");
  uint32_t offBits = Lu32(b, 10);
  uint32_t hdr = Lu32(b, 14);
  if (hdr < 40 || 14 + hdr > b.size()) Invalide("BMP");
  int32_t w = static_cast<int32_t>(Lu32(b, 18));
  int32_t hs = static_cast<int32_t>(Lu32(b, 22));
  uint32_t bpp = Lu16(b, 28);
  uint32_t comp = Lu32(b, 30);
  uint32_t clrUsed = Lu32(b, 46);
  bool basHaut = hs > 0;
  // A negative height marks rows stored top-down. Widening before the negation keeps the smallest
  // int32_t from overflowing.
  int64_t h = hs < 0 ? -int64_t(hs) : hs;
  if (w <= 0 || h <= 0 || w > 30000 || h > 30000) Invalide("BMP");
  if (comp != 0 && comp != 3) Invalide("BMP compressé");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) Invalide("BMP");
  std::vector<uint32_t> pal;
  if (bpp <= 8) {
    // A zero colour count means the full palette: 16 entries for 4 bits per pixel.
    uint32_t n = clrUsed ? clrUsed : (1u << bpp);
    if (n > 256) Invalide("BMP");
    size_t po = 14 + hdr;
    if (po + n * 4 > b.size()) Invalide("BMP");
    for (uint32_t i = 0; i < n; ++i) pal.push_back(Lu32(b, po + i * 4));
  }
  // Rows are padded to 32 bits: 10 pixels at 1 bit give (10 + 31) / 32 * 4 = 4 bytes.
  size_t stride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
  // Checks the whole pixel area at once, so the loops below read without further tests.
  if (offBits > b.size() || offBits + stride * h > b.size()) Invalide("BMP tronqué");
  auto bmp = std::make_unique<TBitmap>(w, static_cast<int>(h));
  cairo_surface_flush(bmp->surface_);
  for (int64_t row = 0; row < h; ++row) {
    size_t base = offBits + stride * row;
    int y = static_cast<int>(basHaut ? h - 1 - row : row);
    for (int x = 0; x < w; ++x) {
      uint8_t r, g, bl;
      if (bpp <= 8) {
        uint32_t bit = x * bpp;
        uint8_t byte = uint8_t(b[base + bit / 8]);
        // The leftmost pixel sits in the high bits. At 4 bits, x = 3 gives bit 12: byte 1, shift 8
        // - 4 - 4 = 0, hence the low half.
        uint32_t idx = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        // An index past a shortened palette gives black.
        uint32_t c = idx < pal.size() ? pal[idx] : 0;
        bl = c & 0xFF; g = (c >> 8) & 0xFF; r = (c >> 16) & 0xFF;
      } else if (bpp == 16) {
        uint32_t v = Lu16(b, base + x * 2);
        // Five bits per channel, scaled so that 31 becomes 255; 16 becomes 131.
        r = uint8_t(((v >> 10) & 31) * 255 / 31); g = uint8_t(((v >> 5) & 31) * 255 / 31); bl = uint8_t((v & 31) * 255 / 31);
      } else {
        // Serves 24 and 32 bits alike; the fourth byte of a 32-bit pixel is ignored.
        size_t o = base + x * (bpp / 8);
        bl = uint8_t(b[o]); g = uint8_t(b[o + 1]); r = uint8_t(b[o + 2]);
      }
      Ecrire(bmp->surface_, x, y, r, g, bl);
    }
  }
  cairo_surface_mark_dirty(bmp->surface_);
  bmp->bpp_ = static_cast<int>(bpp);
  return bmp;
}

std::unique_ptr<TBitmap> TBitmap::LoadFromFile(const String& path) {
  std::ifstream in(rtl::ToUtf8(path), std::ios::binary);
  if (!in) throw rtl::EFOpenError(u"Impossible d'ouvrir le fichier \"" + path + u"\"");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string bytes = ss.str();
  String ext;
  auto dot = path.find_last_of(u'.');
  auto slash = path.find_last_of(u"/\\");
  // The dot must follow the last separator: "dossier.v2/image" has no extension. Unknown or absent
  // extensions go to LoadBmp, which rejects data not starting with "BM".
  if (dot != String::npos && (slash == String::npos || dot > slash)) ext = rtl::LowerCase(path.substr(dot));
  if (ext == u".jpg" || ext == u".jpeg") return LoadJpeg(bytes);
  if (ext == u".png") return LoadPng(bytes);
  return LoadBmp(bytes);
}

}  // namespace canvas
