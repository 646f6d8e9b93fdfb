// The complementary organisms' reports: totals by contract with the
// establishment contributions and the payments, and the contributions per
// employee.
#include <gtest/gtest.h>

#include "cotisations_oc_outils.h"
#include "reports/U_EditionCotisationsSalariesOC.h"
#include "reports/U_EditionTotalCotisationsOC.h"

namespace {

using cotisations_oc::EchantillonMySQL;
using cotisations_oc::Aller;
using cotisations_oc::BandesImprimees;
using cotisations_oc::EchantillonTest;
using cotisations_oc::Valeurs;

// Runs the two reports on the sample databases, compares the rows they build with expected text,
// then checks which bands print and what a field shows for a chosen row. The wrapper classes
// republish inherited members so that a test can run each step by itself. A test lends the
// connections, sets the selection, loads, then moves the table's cursor. The band filter and the
// field evaluator take no row argument: they answer for the row the cursor is on, so a test that
// forgets to position it checks whatever row was left current.
class TotalOC : public TEditionTotalCotisationsOC {
 public:
  using TEditionTotalCotisationsOC::ChargerDonnees;
  using TEditionTotalCotisationsOC::EvaluerChampDynamique;
  using TEditionTotalCotisationsOC::FiltrerBande;
  using TEditionTotalCotisationsOC::NomFichierModele;
};

// A using-declaration in the public section changes the access and adds no code, so the tests call
// the report's own methods.
class SalariesOC : public TEditionCotisationsSalariesOC {
 public:
  using TEditionCotisationsSalariesOC::ChargerDonnees;
  using TEditionCotisationsSalariesOC::EvaluerChampDynamique;
  using TEditionCotisationsSalariesOC::FiltrerBande;
  using TEditionCotisationsSalariesOC::NomFichierModele;
};

// The order here is the order of the texts in kTotalOCMars, so both must change together. CV_ID
// tells the rows of kind 7 apart: empty on a payment, filled on one of its components.
const std::vector<const char16_t*> kColonnesTotal = {
    u"IDENTIFIANT_CAISSE", u"TYPE_BANDE", u"DCC_REFERENCE", u"AP_OPTION", u"AP_POPULATION", u"CBA_TYPE", u"CE_CODE",
    u"VO_ID", u"CV_ID", u"VO_DATE_PAIMENT", u"MONTANT"};

class TotalOCTest : public EchantillonTest {
 protected:
  // Preter hands over plain pointers to objects owned by bases_, so the report must not outlive
  // the fixture; a local of the test body is destroyed first. The default period is the one
  // kTotalOCMars describes.
  void Charger(TotalOC& e, const String& deb = u"20240301", const String& fin = u"20240331") {
    bases_.Preter(e);
    e.Initialiser(1, deb, fin, u"01", u"09");
    e.ChargerDonnees();
  }
};

// For A700, 302,5 + 30 gives 332,5 on the kind 4 row, and 150 + 26 gives 176 on the kind 6 row,
// without the 12 and the 8. Payment 5 is 250 + 50 = 300; payment 30 is -20 + 5 = -15, shown as 0.
// The payments close at 300 + 40 + 30 + 0 + 0 = 370. The VO_ID of that closing row is the largest
// signed 32-bit integer, which puts it after smaller identifiers in ascending order.
const std::vector<std::string> kTotalOCMars = {
    // Complementary bases by contract and kind, then their closing row.
    "A700;|1|ARR-2019-88|BASE|NC|02|||||182",
    "A700;|1|ARR-2019-88|BASE|NC|03|||||20",
    "A700;|2|||||||||",
    // Individual contributions: excluded bases and contributions left out.
    "A700;|3|ARR-2019-88|BASE|NC||||||302,5",
    "A700;|3|ARR-2022-05|SUPPL|NC||||||30",
    "A700;|4|||||||||332,5",
    // 023 and 024 are listed but not totalled; the entered amount wins.
    "A700;|5|ARR-2019-88||||021||||150",
    "A700;|5|ARR-2019-88||||023||||12",
    "A700;|5|ARR-2019-88||||024||||8",
    "A700;|5|ARR-2022-05||||021||||26",
    "A700;|6|||||||||176",
    // Each payment with the sum of its components, then the components.
    "A700;|7||||||5||25/04/2024|300",
    "A700;|7||||||5|1|20240425|250",
    "A700;|7||||||5|2|20240425|50",
    "A700;|7||||||6||25/04/2024|40",
    "A700;|7||||||6|3|20240425|40",
    // Not declared, yet in the total.
    "A700;|7||||||7||25/04/2024|30",
    "A700;|7||||||7|4|20240425|30",
    "A700;|7||||||8||25/04/2024|0",
    "A700;|7||||||8|5|20240425|0",
    // Components adding up to less than nothing count as nothing.
    "A700;|7||||||30||26/04/2024|0",
    "A700;|7||||||30|30|20240426|-20",
    "A700;|7||||||30|31|20240426|5",
    "A700;|9||||||2147483647|||370",
    "A800;G01|3|CAD-2020-01|OPT2|CAD||||||60",
    "A800;G01|4|||||||||60",
    // A payment without components is worth nothing.
    "A800;G01|7||||||31||18/04/2024|0",
    "A800;G01|7||||||32||19/04/2024|90",
    "A800;G01|7||||||32|32|20240419|50",
    "A800;G01|7||||||32|33|20240419|30",
    "A800;G01|7||||||32|34|20240419|10",
    "A800;G01|9||||||2147483647|||90",
};

TEST_F(TotalOCTest, SectionsOfEachOrganismInPrintOrder) {
  TotalOC e;
  Charger(e);
  // One comparison covers both content and order, because Valeurs walks the table in its current
  // order and does not sort.
  EXPECT_EQ(Valeurs(e.TableDonnees(), kColonnesTotal), kTotalOCMars);
  EXPECT_EQ(e.NomFichierModele(), u"DsnTotalCotisationsOC.qne");
  // The stored payment date stays on every payment row for sorting.
  ASSERT_TRUE(Aller(e.TableDonnees(), {{u"VO_ID", u"5"}, {u"CV_ID", u""}}));
  // The displayed text 25/04/2024 would sort by day before month and year. In the form 20240425,
  // text order is also date order.
  EXPECT_EQ(e.TableDonnees().FieldByName(u"VO_DATE_PAIMENT_INIT").AsString(), u"20240425");
  EXPECT_EQ(e.TableDonnees().FieldByName(u"BQE_ID").AsString(), u"1");
  EXPECT_EQ(e.TableDonnees().FieldByName(u"VO_MODE_PAIMENT").AsString(), u"05");
  EXPECT_EQ(e.TableDonnees().FieldByName(u"VO_SIRET_PAYEUR").AsString(), u"91234567800017");
  // CV_ID 2 is on a single row, a component of payment 5, so no VO_ID is needed to find it.
  ASSERT_TRUE(Aller(e.TableDonnees(), {{u"CV_ID", u"2"}}));
  EXPECT_EQ(e.TableDonnees().FieldByName(u"CV_PER_AFFECTATION").AsString(), u"2024T01");
  EXPECT_EQ(e.TableDonnees().FieldByName(u"CV_CODE_AFF").AsString(), u"AFF01");
  EXPECT_EQ(e.TableDonnees().FieldByName(u"CV_TYPE_POP").AsString(), u"NC");
}

TEST_F(TotalOCTest, NothingToPrintAndNoDeclaration) {
  struct Cas {
    const char16_t *deb, *fin, *message;
    bool rien;
  } cas[] = {
      // February's organisms are URSSAF only.
      {u"20240201", u"20240229", u"Aucune donnée à éditer !", true},
      {u"20230101", u"20231231", u"Aucune déclaration trouvée", false},
  };
  // The two periods fail for different reasons, and a caller must be able to tell them apart:
  // declarations exist but hold nothing for this report, or no declaration is found at all.
  for (const auto& c : cas) {
    TotalOC e;
    try {
      Charger(e, c.deb, c.fin);
      // Reached only when Charger returns normally. The failure is recorded without leaving the
      // loop, so the next period is still tried.
      ADD_FAILURE() << rtl::ToUtf8(c.message);
    } catch (const rtl::Exception& ex) {
      EXPECT_EQ(ex.Message(), c.message);
      // Catching by reference keeps the real type of the thrown object, and dynamic_cast on a
      // pointer gives null when the type differs. The same line therefore requires ERienAImprimer
      // for February and forbids it for 2023.
      EXPECT_EQ(dynamic_cast<const ERienAImprimer*>(&ex) != nullptr, c.rien);
    }
  }
}

TEST_F(TotalOCTest, EachRowPrintsItsOwnBands) {
  TotalOC e;
  Charger(e);
  // BandesImprimees joins the names in this order, so the expected strings must follow it. AUTRE
  // is in the list to show that an unknown detail band stays hidden on each tested row.
  const std::vector<const char16_t*> noms = {
      u"ENTETE_BASE_ASSUJETTIE", u"DETAIL_BASE_ASSUJETTIE", u"TOTAL_BASE_ASSUJETTIE",
      u"ENTETE_COTISATION_INDIVIDUELLE", u"DETAIL_COTISATION_INDIVIDUELLE", u"TOTAL_COTISATION_INDIVIDUELLE",
      u"ENTETE_COTISATION_ETABLISSEMENT", u"DETAIL_COTISATION_ETABLISSEMENT", u"TOTAL_COTISATION_ETABLISSEMENT",
      u"ENTETE_VERSEMENT", u"DETAIL_VERSEMENT", u"DETAIL_COMPOSANT_VERSEMENT", u"TOTAL_VERSEMENT", u"AUTRE"};
  // Kind 7 covers two sorts of rows, hence the condition on CV_ID: the empty text selects a
  // payment, 3 selects a component.
  struct Cas {
    std::vector<std::pair<const char16_t*, String>> ligne;
    const char* bandes;
  } cas[] = {
      {{{u"TYPE_BANDE", u"1"}}, "ENTETE_BASE_ASSUJETTIE,DETAIL_BASE_ASSUJETTIE"},
      {{{u"TYPE_BANDE", u"2"}}, "TOTAL_BASE_ASSUJETTIE"},
      {{{u"TYPE_BANDE", u"3"}}, "ENTETE_COTISATION_INDIVIDUELLE,DETAIL_COTISATION_INDIVIDUELLE"},
      {{{u"TYPE_BANDE", u"4"}}, "TOTAL_COTISATION_INDIVIDUELLE"},
      {{{u"TYPE_BANDE", u"5"}}, "ENTETE_COTISATION_ETABLISSEMENT,DETAIL_COTISATION_ETABLISSEMENT"},
      {{{u"TYPE_BANDE", u"6"}}, "TOTAL_COTISATION_ETABLISSEMENT"},
      {{{u"TYPE_BANDE", u"7"}, {u"CV_ID", u""}}, "ENTETE_VERSEMENT,DETAIL_VERSEMENT"},
      {{{u"TYPE_BANDE", u"7"}, {u"CV_ID", u"3"}}, "DETAIL_COMPOSANT_VERSEMENT"},
      {{{u"TYPE_BANDE", u"9"}}, "TOTAL_VERSEMENT"},
  };
  for (const auto& c : cas) {
    // When nothing matches, Aller leaves the cursor past the last row, so the test stops here and
    // does not filter bands without a current row.
    ASSERT_TRUE(Aller(e.TableDonnees(), c.ligne)) << c.bandes;
    EXPECT_EQ(BandesImprimees(e, noms), c.bandes);
    // Page header and footer print on every row; other bands never do.
    for (TTypeBande type : {tbHautDePage, tbBasDePage, tbDetail, tbEnfant}) {
      // A new band for each type, so that a Masquer value set by one call cannot pass for the
      // result of the next.
      TCBande b;
      b.Nom = u"AUTRE";
      b.SetTypeBande(type);
      e.FiltrerBande(b);
      EXPECT_EQ(b.Masquer, type == tbDetail || type == tbEnfant);
    }
  }
}

TEST_F(TotalOCTest, FieldValues) {
  TotalOC e;
  Charger(e);
  auto& t = e.TableDonnees();
  // The band type is part of each case because the same evaluator serves page bands and detail
  // bands. The format also chooses how the result is read back: as a decimal for tcMonnetaire, as
  // text otherwise.
  struct Cas {
    std::vector<std::pair<const char16_t*, String>> ligne;
    const char16_t* code;
    TTypeBande bande;
    TTypeChamp format;
    String attendu;
    bool italique;
  } cas[] = {
      {{{u"IDENTIFIANT_CAISSE", u"A800;G01"}}, u"CAISSE", tbHautDePage, tcNumerique,
       u"Institution de retraite des cadres - A800 / G01", false},
      {{{u"IDENTIFIANT_CAISSE", u"A700;"}}, u"CAISSE", tbBasDePage, tcNumerique,
       u"Caisse de retraite complémentaire du Rhône - A700", false},
      {{{u"TYPE_BANDE", u"1"}}, u"SIRET", tbHautDePage, tcNumerique, u"91234567800017", false},
      // Starred codes are not in the establishment total; an unknown label leaves the code.
      {{{u"CE_CODE", u"023"}}, u"CE_CODE", tbDetail, tcNumerique, u"023 - Régularisation de cotisation*", false},
      {{{u"CE_CODE", u"024"}}, u"CE_CODE", tbDetail, tcNumerique, u"024 - Exonération de cotisation*", false},
      {{{u"CE_CODE", u"021"}}, u"CE_CODE", tbDetail, tcNumerique, u"021 - Cotisation patronale de prévoyance", false},
      {{{u"CBA_TYPE", u"03"}}, u"CBA_TYPE", tbDetail, tcNumerique,
       u"03 - Contributions patronales à des régimes complémentaires de retraite", false},
      {{{u"VO_ID", u"31"}}, u"VO_MODE_PAIMENT", tbDetail, tcNumerique, u"02 - chèque", false},
      {{{u"VO_ID", u"5"}, {u"CV_ID", u""}}, u"BANQUE", tbDetail, tcNumerique, u"Banque Populaire Rhône", false},
      // A payment not declared prints in italics on each of its fields.
      {{{u"VO_ID", u"7"}, {u"CV_ID", u""}}, u"BANQUE", tbDetail, tcNumerique,
       u"Banque Populaire Rhône / Non déclaré en DSN", true},
      {{{u"VO_ID", u"7"}, {u"CV_ID", u""}}, u"VO_DATE_PAIMENT", tbDetail, tcNumerique, u"25/04/2024", true},
      {{{u"VO_ID", u"7"}, {u"CV_ID", u"4"}}, u"CV_PER_AFFECTATION", tbDetail, tcNumerique, u"2024M03", true},
      {{{u"VO_ID", u"6"}, {u"CV_ID", u""}}, u"VO_DATE_PAIMENT", tbDetail, tcNumerique, u"25/04/2024", false},
      {{{u"VO_ID", u"32"}, {u"CV_ID", u""}}, u"MONTANT", tbDetail, tcMonnetaire, u"90", false},
      {{{u"TYPE_BANDE", u"4"}}, u"MONTANT", tbEnfant, tcMonnetaire, u"332,5", false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(rtl::ToUtf8(c.attendu));
    ASSERT_TRUE(Aller(t, c.ligne));
    // The helper holds the band and the field together, and the field is given the address of that
    // band. It must stay in scope, uncopied, while the field is evaluated.
    cotisations::ChampDansBande f(c.code, c.bande, c.format);
    // The italic style of an earlier row must not stay on the field.
    f.champ.Font.Style = canvas::fsItalic | canvas::fsBold;
    e.EvaluerChampDynamique(f.champ);
    // Amounts go through FloatToStr to be compared as text, with a decimal comma: 332.5 must read
    // 332,5.
    EXPECT_EQ(c.format == tcMonnetaire ? rtl::FloatToStr(f.champ.EnDecimal()) : f.champ.EnChaine(), c.attendu);
    // Nothing is asserted about the style in page bands. In the others, bold was set beforehand to
    // show that the italic bit alone is changed.
    if (c.bande == tbDetail || c.bande == tbEnfant) {
      EXPECT_EQ((f.champ.Font.Style & canvas::fsItalic) != 0, c.italique);
      EXPECT_TRUE(f.champ.Font.Style & canvas::fsBold);
    }
  }
  // A code that names no column leaves the field as it was.
  ASSERT_TRUE(Aller(t, {{u"TYPE_BANDE", u"1"}}));
  // The preset text makes an overwrite visible, even one that would write an empty string.
  cotisations::ChampDansBande f(u"INCONNU", tbDetail);
  f.champ.SetEnChaine(u"avant");
  e.EvaluerChampDynamique(f.champ);
  EXPECT_EQ(f.champ.EnChaine(), u"avant");
}

TEST(CotisationsOC, OrganismTypesOfTheClasses) {
  struct Cas {
    const char16_t* type;
    bool total, salaries;
  } cas[] = {{u"09", true, true}, {u"9", false, false}, {u"14", false, false}, {u"", false, false},
             {u"\"09\"", false, false}, {u"12", false, false}};
  // The match is on the exact text: 9 without its leading zero is refused, and so is 09 between
  // quotation marks. Callers must pass the bare code.
  for (const auto& c : cas) {
    EXPECT_EQ(TAbstractEditionCotisation::CaisseGeree<TEditionTotalCotisationsOC>(c.type), c.total);
    EXPECT_EQ(TAbstractEditionCotisation::CaisseGeree<TEditionCotisationsSalariesOC>(c.type), c.salaries);
  }
}

class SalariesOCTest : public EchantillonTest {
 protected:
  // Same period and organism type as TotalOCTest, so the two reports can be checked against each
  // other: individual contributions close at 332,5 for A700 and at 60 for A800 in both.
  void Charger(SalariesOC& e, bool parNom) {
    bases_.Preter(e);
    e.Initialiser(1, u"20240301", u"20240331", u"01", u"09", parNom);
    e.ChargerDonnees();
  }
};

const std::vector<const char16_t*> kColonnesSalaries = {u"IDENTIFIANT_CAISSE", u"CONTRAT_CAISSE", u"TYPE_BANDE",
                                                         u"DS_CODE", u"NOM", u"MONTANT"};

TEST_F(SalariesOCTest, EmployeesByContractThenAllContracts) {
  // This text fills the contract column of the all-contracts part and sorts after references
  // beginning with ARR or CAD, which keeps that part last within its organism. There MARTIN Claire
  // has 165,5 + 30 = 195,5, and 195,5 + 97 + 40 gives 332,5, the same as 302,5 + 30 by contract.
  const std::string tous(92, 'Z');
  // An empty or missing name of use gives the family name; the employee with
  // two contracts is in both and once, with the sum, under all contracts.
  const std::vector<std::string> parCode = {
      "A700;|ARR-2019-88;BASE;NC|1|S001|MARTIN Claire|165,5",
      "A700;|ARR-2019-88;BASE;NC|1|S002|LEFÈVRE Élodie|97",
      "A700;|ARR-2019-88;BASE;NC|1|S003|GARNIER Théo|40",
      "A700;|ARR-2019-88;BASE;NC|2|||302,5",
      "A700;|ARR-2022-05;SUPPL;NC|1|S001|MARTIN Claire|30",
      "A700;|ARR-2022-05;SUPPL;NC|2|||30",
      "A700;|" + tous + "|3|S001|MARTIN Claire|195,5",
      "A700;|" + tous + "|3|S002|LEFÈVRE Élodie|97",
      "A700;|" + tous + "|3|S003|GARNIER Théo|40",
      "A700;|" + tous + "|4|||332,5",
      "A800;G01|CAD-2020-01;OPT2;CAD|1|S002|LEFÈVRE Élodie|60",
      "A800;G01|CAD-2020-01;OPT2;CAD|2|||60",
      "A800;G01|" + tous + "|3|S002|LEFÈVRE Élodie|60",
      "A800;G01|" + tous + "|4|||60",
  };
  std::vector<std::string> parNom = parCode;
  // By name the employees of each part are reordered, totals stay last.
  std::swap(parNom[0], parNom[2]);
  std::swap(parNom[6], parNom[8]);
  for (bool nom : {false, true}) {
    SalariesOC e;
    Charger(e, nom);
    EXPECT_EQ(Valeurs(e.TableDonnees(), kColonnesSalaries), nom ? parNom : parCode) << nom;
  }
}

TEST_F(SalariesOCTest, BandsFieldsAndLayout) {
  SalariesOC e;
  Charger(e, false);
  EXPECT_EQ(e.NomFichierModele(), u"DsnCotisationsSalariesOC.qne");
  auto& t = e.TableDonnees();
  const std::vector<const char16_t*> noms = {u"ENTETE_COTISATION_REFERENCE", u"ENTETE_COTISATION_TOUS", u"DETAIL",
                                             u"TOTAL", u"ENTETE_VERSEMENT"};
  // Indexed by TYPE_BANDE, which starts at 1; entry 0 just fills the place. ENTETE_VERSEMENT is
  // filtered as well and must print for none of the four kinds.
  const char* attendu[] = {"", "ENTETE_COTISATION_REFERENCE,DETAIL", "TOTAL", "ENTETE_COTISATION_TOUS,DETAIL",
                           "TOTAL"};
  for (int type = 1; type <= 4; ++type) {
    ASSERT_TRUE(Aller(t, {{u"TYPE_BANDE", rtl::IntToStr(type)}}));
    EXPECT_EQ(BandesImprimees(e, noms), attendu[type]) << type;
  }
  // Values are shown raw: no norm label, no bank.
  ASSERT_TRUE(Aller(t, {{u"IDENTIFIANT_CAISSE", u"A800;G01"}}));
  // The cursor is on the first A800 row, that of LEFÈVRE Élodie under CAD-2020-01, which supplies
  // the values expected below.
  cotisations::ChampDansBande nom(u"NOM", tbDetail), contrat(u"DCC_REFERENCE", tbDetail),
      montant(u"MONTANT", tbDetail, tcMonnetaire), caisse(u"CAISSE", tbHautDePage);
  // The list holds addresses because the field of a copied helper would still point to the band of
  // the original.
  for (auto* f : {&nom, &contrat, &montant, &caisse}) e.EvaluerChampDynamique(f->champ);
  EXPECT_EQ(nom.champ.EnChaine(), u"LEFÈVRE Élodie");
  EXPECT_EQ(contrat.champ.EnChaine(), u"CAD-2020-01");
  EXPECT_EQ(montant.champ.EnDecimal(), 60.0);
  EXPECT_EQ(caisse.champ.EnChaine(), u"Institution de retraite des cadres - A800 / G01");
}

TEST_F(EchantillonMySQL, ComplementaryOrganismReportsOnTheServer) {
  // A skip raised inside a helper ends the helper, not the test, so the body has to return itself;
  // bases_ would still be empty.
  if (!Preparer()) return;
  TotalOC total;
  bases_.Preter(total);
  total.Initialiser(1, u"20240301", u"20240331", u"01", u"09");
  total.ChargerDonnees();
  // The list is the one used for the Jet files: both databases must give the same row order and
  // the same number texts.
  EXPECT_EQ(Valeurs(total.TableDonnees(), kColonnesTotal), kTotalOCMars);

  SalariesOC salaries;
  bases_.Preter(salaries);
  salaries.Initialiser(1, u"20240301", u"20240331", u"01", u"09", false);
  salaries.ChargerDonnees();
  const auto lignes = Valeurs(salaries.TableDonnees(), kColonnesSalaries);
  // A fatal check, because indexes 0 and 9 below would run past the end of a shorter list.
  ASSERT_EQ(lignes.size(), 14u);
  EXPECT_EQ(lignes[0], "A700;|ARR-2019-88;BASE;NC|1|S001|MARTIN Claire|165,5");
  // Row 9 is the all-contracts total of A700. Comparing its last ten characters avoids spelling
  // out the run of Z before them.
  EXPECT_EQ(lignes[9].substr(lignes[9].size() - 10), "|4|||332,5");
}

}  // namespace

namespace {

// The base's selection call gives the option defaults and never keeps one
// declaration: the period decides.
TEST_F(EchantillonTest, SelectionThroughTheBaseKeepsNoDeclaration) {
  SalariesOC e;
  bases_.Preter(e);
  // Name order is requested first so that the selection call below has an option to reset.
  e.Initialiser(1, u"20240301", u"20240331", u"01", u"09", true);
  // Here the organism type comes before "01", the reverse of Initialiser. The final 12 must be
  // dropped: DsnId reads 0, and the list holds declaration 1, found from the period.
  static_cast<TAbstractEditionCotisation&>(e).InitialiserSelection(1, u"20240301", u"20240331", u"09", u"01", 12);
  e.ChargerDonnees();
  EXPECT_EQ(e.DsnId(), 0);
  EXPECT_EQ(e.ListeIdDsn(), u"1");
  // Back to employee-code order.
  ASSERT_TRUE(Aller(e.TableDonnees(), {{u"TYPE_BANDE", u"1"}}));
  // Name order would put S003, GARNIER Théo, on the first row of kind 1.
  EXPECT_EQ(e.TableDonnees().FieldByName(u"DS_CODE").AsString(), u"S001");
}

}  // namespace
