// A private temporary folder and registry per test, and the macro playback
// reset around it, with waits that return at once.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "base/U_Test.h"
#include "base/U_ZYMParametre.h"
#include "platform/registry/Registre.h"
#include "platform/rtl/String.h"
#include "platform/vcl/Forms.h"
#include "ui/U_FicheMacro.h"

// Base fixture that gives each test fresh state and undoes its changes to process-wide settings
// afterwards. The hooks installed in SetUp capture this, so TearDown has to remove them before the
// fixture is destroyed.
class EnvironnementUi : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the XXXXXX part in place, so the pattern must sit in a writable string.
    std::string modele = (std::filesystem::temp_directory_path() / "zymui-XXXXXX").string();
    ASSERT_NE(mkdtemp(modele.data()), nullptr);
    dossier_ = modele;
    std::filesystem::permissions(dossier_, std::filesystem::perms::owner_all);
    // The old value is kept before it is overwritten. When TMPDIR was not set, ancienTmp_ stays
    // empty and TearDown unsets the variable instead of restoring it.
    if (const char* t = getenv("TMPDIR")) ancienTmp_ = t;
    setenv("TMPDIR", dossier_.c_str(), 1);
    std::filesystem::create_directory(dossier_ + "/reg");
    registry::DefinirRepertoire(dossier_ + "/reg");
    ZYMParametre::ToutSupprimer();
    U_Test_Initialiser();
    U_FicheMacro_Initialiser();
    // A wait is recorded before SurAttente runs, so a callback already finds its own delay at the
    // end of attentes_.
    DefinirAttenteMacro([this](int ms) {
      attentes_.push_back(ms);
      if (SurAttente) SurAttente(ms);
    });
    TQRTexte::DefinirSortie([this](const TQRTexte& t) { impressions_.push_back(t.Donnees); });
  }
  void TearDown() override {
    TQRTexte::DefinirSortie(nullptr);
    DefinirAttenteMacro(nullptr);
    DefinirTerminaisonProcessus(nullptr);
    U_FicheMacro_Finaliser();
    U_Test_Finaliser();
    DelaiMacro = 100;
    NomsActifs = false;
    vcl::Application().SurAttenteUtilisateur = nullptr;
    vcl::Application().SurTraitementMessages = nullptr;
    registry::DefinirRepertoire("");
    if (ancienTmp_) setenv("TMPDIR", ancienTmp_->c_str(), 1);
    else unsetenv("TMPDIR");
    std::error_code ec;
    // The error_code overload keeps a failed deletion from throwing out of TearDown.
    std::filesystem::remove_all(dossier_, ec);
  }

  String Chemin(const std::string& nom) const { return rtl::FromUtf8(dossier_ + "/" + nom); }
  void Ecrire(const std::string& nom, const std::string& octets) const {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before Charger has it read.
    std::ofstream(dossier_ + "/" + nom, std::ios::binary) << octets;
  }
  // Loads a script given as UTF-8 lines.
  void Charger(const std::string& texte) {
    Ecrire("script.txt", texte);
    ChargerMacro(Chemin("script.txt"));
  }
  static void EcrireControle(const std::string& contenu) {
    std::ofstream(rtl::ToUtf8(FichierControleMacro()), std::ios::binary) << contenu;
  }
  static bool ControlePresent() { return std::filesystem::exists(rtl::ToUtf8(FichierControleMacro())); }

  std::string dossier_;
  std::optional<std::string> ancienTmp_;
  std::vector<int> attentes_;
  std::function<void(int)> SurAttente;
  std::vector<std::vector<String>> impressions_;
};
