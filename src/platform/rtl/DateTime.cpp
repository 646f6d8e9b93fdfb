/*
 * Converts between calendar fields and a day count held as a double, and prints that count through
 * a picture string. Encoding and decoding both go through the number of days since 01/01/0001,
 * shifted by kDateDelta so that 30/12/1899 is 0. Now is built from Unix time through
 * UnixToLocalDateTime, unless a fixed instant was stored, and Date derives from Now.
 * FormatDateTime decodes its value once and then walks the picture, run of letters by run of
 * letters.
 */
#include "platform/rtl/DateTime.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace rtl {

namespace {
constexpr int kDateDelta = 693594;  // days from 01/01/0001 to 30/12/1899
const int kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                               {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
}  // namespace

// Centuries are leap only when divisible by 400: 2000 is, 1900 is not.
bool IsLeapYear(int y) { return (y % 4 == 0) && ((y % 100 != 0) || (y % 400 == 0)); }

// A month outside 1 to 12 gives 0, so the table is never read out of bounds.
int DaysInMonth(int y, int m) { return (m >= 1 && m <= 12) ? kMonthDays[IsLeapYear(y) ? 1 : 0][m - 1] : 0; }

bool IsValidDate(int y, int m, int d) { return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m); }

bool TryEncodeDate(int y, int m, int d, TDateTime& out) {
  if (!IsValidDate(y, m, d)) return false;
  int days = d;
  for (int i = 1; i < m; ++i) days += DaysInMonth(y, i);
  int yy = y - 1;
  // Whole years count 365 days plus their leap days, then the days within the year are added. For
  // 01/01/1900, yy is 1899: 693135 + 474 - 18 + 4 + 1 = 693596, less 693594 gives 2.
  long total = static_cast<long>(yy) * 365 + yy / 4 - yy / 100 + yy / 400 + days - kDateDelta;
  out = static_cast<double>(total);
  return true;
}

TDateTime EncodeDate(int y, int m, int d) {
  TDateTime r;
  if (!TryEncodeDate(y, m, d, r)) throw EConvertError(u"Date incorrecte");
  return r;
}

TDateTime EncodeTime(int h, int n, int s, int ms) {
  if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
    throw EConvertError(u"Heure incorrecte");
  // The result is a fraction of a day of 86400000 ms: 06:00 gives 0.25.
  return (h * 3600000.0 + n * 60000.0 + s * 1000.0 + ms) / 86400000.0;
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
  long t = static_cast<long>(std::floor(dt)) + kDateDelta;  // days since 01/01/0001, day 1 = 1
  if (t <= 0) {
    year = month = day = 0;
    return;
  }
  // Made zero-based so that the divisions below count completed cycles of 400, 100, 4 and 1 years.
  --t;
  const long d400 = 146097, d100 = 36524, d4 = 1461;
  long y = 1;
  y += (t / d400) * 400;
  t %= d400;
  long i = t / d100;
  long dd = t % d100;
  // The last day of a 400-year cycle lies one past four centuries of 36524 days, so the quotient
  // reaches 4 and must be put back to 3. For 31/12/2000 this step, and the same one for years
  // below, lead to 1601 + 300 + 96 + 3 = 2000 with 365 days elapsed.
  if (i == 4) {
    --i;
    dd += d100;
  }
  y += i * 100;
  y += (dd / d4) * 4;
  dd %= d4;
  i = dd / 365;
  dd %= 365;
  if (i == 4) {
    --i;
    dd += 365;
  }
  y += i;
  year = static_cast<int>(y);
  int m = 1;
  while (dd >= DaysInMonth(year, m)) {
    dd -= DaysInMonth(year, m);
    ++m;
  }
  month = m;
  day = static_cast<int>(dd) + 1;
}

void DecodeTime(TDateTime dt, int& h, int& n, int& s, int& ms) {
  double frac = std::fabs(dt - std::trunc(dt));
  long total = std::lround(frac * 86400000.0);
  // Rounding to the nearest millisecond can reach a full day; it is held at 23:59:59.999, since
  // the date is decoded separately and would not move on.
  if (total >= 86400000) total = 86399999;
  h = static_cast<int>(total / 3600000);
  n = static_cast<int>(total / 60000 % 60);
  s = static_cast<int>(total / 1000 % 60);
  ms = static_cast<int>(total % 1000);
}

int DayOfWeek(TDateTime dt) {
  long d = static_cast<long>(std::floor(dt));
  // 30/12/1899 was a Saturday (7).
  long r = ((d % 7) + 7 + 6) % 7;
  return static_cast<int>(r) + 1;
}

TDateTime UnixToLocalDateTime(int64_t seconds, int32_t nanoseconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  // The C library counts years from 1900 and months from 0.
  return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
         EncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec, nanoseconds / 1000000);
}

namespace {
std::atomic<double> g_horlogeFixe{0.0};
}

void FixerHorloge(TDateTime instant) { g_horlogeFixe.store(instant); }

TDateTime Now() {
  // Loaded once, so the value tested is the value returned even if another thread changes the
  // clock.
  if (const double fixe = g_horlogeFixe.load(); fixe != 0.0) return fixe;
  auto now = std::chrono::system_clock::now();
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
  return UnixToLocalDateTime(ns / 1000000000, static_cast<int32_t>(ns % 1000000000));
}

TDateTime Date() { return std::floor(Now()); }

String FormatDateTime(StringView f, TDateTime dt) {
  const FormatSettings& fs = DefaultFormatSettings();
  int y, mo, d, h, n, s, ms;
  DecodeDate(dt, y, mo, d);
  DecodeTime(dt, h, n, s, ms);
  auto two = [](int v) { return Format(u"%.2d", {v}); };
  String out;
  size_t i = 0;
  // Tells minutes from months: after an hour, a run of one or two m means minutes. Colons and
  // quoted text leave the flag set, so "hh:mm" and "hh'h'mm" both print minutes; other tokens and
  // characters clear it.
  bool lastWasHour = false;
  // c is the upper-case letter; its lower-case form counts too, nothing else.
  auto count = [&](char16_t c) {
    const char16_t lower = static_cast<char16_t>(c + 32);
    size_t k = i;
    while (k < f.size() && (f[k] == c || f[k] == lower)) ++k;
    return static_cast<int>(k - i);
  };
  while (i < f.size()) {
    char16_t c = f[i];
    char16_t u = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if (c == u'"' || c == u'\'') {
      size_t k = f.find(c, i + 1);
      // A quote left open runs to the end of the picture.
      if (k == StringView::npos) k = f.size();
      out.append(f.substr(i + 1, k - i - 1));
      i = k + 1;
      continue;
    }
    if (u == u'Y') {
      int k = count(u'Y');
      out += (k <= 2) ? two(y % 100) : Format(u"%.4d", {y});
      i += static_cast<size_t>(k);
    } else if (u == u'M') {
      int k = count(u'M');
      if (lastWasHour && k <= 2) {
        out += k == 1 ? IntToStr(n) : two(n);
      } else if (k == 1) out += IntToStr(mo);
      else if (k == 2) out += two(mo);
      else if (k == 3) out += fs.ShortMonthNames[mo - 1];
      else out += fs.LongMonthNames[mo - 1];
      i += static_cast<size_t>(k);
      lastWasHour = false;
      continue;
    } else if (u == u'D') {
      int k = count(u'D');
      // The name tables start at index 0 with Sunday, while DayOfWeek starts at 1.
      int dow = DayOfWeek(dt) - 1;
      if (k == 1) out += IntToStr(d);
      else if (k == 2) out += two(d);
      else if (k == 3) out += fs.ShortDayNames[dow];
      else if (k == 4) out += fs.LongDayNames[dow];
      else out += FormatDateTime(fs.ShortDateFormat, dt);
      i += static_cast<size_t>(k);
    } else if (u == u'H') {
      int k = count(u'H');
      out += k == 1 ? IntToStr(h) : two(h);
      i += static_cast<size_t>(k);
      lastWasHour = true;
      continue;
    } else if (u == u'N') {
      int k = count(u'N');
      out += k == 1 ? IntToStr(n) : two(n);
      i += static_cast<size_t>(k);
    } else if (u == u'S') {
      int k = count(u'S');
      out += k == 1 ? IntToStr(s) : two(s);
      i += static_cast<size_t>(k);
    } else if (u == u'Z') {
      int k = count(u'Z');
      out += k >= 3 ? Format(u"%.3d", {ms}) : IntToStr(ms);
      i += static_cast<size_t>(k);
    } else if (c == u'/') {
      out.push_back(fs.DateSeparator);
      ++i;
    } else if (c == u':') {
      out.push_back(fs.TimeSeparator);
      ++i;
      continue;  // "hh:mm" keeps the minutes reading
    } else {
      out.push_back(c);
      ++i;
    }
    lastWasHour = false;
  }
  return out;
}

}  // namespace rtl
