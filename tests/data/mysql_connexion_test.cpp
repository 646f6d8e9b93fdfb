// The MySQL connection over the test MariaDB server.
#include <gtest/gtest.h>

#include <variant>

#include "OutilsTest.h"
#include "platform/mysql/MySQLDAC.h"

namespace {

// Checks the connection class beneath the query helpers: typed results, escaping, error codes and
// streamed reading, on two small related tables. The fixture opens db_ on a freshly seeded base;
// Query returns columns and rows held as variants, Execute returns the number of rows affected,
// and a direct query reads row by row until closed. The last two tests use no fixture, and the
// escaping one needs no server.
std::string U8(const String& s) { return rtl::ToUtf8(s); }

class MySQLConnexion : public outils::TestAvecMySQL {
 protected:
  void SetUp() override {
    PreparerBase({
        "CREATE TABLE BENEFICIAIRE_HONORAIRE (BH_ID INT PRIMARY KEY, DSN_ID INT, BH_NOM VARCHAR(40))",
        "CREATE TABLE HONORAIRE (HON_ID INT PRIMARY KEY, BH_ID INT, HON_R_MONTANT DOUBLE, "
        "HON_B_EXCLURE TINYINT(1) NOT NULL DEFAULT 0, HON_DATE DATETIME, HON_MEMO TEXT)",
        "INSERT INTO BENEFICIAIRE_HONORAIRE VALUES (1, 1, 'Émile Çà'), (2, 1, NULL)",
        "INSERT INTO HONORAIRE VALUES (1, 1, 10.5, 0, '2024-01-05 10:20:30', 'mémo'), (2, 2, 3, 1, NULL, NULL)",
    });
    // Without a base_ there is nothing to configure, and db_ stays closed.
    if (!base_) return;
    base_->Configurer(db_);
    db_.Open();
  }
  mysqlc::TMySQLDatabase db_;
};

TEST_F(MySQLConnexion, ReadsTypedRowsAndJetStyleNames) {
  auto r = db_.Query(
      u"select * from BENEFICIAIRE_HONORAIRE as BH inner join HONORAIRE as H on BH.BH_ID = H.BH_ID order by H.HON_ID");
  std::vector<std::string> noms;
  for (const auto& c : r.Colonnes) noms.push_back(U8(c.Nom));
  // BH_ID exists on both sides of the join, so each copy is prefixed with its table alias, as Jet
  // does; names that occur once stay bare.
  EXPECT_EQ(noms, (std::vector<std::string>{"BH.BH_ID", "DSN_ID", "BH_NOM", "HON_ID", "H.BH_ID", "HON_R_MONTANT",
                                            "HON_B_EXCLURE", "HON_DATE", "HON_MEMO"}));
  using G = db::GenreColonne;
  std::vector<G> genres;
  for (const auto& c : r.Colonnes) genres.push_back(c.Genre);
  // The kind follows the declared type: TINYINT(1) is a boolean where INT is an integer, and TEXT
  // is a memo where VARCHAR is a text.
  EXPECT_EQ(genres, (std::vector<G>{G::Entier, G::Entier, G::Texte, G::Entier, G::Entier, G::Reel, G::Booleen,
                                    G::DateHeure, G::Memo}));
  EXPECT_EQ(r.Colonnes[2].Taille, 40);
  ASSERT_EQ(r.Lignes.size(), 2u);
  // Accents come back whole through the latin1 database.
  EXPECT_EQ(U8(std::get<String>(r.Lignes[0][2])), "Émile Çà");
  EXPECT_EQ(std::get<double>(r.Lignes[0][5]), 10.5);
  // A boolean column still carries its value as int64_t; asking the variant for bool would not
  // work. A null is the monostate alternative.
  EXPECT_EQ(std::get<int64_t>(r.Lignes[1][6]), 1);
  EXPECT_EQ(U8(std::get<String>(r.Lignes[0][7])), "2024-01-05 10:20:30");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(r.Lignes[1][2]));
}

TEST_F(MySQLConnexion, ExecutesAndEscapes) {
  String valeur = u"l'a\"b\\c\td\ne";
  // The UPDATE has no WHERE, so both seeded rows change, which is also why DISTINCT finds a single
  // value below.
  EXPECT_EQ(db_.Execute(u"UPDATE BENEFICIAIRE_HONORAIRE SET BH_NOM = '" + mysqlc::EscapeString(valeur) + u"'"), 2);
  auto r = db_.Query(u"SELECT DISTINCT BH_NOM FROM BENEFICIAIRE_HONORAIRE");
  ASSERT_EQ(r.Lignes.size(), 1u);
  EXPECT_EQ(std::get<String>(r.Lignes[0][0]), valeur);
  db_.Execute(u"CREATE TABLE AUTO (ID INT AUTO_INCREMENT PRIMARY KEY, V INT)");
  db_.Execute(u"INSERT INTO AUTO (V) VALUES (5)");
  EXPECT_EQ(db_.LastInsertId(), 1u);
  try {
    db_.Query(u"SELECT * FROM ABSENTE");
    FAIL();
  } catch (const mysqlc::EMySQLDatabaseError& e) {
    // 1146 is the server's code for a table that does not exist.
    EXPECT_EQ(e.ErrorCode, 1146u);
  }
  auto t = db_.GetTableNames();
  // The two tables of the fixture plus AUTO, created above.
  EXPECT_EQ(t.size(), 3u);
}

TEST_F(MySQLConnexion, DirectQueryStreamsRows) {
  mysqlc::TmySQLDirectQuery q(&db_);
  q.SQL = u"SELECT HON_ID, HON_DATE FROM HONORAIRE ORDER BY HON_ID";
  q.Open();
  std::vector<std::string> vus;
  // FieldIndex finds HON_DATE from a lower-case name, and the null date of row 2 is told apart
  // from a value.
  for (; !q.Eof(); q.Next())
    vus.push_back(U8(q.FieldValue(0)) + "|" + (q.FieldIsNull(q.FieldIndex(u"hon_date")) ? "null" : "date"));
  EXPECT_EQ(vus, (std::vector<std::string>{"1|date", "2|null"}));
  q.Close();
  // The connection is free again once the query is closed.
  EXPECT_EQ(db_.Query(u"SELECT 1").Lignes.size(), 1u);
}

TEST(MySQLConnexionSansServeur, WrongCredentialsAndClosedConnection) {
  auto s = outils::LireServeurMySQL();
  ZYM_EXIGER_MYSQL(s);
  mysqlc::TMySQLDatabase db;
  db.Host = rtl::FromUtf8(s.hote);
  db.Port = s.port;
  db.UserName = rtl::FromUtf8(s.utilisateur);
  // Host, port and user are the real ones, so the password is what makes Open fail. The object
  // must then report itself closed and refuse orders.
  db.UserPassword = u"faux";
  EXPECT_THROW(db.Open(), mysqlc::EMySQLDatabaseError);
  EXPECT_FALSE(db.Connected());
  EXPECT_THROW(db.Execute(u"SELECT 1"), mysqlc::EMySQLDatabaseError);
}

TEST(MySQLEchappement, PackRules) {
  EXPECT_EQ(U8(mysqlc::EscapeString(u"a'b\"c\\d\te\nf\rg")), "a\\'b\\\"c\\\\d\\te\\nf\\rg");
  // The explicit length of 3 is needed: built from the bare literal, the string would end at the
  // embedded NUL. That character comes out as a backslash followed by the digit 0.
  EXPECT_EQ(mysqlc::EscapeString(String(u"x\0y", 3)), u"x\\0y");
}

}  // namespace
