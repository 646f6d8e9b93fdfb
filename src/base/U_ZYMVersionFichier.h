// The version resource of a file and its text forms.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"

struct TZYMEnregVersionFichier {
  uint16_t Majeure = 0;
  uint16_t Mineure = 0;
  uint16_t SousVersion = 0;
  uint16_t NumConstr = 0;
};

enum TZYMFormatVersionFichier {
  zymfvfMajMin,               // "%d.%d"
  zymfvfMajMinSsVer,          // "%d.%.2d.%.2d"
  zymfvfMajMinSsVerConstr,    // "%d.%.2d.%.2d.%d"
  zymfvfMajMinEtConstr,       // "%d.%.2d Construction %d"
  zymfvfMajMinSsVerEtConstr,  // "%d.%.2d.%.2d Construction %d"
};

class ZYMVersionFichier {
 public:
  ZYMVersionFichier() = delete;

  static TZYMEnregVersionFichier ObtenirNouvEnreg();
  // EnregVer zeroed, then filled; false when the file has no version resource.
  static bool ObtenirDepuisFichier(rtl::StringView Fichier, TZYMEnregVersionFichier& EnregVer);
  // The same for the host executable.
  static bool Obtenir(TZYMEnregVersionFichier& EnregVer);
  // Another format value raises EZYMException.
  static String FormaterEnreg(const TZYMEnregVersionFichier& Version, TZYMFormatVersionFichier FormatVer);
  // "<Pas de version>" for a file without a version resource.
  static String ObtenirChaineDepuisFichier(rtl::StringView Fichier, TZYMFormatVersionFichier FormatVer);
  static String ObtenirChaine(TZYMFormatVersionFichier FormatVer);
  static bool EstVersionAlpha();
};
