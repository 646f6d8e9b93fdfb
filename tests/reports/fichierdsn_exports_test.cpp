// Both reports through the exports, as a host calls them: statuses, the
// last error and the one log line of a failure.
#include <gtest/gtest.h>

#include <filesystem>

#include "ZymEditionDsn.h"
#include "layout/U_FichiersEditeur.h"
#include "reports/OutilsEdition.h"

namespace {

// Decodes the message from UTF-16 with the low byte first: bytes 27 00 become U+0027, an
// apostrophe. The returned length counts bytes, the loop takes them in pairs, and a length of zero
// or less gives an empty string.
String DerniereErreur() {
  uint8_t octets[4096];
  const int32_t n = RetournerMessageErreur(octets, 0, sizeof octets);
  String s;
  for (int32_t i = 0; i + 1 < n; i += 2) s.push_back(static_cast<char16_t>(octets[i] | (octets[i + 1] << 8)));
  return s;
}

// Restarts one character after each match, so overlapping matches count too: "aa" occurs twice in
// "aaa".
size_t Occurrences(const std::string& texte, const std::string& motif) {
  size_t n = 0;
  for (size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + 1)) ++n;
  return n;
}

// Every test gets its own databases and engine. TearDown releases the engine before the members,
// and with them the temporary folder, are destroyed.
class ExportsDsn : public ::testing::Test {
 protected:
  void SetUp() override {
    U_FichiersEditeur_Initialiser();  // the layout reader, installed at library load
    outils::CreerBaseSQLite(d_ / "dossier.db", outils::LireEchantillon("dossier.sql").c_str());
    outils::CreerBaseSQLite(d_ / "dossier.db", outils::LireEchantillon("controles.sql").c_str());
    outils::CreerBaseSQLite(d_ / "reference.db", outils::LireEchantillon("reference.sql").c_str());
    // Named variables keep the text alive while the call below uses the c_str() pointers.
    const String dossier = rtl::FromUtf8(d_ / "dossier.db"), commun = rtl::FromUtf8(d_ / "reference.db");
    const String qne = rtl::FromUtf8(std::string(ZYM_BINARY_DIR) + "/layouts");
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no export is tried without
    // an engine.
    ASSERT_EQ(CreerMoteurEditionJet(u"Cabinet Exemple", qne.c_str(), dossier.c_str(), u"", commun.c_str()), 0u)
        << rtl::ToUtf8(DerniereErreur());
  }
  void TearDown() override { EXPECT_EQ(LibererMoteurEdition(), 0u); }
  String Chemin(const std::string& nom) const { return rtl::FromUtf8(d_ / nom); }
  bool Existe(const std::string& nom) const { return std::filesystem::exists(d_ / nom); }

  outils::DossierTemp d_;
  outils::JournalTest journal_;
};

TEST_F(ExportsDsn, FichierDsn) {
  const String source = rtl::FromUtf8(std::string(ZYM_SOURCE_DIR) + "/samples/mars2024.dsn");
  EXPECT_EQ(EditerFichierDsn(source.c_str(), Chemin("fichier.pdf").c_str()), 0u) << rtl::ToUtf8(DerniereErreur());
  EXPECT_TRUE(Existe("fichier.pdf"));
  EXPECT_EQ(DerniereErreur(), u"");

  const String absent = Chemin("absent.dsn");
  // A failure shows in four places: status 1, the message, no output file, and exactly one log
  // line.
  EXPECT_EQ(EditerFichierDsn(absent.c_str(), Chemin("absent.pdf").c_str()), 1u);
  EXPECT_EQ(DerniereErreur(), u"Le fichier \"" + absent + u"\" n'existe pas");
  EXPECT_FALSE(Existe("absent.pdf"));
  EXPECT_EQ(Occurrences(journal_.Texte(), "EditerFichierDsn | Le fichier"), 1u);
}

TEST_F(ExportsDsn, ListeDesControles) {
  EXPECT_EQ(EditerListeErreursDeclaration(1, Chemin("controles.pdf").c_str(), u"0;1;2"), 0u)
      << rtl::ToUtf8(DerniereErreur());
  EXPECT_TRUE(Existe("controles.pdf"));
  // Besides a list of integers, the selection accepts a rubric code followed by = and an integer.
  EXPECT_EQ(EditerListeErreursDeclaration(1, Chemin("detail.pdf").c_str(), u"S21.G00.40.001=3"), 0u)
      << rtl::ToUtf8(DerniereErreur());

  EXPECT_EQ(EditerListeErreursDeclaration(1, Chemin("mauvais.pdf").c_str(), u"0;x"), 1u);
  EXPECT_EQ(DerniereErreur(), u"'x' n'est pas une valeur entière correcte");
  EXPECT_FALSE(Existe("mauvais.pdf"));
  // 2147483648 is 2^31, one more than a signed 32-bit integer can hold, so the identifier is
  // refused instead of being wrapped to a negative number.
  EXPECT_EQ(EditerListeErreursDeclaration(2147483648LL, Chemin("trop.pdf").c_str(), u"0"), 1u);
  EXPECT_EQ(DerniereErreur(), u"Erreur de vérification d'étendue");
  // The two failures just above give one line each; the two successful runs add none.
  EXPECT_EQ(Occurrences(journal_.Texte(), "EditerListeErreursDeclaration | "), 2u);
}

}  // namespace
