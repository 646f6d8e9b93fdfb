// The summary end to end through the exports, on a Jet stand-in file and on
// MariaDB with the same sample data: flags, identifiers, sections, failures,
// the last error and the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ZymEditionDsn.h"
#include "platform/rtl/DateTime.h"
#include "base/U_ZYMLog.h"
#include "data/OutilsTest.h"
#include "reports/OutilsEdition.h"

namespace {

// Returns the bytes unchanged, which matters for the log, whose text isn't UTF-8. A file that
// can't be opened gives an empty string, so Lignes then returns 0.
std::string LireFichier(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string Echantillon(const char* nom) { return outils::LireEchantillon(nom); }

String DerniereErreur() {
  uint8_t octets[4096];
  int32_t n = RetournerMessageErreur(octets, 0, sizeof octets);
  String s;
  for (int32_t i = 0; i + 1 < n; i += 2) s.push_back(static_cast<char16_t>(octets[i] | (octets[i + 1] << 8)));
  return s;
}

// Runs the checks on an engine the fixture has created.
class ExportsSynthese {
 public:
  // Opens the log in the test's folder, so it must be constructed before the calls whose log lines
  // are counted. The folder is held by reference and has to outlive this object.
  explicit ExportsSynthese(const outils::DossierTemp& d) : dossier_(d) {
    ZYMLog::CreerFichierLog(rtl::FromUtf8(dossier_.Chemin().string()), u"exports.rpt", true);
  }
  // Callers compare two counts and never rely on one alone, so lines written when the log is
  // created don't matter.
  int Lignes() const {
    std::istringstream in(LireFichier(dossier_ / "exports.rpt"));
    std::string l;
    int n = 0;
    while (std::getline(in, l)) ++n;
    return n;
  }
  // The first flag is set apart from the rest, which all receive the same value. A call can thus
  // ask for the payments alone, for everything or for nothing.
  uint32_t Synthese(int64_t id, const std::string& pdf, int32_t versement, int32_t autres) {
    const String dest = rtl::FromUtf8(dossier_ / pdf);
    const int32_t a = autres;
    return EditerSynthese(id, dest.c_str(), versement, a, a, a, a, a, a, a, a, a, a, a, a, a, a);
  }
  bool Existe(const std::string& pdf) const { return std::filesystem::exists(dossier_ / pdf); }

  // The same checks run on both kinds of database. The successful prints come first, then the
  // failures in an order that the log counts depend on.
  void Verifier() {
    EXPECT_EQ(Synthese(1, "tout.pdf", 1, 1), 0u) << rtl::ToUtf8(DerniereErreur());
    EXPECT_TRUE(Existe("tout.pdf"));
    EXPECT_EQ(DerniereErreur(), u"");

    // 2 and -1 are true: with no other section, a false flag would leave
    // nothing to print.
    EXPECT_EQ(Synthese(1, "deux.pdf", 2, 0), 0u) << rtl::ToUtf8(DerniereErreur());
    EXPECT_EQ(Synthese(1, "moins_un.pdf", -1, 0), 0u) << rtl::ToUtf8(DerniereErreur());

    // Taken after the successful prints, so the differences below come from the failures alone.
    const int avant = Lignes();
    EXPECT_EQ(Synthese(1, "vide.pdf", 0, 0), 1u) << "no section asked";
    EXPECT_EQ(DerniereErreur(), u"Aucune donnée à éditer !");
    // Declaration 2 (a work-stoppage notice) has no payment.
    EXPECT_EQ(Synthese(2, "sans_donnees.pdf", 1, 0), 1u);
    EXPECT_EQ(DerniereErreur(), u"Aucune donnée à éditer !");
    EXPECT_FALSE(Existe("vide.pdf"));
    EXPECT_FALSE(Existe("sans_donnees.pdf"));
    EXPECT_EQ(Lignes(), avant) << "nothing to print is not logged";

    // This is 2^31, one more than a signed 32-bit integer holds. Cut to 32 bits it would become
    // -2147483648, and the message would then be that of a missing declaration instead of the
    // range error.
    EXPECT_EQ(Synthese(2147483648LL, "trop_grand.pdf", 1, 1), 1u);
    EXPECT_EQ(DerniereErreur(), u"Erreur de vérification d'étendue");
    EXPECT_EQ(Lignes(), avant + 1) << "the range error is logged";

    // Unlike the value above, -1 fits in 32 bits: it passes the range check and fails at the
    // search, whose message repeats it.
    EXPECT_EQ(Synthese(-1, "moins_un_id.pdf", 1, 1), 1u);
    EXPECT_EQ(DerniereErreur(), u"Impossible de trouver la déclaration (Id: -1).");
    EXPECT_EQ(Synthese(99, "absente.pdf", 1, 1), 1u);
    EXPECT_EQ(DerniereErreur(), u"Impossible de trouver la déclaration (Id: 99).");
    // One line for the range error and one for each of the two identifiers not found.
    EXPECT_EQ(Lignes(), avant + 3);
    const std::string journal = LireFichier(dossier_ / "exports.rpt");
    // The log holds Windows-1252, where é is the single byte E9. The literal is split after it
    // because a hexadecimal escape takes all the hex digits that follow, and the c of the word is
    // one.
    EXPECT_NE(journal.find("EditerSynthese | Impossible de trouver la d\xE9" "claration (Id: 99)."), std::string::npos);
    EXPECT_FALSE(Existe("absente.pdf"));
  }

 private:
  const outils::DossierTemp& dossier_;
};

const String kCabinet = u"Cabinet Exemple Conseil";
String Modeles() { return rtl::FromUtf8(std::string(ZYM_BINARY_DIR) + "/layouts"); }

TEST(ExportsSynthese, OnJetStandInFiles) {
  outils::DossierTemp d;
  outils::CreerBaseSQLite(d / "dossier.db", Echantillon("dossier.sql").c_str());
  outils::CreerBaseSQLite(d / "reference.db", Echantillon("reference.sql").c_str());
  const String dossier = rtl::FromUtf8(d / "dossier.db"), commun = rtl::FromUtf8(d / "reference.db");
  const String qne = Modeles();
  ASSERT_EQ(CreerMoteurEditionJet(kCabinet.c_str(), qne.c_str(), dossier.c_str(), u"", commun.c_str()), 0u)
      << rtl::ToUtf8(DerniereErreur());
  ExportsSynthese(d).Verifier();
  EXPECT_EQ(LibererMoteurEdition(), 0u);
}

// A grey-level image of pdftoppm's P5 form.
struct Image {
  // One byte per pixel, row after row from the top, so pixels holds largeur x hauteur values. An
  // image that couldn't be read has no pixels.
  int largeur = 0, hauteur = 0;
  std::vector<uint8_t> pixels;
};

// Reads the header as blank-separated words, then the pixels as raw bytes. A missing file leaves
// magique empty and gives an empty Image.
Image LirePgm(const std::string& chemin) {
  Image im;
  std::ifstream f(chemin, std::ios::binary);
  std::string magique;
  int maximum = 0;
  f >> magique >> im.largeur >> im.hauteur >> maximum;
  // Exactly one blank separates the header from the pixels. Skipping more could swallow pixels
  // whose value happens to be that of a blank; skipping none would shift the image by one byte.
  f.get();
  // A maximum of 255 means one byte per pixel, which the size computed below assumes.
  if (magique != "P5" || maximum != 255) return Image{};
  im.pixels.resize(static_cast<size_t>(im.largeur) * static_cast<size_t>(im.hauteur));
  f.read(reinterpret_cast<char*>(im.pixels.data()), static_cast<std::streamsize>(im.pixels.size()));
  return im;
}

// Runs the line through the shell and returns its standard output. A tool that can't be started
// gives an empty text, and the searches for expected texts then fail.
std::string Commande(const std::string& ligne) {
  std::string sortie;
  FILE* p = popen(ligne.c_str(), "r");
  if (!p) return sortie;
  char tampon[4096];
  size_t n;
  while ((n = fread(tampon, 1, sizeof tampon, p)) > 0) sortie.append(tampon, n);
  pclose(p);
  return sortie;
}

// The sample summary as a reader sees it: its texts and totals, and its
// first page against the image kept as the expected one. The clock is
// fixed so that the footer's date and time repeat.
TEST(ExportsSynthese, ThePdfOfTheSampleSummary) {
  outils::DossierTemp d;
  outils::CreerBaseSQLite(d / "dossier.db", Echantillon("dossier.sql").c_str());
  outils::CreerBaseSQLite(d / "reference.db", Echantillon("reference.sql").c_str());
  const String dossier = rtl::FromUtf8(d / "dossier.db"), commun = rtl::FromUtf8(d / "reference.db");
  const String qne = Modeles(), pdf = rtl::FromUtf8(d / "synthese.pdf");
  rtl::FixerHorloge(rtl::EncodeDate(2024, 4, 5) + rtl::EncodeTime(14, 30, 0, 0));
  ASSERT_EQ(CreerMoteurEditionJet(kCabinet.c_str(), qne.c_str(), dossier.c_str(), u"", commun.c_str()), 0u);
  const uint32_t statut =
      EditerSynthese(1, pdf.c_str(), 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
  // The clock is reset and, below, the engine freed before the first ASSERT that follows. An
  // ASSERT returns at once, and either would otherwise be left as it is for the tests that run
  // next.
  rtl::FixerHorloge(0);
  // Copied before the engine is freed, so that the message shown is that of the print and not of a
  // later export call.
  const String erreur = DerniereErreur();
  EXPECT_EQ(LibererMoteurEdition(), 0u);
  ASSERT_EQ(statut, 0u) << rtl::ToUtf8(erreur);

  const std::string texte = Commande("pdftotext -layout '" + (d / "synthese.pdf") + "' -");
  for (const char* attendu :
       {"Synthèse de la déclaration", "FDT01 - Fournil des Tilleuls - 69003 Lyon",
        "DSN Mensuelle / Déclaration normale - Mars 2024", "Numéro d'ordre : 3", "Rémunération nette fiscale",
        "5 258,83", "4 743,12", "010 - Salaire de base", "6 460,00", "396,67", "heures",
        "Prévoyance des Métiers de Bouche - PREV-BOUL-01", "465,08", "05/03/2024 - 10/03/2024",
        "059 - démission", "DUBOIS-ROCHE", "Cabinet Exemple Conseil", "05/04/2024", "14:30"}) {
    // pdftotext writes the no-break thousands separator as a plain blank.
    EXPECT_NE(texte.find(attendu), std::string::npos) << attendu << "\n" << texte;
  }
  EXPECT_EQ(texte.find("ROUSSEAU"), std::string::npos) << "the contract left out of the declaration";

  // pdftoppm adds the page number to the given prefix. It is a single digit, as in page-1.pgm, as
  // long as the document has fewer than ten pages.
  Commande("pdftoppm -r 40 -gray -f 1 -l 1 '" + (d / "synthese.pdf") + "' '" + (d / "page") + "'");
  const Image obtenue = LirePgm(d / "page-1.pgm");
  const std::string reference = std::string(ZYM_SOURCE_DIR) + "/tests/fixtures/synthese_page1.pgm";
  // After a wanted change of the layout, ZYM_ECRIRE_ATTENDU=1 keeps the new page as the expected one.
  if (std::getenv("ZYM_ECRIRE_ATTENDU"))
    std::filesystem::copy_file(d / "page-1.pgm", reference, std::filesystem::copy_options::overwrite_existing);
  // Read after the copy above: when the variable is set, the page is compared with itself and
  // passes.
  const Image attendue = LirePgm(reference);
  ASSERT_GT(obtenue.pixels.size(), 0u);
  // Equal widths and heights also make both pixel arrays the same length, so the loop below can
  // use one index for the two.
  ASSERT_EQ(obtenue.largeur, attendue.largeur);
  ASSERT_EQ(obtenue.hauteur, attendue.hauteur);
  // Counts pixels whose grey differs by more than 48 of 255: 200 against 151 counts, 200 against
  // 152 doesn't. The bytes are widened to int before the subtraction, so the difference can be
  // negative and abs is needed.
  size_t differents = 0;
  for (size_t i = 0; i < obtenue.pixels.size(); ++i)
    if (std::abs(obtenue.pixels[i] - attendue.pixels[i]) > 48) ++differents;
  // Anti-aliasing may move a few edges; a moved band or a missing line moves thousands.
  EXPECT_LT(differents, obtenue.pixels.size() / 200) << differents << " pixels differ";
}

// A log whose folder was removed under the host stops no print.
TEST(ExportsSynthese, APrintGoesOnWhenTheLogCannotBeWritten) {
  outils::DossierTemp d;
  outils::CreerBaseSQLite(d / "dossier.db", Echantillon("dossier.sql").c_str());
  outils::CreerBaseSQLite(d / "reference.db", Echantillon("reference.sql").c_str());
  {
    // The folder lives only inside this block. Afterwards the log is still set to a path in a
    // folder that is gone, and the engine is created and used in that state.
    outils::DossierTemp journal;
    ZYMLog::CreerFichierLog(rtl::FromUtf8(journal.Chemin().string()), u"perdu.rpt", true);
  }
  const String dossier = rtl::FromUtf8(d / "dossier.db"), commun = rtl::FromUtf8(d / "reference.db");
  const String qne = Modeles(), pdf = rtl::FromUtf8(d / "synthese.pdf");
  ASSERT_EQ(CreerMoteurEditionJet(kCabinet.c_str(), qne.c_str(), dossier.c_str(), u"", commun.c_str()), 0u);
  EXPECT_EQ(EditerSynthese(1, pdf.c_str(), 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 0u)
      << rtl::ToUtf8(DerniereErreur());
  EXPECT_TRUE(std::filesystem::exists(d / "synthese.pdf"));
  EXPECT_EQ(LibererMoteurEdition(), 0u);
}

// Gives the MariaDB run its own suite name; the server, the base and the skipping come from
// TestAvecMySQL.
class ExportsSyntheseMySQL : public outils::TestAvecMySQL {};

TEST_F(ExportsSyntheseMySQL, OnMariaDBWithTheSameData) {
  auto script = outils::OrdresScript(Echantillon("dossier.sql"));
  auto reference = outils::OrdresScript(Echantillon("reference.sql"));
  // Both sample scripts go into one base, which is why the engine below receives the same
  // connection twice, once for the client data and once for the reference data.
  script.insert(script.end(), reference.begin(), reference.end());
  PreparerBase(script);
  // A skip inside PreparerBase returns from that function alone. Without this line the test would
  // go on and use base_ with no base prepared.
  if (IsSkipped()) return;
  outils::DossierTemp d;
  const String serveur = rtl::FromUtf8(serveur_.hote + ":" + std::to_string(serveur_.port));
  const String base = rtl::FromUtf8(base_->Nom()), utilisateur = rtl::FromUtf8(serveur_.utilisateur),
               mdp = rtl::FromUtf8(serveur_.motDePasse), qne = Modeles();
  ASSERT_EQ(CreerMoteurEditionMySql(kCabinet.c_str(), qne.c_str(), serveur.c_str(), base.c_str(), utilisateur.c_str(),
                                    mdp.c_str(), serveur.c_str(), base.c_str(), utilisateur.c_str(), mdp.c_str()),
            0u)
      << rtl::ToUtf8(DerniereErreur());
  ExportsSynthese(d).Verifier();
  EXPECT_EQ(LibererMoteurEdition(), 0u);
}

}  // namespace
