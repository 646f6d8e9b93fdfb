// Delphi's TDateTime: days since 30/12/1899 as a double, the time of day in
// its fraction.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"

namespace rtl {

using TDateTime = double;

bool IsValidDate(int year, int month, int day);
// EncodeDate raises EConvertError "Date incorrecte" for an impossible date.
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);
int DayOfWeek(TDateTime dt);  // 1 = Sunday
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

TDateTime Now();
TDateTime Date();
// Tests fix the clock so that printed dates and times repeat; 0 restores
// the system clock.
void FixerHorloge(TDateTime instant);

// Unix time (seconds, UTC) -> local TDateTime, as file dates are shown.
TDateTime UnixToLocalDateTime(int64_t seconds, int32_t nanoseconds = 0);

// FormatDateTime with Delphi's tokens (d dd ddd dddd m mm mmm mmmm yy yyyy
// h hh n nn s ss z zzz am/pm, "/" and ":" as the settings' separators,
// quoted literals), French names.
String FormatDateTime(StringView format, TDateTime dt);

}  // namespace rtl

using TDateTime = rtl::TDateTime;
