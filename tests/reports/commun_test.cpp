// The reports' data module: connections, Jet queries on both kinds of
// database, and the norm labels from the reference caches.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "data/OutilsTest.h"
#include "platform/ado/ADODB.h"
#include "platform/mysql/MySQLDAC.h"
#include "reports/D_Commun.h"

namespace {

std::string U8(const String& s) { return rtl::ToUtf8(s); }

// Phase 3 is the norm in use; phase 2 rows must never show.
const std::vector<std::string> kReference = {
    "CREATE TABLE BLOC_DSN (BD_IDENTIFIANT VARCHAR(10) NOT NULL, BD_LIBELLE VARCHAR(255))",
    "CREATE TABLE CODE_TYPE_PERS (CTP_CODE VARCHAR(3) NOT NULL, CTP_LIBELLE VARCHAR(255))",
    "CREATE TABLE DSN_CONTROLE (DC_SEGMENT VARCHAR(14) NOT NULL, DC_NATURE VARCHAR(1), DC_DATATYPE VARCHAR(80), "
    "DC_LIB VARCHAR(255), DC_I_PHASE INTEGER NOT NULL DEFAULT 3)",
    "CREATE TABLE LISTE_DSN (LD_DATATYPE VARCHAR(80) NOT NULL, LD_VALEUR VARCHAR(20) NOT NULL, LD_LIB VARCHAR(255), "
    "LD_I_PHASE INTEGER NOT NULL DEFAULT 3)",
    "INSERT INTO BLOC_DSN VALUES ('S20.G00.05', 'Déclaration'), ('S21.G00.30', 'Individu')",
    "INSERT INTO CODE_TYPE_PERS VALUES ('100', 'Cas général')",
    "INSERT INTO DSN_CONTROLE VALUES ('S20.G00.05.001', 'E', 'DSN_Nature', 'Nature de la déclaration', 3), "
    "('S20.G00.05.001', 'E', 'DSN_Nature', 'Ancien libellé', 2), "
    "('S20.G00.05.005', 'D', '', 'Date du mois principal', 3), "
    "('S21.G00.81.001', 'E', 'DSN_CodeCotis', 'Code de cotisation', 3), "
    "('S21.G00.40.007', 'E', 'DSN_ListeVide', 'Nature du contrat', 3), "
    "('S21.G00.30.002', 'X', 'DSN_Nature', 'Nom de famille', 3), "
    "('S21.G00.99.001', 'E', 'DSN_Phase2', 'Rubrique phase 2', 3)",
    "INSERT INTO LISTE_DSN VALUES ('DSN_Nature', '01', 'DSN mensuelle', 3), ('DSN_Nature', '02', 'Fin de contrat', 3), "
    "('DSN_Nature', '03', 'Phase 2 seulement', 2), ('DSN_Phase2', '01', 'Ligne de phase 2', 2)",
};

// Joins the statements into one script, which is what CreerBaseSQLite takes, while the MySQL
// fixture passes the same list as it is. Both kinds of database thus hold the same rows and can
// share VerifierLibelles.
void CreerReferenceSQLite(const std::string& chemin) {
  std::string script;
  for (const auto& o : kReference) script += o + ";\n";
  outils::CreerBaseSQLite(chemin, script.c_str());
}

// The label lookups on one data module, whatever its database.
void VerifierLibelles(TDataModuleCommun& dm) {
  // With true the identifier follows the label in parentheses, with false the label stands alone.
  // The lookup ignores case, as s21.g00.30 shows, and an unknown identifier comes back as it was
  // given, without parentheses.
  EXPECT_EQ(U8(dm.LibelleBlocDsn(u"S20.G00.05", true)), "Déclaration (S20.G00.05)");
  EXPECT_EQ(U8(dm.LibelleBlocDsn(u"S20.G00.05", false)), "Déclaration");
  EXPECT_EQ(U8(dm.LibelleBlocDsn(u"s21.g00.30", false)), "Individu");
  EXPECT_EQ(U8(dm.LibelleBlocDsn(u"S99.G00.00", true)), "S99.G00.00");
  // This segment has two rows, one of phase 3 and one of phase 2. Getting "Ancien libellé" here
  // would mean that the phase filter was lost.
  EXPECT_EQ(U8(dm.LibelleRubrique(u"S20.G00.05.001", true)), "Nature de la déclaration (S20.G00.05.001)");
  EXPECT_EQ(U8(dm.LibelleRubrique(u"S20.G00.05.001", false)), "Nature de la déclaration");
  EXPECT_EQ(U8(dm.LibelleRubrique(u"S99.G00.00.001", true)), "S99.G00.00.001");

  // For rubric labels the flag adds the code in front of the label, but a value missing from its
  // list shows its code with either flag: 99 gives "99 - Valeur DSN incorrecte" even with false. A
  // list without usable rows gives empty text instead, since there is nothing to judge the value
  // against.
  struct Cas {
    const char16_t* rubrique;
    const char16_t* valeur;
    bool code;
    const char* attendu;
  } cas[] = {
      {u"S20.G00.05.001", u"01", true, "01 - DSN mensuelle"},
      {u"S20.G00.05.001", u"01", false, "DSN mensuelle"},
      {u"s20.g00.05.001", u"02", false, "Fin de contrat"},
      {u"S20.G00.05.001", u"03", true, "03 - Valeur DSN incorrecte"},  // phase 2 value: not in the list
      {u"S20.G00.05.001", u"99", false, "99 - Valeur DSN incorrecte"},
      {u"S20.G00.05.001", u"", true, ""},
      {u"S20.G00.05.005", u"20240101", true, ""},   // a date rubric
      {u"S21.G00.30.002", u"DUPONT", true, ""},     // neither date nor coded
      {u"S99.G00.00.001", u"01", true, ""},         // unknown rubric
      {u"S21.G00.40.007", u"01", true, ""},         // a list without rows
      {u"S21.G00.99.001", u"01", true, ""},         // a list whose rows are all of phase 2
      {u"S21.G00.81.001", u"100", true, "100 - Cas général"},
      {u"S21.G00.81.001", u"100", false, "Cas général"},
      {u"S21.G00.81.001", u"999", false, "999 - Valeur DSN incorrecte"},
  };
  // Rubric S21.G00.30.002 carries the DSN_Nature type with nature X, and DUPONT gives empty text
  // rather than the incorrect-value one, so the nature decides whether a list is consulted. The
  // DSN_CodeCotis rubric has no rows in LISTE_DSN: its value 100 finds its label in
  // CODE_TYPE_PERS.
  for (const auto& c : cas)
    EXPECT_EQ(U8(dm.LibelleRubriqueValeur(c.rubrique, c.valeur, c.code)), c.attendu)
        << U8(c.rubrique) << " " << U8(c.valeur) << " " << c.code;

  // An unknown rubric counts as not being a date, with no exception.
  EXPECT_TRUE(dm.EstTypeDate(u"S20.G00.05.005"));
  EXPECT_FALSE(dm.EstTypeDate(u"S20.G00.05.001"));
  EXPECT_FALSE(dm.EstTypeDate(u"S99.G00.00.001"));
  // Only phase 3 rows are cached.
  EXPECT_EQ(dm.TableDsnControle().RecordCount(), 6);
  // LISTE_DSN receives four rows, two of them of phase 2, so two remain. In the same way
  // DSN_CONTROLE receives seven rows and keeps six.
  EXPECT_EQ(dm.TableListeDsn().RecordCount(), 2);
}

TEST(DataModuleCommunJet, LabelsFromAStandInReferenceFile) {
  outils::DossierTemp d;
  CreerReferenceSQLite(d / "reference.db");
  auto dm = TDataModuleCommun::CreateJet(rtl::FromUtf8(d / "reference.db"), u"", u"");
  // Asserted rather than expected, because the next line dereferences the connection.
  ASSERT_NE(dm->ConnexionCommun(), nullptr);
  EXPECT_TRUE(dm->ConnexionCommun()->Connected());
  VerifierLibelles(*dm);
}

TEST(DataModuleCommunJet, QueriesAndFailures) {
  outils::DossierTemp d;
  CreerReferenceSQLite(d / "reference.db");
  std::unique_ptr<db::TCustomConnection> cnx;
  // The password holds a semicolon and a quote, the two characters that could break the connection
  // string. It has to be wrapped in quotes with its own quote doubled, or the semicolon would end
  // the property early. The name passed before it does not appear in the string.
  TDataModuleCommun::InitParametresBaseJet(cnx, rtl::FromUtf8(d / "reference.db"), u"ignoré", u"p;w\"d");
  auto* ado = dynamic_cast<ado::TADOConnection*>(cnx.get());
  ASSERT_NE(ado, nullptr);
  EXPECT_EQ(U8(ado->ConnectionString), "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + (d / "reference.db") +
                                            ";Jet OLEDB:Database Password=\"p;w\"\"d\"");
  EXPECT_TRUE(ado->Connected());

  // The placeholders are filled from the argument list in order: %s takes DSN_Nature and %d takes
  // 3. Of the three DSN_Nature values, 03 is of phase 2, which leaves two rows with 01 first. The
  // dataset comes back already open.
  auto ds = TDataModuleCommun::CreerDataSetRequete(
      cnx.get(), u"SELECT CONCAT(LD_VALEUR, \" - \", LD_LIB) AS L FROM LISTE_DSN WHERE LD_DATATYPE = \"%s\" "
                 u"AND LD_I_PHASE = %d ORDER BY LD_VALEUR",
      {u"DSN_Nature", 3});
  EXPECT_TRUE(ds->Active());
  ASSERT_EQ(ds->RecordCount(), 2);
  EXPECT_EQ(U8(ds->FieldByName(u"L").AsString()), "01 - DSN mensuelle");

  // A missing connection is reported by an exception with its own message, before any query can
  // run.
  try {
    TDataModuleCommun::CreerDataSetRequete(nullptr, u"SELECT 1");
    ADD_FAILURE();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(U8(e.Message()), "La base de donnée n'a pas été initialisée.");
  }
  // A connection of neither supported kind. It claims to be connected, so the refusal can only
  // come from its type, and its ClassName must appear in the message.
  struct AutreConnexion : db::TCustomConnection {
    String ClassName() const override { return u"TSQLConnection"; }
    void Open() override {}
    void Close() override {}
    bool Connected() const override { return true; }
  } autre;
  try {
    TDataModuleCommun::CreerDataSetRequete(&autre, u"SELECT 1");
    ADD_FAILURE();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(U8(e.Message()), "Base de donnée non reconnue : TSQLConnection");
  }
  // A file that cannot be opened fails the creation; the connection stays empty.
  EXPECT_THROW(TDataModuleCommun::InitParametresBaseJet(cnx, rtl::FromUtf8(d / "absente.mdb"), u"", u""),
               rtl::Exception);
  // Until the failed call cnx held the working connection opened at the top of the test, so a null
  // here shows that the old one is not kept in its place.
  EXPECT_EQ(cnx, nullptr);
  EXPECT_THROW(TDataModuleCommun::CreateJet(rtl::FromUtf8(d / "absente.mdb"), u"", u""), rtl::Exception);
}

class DataModuleCommunMySql : public outils::TestAvecMySQL {
 protected:
  // PreparerBase can mark the test as skipped. GoogleTest then does not run the body, so the tests
  // below can use base_ without checking it.
  void SetUp() override {
    PreparerBase(kReference);
  }
  // Gives the server as a single text, either the host alone or host:port, so that both forms
  // reach the code that splits them.
  String Serveur(bool avecPort) const {
    return rtl::FromUtf8(serveur_.hote + (avecPort ? ":" + std::to_string(serveur_.port) : ""));
  }
};

TEST_F(DataModuleCommunMySql, LabelsFromAMySqlReference) {
  auto dm = TDataModuleCommun::CreateMySql(Serveur(true), rtl::FromUtf8(base_->Nom()),
                                           rtl::FromUtf8(serveur_.utilisateur), rtl::FromUtf8(serveur_.motDePasse));
  auto* my = dynamic_cast<mysqlc::TMySQLDatabase*>(dm->ConnexionCommun());
  ASSERT_NE(my, nullptr);
  // The port and the host must have been separated again: a text such as hote:3307 gives the host
  // hote and the port 3307.
  EXPECT_EQ(my->Port, serveur_.port);
  EXPECT_EQ(U8(my->Host), serveur_.hote);
  VerifierLibelles(*dm);
}

TEST_F(DataModuleCommunMySql, ServerTextsAndJetQueries) {
  std::unique_ptr<db::TCustomConnection> cnx;
  // Without a colon the port is 3306, where the test server is not.
  if (serveur_.port != 3306) {
    // Runs only when the test server listens elsewhere, since on port 3306 the connection would
    // succeed and nothing would be thrown.
    EXPECT_THROW(TDataModuleCommun::InitParametresBaseMySql(cnx, Serveur(false), rtl::FromUtf8(base_->Nom()),
                                                            rtl::FromUtf8(serveur_.utilisateur),
                                                            rtl::FromUtf8(serveur_.motDePasse)),
                 rtl::Exception);
  }
  // Holds in both situations: cnx was either never used or left empty by the failed connection.
  EXPECT_EQ(cnx, nullptr);
  TDataModuleCommun::InitParametresBaseMySql(cnx, Serveur(true), rtl::FromUtf8(base_->Nom()),
                                             rtl::FromUtf8(serveur_.utilisateur), rtl::FromUtf8(serveur_.motDePasse));
  ASSERT_NE(cnx, nullptr);
  EXPECT_EQ(dynamic_cast<mysqlc::TMySQLDatabase*>(cnx.get())->Port, serveur_.port);

  // Jet text: brackets, IIF, double-quoted literals, TOP; a backslash and an
  // apostrophe in a value stay data.
  dynamic_cast<mysqlc::TMySQLDatabase*>(cnx.get())
      ->Execute(u"INSERT INTO BLOC_DSN VALUES ('S89.G00.00', 'Fin \\\\ l\\'envoi')");
  auto ds = TDataModuleCommun::CreerDataSetRequete(
      cnx.get(),
      u"SELECT TOP 1 [BD_IDENTIFIANT], IIF(BD_LIBELLE = \"%s\", \"trouvé\", \"non\") AS R FROM [BLOC_DSN] "
      u"WHERE BD_IDENTIFIANT = \"S89.G00.00\";",
      {u"Fin \\ l'envoi"});
  ASSERT_EQ(ds->RecordCount(), 1);
  EXPECT_EQ(U8(ds->FieldByName(u"R").AsString()), "trouvé");
  // Sorting by column 1 orders on the composed label, so the row of code 01 comes first. A number
  // is accepted in the argument list as well as a text.
  auto ds2 = TDataModuleCommun::CreerDataSetRequete(
      cnx.get(), u"SELECT CONCAT(LD_VALEUR, \" - \", LD_LIB) AS L FROM LISTE_DSN WHERE (LD_I_PHASE = %d) ORDER BY 1",
      {3});
  EXPECT_EQ(ds2->RecordCount(), 2);
  EXPECT_EQ(U8(ds2->FieldByName(u"L").AsString()), "01 - DSN mensuelle");
}

}  // namespace

namespace {

// One payroll fixture in a stand-in file and on the server: the reports'
// Jet texts must give the same rows on both roads.
const std::vector<std::string> kPaie = {
    "CREATE TABLE ETABLISSEMENT (ETA_ID INTEGER NOT NULL PRIMARY KEY, ETA_CODE VARCHAR(10), ETA_RS VARCHAR(80), "
    "ETA_NIC VARCHAR(5))",
    "CREATE TABLE ETABLISSEMENT_ADRESSE (EA_ID INTEGER NOT NULL PRIMARY KEY, ETA_ID INTEGER NOT NULL, "
    "EA_CODE_POSTAL VARCHAR(5), EA_LOCALITE VARCHAR(50))",
    "CREATE TABLE DSN (DSN_ID INTEGER NOT NULL PRIMARY KEY, ETA_ID INTEGER NOT NULL, DSN_NATURE VARCHAR(2), "
    "DSN_DATE_MOIS VARCHAR(8), DSN_LIEE_ID INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE BENEFICIAIRE_HONORAIRE (BH_ID INTEGER NOT NULL PRIMARY KEY, DSN_ID INTEGER NOT NULL, "
    "BH_NOM VARCHAR(40), BH_PRENOM VARCHAR(40))",
    "CREATE TABLE HONORAIRE (HON_ID INTEGER NOT NULL PRIMARY KEY, BH_ID INTEGER NOT NULL, HON_TYPE VARCHAR(2), "
    "HON_CODE VARCHAR(3), HON_R_MONTANT DOUBLE, HON_R_SAISI DOUBLE, HON_B_EXCLURE SMALLINT NOT NULL DEFAULT 0)",
    "INSERT INTO ETABLISSEMENT VALUES (1, 'E1', 'Fournil des Tilleuls', '00012'), (2, 'E2', 'Atelier', '00020')",
    "INSERT INTO ETABLISSEMENT_ADRESSE VALUES (1, 1, '75011', 'Paris'), (2, 2, '69001', 'Lyon')",
    "INSERT INTO DSN VALUES (10, 1, '01', '20240101', 0), (11, 1, '01', '20240201', 0), (12, 1, '02', '20240201', 11), "
    "(13, 2, '01', '20240101', 0)",
    "INSERT INTO BENEFICIAIRE_HONORAIRE VALUES (1, 10, 'Éluard', 'Paul'), (2, 10, NULL, 'Anne'), (3, 11, 'Zola', '')",
    "INSERT INTO HONORAIRE VALUES (1, 1, '43', '001', 100.5, NULL, 0), (2, 1, '43', '001', 10, 12.25, 0), "
    "(3, 1, '33', '002', 7, NULL, 1), (4, 2, '35', '003', 1.5, NULL, 0), (5, 3, '43', '001', 3, 4, 0)",
};

// Turns a dataset into one comparable text, with fields separated by | and each row ended by a
// line break. A null is written <null> to keep it apart from an empty string: the beneficiary
// without a name reads 2|10|<null>|Anne, while Zola's empty first name leaves nothing after the
// last bar. A dataset without rows gives an empty text.
std::string Lignes(db::TDataSet& ds) {
  std::string r;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    for (int i = 0; i < ds.FieldCount(); ++i) {
      const db::TField& f = ds.Fields()[i];
      r += (i ? "|" : "") + (f.IsNull() ? std::string("<null>") : U8(f.AsString()));
    }
    r += "\n";
  }
  return r;
}

TEST(DataModuleCommunRoutes, JetTextsGiveTheSameRowsOnBothEngines) {
  auto s = outils::LireServeurMySQL();
  ZYM_EXIGER_MYSQL(s);
  outils::BaseMySQLTest base(s);
  // The server gets the list of statements and the file gets the same statements joined, so a
  // difference between the results comes from the query and not from the data.
  base.Script(kPaie);
  outils::DossierTemp d;
  std::string script;
  for (const auto& o : kPaie) script += o + ";\n";
  outils::CreerBaseSQLite(d / "paie.db", script.c_str());

  std::unique_ptr<db::TCustomConnection> jet, mysql;
  TDataModuleCommun::InitParametresBaseJet(jet, rtl::FromUtf8(d / "paie.db"), u"", u"");
  TDataModuleCommun::InitParametresBaseMySql(mysql, rtl::FromUtf8(s.hote + ":" + std::to_string(s.port)),
                                             rtl::FromUtf8(base.Nom()), rtl::FromUtf8(s.utilisateur),
                                             rtl::FromUtf8(s.motDePasse));
  // The queries use constructs that the engines could treat differently. In the SUM of IIF, type
  // 43 counts 100.5, whose HON_R_SAISI is null, plus 12.25, which replaces 10, giving 112.75; type
  // 33 is excluded and type 35 gives 1.5. In the HAVING query, type 35 drops out because 1.5 is
  // not above 5. In the TOP query, DSN 11 is the highest with a beneficiary.
  const char16_t* requetes[] = {
      u"SELECT ETA_CODE, ETA_RS, EA_CODE_POSTAL, EA_LOCALITE FROM (ETABLISSEMENT INNER JOIN ETABLISSEMENT_ADRESSE ON "
      u"ETABLISSEMENT_ADRESSE.ETA_ID = ETABLISSEMENT.ETA_ID) INNER JOIN DSN ON DSN.ETA_ID = ETABLISSEMENT.ETA_ID "
      u"WHERE DSN_ID = 12",
      u"SELECT H.HON_TYPE, H.HON_CODE, SUM(IIF(H.HON_R_SAISI IS NULL, H.HON_R_MONTANT, H.HON_R_SAISI)) AS HON_R_MONTANT "
      u"FROM BENEFICIAIRE_HONORAIRE AS BH INNER JOIN HONORAIRE AS H ON BH.BH_ID = H.BH_ID WHERE BH.DSN_ID = 10 "
      u"AND NOT H.HON_B_EXCLURE GROUP BY H.HON_TYPE, H.HON_CODE ORDER BY H.HON_TYPE",
      u"SELECT BH_ID, IIF((BH_NOM IS NULL) OR (BH_NOM = \"\"), BH_PRENOM, BH_NOM) AS NOM_FAM FROM "
      u"BENEFICIAIRE_HONORAIRE WHERE DSN_ID IN (SELECT DSN_ID FROM DSN WHERE ETA_ID = 1 AND DSN_NATURE = \"01\") "
      u"ORDER BY 2",
      u"SELECT DSN_ID, DSN_DATE_MOIS FROM DSN WHERE (ETA_ID = 1) AND (DSN_NATURE IN (\"01\", \"02\")) AND "
      u"(DSN_DATE_MOIS >= \"20240101\") AND (DSN_DATE_MOIS <= \"20241231\") AND (DSN_LIEE_ID = 0)ORDER BY "
      u"DSN_DATE_MOIS DESC",
      u"SELECT CONCAT(ETA_CODE, \" \", ETA_RS, \" \", EA_LOCALITE) AS DONNEES FROM ETABLISSEMENT E INNER JOIN "
      u"ETABLISSEMENT_ADRESSE EA ON EA.ETA_ID = E.ETA_ID ORDER BY E.ETA_ID",
      u"SELECT HON_TYPE, COUNT(*) AS NB FROM HONORAIRE GROUP BY HON_TYPE HAVING SUM(HON_R_MONTANT) > 5 ORDER BY HON_TYPE",
      u"SELECT TOP 1 DSN_ID FROM DSN WHERE EXISTS (SELECT * FROM BENEFICIAIRE_HONORAIRE B WHERE B.DSN_ID = DSN.DSN_ID) "
      u"ORDER BY DSN_ID DESC",
      u"select * from BENEFICIAIRE_HONORAIRE as BH inner join HONORAIRE as H on BH.BH_ID = H.BH_ID where BH.DSN_ID = 10 "
      u"ORDER BY HON_TYPE, HON_CODE, HON_ID",
  };
  for (auto r : requetes) {
    // The same text goes through the same function for both engines; only the connection differs,
    // and it decides how the Jet text is adapted.
    auto a = TDataModuleCommun::CreerDataSetRequete(jet.get(), r);
    auto b = TDataModuleCommun::CreerDataSetRequete(mysql.get(), r);
    std::string la = Lignes(*a), lb = Lignes(*b);
    // Two empty results would also be equal, so each query has to return at least one row for the
    // comparison to prove something.
    EXPECT_FALSE(la.empty()) << U8(r);
    EXPECT_EQ(la, lb) << U8(r);
    // Asserted because the loop below uses one index for the fields of both datasets.
    ASSERT_EQ(a->FieldCount(), b->FieldCount());
    // Column names matter because the reports read fields by name. In the last query, select *
    // brings BH_ID from both tables, so the repeated column must also be named alike.
    for (int i = 0; i < a->FieldCount(); ++i) EXPECT_EQ(U8(a->Fields()[i].FieldName()), U8(b->Fields()[i].FieldName()));
  }
}

}  // namespace

namespace {

// The sample reference database the demonstration prints with: its caches
// must load (unique keys) and give labels on both kinds of database.
TEST(DataModuleCommunEchantillon, SampleReferenceLoads) {
  // Read in binary so that the accented labels reach the database byte for byte.
  std::ifstream f(std::string(ZYM_SOURCE_DIR) + "/samples/reference.sql", std::ios::binary);
  ZYM_EXIGER(f.good(), "samples/reference.sql");
  std::stringstream texte;
  texte << f.rdbuf();
  outils::DossierTemp d;
  outils::CreerBaseSQLite(d / "reference.db", texte.str().c_str());
  auto dm = TDataModuleCommun::CreateJet(rtl::FromUtf8(d / "reference.db"), u"", u"");
  // One block and one rubric are looked up by known labels, so the check covers the contents and
  // not just the loading.
  EXPECT_EQ(U8(dm->LibelleBlocDsn(u"S20.G00.05", false)), "Déclaration");
  EXPECT_EQ(U8(dm->LibelleRubrique(u"S20.G00.05.001", false)), "Nature de la déclaration");
  // An empty cache would raise no error by itself and would only show later as missing labels, so
  // each of the four is checked for rows.
  for (auto* t : {&dm->TableBlocDsn(), &dm->TableCodeTypePers(), &dm->TableDsnControle(), &dm->TableListeDsn()})
    EXPECT_GT(t->RecordCount(), 0);
}

}  // namespace
