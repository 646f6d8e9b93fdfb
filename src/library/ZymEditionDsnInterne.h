// The process-wide engine reference shared by the exports. A plain pointer:
// it has no destructor, so a registered engine survives the unload of the
// library (its connections may be unusable by then) as the host expects.
#pragma once

#include <memory>

#include "library/U_MoteurEditionDsn.h"

TMoteurEditionDsn* MoteurEnregistre();
void EnregistrerMoteur(std::unique_ptr<TMoteurEditionDsn> moteur);
std::unique_ptr<TMoteurEditionDsn> RetirerMoteur();
