// Jet SQL as the stand-in Jet connection rewrites it for SQLite.
#include <gtest/gtest.h>

#include "platform/ado/AdoErreur.h"
#include "platform/ado/JetSQLite.h"

namespace {

// Comparing in UTF-8 lets a failed check print readable SQL.
std::string U8(const String& s) { return rtl::ToUtf8(s); }

// The comparison is exact, blanks included: removing "TOP 1" leaves two spaces after SELECT, and
// the limit goes in before the final semicolon. TOP stays with its own SELECT, so a subquery gets
// its LIMIT inside its parentheses.
TEST(TraductionJetSQLite, RewritesJetConstructs) {
  struct Cas {
    // The input; the field below is the whole expected output. Several pairs guard against
    // rewriting too much: T.TRUE stays a column, and LEFT JOIN stays a join while Left(D, 2)
    // becomes jet_left.
    const char16_t* jet;
    const char16_t* sqlite;
  } cas[] = {
      // Double-quoted literals are texts, never columns; "" inside is one quote.
      {u"SELECT * FROM DSN WHERE DSN_NATURE = \"01\" AND X = \"l'a\"\"b\"",
       u"SELECT * FROM DSN WHERE DSN_NATURE = '01' AND X = 'l''a\"b'"},
      {u"SELECT * FROM T WHERE B = TRUE OR C = False", u"SELECT * FROM T WHERE B = 1 OR C = 0"},
      {u"SELECT * FROM T WHERE T.TRUE = 1", u"SELECT * FROM T WHERE T.TRUE = 1"},
      {u"SELECT * FROM T WHERE D = #12/31/2020# OR E = #2021-01-05 08:30:00#",
       u"SELECT * FROM T WHERE D = '2020-12-31' OR E = '2021-01-05 08:30:00'"},
      {u"SELECT TOP 1 A FROM T ORDER BY A DESC;", u"SELECT  A FROM T ORDER BY A COLLATE JETTEXTE DESC LIMIT 1;"},
      {u"SELECT A FROM T WHERE A IN (SELECT DISTINCT TOP 2 B FROM U ORDER BY B) ORDER BY A",
       u"SELECT A FROM T WHERE A IN (SELECT DISTINCT  B FROM U ORDER BY B COLLATE JETTEXTE LIMIT 2) ORDER BY A COLLATE "
       u"JETTEXTE"},
      // Texts sort as Jet sorts them, each term of the clause.
      {u"SELECT A FROM T ORDER BY F(A, B) ASC, 2, [C D]", u"SELECT A FROM T ORDER BY F(A, B) COLLATE JETTEXTE ASC, 2 "
       u"COLLATE JETTEXTE, [C D] COLLATE JETTEXTE"},
      {u"DELETE * FROM T WHERE A = 1", u"DELETE FROM T WHERE A = 1"},
      {u"DELETE T.* FROM T", u"DELETE FROM T"},
      {u"SELECT (A& ' '& B) AS C FROM T", u"SELECT (jet_cat(A, ' ', B)) AS C FROM T"},
      {u"SELECT A & B + 1 AS C, Left(D, 2), Mid(E, 2) FROM T WHERE X = F(A) & \"z\"",
       u"SELECT jet_cat(A , B + 1) AS C, jet_left(D, 2), jet_mid(E, 2) FROM T WHERE X = jet_cat(F(A) , 'z')"},
      {u"SELECT A FROM T LEFT JOIN U ON T.K = U.K WHERE A MOD 2 = 1",
       u"SELECT A FROM T LEFT JOIN U ON T.K = U.K WHERE A % 2 = 1"},
      {u"SELECT IIF(X IS NULL, 0, X), [NOM PROPRE] FROM [T]", u"SELECT IIF(X IS NULL, 0, X), [NOM PROPRE] FROM [T]"},
  };
  // "&" binds more loosely than "+", so A & B + 1 becomes jet_cat(A , B + 1), and a chain of "&"
  // becomes one call. Slashed dates are read month first: #12/31/2020# gives '2020-12-31'.
  for (const auto& c : cas) EXPECT_EQ(U8(ado::TraduireJetVersSQLite(c.jet)), U8(c.sqlite)) << U8(c.jet);
}

TEST(TraductionJetSQLite, RefusesWhatSQLiteCannotExpress) {
  // In turn: a percentage limit, a literal left open, a crosstab, and an "&" with no right-hand
  // operand. Each must throw rather than pass on altered SQL.
  const char16_t* refus[] = {u"SELECT TOP 10 PERCENT A FROM T", u"SELECT A FROM T WHERE B = 'open",
                             u"TRANSFORM SUM(A) SELECT B FROM T GROUP BY B PIVOT C", u"SELECT A & FROM T"};
  for (auto r : refus) EXPECT_THROW(ado::TraduireJetVersSQLite(r), ado::EOleException) << U8(r);
}

TEST(TraductionJetSQLite, TableAliasesOfFromClauses) {
  // Covers a comma and a join, an alias with and without AS, and a bracketed name. A table with no
  // alias is paired with its own name, and the ON after H is not taken for one.
  auto a = ado::AliasDesTables(
      u"select * from [DSN], BENEFICIAIRE_HONORAIRE as BH inner join HONORAIRE H on BH.BH_ID = H.BH_ID where 1");
  // Asserted, because the lines below index three entries.
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(U8(a[0].first + u"=" + a[0].second), "DSN=DSN");
  EXPECT_EQ(U8(a[1].first + u"=" + a[1].second), "BENEFICIAIRE_HONORAIRE=BH");
  EXPECT_EQ(U8(a[2].first + u"=" + a[2].second), "HONORAIRE=H");
}

}  // namespace
