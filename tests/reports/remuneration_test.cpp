// The yearly remuneration statement on the sample firm: the row of 2023 for
// Claire MARTIN, the fiscal year by its offset, the replaced declarations,
// the regularisation window, exempt overtime before and after 2024, the page
// fields and the printed PDF.
#include <gtest/gtest.h>

#include "BasesEchantillon.h"
#include "layout/U_Bandes.h"
#include "layout/U_ChampDynamique.h"
#include "layout/U_FichiersEditeur.h"
#include "platform/memtable/MemTable.h"
#include "platform/pdf_outils.h"
#include "reports/U_EditionRemunerationAnnuelle.h"

namespace {

// Gives the tests access to the separate steps, so they can examine the loaded row without
// printing.
class Etat : public TZymEditionRemunerationAnnuelle {
 public:
  using TZymEditionRemunerationAnnuelle::ChargerDonnees;
  using TZymEditionRemunerationAnnuelle::EvaluerChampDynamique;
  using TZymEditionRemunerationAnnuelle::FiltrerBande;
  using TZymEditionRemunerationAnnuelle::NomFichierModele;
};

class RemunerationTest : public outils::BasesCompletees {
 protected:
  void SetUp() override {
    Charger({"dossier.sql", "remuneration.sql"}, {"reference.sql", "reference-remuneration.sql"});
  }
  // Loads the statement of an employee of establishment 1.
  void Lire(Etat& e, int32_t annee, int64_t salarie = 1) {
    e.ConnexionDossier = connexion_.get();
    e.DataModuleCommun = commun_.get();
    e.CabinetRs = u"Cabinet Exemple";
    e.Initialiser(1, salarie, annee);
    e.ChargerDonnees();
    ASSERT_EQ(e.Table().RecordCount(), 1);
  }
  static double M(Etat& e, const char16_t* colonne) {
    db::TField& f = e.Table().FieldByName(colonne);
    // A null amount reads as 0, so an expected 0 accepts both a column left empty and one set to
    // zero.
    return f.IsNull() ? 0.0 : f.AsCurrency().ToDouble();
  }
  static std::string T(Etat& e, const char16_t* colonne) {
    return rtl::ToUtf8(e.Table().FieldByName(colonne).AsString());
  }
  // Joins the identifiers with commas, which lets a test check their order and their number in one
  // comparison.
  static std::string Liste(const TStringList& l) { return rtl::ToUtf8(l.CommaText()); }
  // Loads the statement of employee 1 for a year that should fail and returns the message. If the
  // load succeeds it returns a fixed text, which then shows up in the failed comparison.
  std::string Echec(int32_t annee) {
    Etat e;
    e.ConnexionDossier = connexion_.get();
    e.DataModuleCommun = commun_.get();
    e.Initialiser(1, 1, annee);
    try {
      e.ChargerDonnees();
    } catch (const rtl::Exception& x) {
      return rtl::ToUtf8(x.Message());
    }
    return "pas d'erreur";
  }
};

TEST_F(RemunerationTest, TheSampleYear) {
  Etat e;
  Lire(e, 2023);
  // June counts once, as its replacement; the most recent month first.
  EXPECT_EQ(Liste(e.ListeIdDsn()), "112,111,110,109,108,107,113,105,104,103,102,101");
  // Label slots fill from the first one on: the sample has a single kind of benefit, so slot 02
  // stays empty.
  const std::pair<const char16_t*, const char*> textes[] = {
      {u"NOM", "MARTIN Claire"},
      {u"DS_NIR", "2850369123456"},
      {u"DS_NTT", ""},
      {u"ADRESSE_SALARIE", "8 rue Paul Bert\r\n69003 Lyon\r\n"},
      {u"DS_NAISSANCE_DATE", "12/03/1985"},
      {u"DS_NAISSANCE_DEP", "69"},
      {u"DS_NAISSANCE_PAYS", "FRANCE"},
      {u"DS_NAISSANCE_LIEU", "Lyon 3e Arrondissement"},
      {u"LIB_AVANTAGE_NATURE_01", "Avantage en nature : repas"},
      {u"LIB_AVANTAGE_NATURE_02", ""},
      {u"LIB_FRAIS_PROFESSIONNEL_01", "Frais professionnels pris en charge par l'employeur : remboursements réels"},
      {u"REMUNERATION_POURBOIRE", ""},
  };
  for (const auto& [c, v] : textes) EXPECT_EQ(T(e, c), v) << rtl::ToUtf8(c);
  // The net taxable amount is 26400.00 for eleven months, plus 2450.00 and 50.00. The tax is
  // 1442.50 withheld and 2.50 regularised, which makes 1445.00.
  const std::pair<const char16_t*, double> montants[] = {
      // 11 months at 2400.00, June replaced at 2450.00, 50.00 regularised.
      {u"NET_IMPOSABLE", 28900.00},
      {u"MTT_PAS", 1445.00},
      {u"MTT_AVANTAGE_NATURE_01", 1008.00},
      {u"MTT_AVANTAGE_NATURE_TOTAL", 1008.00},
      {u"MTT_FRAIS_PROFESSIONNEL_01", 135.00},
      {u"MTT_FRAIS_PROFESSIONNEL_TOTAL", 135.00},
      {u"AUTRE_REVENU_NET_IMPOSABLE", 150.00},
      {u"CHEQUES_VACANCES", 200.00},
      {u"INDEMNITE_EXPATRIATION", 0},
      {u"RETENUE_SOURCE", 0},
      {u"EPARGNE_RETRAITE", 40.00},
      {u"PRIME_PARTAGE_VALEUR", 500.00},
      // 100.00 of overtime of an ordinary employee, net of contributions.
      {u"MTT_NET_HS_EXO", 93.32},
  };
  for (const auto& [c, v] : montants) EXPECT_DOUBLE_EQ(M(e, c), v) << rtl::ToUtf8(c);
}

TEST_F(RemunerationTest, FiscalYearByItsOffset) {
  // Offset 1 runs from December to November, offset 2 covers thirteen months and offset 3 eleven.
  // A value outside these, such as 7, gives the calendar year, as 0 does.
  struct Cas {
    int32_t decalage;
    const char *debut, *fin;
  } cas[] = {{0, "20230101", "20231231"}, {1, "20221201", "20231130"}, {2, "20221201", "20231231"},
             {3, "20230101", "20231130"}, {7, "20230101", "20231231"}};
  for (const auto& c : cas) {
    String d, f;
    // The two dates come back through the last two arguments. The function is static and needs
    // neither a connection nor a loaded report.
    TZymEditionRemunerationAnnuelle::BornesExercice(2023, c.decalage, d, f);
    EXPECT_EQ(rtl::ToUtf8(d) + "-" + rtl::ToUtf8(f), std::string(c.debut) + "-" + c.fin) << c.decalage;
  }
  // Ending on 30 November leaves December out of the pay, not of the
  // regularisation window.
  ExecuterDossier("UPDATE ETABLISSEMENT_MILLESIME SET EM_I_DECAL_FISCAL = 3 WHERE EM_I_ANNEE = 2023;");
  Etat e;
  Lire(e, 2023);
  EXPECT_EQ(Liste(e.ListeIdDsn()), "111,110,109,108,107,113,105,104,103,102,101");
  EXPECT_EQ(Liste(e.ListeIdDsnLimiteRegul()), "112,111,110,109,108,107,113,105,104,103,102,101");
  // December's 2400.00 drops out of 28900.00, while the 50.00 regularised stays, which gives
  // 26500.00.
  EXPECT_DOUBLE_EQ(M(e, u"NET_IMPOSABLE"), 26500.00);
  // The sample's bonus of 500.00 belongs to December and leaves the statement with it.
  EXPECT_DOUBLE_EQ(M(e, u"PRIME_PARTAGE_VALEUR"), 0);
}

TEST_F(RemunerationTest, RegularisationsUpToJanuaryOfTheNextYear) {
  // A January declaration of the next year brings its regularisations, not
  // its pay; a February one is outside the window.
  ExecuterDossier(
      "INSERT INTO DSN (DSN_ID, ETA_ID, DSN_NATURE, DSN_TYPE, DSN_DATE_MOIS, DSN_LIEE_ID) VALUES "
      "(150, 1, '01', '01', '20240101', 0), (151, 1, '01', '01', '20240201', 0);"
      "INSERT INTO DECLARATION_SALARIE (DS_ID, DSN_ID, SAL_ID, DS_NOM_FAM, DS_PRENOM) VALUES "
      "(150, 150, 1, 'MARTIN', 'Claire'), (151, 151, 1, 'MARTIN', 'Claire');"
      "INSERT INTO DECLARATION_CONTRAT (DC_ID, DSN_ID, CT_ID, SAL_ID, DC_B_INCLURE) VALUES "
      "(150, 150, 11, 1, 1), (151, 151, 11, 1, 1);"
      "INSERT INTO VERSEMENT (VER_ID, DSN_ID, CT_ID, VER_R_NET_FISCAL_CALC, VER_R_MTT_PAS) VALUES "
      "(150, 150, 11, 9999, 99), (151, 151, 11, 9999, 99);"
      "INSERT INTO REGULARISATION_PAS (RP_ID, VER_ID, RP_DATE_MOIS, RP_R_NET_FISCAL_ECART, RP_R_MTT) VALUES "
      "(10, 150, '202312', 10.00, 0.50), (11, 151, '202312', 1000, 1000),"
      "(12, 111, '202401', 20.00, 1.00), (13, 111, '202402', 1000, 1000), (14, 111, '202212', 1000, 1000),"
      "(15, 111, '202310', NULL, NULL);");
  Etat e;
  Lire(e, 2023);
  // Declaration 150, of January 2024, heads the list because the order runs from the most recent
  // month back; 151, of February, is absent.
  EXPECT_EQ(Liste(e.ListeIdDsnLimiteRegul()), "150,112,111,110,109,108,107,113,105,104,103,102,101");
  // The pay is still 28850.00 for the twelve months. The sample's 50.00 is joined by 10.00 from
  // declaration 150 and 20.00 from declaration 111.
  EXPECT_DOUBLE_EQ(M(e, u"NET_IMPOSABLE"), 28850.00 + 50.00 + 10.00 + 20.00);
  EXPECT_DOUBLE_EQ(M(e, u"MTT_PAS"), 1442.50 + 2.50 + 0.50 + 1.00);
}

TEST_F(RemunerationTest, ReplacedDeclarations) {
  // March replaced by a declaration of another year: March is left out.
  ExecuterDossier(
      "INSERT INTO DSN (DSN_ID, ETA_ID, DSN_NATURE, DSN_TYPE, DSN_DATE_MOIS, DSN_LIEE_ID) VALUES "
      "(160, 1, '01', '03', '20240301', 103);"
      "INSERT INTO DECLARATION_SALARIE (DS_ID, DSN_ID, SAL_ID) VALUES (160, 160, 1);");
  {
    Etat e;
    Lire(e, 2023);
    EXPECT_EQ(Liste(e.ListeIdDsn()), "112,111,110,109,108,107,113,105,104,102,101");
    // The sample's overtime hangs on March's payment and goes away with it.
    EXPECT_DOUBLE_EQ(M(e, u"MTT_NET_HS_EXO"), 0);
  }
  // Every declaration of a year replaced outside it: nothing is kept.
  ExecuterDossier(
      "INSERT INTO DSN (DSN_ID, ETA_ID, DSN_NATURE, DSN_TYPE, DSN_DATE_MOIS, DSN_LIEE_ID) VALUES "
      "(161, 1, '01', '01', '20221201', 0), (162, 1, '01', '03', '20230101', 161);"
      "INSERT INTO DECLARATION_SALARIE (DS_ID, DSN_ID, SAL_ID) VALUES (161, 161, 1), (162, 162, 1);");
  EXPECT_EQ(Echec(2022), "Aucune déclaration trouvée");
  // A year without any declaration gives the same message as a year whose declarations are all
  // replaced elsewhere.
  EXPECT_EQ(Echec(2021), "Aucune déclaration trouvée");
  // Two declarations replacing each other fail instead of looping.
  ExecuterDossier("UPDATE DSN SET DSN_LIEE_ID = 162 WHERE DSN_ID = 161;");
  EXPECT_NE(Echec(2022).find("en boucle"), std::string::npos) << Echec(2022);
}

TEST_F(RemunerationTest, IdentityTipsAndBenefitGroups) {
  // The identity is changed on declaration 112 alone, the latest of the year, and it is the one
  // the statement shows. The tip mark, by contrast, is set on one contract line of May and is
  // enough for the whole year. The last income, of type 10, belongs to neither group and its 1000
  // must not appear.
  ExecuterDossier(
      "UPDATE DECLARATION_SALARIE SET DS_NOM_USAGE = 'Lefèvre-Martin', DS_NAISSANCE_PAYS = 'ES', DS_PAYS = 'BE', "
      "DS_NIR = '', DS_NTT = 'NTT123' WHERE DSN_ID = 112;"
      "UPDATE DECLARATION_CONTRAT SET DC_POURBOIRE = '01' WHERE DC_ID = 105;"
      "INSERT INTO REVENU_BRUT (RB_ID, VER_ID, RB_TYPE, RB_R_MONTANT_CALC, RB_R_MONTANT_SAISI, RB_B_EXCLURE) VALUES "
      "(900, 101, '06', 10, NULL, 0), (901, 101, '04', 20, 25, 0), (902, 101, '03', 30, NULL, 0),"
      "(903, 101, '05', 40, NULL, 0), (904, 101, '07', 5, NULL, 0), (905, 101, '09', 6, NULL, 0),"
      "(906, 101, '10', 1000, NULL, 0);");
  Etat e;
  Lire(e, 2023);
  // The name in use replaces the family name and is put in capitals, accents included.
  EXPECT_EQ(T(e, u"NOM"), "LEFÈVRE-MARTIN Claire");
  EXPECT_EQ(T(e, u"DS_NAISSANCE_PAYS"), "ESPAGNE");
  // A country line follows the town for an address abroad. The sample's own address in
  // TheSampleYear ends after the town.
  EXPECT_EQ(T(e, u"ADRESSE_SALARIE"), "8 rue Paul Bert\r\n69003 Lyon\r\nBELGIQUE");
  EXPECT_EQ(T(e, u"REMUNERATION_POURBOIRE"), "rémunération au pourboire");
  // Slots follow a fixed order of kinds, not the order of the rows inserted: the new lump-sum
  // allowances take the first expense slot and push the reimbursements to the second. For the
  // vehicle, the entered 25 is used and not the computed 20.
  const std::tuple<const char16_t*, const char16_t*, const char*, double> lignes[] = {
      {u"LIB_AVANTAGE_NATURE_01", u"MTT_AVANTAGE_NATURE_01", "Avantage en nature : repas", 1008},
      {u"LIB_AVANTAGE_NATURE_02", u"MTT_AVANTAGE_NATURE_02", "Avantage en nature : logement", 30},
      {u"LIB_AVANTAGE_NATURE_03", u"MTT_AVANTAGE_NATURE_03", "Avantage en nature : véhicule", 25},
      {u"LIB_AVANTAGE_NATURE_04", u"MTT_AVANTAGE_NATURE_04", "Avantage en nature : NTIC", 40},
      {u"LIB_AVANTAGE_NATURE_05", u"MTT_AVANTAGE_NATURE_05", "Avantage en nature : autres avantages", 10},
      {u"LIB_FRAIS_PROFESSIONNEL_01", u"MTT_FRAIS_PROFESSIONNEL_01",
       "Frais professionnels pris en charge par l'employeur : allocations forfaitaires", 5},
      {u"LIB_FRAIS_PROFESSIONNEL_02", u"MTT_FRAIS_PROFESSIONNEL_02",
       "Frais professionnels pris en charge par l'employeur : remboursements réels", 135},
      {u"LIB_FRAIS_PROFESSIONNEL_03", u"MTT_FRAIS_PROFESSIONNEL_03",
       "Frais professionnels pris en charge par l'employeur : prise en charge directe", 6},
  };
  for (const auto& [lib, mtt, l, m] : lignes) {
    EXPECT_EQ(T(e, lib), l);
    EXPECT_DOUBLE_EQ(M(e, mtt), m) << rtl::ToUtf8(mtt);
  }
  EXPECT_DOUBLE_EQ(M(e, u"MTT_AVANTAGE_NATURE_TOTAL"), 1113);
  EXPECT_DOUBLE_EQ(M(e, u"MTT_FRAIS_PROFESSIONNEL_TOTAL"), 146);
}

TEST_F(RemunerationTest, ExemptOvertimeBefore2024) {
  // The sample's 100.00 of March 2023, on contract 103 and payment 103.
  struct Cas {
    const char* contrat;  // SET clause on DECLARATION_CONTRAT 103
    const char* base;     // SET clause on the code 04 base of payment 103
    double attendu;
  } cas[] = {
      {"DC_INTITULE = '99', DC_STATUT_ETR = '99'", "BA_CODE = '04'", 93.32},
      {"DC_INTITULE = '64', DC_STATUT_ETR = '99'", "BA_CODE = '04'", 100.00},
      {"DC_INTITULE = '81', DC_STATUT_ETR = '01'", "BA_CODE = '04'", 100.00},
      {"DC_INTITULE = '99', DC_STATUT_ETR = '02'", "BA_CODE = '03'", 100.00},
      {"DC_INTITULE = '99', DC_STATUT_ETR = '03'", "BA_R_MONTANT_SAISI = 0", 100.00},
      {"DC_INTITULE = '99', DC_STATUT_ETR = '03'", "BA_B_EXCLURE = 1", 100.00},
      {"DC_INTITULE = '99', DC_STATUT_ETR = '01'", "BA_CODE = '04'", 93.32},
  };
  for (const auto& c : cas) {
    // The base is put back to its first state before the case's own clause is applied, or a case
    // would inherit the zero or the exclusion set by the one before. The contract needs no such
    // reset because each case sets both of its columns.
    ExecuterDossier(std::string("UPDATE DECLARATION_CONTRAT SET ") + c.contrat + " WHERE DC_ID = 103;" +
                    "UPDATE BASE_ASSUJETTIE SET BA_CODE = '04', BA_R_MONTANT_SAISI = NULL, BA_B_EXCLURE = 0 WHERE "
                    "BA_ID = 101; UPDATE BASE_ASSUJETTIE SET " + c.base + " WHERE BA_ID = 101;");
    Etat e;
    Lire(e, 2023);
    EXPECT_DOUBLE_EQ(M(e, u"MTT_NET_HS_EXO"), c.attendu) << c.contrat << " / " << c.base;
  }
  // Each amount is rounded to the cent before the sum; overtime of the year
  // declared in another month counts too, and an excluded line never.
  ExecuterDossier(
      "UPDATE DECLARATION_CONTRAT SET DC_INTITULE = '64' WHERE DC_ID = 103;"
      "INSERT INTO REMUNERATION (REM_ID, VER_ID, REM_TYPE, REM_DATE_DEB, REM_DATE_FIN, REM_R_MONTANT_CALC, "
      "REM_B_EXCLURE) VALUES (901, 103, '026', '20230301', '20230331', 10.004, 0),"
      "(902, 103, '026', '20230301', '20230331', 10.004, 0), (903, 103, '026', '20230301', '20230331', 500, 1),"
      "(904, 112, '026', '20230201', '20230228', 7.00, 0), (905, 112, '026', '20220201', '20220228', 900, 0);");
  Etat e;
  Lire(e, 2023);
  EXPECT_DOUBLE_EQ(M(e, u"MTT_NET_HS_EXO"), 120.00 + 6.53);
}

TEST_F(RemunerationTest, ExemptOvertimeFrom2024) {
  // The sample's March 2024 declaration for Claire MARTIN, with net income
  // elements of type 01 rounded one by one.
  ExecuterDossier(
      "INSERT INTO ELT_REVENU_NET (ERN_ID, VER_ID, ERN_TYPE, ERN_R_MTT_CALC, ERN_R_MTT_SAISI, ERN_B_EXCLURE) VALUES "
      "(900, 1, '01', 10.004, NULL, 0), (901, 1, '01', 10.004, NULL, 0), (902, 1, '01', 1, 3.5, 0),"
      "(903, 1, '01', 100, NULL, 1), (904, 1, '02', 100, NULL, 0);"
      "INSERT INTO REMUNERATION (REM_ID, VER_ID, REM_TYPE, REM_DATE_DEB, REM_DATE_FIN, REM_R_MONTANT_CALC, "
      "REM_B_EXCLURE) VALUES (900, 112, '026', '20231201', '20231231', 100, 0);");
  {
    Etat e;
    Lire(e, 2024);
    // For the calendar year 2024 the sample holds a single declaration, so December's overtime is
    // not yet in reach.
    EXPECT_EQ(Liste(e.ListeIdDsn()), "1");
    EXPECT_DOUBLE_EQ(M(e, u"MTT_NET_HS_EXO"), 23.50);
  }
  // A fiscal year from December 2023 takes December's overtime by the old rule.
  ExecuterDossier("UPDATE ETABLISSEMENT_MILLESIME SET EM_I_DECAL_FISCAL = 1 WHERE EM_I_ANNEE = 2024;");
  {
    Etat e;
    Lire(e, 2024);
    EXPECT_EQ(Liste(e.ListeIdDsn()), "1,112");
    EXPECT_DOUBLE_EQ(M(e, u"MTT_NET_HS_EXO"), 93.32 + 23.50);
  }
  // From 2025 only the net income elements count.
  ExecuterDossier("UPDATE DSN SET DSN_DATE_MOIS = '20250301' WHERE DSN_ID = 1;");
  {
    Etat e;
    Lire(e, 2025);
    EXPECT_DOUBLE_EQ(M(e, u"MTT_NET_HS_EXO"), 23.50);
  }
}

TEST_F(RemunerationTest, FieldsAndBands) {
  Etat e;
  Lire(e, 2023);
  // The fields are evaluated without a parent band: page values and columns of the row answer
  // alike here. The title takes its year from the call to Initialiser, and an unknown code gives
  // an empty text.
  struct Cas {
    const char16_t* code;
    TTypeChamp type;
    String attendu;
  } cas[] = {
      {u"TITRE", tcAlphaNum, u"Déclaration des rémunérations annuelles 2023"},
      {u"ETA_RS", tcAlphaNum, u"Fournil des Tilleuls"},
      {u"SIRET", tcAlphaNum, u"91234567800017"},
      {u"ETABLISSEMENT", tcAlphaNum, u"12 rue des Tilleuls\r\n69003 Lyon\r\n"},
      {u"LIB_NIR_NTT", tcAlphaNum, u"Numéro d'inscription au répertoire"},
      {u"NIR_NTT", tcAlphaNum, u"2850369123456"},
      {u"NOM", tcAlphaNum, u"MARTIN Claire"},
      {u"INCONNU", tcAlphaNum, u""},
  };
  for (const auto& c : cas) {
    TCDyna champ;
    champ.SetCode(c.code);
    champ.TypeChamp = c.type;
    e.EvaluerChampDynamique(champ);
    EXPECT_EQ(champ.EnChaine(), c.attendu) << rtl::ToUtf8(c.code);
  }
  TCDyna montant;
  montant.SetCode(u"NET_IMPOSABLE");
  // The monetary type makes the amount readable as a number through EnDecimal.
  montant.TypeChamp = tcMonnetaire;
  e.EvaluerChampDynamique(montant);
  EXPECT_DOUBLE_EQ(montant.EnDecimal(), 28900.00);

  // The change touches the loaded row in memory and not the database. With the registration number
  // empty, the temporary number has to take its place, and the label has to change along with it.
  e.Table().Edit();
  e.Table().FieldByName(u"DS_NIR").SetAsString(u"");
  e.Table().FieldByName(u"DS_NTT").SetAsString(u"NTT-42");
  e.Table().Post();
  for (const auto& [code, attendu] : {std::pair<const char16_t*, String>{u"LIB_NIR_NTT", u"Numéro technique temporaire"},
                                      {u"NIR_NTT", u"NTT-42"}}) {
    TCDyna champ;
    champ.SetCode(code);
    e.EvaluerChampDynamique(champ);
    EXPECT_EQ(champ.EnChaine(), attendu);
  }

  // Group header and footer bands are shown even when they arrive hidden. The other types keep the
  // flag they came with: a detail band stays hidden if it was hidden and visible if it was
  // visible.
  for (TTypeBande type : {tbHautDePage, tbDetail, tbBasDePage, tbDebutRupture, tbFinRupture}) {
    for (bool masquee : {false, true}) {
      TCBande b;
      b.SetTypeBande(type);
      b.Masquer = masquee;
      e.FiltrerBande(b);
      EXPECT_EQ(b.Masquer, masquee && type != tbDebutRupture && type != tbFinRupture) << int(type);
    }
  }
  EXPECT_EQ(e.NomFichierModele(), u"DeclarationRemuneration.qne");
}

TEST_F(RemunerationTest, PrintsToPdf) {
  U_FichiersEditeur_Initialiser();
  // The destructor closes the layout editor's setup even if an ASSERT returns early. It runs after
  // the report is destroyed, since locals go in reverse order.
  struct Fin {
    ~Fin() { U_FichiersEditeur_Finaliser(); }
  } fin;
  Etat e;
  e.ConnexionDossier = connexion_.get();
  e.DataModuleCommun = commun_.get();
  e.Initialiser(1, 1, 2023);
  // The layouts are read from the build directory, so the build has to have put them there before
  // this test runs.
  e.RepertoireQne = rtl::FromUtf8(std::string(ZYM_BINARY_DIR) + "/layouts");
  const std::string pdf = dossier_ / "etat.pdf";
  e.FichierDestination = rtl::FromUtf8(pdf);
  // Loads and prints in one call; the expected texts below come from the same row that
  // TheSampleYear checks column by column.
  e.Executer();
  ASSERT_TRUE(pdftest::StructureCorrecte(pdf));
  const std::string texte = pdftest::Texte(pdf);
  for (const char* attendu : {"Déclaration des rémunérations annuelles 2023", "Fournil des Tilleuls", "91234567800017",
                              "MARTIN Claire", "2850369123456", "12/03/1985", "FRANCE", "28 900,00", "1 445,00",
                              "Avantage en nature : repas", "1 008,00", "93,32", "500,00"})
    EXPECT_NE(texte.find(attendu), std::string::npos) << attendu << "\n" << texte;
}

class RemunerationMySQL : public outils::BasesEchantillonMySQL {};

TEST_F(RemunerationMySQL, TheSampleYearOnMariaDB) {
  Charger({"dossier.sql", "remuneration.sql", "reference.sql", "reference-remuneration.sql"});
  // Without this return, a skip decided in Charger would let the test go on with a connection that
  // may not exist.
  if (IsSkipped()) return;
  Etat e;
  e.ConnexionDossier = connexion_.get();
  e.DataModuleCommun = commun_.get();
  e.Initialiser(1, 1, 2023);
  e.ChargerDonnees();
  auto& t = e.Table();
  // Stops before the field readings when the server gives no row or more than one.
  ASSERT_EQ(t.RecordCount(), 1);
  EXPECT_EQ(rtl::ToUtf8(t.FieldByName(u"NOM").AsString()), "MARTIN Claire");
  EXPECT_EQ(rtl::ToUtf8(t.FieldByName(u"LIB_AVANTAGE_NATURE_01").AsString()), "Avantage en nature : repas");
  // A selection of the amounts from TheSampleYear, with the same values, so that a query which
  // behaves differently on the server shows up as a difference.
  const std::pair<const char16_t*, double> montants[] = {
      {u"NET_IMPOSABLE", 28900.00}, {u"MTT_PAS", 1445.00},         {u"MTT_AVANTAGE_NATURE_TOTAL", 1008.00},
      {u"CHEQUES_VACANCES", 200.00}, {u"EPARGNE_RETRAITE", 40.00}, {u"PRIME_PARTAGE_VALEUR", 500.00},
      {u"MTT_NET_HS_EXO", 93.32},
  };
  for (const auto& [c, v] : montants) EXPECT_DOUBLE_EQ(t.FieldByName(c).AsCurrency().ToDouble(), v) << rtl::ToUtf8(c);
}

}  // namespace
