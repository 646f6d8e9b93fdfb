/*
 * Answers questions about paths and folders through static calls that share no state. Desktop
 * lookup reads the environment first, then the user's own configuration file, then falls back on a
 * conventional name. The access probe really opens or creates a file instead of reading permission
 * bits. Address conversion moves the path to UTF-8, finds the addresses by regular expression,
 * resolves the first one, and rebuilds the text around the matches before going back to String.
 */
#include "base/U_ZYMChemin.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <pcre2.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/U_ZYMFichier.h"
#include "platform/rtl/Exception.h"
#include "platform/winapi/Fichiers.h"

String ZYMChemin::GetCheminTemp() { return winapi::RepertoireTemporaire(); }

String ZYMChemin::CheminBureau() {
  const char* home = getenv("HOME");
  std::string h = home ? home : "";
  // The variable wins over the configuration file, but only as an absolute path; a relative or
  // empty value is passed over and the search goes on.
  if (const char* env = getenv("XDG_DESKTOP_DIR"); env && *env == '/') return winapi::CheminSysteme(env);
  // The desktop that the user's session names, as xdg-user-dirs writes it.
  std::string conf;
  if (const char* x = getenv("XDG_CONFIG_HOME"); x && *x == '/') conf = x;
  else if (!h.empty()) conf = h + "/.config";
  if (!conf.empty()) {
    std::ifstream f(conf + "/user-dirs.dirs");
    std::string ligne;
    while (std::getline(f, ligne)) {
      const std::string cle = "XDG_DESKTOP_DIR=\"";
      // An empty line fails the prefix comparison first, so back() is never called on an empty
      // string. Comments and other folders' entries are skipped the same way.
      if (ligne.compare(0, cle.size(), cle) != 0 || ligne.back() != '"') continue;
      std::string v = ligne.substr(cle.size(), ligne.size() - cle.size() - 1);
      if (v.compare(0, 5, "$HOME") == 0) {
        // Without HOME the entry cannot be expanded; leaving the loop leads to the empty result
        // below.
        if (h.empty()) break;
        v = h + v.substr(5);
      }
      if (!v.empty() && v[0] == '/') return winapi::CheminSysteme(v);
    }
  }
  if (h.empty()) return {};
  return winapi::CheminSysteme(h + "/Desktop");
}

bool ZYMChemin::CheminEstRelatif(rtl::StringView Chemin) {
  if (Chemin.empty()) return false;
  if (Chemin[0] == u'.') return true;
  // A lone backslash counts as relative, while two leading backslashes mark a network path and do
  // not.
  return Chemin[0] == u'\\' && (Chemin.size() < 2 || Chemin[1] != u'\\');
}

bool ZYMChemin::CheminEstAccessible(rtl::StringView Chemin, bool Ecriture) {
  String c = rtl::Trim(Chemin);
  String dossier, nom;
  winapi::SeparerDossierEtNom(c, dossier, nom);
  nom = ZYMFichier::SupprimerCaracteresInterdit(nom);
  // Without its folder, neither the file nor a new one could be opened, so both probes below can
  // count on the folder being there.
  if (!winapi::RepertoireExiste(dossier)) return false;
  String fichier = dossier + nom;
  if (!nom.empty() && winapi::FichierExiste(fichier)) {
    int fd = open(winapi::CheminNatif(fichier).c_str(), (Ecriture ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    // Nobody else may hold it: the nearest this system has to an unshared open.
    bool ok = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return ok;
  }
  // A nameless file in the folder, gone when closed: a fixed probe name could
  // clash with a user's file.
  std::string d = winapi::CheminNatif(dossier);
  if (d.empty()) d = ".";
  int fd = open(d.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) {
    close(fd);
    return true;
  }
  // These codes mean that the kernel or file system does not support O_TMPFILE, so a named file is
  // tried instead. Others, such as a permission refusal, are the real answer.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
  std::string modele = d + (d.back() == '/' ? "" : "/") + "_ZYM_TEST_XXXXXX.tmp";
  // The 4 is the length of ".tmp": mkostemps needs it to find the six X just before the suffix,
  // and writes the chosen name back into modele for unlink.
  fd = mkostemps(modele.data(), 4, O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  unlink(modele.c_str());
  return true;
}

String ZYMChemin::ConvertirEnUNC(rtl::StringView FichierOuRepertoire, bool /*IgnorerErreur*/) {
  return String(FichierOuRepertoire);
}

namespace {

// Each group accepts 0 to 255. The closing \b rejects a last group of 300, because after "30"
// another digit follows.
const char kMotifIPv4[] =
    "\\b(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\."
    "(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\b";

// Half-open range of byte offsets in the UTF-8 text, not of String characters.
struct Correspondance {
  size_t debut, fin;
};

std::vector<Correspondance> ChercherAdresses(const std::string& texte) {
  int err;
  PCRE2_SIZE pos;
  std::unique_ptr<pcre2_code, void (*)(pcre2_code*)> re(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kMotifIPv4), PCRE2_ZERO_TERMINATED, 0, &err, &pos, nullptr),
      pcre2_code_free);
  std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> md(
      pcre2_match_data_create_from_pattern(re.get(), nullptr), pcre2_match_data_free);
  std::vector<Correspondance> res;
  size_t depart = 0;
  while (depart <= texte.size()) {
    int rc = pcre2_match(re.get(), reinterpret_cast<PCRE2_SPTR>(texte.data()), texte.size(), depart, 0, md.get(),
                         nullptr);
    if (rc < 0) break;
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
    res.push_back({ov[0], ov[1]});
    // An empty match would leave the start where it was, so it is moved one byte on to guarantee
    // that the loop ends.
    depart = ov[1] > ov[0] ? ov[1] : ov[1] + 1;
  }
  return res;
}

}  // namespace

String ZYMChemin::ConvertirCheminIPVersHote(rtl::StringView Chemin) {
  std::string texte = rtl::ToUtf8(Chemin);
  std::vector<Correspondance> adresses = ChercherAdresses(texte);
  // A path without an address returns here, before any name lookup can delay or fail the call.
  if (adresses.empty()) return String(Chemin);
  std::string adresse = texte.substr(adresses[0].debut, adresses[0].fin - adresses[0].debut);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  char hote[NI_MAXHOST];
  // NI_NAMEREQD turns a missing name into an error; without it getnameinfo would hand back the
  // numeric address as if it were a host name.
  if (inet_pton(AF_INET, adresse.c_str(), &sa.sin_addr) != 1 ||
      getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, hote, sizeof hote, nullptr, 0, NI_NAMEREQD) != 0)
    throw rtl::Exception(u"Impossible de récupérer le nom d'hôte de l'adresse : " + rtl::FromUtf8(adresse));
  std::string res;
  size_t prec = 0;
  // Offsets refer to the untouched source text, so replacements of another length do not shift
  // later matches.
  for (const auto& c : adresses) {
    res.append(texte, prec, c.debut - prec);
    res += hote;
    prec = c.fin;
  }
  res.append(texte, prec, std::string::npos);
  if (res == texte)
    throw rtl::Exception(u"Impossible d'effectuer la conversion de l'adresse " + rtl::FromUtf8(adresse) +
                         u" avec le nom d'hôte " + rtl::FromUtf8(hote));
  return rtl::FromUtf8(res);
}
