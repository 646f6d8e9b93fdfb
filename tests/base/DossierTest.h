// A scratch folder per test, removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/rtl/String.h"

class DossierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string modele = (std::filesystem::temp_directory_path() / "zymtest-XXXXXX").string();
    // A fatal failure here leaves SetUp at once, so dossier_ receives a name only when the folder
    // exists.
    ASSERT_NE(mkdtemp(modele.data()), nullptr);
    dossier_ = modele;
  }
  void TearDown() override {
    std::error_code ec;
    // With an error_code a failed removal is ignored instead of throwing out of TearDown.
    std::filesystem::remove_all(dossier_, ec);
  }
  // Path of a name in the folder, as system text.
  String Chemin(const std::string& nom = "") const {
    return rtl::FromUtf8(nom.empty() ? dossier_ : dossier_ + "/" + nom);
  }
  std::string Natif(const std::string& nom) const { return dossier_ + "/" + nom; }
  void Ecrire(const std::string& nom, const std::string& octets) const {
    // The temporary stream closes at the end of the statement, so the bytes are in the file when
    // the method returns.
    std::ofstream(Natif(nom), std::ios::binary) << octets;
  }
  std::string Lire(const std::string& nom) const {
    // A missing file reads as empty; Present tells the two cases apart.
    std::ifstream f(Natif(nom), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  bool Present(const std::string& nom) const { return std::filesystem::exists(Natif(nom)); }

  std::string dossier_;
};
