// The four reports of complementary and other organisms printed through the
// engine with their layouts: the organism-type chains choose them, and the
// PDF holds each organism's sections in order.
#include <gtest/gtest.h>

#include "../platform/pdf_outils.h"
#include "cotisations_oc_outils.h"
#include "layout/U_FichiersEditeur.h"
#include "library/U_MoteurEditionDsn.h"

namespace {

class ImpressionTest : public cotisations_oc::EchantillonTest {
 protected:
  // The sample must exist before the engine receives the paths of its databases. The layouts
  // directory is the one made by the build.
  void SetUp() override {
    EchantillonTest::SetUp();
    U_FichiersEditeur_Initialiser();
    moteur_.Set_CabinetRs(u"Cabinet Exemple");
    moteur_.Set_RepertoireQne(rtl::FromUtf8(std::string(ZYM_BINARY_DIR) + "/layouts"));
    moteur_.InitialiserParametresDossierJet(rtl::FromUtf8(dossier_ / "dossier.db"), u"");
    moteur_.InitialiserParametresCommunJet(rtl::FromUtf8(dossier_ / "reference.db"));
  }
  // The texts must come in this order in the PDF.
  void VerifierOrdre(const std::string& pdf, const std::vector<std::string>& textes) {
    // In a helper, an assertion only leaves the helper. The test itself goes on, to its next
    // report if there is one.
    ASSERT_TRUE(pdftest::StructureCorrecte(pdf));
    const std::string texte = pdftest::Texte(pdf);
    size_t position = 0;
    for (const auto& attendu : textes) {
      // The search starts after the previous match, so a text listed twice, such as "Total des
      // versements", needs two occurrences in the PDF.
      const size_t p = texte.find(attendu, position);
      EXPECT_NE(p, std::string::npos) << attendu << "\n" << texte;
      // A missing text leaves the position unchanged, so the texts after it are still searched and
      // one gap does not make them all fail.
      if (p != std::string::npos) position = p + attendu.size();
    }
  }
  std::string Sortie(const char* nom) { return dossier_ / nom; }

  TMoteurEditionDsn moteur_;
};

TEST_F(ImpressionTest, ComplementaryOrganismTotals) {
  // Type "09" is refused by the detail report but accepted here, where it selects the
  // complementary organisms' layout.
  moteur_.EditerTotalCotisations(1, u"20240301", u"20240331", u"01", u"09", rtl::FromUtf8(Sortie("oc.pdf")));
  // Code 023 is printed with an asterisk; CompteDansTotal leaves that code out of totals. The
  // texts after the first organism's final total belong to the second one, which shows that its
  // sections follow instead of mixing with the first's.
  VerifierOrdre(Sortie("oc.pdf"),
                {"Cotisations des organismes complémentaires", "Caisse de retraite complémentaire du Rhône - A700",
                 "Bases assujetties complémentaires", "ARR-2019-88", "182,00", "Cotisations individuelles", "302,50",
                 "Total des cotisations individuelles", "332,50", "Cotisations établissement",
                 "023 - Régularisation de cotisation*", "Total des cotisations établissement", "176,00", "Versements",
                 "prélèvement", "Banque Populaire Rhône", "300,00", "dont composant", "250,00",
                 "Banque Populaire Rhône / Non déclaré en DSN", "Total des versements", "370,00", "Cabinet Exemple",
                 // The second organism starts a page of its own.
                 "Institution de retraite des cadres - A800 / G01", "CAD-2020-01", "60,00", "Total des versements",
                 "90,00"});
}

TEST_F(ImpressionTest, OtherOrganismTotals) {
  moteur_.EditerTotalCotisations(1, u"20240301", u"20240331", u"01", u"12", rtl::FromUtf8(Sortie("autres.pdf")));
  // Contributions without a named organism come between the first organism's establishment
  // contributions and its payments. The two literals that make up "Total des cotisations
  // individuelles" are joined by the compiler into one expected text.
  VerifierOrdre(Sortie("autres.pdf"),
                {"Cotisations des autres organismes", "Prévoyance des Métiers de Bouche - P0942", "Bases assujetties",
                 "02 - Assiette brute plafonnée", "6 740,25", "12 - Assiette de la prévoyance", "355,00",
                 "Cotisations individuelles", "059 - Cotisation individuelle de prévoyance", "Total des cotisations "
                 "individuelles", "68,90", "Cotisations établissement", "023 - Régularisation de cotisation*", "19,00",
                 "Cotisations sans organisme désigné", "142 - ", "12,20", "Versements", "01/03/2024 - 31/03/2024",
                 "245,00", "Mutuelle des Artisans - P0950"});
}

TEST_F(ImpressionTest, ContributionsPerEmployee) {
  // For organism A700, the contracts' 302,50 and 30,00 add up to the 332,50 expected under "Tous
  // contrats". Employee names recur there, and the moving search position makes sure that the
  // second mention is found.
  moteur_.EditerCotisationsParSalarie(1, u"20240301", u"20240331", u"01", u"09", true,
                                      rtl::FromUtf8(Sortie("salaries-oc.pdf")));
  VerifierOrdre(Sortie("salaries-oc.pdf"),
                {"Cotisations des organismes complémentaires par salarié", "A700", "Contrat :", "ARR-2019-88",
                 "GARNIER Théo", "LEFÈVRE Élodie", "MARTIN Claire", "302,50", "ARR-2022-05", "30,00",
                 "Tous contrats", "GARNIER Théo", "MARTIN Claire", "195,50", "332,50", "A800 / G01", "60,00"});

  // The same engine prints a second report, so nothing from the first may remain. Type "12"
  // selects another layout, which goes through the employees and then gives "Tous salariés" before
  // the next organism.
  moteur_.EditerCotisationsParSalarie(1, u"20240301", u"20240331", u"01", u"12", false,
                                      rtl::FromUtf8(Sortie("salaries-autre.pdf")));
  VerifierOrdre(Sortie("salaries-autre.pdf"),
                {"Cotisations des autres organismes par salarié", "P0942", "S001", "MARTIN Claire",
                 "02 - Assiette brute plafonnée", "3 150,00", "Total des cotisations", "43,50",
                 "Cotisations sans organisme désigné", "142 - ", "S002", "LEFÈVRE Élodie", "Tous salariés",
                 "68,90", "Mutuelle des Artisans - P0950"});
}

TEST_F(ImpressionTest, TypesNoReportHandles) {
  // 16 and 21 have totals but no report per employee; 14 is URSSAF's.
  for (const char16_t* type : {u"16", u"21", u"14", u"09 "}) {
    try {
      moteur_.EditerCotisationsParSalarie(1, u"20240301", u"20240331", u"01", type, false,
                                          rtl::FromUtf8(Sortie("refus.pdf")));
      // Reached only if the engine accepts the type. It records the failure without leaving the
      // loop, so the other types are still tried.
      ADD_FAILURE() << rtl::ToUtf8(type);
    } catch (const rtl::Exception& e) {
      // The message repeats the type unchanged, including the trailing space of "09 ".
      EXPECT_EQ(e.Message(), u"\"" + String(type) + u"\" n'est pas un type de caisse valide pour cette édition");
    }
  }
  // Chosen, then nothing to print for an organism type the sample lacks.
  EXPECT_THROW(moteur_.EditerTotalCotisations(1, u"20240301", u"20240331", u"01", u"16",
                                              rtl::FromUtf8(Sortie("vide.pdf"))),
               ERienAImprimer);
}

}  // namespace
