// The URSSAF contributions and payments: the totals layout (code 400 from
// the last month only), the detailed layout by attachment period, the
// payments of each organism, the band rule and the fields' values.
#include <gtest/gtest.h>

#include "reports/U_EditionTotalCotisationsURSSAF.h"
#include "cotisations_outils.h"

namespace {

using cotisations::ChampDansBande;
using cotisations::CotisationsMySQL;
using cotisations::CotisationsTest;
using cotisations::Rangees;

// Loads the report for a period and compares its whole table with one of two expected lists,
// according to the detail option. The other tests then walk or position the same table and ask the
// report, for the current row, whether a band prints and what a field shows. The wrapper makes the
// loading, filtering and evaluating steps callable one by one. Connections and selection must be
// in place before loading, and the cursor must be on a row before a band or field is checked.
class Urssaf : public TEditionTotalCotisationsURSSAF {
 public:
  using TEditionTotalCotisationsURSSAF::ChargerDonnees;
  using TEditionTotalCotisationsURSSAF::EvaluerChampDynamique;
  using TEditionTotalCotisationsURSSAF::FiltrerBande;
  using TEditionTotalCotisationsURSSAF::NomFichierModele;
};

// These columns give the order of the texts in kTotaux and kDetail. TYPE_BANDE has to stay first:
// Rangees adds a separator once the row's text is no longer empty, so an empty leading column
// would lose its separator and shift the rest.
const std::vector<const char16_t*> kColonnes = {u"TYPE_BANDE", u"IDENTIFIANT_CAISSE", u"PERIODE_COTISATION",
                                                u"CA_CODE",    u"CA_ASS_QUAL",        u"CA_INSEE",
                                                u"CA_R_COT_TAUX_CALC", u"ASSIETTE",   u"MONTANT",
                                                u"VERSEMENT_PERIODE",  u"VO_MODE_PAIMENT", u"BQE_ID",
                                                u"VO_B_EXCLURE"};

// February and March: code 400 counts from March only, every other code is
// summed over both months; the replaced February versions never count.
const std::vector<std::string> kTotaux = {
    "1|78861779300013;|Z*|100|920||28|13368,82|3743,27||||",
    "1|78861779300013;|Z*|260|921||9,2|6740,25|620,1||||",
    "1|78861779300013;|Z*|332|921||0,5|2500|12,5||||",
    "1|78861779300013;|Z*|400|921|69123|2|2540,25|55||||",
    "3|78861779300013;|Z*||||||4430,87||||",
    "4|78861779300013;|Z*||||||2500|01/03/2024 - 31/03/2024|05|1|Faux",
    "4|78861779300013;|Z*||||||55|01/03/2024 - 31/03/2024|05|2|Vrai",
    "4|78861779300013;|Z*||||||1921|01/02/2024 - 29/02/2024|05|9|Faux",
    "5|78861779300013;|Z*||||||4476|Z*||2147483647|",
    "1|78861779300099;D01|Z*|100|920||28|357,14|100||||",
    "3|78861779300099;D01|Z*||||||100||||",
    "4|78861779300099;D01|Z*||||||100|01/03/2024 - 31/03/2024|05|1|Faux",
    "5|78861779300099;D01|Z*||||||100|Z*||2147483647|",
};

// Each statement period has its subtotal (the two March statements share
// one); code 400 is shown for every month here.
const std::vector<std::string> kDetail = {
    "1|78861779300013;|du 01/02/2024 au 29/02/2024|100|920||28|6628,57|1856||||",
    "1|78861779300013;|du 01/02/2024 au 29/02/2024|400|921|69123|2|2250|45||||",
    "2|78861779300013;|du 01/02/2024 au 29/02/2024||||||1901||||",
    "1|78861779300013;|du 01/03/2024 au 31/03/2024|100|920||28|6740,25|1887,27||||",
    "1|78861779300013;|du 01/03/2024 au 31/03/2024|260|921||9,2|6740,25|620,1||||",
    "1|78861779300013;|du 01/03/2024 au 31/03/2024|332|921||0,5|2500|12,5||||",
    "1|78861779300013;|du 01/03/2024 au 31/03/2024|400|921|69123|2|2540,25|55||||",
    "2|78861779300013;|du 01/03/2024 au 31/03/2024||||||2574,87||||",
    "3|78861779300013;|Z*||||||4475,87||||",
    "4|78861779300013;|Z*||||||2500|01/03/2024 - 31/03/2024|05|1|Faux",
    "4|78861779300013;|Z*||||||55|01/03/2024 - 31/03/2024|05|2|Vrai",
    "4|78861779300013;|Z*||||||1921|01/02/2024 - 29/02/2024|05|9|Faux",
    "5|78861779300013;|Z*||||||4476|Z*||2147483647|",
    "1|78861779300099;D01|du 01/03/2024 au 31/03/2024|100|920||28|357,14|100||||",
    "2|78861779300099;D01|du 01/03/2024 au 31/03/2024||||||100||||",
    "3|78861779300099;D01|Z*||||||100||||",
    "4|78861779300099;D01|Z*||||||100|01/03/2024 - 31/03/2024|05|1|Faux",
    "5|78861779300099;D01|Z*||||||100|Z*||2147483647|",
};

class UrssafTest : public CotisationsTest {
 protected:
  // The default period spans two months because the layouts differ in how they treat the earlier
  // one; a single month would hide the rule on code 400.
  void Charger(Urssaf& u, bool detaillee, const String& deb = u"20240201", const String& fin = u"20240331") {
    bases_.Preter(u);
    u.Initialiser(1, deb, fin, u"01", u"14", detaillee);
    u.ChargerDonnees();
  }
};

TEST_F(UrssafTest, TotalsOverTwoMonths) {
  Urssaf u;
  Charger(u, false);
  // Code 100 adds both months: 1856 + 1887,27 = 3743,27. Code 400 keeps the 55 of March and drops
  // the 45 of February, so the total is 3743,27 + 620,1 + 12,5 + 55 = 4430,87. The payments close
  // at 2500 + 55 + 1921 = 4476, including the one marked as excluded.
  EXPECT_EQ(Rangees(u.TableDonnees(), kColonnes), kTotaux);
  EXPECT_EQ(u.NomFichierModele(), u"DsnTotalCotisationsUrssaf.qne");
}

TEST_F(UrssafTest, DetailBySubscriptionPeriod) {
  Urssaf u;
  Charger(u, true);
  // Here the total is the sum of the subtotals, 1901 + 2574,87 = 4475,87. That is 45 more than in
  // the totals layout, the February amount of code 400.
  EXPECT_EQ(Rangees(u.TableDonnees(), kColonnes), kDetail);
  EXPECT_EQ(u.NomFichierModele(), u"DsnDetailCotisationsUrssaf.qne");
}

// The rows are inserted before loading, since the report fills its table in ChargerDonnees. The
// new payment has its start date after its end date, yet its period is expected in ascending
// order.
TEST_F(UrssafTest, OrganismWithPaymentsOnlyAndNothingToPrint) {
  Executer(
      "INSERT INTO DECLARATION_CAISSE (DC_ID, DSN_ID, DC_LIBELLE, DC_TYPE, DC_OPS_ID, DC_DELEGATAIRE, DC_B_INCLURE) "
      "VALUES (6, 1, 'URSSAF sans cotisation', '14', '78861779300100', '', 1);"
      "INSERT INTO VERSEMENT_OPS (VO_ID, DC_ID, BQE_ID, VO_MODE_PAIMENT, VO_DATE_PAIMENT, VO_DATE_DEB, VO_DATE_FIN, "
      "VO_R_MONTANT_CALC, VO_B_EXCLURE) VALUES (30, 6, 2, '02', '20240410', '20240331', '20240301', 12.34, 0);");
  Urssaf u;
  Charger(u, false, u"20240301", u"20240331");
  auto rangees = Rangees(u.TableDonnees(), kColonnes);
  std::vector<std::string> sansCotisation;
  // Keeps the rows of the added organism alone. Its identifier is DC_OPS_ID, a semicolon, then
  // DC_DELEGATAIRE, which is empty here, so the text ends with the semicolon.
  for (const auto& r : rangees)
    if (r.find("78861779300100;") != std::string::npos) sansCotisation.push_back(r);
  // Without contributions there is no row of kind 1 and no total of kind 3: the organism goes
  // straight to its payment and the payment total.
  EXPECT_EQ(sansCotisation, (std::vector<std::string>{
                                "4|78861779300100;|Z*||||||12,34|01/03/2024 - 31/03/2024|02|2|Faux",
                                "5|78861779300100;|Z*||||||12,34|Z*||2147483647|",
                            }));

  // January of the other field: a declaration, but no URSSAF organism.
  Urssaf vide;
  bases_.Preter(vide);
  vide.Initialiser(1, u"20240101", u"20240131", u"02", u"14", true);
  // Finding a declaration is not enough: with no row to print, loading must throw this type, which
  // callers can tell from other errors.
  EXPECT_THROW(vide.ChargerDonnees(), ERienAImprimer);
}

TEST_F(UrssafTest, SelectionKeepsNoDeclarationIdentifier) {
  Urssaf u;
  bases_.Preter(u);
  // The last argument, 2, is a declaration identifier that must not be kept: the list below holds
  // 1, taken from the period. The call must also leave the detailed option off.
  u.InitialiserSelection(1, u"20240301", u"20240331", u"14", u"01", 2);
  EXPECT_FALSE(u.Detaillee());
  u.ChargerDonnees();
  EXPECT_EQ(u.ListeIdDsn(), u"1");
}

TEST_F(UrssafTest, BandsPrintForTheirKinds) {
  Urssaf u;
  // The detailed layout is needed here because rows of kind 2 do not occur in the totals layout,
  // and SOUS_TOTAL_COTISATION would never be seen printing.
  Charger(u, true);
  // Each band name with the row kinds it prints for. An empty set means the band stays hidden on
  // every row, as for an unknown or empty name.
  const std::pair<const char16_t*, std::vector<int>> regles[] = {
      {u"ENTETE_COTISATION", {1}}, {u"DETAIL_COTISATION", {1}}, {u"SOUS_TOTAL_COTISATION", {2}},
      {u"TOTAL_COTISATION", {3}},  {u"ENTETE_VERSEMENT", {4}},  {u"DETAIL_VERSEMENT", {4}},
      {u"TOTAL_VERSEMENT", {5}},   {u"AUTRE", {}},              {u"", {}},
  };
  auto& t = u.TableDonnees();
  for (t.First(); !t.Eof(); t.Next()) {
    const int type = t.FieldByName(u"TYPE_BANDE").AsInteger();
    for (const auto& [nom, types] : regles) {
      TCBande b;
      b.SetTypeBande(tbDetail);
      b.Nom = nom;
      u.FiltrerBande(b);
      const bool imprimee = std::find(types.begin(), types.end(), type) != types.end();
      EXPECT_EQ(b.Masquer, !imprimee) << rtl::ToUtf8(nom) << " kind " << type;
    }
    for (TTypeBande tb : {tbHautDePage, tbBasDePage}) {
      TCBande b;
      b.SetTypeBande(tb);
      // This name is not in the table of rules, which shows that page bands print whatever they
      // are called.
      b.Nom = u"ENTETE";
      u.FiltrerBande(b);
      EXPECT_FALSE(b.Masquer);
    }
  }
}

TEST_F(UrssafTest, FieldValues) {
  Urssaf u;
  Charger(u, false);
  auto& t = u.TableDonnees();
  // The preset text separates two outcomes: a field left alone returns it, a field deliberately
  // emptied returns nothing. An unknown code is emptied in a page header but left alone in a
  // detail band, and a payment column on a contribution row is emptied.
  auto valeur = [&](const char16_t* code, TTypeBande bande = tbDetail) {
    ChampDansBande c(code, bande);
    c.champ.SetEnChaine(u"inchangé");
    u.EvaluerChampDynamique(c.champ);
    return c.champ.EnChaine();
  };
  // Page header and footer: the organism of the current row and the header values.
  t.First();
  EXPECT_EQ(valeur(u"CAISSE", tbHautDePage), u"URSSAF Rhône-Alpes - 78861779300013");
  EXPECT_EQ(valeur(u"ETA_APE", tbBasDePage), u"1071C");
  EXPECT_EQ(valeur(u"INCONNU", tbHautDePage), u"");
  // Contribution lines: code and base qualifier labelled, a code without label raw.
  EXPECT_EQ(valeur(u"CA_CODE"), u"100 - RG cas général");
  EXPECT_EQ(valeur(u"CA_ASS_QUAL"), u"920 - assiette plafonnée");
  EXPECT_EQ(valeur(u"VO_MODE_PAIMENT"), u"");
  EXPECT_EQ(valeur(u"INCONNU"), u"inchangé");
  {
    // An amount is read back as a number, so it needs its own field in the monetary format; the
    // lambda above reads text.
    ChampDansBande montant(u"MONTANT", tbDetail, tcMonnetaire);
    u.EvaluerChampDynamique(montant.champ);
    EXPECT_DOUBLE_EQ(montant.champ.EnDecimal(), 3743.27);
  }
  // Two steps from the first row, past codes 100 and 260, lead to code 332.
  t.Next();
  t.Next();
  // A code missing from its list is shown as the norm module labels it.
  EXPECT_EQ(valeur(u"CA_CODE"), u"332 - Valeur DSN incorrecte");
  // Payment lines: the declared one upright, the one not declared in italics.
  struct Cas {
    int64_t bqe;
    const char16_t* banque;
    bool italique;
  } cas[] = {
      {1, u"Banque Populaire Rhône", false},
      {2, u"Crédit Lyonnais / Non déclaré en DSN", true},
      {9, u"Banque non renseignée", false},
  };
  for (const auto& c : cas) {
    // Bank 1 appears on a payment of each organism. Both have mode 05 and neither is excluded, so
    // the expected texts hold for either.
    ASSERT_TRUE(t.Locate(u"TYPE_BANDE;BQE_ID", {4, static_cast<int>(c.bqe)}));
    EXPECT_EQ(valeur(u"BANQUE"), c.banque);
    EXPECT_EQ(valeur(u"VO_MODE_PAIMENT"), u"05 - prélèvement");
    EXPECT_EQ(valeur(u"CA_CODE"), u"");
    ChampDansBande c2(u"VERSEMENT_PERIODE", tbDetail);
    // The field starts with the opposite of the expected italic state, so a call that left the
    // style untouched would fail in each case. Bold must survive both setting and clearing.
    c2.champ.Font.Style = canvas::fsBold | (c.italique ? 0 : canvas::fsItalic);
    u.EvaluerChampDynamique(c2.champ);
    EXPECT_EQ((c2.champ.Font.Style & canvas::fsItalic) != 0, c.italique) << c.bqe;
    EXPECT_TRUE(c2.champ.Font.Style & canvas::fsBold);
  }
}

TEST_F(CotisationsMySQL, UrssafTotalsAndDetailOnTheServer) {
  if (!Preparer()) return;
  for (bool detaillee : {false, true}) {
    // A new report for each layout, so that rows or options of the first load cannot reach the
    // second. The expected lists are those of the Jet tests.
    Urssaf u;
    bases_.Preter(u);
    u.Initialiser(1, u"20240201", u"20240331", u"01", u"14", detaillee);
    u.ChargerDonnees();
    EXPECT_EQ(Rangees(u.TableDonnees(), kColonnes), detaillee ? kDetail : kTotaux);
  }
}

}  // namespace
