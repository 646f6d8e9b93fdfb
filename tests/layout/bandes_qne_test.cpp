// Layouts written by the layout builder, loaded from their files, bound to
// in-memory tables and printed to PDF, read back page by page.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "layout/U_ChampDynamique.h"
#include "layout/U_FichiersEditeur.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/DateTime.h"
#include "layout/bandes_outils.h"

namespace fs = std::filesystem;
using namespace bandestest;

namespace {

class BandesQne : public ::testing::Test {
 protected:
  BandesQne() : dossier_(std::string("bandesqne_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
  void SetUp() override { U_FichiersEditeur_Initialiser(); }
  void TearDown() override { U_FichiersEditeur_Finaliser(); }

  // The description written to a file and built by qnegen; the layout's path.
  std::string Construire(const std::string& description) {
    std::string txt = dossier_ / "modele.txt", qne = dossier_ / "modele.qne";
    std::ofstream(txt) << description;
    std::string cmd = "'" + std::string(ZYM_BINARY_DIR) + "/qnegen' '" + txt + "' '" + qne + "' 2>&1";
    std::string sortie = pdftest::Executer(cmd, &rc_);
    EXPECT_EQ(rc_, 0) << sortie;
    return qne;
  }

  // Loads and prints the layout over the table into etat.pdf.
  void Imprimer(const std::string& description, db::TDataSet& donnees) {
    std::string qne = Construire(description);
    pdf_ = dossier_ / "etat.pdf";
    moteur_.SetFichierSource(rtl::FromUtf8(qne));
    moteur_.FichierDestination = rtl::FromUtf8(pdf_);
    moteur_.SetDonnees(&donnees);
    moteur_.Executer();
  }

  std::string Page(int n) { return pdftest::Executer("pdftotext -layout -f " + std::to_string(n) + " -l " + std::to_string(n) + " '" + pdf_ + "' -"); }

  // The tops of a word on a page, in page units (PDF points less the 23-unit margin).
  std::vector<int> Hauts(int page, const std::string& mot) {
    std::string bbox = pdftest::Executer("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf_ + "' -");
    std::vector<int> out;
    std::regex re("yMin=\"([0-9.]+)\"[^>]*>" + mot + "<");
    for (auto it = std::sregex_iterator(bbox.begin(), bbox.end(), re); it != std::sregex_iterator(); ++it)
      out.push_back(static_cast<int>(std::lround(std::stod((*it)[1]) / 0.75)) - 23);
    return out;
  }

  int proprietaire_ = 0;
  int rc_ = 0;
  pdftest::DossierTemp dossier_;
  TImpressionQNE moteur_{&proprietaire_};
  std::string pdf_;
};

std::vector<std::vector<std::string>> Lignes(int n, const std::function<std::vector<std::string>(int)>& ligne) {
  std::vector<std::vector<std::string>> out;
  for (int i = 1; i <= n; ++i) out.push_back(ligne(i));
  return out;
}

std::string Deux(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }

}  // namespace

const char* kPageType = R"Q(layout name="Page type" access=normal table=T
font font="Arial" size=10
band HAUTDEPAGE kind=hautdepage height=100
  label x=10 y=10 w=300 h=20 text="ENTETE"
  systeme x=600 y=10 w=100 h=20 code="PAGE(L)" align=right
band DETAIL kind=detail height=64 color=#E0E0E0
  rubrique x=10 y=4 w=200 h=20 code=NUM
band BASDEPAGE kind=basdepage height=100
  label x=10 y=4 w=300 h=20 text="PIED"
  systeme x=200 y=4 w=150 h=20 code=DATE
  systeme x=400 y=4 w=150 h=20 code=HEURE
  labelcourt x=600 y=4 w=40 h=20 text="G="
  systeme x=640 y=4 w=60 h=20 code="PAGE(G)"
)Q";

TEST_F(BandesQne, PageTypePageParPage) {
  // Header 100, details 64, footer 100: 13 details a page, the filler, the footer at 978.
  auto t = Table({"NUM"}, Lignes(30, [](int i) { return std::vector<std::string>{"L" + Deux(i)}; }));
  moteur_.NbPagesAvant = 10;
  Imprimer(kPageType, *t);
  const std::string aujourdhui = rtl::ToUtf8(rtl::FormatDateTime(rtl::DefaultFormatSettings().ShortDateFormat, rtl::Date()));
  EXPECT_EQ(moteur_.NbPages, 3);
  std::vector<std::vector<std::string>> attendues = {{"L01", "L13"}, {"L14", "L26"}, {"L27", "L30"}};
  for (int p = 1; p <= 3; ++p) {
    std::string texte = Page(p);
    SCOPED_TRACE("page " + std::to_string(p));
    EXPECT_NE(texte.find(attendues[p - 1][0]), std::string::npos);
    EXPECT_NE(texte.find(attendues[p - 1][1]), std::string::npos);
    EXPECT_EQ(Occurrences(texte, "ENTETE"), 1);
    EXPECT_EQ(Occurrences(texte, "PIED"), 1);
    EXPECT_EQ(Hauts(p, "PIED"), std::vector<int>{978 + 4});
    EXPECT_EQ(Hauts(p, "ENTETE"), std::vector<int>{10});
    EXPECT_EQ(Hauts(p, std::to_string(p)), std::vector<int>{10});  // PAGE(L)
    // PAGE(G) counts the pages printed before this report; DATE and HEURE are the run's.
    EXPECT_TRUE(std::regex_search(texte, std::regex("G= *" + std::to_string(10 + p) + "\\b"))) << texte;
    EXPECT_NE(texte.find(aujourdhui), std::string::npos);
    EXPECT_TRUE(std::regex_search(texte, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}")));
  }
  EXPECT_EQ(Page(1).find("L14"), std::string::npos);
  // Details at 100, 164, ... 868 on page 1; the next one opens page 2 under the header.
  EXPECT_EQ(Hauts(1, "L01"), std::vector<int>{100 + 4});
  EXPECT_EQ(Hauts(1, "L02"), std::vector<int>{164 + 4});
  EXPECT_EQ(Hauts(1, "L13"), std::vector<int>{868 + 4});
  EXPECT_EQ(Hauts(2, "L14"), std::vector<int>{100 + 4});
}

namespace {
const char* kTotaux = R"Q(layout name="Totaux" access=normal table=T
font font="Arial" size=8
band HAUTDEPAGE kind=hautdepage height=40
  label x=10 y=10 w=300 h=16 text="COTISATIONS"
break DEB_TOUT kind=debutrupture height=5 field=" "
break DEB_ETAB kind=debutrupture height=20 field=ETAB
  rubrique x=10 y=2 w=200 h=16 code=ETAB
break DEB_SAL kind=debutrupture height=20 field=SAL
  rubrique x=30 y=2 w=200 h=16 code=SAL
band DETAIL kind=detail height=%DETAIL%
  rubrique x=50 y=1 w=200 h=16 code=RUB
  rubrique x=500 y=1 w=120 h=16 code=MONTANT format=Numerique align=right
break FIN_SAL kind=finrupture height=20
  label x=300 y=2 w=150 h=16 text="TOTAL_SALARIE"
  calcul x=500 y=2 w=120 h=16 code=TOT_SAL rule="[MONTANT]" sum=somme format=Numerique align=right
break FIN_ETAB kind=finrupture height=20
  label x=300 y=2 w=150 h=16 text="TOTAL_ETAB"
  calcul x=500 y=2 w=120 h=16 code=TOT_ETAB rule="[MONTANT]" sum=somme format=Numerique align=right
break FIN_TOUT kind=finrupture height=20
  label x=300 y=2 w=150 h=16 text="TOTAL_GENERAL"
  calcul x=500 y=2 w=120 h=16 code=TOT_GEN rule="[MONTANT]" sum=somme format=Numerique align=right
band BASDEPAGE kind=basdepage height=30
  systeme x=600 y=5 w=100 h=16 code="PAGE(L)" align=right
)Q";

std::string Totaux(int hauteurDetail) {
  std::string d = kTotaux;
  d.replace(d.find("%DETAIL%"), 8, std::to_string(hauteurDetail));
  return d;
}

// The numbers printed after a label on the lines of a page's text.
std::vector<std::string> ApresEtiquette(const std::string& texte, const std::string& etiquette) {
  std::vector<std::string> out;
  std::regex re(etiquette + " +([-0-9,]+)");
  for (auto it = std::sregex_iterator(texte.begin(), texte.end(), re); it != std::sregex_iterator(); ++it) out.push_back((*it)[1]);
  return out;
}
}  // namespace

TEST_F(BandesQne, DeuxNiveauxDeRuptureAvecTotauxParGroupeEtTotalGeneral) {
  auto t = Table({"ETAB", "SAL", "RUB", "MONTANT"}, {{"E1", "S1", "R1", "10"},
                                                     {"E1", "S1", "R2", "20"},
                                                     {"E1", "S2", "R1", "30"},
                                                     {"E2", "S2", "R1", "5"},
                                                     {"E2", "S3", "R1", "7"},
                                                     {"E2", "S3", "R2", "1"}});
  Imprimer(Totaux(18), *t);
  std::string texte = Page(1);
  // The inner total closes before the outer one, and each restarts from 0.
  EXPECT_EQ(ApresEtiquette(texte, "TOTAL_SALARIE"), (std::vector<std::string>{"30", "30", "5", "8"}));
  EXPECT_EQ(ApresEtiquette(texte, "TOTAL_ETAB"), (std::vector<std::string>{"60", "13"}));
  EXPECT_EQ(ApresEtiquette(texte, "TOTAL_GENERAL"), std::vector<std::string>{"73"});
  // S2 under E2 opens a new employee group although the code repeats.
  EXPECT_LT(texte.find("TOTAL_ETAB"), texte.find("E2"));
  EXPECT_EQ(Occurrences(texte, "S2"), 2);
}

TEST_F(BandesQne, BandeMasqueeParLEvenementEtChampDynamique) {
  // One child band per kind of row, the report masking the other one; a
  // dynamic field in the header and one in the detail filled by the report.
  auto t = Table({"GENRE", "TEXTE"}, {{"A", "alpha"}, {"B", "beta"}, {"A", "gamma"}});
  int rang = 0;
  std::vector<String> codes;
  moteur_.SurImprimerBande = [&](TCBande& b) {
    if (b.Nom == u"LIGNE_A" || b.Nom == u"LIGNE_B") b.Masquer = b.Nom != u"LIGNE_" + t->FieldByName(u"GENRE").AsString();
    if (b.Nom == u"DETAIL") ++rang;
  };
  moteur_.SurEvaluerDynas = [&](TCChampDynamique& c) {
    codes.push_back(c.Code());
    if (c.Code() == u"TITRE") c.SetEnChaine(u"Déclaration de mars");
    if (c.Code() == u"RANG") c.SetEnChaine(u"rang" + rtl::IntToStr(rang));
  };
  Imprimer(R"Q(layout name="Genres" access=normal table=T
font font="Arial" size=10
band HAUTDEPAGE kind=hautdepage height=60
  dyna x=10 y=10 w=400 h=20 code=TITRE
band DETAIL kind=detail height=20
  dyna x=10 y=2 w=100 h=16 code=RANG
band LIGNE_A kind=enfant height=20
  label x=30 y=2 w=100 h=16 text="GENRE_A"
  rubrique x=200 y=2 w=200 h=16 code=TEXTE
band LIGNE_B kind=enfant height=20
  label x=30 y=2 w=100 h=16 text="GENRE_B"
  rubrique x=200 y=2 w=200 h=16 code=TEXTE
band BASDEPAGE kind=basdepage height=40
)Q",
           *t);
  std::string texte = Page(1);
  EXPECT_NE(texte.find("Déclaration de mars"), std::string::npos);
  std::regex ligne("(GENRE_[AB]) +(\\w+)");
  std::vector<std::string> vues;
  for (auto it = std::sregex_iterator(texte.begin(), texte.end(), ligne); it != std::sregex_iterator(); ++it)
    vues.push_back((*it)[1].str() + " " + (*it)[2].str());
  EXPECT_EQ(vues, (std::vector<std::string>{"GENRE_A alpha", "GENRE_B beta", "GENRE_A gamma"}));
  // A masked band takes no room: each row's visible line sits right under its detail.
  EXPECT_EQ(Hauts(1, "rang1"), std::vector<int>{60 + 2});
  EXPECT_EQ(Hauts(1, "beta"), std::vector<int>{60 + 40 + 20 + 2});
  EXPECT_EQ(Hauts(1, "rang3"), std::vector<int>{60 + 80 + 2});
  // The header's field is asked once, each row's once.
  EXPECT_EQ(codes, (std::vector<String>{u"TITRE", u"RANG", u"RANG", u"RANG"}));
}

TEST_F(BandesQne, EtatDePlusieursCentainesDePagesEtSonTotal) {
  // 15 details of 64 units a page under a 40-unit header, 300 pages: the last
  // page carries the grand total of every row, and page numbers run on.
  const int pages = 300, lignes = pages * 15 - 5;
  auto t = Table({"ETAB", "SAL", "RUB", "MONTANT"}, Lignes(lignes, [](int i) {
                   return std::vector<std::string>{"E", "S", "R" + std::to_string(i), std::to_string(i % 97)};
                 }));
  long total = 0;
  for (int i = 1; i <= lignes; ++i) total += i % 97;
  Imprimer(Totaux(64), *t);
  EXPECT_EQ(moteur_.NbPages, pages);
  std::string derniere = Page(pages);
  EXPECT_EQ(ApresEtiquette(derniere, "TOTAL_GENERAL"), std::vector<std::string>{std::to_string(total)});
  EXPECT_NE(derniere.find(std::to_string(pages)), std::string::npos);
  EXPECT_NE(derniere.find("R" + std::to_string(lignes)), std::string::npos);
  EXPECT_TRUE(pdftest::StructureCorrecte(pdf_));
}

TEST_F(BandesQne, FichiersParPageAvecLesPositionsDeLaPage) {
  // Each page a layout of its own, every item written where it printed.
  auto t = Table({"NUM"}, Lignes(14, [](int i) { return std::vector<std::string>{"L" + Deux(i)}; }));
  std::string qne = Construire(kPageType);
  std::string base = dossier_ / "pages";
  moteur_.DestImp = diFichiers;
  moteur_.SetFichierSource(rtl::FromUtf8(qne));
  moteur_.FichierDestination = rtl::FromUtf8(base);
  moteur_.SetDonnees(t.get());
  moteur_.Executer();
  EXPECT_EQ(moteur_.NbPages, 2);
  ASSERT_TRUE(fs::exists(base + ".qne1"));
  ASSERT_TRUE(fs::exists(base + ".qne2"));
  EXPECT_FALSE(fs::exists(base + ".qne3"));
  qne::TModele page2 = qne::LireModele(rtl::FromUtf8(base + ".qne2"));
  EXPECT_EQ(page2.Entete.NomEtat, rtl::FromUtf8(qne).substr(0, 64));
  std::vector<std::pair<String, int>> vus;
  for (const qne::TEnreg& e : page2.Enregs) {
    if (e.Type == qne::teRubrique) vus.emplace_back(e.Caption, e.Top);
    if (e.Type == qne::teLabel) vus.emplace_back(e.Caption, e.Top);
  }
  // The header, the one detail of page 2 under it, the footer at 978.
  std::vector<std::pair<String, int>> attendu = {{u"ENTETE", 10}, {u"L14", 104}, {u"PIED", 982}};
  EXPECT_EQ(vus, attendu);
}
