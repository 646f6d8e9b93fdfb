// Sends mail over SMTP, opens the desktop's mail composer, or checks an address's form. The SMTP
// route reads the account from the registry, fills one TMessageSmtp and hands it to
// http::EnvoyerSmtp; its failures are logged and become false. The composer route builds an
// argument list for xdg-email and runs it through ZYMExecuter. The Outlook calls only check the
// address and log that nothing is sent. PCRE2_CODE_UNIT_WIDTH must be defined before pcre2.h is
// included, as it selects the 8-bit functions used here on UTF-8 text.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "base/U_ZYMMail.h"

#include <pcre2.h>

#include <memory>
#include <vector>

#include "base/U_Test.h"
#include "base/U_ZYMExecuter.h"
#include "base/U_ZYMLog.h"
#include "platform/http/Smtp.h"
#include "platform/registry/Registre.h"
#include "platform/rtl/Format.h"
#include "platform/winapi/Fichiers.h"

bool EmailEnvoye = false;

namespace {

const char16_t* const CleMessagerie = u"Software\\VELUN-MORIT\\Messagerie";

struct CompteSmtp {
  String Serveur, Compte, MotDePasse, Autorites;
};

// A missing key, or a value that is absent or not a string, leaves its field empty. Nothing is
// raised for that here: the callers test Serveur and Compte themselves.
CompteSmtp LireCompte() {
  CompteSmtp c;
  registry::TRegistry r;
  r.RootKey = registry::HKEY_CURRENT_USER;
  if (!r.OpenKeyReadOnly(CleMessagerie)) return c;
  auto lire = [&r](const char16_t* nom) {
    return r.GetDataType(nom) == registry::TRegDataType::rdString ? rtl::Trim(r.ReadString(nom)) : String();
  };
  c.Serveur = lire(u"ServeurSMTP");
  c.Compte = lire(u"CompteSMTP");
  c.Autorites = lire(u"AutoritesSMTP");
  // A password may begin or end with a blank: read as it stands.
  if (r.GetDataType(u"MotDePasseSMTP") == registry::TRegDataType::rdString) c.MotDePasse = r.ReadString(u"MotDePasseSMTP");
  return c;
}

// "hôte", "hôte:port" or "[adresse IPv6]:port".
void SeparerServeur(const String& texte, String& hote, uint16_t& port) {
  // Port 587 stands unless the text names another: "smtp" keeps it, "smtp:2525" gives 2525, and
  // "[::1]:25" gives host "::1" with port 25.
  port = 587;
  hote = texte;
  size_t deuxPoints = String::npos;
  if (!texte.empty() && texte[0] == u'[') {
    size_t fin = texte.find(u']');
    if (fin == String::npos) throw http::ESmtp(u"Nom du serveur SMTP incorrect : \"" + texte + u"\"");
    hote = texte.substr(1, fin - 1);
    // After the closing bracket only ":port" may follow; "[::1]" alone keeps the default port.
    if (fin + 1 < texte.size()) {
      if (texte[fin + 1] != u':') throw http::ESmtp(u"Nom du serveur SMTP incorrect : \"" + texte + u"\"");
      deuxPoints = fin + 1;
    }
  } else if (texte.find(u':') != String::npos && texte.find(u':') == texte.rfind(u':')) {
    // Reached only when there is exactly one colon. An IPv6 address without brackets has several,
    // so it stays whole as the host with the default port.
    deuxPoints = texte.find(u':');
    hote = texte.substr(0, deuxPoints);
  }
  if (deuxPoints != String::npos) {
    int32_t p = 0;
    // The range is checked before the cast to 16 bits, which would turn 70000 into 4464.
    if (!rtl::TryStrToInt(texte.substr(deuxPoints + 1), p) || p <= 0 || p > 65535)
      throw http::ESmtp(u"Port du serveur SMTP incorrect : \"" + texte + u"\"");
    port = static_cast<uint16_t>(p);
  }
}

std::vector<String> Destinataires(const String& texte) {
  std::vector<String> res;
  for (const String& d : rtl::SplitString(texte, u";")) {
    String t = rtl::Trim(d);
    if (!t.empty()) res.push_back(t);
  }
  return res;
}

// A failure to log never replaces the failure being reported.
void Signaler(const String& ligne) {
  try {
    ZYMLog::Signaler(ligne);
  } catch (...) {
  }
}

// Swallows exceptions because EnvoyerSMTP calls it inside its try block: a failed trace would
// otherwise stop the message from being sent.
void Tracer(const String& methode, const String& ligne) {
  try {
    ZYMLog::Ecrire(methode, ligne);
  } catch (...) {
  }
}

}  // namespace

// The server and the authorities file come from the settings, while the sender and password come
// from the caller. The sender also serves as the login name.
bool TZYMMail::EnvoyerSMTP(const String& Destinataire, const String& Sujet, const String& Texte,
                           const rtl::TStrings* Fichiers, const String& Expediteur, const String& Mdp,
                           bool estBodyHtml) {
  try {
    CompteSmtp compte = LireCompte();
    // Thrown inside the try so that a missing server is logged and answered with false like a
    // failed connection.
    if (compte.Serveur.empty())
      throw http::ESmtp(u"Le serveur SMTP n'est pas paramétré (valeur \"ServeurSMTP\" de la clé \"" +
                        String(CleMessagerie) + u"\").");
    http::TMessageSmtp m;
    SeparerServeur(compte.Serveur, m.Serveur, m.Port);
    m.FichierAutorites = compte.Autorites;
    m.Utilisateur = Expediteur;
    m.MotDePasse = Mdp;
    m.Expediteur = Expediteur;
    m.Destinataires = Destinataires(Destinataire);
    m.Sujet = Sujet;
    m.Corps = Texte;
    m.CorpsHtml = estBodyHtml;
    if (Fichiers) {
      for (int i = 0; i < Fichiers->Count(); ++i) {
        String f = Fichiers->Strings(i);
        // An absent attachment leaves only a trace line; the message still goes out with the
        // others.
        if (winapi::FichierExiste(f))
          m.PiecesJointes.push_back(f);
        else
          Tracer(u"TZYMMail.EnvoyerSMTP", u"Pièce jointe absente, non envoyée : " + f);
      }
    }
    http::EnvoyerSmtp(m);
    return true;
  } catch (const std::exception& e) {
    Signaler(u"EnvoyerMailSMTP : Exception sur connexion au serveur SMTP.");
    Signaler(rtl::ExceptionMessage(e));
    return false;
  }
}

// Takes only the account and password from this reading; the overload it calls reads the settings
// again for the server and reports a missing one.
bool TZYMMail::EnvoyerSMTP(const String& Destinataire, const String& Sujet, const String& Texte,
                           const rtl::TStrings* Fichiers, bool estBodyHtml) {
  CompteSmtp compte;
  // This reading happens outside the other overload's try, so it needs its own handler to keep the
  // promise of false on failure.
  try {
    compte = LireCompte();
  } catch (const std::exception& e) {
    Signaler(u"EnvoyerMailSMTP : Exception sur connexion au serveur SMTP.");
    Signaler(rtl::ExceptionMessage(e));
    return false;
  }
  if (compte.Compte.empty()) {
    Signaler(u"EnvoyerMailSMTP : Exception sur connexion au serveur SMTP.");
    Signaler(u"Le compte d'envoi n'est pas paramétré (valeur \"CompteSMTP\" de la clé \"" + String(CleMessagerie) +
             u"\").");
    return false;
  }
  return EnvoyerSMTP(Destinataire, Sujet, Texte, Fichiers, compte.Compte, compte.MotDePasse, estBodyHtml);
}

bool TZYMMail::EnvoyerMAPI(const String& Destinataire, const String& Sujet, const String& Texte,
                           const rtl::TStrings* Fichiers) {
  std::vector<String> dest = Destinataires(Destinataire);
  // Checked before anything is built: too many recipients refuse the whole message, whereas files
  // beyond the 32nd are just not attached.
  if (dest.size() > 255) {
    Signaler(u"EnvoyerMAPI : trop de destinataires (" + rtl::IntToStr(static_cast<int64_t>(dest.size())) +
             u", 255 au plus), le message n'est pas préparé.");
    return false;
  }
  // Each option and its value are separate arguments, and the addresses follow last. An empty
  // subject or body leaves its option out.
  std::vector<String> args = {u"xdg-email", u"--utf8"};
  if (!Sujet.empty()) {
    args.push_back(u"--subject");
    args.push_back(Sujet);
  }
  if (!Texte.empty()) {
    args.push_back(u"--body");
    args.push_back(Texte);
  }
  if (Fichiers) {
    for (int i = 0; i < Fichiers->Count() && i < 32; ++i) {
      args.push_back(u"--attach");
      args.push_back(Fichiers->Strings(i));
    }
  }
  for (String& d : dest) {
    // An address must never be read as one of the composer's options.
    if (d[0] == u'-') {
      Signaler(u"EnvoyerMAPI : adresse incorrecte \"" + d + u"\", le message n'est pas préparé.");
      return false;
    }
    // An address longer than 255 characters is cut to its first 255.
    args.push_back(d.substr(0, 255));
  }
  try {
    // Only a result of 0 counts as success; an exception on launch gives false without a log line.
    return ZYMExecuter::ExecDOS(args, false, 1) == 0;
  } catch (const std::exception&) {
    return false;
  }
}

bool TZYMMail::EnvoyerMAPI(const String& Destinataire, const String& Sujet, const String& Texte,
                           const String& Fichier) {
  rtl::TStringList liste;
  // An empty name gives an empty list, so no "--attach" with an empty value is passed. Passing the
  // list's address selects the TStrings overload.
  if (!Fichier.empty()) liste.Add(Fichier);
  return EnvoyerMAPI(Destinataire, Sujet, Texte, &liste);
}

bool TZYMMail::EnvoyerEmailOutlook(const String& Destinataire, const String& /*Sujet*/, const rtl::Variant& /*Texte*/,
                                   const rtl::TStrings* /*ListeFichier*/, bool /*SansFenetre*/) {
  // A refused address returns before EmailEnvoye is reset, so the flag then keeps its earlier
  // value.
  if (!VerifierEmailValide(Destinataire, true)) return false;
  EmailEnvoye = false;
  Signaler(u"EnvoyerEmailOutlook : Outlook n'est pas disponible sur ce système, le message à " + Destinataire +
           u" n'est pas envoyé.");
  return false;
}

bool TZYMMail::EnvoyerEmailOutlook(const String& Destinataire, const String& Sujet, const rtl::Variant& Texte,
                                   const String& Fichier, bool SansFenetre) {
  rtl::TStringList liste;
  liste.Add(Fichier);
  // The list pointer selects the overload above, which does the check and the logging.
  return EnvoyerEmailOutlook(Destinataire, Sujet, Texte, &liste, SansFenetre);
}

bool TZYMMail::VerifierEmailValide(const String& Email, bool AfficherMsgDefaut) {
  static const char motif[] = "^[\\w\\.-]+@[a-zA-Z\\d\\.-]+\\.[a-zA-Z]{2,}$";
  int err = 0;
  PCRE2_SIZE pos = 0;
  // A final line break is not part of an address: "$" matches at the very end only.
  std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> re(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(motif), PCRE2_ZERO_TERMINATED, PCRE2_UTF | PCRE2_DOLLAR_ENDONLY,
                    &err, &pos, nullptr),
      &pcre2_code_free);
  bool valide = false;
  // If the pattern or the match block cannot be created, valide stays false and the address is
  // refused.
  if (re) {
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> md(
        pcre2_match_data_create_from_pattern(re.get(), nullptr), &pcre2_match_data_free);
    std::string s = rtl::ToUtf8(Email);
    // A negative result means either no match or an error, such as malformed UTF-8; both count as
    // invalid.
    valide = md && pcre2_match(re.get(), reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), 0, 0, md.get(),
                               nullptr) >= 0;
  }
  // A blank address is refused too, but without the dialog.
  if (!valide && AfficherMsgDefaut && !rtl::Trim(Email).empty())
    ZymMessageDlg::Afficher(u"L'adresse : " + Email + u" est invalide.", vcl::mtError, {vcl::mbOK});
  return valide;
}

// A send cancelled by an earlier handler arrives with Cancel true and clears the flag.
void TZYMMail::ItemSend(void* /*Sender*/, void* /*Item*/, bool& Cancel) { EmailEnvoye = !Cancel; }
