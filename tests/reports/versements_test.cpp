// The payments of one declaration: complementary organisms by component
// assignment period, the other organisms by payment, each organism's
// closing row, the assignment-period texts and the fields' values.
#include <gtest/gtest.h>

#include <algorithm>

#include "reports/U_EditionVersementsOps.h"
#include "cotisations_outils.h"

namespace {

using cotisations::ChampDansBande;
using cotisations::CotisationsMySQL;
using cotisations::CotisationsTest;
using cotisations::Rangees;

// Republishes the loading and event methods so that tests can call them directly; their behaviour
// stays that of the base class.
class Versements : public TEditionVersementsOPS {
 public:
  using TEditionVersementsOPS::ChargerDonnees;
  using TEditionVersementsOPS::EvaluerChampDynamique;
  using TEditionVersementsOPS::FiltrerBande;
};

// Sets the order of the values in the expected lines, which Rangees joins with "|". The first
// column pairs the organism's identifier with its delegate, as in "C100;G2", and ends in ";" when
// there is no delegate. Closing rows carry 2147483647, the largest 32-bit integer, instead of a
// payment's VO_ID.
const std::vector<const char16_t*> kColonnes = {u"IDENTIFIANT_CAISSE", u"TYPE_BANDE", u"VO_ID",
                                                u"VERSEMENT_PERIODE",  u"VO_MODE_PAIMENT", u"BQE_ID",
                                                u"VO_DATE_PAIMENT",    u"MONTANT"};

// Payments not declared, of method "06", zero or negative, or whose
// components sum to nothing, are never listed.
const std::vector<std::string> kAttendu = {
    "78861779300013;|7|1|01/03/2024 - 31/03/2024|05|1|15/04/2024|2500",
    "78861779300013;|9|2147483647|Z*||||2500",
    "78861779300099;D01|7|4|01/03/2024 - 31/03/2024|05|1|15/04/2024|100",
    "78861779300099;D01|9|2147483647|Z*||||100",
    "A700;|7|5|01/01/2024 - 31/03/2024|05|1|25/04/2024|50",
    "A700;|7|5|01/03/2024 - 31/03/2024|05|1|25/04/2024|250",
    "A700;|8|2147483647|||||300",
    "B0101;|9|2147483647|Z*||||0",
    "P0942;|7|13|01/03/2024 - 31/03/2024|02|2|12/04/2024|75",
    "P0942;|7|9|01/03/2024 - 31/03/2024|05|1|10/04/2024|150",
    "P0942;|8|2147483647|Z*||||225",
};

class VersementsTest : public CotisationsTest {
 protected:
  // The order counts: the report is lent the databases, then told which declaration to print, then
  // loaded. Exceptions pass through to the caller, which the test on unknown declarations relies
  // on.
  void Charger(Versements& v, int64_t dsn = 1) {
    bases_.Preter(v);
    v.Initialiser(dsn);
    v.ChargerDonnees();
  }
};

TEST_F(VersementsTest, PaymentsOfTheSampleDeclaration) {
  Versements v;
  Charger(v);
  auto rangees = Rangees(v.TableDonnees(), kColonnes);
  // The two component lines of one payment come in the server's order.
  ASSERT_EQ(rangees.size(), kAttendu.size());
  // Rows 4 and 5 are the two components of payment 5, 50 for the quarter and 250 for March. As
  // text, "01/01/2024" sorts before "01/03/2024", so one swap restores the expected order; the
  // size check above makes both indexes valid.
  if (rangees[4] > rangees[5]) std::swap(rangees[4], rangees[5]);
  EXPECT_EQ(rangees, kAttendu);
  EXPECT_EQ(v.EtabId(), 1);
  EXPECT_EQ(v.ListeIdDsn(), u"1");
}

TEST_F(VersementsTest, ClosingRowsByLineCount) {
  // A complementary organism with one line, one whose payment's components
  // cancel out, and another organism whose only payment is negative.
  Executer(
      "INSERT INTO DECLARATION_CAISSE (DC_ID, DSN_ID, DC_LIBELLE, DC_TYPE, DC_OPS_ID, DC_DELEGATAIRE, DC_B_INCLURE) "
      "VALUES (7, 1, 'Retraite une ligne', '09', 'C100', 'G2', 1), (8, 1, 'Retraite nulle', '09', 'C050', '', 1),"
      " (9, 1, 'Mutuelle', '13', 'M900', '', 1);"
      "INSERT INTO VERSEMENT_OPS (VO_ID, DC_ID, BQE_ID, VO_MODE_PAIMENT, VO_DATE_PAIMENT, VO_DATE_DEB, VO_DATE_FIN, "
      "VO_R_MONTANT_CALC, VO_B_EXCLURE) VALUES (40, 7, 1, '05', '20240420', '20240301', '20240331', 80, 0),"
      " (41, 8, 1, '05', '20240420', '20240301', '20240331', 0, 0),"
      " (42, 9, 1, '05', '20240420', '20240301', '20240331', -5, 0);"
      "INSERT INTO COMPOSANT_VERSEMENT (CV_ID, VO_ID, CV_PER_AFFECTATION, CV_R_MONTANT_CALC) VALUES"
      " (40, 40, '2024S01', 80), (41, 41, '2024M03', 10), (42, 41, '2024M02', -10);");
  // C100 prints the period of its component, 2024S01, as January to June, not the March dates of
  // the payment itself. C050 has components of 10 and -10, so it gets no row, not even a closing
  // one. M900 loses its payment of -5 but keeps a closing row of 0.
  Versements v;
  Charger(v);
  std::vector<std::string> nouvelles;
  // The prefix "C" would also catch rows of C050, so the comparison below proves that it is
  // absent.
  for (const auto& r : Rangees(v.TableDonnees(), kColonnes))
    if (r.rfind("C", 0) == 0 || r.rfind("M9", 0) == 0) nouvelles.push_back(r);
  EXPECT_EQ(nouvelles, (std::vector<std::string>{
                           "C100;G2|7|40|01/01/2024 - 30/06/2024|05|1|20/04/2024|80",
                           "C100;G2|9|2147483647|||||80",
                           "M900;|9|2147483647|Z*||||0",
                       }));
}

TEST_F(VersementsTest, NothingToPrintAndUnknownDeclaration) {
  // The other-nature declaration has no organism at all.
  Versements vide;
  EXPECT_THROW(Charger(vide, 2), ERienAImprimer);
  Versements inconnue;
  // ADD_FAILURE, unlike FAIL, lets the test go on, so the last check still runs: after the refusal
  // the establishment is still 0.
  try {
    Charger(inconnue, 404);
    ADD_FAILURE();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), u"Impossible de trouver la déclaration (Id: 404).");
  }
  EXPECT_EQ(inconnue.EtabId(), 0);
}

TEST(Versements, AssignmentPeriodsAsDates) {
  // M is a month, with leap years respected (29 days in February 2024, 28 in 2023), T a quarter
  // and S a half-year, so 2023T04 runs from October to December. A, E and the comma give the whole
  // year whatever the number. A lowercase m is accepted.
  struct Cas {
    const char16_t *code, *attendu;
  } cas[] = {
      {u"2024M02", u"01/02/2024 - 29/02/2024"}, {u"2023M02", u"01/02/2023 - 28/02/2023"},
      {u"2024m12", u"01/12/2024 - 31/12/2024"}, {u"2023T04", u"01/10/2023 - 31/12/2023"},
      {u"2024T01", u"01/01/2024 - 31/03/2024"}, {u"2024S01", u"01/01/2024 - 30/06/2024"},
      {u"2024S02", u"01/07/2024 - 31/12/2024"}, {u"2024A00", u"01/01/2024 - 31/12/2024"},
      {u"2024E07", u"01/01/2024 - 31/12/2024"}, {u"2024,01", u"01/01/2024 - 31/12/2024"},
      {u"2024M13", u"2024M13"}, {u"2024M00", u"2024M00"}, {u"2024T05", u"2024T05"}, {u"2024S03", u"2024S03"},
      {u"2024T00", u"2024T00"}, {u"0000M01", u"0000M01"}, {u"2024X01", u"2024X01"}, {u"ABC", u"ABC"},
      {u"2024M2", u"2024M2"},   {u"2024M021", u"2024M021"}, {u"", u""},
  };
  // Codes that don't fit come back unchanged and raise no error: a number out of range such as M13
  // or T05, year 0000, an unknown letter, or a length other than seven characters.
  for (const auto& c : cas)
    EXPECT_EQ(TEditionVersementsOPS::PeriodeAffectationEnDates(c.code), c.attendu) << rtl::ToUtf8(c.code);
}

TEST_F(VersementsTest, BandsAndFieldValues) {
  Versements v;
  Charger(v);
  auto& t = v.TableDonnees();
  // Pairs a band name with the one row kind it prints for. DETAIL has 0, which no row carries, so
  // it must be hidden on every row.
  const std::pair<const char16_t*, int> regles[] = {
      {u"ENTETE_VERSEMENT", 7}, {u"DETAIL_VERSEMENT", 7}, {u"TOTAL_VERSEMENT", 8}, {u"PAS_TOTAL_VERSEMENT", 9},
      {u"DETAIL", 0},
  };
  for (t.First(); !t.Eof(); t.Next())
    for (const auto& [nom, type] : regles) {
      TCBande b;
      b.SetTypeBande(tbDetail);
      b.Nom = nom;
      v.FiltrerBande(b);
      EXPECT_EQ(b.Masquer, t.FieldByName(u"TYPE_BANDE").AsInteger() != type) << rtl::ToUtf8(nom);
    }
  // Evaluates a field as if placed in a given band, the detail band by default. The band matters:
  // CAISSE has a value in the detail band but is empty in the page header.
  auto valeur = [&](const char16_t* code, TTypeBande bande = tbDetail) {
    ChampDansBande c(code, bande);
    v.EvaluerChampDynamique(c.champ);
    return c.champ.EnChaine();
  };
  // The band loop above left the cursor past the end, so it has to return to the first row before
  // values are read.
  t.First();
  EXPECT_EQ(valeur(u"CAISSE"), u"URSSAF Rhône-Alpes - 78861779300013");
  EXPECT_EQ(valeur(u"CAISSE", tbHautDePage), u"");
  EXPECT_EQ(valeur(u"DSN", tbHautDePage), u"DSN Mensuelle / Déclaration normale - Mars 2024\r\nNuméro d'ordre : 3");
  EXPECT_EQ(valeur(u"BANQUE"), u"Banque Populaire Rhône - FR7616807000010123456789012 / CCBPFRPPLYO");
  EXPECT_EQ(valeur(u"VO_MODE_PAIMENT"), u"05 - prélèvement");
  EXPECT_EQ(valeur(u"VO_DATE_PAIMENT"), u"15/04/2024");
  ChampDansBande montant(u"MONTANT", tbDetail, tcMonnetaire);
  v.EvaluerChampDynamique(montant.champ);
  EXPECT_DOUBLE_EQ(montant.champ.EnDecimal(), 2500);
  t.Next();  // closing row: the method is no longer labelled
  EXPECT_EQ(valeur(u"VO_MODE_PAIMENT"), u"");
  // The closing row has no bank identifier, and the field then shows this fixed text where the
  // payment method is simply left empty.
  EXPECT_EQ(valeur(u"BANQUE"), u"Banque non renseignée");
}

TEST_F(CotisationsMySQL, PaymentsOnTheServer) {
  // Leaves quietly when Preparer returns false, before the databases are lent to the report.
  if (!Preparer()) return;
  Versements v;
  bases_.Preter(v);
  v.Initialiser(1);
  v.ChargerDonnees();
  auto rangees = Rangees(v.TableDonnees(), kColonnes);
  ASSERT_EQ(rangees.size(), kAttendu.size());
  // The same swap as in the SQLite test: the order of the two components of payment 5 isn't fixed
  // on the server either.
  if (rangees[4] > rangees[5]) std::swap(rangees[4], rangees[5]);
  EXPECT_EQ(rangees, kAttendu);
}

}  // namespace
