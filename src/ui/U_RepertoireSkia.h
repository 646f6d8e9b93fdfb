// Where the Skia native library lies, and its loading.
#pragma once

#include "platform/rtl/String.h"

// The folder (no trailing separator) of "sk4d.dll": beside this library, else
// beside the host, else the installation folders the registry names.
String RepertoireSkia();
// Loads the library from that folder; raises "La librairie Skia n'a pas pu être chargée sur <chemin>".
void ChargerSkia();
bool SkiaCharge();
void LibererSkia();
