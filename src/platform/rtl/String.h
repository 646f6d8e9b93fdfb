// The system's text type and the conversions at its edges.
// Text is UTF-16 throughout, as in the original run time: every length,
// position and cut counts UTF-16 code units.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

using String = std::u16string;
using StringView = std::u16string_view;

// UTF-8 <-> UTF-16. Invalid UTF-8 bytes become U+FFFD; lone surrogates
// become U+FFFD on the way out.
String FromUtf8(std::string_view s);
std::string ToUtf8(StringView s);

// Windows-1252 (the system's ANSI code page) <-> UTF-16. Characters that the
// code page cannot hold become '?', as WideCharToMultiByte does.
String FromAnsi(std::string_view s);
std::string ToAnsi(StringView s);

// Code page 850 (the system's OEM code page; position 0xD5 holds the euro sign).
String FromOem(std::string_view s);
std::string ToOem(StringView s);

// Shorthand for literals in code that builds messages: u"..." is preferred.
inline String S(const char16_t* s) { return s ? String(s) : String(); }

// Delphi-style helpers over UTF-16 (1-based positions where Delphi uses them).
String UpperCase(StringView s);       // ASCII letters only, as Delphi's UpperCase
String LowerCase(StringView s);
String AnsiUpperCase(StringView s);   // every letter of Latin-1 and Latin Extended-A, as a French Windows
String AnsiLowerCase(StringView s);
bool SameText(StringView a, StringView b);      // ASCII case-insensitive
bool AnsiSameText(StringView a, StringView b);  // locale case-insensitive
int CompareText(StringView a, StringView b);
String Trim(StringView s);       // removes characters <= ' ' on both sides
String TrimLeft(StringView s);
String TrimRight(StringView s);
// 1-based position of sub in s, 0 when absent (Pos(Sub, S, Offset)).
int Pos(StringView sub, StringView s, int offset = 1);
// Copy(S, Index, Count), 1-based, clamped as Delphi clamps.
String Copy(StringView s, int index, int count);
String StringReplaceAll(StringView s, StringView from, StringView to, bool ignoreCase = false);
String StringOfChar(char16_t c, int count);
bool StartsText(StringView prefix, StringView s);
bool EndsText(StringView suffix, StringView s);
std::vector<String> SplitString(StringView s, StringView separator);

String IntToStr(int64_t v);
String IntToHex(uint64_t v, int digits);
String FloatToStr(double v);  // 15 significant digits, French decimal comma

}  // namespace rtl

// The system's code names the type without a namespace.
using String = rtl::String;
