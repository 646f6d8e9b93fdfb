// Sorting and comparison rules of the datasets.
#include <algorithm>

#include "platform/db/DataSet.h"

namespace db {

namespace {

// Weight of one character: class (0 symbols, 1 digits, 2 letters), primary
// weight inside the class, accent rank, and whether it is upper case.
struct Weight {
  uint8_t cls;
  uint16_t primary;
  uint8_t accent;
  bool upper;
};

// Base letters of U+00C0..U+00FF with their accent rank; '*' marks the two
// signs that are not letters (multiplication, division).
constexpr char kLatin1Base[] = "AAAAAAACEEEEIIIIDNOOOOO*OUUUUYTSAAAAAAACEEEEIIIIDNOOOOO*OUUUUYTY";
constexpr uint8_t kLatin1Accent[] = {1, 2, 3, 4, 5, 6, 7, 1, 1, 2, 3, 4, 1, 2, 3, 4, 1, 1, 1, 2, 3, 4, 5, 0, 6, 1, 2, 3, 4, 1, 1, 1,
                                     1, 2, 3, 4, 5, 6, 7, 1, 1, 2, 3, 4, 1, 2, 3, 4, 1, 1, 1, 2, 3, 4, 5, 0, 6, 1, 2, 3, 4, 1, 1, 4};

static_assert(sizeof(kLatin1Base) == 65 && sizeof(kLatin1Accent) == 64);

inline bool Ignorable(char16_t c) { return c == u'-' || c == u'\'' || c == 0x2019 || c == 0x00AD; }

inline char16_t Fold(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  if (c < 0x80) return c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x178) return c;
    if (c >= 0x139 && c <= 0x148) return (c % 2 == 0) ? static_cast<char16_t>(c - 1) : c;
    if (c >= 0x179 && c <= 0x17E) return (c % 2 == 0) ? static_cast<char16_t>(c - 1) : c;
    return (c % 2 == 1) ? static_cast<char16_t>(c - 1) : c;
  }
  return c;
}

Weight WeightOf(char16_t c) {
  if (c < 0x80) {
    if (c >= u'0' && c <= u'9') return {1, static_cast<uint16_t>(c), 0, false};
    if (c >= u'A' && c <= u'Z') return {2, static_cast<uint16_t>(c), 0, true};
    if (c >= u'a' && c <= u'z') return {2, static_cast<uint16_t>(c - 32), 0, false};
    return {0, static_cast<uint16_t>(c), 0, false};
  }
  if (c >= 0xC0 && c <= 0xFF && kLatin1Base[c - 0xC0] != '*') {
    bool upper = c < 0xDF;
    if (c == 0xDF) upper = false;  // sharp s has no capital here
    return {2, static_cast<uint16_t>(kLatin1Base[c - 0xC0]), kLatin1Accent[c - 0xC0], upper};
  }
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A comes in upper/lower pairs; the base letters are
    // those of the French and neighbouring alphabets.
    switch (c) {
      case 0x152: return {2, u'O', 8, true};
      case 0x153: return {2, u'O', 8, false};
      case 0x160: return {2, u'S', 2, true};
      case 0x161: return {2, u'S', 2, false};
      case 0x178: return {2, u'Y', 4, true};
      case 0x17D: return {2, u'Z', 2, true};
      case 0x17E: return {2, u'Z', 2, false};
      default: break;
    }
    static constexpr char kExtBase[] = "AAAAAACCCCCCCCDDDDEEEEEEEEEEGGGGGGGGHHHHIIIIIIIIIIIIJJKKKLLLLLLLLLLNNNNNNNNNOOOOOOOORRRRRRSSSSSSSSTTTTTTUUUUUUUUUUUUWWYYYZZZZZZS";
    static_assert(sizeof(kExtBase) == 129);
    char16_t base = static_cast<char16_t>(kExtBase[c - 0x100]);
    bool upper = Fold(c) == c;
    return {2, base, 9, upper};
  }
  if (c >= 0x80 && c < 0xC0) return {0, static_cast<uint16_t>(c), 0, false};
  return {3, static_cast<uint16_t>(c), 0, false};
}

// Weight of the plain ASCII characters (class in the high byte), and
// whether they are upper case; built once, on first use.
struct AsciiTable {
  uint16_t key[128];
  bool upper[128];
  bool plain[128];  // neither ignorable nor needing the full rules
  AsciiTable() {
    for (int c = 0; c < 128; ++c) {
      Weight w = WeightOf(static_cast<char16_t>(c));
      key[c] = static_cast<uint16_t>(w.cls << 8 | (w.primary & 0xFF));
      upper[c] = w.upper;
      plain[c] = !Ignorable(static_cast<char16_t>(c));
    }
  }
};

const AsciiTable& Ascii() {
  static const AsciiTable table;
  return table;
}

inline bool Plain(const AsciiTable& t, char16_t c) { return c < 0x80 && t.plain[c]; }

// The full rules: any character, ignorables included.
int CompareGeneral(rtl::StringView a, rtl::StringView b, bool caseInsensitive) {
  // Level 1: base letters, digits and symbols, hyphens and apostrophes left out.
  size_t i = 0, j = 0;
  for (;;) {
    while (i < a.size() && Ignorable(a[i])) ++i;
    while (j < b.size() && Ignorable(b[j])) ++j;
    if (i >= a.size() || j >= b.size()) break;
    Weight wa = WeightOf(a[i]), wb = WeightOf(b[j]);
    if (wa.cls != wb.cls) return wa.cls < wb.cls ? -1 : 1;
    if (wa.primary != wb.primary) return wa.primary < wb.primary ? -1 : 1;
    ++i;
    ++j;
  }
  bool aLeft = i < a.size(), bLeft = j < b.size();
  if (aLeft != bLeft) return aLeft ? 1 : -1;
  // Level 2: accents.
  i = j = 0;
  for (;;) {
    while (i < a.size() && Ignorable(a[i])) ++i;
    while (j < b.size() && Ignorable(b[j])) ++j;
    if (i >= a.size() || j >= b.size()) break;
    uint8_t ca = WeightOf(a[i]).accent, cb = WeightOf(b[j]).accent;
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  // Level 3: case, lower case first.
  if (!caseInsensitive) {
    i = j = 0;
    for (;;) {
      while (i < a.size() && Ignorable(a[i])) ++i;
      while (j < b.size() && Ignorable(b[j])) ++j;
      if (i >= a.size() || j >= b.size()) break;
      bool ua = WeightOf(a[i]).upper, ub = WeightOf(b[j]).upper;
      if (ua != ub) return ua ? 1 : -1;
      ++i;
      ++j;
    }
  }
  // Last: every character, so that only equal texts compare equal.
  size_t n = std::min(a.size(), b.size());
  for (size_t k = 0; k < n; ++k) {
    char16_t ca = caseInsensitive ? Fold(a[k]) : a[k];
    char16_t cb = caseInsensitive ? Fold(b[k]) : b[k];
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

}  // namespace

int CompareStrings(rtl::StringView a, rtl::StringView b, bool caseInsensitive) {
  // Most texts are plain ASCII and differ early: settle level 1 in one pass
  // and fall back on the full rules at the first other character.
  if (a == b) return 0;  // the common case in sorts on few distinct keys
  const AsciiTable& t = Ascii();
  const size_t n = std::min(a.size(), b.size());
  size_t k = 0;
  for (; k < n; ++k) {
    char16_t ca = a[k], cb = b[k];
    if (!Plain(t, ca) || !Plain(t, cb)) return CompareGeneral(a, b, caseInsensitive);
    if (ca != cb && t.key[ca] != t.key[cb]) return t.key[ca] < t.key[cb] ? -1 : 1;
  }
  rtl::StringView rest = a.size() > n ? a.substr(n) : b.substr(n);
  for (char16_t c : rest)
    if (!Plain(t, c)) return CompareGeneral(a, b, caseInsensitive);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  // Same letters: case decides (lower case first), then the code.
  for (k = 0; k < n; ++k) {
    char16_t ca = a[k], cb = b[k];
    if (ca == cb) continue;
    if (!caseInsensitive && t.upper[ca] != t.upper[cb]) return t.upper[ca] ? 1 : -1;
  }
  for (k = 0; k < n; ++k) {
    char16_t ca = caseInsensitive ? Fold(a[k]) : a[k];
    char16_t cb = caseInsensitive ? Fold(b[k]) : b[k];
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

int CompareValues(const TValue& a, const TValue& b, bool caseInsensitive) {
  // An empty text sorts and matches as a null does.
  auto blank = [](const TValue& v) {
    return v.IsNull() || (v.IsText() && v.RawText().empty()) ||
           (v.kind() == TValue::Kind::Bytes && v.RawBytes().empty());
  };
  bool na = blank(a), nb = blank(b);
  if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
  using K = TValue::Kind;
  if (a.kind() == K::Text && b.kind() == K::Text) return CompareStrings(a.RawText(), b.RawText(), caseInsensitive);
  if (a.kind() == K::Bytes && b.kind() == K::Bytes) {
    int r = a.RawBytes().compare(b.RawBytes());
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
  }
  if ((a.kind() == K::Integer || a.kind() == K::LargeInt || a.kind() == K::Boolean || a.kind() == K::Currency) &&
      a.kind() == b.kind()) {
    int64_t x = a.kind() == K::Integer ? a.RawInteger() : (a.kind() == K::Boolean ? a.RawBoolean() : a.RawLargeInt());
    int64_t y = b.kind() == K::Integer ? b.RawInteger() : (b.kind() == K::Boolean ? b.RawBoolean() : b.RawLargeInt());
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (a.IsNumeric() && b.IsNumeric()) {
    double x = a.ToDouble(), y = b.ToDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  // Mixed text and number: numbers first, as in a sorted variant list.
  return a.IsNumeric() ? -1 : 1;
}

}  // namespace db
