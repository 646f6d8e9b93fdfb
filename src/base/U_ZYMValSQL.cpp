/*
 * Turns values into the text of SQL literals, either by field type or through a dialect's own
 * forms. The ZYMValSQL stubs throw, and since the methods are static, a dialect replaces them by
 * hiding, so the class named in the call decides which form runs. The string forms in Formes parse
 * their text, then hand a typed value back to the dialect D, which writes the literal. Text is
 * quoted with its delimiter doubled, and numeric text that is passed through unquoted is checked
 * first. The decimal separator comes from the shared format settings, except in the Jet Reel,
 * which looks for a comma.
 */
#include "base/U_ZYMValSQL.h"

#include <cmath>

#include "base/U_ZYMType.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Format.h"

namespace {

[[noreturn]] void Abstrait() { throw rtl::EAbstractError(u"Erreur abstraite"); }

// Wraps v in q and doubles each q inside, so the content cannot close the literal early: with a
// single quote, O'Neil becomes 'O''Neil'.
String Quoter(const String& v, char16_t q) {
  String out(1, q);
  for (char16_t c : v) {
    out.push_back(c);
    if (c == q) out.push_back(c);
  }
  out.push_back(q);
  return out;
}

// An optional sign and decimal digits, blanks around: what an integer
// column's text can hold. Anything else would be SQL of its own.
bool EstEntierDecimal(const String& v) {
  String t = rtl::Trim(v);
  size_t i = (!t.empty() && (t[0] == u'-' || t[0] == u'+')) ? 1 : 0;
  // Refuses blank text and a lone sign: for "-", i is 1 and so is the size.
  if (i >= t.size()) return false;
  for (; i < t.size(); ++i)
    if (t[i] < u'0' || t[i] > u'9') return false;
  return true;
}

[[noreturn]] void PasUnEntier(const String& v) {
  throw rtl::EConvertError(u"'" + v + u"' n'est pas une valeur entière correcte");
}

// Accepts an optional sign, digits and at most one point, with blanks around. ".5" and "5." pass;
// ".", "1.2.3", "1,5" and "1e5" do not, so the text must already use the SQL decimal point.
bool EstNombreSQL(const String& v) {
  String t = rtl::Trim(v);
  if (t.empty()) return false;
  size_t i = (t[0] == u'-' || t[0] == u'+') ? 1 : 0;
  bool chiffre = false, point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= u'0' && t[i] <= u'9') chiffre = true;
    else if (t[i] == u'.' && !point) point = true;
    else return false;
  }
  return chiffre;
}

}  // namespace

String ZYMValSQL::Booleen(bool) { Abstrait(); }
String ZYMValSQL::Texte(const String&) { Abstrait(); }
String ZYMValSQL::Reel(long double) { Abstrait(); }
String ZYMValSQL::LaDate(TDateTime) { Abstrait(); }
String ZYMValSQL::Heure(TDateTime) { Abstrait(); }
String ZYMValSQL::DateHeure(TDateTime) { Abstrait(); }
String ZYMValSQL::DateHeure(const String&) { Abstrait(); }

String ZYMValSQL::BooleenFrancais(bool Valeur) { return Valeur ? u"VRAI" : u"FAUX"; }

String ZYMValSQL::Monnaie(rtl::Currency Valeur) {
  String t = rtl::CurrToStr(Valeur);
  size_t p = t.find(rtl::DefaultFormatSettings().DecimalSeparator);
  if (p != String::npos) t[p] = u'.';
  return t;
}

// The decimal separator of the format settings becomes a point, because a comma in SQL would split
// the number into two values.
String ZYMValSQL::Double(double Valeur) {
  String t = rtl::FloatToStr(Valeur);
  char16_t sep = rtl::DefaultFormatSettings().DecimalSeparator;
  for (auto& c : t)
    if (c == sep) c = u'.';
  return t;
}

// Picks the literal by column type: text is quoted, blank numbers become NULL, and a type without
// its own case is quoted like text.
String ZYMValSQL::ValeurChamp(db::TFieldType TypeChamp, const String& Valeur) {
  using namespace db;
  switch (TypeChamp) {
    case ftString:
    case ftWideString:
      return Quoter(Valeur, u'\'');
    case ftMemo:
    case ftWideMemo:
      // Formater drops a trailing #0 before quoting, so it does not end up inside the literal.
      return Quoter(ZYMMemo::Formater(Valeur), u'\'');
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
      if (rtl::Trim(Valeur).empty()) return u"NULL";
      if (!EstEntierDecimal(Valeur)) PasUnEntier(Valeur);
      // The text goes out as received, with its sign, blanks and leading zeros, which is why the
      // check above has to come first.
      return Valeur;
    case ftBoolean: {
      String u = rtl::UpperCase(Valeur);
      double d;
      if (u == u"FAUX" || u.empty()) return u"FALSE";
      if (u == u"VRAI") return u"TRUE";
      // Numeric text counts as true unless it is zero: "2" gives TRUE, "0" gives FALSE.
      if (rtl::TryStrToFloat(Valeur, d)) return d == 0 ? u"FALSE" : u"TRUE";
      // Other words (TRUE, FALSE...) pass upper-cased; nothing else may reach the SQL.
      for (char16_t c : u)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'))
          throw rtl::EConvertError(u"'" + Valeur + u"' n'est pas une valeur booléenne correcte");
      return u;
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD:
      if (rtl::Trim(Valeur).empty()) return u"NULL";
      // Parsing and rewriting moves the number from the local separator to the point, and makes
      // unreadable text raise instead of reaching the SQL.
      return Double(rtl::StrToFloat(Valeur));
    case ftDate:
    case ftDateTime: {
      TDateTime dt = Valeur.empty() ? 0 : rtl::StrToDateTime(Valeur);
      // The whole part of a TDateTime counts days and the fraction is the time of day, so 0.75 has
      // no date and gives TIMESERIAL(18,0,0). Zero, which empty text also yields, falls through to
      // "0".
      double jour = std::trunc(dt);
      bool aDate = jour != 0;
      bool aHeure = std::fabs(dt - jour) != 0;
      int y, m, d, h, n, s, ms;
      rtl::DecodeDate(dt, y, m, d);
      rtl::DecodeTime(dt, h, n, s, ms);
      if (aDate && aHeure) {
        String sep(1, rtl::DefaultFormatSettings().TimeSeparator);
        // Day first, then month and year, with padded fields: 5 March 2024 at 14:07:09 gives
        // '05-03-2024 14:07:09' when the time separator is a colon. Milliseconds are dropped.
        return rtl::Format(u"'%.2d-%.2d-%.4d %.2d%s%.2d%s%.2d'", {d, m, y, h, sep, n, sep, s});
      }
      if (aDate) return rtl::Format(u"DATESERIAL(%d,%d,%d)", {y, m, d});
      if (aHeure) return rtl::Format(u"TIMESERIAL(%d,%d,%d)", {h, n, s});
      return u"0";
    }
    default:
      return Quoter(Valeur, u'\'');
  }
}

// The bool argument selects the dialect's bool overload, not this string form again. The
// comparison is case-sensitive, unlike ValeurChamp, which upper-cases first.
template <class D>
String ZYMValSQL::Formes<D>::Booleen(const String& Valeur) {
  return D::Booleen(!(Valeur.empty() || Valeur == u"0" || Valeur == u"Faux"));
}

template <class D>
String ZYMValSQL::Formes<D>::Reel(const String& Valeur) {
  return D::Reel(static_cast<long double>(rtl::StrToFloat(Valeur)));
}

template <class D>
String ZYMValSQL::Formes<D>::LaDate(const String& Valeur) {
  return D::LaDate(rtl::StrToDate(Valeur));
}

template <class D>
String ZYMValSQL::Formes<D>::Heure(const String& Valeur) {
  return D::Heure(rtl::StrToDate(Valeur));
}

// Booleen, Reel, LaDate and Heure are the string forms of this struct, while Texte and DateHeure
// go straight to the dialect.
template <class D>
String ZYMValSQL::Formes<D>::Valeur(const String& Valeur, db::TFieldType TypeValeur) {
  using namespace db;
  switch (TypeValeur) {
    case ftString:
    case ftMemo:
    case ftWideMemo:
    case ftWideString:  // quoted too: a text must never reach the SQL bare
    case ftFixedChar:
    case ftFixedWideChar:
      return D::Texte(Valeur);
    case ftBoolean: return Booleen(Valeur);
    case ftFloat: return Reel(Valeur);
    case ftDate: return LaDate(Valeur);
    case ftTime: return Heure(Valeur);
    case ftDateTime: return D::DateHeure(Valeur);
    default:
      // Numbers pass as they are; any other text would be SQL of its own.
      if (rtl::Trim(Valeur).empty() || EstNombreSQL(Valeur)) return Valeur;
      throw rtl::EConvertError(u"'" + Valeur + u"' n'est pas une valeur numérique correcte");
  }
}

// ---- Jet ----

String ZYMValSQLJet::Booleen(bool Valeur) { return Valeur ? u"TRUE" : u"FALSE"; }

String ZYMValSQLJet::Texte(const String& Valeur) { return Quoter(Valeur, u'"'); }

// The value is narrowed to double before formatting, so digits beyond double precision are lost.
String ZYMValSQLJet::Reel(long double Valeur) {
  String t = rtl::FloatToStr(static_cast<double>(Valeur));
  size_t p = t.find(u',');
  if (p != String::npos) t[p] = u'.';
  return t;
}

String ZYMValSQLJet::LaDate(TDateTime Valeur) {
  int y, m, d;
  rtl::DecodeDate(Valeur, y, m, d);
  return rtl::Format(u"DATESERIAL(%d, %d, %d)", {y, m, d});
}

String ZYMValSQLJet::Heure(TDateTime Valeur) {
  int h, n, s, ms;
  rtl::DecodeTime(Valeur, h, n, s, ms);
  return rtl::Format(u"TIMESERIAL(%d, %d, %d)", {h, n, s});
}

String ZYMValSQLJet::DateHeure(TDateTime Valeur) { return LaDate(Valeur) + u" + " + Heure(Valeur); }

String ZYMValSQLJet::DateHeure(const String& Valeur) { return LaDate(Valeur) + u" + " + Heure(Valeur); }

// The Formes members are defined in this source file, while the header's inline wrappers call them
// from elsewhere. This instantiation gives the linker their code; a further dialect needs its own
// line here.
template struct ZYMValSQL::Formes<ZYMValSQLJet>;
