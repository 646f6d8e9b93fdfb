/*
 * Checks conversions between texts, TDateTime values, hour-minute-second records and decimal
 * hours, then calendar arithmetic. Small builders make the inputs, and tables of cases pass
 * through the static methods of ZYMDateHeure, with texts compared in UTF-8. Many expectations hang
 * on day 45000, which is 15/03/2023: the whole part of a TDateTime counts days and the fraction is
 * the time of day. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <functional>

#include "base/U_ZYMDateHeure.h"
#include "base/U_ZYMException.h"
#include "platform/rtl/Exception.h"

namespace {

std::string U8(const String& s) { return rtl::ToUtf8(s); }
TDateTime J(int a, int m, int j) { return rtl::EncodeDate(a, m, j); }
// A fraction of a day: 12:00:00 is 0.5, so adding it to a day number gives a full date and time.
TDateTime H(int h, int n, int s) { return rtl::EncodeTime(h, n, s, 0); }
// Raw() counts ten-thousandths, so 1.5 hours is compared as 15000, without floating-point
// tolerance.
Currency Cur(double d) { return Currency::FromDouble(d); }

// The message of the EZYMException an operation raises, or "" when it does not.
std::string MessageZym(const std::function<void()>& f) {
  // Only EZYMException is turned into text; another exception type escapes and fails the test, so
  // the tables check the type as well as the wording.
  try {
    f();
  } catch (const EZYMException& e) {
    return U8(e.Message());
  }
  return "";
}

TEST(DateHeureChaineBase, Conversions) {
  EXPECT_EQ(U8(ZYMDateHeure::ConvertirAnMoJoEnChaineBase(2023, 3, 5)), "20230305");
  EXPECT_EQ(U8(ZYMDateHeure::ConvertirAnMoJoEnChaineBase(u"2023", u"3", u"5")), "20230305");
  // A day that does not exist is refused, not rolled over into March.
  EXPECT_THROW(ZYMDateHeure::ConvertirAnMoJoEnChaineBase(2023, 2, 30), rtl::EConvertError);
  EXPECT_THROW(ZYMDateHeure::ConvertirAnMoJoEnChaineBase(u"2023", u"x", u"5"), rtl::EConvertError);
  EXPECT_EQ(U8(ZYMDateHeure::ConvertirChaineDateEnChaineBase(u"15/03/2023")), "20230315");
  EXPECT_EQ(U8(ZYMDateHeure::ConvertirChaineBaseEnChaineDate(u"20230315")), "15/03/2023");
  // An empty text is the zero date, not an error; ConvertirDateTimeEnChaine below does the reverse
  // and shows 0 as "".
  EXPECT_EQ(ZYMDateHeure::ConvertirChaineDateBaseEnDateTime(u""), 0);
  EXPECT_EQ(ZYMDateHeure::ConvertirChaineDateBaseEnDateTime(u"20230315"), 45000);
  EXPECT_EQ(ZYMDateHeure::ConvertirChaineHeureBaseEnDateTime(u"123045"), H(12, 30, 45));
  EXPECT_EQ(ZYMDateHeure::ConvertirChaineDateHeureBaseEnDateTime(u"20230315123045"), 45000 + H(12, 30, 45));
  // 31 February raises EConvertError, whereas month 13 and day 0 in the next test give an
  // EZYMException with its own message.
  EXPECT_THROW(ZYMDateHeure::ConvertirChaineDateBaseEnDateTime(u"20230231"), rtl::EConvertError);
}

TEST(DateHeureChaineBase, ErrorsNameTheOperationAndTheText) {
  using Z = ZYMDateHeure;
  // The base-format cases separate three faults: a wrong length is an invalid format, a letter
  // among the digits an invalid date, and a number out of range an incoherent one. Messages begin
  // with the method and its parameter name and quote the rejected text, so a renamed parameter
  // changes the expected string.
  const struct {
    std::function<void()> f;
    const char* attendu;
  } cas[] = {
      {[] { Z::ConvertirChaineDateEnChaineBase(u"15/3/2023"); },
       "ZYMDateHeure.ConvertirChaineDateEnChaineBase(Valeur) : Echec de conversion de la chaine (15/3/2023)"},
      {[] { Z::ConvertirChaineBaseEnChaineDate(u"2023031"); },
       "ZYMDateHeure.ConvertirChaineBaseEnChaineDate(Valeur) : Echec de conversion de la chaine (2023031)"},
      {[] { Z::ConvertirChaineDateBaseEnDateTime(u"2023031"); },
       "ZYMDateHeure.ConvertirChaineDateBaseEnDateTime(ChaineDate) : Le format donné est invalide (\"2023031\")"},
      {[] { Z::ConvertirChaineDateBaseEnDateTime(u"2023AB15"); },
       "ZYMDateHeure.ConvertirChaineDateBaseEnDateTime(ChaineDate) : La date donnée est invalide (\"2023AB15\")"},
      {[] { Z::ConvertirChaineDateBaseEnDateTime(u"20231315"); },
       "ZYMDateHeure.ConvertirChaineDateBaseEnDateTime(ChaineDate) : La date donnée est incohérente (\"20231315\")"},
      {[] { Z::ConvertirChaineDateBaseEnDateTime(u"20230300"); },
       "ZYMDateHeure.ConvertirChaineDateBaseEnDateTime(ChaineDate) : La date donnée est incohérente (\"20230300\")"},
      {[] { Z::ConvertirChaineHeureBaseEnDateTime(u"12304"); },
       "ZYMDateHeure.ConvertirChaineHeureBaseEnDateTime(ChaineHeure) : Le format donné est invalide (\"12304\")"},
      {[] { Z::ConvertirChaineHeureBaseEnDateTime(u"12a045"); },
       "ZYMDateHeure.ConvertirChaineHeureBaseEnDateTime(ChaineHeure) : La date donnée est invalide (\"12a045\")"},
      {[] { Z::ConvertirChaineHeureBaseEnDateTime(u"240000"); },
       "ZYMDateHeure.ConvertirChaineHeureBaseEnDateTime(ChaineHeure) : La date donnée est incohérente (\"240000\")"},
      {[] { Z::ConvertirChaineHeureBaseEnDateTime(u"126000"); },
       "ZYMDateHeure.ConvertirChaineHeureBaseEnDateTime(ChaineHeure) : La date donnée est incohérente (\"126000\")"},
      {[] { Z::ConvertirChaineDateHeureBaseEnDateTime(u"2023031512304"); },
       "ZYMDateHeure.ConvertirChaineDateHeureBaseEnDateTime(ChaineDateHeure) : Le format donné est invalide "
       "(\"2023031512304\")"},
      {[] { Z::ConvertirChaineEnHeuresDec(u"x"); },
       "ZYMDateHeure.ConvertirChaineEnHeuresDec(Chaine) : Echec de conversion de la chaine (x)"},
  };
  for (const auto& c : cas) EXPECT_EQ(MessageZym(c.f), c.attendu);
}

TEST(DateHeureHeures, DecimalHoursCountSecondsAsSixtiethsOfAHundredth) {
  const struct {
    TZYMHrsMinSec hms;
    int64_t raw;
  } cas[] = {{{1, 30, 0}, 15000}, {{0, 0, 30}, 50}, {{0, 1, 0}, 167}, {{0, 59, 59}, 9932}, {{100, 0, 0}, 1000000},
             {{7, 45, 12}, 77520}};
  for (const auto& c : cas) {
    Currency dec = ZYMDateHeure::ConvertirHrsMinSecEnHeuresDec(c.hms);
    EXPECT_EQ(dec.Raw(), c.raw) << c.hms.Heures << ":" << c.hms.Minutes << ":" << c.hms.Secondes;
    // The way back must absorb that rounding: 167 stands for 166.67 and still has to read as
    // exactly one minute.
    TZYMHrsMinSec retour = ZYMDateHeure::ConvertirHeuresDecEnHrsMinSec(dec);
    EXPECT_EQ(retour.Heures, c.hms.Heures);
    EXPECT_EQ(retour.Minutes, c.hms.Minutes);
    EXPECT_EQ(retour.Secondes, c.hms.Secondes);
  }
}

TEST(DateHeureHeures, DateTimesAndHourTexts) {
  // Whole days are carried into the hours: 2.5 days are 60 hours, to which the 1 minute 30 is
  // added.
  TZYMHrsMinSec h = ZYMDateHeure::ConvertirDateTimeEnHrsMinSec(2.5 + H(0, 1, 30));
  EXPECT_EQ(h.Heures, 60);
  EXPECT_EQ(h.Minutes, 1);
  EXPECT_EQ(h.Secondes, 30);
  // 49 hours become two days plus 1 hour, the reverse of the carry above.
  EXPECT_DOUBLE_EQ(ZYMDateHeure::ConvertirHrsMinSecEnDateTime({49, 30, 15}), 2 + H(1, 30, 15));
  EXPECT_EQ(U8(ZYMDateHeure::ConvertirHrsMinSecEnChaineHeures({7, 5, 9}, true)), "07:05:09");
  // Without the flag the seconds are cut off, not rounded into the minutes.
  EXPECT_EQ(U8(ZYMDateHeure::ConvertirHrsMinSecEnChaineHeures({7, 5, 9}, false)), "07:05");
  // Hours are padded to two digits but have no upper limit.
  EXPECT_EQ(U8(ZYMDateHeure::ConvertirHrsMinSecEnChaineHeures({123, 5, 0}, false)), "123:05");
  EXPECT_EQ(U8(ZYMDateHeure::ConvertirDateTimeEnChaineHeures(1 + H(2, 3, 4), true)), "26:03:04");
  EXPECT_DOUBLE_EQ(ZYMDateHeure::ConvertirChaineHeuresEnDateTime(u"26:03:04"), 1 + H(2, 3, 4));
  h = ZYMDateHeure::ConvertirChaineHeuresEnHrsMinSec(u"7:05");
  // The three fields are packed into one number, two digits each for minutes and seconds: 7:05
  // gives 70500, which also shows that missing seconds read as 0.
  EXPECT_EQ(h.Heures * 10000 + h.Minutes * 100 + h.Secondes, 70500);
  // A number without a colon is refused here, although ConvertirChaineEnHrsMinSec reads "1,5" as
  // decimal hours.
  EXPECT_THROW(ZYMDateHeure::ConvertirChaineHeuresEnHrsMinSec(u"7"), rtl::EConvertError);
  EXPECT_EQ(ZYMDateHeure::ConvertirDateTimeEnHeuresDec(H(1, 30, 0)).Raw(), 15000);
  EXPECT_DOUBLE_EQ(ZYMDateHeure::ConvertirHeuresDecEnDateTime(Cur(25.5)), 1 + H(1, 30, 0));

  EXPECT_EQ(ZYMDateHeure::ConvertirPlageHoraireEnNbHeuresDec(H(8, 0, 0), H(17, 30, 0)).Raw(), 95000);
  // Seconds do not count in a time range; by the decimal scale above, 30 of them would have given
  // 50.
  EXPECT_EQ(ZYMDateHeure::ConvertirPlageHoraireEnNbHeuresDec(H(8, 0, 0), H(8, 0, 30)).Raw(), 0);
  // An end before the start gives zero; the range does not run over midnight.
  EXPECT_EQ(ZYMDateHeure::ConvertirPlageHoraireEnNbHeuresDec(H(17, 0, 0), H(8, 0, 0)).Raw(), 0);
  // Only the time of day matters: the extra day is ignored and 8:00 to 9:15 gives 1.25 hours, not
  // 25.25.
  EXPECT_EQ(ZYMDateHeure::ConvertirPlageHoraireEnNbHeuresDec(H(8, 0, 0), 1 + H(9, 15, 0)).Raw(), 12500);

  EXPECT_EQ(U8(ZYMDateHeure::ConvertirDateTimeEnChaine(0)), "");
  EXPECT_EQ(U8(ZYMDateHeure::ConvertirDateTimeEnChaine(45000)), "15/03/2023");
  // The time is shown only when there is one; the whole day 45000 gives the date alone.
  EXPECT_EQ(U8(ZYMDateHeure::ConvertirDateTimeEnChaine(45000.5)), "15/03/2023 12:00:00");
}

TEST(DateHeureHeures, ReadingDurations) {
  const struct {
    const char16_t* texte;
    bool ok;
    // Packed as hours * 10000 + minutes * 100 + seconds, so 120:05 is 1200500. A text without a
    // colon is read as decimal hours: "1,5" gives 13000, and "0,005" gives 30 seconds by the same
    // scale as the raw value 50.
    int hhmmss;
    const char* msg;
  } cas[] = {
      {u"07:30", true, 73000, ""},
      {u"07:30:15", true, 73015, ""},
      {u"120:05", true, 1200500, ""},
      {u"1,5", true, 13000, ""},
      {u"0,005", true, 30, ""},
      {u"abc", false, 0, "Echec de conversion des heures décimales en heures, minutes et secondes"},
      {u"07:60", false, 0, "Les minutes ne sont pas dans la plage 0-59"},
      {u"07:30:75", false, 0, "Les secondes ne sont pas dans la plage 0-59"},
      {u"-1:30", false, 0, "Les heures sont négatives"},
  };
  for (const auto& c : cas) {
    TZYMHrsMinSec h;
    String msg;
    EXPECT_EQ(ZYMDateHeure::ConvertirChaineEnHrsMinSec(c.texte, h, msg), c.ok) << U8(c.texte);
    // The yes-or-no check must agree with the conversion on each text, or a caller could accept a
    // duration that then fails to convert.
    EXPECT_EQ(ZYMDateHeure::EstUneDureeEnHeures(c.texte), c.ok) << U8(c.texte);
    if (c.ok) {
      EXPECT_EQ(h.Heures * 10000 + h.Minutes * 100 + h.Secondes, c.hhmmss) << U8(c.texte);
    } else {
      // The message is checked only on refusal; what a success leaves in it is not laid down here.
      EXPECT_EQ(U8(msg), c.msg) << U8(c.texte);
    }
  }
  EXPECT_EQ(ZYMDateHeure::ConvertirChaineEnHeuresDec(u"01:30").Raw(), 15000);
  Currency dec;
  String msg;
  // This form reports failure through its result and msg, while the one-argument form above
  // raises, as the "x" case of the error table shows.
  EXPECT_TRUE(ZYMDateHeure::ConvertirChaineEnHeuresDec(u"00:00:30", dec, msg));
  EXPECT_EQ(dec.Raw(), 50);
}

TEST(DateHeureHeures, Validation) {
  // The two validators differ in what they accept: ValiderChaineHeures takes a duration of any
  // length, so 100:30 and 24:00 pass; ValiderChaineHeure takes a clock time, with two-digit hours
  // up to 23. Content is judged before width: "1:60" is also too short for a clock time, yet both
  // report the minutes.
  const struct {
    const char16_t* texte;
    // Seconds are either required or forbidden, never optional: "01:30" fails with true and
    // "01:30:00" fails with false.
    bool secondes;
    const char* heures;  // ValiderChaineHeures message, "" when valid
    const char* heure;   // ValiderChaineHeure message
  } cas[] = {
      {u"0730", false, "Le format n'est pas valide", "Le format n'est pas valide"},
      {u"a:30", false, "Les heures ne sont pas de forme numérique", "Les heures ne sont pas de forme numérique"},
      {u"-1:30", false, "Les heures sont négatives", "Les heures sont négatives"},
      {u"1:x", false, "Les minutes ne sont pas de forme numérique", "Les minutes ne sont pas de forme numérique"},
      {u"1:60", false, "Les minutes ne sont pas dans la plage 0-59", "Les minutes ne sont pas dans la plage 0-59"},
      {u"01:30:00", false, "Il ne doit pas y avoir de secondes", "Il ne doit pas y avoir de secondes"},
      {u"01:30", true, "Les secondes ne sont pas de forme numérique", "Les secondes ne sont pas de forme numérique"},
      {u"01:30:60", true, "Les secondes ne sont pas dans la plage 0-59", "Les secondes ne sont pas dans la plage 0-59"},
      {u"100:30", false, "", "La taille est invalide"},
      {u"7:30", false, "", "La taille est invalide"},
      {u"24:00", false, "", "Les heures dépassent 23 heures"},
      {u"23:59", false, "", ""},
      {u"23:59:59", true, "", ""},
  };
  for (const auto& c : cas) {
    String msg;
    // An empty expected message marks a valid text, so the same column gives both the result and
    // the wording.
    EXPECT_EQ(ZYMDateHeure::ValiderChaineHeures(c.texte, c.secondes, msg), *c.heures == 0) << U8(c.texte);
    if (*c.heures) {
      EXPECT_EQ(U8(msg), c.heures) << U8(c.texte);
    }
    // Cleared so that the first validator's message cannot pass for the second's.
    msg.clear();
    EXPECT_EQ(ZYMDateHeure::ValiderChaineHeure(c.texte, c.secondes, msg), *c.heure == 0) << U8(c.texte);
    if (*c.heure) {
      EXPECT_EQ(U8(msg), c.heure) << U8(c.texte);
    }
  }
}

TEST(DateHeureHeures, CleaningHourTexts) {
  // Digits are grouped from the right, so an odd count gets a leading zero: "730" becomes 07:30
  // and "73015" becomes 07:30:15. Blanks are dropped. The flag adds ":00" when seconds are
  // missing, but false does not remove seconds already present.
  const struct {
    const char16_t* texte;
    bool secondes;
    const char* attendu;
  } cas[] = {
      {u"", false, "00:00"},         {u"", true, "00:00:00"},       {u"730", false, "07:30"},
      {u"7:30", false, "07:30"},     {u"0730", true, "07:30:00"},   {u"07:30", true, "07:30:00"},
      {u"73015", false, "07:30:15"}, {u"7:30:15", true, "07:30:15"}, {u" 7 30 ", false, "07:30"},
      {u"123456", false, "12:34:56"},
  };
  for (const auto& c : cas)
    EXPECT_EQ(U8(ZYMDateHeure::NettoyerChaineHeure(c.texte, c.secondes)), c.attendu) << U8(c.texte);
}

TEST(DateHeureCalendrier, WeekDays) {
  // 15/03/2023 is a Wednesday.
  EXPECT_EQ(ZYMDateHeure::ObtenirNumJourSemaine(45000), 3);
  // The input counts from Sunday as 1, the output from Monday as 1, so Sunday moves from first to
  // last.
  EXPECT_EQ(ZYMDateHeure::ConvertirDayOfWeekVersNumJourSem(1), 7);
  EXPECT_EQ(ZYMDateHeure::ConvertirDayOfWeekVersNumJourSem(2), 1);
  EXPECT_EQ(ZYMDateHeure::ConvertirDayOfWeekVersNumJourSem(7), 6);
  // Day 45000 is a Wednesday, so the week runs from two days before to four days after; both
  // bounds keep the 0.25 time of day.
  EXPECT_DOUBLE_EQ(ZYMDateHeure::ObtenirDateDebutSemaine(45000.25), 44998.25);
  EXPECT_DOUBLE_EQ(ZYMDateHeure::ObtenirDateFinSemaine(45000.25), 45004.25);
  const char* noms[] = {"", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche", ""};
  // 0 and 8 lie just outside the week and give an empty name, not an error.
  for (int i = 0; i <= 8; ++i) EXPECT_EQ(U8(ZYMDateHeure::ObtenirNomJourDepuisNum(i)), noms[i]) << i;
  EXPECT_TRUE(ZYMDateHeure::EstJourOuvre(45002));
  EXPECT_FALSE(ZYMDateHeure::EstJourOuvre(45003));
  EXPECT_FALSE(ZYMDateHeure::EstJourOuvre(45004));

  // Both ends count, so a single working day gives 1. From 45000 to 45014, Wednesday to Wednesday,
  // the weeks give 3 + 5 + 3 = 11. Times are ignored: 45003.9 to 45005.1 is Saturday to Monday,
  // which gives 1. The long range of 53 weeks and a day gives 265 + 1, with no public holidays
  // taken out.
  const struct {
    TDateTime a, b;
    int ouvres;
  } cas[] = {{45003, 45004, 0}, {45000, 45000, 1}, {45000, 45014, 11}, {45003.9, 45005.1, 1}, {45000, 45371, 266}};
  for (const auto& c : cas) {
    EXPECT_EQ(ZYMDateHeure::NombreJoursOuvres(c.a, c.b), c.ouvres) << c.a << " " << c.b;
    // The bounds may come in either order.
    EXPECT_EQ(ZYMDateHeure::NombreJoursOuvres(c.b, c.a), c.ouvres) << c.b << " " << c.a;
  }
}

TEST(DateHeureCalendrier, PayrollPeriods) {
  // Only months and years count, not days: 12 + (3 - 1) = 14. The next line shows that order does
  // not matter.
  EXPECT_EQ(ZYMDateHeure::DifferenceMois(J(2023, 1, 15), J(2024, 3, 3)), 14);
  EXPECT_EQ(ZYMDateHeure::DifferenceMois(J(2024, 3, 3), J(2023, 1, 15)), 14);
  const struct {
    TDateTime deb, fin;
    // The nbJours values fit 30-day months with both ends counted, where a 31st or an end on the
    // last of February counts as 30: 31 March to 30 April gives 30 + 0 + 1 = 31. The sizes are on
    // another scale: the full year is 361 there, which equals eleven months of 30 plus 31, against
    // 360 days. A one-day period has size 0 but 1 day.
    int taille, nbMois, nbJours;
  } cas[] = {
      {J(2023, 1, 1), J(2023, 1, 31), 31, 1, 30},   {J(2023, 1, 15), J(2023, 2, 14), 30, 1, 30},
      {J(2023, 2, 1), J(2023, 2, 28), 28, 1, 30},   {J(2023, 1, 1), J(2023, 12, 31), 361, 12, 360},
      {J(2024, 2, 1), J(2024, 2, 29), 29, 1, 30},   {J(2023, 3, 31), J(2023, 4, 30), 30, 1, 31},
      {J(2023, 1, 10), J(2023, 1, 10), 0, 0, 1},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(ZYMDateHeure::TaillePeriode(c.deb, c.fin), c.taille) << c.deb;
    EXPECT_EQ(ZYMDateHeure::NbMoisPeriode(c.deb, c.fin), c.nbMois) << c.deb;
    EXPECT_EQ(ZYMDateHeure::NbJours(c.deb, c.fin), c.nbJours) << c.deb;
  }
  // Unlike DifferenceMois, NbJours needs its dates in order: a reversed period raises instead of
  // giving a negative count.
  EXPECT_THROW(ZYMDateHeure::NbJours(J(2023, 3, 1), J(2023, 2, 1)), rtl::EIntOverflow);
}

TEST(DateHeureCalendrier, MonthAndYearSteps) {
  // A start on the last day of its month lands on the last day of the target month, even a longer
  // one: 28/02/2023 plus 12 gives 29/02/2024. Other days keep their number, cut to the target
  // month's length, so 30 January plus 1 gives 28 February.
  const struct {
    TDateTime depuis;
    int mois;
    TDateTime attendu;
  } cas[] = {
      {J(2023, 2, 28), 1, J(2023, 3, 31)},           // end of month stays end of month
      {J(2023, 1, 31) + 0.5, 1, J(2023, 2, 28)},     // ... and drops the time
      {J(2023, 1, 30) + 0.25, 1, J(2023, 2, 28) + 0.25},
      {J(2023, 3, 15) + 0.5, 0, J(2023, 3, 15) + 0.5},
      {J(2023, 3, 15), -3, J(2022, 12, 15)},
      {J(2023, 3, 31), -1, J(2023, 2, 28)},
      {J(2023, 2, 28), 12, J(2024, 2, 29)},
      {J(2024, 2, 29), 12, J(2025, 2, 28)},
      {J(2023, 11, 30), 3, J(2024, 2, 29)},
  };
  for (const auto& c : cas) EXPECT_DOUBLE_EQ(ZYMDateHeure::DatePlusNMois(c.depuis, c.mois), c.attendu) << c.depuis;
  EXPECT_DOUBLE_EQ(ZYMDateHeure::DatePlusNAnnee(J(2023, 2, 28), 1), J(2024, 2, 29));
  // Adding days drops the time: 45000.7 counts as 45000.
  EXPECT_DOUBLE_EQ(ZYMDateHeure::DatePlusNJour(45000.7, 2), 45002);
  // True asks for the last day of a period rather than its anniversary: one year on is 1 March
  // 2024, and the day before it is 29 February.
  EXPECT_DOUBLE_EQ(ZYMDateHeure::DatePlusUnAn(J(2023, 3, 1), true), J(2024, 2, 29));
  EXPECT_DOUBLE_EQ(ZYMDateHeure::DatePlusUnAn(J(2023, 3, 15), false), J(2024, 3, 15));
  // Going back, the flag moves a day forward instead, from 15 to 16 March.
  EXPECT_DOUBLE_EQ(ZYMDateHeure::DateMoinsUnAn(J(2023, 3, 15), true), J(2022, 3, 16));
  EXPECT_DOUBLE_EQ(ZYMDateHeure::DateMoinsUnAn(J(2024, 2, 29), false), J(2023, 2, 28));
}

TEST(DateHeureCalendrier, MonthLengthsAndChecks) {
  EXPECT_EQ(ZYMDateHeure::NbJoursMois(2, 2000), 29);
  // A century year is a leap year only when divisible by 400, which is why 2000 has 29 days and
  // 1900 has 28.
  EXPECT_EQ(ZYMDateHeure::NbJoursMois(2, 1900), 28);
  EXPECT_EQ(ZYMDateHeure::NbJoursMois(2, 2024), 29);
  EXPECT_EQ(ZYMDateHeure::NbJoursMois(4, 2023), 30);
  EXPECT_EQ(ZYMDateHeure::NbJoursMois(12, 2023), 31);
  EXPECT_THROW(ZYMDateHeure::NbJoursMois(13, 2023), rtl::ERangeError);
  EXPECT_THROW(ZYMDateHeure::NbJoursMois(0, 2023), rtl::ERangeError);
  // A day beyond the month's end is lowered to its last day; one that fits comes back unchanged.
  EXPECT_EQ(ZYMDateHeure::TestJour(31, 2, 2023), 28);
  EXPECT_EQ(ZYMDateHeure::TestJour(15, 2, 2023), 15);
  // Outer blanks, single digits and a two-digit year are accepted; the next list shows that
  // slashes are required and that a fourth part is refused.
  for (const char16_t* bonne : {u"15/03/2023", u" 5/3/2023 ", u"15/03/23"})
    EXPECT_TRUE(ZYMDateHeure::VerifDate(bonne)) << U8(bonne);
  for (const char16_t* fausse : {u"31/02/2023", u"demain", u"", u"15-03-2023", u"15/03/2023/1"})
    EXPECT_FALSE(ZYMDateHeure::VerifDate(fausse)) << U8(fausse);
  // This overload takes the year first, while NbJoursMois and TestJour take it last.
  EXPECT_TRUE(ZYMDateHeure::VerifDate(2024, 2, 29));
  EXPECT_FALSE(ZYMDateHeure::VerifDate(2023, 2, 29));
  EXPECT_EQ(ZYMDateHeure::CompterNbMillisecondesDepuis1Janvier1970(J(1970, 1, 1)), 0);
  // A date before 1970 gives 0, never a negative count.
  EXPECT_EQ(ZYMDateHeure::CompterNbMillisecondesDepuis1Janvier1970(J(1969, 12, 31)), 0);
  // One and a half days: 1.5 * 86400000 = 129600000.
  EXPECT_EQ(ZYMDateHeure::CompterNbMillisecondesDepuis1Janvier1970(J(1970, 1, 2) + 0.5), 129600000);
  // Without an argument the count follows the current clock, so only a lower bound can be checked.
  EXPECT_GT(ZYMDateHeure::CompterNbMillisecondesDepuis1Janvier1970(), 1700000000000LL);
}

}  // namespace
