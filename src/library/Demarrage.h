// The ordered list of unit start-ups and shutdowns, run once at library load
// and unload (test programs call them themselves when they need them).
#pragma once

namespace library {

void DemarrerUnites();
void ArreterUnites();

}  // namespace library
