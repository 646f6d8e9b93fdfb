/*
 * Turns numbers, dates and masked values into display text according to a TZYMTypeChamp, and holds
 * the rounding rules used on the way. Nombre converts to text and joins Chaine, which sends custom
 * masks to ChainePersonnalisee and dates to Date, and otherwise rounds, handles zero, pads, groups
 * and adds parentheses in that order. Results depend on shared settings: SansCentimes,
 * NbDecimales, ZeroEnChiffre, the thousands and parentheses options, and the default format
 * settings.
 */
#include "base/U_ZYMFormater.h"

#include <cmath>

#include "base/U_ZYMType.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace {

const char16_t* const kMsgFormatage = u"Paramètre incorrect dans le formatage de chaine !";

// Round and its kin raise, as the FPU's invalid operation would, rather than
// wrap on values that no 64-bit integer holds.
double VerifierEntier64(double v) {
  // The negated comparison also catches NaN. The limit lies below 2^63, about 9.22e18, which
  // leaves room for the increments made after rounding.
  if (!(std::fabs(v) < 9.2e18)) throw rtl::ERangeError(u"Valeur hors limites pour un entier 64 bits");
  return v;
}

bool EstChiffre(char16_t c) { return c >= u'0' && c <= u'9'; }

String ZerosApresSeparateur(int n) {
  return String(u"0") + rtl::DefaultFormatSettings().DecimalSeparator + rtl::StringOfChar(u'0', n);
}

bool EstFormatEntier(TZYMTypeChamp f) {
  return f == atcMonnetaireSansZeroEtCts || f == atcMonnetaireSansCts || f == atcMonnetaireSansZeroEtCtsCpt ||
         f == atcMonnetaireSansCtsCpt;
}

// This holds as long as the accounting formats stay contiguous in the enumeration, between these
// two bounds.
bool EstFormatComptable(TZYMTypeChamp f) { return f >= atcMonnetaireCpt && f <= atcMonnetaireSansCtsCpt; }

void LireNombre(const String& s, double& v) {
  if (!rtl::TryStrToFloat(s, v)) throw rtl::EConvertError(kMsgFormatage);
}

// Blank before every third digit of the integer part, never after a sign.
String GrouperMilliers(const String& t) {
  size_t fin = t.find(rtl::DefaultFormatSettings().DecimalSeparator);
  if (fin == String::npos) fin = t.size();
  String r = t;
  int n = 0;
  // The scan goes right to left over t while blanks go into r. An insertion at i shifts nothing to
  // its left, so the indexes still to come fit both strings: "-1234567,89" becomes "-1 234
  // 567,89".
  for (size_t i = fin; i-- > 0;) {
    if (!EstChiffre(t[i])) break;
    ++n;
    if (n % 3 == 0 && i > 0 && EstChiffre(t[i - 1])) r.insert(i, 1, u' ');
  }
  return r;
}

String ChaineSansControle(const String& Chn, TZYMTypeChamp Fmt) {
  // The format is reduced before anything else, so that each later test sees the version without
  // cents.
  if (ZYMFormater::SansCentimes) Fmt = ZYMFormater::EstFormatMonnetaireSansCts(Fmt);
  if (Fmt == atcPersonnalise) return ZYMFormater::ChainePersonnalisee(Chn);
  if (Fmt == atcDate1 || Fmt == atcDate2) {
    double d;
    LireNombre(Chn, d);
    return ZYMFormater::Date(d, Fmt);
  }
  // This marker is not a number and has to be caught before LireNombre, which would raise on it.
  if (Chn == u"#DPZ") return String();
  const char16_t sep = rtl::DefaultFormatSettings().DecimalSeparator;
  auto texteZero = [&] { return ZYMFormater::ZeroEnChiffre ? String(u"0") : ZYMFormater::Zero(Fmt); };

  if (Fmt == atcNumerique) {
    double v = 0;
    if (!Chn.empty()) LireNombre(Chn, v);
    if (v == 0) return texteZero();
    String t = rtl::FloatToStrF(v, rtl::TFloatFormat::ffFixed, 18, 15);
    // Trailing zeros are removed only behind a separator; "100" must keep its own.
    // "2,500000000000000" becomes "2,5".
    if (t.find(sep) != String::npos) {
      while (!t.empty() && t.back() == u'0') t.pop_back();
      if (!t.empty() && t.back() == sep) t.pop_back();
    }
    return t;
  }

  int d = ZYMFormater::NbDecimales;
  if (Fmt == atc4Decimales || Fmt == atc4DecimalesSansZeros) d = 4;
  else if (Fmt == atc3DecimalesSansZeros) d = 3;
  else if (Fmt == atc5Decimales) d = 5;

  double v = 0;
  String t;
  if (!Chn.empty()) {
    LireNombre(Chn, v);
    // Rounding comes before the zero test, so with two decimals 0.004 becomes 0 and gets the zero
    // text of its format.
    v = ZYMFormater::ArrondiDecimal(v, d);
    t = rtl::FloatToStrF(v, rtl::TFloatFormat::ffFixed, 18, d);
  } else {
    t = u"0";
  }

  // Below 0.5 in size, these two formats would show a bare 0 after whole-unit rounding, so the
  // value is treated as zero.
  if (v == 0 || ((Fmt == atcMonnetaireSansZeroEtCts || Fmt == atcMonnetaireSansZeroEtCtsCpt) && std::fabs(v) < 0.5))
    return texteZero();
  if (Fmt == atcPourcentage && std::fabs(v) > 1000) return u"N/S";

  if (EstFormatEntier(Fmt)) {
    t = rtl::IntToStr(ZYMFormater::Arrondi(v));
  } else if (Fmt != atcAlphaNum && d > 0) {
    size_t p = t.find(sep);
    // Without a separator one is added and p points to it, so no decimals are counted yet: "12"
    // with d = 2 ends as "12,00".
    if (p == String::npos) {
      t.push_back(sep);
      p = t.size() - 1;
    }
    int presentes = static_cast<int>(t.size() - p - 1);
    if (presentes < d) t.append(static_cast<size_t>(d - presentes), u'0');
  }

  // The limit of 15 counts sign, separator and decimals, before any blank is inserted.
  if (ZYMFormater::SeparateurMilliers && t.size() <= 15) t = GrouperMilliers(t);

  // This comes after grouping, which leaves the blanks inside the brackets: "-1 234,50" becomes
  // "(1 234,50)".
  if (EstFormatComptable(Fmt) && v < 0 && ZYMFormater::NegatifsEntreParentheses) {
    String s;
    for (char16_t c : t)
      if (c != u'-') s.push_back(c);
    t = u"(" + s + u")";
  }
  return t;
}

// Private-use stand-ins for the month names while the digit letters are filled.
constexpr char16_t kMarqueMmmm = u'\uE000';
constexpr char16_t kMarqueMmm = u'\uE001';

String RemplacerTout(const String& s, const String& de, const String& par) { return rtl::StringReplaceAll(s, de, par); }

String MasqueDate(const String& valeur, String masque) {
  const rtl::FormatSettings& fs = rtl::DefaultFormatSettings();
  String texteDate = valeur;
  double n;
  // A numeric value is taken as a date serial and rewritten in the short date format, so both
  // kinds of input go through the same parsing below. Zero means no date and gives an empty text.
  if (rtl::TryStrToFloat(valeur, n)) {
    if (n == 0) return String();
    int a, m, j;
    rtl::DecodeDate(n, a, m, j);
    if (a >= 1 && a <= 9999) texteDate = rtl::FormatDateTime(fs.ShortDateFormat, n);
  }
  TDateTime date;
  if (!rtl::TryStrToDate(texteDate, date)) throw rtl::EConvertError(u"Format de date incorrect !");

  // The longer run goes first, otherwise "mmm" would match inside "mmmm".
  masque = RemplacerTout(masque, u"mmmm", String(1, kMarqueMmmm));
  masque = RemplacerTout(masque, u"mmm", String(1, kMarqueMmm));

  // Day, month and year are cut at fixed positions, so the text must be laid out like 05/03/2024.
  String jours = rtl::Copy(texteDate, 1, 2);
  String mois = rtl::Copy(texteDate, 4, 2);
  String annees = rtl::Copy(texteDate, 7, 4);
  int nbA = 0;
  for (char16_t c : masque)
    if (c == u'a') ++nbA;
  if (nbA > 4) nbA = 4;
  if (nbA == 2) annees = rtl::Copy(annees, 3, 2);

  String rempli;
  size_t iJ = 0, iM = 0, iA = 0;
  auto suivant = [](const String& chiffres, size_t& i, size_t cycle) {
    // Each mask letter takes the next digit and wraps round at cycle, so a second "jj" repeats the
    // day. For the year the cycle is nbA, which cannot be 0 here because an "a" has just been met.
    String r = i < chiffres.size() ? String(1, chiffres[i]) : String();
    i = (i + 1) % cycle;
    return r;
  };
  for (char16_t c : masque) {
    if (c == u'j') rempli += suivant(jours, iJ, 2);
    else if (c == u'm') rempli += suivant(mois, iM, 2);
    else if (c == u'a') rempli += suivant(annees, iA, static_cast<size_t>(nbA));
    else rempli.push_back(c);
  }
  // With the digits already in place, only the month names remain for FormatDateTime: "jj mmmm
  // aaaa" reaches it as "05 mmmm 2024".
  rempli = RemplacerTout(rempli, String(1, kMarqueMmmm), u"mmmm");
  rempli = RemplacerTout(rempli, String(1, kMarqueMmm), u"mmm");
  return rtl::FormatDateTime(rempli, date);
}

String MasqueCaracteres(const String& valeur, String masque) {
  // These widths are expanded before filling, so the same signs inside the value stay untouched.
  masque = RemplacerTout(masque, u"\"", u"  ");
  masque = RemplacerTout(masque, u"~", u"   ");
  masque = RemplacerTout(masque, u"_", u"     ");
  size_t i = 0;
  for (char16_t& c : masque) {
    if (c != u'x') continue;
    // Value "12" in mask "xx-xx" gives "12-" and two blanks; characters beyond the last x are
    // dropped.
    c = i < valeur.size() ? valeur[i] : u' ';
    ++i;
  }
  return masque;
}

}  // namespace

String ZYMFormater::Chaine(const String& Chn, TZYMTypeChamp Fmt) {
  try {
    return ChaineSansControle(Chn, Fmt);
  } catch (const std::exception&) {
    // Whatever failed inside, callers see one exception type and one message.
    throw rtl::EConvertError(kMsgFormatage);
  }
}

String ZYMFormater::Nombre(double Nb, TZYMTypeChamp Fmt) {
  return Chaine(rtl::FloatToStrF(Nb, rtl::TFloatFormat::ffFixed, 18, 15), Fmt);
}

String ZYMFormater::Date(TDateTime Date, TZYMTypeChamp Format) {
  if (Date == 0) return String();
  if (Format == atcDate1) return rtl::FormatDateTime(u"dd/mm/yy", Date);
  if (Format == atcDate2) return rtl::FormatDateTime(u"dd/mm/yyyy", Date);
  return u"00/00/00";
}

String ZYMFormater::Date(TDateTime Date) {
  // Written as a negation so that NaN is rejected along with zero and negative dates.
  if (!(Date > 0)) return String();
  int a, m, j;
  rtl::DecodeDate(Date, a, m, j);
  if (a < 1 || a > 9999) return String();
  try {
    return rtl::FormatDateTime(rtl::DefaultFormatSettings().ShortDateFormat, Date);
  } catch (const std::exception&) {
    return String();
  }
}

String ZYMFormater::DatePourFichier(TDateTime DateJour) { return rtl::FormatDateTime(u"yyyymmdd", DateJour); }

String ZYMFormater::ChainePersonnalisee(const String& Chn) {
  String masque = Chn;
  String valeur = ZYMChaine::ExtraireEltSyntaxical(masque, u';');
  if (rtl::Trim(valeur).empty()) return String();
  // The date and fill letters are tested in lower case, so "JJ/MM/AAAA" works too; literal letters
  // of the mask are lowered with them.
  masque = rtl::LowerCase(masque);
  if (!masque.empty() && masque[0] == u'@') return valeur;
  if (EstFormatDatePerso(masque)) return MasqueDate(valeur, masque);
  return MasqueCaracteres(valeur, masque);
}

String ZYMFormater::Zero(TZYMTypeChamp Fmt) {
  // Applied here as well because Zero can be called directly. Under SansCentimes atcMonnetaire
  // then gives "0" instead of zero with decimals.
  if (SansCentimes) Fmt = EstFormatMonnetaireSansCts(Fmt);
  switch (Fmt) {
    case atcMonnetaire:
    case atcMonnetaireCpt:
      return ZerosApresSeparateur(NbDecimales);
    case atc4Decimales:
      return ZerosApresSeparateur(4);
    case atc5Decimales:
      return ZerosApresSeparateur(5);
    case atcPourcentage:
    case atcMonnetaireSansZeroEtCts:
    case atcMonnetaireSansZero:
    case atcMonnetaireSansZeroEtCtsCpt:
    case atcMonnetaireSansZeroCpt:
    case atc4DecimalesSansZeros:
    case atc3DecimalesSansZeros:
      return String();
    default:
      return u"0";
  }
}

bool ZYMFormater::EstFormatDatePerso(const String& FmtPerso) {
  if (!FmtPerso.empty() && FmtPerso[0] == u'@') return false;
  // A single a, m or j is enough to make a mask a date mask. The test is case-sensitive, so
  // EstFormatDate expects a lower-case mask.
  return FmtPerso.find_first_of(u"amj") != String::npos || FmtPerso.find(u"dddd") != String::npos;
}

bool ZYMFormater::EstFormatDate(TZYMTypeChamp Fmt, const String& FmtPerso) {
  return Fmt == atcDate1 || Fmt == atcDate2 || (Fmt == atcPersonnalise && EstFormatDatePerso(FmtPerso));
}

TZYMTypeChamp ZYMFormater::EstFormatMonnetaireSansCts(TZYMTypeChamp Fmt) {
  // The result is a format, not a yes or no. Formats without a counterpart come back unchanged,
  // atc4Decimales among them, and applying the mapping twice changes nothing more.
  switch (Fmt) {
    case atcMonnetaire: return atcMonnetaireSansCts;
    case atcMonnetaireSansZero:
    case atc4DecimalesSansZeros:
    case atc3DecimalesSansZeros: return atcMonnetaireSansZeroEtCts;
    case atcMonnetaireCpt: return atcMonnetaireSansCtsCpt;
    case atcMonnetaireSansZeroCpt: return atcMonnetaireSansZeroEtCtsCpt;
    default: return Fmt;
  }
}

int64_t ZYMFormater::Arrondi(double C) {
  // Working on the absolute value sends halves away from zero: 2.5 gives 3 and -2.5 gives -3.
  double a = std::fabs(VerifierEntier64(C));
  double entier = std::trunc(a);
  int64_t r = static_cast<int64_t>(entier);
  if (ZYMDecimal::EstSuperieurOuEgal(a - entier, 0.5)) ++r;
  return C < 0 ? -r : r;
}

int64_t ZYMFormater::ArrondiDefaut(double X) {
  double a = std::fabs(VerifierEntier64(X));
  double entier = std::trunc(a);
  // The fraction is first brought to four decimals, and an exact half goes down: 2.50004 counts as
  // 2.5 and gives 2, while 2.6 gives 3.
  double fraction = std::round((a - entier) * 10000.0) / 10000.0;
  int64_t r = static_cast<int64_t>(entier);
  if (ZYMDecimal::EstSuperieur(fraction, 0.5)) ++r;
  return X < 0 ? -r : r;
}

// X + 1 truncated: negative values come out one above their ceiling, which the
// formula operator relies on.
int64_t ZYMFormater::ArrondiSuperieur(double X) {
  VerifierEntier64(X);
  // Whole values must leave before the + 1. Otherwise 2.3 gives 3, and -2.3 gives trunc(-1.3) =
  // -1.
  if (X == std::trunc(X)) return static_cast<int64_t>(X);
  return static_cast<int64_t>(std::trunc(X + 1));
}

double ZYMFormater::ArrondiDecimal(double C, int Decimales) {
  double entier = std::trunc(C);
  // Infinities and NaN are returned as they are and do not reach the range check in Arrondi.
  if (C == entier || !std::isfinite(C)) return C;
  double puissance = std::pow(10.0, Decimales);
  // Scaling the fraction alone keeps a large integer part away from the 64-bit limit. For 12.346
  // and two decimals, 34.6 rounds to 35 and gives 12.35.
  return entier + static_cast<double>(Arrondi((C - entier) * puissance)) / puissance;
}

Currency ZYMFormater::ArrondiMonnetaire(double C) { return Currency::FromDouble(ArrondiDecimal(C, NbDecimales)); }

void ZYMFormater::ConvertirDureeEnAnneeMois(double Duree, int& Annee, int& Mois) {
  double entier = std::trunc(Duree);
  // Durations from 100 years on are capped at 99 years and 12 months.
  if (entier >= 100) {
    Annee = 99;
    Mois = 12;
    return;
  }
  Annee = static_cast<int>(entier);
  // 2.5 gives 2 years and 6 months. For a duration that is not negative, Mois lies between 0 and
  // 12.
  Mois = static_cast<int>(Arrondi((Duree - entier) * 12));
}
