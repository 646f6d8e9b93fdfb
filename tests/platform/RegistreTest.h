// Points both hives at a scratch folder for the test's duration.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/registry/Registre.h"

// Gives each test an empty registry folder of its own. Hive and PoserHive work on the files
// directly, so a test can check the bytes written or prepare them before reading through the
// registry.
class RegistreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string modele = (std::filesystem::temp_directory_path() / "zymreg-XXXXXX").string();
    ASSERT_NE(mkdtemp(modele.data()), nullptr);
    dossier_ = modele;
    registry::DefinirRepertoire(dossier_);
  }
  void TearDown() override {
    // The registry is turned away from the folder before the folder is deleted.
    registry::DefinirRepertoire("");
    // With an error code remove_all reports a failure without throwing, so a cleanup problem
    // doesn't fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dossier_, ec);
  }
  // A hive not yet written gives an empty string.
  std::string Hive(const char* nom = "HKCU.reg") const {
    std::ifstream f(dossier_ + "/" + nom, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // Replaces the whole file, which is closed before the function returns.
  void PoserHive(const std::string& octets, const char* nom = "HKCU.reg") const {
    std::ofstream(dossier_ + "/" + nom, std::ios::binary) << octets;
  }
  std::string dossier_;
};
