/*
 * Answers questions about the host process and the machine by asking the system anew at each call;
 * nothing is kept between calls. A computer or user name that cannot be read comes back as a
 * question mark or an empty text.
 */
#include "base/U_ZYMSysteme.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "base/U_ZYMRegistre.h"
#include "platform/winapi/Fichiers.h"
#include "platform/winapi/Processus.h"

String ZYMSysteme::ObtenirNomExecutable() {
  String chemin = winapi::CheminExecutable();
  // Without any separator find_last_of gives npos, and npos + 1 is 0, so the whole path is taken.
  String nom = chemin.substr(chemin.find_last_of(u"/\\") + 1);
  return rtl::AnsiLowerCase(rtl::StringReplaceAll(nom, u"\"", u""));
}

String ZYMSysteme::ObtenirNomOrdinateur() {
  // Zero-filled and one byte longer than the size passed, so the name ends with a zero even when
  // it is cut.
  char buf[HOST_NAME_MAX + 1] = {};
  if (gethostname(buf, sizeof buf - 1) != 0) return u"?";
  String nom = rtl::Trim(rtl::Copy(rtl::FromUtf8(buf), 1, 15));
  return nom.empty() ? String(u"?") : nom;
}

String ZYMSysteme::ObtenirNomUtilisateur() {
  // getpwuid_r puts the strings in buf, so pw_name must be converted before buf goes.
  std::vector<char> buf(16384);
  passwd pw;
  passwd* res = nullptr;
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &res) != 0 || !res || !res->pw_name) return {};
  return rtl::FromUtf8(res->pw_name);
}

void ZYMSysteme::ObtenirListeProcessus(rtl::TStrings& Strings) {
  Strings.Clear();
  for (const String& p : winapi::ListeProcessus()) Strings.Add(p);
}

bool ZYMSysteme::EstProcessusActif(rtl::StringView NomProcessus) {
  for (const String& p : winapi::ListeProcessus())
    if (rtl::AnsiSameText(p, NomProcessus)) return true;
  return false;
}

bool ZYMSysteme::EstIDEEnExecution(bool ToutesInstances) {
  return ToutesInstances ? false : winapi::DebogueurAttache();
}

bool ZYMSysteme::EstExecutionMSIX() {
  return ZYMRegistre::Lire(registry::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orvalis", u"MSIX") == u"OUI";
}
