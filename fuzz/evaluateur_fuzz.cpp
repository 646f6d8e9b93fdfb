// Formulas come from layout files and typed fields: whatever the text, the
// evaluator must end with a value or one of its own errors.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "layout/U_Evaluateur.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t options = data[0];
  TEvaluateur e;
  e.Formule = rtl::FromUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  e.IgnorerDivParZero = options & 1;
  e.Debug = options & 2;
  if (options & 4) {
    e.SurErreurConversion = [options](const String& v) -> double {
      if ((options & 8) && v.size() % 3 == 0) throw rtl::EConvertError(u"référence inconnue");
      return static_cast<double>(v.size());
    };
  }
  if (options & 16) e.SurAffectationVariable = [](const String&, double& v) { v *= 2; return true; };
  if (options & 32) e.Variables.Add(u"V=1,5");
  try {
    e.Calculer(u"DEST");
  } catch (const rtl::Exception&) {
  }
  return 0;
}
