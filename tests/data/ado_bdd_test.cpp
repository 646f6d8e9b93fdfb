// The ADO query helpers on a stand-in Jet file.
#include <gtest/gtest.h>

#include "OutilsTest.h"
#include "data/U_ZYMAdoBdd.h"
#include "platform/ado/AdoErreur.h"

namespace {

// Checks the ZYMAdoBdd helpers that count, probe, execute and open queries or tables, on a
// temporary SQLite file reached through a Jet connection string. SetUp writes the file and opens
// cnx_ before each test, so a test may change the three rows without touching another. Orders go
// in as Jet SQL. Their effect is read back through the same helpers or, for table writes, through
// a second connection.
class AdoBdd : public ::testing::Test {
 protected:
  void SetUp() override {
    fichier_ = dossier_ / "paie.db";
    outils::CreerBaseSQLite(fichier_, R"(
      CREATE TABLE SALARIE (SAL_ID INTEGER PRIMARY KEY, NOM VARCHAR(30), ACTIF BOOLEAN NOT NULL DEFAULT 0);
      CREATE INDEX IX_NOM ON SALARIE (NOM);
      INSERT INTO SALARIE VALUES (1, 'Martin', 1), (2, 'Durand', 0), (3, 'Petit', 1);)");
    // The file holds no password digest, so it opens with any password; this one gives the trace
    // test a text to search for.
    cnx_.ConnectionString = u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + rtl::FromUtf8(fichier_) +
                            u";Jet OLEDB:Database Password=motdepasse-secret";
    cnx_.Open();
  }
  // Declared before cnx_, so destroyed after it: the connection is gone before the folder's
  // destructor runs.
  outils::DossierTemp dossier_;
  std::string fichier_;
  ado::TADOConnection cnx_;
};

TEST_F(AdoBdd, CountsAndProbes) {
  EXPECT_EQ(ZYMAdoBdd::CompterNbEnregTable(&cnx_, u"SALARIE"), 3);
  EXPECT_EQ(ZYMAdoBdd::CompterNbEnregRequete(&cnx_, u"SELECT * FROM SALARIE WHERE ACTIF"), 2);
  EXPECT_TRUE(ZYMAdoBdd::ExisteTable(&cnx_, u"SALARIE"));
  EXPECT_FALSE(ZYMAdoBdd::ExisteTable(&cnx_, u"ABSENTE"));
  EXPECT_THROW(ZYMAdoBdd::CompterNbEnregTable(&cnx_, u"ABSENTE"), ado::EOleException);
  // Durand alone is inactive, so 3 - 1 = 2 rows stay. The star after DELETE is Jet syntax that
  // SQLite itself would reject.
  ZYMAdoBdd::ExecuterSQL(&cnx_, u"DELETE * FROM SALARIE WHERE NOT ACTIF");
  EXPECT_EQ(ZYMAdoBdd::CompterNbEnregTable(&cnx_, u"SALARIE"), 2);
  // With false the query comes back closed and the caller opens it; with true it is already open.
  auto q = ZYMAdoBdd::CreerRequete(&cnx_, u"SELECT NOM FROM SALARIE ORDER BY NOM", false);
  EXPECT_FALSE(q->Active());
  q->Open();
  EXPECT_EQ(rtl::ToUtf8(q->FieldByName(u"NOM").AsString()), "Martin");
}

TEST_F(AdoBdd, TraceShowsTheConnectionButNeverThePassword) {
  outils::JournalTest journal;
  auto q = ZYMAdoBdd::CreerRequete(&cnx_, u"SELECT * FROM SALARIE", true);
  std::string t = journal.Texte();
  EXPECT_NE(t.find("CreerRequete (ADO)"), std::string::npos) << t;
  EXPECT_NE(t.find("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + fichier_ +
                   ";Jet OLEDB:Database Password=********|SELECT * FROM SALARIE"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("CreerRequete (ADO) (tps ouverture)"), std::string::npos) << t;
  EXPECT_NE(t.find(" s "), std::string::npos);
  EXPECT_EQ(t.find("motdepasse-secret"), std::string::npos) << t;
}

TEST_F(AdoBdd, TableWritesReachTheFile) {
  auto t = ZYMAdoBdd::CreerTable(&cnx_, u"SALARIE", u"", true);
  EXPECT_EQ(t->RecordCount(), 3);
  t->Append();
  t->FieldByName(u"NOM").SetAsString(u"Lefèvre \"dit\" l'Aîné");
  t->Post();
  EXPECT_EQ(t->FieldByName(u"SAL_ID").AsInteger(), 4);  // the key the file gave
  // Edit and Delete act on the current row, so a failed Locate must stop the test before it
  // changes another one.
  ASSERT_TRUE(t->Locate(u"SAL_ID", {db::TValue(2)}));
  t->Edit();
  t->FieldByName(u"ACTIF").SetAsBoolean(true);
  t->Post();
  ASSERT_TRUE(t->Locate(u"SAL_ID", {db::TValue(1)}));
  t->Delete();
  // An index name orders the table; an unknown one is refused.
  auto parNom = ZYMAdoBdd::CreerTable(&cnx_, u"SALARIE", u"IX_NOM", true);
  EXPECT_EQ(rtl::ToUtf8(parNom->FieldByName(u"NOM").AsString()), "Durand");
  EXPECT_THROW(ZYMAdoBdd::CreerTable(&cnx_, u"SALARIE", u"IX_ABSENT", true), ado::EOleException);
  // Read back through a second connection.
  ado::TADOConnection autre;
  autre.ConnectionString = cnx_.ConnectionString;
  auto q = ZYMAdoBdd::CreerRequete(&autre, u"SELECT SAL_ID, NOM, ACTIF FROM SALARIE ORDER BY SAL_ID", true);
  std::vector<std::string> lignes;
  for (q->First(); !q->Eof(); q->Next())
    lignes.push_back(rtl::ToUtf8(q->FieldByName(u"SAL_ID").AsString() + u"|" + q->FieldByName(u"NOM").AsString() +
                                 u"|" + (q->FieldByName(u"ACTIF").AsBoolean() ? u"V" : u"F")));
  // Row 4 never had ACTIF set and shows the column's default 0 as F. Row 2 turned to V by the
  // edit, and row 1 is gone.
  EXPECT_EQ(lignes, (std::vector<std::string>{"2|Durand|V", "3|Petit|V", "4|Lefèvre \"dit\" l'Aîné|F"}));
}

}  // namespace
