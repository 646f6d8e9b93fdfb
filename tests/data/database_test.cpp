// The logical database: structure file, schema questions, fields and
// indexes of bound datasets, engine choice and life cycle.
#include <gtest/gtest.h>

#include <fstream>

#include "DataSetMoteurTest.h"
#include "OutilsTest.h"
#include "data/U_ZYMDAL.h"
#include "platform/rtl/StringList.h"

namespace {

// Exercises TZYMDataBase with an engine that connects to nothing, leaving the schema and
// life-cycle logic to be tested. The Base fixture writes this text to a temporary structure file;
// Open opens the engine and loads the text into in-memory tables, which answer the schema
// questions and supply fields, indexes and defaults to datasets. Close drops those tables and
// closes the linked datasets. An engine must be attached before Open, and the tests detach their
// local engine before it goes out of scope.
const char* const Structure =
    "SALARIE;SAL_ID;AUTOINC;4;N;O;\r\n"  // before any marker: field section
    "#STRUCTURE VERSION: 12\r\n"
    "SALARIE;SAL_NOM;VARCHAR;50;N;N;\"\"\r\n"
    "SALARIE;SAL_ACTIF;BOOLEAN;1;N;N;vrai\r\n"
    "SALARIE;SAL_NOTE;VARCHAR;300;O;N;\r\n"
    "ADH;NUM;INTEGER;4;N;O;\r\n"
    "ADH;DATE;DATETIME;8;N;O;NULL\r\n"
    "ADH;NUMERO;INTEGER;4;O;N;5\r\n"
    "ADH;SAL_ACTIF;INTEGER;4;O;N;\r\n"
    "\r\n"
    "#INDEX\r\n"
    "SALARIE;PK_SALARIE;P;SAL_ID;A\r\n"
    "ADH;PK_ADH;P;NUM;A;DATE;D\r\n"
    "ADH;IX_NUMERO;U;NUMERO;A\r\n"
    "#TABLES\r\n"
    "SALARIE\r\n"
    "  ADH  \r\n";

// Stands in for a real engine: opening is merely counted, and closing and the time-out do nothing.
class MoteurVide : public TZYMDAL {
 public:
  int Ouvertures = 0;
  String NomMoteur() const override { return u"Jet"; }
  void OuvrirConnexion() override { ++Ouvertures; }
  void FermerConnexion() override {}

 protected:
  void AppliquerTimeOut(int32_t) override {}
};

class Base : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name must match the one derived from the database: C:\Data\RIZI.MDB loses its folder and
    // extension and gives DB_RIZI.STRUCT.
    std::ofstream(dossier / "DB_RIZI.STRUCT", std::ios::binary) << Structure;
    base.SetDatabaseName(u"C:\\Data\\RIZI.MDB");
    base.SetRepertoireStructure(rtl::FromUtf8(dossier.Chemin().string()) + u"/");
    base.SetMoteur(&moteur);
    base.Open();
  }
  // Detaches the engine while both objects still exist, so that neither keeps a pointer to the
  // other during destruction.
  void TearDown() override { base.SetMoteur(nullptr); }

  outils::DossierTemp dossier;
  MoteurVide moteur;
  TZYMDataBase base;
};

TEST_F(Base, StructureFileFillsTheSchemaTables) {
  EXPECT_EQ(moteur.Ouvertures, 1);
  EXPECT_EQ(base.NumVersionFichierStruct(), 12);
  EXPECT_EQ(base.NomFichierStruct(), u"DB_RIZI.STRUCT");
  EXPECT_EQ(base.ListeTables().Count(), 2);
  // The line in the text is "  ADH  ", so blanks around a table name are removed.
  EXPECT_EQ(base.ListeTables()[1], u"ADH");
  EXPECT_EQ(base.ObtenirChampAutoInc(u"salarie"), u"SAL_ID");
  // Fields come joined by semicolons in the order of the index line, where each is followed by its
  // direction.
  EXPECT_EQ(base.ObtenirChampsClePrimaire(u"ADH"), u"NUM;DATE");
  EXPECT_EQ(base.ObtenirIndexClePrimaire(u"ADH"), u"PK_ADH");
  EXPECT_EQ(base.ObtenirTypeChamp(u"ADH", u"DATE"), db::ftDateTime);
  // ADH has an index marked U. SALARIE has a primary key alone, which does not count as a unique
  // index here.
  EXPECT_TRUE(base.ExisteIndexUnique(u"ADH"));
  EXPECT_FALSE(base.ExisteIndexUnique(u"SALARIE"));
  EXPECT_TRUE(base.StructureTableExiste(u"adh"));
  EXPECT_FALSE(base.StructureTableExiste(u"AUTRE"));
  // SAL_NOM and NUM carry N as their fifth value, SAL_NOTE and NUMERO carry O, and both questions
  // follow it: N refuses an empty text or a null. An unknown field is allowed an empty text.
  EXPECT_FALSE(base.ChaineVideAutorisee(u"SALARIE", u"SAL_NOM"));
  EXPECT_TRUE(base.ChaineVideAutorisee(u"SALARIE", u"SAL_NOTE"));
  EXPECT_TRUE(base.ChaineVideAutorisee(u"SALARIE", u"ABSENT"));
  EXPECT_TRUE(base.NullInterdit(u"ADH", u"NUM"));
  EXPECT_FALSE(base.NullInterdit(u"ADH", u"NUMERO"));
  memtable::TkbmMemTable& x = *base.TableIndex();
  ASSERT_TRUE(x.Locate(u"INDEX", {db::TValue(u"PK_ADH")}));
  // One letter per key field, in order: NUM ascending, DATE descending.
  EXPECT_EQ(x.FieldByName(u"TRI").AsString(), u"A;D;");
  // Asking the type of an unknown field raises, whereas ChaineVideAutorisee answers for one
  // without complaint.
  EXPECT_THROW(base.ObtenirTypeChamp(u"ADH", u"ABSENT"), TZYMDALException);
  rtl::TStringList tables;
  base.GetTableNames(tables, true);
  EXPECT_EQ(tables.Count(), 2);
}

TEST_F(Base, KeyFieldsAreWholeNamesAndBooleanTypesMustAgree) {
  EXPECT_TRUE(base.ChampClePrimaire(u"ADH", u"num"));
  // NUM is the key; NUMERO only begins like it.
  EXPECT_FALSE(base.ChampClePrimaire(u"ADH", u"NUMERO"));
  EXPECT_FALSE(base.ChampClePrimaire(u"ADH", u"NU"));
  EXPECT_FALSE(base.ChampBoolean(u"SAL_ACTIF"));  // BOOLEAN here, INTEGER there
  EXPECT_FALSE(base.ChampBoolean(u"ABSENT"));
  // Added in lower case and removed in capitals: table names ignore case here too. OK is boolean
  // in its single table, so the types agree.
  base.AjouterStructureTable(u"drapeau", u"OK", 1, db::ftBoolean, false, false);
  EXPECT_TRUE(base.ChampBoolean(u"OK"));
  base.SupprimerStructureTable(u"DRAPEAU");
  EXPECT_FALSE(base.StructureTableExiste(u"DRAPEAU"));
  EXPECT_THROW(TZYMDataBase::TypeChampEnTexte(db::ftTime), TZYMDALException);
}

TEST_F(Base, DatasetsGetFieldsIndexesAndDefaultsFromTheSchema) {
  outils::DataSetMoteur ds;
  ds.Table = u"adh";
  base.CreerChampsPersistantsTable(ds, std::vector<String>{u"NUMERO"});
  // NUMERO was the one field requested; this adds the missing key fields NUM and DATE, hidden,
  // which makes three.
  base.AjouterChampsClePrimaireInvisible(ds, String());
  ASSERT_EQ(ds.FieldCount(), 3);
  EXPECT_FALSE(ds.FieldByName(u"NUM").Visible());
  base.AjouterIndex(ds, String(), true);
  const db::TIndexDef* pk = ds.IndexDefs().Find(u"PK_ADH");
  ASSERT_NE(pk, nullptr);
  EXPECT_EQ(pk->Fields, u"NUM;DATE");
  // Fields lists the whole key, DescFields just the part marked D, and one such field is enough to
  // set ixDescending.
  EXPECT_EQ(pk->DescFields, u"DATE");
  EXPECT_TRUE(pk->Options.Contains(db::ixPrimary));
  EXPECT_TRUE(pk->Options.Contains(db::ixUnique));
  EXPECT_TRUE(pk->Options.Contains(db::ixDescending));
  base.AjouterValeursParDefaut(ds);
  EXPECT_EQ(ds.FieldByName(u"NUMERO").DefaultExpression(), u"5");
  EXPECT_EQ(ds.FieldByName(u"DATE").DefaultExpression(), u"NULL");
  // A field absent from the schema is refused rather than skipped.
  EXPECT_THROW(base.CreerChampsPersistantsTable(ds, std::vector<String>{u"ABSENT"}), TZYMDALException);

  outils::DataSetMoteur sal;
  sal.Table = u"SALARIE";
  base.CreerChampsPersistantsTable(sal);
  // A VARCHAR of 300 becomes a memo field but still reports its declared size.
  EXPECT_EQ(sal.FieldByName(u"SAL_NOTE").DataType(), db::ftWideMemo);
  EXPECT_EQ(sal.FieldByName(u"SAL_NOTE").Size(), 300);
  base.AjouterValeursParDefaut(sal);
  // The default is rewritten for the dataset: "vrai" becomes True, and the pair of quotes given
  // for SAL_NOM becomes an empty expression.
  EXPECT_EQ(sal.FieldByName(u"SAL_ACTIF").DefaultExpression(), u"True");
  EXPECT_EQ(sal.FieldByName(u"SAL_NOM").DefaultExpression(), u"");
  outils::DataSetMoteur inconnue;
  inconnue.Table = u"AUTRE";
  EXPECT_THROW(base.CreerChampsPersistantsTable(inconnue), TZYMDALException);
}

TEST_F(Base, NameCannotChangeWhileOpenAndCloseDropsTheSchema) {
  // Giving the same name again is accepted while open; a different one raises, as the next lines
  // show.
  base.SetDatabaseName(u"C:\\Data\\RIZI.MDB");
  try {
    base.SetDatabaseName(u"AUTRE");
    FAIL();
  } catch (const TZYMDALException& e) {
    EXPECT_EQ(e.Message(), u"Impossible de modifier le nom de la base de données si celle-ci est ouverte !");
  }
  // An open database can be found by its name, whatever the case.
  EXPECT_EQ(ChercherBaseDeDonnees(u"c:\\data\\rizi.mdb"), &base);
  base.Close();
  EXPECT_FALSE(base.Connected());
  // The schema table itself is gone after Close, so a caller must not keep the pointer across it.
  EXPECT_EQ(base.TableStruct(), nullptr);
  base.SetDatabaseName(u"AUTRE");
}

TEST(BaseDeDonnees, StructureFileNameAndMissingFile) {
  outils::DossierTemp dossier;
  MoteurVide moteur;
  TZYMDataBase base;
  base.SetDatabaseName(u"RIZI");
  base.SetRepertoireStructure(rtl::FromUtf8(dossier.Chemin().string()));
  // The folder is given without a final slash here and one is added; the fixture passes it with
  // the slash.
  EXPECT_EQ(base.CheminFichierStructure(), rtl::FromUtf8(dossier.Chemin().string()) + u"/DB_RIZI.STRUCT");
  try {
    base.Open();
    FAIL();
  } catch (const TZYMDALException& e) {
    EXPECT_EQ(e.Message(), u"Aucun moteur d'attribué pour RIZI !");
  }
  base.SetMoteur(&moteur);
  base.Open();
  // A missing structure file does not stop Open: the version stays -1 and the schema is empty.
  EXPECT_EQ(base.NumVersionFichierStruct(), -1);
  EXPECT_FALSE(base.StructureTableExiste(u"SALARIE"));
  base.SetMoteur(nullptr);
}

TEST(BaseDeDonnees, VersionLineForms) {
  MoteurVide moteur;
  TZYMDataBase base;
  base.SetMoteur(&moteur);
  rtl::TStringList l;
  // A line without a number and one whose number is unreadable both give -1. Each reading replaces
  // the version left by the one before.
  const std::pair<const char16_t*, int> cas[] = {
      {u"#STRUCTURE", -1}, {u"#STRUCTURE VERSION: 12", 12}, {u"#STRUCTURE VERSION: douze", -1}};
  for (const auto& [ligne, version] : cas) {
    l.SetText(ligne);
    base.LireFichierStructure(l);
    EXPECT_EQ(base.NumVersionFichierStruct(), version) << rtl::ToUtf8(ligne);
  }
  // ENTIER is not a known type word. The block below holds both calls, so the error may come from
  // the reading or from the question.
  l.SetText(u"T;C;ENTIER;4;O;N;");
  EXPECT_THROW(
      {
        base.LireFichierStructure(l);
        base.ObtenirTypeChamp(u"T", u"C");
      },
      TZYMDALException);
  base.SetMoteur(nullptr);
}

TEST(BaseDeDonnees, EngineChosenFromThePath) {
  outils::DossierTemp dossier;
  const String d = rtl::FromUtf8(dossier.Chemin().string());
  // Only the folder exists, not the files. An existing folder plus the extension selects Jet or
  // SQLite, with either slash and any case. The same rizi.db under an absent folder is taken for a
  // MySQL server name, and an empty path means Jet.
  const std::pair<String, TTypeMoteurZYM> cas[] = {
      {u"", TTypeMoteurZYM::Jet},
      {d + u"/rizi.mdb", TTypeMoteurZYM::Jet},
      {d + u"\\rizi.db", TTypeMoteurZYM::SQLite},
      {d + u"/RIZI.DB", TTypeMoteurZYM::SQLite},
      {u"serveur:3310", TTypeMoteurZYM::MySQL},
      {u"srv", TTypeMoteurZYM::MySQL},
      {u"hTtPs://service/base", TTypeMoteurZYM::WebService},
      {u"/dossier/absent/rizi.db", TTypeMoteurZYM::MySQL},
  };
  for (const auto& [chemin, type] : cas)
    EXPECT_EQ(TZYMDataBase::ClasseMoteurSelonChemin(chemin), type) << rtl::ToUtf8(chemin);
}

TEST(BaseDeDonnees, EnginesNotBuiltYetFailClearly) {
  TZYMDataBase base;
  base.SetDatabaseName(u"PAIE");
  try {
    base.CreerMoteur(TTypeMoteurZYM::MySQL, u"serveur:3310");
    FAIL();
  } catch (const TZYMDALException& e) {
    EXPECT_EQ(e.Message(), u"Le moteur \"MySQL\" n'est pas disponible pour la base de données \"PAIE\" !");
  }
  // The failed creation leaves no engine behind, so the calls that follow report a missing engine
  // instead of using a half-made one.
  EXPECT_EQ(base.Moteur(), nullptr);
  try {
    base.Executer(u"DELETE FROM T");
    FAIL();
  } catch (const TZYMDALException& e) {
    EXPECT_EQ(e.Message(), u"Aucun moteur d'assigné pour la base de données \"PAIE\" !");
  }
  EXPECT_THROW(base.DebutBlocTransactionnel(false), TZYMDALException);
}

TEST(BaseDeDonnees, ReferenceEngineNeedsTheReferencesEngine) {
  TZYMDataBase reference, suiveuse;
  reference.SetDatabaseName(u"REF");
  MoteurVide moteur;
  reference.SetMoteur(&moteur);
  reference.Open();
  // The engine is taken away while the reference is still open, which produces the state refused
  // just below.
  reference.SetMoteur(nullptr);
  try {
    suiveuse.CreerMoteurReference(TTypeMoteurZYM::SQLite, reference, false);
    FAIL();
  } catch (const TZYMDALException& e) {
    EXPECT_EQ(e.Message(), u"Aucun moteur d'assigné pour la base de données \"REF\" !");
  }
  reference.Close();
  // The reference still has no engine, but it is closed and the last argument is now true: the
  // creation succeeds, and the new engine is linked to suiveuse.
  suiveuse.CreerMoteurReference(TTypeMoteurZYM::SQLite, reference, true);
  ASSERT_NE(suiveuse.Moteur(), nullptr);
  EXPECT_EQ(suiveuse.Moteur()->NomMoteur(), u"SQLite");
  EXPECT_EQ(suiveuse.Moteur()->ZYMDataBaseReliee, &suiveuse);
}

TEST(BaseDeDonnees, AnEngineServesOneDatabase) {
  MoteurVide moteur;
  moteur.Name = u"MoteurPaie";
  TZYMDataBase a, b;
  a.SetDatabaseName(u"A");
  b.SetDatabaseName(u"B");
  a.SetMoteur(&moteur);
  // SetMoteur keeps the link in both directions: the engine points back to its database, and that
  // pointer is what refuses a second one.
  EXPECT_EQ(moteur.ZYMDataBaseReliee, &a);
  try {
    b.SetMoteur(&moteur);
    FAIL();
  } catch (const TZYMDALException& e) {
    EXPECT_EQ(e.Message(), u"Le moteur \"MoteurPaie\" a déjà une base de données reliée !");
  }
  a.SetMoteur(nullptr);
  EXPECT_EQ(moteur.ZYMDataBaseReliee, nullptr);
  // Detaching from the first database cleared the link, so the same engine can now serve the
  // second.
  b.SetMoteur(&moteur);
  EXPECT_EQ(moteur.ZYMDataBaseReliee, &b);
  b.SetMoteur(nullptr);
}

TEST(BaseDeDonnees, CloseClosesTheLinkedDatasets) {
  MoteurVide moteur;
  TZYMDataBase base;
  base.SetMoteur(&moteur);
  base.Open();
  // t1 is opened but t2 never is, so Close also meets a linked dataset that is already closed.
  memtable::TkbmMemTable t1, t2;
  t1.FieldDefs().Add(u"A", db::ftInteger);
  t1.CreateTable();
  t1.Open();
  base.AjouterZYMDataSetRelie(t1);
  // Linking the same dataset twice keeps a single entry, hence 2 below and not 3.
  base.AjouterZYMDataSetRelie(t1);
  base.AjouterZYMDataSetRelie(t2);
  EXPECT_EQ(base.ListeZYMDataSetRelie().size(), 2u);
  base.Close();
  EXPECT_FALSE(t1.Active());
  // Close also empties the list, so a dataset has to be linked again after the database reopens.
  EXPECT_TRUE(base.ListeZYMDataSetRelie().empty());
  base.SetMoteur(nullptr);
}

}  // namespace
