// Reading PDF files back in tests through poppler-utils and qpdf.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace pdftest {

inline std::string Executer(const std::string& cmd, int* rc = nullptr) {
  std::string out;
  FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = ::pclose(p);
  if (rc) *rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

inline std::string Texte(const std::string& pdf, const std::string& options = "-layout") {
  return Executer("pdftotext " + options + " '" + pdf + "' -");
}

inline bool StructureCorrecte(const std::string& pdf) {
  int rc = -1;
  Executer("qpdf --check '" + pdf + "'", &rc);
  return rc == 0;
}

// The RGB colour (0x00BBGGRR) of a pixel of page 1 rendered at 96 dpi, one
// pixel per layout unit; -1 when the page cannot be rendered.
inline int PixelPage(const std::string& pdf, int x, int y) {
  std::string ppm = pdf + ".ppm";
  Executer("pdftoppm -r 96 -f 1 -l 1 -singlefile '" + pdf + "' '" + pdf + "'");
  FILE* f = std::fopen(ppm.c_str(), "rb");
  if (!f) return -1;
  int w = 0, h = 0, max = 0;
  int n = std::fscanf(f, "P6 %d %d %d", &w, &h, &max);
  std::fgetc(f);
  int res = -1;
  if (n == 3 && x >= 0 && y >= 0 && x < w && y < h && std::fseek(f, (static_cast<long>(y) * w + x) * 3, SEEK_CUR) == 0) {
    unsigned char p[3];
    if (std::fread(p, 1, 3, f) == 3) res = p[0] | (p[1] << 8) | (p[2] << 16);
  }
  std::fclose(f);
  std::remove(ppm.c_str());
  return res;
}

// A fresh folder under the build tree, removed with the object.
struct DossierTemp {
  std::filesystem::path Chemin;
  explicit DossierTemp(const std::string& nom) {
    Chemin = std::filesystem::path(ZYM_BINARY_DIR) / "test-tmp" / nom;
    std::filesystem::remove_all(Chemin);
    std::filesystem::create_directories(Chemin);
  }
  // ZYM_GARDER_SORTIES=1 keeps the files to look at them.
  ~DossierTemp() {
    if (!std::getenv("ZYM_GARDER_SORTIES")) std::filesystem::remove_all(Chemin);
  }
  std::string operator/(const std::string& f) const { return (Chemin / f).string(); }
};

}  // namespace pdftest
