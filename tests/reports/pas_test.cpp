// The withholding-tax report on the sample firm's March 2024 declaration:
// its lines and totals by code or by name, the page values, the failures,
// the band rules and the printed PDF.
#include <gtest/gtest.h>

#include "BasesEchantillon.h"
#include "layout/U_Bandes.h"
#include "layout/U_ChampDynamique.h"
#include "layout/U_FichiersEditeur.h"
#include "layout/U_ListeComposants.h"
#include "platform/memtable/MemTable.h"
#include "platform/pdf_outils.h"
#include "reports/U_EditionPrelevementALaSource.h"

namespace {

// Opens the loading, field and band steps to the tests, which call them one at a time.
class Pas : public TZymEditionPrelevementALaSource {
 public:
  using TZymEditionPrelevementALaSource::ChargerDonnees;
  using TZymEditionPrelevementALaSource::EvaluerChampDynamique;
  using TZymEditionPrelevementALaSource::FiltrerBande;
  using TZymEditionPrelevementALaSource::NomFichierModele;
};

// One line of the report's table, flattened for comparison. The defaulted equality compares the
// two amounts exactly, without a tolerance.
struct Rangee {
  std::string code, nom;
  int type, ver, rp;
  std::string contrat, date, mois;
  double pas, total;
  bool operator==(const Rangee&) const = default;
};
// GoogleTest uses this operator to print the rows of a failed comparison; without it they would
// show as raw bytes.
std::ostream& operator<<(std::ostream& os, const Rangee& r) {
  return os << r.code << " [" << r.nom << "] t" << r.type << " v" << r.ver << " rp" << r.rp << " [" << r.contrat
            << "] " << r.date << " " << r.mois << " pas=" << r.pas << " total=" << r.total;
}

class PasTest : public outils::BasesCompletees {
 protected:
  void SetUp() override {
    Charger({"dossier.sql", "remuneration.sql", "pas.sql"}, {"reference.sql", "reference-pas.sql"});
  }
  // The defaults ask for March 2024 sorted by code. Both bounds are written year, month, day, and
  // giving the same date twice selects a single month. The data is not loaded yet: the caller does
  // that, so a failure can be caught around the load alone.
  void Preparer(Pas& p, const char16_t* debut = u"20240301", const char16_t* fin = u"20240301", bool parNom = false) {
    p.ConnexionDossier = connexion_.get();
    p.DataModuleCommun = commun_.get();
    p.CabinetRs = u"Cabinet Exemple";
    p.Initialiser(1, debut, fin, u"01", parNom);
  }
  static std::vector<Rangee> Rangees(memtable::TkbmMemTable& t) {
    std::vector<Rangee> v;
    // An empty amount reads as 0 through AsFloat, so these rows do not distinguish a total of zero
    // from no total. The test on MariaDB compares text and does.
    auto s = [&](const char16_t* c) { return rtl::ToUtf8(t.FieldByName(c).AsString()); };
    for (t.First(); !t.Eof(); t.Next())
      v.push_back({s(u"DS_CODE"), s(u"NOM"), t.FieldByName(u"TYPE_TOTAL").AsInteger(),
                   t.FieldByName(u"VER_ID").AsInteger(), t.FieldByName(u"RP_ID").AsInteger(), s(u"CONTRAT"),
                   s(u"VER_DATE"), s(u"RP_DATE_MOIS"), t.FieldByName(u"VER_R_MTT_PAS").AsFloat(),
                   t.FieldByName(u"TOTAL").AsFloat()});
    return v;
  }
};

// The label names an end date when the contract has one, as kC2 does; the others give the start
// alone.
const char kC1[] = "Contrat du 02/09/2019 - Numéro : C2019-001";
const char kC2[] = "Contrat du 04/01/2021 au 29/03/2024 - Numéro : C2021-004";
const char kC3[] = "Contrat du 11/03/2024 - Numéro : C2024-002";
const char kC4[] = "Contrat du 01/06/2023 - Numéro : C2023-007";

TEST_F(PasTest, LinesAndTotalsByCode) {
  Pas p;
  Preparer(p);
  p.ChargerDonnees();
  // Type 0 is a payment or regularisation, type 1 an employee's total and type 2 the grand total.
  // Claire MARTIN's payment of 110.56 appears on two rows but counts once: with the regularisation
  // of 5.40 her total is 115.96. Adding 41.79 gives 157.75. An employee with nothing withheld
  // still has a total row.
  const std::vector<Rangee> attendu = {
      {"S001", "MARTIN Claire", 0, 1, 0, kC1, "29/03/2024", "", 110.56, 0},
      // The regularisation carries its payment's columns too.
      {"S001", "MARTIN Claire", 0, 1, 2, kC1, "29/03/2024", "02/2024", 110.56, 0},
      {"S001", "MARTIN Claire", 1, 1, 0, "", "", "", 0, 115.96},
      {"S002", "LEFÈVRE Élodie", 0, 2, 0, kC2, "29/03/2024", "", 41.79, 0},
      {"S002", "LEFÈVRE Élodie", 1, 2, 0, "", "", "", 0, 41.79},
      {"S003", "GARNIER Théo", 0, 3, 0, kC3, "29/03/2024", "", 0, 0},
      {"S003", "GARNIER Théo", 1, 3, 0, "", "", "", 0, 0},
      {"S004", "ROUSSEAU Bastien", 0, 4, 0, kC4, "29/03/2024", "", 0, 0},
      {"S004", "ROUSSEAU Bastien", 1, 4, 0, "", "", "", 0, 0},
      {"", "", 2, 0, 0, "", "", "", 0, 157.75},
  };
  EXPECT_EQ(Rangees(p.Table()), attendu);
  auto& t = p.Table();
  // Two keys are needed because the employee's total row carries the same VER_ID as the payment.
  ASSERT_TRUE(t.Locate(u"VER_ID;TYPE_TOTAL", {db::TValue(int32_t(2)), db::TValue(int32_t(0))}));
  // The entered net taxable amount wins over the computed one.
  EXPECT_DOUBLE_EQ(t.FieldByName(u"VER_R_NET_FISCAL").AsFloat(), 1990.00);
  EXPECT_DOUBLE_EQ(t.FieldByName(u"VER_R_MTT_SOUMIS_PAS").AsFloat(), 1990.00);
  EXPECT_EQ(rtl::ToUtf8(t.FieldByName(u"VER_ID_TAUX_PAS").AsString()), "202401104567891");
}

TEST_F(PasTest, ByNameTheGrandTotalStaysLast) {
  Pas p;
  Preparer(p, u"20240301", u"20240301", true);
  p.ChargerDonnees();
  std::vector<std::string> noms;
  // The grand total has an empty name, which a plain sort by name would put first; the expected
  // list ends with it, as "/2". An employee's own total also has to stay behind that employee's
  // lines.
  for (const auto& r : Rangees(p.Table())) noms.push_back(r.nom + "/" + std::to_string(r.type));
  EXPECT_EQ(noms, (std::vector<std::string>{"GARNIER Théo/0", "GARNIER Théo/1", "LEFÈVRE Élodie/0",
                                            "LEFÈVRE Élodie/1", "MARTIN Claire/0", "MARTIN Claire/0",
                                            "MARTIN Claire/1", "ROUSSEAU Bastien/0", "ROUSSEAU Bastien/1", "/2"}));
}

TEST_F(PasTest, PageValuesNameThePeriod) {
  // A period inside one month names that month once; a longer one names both ends with their
  // years. The second case ends on the last day of March and the first on its first day, and both
  // read as March 2024.
  struct Cas {
    const char16_t *debut, *fin;
    const char* dsn;
  } cas[] = {
      {u"20240301", u"20240301", "DSN mensuelles - mars 2024\r\ndéclaration totale"},
      {u"20231201", u"20240331", "DSN mensuelles - décembre 2023 à mars 2024\r\ndéclaration totale"},
  };
  for (const auto& c : cas) {
    Pas p;
    Preparer(p, c.debut, c.fin);
    p.ChargerDonnees();
    TCBande haut;
    // The band's type has to be set, since the answer depends on it: DSN gives the declaration's
    // title in this page header and an empty text in the detail band of the next test.
    haut.SetTypeBande(tbHautDePage);
    auto valeur = [&](const char16_t* code) {
      TCDyna champ;
      champ.SetCode(code);
      champ.SetBandeMere(&haut);
      p.EvaluerChampDynamique(champ);
      return rtl::ToUtf8(champ.EnChaine());
    };
    EXPECT_EQ(valeur(u"DSN"), c.dsn);
    EXPECT_EQ(valeur(u"SIRET"), "91234567800017");
    EXPECT_EQ(valeur(u"ETA_APE"), "1071C");
    EXPECT_EQ(valeur(u"ETABLISSEMENT"), "Fournil des Tilleuls\r\n12 rue des Tilleuls\r\n69003 Lyon");
    EXPECT_EQ(valeur(u"CABINET"), "Cabinet Exemple");
    EXPECT_EQ(valeur(u"DOSSIER"), "FDT01 - Fournil des Tilleuls");
    EXPECT_EQ(valeur(u"DATE_HEURE").size(), 18u);
  }
}

TEST_F(PasTest, FieldsOfTheLines) {
  Pas p;
  Preparer(p);
  p.ChargerDonnees();
  auto& t = p.Table();
  // RP_ID 2 is the regularisation's row, which also holds its payment's columns. The cases below
  // can therefore read the rate type of the one and the type and month of the other from a single
  // row.
  ASSERT_TRUE(t.Locate(u"RP_ID", {db::TValue(int32_t(2))}));
  TCBande detail;
  detail.SetTypeBande(tbDetail);
  // A coded column comes out as its code followed by its label. An unknown code gives an empty
  // text and raises no error.
  struct Cas {
    const char16_t* code;
    TTypeChamp type;
    String attendu;
  } cas[] = {
      {u"VER_TYPE_TAUX_PAS", tcAlphaNum, u"01 - Taux transmis par la DGFIP"},
      {u"RP_TYPE", tcAlphaNum, u"01 - Régularisation de la rémunération nette fiscale"},
      {u"RP_DATE_MOIS", tcAlphaNum, u"02/2024"},
      {u"NOM", tcAlphaNum, u"MARTIN Claire"},
      {u"DSN", tcAlphaNum, u""},
      {u"INCONNU", tcAlphaNum, u""},
  };
  for (const auto& c : cas) {
    TCDyna champ;
    champ.SetCode(c.code);
    champ.TypeChamp = c.type;
    champ.SetBandeMere(&detail);
    p.EvaluerChampDynamique(champ);
    EXPECT_EQ(champ.EnChaine(), c.attendu) << rtl::ToUtf8(c.code);
  }
  TCDyna montant;
  montant.SetCode(u"RP_R_MTT");
  montant.TypeChamp = tcMonnetaire;
  montant.SetBandeMere(&detail);
  p.EvaluerChampDynamique(montant);
  EXPECT_DOUBLE_EQ(montant.EnDecimal(), 5.40);
}

TEST_F(PasTest, BandRules) {
  Pas p;
  Preparer(p);
  p.ChargerDonnees();
  auto& t = p.Table();
  // One label serves as the child of each band that needs content. It is declared outside the loop
  // and so outlives the bands that point to it.
  TCLabel item;
  // Rows: 0 a payment, 1 its regularisation, 2 the employee total, 9 the grand total.
  struct Cas {
    const char16_t* nom;
    bool items;
    int rangee;
    bool masquee;
  } cas[] = {
      {u"VERSEMENT", true, 0, false},      {u"VERSEMENT", true, 1, false},      {u"VERSEMENT", true, 2, true},
      {u"REGULARISATION", true, 0, true},  {u"REGULARISATION", true, 1, false}, {u"REGULARISATION", true, 2, true},
      {u"CONTRAT", true, 0, false},        {u"CONTRAT", true, 9, true},         {u"TOTAL_SALARIE", true, 2, false},
      {u"TOTAL_SALARIE", true, 0, true},   {u"TOTAL_GLOBAL", true, 9, false},   {u"TOTAL_GLOBAL", true, 2, true},
      {u"HAUTDEPAGE", true, 9, false},     {u"AUTRE", true, 1, false},          {u"VERSEMENT", false, 0, true},
      {u"TOTAL_GLOBAL", false, 9, true},   {u"VIDE", false, 2, true},
  };
  for (const auto& c : cas) {
    t.First();
    // MoveBy counts from the current row, so First has to come before it in each turn.
    t.MoveBy(c.rangee);
    TCBande b;
    b.Nom = c.nom;
    if (c.items) b.ComposantsEnfants().Ajoute(&item);
    // The flag starts at the opposite of the expected value, so a band that FiltrerBande leaves
    // untouched fails the check.
    b.Masquer = !c.masquee;
    p.FiltrerBande(b);
    EXPECT_EQ(b.Masquer, c.masquee) << rtl::ToUtf8(c.nom) << " row " << c.rangee;
  }
  EXPECT_EQ(p.NomFichierModele(), u"DsnPrelevementAlaSource.qne");
}

TEST_F(PasTest, Failures) {
  {
    Pas p;
    Preparer(p, u"20200101", u"20201231");
    try {
      p.ChargerDonnees();
      FAIL();
    } catch (const ERienAImprimer&) {
      FAIL() << "nothing to print instead of no declaration";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(rtl::ToUtf8(e.Message()), "Aucune déclaration trouvée");
    }
  }
  // The declaration stays and its payments go, which turns the failure from "no declaration" into
  // "nothing to print". The deletion comes after the first block because both use the same
  // database.
  ExecuterDossier("DELETE FROM VERSEMENT WHERE DSN_ID = 1;");
  Pas p;
  Preparer(p);
  EXPECT_THROW(p.ChargerDonnees(), ERienAImprimer);
}

TEST_F(PasTest, PrintsToPdf) {
  U_FichiersEditeur_Initialiser();
  // Finalises the layout files on every way out of the test, after the report declared below it
  // has been destroyed.
  struct Fin {
    ~Fin() { U_FichiersEditeur_Finaliser(); }
  } fin;
  Pas p;
  Preparer(p);
  p.RepertoireQne = rtl::FromUtf8(std::string(ZYM_BINARY_DIR) + "/layouts");
  const std::string pdf = dossier_ / "pas.pdf";
  p.FichierDestination = rtl::FromUtf8(pdf);
  p.Executer();
  ASSERT_TRUE(pdftest::StructureCorrecte(pdf));
  const std::string texte = pdftest::Texte(pdf);
  // kC2 checks that the label of an ended contract is printed with both dates. "02/2024" comes
  // from the regularisation's row.
  for (const char* attendu : {"Prélèvement à la source", "DSN mensuelles - mars 2024", "MARTIN Claire", kC2,
                              "110,56", "115,96", "02/2024", "157,75", "Taux transmis par la DGFIP"})
    EXPECT_NE(texte.find(attendu), std::string::npos) << attendu << "\n" << texte;
  EXPECT_LT(texte.find("MARTIN Claire"), texte.find("LEFÈVRE Élodie"));
}

class PasMySQL : public outils::BasesEchantillonMySQL {};

TEST_F(PasMySQL, LinesAndTotalsOnMariaDB) {
  Charger({"dossier.sql", "remuneration.sql", "pas.sql", "reference.sql", "reference-pas.sql"});
  // Charger can skip the test when it runs, but that only ends Charger itself; this line ends the
  // test.
  if (IsSkipped()) return;
  Pas p;
  p.ConnexionDossier = connexion_.get();
  p.DataModuleCommun = commun_.get();
  p.Initialiser(1, u"20240301", u"20240301", u"01", true);
  p.ChargerDonnees();
  std::vector<std::string> v;
  auto& t = p.Table();
  for (t.First(); !t.Eof(); t.Next())
    v.push_back(rtl::ToUtf8(t.FieldByName(u"NOM").AsString()) + "/" + rtl::ToUtf8(t.FieldByName(u"TOTAL").AsString()) +
                "/" + rtl::ToUtf8(t.FieldByName(u"RP_DATE_MOIS").AsString()));
  // As text, a payment line has an empty total, while an employee with nothing withheld has "0".
  // The month appears on the regularisation's line alone.
  EXPECT_EQ(v, (std::vector<std::string>{"GARNIER Théo//", "GARNIER Théo/0/", "LEFÈVRE Élodie//",
                                         "LEFÈVRE Élodie/41,79/", "MARTIN Claire//", "MARTIN Claire//02/2024",
                                         "MARTIN Claire/115,96/", "ROUSSEAU Bastien//", "ROUSSEAU Bastien/0/",
                                         "/157,75/"}));
}

}  // namespace
