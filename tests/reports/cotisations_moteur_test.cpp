// The engine's contribution and payment operations: the report class chosen
// by organism type, refused types logged once, nothing to print unlogged.
#include <gtest/gtest.h>

#include "library/U_MoteurEditionDsn.h"
#include "cotisations_outils.h"
#include "layout/U_FichiersEditeur.h"

#include <cstdio>
#include <cstring>

namespace {

class MoteurCotisationsTest : public cotisations::CotisationsTest {
 protected:
  // The base's SetUp runs first. The engine is then given the folder and reference databases by
  // path, as a caller would do, instead of through Preter.
  void SetUp() override {
    CotisationsTest::SetUp();
    moteur_.Set_CabinetRs(u"Cabinet Exemple");
    moteur_.Set_RepertoireQne(rtl::FromUtf8(dossier_ / "modeles"));
    moteur_.InitialiserParametresDossierJet(rtl::FromUtf8(dossier_ / "dossier.db"), u"");
    moteur_.InitialiserParametresCommunJet(rtl::FromUtf8(dossier_ / "reference.db"));
  }
  // The tests that use this path expect an exception from each call, so they never read the file.
  String Sortie() { return rtl::FromUtf8(dossier_ / "sortie.pdf"); }

  // GoogleTest builds a new fixture for each test, so engine settings do not pass from one test to
  // another.
  TMoteurEditionDsn moteur_;
};

TEST_F(MoteurCotisationsTest, OrganismTypesNoCandidateHandles) {
  // Declared before the calls, so that it is in place when the engine logs.
  outils::JournalTest journal;
  struct Cas {
    // The engine method's name, as it must appear at the start of the log entry.
    const char* entree;
    const char16_t* type;
    // The lambdas capture by reference to reach Sortie() of the running fixture. They are called
    // only within this test, while the fixture exists.
    std::function<void(TMoteurEditionDsn&, const String&)> appel;
  } cas[] = {
      {"EditerDetailCotisations", u"09",
       [&](TMoteurEditionDsn& m, const String& t) { m.EditerDetailCotisations(1, u"20240301", u"20240331", u"01", t, Sortie()); }},
      {"EditerDetailCotisations", u"\"14\"",
       [&](TMoteurEditionDsn& m, const String& t) { m.EditerDetailCotisations(1, u"20240301", u"20240331", u"01", t, Sortie()); }},
      {"EditerTotalCotisations", u"99",
       [&](TMoteurEditionDsn& m, const String& t) { m.EditerTotalCotisations(1, u"20240301", u"20240331", u"01", t, Sortie()); }},
      {"EditerTotalCotisations", u"",
       [&](TMoteurEditionDsn& m, const String& t) { m.EditerTotalCotisations(1, u"20240301", u"20240331", u"01", t, Sortie()); }},
      {"EditerCotisationsParSalarie", u"14",
       [&](TMoteurEditionDsn& m, const String& t) {
         // "14" is valid for totals but not per employee: each operation has its own accepted
         // types.
         m.EditerCotisationsParSalarie(1, u"20240301", u"20240331", u"01", t, false, Sortie());
       }},
  };
  for (const auto& c : cas) {
    // The refused type is quoted exactly as received, so an empty type gives a message that starts
    // with two quotes.
    const String attendu = u"\"" + String(c.type) + u"\" n'est pas un type de caisse valide pour cette édition";
    try {
      c.appel(moteur_, c.type);
      ADD_FAILURE() << c.entree;
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message(), attendu);
    }
    // The entry joins the method's name and the exception's message with " | ", so the caller and
    // the log get the same text.
    EXPECT_NE(journal.Texte().find(std::string(c.entree) + " | " + rtl::ToUtf8(attendu)), std::string::npos)
        << journal.Texte();
  }
}

TEST_F(MoteurCotisationsTest, NothingToPrintIsNotLogged) {
  outils::JournalTest journal;
  // January of the other field has no URSSAF organism; declaration 2 no payment.
  EXPECT_THROW(moteur_.EditerTotalCotisations(1, u"20240101", u"20240131", u"02", u"14", Sortie()), ERienAImprimer);
  EXPECT_THROW(moteur_.EditerDetailCotisations(1, u"20240101", u"20240131", u"02", u"14", Sortie()), ERienAImprimer);
  // This operation takes a declaration id instead of a period, but reports an empty result in the
  // same way.
  EXPECT_THROW(moteur_.EditerPaiementsDeclaration(2, Sortie()), ERienAImprimer);
  // Must come before the calls below, which do write "Editer..." entries to the same log.
  EXPECT_EQ(journal.Texte().find("Editer"), std::string::npos) << journal.Texte();

  // A period without declarations is an error and is logged, unlike a declaration that is found
  // but has nothing to print.
  EXPECT_THROW(moteur_.EditerTotalCotisations(1, u"20250101", u"20251231", u"01", u"14", Sortie()), rtl::Exception);
  EXPECT_NE(journal.Texte().find("EditerTotalCotisations | Aucune déclaration trouvée"), std::string::npos);
  EXPECT_THROW(moteur_.EditerPaiementsDeclaration(404, Sortie()), rtl::Exception);
  EXPECT_NE(journal.Texte().find("EditerPaiementsDeclaration | Impossible de trouver la déclaration (Id: 404)."),
            std::string::npos);
}

}  // namespace

namespace {

// The text of a PDF, every run of blanks (no-break ones included) as one.
std::string TextePdf(const std::string& chemin) {
  // Stays empty if pdftotext cannot be started or yields nothing. The caller must check for that
  // before searching it.
  std::string texte;
  // The -layout option keeps the columns of a printed row on one text line, so a whole row can be
  // expected as a single string. The final dash sends the text to the pipe.
  FILE* p = popen(("pdftotext -layout '" + chemin + "' - 2>/dev/null").c_str(), "r");
  if (!p) return texte;
  char tampon[4096];
  size_t n;
  while ((n = fread(tampon, 1, sizeof tampon, p)) > 0) texte.append(tampon, n);
  pclose(p);
  // The UTF-8 bytes of the no-break space and the narrow no-break space. They become plain blanks
  // first, so that the loop below can merge them with their neighbours.
  for (const char* insecable : {"\xC2\xA0", "\xE2\x80\xAF"})
    for (size_t i; (i = texte.find(insecable)) != std::string::npos;) texte.replace(i, std::strlen(insecable), " ");
  std::string r;
  for (char c : texte) {
    const bool blanc = c == ' ' || c == '\t';
    // Comparing with a plain space is enough, since tabs are stored as spaces. Line breaks are not
    // blanks and stay, so an expected text cannot run over two lines.
    if (blanc && !r.empty() && r.back() == ' ') continue;
    r += blanc ? ' ' : c;
  }
  return r;
}

class PdfCotisationsTest : public MoteurCotisationsTest {
 protected:
  void SetUp() override {
    MoteurCotisationsTest::SetUp();
    U_FichiersEditeur_Initialiser();
    // Replaces the model directory set by the parent, because these tests really print and need
    // the built layouts.
    moteur_.Set_RepertoireQne(rtl::FromUtf8(std::string(ZYM_BINARY_DIR) + "/layouts"));
  }
  void TearDown() override { U_FichiersEditeur_Finaliser(); }
};

TEST_F(PdfCotisationsTest, PrintedReports) {
  struct Cas {
    const char* nom;
    std::function<void(TMoteurEditionDsn&, const String&)> appel;
    // Each text is searched from the start of the PDF, so their order here is not checked. Amounts
    // can be verified by hand: 28 % of 13 368,82 is 3 743,27, and the detail's subtotals 1 901,00
    // and 2 574,87 add up to 4 475,87.
    std::vector<std::string> attendus;
  } cas[] = {
      {"total",
       [](TMoteurEditionDsn& m, const String& f) {
         m.EditerTotalCotisations(1, u"20240201", u"20240331", u"01", u"14", f);
       },
       {"Cotisations URSSAF - Totaux de la période", "DSN mensuelles - février 2024 à mars 2024",
        "Organisme : URSSAF Rhône-Alpes - 78861779300013", "100 - RG cas général 920 - assiette plafonnée 28 13 368,82 3 743,27",
        "Total des cotisations 4 430,87", "Crédit Lyonnais / Non déclaré en DSN 55,00",
        "01/02/2024 - 29/02/2024 05 - prélèvement Banque non renseignée 1 921,00", "Total des versements 4 476,00",
        "Organisme : URSSAF Auvergne - 78861779300099 / D01", "SIRET : 91234567800017", "Cabinet Exemple"}},
      {"detail",
       [](TMoteurEditionDsn& m, const String& f) {
         m.EditerDetailCotisations(1, u"20240201", u"20240331", u"01", u"14", f);
       },
       {"Cotisations du 01/02/2024 au 29/02/2024", "Sous-total de la période 1 901,00",
        "Cotisations du 01/03/2024 au 31/03/2024", "Sous-total de la période 2 574,87",
        "Total des cotisations 4 475,87"}},
      {"paiements", [](TMoteurEditionDsn& m, const String& f) { m.EditerPaiementsDeclaration(1, f); },
       {"Paiements aux organismes de protection sociale", "DSN Mensuelle / Déclaration normale - Mars 2024",
        "Caisse de retraite complémentaire du Rhône - A700",
        "01/01/2024 - 31/03/2024 25/04/2024 05 - prélèvement Banque Populaire Rhône - FR76", "Total des paiements 300,00",
        "12/04/2024 02 - chèque Crédit Lyonnais - FR7630002005500000157841Z25", "Total des paiements 225,00"}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // The case's name gives each report its own file, so a report that was not written cannot pass
    // on the previous one's text.
    const std::string chemin = dossier_ / (std::string(c.nom) + ".pdf");
    c.appel(moteur_, rtl::FromUtf8(chemin));
    const std::string texte = TextePdf(chemin);
    // An assertion in the test body ends the whole test, so the remaining reports are not tried.
    ASSERT_FALSE(texte.empty());
    for (const auto& a : c.attendus) EXPECT_NE(texte.find(a), std::string::npos) << a << "\n" << texte;
    // Every field got its value: no design code is left.
    EXPECT_EQ(texte.find('['), std::string::npos) << texte;
  }
}

}  // namespace
