// The shared part of the engines: literals, generated orders, aliasing and blocks.
#include <gtest/gtest.h>

#include <array>

#include "DataSetMoteurTest.h"
#include "base/U_ZYMValSQL.h"
#include "data/U_ZYMDAL.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"

namespace {

class MoteurFictif : public TZYMDAL {
 public:
  String Nom = u"Jet";
  std::vector<String> Envoyes;
  std::vector<std::array<int, 3>> Dates;
  String NomMoteur() const override { return Nom; }
  String FormaterDateSQL(uint16_t a, uint16_t m, uint16_t j, rtl::TDateTime) override {
    Dates.push_back({a, m, j});
    return u"DATE";
  }
  void EnvoyerRequete(const String& r) override { Envoyes.push_back(r); }
  void DebutBlocTransactionnel() override { ActiverBlocTransactionnel(); }
  void FinBlocTransactionnel() override { TerminerBlocTransactionnel(); }
  void OuvrirConnexion() override {}
  void FermerConnexion() override {}

 protected:
  void AppliquerTimeOut(int32_t) override {}
};

class Builders : public ::testing::Test {
 protected:
  // The structure lines must be read before any order is built: they name ID as primary key and
  // auto-increment field, which decides the WHERE clauses and the columns left out of an INSERT.
  void SetUp() override {
    base.SetDatabaseName(u"TESTS");
    base.SetMoteur(&moteur);
    rtl::TStringList lignes;
    lignes.SetText(
        u"#STRUCTURE VERSION: 3\r\n"
        u"CLIENT;ID;AUTOINC;4;N;O;\r\n"
        u"CLIENT;NOM;VARCHAR;30;N;N;\r\n"
        u"CLIENT;VILLE;VARCHAR;30;O;N;\r\n"
        u"CLIENT;NE_LE;DATETIME;8;O;N;\r\n"
        u"CLIENT;ACTIF;BOOLEAN;1;O;N;VRAI\r\n"
        u"#INDEX\r\n"
        u"CLIENT;PK_CLIENT;P;ID;A\r\n");
    base.LireFichierStructure(lignes);
    ds.Table = u"CLIENT";
    ds.AutoInc = u"ID";
    ds.Persistants = true;
    ds.FieldDefs().Add(u"ID", db::ftAutoInc);
    ds.FieldDefs().Add(u"NOM", db::ftString, 30);
    ds.FieldDefs().Add(u"VILLE", db::ftString, 30);
    ds.FieldDefs().Add(u"NE_LE", db::ftDateTime);
    ds.FieldDefs().Add(u"ACTIF", db::ftBoolean);
    ds.CreateTable();
    ds.Open();
    ds.Append();
    ds.FieldByName(u"ID").SetAsInteger(7);
    ds.FieldByName(u"NOM").SetAsString(u"L'Hôte");
    ds.FieldByName(u"ACTIF").SetAsBoolean(true);
    ds.Post();
  }
  // base only points to moteur, so the link is cut before the members are destroyed.
  void TearDown() override { base.SetMoteur(nullptr); }

  MoteurFictif moteur;
  TZYMDataBase base;
  outils::DataSetMoteur ds;
};

TEST_F(Builders, GeneratedOrdersCarryTheirMarkAndTheDialectLiterals) {
  EXPECT_EQ(moteur.ConstruireSelect(ds, String(), true), u"sELECT ID,NOM,VILLE,NE_LE,ACTIF FROM [CLIENT]");
  EXPECT_EQ(moteur.ConstruireSelect(ds, u"NOM", true), u"sELECT NOM FROM [CLIENT]");
  // Without persistent fields there is no fixed column list to write out, so the SELECT falls back
  // to a star.
  ds.Persistants = false;
  EXPECT_EQ(moteur.ConstruireSelect(ds, String(), true), u"sELECT * FROM [CLIENT]");
  ds.Persistants = true;
  // The autoincrement field is left to the database; an empty text where
  // the schema forbids one is null, where it allows one stays a text.
  EXPECT_EQ(moteur.ConstruireInsert(ds, rtl::Variant::Null()),
            u"iNSERT INTO [CLIENT] ([NOM],[VILLE],[NE_LE],[ACTIF]) VALUES ('L''Hôte','',null,TRUE)");
  // No key is set on the dataset here; ID comes from the PK_CLIENT line of the structure.
  EXPECT_EQ(moteur.ConstruireDelete(ds), u"dELETE FROM [CLIENT] WHERE ID = 7");
  // Forcing the auto-increment field makes its column, and so the value 7, part of the INSERT.
  ds.AutoIncForce = true;
  EXPECT_NE(moteur.ConstruireInsert(ds, rtl::Variant::Null()).find(u"([ID],[NOM]"), String::npos);
}

TEST_F(Builders, UpdateFindsTheRecordByItsKeyAsItWasBeforeTheEdit) {
  // The array follows the field order, so 8 is the ID and false is ACTIF. The WHERE takes its key
  // from here as long as no old value is given, not from the 7 posted in the dataset.
  const rtl::Variant valeurs = rtl::VarArrayOf({8, u"Neuf", rtl::Variant::Null(), rtl::Variant::Null(), false});
  rtl::TStringList anciennes;
  EXPECT_EQ(moteur.ConstruireUpdate(ds, u"NOM,ACTIF", valeurs, anciennes),
            u"uPDATE [CLIENT] SET [NOM] = 'Neuf',[ACTIF] = FALSE WHERE ID = 8");
  // An old value wins over the array, and its name is matched without regard to case. ID is listed
  // as changed too, but an auto-increment column never enters the SET part, which leaves NOM
  // alone.
  anciennes.Add(u"id=7");
  EXPECT_EQ(moteur.ConstruireUpdate(ds, u"ID,NOM", valeurs, anciennes),
            u"uPDATE [CLIENT] SET [NOM] = 'Neuf' WHERE ID = 7");
}

TEST_F(Builders, MissingKeyValueOfALiveQueryIsNamed) {
  const rtl::Variant valeurs = rtl::VarArrayOf({rtl::Variant::Null(), u"X", 0, 0, 0});
  rtl::TStringList anciennes;
  // For a live query a null key means that the column was not selected, and the message names it.
  // With Live off, the null goes on to the conversion into a number and fails there.
  ds.Requete = ds.Live = true;
  try {
    moteur.ConstruireUpdate(ds, u"NOM", valeurs, anciennes);
    FAIL();
  } catch (const TZYMDALException& e) {
    EXPECT_EQ(e.Message(), u"Champ clé \"ID\" n'est pas présent dans la requête !");
  }
  ds.Live = false;
  EXPECT_THROW(moteur.ConstruireUpdate(ds, u"NOM", valeurs, anciennes), rtl::EConvertError);
}

TEST_F(Builders, KeySelects) {
  EXPECT_EQ(moteur.ConstruireSelectCles(ds, u"ID;NOM", rtl::VarArrayOf({3, u"A"})),
            u"sELECT ID,NOM,VILLE,NE_LE,ACTIF FROM [CLIENT] WHERE ID = 3 AND NOM = 'A'");
  // One key field allows a short IN list. With several, each entry is split at £¤ and becomes a
  // bracketed AND group joined to the others by OR.
  rtl::TStringList cles;
  cles.Add(u"1");
  cles.Add(u"2");
  EXPECT_EQ(moteur.ConstruireSelectListeCles(ds, u"ID", cles),
            u"sELECT ID,NOM,VILLE,NE_LE,ACTIF FROM [CLIENT] WHERE ID IN (1,2)");
  cles.Clear();
  cles.Add(u"1£¤A");
  cles.Add(u"2£¤B");
  EXPECT_EQ(moteur.ConstruireSelectListeCles(ds, u"ID;NOM", cles),
            u"sELECT ID,NOM,VILLE,NE_LE,ACTIF FROM [CLIENT] WHERE (ID=1 AND NOM='A') OR (ID=2 AND NOM='B')");
}

TEST_F(Builders, ValeurChampNullRulesAndDates) {
  db::TField& nom = ds.FieldByName(u"NOM");
  db::TField& id = ds.FieldByName(u"ID");
  db::TField& date = ds.FieldByName(u"NE_LE");
  EXPECT_EQ(moteur.ValeurChamp(nom, u"", true), u"null");  // empty forbidden
  // Only the lower-case word stands for a null; NULL in capitals is an ordinary text and gets
  // quotes.
  EXPECT_EQ(moteur.ValeurChamp(nom, u"null", true), u"null");
  EXPECT_EQ(moteur.ValeurChamp(nom, u"NULL", true), u"'NULL'");
  EXPECT_EQ(moteur.ValeurChamp(id, u"", true), u"NULL");  // a key goes on to the literal
  EXPECT_EQ(moteur.ValeurChamp(date, u"", true), u"null");
  // The returned literal is always DATE here, so the arguments kept in Dates are what is checked.
  // A time without a date must pass zeros for year, month and day.
  moteur.ValeurChamp(date, u"25/12/2024 10:30:00", true);
  moteur.ValeurChamp(date, u"10:30:00", true);
  ASSERT_EQ(moteur.Dates.size(), 2u);
  EXPECT_EQ(moteur.Dates[0], (std::array<int, 3>{2024, 12, 25}));
  EXPECT_EQ(moteur.Dates[1], (std::array<int, 3>{0, 0, 0}));
}

TEST_F(Builders, MySQLEngineEscapesTextsAndQuotesNamesWithGraveAccents) {
  // The dialect is chosen by the engine's name. MySQL puts a backslash before quotes, where the
  // other dialect doubles them as in 'L''Hôte'.
  moteur.Nom = u"MySQL";
  EXPECT_EQ(moteur.ValeurChamp(ds.FieldByName(u"NOM"), u"a'b\"c\\d\te\nf", true), u"'a\\'b\\\"c\\\\d\\te\\nf'");
  EXPECT_EQ(moteur.NomTableMotReserve(u"T"), u"`T`");
  EXPECT_EQ(moteur.NomChampMotReserve(u"C"), u"`C`");
}

TEST_F(Builders, WritesGoThroughEnvoyerRequete) {
  // The record is only described in SQL text, so the dataset still holds it when the INSERT is
  // built.
  moteur.EnvoyerRequeteDelete(ds);
  moteur.EnvoyerRequeteInsert(ds, rtl::Variant::Null());
  ASSERT_EQ(moteur.Envoyes.size(), 2u);
  EXPECT_EQ(moteur.Envoyes[0], u"dELETE FROM [CLIENT] WHERE ID = 7");
}

TEST_F(Builders, BlocksAndAbstractOperations) {
  // base passes the call on to its engine. The true argument sets ChampAutoAIgnorer for the length
  // of the block, a second block inside the first is refused, and the end restores the flag.
  base.DebutBlocTransactionnel(true);
  EXPECT_TRUE(moteur.ChampAutoAIgnorer);
  EXPECT_THROW(base.DebutBlocTransactionnel(false), TZYMDALException);
  base.FinBlocTransactionnel();
  EXPECT_FALSE(moteur.ChampAutoAIgnorer);
  EXPECT_FALSE(moteur.BlocTransactionnelActif());
  // Not MySQL: the synchronisation block does nothing.
  moteur.ActiverBlocSynchronisation();
  EXPECT_FALSE(moteur.BlocSynchronisationActif());
  EXPECT_THROW(moteur.Executer(u"SELECT 1"), rtl::EAbstractError);
  // Under the MySQL name the same call does go on, and fails because no synchronisation database
  // has been set.
  moteur.Nom = u"MySQL";
  try {
    moteur.ActiverBlocSynchronisation();
    FAIL();
  } catch (const TZYMDALException& e) {
    EXPECT_EQ(e.Message(), u"La base de synchronisation n'a pas été renseignée !");
  }
}

struct CasAlias {
  const char16_t* Avant;
  const char16_t* Apres;
};

TEST(ZYMDALAlias, RepeatedColumnNamesGetAnAlias) {
  MoteurFictif m;
  m.GestionCaractereEchappement = false;
  const CasAlias cas[] = {
      {u"SELECT A.X, B.X, A.Y FROM A, B", u"SELECT A.X AS 'A.X', B.X AS 'B.X', A.Y FROM A, B"},
      {u"SELECT A.X, B.Y FROM A, B", u"SELECT A.X, B.Y FROM A, B"},
      {u"SELECT * FROM A", u"SELECT * FROM A"},
      {u"SELECT A.*, B.* FROM A, B", u"SELECT A.*, B.* FROM A, B"},
      {u"SELECT A.X AS P, B.X FROM A, B", u"SELECT A.X AS P, B.X FROM A, B"},
      {u"SELECT MAX(A.X), B.X, C.X FROM A, B, C", u"SELECT MAX(A.X), B.X AS 'B.X', C.X AS 'C.X' FROM A, B, C"},
      {u"((SELECT A.X, B.X FROM A, B", u"((SELECT A.X AS 'A.X', B.X AS 'B.X' FROM A, B"},
      {u"UPDATE A SET X = 1", u"UPDATE A SET X = 1"},
  };
  for (const CasAlias& c : cas) {
    String r = c.Avant;
    m.AjouterAliasColonnes(r, false);
    EXPECT_EQ(rtl::ToUtf8(r), rtl::ToUtf8(c.Apres)) << rtl::ToUtf8(c.Avant);
  }
}

// The null test also applies to orders with the lower-case mark, whose WHERE is built from values
// that may be null.
TEST(ZYMDALAdaptation, GeneratedOrdersTurnNullComparisonsIntoTests) {
  MoteurFictif m;
  String r = u"sELECT * FROM [T] WHERE A = null";
  m.AdapterRequeteGeneree(r);
  EXPECT_NE(r.find(u"IS NULL"), String::npos) << rtl::ToUtf8(r);
}

}  // namespace

namespace {

TEST(ZYMDALCle, LiveQueryWithoutItsKeyColumnIsRefused) {
  MoteurFictif m;
  outils::DataSetMoteur q;
  q.Table = u"T";
  q.Cle = u"ID";
  // A live query with a declared key needs that column to find its record again. Only NOM is
  // defined, so building the DELETE must fail and not fall back on the other fields.
  q.Requete = q.Live = true;
  q.FieldDefs().Add(u"NOM", db::ftString, 10);
  q.CreateTable();
  q.Open();
  q.Append();
  q.FieldByName(u"NOM").SetAsString(u"A");
  q.Post();
  try {
    m.ConstruireDelete(q);
    FAIL();
  } catch (const TZYMDALException& e) {
    EXPECT_EQ(e.Message(), u"Champ clé \"ID\" n'est pas présent dans la requête !");
  }
  // Without a key, the whole record identifies it.
  q.Cle.clear();
  EXPECT_EQ(m.ConstruireDelete(q), u"dELETE FROM [T] WHERE NOM = 'A'");
}

}  // namespace
