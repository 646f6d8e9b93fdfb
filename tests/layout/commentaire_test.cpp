// Comment zones: the rich-text reader, the merge codes, the full-page and
// flowing drawing, and layouts built by the layout builder printed to PDF.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "layout/U_ChampDynamique.h"
#include "layout/U_Commentaire.h"
#include "layout/U_CreationComposants.h"
#include "layout/U_FichiersEditeur.h"
#include "layout/bandes_outils.h"
#include "platform/memtable/MemTable.h"
#include "platform/pdf_outils.h"
#include "platform/richtext/RichText.h"

namespace fs = std::filesystem;

namespace {

std::string Rtf(const std::string& corps) {
  return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
         "{\\colortbl ;\\red255\\green0\\blue0;}\\viewkind4\\uc1\\pard\\f0\\fs20 " +
         corps + "}";
}

// Binary mode keeps line ends and Windows-1252 bytes as given. The stream is a temporary, closed
// at the end of the statement, so the content is written out before the caller reads it back.
void Ecrire(const std::string& chemin, const std::string& contenu) { std::ofstream(chemin, std::ios::binary) << contenu; }

// The search resumes one character after the start of a match, so overlapping matches count too:
// "aa" is found twice in "aaa".
int Occurrences(const std::string& s, const std::string& mot) {
  int n = 0;
  for (size_t p = s.find(mot); p != std::string::npos; p = s.find(mot, p + 1)) ++n;
  return n;
}

}  // namespace

// Feeds the reader one string with escapes, paragraph settings and hidden groups. Three \par give
// three paragraphs: the last one opens no fourth.
TEST(RichText, LecteurRtf) {
  richtext::TDocument d;
  d.ChargerRtf(Rtf("\\qc Titre \\b gras\\b0  fin\\par\\pard\\qr\\fs32 \\'e9t\\'e9 \\u8364? \\{x\\}\\line suite\\par "
                   "{\\*\\generator Rien;}{\\info{\\title cache}}\\i\\ul\\cf1 rouge\\par"));
  ASSERT_EQ(d.Paragraphes.size(), 3u);
  EXPECT_EQ(d.Paragraphes[0].Text, u"Titre gras fin");
  EXPECT_EQ(d.Paragraphes[0].Align, richtext::TAlign::Center);
  const auto& p0 = d.Paragraphes[0];
  // A paragraph's Formats holds, for a character position, an index into the document's Formats.
  // In "Titre gras fin" position 0 is the T, 6 the g of the bold word and 11 the f after it.
  EXPECT_FALSE(d.Formats[p0.Formats[0]].Bold);
  EXPECT_TRUE(d.Formats[p0.Formats[6]].Bold);     // "gras"
  EXPECT_FALSE(d.Formats[p0.Formats[11]].Bold);   // "fin"
  EXPECT_EQ(d.Formats[p0.Formats[0]].Font, u"Arial");
  EXPECT_EQ(d.Formats[p0.Formats[0]].HalfPoints, 20);
  EXPECT_EQ(d.Paragraphes[1].Text, u"été € {x}\nsuite");
  EXPECT_EQ(d.Paragraphes[1].Align, richtext::TAlign::Right);
  EXPECT_EQ(d.Formats[d.Paragraphes[1].Formats[0]].HalfPoints, 32);
  const auto& f2 = d.Formats[d.Paragraphes[2].Formats[0]];
  EXPECT_EQ(d.Paragraphes[2].Text, u"rouge");
  EXPECT_TRUE(f2.Italic && f2.Underline);
  // The colour table opens with an empty entry, number 0, so \cf1 is the red one.
  EXPECT_EQ(f2.Color, canvas::clRed);

  // The minimal file holds one empty paragraph, gone with the trailing blanks.
  d.ChargerRtf(kRtfMinimal);
  // d held three paragraphs before this load, so an empty result also shows that loading replaces
  // the earlier content.
  d.SupprimerBlancsFinaux();
  EXPECT_TRUE(d.Paragraphes.empty());
  // Text without an RTF header is an error at this level; it is the comment zone that accepts
  // plain text, as FichiersTexteEtRtfAbime shows.
  EXPECT_THROW(d.ChargerRtf("pas du rtf"), rtl::Exception);
  // Deep nesting is refused rather than followed.
  EXPECT_THROW(d.ChargerRtf("{\\rtf1" + std::string(5000, '{')), rtl::Exception);
}

TEST(RichText, CoupureEnLignes) {
  canvas::TBitmap bmp(400, 400);
  canvas::TCanvas c(bmp);
  richtext::TDocument d;
  d.ChargerRtf(Rtf("un deux trois quatre cinq six sept huit neuf dix\\par\\par Anticonstitutionnellement\\par"));
  // Lines are cut for a width of 100 pixels, with 96/72 pixels to the point.
  richtext::TMiseEnPage m(d, c, 100, 96.0 / 72);
  const auto& l = m.Lignes();
  ASSERT_GE(l.size(), 5u);
  String tout;
  for (const auto& x : l) {
    EXPECT_LE(x.Largeur, 100);
    // Debut and Fin are offsets in the paragraph's text, Fin excluded. A bar closes every line, so
    // an empty paragraph shows up as two bars in a row.
    tout += d.Paragraphes[x.Paragraphe].Text.substr(x.Debut, x.Fin - x.Debut) + u"|";
  }
  // Breaks fall at blanks, which no line starts or ends with; an empty
  // paragraph is a line; a word wider than the width is cut.
  EXPECT_TRUE(std::regex_search(rtl::ToUtf8(tout), std::regex("^un deux [^|]*\\|[a-z]")));
  EXPECT_EQ(rtl::ToUtf8(tout).find(" |"), std::string::npos) << rtl::ToUtf8(tout);
  EXPECT_NE(rtl::ToUtf8(tout).find("dix||Anti"), std::string::npos) << rtl::ToUtf8(tout);
  int hauteur = l[0].Hauteur;
  EXPECT_GT(hauteur, 0);
  std::vector<size_t> pages = m.Pages(hauteur * 2);
  // Two lines fit a page, so the page count is half the line count rounded up: 5 lines need 3
  // pages. This relies on the lines having one font and so one height.
  EXPECT_EQ(pages.size(), (l.size() + 1) / 2);
  EXPECT_EQ(m.Dessiner(c, 0, 0, hauteur * 2 + hauteur / 2, 1), 3u);
}

// Checks alignment by where the ink lands, not just by the setting read from the text.
TEST(RichText, Alignements) {
  struct Cas {
    const char* commande;
    richtext::TAlign align;
  } cas[] = {{"\\ql", richtext::TAlign::Left},
             {"\\qr", richtext::TAlign::Right},
             {"\\qc", richtext::TAlign::Center},
             {"\\qj", richtext::TAlign::Justify}};
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.commande);
    canvas::TBitmap bmp(200, 100);
    canvas::TCanvas c(bmp);
    c.Brush = {canvas::clWhite, canvas::TBrushStyle::bsSolid};
    c.FillRect({0, 0, 200, 100});
    richtext::TDocument d;
    d.ChargerRtf(Rtf(std::string(k.commande) + " aa bb cc dd ee ff gg hh ii jj kk ll mm nn oo pp\\par"));
    ASSERT_EQ(d.Paragraphes[0].Align, k.align);
    richtext::TMiseEnPage m(d, c, 150, 96.0 / 72);
    // The first line must have another after it, since justified text commonly leaves a
    // paragraph's last line unstretched.
    ASSERT_GE(m.Lignes().size(), 2u);
    m.Dessiner(c, 0, 0, 100, 0);
    // The ink of the first line, from its leftmost to its rightmost column.
    int gauche = 200, droite = -1;
    for (int y = 0; y < m.Lignes()[0].Hauteur; ++y)
      for (int x = 0; x < 200; ++x)
        if (canvas::ColorToRGB(bmp.Pixel(x, y)) != canvas::clWhite) {
          gauche = std::min(gauche, x);
          droite = std::max(droite, x);
        }
    // droite is still -1 if no ink was found, and the comparisons below would then mean nothing.
    ASSERT_GE(droite, 0);
    EXPECT_LT(droite, 152);
    // The words do not fill the 150 pixels by themselves, so a left-aligned line stops short of
    // 145 while a justified one is spread up to it. A centred line has its middle near 75, half of
    // 150, with a slack of 3 for glyph edges and rounding.
    switch (k.align) {
      case richtext::TAlign::Left: EXPECT_LE(gauche, 2); EXPECT_LT(droite, 145); break;
      case richtext::TAlign::Right: EXPECT_GT(gauche, 3); EXPECT_GE(droite, 145); break;
      case richtext::TAlign::Center: EXPECT_NEAR((gauche + droite) / 2.0, 75, 3); break;
      case richtext::TAlign::Justify: EXPECT_LE(gauche, 2); EXPECT_GE(droite, 145); break;
    }
  }
}

// Shared ground for the zone tests: a folder per test, a print engine, and helpers that go from a
// text description to a binary layout, to a PDF, to its text. Imprimer must run before Page or
// Pages, which read the file named by pdf_.
class Commentaire : public ::testing::Test {
 protected:
  // The running test's name goes into the folder name, so two tests do not write over each other's
  // files.
  Commentaire() : dossier_(std::string("commentaire_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
  void SetUp() override {
    U_FichiersEditeur_Initialiser();
    U_Commentaire_Initialiser();
  }
  // Shuts the two units down in the reverse of the order SetUp started them.
  void TearDown() override {
    U_Commentaire_Finaliser();
    U_FichiersEditeur_Finaliser();
  }

  // Writes the description, has the qnegen program turn it into a layout file and returns that
  // file's path. The names are fixed, so a second call in the same test replaces the first layout.
  // A failure is reported with EXPECT, because ASSERT cannot be used in a function that returns a
  // value.
  std::string Construire(const std::string& description) {
    std::string txt = dossier_ / "modele.txt", qne = dossier_ / "modele.qne";
    std::ofstream(txt) << description;
    int rc = 0;
    std::string sortie = pdftest::Executer("'" + std::string(ZYM_BINARY_DIR) + "/qnegen' '" + txt + "' '" + qne + "'", &rc);
    EXPECT_EQ(rc, 0) << sortie;
    return qne;
  }
  // The source, destination and data must be set before Executer. donnees is null for the layouts
  // that name no table.
  void Imprimer(const std::string& description, db::TDataSet* donnees) {
    pdf_ = dossier_ / "etat.pdf";
    moteur_.SetFichierSource(rtl::FromUtf8(Construire(description)));
    moteur_.FichierDestination = rtl::FromUtf8(pdf_);
    moteur_.SetDonnees(donnees);
    moteur_.Executer();
  }
  // n counts from 1. The -layout option keeps the text in its place on the page, so positions in
  // the string follow the order from top to bottom.
  std::string Page(int n) {
    return pdftest::Executer("pdftotext -layout -f " + std::to_string(n) + " -l " + std::to_string(n) + " '" + pdf_ + "' -");
  }
  // Gives -1 when pdfinfo prints no page count, so a missing or broken PDF fails the comparison
  // instead of throwing in stoi.
  int Pages() {
    std::string info = pdftest::Executer("pdfinfo '" + pdf_ + "'");
    std::smatch m;
    return std::regex_search(info, m, std::regex("Pages: +([0-9]+)")) ? std::stoi(m[1]) : -1;
  }

  pdftest::DossierTemp dossier_;
  // Only the address matters: the engine takes it as its owner. It is declared before moteur_
  // because members are initialised in order of declaration.
  int proprietaire_ = 0;
  TImpressionQNE moteur_{&proprietaire_};
  std::string pdf_;
};

TEST_F(Commentaire, CodesDeFusion) {
  auto t = bandestest::Table({"NOM", "VILLE"}, {{"Dupont", "Lyon"}});
  TCCommentaire z;
  z.Donnees = t.get();
  std::vector<std::pair<String, TTypeChamp>> appels;
  // Records the code and type before doing anything else, then gives a value to two codes and
  // throws for a third. The codes it leaves alone, such as NOM, fall through to the dataset.
  z.SurCodeCommentaire = [&](TCChampDynamique& c) {
    appels.push_back({c.Code(), c.TypeChamp});
    if (c.Code() == u"TOTAL") c.SetEnDecimal(1234.5);
    if (c.Code() == u"CROCHETS") c.SetEnChaine(u"[a]b[c]");
    if (c.Code() == u"PANNE") throw rtl::Exception(u"panne");
  };
  // The value 1234.5 comes out in three shapes according to the suffix: "1 234,50" is 8
  // characters, so 4 blanks fill it up to 12. The middle rows are suffixes that are cut short or
  // unknown. #DA is a good suffix, so in the last row it is the exception that gives #VALEUR.
  struct Cas {
    const char16_t* code;
    const char16_t* texte;
  } cas[] = {
      {u"TOTAL#DMD", u"    1 234,50"},  // right-aligned in 12 characters
      {u"total#dm", u"1 234,50"},      // upper-cased
      {u"TOTAL", u"1234,5"},           // a callback field in plain text
      {u"NOM#RA", u"Dupont"},          // from the dataset
      {u"NOM#R", u"#VALEUR"},
      {u"NOM#XA", u"#VALEUR"},
      {u"NOM#RQ", u"#VALEUR"},
      {u"PANNE#DA", u"#VALEUR"},
  };
  for (const Cas& c : cas) {
    String texte;
    z.EvaluerCodeCommentaire(c.code, texte);
    EXPECT_EQ(rtl::ToUtf8(texte), rtl::ToUtf8(c.texte)) << rtl::ToUtf8(c.code);
  }
  EXPECT_TRUE(t->Active());
  ASSERT_FALSE(appels.empty());
  // The callback sees the code without its suffix, and the field already has the type the suffix
  // asks for.
  EXPECT_EQ(appels[0].first, u"TOTAL");
  EXPECT_EQ(appels[0].second, tcMonnetaire);

  // In a file: every code replaced, brackets of values dropped, text around kept.
  std::string f = dossier_ / "codes.rtf";
  Ecrire(f, Rtf("Client [NOM#RA] de [VILLE#RA] : [CROCHETS] et [NOM#R].\\par"));
  z.Chemin = rtl::FromUtf8(dossier_.Chemin.string());
  z.Fichier = u"codes.rtf";
  z.ChargerFichierRTF();
  EXPECT_EQ(z.Document().Texte(), u"Client Dupont de Lyon : abc et #VALEUR.");
  // Without a callback the codes stay as they are.
  z.SurCodeCommentaire = nullptr;
  // The dataset is still attached, yet [NOM#RA] stays as well: the presence of a callback turns
  // merging on, even for codes the dataset could answer.
  z.ChargerFichierRTF();
  EXPECT_EQ(z.Document().Texte(), u"Client [NOM#RA] de [VILLE#RA] : [CROCHETS] et [NOM#R].");
}

// Loading a file that does not exist creates it with the minimal content, compared here byte for
// byte, and leaves the zone with no paragraph.
TEST_F(Commentaire, FichierAbsentCreeVide) {
  TCCommentaire z;
  z.Chemin = rtl::FromUtf8(dossier_.Chemin.string());
  z.Fichier = u"absent.rtf";
  z.SurCodeCommentaire = [](TCChampDynamique&) {};
  z.ChargerFichierRTF();
  EXPECT_TRUE(z.Document().Paragraphes.empty());
  std::ifstream in(dossier_ / "absent.rtf", std::ios::binary);
  std::string contenu((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(contenu, kRtfMinimal);
}

TEST_F(Commentaire, FichiersTexteEtRtfAbime) {
  TCCommentaire z;
  z.Chemin = rtl::FromUtf8(dossier_.Chemin.string());
  z.SurCodeCommentaire = [](TCChampDynamique& c) { c.SetEnChaine(u"Martin"); };
  // Without an RTF header the bytes are read as Windows-1252; the inner line end is kept and the
  // last one dropped. \'zz is no hexadecimal pair, so the escape goes and its letters stay as
  // text, and the end of the file closes the open group. A \* group with an unknown name is
  // skipped whole.
  struct Cas {
    const char* contenu;
    const char16_t* texte;
  } cas[] = {
      {"Cher [NOM#DA],\r\nsuite \xe9t\xe9\r\n", u"Cher Martin,\r\nsuite été"},  // plain Windows-1252 text
      {"{\\rtf1 Mal \\'zzcod\\'e9 [NOM]\\par", u"Mal zzcodé Martin"},           // bad escape, unclosed group
      {"{\\rtf1 {\\*\\inconnu cache}vu\\par}", u"vu"},
  };
  for (const Cas& c : cas) {
    // The cases share one file name, so each load has to read the file again.
    Ecrire(dossier_ / "texte.rtf", c.contenu);
    z.Fichier = u"texte.rtf";
    z.ChargerFichierRTF();
    EXPECT_EQ(rtl::ToUtf8(z.Document().Texte()), rtl::ToUtf8(c.texte)) << c.contenu;
  }
}

TEST_F(Commentaire, PageCompleteEtTexteContinu) {
  std::string corps;
  for (int i = 1; i <= 60; ++i) corps += "Ligne " + std::to_string(i) + "\\par ";
  Ecrire(dossier_ / "long.rtf", Rtf(corps));
  canvas::TBitmap bmp(800, 1200);
  canvas::TCanvas c(bmp);
  TCBande bande;
  bande.SetBounds(0, 0, 300, 400);
  TCCommentaire z;
  z.Chemin = rtl::FromUtf8(dossier_.Chemin.string());
  z.Fichier = u"long.rtf";
  z.SetBandeMere(&bande);
  // Going full page takes over the band's rectangle and removes the outline and the background.
  // The band is given first, as the rectangle comes from it.
  z.SetPageComplete(true);
  EXPECT_EQ(z.BoundsRect(), bande.BoundsRect());
  EXPECT_EQ(z.Contour(), 0);
  EXPECT_EQ(z.Brush.Style, canvas::TBrushStyle::bsClear);
  z.ChargerFichierRTF();
  // 60 lines of 10 points (15 units each) in 400 - 24 units: 25 lines a page, 3 pages.
  std::vector<int> attendu = {1, 1, 0, 0};
  for (int page = 1; page <= 4; ++page) {
    z.NumeroDePageLocal = page;
    // In this mode NumeroDePageLocal chooses the part to draw and LgnDebut just tells whether more
    // follows: 1 after pages 1 and 2, 0 after the last one, and still 0 for page 4, which has no
    // text left.
    z.Dessiner(c, z.BoundsRect(), diPDF);
    EXPECT_EQ(z.LgnDebut, attendu[page - 1]) << "page " << page;
  }
  // Flowing: each print goes on from the first line left undrawn.
  z.SetPageComplete(false);
  // In flowing mode LgnDebut is the line to go on from, counted from 1, and 0 means from the top.
  // With 25 lines a print it goes 26, 51, then 0 once the last 10 lines are out.
  z.LgnDebut = 0;
  std::vector<int> suites;
  for (int i = 0; i < 4; ++i) {
    z.Dessiner(c, z.BoundsRect(), diPDF);
    suites.push_back(z.LgnDebut);
  }
  // Exhausted (0), the next print starts the text again.
  EXPECT_EQ(suites, (std::vector<int>{26, 51, 0, 26}));
  // A zone no taller than its margins draws nothing and moves nothing.
  z.LgnDebut = 26;
  z.Dessiner(c, {0, 0, 300, 20}, diPDF);
  EXPECT_EQ(z.LgnDebut, 26);
}

// Takes a zone from description to layout file to object, then checks that its record body
// survives a copy and a paste byte for byte.
TEST_F(Commentaire, EnregistrementAllerRetour) {
  std::string qne = Construire(R"Q(layout name="Z" access=enreg
band FDP kind=fdp height=1078
  commentaire x=10 y=20 w=300 h=200 path="/srv/notes" file="lettre.rtf" align=right pen=2 font="Arial" size=11 bold
)Q");
  TListeBandes bandes;
  TListeComposants items;
  TEnregHeader h;
  ChargerModele(rtl::FromUtf8(qne), h, bandes, items, String());
  ASSERT_EQ(items.NbComposants(), 1);
  auto* z = dynamic_cast<TCCommentaire*>(items.LComposant(1));
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->BoundsRect(), canvas::Rect(10, 20, 310, 220));
  EXPECT_EQ(z->Chemin, u"/srv/notes");
  EXPECT_EQ(z->Fichier, u"lettre.rtf");
  EXPECT_EQ(z->Alignement, taRightJustify);
  EXPECT_EQ(z->Contour(), 2);
  EXPECT_EQ(z->Font.Name, u"Arial");
  EXPECT_EQ(z->Font.Size(), 11);
  EXPECT_TRUE(z->Font.Style & canvas::fsBold);
  TCorpsEnreg corps = z->Copier();
  ASSERT_EQ(corps.size(), 586u);
  TCCommentaire copie;
  copie.Coller(corps.data(), corps.size());
  EXPECT_EQ(copie.Copier(), corps);
  // The child lists are emptied first, so that no band still points to an item once the items are
  // destroyed; the bands go last.
  for (int i = 1; i <= bandes.NbComposants(); ++i) bandes.LBande(i)->ComposantsEnfants().ToutEffacer();
  items.DetruireComposants();
  bandes.DetruireComposants();
}

TEST_F(Commentaire, FichesParPageDeCommentaire) {
  // A page form without a zone gets a full-page one; the text prints page by
  // page, its codes merged by the engine's callback.
  std::string corps = "Bonjour [NOM#DA],\\par ";
  for (int i = 1; i <= 150; ++i) corps += "Paragraphe num\\'e9ro " + std::to_string(i) + "\\par ";
  Ecrire(dossier_ / "lettre.rtf", Rtf(corps));
  std::string modele = R"Q(layout name="Lettre" access=commentaire commentpath=")Q" + dossier_.Chemin.string() +
                       R"Q(" commentfile="lettre.rtf"
band FDP kind=fdp height=1078
)Q";
  moteur_.SurEvaluerCommentaires = [](TCChampDynamique& c) { c.SetEnChaine(u"Mme Durand"); };
  Imprimer(modele, nullptr);
  // 151 lines of 15 units in 1078 - 24: 70 a page.
  EXPECT_EQ(moteur_.NbPages, 3);
  EXPECT_EQ(Pages(), 3);
  std::string p1 = Page(1), p2 = Page(2), p3 = Page(3);
  EXPECT_NE(p1.find("Bonjour Mme Durand,"), std::string::npos) << p1;
  // Page 1 holds the greeting and paragraphs 1 to 69, page 2 paragraphs 70 to 139, and page 3 the
  // last 11.
  EXPECT_NE(p1.find("Paragraphe numéro 69\n"), std::string::npos);
  EXPECT_EQ(p1.find("Paragraphe numéro 70\n"), std::string::npos);
  EXPECT_NE(p2.find("Paragraphe numéro 70\n"), std::string::npos);
  EXPECT_NE(p3.find("Paragraphe numéro 150"), std::string::npos);
  EXPECT_EQ(p3.find("Paragraphe numéro 139\n"), std::string::npos);
}

TEST_F(Commentaire, FichesCommentaireSansProgresEchoue) {
  // A zone too small for any line would make pages without end.
  Ecrire(dossier_ / "court.rtf", Rtf("Texte\\par"));
  std::string modele = R"Q(layout name="Z" access=commentaire commentpath=")Q" + dossier_.Chemin.string() +
                       R"Q(" commentfile="court.rtf"
band FDP kind=fdp height=1078
  commentaire x=10 y=10 w=300 h=20
)Q";
  try {
    // The zone is 20 units high, less than the 24 its margins take, so a print moves nothing. The
    // engine has to notice this and stop with an error that names the file.
    Imprimer(modele, nullptr);
    ADD_FAILURE();
  } catch (const EMoteurImpression& e) {
    EXPECT_EQ(e.CodeErreur, ceErreurCommentaires);
    EXPECT_EQ(e.Message(), u"Erreur de fichier de commentaires (court.rtf) !");
  }
}

// In a normal report the comment file is printed after the details and runs on over as many pages
// as it needs, each with its header and footer.
TEST_F(Commentaire, CommentaireFinalSurPlusieursPages) {
  std::string corps;
  for (int i = 1; i <= 80; ++i) corps += "Remarque " + std::to_string(i) + " [TOTAL]\\par ";
  Ecrire(dossier_ / "fin.rtf", Rtf(corps));
  std::string modele = R"Q(layout name="Fin" access=normal table=T commentpath=")Q" + dossier_.Chemin.string() +
                       R"Q(" commentfile="fin.rtf"
font font="Arial" size=10
band HAUTDEPAGE kind=hautdepage height=100
  label x=10 y=10 w=300 h=20 text="ENTETE"
band DETAIL kind=detail height=64
  rubrique x=10 y=4 w=200 h=20 code=NUM
band BASDEPAGE kind=basdepage height=100
  label x=10 y=4 w=300 h=20 text="PIED"
)Q";
  moteur_.SurEvaluerCommentaires = [](TCChampDynamique& c) { c.SetEnChaine(u"42"); };
  {
    // Without any detail the comment starts under the first page's header
    // and stops above its footer.
    auto vide = bandestest::Table({"NUM"}, {});
    Imprimer(modele, vide.get());
    std::string p1 = Page(1);
    EXPECT_NE(p1.find("Remarque 1 42"), std::string::npos) << p1;
    // The body is 1078 - 200 = 878 units; less the 24 of margins, 854 hold 56 lines of 15. The
    // other 24 lines go to page 2.
    EXPECT_NE(p1.find("Remarque 56 42"), std::string::npos);
    EXPECT_EQ(p1.find("Remarque 57 42"), std::string::npos);
    EXPECT_LT(p1.find("ENTETE"), p1.find("Remarque 1 42"));
    EXPECT_GT(p1.find("PIED"), p1.find("Remarque 56 42"));
    EXPECT_EQ(Pages(), 2);
    // The same engine prints again below, so it is reset first.
    moteur_.Reinitialiser();
  }
  // 12 details end at 868: 110 units are left, less than an eighth of the page,
  // so the comment opens page 2 under the header.
  std::vector<std::vector<std::string>> lignes;
  for (int i = 1; i <= 12; ++i) lignes.push_back({"N" + std::to_string(i)});
  auto t = bandestest::Table({"NUM"}, lignes);
  Imprimer(modele, t.get());
  std::string p1 = Page(1), p2 = Page(2);
  // The eighth is taken of the full 1078 units, 134.75. An eighth of the 878 between header and
  // footer would be 109.75, and the 110 left would pass.
  EXPECT_EQ(p1.find("Remarque"), std::string::npos) << p1;
  EXPECT_NE(p2.find("Remarque 1 42"), std::string::npos) << p2;
  // 878 - 24 units a page at 15 a line: 56 lines on page 2, the rest on page 3.
  EXPECT_NE(p2.find("Remarque 56 42"), std::string::npos);
  EXPECT_EQ(p2.find("Remarque 57 42"), std::string::npos);
  std::string p3 = Page(3);
  EXPECT_NE(p3.find("Remarque 57 42"), std::string::npos) << p3;
  EXPECT_NE(p3.find("Remarque 80 42"), std::string::npos);
  EXPECT_EQ(Pages(), 3);
  for (int p = 1; p <= 3; ++p) {
    EXPECT_EQ(Occurrences(Page(p), "ENTETE"), 1) << p;
    EXPECT_EQ(Occurrences(Page(p), "PIED"), 1) << p;
  }
}

TEST_F(Commentaire, CommentaireFinalTropGrandAbandonne) {
  // A line taller than a whole page body: the trailing comment stops and the
  // report still ends with its footer.
  Ecrire(dossier_ / "geant.rtf", Rtf("\\fs1900 X\\par"));
  // \fs1900 is 950 points, about 1267 units at 96/72, against a page of 1078. One detail is enough
  // to have the comment follow it.
  auto t = bandestest::Table({"NUM"}, {{"N1"}});
  Imprimer(R"Q(layout name="Fin" access=normal table=T commentpath=")Q" + dossier_.Chemin.string() + R"Q(" commentfile="geant.rtf"
band HAUTDEPAGE kind=hautdepage height=100
band DETAIL kind=detail height=64
  rubrique x=10 y=4 w=200 h=20 code=NUM
band BASDEPAGE kind=basdepage height=100
  label x=10 y=4 w=300 h=20 text="PIED"
)Q", t.get());
  EXPECT_LE(Pages(), 2);
  // The engine's own count must agree with the PDF even when the comment is given up.
  EXPECT_EQ(moteur_.NbPages, Pages());
  EXPECT_EQ(Occurrences(Page(Pages()), "PIED"), 1);
}

TEST_F(Commentaire, PoliceDuFichierDeStyle) {
  // With a style file the whole text takes the style's comment label font.
  Ecrire(dossier_ / "note.rtf", Rtf("Note \\b en gras\\b0  du style\\par"));
  std::string style = dossier_ / "style.qne";
  {
    // The style layout is built by hand, as Construire would use the names that Imprimer
    // overwrites a moment later. Its label marked style=commentaire carries the font that comment
    // zones are to take.
    std::ofstream(dossier_ / "style.txt") << R"Q(layout name="Style" access=enreg
band FDP kind=fdp height=1078
  label x=10 y=10 w=200 h=20 text="comm" font="Courier New" size=14 color=#0000FF style=commentaire
)Q";
    int rc = 0;
    std::string out = pdftest::Executer("'" + std::string(ZYM_BINARY_DIR) + "/qnegen' '" + (dossier_ / "style.txt") +
                                        "' '" + style + "'", &rc);
    ASSERT_EQ(rc, 0) << out;
  }
  moteur_.FichierStyle = rtl::FromUtf8(style);
  Imprimer(R"Q(layout name="Note" access=enreg commentpath=")Q" + dossier_.Chemin.string() + R"Q(" commentfile="note.rtf"
band FDP kind=fdp height=1078
  commentaire x=10 y=10 w=500 h=300 style=commentaire
)Q", nullptr);
  EXPECT_EQ(moteur_.FontZoneCommentaire.Name, u"Courier New");
  EXPECT_EQ(moteur_.FontZoneCommentaire.Size(), 14);
  EXPECT_NE(Page(1).find("Note en gras du style"), std::string::npos) << Page(1);
  std::string polices = pdftest::Executer("pdffonts '" + pdf_ + "'");
  // The test looks for part of a font name, so it expects the system to supply Courier New through
  // a face with Mono in its name. The note itself asks for Arial.
  EXPECT_NE(polices.find("Mono"), std::string::npos) << polices;
  EXPECT_EQ(polices.find("Serif"), std::string::npos) << polices;
}
