// Whole layouts read from disk: plain, zipped, and the failures of each step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/U_Test.h"
#include "base/U_Zip.h"
#include "layout/U_FormatQNE.h"

using namespace qne;

namespace {

// Each test works in its own scratch folder, and TMPDIR points to a subfolder of it for as long as
// the test runs. EntreesTemp can therefore count what a load leaves behind without meeting files
// of other programs.
class QneModele : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so the template has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/qnemodXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // The user's temporary folder is a private folder of the test.
    std::filesystem::create_directory(dir_ + "/tmp");
    std::filesystem::permissions(dir_ + "/tmp", std::filesystem::perms::owner_all);
    const char* t = std::getenv("TMPDIR");
    // An unset TMPDIR and an empty one are both kept as an empty string; TearDown unsets the
    // variable in either case.
    ancien_ = t ? t : "";
    setenv("TMPDIR", (dir_ + "/tmp").c_str(), 1);
  }
  void TearDown() override {
    if (ancien_.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", ancien_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }
  static TModele Exemple() {
    TModele m;
    m.Entete.NomEtat = u"Modèle";
    TEnreg b;
    b.Type = teBande;
    b.Right = 748;
    b.Bottom = 100;
    b.Nom = u"DETAIL";
    TEnreg l;
    l.Type = teLabel;
    l.Left = 10;
    l.Top = 10;
    l.Right = 110;
    l.Bottom = 30;
    l.Caption = u"Bonjour";
    // The band comes first and its label second; the tests below rely on this order when they read
    // the caption from Enregs[1].
    m.Enregs = {b, l};
    return m;
  }
  String Ecrire(const std::string& nom, const std::string& octets) {
    // The unnamed stream is destroyed at the end of the statement, so the bytes are flushed and
    // the file closed before the path is returned.
    std::ofstream(dir_ + "/" + nom, std::ios::binary) << octets;
    return U(nom);
  }
  // A zip holding one file under the given entry name.
  String Zipper(const std::string& nom, const String& entree, const std::string& octets) {
    zip::TZipFile z;
    z.UTF8Support = false;
    z.Open(U(nom), zip::TZipMode::zmWrite);
    zip::TMemoryStream m;
    m.Data() = octets;
    z.Add(m, entree);
    z.Close();
    return U(nom);
  }
  String U(const std::string& nom) const { return rtl::FromUtf8(dir_ + "/" + nom); }
  // The empty braces give a default directory_iterator, which is the end of the range. The count
  // doesn't go into subfolders: a private folder left behind counts as one, whatever it holds.
  size_t EntreesTemp() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir_ + "/tmp"), {}));
  }
  std::string dir_, ancien_;
};

// Passes when the load throws EFormat with this code and argument. An exception of another type
// isn't caught here and fails the test by itself.
void AttendreEchec(const String& chemin, uint8_t code, const String& argument) {
  try {
    LireModele(chemin);
    ADD_FAILURE() << rtl::ToUtf8(chemin) << " accepted";
  } catch (const EFormat& e) {
    EXPECT_EQ(e.CodeErreur, code) << rtl::ToUtf8(chemin);
    EXPECT_EQ(e.Argument, argument);
  }
}

}  // namespace

TEST_F(QneModele, PlainAndZippedLayoutsLoadAlike) {
  std::string octets = EcrireModele(Exemple());
  String simple = Ecrire("simple.qne", octets);
  String memeNom = Zipper("zip.qne", u"zip.qne", octets);
  String autreNom = Zipper("autre.qne", u"dossier/intérieur.qne", octets);
  // All three paths end in .qne, so the extension can't tell an archive from a plain layout. The
  // third archive's entry has another name and a subfolder, so a load that looked for the
  // archive's own name inside would fail.
  for (const String& chemin : {simple, memeNom, autreNom}) {
    TModele m = LireModele(chemin);
    EXPECT_EQ(m.Version, 13);
    EXPECT_EQ(m.Entete.NomEtat, u"Modèle");
    ASSERT_EQ(m.Enregs.size(), 2u) << rtl::ToUtf8(chemin);
    EXPECT_EQ(m.Enregs[1].Caption, u"Bonjour");
  }
  EXPECT_EQ(EntreesTemp(), 0u) << "each load cleans its private folder";
}

// An archive kept in the temporary folder itself is neither overwritten by
// its extraction nor deleted afterwards.
TEST_F(QneModele, ArchiveInTheTemporaryFolderSurvivesItsLoad) {
  std::string octets = EcrireModele(Exemple());
  // Archive and entry share one name: extracting straight into the temporary folder would write
  // over the archive being read.
  String z = Zipper("tmp/garde.qne", u"garde.qne", octets);
  std::ifstream avant(rtl::ToUtf8(z), std::ios::binary);
  std::stringstream s1;
  s1 << avant.rdbuf();
  ASSERT_EQ(LireModele(z).Enregs.size(), 2u);
  std::ifstream apres(rtl::ToUtf8(z), std::ios::binary);
  std::stringstream s2;
  s2 << apres.rdbuf();
  EXPECT_EQ(s1.str(), s2.str());
  // The one entry left is the archive itself.
  EXPECT_EQ(EntreesTemp(), 1u);
}

TEST_F(QneModele, EachStepFailsWithItsCode) {
  U_Test_Initialiser();
  std::string octets = EcrireModele(Exemple());
  String absent = U("absent.qne");
  AttendreEchec(absent, ceOuvertureImpossible, absent);
  // The first two letters are those of a zip, and the rest isn't one: the failure expected is that
  // of the decompression, not of the format.
  String fauxZip = Ecrire("faux.qne", "PK pas une archive");
  AttendreEchec(fauxZip, ceDecompressionImpossible, fauxZip);
  // The entry name climbs one level. From a private folder inside dir_/tmp it would land in
  // dir_/tmp itself, which is where the check below looks.
  String evasion = Zipper("evasion.qne", u"../evasion.qne", octets);
  AttendreEchec(evasion, ceDecompressionImpossible, evasion);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/tmp/evasion.qne")) << "nothing lands beside the private folder";
  String sansSignature = Ecrire("texte.qne", "bonjour, pas un modèle");
  AttendreEchec(sansSignature, ceMauvaisFormat, sansSignature);
  String court = Ecrire("court.qne", octets.substr(0, 3));
  AttendreEchec(court, ceMauvaisFormat, court);
  // The length 3 is given because the bytes contain zeros, at which a plain C string would stop.
  // This failure carries an empty argument, where the others above carry the path.
  String endommage = Ecrire("endommage.qne", octets + std::string("\x01\x00\x00", 3));
  AttendreEchec(endommage, ceFichierEndommage, u"");
  // The cut leaves the start of the file intact, so the load gets past the format check and runs
  // out of bytes later. That raises EInOutError and not EFormat, hence no AttendreEchec here.
  String enTete = Ecrire("entete.qne", octets.substr(0, 600));
  EXPECT_THROW(LireModele(enTete), rtl::EInOutError);
  EXPECT_EQ(EntreesTemp(), 0u);
  U_Test_Finaliser();
}

TEST_F(QneModele, VersionsOutsideTheRangeAreRefusedEvenWithoutRecords) {
  // An empty layout of an unknown version would print a blank page as a
  // success: the file is refused as not being a layout, records or not.
  for (int version : {3, 14, 200}) {
    for (bool avecEnregs : {false, true}) {
      TModele modele = avecEnregs ? Exemple() : TModele();
      // The file is written in a version the writer is given elsewhere or by default, then byte 4
      // is overwritten with the refused number. Version 3 starts from a version 4 file, 14 and 200
      // from a version 13 one.
      std::string octets = EcrireModele(modele, version == 3 ? 4 : 13);
      octets[4] = static_cast<char>(version);
      const String chemin = Ecrire("v.qne", octets);
      AttendreEchec(chemin, ceMauvaisFormat, chemin);
    }
  }
}
