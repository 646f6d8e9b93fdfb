// The print run in band mode and page-form mode: where bands land on pages,
// group breaks, masked and child bands, stamps and the run's failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "layout/bandes_outils.h"

namespace fs = std::filesystem;
using namespace bandestest;
using moteurtest::ChargeurMemoire;

namespace {

std::vector<std::vector<std::string>> Numeros(int n) {
  std::vector<std::vector<std::string>> lignes;
  for (int i = 1; i <= n; ++i) lignes.push_back({(i < 10 ? "0" : "") + std::to_string(i)});
  return lignes;
}

// The tops (page, top) of the prints of one band, in order.
std::vector<std::pair<int, int>> Places(const std::vector<Trace>& j, const String& bande) {
  std::vector<std::pair<int, int>> out;
  for (const Trace& t : j)
    if (t.Bande == bande) out.emplace_back(t.Page, t.Haut);
  return out;
}

std::vector<String> Sequence(const std::vector<Trace>& j) {
  std::vector<String> out;
  for (const Trace& t : j)
    if (t.Bande != u"HAUTDEPAGE" && t.Bande != u"BASDEPAGE") out.push_back(t.Bande + (t.Texte.empty() ? u"" : u":" + t.Texte));
  return out;
}

class Bandes : public ::testing::Test {
 protected:
  // A folder per test: ctest runs them side by side.
  Bandes()
      : dossier_(std::string("bandes_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()),
        moteur_(&proprietaire_) {}

  // Loads the layout that construire builds, binds the table and prints it.
  void Imprimer(const std::function<void(Gabarit&)>& construire, db::TDataSet* donnees, const std::string& nom = "etat.pdf") {
    ChargeurMemoire ch([&](TImpressionQNE& m) {
      Gabarit g{m, journal_, {}};
      construire(g);
      sondes_ = g.sondes;
    });
    pdf_ = dossier_ / nom;
    moteur_.SetFichierSource(u"bandes.qne");
    moteur_.FichierDestination = rtl::FromUtf8(pdf_);
    moteur_.SetDonnees(donnees);
    moteur_.Executer();
  }

  // Header 100, detail 64, footer 100: the page of the worked example.
  static void PageType(Gabarit& g, canvas::TColor couleurDetail = canvas::clWhite, int hauteurDetail = 64) {
    g.Bande("HAUTDEPAGE", tbHautDePage, 100);
    g.Bande("DETAIL", tbDetail, hauteurDetail, couleurDetail);
    g.Bande("BASDEPAGE", tbBasDePage, 100);
  }

  // The detail probe shows the row's number.
  void NumeroterDetails(db::TDataSet& t) {
    moteur_.SurImprimerBande = [this, &t](TCBande& b) {
      if (b.Nom == u"DETAIL") sondes_["DETAIL"]->Caption = u"LIGNE" + t.FieldByName(u"NUM").AsString();
    };
  }

  int proprietaire_ = 0;
  pdftest::DossierTemp dossier_;
  TImpressionQNE moteur_;
  std::vector<Trace> journal_;
  std::map<std::string, Sonde*> sondes_;
  std::string pdf_;
};

}  // namespace

TEST_F(Bandes, PageTypeTreizeDetailsPuisRemplissageEtPiedA978) {
  auto t = Table({"NUM"}, Numeros(30));
  NumeroterDetails(*t);
  Imprimer([](Gabarit& g) { PageType(g, canvas::RGB(220, 220, 220)); }, t.get());

  EXPECT_EQ(moteur_.NbPages, 3);
  auto details = Places(journal_, u"DETAIL");
  ASSERT_EQ(details.size(), 30u);
  for (int k = 0; k < 30; ++k) {
    int page = k / 13 + 1, rang = k % 13;
    EXPECT_EQ(details[k], std::make_pair(page, 100 + 64 * rang + 2)) << "ligne " << k + 1;
  }
  std::vector<std::pair<int, int>> entetes = {{1, 2}, {2, 2}, {3, 2}}, pieds = {{1, 980}, {2, 980}, {3, 980}};
  EXPECT_EQ(Places(journal_, u"HAUTDEPAGE"), entetes);
  EXPECT_EQ(Places(journal_, u"BASDEPAGE"), pieds);

  auto pages = Pages(pdf_);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_NE(pages[0].find("LIGNE13"), std::string::npos);
  EXPECT_EQ(pages[0].find("LIGNE14"), std::string::npos);
  EXPECT_NE(pages[1].find("LIGNE14"), std::string::npos);
  EXPECT_NE(pages[2].find("LIGNE30"), std::string::npos);
  for (const auto& p : pages) EXPECT_EQ(Occurrences(p, "BASDEPAGE"), 1);

  // Drawn where placed: the footer's text top at 978 + 2 units, below the margin of 23.
  std::string bbox = pdftest::Executer("pdftotext -f 1 -l 1 -bbox '" + pdf_ + "' -");
  std::smatch mt;
  ASSERT_TRUE(std::regex_search(bbox, mt, std::regex("yMin=\"([0-9.]+)\"[^>]*>BASDEPAGE<")));
  EXPECT_NEAR(std::stod(mt[1]) / 0.75, 980 + 23, 3);

  // The filler continues the detail colour down to the footer, on the last page too.
  std::string ppm = dossier_ / "p3";
  pdftest::Executer("pdftoppm -r 96 -f 3 -l 3 -singlefile -gray '" + pdf_ + "' '" + ppm + "'");
  std::ifstream in(ppm + ".pgm", std::ios::binary);
  std::string magic;
  int w = 0, h = 0, maxv = 0;
  in >> magic >> w >> h >> maxv;
  in.get();
  std::vector<unsigned char> px(static_cast<size_t>(w) * h);
  in.read(reinterpret_cast<char*>(px.data()), px.size());
  ASSERT_EQ(magic, "P5");
  auto gris = [&](int x, int y) { return int(px[static_cast<size_t>(y + 23) * w + x + 23]); };
  EXPECT_NEAR(gris(600, 700), 220, 3);   // filler under the last detail
  EXPECT_NEAR(gris(600, 970), 220, 3);   // down to the footer
  EXPECT_EQ(gris(600, 1000), 255);       // the footer is white
}

TEST_F(Bandes, UneBandeQuiFinitPileAuPiedTientEncore) {
  // Header 100 and footer 100 leave 878 units: 2 x 439 fit exactly, 440 does not.
  // A landscape page is 748 units high: 548 left, 8 details of 64.
  struct Cas {
    int hauteur, lignes;
    std::vector<int> parPage;
    TPrinterOrientation orientation = poPortrait;
  } cas[] = {
      {439, 5, {2, 2, 1}},
      {440, 3, {1, 1, 1}},
      {878, 2, {1, 1}},
      {64, 14, {13, 1}},
      {64, 9, {8, 1}, poLandscape},
      {274, 3, {2, 1}, poLandscape},
  };
  for (const Cas& c : cas) {
    journal_.clear();
    auto t = Table({"NUM"}, Numeros(c.lignes));
    Imprimer(
        [&](Gabarit& g) {
          g.m.Header.Orientation = c.orientation;
          PageType(g, canvas::clWhite, c.hauteur);
        },
        t.get(), "h" + std::to_string(c.hauteur) + ".pdf");
    std::vector<int> parPage;
    for (auto [page, haut] : Places(journal_, u"DETAIL")) {
      if (static_cast<int>(parPage.size()) < page) parPage.resize(page);
      ++parPage[page - 1];
    }
    EXPECT_EQ(parPage, c.parPage) << "hauteur " << c.hauteur;
    EXPECT_EQ(moteur_.NbPages, static_cast<int>(c.parPage.size()));
    moteur_.Reinitialiser();
  }
}

TEST_F(Bandes, UneBandeColoreeAvanceDUneUniteDePlusSurLImprimante) {
  struct Cas {
    TDestinationImpression destination;
    canvas::TColor couleur;
    int pas;
  } cas[] = {
      {diPDF, canvas::RGB(200, 230, 255), 64},
      {diImprimante, canvas::RGB(200, 230, 255), 65},
      {diImprimante, canvas::clWhite, 64},
  };
  Imprimante().FichierSortie = rtl::FromUtf8(dossier_ / "imprimante.pdf");
  for (const Cas& c : cas) {
    journal_.clear();
    moteur_.Reinitialiser();
    moteur_.DestImp = c.destination;
    auto t = Table({"NUM"}, Numeros(3));
    Imprimer([&](Gabarit& g) { PageType(g, c.couleur); }, t.get());
    auto d = Places(journal_, u"DETAIL");
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[1].second - d[0].second, c.pas) << int(c.destination);
    EXPECT_EQ(d[2].second - d[1].second, c.pas) << int(c.destination);
  }
  EXPECT_TRUE(pdftest::StructureCorrecte(dossier_ / "imprimante.pdf"));
}

namespace {
// Page header, two break levels (establishment, employee), detail, footer.
void DeuxNiveaux(Gabarit& g, bool nouvellePage = false) {
  g.Bande("HAUTDEPAGE", tbHautDePage, 50);
  g.Rupture("DEB_ETAB", tbDebutRupture, 20, "ETAB", nouvellePage);
  g.Rupture("DEB_SAL", tbDebutRupture, 20, "SAL");
  g.Bande("DETAIL", tbDetail, 20);
  g.Bande("FIN_SAL", tbFinRupture, 20);
  g.Bande("FIN_ETAB", tbFinRupture, 20);
  g.Bande("BASDEPAGE", tbBasDePage, 50);
}
}  // namespace

TEST_F(Bandes, DeuxNiveauxDeRuptureSeFermentDeLInterieurVersLExterieur) {
  // The employee code is the same across the change of establishment: the
  // inner group still closes, since its key holds both levels.
  auto t = Table({"ETAB", "SAL"}, {{"A", "1"}, {"A", "1"}, {"A", "2"}, {"B", "2"}});
  moteur_.SurImprimerBande = [&](TCBande& b) {
    if (b.Nom == u"DEB_ETAB") sondes_["DEB_ETAB"]->Caption = t->FieldByName(u"ETAB").AsString();
    if (b.Nom == u"DEB_SAL") sondes_["DEB_SAL"]->Caption = t->FieldByName(u"SAL").AsString();
  };
  Imprimer([](Gabarit& g) { DeuxNiveaux(g); }, t.get());
  std::vector<String> attendu = {u"DEB_ETAB:A", u"DEB_SAL:1", u"DETAIL:DETAIL", u"DETAIL:DETAIL", u"FIN_SAL:FIN_SAL",
                                 u"DEB_SAL:2",  u"DETAIL:DETAIL", u"FIN_SAL:FIN_SAL", u"FIN_ETAB:FIN_ETAB",
                                 u"DEB_ETAB:B", u"DEB_SAL:2", u"DETAIL:DETAIL", u"FIN_SAL:FIN_SAL", u"FIN_ETAB:FIN_ETAB"};
  EXPECT_EQ(Sequence(journal_), attendu);
  // Stacked one under the other from the header down.
  auto d = Places(journal_, u"DEB_ETAB");
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0], std::make_pair(1, 52));
  EXPECT_EQ(d[1], std::make_pair(1, 50 + 9 * 20 + 2));
}

TEST_F(Bandes, UnDebutDeGroupeEnNouvellePageNeCoupePasLaPremierePage) {
  auto t = Table({"ETAB", "SAL"}, {{"A", "1"}, {"B", "1"}, {"C", "1"}});
  Imprimer([](Gabarit& g) { DeuxNiveaux(g, true); }, t.get());
  std::vector<std::pair<int, int>> attendu = {{1, 52}, {2, 52}, {3, 52}};
  EXPECT_EQ(Places(journal_, u"DEB_ETAB"), attendu);
  EXPECT_EQ(moteur_.NbPages, 3);
  // Every page is closed by its footer.
  std::vector<std::pair<int, int>> pieds = {{1, 1030}, {2, 1030}, {3, 1030}};
  EXPECT_EQ(Places(journal_, u"BASDEPAGE"), pieds);
}

TEST_F(Bandes, UnDebutDeGroupeEnLectureConsommeSaLigne) {
  // Each group's first row is its title: the start band prints it, the
  // details print the rows after it.
  auto t = Table({"ETAB", "TEXTE"}, {{"A", "titreA"}, {"A", "a1"}, {"A", "a2"}, {"B", "titreB"}, {"B", "b1"}});
  moteur_.SurImprimerBande = [&](TCBande& b) {
    if (b.Nom == u"DEB_ETAB" || b.Nom == u"DETAIL")
      sondes_[rtl::ToUtf8(b.Nom)]->Caption = t->FieldByName(u"TEXTE").AsString();
  };
  Imprimer(
      [](Gabarit& g) {
        g.Bande("HAUTDEPAGE", tbHautDePage, 50);
        g.Rupture("DEB_ETAB", tbDebutRupture, 20, "ETAB")->Lecture = true;
        g.Bande("DETAIL", tbDetail, 20);
        g.Bande("FIN_ETAB", tbFinRupture, 20);
        g.Bande("BASDEPAGE", tbBasDePage, 50);
      },
      t.get());
  std::vector<String> attendu = {u"DEB_ETAB:titreA", u"DETAIL:a1",       u"DETAIL:a2", u"FIN_ETAB:FIN_ETAB",
                                 u"DEB_ETAB:titreB", u"DETAIL:b1", u"FIN_ETAB:FIN_ETAB"};
  EXPECT_EQ(Sequence(journal_), attendu);
}

TEST_F(Bandes, UnEtatVideImprimeUnePageAvecOuSansRuptures) {
  struct Cas {
    bool ruptures;
    std::vector<String> bandes;
  } cas[] = {
      {true, {u"HAUTDEPAGE", u"DEB_ETAB", u"FIN_ETAB", u"BASDEPAGE"}},
      {false, {u"HAUTDEPAGE", u"BASDEPAGE"}},
  };
  for (const Cas& c : cas) {
    journal_.clear();
    moteur_.Reinitialiser();
    auto t = Table({"ETAB", "SAL", "NUM"}, {});
    Imprimer([&](Gabarit& g) { c.ruptures ? DeuxNiveaux(g) : PageType(g); }, t.get());
    std::vector<String> vues;
    for (const Trace& tr : journal_) vues.push_back(tr.Bande);
    EXPECT_EQ(vues, c.bandes) << c.ruptures;
    EXPECT_EQ(moteur_.NbPages, 1);
    EXPECT_TRUE(pdftest::StructureCorrecte(pdf_));
  }
}

namespace {
// A detail band of 20 units followed by a chain of child bands, one per kind of row.
void DetailEtEnfants(Gabarit& g, const std::vector<std::string>& genres) {
  g.Bande("HAUTDEPAGE", tbHautDePage, 100);
  g.Bande("DETAIL", tbDetail, 20);
  for (const auto& genre : genres) g.Bande(genre, tbEnfant, 64);
  g.Bande("BASDEPAGE", tbBasDePage, 100);
}
}  // namespace

TEST_F(Bandes, UneBandeMasqueeNePrendNiPlaceNiSautDePage) {
  // Rows of three kinds, each printed by its own child band; the band event
  // masks the two others. The pages must come out as if the layout had only
  // the one band: a masked band near the bottom breaks no page.
  std::vector<std::vector<std::string>> lignes;
  const char* genres[] = {"A", "B", "C"};
  for (int i = 0; i < 40; ++i) lignes.push_back({genres[i % 3]});
  auto t = Table({"GENRE"}, lignes);
  moteur_.SurImprimerBande = [&](TCBande& b) {
    if (b.TypeBande() == tbEnfant && b.Nom != u"X") b.Masquer = b.Nom != t->FieldByName(u"GENRE").AsString();
  };
  Imprimer([](Gabarit& g) { DetailEtEnfants(g, {"A", "B", "C"}); }, t.get(), "genres.pdf");
  std::vector<std::pair<int, int>> vues;
  for (const Trace& tr : journal_)
    if (tr.Bande == u"A" || tr.Bande == u"B" || tr.Bande == u"C") vues.emplace_back(tr.Page, tr.Haut);
  int pages = moteur_.NbPages;

  journal_.clear();
  moteur_.Reinitialiser();
  Imprimer([](Gabarit& g) { DetailEtEnfants(g, {"X"}); }, t.get(), "reference.pdf");
  EXPECT_EQ(vues, Places(journal_, u"X"));
  EXPECT_EQ(pages, moteur_.NbPages);
  EXPECT_EQ(pages, 4);  // 12 rows of 74 units per page
}

TEST_F(Bandes, LesEnfantsDUneBandeMasqueeSImprimentQuandMeme) {
  auto t = Table({"NUM"}, Numeros(3));
  int demandes = 0;
  moteur_.SurImprimerBande = [&](TCBande& b) {
    if (b.Nom == u"DETAIL") {
      ++demandes;
      b.Masquer = true;
    }
  };
  Imprimer([](Gabarit& g) { DetailEtEnfants(g, {"X"}); }, t.get());
  EXPECT_TRUE(Places(journal_, u"DETAIL").empty());
  std::vector<std::pair<int, int>> attendu = {{1, 102}, {1, 166}, {1, 230}};
  EXPECT_EQ(Places(journal_, u"X"), attendu);
  EXPECT_EQ(demandes, 3);  // asked once per row
}

TEST_F(Bandes, LesTamponsSImprimentUneFoisParPage) {
  auto t = Table({"NUM"}, Numeros(30));
  Imprimer(
      [](Gabarit& g) {
        PageType(g);
        auto* tampon = new TCTampon;  // the engine owns what it affiliates
        tampon->Caption = u"CONFIDENTIEL";
        tampon->Font.Name = u"Arial";
        tampon->Font.SetSize(20);
        // Inside the detail band: stamps still print only through the page's stamps.
        tampon->SetBounds(400, g.m.Bandes().LBande(2)->Top + 5, 200, 30);
        g.m.Composants().Ajoute(tampon);
      },
      t.get());
  auto pages = Pages(pdf_);
  ASSERT_EQ(pages.size(), 3u);
  for (const auto& p : pages) EXPECT_EQ(Occurrences(p, "CONFIDENTIEL"), 1);
}

TEST_F(Bandes, FondDePageUnePageParEnregistrement) {
  auto t = Table({"NUM"}, Numeros(3));
  moteur_.SurImprimerBande = [&](TCBande&) { sondes_["FDP"]->Caption = u"FICHE" + t->FieldByName(u"NUM").AsString(); };
  Imprimer([](Gabarit& g) { g.Bande("FDP", tbFDP, 1078); }, t.get());
  EXPECT_EQ(moteur_.NbPages, 3);
  std::vector<std::pair<int, int>> attendu = {{1, 2}, {2, 2}, {3, 2}};
  EXPECT_EQ(Places(journal_, u"FDP"), attendu);
  auto pages = Pages(pdf_);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_NE(pages[2].find("FICHE03"), std::string::npos);
}

TEST_F(Bandes, EchecsDuDeroulement) {
  struct Cas {
    const char* nom;
    bool fdp;
    bool donnees;
    std::function<void(TImpressionQNE&)> regler;
    TCodeErreur code;
    const char16_t* message;
  } cas[] = {
      {"bandes sans données", false, false, {}, ceErreurBDD, u"La source de donnée n'est pas spécifiée !"},
      {"fiches sans données", true, false, {}, ceErreurBDD, u"La source de donnée n'est pas spécifiée !"},
      {"fenêtre de modification", false, true, [](TImpressionQNE& m) { m.DestImp = diFenModif; }, ceAutreErreur,
       u"Erreur du moteur d'impression (Impossible de transférer un état de détail sur une fenêtre de modification !) !"},
      {"fiches commentaire sans zone", true, false, [](TImpressionQNE& m) { m.Header.TypeAcces = taCommentaire; },
       ceErreurFormatCommentaires, u"Erreur le fichier doit comporter une zone de commentaires !"},
  };
  for (const Cas& c : cas) {
    moteur_.Reinitialiser();
    moteur_.Header = TEnregHeader{};
    moteur_.DestImp = diPDF;
    ChargeurMemoire ch([&](TImpressionQNE& m) {
      Gabarit g{m, journal_, {}};
      if (c.fdp) {
        g.Bande("FDP", tbFDP, 1078);
      } else {
        PageType(g);
      }
    });
    auto t = Table({"NUM"}, Numeros(2));
    std::string f = dossier_ / "echec.pdf";
    moteur_.FichierDestination = rtl::FromUtf8(f);
    moteur_.SetDonnees(c.donnees ? t.get() : nullptr);
    moteur_.Charger();
    if (c.regler) c.regler(moteur_);
    try {
      moteur_.Imprimer();
      ADD_FAILURE() << c.nom;
    } catch (const EMoteurImpression& e) {
      EXPECT_EQ(e.CodeErreur, c.code) << c.nom;
      EXPECT_EQ(e.Message(), c.message) << c.nom;
    }
    // Nothing left behind: neither the PDF nor a first page file.
    for (const auto& e : fs::directory_iterator(dossier_.Chemin))
      EXPECT_NE(e.path().filename().string().rfind("echec", 0), 0u) << c.nom << " " << e.path();
    EXPECT_TRUE(moteur_.Termine());
  }
}

TEST_F(Bandes, UnChampDeRuptureAbsentArreteLEtat) {
  auto t = Table({"NUM"}, Numeros(2));
  try {
    Imprimer([](Gabarit& g) { DeuxNiveaux(g); }, t.get());
    FAIL();
  } catch (const EMoteurImpression& e) {
    EXPECT_EQ(e.CodeErreur, ceGenerationImpossible);
    EXPECT_NE(e.Message().find(u"ETAB"), String::npos);
  }
  EXPECT_FALSE(fs::exists(pdf_));
}
