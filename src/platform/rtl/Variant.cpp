/*
 * Holds a tagged value and converts it to the type a caller asks for, throwing
 * EVariantTypeCastError when no conversion fits. type_ tells where the value lies: u_.i for
 * integers and for Currency in ten-thousandths, u_.d for floating-point numbers and dates, u_.b
 * for Boolean, s_ for text and a_ for arrays, so it must be tested before a member is read.
 * AsInteger builds on AsInt64, while AsCurrency and AsDateTime fall back on AsDouble. Empty
 * converts as zero, False or empty text where the As methods refuse Null; VarToStr gives empty
 * text for both.
 */
#include "platform/rtl/Variant.h"

#include <cmath>
#include <limits>

#include "platform/rtl/Convert.h"
#include "platform/rtl/Format.h"

namespace rtl {

Variant Variant::Null() {
  Variant v;
  v.type_ = varNull;
  return v;
}

Variant Variant::FromDate(TDateTime dt) {
  Variant v;
  v.type_ = varDate;
  v.u_.d = dt;
  return v;
}

// The value is stored unconverted in u_.i, so it suits types read from there. A Currency must come
// already scaled: 1.5 as 15000.
Variant Variant::FromTyped(TVarType type, int64_t value) {
  Variant v;
  v.type_ = type;
  v.u_.i = value;
  return v;
}

Variant Variant::Array(std::vector<Variant> items) {
  Variant v;
  v.type_ = varArray;
  v.a_ = std::make_shared<std::vector<Variant>>(std::move(items));
  return v;
}

// Dates and Booleans do not count as numeric, although AsDouble converts them.
bool Variant::IsNumeric() const {
  switch (type_) {
    case varSmallint: case varInteger: case varSingle: case varDouble: case varCurrency: case varShortInt:
    case varByte: case varWord: case varLongWord: case varInt64: case varUInt64:
      return true;
    default:
      return false;
  }
}

namespace {
// Tells the types whose u_.i is the number itself. Currency is left out because its u_.i is scaled
// by 10000.
bool EstEntier(TVarType t) {
  switch (t) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
    case varInt64: case varUInt64:
      return true;
    default:
      return false;
  }
}
}  // namespace

String VarTypeName(TVarType t) {
  switch (t) {
    case varEmpty: return u"Empty";
    case varNull: return u"Null";
    case varSmallint: return u"Smallint";
    case varInteger: return u"Integer";
    case varSingle: return u"Single";
    case varDouble: return u"Double";
    case varCurrency: return u"Currency";
    case varDate: return u"Date";
    case varOleStr: return u"OleStr";
    case varBoolean: return u"Boolean";
    case varShortInt: return u"ShortInt";
    case varByte: return u"Byte";
    case varWord: return u"Word";
    case varLongWord: return u"LongWord";
    case varInt64: return u"Int64";
    case varUInt64: return u"UInt64";
    case varUString: return u"UnicodeString";
    case varArray: return u"Array Variant";
  }
  return u"Unknown";
}

void Variant::CastError(const char16_t* to) const {
  throw EVariantTypeCastError(
      Format(u"Impossible de convertir une variante de type (%s) en type (%s)", {VarTypeName(type_), to}));
}

bool Variant::AsBoolean() const {
  if (type_ == varEmpty) return false;
  if (type_ == varBoolean) return u_.b;
  // Currency needs no division here: any nonzero raw value, even 1 for 0.0001, is true.
  if (EstEntier(type_) || type_ == varCurrency) return u_.i != 0;
  if (type_ == varDouble || type_ == varSingle || type_ == varDate) return u_.d != 0;
  // The words are tried first, in any ASCII case, then the text as a number: "0" is false and "3"
  // is true. Other text fails.
  if (IsStr()) {
    if (SameText(*s_, u"True")) return true;
    if (SameText(*s_, u"False")) return false;
    double d;
    if (TryStrToFloat(*s_, d)) return d != 0;
  }
  CastError(u"Boolean");
}

int64_t Variant::AsInt64() const {
  if (type_ == varEmpty) return 0;
  // True becomes -1, all bits set, and not 1; AsDouble does the same.
  if (type_ == varBoolean) return u_.b ? -1 : 0;
  if (EstEntier(type_)) return u_.i;
  // nearbyint follows the current rounding mode, by default half to even: raw 25000 is 2.5 and
  // gives 2, raw 35000 is 3.5 and gives 4.
  if (type_ == varCurrency) return static_cast<int64_t>(std::nearbyint(static_cast<double>(u_.i) / 10000.0));
  if (type_ == varDouble || type_ == varSingle || type_ == varDate) {
    double r = std::nearbyint(u_.d);
    // Converting a double outside the int64_t range is undefined, so the bounds stay a little
    // inside it. NaN and infinities fail the test and reach CastError.
    if (std::isfinite(r) && r >= -9.2e18 && r <= 9.2e18) return static_cast<int64_t>(r);
  }
  if (IsStr()) {
    int64_t v;
    // The integer parse comes first because a double holds only 53 significant bits:
    // 9007199254740993 would come back as 9007199254740992.
    if (TryStrToInt64(*s_, v)) return v;
    double d;
    if (TryStrToFloat(*s_, d) && std::fabs(d) <= 9.2e18) return static_cast<int64_t>(std::nearbyint(d));
  }
  CastError(u"Int64");
}

int32_t Variant::AsInteger() const {
  if (IsStr() || IsNull() || IsArray()) {
    int64_t v = 0;
    try {
      v = AsInt64();
    } catch (const EVariantTypeCastError&) {
      // Thrown anew so that the message names Integer, the type asked for, and not the Int64 of
      // the inner call.
      CastError(u"Integer");
    }
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) CastError(u"Integer");
    return static_cast<int32_t>(v);
  }
  int64_t v = AsInt64();
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) CastError(u"Integer");
  return static_cast<int32_t>(v);
}

double Variant::AsDouble() const {
  if (type_ == varEmpty) return 0;
  if (type_ == varBoolean) return u_.b ? -1 : 0;
  // An unsigned value above the int64_t maximum sits in u_.i as a negative number; the cast
  // restores it before conversion.
  if (type_ == varUInt64) return static_cast<double>(static_cast<uint64_t>(u_.i));
  if (EstEntier(type_)) return static_cast<double>(u_.i);
  if (type_ == varCurrency) return static_cast<double>(u_.i) / 10000.0;
  if (type_ == varDouble || type_ == varSingle || type_ == varDate) return u_.d;
  if (IsStr()) {
    double d;
    if (TryStrToFloat(*s_, d)) return d;
  }
  CastError(u"Double");
}

Currency Variant::AsCurrency() const {
  if (type_ == varCurrency) return Currency::FromRaw(u_.i);
  // Scaling by 10000 fits int64_t only up to about 922337203685477, so smaller integers convert
  // exactly and the others go through AsDouble below. UInt64 is kept out because u_.i is signed.
  if (EstEntier(type_) && type_ != varUInt64 && std::llabs(u_.i) < 922337203685477LL) return Currency::FromInt(u_.i);
  if (IsStr()) {
    Currency c;
    if (TryStrToCurr(*s_, c)) return c;
  }
  // Checked here so that the error names Currency; AsDouble would name Double.
  if (IsStr() || IsNull() || IsArray()) CastError(u"Currency");
  return Currency::FromDouble(AsDouble());
}

TDateTime Variant::AsDateTime() const {
  if (type_ == varDate) return u_.d;
  if (IsStr()) {
    TDateTime d;
    if (TryStrToDateTime(*s_, d)) return d;
    CastError(u"Date");
  }
  if (IsNull() || IsArray()) CastError(u"Date");
  // Numbers are taken directly as date values, and Empty gives 0.
  return AsDouble();
}

String Variant::AsString() const {
  // Null is refused here, whereas VarToStr turns it into empty text; callers that accept Null use
  // that function.
  if (IsNull() || IsArray()) CastError(u"UnicodeString");
  return VarToStr(*this);
}

int Variant::ArrayLength() const {
  if (!IsArray()) throw EVariantError(u"Variante n'est pas un tableau");
  return static_cast<int>(a_->size());
}

const Variant& Variant::operator[](int index) const {
  if (index < 0 || index >= ArrayLength()) throw EVariantError(u"Index de tableau de variantes hors limites");
  return (*a_)[static_cast<size_t>(index)];
}

// The vector is cloned while another variant shares it, so a write through the result leaves that
// one unchanged. The check runs only at this call, so ask for a new reference after copying the
// variant.
Variant& Variant::operator[](int index) {
  if (index < 0 || index >= ArrayLength()) throw EVariantError(u"Index de tableau de variantes hors limites");
  // Copy on write: arrays are values.
  if (a_.use_count() > 1) a_ = std::make_shared<std::vector<Variant>>(*a_);
  return (*a_)[static_cast<size_t>(index)];
}

bool Variant::operator==(const Variant& o) const {
  // No conversion takes place: Integer 1 differs from Double 1, and an OleStr differs from a
  // UString with the same text.
  if (type_ != o.type_) return false;
  if (IsStr()) return *s_ == *o.s_;
  if (IsArray()) return *a_ == *o.a_;
  if (type_ == varBoolean) return u_.b == o.u_.b;
  if (type_ == varDouble || type_ == varSingle || type_ == varDate) return u_.d == o.u_.d;
  return u_.i == o.u_.i;
}

// An empty array gives -1, so a loop from 0 up to the high bound does not run.
int VarArrayHighBound(const Variant& v) { return v.ArrayLength() - 1; }

String VarToStr(const Variant& v) {
  switch (v.VarType()) {
    case varEmpty:
    case varNull:
      return String();
    case varBoolean:
      return v.RawBoolean() ? u"True" : u"False";
    case varUInt64:
      // Printed as unsigned: a raw -1 reads 18446744073709551615.
      return FromUtf8(std::to_string(static_cast<uint64_t>(v.RawInt())));
    case varSingle:
      return FloatToStr(v.RawDouble());
    case varDouble:
      return FloatToStr(v.RawDouble());
    case varCurrency:
      return CurrToStr(Currency::FromRaw(v.RawInt()));
    case varDate:
      return DateTimeToStr(v.RawDouble());
    case varUString:
    case varOleStr:
      return v.RawString();
    case varArray:
      throw EVariantTypeCastError(u"Impossible de convertir une variante de type (Array Variant) en type (UnicodeString)");
    default:
      // Reached by the signed and the smaller unsigned integer types, whose raw value is the
      // number to print.
      return IntToStr(v.RawInt());
  }
}

}  // namespace rtl
