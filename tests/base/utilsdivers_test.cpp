/*
 * Checks small text and file helpers, then the start-up that decides on tracing, the file opening
 * mode and the window settings. The start-up reads the stored command line, a registry value and
 * the host path, so the cases prepare these first, call DemarrerTrace and inspect the global
 * settings and the log. A temporary folder and a registry folder of their own keep the runs away
 * from the user's settings. Because results are left in globals, the fixtures set several of them
 * back after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "DossierTest.h"
#include "base/U_UtilsDivers.h"
#include "base/U_ZYMException.h"
#include "base/U_ZYMLog.h"
#include "base/U_ZYMParametre.h"
#include "base/U_ZYMRegistre.h"
#include "platform/winapi/Fichiers.h"
#include "platform/rtl/Exception.h"

namespace {

std::string U8(const String& s) { return rtl::ToUtf8(s); }
// Plain ASCII, so it can be searched for directly in a log whose accented text is in the ANSI code
// page.
const char* const kAvertissement = "Mode trace : l'application peut subir quelques ralentissements !";

TEST(UtilsDivers, ShortForms) {
  const struct {
    const char16_t* chaine;
    const char16_t* ancien;
    bool tous;
    // Counts the occurrences found, not those replaced: with tous false, "a-b-c" still counts 2
    // but changes one. Matches do not overlap, so "aaa" holds "aa" once, and case matters.
    int compte;
    const char16_t* resultat;
  } cas[] = {
      {u"a-b-c", u"-", true, 2, u"a+b+c"}, {u"a-b-c", u"-", false, 2, u"a+b-c"}, {u"aaa", u"aa", true, 1, u"+a"},
      {u"abc", u"x", true, 0, u"abc"},     {u"aAa", u"A", true, 1, u"a+a"},
  };
  for (const auto& c : cas) {
    String s = c.chaine;
    EXPECT_EQ(RemplacerEtCompter(s, c.ancien, u"+", c.tous), c.compte) << U8(c.chaine);
    EXPECT_EQ(U8(s), U8(c.resultat)) << U8(c.chaine);
  }
  String liste = u"a;b;c";
  // Cuts the element and its separator off the front of the list passed in, so repeated calls can
  // walk through it.
  EXPECT_EQ(U8(ExtraireElt(liste, u';')), "a");
  EXPECT_EQ(U8(liste), "b;c");
  // The added NUL is a character of the string, not its terminator, and has to be dropped.
  EXPECT_EQ(U8(FormaterMemo(String(u"texte") + u'\0')), "texte");
  EXPECT_EQ(ChaineEnEntier(u"42"), 42);
  EXPECT_EQ(ChaineEnEntier(u"$1F"), 31);
  // Trailing letters make the whole text invalid; the leading 12 is not returned.
  EXPECT_THROW(ChaineEnEntier(u"12a"), rtl::EConvertError);
  EXPECT_EQ(U8(GuillemetsSiVide(u"")), "\"\"");
  EXPECT_EQ(U8(GuillemetsSiVide(u"x")), "x");
  EXPECT_EQ(U8(SeparateurListe()), ";");
  EXPECT_FALSE(InfosIDE::EstProcessIDE());
}

class UtilsDiversFichiers : public DossierTest {
 protected:
  void TearDown() override {
    // The tests change this global, and without the reset later tests would inherit the mode.
    ModeOuvertureFichier = 2;
    DossierTest::TearDown();
  }
};

TEST_F(UtilsDiversFichiers, FileSizeAndFolders) {
  Ecrire("cinq.txt", "12345");
  std::filesystem::create_directory(Natif("sous"));
  // The size must not depend on the opening mode. A missing file reports code 2, and a folder
  // raises as well instead of giving a size.
  for (int mode : {0, 2}) {
    ModeOuvertureFichier = mode;
    EXPECT_EQ(TailleFichier(Chemin("cinq.txt")), 5) << mode;
    try {
      TailleFichier(Chemin("absent.txt"));
      ADD_FAILURE() << "missing file";
    } catch (const rtl::EInOutError& e) {
      EXPECT_EQ(e.ErrorCode, 2);
    }
    EXPECT_THROW(TailleFichier(Chemin("sous")), rtl::EInOutError) << mode;
  }
  EXPECT_TRUE(RepertoireExiste(Chemin("sous"), false));
  EXPECT_FALSE(RepertoireExiste(Chemin("absent"), true));
  EXPECT_FALSE(RepertoireExiste(Chemin("cinq.txt"), true));
  // Here the second argument decides whether "." counts as a folder; it does not let a plain file
  // pass for one.
  EXPECT_FALSE(RepertoireExiste(u".", false));
  EXPECT_TRUE(RepertoireExiste(u".", true));
}

// The start-up in a private temporary folder and registry, with a given
// command line and host path.
class Demarrage : public DossierTest {
 protected:
  void SetUp() override {
    DossierTest::SetUp();
    const char* ancien = std::getenv("TMPDIR");
    // Copied, because setenv may invalidate the pointer that getenv returned. It stays unset when
    // the variable was absent, so that TearDown removes the variable instead of setting it empty.
    if (ancien) ancienTmp_ = ancien;
    setenv("TMPDIR", dossier_.c_str(), 1);
    std::filesystem::create_directory(Natif("reg"));
    registry::DefinirRepertoire(Natif("reg"));
    ZYMLog_ForcerContexteBibliotheque(true);
  }
  void TearDown() override {
    // Leaves the log off rather than pointing into a removed folder.
    ZYMLog::CreerFichierLog(Chemin("absent"), u"x.rpt", false);
    ZYMLog_ForcerContexteBibliotheque(std::nullopt);
    ZYMLog::Desactiver();
    ZYMParametre::ToutSupprimer();
    registry::DefinirRepertoire("");
    if (ancienTmp_) setenv("TMPDIR", ancienTmp_->c_str(), 1);
    else unsetenv("TMPDIR");
    ModeOuvertureFichier = 2;
    CouleurPanneaux = 0;
    DossierTest::TearDown();
  }
  // The host's log, which an unforced creation only reopens.
  std::string NomLog() const {
    // stem() drops folder and extension, so an executable called Essai.exe gives
    // erreurs_essai.rpt. The name follows the running program, not the host path given to
    // DemarrerTrace.
    return "erreurs_" + U8(rtl::AnsiLowerCase(std::filesystem::path(U8(winapi::CheminExecutable())).stem().u16string())) +
           ".rpt";
  }
  std::optional<std::string> ancienTmp_;
};

TEST_F(Demarrage, TraceSwitchAndItsWarning) {
  const struct {
    std::vector<String> args;
    const char16_t* tracer;  // registry value, null when absent
    const char16_t* hote;
    // Tracing needs the switch or a registry value of exactly "1", and the switch wins over "0".
    // The warning is withheld for /ONESHOT, /bqe_affect_auto and certain host paths, while tracing
    // stays on.
    bool trace, avertissement;
  } cas[] = {
      {{u"/TRACER"}, nullptr, u"/opt/paie/PaieHote", true, true},
      {{u"/tracer"}, u"0", u"/opt/paie/PaieHote", true, true},
      {{}, u"1", u"/opt/paie/PaieHote", true, true},
      {{}, u"1 ", u"/opt/paie/PaieHote", false, false},
      {{}, u"true", u"/opt/paie/PaieHote", false, false},
      {{}, nullptr, u"/opt/paie/PaieHote", false, false},
      {{u"/TRACER", u"/ONESHOT"}, nullptr, u"/opt/paie/PaieHote", true, false},
      {{u"/TRACER", u"/bqe_affect_auto"}, nullptr, u"/opt/paie/PaieHote", true, false},
      {{}, u"1", u"/opt/ZymImportMultiDossier/hote", true, false},
      {{u"/TRACER"}, nullptr, u"/srv/DADIR/hote", true, false},
  };
  for (const auto& c : cas) {
    // The file must exist first, since the start-up only reopens it. Emptying it also removes the
    // text of the previous case.
    Ecrire(NomLog(), "");
    std::filesystem::remove_all(Natif("reg"));
    std::filesystem::create_directory(Natif("reg"));
    // A null pointer writes nothing, so the value is really absent; the registry folder was
    // emptied just before for the same reason.
    if (c.tracer)
      ZYMRegistre::Ecrire(registry::HKEY_CURRENT_USER, u"Software\\VELUN-MORIT\\Global", u"Tracer", c.tracer);
    // The store must be filled before DemarrerTrace reads it.
    ConstruireParametres(c.args);
    DemarrerTrace(c.hote);
    EXPECT_EQ(ZYMLog::EstActive(), c.trace) << U8(c.hote) << " " << (c.tracer ? U8(c.tracer) : "-");
    std::string log = Lire(NomLog());
    EXPECT_EQ(log.find(kAvertissement) != std::string::npos, c.avertissement) << log;
    // This line is logged whether or not tracing is on.
    EXPECT_NE(log.find(rtl::ToAnsi(u"Compilé avec les directives suivantes : DAL")), std::string::npos) << log;
  }
  // The start-up itself sets this mode; TearDown puts 2 back.
  EXPECT_EQ(ModeOuvertureFichier, 0);
}

TEST_F(Demarrage, WithoutTheHostsLogNothingIsCreated) {
  ConstruireParametres({u"/TRACER"});
  DemarrerTrace(u"/opt/paie/PaieHote");
  // Tracing counts as on even though no file receives it.
  EXPECT_TRUE(ZYMLog::EstActive());
  EXPECT_FALSE(ZYMLog::EstFichierErreurActif());
  EXPECT_FALSE(Present(NomLog()));
}

// Does nothing: it only has to be non-null, so that the test can see the start-up remove it.
class RapporteurMuet : public TRapporteurErreur {
 public:
  void Rapporter(void*, const std::exception&) override {}
};

TEST_F(Demarrage, WindowSettingsAreRecordedAndTheReporterEmptied) {
  // A colour may be decimal or "$" hexadecimal. Text that is neither gives 0 and a log line, while
  // a missing switch gives 0 silently. /THEME- turns the themes off; /THEME alone does not.
  const struct {
    std::vector<String> args;
    int32_t couleur;
    bool themes;
    bool ligneErreur;
  } cas[] = {
      {{u"/COULEUR=255", u"/THEME-"}, 255, false, false},
      {{u"/couleur=$FF00"}, 0xFF00, true, false},
      {{u"/COULEUR=rouge"}, 0, true, true},
      {{u"/THEME"}, 0, true, false},
      {{}, 0, true, false},
  };
  for (const auto& c : cas) {
    Ecrire(NomLog(), "");
    // -1 is none of the expected colours, so a 0 found later was written by the start-up.
    CouleurPanneaux = -1;
    RapporteurErreur = std::make_unique<RapporteurMuet>();
    ConstruireParametres(c.args);
    DemarrerTrace(u"/opt/paie/PaieHote");
    EXPECT_EQ(CouleurPanneaux, c.couleur);
    EXPECT_EQ(ChargementThemesDemande, c.themes);
    EXPECT_TRUE(ChargementMacroDemande);
    EXPECT_EQ(RapporteurErreur, nullptr);
    EXPECT_EQ(Lire(NomLog()).find("Couleur des panneaux incorrecte") != std::string::npos, c.ligneErreur);
  }
}

}  // namespace
