/*
 * Converts UTF-16 strings to and from UTF-8, Windows-1252 and code page 850, and supplies
 * Delphi-style case, trim, search, replace, split and number-to-text routines. The functions share
 * no mutable state and return new strings. Conversions do not fail on bad input but substitute
 * U+FFFD or '?'. Case mapping uses fixed ranges rather than the process locale and turns one unit
 * into exactly one unit, a property the comparisons and the replacement depend on.
 */
#include "platform/rtl/String.h"

#include <cmath>
#include <cstdio>

namespace rtl {

String FromUtf8(std::string_view s) {
  String out;
  // Enough for any input: no sequence yields more units than it has bytes.
  out.reserve(s.size());
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    int len;
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
    else { out.push_back(0xFFFD); ++i; continue; }
    // A sequence cut off by the end of input costs one U+FFFD per byte, because decoding resumes
    // at the next byte: a final E2 82 gives two.
    if (i + len > n) { out.push_back(0xFFFD); ++i; continue; }
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Smallest code point allowed for each length, indexed by len. It rejects overlong forms: C0
    // 80 decodes to 0, below 0x80. Surrogates and values above 0x10FFFF are refused in the same
    // test.
    static const uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    i += len;
    // Splits the 20 bits left after the subtraction into two halves: U+1F600 leaves 0xF600, giving
    // D83D and DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string ToUtf8(StringView s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    // A high surrogate counts only with a low one right after it, and the extra increment then
    // skips that second unit. A half on its own becomes U+FFFD, so the output is always valid
    // UTF-8.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      // The lead byte takes the high bits and each following byte six more: é (0xE9) becomes C3
      // A9.
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

namespace {

// Upper half (0x80..0x9F) of Windows-1252; 0xA0..0xFF are Latin-1 itself.
// Undefined positions (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control
// of the same value, as Windows does.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Code page 850 positions 0x80..0xFF, with the euro sign at 0xD5 (as Windows
// ships it).
const char16_t kCp850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x20AC, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

char16_t Cp1252ToUnicode(unsigned char c) {
  if (c >= 0x80 && c < 0xA0) return kCp1252High[c - 0x80];
  return c;
}

// Returns -1 for a character the code page lacks, which Narrow turns into '?'. Values 0x80 to 0x9F
// must go through the table, since those bytes mostly stand for other characters: the euro sign
// 0x20AC gives 0x80.
int UnicodeToCp1252(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == c) return 0x80 + i;
  return -1;
}

// Walks s by code points so that a surrogate pair becomes one '?'.
template <typename F>
std::string Narrow(StringView s, F map) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    // A lone surrogate fails this test and goes to map, which finds no match, so it also ends as
    // one '?'.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      out.push_back('?');
      ++i;
      continue;
    }
    int b = map(c);
    out.push_back(b < 0 ? '?' : static_cast<char>(b));
  }
  return out;
}

}  // namespace

String FromAnsi(std::string_view s) {
  String out;
  out.reserve(s.size());
  for (char c : s) out.push_back(Cp1252ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::string ToAnsi(StringView s) { return Narrow(s, UnicodeToCp1252); }

String FromOem(std::string_view s) {
  String out;
  out.reserve(s.size());
  for (char c : s) {
    unsigned char b = static_cast<unsigned char>(c);
    out.push_back(b < 0x80 ? b : kCp850High[b - 0x80]);
  }
  return out;
}

std::string ToOem(StringView s) {
  return Narrow(s, [](char16_t c) -> int {
    if (c < 0x80) return c;
    for (int i = 0; i < 128; ++i)
      if (kCp850High[i] == c) return 0x80 + i;
    return -1;
  });
}

namespace {

char16_t UpperChar(char16_t c) {
  if (c >= u'a' && c <= u'z') return c - 32;
  if (c < 0xE0) return c;
  // 0xF7 is the division sign, not a letter; subtracting 32 would make it a multiplication sign.
  if (c <= 0xFE) return c == 0xF7 ? c : c - 32;
  // ÿ has its capital outside Latin-1, so the offset of 32 does not apply.
  if (c == 0xFF) return 0x178;
  // In this range capitals are even and small letters odd, so clearing the low bit raises the
  // letter. From 0x139 and from 0x179 the parity is reversed: ž (0x17E) goes down to 0x17D.
  if (c >= 0x100 && c <= 0x137) return c & ~1;
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c : c - 1;
  if (c >= 0x14A && c <= 0x177) return c & ~1;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c : c - 1;
  if (c == 0x192) return 0x191;
  return c;
}

char16_t LowerChar(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c + 32;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 32;
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x137) return c | 1;
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return c | 1;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
  if (c == 0x191) return 0x192;
  return c;
}

}  // namespace

// Folds only a to z. SameText therefore tells é from É, whereas AnsiSameText treats them as equal.
String UpperCase(StringView s) {
  String r(s);
  for (auto& c : r)
    if (c >= u'a' && c <= u'z') c -= 32;
  return r;
}

String LowerCase(StringView s) {
  String r(s);
  for (auto& c : r)
    if (c >= u'A' && c <= u'Z') c += 32;
  return r;
}

String AnsiUpperCase(StringView s) {
  String r(s);
  for (auto& c : r) c = UpperChar(c);
  return r;
}

String AnsiLowerCase(StringView s) {
  String r(s);
  for (auto& c : r) c = LowerChar(c);
  return r;
}

bool SameText(StringView a, StringView b) { return a.size() == b.size() && UpperCase(a) == UpperCase(b); }

bool AnsiSameText(StringView a, StringView b) {
  return a.size() == b.size() && AnsiUpperCase(a) == AnsiUpperCase(b);
}

int CompareText(StringView a, StringView b) {
  String ua = UpperCase(a), ub = UpperCase(b);
  // Orders by code unit after raising to capitals, so '_' (0x5F) sorts after every letter from a
  // to z, and accented letters come later still.
  return ua < ub ? -1 : (ua == ub ? 0 : 1);
}

String TrimLeft(StringView s) {
  size_t i = 0;
  while (i < s.size() && s[i] <= u' ') ++i;
  return String(s.substr(i));
}

String TrimRight(StringView s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] <= u' ') --n;
  return String(s.substr(0, n));
}

String Trim(StringView s) { return TrimRight(TrimLeft(s)); }

// Positions are 1-based and 0 means not found: searching "b" in "abcb" from offset 3 gives 4.
int Pos(StringView sub, StringView s, int offset) {
  if (sub.empty() || offset < 1 || static_cast<size_t>(offset) > s.size()) return 0;
  size_t p = s.find(sub, static_cast<size_t>(offset - 1));
  return p == StringView::npos ? 0 : static_cast<int>(p + 1);
}

String Copy(StringView s, int index, int count) {
  // A low index is raised to 1 without shortening count, so Copy of "abc" from -1 for 2 gives
  // "ab". A count past the end is cut by substr.
  if (index < 1) index = 1;
  if (count <= 0 || static_cast<size_t>(index) > s.size()) return String();
  size_t start = static_cast<size_t>(index - 1);
  return String(s.substr(start, static_cast<size_t>(count)));
}

String StringReplaceAll(StringView s, StringView from, StringView to, bool ignoreCase) {
  // An empty pattern would match at the same place for ever.
  if (from.empty()) return String(s);
  String hay = ignoreCase ? AnsiUpperCase(s) : String(s);
  String needle = ignoreCase ? AnsiUpperCase(from) : String(from);
  String out;
  size_t i = 0;
  for (;;) {
    size_t p = hay.find(needle, i);
    if (p == String::npos) break;
    // Matches are found in the folded copy but text is taken from s, so untouched parts keep their
    // case. This works only because folding preserves length and positions.
    out.append(s.substr(i, p - i));
    out.append(to);
    // The search resumes after the match in the source, so inserted text is not scanned again:
    // replacing "aa" by "b" in "aaa" gives "ba".
    i = p + from.size();
  }
  out.append(s.substr(i));
  return out;
}

String StringOfChar(char16_t c, int count) { return count > 0 ? String(static_cast<size_t>(count), c) : String(); }

bool StartsText(StringView prefix, StringView s) {
  return s.size() >= prefix.size() && AnsiSameText(s.substr(0, prefix.size()), prefix);
}

bool EndsText(StringView suffix, StringView s) {
  // The size test must come first, as the subtraction would wrap for a suffix longer than s.
  return s.size() >= suffix.size() && AnsiSameText(s.substr(s.size() - suffix.size()), suffix);
}

// Empty parts are kept: "a;;b;" split on ";" gives "a", "", "b", "". An empty s gives one empty
// part.
std::vector<String> SplitString(StringView s, StringView separator) {
  std::vector<String> parts;
  if (separator.empty()) {
    parts.emplace_back(s);
    return parts;
  }
  size_t i = 0;
  for (;;) {
    size_t p = s.find(separator, i);
    if (p == StringView::npos) {
      parts.emplace_back(s.substr(i));
      return parts;
    }
    parts.emplace_back(s.substr(i, p - i));
    i = p + separator.size();
  }
}

String IntToStr(int64_t v) { return FromUtf8(std::to_string(v)); }

String IntToHex(uint64_t v, int digits) {
  char buf[32];
  // The width is a minimum: 0x1F on 4 digits gives 001F, while 0x12345 keeps all five. Clamping to
  // 16 keeps the result within buf.
  std::snprintf(buf, sizeof buf, "%0*llX", digits < 0 ? 0 : (digits > 16 ? 16 : digits),
                static_cast<unsigned long long>(v));
  return FromUtf8(buf);
}

}  // namespace rtl
