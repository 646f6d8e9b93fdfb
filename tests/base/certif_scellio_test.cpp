// The certifier through a fake client in a temporary program folder: it
// records its arguments, the password file as it found it (content and
// mode), and ends with the code the test chose.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "base/DossierTemp.h"
#include "base/U_Scellio.h"
#include "platform/RegistreTest.h"

namespace {

// Gives each test a known starting point: an install folder with a fake client that succeeds, one
// document, and the settings. A test then changes just the piece it is about.
class Certificateur : public RegistreTest {
 protected:
  void SetUp() override {
    RegistreTest::SetUp();
    // RepertoireCertificateur is global, so the unit is finalised before and after a test to keep
    // one test's folder and session out of the next.
    U_Scellio_Finaliser();
    std::filesystem::create_directories(dir_.Fichier("programme"));
    std::filesystem::create_directories(dir_.Fichier("docs"));
    DossierTemp::Ecrire(dir_.Fichier("docs/Synthèse mars.pdf"), "%PDF-1.4");
    // 2 is the exit code that counts as success; EchecsDuClient shows 0, 1 and 3 being refused.
    Client(2);
    Ecrire(u"SOFTWARE\\ZYMSuite\\ZYMScellio", u"RepInstall", rtl::FromUtf8(dir_.Fichier("programme")));
    EcrireEntier(u"SOFTWARE\\ZYMSuite\\ZYMScellio", u"Session", 41);
    // Password bytes are XORed with this key and written as two hex digits each: "abc" is 61 62
    // 63, which gives 3B 38 39.
    EcrireEntier(u"Software\\VELUN-MORIT\\Certificateur", u"CleMotDePasse", 0x5A);
  }
  void TearDown() override {
    U_Scellio_Finaliser();
    RegistreTest::TearDown();
  }
  // The program is a shell script under the client's name. It writes each argument in brackets on
  // its own line, so a path split at its blank would show as two. It then strips "-CHEMIN_REP="
  // from the first argument to find MdpDoc.ini beside the document, and appends the file's mode
  // and content; that option must therefore stay first.
  void Client(int code) {
    std::string s = dir_.Fichier("programme/ZYMScellioClt.exe");
    std::string trace = dir_.Fichier("trace");
    DossierTemp::Ecrire(s, "#!/bin/sh\n"
                           "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"" + trace + "\"\n"
                           "ini=\"$(dirname \"${1#-CHEMIN_REP=}\")/MdpDoc.ini\"\n"
                           "stat -c %a \"$ini\" >> \"" + trace + "\"\n"
                           "cat \"$ini\" >> \"" + trace + "\"\n"
                           "exit " + std::to_string(code) + "\n");
    // A newly written file has no execute permission, and the script could not be started without
    // it.
    chmod(s.c_str(), 0755);
  }
  void Ecrire(const String& cle, const String& nom, const String& valeur) {
    registry::TRegistry r;
    // A fatal assertion in a helper leaves the helper only; the calling test goes on with the
    // setting unwritten.
    ASSERT_TRUE(r.OpenKey(cle, true));
    r.WriteString(nom, valeur);
  }
  void EcrireEntier(const String& cle, const String& nom, int32_t valeur) {
    registry::TRegistry r;
    ASSERT_TRUE(r.OpenKey(cle, true));
    r.WriteInteger(nom, valeur);
  }
  // The name holds a blank and an accent, so both argument passing and the ANSI conversion are
  // exercised.
  String Doc() const { return rtl::FromUtf8(dir_.Fichier("docs/Synthèse mars.pdf")); }
  // Reading consumes the trace, so each call reports just the runs since the previous one; an
  // empty result means that no client ran.
  std::string Trace() {
    std::string t = DossierTemp::Lire(dir_.Fichier("trace"));
    std::filesystem::remove(dir_.Fichier("trace"));
    return t;
  }
  bool IniPresent() const { return std::filesystem::exists(dir_.Fichier("docs/MdpDoc.ini")); }

  DossierTemp dir_;
};

}  // namespace

TEST_F(Certificateur, CertificationReussie) {
  // The install folder is loaded before certifying, since the client is started from there.
  ASSERT_TRUE(LireRepertoireCertificateur());
  EXPECT_EQ(RepertoireCertificateur, rtl::FromUtf8(dir_.Fichier("programme")));
  // Both passwords are given and differ: the trace must hold the scrambled "abc", not the
  // fallback.
  EXPECT_TRUE(CertifierFichier(Doc(), u"abc", u"secours"));
  // One argument each, the path with its blank intact; the password file
  // private to the user, in the ANSI code page with CRLF lines.
  EXPECT_EQ(Trace(), "[-CHEMIN_REP=" + dir_.Fichier("docs/Synthèse mars.pdf") +
                         "]\n[-SESSION=42]\n[-FORCE_CERTIF=1]\n600\n[MDPDOC]\r\nDOC_Synth\xE8se mars.pdf=#3B3839\r\n");
  EXPECT_FALSE(IniPresent());  // removed once the client ended
  // The session counter is not written back.
  EXPECT_EQ(ProchaineSessionCertificateur(), 42);

  // The fallback password when the first is empty; neither: "#" alone.
  EXPECT_TRUE(CertifierFichier(Doc(), u"", u"abc"));
  EXPECT_NE(Trace().find("DOC_Synth\xE8se mars.pdf=#3B3839\r\n"), std::string::npos);
  EXPECT_TRUE(CertifierFichier(Doc(), u"", u""));
  EXPECT_NE(Trace().find("DOC_Synth\xE8se mars.pdf=#\r\n"), std::string::npos);
}

TEST_F(Certificateur, EchecsDuClient) {
  ASSERT_TRUE(LireRepertoireCertificateur());
  // The message quotes the file name without its folder and is the same whatever the cause.
  const String attendu = u"ZYMScellio : erreur lors de la procédure de certification du fichier \"Synthèse mars.pdf\"";
  struct {
    const char* nom;
    int code;
    bool present;
  } cas[] = {{"code 0", 0, true}, {"code 1", 1, true}, {"code 3", 3, true}, {"client absent", 2, false}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    Client(c.code);
    // The last case uses the successful code 2, so its error can come only from the absent
    // program.
    if (!c.present) std::filesystem::remove(dir_.Fichier("programme/ZYMScellioClt.exe"));
    try {
      CertifierFichier(Doc(), u"abc", u"");
      // Reached only when nothing was raised; an exception of another type escapes the catch and
      // fails the test too.
      ADD_FAILURE() << "pas d'erreur";
    } catch (const EGestionZYMScellio& e) {
      EXPECT_EQ(e.Message(), attendu);
    }
    // The password file must go even when certification fails.
    EXPECT_FALSE(IniPresent());
  }
}

TEST_F(Certificateur, FichierDeMotDePasse) {
  ASSERT_TRUE(LireRepertoireCertificateur());
  // An old file is replaced; a link planted in its place is not followed.
  DossierTemp::Ecrire(dir_.Fichier("victime"), "intact");
  std::filesystem::create_symlink(dir_.Fichier("victime"), dir_.Fichier("docs/MdpDoc.ini"));
  EXPECT_TRUE(CertifierFichier(Doc(), u"abc", u""));
  EXPECT_EQ(DossierTemp::Lire(dir_.Fichier("victime")), "intact");
  // stat reports on a link itself rather than its target, so mode 600 shows that a regular file
  // has taken the link's place.
  EXPECT_NE(Trace().find("600\n[MDPDOC]\r\n"), std::string::npos);
  EXPECT_FALSE(IniPresent());

  // A folder that cannot be written: the input/output error, nothing run.
  chmod(dir_.Fichier("docs").c_str(), 0500);
  // Permission bits do not bind a privileged user such as root; the check is skipped when the
  // folder is still writable.
  if (access(dir_.Fichier("docs").c_str(), W_OK) != 0) {
    EXPECT_THROW(CertifierFichier(Doc(), u"abc", u""), rtl::EInOutError);
    EXPECT_EQ(Trace(), "");
  }
  // The last certification below has to create its password file here again.
  chmod(dir_.Fichier("docs").c_str(), 0700);

  // The key byte is a setting: without it nothing is written or run.
  registry::TRegistry r;
  ASSERT_TRUE(r.OpenKey(u"Software\\VELUN-MORIT\\Certificateur", false));
  r.DeleteValue(u"CleMotDePasse");
  EXPECT_THROW(CertifierFichier(Doc(), u"abc", u""), EGestionZYMScellio);
  EXPECT_EQ(Trace(), "");
  EXPECT_FALSE(IniPresent());
  // One past the largest byte value: refused, not truncated to 0.
  r.WriteString(u"CleMotDePasse", u"256");
  EXPECT_THROW(CertifierFichier(Doc(), u"abc", u""), EGestionZYMScellio);
  r.WriteString(u"CleMotDePasse", u"1");
  EXPECT_TRUE(CertifierFichier(Doc(), u"a", u""));
  // 0x61 XOR 0x01 is 0x60; the key is accepted as text as well as in the integer form used by
  // SetUp.
  EXPECT_NE(Trace().find("=#60\r\n"), std::string::npos);
}

TEST_F(Certificateur, ReglagesDuCertificateur) {
  struct {
    const char* nom;
    // Receives the registry opened on the parent key, so the lambdas name ZYMScellio relative to
    // it.
    std::function<void(registry::TRegistry&)> poser;
    bool repertoire;
    // The stored number plus one; a session that is absent or unreadable counts as 0 and gives 1.
    int32_t session;
  } cas[] = {
      {"clé absente", [](registry::TRegistry& r) { r.DeleteKey(u"ZYMScellio"); }, false, 1},
      {"valeurs vides", [](registry::TRegistry& r) {
         r.OpenKey(u"ZYMScellio", false);
         r.WriteString(u"RepInstall", u"");
         r.DeleteValue(u"Session");
       }, false, 1},
      {"session en texte", [](registry::TRegistry& r) {
         r.OpenKey(u"ZYMScellio", false);
         r.WriteString(u"Session", u"7");
       }, true, 8},
      {"session illisible", [](registry::TRegistry& r) {
         r.OpenKey(u"ZYMScellio", false);
         r.WriteString(u"Session", u"sept");
       }, true, 1},
      {"session négative", [](registry::TRegistry& r) {
         r.OpenKey(u"ZYMScellio", false);
         // A negative number is not reset: -5 gives -4.
         r.WriteInteger(u"Session", -5);
       }, true, -4},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    U_Scellio_Finaliser();
    // The good values are written again for each case, because an earlier one may have deleted the
    // key or left a text where a number was.
    Ecrire(u"SOFTWARE\\ZYMSuite\\ZYMScellio", u"RepInstall", rtl::FromUtf8(dir_.Fichier("programme")));
    EcrireEntier(u"SOFTWARE\\ZYMSuite\\ZYMScellio", u"Session", 41);
    registry::TRegistry r;
    ASSERT_TRUE(r.OpenKey(u"SOFTWARE\\ZYMSuite", false));
    c.poser(r);
    EXPECT_EQ(LireRepertoireCertificateur(), c.repertoire);
    // A failed read leaves the global folder empty, not merely the result false.
    EXPECT_EQ(RepertoireCertificateur.empty(), !c.repertoire);
    EXPECT_EQ(ProchaineSessionCertificateur(), c.session);
  }
}
