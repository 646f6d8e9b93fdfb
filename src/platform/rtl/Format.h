// Delphi's Format and float-to-text rules under French settings.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/rtl/String.h"

namespace rtl {

// The user's regional settings. French by default and never taken from the
// process locale: a service runs in the C locale and must print the same.
struct FormatSettings {
  char16_t DecimalSeparator = u',';
  char16_t ThousandSeparator = u'\u00A0';  // no-break space, as French Windows
  char16_t DateSeparator = u'/';
  char16_t TimeSeparator = u':';
  String ShortDateFormat = u"dd/MM/yyyy";
  String LongDateFormat = u"dddd d MMMM yyyy";
  String ShortTimeFormat = u"hh:mm";
  String LongTimeFormat = u"hh:mm:ss";
  String CurrencyString = u"€";
  uint8_t CurrencyFormat = 3;     // "1 234,56 €"
  uint8_t NegCurrFormat = 8;      // "-1 234,56 €"
  uint8_t CurrencyDecimals = 2;
  String ShortMonthNames[12] = {u"janv.", u"févr.", u"mars", u"avr.", u"mai", u"juin",
                                u"juil.", u"août", u"sept.", u"oct.", u"nov.", u"déc."};
  String LongMonthNames[12] = {u"janvier", u"février", u"mars", u"avril", u"mai", u"juin",
                               u"juillet", u"août", u"septembre", u"octobre", u"novembre", u"décembre"};
  String ShortDayNames[7] = {u"dim.", u"lun.", u"mar.", u"mer.", u"jeu.", u"ven.", u"sam."};
  String LongDayNames[7] = {u"dimanche", u"lundi", u"mardi", u"mercredi", u"jeudi", u"vendredi", u"samedi"};
  String TimeAMString = u"";
  String TimePMString = u"";
};

// The process-wide settings (French).
FormatSettings& DefaultFormatSettings();

// One argument of Format, as Delphi's array of const.
class FormatArg {
 public:
  enum class Kind { Integer, Int64, UInt64, Double, Currency, Text, Pointer };
  FormatArg(int v) : kind_(Kind::Integer), i_(v) {}
  FormatArg(long v) : kind_(Kind::Int64), i_(v) {}
  FormatArg(long long v) : kind_(Kind::Int64), i_(v) {}
  FormatArg(unsigned v) : kind_(Kind::Int64), i_(v) {}
  FormatArg(unsigned long v) : kind_(Kind::UInt64), i_(static_cast<int64_t>(v)) {}
  FormatArg(unsigned long long v) : kind_(Kind::UInt64), i_(static_cast<int64_t>(v)) {}
  FormatArg(double v) : kind_(Kind::Double), d_(v) {}
  FormatArg(const String& s) : kind_(Kind::Text), s_(s) {}
  FormatArg(StringView s) : kind_(Kind::Text), s_(s) {}
  FormatArg(const char16_t* s) : kind_(Kind::Text), s_(s ? s : u"") {}
  FormatArg(const void* p) : kind_(Kind::Pointer), i_(static_cast<int64_t>(reinterpret_cast<uintptr_t>(p))) {}
  FormatArg(char16_t c) : kind_(Kind::Text), s_(1, c) {}
  // A Currency value: v in units of 1/10000.
  static FormatArg FromCurrency(int64_t v) {
    FormatArg a(0);
    a.kind_ = Kind::Currency;
    a.i_ = v;
    return a;
  }

  Kind kind() const { return kind_; }
  int64_t AsInt() const { return i_; }
  double AsDouble() const { return d_; }
  const String& AsText() const { return s_; }

 private:
  Kind kind_;
  int64_t i_ = 0;
  double d_ = 0;
  String s_;
};

// Format(Fmt, Args): "%" [index ":"] ["-"] [width] ["." prec] type, with
// types d u e f g n m p s x and "*" for index, width or precision. A bad
// format or an argument of the wrong kind raises EConvertError.
String Format(StringView fmt, std::initializer_list<FormatArg> args);
String Format(StringView fmt, std::initializer_list<FormatArg> args, const FormatSettings& fs);

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
// FloatToStrF(Value, Format, Precision, Digits): decimal rounding half away
// from zero on the value's 18 significant digits, as the original run time.
String FloatToStrF(double v, TFloatFormat format, int precision, int digits,
                   const FormatSettings& fs = DefaultFormatSettings());
String FloatToStr(double v, const FormatSettings& fs);
// FormatFloat(Format, Value): sections ";" , "0", "#", ".", ",", "E+", quotes.
String FormatFloat(StringView format, double v, const FormatSettings& fs = DefaultFormatSettings());

// StrToInt and friends: optional sign, decimal digits, "$" or "0x" hexadecimal.
bool TryStrToInt(StringView s, int32_t& out);
bool TryStrToInt64(StringView s, int64_t& out);
int32_t StrToInt(StringView s);        // EConvertError "'%s' n'est pas une valeur entière correcte"
int64_t StrToInt64(StringView s);
int32_t StrToIntDef(StringView s, int32_t def);
// StrToFloat: the settings' decimal separator, optional exponent; blanks around allowed.
bool TryStrToFloat(StringView s, double& out, const FormatSettings& fs = DefaultFormatSettings());
double StrToFloat(StringView s, const FormatSettings& fs = DefaultFormatSettings());  // "'%s' n'est pas une valeur en virgule flottante correcte"

}  // namespace rtl
