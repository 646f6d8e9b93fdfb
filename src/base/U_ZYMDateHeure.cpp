/*
 * Converts dates and durations between text, date-times, hour-minute-second records and decimal
 * hours, and does calendar arithmetic on top. A date-time is a count of days whose fraction is the
 * time of day, which is why adding whole numbers moves by days. Duration conversions meet in
 * TZYMHrsMinSec: text and decimal hours are turned into it and read back from it. Validation is
 * separate from parsing, so the tolerant entry points validate first and report through a message,
 * while the others raise. The functions keep no state, but the time separator and day names come
 * from the run time's format settings.
 */
#include "base/U_ZYMDateHeure.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/U_ZYMException.h"
#include "base/U_ZYMFormater.h"
#include "base/U_ZYMType.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace {

const String kClasse = u"ZYMDateHeure";
constexpr double kUnixEpoch = 25569;  // 01/01/1970

// Each caller passes its method name with a leading dot, so that it joins the class name directly
// in the exception.
[[noreturn]] void Lever(const String& methode, const String& details) {
  throw EZYMException(kClasse + methode, details, 0);
}

char16_t SepHeure() { return rtl::DefaultFormatSettings().TimeSeparator; }

String Extraire(String& chaine, char16_t sep) { return ZYMChaine::ExtraireEltSyntaxical(chaine, sep); }

double PartieHeure(TDateTime d) { return d - std::trunc(d); }

// The run time's month step: the day is clamped to the target month, the time kept.
TDateTime IncMois(TDateTime d, int n) {
  int a, m, j;
  rtl::DecodeDate(d, a, m, j);
  // Months are counted from zero so that division and remainder split them cleanly. 31/01/2024
  // plus 1 gives 24288 + 0 + 1 = 24289, hence year 2024, remainder 1, month 2; day 31 is then
  // clamped to 29.
  int total = a * 12 + (m - 1) + n;
  a = total / 12;
  m = total % 12 + 1;
  int dernier = rtl::DaysInMonth(a, m);
  if (j > dernier) j = dernier;
  return rtl::EncodeDate(a, m, j) + PartieHeure(d);
}

// Base strings: fixed length, numeric parts, parts in range, then a real date.
void LireParties(const String& texte, size_t longueur, const int (&tailles)[3], int (&v)[3], const String& methode) {
  if (texte.size() != longueur) Lever(methode, rtl::Format(u"Le format donné est invalide (\"%s\")", {texte}));
  int pos = 1;
  for (int i = 0; i < 3; ++i) {
    // Positions start at 1 and advance by the part sizes: with {4, 2, 2} the year is read at 1,
    // the month at 5 and the day at 7.
    if (!rtl::TryStrToInt(rtl::Copy(texte, pos, tailles[i]), v[i]))
      Lever(methode, rtl::Format(u"La date donnée est invalide (\"%s\")", {texte}));
    pos += tailles[i];
  }
}

}  // namespace

String ZYMDateHeure::ConvertirAnMoJoEnChaineBase(int Annee, int Mois, int Jour) {
  return rtl::FormatDateTime(u"yyyymmdd", rtl::EncodeDate(Annee, Mois, Jour));
}

String ZYMDateHeure::ConvertirAnMoJoEnChaineBase(const String& Annee, const String& Mois, const String& Jour) {
  return ConvertirAnMoJoEnChaineBase(rtl::StrToInt(Annee), rtl::StrToInt(Mois), rtl::StrToInt(Jour));
}

String ZYMDateHeure::ConvertirChaineDateEnChaineBase(const String& Valeur) {
  if (Valeur.size() != 10)
    Lever(u".ConvertirChaineDateEnChaineBase(Valeur)", u"Echec de conversion de la chaine (" + Valeur + u")");
  String s = rtl::StringReplaceAll(Valeur, u"/", u"");
  // "31/12/2024" has become "31122024", so the year starts at 5, the month at 3 and the day at 1.
  // The length test above is what makes these positions meaningful.
  return rtl::Copy(s, 5, 4) + rtl::Copy(s, 3, 2) + rtl::Copy(s, 1, 2);
}

String ZYMDateHeure::ConvertirChaineBaseEnChaineDate(const String& Valeur) {
  if (Valeur.size() != 8)
    Lever(u".ConvertirChaineBaseEnChaineDate(Valeur)", u"Echec de conversion de la chaine (" + Valeur + u")");
  return rtl::Copy(Valeur, 7, 2) + u"/" + rtl::Copy(Valeur, 5, 2) + u"/" + rtl::Copy(Valeur, 1, 4);
}

TDateTime ZYMDateHeure::ConvertirChaineDateBaseEnDateTime(const String& ChaineDate) {
  // An empty string stands for no date and gives 0, which ConvertirDateTimeEnChaine turns back
  // into an empty string.
  if (ChaineDate.empty()) return 0;
  const String methode = u".ConvertirChaineDateBaseEnDateTime(ChaineDate)";
  int v[3];
  LireParties(ChaineDate, 8, {4, 2, 2}, v, methode);
  if (v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > 31)
    Lever(methode, rtl::Format(u"La date donnée est incohérente (\"%s\")", {ChaineDate}));
  return rtl::EncodeDate(v[0], v[1], v[2]);
}

TDateTime ZYMDateHeure::ConvertirChaineHeureBaseEnDateTime(const String& ChaineHeure) {
  if (ChaineHeure.empty()) return 0;
  const String methode = u".ConvertirChaineHeureBaseEnDateTime(ChaineHeure)";
  int v[3];
  LireParties(ChaineHeure, 6, {2, 2, 2}, v, methode);
  if (v[0] < 0 || v[0] > 23 || v[1] < 0 || v[1] > 59 || v[2] < 0 || v[2] > 59)
    Lever(methode, rtl::Format(u"La date donnée est incohérente (\"%s\")", {ChaineHeure}));
  return rtl::EncodeTime(v[0], v[1], v[2], 0);
}

TDateTime ZYMDateHeure::ConvertirChaineDateHeureBaseEnDateTime(const String& ChaineDateHeure) {
  // The exact length guarantees halves of 8 and 6 characters, so neither helper can take its
  // empty-string shortcut. An absent date and time is therefore an error here, unlike in the two
  // helpers.
  if (ChaineDateHeure.size() != 14)
    Lever(u".ConvertirChaineDateHeureBaseEnDateTime(ChaineDateHeure)",
          rtl::Format(u"Le format donné est invalide (\"%s\")", {ChaineDateHeure}));
  return ConvertirChaineDateBaseEnDateTime(rtl::Copy(ChaineDateHeure, 1, 8)) +
         ConvertirChaineHeureBaseEnDateTime(rtl::Copy(ChaineDateHeure, 9, 6));
}

String ZYMDateHeure::ConvertirDateTimeEnChaine(TDateTime DateTime) {
  if (DateTime == 0) return String();
  return rtl::DateTimeToStr(DateTime);
}

TZYMHrsMinSec ZYMDateHeure::ConvertirDateTimeEnHrsMinSec(TDateTime DateTime) {
  int h, n, s, ms;
  rtl::DecodeTime(DateTime, h, n, s, ms);
  TZYMHrsMinSec r;
  // Whole days are folded into the hours: 1.5 gives 1 * 24 + 12 = 36 hours. Milliseconds are
  // dropped.
  r.Heures = static_cast<int32_t>(std::trunc(DateTime)) * 24 + h;
  r.Minutes = static_cast<uint16_t>(n);
  r.Secondes = static_cast<uint16_t>(s);
  return r;
}

TDateTime ZYMDateHeure::ConvertirHrsMinSecEnDateTime(const TZYMHrsMinSec& HrsMinSec) {
  // EncodeTime gets only the hours within a day; the integer division adds the full days. 36 hours
  // give 12:00 plus 1, that is 1.5.
  return rtl::EncodeTime(HrsMinSec.Heures % 24, HrsMinSec.Minutes, HrsMinSec.Secondes, 0) + HrsMinSec.Heures / 24;
}

Currency ZYMDateHeure::ConvertirHrsMinSecEnHeuresDec(const TZYMHrsMinSec& HrsMinSec) {
  // 1 h 30 min 30 s gives 1 + 0.5 + 0.005 = 1.505. Dividing by 6000 keeps whole minutes on their
  // hundredths and puts the seconds in the decimals after them.
  return Currency::FromDouble(HrsMinSec.Heures + HrsMinSec.Minutes / 60.0 + HrsMinSec.Secondes / 6000.0);
}

TZYMHrsMinSec ZYMDateHeure::ConvertirHeuresDecEnHrsMinSec(Currency HeuresDecimales) {
  TZYMHrsMinSec r;
  // Raw() counts ten-thousandths. For 1.505 it is 15050: 1 hour, remainder 5050; 5050 * 60 / 10000
  // truncates to 30 minutes, worth 5000; the 50 left give 50 * 6000 / 10000 = 30 seconds.
  int64_t raw = HeuresDecimales.Raw();
  r.Heures = static_cast<int32_t>(raw / 10000);
  // A negative duration keeps its sign on the hours only.
  double f = static_cast<double>(std::llabs(raw % 10000));
  int minutes = static_cast<int>(std::trunc(f * 60 / 10000));
  r.Minutes = static_cast<uint16_t>(minutes);
  r.Secondes = static_cast<uint16_t>(std::trunc((f - minutes * 10000.0 / 60) * 6000 / 10000));
  return r;
}

Currency ZYMDateHeure::ConvertirDateTimeEnHeuresDec(TDateTime DateTime) {
  return ConvertirHrsMinSecEnHeuresDec(ConvertirDateTimeEnHrsMinSec(DateTime));
}

TDateTime ZYMDateHeure::ConvertirHeuresDecEnDateTime(Currency HeuresDecimales) {
  return ConvertirHrsMinSecEnDateTime(ConvertirHeuresDecEnHrsMinSec(HeuresDecimales));
}

String ZYMDateHeure::ConvertirDateTimeEnChaineHeures(TDateTime DateTime, bool AvecSecondes) {
  return ConvertirHrsMinSecEnChaineHeures(ConvertirDateTimeEnHrsMinSec(DateTime), AvecSecondes);
}

TDateTime ZYMDateHeure::ConvertirChaineHeuresEnDateTime(const String& ChaineHeures) {
  return ConvertirHrsMinSecEnDateTime(ConvertirChaineHeuresEnHrsMinSec(ChaineHeures));
}

String ZYMDateHeure::ConvertirHrsMinSecEnChaineHeures(const TZYMHrsMinSec& HrsMinSec, bool AvecSecondes) {
  if (AvecSecondes)
    return rtl::Format(u"%.2d%s%.2d%1:s%3:.2d", {HrsMinSec.Heures, SepHeure(), int(HrsMinSec.Minutes),
                                                   int(HrsMinSec.Secondes)});
  return rtl::Format(u"%.2d%s%.2d", {HrsMinSec.Heures, SepHeure(), int(HrsMinSec.Minutes)});
}

// Reads without checking ranges, and a non-numeric part raises. ConvertirChaineEnHrsMinSec
// validates before calling; a direct caller has to do so itself. Absent seconds count as 0.
TZYMHrsMinSec ZYMDateHeure::ConvertirChaineHeuresEnHrsMinSec(const String& ChaineHeures) {
  String reste = ChaineHeures;
  TZYMHrsMinSec r;
  r.Heures = rtl::StrToInt(Extraire(reste, SepHeure()));
  r.Minutes = static_cast<uint16_t>(rtl::StrToInt(Extraire(reste, SepHeure())));
  r.Secondes = reste.empty() ? 0 : static_cast<uint16_t>(rtl::StrToInt(reste));
  return r;
}

Currency ZYMDateHeure::ConvertirPlageHoraireEnNbHeuresDec(TDateTime HeureDeb, TDateTime HeureFin) {
  // An empty or reversed range is worth zero hours rather than a negative amount.
  if (HeureDeb >= HeureFin) return Currency();
  int h, n, s, ms;
  rtl::DecodeTime(HeureFin - HeureDeb, h, n, s, ms);
  TZYMHrsMinSec hms;
  // Seconds stay at 0, so a part minute is not counted: 4 h 30 min 45 s gives 4.5.
  hms.Heures = h;
  hms.Minutes = static_cast<uint16_t>(n);
  return ConvertirHrsMinSecEnHeuresDec(hms);
}

bool ZYMDateHeure::ConvertirChaineEnHrsMinSec(const String& Chaine, TZYMHrsMinSec& HrsMinSec, String& MsgErr) {
  // The separator decides how the text is read: with it, hours and minutes; without it, decimal
  // hours, so "2" means two hours.
  if (Chaine.find(SepHeure()) != String::npos) {
    // The form without seconds is tried first, then the one with them. A total failure leaves the
    // second attempt's message, and success on the second try leaves the first one's, so MsgErr
    // has meaning only when the result is false.
    if (!ValiderChaineHeures(Chaine, false, MsgErr) && !ValiderChaineHeures(Chaine, true, MsgErr)) return false;
    HrsMinSec = ConvertirChaineHeuresEnHrsMinSec(Chaine);
    return true;
  }
  Currency v;
  if (!rtl::TryStrToCurr(Chaine, v)) {
    MsgErr = u"Echec de conversion des heures décimales en heures, minutes et secondes";
    return false;
  }
  HrsMinSec = ConvertirHeuresDecEnHrsMinSec(v);
  return true;
}

bool ZYMDateHeure::ConvertirChaineEnHeuresDec(const String& Chaine, Currency& HeuresDecimales, String& MsgErr) {
  TZYMHrsMinSec hms;
  if (!ConvertirChaineEnHrsMinSec(Chaine, hms, MsgErr)) return false;
  HeuresDecimales = ConvertirHrsMinSecEnHeuresDec(hms);
  return true;
}

Currency ZYMDateHeure::ConvertirChaineEnHeuresDec(const String& Chaine) {
  Currency r;
  String msg;
  if (!ConvertirChaineEnHeuresDec(Chaine, r, msg))
    Lever(u".ConvertirChaineEnHeuresDec(Chaine)", u"Echec de conversion de la chaine (" + Chaine + u")");
  return r;
}

bool ZYMDateHeure::EstUneDureeEnHeures(const String& Valeur) {
  TZYMHrsMinSec hms;
  String msg;
  return ConvertirChaineEnHrsMinSec(Valeur, hms, msg);
}

bool ZYMDateHeure::ValiderChaineHeures(const String& ChaineHeures, bool AvecSecondes, String& MsgErr) {
  auto echec = [&](const char16_t* m) {
    MsgErr = m;
    return false;
  };
  if (ChaineHeures.find(SepHeure()) == String::npos) return echec(u"Le format n'est pas valide");
  String reste = ChaineHeures;
  int v;
  // Elements are taken off a copy, left to right, so each test relies on the previous extraction.
  // Hours have no upper limit because the text may be a duration.
  if (!rtl::TryStrToInt(Extraire(reste, SepHeure()), v)) return echec(u"Les heures ne sont pas de forme numérique");
  if (v < 0) return echec(u"Les heures sont négatives");
  if (!rtl::TryStrToInt(Extraire(reste, SepHeure()), v)) return echec(u"Les minutes ne sont pas de forme numérique");
  if (v < 0 || v > 59) return echec(u"Les minutes ne sont pas dans la plage 0-59");
  if (!AvecSecondes) {
    // Whatever is left after the minutes counts as seconds and is refused, even zeros.
    if (!reste.empty()) return echec(u"Il ne doit pas y avoir de secondes");
    return true;
  }
  if (!rtl::TryStrToInt(reste, v)) return echec(u"Les secondes ne sont pas de forme numérique");
  if (v < 0 || v > 59) return echec(u"Les secondes ne sont pas dans la plage 0-59");
  return true;
}

bool ZYMDateHeure::ValiderChaineHeure(const String& ChaineHeure, bool AvecSecondes, String& MsgErr) {
  if (!ValiderChaineHeures(ChaineHeure, AvecSecondes, MsgErr)) return false;
  // Length 5 or 8 forces two digits per part: "7:30" is a valid duration but not a valid time of
  // day. NettoyerChaineHeure adds the missing zero.
  if (ChaineHeure.size() != 5 && ChaineHeure.size() != 8) {
    MsgErr = u"La taille est invalide";
    return false;
  }
  String reste = ChaineHeure;
  // StrToInt cannot raise here, since ValiderChaineHeures has already parsed the same hours.
  if (rtl::StrToInt(Extraire(reste, SepHeure())) > 23) {
    MsgErr = u"Les heures dépassent 23 heures";
    return false;
  }
  return true;
}

String ZYMDateHeure::NettoyerChaineHeure(const String& ChaineHeure, bool AvecSecondes) {
  const String s(1, SepHeure());
  String t = rtl::StringReplaceAll(ChaineHeure, u" ", u"");
  if (t.empty()) return AvecSecondes ? u"00" + s + u"00" + s + u"00" : u"00" + s + u"00";
  const bool avecSep = t.find(SepHeure()) != String::npos;
  const size_t n = t.size();
  // Padding comes first because the later steps go by length. With seconds asked for, "730"
  // becomes "0730", then "073000", then "07:30:00" with a colon as separator. Other lengths pass
  // through unpadded, for validation to judge.
  if ((!avecSep && (n == 3 || n == 5)) || (avecSep && (n == 4 || n == 7))) t.insert(0, u"0");
  if (AvecSecondes) {
    if (!avecSep && t.size() == 4) t += u"00";
    else if (avecSep && t.size() == 5) t += s + u"00";
  }
  if (!avecSep) {
    if (t.size() == 4) t = t.substr(0, 2) + s + t.substr(2, 2);
    else if (t.size() == 6) t = t.substr(0, 2) + s + t.substr(2, 2) + s + t.substr(4, 2);
  }
  return t;
}

bool ZYMDateHeure::VerifDate(const String& D) {
  TDateTime d;
  return rtl::TryStrToDate(D, d);
}

bool ZYMDateHeure::VerifDate(uint16_t A, uint16_t M, uint16_t J) { return rtl::IsValidDate(A, M, J); }

int64_t ZYMDateHeure::CompterNbMillisecondesDepuis1Janvier1970(TDateTime DateFin) {
  if (DateFin < kUnixEpoch) return 0;
  // A time of day is seldom exact as a binary fraction, so the product is rounded; truncation
  // could lose a millisecond.
  return std::llround((DateFin - kUnixEpoch) * 86400000.0);
}

int64_t ZYMDateHeure::CompterNbMillisecondesDepuis1Janvier1970() {
  return CompterNbMillisecondesDepuis1Janvier1970(rtl::Now());
}

// The run time numbers Sunday 1 and Monday 2; here Sunday becomes 7 and Monday 1, which lets the
// week functions use plain subtraction.
int ZYMDateHeure::ConvertirDayOfWeekVersNumJourSem(int pDayOfWeek) { return pDayOfWeek == 1 ? 7 : pDayOfWeek - 1; }

int ZYMDateHeure::ObtenirNumJourSemaine(TDateTime LaDate) {
  return ConvertirDayOfWeekVersNumJourSem(rtl::DayOfWeek(LaDate));
}

TDateTime ZYMDateHeure::ObtenirDateDebutSemaine(TDateTime LaDate) {
  return LaDate - (ObtenirNumJourSemaine(LaDate) - 1);
}

TDateTime ZYMDateHeure::ObtenirDateFinSemaine(TDateTime LaDate) { return LaDate + (7 - ObtenirNumJourSemaine(LaDate)); }

String ZYMDateHeure::ObtenirNomJourDepuisNum(int NumJour) {
  if (NumJour < 1 || NumJour > 7) return String();
  // The table starts with Sunday at index 0, hence the remainder: 7 gives 0, while 1 to 6 stay as
  // they are.
  return rtl::DefaultFormatSettings().LongDayNames[NumJour % 7];
}

bool ZYMDateHeure::EstJourOuvre(TDateTime DateTraitement) { return ObtenirNumJourSemaine(DateTraitement) <= 5; }

int ZYMDateHeure::NombreJoursOuvres(TDateTime DateDeb, TDateTime DateFin) {
  double debut = std::floor(std::min(DateDeb, DateFin));
  double fin = std::floor(std::max(DateDeb, DateFin));
  // Both ends count, and their order does not matter. Ten days from a Monday make one full week,
  // worth 5, and three days tested one by one, giving 8. Any seven consecutive days hold five
  // working days, so the starting day is irrelevant; public holidays are not deducted.
  int64_t jours = static_cast<int64_t>(fin - debut) + 1;
  int64_t r = jours / 7 * 5;
  for (int64_t k = jours / 7 * 7; k < jours; ++k)
    if (EstJourOuvre(debut + static_cast<double>(k))) ++r;
  return static_cast<int>(r);
}

int ZYMDateHeure::DifferenceMois(TDateTime D1, TDateTime D2) {
  if (D1 > D2) std::swap(D1, D2);
  int a1, m1, j1, a2, m2, j2;
  rtl::DecodeDate(D1, a1, m1, j1);
  rtl::DecodeDate(D2, a2, m2, j2);
  // Days are ignored: 31/01 to 01/02 is one month. The swap above keeps the result from being
  // negative.
  return (a2 * 12 + m2) - (a1 * 12 + m1);
}

int ZYMDateHeure::TaillePeriode(TDateTime D1, TDateTime D2) {
  if (D1 == D2) return 0;
  int a1, m1, j1, a2, m2, j2;
  rtl::DecodeDate(D1, a1, m1, j1);
  rtl::DecodeDate(D2, a2, m2, j2);
  // Counts 30-day months and 360-day years with both ends included, without adjusting a 31st:
  // 01/01/2024 to 31/03/2024 gives 60 + 30 + 1 = 91. Equal dates have already returned 0.
  return 360 * (a2 - a1) + 30 * (m2 - m1) + (j2 - j1) + 1;
}

int ZYMDateHeure::NbMoisPeriode(TDateTime D1, TDateTime D2) {
  return static_cast<int>(ZYMFormater::Arrondi(TaillePeriode(D1, D2) / 30.0));
}

int ZYMDateHeure::NbJours(TDateTime Deb, TDateTime Fin) {
  int a1, m1, j1, a2, m2, j2;
  rtl::DecodeDate(Deb, a1, m1, j1);
  rtl::DecodeDate(Fin, a2, m2, j2);
  // Turning month ends into 30 makes any full month worth 30 days: 01/02/2024 to 29/02/2024 gives
  // 0 + 30 - 1 + 1 = 30.
  if (j1 == rtl::DaysInMonth(a1, m1)) j1 = 30;
  if (j2 == rtl::DaysInMonth(a2, m2)) j2 = 30;
  int mois = (a2 * 12 + m2) - (a1 * 12 + m1);
  // Only an end in an earlier month than the start is refused.
  if (mois < 0) throw rtl::EIntOverflow(u"Débordement d'entier");
  return 30 * mois + j2 - j1 + 1;
}

TDateTime ZYMDateHeure::DatePlusNJour(TDateTime LaDate, int NbJourEnPlus) { return std::trunc(LaDate) + NbJourEnPlus; }

TDateTime ZYMDateHeure::DatePlusNMois(TDateTime LaDate, int NbMoisEnPlus) {
  if (NbMoisEnPlus == 0) return LaDate;
  int a, m, j;
  rtl::DecodeDate(LaDate, a, m, j);
  // A month end stays a month end: 28/02/2023 plus one month is 31/03/2023, where IncMois would
  // give 28/03/2023. This branch also drops the time of day, which IncMois keeps.
  if (j == rtl::DaysInMonth(a, m)) {
    int total = a * 12 + (m - 1) + NbMoisEnPlus;
    int ac = total / 12, mc = total % 12 + 1;
    return rtl::EncodeDate(ac, mc, rtl::DaysInMonth(ac, mc));
  }
  return IncMois(LaDate, NbMoisEnPlus);
}

TDateTime ZYMDateHeure::DatePlusNAnnee(TDateTime LaDate, int NbAnneeEnPlus) {
  return DatePlusNMois(LaDate, 12 * NbAnneeEnPlus);
}

// Uses IncMois, so a month end is not carried over. With JourInclu the start day belongs to the
// year: 01/01/2024 ends on 31/12/2024 instead of 01/01/2025.
TDateTime ZYMDateHeure::DatePlusUnAn(TDateTime D, bool JourInclu) { return IncMois(D, 12) - (JourInclu ? 1 : 0); }

// Mirror case: with JourInclu, a year ending on 31/12/2024 starts on 01/01/2024.
TDateTime ZYMDateHeure::DateMoinsUnAn(TDateTime D, bool JourInclu) { return IncMois(D, -12) + (JourInclu ? 1 : 0); }

int ZYMDateHeure::TestJour(int JourTest, int MoisTest, int AnneeTest) {
  // Brings a day down to the month's last one: 31 in February 2023 gives 28. A month outside 1 to
  // 12 raises through NbJoursMois.
  return std::min(JourTest, NbJoursMois(MoisTest, AnneeTest));
}

int ZYMDateHeure::NbJoursMois(int Mois, int Annee) {
  if (Mois < 1 || Mois > 12) throw rtl::ERangeError(u"Erreur de vérification d'étendue");
  return rtl::DaysInMonth(Annee, Mois);
}
