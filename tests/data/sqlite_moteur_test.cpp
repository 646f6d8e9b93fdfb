// The SQLite engine: the Jet rewriting chain, date literals, and orders run
// on a real file, checked through a second connection.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

#include "DataSetMoteurTest.h"
#include "OutilsTest.h"
#include "data/sqlite/U_ZYMMoteurSQLite.h"
#include "platform/rtl/DateTime.h"

namespace {

// Covers the SQLite engine from the rewriting of Jet orders to the effects on a real file. The
// first tests compare rewritten text and date literals without a database. The fixture then
// creates a CLIENT table through the engine, and the tests write with it and check the file
// through Lire, which opens its own connection. Structure lookups go through base and follow a
// call to Rafraichir. The last tests cover two threads sharing the engine, and the link between an
// engine and its database at destruction.
struct Cas {
  const char16_t* Jet;
  const char16_t* SQLite;
};

// Each pair is a Jet order and its exact SQLite form, spaces included. Texts must come through
// untouched: 'x = TRUE' keeps its TRUE and '&' stays an ampersand, while the same signs outside
// quotes are translated. Index names get the table as prefix, so IX on T becomes T_IX.
TEST(SQLiteAdaptation, CallersOrdersAreRewritten) {
  TZYMMoteurSQLite m;
  const Cas cas[] = {
      {u"SELECT * FROM T WHERE F = TRUE AND G=FALSE", u"SELECT * FROM T WHERE F = 1 AND G= 0"},
      {u"SELECT * FROM T WHERE F = 'x = TRUE'", u"SELECT * FROM T WHERE F = 'x = TRUE'"},
      {u"SELECT A & B FROM T", u"SELECT A || B FROM T"},
      {u"SELECT A & '&' FROM T", u"SELECT A || '&' FROM T"},
      {u"SELECT * FROM T WHERE D = DATEVALUE('25/12/2024')",
       u"SELECT * FROM T WHERE D = DATETIME('2024-12-25 00:00:00')"},
      {u"SELECT TIMESERIAL(9,5,0) FROM T", u"SELECT TIME('09:05:00') FROM T"},
      {u"SELECT X FROM T WHERE Y=MID(X,2,3)", u"SELECT X FROM T WHERE Y=SUBSTR(X,2,3)"},
      {u"DELETE * FROM T", u"DELETE  FROM T"},
      {u"DROP INDEX IX ON T", u"DROP INDEX T_IX"},
      {u"SELECT * FROM T WHERE NOM = \"L'an\"", u"SELECT * FROM T WHERE NOM = 'L''an'"},
      {u"CREATE TABLE T (A COUNTER, B TEXT(20), C MEMO, D DATE, E LONG)",
       u"CREATE TABLE T (A INTEGER, B VARCHAR(20), C TEXT, D DATETIME, E INTEGER)"},
      {u"SELECT * FROM T WHERE A = NULL", u"SELECT * FROM T WHERE A  IS NULL"},
  };
  for (const Cas& c : cas) {
    // AdapterRequete rewrites its argument in place, so each case works on a copy and keeps the
    // original for the failure message.
    String r = c.Jet;
    m.AdapterRequete(r);
    EXPECT_EQ(rtl::ToUtf8(r), rtl::ToUtf8(c.SQLite)) << rtl::ToUtf8(c.Jet);
  }
  // These calls have no translation here: date and time functions need literal numbers, and MID
  // needs its length. They must throw before anything is sent.
  const char16_t* refuses[] = {u"SELECT DATESERIAL(Y+1,1,1) FROM T", u"SELECT MID(X,2) FROM T",
                               u"SELECT TIMESERIAL(H,0,0) FROM T"};
  for (const char16_t* r : refuses) {
    String t = r;
    EXPECT_THROW(m.AdapterRequete(t), rtl::Exception) << rtl::ToUtf8(r);
  }
  // The lower-case first letter marks an order built by the engine itself. It survives the
  // adaptation, while TOP 5 moves to the end as LIMIT 5.
  String top = u"sELECT TOP 5 * FROM T";
  m.AdapterRequeteGeneree(top);
  EXPECT_EQ(rtl::ToUtf8(top), "sELECT * FROM T LIMIT 5");
}

TEST(SQLiteAdaptation, DateLiterals) {
  TZYMMoteurSQLite m;
  // A zero value gives 0, a time alone gives TIME, and a value with a date gives DATETIME, with
  // midnight written out when there is no time.
  EXPECT_EQ(m.FormaterDateSQL(0, 0, 0, 0), u"0");
  EXPECT_EQ(m.FormaterDateSQL(0, 0, 0, rtl::EncodeTime(9, 5, 0, 0)), u"TIME('09:05:00')");
  EXPECT_EQ(m.FormaterDateSQL(2024, 3, 1, rtl::EncodeDate(2024, 3, 1)), u"DATETIME('2024-03-01 00:00:00')");
  EXPECT_EQ(m.FormaterDateSQL(2024, 3, 1, rtl::EncodeDate(2024, 3, 1) + rtl::EncodeTime(14, 2, 3, 0)),
            u"DATETIME('2024-03-01 14:02:03')");
  try {
    m.Executer(u"SELECT 1");
    FAIL();
  } catch (const TZYMDALException& e) {
    EXPECT_EQ(e.Message(), u"\"Executer\" - n'est pas géré par le moteur \"TZYMMoteurSQLite\" !");
  }
  EXPECT_EQ(m.NbEnregLecture, 50);
  EXPECT_EQ(m.NomMoteur(), u"SQLite");
}

class FichierSQLite : public ::testing::Test {
 protected:
  // The path and structure folder are set before CreerMoteur, which picks the engine class from
  // the path. If the cast fails, ASSERT ends SetUp and the test body does not run with a null
  // moteur.
  void SetUp() override {
    chemin = rtl::FromUtf8(dossier / "PAIE.DB");
    base.SetDatabaseName(chemin);
    base.SetRepertoireStructure(rtl::FromUtf8(dossier.Chemin().string()));
    base.CreerMoteur(TZYMDataBase::ClasseMoteurSelonChemin(chemin), chemin);
    moteur = dynamic_cast<TZYMMoteurSQLite*>(base.Moteur());
    ASSERT_NE(moteur, nullptr);
    base.Open();
    source.Table = u"CLIENT";
    source.FieldDefs().Add(u"ID", db::ftAutoInc);
    source.FieldDefs().Add(u"NOM", db::ftString, 20);
    source.FieldDefs().Add(u"ACTIF", db::ftBoolean);
    source.FieldDefs().Add(u"NE_LE", db::ftDateTime);
    source.FieldDefs().Add(u"SOLDE", db::ftFloat);
    source.IndexDefs().Add(u"PK_CLIENT", u"ID", {db::ixPrimary});
    source.IndexDefs().Add(u"IX_NOM", u"NOM", {});
    moteur->CreerTable(true, source);
  }
  // A value read through a second connection, as another program would.
  std::string Lire(const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(rtl::ToUtf8(chemin).c_str(), &db);
    sqlite3_stmt* st = nullptr;
    // Three markers keep the failures apart: <erreur> when the order does not compile, <aucun>
    // when no row comes back, <null> when the first column is null. Only the first column of the
    // first row is returned.
    std::string r = "<erreur>";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
      r = "<aucun>";
      if (sqlite3_step(st) == SQLITE_ROW)
        r = sqlite3_column_text(st, 0) ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "<null>";
    }
    // The statement has to be finalized first, since sqlite3_close refuses a connection that still
    // has one. Finalizing a null statement does nothing, so the error path may pass here too.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return r;
  }

  // Members are destroyed in reverse order: base, which has the file open, goes before the folder
  // that contains it.
  outils::DossierTemp dossier;
  String chemin;
  TZYMDataBase base;
  TZYMMoteurSQLite* moteur = nullptr;
  outils::DataSetMoteur source;
};

TEST_F(FichierSQLite, TableIsCreatedWithItsKeyAndIndexes) {
  EXPECT_NE(Lire("SELECT sql FROM sqlite_master WHERE name = 'CLIENT'").find("CONSTRAINT \"PK_CLIENT\" PRIMARY KEY (ID)"),
            std::string::npos);
  // SQLite index names are shared by the whole database, so IX_NOM is stored as CLIENT_IX_NOM and
  // may exist again on another table.
  EXPECT_EQ(Lire("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'CLIENT'"), "CLIENT_IX_NOM");
  try {
    moteur->CreerTable(true, source);
    FAIL();
  } catch (const TZYMDALException& e) {
    EXPECT_EQ(e.Message(), u"Table: \"CLIENT\" existe déjà !");
  }
  // Creating the table only marks the known structure as stale. Rafraichir reloads it and clears
  // the mark, after which the key, auto-increment and type lookups can answer for CLIENT.
  EXPECT_TRUE(base.RafraichirBaseDeDonnees);
  moteur->Rafraichir();
  EXPECT_FALSE(base.RafraichirBaseDeDonnees);
  EXPECT_EQ(base.ObtenirChampsClePrimaire(u"CLIENT"), u"ID");
  EXPECT_EQ(base.ObtenirChampAutoInc(u"CLIENT"), u"ID");
  EXPECT_EQ(base.ObtenirTypeChamp(u"CLIENT", u"NOM"), db::ftString);
  outils::DataSetMoteur vide;
  vide.Table = u"VIDE";
  // vide has a table name but no field definition, and a table without columns is refused.
  EXPECT_THROW(moteur->CreerTable(false, vide), TZYMDALException);
}

TEST_F(FichierSQLite, WritesReachTheFileAndReadsComeBack) {
  // The fields built by CreerChampsPersistantsTable come from the known structure, which must
  // include the new CLIENT table first.
  moteur->Rafraichir();
  outils::DataSetMoteur t;
  t.Table = u"CLIENT";
  t.AutoInc = u"ID";
  t.Persistants = true;
  base.CreerChampsPersistantsTable(t);
  t.Open();
  t.Append();
  t.FieldByName(u"NOM").SetAsString(u"NOM");  // equal to the column's name
  t.FieldByName(u"ACTIF").SetAsBoolean(true);
  t.FieldByName(u"NE_LE").SetAsDateTime(rtl::EncodeDate(2024, 12, 25));
  t.FieldByName(u"SOLDE").SetAsFloat(12.5);
  // Ajouter writes the record to the file and puts the generated ID into the field while the
  // dataset is still inserting; Post then only closes the edit on the dataset's side.
  moteur->Ajouter(t, rtl::Variant::Null());
  EXPECT_EQ(t.FieldByName(u"ID").AsInteger(), 1);
  t.Post();
  EXPECT_EQ(Lire("SELECT NOM || '|' || ACTIF || '|' || NE_LE || '|' || SOLDE FROM CLIENT"),
            "NOM|1|2024-12-25 00:00:00|12.5");

  rtl::TStringList anciennes;
  // Values are given in field order: ID, NOM, ACTIF, NE_LE, SOLDE. Only NOM is listed as changed,
  // so the null date and the 0 are not written, and the 1 in first place finds the record.
  moteur->Modifier(t, u"NOM", anciennes, rtl::VarArrayOf({1, u"Du  ", true, rtl::Variant::Null(), 0}));
  EXPECT_EQ(Lire("SELECT NOM FROM CLIENT WHERE ID = 1"), "Du  ");

  // A Jet text equal to a column name is a text, never the column.
  outils::DataSetMoteur q;
  q.Table = u"CLIENT";
  q.Requete = true;
  // SQLite reads a double-quoted word as a column name when one matches. The order would then
  // compare NOM with itself and return the row; as a text it finds nothing, since the name is now
  // "Du  ".
  moteur->ExecuterSQL(q, u"SELECT * FROM CLIENT WHERE NOM = \"NOM\"", true, false, false, false);
  EXPECT_EQ(q.RecordCount(), 0);
  q.Close();
  // q is filled again below, so its fields are dropped along with the first result.
  q.DeleteFields();
  moteur->ExecuterSQL(q, u"SELECT * FROM CLIENT WHERE ACTIF = TRUE", true, false, false, false);
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName(u"NOM").AsString(), u"Du");  // trailing blanks go
  EXPECT_TRUE(q.FieldByName(u"ACTIF").AsBoolean());
  EXPECT_EQ(q.FieldByName(u"NE_LE").AsDateTime(), rtl::EncodeDate(2024, 12, 25));
  EXPECT_DOUBLE_EQ(q.FieldByName(u"SOLDE").AsFloat(), 12.5);
  // Handlers set aside and restored once per filling.
  EXPECT_EQ(q.Suspensions, 2);
  EXPECT_EQ(q.Restaurations, 2);

  // Supprimer deletes the record under the cursor, so the table is first brought back to its one
  // row.
  t.First();
  moteur->Supprimer(t);
  EXPECT_EQ(Lire("SELECT COUNT(*) FROM CLIENT"), "0");
  try {
    moteur->ExecuterSQL(q, u"PRAGMA user_version", false, false, false, false);
    FAIL();
  } catch (const TZYMDALException& e) {
    EXPECT_EQ(e.Message(), u"Ordre SQL non reconnu !");
  }
}

TEST_F(FichierSQLite, InsertReturnsTheNewIdOnlyWhenAsked) {
  outils::DataSetMoteur q;
  q.Table = u"CLIENT";
  // Without the request for an id the answer is -1, even though the row was inserted and took ID
  // 1; the next insertion therefore gets 2.
  EXPECT_EQ(moteur->ExecuterSQLInsert(q, u"INSERT INTO CLIENT (NOM, ACTIF) VALUES (\"A\", FALSE)", false), -1);
  EXPECT_EQ(moteur->ExecuterSQLInsert(q, u"INSERT INTO CLIENT (NOM, ACTIF) VALUES (\"B\", TRUE)", true), 2);
  rtl::TStringList cles;
  cles.Add(u"2");
  outils::DataSetMoteur t;
  t.Table = u"CLIENT";
  t.Persistants = true;
  t.FieldDefs().Add(u"ID", db::ftInteger);
  t.FieldDefs().Add(u"NOM", db::ftString, 20);
  t.FieldDefs().Add(u"ACTIF", db::ftBoolean);
  t.CreateTable();
  EXPECT_TRUE(moteur->ChargerEnregistrement(t, u"ID", {TVarRec(2)}));
  EXPECT_EQ(t.FieldByName(u"NOM").AsString(), u"B");
  EXPECT_FALSE(moteur->ChargerEnregistrement(t, u"ID", {TVarRec(9)}));
  try {
    // The first load succeeds because B is the only active record. Adding C makes two, so the same
    // criterion fails the second time: a load must match one record at most.
    moteur->ChargerEnregistrement(t, u"ACTIF", {TVarRec(u"Vrai")});
    moteur->ExecuterSQLInsert(q, u"INSERT INTO CLIENT (NOM, ACTIF) VALUES (\"C\", TRUE)", false);
    moteur->ChargerEnregistrement(t, u"ACTIF", {TVarRec(u"Vrai")});
    FAIL();
  } catch (const TZYMDALException& e) {
    EXPECT_EQ(e.Message(), u"La requête a renvoyé plus qu'un enregistrement !");
  }
  // The reference query finds records by their key values, booleans included.
  std::unique_ptr<db::TDataSet> ref = moteur->ObtenirDataSetReference(t, u"ID;ACTIF");
  // Each entry holds one key per field of "ID;ACTIF", in that order and separated by £¤. Both
  // parts must match, so the ID of an existing record is not enough.
  rtl::TStringList groupes;
  groupes.Add(u"2£¤Vrai");
  groupes.Add(u"1£¤Vrai");  // record 1 is not active: absent
  moteur->RecupererEnregistrements(t, *ref, u"ID;ACTIF", groupes);
  ASSERT_EQ(ref->RecordCount(), 1);
  EXPECT_EQ(ref->FieldByName(u"NOM").AsString(), u"B");
}

TEST_F(FichierSQLite, JetPrimaryKeyRebuildsAnEmptyTableOnly) {
  outils::DataSetMoteur q;
  q.Table = u"LIGNE";
  moteur->ExecuterSQL(q, u"CREATE TABLE LIGNE (A LONG, B TEXT(10), C MEMO)", false, true, false, false);
  moteur->ExecuterSQL(q, u"CREATE INDEX IX_B ON LIGNE (B)", false, true, false, false);
  // SQLite cannot add a primary key to an existing table, so this Jet order leads to a new LIGNE
  // whose own CREATE text carries the constraint.
  moteur->ExecuterSQL(q, u"CREATE INDEX PK ON LIGNE (A, B) WITH PRIMARY", false, true, false, false);
  const std::string sql = Lire("SELECT sql FROM sqlite_master WHERE name = 'LIGNE'");
  EXPECT_NE(sql.find("CONSTRAINT \"PK\" PRIMARY KEY(A, B)"), std::string::npos) << sql;
  // The automatic index behind a primary key has a null sql in sqlite_master; the condition leaves
  // it out and shows that IX_B came through the rebuild.
  EXPECT_EQ(Lire("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'LIGNE' AND sql IS NOT NULL"), "LIGNE_IX_B");
  moteur->Rafraichir();
  EXPECT_EQ(base.ObtenirChampsClePrimaire(u"LIGNE"), u"A;B");
  EXPECT_EQ(base.ObtenirIndexClePrimaire(u"LIGNE"), u"PK");

  moteur->ExecuterSQL(q, u"DROP INDEX IX_B ON LIGNE", false, true, false, false);
  EXPECT_EQ(Lire("SELECT COUNT(*) FROM sqlite_master WHERE name = 'LIGNE_IX_B'"), "0");

  moteur->ExecuterSQL(q, u"CREATE TABLE PLEINE (A LONG)", false, true, false, false);
  moteur->ExecuterSQL(q, u"INSERT INTO PLEINE (A) VALUES (1)", false, true, false, false);
  try {
    // PLEINE holds one row, so the key is refused, and the count below checks that this row is
    // still there.
    moteur->ExecuterSQL(q, u"CREATE INDEX PK2 ON PLEINE (A) WITH PRIMARY", false, true, false, false);
    FAIL();
  } catch (const TZYMDALException& e) {
    EXPECT_EQ(e.Message(), u"Impossible de créer la clé primaire sur une table non vide ou avec d'autres indexes");
  }
  EXPECT_EQ(Lire("SELECT COUNT(*) FROM PLEINE"), "1");
  // A second lock-taking order after the failures: the lock was released.
  moteur->ExecuterSQL(q, u"DROP TABLE PLEINE", false, true, false, false);
  EXPECT_EQ(Lire("SELECT COUNT(*) FROM sqlite_master WHERE name = 'PLEINE'"), "0");
}

TEST_F(FichierSQLite, FillingAWideDatasetAndBlanks) {
  outils::DataSetMoteur q;
  q.Table = u"CLIENT";
  moteur->ExecuterSQLInsert(q, u"INSERT INTO CLIENT (NOM) VALUES (' ')", false);
  outils::DataSetMoteur t;
  t.FieldDefs().Add(u"NOM", db::ftString, 20);
  // NOM plus 1023 others make exactly 1024 fields, the largest width accepted; the dataset further
  // down has 1025 and is refused.
  for (int i = 1; i < 1024; ++i) t.FieldDefs().Add(u"X" + rtl::IntToStr(i), db::ftInteger);
  t.CreateTable();
  moteur->ExecuterSQL(t, u"SELECT NOM FROM CLIENT", false, false, false, false);
  ASSERT_EQ(t.RecordCount(), 1);
  // Trailing blanks are removed on reading, but a text made of a single blank keeps it.
  EXPECT_EQ(t.FieldByName(u"NOM").AsString(), u" ");
  outils::DataSetMoteur large;
  for (int i = 0; i < 1025; ++i) large.FieldDefs().Add(u"X" + rtl::IntToStr(i), db::ftInteger);
  large.CreateTable();
  EXPECT_THROW(moteur->ExecuterSQL(large, u"SELECT NOM FROM CLIENT", false, false, false, false), rtl::ERangeError);
}

// Each thread has its own datasets, so the engine is what they share. Reading a count between
// insertions mixes both kinds of statement, and 2 threads of 40 rows must leave 80.
TEST_F(FichierSQLite, ThreadsShareOneEngineThroughItsStatementLock) {
  auto ecrire = [this](const char16_t* nom) {
    outils::DataSetMoteur q;
    q.Table = u"CLIENT";
    for (int i = 0; i < 40; ++i) {
      moteur->ExecuterSQLInsert(q, String(u"INSERT INTO CLIENT (NOM) VALUES (\"") + nom + u"\")", false);
      outils::DataSetMoteur lu;
      moteur->ExecuterSQL(lu, u"SELECT COUNT(*) AS N FROM CLIENT", false, false, false, false);
    }
  };
  std::thread a(ecrire, u"A"), b(ecrire, u"B");
  a.join();
  b.join();
  EXPECT_EQ(Lire("SELECT COUNT(*) FROM CLIENT"), "80");
}

TEST(SQLiteMoteur, DestroyingTheEngineUnlinksItsDatabase) {
  outils::DossierTemp dossier;
  TZYMDataBase base;
  auto m = std::make_unique<TZYMMoteurSQLite>();
  m->SetSource(rtl::FromUtf8(dossier / "X.DB"));
  // base keeps a plain pointer while m owns the engine. Resetting m with base still alive checks
  // that the engine's destructor clears that pointer.
  base.SetMoteur(m.get());
  base.Open();
  m.reset();
  EXPECT_EQ(base.Moteur(), nullptr);
  auto avecMdp = std::make_unique<TZYMMoteurSQLite>();
  avecMdp->SetSource(rtl::FromUtf8(dossier / "Y.DB"));
  avecMdp->SetMotDePasse(u"secret");
  // Opening with a password set must raise an error and not go on without it.
  EXPECT_THROW(avecMdp->OuvrirConnexion(), rtl::Exception);
}

}  // namespace
