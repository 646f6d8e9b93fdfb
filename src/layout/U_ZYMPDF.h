// PDF settings of the whole library, fixed at unit start.
#pragma once

#include <string>

#include "platform/rtl/String.h"

namespace ZYMPDF {

// Encryption options (printing, copying, forms: 26), plus file encryption
// unless "/CRYPTER-"; applied by the preview window's exports only.
constexpr int OptionsCryptage = 26;
bool CrypterFichier();
// Written into every PDF as its producer.
std::string Producteur();
// The owner password of the engine's printer (a deployment setting).
String MotDePasseProprietaire();

void Initialiser();

}  // namespace ZYMPDF
