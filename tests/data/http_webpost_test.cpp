// The web post component against a small server on 127.0.0.1
// (http_serveur.py): what goes on the wire, statuses, envelopes, gzip,
// resets, files, and HTTPS with a test authority made by the openssl tool.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/DossierTemp.h"
#include "base/U_ZYMLog.h"
#include "data/webservice/U_WebPostService.h"
#include "platform/rtl/Json.h"
#include "platform/winapi/Processus.h"

namespace {

// Runs a shell command with its output discarded; true means exit status 0, so a tool that is not
// installed gives false. The text reaches the shell unquoted, so paths and names passed in must
// hold no blanks or shell characters.
bool Commande(const std::string& c) { return std::system((c + " >/dev/null 2>&1").c_str()) == 0; }

// A trusted and an unknown authority; certificates for 127.0.0.1, for another name, and from the unknown one.
class Autorites {
 public:
  // Built on the first call and shared afterwards, so the slow key generation happens once per
  // process, and not at all in runs that never ask for a certificate.
  static Autorites& Les() {
    static Autorites a;
    return a;
  }
  std::string F(const std::string& nom) const { return dir_.Fichier(nom); }
  bool Pretes() const { return pretes_; }

 private:
  Autorites() {
    const std::string d = dir_.Chemin() + "/";
    // A self-signed root: n.key and n.pem, the pair that `feuille` later signs with.
    auto racine = [&](const std::string& n) {
      return Commande("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Racine-" + n + " -keyout " + d +
                      n + ".key -out " + d + n + ".pem");
    };
    // Makes a key and a signing request, then has authority `ac` sign it. The alternative names go
    // through an .ext file; the stream is a temporary, closed at the end of its statement, so the
    // file is complete before openssl reads it.
    auto feuille = [&](const std::string& n, const std::string& ac, const std::string& noms) {
      std::ofstream(d + n + ".ext") << "subjectAltName=" << noms << "\n";
      return Commande("openssl req -newkey rsa:2048 -nodes -subj /CN=" + n + " -keyout " + d + n + ".key -out " + d +
                      n + ".csr") &&
             Commande("openssl x509 -req -days 2 -in " + d + n + ".csr -CA " + d + ac + ".pem -CAkey " + d + ac +
                      ".key -CAcreateserial -extfile " + d + n + ".ext -out " + d + n + ".pem");
    };
    // Roots come before the leaves that need their files, and the first failure stops the chain
    // and leaves `pretes_` false. "ici" is right on both counts, "ailleurs" has the known
    // authority but another name, "etranger" the right address but an unknown authority.
    pretes_ = racine("ac") && racine("inconnue") && feuille("ici", "ac", "IP:127.0.0.1") &&
              feuille("ailleurs", "ac", "DNS:ailleurs.exemple") && feuille("etranger", "inconnue", "IP:127.0.0.1");
  }
  DossierTemp dir_;
  bool pretes_ = false;
};

// Gives each test its own log and temporary folder. A test starts the server with Demarrer, sends
// through a Service, then checks both the service's own properties and what the server recorded.
class WebPost : public ::testing::Test {
 protected:
  void SetUp() override {
    U_ZYMLog_Initialiser();
    ZYMLog_ForcerContexteBibliotheque(false);
    ASSERT_TRUE(ZYMLog::CreerFichierLog(tmp_.CheminS(), u"log.rpt", true));
  }
  void TearDown() override {
    Arreter();
    U_ZYMLog_Finaliser();
    ZYMLog_ForcerContexteBibliotheque(std::nullopt);
  }

  // The server, with TLS when a certificate is named; "127.0.0.1:port".
  String Demarrer(const std::string& certificat = "") {
    // One server at a time: a second call replaces the first, and the address returned earlier is
    // no longer served.
    Arreter();
    // The port file is the sign that the server is ready. One left from an earlier start would end
    // the wait below at once and give the old port.
    std::filesystem::remove(tmp_.Fichier("port"));
    // Makes the request count start from zero for each server.
    std::filesystem::remove(tmp_.Fichier("requetes"));
    std::vector<String> args = {u"python3", rtl::FromUtf8(std::string(ZYM_SOURCE_DIR) + "/tests/data/http_serveur.py"),
                                u"--port-file", rtl::FromUtf8(tmp_.Fichier("port")), u"--log",
                                rtl::FromUtf8(tmp_.Fichier("requetes"))};
    if (!certificat.empty())
      args.insert(args.end(), {u"--cert", rtl::FromUtf8(Autorites::Les().F(certificat + ".pem")), u"--key",
                               rtl::FromUtf8(Autorites::Les().F(certificat + ".key"))});
    int err = 0;
    pid_ = winapi::LancerProcessus(args, u"", err);
    EXPECT_NE(pid_, 0) << err;
    // Waits at most 500 x 10 ms, about five seconds, and goes on as soon as the file appears.
    for (int i = 0; i < 500 && !std::filesystem::exists(tmp_.Fichier("port")); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string port = DossierTemp::Lire(tmp_.Fichier("port"));
    EXPECT_FALSE(port.empty()) << "le serveur n'a pas démarré";
    return u"127.0.0.1:" + rtl::FromUtf8(port);
  }
  // Waits for the process after the signal, so it is gone before a new one starts. Resetting
  // `pid_` makes a further call harmless, which lets TearDown call this even when no server was
  // started.
  void Arreter() {
    if (pid_ > 0) {
      kill(static_cast<pid_t>(pid_), SIGTERM);
      winapi::AttendreProcessus(pid_);
      pid_ = 0;
    }
  }
  // One entry per line of the server's log. A log file that does not exist gives an empty list,
  // which the HTTPS test reads as "no request arrived".
  std::vector<std::string> Requetes() const {
    std::vector<std::string> r;
    std::ifstream f(tmp_.Fichier("requetes"));
    for (std::string l; std::getline(f, l);) r.push_back(l);
    return r;
  }
  std::string Log() const { return DossierTemp::Lire(tmp_.Fichier("log.rpt")); }

  // The `true` asks for kept-alive connections; `serveur` already carries the port.
  std::unique_ptr<TWebPostService> Service(const String& serveur, const String& action) {
    auto s = std::make_unique<TWebPostService>(nullptr, true);
    s->Server = serveur;
    s->Action = action;
    return s;
  }
  // The echo of what the server received.
  struct Echo {
    std::shared_ptr<rtl::TJSONValue> j;
    // A missing field reads "<absent>", so it cannot be mistaken for one sent empty.
    String Champ(const char16_t* n) const { return j->Get(n) ? j->Get(n)->Value() : u"<absent>"; }
    // Headers come as [name, value] pairs. The name is compared exactly, hence the lower-case
    // names in the tests, and the first match wins.
    String EnTete(const String& nom) const {
      for (const auto& e : j->Get(u"entetes")->Items)
        if (e->Items[0]->Value() == nom) return e->Items[1]->Value();
      return u"<absent>";
    }
  };
  static Echo Lu(const TWebPostService& s) { return {rtl::ParseJSONValue(s.PostResult())}; }

  DossierTemp tmp_;
  winapi::THandle pid_ = 0;
};

TEST_F(WebPost, RequeteConstruiteDesProprietes) {
  const String hote = Demarrer();
  auto s = Service(hote, u"echo");
  EXPECT_EQ(s->Agent, u"WebPostService");
  EXPECT_EQ(s->Methode, TMethode::POST);
  // The surrounding blanks are dropped and the "?" is added, giving /echo?a=1.
  s->UrlParams = u"  a=1 ";
  s->Items().Add() = {u"nom", u"Jean Dupont"};
  s->Items().Add() = {u"ville", u"Saint-Étienne"};
  // Inserted in front, so "nom" moves from index 0 to 1 and index 3 is the first out of range. As
  // a blank is sent as "+", a real "+" has to become %2B; the whole value goes out as
  // x%26y%3Dz%2B%25.
  s->Items().Insert(0) = {u"cle", u"x&y=z+%"};
  EXPECT_EQ(s->Items().Items(1).Value, u"Jean Dupont");
  EXPECT_EQ(s->Items().GetOwner(), s.get());
  EXPECT_THROW(s->Items().Items(3), rtl::ERangeError);
  // An untidy header on purpose: an empty line to skip, blanks around a name, and a second colon
  // that ends the value, so X-Un arrives as "valeur" without "reste".
  s->Header = u"Content-Type: application/x-www-form-urlencoded\r\n\r\n X-Un : valeur : reste\r\nX-Deux:2";
  s->Execute();
  EXPECT_EQ(s->UrlEnvoyee(), u"http://" + hote + u"/echo?a=1");
  EXPECT_EQ(s->StatusCode(), u"200");
  EXPECT_EQ(s->StatusTexte(), u"OK");
  EXPECT_FALSE(s->PostErreur());
  Echo e = Lu(*s);
  EXPECT_EQ(e.Champ(u"methode"), u"POST");
  EXPECT_EQ(e.Champ(u"chemin"), u"/echo?a=1");
  // Blanks as "+"; what would cut a field encoded.
  EXPECT_EQ(e.Champ(u"corps"), u"cle=x%26y%3Dz%2B%25&nom=Jean+Dupont&ville=Saint-Étienne");
  EXPECT_EQ(e.EnTete(u"content-type"), u"application/x-www-form-urlencoded");
  EXPECT_EQ(e.EnTete(u"x-un"), u"valeur");
  EXPECT_EQ(e.EnTete(u"x-deux"), u"2");
  EXPECT_EQ(e.EnTete(u"user-agent"), u"WebPostService");
  EXPECT_EQ(e.EnTete(u"expect"), u"100-continue");
  EXPECT_EQ(e.EnTete(u"accept"), u"<absent>");
  EXPECT_EQ(e.EnTete(u"accept-encoding"), u"gzip");
  EXPECT_EQ(e.EnTete(u"connection"), u"keep-alive");

  // A body wins over the items; "?" kept once.
  s->Body = u"{\"a\":\"é\"}";
  s->UrlParams = u"?b=2";
  // With Port at 0, the port written inside Server still applies.
  s->Port = 0;
  s->Execute();
  EXPECT_EQ(Lu(*s).Champ(u"corps"), u"{\"a\":\"é\"}");
  EXPECT_EQ(Lu(*s).Champ(u"chemin"), u"/echo?b=2");

  // Per method: what is sent.
  struct {
    TMethode m;
    const char16_t* mot;
    const char16_t* corps;
  } methodes[] = {
      {TMethode::GET, u"GET", u""},
      {TMethode::PUT, u"PUT", u"{\"a\":\"é\"}"},
      {TMethode::PATCH, u"PATCH", u"{\"a\":\"é\"}"},
      {TMethode::DELETE, u"DELETE", u""},
  };
  // Body stays set through the loop, so the empty bodies of GET and DELETE show that the method
  // decides whether it is sent.
  for (const auto& c : methodes) {
    s->Methode = c.m;
    EXPECT_EQ(s->MethodeToString(), c.mot);
    s->Execute();
    EXPECT_EQ(Lu(*s).Champ(u"methode"), c.mot);
    EXPECT_EQ(Lu(*s).Champ(u"corps"), c.corps) << rtl::ToUtf8(c.mot);
  }
  // Closed connections when asked.
  TWebPostService ferme(nullptr, false);
  ferme.Server = hote;
  ferme.Action = u"echo";
  ferme.Execute();
  EXPECT_EQ(Lu(ferme).EnTete(u"connection"), u"close");
  // One request with items, one with a body, four in the method loop and one on the closed
  // connection: 1 + 1 + 4 + 1 = 7. Adding an Execute above changes this count.
  EXPECT_EQ(Requetes().size(), 7u);
}

TEST_F(WebPost, StatutsEtErreurs) {
  const String hote = Demarrer();
  struct {
    int code;
    bool erreur;
  } cas[] = {{200, false}, {201, false}, {204, false}, {400, true}, {404, true}, {500, true}, {503, true}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.code);
    const String code = rtl::IntToStr(c.code);
    auto s = Service(hote, u"statut/" + code);
    // Without this an error status would throw, and the properties below could not be checked in
    // the same way for every case.
    s->GenererExceptionPost = false;
    s->Execute();
    EXPECT_EQ(s->StatusCode(), code);
    EXPECT_EQ(s->PostErreur(), c.erreur);
    EXPECT_EQ(s->ZYMError(), c.erreur ? u"ZYMError: Table absente" : u"");
    EXPECT_EQ(s->ContentType(), u"text/plain; charset=utf-8");
    // A 204 answer carries no body, so there is no text to compare.
    if (c.code != 204) {
      EXPECT_EQ(s->PostResult(), u"corps " + code);
    }
  }
  auto s = Service(hote, u"statut/404");
  try {
    s->Execute();
    FAIL() << "aucune exception";
  } catch (const EWebPostService& e) {
    // The message joins a fixed sentence, "code: status text !" and the server's body, separated
    // by CRLF.
    EXPECT_EQ(e.Message(), u"Une erreur s'est produite lors de l'envoi au serveur !\r\n404: Not Found !\r\ncorps 404");
  }
  // A narrower test than PostErreur: 404 is an error there but is not in this list, while 503 is
  // in both.
  EXPECT_TRUE(TWebPostService::StrDansArrayErreur(u"503"));
  EXPECT_FALSE(TWebPostService::StrDansArrayErreur(u"404"));

  // Nothing listening: a transport failure, logged, with the same exception.
  auto absent = Service(u"127.0.0.1:1", u"echo");
  EXPECT_THROW(absent->Execute(), EWebPostService);
  // No HTTP status exists when the connection fails, so the code is "-1" and PostResult repeats
  // the transport's message in place of a body.
  EXPECT_EQ(absent->StatusCode(), u"-1");
  EXPECT_TRUE(absent->PostErreur());
  EXPECT_TRUE(absent->ConnexionRefusee());
  EXPECT_EQ(absent->PostResult(), absent->StatusTexte());
  EXPECT_NE(Log().find("Une erreur est survenue dans le WebPost : "), std::string::npos) << Log();

  // A read time-out ends a silent server's request.
  auto lent = Service(hote, u"lent");
  lent->TimeOut = 500;
  lent->GenererExceptionPost = false;
  lent->Execute();
  EXPECT_EQ(lent->StatusCode(), u"-1");
  // A time-out gives the same "-1" as a refused connection; ConnexionRefusee is what separates the
  // two.
  EXPECT_FALSE(lent->ConnexionRefusee());
}

TEST_F(WebPost, ConnexionReinitialiseeReessayeeUneFois) {
  const String hote = Demarrer();
  auto s = Service(hote, u"reset-une-fois");
  s->Execute();
  EXPECT_EQ(s->StatusCode(), u"200");
  // The server logged the request it reset and the retry it answered.
  EXPECT_EQ(Requetes().size(), 2u);

  auto toujours = Service(hote, u"reset");
  toujours->GenererExceptionPost = false;
  toujours->Execute();
  EXPECT_EQ(toujours->StatusCode(), u"-1");
  // The log is shared with the first service: its two requests plus two here. A third try would
  // make five.
  EXPECT_EQ(Requetes().size(), 4u);  // the first try and its one retry
  // The rebuilt client serves the next request.
  toujours->Action = u"echo";
  toujours->Execute();
  EXPECT_EQ(toujours->StatusCode(), u"200");
}

TEST_F(WebPost, EnveloppeXMLEtGzip) {
  const String hote = Demarrer();
  auto s = Service(hote, u"xml");
  // Replaces Header as well as switching the envelope on; turning it off again puts the form
  // header back.
  s->SetEncapsulerXML(true);
  EXPECT_EQ(s->Header, u"Content-Type: text/xml, application/xml");
  s->Execute();
  EXPECT_EQ(s->PostResult(), u"réponse");
  // The stored answer keeps its envelope.
  s->SaveToFile(rtl::FromUtf8(tmp_.Fichier("reponse.xml")));
  EXPECT_EQ(DossierTemp::Lire(tmp_.Fichier("reponse.xml")),
            "<?xml version='1.0' encoding='utf-8'?><quelbarin><![CDATA[réponse]]></quelbarin>");
  // A folder that does not exist is not created; saving there raises.
  EXPECT_THROW(s->SaveToFile(rtl::FromUtf8(tmp_.Fichier("absent/reponse.xml"))), rtl::Exception);

  // The form text goes wrapped; an answer without the envelope comes back as it is.
  s->Action = u"echo";
  // Form encoding comes first and the envelope goes round its result, so "a b" travels as q=a+b
  // inside the CDATA section.
  s->Items().Add() = {u"q", u"a b"};
  s->Execute();
  Echo e = Lu(*s);
  EXPECT_EQ(e.Champ(u"corps"), u"<?xml version='1.0' encoding='utf-8'?><quelbarin><![CDATA[q=a+b]]></quelbarin>");
  EXPECT_EQ(e.EnTete(u"content-type"), u"text/xml, application/xml");
  s->SetEncapsulerXML(false);
  EXPECT_EQ(s->Header, TWebPostService::HeaderFormulaire);

  // Wrapping text that is already wrapped leaves a single envelope, so callers may add it twice.
  EXPECT_EQ(TWebPostService::AjouterEnveloppeXML(TWebPostService::AjouterEnveloppeXML(u"x")),
            TWebPostService::PrefixeXML + u"x" + TWebPostService::SuffixeXML);
  // Blanks and line ends after the closing tag do not stop the envelope from being recognised.
  EXPECT_EQ(TWebPostService::RetirerEnveloppeXML(TWebPostService::PrefixeXML + u"x" + TWebPostService::SuffixeXML +
                                                 u" \r\n"),
            u"x");

  auto z = Service(hote, u"gzip");
  z->Execute();
  // The header still says gzip although PostResult is already unpacked; do not decompress it a
  // second time on the strength of this value.
  EXPECT_EQ(z->ContentEncoding(), u"gzip");
  String attendu;
  for (int i = 0; i < 200; ++i) attendu += u"texte compressé ";
  EXPECT_EQ(z->PostResult(), attendu);
}

TEST_F(WebPost, FichierEnvoyeEtRecu) {
  const String hote = Demarrer();
  DossierTemp::Ecrire(tmp_.Fichier("pièce.txt"), "contenu du fichier");
  auto s = Service(hote, u"echo");
  // With a file set, the fields go as multipart parts and keep their text as it is: "D 42", not
  // "D+42".
  s->Items().Add() = {u"dossier", u"D 42"};
  s->CheminFichier = rtl::FromUtf8(tmp_.Fichier("pièce.txt"));
  s->Execute();
  Echo e = Lu(*s);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test; the boundary after it is not fixed.
  EXPECT_EQ(e.EnTete(u"content-type").rfind(u"multipart/form-data; boundary=", 0), 0u) << rtl::ToUtf8(e.EnTete(u"content-type"));
  const std::string corps = rtl::ToUtf8(e.Champ(u"corps"));
  EXPECT_NE(corps.find("name=\"dossier\"\r\n\r\nD 42\r\n"), std::string::npos) << corps;
  EXPECT_NE(corps.find("name=\"file\"; filename=\"pièce.txt\""), std::string::npos) << corps;
  EXPECT_NE(corps.find("contenu du fichier"), std::string::npos);

  // A GET into the stream.
  auto g = Service(hote, u"fichier");
  g->Methode = TMethode::GET;
  // The service takes ownership of the stream; it is read back through MemoryStreamFichier.
  g->SetMemoryStreamFichier(std::make_unique<zip::TMemoryStream>());
  g->Execute();
  EXPECT_EQ(g->MemoryStreamFichier()->Data().size(), 1024u);
  // Byte 255 must arrive unchanged, which shows the download is not converted as text. The cast is
  // needed because a signed char would compare as -1.
  EXPECT_EQ(static_cast<unsigned char>(g->MemoryStreamFichier()->Data()[255]), 255);
  EXPECT_EQ(g->ContentDisposition(), u"attachment; filename=a.bin");
  // A JSON error body raises its own message, repaired.
  g->Action = u"json-erreur";
  // The stream is still set from the download above. Catching EWebPostService first makes the test
  // fail if the service's general error replaces the message sent by the server.
  try {
    g->Execute();
    FAIL() << "aucune exception";
  } catch (const EWebPostService&) {
    FAIL() << "le message du serveur attendu";
  } catch (const rtl::Exception& ex) {
    EXPECT_EQ(ex.Message(), u"échec du téléchargement");
  }
}

// A certificate must pass both checks, so each bad case breaks just one of them: "etranger" the
// chain, "ailleurs" the name.
TEST_F(WebPost, HttpsVerifieLaChaineEtLeNom) {
  if (!Autorites::Les().Pretes()) GTEST_SKIP() << "openssl absent";
  struct {
    const char* certificat;
    bool accepte;
  } cas[] = {{"ici", true}, {"etranger", false}, {"ailleurs", false}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.certificat);
    // Restarted for each certificate, so the request count below belongs to this case alone.
    const String hote = Demarrer(c.certificat);
    auto s = Service(hote, u"echo");
    s->ModeHttps = true;
    // Names the one authority to accept; the root that signed "etranger" is left out.
    s->FichierAutorites = rtl::FromUtf8(Autorites::Les().F("ac.pem"));
    s->GenererExceptionPost = false;
    s->Execute();
    EXPECT_EQ(s->UrlEnvoyee().rfind(u"https://", 0), 0u);
    if (c.accepte) {
      EXPECT_EQ(s->StatusCode(), u"200");
      EXPECT_EQ(Requetes().size(), 1u);
    } else {
      EXPECT_EQ(s->StatusCode(), u"-1");
      EXPECT_NE(s->StatusTexte().find(u"(code 60)"), String::npos) << rtl::ToUtf8(s->StatusTexte());
      // The refusal comes during the handshake, before any request reaches the server.
      EXPECT_TRUE(Requetes().empty());
    }
  }
}

}  // namespace
