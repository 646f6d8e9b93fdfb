// Load and unload of the shared library: the units' start-up in dependency
// order, and their shutdown in reverse.
#include "library/Demarrage.h"

__attribute__((constructor)) static void ZymChargement() { library::DemarrerUnites(); }
__attribute__((destructor)) static void ZymDechargement() { library::ArreterUnites(); }
