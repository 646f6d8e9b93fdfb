// The layout builder, run as users run it, and its output read back.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/U_Zip.h"
#include "layout/U_FormatQNE.h"

using namespace qne;

namespace {

// ZYM_BINARY_DIR comes from the build as a string literal; the qnegen program must already be
// built there.
std::string Qnegen() { return std::string(ZYM_BINARY_DIR) + "/qnegen"; }

// Gives each test its own temporary directory and runs the real program through the shell. A test
// writes a description with Decrire, builds it with Lancer, then loads the result with Relire;
// erreur_ holds the messages of the latest run only.
class QneGen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(Qnegen())) << "build qnegen first";
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/qnegenXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs qnegen; its exit code, with what it wrote on stderr in erreur_.
  int Lancer(const std::string& args) {
    // The arguments are pasted in unquoted, so callers put their own single quotes around paths.
    // Both redirections go to the test's directory, which must exist by then.
    std::string cmd = "'" + Qnegen() + "' " + args + " 2>'" + dir_ + "/err' >'" + dir_ + "/out'";
    int rc = std::system(cmd.c_str());
    std::ifstream e(dir_ + "/err");
    erreur_.assign(std::istreambuf_iterator<char>(e), {});
    // std::system returns a wait status, not the exit code itself. A run that did not exit
    // normally gives -1, which matches none of the codes the tests expect.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  std::string Decrire(const std::string& texte) {
    std::string p = dir_ + "/d.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // qnegen opens it. Each call overwrites the same d.txt, so only the latest description
    // survives.
    std::ofstream(p) << texte;
    return p;
  }
  static TModele Relire(const std::string& fichier) { return LireModele(rtl::FromUtf8(fichier)); }

  std::string dir_, erreur_;
};

}  // namespace

TEST_F(QneGen, ExampleBuildsAndReadsBackInSavingOrder) {
  std::string exemple = std::string(ZYM_SOURCE_DIR) + "/layouts/exemple.txt";
  std::string sortie = dir_ + "/exemple.qne";
  ASSERT_EQ(Lancer("'" + exemple + "' '" + sortie + "'"), 0) << erreur_;
  TModele m = Relire(sortie);
  EXPECT_EQ(m.Version, 13);
  EXPECT_EQ(m.Entete.NomEtat, u"Exemple");
  EXPECT_EQ(m.Entete.TypeAcces, taNormal);
  EXPECT_EQ(m.Entete.Table, u"EXEMPLE");

  std::vector<String> bandes;
  // Carries the bottom of the previous band: the first band must start at 0 and each later one
  // exactly where the last ended.
  int32_t bas = 0;
  for (const auto& e : m.Enregs) {
    if (e.Type != teBande && e.Type != teRupture) continue;
    bandes.push_back(e.Nom);
    EXPECT_EQ(e.Top, bas) << "bands stack";
    bas = e.Bottom;
  }
  EXPECT_EQ(bandes, (std::vector<String>{u"HAUTDEPAGE", u"DEBUT_ETAB", u"DETAIL", u"FIN_ETAB", u"BASDEPAGE"}));
  ASSERT_FALSE(m.Enregs.empty());
  const TEnreg& dernier = m.Enregs.back();
  EXPECT_EQ(dernier.Type, teCalcul) << "formula fields are written after every other item";
  EXPECT_EQ(dernier.Code, u"TOTAL_BRUT");
  EXPECT_EQ(dernier.TypeCalcul, 1);
  EXPECT_EQ(dernier.Regle, u"[SAL_BRUT]");

  // These point into m.Enregs, so the vector must not change while they are used. The first label
  // found is taken as the title.
  const TEnreg* titre = nullptr;
  const TEnreg* brut = nullptr;
  for (const auto& e : m.Enregs) {
    if (e.Type == teLabel && !titre) titre = &e;
    if (e.Type == teRubrique && e.Code == u"SAL_BRUT") brut = &e;
  }
  ASSERT_NE(titre, nullptr);
  EXPECT_EQ(titre->Caption, u"Liste des salariés – exemple");
  EXPECT_EQ(titre->Police.Nom, u"Arial");
  EXPECT_EQ(titre->Police.Taille, 14);
  EXPECT_EQ(titre->Police.Style, 1);
  EXPECT_EQ(titre->Alignment, 2);
  EXPECT_EQ(titre->AncreStyle, 2);
  ASSERT_NE(brut, nullptr);
  EXPECT_EQ(brut->Caption, u"[SAL_BRUT]");
  EXPECT_EQ(brut->TypeChamp, 2);
  EXPECT_EQ(brut->Top, 104 + 1) << "item placed relative to its band";

  ASSERT_EQ(Lancer("--dump '" + sortie + "'"), 0) << erreur_;
}

TEST_F(QneGen, OlderVersionsAndZippedOutput) {
  // Gives two records, the band first and its dyna item second, which the indexes below rely on.
  std::string d = Decrire(
      "layout name=\"V\"\n"
      "band B kind=detail height=40\n"
      "  dyna x=0 y=0 w=100 h=16 code=C format=Monnetaire custom=\"x\"\n");
  ASSERT_EQ(Lancer("--version 9 '" + d + "' '" + dir_ + "/v9.qne'"), 0) << erreur_;
  TModele m = Relire(dir_ + "/v9.qne");
  EXPECT_EQ(m.Version, 9);
  ASSERT_EQ(m.Enregs.size(), 2u);
  EXPECT_EQ(m.Enregs[0].Nom, u"") << "bands have no name before version 13";
  EXPECT_EQ(m.Enregs[1].FormatPerso, u"") << "no custom format before version 10";

  std::string z = dir_ + "/z.qne";
  ASSERT_EQ(Lancer("--zip '" + d + "' '" + z + "'"), 0) << erreur_;
  EXPECT_TRUE(ZYMZip::EstFichierZip(rtl::FromUtf8(z)));
  EXPECT_EQ(ZYMZip::RetournerNomFichierDansZip(rtl::FromUtf8(z)), u"z.qne");
  // No working directory may remain beside the archive once it is written.
  EXPECT_FALSE(std::filesystem::exists(z + ".d"));
}

TEST_F(QneGen, FaultyDescriptionsAreRefusedWithTheirLine) {
  // Lines count from 1, with layout as the first. Among the cases, an item at y=10 with h=20 ends
  // at 30 in a band of height 20, and break R is opened but has no closing band.
  struct Cas { const char* texte; const char* attendu; } cas[] = {
      {"layout\nlabel x=0 y=0 w=10 h=10\n", "ligne 2"},
      {"layout\nband B height=20\nlabel x=0 y=10 w=10 h=20\n", "ligne 3 : l'élément sort de sa bande"},
      {"layout\nband B height=20\nlabel x=740 y=0 w=10 h=10\n", "ligne 3 : l'élément sort de sa bande"},
      {"layout\nband B height=20\nlabel x=0 y=0 w=3 h=10\n", "ligne 3"},
      {"layout\nband B height=20 kind=milieu\n", "valeur \"milieu\" inconnue pour kind"},
      {"layout\nband B height=20\nlabel x=0 y=0 w=10 h=10 couleur=#FF0000\n", "propriété inconnue \"couleur\""},
      {"layout\nband B height=20\nlabel x=0 y=0 w=10 h=10 gras\n", "mot inconnu \"gras\""},
      {"layout\nband B height=abc\n", "nombre attendu pour height"},
      {"layout\nband B height=20\ndyna x=0 y=0 w=10 h=10\n", "code= attendu"},
      {"layout\nband B height=20\nlabel text=\"ouvert\n", "guillemet non fermé"},
      {"layout\nbreak R kind=debutrupture height=20 field=X\nband D\n", "bande de fin"},
      {"layout\ntableau\n", "mot-clé inconnu \"tableau\""},
      {"band B height=20\nlayout\n", "ligne 2 : layout doit être la première ligne"},
      {"layout\nband height=20\n", "nom de bande attendu"},
      {"layout file=../x.qne\n", "file= est un nom de fichier seul"},
  };
  for (const auto& c : cas) {
    std::string sortie = dir_ + "/ko.qne";
    EXPECT_EQ(Lancer("'" + Decrire(c.texte) + "' '" + sortie + "'"), 1) << c.texte;
    EXPECT_NE(erreur_.find(c.attendu), std::string::npos) << c.texte << " -> " << erreur_;
    // A refused description must leave no output behind; since all cases share this path, a
    // leftover would also fail the cases after it.
    EXPECT_FALSE(std::filesystem::exists(sortie)) << c.texte;
  }
  // Command-line mistakes exit with 2, which sets them apart from the 1 of a faulty description.
  EXPECT_EQ(Lancer(""), 2);
  EXPECT_EQ(Lancer("--version 14 a b"), 2);
}

TEST_F(QneGen, QuotedTextsKeepTheirEqualsSignsAndEscapes) {
  // After C++ unescaping, the text property holds \"y\" and a # inside quotes. Only the # outside
  // quotes, on the band line, starts a comment.
  std::string d = Decrire(
      "layout name=\"a=b\"\n"
      "band B height=40 # a comment\n"
      "  label x=0 y=0 w=100 h=16 text=\"x = \\\"y\\\" # pas un commentaire\"\n"
      "  label x=0 y=20 w=100 h=16 text=\"\"\n");
  ASSERT_EQ(Lancer("'" + d + "' '" + dir_ + "/q.qne'"), 0) << erreur_;
  TModele m = Relire(dir_ + "/q.qne");
  EXPECT_EQ(m.Entete.NomEtat, u"a=b");
  ASSERT_EQ(m.Enregs.size(), 3u);
  EXPECT_EQ(m.Enregs[1].Caption, u"x = \"y\" # pas un commentaire");
  EXPECT_EQ(m.Enregs[2].Caption, u"");
}

TEST_F(QneGen, AllBuildsEveryDescriptionUnderItsFileName) {
  // Only desc is created here; the sortie directory is left for qnegen to make.
  std::filesystem::create_directory(dir_ + "/desc");
  std::ofstream(dir_ + "/desc/a.txt") << "layout name=A\nband B height=20\n";
  // file= replaces the name taken from b.txt, and its upper-case extension must be kept as
  // written.
  std::ofstream(dir_ + "/desc/b.txt") << "layout name=B file=\"liste_B.QNE\"\nband B height=20\n";
  std::ofstream(dir_ + "/desc/notes.md") << "not a description";
  ASSERT_EQ(Lancer("--all '" + dir_ + "/desc' '" + dir_ + "/sortie'"), 0) << erreur_;
  EXPECT_EQ(Relire(dir_ + "/sortie/a.qne").Entete.NomEtat, u"A");
  EXPECT_EQ(Relire(dir_ + "/sortie/liste_B.QNE").Entete.NomEtat, u"B");
  // Exactly two outputs shows that notes.md was skipped and that no b.qne was made beside
  // liste_B.QNE.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ + "/sortie"), {}), 2);
  // The keyword is band, so bande on the second line is a fault. With several descriptions in one
  // run, the message must name the file as well as the line.
  std::ofstream(dir_ + "/desc/c.txt") << "layout\nbande\n";
  EXPECT_EQ(Lancer("--all '" + dir_ + "/desc' '" + dir_ + "/sortie'"), 1);
  EXPECT_NE(erreur_.find("c.txt, ligne 2"), std::string::npos) << erreur_;
}
