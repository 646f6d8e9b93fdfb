// Pictures made in tests with the same libraries the canvas reads them with.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace imagestest {

// A solid-colour JPEG made with libjpeg itself.
inline std::string JpegUni(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
  jpeg_compress_struct ci;
  jpeg_error_mgr err;
  ci.err = jpeg_std_error(&err);
  jpeg_create_compress(&ci);
  unsigned char* out = nullptr;
  unsigned long taille = 0;
  jpeg_mem_dest(&ci, &out, &taille);
  ci.image_width = w;
  ci.image_height = h;
  ci.input_components = 3;
  ci.in_color_space = JCS_RGB;
  jpeg_set_defaults(&ci);
  jpeg_set_quality(&ci, 100, TRUE);
  jpeg_start_compress(&ci, TRUE);
  std::vector<unsigned char> ligne(w * 3);
  for (int x = 0; x < w; ++x) {
    ligne[x * 3] = r;
    ligne[x * 3 + 1] = g;
    ligne[x * 3 + 2] = b;
  }
  while (ci.next_scanline < ci.image_height) {
    JSAMPROW p = ligne.data();
    jpeg_write_scanlines(&ci, &p, 1);
  }
  jpeg_finish_compress(&ci);
  std::string s(reinterpret_cast<char*>(out), taille);
  jpeg_destroy_compress(&ci);
  std::free(out);
  return s;
}

}  // namespace imagestest
