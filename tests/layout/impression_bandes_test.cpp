/*
 * Runs the print engine on layouts built in memory and checks which bands print, in what order, at
 * what height and on which page. A test fills the table with Lignes, installs a layout and creates
 * the engine with Charger, then runs it. A probe label in each band appends to the fixture's trace
 * vector as it is drawn, and Bandes and Ordre read that vector back. Some tests also read the
 * finished PDF, to show that the output agrees with the traces.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "layout/U_ChampDynamique.h"
#include "layout/U_CreationComposants.h"
#include "layout/moteur_outils.h"
#include "platform/memtable/MemTable.h"
#include "platform/pdf_outils.h"

namespace fs = std::filesystem;
using namespace moteurtest;

namespace {

struct Trace {
  String Bande;
  int Top;
  int Page;
  bool operator==(const Trace&) const = default;
};
// gtest finds this by argument-dependent lookup, so a mismatch reads as D@164/p1 instead of raw
// bytes.
std::ostream& operator<<(std::ostream& o, const Trace& t) { return o << rtl::ToUtf8(t.Bande) << "@" << t.Top << "/p" << t.Page; }

// An item at its band's top that notes where and on which page it prints.
class Sonde : public TCLabel {
 public:
  Sonde(std::vector<Trace>* t, String nom) : traces_(t), nom_(std::move(nom)) { Caption = nom_; }
  // Top is read during the run, when the engine has moved the label to page coordinates: a header
  // laid out at 20 is traced at 0.
  void Imprime(TDestinationImpression d, canvas::TRect& r) override {
    traces_->push_back({nom_, Top, NumeroDePageLocal});
    TCLabel::Imprime(d, r);
  }

 private:
  std::vector<Trace>* traces_;
  String nom_;
};

// A layout description: one band per entry, each with a probe named after it.
struct Bande {
  TTypeBande Type;
  int Hauteur;
  const char16_t* Nom;
  // Non-null makes the band a TCRupture. End bands leave it null, and NouvellePage is then not
  // read.
  const char16_t* Champ = nullptr;  // group-break field
  bool NouvellePage = false;
  canvas::TColor Couleur = canvas::clWhite;
};

class MiseEnPage : public ::testing::Test {
 protected:
  // Declared before chargeur and moteur, so it is destroyed after them: the probes keep a raw
  // pointer to it.
  std::vector<Trace> traces;
  memtable::TkbmMemTable table;
  std::unique_ptr<ChargeurMemoire> chargeur;
  std::unique_ptr<TImpressionQNE> moteur;
  // One folder per test: ctest runs the tests of a suite side by side.
  pdftest::DossierTemp dossier{std::string("mise_en_page_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  // Its address is what counts: an engine built with an owner has MultiThread on.
  int proprietaire = 0;

  void SetUp() override {
    table.FieldDefs().Add(u"ETAB", db::ftString, 10);
    table.FieldDefs().Add(u"SAL", db::ftString, 10);
    table.FieldDefs().Add(u"MONTANT", db::ftFloat);
    table.Open();
  }

  void Lignes(std::initializer_list<std::tuple<const char16_t*, const char16_t*, double>> lignes) {
    for (auto& [e, s, m] : lignes) {
      table.Append();
      table.FieldByName(u"ETAB").SetAsString(e);
      table.FieldByName(u"SAL").SetAsString(s);
      table.FieldByName(u"MONTANT").SetAsFloat(m);
      table.Post();
    }
  }

  void Charger(std::vector<Bande> bandes, std::function<void(TImpressionQNE&)> plus = nullptr) {
    // The old loader must go first. Otherwise the new one would save it as the previous loader,
    // and its destruction would then put the original loader back over the new one.
    chargeur.reset();
    // bandes and plus are captured by value because this body runs when the engine loads, after
    // Charger has returned.
    chargeur = std::make_unique<ChargeurMemoire>([this, bandes, plus](TImpressionQNE& m) {
      for (const Bande& b : bandes) {
        std::unique_ptr<TCBande> bb;
        if (b.Champ) {
          auto r = std::make_unique<TCRupture>();
          r->Champ = b.Champ;
          r->NouvellePage = b.NouvellePage;
          bb = std::move(r);
        }
        // AjouterBande stacks the band, so p->Top is usable for the probe from here on.
        TCBande* p = AjouterBande(m, b.Type, b.Hauteur, std::move(bb));
        p->Nom = b.Nom;
        p->Color = b.Couleur;
        auto s = std::make_unique<Sonde>(&traces, b.Nom);
        s->SetBounds(40, p->Top, 100, 10);
        m.Composants().Ajoute(s.release());
      }
      // Runs once the bands are in place, so it can look them up by position, and before
      // ChargeurMemoire attaches items to bands, so the items it adds are attached too.
      if (plus) plus(m);
    });
    // A loaded engine does not load again, so a second layout in the same test needs a new engine.
    moteur = std::make_unique<TImpressionQNE>(&proprietaire);
    moteur->SetFichierSource(u"bandes.qne");
    moteur->FichierDestination = rtl::FromUtf8(dossier / "bandes.pdf");
    moteur->SetDonnees(&table);
  }

  std::vector<Trace> Bandes(const char16_t* nom) const {
    std::vector<Trace> out;
    for (const Trace& t : traces)
      if (t.Bande == nom) out.push_back(t);
    return out;
  }
  std::vector<String> Ordre() const {
    std::vector<String> out;
    for (const Trace& t : traces) out.push_back(t.Bande);
    return out;
  }
};

}  // namespace

// 1078-unit page, 100-unit header and footer, 64-unit details: 13 details
// on page 1, the last one ending at 932, the footer at 978.
TEST_F(MiseEnPage, DetailsEmpilesEtSautDePage) {
  for (int i = 0; i < 20; ++i) Lignes({{u"A", u"s", 1.0}});
  Charger({{tbHautDePage, 100, u"H"}, {tbDetail, 64, u"D"}, {tbBasDePage, 100, u"F"}});
  moteur->Executer();
  auto d = Bandes(u"D");
  ASSERT_EQ(d.size(), 20u);
  // A fourteenth detail would end at 100 + 14 * 64 = 996, past the footer's top at 978, so it
  // opens page 2.
  for (int i = 0; i < 13; ++i) EXPECT_EQ(d[i], (Trace{u"D", 100 + 64 * i, 1})) << i;
  EXPECT_EQ(d[13], (Trace{u"D", 100, 2}));
  EXPECT_EQ(Bandes(u"H"), (std::vector<Trace>{{u"H", 0, 1}, {u"H", 0, 2}}));
  EXPECT_EQ(Bandes(u"F"), (std::vector<Trace>{{u"F", 978, 1}, {u"F", 978, 2}}));
  EXPECT_EQ(moteur->NbPages, 2);
  std::string f = dossier / "bandes.pdf";
  EXPECT_TRUE(pdftest::StructureCorrecte(f));
  EXPECT_NE(pdftest::Executer("pdfinfo '" + f + "'").find("Pages:           2"), std::string::npos);
}

// A detail ending exactly at the footer's top still fits.
TEST_F(MiseEnPage, DetailFinissantPileAuPiedTient) {
  for (int i = 0; i < 2; ++i) Lignes({{u"A", u"s", 1.0}});
  // 439 is half of the 878 units between header and footer: the details cover 100 to 539 and 539
  // to 978.
  Charger({{tbHautDePage, 100, u"H"}, {tbDetail, 439, u"D"}, {tbBasDePage, 100, u"F"}});
  moteur->Executer();
  EXPECT_EQ(Bandes(u"D"), (std::vector<Trace>{{u"D", 100, 1}, {u"D", 539, 1}}));
  EXPECT_EQ(moteur->NbPages, 1);
}

TEST_F(MiseEnPage, DeuxNiveauxDeRupture) {
  Lignes({{u"E1", u"S1", 1}, {u"E1", u"S1", 2}, {u"E1", u"S2", 3}, {u"E2", u"S2", 4}});
  // Start bands run from the outer group to the inner one, end bands from the inner to the outer.
  Charger({{tbHautDePage, 50, u"H"},
           {tbDebutRupture, 20, u"DE", u"ETAB", true},
           {tbDebutRupture, 20, u"DS", u"SAL"},
           {tbDetail, 20, u"D"},
           {tbFinRupture, 20, u"FS"},
           {tbFinRupture, 20, u"FE"},
           {tbBasDePage, 50, u"F"}});
  moteur->Executer();
  // Between the third and fourth records SAL stays S2 while ETAB changes. The inner group is still
  // closed and reopened, because a break of the outer group breaks the inner one too.
  std::vector<String> attendu = {u"H",  u"DE", u"DS", u"D", u"D",  u"FS", u"DS", u"D", u"FS", u"FE",
                                 // the outer group starts a new page, not the first one
                                 u"F",  u"H",  u"DE", u"DS", u"D", u"FS", u"FE", u"F"};
  EXPECT_EQ(Ordre(), attendu);
  EXPECT_EQ(Bandes(u"DE")[0].Page, 1);
  EXPECT_EQ(Bandes(u"DE")[1].Page, 2);
  EXPECT_EQ(Bandes(u"DE")[1].Top, 50);
}

TEST_F(MiseEnPage, BandeMasqueeNePrendPasDePlaceEtSesEnfantsSImpriment) {
  Lignes({{u"A", u"1", 1}, {u"A", u"2", 2}});
  Charger({{tbHautDePage, 100, u"H"}, {tbDetail, 64, u"D"}, {tbEnfant, 30, u"E"}, {tbBasDePage, 100, u"F"}});
  int n = 0;
  moteur->SurImprimerBande = [&](TCBande& b) {
    // n counts the detail bands alone, so the first is hidden. Nothing resets Masquer here, yet
    // the second detail prints: the flag does not carry over to the next record.
    if (b.Nom == u"D" && n++ == 0) b.Masquer = true;
  };
  moteur->Executer();
  // The hidden detail takes no height, so its child covers 100 to 130. The second detail then
  // covers 130 to 194 and its child starts at 194.
  EXPECT_EQ(Bandes(u"D"), (std::vector<Trace>{{u"D", 130, 1}}));
  EXPECT_EQ(Bandes(u"E"), (std::vector<Trace>{{u"E", 100, 1}, {u"E", 194, 1}}));
}

TEST_F(MiseEnPage, DonneesVides) {
  Charger({{tbHautDePage, 100, u"H"}, {tbDetail, 64, u"D"}, {tbBasDePage, 100, u"F"}});
  moteur->Executer();
  EXPECT_EQ(Ordre(), (std::vector<String>{u"H", u"F"}));
  EXPECT_EQ(moteur->NbPages, 1);

  traces.clear();
  Charger({{tbHautDePage, 100, u"H"}, {tbDebutRupture, 20, u"DE", u"ETAB"}, {tbDetail, 64, u"D"},
           {tbFinRupture, 20, u"FE"}, {tbBasDePage, 100, u"F"}});
  moteur->Executer();
  // With no record, the group's start and end bands still print once, around no detail.
  EXPECT_EQ(Ordre(), (std::vector<String>{u"H", u"DE", u"FE", u"F"}));
}

TEST_F(MiseEnPage, SansDonneesLeModeBandesEstRefuse) {
  Charger({{tbHautDePage, 100, u"H"}, {tbDetail, 64, u"D"}, {tbBasDePage, 100, u"F"}});
  // Undoes the SetDonnees done by Charger, leaving a band layout without a source.
  moteur->SetDonnees(nullptr);
  try {
    moteur->Executer();
    FAIL();
  } catch (const EMoteurImpression& e) {
    EXPECT_EQ(e.CodeErreur, ceErreurBDD);  // the engine's own failures pass unchanged
    EXPECT_EQ(e.Message(), u"La source de donnée n'est pas spécifiée !");
  }
  EXPECT_FALSE(fs::exists(dossier / "bandes.pdf"));
}

// Values of the records reach the page, and a running total restarts after
// each time it prints.
TEST_F(MiseEnPage, ChampsFusionnesEtTotauxParGroupe) {
  Lignes({{u"E1", u"a", 10}, {u"E1", u"b", 20}, {u"E1", u"c", 30}, {u"E2", u"d", 5}});
  std::vector<String> totaux;
  Charger({{tbHautDePage, 50, u"H"}, {tbDebutRupture, 20, u"DE", u"ETAB"}, {tbDetail, 20, u"D"},
           {tbFinRupture, 20, u"FE"}, {tbBasDePage, 50, u"F"}},
          [&](TImpressionQNE& m) {
            // Positions start at 1: H, DE, D, FE, F, so 3 is the detail and 4 the group's end.
            TCBande* d = m.Bandes().LBande(3);
            TCBande* fe = m.Bandes().LBande(4);
            auto* r = AjouterItem<TCRubrique>(m, 200, d->Top, 100, 15);
            r->SetCode(u"MONTANT");
            r->TypeChamp = tcAlphaNum;
            auto* t = AjouterItem<TCCalcul>(m, 200, fe->Top, 100, 15);
            t->SetCode(u"TOTAL");
            t->SetRegle(u"[MONTANT]");
            t->TypeCalcul = tcSomme;
            t->TypeChamp = tcAlphaNum;
            // Called after the field has printed, when Caption holds the printed total: 10 + 20 +
            // 30 = 60 for E1, then 5 for E2.
            t->SurApresImpression = [&](TCChampDynamique& c) { totaux.push_back(c.Caption); };
          });
  moteur->Executer();
  EXPECT_EQ(totaux, (std::vector<String>{u"60", u"5"}));
  std::string texte = pdftest::Texte(dossier / "bandes.pdf", "-raw");
  EXPECT_NE(texte.find("10\n"), std::string::npos) << texte;
  EXPECT_NE(texte.find("30\n"), std::string::npos) << texte;
}

TEST_F(MiseEnPage, FondDePageUneFeuilleParEnregistrement) {
  Lignes({{u"E1", u"a", 1}, {u"E2", u"b", 2}, {u"E3", u"c", 3}});
  Charger({{tbFDP, 1078, u"P"}}, [](TImpressionQNE& m) {
    auto* r = AjouterItem<TCRubrique>(m, 200, 200, 100, 15);
    r->SetCode(u"ETAB");
    r->TypeChamp = tcAlphaNum;
  });
  moteur->Executer();
  EXPECT_EQ(Bandes(u"P"), (std::vector<Trace>{{u"P", 0, 1}, {u"P", 0, 2}, {u"P", 0, 3}}));
  std::string texte = pdftest::Texte(dossier / "bandes.pdf", "-raw");
  EXPECT_LT(texte.find("E1"), texte.find("E2"));
  EXPECT_LT(texte.find("E2"), texte.find("E3"));

  traces.clear();
  // With taEnreg the same three records give one sheet instead of one per record.
  moteur->Header.TypeAcces = taEnreg;
  moteur->Imprimer();
  EXPECT_EQ(Bandes(u"P").size(), 1u);
}

// Group breaks without a detail band print their groups and stop.
TEST_F(MiseEnPage, RupturesSansBandeDetail) {
  Lignes({{u"E1", u"a", 1}, {u"E1", u"b", 2}, {u"E2", u"c", 3}});
  Charger({{tbHautDePage, 50, u"H"}, {tbDebutRupture, 20, u"DE", u"ETAB"}, {tbFinRupture, 20, u"FE"},
           {tbBasDePage, 50, u"F"}});
  moteur->Executer();
  // The two E1 records share one start and end pair, as no detail band prints between them.
  EXPECT_EQ(Ordre(), (std::vector<String>{u"H", u"DE", u"FE", u"DE", u"FE", u"F"}));
}
