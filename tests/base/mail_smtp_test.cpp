// SMTP sending against a small server started on 127.0.0.1 for the test
// (mail_serveur_smtp.py), with a test authority made by the openssl tool:
// what the authority signed for the right name is accepted, anything else
// is refused before a word of the message leaves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/DossierTemp.h"
#include "base/U_Cryptage.h"
#include "base/U_ZYMLog.h"
#include "base/U_ZYMMail.h"
#include "platform/RegistreTest.h"
#include "platform/http/Smtp.h"
#include "platform/winapi/Processus.h"

namespace {

// Prefers the system interpreter and otherwise leaves the name to be looked up in PATH.
std::string Python() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

// True when the command ran and ended with status 0. Its output is discarded to keep the test
// report readable.
bool Commande(const std::string& c) { return std::system((c + " >/dev/null 2>&1").c_str()) == 0; }

// Two authorities and three server certificates, made once for the suite.
class Certificats {
 public:
  // The local static is built on the first call and kept until the program ends, so the slow key
  // generation happens once and the files outlive each test.
  static Certificats& Les() {
    static Certificats c;
    return c;
  }
  std::string Dossier() const { return dir_.Chemin(); }
  std::string F(const std::string& nom) const { return dir_.Fichier(nom); }
  bool Prets() const { return prets_; }

 private:
  Certificats() {
    const std::string d = dir_.Chemin();
    // Makes a self-signed authority. Without -nodes, openssl would ask for a passphrase and block
    // the run.
    auto ac = [&](const std::string& nom) {
      return Commande("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=AC-" + nom + " -keyout " + d +
                      "/" + nom + ".key -out " + d + "/" + nom + ".pem");
    };
    auto serveur = [&](const std::string& nom, const std::string& autorite, const std::string& san) {
      // The temporary stream closes at the end of this statement, so the extension file is
      // complete before openssl reads it. The names it carries are the ones a client compares with
      // the host it contacts.
      std::ofstream(d + "/" + nom + ".ext") << "subjectAltName=" << san << "\n";
      return Commande("openssl req -newkey rsa:2048 -nodes -subj /CN=" + nom + " -keyout " + d + "/" + nom +
                      ".key -out " + d + "/" + nom + ".csr") &&
             Commande("openssl x509 -req -days 2 -in " + d + "/" + nom + ".csr -CA " + d + "/" + autorite +
                      ".pem -CAkey " + d + "/" + autorite + ".key -CAcreateserial -extfile " + d + "/" + nom +
                      ".ext -out " + d + "/" + nom + ".pem");
    };
    // Authorities come first because their keys sign the server certificates, and the chain stops
    // at the first failure. "autrenom" has the right signer but the wrong name, and "nonsigne" the
    // right name but the wrong signer, so each has a single reason to be refused.
    prets_ = ac("confiance") && ac("inconnue") && serveur("local", "confiance", "IP:127.0.0.1,DNS:localhost") &&
             serveur("autrenom", "confiance", "DNS:autre.exemple") &&
             serveur("nonsigne", "inconnue", "IP:127.0.0.1");
  }
  DossierTemp dir_;
  bool prets_ = false;
};

// Fixture that runs one server process per start and keeps its port file, its record of received
// mail and the log in a temporary directory. The base fixture is set up first and torn down last,
// around the registry settings that Parametrer writes.
class Smtp : public RegistreTest {
 protected:
  void SetUp() override {
    RegistreTest::SetUp();
    // Skipping here keeps the test body from running, but TearDown still runs. Arreter then finds
    // no process and does nothing.
    if (!Certificats::Les().Prets()) GTEST_SKIP() << "openssl ou python3 absent";
    U_ZYMLog_Initialiser();
    ZYMLog_ForcerContexteBibliotheque(false);
    ASSERT_TRUE(ZYMLog::CreerFichierLog(tmp_.CheminS(), u"log.rpt", true));
    DossierTemp::Ecrire(tmp_.Fichier("piece é.txt"), "contenu de la pièce jointe");
  }
  void TearDown() override {
    Arreter();
    U_ZYMLog_Finaliser();
    ZYMLog_ForcerContexteBibliotheque(std::nullopt);
    RegistreTest::TearDown();
  }

  // Starts the server with a certificate ("" for a server without TLS) and
  // points the settings at it.
  void Demarrer(const std::string& certificat, const std::string& autorite = "confiance") {
    const Certificats& c = Certificats::Les();
    // Each argument is a separate element, so the password's space, semicolon, quote and accent
    // need no escaping.
    std::vector<String> args = {rtl::FromUtf8(Python()),
                                rtl::FromUtf8(std::string(ZYM_SOURCE_DIR) + "/tests/base/mail_serveur_smtp.py"),
                                u"--port-file", rtl::FromUtf8(tmp_.Fichier("port")),
                                u"--out", rtl::FromUtf8(tmp_.Fichier("recu")),
                                u"--user", u"envoi@exemple.fr", u"--password", u"s3cret ;\"é"};
    if (certificat.empty()) {
      args.push_back(u"--sans-tls");
    } else {
      args.insert(args.end(), {u"--cert", rtl::FromUtf8(c.F(certificat + ".pem")), u"--key",
                               rtl::FromUtf8(c.F(certificat + ".key"))});
    }
    int err;
    pid_ = winapi::LancerProcessus(args, u"", err);
    ASSERT_NE(pid_, 0) << err;
    // Waits up to 500 × 10 ms, about five seconds, for the port file. Its appearance is the sign
    // that the server can be contacted, and it tells the test which port to use.
    for (int i = 0; i < 500 && !std::filesystem::exists(tmp_.Fichier("port")); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string port = DossierTemp::Lire(tmp_.Fichier("port"));
    ASSERT_FALSE(port.empty()) << "le serveur n'a pas démarré";
    Parametrer(u"ServeurSMTP", u"127.0.0.1:" + rtl::FromUtf8(port));
    // This is the authority the client trusts, which is not necessarily the one that signed the
    // server certificate. The failure cases depend on that difference.
    Parametrer(u"AutoritesSMTP", rtl::FromUtf8(c.F(autorite + ".pem")));
  }
  void Arreter() {
    // Resetting the identifier makes a second call harmless, as happens when a test stops the
    // server and TearDown follows. Waiting after the signal ensures that the process has ended
    // before its files go.
    if (pid_ > 0) {
      kill(static_cast<pid_t>(pid_), SIGTERM);
      winapi::AttendreProcessus(pid_);
      pid_ = 0;
    }
  }
  void Parametrer(const String& nom, const String& valeur) {
    registry::TRegistry r;
    // The second argument asks for the key to be created when it does not exist yet.
    ASSERT_TRUE(r.OpenKey(u"Software\\VELUN-MORIT\\Messagerie", true));
    r.WriteString(nom, valeur);
  }
  std::string Recu() const { return DossierTemp::Lire(tmp_.Fichier("recu")); }
  std::string Log() const { return DossierTemp::Lire(tmp_.Fichier("log.rpt")); }

  bool Envoyer(const String& dest, const String& sujet, const String& mdp = u"s3cret ;\"é", bool html = true) {
    // One attachment exists and the other does not, so every send through this helper also covers
    // the missing file.
    rtl::TStringList pj;
    pj.Add(tmp_.CheminS() + u"/piece é.txt");
    pj.Add(tmp_.CheminS() + u"/absente.pdf");
    return TZYMMail::EnvoyerSMTP(dest, sujet, u"<p>Bonjour,</p>\nci-joint.", &pj, u"envoi@exemple.fr", mdp, html);
  }

  DossierTemp tmp_;
  winapi::THandle pid_ = 0;
};

}  // namespace

TEST_F(Smtp, EnvoiVerifieAvecPiecesEtDestinataires) {
  Demarrer("local");
  // The subject carries a line break followed by a header name, and the recipient list has blanks
  // and a trailing semicolon. The sending code has to clean up both.
  ASSERT_TRUE(Envoyer(u"jean@exemple.fr;  ; marie.durand@exemple.fr ;", u"Déclaration de mars\r\nBcc: x@pirate.fr"));
  std::string r = Recu();
  // Three recipients, one of them blank: two RCPT; the account authenticated.
  EXPECT_NE(r.find("AUTH envoi@exemple.fr\nFROM <envoi@exemple.fr>\nRCPT <jean@exemple.fr>\n"
                   "RCPT <marie.durand@exemple.fr>\nDATA\n"),
            std::string::npos)
      << r;
  EXPECT_NE(r.find("To: <jean@exemple.fr>, <marie.durand@exemple.fr>"), std::string::npos);
  // The subject on one header line, encoded: the line break did not add a header.
  EXPECT_NE(r.find("Subject: =?UTF-8?B?"), std::string::npos);
  // The search includes the line break before the name, since what matters is that no separate
  // header line starts with it.
  EXPECT_EQ(r.find("\nBcc:"), std::string::npos);
  EXPECT_NE(r.find("text/html; charset=utf-8"), std::string::npos);
  // The existing file is attached, base64-encoded; the missing one is skipped.
  EXPECT_NE(r.find("piece é.txt"), std::string::npos);
  const std::string contenu = "contenu de la pièce jointe";
  // The 27 bytes of content encode to 36 characters, less than one line of encoded mail, so the
  // text can be searched for in one piece.
  EXPECT_NE(r.find(rtl::ToUtf8(CryptageAES::Base64_Encode(TOctets(contenu.begin(), contenu.end())))),
            std::string::npos);
  EXPECT_EQ(r.find("absente.pdf"), std::string::npos);
  // The failure heading must be absent: a skipped attachment does not count as a failed send.
  EXPECT_EQ(Log().find("EnvoyerMailSMTP"), std::string::npos);

  // A plain text body as text/plain.
  rtl::TStringList aucune;
  ASSERT_TRUE(TZYMMail::EnvoyerSMTP(u"jean@exemple.fr", u"Sujet", u"Texte brut", &aucune, u"envoi@exemple.fr",
                                    u"s3cret ;\"é", false));
  EXPECT_NE(Recu().find("text/plain; charset=utf-8"), std::string::npos);
}

TEST_F(Smtp, EchecsJournalisesSansMotDePasse) {
  // Each row breaks one condition of a working send. Both certificate refusals share a code, while
  // missing TLS and a wrong password have their own. The last two rows are refused for their
  // recipients: one embeds a second SMTP command after a line break, the other is blank once
  // split.
  struct {
    const char* nom;
    std::string certificat;  // "" : no TLS
    std::string autorite;
    const char16_t* dest;
    const char16_t* mdp;
    const char* detail;  // part of the logged failure
  } cas[] = {
      {"autorité inconnue", "nonsigne", "confiance", u"jean@exemple.fr", u"s3cret ;\"é", "(code 60)"},
      {"autre nom d'hôte", "autrenom", "confiance", u"jean@exemple.fr", u"s3cret ;\"é", "(code 60)"},
      {"pas de TLS", "", "confiance", u"jean@exemple.fr", u"s3cret ;\"é", "(code 64)"},
      {"mauvais mot de passe", "local", "confiance", u"jean@exemple.fr", u"mauvais-mdp", "(code 67)"},
      {"injection de commande", "local", "confiance", u"jean@exemple.fr>\r\nRCPT TO:<x@pirate.fr", u"s3cret ;\"é",
       "Adresse du destinataire incorrecte"},
      {"aucun destinataire", "local", "confiance", u" ; ", u"s3cret ;\"é", "Aucun destinataire."},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    Demarrer(c.certificat, c.autorite);
    EXPECT_FALSE(Envoyer(c.dest, u"Sujet", c.mdp));
    // An empty record shows that the failure came before any part of the mail was accepted.
    EXPECT_EQ(Recu(), "");
    std::string log = Log();
    size_t l1 = log.find("EnvoyerMailSMTP : Exception sur connexion au serveur SMTP.\r\n");
    ASSERT_NE(l1, std::string::npos) << log;
    // The search starts at the heading, so the detail must come after it and not from an earlier
    // log line.
    EXPECT_NE(log.find(c.detail, l1), std::string::npos) << log;
    // The start of the password is enough, since a log holding the whole of it would match too.
    EXPECT_EQ(log.find("s3cret"), std::string::npos);
    EXPECT_EQ(log.find("mauvais-mdp"), std::string::npos);
    Arreter();
    // A leftover port file would end the wait in the next Demarrer at once and give the port of
    // the stopped server.
    std::filesystem::remove(tmp_.Fichier("port"));
    ASSERT_TRUE(ZYMLog::CreerFichierLog(tmp_.CheminS(), u"log.rpt", true));
  }
}

TEST_F(Smtp, CompteDesParametres) {
  rtl::TStringList aucune;
  // Nothing set: refused, logged, nothing tried.
  EXPECT_FALSE(TZYMMail::EnvoyerSMTP(u"jean@exemple.fr", u"S", u"T", &aucune, true));
  EXPECT_NE(Log().find("CompteSMTP"), std::string::npos);
  Demarrer("local");
  // The server is now configured but the account is not, so the send must still be refused.
  EXPECT_FALSE(TZYMMail::EnvoyerSMTP(u"jean@exemple.fr", u"S", u"T", &aucune, true));
  Parametrer(u"CompteSMTP", u"envoi@exemple.fr");
  Parametrer(u"MotDePasseSMTP", u"s3cret ;\"é");
  // This form takes the account and password from the settings, and it accepts a null attachment
  // list. The account also serves as the sender address.
  EXPECT_TRUE(TZYMMail::EnvoyerSMTP(u"jean@exemple.fr", u"S", u"T", nullptr, true));
  EXPECT_NE(Recu().find("AUTH envoi@exemple.fr\nFROM <envoi@exemple.fr>\nRCPT <jean@exemple.fr>"), std::string::npos);
  EXPECT_EQ(Log().find("s3cret"), std::string::npos);
  // A server setting that cannot be read.
  Parametrer(u"ServeurSMTP", u"127.0.0.1:abc");
  // The port is not a number. The send fails even though the server is still running, so no
  // earlier or default port is used in its place.
  EXPECT_FALSE(TZYMMail::EnvoyerSMTP(u"jean@exemple.fr", u"S", u"T", nullptr, true));
  EXPECT_NE(Log().find("Port du serveur SMTP incorrect"), std::string::npos);
}

TEST(EnTeteMail, EncodageEtLignes) {
  // The carriage return and the line feed each become a space, hence two spaces. Plain ASCII text
  // is left unencoded.
  EXPECT_EQ(http::EnTeteMail(u"Bulletin\r\nBcc: x"), "Bulletin  Bcc: x");
  // The accented capital is the two bytes C3 89, which with "te" makes four bytes and encodes to
  // w4l0ZQ==.
  EXPECT_EQ(http::EnTeteMail(u"Éte"), "=?UTF-8?B?w4l0ZQ==?=");
  // Long text: folded into encoded words that each decode to whole characters.
  String long_ = rtl::StringOfChar(u'é', 60);
  std::string h = http::EnTeteMail(long_);
  std::string decode;
  size_t p = 0;
  int mots = 0;
  while ((p = h.find("=?UTF-8?B?", p)) != std::string::npos) {
    // The prefix is 10 characters long, so the search for the closing mark starts just after it.
    size_t fin = h.find("?=", p + 10);
    // The length counts the prefix and the two closing characters. Mail headers allow 75 per
    // encoded word, which leaves room for 60 Base64 characters, or 45 bytes.
    ASSERT_LE(fin - p + 2, 75u);
    TOctets o = CryptageAES::Base64_Decode(rtl::FromUtf8(h.substr(p + 10, fin - p - 10)));
    std::string mot(o.begin(), o.end());
    // A two-byte letter split between words would leave half a sequence, which would not survive
    // the conversion to String and back.
    EXPECT_EQ(rtl::ToUtf8(rtl::FromUtf8(mot)), mot);  // no character cut
    decode += mot;
    p = fin;
    ++mots;
  }
  EXPECT_GT(mots, 1);
  EXPECT_EQ(rtl::FromUtf8(decode), long_);
  // The line break followed by a space continues the same header. Decoders ignore that gap between
  // encoded words, so the joined text has no extra space.
  EXPECT_NE(h.find("?=\r\n =?UTF-8?B?"), std::string::npos);
}
