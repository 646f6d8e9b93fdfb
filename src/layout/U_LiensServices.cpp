#include "layout/U_LiensServices.h"

#include "base/U_ZYMLog.h"
#include "base/U_ZYMParametre.h"
#include "platform/rtl/Exception.h"
#include "platform/winapi/Fichiers.h"

namespace liens {

// The engine's log lines tell what it does; a log that cannot be written
// (its folder removed under a running host) must not stop a print.
void Signaler(const String& texte) {
  try {
    ZYMLog::Signaler(texte);
  } catch (const rtl::Exception&) {
  }
}

void Ecrire(const String& operation, const String& texte) {
  try {
    ZYMLog::Ecrire(operation, texte);
  } catch (const rtl::Exception&) {
  }
}
bool ParametreExiste(const String& nom) { return ZYMParametre::Existe(nom); }
String DossierTemporaire() { return winapi::RepertoireTemporaire(); }

}  // namespace liens
