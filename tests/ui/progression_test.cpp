/*
 * Covers the progress bar, then the two components that show progress in a window. The bar tests
 * check its arithmetic, its clamping and how seldom it repaints, and read the last drawing back
 * from a record instead of pixels. TAttente runs a job supplied by the caller, whereas
 * TFeuilleProgression runs the counting loop itself and calls back at each value. In both, the
 * window exists only during the run, so checks on it sit inside the callbacks, and messages meant
 * for the user go to a recording presenter.
 */
#include <gtest/gtest.h>

#include <thread>

#include "EnvironnementUi.h"
#include "base/U_Test.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Themes.h"
#include "ui/D_Theme.h"
#include "ui/F_Attente.h"
#include "ui/Progression.h"
#include "ui/U_ZYMProgressBar.h"

namespace {

using namespace vcl;

// A bar on a parent, so that it paints.
struct BarreTest {
  // The parent comes first so that the bar, which points to it, is destroyed before it.
  TWinControl parent{nullptr};
  TZYMProgressBar barre{nullptr};
  BarreTest() { barre.SetParent(&parent); }
};

TEST(BarreDeProgression, ValeursParDefaut) {
  TZYMProgressBar b(nullptr);
  EXPECT_EQ(b.Min(), 0);
  EXPECT_EQ(b.Max(), 100);
  EXPECT_EQ(b.Position(), 0);
  EXPECT_EQ(b.Width, 128);
  EXPECT_EQ(b.Height, 18);
  EXPECT_TRUE(b.AfficherPourcentage);
}

TEST(BarreDeProgression, FractionEtPourcentage) {
  // Halves round to the even number: 1 of 200 is 0.5 and gives 0, 3 of 200 is 1.5 and gives 2. A
  // negative minimum gives 0, and so does an empty range such as 5..5, where there is nothing to
  // divide by.
  struct Cas {
    int min, max, position;
    int pourcentage;
  } cas[] = {{0, 100, 50, 50}, {0, 200, 1, 0}, {0, 200, 3, 2}, {0, 200, 5, 2} /* 2.5 to even */,
             {0, 200, 7, 4} /* 3.5 to even */, {-10, 100, 50, 0}, {5, 5, 5, 0}, {0, 3, 1, 33}, {0, 3, 2, 67}};
  for (const Cas& c : cas) {
    TZYMProgressBar b(nullptr);
    // The range is set before the position because SetPosition clamps to the range in force.
    b.SetMax(c.max);
    b.SetMin(c.min);
    b.SetPosition(c.position);
    EXPECT_EQ(b.Pourcentage(), c.pourcentage) << c.min << ".." << c.max << " at " << c.position;
  }
}

TEST(BarreDeProgression, HorsBornesBorneSansRepeindre) {
  BarreTest t;
  TZYMProgressBar& b = t.barre;
  b.SetPosition(150);
  EXPECT_EQ(b.Position(), 100);
  b.SetPosition(-5);
  EXPECT_EQ(b.Position(), 0);
  // An out-of-range write moves the position but does not repaint, even though the bar has a
  // parent and could.
  EXPECT_EQ(b.NombreRepeints, 0);
  // StepUp at the end starts again from the bottom of the range.
  b.SetPosition(100);
  b.StepUp();
  EXPECT_EQ(b.Position(), 0);
  // Stepping is not symmetrical: StepUp wraps from the top to the bottom, while StepDown at the
  // bottom stays there.
  b.StepDown();
  EXPECT_EQ(b.Position(), 0);
  b.SetMin(10);
  b.StepUp();
  EXPECT_EQ(b.Position(), 10) << "0 clamped into the range";
}

TEST(BarreDeProgression, RepeintSeulementAuChangementDeBloc) {
  BarreTest t;
  TZYMProgressBar& b = t.barre;
  b.SetMax(10000);  // step of 100
  int avant = b.NombreRepeints;
  // In the first block, position 50 is 0.5 % and still rounds to 0, so the percentage moves at 51
  // and the boundary follows at 100. Two repaints for each of 100 blocks make 200.
  for (int i = 1; i <= 10000; ++i) b.SetPosition(i);
  // Per block: its boundary, and the middle where the rounded percentage moves.
  EXPECT_EQ(b.NombreRepeints - avant, 200);
  // With a range under 100 the step is 0: every write repaints.
  b.SetMax(10);
  // Read again after SetMax, so a repaint caused by the range change is not counted with the ten
  // writes.
  avant = b.NombreRepeints;
  for (int i = 1; i <= 10; ++i) b.SetPosition(i);
  EXPECT_EQ(b.NombreRepeints - avant, 10);
}

class BarreStylee : public ::testing::Test {
 protected:
  void SetUp() override {
    StyleManager().Reinitialiser();
    StyleManager().Recenser({u"Zivido", {}});
    ASSERT_TRUE(StyleManager().TrySetStyle(u"ZIVIDO"));
    // A fixed width of 10 per character makes the text positions below independent of fonts. The
    // hook is static, so TearDown has to clear it for the other tests.
    TZYMProgressBar::LargeurCaractere = [](char16_t) { return 10; };
  }
  void TearDown() override {
    TZYMProgressBar::LargeurCaractere = nullptr;
    StyleManager().Reinitialiser();
    TDataModuleTheme::LibererInstance();
  }
};

TEST_F(BarreStylee, TexteBlancSousLeBloc) {
  BarreTest t;
  TZYMProgressBar& b = t.barre;
  b.Width = 102;  // an inner width of 100
  b.AfficherPourcentage = false;
  b.Texte = u"ABCDEFGHIJ";  // 100 pixels, from x = 1
  b.SetPosition(50);
  b.Paint();
  const auto& r = b.DernierRendu();
  ASSERT_TRUE(r.Style);
  EXPECT_EQ(r.LargeurBloc, 50);
  ASSERT_EQ(r.Caracteres.size(), 10u);
  // The colour changes between characters 4 and 5: their middles are at 46 and 56, on either side
  // of the 50-pixel block.
  for (size_t i = 0; i < 10; ++i) {
    // Character i spans 1 + 10i .. 11 + 10i; white while its middle is under the bar.
    TColor attendu = 1 + 10 * static_cast<int>(i) + 5 <= 50 ? TColor(0xFFFFFF) : clBlack;
    EXPECT_EQ(r.Caracteres[i].Couleur, attendu) << i;
  }
  b.Texte.clear();
  b.Paint();
  EXPECT_TRUE(b.DernierRendu().Caracteres.empty());
  EXPECT_TRUE(b.DernierRendu().Texte.empty());
  // A negative minimum shows an empty bar at 0 %.
  b.AfficherPourcentage = true;
  b.SetMin(-10);
  b.Paint();
  EXPECT_EQ(b.DernierRendu().Texte, u"0%");
  EXPECT_EQ(b.DernierRendu().LargeurBloc, 0);
}

TEST_F(BarreStylee, StyleSystemeEtBarreCacheeSansTexte) {
  BarreTest t;
  t.barre.SetPosition(40);
  StyleManager().TrySetStyle(u"Windows");
  t.barre.Paint();
  EXPECT_TRUE(t.barre.DernierRendu().Dessine);
  EXPECT_FALSE(t.barre.DernierRendu().Style);
  EXPECT_EQ(t.barre.DernierRendu().LargeurBloc, 50);  // 126 x 0.4, rounded
  // The percentage is on by default, yet no text is recorded when the system style draws the bar.
  EXPECT_TRUE(t.barre.DernierRendu().Texte.empty());
  t.barre.Visible = false;
  t.barre.Paint();
  EXPECT_FALSE(t.barre.DernierRendu().Dessine);
  // Without a parent the bar has nothing to paint on, so Paint returns without drawing.
  TZYMProgressBar orpheline(nullptr);
  orpheline.Paint();
  EXPECT_FALSE(orpheline.DernierRendu().Dessine);
}

// Keeps each message and answers OK at once, so a test neither blocks on a dialog nor misses one
// shown twice.
class PresentateurCompteur : public TPresentateurMessage {
 public:
  std::vector<String> messages;
  int Montrer(const String& m, TMsgDlgType, TMsgDlgButtons, int) override {
    messages.push_back(m);
    return mrOk;
  }
  void Flasher(const String&, TMsgDlgType, TMsgDlgButtons, int) override {}
};

class Attente : public EnvironnementUi {
 protected:
  void SetUp() override {
    EnvironnementUi::SetUp();
    presentateur = std::make_shared<PresentateurCompteur>();
    DefinirPresentateurMessage(presentateur);
  }
  // Undoes SetUp in reverse: the presenter is removed before the base environment is taken down.
  void TearDown() override {
    DefinirPresentateurMessage(nullptr);
    EnvironnementUi::TearDown();
  }
  std::shared_ptr<PresentateurCompteur> presentateur;
  TComponent racine{nullptr};
};

TEST_F(Attente, TraitementDansLaFenetreModale) {
  TAttente* a = racine.Creer<TAttente>();
  a->Name = u"Attente1";
  a->SetTitre(u"Copie");
  a->SetValeurMax(3);
  // Checks inside the callback prove nothing if it never runs, and a failed ASSERT there leaves
  // only the callback. This flag makes both cases visible to the test.
  bool fenetreVue = false;
  a->SurTraitement = [&](TComponent* sender) {
    EXPECT_EQ(sender, a);
    TFormAttente* f = a->Form();
    ASSERT_NE(f, nullptr);
    fenetreVue = true;
    EXPECT_TRUE(f->Visible);
    EXPECT_TRUE(f->TraitementEnCours);
    EXPECT_EQ(f->Caption, u"Copie");
    EXPECT_EQ(f->LabelAttente->Caption, u"Traitement en cours...");
    EXPECT_TRUE(f->ZymProgressBar->Visible);
    EXPECT_FALSE(f->PanelBoutonAnnuler->Visible);
    EXPECT_EQ(Screen().Cursor, crHourGlass);
    a->SetTexte(u"Ligne 2");
    a->SetPosition(2);
    EXPECT_EQ(f->LabelAttente->Caption, u"Ligne 2");
    EXPECT_EQ(f->ZymProgressBar->Position(), 2);
    // Re-entry while the window is open.
    try {
      a->Executer();
      ADD_FAILURE() << "re-entry accepted";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message(), rtl::FromUtf8("TAttente.Executer() : Attente1 s'appelle lui-même"));
    }
  };
  a->Executer();
  EXPECT_TRUE(fenetreVue);
  EXPECT_EQ(a->Form(), nullptr);
  // Component 0 of the root is the TAttente itself, so a count of 0 means it no longer owns its
  // window.
  EXPECT_EQ(racine.Components(0)->ComponentCount(), 0) << "the window is freed";
  EXPECT_EQ(Screen().Cursor, crDefault);
  EXPECT_TRUE(presentateur->messages.empty());
  // No job: nothing at all.
  TAttente* b = racine.Creer<TAttente>();
  b->Executer();
  EXPECT_EQ(b->ComponentCount(), 0);
}

TEST_F(Attente, EchecMontreUneFoisPuisAbandonSilencieux) {
  TAttente* a = racine.Creer<TAttente>();
  a->SurTraitement = [](TComponent*) { throw rtl::Exception(u"Disque plein"); };
  // The failure is shown to the user, then replaced by EAbort, so the caller's code stops without
  // the message being shown again.
  EXPECT_THROW(a->Executer(), rtl::EAbort);
  EXPECT_EQ(presentateur->messages, std::vector<String>{u"Disque plein"});
  EXPECT_EQ(a->Form(), nullptr);
  // A silent abort inside the job is not shown.
  presentateur->messages.clear();
  a->SurTraitement = [](TComponent*) { throw rtl::EAbort(u"stop"); };
  EXPECT_THROW(a->Executer(), rtl::EAbort);
  EXPECT_TRUE(presentateur->messages.empty());
  // Anything else passes through, the window still freed.
  a->SurTraitement = [](TComponent*) { throw std::runtime_error("autre"); };
  EXPECT_THROW(a->Executer(), std::runtime_error);
  EXPECT_EQ(a->Form(), nullptr);
  EXPECT_EQ(a->ComponentCount(), 0);
}

TEST_F(Attente, AnnulationPendantLeTraitement) {
  TAttente* a = racine.Creer<TAttente>();
  a->SetAfficherBoutonAnnuler(true);
  int etapes = 0;
  // Cancelling only raises a flag and signals an event; the job has to poll and stop by itself.
  // The limit of 100 ends the loop if the click never arrives. The counter is raised before
  // SetPosition, so it already reads 3 when that call handles messages and the hook presses the
  // button.
  a->SurTraitement = [&](TComponent*) {
    EXPECT_TRUE(a->Form()->PanelBoutonAnnuler->Visible);
    EXPECT_FALSE(a->Form()->ZymProgressBar->Visible) << "no maximum, no bar";
    while (!a->ValeurBoutonAnnuler() && etapes < 100) a->SetPosition(++etapes);
    EXPECT_TRUE(a->Form()->EventAnnuler().EstSignale());
  };
  // The user presses cancel while the third step refreshes the window.
  Application().SurTraitementMessages = [&] {
    if (etapes == 3 && a->Form()) a->Form()->XPBitBtnAnnuler->Click();
  };
  a->Executer();
  EXPECT_EQ(etapes, 3);
  // The answer is lost with the window, so a job that needs it must read it before returning.
  EXPECT_FALSE(a->ValeurBoutonAnnuler()) << "no window open any more";
}

TEST_F(Attente, HorsDuThreadPrincipalSansFenetre) {
  TAttente* a = racine.Creer<TAttente>();
  // Both variables start with the opposite of the expected result, so a job that never ran would
  // fail the test.
  TComponent* vu = a;
  bool fenetre = true;
  a->SurTraitement = [&](TComponent* s) {
    vu = s;
    fenetre = a->Form() != nullptr;
  };
  std::thread([&] { a->Executer(); }).join();
  EXPECT_EQ(vu, nullptr);
  EXPECT_FALSE(fenetre);
  a->SurTraitement = [](TComponent*) { throw rtl::Exception(u"ailleurs"); };
  bool leve = false;
  // The exception is caught inside the thread because one that escapes a std::thread ends the
  // program. It arrives unchanged and is not shown, unlike on the main thread.
  std::thread([&] {
    try {
      a->Executer();
    } catch (const rtl::Exception& e) {
      leve = e.Message() == u"ailleurs";
    }
  }).join();
  EXPECT_TRUE(leve);
  EXPECT_TRUE(presentateur->messages.empty());
}

TEST_F(Attente, FenetreSansProprietaireAttente) {
  try {
    // The root is a plain component, not a TAttente, so the constructor must refuse it.
    TFormAttente f(&racine);
    ADD_FAILURE();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(),
              rtl::FromUtf8("TFormAttente.FormCreate() : Le propriétaire de la classe doit être un composant TAttente"));
  }
}

TEST_F(Attente, FeuilleDeProgression) {
  TFeuilleProgression* p = racine.Creer<TFeuilleProgression>();
  std::vector<int> valeurs;
  p->SurIncrementationValeur = [&](TComponent* s) {
    EXPECT_EQ(s, p);
    valeurs.push_back(p->Valeur());
    EXPECT_EQ(p->Form()->ZymProgressBar->Position(), p->Valeur());
  };
  p->Executer();
  EXPECT_TRUE(valeurs.empty()) << "ValeurMaxi 0: no window";
  p->SetValeurMaxi(3);
  p->SetTexte(u"Calcul");
  p->Executer();
  // Values run from 1 to the maximum inclusive, and the bar already shows the value when the
  // callback is called.
  EXPECT_EQ(valeurs, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(p->Form(), nullptr);

  // Cancel during the loop.
  valeurs.clear();
  p->SetValeurMaxi(10);
  p->SetBoutonAnnuler(true);
  Application().SurTraitementMessages = [&] {
    if (p->Form() && p->Valeur() == 4) p->Form()->BitBtnAnnuler->Click();
  };
  p->Executer();
  EXPECT_EQ(valeurs.back(), 4);
  // Here the flag is kept after the window has closed, so the caller can read it after Executer,
  // unlike with TAttente.
  EXPECT_TRUE(p->Annuler);
  Application().SurTraitementMessages = nullptr;

  // A failing step is shown; Executer returns normally.
  p->SurIncrementationValeur = [&](TComponent*) {
    if (p->Valeur() == 2) throw rtl::Exception(u"Erreur de calcul");
  };
  p->SetBoutonAnnuler(false);
  // The error is reported through the presenter only. A caller cannot tell a failed run from the
  // return of Executer, whereas TAttente raises EAbort.
  EXPECT_NO_THROW(p->Executer());
  EXPECT_EQ(presentateur->messages, std::vector<String>{u"Erreur de calcul"});
}

}  // namespace
