// Values written as SQL literals. ZYMValSQL holds the dialect-independent
// forms and reaches a dialect's forms through the class the caller names
// (ZYMValSQLJet is the one dialect): ZYMValSQLJet::Booleen(u"1") gives the
// Jet literal of true.
#pragma once

#include "platform/db/DataSet.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"

namespace rtl {
// The run time's error for an operation left abstract.
class EAbstractError : public Exception { using Exception::Exception; };
}  // namespace rtl

class ZYMValSQL {
 public:
  ZYMValSQL() = delete;

  // The dialect's forms, abstract here: each raises rtl::EAbstractError.
  static String Booleen(bool Valeur);
  static String Texte(const String& Valeur);
  static String Reel(long double Valeur);
  static String LaDate(TDateTime Valeur);
  static String Heure(TDateTime Valeur);
  static String DateHeure(TDateTime Valeur);
  static String DateHeure(const String& Valeur);

  // Dialect-independent forms.
  static String BooleenFrancais(bool Valeur);
  // The amount's general text form with its decimal separator as ".".
  static String Monnaie(rtl::Currency Valeur);
  static String Double(double Valeur);
  // A literal of a field value given as text; a number or date that does not
  // read raises rtl::EConvertError.
  static String ValeurChamp(db::TFieldType TypeChamp, const String& Valeur);

 protected:
  // The non-virtual string forms, written once over a dialect D.
  template <class D>
  struct Formes {
    static String Booleen(const String& Valeur);
    static String Reel(const String& Valeur);
    static String LaDate(const String& Valeur);
    static String Heure(const String& Valeur);
    static String Valeur(const String& Valeur, db::TFieldType TypeValeur);
  };
};

class ZYMValSQLJet : public ZYMValSQL {
 public:
  static String Booleen(bool Valeur);                   // "TRUE" / "FALSE"
  static String Texte(const String& Valeur);            // double quotes, doubled inside
  static String Reel(long double Valeur);               // general form, first "," as "."
  static String LaDate(TDateTime Valeur);               // DATESERIAL(y, m, d)
  static String Heure(TDateTime Valeur);                // TIMESERIAL(h, n, s)
  static String DateHeure(TDateTime Valeur);            // LaDate + " + " + Heure
  static String DateHeure(const String& Valeur);

  // Empty, "0" and "Faux" are false; any other text true.
  static String Booleen(const String& Valeur) { return Formes<ZYMValSQLJet>::Booleen(Valeur); }
  static String Booleen(const char16_t* Valeur) { return Booleen(String(Valeur)); }
  static String Reel(const String& Valeur) { return Formes<ZYMValSQLJet>::Reel(Valeur); }
  static String LaDate(const String& Valeur) { return Formes<ZYMValSQLJet>::LaDate(Valeur); }
  // Read with the date reader: a date alone gives TIMESERIAL(0, 0, 0).
  static String Heure(const String& Valeur) { return Formes<ZYMValSQLJet>::Heure(Valeur); }
  static String Valeur(const String& Valeur, db::TFieldType TypeValeur) {
    return Formes<ZYMValSQLJet>::Valeur(Valeur, TypeValeur);
  }
};
