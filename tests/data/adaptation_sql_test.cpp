// Jet -> MySQL / SQLite text rewriting.
#include <gtest/gtest.h>

#include "data/U_ZYMAdaptationSQL.h"
#include "platform/rtl/Exception.h"

namespace {

// One rewriting case: the order given and the exact text expected, blanks included.
struct Cas {
  const char16_t* entree;
  const char16_t* attendu;
};

// Comparing in UTF-8 lets a failed check print readable text.
std::string U8(const String& s) { return rtl::ToUtf8(s); }

// Runs one rewriting over a table of cases.
template <size_t N, typename F>
void Verifier(const Cas (&cas)[N], F regle) {
  // The rules rewrite their argument in place, so each case works on a fresh copy and the table
  // stays intact.
  for (const auto& c : cas) {
    String s = c.entree;
    regle(s);
    EXPECT_EQ(U8(s), U8(c.attendu)) << U8(c.entree);
  }
}

// Takes the text by value because Transformer changes it in place; literals and earlier results
// can then be passed directly.
String Transforme(String s) {
  Jet2MySQL::Transformer(s);
  return s;
}

TEST(Jet2MySQLTransformer, RewritesTheReferenceOrders) {
  // TOP n moves to the end as LIMIT n, after the final semicolon is removed. Dates are reordered
  // from day/month/year, so '31/12/2020' becomes '2020-12-31', and "5/1/2024" becomes '2024-1-5'
  // without padding. The Jet day zero, 30/12/1899, maps to MySQL's zero date. DATESERIAL with
  // column arguments can't be computed here, so it becomes a CONCAT evaluated by the server.
  const Cas cas[] = {
      {u"SELECT TOP 10 [NOM], [PRENOM] FROM [SALARIE] WHERE ACTIF = TRUE AND NOM LIKE 'DUP*' AND X = NULL ORDER BY NOM;",
       u"SELECT NOM, PRENOM FROM SALARIE WHERE ACTIF = 1 AND NOM LIKE 'DUP%' AND X  IS NULL ORDER BY NOM LIMIT 10"},
      {u"DELETE * FROM T WHERE D > DATEVALUE('31/12/2020')", u"DELETE FROM T WHERE D > DATE('2020-12-31')"},
      {u"SELECT IIF(A IS NULL, B, A) AS C FROM T WHERE D = DATESERIAL(2021, 1, 31) AND H = TIMESERIAL(8,30,0)",
       u"SELECT if(A IS NULL, B, A) AS C FROM T WHERE D = DATE('2021-1-31') AND H = '0-0-0 8:30:0'"},
      {u"SELECT DATESERIAL(1899,12,30) FROM T", u"SELECT DATE('0000-00-00') FROM T"},
      {u"SELECT LEN(NOM) FROM T WHERE B=FALSE", u"SELECT LENGTH(NOM) FROM T WHERE B= 0"},
      {u"SELECT * FROM T WHERE N LIKE ('A*' & X & 'B?')", u"SELECT * FROM T WHERE N LIKE ('A%' & X & 'B_')"},
      {u"SELECT MAX(DATESERIAL(Y, M, 1)) FROM T", u"SELECT DATE(MAX(DATE(CONCAT(Y, '-', M, '-', 1)))) FROM T"},
      {u"SELECT * FROM T WHERE D = DATEVALUE(\"5/1/2024\")", u"SELECT * FROM T WHERE D = DATE('2024-1-5')"},
      {u"DELETE T.* FROM T", u"DELETE T.* FROM T"},
      {u"  \t ", u""},
      {u"", u""},
      // TOP kept in INSERT ... SELECT, and when FROM is not in capitals.
      {u"INSERT INTO A SELECT TOP 1 X FROM B", u"INSERT INTO A SELECT TOP 1 X FROM B"},
      {u"SELECT TOP 1 X from B", u"SELECT TOP 1 X from B"},
      // DISTINCT survives the TOP rewriting.
      {u"SELECT DISTINCT TOP 5 X FROM B ORDER BY X", u"SELECT DISTINCT X FROM B ORDER BY X LIMIT 5"},
      // = NULL in a join condition and in a literal stays.
      {u"SELECT * FROM A INNER JOIN B ON A.X = NULL WHERE C = 'D = NULL' AND E <> NULL",
       u"SELECT * FROM A INNER JOIN B ON A.X = NULL WHERE C = 'D = NULL' AND E  IS NOT NULL"},
      // An escaped apostrophe does not end the literal for the bracket removal.
      {u"SELECT 'a\\'[b]' FROM [T]", u"SELECT 'a\\'[b]' FROM T"},
      // Literal content is data: no iif/LEN rewriting inside.
      {u"SELECT LEN(A) FROM T WHERE B = 'iif(LEN(x)'", u"SELECT LENGTH(A) FROM T WHERE B = 'iif(LEN(x)'"},
      {u"SELECT A FROM T WHERE B = \"= TRUE\" AND C=TRUE", u"SELECT A FROM T WHERE B = \"= TRUE\" AND C= 1"},
      // The report texts: double-quoted literals, Jet joins and flags pass through.
      {u"SELECT CBA_TYPE, SUM(IIF(CBA_R_MONTANT_SAISI IS NULL, CBA_R_MONTANT_CALC, CBA_R_MONTANT_SAISI)) AS CBA_MONTANT "
       u"FROM CPLT_BASE_ASSUJETTIE WHERE (BA_ID IN (1,2)) AND (NOT CBA_B_EXCLURE) GROUP BY CBA_TYPE ORDER BY CBA_TYPE ",
       u"SELECT CBA_TYPE, SUM(if(CBA_R_MONTANT_SAISI IS NULL, CBA_R_MONTANT_CALC, CBA_R_MONTANT_SAISI)) AS CBA_MONTANT "
       u"FROM CPLT_BASE_ASSUJETTIE WHERE (BA_ID IN (1,2)) AND (NOT CBA_B_EXCLURE) GROUP BY CBA_TYPE ORDER BY CBA_TYPE"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(U8(Transforme(c.entree)), U8(c.attendu)) << U8(c.entree);
  }
}

TEST(Jet2MySQLTransformer, SecondPassOnlyShrinksTheBlankBeforeIsNull) {
  // Orders from the table above, run twice: rewritten text should offer nothing more to translate,
  // so a text that goes through again keeps its meaning.
  const char16_t* entrees[] = {
      u"SELECT TOP 10 [NOM], [PRENOM] FROM [SALARIE] WHERE ACTIF = TRUE AND NOM LIKE 'DUP*' AND X = NULL ORDER BY NOM;",
      u"DELETE * FROM T WHERE D > DATEVALUE('31/12/2020')",
      u"SELECT IIF(A IS NULL, B, A) AS C FROM T WHERE D = DATESERIAL(2021, 1, 31) AND H = TIMESERIAL(8,30,0)",
      u"SELECT DATESERIAL(1899,12,30) FROM T",
      u"SELECT LEN(NOM) FROM T WHERE B=FALSE",
      u"SELECT * FROM T WHERE N LIKE ('A*' & X & 'B?')",
      u"SELECT MAX(DATESERIAL(Y, M, 1)) FROM T",
  };
  for (auto e : entrees) {
    String une = Transforme(e);
    String deux = Transforme(une);
    // The first pass turns "X = NULL" into "X  IS NULL" with two blanks, since the blank before
    // the equals sign is kept. The second pass compacts them into one, and that is the only
    // difference allowed.
    String attendu = rtl::StringReplaceAll(une, u"  IS ", u" IS ");
    EXPECT_EQ(U8(deux), U8(attendu)) << U8(e);
  }
  // One more final ";" goes on the second pass.
  EXPECT_EQ(U8(Transforme(Transforme(u"SELECT A FROM T;;"))), "SELECT A FROM T");
}

TEST(Jet2MySQLTransformer, TimeSerialWithAnExpressionFails) {
  // The hour is a column, not a number. DATESERIAL accepts such arguments, but TIMESERIAL is
  // turned into a fixed literal and must raise an error instead.
  String s = u"SELECT A FROM T WHERE H = TIMESERIAL(H, 0, 0)";
  try {
    Jet2MySQL::Transformer(s);
    // FAIL records the failure and leaves the test without throwing, so the handler below sees
    // only exceptions from Transformer.
    FAIL() << "no exception";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(U8(e.Message()), "Utilisation d'opérateurs dans la fonction TimeSerial non géré !");
  }
}

TEST(ZYMAdaptationSQL, RemplacerConcat) {
  // This rule goes the other way, from CONCAT to the Jet operator. Only commas at CONCAT's own
  // level become "&": those inside FORMAT(...) or a quoted text stay, and a nested CONCAT gets its
  // own parentheses. The blank after a comma is kept, which gives "A& B".
  const Cas cas[] = {
      {u"SELECT CONCAT(NOM, ' ', FORMAT(D, 'yyyy'), (A), B) FROM T",
       u"SELECT (NOM& ' '& FORMAT(D, 'yyyy')& (A)& B) FROM T"},
      {u"SELECT CONCAT(A, CONCAT(B, C)) FROM T", u"SELECT (A& (B& C)) FROM T"},
      {u"SELECT concat(LT_CODE, \" , \", LT_LIB_VOIE) AS DONNEES FROM LIEU_TRAVAIL",
       u"SELECT (LT_CODE& \" , \"& LT_LIB_VOIE) AS DONNEES FROM LIEU_TRAVAIL"},
      {u"SELECT A, B FROM T", u"SELECT A, B FROM T"},
  };
  Verifier(cas, ZYMAdaptationSQL::RemplacerConcat);
}

TEST(ZYMAdaptationSQL, RemplacerConditionLike) {
  struct CasLike {
    const char16_t* entree;
    bool sqlite;
    const char16_t* attendu;
  };
  // Wildcards change only in literals that belong to a LIKE, even inside a CONCAT; in "LIKE B AND
  // C = '*'" the star is plain data. The sqlite flag also strips the brackets from '[a]*'. A line
  // break before LIKE is accepted, and a literal that never closes leaves the order unchanged.
  const CasLike cas[] = {
      {u"SELECT * FROM T WHERE A LIKE '[a]*'", true, u"SELECT * FROM T WHERE A LIKE 'a%'"},
      {u"SELECT * FROM T WHERE A LIKE '[a]*'", false, u"SELECT * FROM T WHERE A LIKE '[a]%'"},
      {u"SELECT * FROM T WHERE A LIKE B AND C = '*'", false, u"SELECT * FROM T WHERE A LIKE B AND C = '*'"},
      {u"SELECT * FROM T WHERE A LIKE CONCAT('A?', X) OR B LIKE \"*z\"", false,
       u"SELECT * FROM T WHERE A LIKE CONCAT('A_', X) OR B LIKE \"%z\""},
      {u"SELECT * FROM T WHERE A\r\nLIKE 'x*'", false, u"SELECT * FROM T WHERE A\r\n LIKE 'x%'"},
      {u"SELECT * FROM T WHERE A LIKE 'open*", false, u"SELECT * FROM T WHERE A LIKE 'open*"},
  };
  for (const auto& c : cas) {
    String s = c.entree;
    ZYMAdaptationSQL::RemplacerConditionLike(s, c.sqlite);
    EXPECT_EQ(U8(s), U8(c.attendu)) << U8(c.entree);
  }
}

TEST(ZYMAdaptationSQL, RemplacerConditionNullCompactsOutsideLiteralsOnly) {
  // Runs of blanks shrink to one and the ends are trimmed, but 'x   y' keeps its three. "B =NULL"
  // ends up with two blanks because its own blank stays before the inserted one; "C<>NULL" had
  // none and gets one.
  String s = u"  SELECT   A ,  'x   y'  FROM T   WHERE B =NULL AND C<>NULL  ";
  ZYMAdaptationSQL::RemplacerConditionNull(s);
  EXPECT_EQ(U8(s), "SELECT A , 'x   y' FROM T WHERE B  IS NULL AND C IS NOT NULL");
  // Without a WHERE the equality is left alone, as in a join condition, though blanks are still
  // compacted.
  String sansWhere = u"SELECT A  FROM T ON X = NULL";
  ZYMAdaptationSQL::RemplacerConditionNull(sansWhere);
  EXPECT_EQ(U8(sansWhere), "SELECT A FROM T ON X = NULL");
}

TEST(ZYMAdaptationSQL, TopEnLimitOnSQLite) {
  // Only TOP is handled by this step, so the brackets around T remain.
  String s = u"SELECT TOP 1 * FROM [T]";
  Jet2SQLite::RemplacerTopEnLimit(s);
  EXPECT_EQ(U8(s), "SELECT * FROM [T] LIMIT 1");
}

TEST(Jet2MySQL, GererCaractereEchappement) {
  // Inside a literal a backslash is doubled, and tab, line feed and carriage return become
  // two-character escapes. An apostrophe within double quotes gets a backslash, while the pair in
  // 'O''Brien' is already escaped and stays. The last case never closes its literal, so its
  // backslash isn't doubled.
  const Cas cas[] = {
      {u"SELECT * FROM T WHERE A = \"l'eau\\x\"", u"SELECT * FROM T WHERE A = \"l\\'eau\\\\x\""},
      {u"WHERE A = 'O''Brien'", u"WHERE A = 'O''Brien'"},
      {u"WHERE A = 'a\tb\nc\rd'", u"WHERE A = 'a\\tb\\nc\\rd'"},
      {u"WHERE A = 'ouvert\\", u"WHERE A = 'ouvert\\"},
  };
  Verifier(cas, Jet2MySQL::GererCaractereEchappement);
}

TEST(Jet2MySQL, RetirerEtoileDeleteKeepsTheBlankRun) {
  // Only the star goes, so the blanks on both sides of it remain; the single blank seen after
  // Transformer isn't the work of this step.
  String s = u"DELETE * FROM T";
  Jet2MySQL::RetirerEtoileDelete(s);
  EXPECT_EQ(U8(s), "DELETE  FROM T");
  // Keywords match in lower case and across a line break. "delete" keeps its case and the break
  // stays, but "from" comes back in capitals with a blank before it.
  String multi = u"delete *\r\nfrom T";
  Jet2MySQL::RetirerEtoileDelete(multi);
  EXPECT_EQ(U8(multi), "delete \r\n FROM T");
}

}  // namespace
