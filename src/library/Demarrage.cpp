#include "library/Demarrage.h"

namespace library {

// Each unit that needs a start-up adds its call here, in dependency order.
void DemarrerUnites() {}

void ArreterUnites() {}

}  // namespace library
