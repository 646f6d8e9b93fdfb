// One field value as a dataset carries it: null or one typed value. It is
// the element of key and search arrays (FindKey, Locate, SetRange) and the
// unit of copying between datasets; it is deliberately small and knows no
// conversions of its own beyond the obvious ones (the fields do the rest).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"

namespace db {

class TValue {
 public:
  enum class Kind : uint8_t { Null, Boolean, Integer, LargeInt, Float, Currency, DateTime, Text, Bytes };

  TValue() = default;
  TValue(bool v) : kind_(Kind::Boolean) { u_.b = v; }
  TValue(int v) : kind_(Kind::Integer) { u_.i = v; }
  TValue(long v) : kind_(Kind::LargeInt) { u_.l = v; }
  TValue(long long v) : kind_(Kind::LargeInt) { u_.l = v; }
  TValue(double v) : kind_(Kind::Float) { u_.d = v; }
  TValue(rtl::Currency v) : kind_(Kind::Currency) { u_.l = v.Raw(); }
  TValue(const char16_t* s) : kind_(Kind::Text), text_(s ? s : u"") {}
  TValue(rtl::String s) : kind_(Kind::Text), text_(std::move(s)) {}
  TValue(rtl::StringView s) : kind_(Kind::Text), text_(s) {}

  static TValue Null() { return TValue(); }
  static TValue FromDateTime(rtl::TDateTime dt) {
    TValue v;
    v.SetDateTime(dt);
    return v;
  }
  static TValue FromBytes(std::string bytes) {
    TValue v;
    v.SetBytes(std::move(bytes));
    return v;
  }

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  bool IsText() const { return kind_ == Kind::Text; }
  bool IsNumeric() const {
    return kind_ == Kind::Integer || kind_ == Kind::LargeInt || kind_ == Kind::Float || kind_ == Kind::Currency ||
           kind_ == Kind::Boolean || kind_ == Kind::DateTime;
  }

  // Setters keep the text buffers' capacity, so a value reused as a
  // scratch buffer does not allocate for every row.
  void Clear() { kind_ = Kind::Null; }
  void SetBoolean(bool v) { kind_ = Kind::Boolean; u_.b = v; }
  void SetInteger(int32_t v) { kind_ = Kind::Integer; u_.i = v; }
  void SetLargeInt(int64_t v) { kind_ = Kind::LargeInt; u_.l = v; }
  void SetFloat(double v) { kind_ = Kind::Float; u_.d = v; }
  void SetCurrency(rtl::Currency v) { kind_ = Kind::Currency; u_.l = v.Raw(); }
  void SetDateTime(rtl::TDateTime v) { kind_ = Kind::DateTime; u_.d = v; }
  void SetText(rtl::StringView s) { kind_ = Kind::Text; text_.assign(s.data(), s.size()); }
  void SetBytes(std::string_view b) { kind_ = Kind::Bytes; bytes_.assign(b.data(), b.size()); }

  // Raw access by kind (the caller checked kind()).
  bool RawBoolean() const { return u_.b; }
  int32_t RawInteger() const { return u_.i; }
  int64_t RawLargeInt() const { return u_.l; }
  double RawFloat() const { return u_.d; }
  rtl::Currency RawCurrency() const { return rtl::Currency::FromRaw(u_.l); }
  rtl::TDateTime RawDateTime() const { return u_.d; }
  const rtl::String& RawText() const { return text_; }
  const std::string& RawBytes() const { return bytes_; }
  rtl::String& MutableText() { return text_; }

  // Numeric views of any numeric kind (0 for null, text and bytes).
  int64_t ToInt64() const;
  double ToDouble() const;

  // Same kind and same value (text compared exactly).
  bool operator==(const TValue& o) const;

 private:
  Kind kind_ = Kind::Null;
  union {
    bool b;
    int32_t i;
    int64_t l;
    double d;
  } u_{};
  rtl::String text_;
  std::string bytes_;
};

// Null and empty variants give a null value; an array raises EConvertError.
TValue ToValue(const rtl::Variant& v);
// Bytes become text (UTF-8 read).
rtl::Variant ToVariant(const TValue& v);
std::vector<TValue> ToValues(const rtl::Variant& v);  // an array's elements, or the one value

}  // namespace db
