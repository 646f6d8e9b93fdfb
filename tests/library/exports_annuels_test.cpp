// The yearly statement, the withholding-tax and fees reports and the
// partial-activity list through the exports: statuses, the last error and
// the PDF file of each call.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ZymEditionDsn.h"
#include "data/OutilsTest.h"

namespace {

// Joins the sample scripts in the order given. The line break after each keeps the end of one
// script apart from the start of the next; a file that can't be opened adds just that line break.
std::string Echantillons(std::initializer_list<const char*> noms) {
  std::string s;
  for (const char* n : noms) {
    std::ifstream f(std::string(ZYM_SOURCE_DIR) + "/samples/" + n, std::ios::binary);
    std::stringstream t;
    t << f.rdbuf();
    s += t.str() + "\n";
  }
  return s;
}

// The export fills a byte buffer with UTF-16 text, low byte first, and its result is used as a
// count of bytes. The bound i + 1 < n ignores an odd last byte and gives an empty text when n is
// zero or negative.
std::string DerniereErreur() {
  uint8_t octets[4096];
  const int32_t n = RetournerMessageErreur(octets, 0, sizeof octets);
  String s;
  // For example the bytes E9 00 give 0x00E9, the letter é.
  for (int32_t i = 0; i + 1 < n; i += 2) s.push_back(static_cast<char16_t>(octets[i] | (octets[i + 1] << 8)));
  return rtl::ToUtf8(s);
}

// The exports take no engine handle, so the engine is state shared by the whole program. Each test
// creates it in SetUp and frees it in TearDown, and the paths it received stay valid because d_
// lives as long as the fixture.
class ExportsAnnuels : public ::testing::Test {
 protected:
  void SetUp() override {
    outils::CreerBaseSQLite(d_ / "dossier.db",
                            Echantillons({"dossier.sql", "remuneration.sql", "pas.sql", "honoraires.sql"}).c_str());
    outils::CreerBaseSQLite(
        d_ / "reference.db",
        Echantillons({"reference.sql", "reference-remuneration.sql", "reference-pas.sql", "reference-honoraires.sql"})
            .c_str());
    const String dossier = rtl::FromUtf8(d_ / "dossier.db"), commun = rtl::FromUtf8(d_ / "reference.db");
    const String qne = rtl::FromUtf8(std::string(ZYM_BINARY_DIR) + "/layouts");
    // When this fails googletest skips the test body but still calls TearDown.
    ASSERT_EQ(CreerMoteurEditionJet(u"Cabinet Exemple", qne.c_str(), dossier.c_str(), u"", commun.c_str()), 0u);
  }
  void TearDown() override { EXPECT_EQ(LibererMoteurEdition(), 0u); }
  String Pdf(const std::string& nom) { return rtl::FromUtf8(d_ / nom); }
  bool Existe(const std::string& nom) { return std::filesystem::exists(d_ / nom); }

  outils::DossierTemp d_;
};

TEST_F(ExportsAnnuels, EachCallPrintsOrSaysWhy) {
  const String xml = rtl::FromUtf8(std::string(ZYM_SOURCE_DIR) + "/samples/activite_partielle.xml");
  const String absent = rtl::FromUtf8(d_ / "absent.xml");
  // One row is one export call with the status and message it must give. The identifier 1 << 32 is
  // there because its low 32 bits are zero: cut to 32 bits it would become employee 0, whereas the
  // call must report a range error.
  struct Cas {
    const char* nom;
    std::function<uint32_t(const String&)> appel;
    uint32_t statut;
    std::string erreur;
  } cas[] = {
      {"remuneration.pdf", [](const String& p) { return EditerRemunerationAnnuelle(1, 1, 2023, p.c_str()); }, 0, ""},
      {"remuneration2019.pdf", [](const String& p) { return EditerRemunerationAnnuelle(1, 1, 2019, p.c_str()); }, 1,
       "Aucune déclaration trouvée"},
      {"salarie64.pdf",
       [](const String& p) { return EditerRemunerationAnnuelle(1, int64_t(1) << 32, 2023, p.c_str()); }, 1,
       "Erreur de vérification d'étendue"},
      {"pas.pdf",
       [](const String& p) { return EditerPrelevementALaSource(1, u"20240301", u"20240301", u"01", 1, p.c_str()); }, 0,
       ""},
      {"pas2020.pdf",
       [](const String& p) { return EditerPrelevementALaSource(1, u"20200101", u"20201231", u"01", 0, p.c_str()); }, 1,
       "Aucune déclaration trouvée"},
      {"honoraires.pdf", [](const String& p) { return EditerHonoraires(1, p.c_str()); }, 0, ""},
      {"honoraires2.pdf", [](const String& p) { return EditerHonoraires(2, p.c_str()); }, 1,
       "Aucune donnée à éditer !"},
      {"activite.pdf", [&](const String& p) { return EditerXmlActivitePartielle(xml.c_str(), p.c_str()); }, 0, ""},
      {"activite2.pdf", [&](const String& p) { return EditerXmlActivitePartielle(absent.c_str(), p.c_str()); }, 1,
       "Le fichier \"" + rtl::ToUtf8(absent) + "\" est introuvable"},
      {"activite3.pdf", [&](const String& p) { return EditerXmlActivitePartielle(nullptr, p.c_str()); }, 1,
       "Le fichier \"\" est introuvable"},
  };
  // The rows share one engine, and their order matters to what they prove: a success placed after
  // a failure, such as honoraires.pdf after pas2020.pdf, shows that the earlier message has been
  // cleared.
  for (const auto& c : cas) {
    EXPECT_EQ(c.appel(Pdf(c.nom)), c.statut) << c.nom;
    // Read before the next row runs, since that call sets its own last error.
    EXPECT_EQ(DerniereErreur(), c.erreur) << c.nom;
    // A failed call leaves no file behind.
    EXPECT_EQ(Existe(c.nom), c.statut == 0) << c.nom;
  }
}

}  // namespace
