/*
 * Converts between the kind of value a field stores and the types callers read or write, and looks
 * up fields and definitions by name. A field holds no data itself: reads fetch a value from the
 * dataset through ReadValue, and writes pass through Coerce, which validates and converts, then
 * Store, which hands the result back to the dataset. The As readers convert from the kind they
 * find, while TextOf serves both plain and display text. The lists at the end share SameName, so
 * their lookups by name ignore case.
 */
#include <cmath>
#include <limits>

#include "platform/db/DataSet.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Format.h"

namespace db {

namespace {

using K = TValue::Kind;

// Both bounds are allowed values.
struct Range {
  int64_t lo, hi;
};

Range IntegerRange(TFieldType t) {
  switch (t) {
    case ftSmallint: return {-32768, 32767};
    case ftWord: return {0, 65535};
    case ftShortint: return {-128, 127};
    case ftByte: return {0, 255};
    case ftLongWord: return {0, 4294967295LL};
    case ftLargeint: return {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
    // The default serves ftInteger and ftAutoInc, which are 32-bit.
    default: return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
  }
}

// Never returns, so callers need no return after it.
[[noreturn]] void RangeError(int64_t v, const TField& f, Range r) {
  throw rtl::ERangeError(rtl::Format(u"%d n'est pas une valeur correcte pour le champ '%s'. Les valeurs autorisées sont comprises entre %d et %d",
                                     {static_cast<long long>(v), f.DisplayName(), static_cast<long long>(r.lo),
                                      static_cast<long long>(r.hi)}));
}

int64_t CheckedInteger(double d, const TField& f, Range r) {
  // Under the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives
  // 4.
  double rounded = std::nearbyint(d);
  // The test is written as a negation so that NaN, which fails both comparisons, is refused too.
  // The value quoted in the message is limited to 9.2e18 either way, because casting a double
  // beyond int64 is undefined; NaN and infinities are quoted as 0.
  if (!(rounded >= static_cast<double>(r.lo) && rounded <= static_cast<double>(r.hi)))
    RangeError(static_cast<int64_t>(std::isfinite(rounded) ? std::fmax(std::fmin(rounded, 9.2e18), -9.2e18) : 0), f, r);
  return static_cast<int64_t>(rounded);
}

// Splits a pair such as "Vrai;Faux" at the first semicolon: true gives "Vrai", false gives "Faux".
// Without a semicolon the whole text stands for true, and false is empty.
rtl::String TrueText(const rtl::String& displayValues, bool which) {
  size_t sep = displayValues.find(u';');
  if (sep == rtl::String::npos) return which ? displayValues : rtl::String();
  return which ? displayValues.substr(0, sep) : displayValues.substr(sep + 1);
}

// The run time's date texts, and the "yyyy-mm-dd[ hh:nn:ss]" form that
// databases write.
rtl::TDateTime ReadDateTime(rtl::StringView text) {
  rtl::TDateTime d;
  // The user's own date format has priority; the database form is tried only when it fails.
  if (rtl::TryStrToDateTime(text, d)) return d;
  rtl::String t = rtl::Trim(text);
  // The length is tested first so that positions 4 and 7 exist.
  if (t.size() >= 10 && t[4] == u'-' && t[7] == u'-') {
    rtl::FormatSettings fs = rtl::DefaultFormatSettings();
    // The slash in a format stands for the date separator, which the next line sets to a dash, so
    // "2024-03-05" is accepted.
    fs.ShortDateFormat = u"yyyy/MM/dd";
    fs.DateSeparator = u'-';
    // ISO 8601 puts a T between date and time, where the parser is given a space.
    if (t.size() > 10 && t[10] == u'T') t[10] = u' ';
    if (rtl::TryStrToDateTime(t, d, fs)) return d;
  }
  return rtl::StrToDateTime(text);  // raises the run time's message
}

// An empty prefix is refused, since it would otherwise match any text.
bool IsPrefixNoCase(rtl::StringView prefix, rtl::StringView text) {
  return !prefix.empty() && prefix.size() <= text.size() && rtl::AnsiSameText(prefix, text.substr(0, prefix.size()));
}

}  // namespace

rtl::String FieldTypeName(TFieldType t) {
  // Indexed by the enumeration's value, so the names must keep its exact order; a type added in
  // the middle there must be added at the same place here. A value past the end gives "ftUnknown".
  static constexpr const char16_t* kNames[] = {
      u"ftUnknown", u"ftString", u"ftSmallint", u"ftInteger", u"ftWord", u"ftBoolean", u"ftFloat", u"ftCurrency",
      u"ftBCD", u"ftDate", u"ftTime", u"ftDateTime", u"ftBytes", u"ftVarBytes", u"ftAutoInc", u"ftBlob", u"ftMemo",
      u"ftGraphic", u"ftFmtMemo", u"ftParadoxOle", u"ftDBaseOle", u"ftTypedBinary", u"ftCursor", u"ftFixedChar",
      u"ftWideString", u"ftLargeint", u"ftADT", u"ftArray", u"ftReference", u"ftDataSet", u"ftOraBlob", u"ftOraClob",
      u"ftVariant", u"ftInterface", u"ftIDispatch", u"ftGuid", u"ftTimeStamp", u"ftFMTBcd", u"ftFixedWideChar",
      u"ftWideMemo", u"ftOraTimeStamp", u"ftOraInterval", u"ftLongWord", u"ftShortint", u"ftByte", u"ftExtended",
      u"ftConnection", u"ftParams", u"ftStream", u"ftTimeStampOffset", u"ftObject", u"ftSingle"};
  auto i = static_cast<size_t>(t);
  return i < std::size(kNames) ? rtl::String(kNames[i]) : rtl::String(u"ftUnknown");
}

TValue::Kind TField::StorageKindOf(TFieldType t) {
  switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftShortint: case ftByte:
      return K::Integer;
    // ftLongWord goes up to 4294967295, which does not fit a 32-bit signed integer.
    case ftLargeint: case ftLongWord:
      return K::LargeInt;
    case ftBoolean:
      return K::Boolean;
    // ftCurrency is held as a double and differs from ftFloat in how it is displayed; of the
    // listed types only ftBCD uses the Currency kind.
    case ftFloat: case ftCurrency: case ftFMTBcd: case ftExtended: case ftSingle:
      return K::Float;
    case ftBCD:
      return K::Currency;
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: case ftOraTimeStamp: case ftTimeStampOffset:
      return K::DateTime;
    case ftBlob: case ftGraphic: case ftBytes: case ftVarBytes: case ftTypedBinary: case ftOraBlob: case ftStream:
    case ftParadoxOle: case ftDBaseOle:
      return K::Bytes;
    // Memos, GUIDs and any type not listed are held as text.
    default:
      return K::Text;
  }
}

TField::TField(TDataSet& dataSet, rtl::StringView name, TFieldType type, int size, bool required)
    : dataSet_(&dataSet), name_(name), type_(type), storage_(StorageKindOf(type)), size_(size), required_(required),
      displayValues_(u"Vrai;Faux") {
  // Text fields without a size get 20 characters. A GUID needs 38: 32 digits, 4 dashes and 2
  // braces.
  if (size_ <= 0) {
    if (type == ftString || type == ftWideString || type == ftFixedChar || type == ftFixedWideChar) size_ = 20;
    if (type == ftGuid) size_ = 38;
  }
  // Makes TextOf use the currency format when no display format is set.
  currency_ = type == ftCurrency;
  if (type == ftBCD && size_ <= 0) size_ = 4;
}

TField::~TField() = default;

void TField::SetFieldName(rtl::StringView name) {
  // Field names are matched to columns when a dataset opens, so a name may change only while it is
  // closed.
  if (dataSet_->Active()) throw EDatabaseError(u"Impossible de renommer un champ d'un ensemble de données ouvert");
  name_.assign(name.data(), name.size());
}

void TField::SetSize(int size) {
  if (dataSet_->Active()) throw EDatabaseError(u"Impossible de modifier la taille d'un champ d'un ensemble de données ouvert");
  // Stored as given, without the constructor's defaults: a size of 0 turns off the cut that Coerce
  // makes in text.
  size_ = size;
}

int TField::DisplayWidth() const {
  // A width set explicitly wins over the one derived from the storage kind.
  if (displayWidth_ > 0) return displayWidth_;
  switch (storage_) {
    case K::Text: return IsBlob() ? 10 : size_;
    case K::Boolean: return 5;
    case K::DateTime: return 18;
    default: return 10;
  }
}

// Not the same as byte storage: ftMemo and ftWideMemo are blobs held as text, while ftBytes and
// ftVarBytes are held as bytes but are not blobs.
bool TField::IsBlob() const {
  switch (type_) {
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary:
    case ftOraBlob: case ftOraClob: case ftWideMemo: case ftStream:
      return true;
    default:
      return false;
  }
}

bool TField::IsTextType() const { return storage_ == K::Text; }

void TField::ReadValue(TValue& out) const { dataSet_->GetFieldData(*this, out); }

TValue TField::Value() const {
  TValue v;
  ReadValue(v);
  return v;
}

bool TField::IsNull() const {
  TValue v;
  ReadValue(v);
  return v.IsNull();
}

// Passes the value on as it is, so it must already be null or in the field's storage kind; the
// setters run Coerce first.
void TField::Store(const TValue& v) { dataSet_->SetFieldData(*this, v); }

void TField::Clear() { Store(TValue()); }

// Null stays null for every type. A value that cannot be converted raises an exception before out
// is set, and callers store only afterwards, so the field keeps its old value.
void TField::Coerce(const TValue& in, TValue& out) const {
  if (in.IsNull()) {
    out.Clear();
    return;
  }
  switch (storage_) {
    case K::Text: {
      switch (in.kind()) {
        case K::Text: out.SetText(in.RawText()); break;
        // Booleans are written as fixed letters rather than the display values, so the stored text
        // does not depend on them; AsBoolean reads "T" back as true.
        case K::Boolean: out.SetText(in.RawBoolean() ? u"T" : u"F"); break;
        case K::Bytes: out.SetText(rtl::FromUtf8(in.RawBytes())); break;
        default: out.SetText(TextOf(in, false)); break;
      }
      // Text too long is cut without an error: 25 characters in a field of size 20 keep the first
      // 20. Blobs have no limit.
      if (!IsBlob() && size_ > 0 && out.RawText().size() > static_cast<size_t>(size_)) out.MutableText().resize(static_cast<size_t>(size_));
      return;
    }
    case K::Integer:
    case K::LargeInt: {
      Range r = IntegerRange(type_);
      int64_t v = 0;
      switch (in.kind()) {
        case K::Text: {
          rtl::String t = rtl::Trim(in.RawText());
          // Blank text means null here, as it does for the boolean, float, currency and date cases
          // below.
          if (t.empty()) {
            out.Clear();
            return;
          }
          if (!rtl::TryStrToInt64(t, v))
            throw rtl::EConvertError(u"'" + in.RawText() + u"' n'est pas une valeur entière correcte");
          break;
        }
        // Rounds to the nearest integer and checks the range before the cast, which would be
        // undefined for a double outside int64.
        case K::Float: case K::DateTime: v = CheckedInteger(in.RawFloat(), *this, r); break;
        case K::Currency: v = CheckedInteger(in.ToDouble(), *this, r); break;
        case K::Bytes: throw rtl::EConvertError(u"Conversion impossible d'un contenu binaire en nombre entier");
        default: v = in.ToInt64(); break;
      }
      // Catches text and integer input, whose range has not been checked yet: 300 is refused for
      // ftByte.
      if (v < r.lo || v > r.hi) RangeError(v, *this, r);
      if (storage_ == K::Integer)
        out.SetInteger(static_cast<int32_t>(v));
      else
        out.SetLargeInt(v);
      return;
    }
    case K::Boolean: {
      if (in.kind() == K::Text) {
        rtl::String t = rtl::Trim(in.RawText());
        if (t.empty()) {
          out.Clear();
          return;
        }
        // The input may be any leading part of the accepted word, so with "Vrai;Faux" both "f" and
        // "FAU" are false and "v" is true. False is tested first and wins if the two words begin
        // alike.
        if (IsPrefixNoCase(t, TrueText(displayValues_, false)) || IsPrefixNoCase(t, u"False") || t == u"0")
          out.SetBoolean(false);
        else if (IsPrefixNoCase(t, TrueText(displayValues_, true)) || IsPrefixNoCase(t, u"True") || t == u"1")
          out.SetBoolean(true);
        else
          throw rtl::EConvertError(rtl::Format(u"'%s' n'est pas une valeur booléenne valide pour le champ '%s'", {in.RawText(), DisplayName()}));
        return;
      }
      if (in.kind() == K::Bytes) throw rtl::EConvertError(u"Conversion impossible d'un contenu binaire en booléen");
      // Any other kind counts as true when it is not zero.
      out.SetBoolean(in.kind() == K::Boolean ? in.RawBoolean() : in.ToDouble() != 0);
      return;
    }
    case K::Float: {
      double d;
      if (in.kind() == K::Text) {
        if (rtl::Trim(in.RawText()).empty()) {
          out.Clear();
          return;
        }
        d = rtl::StrToFloat(in.RawText());
      } else if (in.kind() == K::Bytes) {
        throw rtl::EConvertError(u"Conversion impossible d'un contenu binaire en nombre");
      } else {
        d = in.ToDouble();
      }
      out.SetFloat(d);
      return;
    }
    case K::Currency: {
      rtl::Currency c;
      if (in.kind() == K::Text) {
        if (rtl::Trim(in.RawText()).empty()) {
          out.Clear();
          return;
        }
        c = rtl::Currency::FromDouble(rtl::StrToFloat(in.RawText()));
      } else if (in.kind() == K::Currency) {
        c = in.RawCurrency();
      } else if (in.kind() == K::Integer || in.kind() == K::LargeInt || in.kind() == K::Boolean) {
        // Integers skip the double, which cannot hold every 64-bit value exactly.
        c = rtl::Currency::FromInt(in.ToInt64());
      } else if (in.kind() == K::Bytes) {
        throw rtl::EConvertError(u"Conversion impossible d'un contenu binaire en nombre");
      } else {
        c = rtl::Currency::FromDouble(in.ToDouble());
      }
      out.SetCurrency(c);
      return;
    }
    case K::DateTime: {
      double d;
      if (in.kind() == K::Text) {
        if (rtl::Trim(in.RawText()).empty()) {
          out.Clear();
          return;
        }
        d = ReadDateTime(in.RawText());
      } else if (in.kind() == K::Bytes) {
        throw rtl::EConvertError(u"Conversion impossible d'un contenu binaire en date");
      } else {
        d = in.ToDouble();
      }
      // A date is whole days and the time is the fraction, so 45000.75 becomes 45000 for ftDate.
      if (type_ == ftDate) d = std::trunc(d);
      // Keeps only the time of day: 45000.75 becomes 0.75. The absolute value serves dates before
      // day 0, where -1.25 means a quarter of a day, 0.25.
      if (type_ == ftTime) d = std::fabs(d - std::trunc(d));
      out.SetDateTime(d);
      return;
    }
    case K::Bytes: {
      if (in.kind() == K::Bytes)
        out.SetBytes(in.RawBytes());
      else if (in.kind() == K::Text)
        out.SetBytes(rtl::ToUtf8(in.RawText()));
      else
        out.SetBytes(rtl::ToUtf8(TextOf(in, false)));
      return;
    }
    case K::Null:
      out = in;
      return;
  }
}

void TField::SetValue(const TValue& v) {
  TValue c;
  Coerce(v, c);
  Store(c);
}

// With display false, numeric and date formats set on the field are ignored, which gives the text
// used for editing and conversion. Boolean words come from the display values in both modes.
rtl::String TField::TextOf(const TValue& v, bool display) const {
  switch (v.kind()) {
    case K::Null: return rtl::String();
    case K::Text: return v.RawText();
    case K::Bytes: return rtl::FromUtf8(v.RawBytes());
    case K::Boolean: return TrueText(displayValues_, v.RawBoolean());
    case K::Integer:
    case K::LargeInt:
      if (display && !displayFormat_.empty()) return rtl::FormatFloat(displayFormat_, static_cast<double>(v.ToInt64()));
      return rtl::IntToStr(v.ToInt64());
    case K::Float:
    case K::Currency: {
      double d = v.ToDouble();
      if (display) {
        // An explicit format wins, then the currency format, then general notation with the
        // field's precision.
        if (!displayFormat_.empty()) return rtl::FormatFloat(displayFormat_, d);
        if (currency_) return rtl::FloatToStrF(d, rtl::TFloatFormat::ffCurrency, 15, rtl::DefaultFormatSettings().CurrencyDecimals);
        return rtl::FloatToStrF(d, rtl::TFloatFormat::ffGeneral, precision_, 0);
      }
      return rtl::FloatToStr(d);
    }
    case K::DateTime: {
      double d = v.RawDateTime();
      if (display && !displayFormat_.empty()) return rtl::FormatDateTime(displayFormat_, d);
      const rtl::FormatSettings& fs = rtl::DefaultFormatSettings();
      // Date-only and time-only fields show just their own part, so no midnight or day 0 appears.
      if (type_ == ftDate) return rtl::FormatDateTime(fs.ShortDateFormat, d);
      if (type_ == ftTime) return rtl::FormatDateTime(fs.LongTimeFormat, d);
      return rtl::DateTimeToStr(d);
    }
  }
  return rtl::String();
}

rtl::String TField::AsString() const {
  TValue v;
  ReadValue(v);
  // The value is a local copy, so its text can be moved out instead of copied again.
  if (v.kind() == K::Text) return std::move(v.MutableText());
  return TextOf(v, false);
}

void TField::SetAsString(rtl::StringView s) { SetValue(TValue(s)); }

// Null reads as 0, so only IsNull tells the two apart. Text must be a whole number once trimmed,
// otherwise StrToInt64 raises; fractions are rounded as in CheckedInteger.
int64_t TField::AsLargeInt() const {
  TValue v;
  ReadValue(v);
  switch (v.kind()) {
    case K::Null: return 0;
    case K::Text: return rtl::StrToInt64(rtl::Trim(v.RawText()));
    case K::Float: case K::DateTime: case K::Currency:
      return CheckedInteger(v.ToDouble(), *this, IntegerRange(ftLargeint));
    case K::Bytes: throw rtl::EConvertError(u"Conversion impossible d'un contenu binaire en nombre entier");
    default: return v.ToInt64();
  }
}

int32_t TField::AsInteger() const {
  int64_t v = AsLargeInt();
  Range r = IntegerRange(ftInteger);
  // A value that fits the field may still be too large here, as 3000000000 in an ftLargeint field,
  // and raises instead of being truncated.
  if (v < r.lo || v > r.hi) RangeError(v, *this, r);
  return static_cast<int32_t>(v);
}

void TField::SetAsInteger(int32_t v) {
  TValue c;
  Coerce(TValue(v), c);
  Store(c);
}

void TField::SetAsLargeInt(int64_t v) {
  TValue in;
  in.SetLargeInt(v);
  TValue c;
  Coerce(in, c);
  Store(c);
}

double TField::AsFloat() const {
  TValue v;
  ReadValue(v);
  switch (v.kind()) {
    case K::Null: return 0;
    // Unlike null, which reads as 0, text has to parse as a number.
    case K::Text: return rtl::StrToFloat(v.RawText());
    case K::Bytes: throw rtl::EConvertError(u"Conversion impossible d'un contenu binaire en nombre");
    default: return v.ToDouble();
  }
}

void TField::SetAsFloat(double v) {
  TValue c;
  Coerce(TValue(v), c);
  Store(c);
}

rtl::Currency TField::AsCurrency() const {
  TValue v;
  ReadValue(v);
  switch (v.kind()) {
    case K::Null: return rtl::Currency();
    case K::Currency: return v.RawCurrency();
    // Integers convert directly, without the rounding a double could bring.
    case K::Integer: case K::LargeInt: case K::Boolean: return rtl::Currency::FromInt(v.ToInt64());
    case K::Text: return rtl::Currency::FromDouble(rtl::StrToFloat(v.RawText()));
    case K::Bytes: throw rtl::EConvertError(u"Conversion impossible d'un contenu binaire en nombre");
    default: return rtl::Currency::FromDouble(v.ToDouble());
  }
}

void TField::SetAsCurrency(rtl::Currency v) {
  TValue c;
  Coerce(TValue(v), c);
  Store(c);
}

bool TField::AsBoolean() const {
  TValue v;
  ReadValue(v);
  switch (v.kind()) {
    case K::Null: return false;
    case K::Boolean: return v.RawBoolean();
    case K::Text: {
      const rtl::String& t = v.RawText();
      if (t.empty()) return false;
      // Only the first character counts, so "true", "Vrai" and "oui" are true, while "Faux", "0"
      // and text starting with a space are false.
      char16_t c = t[0];
      return c == u'T' || c == u't' || c == u'Y' || c == u'y' || c == u'V' || c == u'v' || c == u'O' || c == u'o' ||
             c == u'1';
    }
    // Bytes are true as soon as there is at least one, whatever its value.
    case K::Bytes: return !v.RawBytes().empty();
    default: return v.ToDouble() != 0;
  }
}

void TField::SetAsBoolean(bool v) {
  TValue c;
  Coerce(TValue(v), c);
  Store(c);
}

rtl::TDateTime TField::AsDateTime() const {
  TValue v;
  ReadValue(v);
  switch (v.kind()) {
    case K::Null: return 0;
    case K::Text: return ReadDateTime(v.RawText());
    case K::Bytes: throw rtl::EConvertError(u"Conversion impossible d'un contenu binaire en date");
    default: return v.ToDouble();
  }
}

void TField::SetAsDateTime(rtl::TDateTime v) {
  TValue c;
  // The value is marked as a date, so a text field receives date text and not the bare number of
  // days.
  Coerce(TValue::FromDateTime(v), c);
  Store(c);
}

std::string TField::AsBytes() const {
  TValue v;
  ReadValue(v);
  if (v.kind() == K::Bytes) return v.RawBytes();
  // Other kinds give the UTF-8 form of their unformatted text; null gives an empty string.
  return rtl::ToUtf8(TextOf(v, false));
}

void TField::SetAsBytes(std::string_view b) {
  TValue c;
  Coerce(TValue::FromBytes(std::string(b)), c);
  Store(c);
}

rtl::Variant TField::AsVariant() const {
  TValue v;
  ReadValue(v);
  return ToVariant(v);
}

void TField::SetAsVariant(const rtl::Variant& v) { SetValue(ToValue(v)); }

rtl::String TField::Text() const {
  // A handler replaces the normal conversion entirely, and one that leaves t alone yields empty
  // text. The last argument is false here for edit text and true in DisplayText.
  if (OnGetText) {
    rtl::String t;
    OnGetText(const_cast<TField&>(*this), t, false);
    return t;
  }
  return AsString();
}

void TField::SetText(rtl::StringView v) {
  if (OnSetText) {
    // The handler takes over the assignment: nothing is stored unless it does so itself.
    OnSetText(*this, rtl::String(v));
    return;
  }
  SetAsString(v);
}

rtl::String TField::DisplayText() const {
  if (OnGetText) {
    rtl::String t;
    OnGetText(const_cast<TField&>(*this), t, true);
    return t;
  }
  TValue v;
  ReadValue(v);
  return TextOf(v, true);
}

// ---- TFields, TFieldDefs, TIndexDefs ----

namespace {
bool SameName(rtl::StringView a, rtl::StringView b) {
  // Lengths are compared first, so names of different length never match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x == y) continue;
    // ASCII letters are folded on the spot, so "Nom" equals "NOM" without a locale call. The first
    // differing pair with a character outside ASCII, such as é and É, hands both whole names to
    // the locale comparison.
    if (x < 0x80 && y < 0x80) {
      if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
      if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
      if (x != y) return false;
    } else {
      return rtl::AnsiSameText(a, b);
    }
  }
  return true;
}
}  // namespace

TField* TFields::FindField(rtl::StringView name) const {
  const int n = Count();
  if (n == 0) return nullptr;
  // Callers read the same fields row after row: start where the last hit was.
  for (int k = 0; k < n; ++k) {
    // Wraps round so that each field is tried once: with 5 fields and a last hit at 3 the order is
    // 3, 4, 0, 1, 2. The remainder also keeps the index in range if the list has become shorter.
    int i = (lastHit_ + k) % n;
    if (SameName(list_[static_cast<size_t>(i)]->FieldName(), name)) {
      lastHit_ = i;
      return list_[static_cast<size_t>(i)].get();
    }
  }
  return nullptr;
}

TField& TFields::FieldByName(rtl::StringView name) const {
  if (TField* f = FindField(name)) return *f;
  // A name missing from the list is passed to the owner, which gets the last word; without an
  // owner the lookup raises.
  if (owner_) return owner_->FieldByName(name);
  throw EDatabaseError(u"Champ '" + rtl::String(name) + u"' non trouvé");
}

// Compares addresses, not names, and gives -1 for a field of another list.
int TFields::IndexOf(const TField* f) const {
  for (size_t i = 0; i < list_.size(); ++i)
    if (list_[i].get() == f) return static_cast<int>(i);
  return -1;
}

TFieldDef& TFieldDefs::Add(rtl::StringView name, TFieldType type, int size, bool required) {
  // Tested before anything is added, so a duplicate leaves the list unchanged.
  if (IndexOf(name) >= 0) throw EDatabaseError(u"Nom de champ en double '" + rtl::String(name) + u"'");
  TFieldDef d;
  d.Name.assign(name.data(), name.size());
  d.DataType = type;
  d.Size = size;
  d.Required = required;
  defs_.push_back(std::move(d));
  return defs_.back();
}

int TFieldDefs::IndexOf(rtl::StringView name) const {
  for (size_t i = 0; i < defs_.size(); ++i)
    if (SameName(defs_[i].Name, name)) return static_cast<int>(i);
  return -1;
}

const TFieldDef* TFieldDefs::Find(rtl::StringView name) const {
  int i = IndexOf(name);
  return i < 0 ? nullptr : &defs_[static_cast<size_t>(i)];
}

TIndexDef& TIndexDefs::Add(rtl::StringView name, rtl::StringView fields, TIndexOptions options) {
  int existing = IndexOf(name);
  TIndexDef d;
  d.Name.assign(name.data(), name.size());
  d.Fields.assign(fields.data(), fields.size());
  d.Options = options;
  // Unlike a field definition, an index with a known name replaces the former one and keeps its
  // position.
  if (existing >= 0) {
    defs_[static_cast<size_t>(existing)] = std::move(d);
    return defs_[static_cast<size_t>(existing)];
  }
  defs_.push_back(std::move(d));
  return defs_.back();
}

int TIndexDefs::IndexOf(rtl::StringView name) const {
  for (size_t i = 0; i < defs_.size(); ++i)
    if (SameName(defs_[i].Name, name)) return static_cast<int>(i);
  return -1;
}

const TIndexDef* TIndexDefs::Find(rtl::StringView name) const {
  int i = IndexOf(name);
  return i < 0 ? nullptr : &defs_[static_cast<size_t>(i)];
}

}  // namespace db
