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
