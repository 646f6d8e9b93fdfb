// Dates and times between the base strings (yyyyMMdd, hhmmss), date-times and
// decimal hours, and the calendar arithmetic of payroll periods.
#pragma once

#include <cstdint>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/String.h"

// A duration or a time of day, depending on the caller. The zero defaults let code fill only some
// of the fields, as the time-range conversion does with the seconds. Minutes and seconds are
// unsigned, so only the hours can carry a sign.
struct TZYMHrsMinSec {
  int32_t Heures = 0;  // may exceed 23
  uint16_t Minutes = 0;
  uint16_t Secondes = 0;
};

class ZYMDateHeure {
 public:
  ZYMDateHeure() = delete;

  static String ConvertirAnMoJoEnChaineBase(int Annee, int Mois, int Jour);
  static String ConvertirAnMoJoEnChaineBase(const String& Annee, const String& Mois, const String& Jour);
  static String ConvertirChaineDateEnChaineBase(const String& Valeur);
  static String ConvertirChaineBaseEnChaineDate(const String& Valeur);
  // This function and the next accept an empty string as 0; the combined form after them requires
  // all 14 characters.
  static TDateTime ConvertirChaineDateBaseEnDateTime(const String& ChaineDate);
  static TDateTime ConvertirChaineHeureBaseEnDateTime(const String& ChaineHeure);
  static TDateTime ConvertirChaineDateHeureBaseEnDateTime(const String& ChaineDateHeure);
  static String ConvertirDateTimeEnChaine(TDateTime DateTime);

  static TZYMHrsMinSec ConvertirDateTimeEnHrsMinSec(TDateTime DateTime);
  static TDateTime ConvertirHrsMinSecEnDateTime(const TZYMHrsMinSec& HrsMinSec);
  // Seconds count as sixtieths of a hundredth of an hour, both ways.
  static Currency ConvertirHrsMinSecEnHeuresDec(const TZYMHrsMinSec& HrsMinSec);
  static TZYMHrsMinSec ConvertirHeuresDecEnHrsMinSec(Currency HeuresDecimales);
  static Currency ConvertirDateTimeEnHeuresDec(TDateTime DateTime);
  static TDateTime ConvertirHeuresDecEnDateTime(Currency HeuresDecimales);
  static String ConvertirDateTimeEnChaineHeures(TDateTime DateTime, bool AvecSecondes);
  static TDateTime ConvertirChaineHeuresEnDateTime(const String& ChaineHeures);
  static String ConvertirHrsMinSecEnChaineHeures(const TZYMHrsMinSec& HrsMinSec, bool AvecSecondes);
  static TZYMHrsMinSec ConvertirChaineHeuresEnHrsMinSec(const String& ChaineHeures);
  static Currency ConvertirPlageHoraireEnNbHeuresDec(TDateTime HeureDeb, TDateTime HeureFin);
  // The bool forms leave the output value untouched when they return false and explain why in
  // MsgErr. The one-argument ConvertirChaineEnHeuresDec raises instead and drops that message.
  static bool ConvertirChaineEnHrsMinSec(const String& Chaine, TZYMHrsMinSec& HrsMinSec, String& MsgErr);
  static bool ConvertirChaineEnHeuresDec(const String& Chaine, Currency& HeuresDecimales, String& MsgErr);
  static Currency ConvertirChaineEnHeuresDec(const String& Chaine);
  static bool EstUneDureeEnHeures(const String& Valeur);
  // Checks a duration, whose hours may go past 23; ValiderChaineHeure below adds the limits of a
  // time of day. AvecSecondes makes the seconds mandatory, not optional.
  static bool ValiderChaineHeures(const String& ChaineHeures, bool AvecSecondes, String& MsgErr);
  static bool ValiderChaineHeure(const String& ChaineHeure, bool AvecSecondes, String& MsgErr);
  // Meant to run before ValiderChaineHeure: it completes the layout of typed text without checking
  // that the parts are numbers or in range. Blank input becomes midnight.
  static String NettoyerChaineHeure(const String& ChaineHeure, bool AvecSecondes);

  static bool VerifDate(const String& D);
  static bool VerifDate(uint16_t A, uint16_t M, uint16_t J);
  static int64_t CompterNbMillisecondesDepuis1Janvier1970(TDateTime DateFin);
  static int64_t CompterNbMillisecondesDepuis1Janvier1970();

  // Monday 1 ... Sunday 7.
  static int ConvertirDayOfWeekVersNumJourSem(int pDayOfWeek);
  static int ObtenirNumJourSemaine(TDateTime LaDate);
  // Both week bounds keep the time of day of LaDate, so truncate them before comparing with pure
  // dates.
  static TDateTime ObtenirDateDebutSemaine(TDateTime LaDate);
  static TDateTime ObtenirDateFinSemaine(TDateTime LaDate);
  static String ObtenirNomJourDepuisNum(int NumJour);
  static bool EstJourOuvre(TDateTime DateTraitement);
  static int NombreJoursOuvres(TDateTime DateDeb, TDateTime DateFin);

  // Choose the measure with care: this one compares calendar months only, TaillePeriode counts
  // days on a 360-day year, and NbMoisPeriode derives its months from that count.
  static int DifferenceMois(TDateTime D1, TDateTime D2);
  static int TaillePeriode(TDateTime D1, TDateTime D2);
  static int NbMoisPeriode(TDateTime D1, TDateTime D2);
  // 30-day months; the last day of a month counts as the 30th.
  static int NbJours(TDateTime Deb, TDateTime Fin);
  static TDateTime DatePlusNJour(TDateTime LaDate, int NbJourEnPlus);
  // A start on the last day of its month lands on the last day of the target month. DatePlusNAnnee
  // inherits this, DatePlusUnAn does not: from 28/02/2023, one year on is 29/02/2024 with the
  // former and 28/02/2024 with the latter when JourInclu is false.
  static TDateTime DatePlusNMois(TDateTime LaDate, int NbMoisEnPlus);
  static TDateTime DatePlusNAnnee(TDateTime LaDate, int NbAnneeEnPlus);
  static TDateTime DatePlusUnAn(TDateTime D, bool JourInclu);
  static TDateTime DateMoinsUnAn(TDateTime D, bool JourInclu);
  static int TestJour(int JourTest, int MoisTest, int AnneeTest);
  static int NbJoursMois(int Mois, int Annee);
};
