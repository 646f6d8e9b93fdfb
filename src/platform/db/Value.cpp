/*
 * Converts a typed field value to plain numbers and to or from variants, and compares two values.
 * Each function switches on the kind tag, which says which member holds the live data. Setters
 * leave old contents in the other members, so reading one without checking the kind gives stale
 * data.
 */
#include "platform/db/Value.h"

#include "platform/rtl/Exception.h"

namespace db {

int64_t TValue::ToInt64() const {
  switch (kind_) {
    case Kind::Boolean: return u_.b ? 1 : 0;
    case Kind::Integer: return u_.i;
    case Kind::LargeInt: return u_.l;
    case Kind::Float:
    // The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
    case Kind::DateTime: return static_cast<int64_t>(u_.d);
    case Kind::Currency: return u_.l / 10000;
    default: return 0;
  }
}

double TValue::ToDouble() const {
  switch (kind_) {
    case Kind::Boolean: return u_.b ? 1.0 : 0.0;
    case Kind::Integer: return u_.i;
    case Kind::LargeInt: return static_cast<double>(u_.l);
    case Kind::Float:
    case Kind::DateTime: return u_.d;
    case Kind::Currency: return static_cast<double>(u_.l) / 10000.0;
    default: return 0.0;
  }
}

bool TValue::operator==(const TValue& o) const {
  // No conversion between kinds: Integer 5 and LargeInt 5 are unequal.
  if (kind_ != o.kind_) return false;
  switch (kind_) {
    case Kind::Null: return true;
    case Kind::Boolean: return u_.b == o.u_.b;
    case Kind::Integer: return u_.i == o.u_.i;
    case Kind::LargeInt:
    case Kind::Currency: return u_.l == o.u_.l;
    case Kind::Float:
    case Kind::DateTime: return u_.d == o.u_.d;
    case Kind::Text: return text_ == o.text_;
    case Kind::Bytes: return bytes_ == o.bytes_;
  }
  return false;
}

TValue ToValue(const rtl::Variant& v) {
  using rtl::TVarType;
  switch (v.VarType()) {
    case rtl::varEmpty:
    case rtl::varNull: return TValue();
    case rtl::varBoolean: return TValue(v.RawBoolean());
    case rtl::varSmallint: case rtl::varInteger: case rtl::varShortInt: case rtl::varByte: case rtl::varWord:
      return TValue(static_cast<int>(v.RawInt()));
    // varLongWord goes here rather than with the smaller integers because its top value,
    // 4294967295, does not fit a signed 32-bit int.
    case rtl::varLongWord: case rtl::varInt64: case rtl::varUInt64: return TValue(static_cast<long long>(v.RawInt()));
    case rtl::varSingle: case rtl::varDouble: return TValue(v.RawDouble());
    case rtl::varCurrency: return TValue(rtl::Currency::FromRaw(v.RawInt()));
    case rtl::varDate: return TValue::FromDateTime(v.RawDouble());
    case rtl::varOleStr: case rtl::varUString: return TValue(v.RawString());
    default: throw rtl::EConvertError(u"Un tableau de variants ne peut pas être la valeur d'un champ");
  }
}

rtl::Variant ToVariant(const TValue& v) {
  switch (v.kind()) {
    case TValue::Kind::Null: return rtl::Variant::Null();
    case TValue::Kind::Boolean: return rtl::Variant(v.RawBoolean());
    case TValue::Kind::Integer: return rtl::Variant(static_cast<int>(v.RawInteger()));
    case TValue::Kind::LargeInt: return rtl::Variant(static_cast<long long>(v.RawLargeInt()));
    case TValue::Kind::Float: return rtl::Variant(v.RawFloat());
    case TValue::Kind::Currency: return rtl::Variant(v.RawCurrency());
    case TValue::Kind::DateTime: return rtl::Variant::FromDate(v.RawDateTime());
    case TValue::Kind::Text: return rtl::Variant(v.RawText());
    // ToValue has no case that yields Bytes, so this kind does not survive a round trip.
    case TValue::Kind::Bytes: return rtl::Variant(rtl::FromUtf8(v.RawBytes()));
  }
  return rtl::Variant::Null();
}

// An empty array gives an empty vector, while a single null variant gives one null value. An array
// nested in an array reaches ToValue and raises.
std::vector<TValue> ToValues(const rtl::Variant& v) {
  std::vector<TValue> out;
  if (v.IsArray()) {
    for (int i = 0; i < v.ArrayLength(); ++i) out.push_back(ToValue(v[i]));
  } else {
    out.push_back(ToValue(v));
  }
  return out;
}

}  // namespace db
