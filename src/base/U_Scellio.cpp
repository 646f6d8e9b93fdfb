#include "base/U_Scellio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <openssl/crypto.h>

#include "base/U_Cryptage.h"
#include "base/U_ZYMExecuter.h"
#include "platform/registry/Registre.h"
#include "platform/rtl/Format.h"
#include "platform/winapi/Fichiers.h"

String RepertoireCertificateur;

namespace {

const char16_t* const CleCertificateur = u"SOFTWARE\\ZYMSuite\\ZYMScellio";
const char16_t* const CleParametres = u"Software\\VELUN-MORIT\\Certificateur";

[[noreturn]] void EchecCertification(const String& nom) {
  throw EGestionZYMScellio(
      rtl::Format(u"ZYMScellio : erreur lors de la procédure de certification du fichier \"%s\"", {nom}));
}

[[noreturn]] void ErreurES(int err) { throw rtl::EInOutError(rtl::Format(u"Erreur E/S %d", {err}), err); }

// The key byte the certifier's client expects.
uint8_t CleBrouillage() {
  registry::TRegistry r;
  r.RootKey = registry::HKEY_CURRENT_USER;
  int32_t v = -1;
  if (r.OpenKeyReadOnly(CleParametres)) {
    switch (r.GetDataType(u"CleMotDePasse")) {
      case registry::TRegDataType::rdInteger: v = r.ReadInteger(u"CleMotDePasse"); break;
      case registry::TRegDataType::rdString: v = rtl::StrToIntDef(rtl::Trim(r.ReadString(u"CleMotDePasse")), -1); break;
      default: break;
    }
  }
  if (v < 0 || v > 255)
    throw EGestionZYMScellio(u"ZYMScellio : la clé de brouillage du certificateur n'est pas paramétrée (valeur "
                             u"\"CleMotDePasse\", de 0 à 255, de la clé \"" +
                             String(CleParametres) + u"\")");
  return static_cast<uint8_t>(v);
}

// The password file, removed when the certification is over, whatever its end.
class FichierMotDePasse {
 public:
  FichierMotDePasse(const std::string& chemin, const std::string& contenu) : chemin_(chemin) {
    // Created anew: an existing file, or a link planted in its place, goes first.
    if (unlink(chemin_.c_str()) != 0 && errno != ENOENT) ErreurES(errno);
    int fd = open(chemin_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) ErreurES(errno);
    cree_ = true;
    size_t ecrit = 0;
    while (ecrit < contenu.size()) {
      ssize_t n = write(fd, contenu.data() + ecrit, contenu.size() - ecrit);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        int err = n < 0 ? errno : EIO;
        close(fd);
        ErreurES(err);
      }
      ecrit += static_cast<size_t>(n);
    }
    if (close(fd) != 0) ErreurES(errno);
  }
  ~FichierMotDePasse() {
    if (cree_) unlink(chemin_.c_str());
  }
  FichierMotDePasse(const FichierMotDePasse&) = delete;
  FichierMotDePasse& operator=(const FichierMotDePasse&) = delete;

 private:
  std::string chemin_;
  bool cree_ = false;
};

}  // namespace

bool LireRepertoireCertificateur() {
  registry::TRegistry r;
  r.RootKey = registry::HKEY_CURRENT_USER;
  if (!r.OpenKeyReadOnly(CleCertificateur) || r.GetDataType(u"RepInstall") != registry::TRegDataType::rdString)
    return false;
  String rep = r.ReadString(u"RepInstall");
  if (rep.empty()) return false;
  RepertoireCertificateur = rep;
  return true;
}

int32_t ProchaineSessionCertificateur() {
  registry::TRegistry r;
  r.RootKey = registry::HKEY_CURRENT_USER;
  if (!r.OpenKeyReadOnly(CleCertificateur)) return 1;
  int32_t session = 0;
  switch (r.GetDataType(u"Session")) {
    case registry::TRegDataType::rdInteger: session = r.ReadInteger(u"Session"); break;
    case registry::TRegDataType::rdString:
      if (!rtl::TryStrToInt(rtl::Trim(r.ReadString(u"Session")), session)) return 1;
      break;
    default: return 1;
  }
  // Wraps as the original's integer addition does.
  return static_cast<int32_t>(static_cast<uint32_t>(session) + 1u);
}

bool CertifierFichier(const String& Fichier, const String& MotDePasse, const String& MotDePasseSecours) {
  String mdp = MotDePasse.empty() && !MotDePasseSecours.empty() ? MotDePasseSecours : MotDePasse;

  namespace fs = std::filesystem;
  fs::path document = fs::absolute(fs::path(winapi::CheminNatif(Fichier))).lexically_normal();
  String nom = rtl::FromUtf8(document.filename().string());
  // A line break in the name would add lines of its own to the password file.
  for (char16_t c : nom)
    if (c < 0x20) EchecCertification(nom);

  String brouille = BrouillerMotDePasse(mdp, CleBrouillage(), false);
  std::string contenu = rtl::ToAnsi(u"[MDPDOC]\r\nDOC_" + nom + u"=" + brouille + u"\r\n");
  if (RepertoireCertificateur.empty()) LireRepertoireCertificateur();
  if (RepertoireCertificateur.empty()) EchecCertification(nom);

  String client = RepertoireCertificateur;
  if (!client.empty() && client.back() != u'/' && client.back() != u'\\') client += u'/';
  client += u"ZYMScellioClt.exe";
  std::vector<String> arguments = {client, u"-CHEMIN_REP=" + winapi::CheminSysteme(document.string()),
                                   u"-SESSION=" + rtl::IntToStr(ProchaineSessionCertificateur()),
                                   u"-FORCE_CERTIF=1"};
  int32_t code;
  {
    FichierMotDePasse ini((document.parent_path() / "MdpDoc.ini").string(), contenu);
    OPENSSL_cleanse(contenu.data(), contenu.size());
    code = ZYMExecuter::ExecDOS(arguments, false, 1 /* shown normally */);
  }
  if (code != 2) EchecCertification(nom);
  return true;
}

void U_Scellio_Finaliser() { RepertoireCertificateur.clear(); }
