/*
 * Loads the Windows theme library at run time and keeps the addresses of its functions by name.
 * ChargerBibliothequeThemes fills the table, PointEntreeTheme reads it, and
 * LibererBibliothequeThemes empties it and closes the module. All share one state, whose Chargee
 * flag guards the reads.
 */
#include "ui/kvTHEMES.h"

#include <dlfcn.h>

#include <array>
#include <map>

#include "platform/vcl/Themes.h"

namespace {

// The size must follow the list: one too large would leave null entries, and a std::string key
// cannot be built from null.
constexpr std::array<const char*, 46> NomsPointsEntree = {
    "OpenThemeData", "CloseThemeData", "DrawThemeBackground", "DrawThemeText", "GetThemeBackgroundContentRect",
    "GetThemeBackgroundExtent", "GetThemeTextExtent", "GetThemePartSize", "GetThemeTextMetrics",
    "GetThemeBackgroundRegion", "HitTestThemeBackground", "DrawThemeEdge", "DrawThemeIcon", "IsThemePartDefined",
    "IsThemeBackgroundPartiallyTransparent", "GetThemeColor", "GetThemeMetric", "GetThemeString", "GetThemeBool",
    "GetThemeInt", "GetThemeEnumValue", "GetThemePosition", "GetThemeFont", "GetThemeRect", "GetThemeMargins",
    "GetThemeIntList", "SetWindowTheme", "GetThemeFilename", "GetThemeSysColor", "GetThemeSysColorBrush",
    "GetThemeSysBool", "GetThemeSysSize", "GetThemeSysFont", "GetThemeSysString", "GetThemeSysInt",
    "IsThemeActive", "IsAppThemed", "GetWindowTheme", "EnableThemeDialogTexture", "IsThemeDialogTextureEnabled",
    "GetThemeAppProperties", "SetThemeAppProperties", "GetCurrentThemeName", "GetThemeDocumentationProperty",
    "DrawThemeParentBackground", "EnableTheming"};

struct TLiaisonThemes {
  bool Chargee = false;
  void* Module = nullptr;
  std::map<std::string, void*> Points;
};

TLiaisonThemes& Liaison() {
  static TLiaisonThemes l;
  return l;
}

}  // namespace

void ChargerBibliothequeThemes() {
  TLiaisonThemes& l = Liaison();
  l.Chargee = false;
  // A repeated call reuses the open module, so the single dlclose in LibererBibliothequeThemes
  // balances it.
  if (!l.Module) l.Module = dlopen("uxtheme.dll", RTLD_NOW | RTLD_LOCAL);
  if (!l.Module) return;
  l.Points.clear();
  // A function the library lacks is stored as null, so an address must be tested before it is
  // called.
  for (const char* nom : NomsPointsEntree) l.Points[nom] = dlsym(l.Module, nom);
  l.Chargee = true;
}

bool BibliothequeThemesChargee() { return Liaison().Chargee; }

void* PointEntreeTheme(const std::string& Nom) {
  const TLiaisonThemes& l = Liaison();
  if (!l.Chargee) return nullptr;
  auto it = l.Points.find(Nom);
  // Null stands for an unknown name as well as for a function that was not found.
  return it == l.Points.end() ? nullptr : it->second;
}

bool ThemesWindowsActifs() {
  if (!Liaison().Chargee) return false;
  const vcl::TStyleManager& styles = vcl::StyleManager();
  // With styles enabled, a style other than the system one means that Windows themes are not in
  // charge, whatever the library would answer.
  if (styles.Enabled && styles.ActiveStyle().Name != vcl::TStyleManager::NomStyleSysteme) return false;
  using TFonctionBool = int (*)();
  auto actif = reinterpret_cast<TFonctionBool>(PointEntreeTheme("IsThemeActive"));
  auto applique = reinterpret_cast<TFonctionBool>(PointEntreeTheme("IsAppThemed"));
  // Both functions must exist and both must answer non-zero; the pointer tests come before the
  // calls.
  return actif && actif() != 0 && applique && applique() != 0;
}

void LibererBibliothequeThemes() {
  TLiaisonThemes& l = Liaison();
  if (!l.Chargee) return;
  l.Chargee = false;
  // The addresses point into the module, so they go before it is closed; one obtained earlier must
  // not be called afterwards.
  l.Points.clear();
  if (l.Module) dlclose(l.Module);
  l.Module = nullptr;
}

void kvTHEMES_Finaliser() { LibererBibliothequeThemes(); }
