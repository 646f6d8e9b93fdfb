#include "layout/U_LiensServices.h"

#include <cstdlib>

namespace liens {

// The process log and the parameter store are wired in as they become
// available; until then the engine logs nothing and sees no parameter.
void Signaler(const String&) {}
void Ecrire(const String&, const String&) {}
bool ParametreExiste(const String&) { return false; }

String DossierTemporaire() {
  const char* t = std::getenv("TMPDIR");
  return rtl::FromUtf8(t && *t ? t : "/tmp");
}

}  // namespace liens
