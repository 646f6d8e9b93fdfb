/*
 * Searches for the folder of the Skia library and holds one process-wide handle to it, opened by
 * the first successful load and closed on release.
 */
#include "ui/U_RepertoireSkia.h"

#include <dlfcn.h>

#include "base/U_ZYMFichier.h"
#include "base/U_ZYMRegistre.h"
#include "platform/rtl/Exception.h"
#include "platform/registry/Registre.h"
#include "platform/winapi/Fichiers.h"

namespace {

const String NomSkia = u"sk4d.dll";
void* ModuleSkia = nullptr;

String Dossier(const String& chemin) {
  const size_t p = chemin.find_last_of(u"/\\");
  return p == String::npos ? String() : chemin.substr(0, p);
}

// The size test keeps a lone "/" from being reduced to an empty string.
String SansSeparateurFinal(String s) {
  while (s.size() > 1 && (s.back() == u'/' || s.back() == u'\\')) s.pop_back();
  return s;
}

// Its address is all that matters: dladdr uses it to find the file of the module that contains
// this code.
void RepereBibliotheque() {}

String DossierBibliotheque() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&RepereBibliotheque), &info) || !info.dli_fname) return String();
  return Dossier(rtl::FromUtf8(info.dli_fname));
}

}  // namespace

String RepertoireSkia() {
  for (const String& d : {DossierBibliotheque(), Dossier(winapi::CheminExecutable())})
    if (!d.empty() && ZYMFichier::Existe(d + u"/" + NomSkia)) return d;
  // Unlike the folders above, a registry folder is returned without checking that the file is
  // there, so a wrong one shows up when dlopen fails in ChargerSkia.
  String r = ZYMRegistre::Lire(registry::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orvalis\\Production", u"RepExe");
  if (r.empty())
    r = ZYMRegistre::Lire(registry::HKEY_CURRENT_USER, u"Software\\VELUN-MORIT\\Global\\Repertoires",
                          u"WinProgramme");
  return SansSeparateurFinal(r);
}

void ChargerSkia() {
  // Loads are not counted: repeated calls share one handle, and a single LibererSkia closes it for
  // all callers.
  if (ModuleSkia) return;
  const String chemin = RepertoireSkia() + u"/" + NomSkia;
  ModuleSkia = dlopen(rtl::ToUtf8(chemin).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!ModuleSkia) throw rtl::Exception(u"La librairie Skia n'a pas pu être chargée sur " + chemin);
}

bool SkiaCharge() { return ModuleSkia != nullptr; }

void LibererSkia() {
  if (ModuleSkia) dlclose(ModuleSkia);
  ModuleSkia = nullptr;
}
