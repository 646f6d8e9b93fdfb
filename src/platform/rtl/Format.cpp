/*
 * Turns numbers into text and text into numbers under given separators. Doubles and currency
 * amounts first become a Decimal, a string of decimal digits with an exponent; rounding and layout
 * then work on those digits, so DecimalToText and FormatFloat do no binary arithmetic on the
 * value. Format parses its specifiers, takes arguments in turn and sends real numbers through
 * DecimalToText. In the other direction, the Try parsers return false on bad text, and the StrTo
 * functions wrap them with an EConvertError or, in StrToIntDef, a default.
 */
#include "platform/rtl/Format.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/rtl/Exception.h"

namespace rtl {

// One shared object, created on first use. It is handed out by mutable reference, so a change made
// through it affects every later call that relies on the defaults.
FormatSettings& DefaultFormatSettings() {
  static FormatSettings fs;
  return fs;
}

namespace {

// A decimal value 0.d1d2d3... x 10^exponent, digits without leading zeros.
struct Decimal {
  bool negative = false;
  std::string digits;  // empty for zero
  int exponent = 0;
  bool special = false;  // NaN or infinity
  String specialText;
};

// Dropping zeros at the end leaves the value unchanged, because the exponent places the first
// digit, not the last. Zero ends up as an empty string with exponent 0, the form the rest of the
// code tests for.
void StripTrailingZeros(Decimal& d) {
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.exponent = 0;
}

// Lets printf produce the digits, then moves the point in front of them: 1234.5 prints as
// 1.2345...e+03 and becomes digits "12345" with exponent 4.
Decimal FromDouble(double v) {
  Decimal d;
  if (std::isnan(v)) {
    d.special = true;
    d.specialText = u"NAN";
    return d;
  }
  if (std::isinf(v)) {
    d.special = true;
    d.negative = v < 0;
    d.specialText = v < 0 ? u"-INF" : u"INF";
    return d;
  }
  // Negative zero is treated as plain zero and gets no sign.
  d.negative = std::signbit(v) && v != 0;
  if (v == 0) return d;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17e", std::fabs(v));  // 18 significant digits
  std::string s(buf);
  size_t e = s.find('e');
  for (size_t i = 0; i < e; ++i)
    if (s[i] != '.') d.digits.push_back(s[i]);
  // One more than printf's exponent, since printf leaves one digit before the point and Decimal
  // leaves none.
  d.exponent = std::atoi(s.c_str() + e + 1) + 1;
  StripTrailingZeros(d);
  return d;
}

Decimal FromCurrency(int64_t v) {
  Decimal d;
  d.negative = v < 0;
  // Adding 1 before negating avoids overflow on the lowest int64.
  uint64_t u = v < 0 ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v);
  if (u == 0) return d;
  d.digits = std::to_string(u);
  // The raw value counts 1/10000, so the point sits four digits from the right: 12.5 is raw
  // 125000, six digits, giving exponent 2. A raw 5 gives exponent -3, which is 0.0005.
  d.exponent = static_cast<int>(d.digits.size()) - 4;
  StripTrailingZeros(d);
  return d;
}

// Keeps at most n significant digits, rounding half away from zero.
void RoundSignificant(Decimal& d, int n) {
  if (n < 0) n = 0;
  if (static_cast<int>(d.digits.size()) <= n) return;
  bool up = d.digits[static_cast<size_t>(n)] >= '5';
  d.digits.resize(static_cast<size_t>(n));
  if (up) {
    int i = n - 1;
    // Carries through the nines: 9.99 kept to two digits turns "99" into "00", and the inserted 1
    // with the raised exponent makes it 10.
    while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
      d.digits[static_cast<size_t>(i)] = '0';
      --i;
    }
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      d.exponent += 1;
    } else {
      d.digits[static_cast<size_t>(i)]++;
    }
  }
  StripTrailingZeros(d);
}

void RoundDecimals(Decimal& d, int decimals) {
  // The number of digits to keep counts from the first significant one, so it depends on the
  // exponent: 12.345 to one decimal keeps 2 + 1 = 3 digits.
  int keep = d.exponent + decimals;
  // The first digit lies below even the rounding position, so the value is zero: 0.004 to one
  // decimal.
  if (keep < 0) {
    d.digits.clear();
    d.exponent = 0;
    return;
  }
  if (keep == 0) {
    // 0.5 and above round up to one unit of the last place.
    bool up = !d.digits.empty() && d.digits[0] >= '5';
    d.digits.clear();
    if (up) {
      // No digit survives, yet the value rounds up to one unit of the last place: 0.05 to one
      // decimal has exponent -1 and becomes "1" with exponent 0, which is 0.1.
      d.digits = "1";
      d.exponent = -decimals + 1;
    } else {
      d.exponent = 0;
    }
    return;
  }
  RoundSignificant(d, keep);
}

// Positions outside the stored digits read as zero. FixedText and ExponentText rely on this both
// for zeros after the point and for padding on the right.
char DigitAt(const Decimal& d, int i) {  // i-th digit, 0-based
  return (i >= 0 && i < static_cast<int>(d.digits.size())) ? d.digits[static_cast<size_t>(i)] : '0';
}

// Integer part with optional separators, then decimals.
String FixedText(const Decimal& d, int decimals, bool thousands, const FormatSettings& fs) {
  String out;
  const int intDigits = d.exponent > 0 ? d.exponent : 0;
  if (intDigits == 0) {
    out.push_back(u'0');
  } else {
    for (int i = 0; i < intDigits; ++i) {
      // A separator goes wherever a multiple of three digits remains: 1234567 gets one before 2
      // and one before 5. A separator of 0 turns grouping off.
      if (thousands && i > 0 && (intDigits - i) % 3 == 0 && fs.ThousandSeparator) out.push_back(fs.ThousandSeparator);
      out.push_back(static_cast<char16_t>(DigitAt(d, i)));
    }
  }
  if (decimals > 0) {
    out.push_back(fs.DecimalSeparator);
    // The index starts at the exponent, which may be negative: 0.05 has exponent -1, so index -1
    // gives 0 and index 0 gives 5.
    for (int k = 0; k < decimals; ++k) out.push_back(static_cast<char16_t>(DigitAt(d, d.exponent + k)));
  }
  return out;
}

String ExponentText(const Decimal& d, int precision, int expDigits, bool trimZeros, const FormatSettings& fs,
                    bool plusSign = true) {
  String out;
  out.push_back(static_cast<char16_t>(d.digits.empty() ? '0' : d.digits[0]));
  int shown = precision - 1;
  // Shows just the digits that are left after stripping, instead of filling up to the precision.
  if (trimZeros) shown = static_cast<int>(d.digits.size()) - 1;
  if (shown > 0) {
    out.push_back(fs.DecimalSeparator);
    for (int i = 1; i <= shown; ++i) out.push_back(static_cast<char16_t>(DigitAt(d, i)));
  }
  // One digit stands before the separator here, so the printed exponent is one less than the
  // Decimal's.
  int e = d.digits.empty() ? 0 : d.exponent - 1;
  out.push_back(u'E');
  if (e < 0) out.push_back(u'-');
  else if (plusSign) out.push_back(u'+');
  String ed = IntToStr(e < 0 ? -e : e);
  while (static_cast<int>(ed.size()) < expDigits) ed.insert(ed.begin(), u'0');
  out += ed;
  return out;
}

// Expects the number without a sign; the minus or the parentheses come from the chosen negative
// layout.
String CurrencyText(const String& number, bool negative, const FormatSettings& fs) {
  const String& c = fs.CurrencyString;
  if (!negative) {
    switch (fs.CurrencyFormat) {
      case 0: return c + number;
      case 1: return number + c;
      case 2: return c + u" " + number;
      default: return number + u" " + c;
    }
  }
  switch (fs.NegCurrFormat) {
    case 0: return u"(" + c + number + u")";
    case 1: return u"-" + c + number;
    case 2: return c + u"-" + number;
    case 3: return c + number + u"-";
    case 4: return u"(" + number + c + u")";
    case 5: return u"-" + number + c;
    case 6: return number + u"-" + c;
    case 7: return number + c + u"-";
    case 8: return u"-" + number + u" " + c;
    case 9: return u"-" + c + u" " + number;
    case 10: return number + u" " + c + u"-";
    case 11: return c + u" " + number + u"-";
    case 12: return c + u" -" + number;
    case 13: return number + u"- " + c;
    case 14: return u"(" + c + u" " + number + u")";
    default: return u"(" + number + u" " + c + u")";
  }
}

// Takes the Decimal by value because rounding alters it. Precision is the count of significant
// digits, capped at 18, the number FromDouble supplies; digits means decimals for the fixed
// layouts and the minimum exponent width for the others.
String DecimalToText(Decimal d, TFloatFormat format, int precision, int digits, const FormatSettings& fs) {
  if (d.special) return d.specialText;
  if (precision > 18) precision = 18;
  if (precision < 1) precision = 1;
  switch (format) {
    case TFloatFormat::ffGeneral: {
      RoundSignificant(d, precision);
      if (d.digits.empty()) return u"0";
      String body;
      // Plain notation is kept down to 0.0001, whose exponent is -3; 0.00001 has -4 and prints as
      // 1E-5. At the other end, more integer digits than the precision also switch to the exponent
      // form.
      if (d.exponent > precision || d.exponent < -3) {
        body = ExponentText(d, precision, digits < 0 ? 0 : (digits > 4 ? 4 : digits), true, fs, false);
      } else {
        // Digits beyond the integer part are decimals: 1234.5 has 5 digits and exponent 4, so one
        // decimal. For 12300, stored as "123" with exponent 5, the result is negative and no
        // decimals are shown.
        int decimals = static_cast<int>(d.digits.size()) - d.exponent;
        body = FixedText(d, decimals > 0 ? decimals : 0, false, fs);
      }
      return d.negative ? u"-" + body : body;
    }
    case TFloatFormat::ffExponent: {
      RoundSignificant(d, precision);
      String body = ExponentText(d, precision, digits < 0 ? 0 : (digits > 4 ? 4 : digits), false, fs);
      return (d.negative && !d.digits.empty()) ? u"-" + body : body;
    }
    default: {
      if (digits < 0) digits = 0;
      if (digits > 18) digits = 18;
      // Too many integer digits for the precision, so the fixed layouts fall back to the exponent
      // form.
      if (d.exponent > precision) {
        RoundSignificant(d, precision);
        String body = ExponentText(d, precision, 0, true, fs);
        return d.negative ? u"-" + body : body;
      }
      RoundSignificant(d, precision);
      RoundDecimals(d, digits);
      // The sign is decided after rounding, so -0.001 with two decimals prints without a minus.
      bool neg = d.negative && !d.digits.empty();
      String body = FixedText(d, digits, format != TFloatFormat::ffFixed, fs);
      if (format == TFloatFormat::ffCurrency) return CurrencyText(body, neg, fs);
      return neg ? u"-" + body : body;
    }
  }
}

[[noreturn]] void FormatError(StringView fmt) {
  throw EConvertError(u"Le format '" + String(fmt) + u"' est incorrect ou incompatible avec l'argument");
}

// Only ever lengthens: text already at or over the width is returned whole.
String Pad(String s, int width, bool left) {
  if (width > 0 && static_cast<int>(s.size()) < width) {
    String pad(static_cast<size_t>(width) - s.size(), u' ');
    s = left ? s + pad : pad + s;
  }
  return s;
}

}  // namespace

String FloatToStrF(double v, TFloatFormat format, int precision, int digits, const FormatSettings& fs) {
  return DecimalToText(FromDouble(v), format, precision, digits, fs);
}

String FloatToStr(double v, const FormatSettings& fs) {
  // Fifteen digits hide the noise of binary storage: 0.1 expands to 0.100000000000000006 at 18
  // digits and prints as 0,1 with a comma as separator.
  return DecimalToText(FromDouble(v), TFloatFormat::ffGeneral, 15, 0, fs);
}

String FloatToStr(double v) { return FloatToStr(v, DefaultFormatSettings()); }

String Format(StringView fmt, std::initializer_list<FormatArg> args) {
  return Format(fmt, args, DefaultFormatSettings());
}

String Format(StringView fmt, std::initializer_list<FormatArg> args, const FormatSettings& fs) {
  String out;
  const FormatArg* argv = args.begin();
  const int argc = static_cast<int>(args.size());
  int next = 0;
  size_t i = 0;
  auto readNumber = [&](int& value) -> bool {  // digits or '*'
    if (i < fmt.size() && fmt[i] == u'*') {
      ++i;
      if (next >= argc || argv[next].kind() != FormatArg::Kind::Integer) FormatError(fmt);
      value = static_cast<int>(argv[next++].AsInt());
      return true;
    }
    bool any = false;
    value = 0;
    while (i < fmt.size() && fmt[i] >= u'0' && fmt[i] <= u'9') {
      // Checked before each multiplication, so the int cannot overflow on a long run of digits.
      if (value > 100000) FormatError(fmt);
      value = value * 10 + (fmt[i] - u'0');
      ++i;
      any = true;
    }
    return any;
  };
  while (i < fmt.size()) {
    char16_t c = fmt[i];
    if (c != u'%') {
      out.push_back(c);
      ++i;
      continue;
    }
    ++i;
    if (i >= fmt.size()) FormatError(fmt);
    if (fmt[i] == u'%') {
      out.push_back(u'%');
      ++i;
      continue;
    }
    // [index ":"]
    int n = 0;
    // Digits here may be an index or a width, and only the colon tells. In "%5d" none follows, so
    // the position is put back and the 5 is read again as the width.
    size_t save = i;
    bool hasNum = readNumber(n);
    if (hasNum && i < fmt.size() && fmt[i] == u':') {
      // An index also moves the running position, so later specifiers without one continue from
      // there.
      next = n;
      ++i;
    } else {
      i = save;
    }
    bool left = false;
    if (i < fmt.size() && fmt[i] == u'-') {
      left = true;
      ++i;
    }
    int width = 0;
    readNumber(width);
    // Here -1 means no precision was given, which lets each type use its own default; a dot with
    // no digits means 0.
    int prec = -1;
    if (i < fmt.size() && fmt[i] == u'.') {
      ++i;
      if (!readNumber(prec)) prec = 0;
    }
    if (i >= fmt.size()) FormatError(fmt);
    char16_t type = fmt[i++];
    if (type >= u'a' && type <= u'z') type = static_cast<char16_t>(type - 32);
    // Running out of arguments is an error; arguments left over at the end are ignored.
    if (next >= argc) FormatError(fmt);
    const FormatArg& a = argv[next++];
    using K = FormatArg::Kind;
    String piece;
    switch (type) {
      case u'D':
      case u'U': {
        if (a.kind() != K::Integer && a.kind() != K::Int64 && a.kind() != K::UInt64) FormatError(fmt);
        int64_t v = a.AsInt();
        bool neg = false;
        String digits;
        if (type == u'U' || a.kind() == K::UInt64) {
          uint64_t u = static_cast<uint64_t>(v);
          // A 32-bit argument is cut back to 32 bits, so -1 prints as 4294967295 and not as the
          // 64-bit value.
          if (type == u'U' && a.kind() == K::Integer) u = static_cast<uint32_t>(v);
          digits = FromUtf8(std::to_string(u));
        } else {
          neg = v < 0;
          uint64_t u = neg ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v);
          digits = FromUtf8(std::to_string(u));
        }
        // Precision is a minimum count of digits and leaves the sign out: -5 under "%.3d" gives
        // "-005".
        if (prec > 0 && static_cast<int>(digits.size()) < prec) digits.insert(0, static_cast<size_t>(prec) - digits.size(), u'0');
        piece = neg ? u"-" + digits : digits;
        break;
      }
      case u'X': {
        if (a.kind() != K::Integer && a.kind() != K::Int64 && a.kind() != K::UInt64) FormatError(fmt);
        uint64_t u = static_cast<uint64_t>(a.AsInt());
        // As for U, a negative 32-bit value shows its 32-bit pattern without the extended sign
        // bits.
        if (a.kind() == K::Integer) u = static_cast<uint32_t>(a.AsInt());
        piece = IntToHex(u, 0);
        if (prec > 0 && static_cast<int>(piece.size()) < prec) piece.insert(0, static_cast<size_t>(prec) - piece.size(), u'0');
        break;
      }
      case u'P': {
        if (a.kind() != K::Pointer) FormatError(fmt);
        piece = IntToHex(static_cast<uint64_t>(a.AsInt()), 8);
        break;
      }
      case u'S': {
        if (a.kind() != K::Text) FormatError(fmt);
        piece = a.AsText();
        // For text, precision is a maximum length and cuts the end off.
        if (prec >= 0 && static_cast<int>(piece.size()) > prec) piece.resize(static_cast<size_t>(prec));
        break;
      }
      case u'E':
      case u'F':
      case u'G':
      case u'N':
      case u'M': {
        Decimal d;
        if (a.kind() == K::Double) d = FromDouble(a.AsDouble());
        else if (a.kind() == K::Currency) d = FromCurrency(a.AsInt());
        else FormatError(fmt);
        // For E and G the precision counts significant digits, 15 by default. For F, N and M it
        // counts decimals, and the 18 significant digits stay fixed.
        switch (type) {
          case u'E': piece = DecimalToText(d, TFloatFormat::ffExponent, prec < 0 ? 15 : prec, 3, fs); break;
          case u'G': piece = DecimalToText(d, TFloatFormat::ffGeneral, prec < 0 ? 15 : prec, 3, fs); break;
          case u'F': piece = DecimalToText(d, TFloatFormat::ffFixed, 18, prec < 0 ? 2 : prec, fs); break;
          case u'N': piece = DecimalToText(d, TFloatFormat::ffNumber, 18, prec < 0 ? 2 : prec, fs); break;
          default: piece = DecimalToText(d, TFloatFormat::ffCurrency, 18, prec < 0 ? fs.CurrencyDecimals : prec, fs); break;
        }
        break;
      }
      default:
        FormatError(fmt);
    }
    out += Pad(std::move(piece), width, left);
  }
  return out;
}

// ---------------------------------------------------------------- FormatFloat

String FormatFloat(StringView format, double v, const FormatSettings& fs) {
  // Split into up to three sections outside quotes.
  std::vector<String> sections;
  {
    String cur;
    char16_t quote = 0;
    for (char16_t c : format) {
      if (quote) {
        if (c == quote) quote = 0;
        // Quotes are kept in the section text, because the later passes need them to tell literals
        // from placeholders.
        cur.push_back(c);
      } else if (c == u'"' || c == u'\'') {
        quote = c;
        cur.push_back(c);
      } else if (c == u';') {
        sections.push_back(cur);
        cur.clear();
      } else {
        cur.push_back(c);
      }
    }
    sections.push_back(cur);
  }
  if (format.empty() || std::isnan(v) || std::isinf(v)) return FloatToStr(v, fs);
  String section = sections[0];
  bool negativeSection = false;
  // An empty negative section counts as absent, and the first section is used with a minus sign.
  if (v < 0 && sections.size() >= 2 && !sections[1].empty()) {
    section = sections[1];
    negativeSection = true;
  }
  // Inspect the chosen section.
  int intZeros = 0, intHashes = 0, decZeros = 0, decHashes = 0;
  bool thousands = false, point = false, scientific = false;
  int expDigits = 0;
  bool expPlus = false;
  {
    char16_t quote = 0;
    for (size_t k = 0; k < section.size(); ++k) {
      char16_t c = section[k];
      if (quote) {
        if (c == quote) quote = 0;
        continue;
      }
      if (c == u'"' || c == u'\'') { quote = c; continue; }
      if (scientific) {
        // After the exponent mark, zeros set the minimum exponent width and no longer count as
        // digits of the number.
        if (c == u'0') ++expDigits;
        continue;
      }
      if (c == u'0') { if (point) ++decZeros; else ++intZeros; }
      else if (c == u'#') { if (point) ++decHashes; else ++intHashes; }
      else if (c == u'.') point = true;
      else if (c == u',') thousands = true;
      else if ((c == u'E' || c == u'e') && k + 1 < section.size() && (section[k + 1] == u'+' || section[k + 1] == u'-')) {
        scientific = true;
        expPlus = section[k + 1] == u'+';
        ++k;
      }
    }
  }
  Decimal d = FromDouble(v);
  int decimals = decZeros + decHashes;
  int exponent = 0;
  if (scientific) {
    int intPlaces = intZeros + intHashes;
    if (intPlaces < 1) intPlaces = 1;
    // Places the requested integer digits first, then compensates in the exponent: 1234.5 under
    // "0.00E+00" keeps "123", so exponent becomes 4 - 1 = 3 and, with a comma as separator, the
    // text is "1,23E+03".
    RoundSignificant(d, intPlaces + decimals);
    if (!d.digits.empty()) {
      exponent = d.exponent - intPlaces;
      d.exponent = intPlaces;
    }
  } else {
    RoundSignificant(d, 18);
    RoundDecimals(d, decimals);
  }
  // Tested after rounding, so a small value that rounds to nothing uses the zero section too. The
  // recursion stops at once: a section holds no unquoted semicolon, so the nested call sees a
  // single one.
  if (d.digits.empty() && sections.size() >= 3 && !sections[2].empty()) {
    section = sections[2];
    return FormatFloat(section, 0.0, fs);
  }
  // Integer digits of the value, and those the picture forces.
  int valueIntDigits = d.exponent > 0 ? d.exponent : 0;
  // Zeros force digits while hashes do not, so 0.5 under "#.##" has no integer digit at all.
  int intDigits = valueIntDigits > intZeros ? valueIntDigits : intZeros;
  String intText;
  for (int k = 0; k < intDigits; ++k) {
    // Negative for the forced zeros in front: 7 under "000" gives -2, -1 and 0, hence "007".
    int idx = k - (intDigits - valueIntDigits);
    if (thousands && k > 0 && (intDigits - k) % 3 == 0 && fs.ThousandSeparator) intText.push_back(fs.ThousandSeparator);
    intText.push_back(static_cast<char16_t>(idx < 0 ? '0' : DigitAt(d, idx)));
  }
  String decText;
  for (int k = 0; k < decimals; ++k) {
    int idx = d.exponent + k;
    decText.push_back(static_cast<char16_t>(idx < 0 ? '0' : DigitAt(d, idx)));
  }
  while (static_cast<int>(decText.size()) > decZeros && !decText.empty() && decText.back() == u'0') decText.pop_back();
  // Rebuild the picture: literals stay where they are, the number goes where
  // the first digit placeholder stands.
  String out;
  bool numberDone = false;
  char16_t quote = 0;
  bool inExp = false;
  for (size_t k = 0; k < section.size(); ++k) {
    char16_t c = section[k];
    if (quote) {
      if (c == quote) quote = 0;
      else out.push_back(c);
      continue;
    }
    if (c == u'"' || c == u'\'') { quote = c; continue; }
    if (inExp) {
      // These zeros were already spent on the exponent width.
      if (c == u'0') continue;
      inExp = false;
    }
    if (c == u'0' || c == u'#' || c == u'.' || c == u',') {
      // The whole number is written at the first placeholder and the later ones print nothing, so
      // a literal standing among the placeholders comes out after the number.
      if (!numberDone) {
        out += intText;
        if (!decText.empty()) {
          out.push_back(fs.DecimalSeparator);
          out += decText;
        }
        numberDone = true;
      }
      continue;
    }
    if ((c == u'E' || c == u'e') && k + 1 < section.size() && (section[k + 1] == u'+' || section[k + 1] == u'-')) {
      if (!numberDone) {
        out += intText;
        numberDone = true;
      }
      out.push_back(c);
      if (exponent < 0) out.push_back(u'-');
      else if (expPlus) out.push_back(u'+');
      String ed = IntToStr(exponent < 0 ? -exponent : exponent);
      while (static_cast<int>(ed.size()) < expDigits) ed.insert(ed.begin(), u'0');
      out += ed;
      ++k;
      inExp = true;
      continue;
    }
    out.push_back(c);
  }
  bool isZero = d.digits.empty();
  // The minus goes before everything, literals included. It is left out when a negative section
  // was chosen, which carries its own marking, or when the value rounded to zero.
  if (v < 0 && !negativeSection && !isZero) out.insert(out.begin(), u'-');
  return out;
}

// ------------------------------------------------------------- conversions

bool TryStrToInt64(StringView s, int64_t& out) {
  size_t i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  size_t end = s.size();
  bool neg = false;
  if (i < end && (s[i] == u'-' || s[i] == u'+')) {
    neg = s[i] == u'-';
    ++i;
  }
  int base = 10;
  if (i < end && s[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < end && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  if (i >= end) return false;
  uint64_t acc = 0;
  // A negative number may reach one further than a positive one, so that the lowest int64 can be
  // read.
  const uint64_t limit = neg ? static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1
                             : static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  for (; i < end; ++i) {
    char16_t c = s[i];
    int dgt;
    if (c >= u'0' && c <= u'9') dgt = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f') dgt = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F') dgt = c - u'A' + 10;
    else return false;
    // Tests acc * base + dgt against the limit without computing it. At 922337203685477580 a
    // further 7 still passes, while 8 lowers the quotient to 922337203685477579 and is refused.
    if (acc > (limit - static_cast<uint64_t>(dgt)) / static_cast<uint64_t>(base)) {
      if (base != 16) return false;
      // Hexadecimal texts wrap into the type's bits, as the run time reads them.
      if (acc > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(dgt)) / 16) return false;
    }
    acc = acc * static_cast<uint64_t>(base) + static_cast<uint64_t>(dgt);
  }
  // Negation is done unsigned, where it is defined for every value. Sixteen hexadecimal F, with no
  // sign, fill all 64 bits and come out as -1.
  out = neg ? static_cast<int64_t>(0 - acc) : static_cast<int64_t>(acc);
  return true;
}

bool TryStrToInt(StringView s, int32_t& out) {
  int64_t v;
  if (!TryStrToInt64(s, v)) return false;
  // The text has already parsed, so a $ or x can only be the prefix and a search is enough.
  bool hex = s.find(u'$') != StringView::npos || s.find(u'x') != StringView::npos || s.find(u'X') != StringView::npos;
  // Hexadecimal values up to 32 bits wrap into the sign: $FFFFFFFF gives -1, where the same number
  // written in decimal is refused.
  if (hex && v >= 0 && v <= 0xFFFFFFFFLL) {
    out = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
  }
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  out = static_cast<int32_t>(v);
  return true;
}

int32_t StrToInt(StringView s) {
  int32_t v;
  if (!TryStrToInt(s, v)) throw EConvertError(u"'" + String(s) + u"' n'est pas une valeur entière correcte");
  return v;
}

int64_t StrToInt64(StringView s) {
  int64_t v;
  if (!TryStrToInt64(s, v)) throw EConvertError(u"'" + String(s) + u"' n'est pas une valeur entière correcte");
  return v;
}

int32_t StrToIntDef(StringView s, int32_t def) {
  int32_t v;
  return TryStrToInt(s, v) ? v : def;
}

// Copies the text into ASCII with a "." as separator, letting through only digits, one separator,
// signs and one exponent mark. Words such as "inf" and hexadecimal forms, which strtod would
// accept, are thus refused beforehand.
bool TryStrToFloat(StringView s, double& out, const FormatSettings& fs) {
  String t = Trim(s);
  if (t.empty()) return false;
  std::string ascii;
  ascii.reserve(t.size());
  bool seenSep = false, seenDigit = false, seenExp = false;
  for (size_t k = 0; k < t.size(); ++k) {
    char16_t c = t[k];
    if (c >= u'0' && c <= u'9') {
      ascii.push_back(static_cast<char>(c));
      seenDigit = true;
    } else if (c == fs.DecimalSeparator && !seenSep && !seenExp) {
      ascii.push_back('.');
      // The copy loop refuses a second separator, or one inside the exponent.
      seenSep = true;
    } else if ((c == u'+' || c == u'-') && (k == 0 || t[k - 1] == u'E' || t[k - 1] == u'e')) {
      ascii.push_back(static_cast<char>(c));
    } else if ((c == u'E' || c == u'e') && seenDigit && !seenExp) {
      ascii.push_back('e');
      seenExp = true;
    } else {
      return false;
    }
  }
  if (!seenDigit) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(ascii.c_str(), &end);
  // The end test catches text strtod stopped short in, such as "1e", and the infinity test catches
  // overflow, as in "1e999".
  if (end != ascii.c_str() + ascii.size() || std::isinf(v) || std::isnan(v)) return false;
  out = v;
  return true;
}

double StrToFloat(StringView s, const FormatSettings& fs) {
  double v;
  if (!TryStrToFloat(s, v, fs))
    throw EConvertError(u"'" + String(s) + u"' n'est pas une valeur en virgule flottante correcte");
  return v;
}

}  // namespace rtl
