// Run-time binding of the system's visual-styles library: native theme
// drawing is used only when the library, its entry points and the system
// style are all there.
#pragma once

#include <string>

// Clears the loaded flag, loads "uxtheme.dll" and looks up every entry point;
// the flag is set once the library is loaded, even when some entry point is missing.
void ChargerBibliothequeThemes();
// Loaded, no custom style in force, and the system says themes are active for this program.
bool ThemesWindowsActifs();
void LibererBibliothequeThemes();

bool BibliothequeThemesChargee();
// The entry point by name, null when the library lacks it or is not loaded.
void* PointEntreeTheme(const std::string& Nom);

void kvTHEMES_Finaliser();
