// The ADO connection on a stand-in SQLite file and on real Jet files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <variant>

#include "OutilsTest.h"
#include "platform/ado/ADODB.h"
#include "platform/ado/AdoErreur.h"
#include "platform/ado/MdbImport.h"

namespace {

// Runs Jet SQL through TADOConnection on two kinds of source: a temporary SQLite file that accepts
// writes, and real .mdb files that open read-only. Ouvrir returns columns with a name, kind and
// size, plus rows of variant values that Texte turns into comparable text; Executer returns the
// number of rows touched. Failures arrive as EOleException, and several tests match its French
// message. Tests on real files start with a ZYM_EXIGER check that the shared file exists.
std::string U8(const String& s) { return rtl::ToUtf8(s); }

// DSN links to BENEFICIAIRE_HONORAIRE by DSN_ID, which links to HONORAIRE by BH_ID. The tests lean
// on three details: beneficiary 2 has a NULL name, fee 2 is flagged as excluded, and BH_ID exists
// in two tables.
const char* kSchemaPaie = R"(
CREATE TABLE DSN (DSN_ID INTEGER PRIMARY KEY, ETA_ID INTEGER, DSN_NATURE VARCHAR(2), DSN_DATE_MOIS CHAR(8),
  DSN_LIEE_ID INTEGER NOT NULL DEFAULT 0);
CREATE TABLE BENEFICIAIRE_HONORAIRE (BH_ID INTEGER PRIMARY KEY, DSN_ID INTEGER, BH_NOM TEXT);
CREATE TABLE HONORAIRE (HON_ID INTEGER PRIMARY KEY, BH_ID INTEGER, HON_TYPE VARCHAR(2), HON_R_MONTANT REAL,
  HON_B_EXCLURE BOOLEAN NOT NULL DEFAULT 0);
INSERT INTO DSN VALUES (1, 10, '01', '20240101', 0), (2, 10, '01', '20240201', 0), (3, 10, '02', '20240201', 2);
INSERT INTO BENEFICIAIRE_HONORAIRE VALUES (1, 1, 'Dupont'), (2, 1, NULL);
INSERT INTO HONORAIRE VALUES (1, 1, '43', 100.5, 0), (2, 1, '33', 20, 1), (3, 2, '43', 7.25, 0);
)";

class AdoStandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    fichier_ = dossier_ / "paie.db";
    outils::CreerBaseSQLite(fichier_, kSchemaPaie);
    cnx_.ConnectionString = u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + rtl::FromUtf8(fichier_) +
                            u";Jet OLEDB:Database Password=secret";
    cnx_.Open();
  }
  outils::DossierTemp dossier_;
  std::string fichier_;
  ado::TADOConnection cnx_;
};

// Tries text, integer, then real; whatever else the variant holds, such as a null, gives "<null>".
// Reals go through FloatToStr and show a decimal comma, so 100.5 reads "100,5".
String Texte(const ado::ValeurBrute& v) {
  if (auto s = std::get_if<String>(&v)) return *s;
  if (auto i = std::get_if<int64_t>(&v)) return rtl::IntToStr(*i);
  if (auto d = std::get_if<double>(&v)) return rtl::FloatToStr(*d);
  return u"<null>";
}

TEST_F(AdoStandIn, RunsTheReportsJetDialect) {
  // A literal equal to a column name stays a literal.
  auto r = cnx_.Ouvrir(u"SELECT DSN_ID FROM DSN WHERE DSN_NATURE = \"DSN_NATURE\"");
  // SQLite reads a double-quoted word that matches a column as that column. Passed on unchanged,
  // the condition would compare DSN_NATURE with itself and return all three rows instead of none.
  EXPECT_TRUE(r.Lignes.empty());

  // The subquery keeps DSN 1, so beneficiaries 1 and 2 remain. NOT HON_B_EXCLURE drops fee 2,
  // which leaves fee 1 (Dupont, 100.5) and fee 3 (NULL name, 7.25), one group each. "/43" sorts
  // before "Dupont/43" because the slash comes before the letters.
  r = cnx_.Ouvrir(
      u"SELECT BH_NOM & \"/\" & HON_TYPE AS LIB, SUM(IIF(HON_B_EXCLURE, 0, HON_R_MONTANT)) AS TOTAL "
      u"FROM (BENEFICIAIRE_HONORAIRE AS BH INNER JOIN HONORAIRE AS H ON BH.BH_ID = H.BH_ID) "
      u"INNER JOIN DSN ON DSN.DSN_ID = BH.DSN_ID WHERE (DSN.DSN_ID IN (SELECT TOP 1 DSN_ID FROM DSN ORDER BY DSN_ID)) "
      u"AND NOT HON_B_EXCLURE GROUP BY BH_NOM & \"/\" & HON_TYPE ORDER BY 1");
  ASSERT_EQ(r.Lignes.size(), 2u);
  // Jet's & reads NULL as an empty text.
  EXPECT_EQ(U8(Texte(r.Lignes[0][0])), "/43");
  EXPECT_EQ(U8(Texte(r.Lignes[1][0])), "Dupont/43");
  EXPECT_EQ(U8(Texte(r.Lignes[1][1])), "100,5");
  // Both columns are expressions without a declared type, yet they must still report a kind.
  EXPECT_EQ(r.Colonnes[0].Genre, ado::GenreColonne::Texte);
  EXPECT_EQ(r.Colonnes[1].Genre, ado::GenreColonne::Reel);
}

TEST_F(AdoStandIn, NamesColumnsAsJetDoes) {
  auto r = cnx_.Ouvrir(
      u"select * from BENEFICIAIRE_HONORAIRE as BH inner join HONORAIRE as H on BH.BH_ID = H.BH_ID where BH.DSN_ID = 1 "
      u"ORDER BY HON_TYPE");
  std::vector<std::string> noms;
  for (const auto& c : r.Colonnes) noms.push_back(U8(c.Nom));
  // A name found in both joined tables takes its alias as prefix, so BH_ID gives BH.BH_ID and
  // H.BH_ID. DSN_ID and the others occur once here and stay bare.
  EXPECT_EQ(noms, (std::vector<std::string>{"BH.BH_ID", "DSN_ID", "BH_NOM", "HON_ID", "H.BH_ID", "HON_TYPE",
                                            "HON_R_MONTANT", "HON_B_EXCLURE"}));
  EXPECT_EQ(r.Colonnes[2].Genre, ado::GenreColonne::Texte);
  // The size comes from the declaration, VARCHAR(2).
  EXPECT_EQ(r.Colonnes[5].Taille, 2);
  EXPECT_EQ(r.Colonnes[6].Genre, ado::GenreColonne::Reel);
  EXPECT_EQ(r.Colonnes[7].Genre, ado::GenreColonne::Booleen);
  EXPECT_EQ(r.Lignes.size(), 3u);
}

TEST_F(AdoStandIn, WritesAndTransactions) {
  // Runs before BeginTrans, so the rollback below does not undo it: row 1 returns with "05", not
  // its first value "01".
  EXPECT_EQ(cnx_.Executer(u"UPDATE DSN SET DSN_NATURE = \"05\" WHERE DSN_ID = 1"), 1);
  cnx_.BeginTrans();
  EXPECT_TRUE(cnx_.InTransaction());
  EXPECT_EQ(cnx_.Executer(u"DELETE * FROM DSN"), 3);
  cnx_.RollbackTrans();
  auto r = cnx_.Ouvrir(u"SELECT DSN_NATURE FROM DSN WHERE DSN_ID = 1");
  ASSERT_EQ(r.Lignes.size(), 1u);
  EXPECT_EQ(U8(Texte(r.Lignes[0][0])), "05");
  auto tables = cnx_.GetTableNames();
  EXPECT_EQ(tables.size(), 3u);
  EXPECT_THROW(cnx_.Ouvrir(u"SELECT * FROM TABLE_ABSENTE"), ado::EOleException);
  // One call takes one statement; a second one after the semicolon makes the order fail.
  EXPECT_THROW(cnx_.Ouvrir(u"SELECT 1; DROP TABLE DSN"), ado::EOleException);
}

TEST(AdoConnexion, OpeningFailures) {
  outils::DossierTemp d;
  outils::CreerBaseSQLite(d / "ok.db", "CREATE TABLE T (A INTEGER);");
  {
    // The file exists and has the .mdb extension, but its content is plain text, so it must be
    // refused on what it contains.
    std::FILE* f = std::fopen((d / "texte.mdb").c_str(), "wb");
    std::fputs("ceci n'est pas une base de donnees, vraiment pas du tout.", f);
    std::fclose(f);
  }
  // Each case fails for its own reason: missing file, unknown content, a provider other than Jet
  // on a valid file, and no data source at all. The extract has to appear somewhere in the
  // message.
  struct Cas {
    String cs;
    const char* extrait;
  } cas[] = {
      {u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + rtl::FromUtf8(d / "absent.mdb"), "introuvable"},
      {u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + rtl::FromUtf8(d / "texte.mdb"), "non reconnu"},
      {u"Provider=SQLOLEDB;Data Source=" + rtl::FromUtf8(d / "ok.db"), "Fournisseur"},
      {u"Provider=Microsoft.Jet.OLEDB.4.0", "non valide"},
  };
  for (const auto& c : cas) {
    ado::TADOConnection cnx;
    cnx.ConnectionString = c.cs;
    try {
      cnx.Open();
      // ADD_FAILURE records the error and lets the loop go on to the next case, where FAIL would
      // leave the test.
      ADD_FAILURE() << U8(c.cs);
    } catch (const ado::EOleException& e) {
      EXPECT_NE(U8(e.Message()).find(c.extrait), std::string::npos) << U8(e.Message());
    }
    EXPECT_FALSE(cnx.Connected());
  }
  ado::TADOConnection fermee;
  // Ouvrir does not open the connection by itself; on a closed one it raises.
  EXPECT_THROW(fermee.Ouvrir(u"SELECT 1"), ado::EOleException);
}

TEST(AdoConnexion, PasswordsAreMasked) {
  // An unquoted value ends at the first semicolon. Of "s3cr;et" the mask therefore replaces
  // "s3cr", and ";et" stays as the next part of the string.
  EXPECT_EQ(U8(ado::MasquerMotsDePasse(
                u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x/paie.mdb;Jet OLEDB:Database Password=s3cr;et")),
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x/paie.mdb;Jet OLEDB:Database Password=********;et");

  // The key is also recognised as plain "password" in lower case, while User ID is left readable.
  EXPECT_EQ(U8(ado::MasquerMotsDePasse(u"User ID=a;password=b")), "User ID=a;password=********");
  // A quoted password keeps its semicolons inside the mask.
  EXPECT_EQ(U8(ado::MasquerMotsDePasse(u"Data Source=f.mdb;Jet OLEDB:Database Password=\"a;b\";Mode=Read")),
            "Data Source=f.mdb;Jet OLEDB:Database Password=********;Mode=Read");
}

// Real Jet files: read through the same Jet SQL, never written.
class AdoMdb : public ::testing::Test {
 protected:
  void SetUp() override {
    dossierMdb_ = outils::DonneesPartagees("mdb");
    // The folder is tested for emptiness first, otherwise the path would become "/nwind.mdb" at
    // the root of the disk.
    ZYM_EXIGER(!dossierMdb_.empty() && std::filesystem::exists(dossierMdb_ + "/nwind.mdb"), "../shared/data/mdb");
  }
  std::string dossierMdb_;
};

// The string stops right after "Password=", so a caller can append the password; used alone it
// means an empty one.
String CS(const std::string& chemin) {
  return u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + rtl::FromUtf8(chemin) + u";Jet OLEDB:Database Password=";
}

TEST_F(AdoMdb, ReadsJet3TablesWithJoinsAndAccents) {
  ado::TADOConnection cnx;
  cnx.ConnectionString = CS(dossierMdb_ + "/nwind.mdb");
  cnx.Open();
  EXPECT_TRUE(cnx.LectureSeule());
  auto tables = cnx.GetTableNames();
  EXPECT_NE(std::find(tables.begin(), tables.end(), u"Customers"), tables.end());
  auto r = cnx.Ouvrir(u"SELECT TOP 1 CompanyName FROM Customers WHERE CompanyName LIKE \"Oc%\"");
  ASSERT_EQ(r.Lignes.size(), 1u);
  // Searching backwards from position 0 can match at the start only, so this is a "begins with"
  // test. The é also shows that the file's accented text was decoded.
  EXPECT_EQ(U8(Texte(r.Lignes[0][0])).rfind("Océ", 0), 0u) << U8(Texte(r.Lignes[0][0]));
  // Jet compares texts without regard to case.
  auto n = cnx.Ouvrir(u"SELECT COUNT(*) FROM Customers WHERE Country = \"france\"");
  auto m = cnx.Ouvrir(u"SELECT COUNT(*) FROM Customers WHERE Country = \"France\"");
  // Checked before the equality, which two counts of zero would also satisfy.
  EXPECT_GT(std::get<int64_t>(n.Lignes[0][0]), 0);
  EXPECT_EQ(std::get<int64_t>(n.Lignes[0][0]), std::get<int64_t>(m.Lignes[0][0]));
  // Brackets are needed because the table name contains a space.
  auto j = cnx.Ouvrir(
      u"SELECT O.OrderID, SUM([Order Details].UnitPrice * [Order Details].Quantity) AS T FROM Orders O INNER JOIN "
      u"[Order Details] ON O.OrderID = [Order Details].OrderID GROUP BY O.OrderID ORDER BY O.OrderID");
  EXPECT_GT(j.Lignes.size(), 100u);
  EXPECT_EQ(j.Colonnes[1].Genre, ado::GenreColonne::Reel);
}

TEST_F(AdoMdb, RefusesWritesAndFollowsTheFile) {
  outils::DossierTemp d;
  std::string copie = d / "base.mdb";
  // Works on a copy, since the test overwrites the file further down.
  std::filesystem::copy_file(dossierMdb_ + "/nwind.mdb", copie);
  ado::TADOConnection cnx;
  cnx.ConnectionString = CS(copie);
  cnx.Open();
  for (const char16_t* ordre : {u"DELETE * FROM Customers", u"UPDATE Customers SET Country = 'X'",
                                u"CREATE TABLE Z (A INTEGER)", u"DROP TABLE Customers"}) {
    try {
      cnx.Executer(ordre);
      ADD_FAILURE() << U8(ordre);
    } catch (const ado::EOleException& e) {
      EXPECT_NE(U8(e.Message()).find("lecture seule"), std::string::npos) << U8(e.Message());
    }
  }
  EXPECT_FALSE(cnx.Ouvrir(u"SELECT * FROM Customers").Lignes.empty());
  // Another file replaces this one: the next order reads the new tables.
  std::string autre = dossierMdb_ + "/DateTestDatabase.mdb";
  ZYM_EXIGER(std::filesystem::exists(autre), "DateTestDatabase.mdb");
  // The connection stays open during the replacement. Customers must then fail and the table list
  // must not be empty, which shows that the new content is read without reopening.
  std::filesystem::copy_file(autre, copie, std::filesystem::copy_options::overwrite_existing);
  EXPECT_THROW(cnx.Ouvrir(u"SELECT * FROM Customers"), ado::EOleException);
  EXPECT_FALSE(cnx.GetTableNames().empty());
}

TEST_F(AdoMdb, PasswordOfAJet4FileIsChecked) {
  std::string source = dossierMdb_ + "/DateTestDatabase.mdb";
  ZYM_EXIGER(std::filesystem::exists(source), "DateTestDatabase.mdb");
  // Starts as "?" so that an empty result proves the call wrote it; the return value tells
  // success, the text tells the password.
  String lu = u"?";
  ASSERT_TRUE(ado::LireMotDePasseMdb(source, lu));
  EXPECT_TRUE(lu.empty());
  ASSERT_TRUE(ado::LireMotDePasseMdb(dossierMdb_ + "/nwind.mdb", lu));
  EXPECT_TRUE(lu.empty());
  // The header keeps the password masked: adding it to the stored bytes protects a copy.
  outils::DossierTemp d;
  std::string copie = d / "protegee.mdb";
  std::filesystem::copy_file(source, copie);
  {
    std::fstream f(copie, std::ios::in | std::ios::out | std::ios::binary);
    const String mdp = u"s3crét";
    // Each UTF-16 unit is XORed into two bytes at 0x42 + 2 * i, low byte first. The é has index 4,
    // so it lands at 0x42 + 8 = 0x4A with 0xE9 in the low byte and 0 in the high one. This works
    // because the source has an empty password: its stored bytes are the mask alone.
    for (size_t i = 0; i < mdp.size(); ++i) {
      char octets[2];
      f.seekg(0x42 + 2 * i);
      f.read(octets, 2);
      octets[0] ^= static_cast<char>(mdp[i] & 0xFF);
      octets[1] ^= static_cast<char>(mdp[i] >> 8);
      // Returns to the pair just read so that it is overwritten; a file stream also needs a seek
      // between reading and writing.
      f.seekp(0x42 + 2 * i);
      f.write(octets, 2);
    }
  }
  ASSERT_TRUE(ado::LireMotDePasseMdb(copie, lu));
  EXPECT_EQ(U8(lu), "s3crét");
  // An empty password, the right one in capitals and another word all fail, so the check is
  // case-sensitive. The message is compared whole and thus cannot carry the password tried.
  for (const char16_t* faux : {u"", u"S3CRÉT", u"autre"}) {
    ado::TADOConnection cnx;
    cnx.ConnectionString = CS(copie) + faux;
    try {
      cnx.Open();
      ADD_FAILURE() << U8(faux);
    } catch (const ado::EOleException& e) {
      EXPECT_EQ(U8(e.Message()), "Mot de passe non valide.");
    }
  }
  ado::TADOConnection cnx;
  cnx.ConnectionString = CS(copie) + u"s3crét";
  cnx.Open();
  EXPECT_FALSE(cnx.GetTableNames().empty());
}

TEST_F(AdoMdb, Jet4DatesReadAsIsoText) {
  std::string f = dossierMdb_ + "/DateTestDatabase.mdb";
  ZYM_EXIGER(std::filesystem::exists(f), "DateTestDatabase.mdb");
  ado::TADOConnection cnx;
  cnx.ConnectionString = CS(f);
  cnx.Open();
  // Guards against a silent pass: without it the test would succeed when no date was ever
  // examined.
  bool uneDate = false;
  for (const auto& t : cnx.GetTableNames()) {
    // Brackets accept table names that hold spaces or match a keyword.
    auto r = cnx.Ouvrir(u"SELECT * FROM [" + t + u"]");
    for (size_t i = 0; i < r.Colonnes.size(); ++i) {
      if (r.Colonnes[i].Genre != ado::GenreColonne::DateHeure) continue;
      for (const auto& l : r.Lignes)
        if (auto s = std::get_if<String>(&l[i])) {
          uneDate = true;
          // A date with its time, as in "2024-03-05 10:20:30", takes 19 characters, with the first
          // dash at index 4. Null dates hold no text and are skipped by the get_if above.
          EXPECT_EQ(s->size(), 19u) << U8(*s);
          EXPECT_EQ((*s)[4], u'-');
        }
    }
  }
  EXPECT_TRUE(uneDate);
}

}  // namespace

namespace {

// Jet functions as the stand-in evaluates them.
TEST_F(AdoStandIn, JetFunctionsGiveJetResults) {
  // Several results differ from plain SQLite or C++ habits. CLng and Round send halves to the even
  // neighbour: 2.5 gives 2, 3.5 gives 4, 0.125 gives 0,12. Int goes down (-3) where Fix cuts
  // towards zero (-2). DateSerial carries over: month 14 of 2024 is February 2025, and day 0 of
  // March is 29 February. InStr counts from 1 and ignores case.
  struct Cas {
    const char16_t* expression;
    const char* attendu;
  } cas[] = {
      {u"Left(\"Déclaration\", 3)", "Déc"},
      {u"Right(\"Déclaration\", 4)", "tion"},
      {u"Mid(\"Déclaration\", 2, 3)", "écl"},
      {u"Mid(\"Déclaration\", 9)", "ion"},
      {u"Len(\"été\")", "3"},
      {u"Nz(NULL, \"vide\")", "vide"},
      {u"Nz(\"x\", \"vide\")", "x"},
      {u"UCase(\"élève\")", "ÉLÈVE"},
      {u"InStr(\"abcabc\", \"C\")", "3"},
      {u"InStr(4, \"abcabc\", \"c\")", "6"},
      {u"CStr(12) & \"|\" & NULL & \"|\"", "12||"},
      {u"CLng(2.5) & \"|\" & CLng(3.5) & \"|\" & Round(0.125, 2)", "2|4|0,12"},
      {u"Int(-2.5) & \"|\" & Fix(-2.5)", "-3|-2"},
      {u"DateSerial(2024, 14, 1)", "2025-02-01"},
      {u"DateSerial(2024, 3, 0)", "2024-02-29"},
      {u"DateValue(\"05/01/2024\")", "2024-01-05"},
      {u"TimeSerial(8, 90, 0)", "09:30:00"},
      {u"Year(#2024-03-05#) & \"-\" & Month(#2024-03-05#) & \"-\" & Day(#2024-03-05#)", "2024-3-5"},
      {u"Format(#2024-03-05 10:20:30#, \"dd/mm/yyyy hh:nn\")", "05/03/2024 10:20"},
      {u"Format(1234.5, \"0.00\")", "1234,50"},
      {u"IIf(IsNull(NULL), \"o\", \"n\") & IIf(TRUE, 1, 0) & (7 Mod 3)", "o11"},
  };
  for (const auto& c : cas) {
    // A SELECT without FROM yields exactly one row, which holds the value of the expression.
    auto r = cnx_.Ouvrir(u"SELECT " + String(c.expression) + u" AS V");
    ASSERT_EQ(r.Lignes.size(), 1u) << U8(c.expression);
    EXPECT_EQ(U8(Texte(r.Lignes[0][0])), c.attendu) << U8(c.expression);
  }
}

}  // namespace
