/*
 * Checks who answers a message box: the installed presenter, a playing macro script, or nobody
 * when the call comes from outside the main thread. A spy presenter records modal and flashed
 * messages and returns a preset answer; a spy script stands behind the macro link. The fixture
 * declares the current thread the main one, installs the spy and opens a log, and the tests
 * compare the answer with what the spies and the log received. Presenter, macro link, log and main
 * thread are process-wide state that must be set before the call.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "DossierTest.h"
#include "base/U_Test.h"
#include "base/U_ZYMLog.h"
#include "platform/rtl/Exception.h"

namespace {

using namespace vcl;

struct Presentation {
  String message;
  TMsgDlgType type;
  TMsgDlgButtons boutons;
  // Holds the help context of a modal message or the display time of a flashed one.
  int aideOuDuree;
};

class PresentateurEspion : public TPresentateurMessage {
 public:
  // Differs from the mrOk that is answered when nobody is asked, so the tests can tell the two
  // apart.
  int reponse = mrCancel;
  std::vector<Presentation> modales, flashs;
  int Montrer(const String& m, TMsgDlgType t, TMsgDlgButtons b, int aide) override {
    modales.push_back({m, t, b, aide});
    return reponse;
  }
  void Flasher(const String& m, TMsgDlgType t, TMsgDlgButtons b, int duree) override {
    flashs.push_back({m, t, b, duree});
  }
};

// A playing script of lines, with its run report.
struct ScriptEspion {
  std::vector<String> lignes;
  size_t index = 0;
  std::vector<String> compteRendu;
  // The functions test for a current line, read it, step past it and take report text. They
  // capture this, so the script must stay in place while the link is in use.
  TLienMacro Lien() {
    return {[this] { return index < lignes.size(); }, [this] { return lignes[index]; }, [this] { ++index; },
            [this](const String& t) { compteRendu.push_back(t); }};
  }
};

class MessageDlg : public DossierTest {
 protected:
  void SetUp() override {
    DossierTest::SetUp();
    // Makes the calling thread the main one; without it each message would only be logged and
    // answered with mrOk.
    U_Test_Initialiser();
    espion_ = std::make_shared<PresentateurEspion>();
    DefinirPresentateurMessage(espion_);
    // The override is needed only while the log file is created; nullopt lifts it again.
    ZYMLog_ForcerContexteBibliotheque(false);
    ASSERT_TRUE(ZYMLog::CreerFichierLog(Chemin(), u"dlg.rpt", true));
    ZYMLog_ForcerContexteBibliotheque(std::nullopt);
    ZYMLog::Activer();
  }
  void TearDown() override {
    // The log is switched off before the base class disposes of the folder it writes to.
    ZYMLog::Desactiver();
    U_Test_Finaliser();
    DossierTest::TearDown();
  }
  std::string Log() { return Lire("dlg.rpt"); }
  std::shared_ptr<PresentateurEspion> espion_;
};

TEST_F(MessageDlg, OffTheMainThreadOnlyLogsAndAnswersOk) {
  int r = 0;
  // r is written by the worker and read after join(), so it needs no other synchronisation. The
  // answer is mrOk although only Yes and No were offered.
  std::thread t([&] { r = ZymMessageDlg::Afficher(u"Question du travailleur", mtConfirmation, {mbYes, mbNo}); });
  t.join();
  EXPECT_EQ(r, mrOk);
  EXPECT_TRUE(espion_->modales.empty());
  EXPECT_TRUE(espion_->flashs.empty());
  EXPECT_NE(Log().find("_MessageDlg -> Question du travailleur"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("ZymMessageDlg.Afficher"), std::string::npos);
}

TEST_F(MessageDlg, OnTheMainThreadThePresenterAnswersAndDefautPlaysNoPart) {
  espion_->reponse = mrNo;
  // With no script playing, the default mrYes is ignored and the presenter's mrNo is the result.
  EXPECT_EQ(ZymMessageDlg::Afficher(u"Supprimer ?", mtConfirmation, {mbYes, mbNo}, 12, mrYes), mrNo);
  ASSERT_EQ(espion_->modales.size(), 1u);
  EXPECT_EQ(espion_->modales[0].message, u"Supprimer ?");
  EXPECT_EQ(espion_->modales[0].type, mtConfirmation);
  EXPECT_EQ(espion_->modales[0].boutons, (TMsgDlgButtons{mbYes, mbNo}));
  EXPECT_EQ(espion_->modales[0].aideOuDuree, 12);
  EXPECT_TRUE(espion_->flashs.empty());
  EXPECT_NE(Log().find("ZymMessageDlg.Afficher -> Supprimer ?"), std::string::npos) << Log();

  // reponse is still mrNo and comes back as it is, even with OK as the only button.
  EXPECT_EQ(ZymMessageDlg::AfficherFMT(u"Fichier %s : %d ligne(s)", {u"a.txt", 3}, mtInformation, {mbOK}), mrNo);
  EXPECT_EQ(espion_->modales.back().message, u"Fichier a.txt : 3 ligne(s)");
}

// A known CONFIRMATION word decides whichever buttons are shown: OK gives mrOk even for Yes and
// No. With an OK button alone the script line is left where it is.
TEST_F(MessageDlg, AMacroScriptAnswers) {
  const TMsgDlgButtons ouiNon{mbYes, mbNo};
  const struct {
    const char16_t* ligne;
    TMsgDlgButtons boutons;
    uint16_t defaut;
    int attendu;
    // Whether the script line is used up, the presenter is asked, and the message goes to the run
    // report.
    bool consommee, modale, rapport;
  } cas[] = {
      {u"CONFIRMATION NON", ouiNon, 0, mrNo, true, false, false},
      {u"CONFIRMATION OUI", ouiNon, 0, mrYes, true, false, false},
      {u"CONFIRMATION OK", ouiNon, 0, mrOk, true, false, false},
      {u"CONFIRMATION ANNULER", ouiNon, 0, mrCancel, true, false, false},
      {u"CONFIRMATION IGNORER", ouiNon, 0, mrIgnore, true, false, false},
      {u"CONFIRMATION RECOMMENCER", ouiNon, 0, mrRetry, true, false, false},
      {u"CONFIRMATION PEUT-ETRE", ouiNon, 0, mrCancel, true, true, false},   // unknown word: the user answers
      {u"CONFIRMATION", ouiNon, 0, mrCancel, true, true, false},
      {u"CLIQUER BtnOk", ouiNon, mrYes, mrYes, false, false, false},          // not a confirmation: Defaut
      {u"CLIQUER BtnOk", ouiNon, 0, mrCancel, false, true, false},            // Defaut 0: the user answers
      {u"CONFIRMATION NON", TMsgDlgButtons{mbOK}, 0, mrOk, false, false, true},  // OK alone: the run report
      {u"CLIQUER BtnOk", TMsgDlgButtons{mbOK}, 0, mrOk, false, false, true},
  };
  for (const auto& c : cas) {
    ScriptEspion script;
    // The second line keeps the script playing after the first is used up.
    script.lignes = {c.ligne, u"#FENETRE"};
    DefinirLienMacro(script.Lien());
    espion_->modales.clear();
    espion_->flashs.clear();
    ASSERT_TRUE(MacroEnCours());

    EXPECT_EQ(ZymMessageDlg::Afficher(u"Le message", mtConfirmation, c.boutons, 0, c.defaut), c.attendu)
        << rtl::ToUtf8(c.ligne);
    EXPECT_EQ(script.index, c.consommee ? 1u : 0u) << rtl::ToUtf8(c.ligne);
    EXPECT_EQ(espion_->modales.size(), c.modale ? 1u : 0u) << rtl::ToUtf8(c.ligne);
    // A message is either asked or flashed. The assertion also protects the access to element 0
    // below.
    ASSERT_EQ(espion_->flashs.size(), c.modale ? 0u : 1u) << rtl::ToUtf8(c.ligne);
    if (!c.modale) {
      EXPECT_EQ(espion_->flashs[0].aideOuDuree, 800);
    }
    EXPECT_EQ(script.compteRendu.size(), c.rapport ? 1u : 0u) << rtl::ToUtf8(c.ligne);
  }
  // The last script ended with the loop, so its link is removed before anything queries it.
  DefinirLienMacro({});
  EXPECT_FALSE(MacroEnCours());
}

TEST_F(MessageDlg, SixteenBitResultAndTheDefaultPresenter) {
  // 70000 exceeds 65535, the largest 16-bit result, and raises instead of being cut to 4464.
  espion_->reponse = 70000;
  EXPECT_THROW(AfficherMessageDlg(u"x", mtError, {mbOK}), rtl::ERangeError);
  espion_->reponse = mrRetry;
  EXPECT_EQ(AfficherMessageDlg(u"x", mtError, {mbRetry, mbCancel}), mrRetry);

  // The library's own presenter opens nothing: the message reaches the log
  // and the answer is OK.
  DefinirPresentateurMessage(nullptr);
  // Even with the log switched off, the message must reach the file.
  ZYMLog::Desactiver();
  EXPECT_EQ(ZymMessageDlg::Afficher(u"Archive illisible", mtError, {mbYes, mbNo}), mrOk);
  EXPECT_NE(Log().find("Archive illisible"), std::string::npos) << Log();
}

TEST(MessageDlgSansDemarrage, EveryThreadIsOffTheMainThreadUntilTheLibraryLoads) {
  // There is no fixture here, so the test itself withdraws the main thread, first and again at the
  // end.
  U_Test_Finaliser();
  EXPECT_FALSE(EstThreadPrincipal());
  EXPECT_EQ(ZymMessageDlg::Afficher(u"x", mtConfirmation, {mbYes, mbNo}), mrOk);
  U_Test_Initialiser();
  EXPECT_TRUE(EstThreadPrincipal());
  U_Test_Finaliser();
}

}  // namespace
