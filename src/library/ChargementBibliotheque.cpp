// Load and unload of the shared library: the units' start-up in dependency
// order, and their shutdown in reverse.
#include <cstdlib>

#include "library/Demarrage.h"

namespace {
void Dechargement() { library::ArreterUnites(); }
}  // namespace

// The shutdown is registered after the start-up has built the units' state,
// so it runs (at exit or dlclose) before that state is destroyed.
__attribute__((constructor)) static void ZymChargement() {
  library::DemarrerUnites();
  std::atexit(Dechargement);
}
