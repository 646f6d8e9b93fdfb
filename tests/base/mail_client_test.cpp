// The user's mail client (a fake xdg-email on PATH records its arguments),
// the Outlook path that does not exist here, and the address check.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "base/DossierTemp.h"
#include "base/U_Test.h"
#include "base/U_ZYMLog.h"
#include "base/U_ZYMMail.h"

namespace {

// Replaces the message dialogs so that no test waits for a user. The three vectors grow together,
// so one index describes one dialog, and the answer is OK each time.
class Enregistreur : public TPresentateurMessage {
 public:
  int Montrer(const String& m, vcl::TMsgDlgType t, vcl::TMsgDlgButtons b, int) override {
    messages.push_back(m);
    types.push_back(t);
    boutons.push_back(b);
    return vcl::mrOk;
  }
  // Flashed messages are not recorded, so the counts checked below cover modal dialogs alone.
  void Flasher(const String&, vcl::TMsgDlgType, vcl::TMsgDlgButtons, int) override {}
  std::vector<String> messages;
  std::vector<vcl::TMsgDlgType> types;
  std::vector<vcl::TMsgDlgButtons> boutons;
};

class ClientMail : public ::testing::Test {
 protected:
  void SetUp() override {
    U_ZYMLog_Initialiser();
    ZYMLog_ForcerContexteBibliotheque(false);
    ASSERT_TRUE(ZYMLog::CreerFichierLog(dir_.CheminS(), u"log.rpt", true));
    U_Test_Initialiser();
    dlg_ = std::make_shared<Enregistreur>();
    DefinirPresentateurMessage(dlg_);
    // getenv returns null when the variable is unset, and building a std::string from null is
    // undefined.
    const char* p = std::getenv("PATH");
    ancienPath_ = p ? p : "";
    std::filesystem::create_directory(dir_.Fichier("bin"));
    Composeur(0);
    // The fake directory comes first so that its xdg-email wins over one installed on the machine.
    // The script must be in place before a test sends anything.
    setenv("PATH", (dir_.Fichier("bin") + ":" + ancienPath_).c_str(), 1);
  }
  void TearDown() override {
    // PATH belongs to the whole process, so it is restored for the tests that follow. The
    // presenter is detached before the units are finalised.
    setenv("PATH", ancienPath_.c_str(), 1);
    DefinirPresentateurMessage(nullptr);
    U_Test_Finaliser();
    U_ZYMLog_Finaliser();
    ZYMLog_ForcerContexteBibliotheque(std::nullopt);
  }
  // The composer records each argument between brackets, one a line.
  void Composeur(int code) {
    std::string s = dir_.Fichier("bin/xdg-email");
    // Quoting "$@" keeps an argument with spaces or line breaks in one piece. The redirection
    // overwrites the earlier record, and the exit code lets a test imitate a composer that fails.
    DossierTemp::Ecrire(s, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"" +
                               dir_.Fichier("args") + "\"\nexit " + std::to_string(code) + "\n");
    // A newly written file has no execute permission, and without it the script could not be
    // launched.
    chmod(s.c_str(), 0755);
  }
  std::string Args() {
    // The record is deleted once read, so the next call reports a new launch or, as an empty
    // string, none.
    std::string a = DossierTemp::Lire(dir_.Fichier("args"));
    std::filesystem::remove(dir_.Fichier("args"));
    return a;
  }

  DossierTemp dir_;
  std::shared_ptr<Enregistreur> dlg_;
  std::string ancienPath_;
};

}  // namespace

TEST_F(ClientMail, ComposeurAvecLeMessage) {
  rtl::TStringList pj;
  pj.Add(u"/dossier/Synthèse mars.pdf");
  pj.Add(u"/dossier/b.pdf");
  // The quotes, semicolon, $(id) and backticks must arrive unchanged, which shows that no shell
  // expands them. The blank recipient between semicolons is dropped, and the addresses come after
  // the options.
  EXPECT_TRUE(TZYMMail::EnvoyerMAPI(u"jean@exemple.fr; ;marie@exemple.fr", u"Déclaration \"mars\"; rc",
                                    u"Bonjour,\nci-joint $(id) `id`", &pj));
  EXPECT_EQ(Args(),
            "[--utf8]\n[--subject]\n[Déclaration \"mars\"; rc]\n[--body]\n[Bonjour,\nci-joint $(id) `id`]\n"
            "[--attach]\n[/dossier/Synthèse mars.pdf]\n[--attach]\n[/dossier/b.pdf]\n"
            "[jean@exemple.fr]\n[marie@exemple.fr]\n");
  // The one-file form; an empty name attaches nothing; an empty subject and text are not passed.
  EXPECT_TRUE(TZYMMail::EnvoyerMAPI(u"jean@exemple.fr", u"", u"", u"/d/f.pdf"));
  EXPECT_EQ(Args(), "[--utf8]\n[--attach]\n[/d/f.pdf]\n[jean@exemple.fr]\n");
  EXPECT_TRUE(TZYMMail::EnvoyerMAPI(u"jean@exemple.fr", u"S", u"", u""));
  EXPECT_EQ(Args(), "[--utf8]\n[--subject]\n[S]\n[jean@exemple.fr]\n");
}

TEST_F(ClientMail, LimitesEtEchecs) {
  // The first 32 files only.
  rtl::TStringList pj;
  // Numbering starts at 0, so f31 is the 32nd file and must be present, while f32 must be left out
  // without making the send fail.
  for (int i = 0; i < 40; ++i) pj.Add(u"/d/f" + rtl::IntToStr(i) + u".pdf");
  EXPECT_TRUE(TZYMMail::EnvoyerMAPI(u"a@exemple.fr", u"S", u"T", &pj));
  std::string trace = Args();
  EXPECT_NE(trace.find("[/d/f31.pdf]"), std::string::npos);
  EXPECT_EQ(trace.find("[/d/f32.pdf]"), std::string::npos);

  String dest255, dest256;
  // The first string receives d0 to d254, which is 255 addresses, and the second receives d255
  // alone. Joined, they go exactly one over the limit.
  for (int i = 0; i < 256; ++i) (i < 255 ? dest255 : dest256) += u"d" + rtl::IntToStr(i) + u"@exemple.fr;";
  EXPECT_TRUE(TZYMMail::EnvoyerMAPI(dest255, u"S", u"T", u""));
  EXPECT_NE(Args().find("[d254@exemple.fr]"), std::string::npos);

  // The second row holds an address that xdg-email would take for an option. The whole send must
  // be refused before the composer starts, not just that address.
  struct {
    const char* nom;
    String dest;
    int code;  // of the composer
    bool present;
  } cas[] = {
      {"256 destinataires", dest255 + dest256, 0, true},
      {"adresse prise pour une option", u"--attach;/etc/passwd", 0, true},
      {"le composeur échoue", u"a@exemple.fr", 3, true},
      {"pas de composeur", u"a@exemple.fr", 0, false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // Rewritten for each row, to set its exit code.
    Composeur(c.code);
    if (!c.present) std::filesystem::remove(dir_.Fichier("bin/xdg-email"));
    // PATH is cut down to the now empty fake directory, otherwise an xdg-email installed on the
    // machine could be found.
    if (!c.present) setenv("PATH", dir_.Fichier("bin").c_str(), 1);
    EXPECT_FALSE(TZYMMail::EnvoyerMAPI(c.dest, u"S", u"T", u""));
    std::string a = Args();
    if (c.code == 0) {
      EXPECT_EQ(a, "") << "composeur lancé";
    }
    setenv("PATH", (dir_.Fichier("bin") + ":" + ancienPath_).c_str(), 1);
  }
  EXPECT_NE(DossierTemp::Lire(dir_.Fichier("log.rpt")).find("trop de destinataires (256, 255 au plus)"),
            std::string::npos);
}

TEST_F(ClientMail, OutlookAbsent) {
  // Set to true beforehand so that the test can tell a refusal that leaves the flag alone from an
  // attempt that clears it.
  EmailEnvoye = true;
  EXPECT_FALSE(TZYMMail::EnvoyerEmailOutlook(u"pas une adresse", u"S", rtl::Variant(u"T"), u"/d/f.pdf", true));
  ASSERT_EQ(dlg_->messages.size(), 1u);
  EXPECT_EQ(dlg_->messages[0], u"L'adresse : pas une adresse est invalide.");
  EXPECT_TRUE(EmailEnvoye);  // refused before anything started

  rtl::TStringList pj;
  EXPECT_FALSE(TZYMMail::EnvoyerEmailOutlook(u"jean@exemple.fr", u"S", rtl::Variant(u"T"), &pj, false));
  EXPECT_FALSE(EmailEnvoye);
  EXPECT_EQ(dlg_->messages.size(), 1u);  // no dialog for the missing program
  EXPECT_NE(DossierTemp::Lire(dir_.Fichier("log.rpt")).find("Outlook n'est pas disponible"), std::string::npos);

  bool annule = false;
  // The handler is called directly, as the send event would do. The flag becomes the opposite of
  // the cancel argument, so both values are tried.
  TZYMMail::ItemSend(nullptr, nullptr, annule);
  EXPECT_TRUE(EmailEnvoye);
  annule = true;
  TZYMMail::ItemSend(nullptr, nullptr, annule);
  EXPECT_FALSE(EmailEnvoye);
}

TEST_F(ClientMail, VerifierEmailValide) {
  struct {
    const char16_t* adresse;
    bool valide;
  } cas[] = {
      {u"jean.dupont@exemple.fr", true},
      {u"j-d_2@sous.domaine-x.co", true},
      {u"a@b.fr", true},
      {u"a@exemplefr", false},        // no dot after the at sign
      {u"a@exemple.f", false},         // one-letter top-level domain
      {u"a@exemple.f2", false},
      {u"jean+x@exemple.fr", false},   // "+" is not in the pattern
      {u"andré@exemple.fr", false},    // \w is ASCII only
      {u"a b@exemple.fr", false},
      {u"a@exemple.fr\n", false},      // a final line break is not part of it
      {u"@exemple.fr", false},
      {u"a@@exemple.fr", false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(rtl::ToUtf8(c.adresse));
    EXPECT_EQ(TZYMMail::VerifierEmailValide(c.adresse, false), c.valide);
  }
  EXPECT_TRUE(dlg_->messages.empty());
  // The message only for a refused, non-blank address, when asked.
  EXPECT_FALSE(TZYMMail::VerifierEmailValide(u"", true));
  EXPECT_FALSE(TZYMMail::VerifierEmailValide(u"   ", true));
  EXPECT_TRUE(TZYMMail::VerifierEmailValide(u"a@b.fr", true));
  EXPECT_TRUE(dlg_->messages.empty());
  // The address is refused for its form but is not blank, so a message appears. It quotes the text
  // untrimmed, hence the doubled spaces in the expected string.
  EXPECT_FALSE(TZYMMail::VerifierEmailValide(u" x@y ", true));
  ASSERT_EQ(dlg_->messages.size(), 1u);
  EXPECT_EQ(dlg_->messages[0], u"L'adresse :  x@y  est invalide.");
  EXPECT_EQ(dlg_->types[0], vcl::mtError);
  EXPECT_EQ(dlg_->boutons[0], (vcl::TMsgDlgButtons{vcl::mbOK}));
}
