// Layout files come from users' folders: whatever the bytes, reading ends
// with a layout or one of the format's errors, and what was read writes back
// to bodies that read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "layout/U_FormatQNE.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string contenu(reinterpret_cast<const char*>(data), size);
  int version = qne::VersionFichier(contenu);
  if (version < 0) return 0;
  qne::TLecteur l(contenu);
  try {
    l.Lire(5);
    qne::TEntete h;
    qne::LireEntete(version, l, h);
    while (!l.Fin()) {
      qne::TEnreg e = qne::LireEnreg(version, l);
      std::string corps = qne::CopierEnreg(e);
      qne::TEnreg relu;
      relu.Type = e.Type;
      qne::CollerEnreg(relu, corps);
      if (qne::CopierEnreg(relu) != corps) std::abort();
    }
  } catch (const rtl::Exception&) {
  }
  return 0;
}
