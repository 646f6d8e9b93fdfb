// The few base services the layout engine calls (log, command-line
// parameters), gathered here so the engine names each of them once.
#pragma once

#include "platform/rtl/String.h"

namespace liens {

// One time-stamped line in the process log.
void Signaler(const String& texte);
// A trace line under an operation name (written only when tracing is on).
void Ecrire(const String& operation, const String& texte);
// Whether the host's command line holds the parameter (e.g. "/COMPRESSPDF-").
bool ParametreExiste(const String& nom);
// The user's private temporary folder, without a trailing separator.
String DossierTemporaire();

}  // namespace liens
