/*
 * Checks the store of command-line parameters, one string in which each entry follows a blank.
 * Names are upper-cased up to the first "=", values keep their case, and a blank inside an entry
 * is normally stored as U+00FF so that plain blanks can separate entries; reading a value turns it
 * back. The tests build the store from given arguments or change it entry by entry, then compare
 * the whole string. The store is shared by the process, so the fixtures empty it afterwards.
 */
#include <gtest/gtest.h>

#include "DossierTest.h"
#include "base/U_ZYMLog.h"
#include "base/U_ZYMParametre.h"
#include "platform/rtl/Exception.h"

namespace {

std::string U8(const String& s) { return rtl::ToUtf8(s); }

class Parametres : public ::testing::Test {
 protected:
  void TearDown() override { ZYMParametre::ToutSupprimer(); }
  static void Construire(std::vector<String> args) { ConstruireParametres(args); }
};

TEST_F(Parametres, StoreBuiltFromTheCommandLine) {
  // In "/a=b=Cd" only the first "=" ends the name. The é stays lower case, as upper-casing leaves
  // accented letters alone.
  const struct {
    std::vector<String> args;
    const char* store;
  } cas[] = {
      {{u"/tracer", u"/MACRO=C:\\Un dossier\\script.txt"}, " /TRACER /MACRO=C:\\Un\u00FFdossier\\script.txt"},
      {{u"/x=abc"}, " /X=abc"},
      {{u"/a=b=Cd"}, " /A=b=Cd"},
      {{u"mixed Case é"}, " MIXED\u00FFCASE\u00FF\u00E9"},
      {{u"/couleur=255", u"/noms"}, " /COULEUR=255 /NOMS"},
      {{}, ""},
  };
  for (const auto& c : cas) {
    Construire(c.args);
    EXPECT_EQ(U8(ZYMParametre::ObtenirChaineComplete()), c.store);
  }
}

TEST_F(Parametres, ExisteIsACaseInsensitiveSubstringTest) {
  Construire({u"/tracer", u"/MACRO=C:\\Un dossier\\script.txt"});
  // A prefix is enough: /TRACE is found inside /TRACER. An empty name gives false instead of
  // matching everywhere.
  const struct {
    const char16_t* param;
    bool present;
  } cas[] = {{u"/TRACER", true}, {u"/TRACE", true}, {u"/tracer", true},  {u"/MACRO", true},
             {u"/macro=", true}, {u"un dossier", false}, {u"/ONESHOT", false}, {u"", false}};
  for (const auto& c : cas) EXPECT_EQ(ZYMParametre::Existe(c.param), c.present) << U8(c.param);
}

TEST_F(Parametres, LireTakesTheValueWithinItsWindow) {
  Construire({u"/tracer", u"/MACRO=C:\\Un dossier\\script.txt", u"/couleur=255"});
  const struct {
    const char16_t* param;
    const char* valeur;
  } cas[] = {
      {u"/MACRO", "C:\\Un dossier\\script.txt"},
      {u"/macro", "C:\\Un dossier\\script.txt"},
      {u"/COULEUR", "255"},
      {u"/TRACER", "C:\\Un dossier\\script.txt"},  // present without "=": the next entry's value
      {u"/ONESHOT", ""},
  };
  for (const auto& c : cas) EXPECT_EQ(U8(ZYMParametre::Lire(c.param, u'=', u' ')), c.valeur) << U8(c.param);

  Construire({u"/couleur=255", u"/tracer"});
  // As the last entry, /TRACER has no "=" after it, so there is no later value to pick up.
  EXPECT_EQ(U8(ZYMParametre::Lire(u"/TRACER")), "");

  // Another separator still finds the value before the next blank.
  Construire({u"/DELAI:250", u"/X"});
  // Without "=" the whole entry was upper-cased, which does not change digits.
  EXPECT_EQ(U8(ZYMParametre::Lire(u"/DELAI", u':', u' ')), "250");

  // The window is 512 characters from the start of the name.
  String longue(600, u'v');
  Construire({u"/LONG=" + longue});
  // "/LONG=" takes 6 of the 512 characters, so only 506 of the 600 letters come back, without an
  // error.
  EXPECT_EQ(ZYMParametre::Lire(u"/LONG").size(), 512u - 6u);
  // No "=" within the window after an entry without one.
  Construire({u"/SEUL", String(600, u'w'), u"/APRES=1"});
  // The name, a blank and 600 letters put the next "=" beyond the window.
  EXPECT_EQ(U8(ZYMParametre::Lire(u"/SEUL")), "");
}

TEST_F(Parametres, ChangingTheStore) {
  ZYMParametre::ToutSupprimer();
  // The name is given with its "=", as the value is simply appended to it.
  ZYMParametre::Ajouter(u"/A=", u"1");
  ZYMParametre::Ajouter(u"/B C");
  // The third argument keeps the blank as it is instead of storing U+00FF.
  ZYMParametre::Ajouter(u"/D E", u"", true);
  EXPECT_EQ(U8(ZYMParametre::ObtenirChaineComplete()), " /A=1 /B\u00FFC /D E");

  // An existing name is replaced where it stands; an unknown one goes to the end.
  ZYMParametre::AjouterOuRemplacer(u"/A=", u"2");
  ZYMParametre::AjouterOuRemplacer(u"/Z=", u"9");
  EXPECT_EQ(U8(ZYMParametre::ObtenirChaineComplete()), " /A=2 /B\u00FFC /D E /Z=9");
  EXPECT_EQ(U8(ZYMParametre::Lire(u"/Z")), "9");

  // Removal leaves the blank that stood before the entry, hence the two blanks at the start of the
  // expected string.
  ZYMParametre::Supprimer(u"/A=");
  EXPECT_EQ(U8(ZYMParametre::ObtenirChaineComplete()), "  /B\u00FFC /D E /Z=9");
  EXPECT_FALSE(ZYMParametre::Existe(u"/A="));

  ZYMParametre::ToutSupprimerEtAjouter(std::vector<String>{u"/P", u"/Q"}, std::vector<String>{u"=1", u"=2"});
  EXPECT_EQ(U8(ZYMParametre::ObtenirChaineComplete()), " /P=1 /Q=2");
  // Lists of different lengths are refused before the first entry is added, as the unchanged store
  // shows.
  EXPECT_THROW(ZYMParametre::Ajouter(std::vector<String>{u"/R", u"/S"}, std::vector<String>{u"=1"}),
               rtl::ERangeError);
  EXPECT_EQ(U8(ZYMParametre::ObtenirChaineComplete()), " /P=1 /Q=2");

  ZYMParametre::ToutSupprimerEtAjouter(std::vector<String>{u"/U", u"/V W"});
  EXPECT_EQ(U8(ZYMParametre::ObtenirChaineComplete()), " /U /V\u00FFW");
  ZYMParametre::ToutSupprimerEtAjouter(u"/SEUL", u"=oui");
  EXPECT_EQ(U8(ZYMParametre::ObtenirChaineComplete()), " /SEUL=oui");
  ZYMParametre::ToutSupprimer();
  EXPECT_EQ(U8(ZYMParametre::ObtenirChaineComplete()), "");
}

class ParametresLog : public DossierTest {
 protected:
  void TearDown() override {
    ZYMLog::Desactiver();
    ZYMParametre::ToutSupprimer();
    DossierTest::TearDown();
  }
};

TEST_F(ParametresLog, LoadReadsTheProcessArgumentsAndTracesTheStore) {
  ZYMLog_ForcerContexteBibliotheque(false);
  ASSERT_TRUE(ZYMLog::CreerFichierLog(Chemin(), u"param.rpt", true));
  ZYMLog::Activer();
  // The log has to be active by now, because the store is traced during this call.
  U_ZYMParametre_Initialiser();
  ZYMLog_ForcerContexteBibliotheque(std::nullopt);

  std::vector<String> args = LireLigneDeCommande();
  String attendu;
  for (const String& a : args) {
    String e = a;
    // The expected store is rebuilt by the same rules. Without "=", substr(0, npos) takes the
    // whole argument, so all of it is upper-cased.
    size_t egal = e.find(u'=');
    e = rtl::UpperCase(e.substr(0, egal)) + (egal == String::npos ? String() : e.substr(egal));
    for (char16_t& c : e)
      if (c == u' ') c = u'\u00FF';
    attendu += u" " + e;
  }
  EXPECT_EQ(U8(ZYMParametre::ObtenirChaineComplete()), U8(attendu));
  // Pos counts from 1 and gives 0 when the text is absent.
  EXPECT_EQ(rtl::Pos(u"TEST_BASE", ZYMParametre::ObtenirChaineComplete()), 0) << "program name excluded";

  std::string log = Lire("param.rpt");
  // The log is in Windows-1252, where è is the single byte E8.
  EXPECT_NE(log.find("Param\xE8tres"), std::string::npos) << log;
  U_ZYMParametre_Finaliser();
  EXPECT_EQ(U8(ZYMParametre::ObtenirChaineComplete()), "");
}

}  // namespace
