// Display texts of values by field kind, and the library's rounding rules.
#pragma once

#include <cstdint>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/String.h"

// The order is part of the layout file format: a value field stores its
// format as this ordinal.
enum TZYMTypeChamp : uint8_t {
  atcAlphaNum,
  atcNumerique,
  atcMonnetaire,
  atcPourcentage,
  atcMonnetaireSansZeroEtCts,
  atcMonnetaireSansZero,
  atc4Decimales,
  atcMonnetaireSansCts,
  atcMonnetaireCpt,
  atcMonnetaireSansZeroEtCtsCpt,
  atcMonnetaireSansZeroCpt,
  atcMonnetaireSansCtsCpt,
  atcPersonnalise,
  atcDate1,
  atcDate2,
  atc4DecimalesSansZeros,
  atc3DecimalesSansZeros,
  atc5Decimales,
};
constexpr int NbTZYMTypeChamp = 18;

class ZYMFormater {
 public:
  ZYMFormater() = delete;

  // Unit settings, fixed at load; tests may change them.
  static inline bool SansCentimes = false;
  static inline int NbDecimales = 2;
  static inline bool NegatifsEntreParentheses = true;
  static inline bool ZeroEnChiffre = false;
  static inline bool SeparateurMilliers = true;

  // Any failure becomes EConvertError "Paramètre incorrect dans le formatage de chaine !".
  static String Chaine(const String& Chn, TZYMTypeChamp Fmt);
  static String Nombre(double Nb, TZYMTypeChamp Fmt);
  static String Date(TDateTime Date, TZYMTypeChamp Format);
  static String Date(TDateTime Date);
  static String DatePourFichier(TDateTime DateJour);
  // Chn is "value;mask".
  static String ChainePersonnalisee(const String& Chn);
  static String Zero(TZYMTypeChamp Fmt);
  static bool EstFormatDatePerso(const String& FmtPerso);
  static bool EstFormatDate(TZYMTypeChamp Fmt, const String& FmtPerso);
  static TZYMTypeChamp EstFormatMonnetaireSansCts(TZYMTypeChamp Fmt);

  static int64_t Arrondi(double C);
  static int64_t ArrondiDefaut(double X);
  static int64_t ArrondiSuperieur(double X);
  static double ArrondiDecimal(double C, int Decimales);
  static Currency ArrondiMonnetaire(double C);
  static void ConvertirDureeEnAnneeMois(double Duree, int& Annee, int& Mois);
};
