// The fees report on the sample firm's March 2024 declaration: a row per
// beneficiary in the order of its first fee, its slots by kind, the totals
// row, the labels cut for benefits in kind, the failures, bands, fields and
// the printed PDF.
#include <gtest/gtest.h>

#include "BasesEchantillon.h"
#include "layout/U_Bandes.h"
#include "layout/U_ChampDynamique.h"
#include "layout/U_FichiersEditeur.h"
#include "platform/memtable/MemTable.h"
#include "platform/pdf_outils.h"
#include "reports/U_EditionHonoraires.h"

namespace {

// The using-declarations make these members public here, so a test can load the table, evaluate
// one field or filter one band on its own, without Executer printing the whole report.
class Honoraires : public TZymEditionHonoraires {
 public:
  using TZymEditionHonoraires::ChargerDonnees;
  using TZymEditionHonoraires::EvaluerChampDynamique;
  using TZymEditionHonoraires::FiltrerBande;
  using TZymEditionHonoraires::NomFichierModele;
};

class HonorairesTest : public outils::BasesCompletees {
 protected:
  // The first list holds the scripts for the firm's data, the second those for the reference
  // labels. The server fixture below passes all four in one list.
  void SetUp() override { Charger({"dossier.sql", "honoraires.sql"}, {"reference.sql", "reference-honoraires.sql"}); }
  // Preparer stops before ChargerDonnees, so that Failures can put the load alone in its try
  // block. The report receives raw pointers from connexion_ and commun_: the fixture keeps
  // ownership and has to outlive h.
  void Preparer(Honoraires& h, int64_t dsn = 1) {
    h.ConnexionDossier = connexion_.get();
    h.DataModuleCommun = commun_.get();
    h.CabinetRs = u"Cabinet Exemple";
    h.Initialiser(dsn);
  }
  // The non-empty columns of each row, "NAME=value", in row order.
  static std::vector<std::vector<std::string>> Rangees(memtable::TkbmMemTable& t) {
    std::vector<std::vector<std::string>> v;
    // The walk leaves the cursor at the end of the table, so a test that reads fields afterwards
    // has to call Locate or First again.
    for (t.First(); !t.Eof(); t.Next()) {
      std::vector<std::string> r;
      for (int i = 0; i < t.FieldCount(); ++i) {
        db::TField& f = t.Fields()[i];
        // Null and empty text are dropped alike, but a zero stays: a rate of 0 gives
        // "BH_R_TVA_DROIT_AUTEUR=0", while an unused slot leaves no entry.
        if (!f.IsNull() && !f.AsString().empty())
          r.push_back(rtl::ToUtf8(f.FieldName()) + "=" + rtl::ToUtf8(f.AsString()));
      }
      v.push_back(r);
    }
    return v;
  }
};

TEST_F(HonorairesTest, BeneficiariesInTheOrderOfTheirFirstFeeThenTotals) {
  Honoraires h;
  Preparer(h);
  h.ChargerDonnees();
  // Values compare as text, so decimals carry a comma (42,5) and whole amounts have no decimals
  // (650). For beneficiary 3, 400 of remuneration plus 75 of another kind gives 475. In the last
  // row, code 01 adds 400 and 1800 to 2200, and the grand total is 860 + 475 + 2050 = 3385.
  const std::vector<std::vector<std::string>> attendu = {
      {"BH_ID=2", "IDENTIFIANT=FABRE Lucie", "BH_QUALITE=Photographe",
       "ADRESSE=27 montée de la Grande Côte\r\nAtelier 3\r\n69001 Lyon\r\n", "BH_CODE_TAUX=02 - Taux réduit",
       "BH_R_TVA_DROIT_AUTEUR=42,5", "BH_I_MILLESIME=2024", "LIBELLE_REMUN1=06 - Droits d'auteur",
       "MONTANT_REMUN1=650", "LIBELLE_NATURE1=03 - Véhicule mis à disposition pour un usage ...",
       "MONTANT_NATURE1=90", "LIBELLE_INDEMNITE1=01 - Allocations forfaitaires", "MONTANT_INDEMNITE1=120",
       "TOTAL_REMUN=650", "TOTAL_NATURE=90", "TOTAL_INDEMNITE=120", "TOTAL_BENEFICIAIRE=860"},
      // A company name without SIRET: known by the manager's names; a fee
      // of another kind counts in the beneficiary's total only.
      {"BH_ID=3", "IDENTIFIANT=MOREAU Luc", "BH_QUALITE=Menuisier",
       "ADRESSE=9 chemin des Vignes\r\nBP 14\r\n69760 CEDEX Limonest\r\n", "BH_CODE_TAUX=01 - Taux normal",
       "BH_R_TVA_DROIT_AUTEUR=0", "BH_I_MILLESIME=2024", "LIBELLE_REMUN1=01 - Honoraires", "MONTANT_REMUN1=400",
       "TOTAL_REMUN=400", "TOTAL_BENEFICIAIRE=475"},
      {"BH_ID=1", "IDENTIFIANT=Cabinet Comptable Rhodanien", "BH_QUALITE=Expert-comptable", "SIRET=82345678900021",
       "ADRESSE=5 quai Saint-Antoine\r\n69002 Lyon\r\n", "BH_CODE_TAUX=01 - Taux normal",
       "BH_R_TVA_DROIT_AUTEUR=0", "BH_I_MILLESIME=2024", "LIBELLE_REMUN1=01 - Honoraires", "MONTANT_REMUN1=1800",
       "LIBELLE_REMUN2=05 - Jetons de présence", "MONTANT_REMUN2=250", "TOTAL_REMUN=2050",
       "TOTAL_BENEFICIAIRE=2050"},
      // One slot per kind and code, the same code of two beneficiaries summed.
      {"BH_ID=-1", "LIBELLE_REMUN1=01 - Honoraires", "MONTANT_REMUN1=2200", "LIBELLE_REMUN2=05 - Jetons de présence",
       "MONTANT_REMUN2=250", "LIBELLE_REMUN3=06 - Droits d'auteur", "MONTANT_REMUN3=650",
       "LIBELLE_NATURE1=03 - Véhicule mis à disposition pour un usage ...", "MONTANT_NATURE1=90",
       "LIBELLE_INDEMNITE1=01 - Allocations forfaitaires", "MONTANT_INDEMNITE1=120", "TOTAL_REMUN=3100",
       "TOTAL_NATURE=90", "TOTAL_INDEMNITE=120", "TOTAL_BENEFICIAIRE=3385"},
  };
  // Equality of the nested vectors also checks the number of rows, their order and the absence of
  // unexpected columns, such as a benefit slot for beneficiary 3.
  EXPECT_EQ(Rangees(h.Table()), attendu);
}

TEST_F(HonorairesTest, SlotsRunOutAndLabelsAreCut) {
  // Ten more remunerations for the firm: nine slots in all; benefit labels
  // of 46 characters stay whole, longer ones are cut.
  std::string sql = "INSERT INTO HONORAIRE (HON_ID, BH_ID, HON_TYPE, HON_CODE, HON_R_MONTANT) VALUES ";
  // Beneficiary 1 already fills slots 1 and 2 with codes 01 and 05. Here ten fees share code 10
  // and are not merged on the beneficiary's row: seven take slots 3 to 9 and three find no slot.
  for (int i = 0; i < 10; ++i) sql += "(" + std::to_string(100 + i) + ", 1, '43', '10', 1.00),";
  sql += "(120, 1, '33', '01', 5.00), (121, 1, '33', '02', 7.00);";
  ExecuterDossier(sql);
  // The code and its separator add five characters to each label. The first text has 41, which
  // makes 46 and stays whole. The second has 46, which makes 51 and is cut to its first 46
  // characters followed by three dots.
  outils::CreerBaseSQLite(dossier_ / "reference.db",
                          "UPDATE LISTE_DSN SET LD_LIB = 'Nourriture fournie par le client (repas)x' WHERE "
                          "LD_DATATYPE = 'DSN_Honoraires_Avantage' AND LD_VALEUR = '01';"
                          "UPDATE LISTE_DSN SET LD_LIB = 'Logement fourni par le client pour la missionx' WHERE "
                          "LD_DATATYPE = 'DSN_Honoraires_Avantage' AND LD_VALEUR = '02';");
  // This has to come before Preparer, which takes a raw pointer from commun_: the assignment
  // replaces the object behind that pointer.
  commun_ = TDataModuleCommun::CreateJet(rtl::FromUtf8(dossier_ / "reference.db"), u"DB_C_RIZI_ZYM", u"");
  Honoraires h;
  Preparer(h);
  h.ChargerDonnees();
  auto& t = h.Table();
  // Locate moves the cursor, and the readings below all depend on it. ASSERT stops the test here
  // if the row is absent, rather than letting it compare another row.
  ASSERT_TRUE(t.Locate(u"BH_ID", {db::TValue(int32_t(1))}));
  auto s = [&](const char16_t* c) { return rtl::ToUtf8(t.FieldByName(c).AsString()); };
  EXPECT_EQ(s(u"LIBELLE_REMUN1"), "01 - Honoraires");
  EXPECT_EQ(s(u"LIBELLE_REMUN3"), "10 - Piges");
  EXPECT_EQ(s(u"MONTANT_REMUN9"), "1");
  // The remuneration total adds up the slots shown: 2050 plus the seven new fees that found a
  // slot.
  EXPECT_DOUBLE_EQ(t.FieldByName(u"TOTAL_REMUN").AsFloat(), 2050 + 7);
  // The beneficiary's total also takes in the three fees left without a slot: 2050 + 10 + 12, the
  // 12 being the two benefits of 5 and 7.
  EXPECT_DOUBLE_EQ(t.FieldByName(u"TOTAL_BENEFICIAIRE").AsFloat(), 2050 + 10 + 12);
  EXPECT_EQ(s(u"LIBELLE_NATURE1"), "01 - Nourriture fournie par le client (repas)x");
  EXPECT_EQ(t.FieldByName(u"LIBELLE_NATURE1").AsString().size(), 46u);
  EXPECT_EQ(s(u"LIBELLE_NATURE2"), "02 - Logement fourni par le client pour la mis...");
  EXPECT_DOUBLE_EQ(t.FieldByName(u"TOTAL_NATURE").AsFloat(), 12);
}

TEST_F(HonorairesTest, PageValues) {
  Honoraires h;
  Preparer(h);
  h.ChargerDonnees();
  TCBande bas;
  bas.SetTypeBande(tbBasDePage);
  // The last case asks for SIRET, which is a column of the beneficiary's row. In a page footer it
  // gives an empty text, whereas SIRET_ETAB gives the establishment's number.
  struct Cas {
    const char16_t* code;
    String attendu;
  } cas[] = {
      {u"DSN", u"DSN Mensuelle / Déclaration normale - Mars 2024\r\nNuméro d'ordre : 3"},
      {u"SIRET_ETAB", u"91234567800017"},
      {u"ETA_APE", u"1071C"},
      {u"ETABLISSEMENT", u"Fournil des Tilleuls\r\n12 rue des Tilleuls\r\n69003 Lyon"},
      {u"DOSSIER", u"FDT01 - Fournil des Tilleuls"},
      {u"CABINET", u"Cabinet Exemple"},
      {u"SIRET", u""},
  };
  for (const auto& c : cas) {
    // A new field for each code keeps the text of one case from passing for the result of the
    // next.
    TCDyna champ;
    champ.SetCode(c.code);
    champ.SetBandeMere(&bas);
    h.EvaluerChampDynamique(champ);
    EXPECT_EQ(champ.EnChaine(), c.attendu) << rtl::ToUtf8(c.code);
  }
  // The value changes with the clock, so the test checks its length and not its text.
  EXPECT_EQ(rtl::ToUtf8(h.EntetePiedPage().Values(u"DATE_HEURE")).size(), 18u);
}

TEST_F(HonorairesTest, FieldsAndBandsByRow) {
  Honoraires h;
  Preparer(h);
  h.ChargerDonnees();
  auto& t = h.Table();
  TCBande detail;
  detail.SetTypeBande(tbDetail);
  // The first turn stands on beneficiary 2, the second on the totals row, whose key is -1.
  for (bool totaux : {false, true}) {
    ASSERT_TRUE(t.Locate(u"BH_ID", {db::TValue(int32_t(totaux ? -1 : 2))}));
    TCDyna montant;
    montant.SetCode(u"TOTAL_BENEFICIAIRE");
    // The type has to be set before the evaluation: this amount is read back as a number with
    // EnDecimal, while the field below keeps the default type and is read as text.
    montant.TypeChamp = tcMonnetaire;
    montant.SetBandeMere(&detail);
    h.EvaluerChampDynamique(montant);
    EXPECT_DOUBLE_EQ(montant.EnDecimal(), totaux ? 3385 : 860);
    TCDyna texte;
    texte.SetCode(u"IDENTIFIANT");
    texte.SetBandeMere(&detail);
    h.EvaluerChampDynamique(texte);
    EXPECT_EQ(texte.EnChaine(), totaux ? u"" : u"FABRE Lucie");
    for (const char16_t* nom : {u"BENEFICIAIRE", u"TITRE_TOTAL", u"MONTANTS", u"HAUTDEPAGE"}) {
      TCBande b;
      b.Nom = nom;
      // Each band starts hidden, so a band expected to show passes only if FiltrerBande resets the
      // flag itself. HAUTDEPAGE and MONTANTS are expected to show on both rows.
      b.Masquer = true;
      h.FiltrerBande(b);
      const bool masquee = (String(nom) == u"BENEFICIAIRE" && totaux) || (String(nom) == u"TITRE_TOTAL" && !totaux);
      EXPECT_EQ(b.Masquer, masquee) << rtl::ToUtf8(nom) << (totaux ? " totals" : " beneficiary");
    }
  }
  EXPECT_EQ(h.NomFichierModele(), u"honoraires_dsn.qne");
}

TEST_F(HonorairesTest, Failures) {
  // Declaration 2 is found but has nothing to print, 99 does not exist, and 2 to the power 32 does
  // not fit a 32-bit integer: it has to raise a range error, since cutting it to 32 bits would
  // look up declaration 0.
  struct Cas {
    int64_t dsn;
    const char* message;
  } cas[] = {
      {2, "Aucune donnée à éditer !"},
      {99, "Impossible de trouver la déclaration (Id: 99)."},
      {int64_t(1) << 32, "Erreur de vérification d'étendue"},
  };
  for (const auto& c : cas) {
    Honoraires h;
    Preparer(h, c.dsn);
    try {
      h.ChargerDonnees();
      ADD_FAILURE() << c.dsn;
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(rtl::ToUtf8(e.Message()), c.message);
    }
  }
  // The loop compares messages only. This second load checks the exception's type, by which a
  // caller can tell an empty report from other errors.
  Honoraires h;
  Preparer(h, 2);
  EXPECT_THROW(h.ChargerDonnees(), ERienAImprimer);
}

TEST_F(HonorairesTest, PrintsToPdf) {
  U_FichiersEditeur_Initialiser();
  // The guard's destructor runs even when an ASSERT leaves the test early. The report is declared
  // after it and is therefore destroyed first, while the layout editor's setup is still in place.
  struct Fin {
    ~Fin() { U_FichiersEditeur_Finaliser(); }
  } fin;
  Honoraires h;
  Preparer(h);
  h.RepertoireQne = rtl::FromUtf8(std::string(ZYM_BINARY_DIR) + "/layouts");
  const std::string pdf = dossier_ / "honoraires.pdf";
  h.FichierDestination = rtl::FromUtf8(pdf);
  // Executer loads the data itself, so the test makes no call to ChargerDonnees.
  h.Executer();
  ASSERT_TRUE(pdftest::StructureCorrecte(pdf));
  const std::string texte = pdftest::Texte(pdf);
  // Printed amounts have a thousands separator and two decimals: the 3385 of the table appears as
  // "3 385,00".
  for (const char* attendu : {"Honoraires, avantages en nature et indemnités versés", "FABRE Lucie",
                              "Cabinet Comptable Rhodanien", "82345678900021", "1 800,00", "Totaux de la déclaration",
                              "3 385,00", "2 200,00"})
    EXPECT_NE(texte.find(attendu), std::string::npos) << attendu << "\n" << texte;
  EXPECT_LT(texte.find("FABRE Lucie"), texte.find("MOREAU Luc"));
  EXPECT_LT(texte.find("Cabinet Comptable Rhodanien"), texte.find("Totaux de la déclaration"));
}

class HonorairesMySQL : public outils::BasesEchantillonMySQL {};

// The beneficiary's key reads the same on the server, where a join never
// names a field after its table.
TEST_F(HonorairesMySQL, BeneficiariesAndTotalsOnMariaDB) {
  Charger({"dossier.sql", "honoraires.sql", "reference.sql", "reference-honoraires.sql"});
  // A skip raised inside Charger returns from Charger alone, so the test has to leave by itself
  // before it uses the connection.
  if (IsSkipped()) return;
  Honoraires h;
  h.ConnexionDossier = connexion_.get();
  h.DataModuleCommun = commun_.get();
  h.Initialiser(1);
  h.ChargerDonnees();
  std::vector<std::string> v;
  auto& t = h.Table();
  for (t.First(); !t.Eof(); t.Next())
    v.push_back(rtl::ToUtf8(t.FieldByName(u"BH_ID").AsString()) + "/" + rtl::ToUtf8(t.FieldByName(u"IDENTIFIANT").AsString()) +
                "/" + rtl::ToUtf8(t.FieldByName(u"TOTAL_BENEFICIAIRE").AsString()));
  // The totals row has no name, which leaves nothing between its two slashes.
  EXPECT_EQ(v, (std::vector<std::string>{"2/FABRE Lucie/860", "3/MOREAU Luc/475", "1/Cabinet Comptable Rhodanien/2050",
                                         "-1//3385"}));
}

}  // namespace
