#include "layout/U_LiensServices.h"

#include "base/U_ZYMLog.h"
#include "base/U_ZYMParametre.h"
#include "platform/winapi/Fichiers.h"

namespace liens {

void Signaler(const String& texte) { ZYMLog::Signaler(texte); }
void Ecrire(const String& operation, const String& texte) { ZYMLog::Ecrire(operation, texte); }
bool ParametreExiste(const String& nom) { return ZYMParametre::Existe(nom); }
String DossierTemporaire() { return winapi::RepertoireTemporaire(); }

}  // namespace liens
