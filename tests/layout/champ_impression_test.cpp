// Value fields printed on a PDF page: each failure prints its marker and the
// page goes on.
#include <gtest/gtest.h>

#include <string>

#include "layout/U_ChampDynamique.h"
#include "layout/U_CreationComposants.h"
#include "moteur_outils.h"
#include "platform/memtable/MemTable.h"
#include "platform/pdf_outils.h"

namespace {

using moteurtest::AjouterBande;
using moteurtest::AjouterItem;

TEST(ChampImpressionTest, MarqueursImprimesEtRapportPoursuivi) {
  pdftest::DossierTemp dossier("champ_impression");
  memtable::TkbmMemTable t;
  // NOM is the one column, so the field coded ABSENT has nothing to read and prints #CHAMP.
  t.FieldDefs().Add(u"NOM", db::ftString, 40);
  t.Open();
  t.Append();
  t.FieldByName(u"NOM").SetAsString(u"Durand");
  t.Post();

  moteurtest::ChargeurMemoire chargeur([](TImpressionQNE& m) {
    AjouterBande(m, tbFDP, 1078);
    int y = 100;
    // Each call puts its field 40 units below the last, clear of the 20-unit height, and hands
    // back the same typed pointer so that SetRegle can be chained on it.
    auto place = [&](auto* champ, const char16_t* code) {
      champ->SetBounds(100, y, 400, 20);
      champ->SetCode(code);
      // Alphanumeric lets #CHAMP through as it is; a numeric type would show it as #VALEUR.
      champ->TypeChamp = tcAlphaNum;
      champ->Font.Name = u"Arial";
      y += 40;
      return champ;
    };
    place(AjouterItem<TCDyna>(m, 0, 0, 1, 1), u"TOTAL");
    place(AjouterItem<TCRubrique>(m, 0, 0, 1, 1), u"NOM");
    place(AjouterItem<TCRubrique>(m, 0, 0, 1, 1), u"ABSENT");
    place(AjouterItem<TCCalcul>(m, 0, 0, 1, 1), u"DIV")->SetRegle(u"[TOTAL]/0");
    // INCONNU is the code of no field in this layout, so the sum fails with #CALCUL, whereas the
    // division by zero above gives #DPZ.
    place(AjouterItem<TCCalcul>(m, 0, 0, 1, 1), u"ERR")->SetRegle(u"[TOTAL]+[INCONNU]");
    place(AjouterItem<TCCalcul>(m, 0, 0, 1, 1), u"BON")->SetRegle(u"[TOTAL]*2");
    auto* f = place(AjouterItem<TCDyna>(m, 0, 0, 1, 1), u"FMT");
    // Replaces the tcAlphaNum set by place: the handler below gives this field a text that is no
    // amount, which a monetary field shows as #VALEUR.
    f->TypeChamp = tcMonnetaire;
    auto* s = place(AjouterItem<TCSysteme>(m, 0, 0, 1, 1), u"PAGE(G)");
    s->NbPagesAvant = 5;
    s->NumeroDePageLocal = 2;
  });
  TImpressionQNE m(&dossier);
  m.SetFichierSource(u"champs.qne");
  // The run numbers the page itself (page 1): 6 pages before it make PAGE(G) 7.
  m.NbPagesAvant = 6;
  m.SurEvaluerDynas = [](TCChampDynamique& c) {
    if (c.Code() == u"TOTAL") c.SetEnDecimal(21);
    else c.SetEnChaine(u"pas un montant");
  };
  m.Charger();
  m.SetDonnees(&t);
  m.InitialiserSourceDeDonnees();
  // What the print run does for a band: every value field is evaluated.
  for (TCComposant* c : m.ComposantsVivants()) {
    // A formula finds [TOTAL] through this list, so the formulas get it before the next loop
    // evaluates them.
    if (auto* calcul = dynamic_cast<TCCalcul*>(c)) calcul->ListeComposants = &m.Composants();
  }
  for (TCComposant* c : m.ComposantsVivants()) c->CommeChampDynamique()->Evaluer();

  std::string f = dossier / "champs.pdf";
  m.FichierDestination = rtl::FromUtf8(f);
  ASSERT_NO_THROW(m.Imprimer());
  std::string texte = pdftest::Texte(f);
  for (const char* attendu : {"21", "Durand", "#CHAMP", "#DPZ", "#CALCUL", "42", "#VALEUR", "7"})
    EXPECT_NE(texte.find(attendu), std::string::npos) << attendu << "\n" << texte;
}

TEST(ChampImpressionTest, ConceptionMontreLeCode) {
  pdftest::DossierTemp dossier("champ_conception");
  // Set when the loader's lambda runs; the code below touches it only after Charger.
  TCDyna* champ = nullptr;
  moteurtest::ChargeurMemoire chargeur([&](TImpressionQNE& m) {
    AjouterBande(m, tbFDP, 1078);
    champ = AjouterItem<TCDyna>(m, 100, 100, 400, 20);
    champ->SetCode(u"CODE_DU_CHAMP");
    champ->Font.Name = u"Arial";
    champ->SetModeConception(true);
  });
  TImpressionQNE m(&dossier);
  m.SetFichierSource(u"conception.qne");
  m.Charger();
  m.Header.TypeAcces = taEnreg;  // one page form without a dataset
  std::vector<std::string> appels;
  // The drawn text leaves out the brackets, yet Caption must still have them when the second
  // handler runs.
  champ->SurAvantImpression = [&](TCChampDynamique& c) { appels.push_back("avant " + rtl::ToUtf8(c.Caption)); };
  champ->SurApresImpression = [&](TCChampDynamique& c) { appels.push_back("apres " + rtl::ToUtf8(c.Caption)); };
  // Taken before printing, to check that the print leaves the field's own font height as it was.
  const int hauteur = champ->Font.Height;
  std::string f = dossier / "conception.pdf";
  m.FichierDestination = rtl::FromUtf8(f);
  m.Imprimer();
  std::string texte = pdftest::Texte(f);
  EXPECT_NE(texte.find("CODE_DU_CHAMP"), std::string::npos);
  EXPECT_EQ(texte.find("[CODE_DU_CHAMP]"), std::string::npos);
  EXPECT_EQ(appels, (std::vector<std::string>{"avant [CODE_DU_CHAMP]", "apres [CODE_DU_CHAMP]"}));
  EXPECT_EQ(champ->Font.Height, hauteur);
}

}  // namespace
