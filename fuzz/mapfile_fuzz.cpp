// Map files and stack texts are read from disk: whatever the bytes, the
// reader must end loaded or with one of its own errors, and lookups must
// stay inside the tables.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/U_LeakCheck.MapFile.h"
#include "platform/rtl/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMAPCollection m;
  try {
    m.LoadFromText(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const rtl::Exception&) {
    return 0;
  }
  for (uint32_t a : {m.CodeBase(), m.CodeBase() + 1, m.CodeBase() + 0x100, 0xFFFFFFFFu}) {
    uint32_t dep;
    try {
      m.GetNearestSymbol(a, dep);
      m.GetNearestLine(a, dep);
    } catch (const rtl::EIntOverflow&) {  // below the code base, as specified
    }
  }
  for (int i = 0; i < m.Count(); ++i) m.GetItem(i);
  return 0;
}
