#include "platform/db/Value.h"

namespace db {

int64_t TValue::ToInt64() const {
  switch (kind_) {
    case Kind::Boolean: return u_.b ? 1 : 0;
    case Kind::Integer: return u_.i;
    case Kind::LargeInt: return u_.l;
    case Kind::Float:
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

}  // namespace db
