// The run time's readers and writers of currency amounts and dates under
// the user's settings.
#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/String.h"

namespace rtl {

// Optional sign, digits with at most one decimal separator (the settings'),
// at most four decimals kept (rounded half to even beyond), blanks around.
bool TryStrToCurr(StringView s, Currency& out, const FormatSettings& fs = DefaultFormatSettings());
Currency StrToCurr(StringView s, const FormatSettings& fs = DefaultFormatSettings());  // "'%s' n'est pas une valeur monétaire correcte"
// Up to four decimals, no trailing zeros, no thousands separator.
String CurrToStr(Currency c, const FormatSettings& fs = DefaultFormatSettings());

// Dates as the short date format orders day, month and year, separated by
// the date separator; two numbers are day and month of the current year; a
// two-digit year falls within fifty years of today. Times are h[:n[:s[.z]]].
bool TryStrToDate(StringView s, TDateTime& out, const FormatSettings& fs = DefaultFormatSettings());
TDateTime StrToDate(StringView s, const FormatSettings& fs = DefaultFormatSettings());  // "'%s' n'est pas une date correcte"
bool TryStrToTime(StringView s, TDateTime& out, const FormatSettings& fs = DefaultFormatSettings());
TDateTime StrToTime(StringView s, const FormatSettings& fs = DefaultFormatSettings());  // "'%s' n'est pas une heure correcte"
// A date, a date followed by a time, or a time alone.
bool TryStrToDateTime(StringView s, TDateTime& out, const FormatSettings& fs = DefaultFormatSettings());
TDateTime StrToDateTime(StringView s, const FormatSettings& fs = DefaultFormatSettings());  // "'%s' n'est pas une date et heure correcte"
// Short date, then the long time unless the value is exactly midnight.
String DateTimeToStr(TDateTime dt, const FormatSettings& fs = DefaultFormatSettings());

// StringReplace: the first occurrence, or all of them; ignoring case
// compares the texts upper-cased as the locale does. An empty OldPattern
// changes nothing.
enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
using TReplaceFlags = unsigned;
String StringReplace(StringView s, StringView oldPattern, StringView newPattern, TReplaceFlags flags);

}  // namespace rtl
