// Charts: the series text, the series rebuilt from value fields, the record,
// and a layout built by the layout builder printed to PDF.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "layout/U_Bandes.h"
#include "layout/U_ChampDynamique.h"
#include "layout/U_Chart.h"
#include "layout/U_CreationComposants.h"
#include "layout/U_FichiersEditeur.h"
#include "layout/bandes_outils.h"
#include "platform/pdf_outils.h"

namespace {

TCSerie Serie(const String& nom, uint8_t type, const String& champs, char16_t marques = u'V', canvas::TColor c = 255) {
  TCSerie s;
  s.NomSerie = nom;
  s.TypeSerie = type;
  s.Marques = marques;
  s.Couleur = c;
  s.Champs = champs;
  return s;
}

// A band holding value fields with their values and a chart.
struct Bande {
  TCBande bande;
  std::vector<std::unique_ptr<TCDyna>> champs;
  TCChart chart;
  Bande(std::initializer_list<std::pair<const char16_t*, const char16_t*>> valeurs) {
    for (auto [code, valeur] : valeurs) {
      auto d = std::make_unique<TCDyna>();
      d->SetCode(code);
      d->SetEnChaine(valeur);
      bande.ComposantsEnfants().Ajoute(d.get());
      champs.push_back(std::move(d));
    }
    bande.ComposantsEnfants().Ajoute(&chart);
  }
  ~Bande() { bande.ComposantsEnfants().ToutEffacer(); }
};

// Page 1 rendered once at 96 dpi, one pixel per unit; colours as 0x00BBGGRR.
struct Rendu {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  explicit Rendu(const std::string& pdf) {
    pdftest::Executer("pdftoppm -r 96 -f 1 -l 1 -singlefile '" + pdf + "' '" + pdf + "'");
    FILE* f = std::fopen((pdf + ".ppm").c_str(), "rb");
    if (!f) return;
    int max = 0;
    if (std::fscanf(f, "P6 %d %d %d", &w, &h, &max) == 3) {
      std::fgetc(f);
      px.resize(static_cast<size_t>(w) * h * 3);
      if (std::fread(px.data(), 1, px.size(), f) != px.size()) px.clear();
    }
    std::fclose(f);
  }
  int operator()(int x, int y) const {
    if (px.empty() || x < 0 || y < 0 || x >= w || y >= h) return -1;
    size_t i = (static_cast<size_t>(y) * w + x) * 3;
    return px[i] | (px[i + 1] << 8) | (px[i + 2] << 16);
  }
};

}  // namespace

TEST(Chart, TexteDesSeries) {
  TCChart c;
  EXPECT_EQ(c.Titre(), u"Sans titre");
  EXPECT_EQ(c.NbSeries(), 0);
  c.AjouterSerie(Serie(u"Brut", 0, u"B1=\"Janvier\"\\B2=\"Février\""));
  c.AjouterSerie(Serie(u"Net", 2, u"N1=\"Janvier\"", u'F', 16711680));
  c.AjouterSerie(Serie(u"Brut", 1, u""));
  EXPECT_EQ(c.Buffer(), u"\u00FFBrut;0;V;255;B1=\"Janvier\"\\B2=\"Février\"\u00FFNet;2;F;16711680;N1=\"Janvier\"\u00FFBrut;1;V;255;");
  EXPECT_EQ(c.TmpBuf(), c.Buffer());
  EXPECT_EQ(c.NbSeries(), 3);
  TCSerie s = c.LSeries(2);
  EXPECT_EQ(s.NomSerie, u"Net");
  EXPECT_EQ(s.TypeSerie, 2);
  EXPECT_EQ(s.Marques, u'F');
  EXPECT_EQ(s.Couleur, 16711680);
  EXPECT_EQ(s.Champs, u"N1=\"Janvier\"");
  // The first series of that exact name, the last as well as the first.
  EXPECT_EQ(c.RechercherSerie(u"Brut"), 1);
  EXPECT_EQ(c.RechercherSerie(u"Net"), 2);
  EXPECT_EQ(c.RechercherSerie(u"net"), -1);
  c.ESeries(1, Serie(u"Cotisations", 0, u"C1=\"T1\""));
  EXPECT_EQ(c.RechercherSerie(u"Brut"), 3);
  EXPECT_EQ(c.LSeries(1).NomSerie, u"Cotisations");
  c.EffacerSerie(2);
  EXPECT_EQ(c.NbSeries(), 2);
  EXPECT_EQ(c.RechercherSerie(u"Net"), -1);
  EXPECT_EQ(c.RechercherSerie(u"Brut"), 2);
  EXPECT_EQ(c.LSeries(9).NomSerie, u"");
  // An empty name stops the decoding.
  EXPECT_EQ(TCChart::DecoderSerie(u"\u00FF;0;V;1;X").Champs, u"");
  // A text past the field is refused whole, the old one kept.
  String avant = c.Buffer();
  EXPECT_THROW(c.AjouterSerie(Serie(u"Long", 0, String(4100, u'x'))), EMoteurImpression);
  EXPECT_EQ(c.Buffer(), avant);
}

TEST(Chart, SeriesDesChampsDeLaBande) {
  Bande b({{u"B1", u"1200"}, {u"B2", u"800,5"}, {u"TEXTE", u"abc"}});
  b.chart.SetBuffer(TCChart::CoderSerie(Serie(u"Brut", 0, u"B1=\"Janvier\"\\B2=\"Février\"\\ABSENT=\"Mars\"\\TEXTE=\"Avril\"")) +
                    TCChart::CoderSerie(Serie(u"Tendance", 2, u"B2=\"Janvier\"", u'F', 0x00FF00)));
  // The band's items become the chart's list and build its series.
  b.chart.SetBandeMere(&b.bande);
  EXPECT_EQ(b.chart.ListeComposants(), &b.bande.ComposantsEnfants());
  auto& series = b.chart.Chart().Series;
  ASSERT_EQ(series.size(), 2u);
  EXPECT_EQ(series[0]->Type, chart::TTypeSerie::Barres);
  EXPECT_EQ(series[1]->Type, chart::TTypeSerie::Lignes);
  EXPECT_EQ(series[0]->Titre, u"Brut");
  EXPECT_TRUE(series[0]->Marques);
  EXPECT_FALSE(series[1]->Marques);
  EXPECT_EQ(series[1]->Couleur, 0x00FF00);
  ASSERT_EQ(series[0]->Points.size(), 4u);
  struct Cas {
    double valeur;
    const char16_t* libelle;
  } attendu[] = {{1200, u"Janvier"}, {800.5, u"Février"}, {0, u"Mars"}, {0, u"Avril"}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(series[0]->Points[i].Valeur, attendu[i].valeur) << i;
    EXPECT_EQ(series[0]->Points[i].Libelle, attendu[i].libelle) << i;
  }
  // New values reach the points at the next rebuild.
  b.champs[0]->SetEnChaine(u"5");
  b.chart.MAJSeries();
  EXPECT_DOUBLE_EQ(b.chart.Chart().Series[0]->Points[0].Valeur, 5);

  b.chart.SetBuffer(TCChart::CoderSerie(Serie(u"Mauvaise", 3, u"B1=\"x\"")));
  try {
    b.chart.MAJSeries();
    ADD_FAILURE();
  } catch (const EMoteurImpression& e) {
    EXPECT_EQ(e.CodeErreur, ceAutreErreur);
    EXPECT_NE(e.Message().find(u"Type de série graphique non correct !"), String::npos);
  }
  EXPECT_TRUE(b.chart.Chart().Series.empty());
}

TEST(Chart, EnregistrementAllerRetour) {
  TCChart c;
  c.SetBounds(10, 20, 300, 200);
  c.SetPourcentage3D(15);
  c.SetCouleurVolet(0x123456);
  c.SetCouleurFond(0x654321);
  c.SetTitre(u"Masse salariale é");
  c.SetLegende(false);
  c.AncreStyle = esForme2;
  c.AjouterSerie(Serie(u"Brut", 1, u"B1=\"Janvier\""));
  TCorpsEnreg corps = c.Copier();
  ASSERT_EQ(corps.size(), 4382u);
  EXPECT_EQ(corps[286], 0xFF);
  TCChart d;
  d.Coller(corps.data(), corps.size());
  EXPECT_EQ(d.BoundsRect(), c.BoundsRect());
  EXPECT_EQ(d.Pourcentage3D(), 15);
  EXPECT_EQ(d.CouleurVolet(), 0x123456);
  EXPECT_EQ(d.CouleurFond(), 0x654321);
  EXPECT_EQ(d.Titre(), u"Masse salariale é");
  EXPECT_FALSE(d.Legende());
  EXPECT_EQ(d.AncreStyle, esForme2);
  EXPECT_EQ(d.TmpBuf(), c.Buffer());
  EXPECT_EQ(d.Copier(), corps);
}

class ChartQne : public ::testing::Test {
 protected:
  void SetUp() override {
    U_FichiersEditeur_Initialiser();
    U_Chart_Initialiser();
  }
  void TearDown() override {
    U_Chart_Finaliser();
    U_FichiersEditeur_Finaliser();
  }
  // One folder per test: the test run starts them side by side.
  pdftest::DossierTemp dossier_{std::string("chart_qne_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()};

  // A page form with two value fields (JANV 1000, FEVR 500) and a chart of
  // the given series text, printed; the engine's chart.
  TCChart* Imprimer(const std::string& series, const std::string& pdf) {
    std::string txt = dossier_ / "modele.txt", qne = dossier_ / "modele.qne";
    std::ofstream(txt) << R"Q(layout name="Graphe" access=enreg
font font="Arial" size=10
band FDP kind=fdp height=1078
  dyna x=10 y=10 w=100 h=20 code=JANV
  dyna x=10 y=40 w=100 h=20 code=FEVR
  chart x=100 y=100 w=600 h=400 title="Masse salariale" legend series=")Q" << series << "\"\n";
    int rc = 0;
    std::string sortie = pdftest::Executer("'" + std::string(ZYM_BINARY_DIR) + "/qnegen' '" + txt + "' '" + qne + "'", &rc);
    EXPECT_EQ(rc, 0) << sortie;
    moteur_ = std::make_unique<TImpressionQNE>(&proprietaire_);
    moteur_->SetFichierSource(rtl::FromUtf8(qne));
    moteur_->FichierDestination = rtl::FromUtf8(pdf);
    moteur_->SurEvaluerDynas = [](TCChampDynamique& c) { c.SetEnChaine(c.Code() == u"JANV" ? u"1000" : u"500"); };
    moteur_->Executer();
    for (TCComposant* c : moteur_->Composants())
      if (auto* g = dynamic_cast<TCChart*>(c)) return g;
    return nullptr;
  }
  int proprietaire_ = 0;
  std::unique_ptr<TImpressionQNE> moteur_;
};

TEST_F(ChartQne, SecteursEtLignes) {
  const std::string points = R"(JANV=\"Janvier\"\\FEVR=\"Février\")";
  {
    // A pie from 12 o'clock clockwise: January's two thirds take the right
    // side, February's third the upper left, in the palette's next colour.
    std::string pdf = dossier_ / "secteurs.pdf";
    TCChart* g = Imprimer("ÿRépartition;1;F;255;" + points, pdf);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->Chart().Series.size(), 1u);
    EXPECT_EQ(g->Chart().Series[0]->Type, chart::TTypeSerie::Secteurs);
    Rendu page(pdf);
    int cx = 23 + 357, cy = 23 + 307;
    EXPECT_EQ(page(cx + 80, cy), canvas::RGB(255, 0, 0));
    EXPECT_EQ(page(cx - 80, cy - 40), canvas::RGB(0, 128, 0));
    EXPECT_NE(pdftest::Texte(pdf).find("Répartition"), std::string::npos);
  }
  {
    // A line in the series' own colour, falling from January to February.
    std::string pdf = dossier_ / "lignes.pdf";
    TCChart* g = Imprimer("ÿEvolution;2;F;65280;" + points, pdf);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Chart().Series[0]->Type, chart::TTypeSerie::Lignes);
    Rendu page(pdf);
    auto vert = [](int c) { return c >= 0 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) < 120 && ((c >> 16) & 0xFF) < 120; };
    std::vector<int> hauts;
    for (int x : {300, 400, 500}) {
      int trouve = -1;
      for (int y = 23 + 120; y < 23 + 500 && trouve < 0; ++y)
        if (vert(page(23 + x, y))) trouve = y;
      hauts.push_back(trouve);
    }
    ASSERT_GT(hauts[0], 0);
    EXPECT_LT(hauts[0], hauts[1]);
    EXPECT_LT(hauts[1], hauts[2]);
    bool rouge = false;
    for (int x = 110; x < 600; x += 5) rouge = rouge || page(23 + x, 23 + 440) == canvas::RGB(255, 0, 0);
    EXPECT_FALSE(rouge);
  }
}

TEST_F(ChartQne, GraphiqueImprimeDepuisLesChamps) {
  // One bar series over two value fields of the band, in the palette's first
  // colour; the title and legend as text.
  std::string pdf = dossier_ / "etat.pdf";
  TCChart* graphe = Imprimer(R"(ÿBrut mensuel;0;V;255;JANV=\"Janvier\"\\FEVR=\"Février\")", pdf);
  ASSERT_NE(graphe, nullptr);
  EXPECT_EQ(graphe->Titre(), u"Masse salariale");
  ASSERT_EQ(graphe->Chart().Series.size(), 1u);
  ASSERT_EQ(graphe->Chart().Series[0]->Points.size(), 2u);
  EXPECT_DOUBLE_EQ(graphe->Chart().Series[0]->Points[0].Valeur, 1000);
  EXPECT_DOUBLE_EQ(graphe->Chart().Series[0]->Points[1].Valeur, 500);

  ASSERT_TRUE(pdftest::StructureCorrecte(pdf));
  std::string texte = pdftest::Texte(pdf);
  for (const char* mot : {"Masse salariale", "Brut mensuel", "Janvier", "Février", "1000"})
    EXPECT_NE(texte.find(mot), std::string::npos) << mot << "\n" << texte;
  // Each bar is as tall as its value: the January bar covers a point the
  // February one, half as tall, leaves white.
  int marge = 23;
  Rendu page(pdf);
  int rouge = canvas::RGB(255, 0, 0);
  bool janvier = false, fevrier = false, blanc = false;
  for (int x = 110; x < 600; x += 3) {
    int haut = page(marge + x, marge + 200);
    int bas = page(marge + x, marge + 440);
    if (haut == rouge && x < 350) janvier = true;
    if (bas == rouge && x > 350) fevrier = true;
    if (x > 350 && haut == canvas::clWhite) blanc = true;
    if (janvier && fevrier && blanc) break;
  }
  EXPECT_TRUE(janvier);
  EXPECT_TRUE(fevrier);
  EXPECT_TRUE(blanc);
}

TEST(Chart, ValeursExtremesDessinees) {
  // Steps that vanish in the rounding of huge values must not stall the axis.
  for (auto valeurs : {std::vector<double>{1e17, 1e17 + 16}, std::vector<double>{-1e300, 1e300}, std::vector<double>{-1.7e308, 1.7e308},
                       std::vector<double>{0, 0}, std::vector<double>{-5, -2}}) {
    chart::TChart g;
    for (auto type : {chart::TTypeSerie::Barres, chart::TTypeSerie::Lignes}) {
      auto s = std::make_unique<chart::TSerie>(type);
      for (double v : valeurs) s->Add(v, u"x");
      s->Marques = true;
      g.AjouterSerie(std::move(s));
    }
    canvas::TBitmap bmp(300, 200);
    canvas::TCanvas c(bmp);
    g.Dessiner(c, {0, 0, 300, 200});
  }
}
