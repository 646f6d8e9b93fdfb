// Short forms of library calls used by the layout engine and the reports, and
// the library's start-up settings.
#pragma once

#include <cstdint>

#include "base/U_ZYMFormater.h"

// The layout engine's value-field formats: the same values, in the same
// order, as TZYMTypeChamp (layout files store the ordinal).
enum TTypeChamp : uint8_t {
  tcAlphaNum = atcAlphaNum,
  tcNumerique = atcNumerique,
  tcMonnetaire = atcMonnetaire,
  tcPourcentage = atcPourcentage,
  tcMonnetaireSansZeroEtCts = atcMonnetaireSansZeroEtCts,
  tcMonnetaireSansZero = atcMonnetaireSansZero,
  tc4Decimales = atc4Decimales,
  tcMonnetaireSansCts = atcMonnetaireSansCts,
  tcMonnetaireCpt = atcMonnetaireCpt,
  tcMonnetaireSansZeroEtCtsCpt = atcMonnetaireSansZeroEtCtsCpt,
  tcMonnetaireSansZeroCpt = atcMonnetaireSansZeroCpt,
  tcMonnetaireSansCtsCpt = atcMonnetaireSansCtsCpt,
  tcPersonnalise = atcPersonnalise,
  tcDate1 = atcDate1,
  tcDate2 = atcDate2,
  tc4DecimalesSansZeros = atc4DecimalesSansZeros,
  tc3DecimalesSansZeros = atc3DecimalesSansZeros,
  tc5Decimales = atc5Decimales,
};

inline TZYMTypeChamp VersTZYMTypeChamp(TTypeChamp t) { return static_cast<TZYMTypeChamp>(t); }
inline TTypeChamp VersTTypeChamp(TZYMTypeChamp t) { return static_cast<TTypeChamp>(t); }
