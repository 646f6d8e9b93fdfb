// The run time's JSON values: a parsed tree of objects, arrays and scalars,
// with lookup by path ("a.b[0].c").
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"

namespace rtl {

class EJSONParseException : public Exception { using Exception::Exception; };

class TJSONValue {
 public:
  enum class Kind { Null, False, True, Number, String, Array, Object };
  explicit TJSONValue(Kind k = Kind::Null) : kind_(k) {}
  virtual ~TJSONValue() = default;

  Kind kind() const { return kind_; }
  // Scalars: the string's value, the number's text, "true", "false", "null".
  const String& Value() const { return text_; }
  void SetText(String t) { text_ = std::move(t); }

  // Arrays and objects.
  std::vector<std::shared_ptr<TJSONValue>> Items;
  std::vector<std::pair<String, std::shared_ptr<TJSONValue>>> Pairs;

  // The member of an object by exact name (first of that name), nullptr when absent.
  const TJSONValue* Get(StringView name) const;
  // nullptr when any step of the path is missing or of the wrong kind.
  const TJSONValue* FindValue(StringView path) const;

  // Compact text of the value.
  String ToJSON() const;

 private:
  Kind kind_;
  String text_;
};

using TJSONObject = TJSONValue;  // a value of kind Object

// Parses a whole JSON text (RFC 8259); a malformed text raises EJSONParseException.
std::shared_ptr<TJSONValue> ParseJSONValue(StringView text);

}  // namespace rtl
