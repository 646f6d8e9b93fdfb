/*
 * Checks the factory that creates forms on demand and frees them together, then the start and stop
 * of the rich text data module. The factory works on the caller's pointer variables: it fills an
 * empty one and sets it back to null when it frees the form. Those variables must therefore
 * outlive the factory. A counter of living forms shows that each one is really destroyed.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "base/U_UtilsDivers.h"
#include "ui/U_ZYMCreerFiches.h"
#include "ui/d_rtf.h"

namespace {

// Raised by the constructor of TFicheEssai and lowered by its destructor. Tests that use it set it
// to zero first.
int g_vivantes = 0;

class TFicheEssai : public vcl::TForm {
 public:
  explicit TFicheEssai(vcl::TComponent* o) : vcl::TForm(o) {
    Name = u"FicheEssai";
    ++g_vivantes;
  }
  ~TFicheEssai() override { --g_vivantes; }
  String ClassName() const override { return u"TFicheEssai"; }
};

class TFicheRatee : public vcl::TForm {
 public:
  // The exception leaves the constructor, so no finished form exists to be stored or listed.
  explicit TFicheRatee(vcl::TComponent* o) : vcl::TForm(o) { throw std::runtime_error("construction"); }
};

TEST(CreerFiches, CreeALaDemandeEtLibereEnsemble) {
  g_vivantes = 0;
  TFicheEssai* a = nullptr;
  TFicheEssai* b = nullptr;
  {
    TZYMCreerFiches cf;
    cf.CreerFiche(a);
    ASSERT_NE(a, nullptr);
    // The form has no owner, so freeing it falls to the factory alone.
    EXPECT_EQ(a->Owner(), nullptr);
    TFicheEssai* premiere = a;
    cf.CreerFiche(a);  // already there: unchanged, not listed twice
    EXPECT_EQ(a, premiere);
    cf.CreerFiche(b);
    EXPECT_EQ(cf.ListeFiches().size(), 2u);
    EXPECT_EQ(g_vivantes, 2);
    cf.DetruireFiches();
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(g_vivantes, 0);
    EXPECT_TRUE(cf.ListeFiches().empty());
    // The emptied factory can be used again. This form is left for the destructor at the end of
    // the block.
    cf.CreerFiche(a);
    EXPECT_EQ(g_vivantes, 1);
  }
  // The destructor frees what is left.
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(g_vivantes, 0);
}

TEST(CreerFiches, UneFicheDejaLibereeParAilleursEstSautee) {
  g_vivantes = 0;
  TFicheEssai* a = nullptr;
  TZYMCreerFiches cf;
  cf.CreerFiche(a);
  std::unique_ptr<TFicheEssai>(a).reset();
  // The variable must be cleared by hand after the outside deletion: null is what tells
  // DetruireFiches to skip the entry instead of freeing it a second time.
  a = nullptr;
  cf.DetruireFiches();
  EXPECT_EQ(g_vivantes, 0);
  EXPECT_TRUE(cf.ListeFiches().empty());
}

TEST(CreerFiches, UneConstructionRateeLaisseLaVariableVide) {
  TFicheRatee* f = nullptr;
  TZYMCreerFiches cf;
  EXPECT_THROW(cf.CreerFiche(f), std::runtime_error);
  EXPECT_EQ(f, nullptr);
  EXPECT_TRUE(cf.ListeFiches().empty());
}

TEST(ModuleRTF, InitialiserMetLePackEnFrancais) {
  d_rtf_Initialiser();
  EXPECT_FALSE(TDataModuleRTF::InstanceExiste());
  // The module is created by this first access, not by d_rtf_Initialiser, as the check just before
  // shows.
  TDataModuleRTF& m = DataModuleRTF();
  EXPECT_EQ(&m, &TDataModuleRTF::ObtenirInstance());
  EXPECT_FALSE(m.WPLanguageControl.Active);
  EXPECT_FALSE(m.WPLanguageControl.AutoLoadStrings);
  EXPECT_FALSE(m.WPLanguageControl.AutoSaveStrings);
  EXPECT_EQ(&m.Localisation().Controle(), &m.WPLanguageControl);
  // Emptied so that the "FR" found below can only come from Initialiser.
  LangueTexteRiche.clear();
  m.Initialiser();
  EXPECT_EQ(m.WPLanguageControl.GlobalLanguage, u"FR");
  EXPECT_TRUE(m.LocalisationActive);
  EXPECT_EQ(m.Localisation().NombreRafraichissements, 1);
  EXPECT_EQ(LangueTexteRiche, u"FR");
  d_rtf_Finaliser();
  EXPECT_FALSE(TDataModuleRTF::InstanceExiste());
}

}  // namespace
