// The run time's Variant: empty, null, one typed value or an array of
// variants, with the run time's conversions between them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"

namespace rtl {

class EVariantError : public Exception { using Exception::Exception; };
class EVariantTypeCastError : public EVariantError { using EVariantError::EVariantError; };

enum TVarType : uint16_t {
  varEmpty = 0x0000, varNull = 0x0001, varSmallint = 0x0002, varInteger = 0x0003, varSingle = 0x0004,
  varDouble = 0x0005, varCurrency = 0x0006, varDate = 0x0007, varOleStr = 0x0008, varBoolean = 0x000B,
  varShortInt = 0x0010, varByte = 0x0011, varWord = 0x0012, varLongWord = 0x0013, varInt64 = 0x0014,
  varUInt64 = 0x0015, varUString = 0x0102, varArray = 0x2000 | 0x000C /* array of variants */
};

class Variant {
 public:
  Variant() = default;  // Unassigned
  Variant(bool v) : type_(varBoolean) { u_.b = v; }
  Variant(int v) : type_(varInteger) { u_.i = v; }
  Variant(long v) : type_(varInt64) { u_.i = v; }
  Variant(long long v) : type_(varInt64) { u_.i = v; }
  Variant(unsigned v) : type_(varLongWord) { u_.i = v; }
  Variant(unsigned long long v) : type_(varUInt64) { u_.i = static_cast<int64_t>(v); }
  Variant(double v) : type_(varDouble) { u_.d = v; }
  Variant(float v) : type_(varSingle) { u_.d = v; }
  Variant(Currency v) : type_(varCurrency) { u_.i = v.Raw(); }
  Variant(const String& s) : type_(varUString), s_(std::make_shared<String>(s)) {}
  Variant(StringView s) : type_(varUString), s_(std::make_shared<String>(s)) {}
  Variant(const char16_t* s) : type_(varUString), s_(std::make_shared<String>(s ? s : u"")) {}

  static Variant Null();
  static Variant FromDate(TDateTime dt);
  // A small integer kind (varSmallint, varShortInt, varByte, varWord...).
  static Variant FromTyped(TVarType type, int64_t v);
  static Variant Array(std::vector<Variant> items);  // VarArrayOf, bounds 0..n-1

  TVarType VarType() const { return type_; }
  bool IsEmpty() const { return type_ == varEmpty; }
  bool IsNull() const { return type_ == varNull; }
  bool IsArray() const { return type_ == varArray; }
  bool IsNumeric() const;  // an integer kind or a float, currency
  bool IsStr() const { return type_ == varUString || type_ == varOleStr; }

  // Conversions as the run time does them; a value that does not convert
  // raises EVariantTypeCastError. Empty reads as 0, "" and false; null
  // cannot be converted (except to text by VarToStr).
  bool AsBoolean() const;
  int32_t AsInteger() const;
  int64_t AsInt64() const;
  double AsDouble() const;
  Currency AsCurrency() const;
  TDateTime AsDateTime() const;
  String AsString() const;

  // Arrays.
  int ArrayLength() const;
  const Variant& operator[](int index) const;
  Variant& operator[](int index);

  // Raw storage (the caller checked VarType()).
  int64_t RawInt() const { return u_.i; }
  double RawDouble() const { return u_.d; }
  bool RawBoolean() const { return u_.b; }
  const String& RawString() const { return *s_; }

  // Same type and same value (arrays element by element).
  bool operator==(const Variant& o) const;

 private:
  [[noreturn]] void CastError(const char16_t* to) const;
  TVarType type_ = varEmpty;
  union {
    bool b;
    int64_t i;
    double d;
  } u_{};
  std::shared_ptr<String> s_;
  std::shared_ptr<std::vector<Variant>> a_;
};

// "Null", "Integer", "UnicodeString"... as the run time names them in messages.
String VarTypeName(TVarType t);
// Null and empty give "".
String VarToStr(const Variant& v);
inline bool VarIsNull(const Variant& v) { return v.IsNull(); }
inline bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
// Null or empty.
inline bool VarIsClear(const Variant& v) { return v.IsNull() || v.IsEmpty(); }
inline Variant VarArrayOf(std::vector<Variant> items) { return Variant::Array(std::move(items)); }
inline int VarArrayLowBound(const Variant&) { return 0; }
int VarArrayHighBound(const Variant& v);

}  // namespace rtl

using Variant = rtl::Variant;
