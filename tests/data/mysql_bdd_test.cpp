// The MySQL query helpers on the test MariaDB server.
#include <gtest/gtest.h>

#include <fstream>

#include "OutilsTest.h"
#include "data/U_ZYMBdd.h"
#include "data/U_ZYMMysqlBdd.h"

namespace {

// Runs the ZYMMySqlBdd helpers and ExtraireHotePort, mostly against a real MariaDB base. The two
// fixtures have PreparerBase create and seed tables, let base_ fill the connection settings of
// db_, then open it. The tests hand Jet-style orders to the helpers and read the result back
// through a query, so both the rewriting and the server's answer are checked. Seed rows,
// auto-increment values and unique keys explain the expected counts and errors. Within a test the
// steps build on each other: a count or a record position depends on the writes before it.
std::string U8(const String& s) { return rtl::ToUtf8(s); }

TEST(ExtraireHotePort, SplitsServerTexts) {
  // Host and port are expected even where ok is false: "db.example:abc" still gives the host
  // db.example, and its unreadable port falls back to the 3306 passed as the last argument.
  struct Cas {
    const char16_t* serveur;
    const char* hote;
    int port;
    bool ok;
  } cas[] = {
      {u"db.example:3307", "db.example", 3307, true},
      {u"db.example", "db.example", 3306, true},
      {u"db.example:abc", "db.example", 3306, false},
      {u"", "", 3306, true},
      {u"127.0.0.1:", "127.0.0.1", 3306, false},
  };
  for (const auto& c : cas) {
    String hote;
    // Starting from -1 shows that the port is written in each case, refused texts included; a
    // value left untouched would fail against 3306.
    int32_t port = -1;
    EXPECT_EQ(ExtraireHotePort(c.serveur, hote, port, 3306), c.ok) << U8(c.serveur);
    EXPECT_EQ(U8(hote), c.hote);
    EXPECT_EQ(port, c.port) << U8(c.serveur);
  }
}

class MySqlBdd : public outils::TestAvecMySQL {
 protected:
  void SetUp() override {
    PreparerBase({
        "CREATE TABLE SALARIE (SAL_ID INT AUTO_INCREMENT PRIMARY KEY, NOM VARCHAR(30), "
        "ACTIF TINYINT(1) NOT NULL DEFAULT 0, UNIQUE KEY IX_NOM_ACTIF (NOM, ACTIF))",
        "CREATE TABLE DSN_1 (A INT)",
        "INSERT INTO SALARIE (NOM, ACTIF) VALUES ('Martin', 1), ('Durand', 0), ('Petit', 1)",
    });
    // PreparerBase may return without a base_. Leaving here avoids a call through a null pointer
    // and keeps db_ closed.
    if (!base_) return;
    base_->Configurer(db_);
    db_.Open();
  }
  mysqlc::TMySQLDatabase db_;
  outils::DossierTemp dossier_;
};

TEST_F(MySqlBdd, JetQueriesRunOnTheServer) {
  // Three rows match: Martin and Petit are active, Durand is named. Sorted by NOM they are Durand,
  // Martin, Petit, and TOP 2 drops Petit. The square brackets, IIF and double-quoted texts are Jet
  // forms that have to be rewritten before the server sees them.
  auto q = ZYMMySqlBdd::CreerRequete(
      &db_, u"SELECT TOP 2 [NOM], IIF(ACTIF, \"oui\", \"non\") AS A FROM [SALARIE] WHERE ACTIF = TRUE OR NOM = \"Durand\" "
            u"ORDER BY NOM;",
      true);
  std::vector<std::string> v;
  for (; !q->Eof(); q->Next()) v.push_back(U8(q->FieldByName(u"NOM").AsString() + u"=" + q->FieldByName(u"A").AsString()));
  EXPECT_EQ(v, (std::vector<std::string>{"Durand=non", "Martin=oui"}));
  // Durand is the one row seeded with ACTIF at 0, hence a count of 1.
  EXPECT_EQ(ZYMMySqlBdd::CompterNbEnregRequete(&db_, u"SELECT * FROM SALARIE WHERE NOT ACTIF"), 1);
  EXPECT_EQ(ZYMMySqlBdd::CompterNbEnregTable(&db_, u"SALARIE"), 3);
  auto t = ZYMMySqlBdd::CreerTable(&db_, u"SALARIE", u"", false);
  EXPECT_EQ(ZYMMySqlBdd::CompterNbEnregTable(*t), 3);  // closed: counted on the server
  // DELETE * is Jet syntax too. Removing Petit leaves Martin and Durand, which the next two checks
  // rely on.
  ZYMMySqlBdd::ExecuterSQL(&db_, u"DELETE * FROM SALARIE WHERE NOM = \"Petit\";", true);
  EXPECT_FALSE(ZYMMySqlBdd::EstTableVide(*t));
  EXPECT_EQ(ZYMMySqlBdd::CompterNbEnregTable(&db_, u"SALARIE"), 2);
  // TIMESERIAL over a column, not over literal numbers, ends in an exception.
  EXPECT_THROW(ZYMMySqlBdd::CreerRequete(&db_, u"SELECT * FROM T WHERE H = TIMESERIAL(H, 0, 0)", true),
               rtl::Exception);
}

// An underscore and a percent sign are wildcards in a LIKE pattern. DSNX1 would match DSN_1 if
// names were compared the wrong way round, DSN% would match it as a pattern, and N_M would match
// NOM.
TEST_F(MySqlBdd, ExistenceTestsCompareNamesExactly) {
  EXPECT_TRUE(ZYMMySqlBdd::ExisteTable(&db_, u"DSN_1"));
  EXPECT_TRUE(ZYMMySqlBdd::ExisteTable(&db_, u"salarie"));  // names without regard to case, as the server has them
  EXPECT_FALSE(ZYMMySqlBdd::ExisteTable(&db_, u"DSNX1"));
  EXPECT_FALSE(ZYMMySqlBdd::ExisteTable(&db_, u"DSN%"));
  // The quotes must stay part of the name. Pasted raw into a condition, the OR would hold for any
  // row and an absent table would be reported as present.
  EXPECT_FALSE(ZYMMySqlBdd::ExisteTable(&db_, u"x' OR '1'='1"));
  EXPECT_TRUE(ZYMMySqlBdd::ExisteChamp(&db_, u"SALARIE", u"NOM"));
  EXPECT_FALSE(ZYMMySqlBdd::ExisteChamp(&db_, u"SALARIE", u"N_M"));
  // An index of two columns is an index.
  EXPECT_TRUE(ZYMMySqlBdd::ExisteIndex(&db_, u"SALARIE", u"IX_NOM_ACTIF"));
  // PRIMARY is the name MySQL itself gives to the index of a primary key; the CREATE TABLE above
  // names none.
  EXPECT_TRUE(ZYMMySqlBdd::ExisteIndex(&db_, u"SALARIE", u"PRIMARY"));
  EXPECT_FALSE(ZYMMySqlBdd::ExisteIndex(&db_, u"SALARIE", u"IX_ABSENT"));
}

TEST_F(MySqlBdd, RecordHelpersWriteThrough) {
  // Opening on the index sorts by NOM first, so Durand comes ahead of Martin although it was
  // inserted second.
  auto parNom = ZYMMySqlBdd::CreerTable(&db_, u"SALARIE", u"IX_NOM_ACTIF", true);
  EXPECT_EQ(U8(parNom->FieldByName(u"NOM").AsString()), "Durand");
  EXPECT_THROW(ZYMMySqlBdd::CreerTable(&db_, u"SALARIE", u"IX_ABSENT", true), mysqlc::EMySQLDatabaseError);
  auto t = ZYMMySqlBdd::CreerTable(&db_, u"SALARIE", u"", true);
  ZYMMySqlBdd::AjouterEnreg(*t);
  t->FieldByName(u"NOM").SetAsString(u"Élodie \\ l'\"Aînée\"");
  ZYMMySqlBdd::ValiderEnreg(*t);
  // The seed rows took 1 to 3, so the validated record must already show 4 without being reopened.
  EXPECT_EQ(t->FieldByName(u"SAL_ID").AsInteger(), 4);
  ZYMMySqlBdd::EditerEnreg(*t);
  ZYMMySqlBdd::EditerEnreg(*t);  // already editing: no change of state
  t->FieldByName(u"ACTIF").SetAsBoolean(true);
  ZYMMySqlBdd::ValiderEnreg(*t);
  // SupprimerEnreg works on the current record. ASSERT stops the test if Durand is not found,
  // before another row is deleted.
  ASSERT_TRUE(t->Locate(u"NOM", {db::TValue(u"Durand")}));
  ZYMMySqlBdd::SupprimerEnreg(*t);
  ZYMMySqlBdd::AjouterEnreg(*t);
  ZYMMySqlBdd::SupprimerEnreg(*t);  // an insertion is only cancelled
  EXPECT_EQ(t->State(), db::dsBrowse);

  // A refused record keeps its insert state and its failure.
  outils::JournalTest journal;
  // Martin with ACTIF at 1 already exists, and IX_NOM_ACTIF is unique over both columns, so the
  // server refuses the pair.
  ZYMMySqlBdd::AjouterEnreg(*t);
  t->FieldByName(u"NOM").SetAsString(u"Martin");
  t->FieldByName(u"ACTIF").SetAsBoolean(true);
  EXPECT_THROW(ZYMMySqlBdd::ValiderEnreg(*t), mysqlc::EMySQLDatabaseError);
  EXPECT_EQ(t->State(), db::dsInsert);
  EXPECT_NE(journal.Texte().find("ValiderEnreg (MySQL) | SALARIE"), std::string::npos);
  // The refused record is still pending in insert state; Cancel drops it before the table is read
  // by another query.
  t->Cancel();

  auto q = ZYMMySqlBdd::CreerRequete(&db_, u"SELECT NOM, ACTIF FROM SALARIE ORDER BY SAL_ID", true);
  std::vector<std::string> v;
  for (; !q->Eof(); q->Next()) v.push_back(U8(q->FieldByName(u"NOM").AsString()) + (q->FieldByName(u"ACTIF").AsBoolean() ? "+" : "-"));
  // In SAL_ID order: Martin 1, Petit 3, and the new record 4, whose "+" comes from the second
  // edit. Durand was deleted, and neither the cancelled insertion nor the refused one left a row.
  EXPECT_EQ(v, (std::vector<std::string>{"Martin+", "Petit+", "Élodie \\ l'\"Aînée\"+"}));

  // Back to the record that was current, by the start of its value.
  ASSERT_TRUE(q->Locate(u"NOM", {db::TValue(u"Petit")}));
  ZYMMySqlBdd::RafraichirRequete(*q, u"NOM");
  EXPECT_EQ(U8(q->FieldByName(u"NOM").AsString()), "Petit");
  ZYMMySqlBdd::RafraichirRequete(*q, u"");
  EXPECT_EQ(U8(q->FieldByName(u"NOM").AsString()), "Martin");
}

TEST_F(MySqlBdd, ScriptFilesRunStatementByStatement) {
  std::string script = dossier_ / "script.sql";
  {
    // Binary mode keeps the CRLF pairs as written, and the inner block closes the stream so that
    // the whole script is on disk before it is read. The \xe9 bytes are "é" in Latin-1.
    std::ofstream f(script, std::ios::binary);
    f << "-- commentaire\r\nCREATE TABLE A (X INT,\r\n  Y VARCHAR(10));\r\n\r\n"
      << "INSERT INTO ABSENTE VALUES (1);\r\n"
      << "INSERT INTO A VALUES (2, '\xe9t\xe9');\r\n"
      << "INSERT INTO A VALUES (4, 'sans fin')\r\n";
  }
  String erreurs = u"ancien";
  ZYMMySqlBdd::ExecuterRequeteFichier(&db_, rtl::FromUtf8(script), erreurs);
  // The failed statement is kept and fails again together with the next one.
  auto lignes = rtl::SplitString(erreurs, u"\r\n");
  EXPECT_EQ(lignes.size(), 2u) << U8(erreurs);
  auto q = ZYMMySqlBdd::CreerRequete(&db_, u"SELECT X FROM A ORDER BY X", true);
  // Neither row reaches A: the one with 2 is sent joined to the failed order, and the one with 4
  // has no closing semicolon.
  EXPECT_EQ(q->RecordCount(), 0);

  // erreurs still holds the lines of the previous run; the exact comparison below shows that they
  // are replaced, not added to. A missing file is reported in this text, whereas a null database
  // throws.
  ZYMMySqlBdd::ExecuterRequeteFichier(&db_, rtl::FromUtf8(dossier_ / "absent.sql"), erreurs);
  EXPECT_EQ(U8(erreurs), "Fichier \"" + (dossier_ / "absent.sql") + "\" non trouvé !");
  EXPECT_THROW(ZYMMySqlBdd::ExecuterRequeteFichier(nullptr, rtl::FromUtf8(script), erreurs), rtl::Exception);
}

TEST_F(MySqlBdd, CreerBaseCreatesALatin1DatabaseAndRunsTheScript) {
  std::string script = dossier_ / "base.sql";
  {
    std::ofstream f(script, std::ios::binary);
    f << "CREATE TABLE T (V VARCHAR(10));\nINSERT INTO T VALUES ('\xe9l\xe8ve');\n";
  }
  std::string nom = base_->Nom() + "_Cree";
  mysqlc::TMySQLDatabase destination;
  // Configurer alone is what points a connection at the test base, so DatabaseName must be set
  // after it to aim at the new one.
  base_->Configurer(destination);
  String minuscule = rtl::FromUtf8(nom);
  for (auto& c : minuscule) c = static_cast<char16_t>(std::tolower(c));
  destination.DatabaseName = minuscule;
  String erreurs = ZYMMySqlBdd::CreerBase(&db_, &destination, rtl::FromUtf8(nom), rtl::FromUtf8(script));
  EXPECT_TRUE(erreurs.empty()) << U8(erreurs);
  auto q = ZYMMySqlBdd::CreerRequete(&destination, u"SELECT V FROM T", true);
  // The script holds single bytes for "é" and "è"; reading the word back whole shows that they
  // were taken as Latin-1 on the way in.
  EXPECT_EQ(U8(q->FieldByName(u"V").AsString()), "élève");
  auto cs = db_.Query(u"SELECT DEFAULT_CHARACTER_SET_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" +
                      mysqlc::EscapeString(minuscule) + u"'");
  ASSERT_EQ(cs.Lignes.size(), 1u);
  EXPECT_EQ(U8(std::get<String>(cs.Lignes[0][0])), "latin1");
  db_.Execute(u"DROP DATABASE " + mysqlc::QuoteName(minuscule));
}

}  // namespace

namespace {

// Every rewritten reference order is accepted by the real server. Times
// live in DATETIME columns with a zero date, the form TIMESERIAL compares with.
class Jet2MySQLSurServeur : public outils::TestAvecMySQL {
 protected:
  // The single row of T feeds most of the cases below: A is null so that IIF must choose B, and H
  // carries 08:30 on a zero date.
  void SetUp() override {
    PreparerBase({
        "CREATE TABLE SALARIE (NOM VARCHAR(20), PRENOM VARCHAR(20), ACTIF TINYINT(1) NOT NULL DEFAULT 0, X INT)",
        "CREATE TABLE T (A INT, B INT, C INT, D DATE, H DATETIME, N VARCHAR(20), X VARCHAR(20), NOM VARCHAR(20), Y INT, "
        "M INT)",
        "INSERT INTO SALARIE VALUES ('DUPONT', 'Jean', 1, NULL), ('DUPUIS', 'Anne', 1, 3), ('MARTIN', 'Luc', 0, NULL)",
        "INSERT INTO T VALUES (NULL, 2, 0, '2021-01-31', '0000-00-00 08:30:00', 'AxB1', 'x', 'Nom', 2024, 3)",
    });
    if (!base_) return;
    base_->Configurer(db_);
    db_.Open();
  }
  mysqlc::TMySQLDatabase db_;
};

TEST_F(Jet2MySQLSurServeur, RewrittenOrdersRunAndSelectTheRightRows) {
  // For the first case, Dupont is active with a null X, Dupuis has X = 3 and Martin is inactive,
  // so one row is left, provided X = NULL becomes a null test. For CONCAT, the pattern A*xB? must
  // match AxB1, so Jet wildcards are translated inside its arguments too.
  struct Cas {
    const char16_t* jet;
    int lignes;
  } cas[] = {
      {u"SELECT TOP 10 [NOM], [PRENOM] FROM [SALARIE] WHERE ACTIF = TRUE AND NOM LIKE 'DUP*' AND X = NULL ORDER BY "
       u"NOM;",
       1},
      {u"SELECT IIF(A IS NULL, B, A) AS C FROM T WHERE D = DATESERIAL(2021, 1, 31) AND H = TIMESERIAL(8,30,0)", 1},
      {u"SELECT DATESERIAL(1899,12,30) FROM T", 1},
      {u"SELECT LEN(NOM) FROM T WHERE C=FALSE", 1},
      {u"SELECT * FROM T WHERE N LIKE CONCAT('A*', X, 'B?')", 1},
      {u"SELECT MAX(DATESERIAL(Y, M, 1)) AS DM FROM T", 1},
      {u"SELECT DISTINCT TOP 1 ACTIF FROM SALARIE ORDER BY ACTIF DESC", 1},
      {u"SELECT * FROM T WHERE D > DATEVALUE('31/12/2020')", 1},
  };
  for (const auto& c : cas) {
    auto q = ZYMMySqlBdd::CreerRequete(&db_, c.jet, true);
    EXPECT_EQ(q->RecordCount(), c.lignes) << U8(c.jet);
  }
  auto dm = ZYMMySqlBdd::CreerRequete(&db_, u"SELECT MAX(DATESERIAL(Y, M, 1)) AS DM FROM T", true);
  // Y = 2024 and M = 3 give the first of March. The day-first text shows that the MAX column is
  // read as a date and not as the server's own 2024-03-01.
  EXPECT_EQ(U8(dm->FieldByName(u"DM").AsString()), "01/03/2024");
  // The row's date, 31 January 2021, is later than the limit, so the table ends up empty.
  ZYMMySqlBdd::ExecuterSQL(&db_, u"DELETE * FROM T WHERE D > DATEVALUE('31/12/2020')", true);
  EXPECT_EQ(ZYMMySqlBdd::CompterNbEnregTable(&db_, u"T"), 0);
}

}  // namespace
