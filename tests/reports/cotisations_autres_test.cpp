// The other organisms' reports: totals by code with the establishment
// contributions and the payments, and the contributions per employee.
#include <gtest/gtest.h>

#include "cotisations_oc_outils.h"
#include "reports/U_EditionCotisationsSalariesAutre.h"
#include "reports/U_EditionTotalCotisationsAutres.h"

namespace {

using cotisations_oc::EchantillonMySQL;
using cotisations_oc::Aller;
using cotisations_oc::BandesImprimees;
using cotisations_oc::EchantillonTest;
using cotisations_oc::Valeurs;

// Makes the loading, the fields, the band filter and the layout name callable from the tests, so
// that rows and bands can be checked one by one without printing. It changes nothing in how the
// report works.
class TotalAutres : public TEditionTotalCotisationsAutres {
 public:
  using TEditionTotalCotisationsAutres::ChargerDonnees;
  using TEditionTotalCotisationsAutres::EvaluerChampDynamique;
  using TEditionTotalCotisationsAutres::FiltrerBande;
  using TEditionTotalCotisationsAutres::NomFichierModele;
};

// Same access for the report per employee, whose band filter also has to be asked row after row.
class SalariesAutre : public TEditionCotisationsSalariesAutre {
 public:
  using TEditionCotisationsSalariesAutre::ChargerDonnees;
  using TEditionCotisationsSalariesAutre::EvaluerChampDynamique;
  using TEditionCotisationsSalariesAutre::FiltrerBande;
  using TEditionCotisationsSalariesAutre::NomFichierModele;
};

// Valeurs gives one text per row, with these columns in this order between bars.
// "P0942;|1|02|||||6740,25" thus reads organism P0942, row kind 1, code 02, four empty payment
// columns, then the amount. A change in this list means rewriting the expected rows.
const std::vector<const char16_t*> kColonnesTotal = {u"IDENTIFIANT_CAISSE", u"TYPE_BANDE",     u"CODE",
                                                     u"VO_ID",              u"VERSEMENT_PERIODE", u"VO_DATE_PAIMENT",
                                                     u"VO_B_EXCLURE",       u"MONTANT"};

const std::string kPeriode = "01/03/2024 - 31/03/2024";
// The total of the payments carries this text as its period and 2147483647, the largest 32-bit
// integer, as its VO_ID. Both values stand after those of the real payments, which keeps the total
// last.
const std::string kFin30(30, 'Z');

// Provident organisms (type 12): P0942 and P0950 share the base of
// employee S001; each base counts once, under the first organism.
const std::vector<std::string> kTotalAutres12 = {
    // Code 02: three bases, one of them carrying two contributions.
    "P0942;|1|02|||||6740,25",
    // Code 12: one base with a contribution, one without (the entered amount).
    "P0942;|1|12|||||355",
    "P0942;|2||||||",
    "P0942;|3|059|||||56,9",
    "P0942;|3|060|||||12",
    "P0942;|4||||||68,9",
    // 023 is starred but counts here.
    "P0942;|5|021|||||14",
    "P0942;|5|023|||||5",
    "P0942;|6||||||19",
    // 142 and 146 in their own section, out of the individual total.
    "P0942;|7|142|||||8",
    "P0942;|7|146|||||4,2",
    "P0942;|8||||||12,2",
    "P0942;|9||9|" + kPeriode + "|10/04/2024|Faux|150",
    "P0942;|9||10|" + kPeriode + "|10/04/2024|Faux|0",
    "P0942;|9||13|" + kPeriode + "|12/04/2024|Faux|75",
    "P0942;|9||40|" + kPeriode + "|11/04/2024|Vrai|20",
    "P0942;|10||2147483647|" + kFin30 + "|||245",
    // Its only bases were counted under P0942: one closing row, no line.
    "P0950;|2||||||",
    "P0950;|3|059|||||5",
    "P0950;|4||||||5",
    "P0950;|5|021|||||3",
    "P0950;|6||||||3",
};

class TotalAutresTest : public EchantillonTest {
 protected:
  // The order matters: the report needs the bases and the selection before it loads. When nothing
  // matches, the exception comes out of this function, which is what NothingToPrint relies on.
  void Charger(TotalAutres& e, const String& type) {
    bases_.Preter(e);
    e.Initialiser(1, u"20240301", u"20240331", u"01", type);
    e.ChargerDonnees();
  }
};

TEST_F(TotalAutresTest, SectionsOfProvidentOrganisms) {
  TotalAutres e;
  Charger(e, u"12");
  // Compares the whole table, so a missing, extra or misplaced row fails. The totals can be
  // followed by hand: 56,9 + 12 = 68,9 for the individual contributions, and 150 + 0 + 75 + 20 =
  // 245 for the payments, including the one flagged as excluded.
  EXPECT_EQ(Valeurs(e.TableDonnees(), kColonnesTotal), kTotalAutres12);
  EXPECT_EQ(e.NomFichierModele(), u"DsnTotalCotisationsAutre.qne");
}

TEST_F(TotalAutresTest, BasesWithoutContributionOnlyForProvidentOrganisms) {
  // A contribution to the paid leave fund on S001's base of code 03; the
  // bases of code 12 carry none to it.
  Executer(
      "INSERT INTO COTISATION_PROPORTIONNELLE (CP_ID, BA_ID, DCC_ID, CP_CODE, CP_INSEE, CP_R_ASS_MONTANT_CALC, "
      "CP_R_ASS_MONTANT_SAISI, CP_R_COT_MONTANT_CALC, CP_R_COT_MONTANT_SAISI, CP_B_EXCLURE) VALUES "
      "(60, 2, 4, '100', '', 3150, NULL, 63, NULL, 0);");
  TotalAutres e;
  Charger(e, u"01");
  // Code 03 is the single base listed, since the added contribution is the only one tied to this
  // organism. The kinds 5 to 8 are absent: a section without contributions gives no closing row
  // either.
  EXPECT_EQ(Valeurs(e.TableDonnees(), kColonnesTotal),
            (std::vector<std::string>{
                "B0101;|1|03|||||3150",
                "B0101;|2||||||",
                "B0101;|3|100|||||63",
                "B0101;|4||||||63",
                // Payments are summed as declared, negative ones included.
                "B0101;|9||11|" + kPeriode + "|20/04/2024|Faux|-10",
                "B0101;|9||12|" + kPeriode + "|20/04/2024|Faux|0",
                "B0101;|10||2147483647|" + kFin30 + "|||-10",
            }));
}

TEST_F(TotalAutresTest, NothingToPrint) {
  TotalAutres e;
  // Type 22 is among those this report handles, so the exception means an empty selection and not
  // a refused type.
  EXPECT_THROW(Charger(e, u"22"), ERienAImprimer);
}

TEST_F(TotalAutresTest, BandsAndFields) {
  TotalAutres e;
  Charger(e, u"12");
  auto& t = e.TableDonnees();
  // BandesImprimees returns the accepted bands in the order of this list, which the expected texts
  // must follow. That is why DETAIL comes before ENTETE_COTIS_SANS_ORGA for kind 7 but after the
  // heading for kind 1. DETAIL_COMPOSANT_VERSEMENT is listed to show that no kind accepts it.
  const std::vector<const char16_t*> noms = {
      u"ENTETE_BASE_ASSUJETTIE",  u"TOTAL_BASE_ASSUJETTIE", u"ENTETE_COTISATION_INDIVIDUELLE",
      u"TOTAL_COTISATION_INDIVIDUELLE", u"ENTETE_COTISATION_ETABLISSEMENT", u"TOTAL_COTISATION_ETABLISSEMENT",
      u"DETAIL", u"ENTETE_VERSEMENT", u"DETAIL_VERSEMENT", u"TOTAL_VERSEMENT", u"ENTETE_COTIS_SANS_ORGA",
      u"TOTAL_COTIS_SANS_ORGA", u"DETAIL_COMPOSANT_VERSEMENT"};
  // The first entry is a filler, so that the row kinds 1 to 10 serve directly as indexes.
  const char* attendu[] = {"",
                           "ENTETE_BASE_ASSUJETTIE,DETAIL",
                           "TOTAL_BASE_ASSUJETTIE",
                           "ENTETE_COTISATION_INDIVIDUELLE,DETAIL",
                           "TOTAL_COTISATION_INDIVIDUELLE",
                           "ENTETE_COTISATION_ETABLISSEMENT,DETAIL",
                           "TOTAL_COTISATION_ETABLISSEMENT",
                           "DETAIL,ENTETE_COTIS_SANS_ORGA",
                           "TOTAL_COTIS_SANS_ORGA",
                           "ENTETE_VERSEMENT,DETAIL_VERSEMENT",
                           "TOTAL_VERSEMENT"};
  for (int type = 1; type <= 10; ++type) {
    // Stops the test if the kind has no row, because the band filter reads the current row and
    // would answer for another kind.
    ASSERT_TRUE(Aller(t, {{u"TYPE_BANDE", rtl::IntToStr(type)}})) << type;
    EXPECT_EQ(BandesImprimees(e, noms), attendu[type]) << type;
  }

  struct Cas {
    // Column and value pairs that identify the row to evaluate.
    std::vector<std::pair<const char16_t*, String>> ligne;
    const char16_t* code;
    // The band that holds the field. CAISSE is evaluated in the page header, the other fields in a
    // detail band.
    TTypeBande bande;
    String attendu;
    // Whether the field must be italic afterwards: true for payment 40, the one with VO_B_EXCLURE
    // set, in its three columns tested here.
    bool italique;
  } cas[] = {
      // CODE is labelled by the rubric of its row kind.
      {{{u"TYPE_BANDE", u"1"}, {u"CODE", u"12"}}, u"CODE", tbDetail, u"12 - Assiette de la prévoyance", false},
      {{{u"TYPE_BANDE", u"3"}, {u"CODE", u"059"}}, u"CODE", tbDetail, u"059 - Cotisation individuelle de prévoyance",
       false},
      {{{u"TYPE_BANDE", u"7"}, {u"CODE", u"142"}}, u"CODE", tbDetail,
       u"142 - Cotisation forfaitaire sans organisme désigné", false},
      {{{u"TYPE_BANDE", u"5"}, {u"CODE", u"023"}}, u"CODE", tbDetail, u"023 - Régularisation de cotisation*", false},
      {{{u"TYPE_BANDE", u"5"}, {u"CODE", u"021"}}, u"CODE", tbDetail, u"021 - Cotisation patronale de prévoyance",
       false},
      {{{u"VO_ID", u"13"}}, u"VO_MODE_PAIMENT", tbDetail, u"02 - chèque", false},
      {{{u"VO_ID", u"13"}}, u"BANQUE", tbDetail, u"Crédit Lyonnais", false},
      {{{u"VO_ID", u"40"}}, u"BANQUE", tbDetail, u"Banque Populaire Rhône / Non déclaré en DSN", true},
      {{{u"VO_ID", u"40"}}, u"VERSEMENT_PERIODE", tbDetail, u"01/03/2024 - 31/03/2024", true},
      {{{u"VO_ID", u"40"}}, u"VO_DATE_PAIMENT", tbDetail, u"11/04/2024", true},
      {{{u"IDENTIFIANT_CAISSE", u"P0950;"}}, u"CAISSE", tbHautDePage, u"Mutuelle des Artisans - P0950", false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(rtl::ToUtf8(c.attendu));
    ASSERT_TRUE(Aller(t, c.ligne));
    cotisations::ChampDansBande f(c.code, c.bande);
    // The field starts in italics on purpose. The cases that expect upright text then prove that
    // the evaluation removes the style, and does not merely leave it unset.
    f.champ.Font.Style = canvas::fsItalic;
    e.EvaluerChampDynamique(f.champ);
    EXPECT_EQ(f.champ.EnChaine(), c.attendu);
    // The style is checked for detail fields alone; nothing is expected of it in the page header.
    if (c.bande == tbDetail) {
      EXPECT_EQ((f.champ.Font.Style & canvas::fsItalic) != 0, c.italique);
    }
  }
}

// CaisseGeree is asked on the class, without creating a report. Types 16 and 21 have totals but no
// list per employee. The comparison is on the full code: "01" is handled, "1" and the empty text
// are not.
TEST(CotisationsAutres, OrganismTypesOfTheClasses) {
  struct Cas {
    const char16_t* type;
    bool total, salaries;
  } cas[] = {{u"01", true, true},   {u"08", true, true},  {u"12", true, true},   {u"13", true, true},
             {u"16", true, false},  {u"21", true, false}, {u"22", true, true},   {u"09", false, false},
             {u"14", false, false}, {u"1", false, false}, {u"", false, false},   {u"15", false, false}};
  for (const auto& c : cas) {
    SCOPED_TRACE(rtl::ToUtf8(c.type));
    EXPECT_EQ(TAbstractEditionCotisation::CaisseGeree<TEditionTotalCotisationsAutres>(c.type), c.total);
    EXPECT_EQ(TAbstractEditionCotisation::CaisseGeree<TEditionCotisationsSalariesAutre>(c.type), c.salaries);
  }
}

// Eleven columns, joined with bars as for the totals. Rows about bases fill the BA_ and CBA_
// columns, and rows about contributions the CP_ ones, so part of each expected text is empty.
const std::vector<const char16_t*> kColonnesSalaries = {
    u"IDENTIFIANT_CAISSE", u"DS_CODE", u"NOM", u"TYPE_BANDE", u"BA_CODE", u"BA_CODE_TRI", u"BA_MONTANT",
    u"CBA_TYPE", u"CBA_MONTANT", u"CP_CODE", u"CP_MONTANT"};

// Employee code and name of the rows that add up all employees. Both are filled with Z so that
// these rows come after the real employees whether the list is sorted by code or by name.
const std::string kTous = std::string(10, 'Z') + "|" + std::string(161, 'Z');

const std::vector<std::string> kSalariesAutre12 = {
    // Two kinds of complementary base: the base amount on the first only.
    "P0942;|S001|MARTIN Claire|1|02|02|3150|03|42||",
    "P0942;|S001|MARTIN Claire|1|02|02|0|04|18||",
    // A base of code 12 with a contribution is listed again by the
    // provident pass; the bases' closing row stays single.
    "P0942;|S001|MARTIN Claire|1|12|12|200||||",
    "P0942;|S001|MARTIN Claire|1|12|12|200||||",
    "P0942;|S001|MARTIN Claire|2|||||||",
    "P0942;|S001|MARTIN Claire|3||||||059|31,5",
    "P0942;|S001|MARTIN Claire|3||||||060|12",
    "P0942;|S001|MARTIN Claire|4|||||||43,5",
    "P0942;|S001|MARTIN Claire|5||||||142|8",
    "P0942;|S001|MARTIN Claire|6|||||||8",
    "P0942;|S002|LEFÈVRE Élodie|1|02|02|2540,25||||",
    "P0942;|S002|LEFÈVRE Élodie|1|12|12|155||||",
    "P0942;|S002|LEFÈVRE Élodie|2|||||||",
    "P0942;|S002|LEFÈVRE Élodie|3||||||059|25,4",
    "P0942;|S002|LEFÈVRE Élodie|4|||||||25,4",
    // An excluded contribution does not bring its base in; 146 stands apart.
    "P0942;|S003|GARNIER Théo|1|02|02|1050||||",
    "P0942;|S003|GARNIER Théo|2|||||||",
    "P0942;|S003|GARNIER Théo|5||||||146|4,2",
    "P0942;|S003|GARNIER Théo|6|||||||4,2",
    "P0942;|" + kTous + "|7||||||059|56,9",
    "P0942;|" + kTous + "|7||||||060|12",
    "P0942;|" + kTous + "|8|||||||68,9",
    "P0950;|S001|MARTIN Claire|1|02|02|3150|03|42||",
    "P0950;|S001|MARTIN Claire|1|02|02|0|04|18||",
    "P0950;|S001|MARTIN Claire|1|12|12|200||||",
    "P0950;|S001|MARTIN Claire|2|||||||",
    "P0950;|S001|MARTIN Claire|3||||||059|5",
    "P0950;|S001|MARTIN Claire|4|||||||5",
    "P0950;|S002|LEFÈVRE Élodie|1|12|12|155||||",
    "P0950;|S002|LEFÈVRE Élodie|2|||||||",
    "P0950;|" + kTous + "|7||||||059|5",
    "P0950;|" + kTous + "|8|||||||5",
};

class SalariesAutreTest : public EchantillonTest {
 protected:
  // As for the totals, with one more choice: parNom sorts the employees by name instead of by
  // code.
  void Charger(SalariesAutre& e, const String& type, bool parNom) {
    bases_.Preter(e);
    e.Initialiser(1, u"20240301", u"20240331", u"01", type, parNom);
    e.ChargerDonnees();
  }
};

TEST_F(SalariesAutreTest, EmployeesOfProvidentOrganisms) {
  SalariesAutre e;
  Charger(e, u"12", false);
  // The rows of kind 7 add up those of kind 3 across employees: for code 059 under P0942, 31,5 for
  // S001 and 25,4 for S002 make 56,9. The code 142 and 146 amounts stay out, so the closing row of
  // kind 8 shows 68,9.
  EXPECT_EQ(Valeurs(e.TableDonnees(), kColonnesSalaries), kSalariesAutre12);
  EXPECT_EQ(e.NomFichierModele(), u"DsnCotisationsSalariesAutre.qne");
}

TEST_F(SalariesAutreTest, ByNameTheAllEmployeeRowsStayLast) {
  SalariesAutre e;
  Charger(e, u"12", true);
  std::vector<std::string> noms;
  // Cuts the row kind off at the last bar, so "P0942;|S003|1" becomes "P0942;|S003", and keeps the
  // result when it differs from the previous one. An employee split into two groups would appear
  // twice.
  for (const auto& l : Valeurs(e.TableDonnees(), {u"IDENTIFIANT_CAISSE", u"DS_CODE", u"TYPE_BANDE"}))
    if (noms.empty() || noms.back() != l.substr(0, l.rfind('|'))) noms.push_back(l.substr(0, l.rfind('|')));
  // By name, GARNIER, LEFÈVRE and MARTIN come in that order, the exact reverse of their codes. The
  // sort stays within an organism: P0950 starts again with its own employees.
  EXPECT_EQ(noms, (std::vector<std::string>{"P0942;|S003", "P0942;|S002", "P0942;|S001", "P0942;|ZZZZZZZZZZ",
                                            "P0950;|S002", "P0950;|S001", "P0950;|ZZZZZZZZZZ"}));
}

TEST_F(SalariesAutreTest, OtherTypesListNoBaseWithoutContribution) {
  // The same added contribution as in the test of the totals, on S001's base of code 03.
  Executer(
      "INSERT INTO COTISATION_PROPORTIONNELLE (CP_ID, BA_ID, DCC_ID, CP_CODE, CP_INSEE, CP_R_ASS_MONTANT_CALC, "
      "CP_R_ASS_MONTANT_SAISI, CP_R_COT_MONTANT_CALC, CP_R_COT_MONTANT_SAISI, CP_B_EXCLURE) VALUES "
      "(60, 2, 4, '100', '', 3150, NULL, 63, NULL, 0);");
  SalariesAutre e;
  Charger(e, u"01", false);
  // S002 and S003 are absent because they have no contribution to this organism. For type 12 a
  // base without contribution can be listed, as S003's base of code 02 under P0942 is.
  EXPECT_EQ(Valeurs(e.TableDonnees(), kColonnesSalaries),
            (std::vector<std::string>{
                "B0101;|S001|MARTIN Claire|1|03|03|3150||||",
                "B0101;|S001|MARTIN Claire|2|||||||",
                "B0101;|S001|MARTIN Claire|3||||||100|63",
                "B0101;|S001|MARTIN Claire|4|||||||63",
                "B0101;|" + kTous + "|7||||||100|63",
                "B0101;|" + kTous + "|8|||||||63",
            }));
  // A second report, so that the rows of the first cannot hide an empty selection.
  SalariesAutre vide;
  EXPECT_THROW(Charger(vide, u"22", false), ERienAImprimer);
}

// ENTETE_SALARIE is expected on the first row of an employee within an organism and not on the
// following ones, whereas ENTETE_TOUS comes on both rows of kind 7 under P0942. The answer for a
// row therefore depends on the rows already asked.
TEST_F(SalariesAutreTest, EmployeeHeadingOncePerEmployeeAndOrganism) {
  SalariesAutre e;
  Charger(e, u"12", false);
  auto& t = e.TableDonnees();
  const std::vector<const char16_t*> noms = {u"ENTETE_SALARIE",         u"ENTETE_TOUS",
                                             u"PREMIERE_BASE_ASSUJETTIE", u"BASE_ASSUJETTIE",
                                             u"TOTAL_BASE_ASSUJETTIE",  u"COTISATION",
                                             u"TOTAL_COTISATION",       u"ENTETE_COTIS_SANS_ORGA",
                                             u"TOTAL_COTIS_SANS_ORGA",  u"DETAIL"};
  // Asked row after row in print order, as the layout engine does.
  std::vector<std::string> imprimees;
  // One single pass from the first row: skipping rows, going back or asking for the bands twice
  // could change which rows get the heading.
  for (t.First(); !t.Eof(); t.Next())
    imprimees.push_back(rtl::ToUtf8(t.FieldByName(u"TYPE_BANDE").AsString()) + ":" + BandesImprimees(e, noms));
  // One entry per row of the table, 22 for P0942 and 10 for P0950, with the row kind in front to
  // make a difference easy to place.
  const std::vector<std::string> attendu = {
      "1:ENTETE_SALARIE,PREMIERE_BASE_ASSUJETTIE",
      "1:PREMIERE_BASE_ASSUJETTIE",
      "1:PREMIERE_BASE_ASSUJETTIE",
      "1:PREMIERE_BASE_ASSUJETTIE",
      "2:TOTAL_BASE_ASSUJETTIE",
      "3:COTISATION",
      "3:COTISATION",
      "4:TOTAL_COTISATION",
      "5:COTISATION,ENTETE_COTIS_SANS_ORGA",
      "6:TOTAL_COTIS_SANS_ORGA",
      "1:ENTETE_SALARIE,PREMIERE_BASE_ASSUJETTIE",
      "1:PREMIERE_BASE_ASSUJETTIE",
      "2:TOTAL_BASE_ASSUJETTIE",
      "3:COTISATION",
      "4:TOTAL_COTISATION",
      "1:ENTETE_SALARIE,PREMIERE_BASE_ASSUJETTIE",
      "2:TOTAL_BASE_ASSUJETTIE",
      "5:COTISATION,ENTETE_COTIS_SANS_ORGA",
      "6:TOTAL_COTIS_SANS_ORGA",
      "7:ENTETE_TOUS,COTISATION",
      "7:ENTETE_TOUS,COTISATION",
      "8:TOTAL_COTISATION",
      // The same employee under the next organism gets the heading again.
      "1:ENTETE_SALARIE,PREMIERE_BASE_ASSUJETTIE",
      "1:PREMIERE_BASE_ASSUJETTIE",
      "1:PREMIERE_BASE_ASSUJETTIE",
      "2:TOTAL_BASE_ASSUJETTIE",
      "3:COTISATION",
      "4:TOTAL_COTISATION",
      "1:ENTETE_SALARIE,PREMIERE_BASE_ASSUJETTIE",
      "2:TOTAL_BASE_ASSUJETTIE",
      "7:ENTETE_TOUS,COTISATION",
      "8:TOTAL_COTISATION",
  };
  EXPECT_EQ(imprimees, attendu);

  // Codes are labelled by column whatever the row kind; amounts are decimals.
  struct Cas {
    // The row is found by these values, so several cases can share a row while testing different
    // columns.
    std::vector<std::pair<const char16_t*, String>> ligne;
    const char16_t* code;
    TTypeBande bande;
    String attendu;
  } cas[] = {
      {{{u"CBA_TYPE", u"04"}}, u"CBA_TYPE", tbDetail, u"04 - Contributions patronales de prévoyance complémentaire"},
      {{{u"CBA_TYPE", u"04"}}, u"BA_CODE", tbDetail, u"02 - Assiette brute plafonnée"},
      {{{u"TYPE_BANDE", u"7"}}, u"CP_CODE", tbDetail, u"059 - Cotisation individuelle de prévoyance"},
      {{{u"TYPE_BANDE", u"3"}}, u"NOM", tbDetail, u"MARTIN Claire"},
      {{{u"DS_CODE", u"S002"}}, u"CAISSE", tbHautDePage, u"Prévoyance des Métiers de Bouche - P0942"},
  };
  // The full pass above left the table at its end, so the row is located again before each
  // evaluation.
  for (const auto& c : cas) {
    ASSERT_TRUE(Aller(t, c.ligne));
    cotisations::ChampDansBande f(c.code, c.bande);
    e.EvaluerChampDynamique(f.champ);
    EXPECT_EQ(f.champ.EnChaine(), c.attendu);
  }
  // Kind 4 closes an employee's contributions; the row reached is that of S001 under P0942, with
  // 31,5 + 12 = 43,5.
  ASSERT_TRUE(Aller(t, {{u"TYPE_BANDE", u"4"}}));
  // Declared as a monetary field so that the value is read as a number and not as text. 43.5 has
  // an exact binary form, so it can be compared without a tolerance.
  cotisations::ChampDansBande montant(u"CP_MONTANT", tbDetail, tcMonnetaire);
  e.EvaluerChampDynamique(montant.champ);
  EXPECT_EQ(montant.champ.EnDecimal(), 43.5);
}

TEST_F(EchantillonMySQL, OtherOrganismReportsOnTheServer) {
  // Returns without checking anything when the server's database could not be prepared.
  if (!Preparer()) return;
  TotalAutres total;
  bases_.Preter(total);
  total.Initialiser(1, u"20240301", u"20240331", u"01", u"12");
  total.ChargerDonnees();
  // The expected rows are the very ones used with the local bases, so a difference between the two
  // engines in sorting, grouping or amounts shows up here.
  EXPECT_EQ(Valeurs(total.TableDonnees(), kColonnesTotal), kTotalAutres12);

  // The second report borrows the same bases, after the first has loaded from them.
  SalariesAutre salaries;
  bases_.Preter(salaries);
  salaries.Initialiser(1, u"20240301", u"20240331", u"01", u"12", false);
  salaries.ChargerDonnees();
  EXPECT_EQ(Valeurs(salaries.TableDonnees(), kColonnesSalaries), kSalariesAutre12);
}

}  // namespace

namespace {

TEST_F(SalariesAutreTest, SelectionThroughTheBaseKeepsNoDeclaration) {
  SalariesAutre e;
  bases_.Preter(e);
  // Sets a declaration and the sort by name first, so that the checks below can show that the
  // later selection replaces both.
  e.Initialiser(1, u"20240301", u"20240331", u"01", u"12", true);
  // The cast makes the call go through the common base class. The two text codes are in the
  // opposite order from Initialiser: the organism type comes first here.
  static_cast<TAbstractEditionCotisation&>(e).InitialiserSelection(1, u"20240301", u"20240331", u"12", u"01", 12);
  e.ChargerDonnees();
  // The single declaration is cleared and the selection now lies in the list of identifiers, which
  // holds 1. The index is the one by code, although the sort by name had been asked for before.
  EXPECT_EQ(e.DsnId(), 0);
  EXPECT_EQ(e.ListeIdDsn(), u"1");
  EXPECT_EQ(e.TableDonnees().IndexName(), u"IndexCode");
}

}  // namespace
