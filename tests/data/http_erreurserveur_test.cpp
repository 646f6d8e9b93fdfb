// The retry window, driven tick by tick: no real waiting, the wait between
// ticks replaced by a step that may act as the user.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/DossierTemp.h"
#include "base/U_Test.h"
#include "base/U_ZYMLog.h"
#include "data/webservice/F_ErreurServeur.h"

namespace {

using namespace vcl;

// Plays the user at the confirmation box. Each call checks the box's type and buttons and stores
// the question, runs `pendant` if it is set, then answers with `reponse`. The default answer is
// No, so a test that expects a closed window must ask for mrYes.
class Reponse : public TPresentateurMessage {
 public:
  int reponse = mrNo;
  std::vector<String> questions;
  std::function<void()> pendant;
  int Montrer(const String& m, TMsgDlgType t, TMsgDlgButtons b, int) override {
    EXPECT_EQ(t, mtConfirmation);
    EXPECT_EQ(b, TMsgDlgButtons({mbYes, mbNo}));
    questions.push_back(m);
    // Runs before the answer is returned, so the hook sees the form as it stands while the
    // question is still open.
    if (pendant) pendant();
    return reponse;
  }
  void Flasher(const String&, TMsgDlgType, TMsgDlgButtons, int) override {}
};

// Builds a fresh form for each test. ShowModal calls Attendre once per tick; the replacement
// records the button's state and then lets `pas_` press, close or do nothing.
class FenetreRetry : public ::testing::Test {
 protected:
  void SetUp() override {
    U_Test_Initialiser();
    U_ZYMLog_Initialiser();
    reponse_ = std::make_shared<Reponse>();
    DefinirPresentateurMessage(reponse_);
    ZYMLog_ForcerContexteBibliotheque(false);
    ASSERT_TRUE(ZYMLog::CreerFichierLog(tmp_.CheminS(), u"log.rpt", true));
    ZYMLog::Activer();
    form_ = std::make_unique<TFormErreurServeur>(nullptr);
    // Each tick: what the button shows before it, then the test's own step.
    form_->Attendre = [this](uint32_t ms) {
      EXPECT_EQ(ms, 1000u);
      // Recorded before the step, so a press on tick 6 still leaves six entries. The size after
      // the push is the tick number handed to `pas_`, counted from 1; clearing `etats_` restarts
      // the numbering.
      etats_.push_back({form_->XPBitBtnReessayer->Caption, form_->XPBitBtnReessayer->Enabled});
      if (pas_) pas_(static_cast<int>(etats_.size()));
    };
  }
  // The form goes first, while the presenter and the log are still in place.
  void TearDown() override {
    form_.reset();
    ZYMLog::Desactiver();
    DefinirPresentateurMessage(nullptr);
    U_ZYMLog_Finaliser();
    ZYMLog_ForcerContexteBibliotheque(std::nullopt);
    U_Test_Finaliser();
  }
  std::string Log() const { return DossierTemp::Lire(tmp_.Fichier("log.rpt")); }

  struct Etat {
    String legende;
    bool actif;
  };
  DossierTemp tmp_;
  std::shared_ptr<Reponse> reponse_;
  std::unique_ptr<TFormErreurServeur> form_;
  std::vector<Etat> etats_;
  std::function<void(int)> pas_;
};

// Retry is reported as mrCancel and leaving as mrAbort, so a caller tells them apart by the modal
// result.
TEST_F(FenetreRetry, CompteAReboursPuisNouvelEssaiAutomatique) {
  EXPECT_EQ(form_->ClientWidth, 321);
  EXPECT_EQ(form_->ClientHeight, 120);
  EXPECT_EQ(form_->MaxEssais(), 5);
  EXPECT_EQ(form_->NbEssai(), 1);
  EXPECT_FALSE(form_->Timer->Enabled);
  EXPECT_EQ(form_->XPBitBtnAnnuler->ModalResult, mrAbort);

  EXPECT_EQ(form_->ShowModal(), mrCancel);
  EXPECT_EQ(form_->Caption, u"Problème de connexion (1)");
  // Five locked seconds, then thirty before the retry comes by itself.
  ASSERT_EQ(etats_.size(), 35u);
  // Index 0 shows 5 and index 4 shows 1, with the button disabled throughout.
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(etats_[i].actif) << i;
    EXPECT_EQ(etats_[i].legende, u"Réessayer dans " + rtl::IntToStr(5 - i));
  }
  // Index 5 shows [30] and index 34 shows [1]; the retry follows that last wait.
  for (int i = 5; i < 35; ++i) {
    EXPECT_TRUE(etats_[i].actif) << i;
    EXPECT_EQ(etats_[i].legende, u"Réessayer [" + rtl::IntToStr(35 - i) + u"]");
  }
  // The counter already stands on the coming try while the caption keeps the number of the showing
  // that ended: caption (1), counter 2.
  EXPECT_EQ(form_->NbEssai(), 2);
  EXPECT_FALSE(form_->Timer->Enabled);
  EXPECT_TRUE(reponse_->questions.empty());
  EXPECT_NE(Log().find("Tentative de connexion 2"), std::string::npos) << Log();

  // The try number is kept across showings until reset.
  etats_.clear();
  form_->ShowModal();
  EXPECT_EQ(form_->Caption, u"Problème de connexion (2)");
  EXPECT_EQ(form_->NbEssai(), 3);
  form_->Reinitialiser();
  EXPECT_EQ(form_->NbEssai(), 1);
}

TEST_F(FenetreRetry, BoutonReessayerVerrouillePuisActif) {
  // A press during the locked seconds does nothing; the first one after retries.
  pas_ = [this](int tick) {
    // Clicks on ticks 1 to 5 meet a disabled button. Tick 6 is the first enabled one, so the
    // showing ends there with six states instead of 35.
    if (tick <= 6) form_->XPBitBtnReessayer->Click();
  };
  EXPECT_EQ(form_->ShowModal(), mrCancel);
  EXPECT_EQ(etats_.size(), 6u);
  EXPECT_EQ(form_->NbEssai(), 2);
}

TEST_F(FenetreRetry, FermetureDemandeConfirmation) {
  struct {
    const char* nom;
    std::function<void(TFormErreurServeur&)> fermer;
  } facons[] = {
      {"bouton", [](TFormErreurServeur& f) { f.XPBitBtnAnnuler->Click(); }},
      {"Echap", [](TFormErreurServeur& f) { Application().PostMessage(&f, WM_KEYDOWN, TFormErreurServeur::VK_ESCAPE); }},
      {"barre de titre", [](TFormErreurServeur& f) { Application().PostMessage(&f, WM_CLOSE); }},
  };
  for (const auto& c : facons) {
    SCOPED_TRACE(c.nom);
    // No: the window stays and the countdown goes on to the automatic retry.
    form_->Reinitialiser();
    etats_.clear();
    reponse_->questions.clear();
    reponse_->reponse = mrNo;
    std::vector<bool> timerPendantQuestion;
    // This hook and `pas_` hold references to locals of the loop body. Each pass installs new ones
    // before showing the form; do not show it after the loop without replacing them.
    reponse_->pendant = [&] { timerPendantQuestion.push_back(form_->Timer->Enabled); };
    pas_ = [&](int tick) {
      if (tick == 10) c.fermer(*form_);
    };
    EXPECT_EQ(form_->ShowModal(), mrCancel);
    // Still 5 + 30 ticks: the refused close at tick 10 neither uses up a tick nor restarts the
    // countdown.
    EXPECT_EQ(etats_.size(), 35u);
    ASSERT_EQ(reponse_->questions.size(), 1u);
    EXPECT_EQ(reponse_->questions[0], u"Etes-vous sûr de vouloir fermer l'application ?");
    EXPECT_EQ(form_->NbEssai(), 2);
    // One entry, false: the timer was off while the question was open, so the retry could not fire
    // behind it.
    EXPECT_EQ(timerPendantQuestion, std::vector<bool>{false});

    // Yes: closed with Abort, no retry.
    etats_.clear();
    // `pas_` is unchanged, so the same closing act comes again at tick 10 and the showing ends
    // with ten states. The counter stays at the 2 left by the previous showing.
    reponse_->reponse = mrYes;
    EXPECT_EQ(form_->ShowModal(), mrAbort);
    EXPECT_EQ(etats_.size(), 10u);
    EXPECT_EQ(form_->NbEssai(), 2);
    EXPECT_FALSE(form_->Timer->Enabled);
  }
}

}  // namespace
