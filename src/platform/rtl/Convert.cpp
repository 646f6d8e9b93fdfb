/*
 * Turns typed text into currency amounts, dates and times and writes them back, following the
 * separators and short date order of the given FormatSettings. Each Try reader parses into locals
 * and sets its out argument on success only; its throwing twin calls it and raises EConvertError
 * with the text quoted. The date and time readers share a Lecteur cursor, so a date and the time
 * after it are read in sequence, and the caller then checks that only blanks are left.
 * StringReplace stands apart from these.
 */
#include "platform/rtl/Convert.h"

#include <cmath>
#include <limits>

#include "platform/rtl/Exception.h"

namespace rtl {

// Works on a whole count of 1/10000, so no binary fraction enters: with a comma as separator,
// "12,5" is read as 125 with one decimal, then scaled by 1000 to 125000.
bool TryStrToCurr(StringView s, Currency& out, const FormatSettings& fs) {
  String t = Trim(s);
  size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) neg = t[i++] == u'-';
  // Accumulated in 1/10000 with one more digit for rounding.
  __int128 entier = 0;
  int decimales = 0;
  bool chiffre = false, sep = false;
  int reste = -1;       // fifth decimal, for rounding
  bool apresReste = false;  // any non-zero digit after the fifth
  for (; i < t.size(); ++i) {
    char16_t c = t[i];
    if (c >= u'0' && c <= u'9') {
      chiffre = true;
      int d = c - u'0';
      if (!sep) {
        entier = entier * 10 + d;
        // Stops a long run of digits before the accumulator can overflow. The slack of one lets
        // borderline values through to the exact range test at the end.
        if (entier > static_cast<__int128>(std::numeric_limits<int64_t>::max()) / 10000 + 1) return false;
      } else if (decimales < 4) {
        entier = entier * 10 + d;
        ++decimales;
      } else if (reste < 0) {
        reste = d;
      } else if (d != 0) {
        apresReste = true;
      }
      continue;
    }
    if (c == fs.DecimalSeparator && !sep) {
      sep = true;
      continue;
    }
    return false;
  }
  if (!chiffre) return false;
  // The digits were read as one integer: scale it to 1/10000.
  __int128 v = entier;
  for (int k = decimales; k < 4; ++k) v *= 10;
  // Ties go to the even unit: 1,00005 stays at 10000 and 1,00015 becomes 10002, while 1,000051
  // goes up to 10001 because a non-zero digit follows the 5. This runs on the magnitude, before
  // the sign, so negatives round alike.
  if (reste > 5 || (reste == 5 && (apresReste || (v & 1)))) ++v;
  if (neg) v = -v;
  if (v > std::numeric_limits<int64_t>::max() || v < std::numeric_limits<int64_t>::min()) return false;
  out = Currency::FromRaw(static_cast<int64_t>(v));
  return true;
}

Currency StrToCurr(StringView s, const FormatSettings& fs) {
  Currency c;
  if (!TryStrToCurr(s, c, fs)) throw EConvertError(u"'" + String(s) + u"' n'est pas une valeur monétaire correcte");
  return c;
}

String CurrToStr(Currency c, const FormatSettings& fs) {
  int64_t raw = c.Raw();
  bool neg = raw < 0;
  // Negated as unsigned because the lowest int64 has no positive counterpart.
  uint64_t a = neg ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  String out = neg ? String(u"-") : String();
  out += FromUtf8(std::to_string(a / 10000));
  uint64_t frac = a % 10000;
  if (frac) {
    // Adding 10000 keeps the leading zeros: 500 gives "10500", dropping the first character leaves
    // "0500", and trimming leaves "05".
    String f = FromUtf8(std::to_string(frac + 10000)).substr(1);
    while (!f.empty() && f.back() == u'0') f.pop_back();
    out += fs.DecimalSeparator;
    out += f;
  }
  return out;
}

namespace {

struct Lecteur {
  StringView s;
  size_t i = 0;
  void Blancs() {
    while (i < s.size() && s[i] == u' ') ++i;
  }
  bool Fin() const { return i >= s.size(); }
  // Blanks are skipped even when the character is absent, but the character is consumed only on a
  // match, so a caller can go on to try another one.
  bool Car(char16_t c) {
    Blancs();
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  // A run of digits; `chiffres` gives how many.
  bool Nombre(int& v, int& chiffres) {
    Blancs();
    size_t d = i;
    int64_t acc = 0;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
      acc = acc * 10 + (s[i] - u'0');
      // Keeps the value well inside int however long the run is.
      if (acc > 1000000) return false;
      ++i;
    }
    chiffres = static_cast<int>(i - d);
    v = static_cast<int>(acc);
    return chiffres > 0;
  }
};

// Day-month-year order from the short date format.
int OrdreDate(const FormatSettings& fs) {
  // The first d, m or y met decides; a format with none of them counts as day first.
  for (char16_t c : fs.ShortDateFormat) {
    if (c == u'd' || c == u'D') return 0;  // DMY
    if (c == u'm' || c == u'M') return 1;  // MDY
    if (c == u'y' || c == u'Y') return 2;  // YMD
  }
  return 0;
}

bool LireDate(Lecteur& r, TDateTime& out, const FormatSettings& fs) {
  int n[3], c[3], k = 0;
  if (!r.Nombre(n[0], c[0])) return false;
  k = 1;
  while (k < 3 && r.Car(fs.DateSeparator)) {
    if (!r.Nombre(n[k], c[k])) return false;
    ++k;
  }
  // A lone number is no date. With "/" as the date separator, this is how "12:30" fails here and
  // lets TryStrToDateTime read it as a time.
  if (k < 2) return false;
  int y, m, d;
  int ordre = OrdreDate(fs);
  int anneeCourante, mc, dc;
  DecodeDate(Now(), anneeCourante, mc, dc);
  bool yearGiven = k == 3;
  int yc = 0;
  if (k == 2) {
    y = anneeCourante;
    if (ordre == 1) {
      m = n[0];
      // Without a year, a year-first format still puts the month before the day.
      d = n[1];
    } else if (ordre == 2) {
      m = n[0];
      d = n[1];
    } else {
      d = n[0];
      m = n[1];
    }
  } else if (ordre == 0) {
    d = n[0]; m = n[1]; y = n[2]; yc = c[2];
  } else if (ordre == 1) {
    m = n[0]; d = n[1]; y = n[2]; yc = c[2];
  } else {
    y = n[0]; m = n[1]; d = n[2]; yc = c[0];
  }
  if (yearGiven && yc <= 2) {
    // Within fifty years of this year, as the run time's century window.
    int pivot = anneeCourante - 50;
    // In 2024 the pivot is 1974: 80 becomes 1980, while 30 first becomes 1930, falls before the
    // pivot and moves to 2030.
    y += (pivot / 100) * 100;
    if (y < pivot) y += 100;
  }
  // Only digits and separators were checked so far; this call refuses impossible dates such as
  // 31/02.
  return TryEncodeDate(y, m, d, out);
}

bool LireHeure(Lecteur& r, TDateTime& out, const FormatSettings& fs) {
  int h, n = 0, s = 0, z = 0, c;
  if (!r.Nombre(h, c)) return false;
  if (r.Car(fs.TimeSeparator)) {
    if (!r.Nombre(n, c)) return false;
    if (r.Car(fs.TimeSeparator)) {
      if (!r.Nombre(s, c)) return false;
      if (r.Car(u'.') || r.Car(fs.DecimalSeparator)) {
        if (!r.Nombre(z, c)) return false;
      }
    }
  } else {
    return false;  // a bare number is no time
  }
  // EncodeTime throws on fields out of range, so they are refused here to keep the Try readers
  // free of exceptions for bad times.
  if (h > 23 || n > 59 || s > 59 || z > 999) return false;
  out = EncodeTime(h, n, s, z);
  return true;
}

}  // namespace

bool TryStrToDate(StringView s, TDateTime& out, const FormatSettings& fs) {
  Lecteur r{s};
  TDateTime d;
  if (!LireDate(r, d, fs)) return false;
  r.Blancs();
  if (!r.Fin()) return false;
  out = d;
  return true;
}

TDateTime StrToDate(StringView s, const FormatSettings& fs) {
  TDateTime d;
  if (!TryStrToDate(s, d, fs)) throw EConvertError(u"'" + String(s) + u"' n'est pas une date correcte");
  return d;
}

bool TryStrToTime(StringView s, TDateTime& out, const FormatSettings& fs) {
  Lecteur r{s};
  TDateTime t;
  if (!LireHeure(r, t, fs)) return false;
  r.Blancs();
  if (!r.Fin()) return false;
  out = t;
  return true;
}

TDateTime StrToTime(StringView s, const FormatSettings& fs) {
  TDateTime d;
  if (!TryStrToTime(s, d, fs)) throw EConvertError(u"'" + String(s) + u"' n'est pas une heure correcte");
  return d;
}

bool TryStrToDateTime(StringView s, TDateTime& out, const FormatSettings& fs) {
  Lecteur r{s};
  TDateTime d;
  if (LireDate(r, d, fs)) {
    r.Blancs();
    if (r.Fin()) {
      out = d;
      return true;
    }
    TDateTime t;
    if (!LireHeure(r, t, fs)) return false;
    r.Blancs();
    if (!r.Fin()) return false;
    // Days before 1899 count down while their time of day counts up.
    out = d < 0 ? d - t : d + t;
    return true;
  }
  // Starts again with a fresh reader, because the failed date attempt has already moved this one.
  return TryStrToTime(s, out, fs);
}

TDateTime StrToDateTime(StringView s, const FormatSettings& fs) {
  TDateTime d;
  if (!TryStrToDateTime(s, d, fs))
    throw EConvertError(u"'" + String(s) + u"' n'est pas une date et heure correcte");
  return d;
}

String DateTimeToStr(TDateTime dt, const FormatSettings& fs) {
  String f = fs.ShortDateFormat;
  double frac = std::fabs(dt - std::trunc(dt));
  if (frac != 0) f += u" " + fs.LongTimeFormat;
  return FormatDateTime(f, dt);
}

String StringReplace(StringView s, StringView oldPattern, StringView newPattern, TReplaceFlags flags) {
  if (oldPattern.empty()) return String(s);
  String cherche, motif;
  bool ignorer = (flags & rfIgnoreCase) != 0;
  if (ignorer) {
    cherche = AnsiUpperCase(s);
    motif = AnsiUpperCase(oldPattern);
  }
  // Matches are found in these views but cut out of s, so a position must mean the same character
  // in both.
  StringView dans = ignorer ? StringView(cherche) : s;
  StringView quoi = ignorer ? StringView(motif) : oldPattern;
  String out;
  size_t i = 0;
  while (i <= s.size()) {
    size_t p = dans.find(quoi, i);
    if (p == StringView::npos) break;
    out.append(s.substr(i, p - i));
    out.append(newPattern);
    // Resumes after the match, so inserted text is not searched again and matches do not overlap:
    // replacing all "aa" by "b" in "aaa" gives "ba".
    i = p + quoi.size();
    if (!(flags & rfReplaceAll)) break;
  }
  if (i < s.size()) out.append(s.substr(i));
  return out;
}

}  // namespace rtl
