/*
 * Reads the four-part version number and the flags from a file's version resource and formats the
 * number as text. ObtenirDepuisFichier does the reading, FormaterEnreg the writing, and
 * ObtenirChaineDepuisFichier chains the two. The variants without a file name pass the path of the
 * running executable. No state is kept, so each call reads the file again.
 */
#include "base/U_ZYMVersionFichier.h"

#include "base/U_ZYMException.h"
#include "platform/rtl/Format.h"
#include "platform/winapi/Fichiers.h"
#include "platform/winapi/Version.h"

TZYMEnregVersionFichier ZYMVersionFichier::ObtenirNouvEnreg() { return {}; }

bool ZYMVersionFichier::ObtenirDepuisFichier(rtl::StringView Fichier, TZYMEnregVersionFichier& EnregVer) {
  // Cleared before the read, so a failure leaves zeros and not the caller's earlier values.
  EnregVer = ObtenirNouvEnreg();
  winapi::VS_FIXEDFILEINFO info;
  if (!winapi::LireVersionFichier(Fichier, info)) return false;
  // Each 32-bit word packs two numbers, the high half first: an MS word of 0x00020005 gives
  // Majeure 2 and Mineure 5.
  EnregVer.Majeure = static_cast<uint16_t>(info.dwFileVersionMS >> 16);
  EnregVer.Mineure = static_cast<uint16_t>(info.dwFileVersionMS & 0xFFFF);
  EnregVer.SousVersion = static_cast<uint16_t>(info.dwFileVersionLS >> 16);
  EnregVer.NumConstr = static_cast<uint16_t>(info.dwFileVersionLS & 0xFFFF);
  return true;
}

bool ZYMVersionFichier::Obtenir(TZYMEnregVersionFichier& EnregVer) {
  return ObtenirDepuisFichier(winapi::CheminExecutable(), EnregVer);
}

String ZYMVersionFichier::FormaterEnreg(const TZYMEnregVersionFichier& Version, TZYMFormatVersionFichier FormatVer) {
  const int maj = Version.Majeure, min = Version.Mineure, ss = Version.SousVersion, constr = Version.NumConstr;
  switch (FormatVer) {
    case zymfvfMajMin: return rtl::Format(u"%d.%d", {maj, min});
    case zymfvfMajMinSsVer: return rtl::Format(u"%d.%.2d.%.2d", {maj, min, ss});
    case zymfvfMajMinSsVerConstr: return rtl::Format(u"%d.%.2d.%.2d.%d", {maj, min, ss, constr});
    case zymfvfMajMinEtConstr: return rtl::Format(u"%d.%.2d Construction %d", {maj, min, constr});
    case zymfvfMajMinSsVerEtConstr: return rtl::Format(u"%d.%.2d.%.2d Construction %d", {maj, min, ss, constr});
  }
  // Reached when the enum holds a value outside its list, for example through a cast.
  throw EZYMException(u"ZYMVersionFichier.FormaterEnreg()", u"Le formatage demandé est invalide", 0);
}

String ZYMVersionFichier::ObtenirChaineDepuisFichier(rtl::StringView Fichier, TZYMFormatVersionFichier FormatVer) {
  TZYMEnregVersionFichier v;
  if (!ObtenirDepuisFichier(Fichier, v)) return u"<Pas de version>";
  return FormaterEnreg(v, FormatVer);
}

String ZYMVersionFichier::ObtenirChaine(TZYMFormatVersionFichier FormatVer) {
  return ObtenirChaineDepuisFichier(winapi::CheminExecutable(), FormatVer);
}

// Tests the prerelease flag of the executable's version resource; without such a resource the
// answer is false.
bool ZYMVersionFichier::EstVersionAlpha() {
  winapi::VS_FIXEDFILEINFO info;
  return winapi::LireVersionFichier(winapi::CheminExecutable(), info) && (info.dwFileFlags & winapi::VS_FF_PRERELEASE);
}
