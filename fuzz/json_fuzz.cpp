// JSON answers come from a remote service: any text parses or fails with the
// parser's own error, and a parsed value writes back to text that parses again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/rtl/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  String texte = rtl::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  std::shared_ptr<rtl::TJSONValue> v;
  try {
    v = rtl::ParseJSONValue(texte);
  } catch (const rtl::EJSONParseException&) {
    return 0;
  }
  String relu = v->ToJSON();
  if (rtl::ParseJSONValue(relu)->ToJSON() != relu) __builtin_trap();
  v->FindValue(u"a.b[0].c");
  return 0;
}
