// A fresh private folder per test, removed with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/rtl/String.h"

class DossierTemp {
 public:
  DossierTemp() {
    std::string modele = (std::filesystem::temp_directory_path() / "zymtestXXXXXX").string();
    // mkdtemp writes the unique name over the six X, so it needs a mutable buffer; on failure
    // chemin_ stays empty.
    char* p = mkdtemp(modele.data());
    chemin_ = p ? p : "";
  }
  ~DossierTemp() {
    std::error_code ec;
    // Owner rights come back first, since a test may have made the folder read-only and its
    // entries could not be deleted. The error_code forms keep the destructor from throwing.
    std::filesystem::permissions(chemin_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(chemin_, ec);
  }
  // A copy would delete the folder while the other object still uses it.
  DossierTemp(const DossierTemp&) = delete;
  DossierTemp& operator=(const DossierTemp&) = delete;

  const std::string& Chemin() const { return chemin_; }
  String CheminS() const { return rtl::FromUtf8(chemin_); }
  std::string Fichier(const std::string& nom) const { return chemin_ + "/" + nom; }

  // A file that cannot be opened reads as an empty string.
  static std::string Lire(const std::string& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  static void Ecrire(const std::string& chemin, const std::string& octets) {
    std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
    f << octets;
  }

 private:
  std::string chemin_;
};
