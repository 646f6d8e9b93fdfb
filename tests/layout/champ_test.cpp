/*
 * Exercises value fields in memory, without printing a page. A field holds a raw text, read
 * through EnChaine or EnDecimal, and a Caption derived from it by the field's type and format.
 * Evaluer refreshes that text from a handler, a page number, the clock or a formula. Failures are
 * stored as marker texts such as #DPZ instead of leaving Calculer as exceptions, and formula
 * fields also keep a cached result that has to be invalidated or bypassed when an operand changes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/U_ChampDynamique.h"
#include "platform/rtl/DateTime.h"
#include "evaluateur_outils.h"
#include "platform/rtl/Format.h"

namespace {

using evaltest::F;

TEST(ChampTest, NouveauChampEtCode) {
  TCDyna d;
  EXPECT_EQ(d.Code(), u"AUCUN_CODE");
  EXPECT_EQ(d.Caption, u"[AUCUN_CODE]");
  EXPECT_EQ(d.EnChaine(), u"0");
  EXPECT_EQ(d.TypeChamp, tcNumerique);
  // Texts that are too long are cut without an error: 128 characters for a code, 32 for a custom
  // format.
  d.SetCode(String(200, u'C'));
  EXPECT_EQ(d.Code().size(), 128u);
  d.SetCode(u"NOM");
  EXPECT_EQ(d.Caption, u"[NOM]");
  d.SetFormatPerso(String(40, u'x'));
  EXPECT_EQ(d.FormatPerso().size(), 32u);

  TCSysteme s;
  EXPECT_EQ(s.Code(), u"DATE");
}

TEST(ChampTest, PartiesDuCode) {
  EXPECT_EQ(PartieCode(u"NOM;42", pcGauche), u"NOM");
  EXPECT_EQ(PartieCode(u"NOM;42", pcDroite), u"42");
  EXPECT_EQ(PartieCode(u"NOM", pcGauche), u"NOM");
  EXPECT_EQ(PartieCode(u"NOM", pcDroite), u"");
  // The split is at the first semicolon, so later ones stay in the right part.
  EXPECT_EQ(PartieCode(u"A;B;C", pcDroite), u"B;C");
  EXPECT_EQ(PartieCode(String(300, u'x'), pcGauche).size(), 128u);
  EXPECT_EQ(JoindreCode(u"NOM", u"42"), u"NOM;42");
  EXPECT_EQ(JoindreCode(u"NOM", u""), u"NOM");
  // 200 + 1 + 200 makes 401 characters, cut to 255.
  EXPECT_EQ(JoindreCode(String(200, u'a'), String(200, u'b')).size(), 255u);
}

TEST(ChampTest, ValeurDecimale) {
  TCDyna d;
  d.SetEnDecimal(1.5);
  EXPECT_EQ(d.EnChaine(), F("1.5"));
  EXPECT_EQ(d.Caption, F("1.5"));
  EXPECT_EQ(d.EnDecimal(), 1.5);
  // A decimal is turned into text with 15 significant digits, so the stored value is rounded.
  d.SetEnDecimal(1.0 / 3);
  EXPECT_EQ(d.EnChaine(), F("0.333333333333333"));

  // Reading the marker as a number raises the division error again, so a failure passes on to
  // whoever uses the value; other unreadable text gives a conversion error.
  d.SetEnChaine(u"#DPZ");
  try {
    d.EnDecimal();
    ADD_FAILURE();
  } catch (const EZeroDivide& e) {
    EXPECT_EQ(e.Message(), u"Divisé par zéro !");
  }
  d.SetEnChaine(u"abc");
  EXPECT_THROW(d.EnDecimal(), rtl::EConvertError);
}

struct CasFormat {
  TTypeChamp type;
  const char* perso;
  const char* valeur;
  const char* attendu;  // empty: what the base formatting gives
};

TEST(ChampTest, LegendeSelonLeFormat) {
  const CasFormat cas[] = {
      {tcAlphaNum, "", "1234567.891", "1234567.891"},
      {tcAlphaNum, "", "abc", "abc"},
      {tcMonnetaire, "", "1234567.891", ""},
      {tcMonnetaireSansCts, "", "1234567.891", ""},
      {tcMonnetaireCpt, "", "-1234.5", ""},
      {tc4Decimales, "", "2", ""},
      {tcNumerique, "", "2.50", ""},
      {tcPersonnalise, "xx-xx", "ABCD", "AB-CD"},
      {tcMonnetaire, "", "pas un nombre", "#VALEUR"},
      {tcNumerique, "", "#CHAMP", "#VALEUR"},
  };
  for (const CasFormat& c : cas) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.valeur);
    TCDyna d;
    d.TypeChamp = c.type;
    d.SetFormatPerso(rtl::FromUtf8(c.perso));
    d.SetEnChaine(F(c.valeur));
    // Cases without a literal are compared with the base formatter, so the field must give the
    // same result as ZYMFormater for its type.
    String attendu = *c.attendu ? F(c.attendu) : ZYMFormater::Chaine(F(c.valeur), VersTZYMTypeChamp(c.type));
    EXPECT_EQ(d.EnChaineFormatee(), attendu);
    EXPECT_EQ(d.Caption, attendu);
  }
}

TEST(ChampTest, DynaEvalueParLeRapport) {
  TCDyna d;
  d.SetCode(u"TOTAL");
  d.Evaluer();  // no handler: nothing changes
  EXPECT_EQ(d.EnChaine(), u"0");
  std::vector<std::string> codes;
  d.SurEvaluer = [&](TCChampDynamique& c) {
    codes.push_back(rtl::ToUtf8(c.Code()));
    c.SetEnDecimal(12.25);
  };
  d.TypeChamp = tcMonnetaire;
  d.Evaluer();
  // A single entry shows that the first Evaluer, made before the handler was set, left no trace
  // and the second called it once.
  EXPECT_EQ(codes, std::vector<std::string>{"TOTAL"});
  EXPECT_EQ(d.Caption, F("12.25"));
}

TEST(ChampTest, ChampsSysteme) {
  TCSysteme s;
  s.TypeChamp = tcAlphaNum;
  s.SetCode(u"PAGE(G)");
  s.NbPagesAvant = 5;
  s.NumeroDePageLocal = 2;
  s.Evaluer();
  // PAGE(G) adds the pages before to the local page, 5 + 2; PAGE(L) gives the local page alone.
  EXPECT_EQ(s.Caption, u"7");
  s.SetCode(u"PAGE(L)");
  s.Evaluer();
  EXPECT_EQ(s.Caption, u"2");
  // Local page 0 gives an empty text, not "0".
  s.NumeroDePageLocal = 0;
  s.Evaluer();
  EXPECT_EQ(s.EnChaine(), u"");
  s.SetCode(u"DATE");
  s.Evaluer();
  EXPECT_EQ(s.EnChaine(), rtl::FormatDateTime(u"dd/mm/yyyy", rtl::Date()));
  s.SetCode(u"HEURE");
  s.Evaluer();
  EXPECT_EQ(s.EnChaine().size(), 8u);
  // An unknown code leaves the text already there.
  s.SetCode(u"AUTRE");
  s.SetEnChaine(u"x");
  s.Evaluer();
  EXPECT_EQ(s.EnChaine(), u"x");
}

// A formula field whose plain references are answered by a table.
struct CalculFixture : ::testing::Test {
  TCCalcul c;
  std::vector<std::pair<String, double>> valeurs;
  int appels = 0;
  void SetUp() override {
    c.SetCode(u"CALC");
    // Names are compared exactly, and a missing one throws, which the field turns into #CALCUL.
    c.SurRefNonTrouvee = [this](const String& ref) {
      for (auto& [nom, v] : valeurs)
        if (nom == ref) return v;
      throw rtl::EConvertError(u"inconnu : " + ref);
    };
    c.SurCalculer = [this](TCChampDynamique&) { ++appels; };
  }
  void Fixer(const String& nom, double v) {
    for (auto& p : valeurs)
      if (p.first == nom) {
        p.second = v;
        return;
      }
    valeurs.emplace_back(nom, v);
  }
};

TEST_F(CalculFixture, FormuleEtCache) {
  // The rule is stored in capitals, so operands must be given to Fixer in capitals too.
  c.SetRegle(u"montant*2");
  EXPECT_EQ(c.Regle(), u"MONTANT*2");
  Fixer(u"MONTANT", 10);
  c.Evaluer();
  EXPECT_EQ(c.EnChaine(), u"20");
  EXPECT_TRUE(c.ResultatCalcule());
  // Cached between prints: the operand's change shows only once invalidated.
  Fixer(u"MONTANT", 11);
  c.Calculer(false);
  EXPECT_EQ(c.EnChaine(), u"20");
  c.Calculer(true);
  EXPECT_EQ(c.EnChaine(), u"22");
  c.InvaliderResultat();
  Fixer(u"MONTANT", 1);
  c.Calculer(false);
  EXPECT_EQ(c.EnChaine(), u"2");
  // Evaluer, the cached call, the forced one and the one after invalidation: SurCalculer runs even
  // when the cache answers.
  EXPECT_EQ(appels, 4);

  // The cache keeps four decimals.
  c.SetRegle(u"1/3");
  // SetRegle has dropped the cached 2, so this call computes afresh; the next one reads the
  // rounded cache.
  c.Calculer(false);
  EXPECT_EQ(c.EnChaine(), F("0.333333"));
  c.Calculer(false);
  EXPECT_EQ(c.EnChaine(), F("0.3333"));
}

TEST_F(CalculFixture, TotauxCourants) {
  c.SetRegle(u"MONTANT");
  c.TypeCalcul = tcSomme;
  // A running total adds to the field's current text, so it needs a numeric start: 0 + 10 + 20 +
  // 30 = 60.
  c.SetEnChaine(u"0");
  for (double v : {10.0, 20.0, 30.0}) {
    Fixer(u"MONTANT", v);
    // Forced, since a cached result would hide the new MONTANT.
    c.Calculer(true);
  }
  EXPECT_EQ(c.EnChaine(), u"60");
  c.SetEnChaine(u"0");  // the next group starts again from 0
  Fixer(u"MONTANT", 5);
  c.Calculer(true);
  EXPECT_EQ(c.EnChaine(), u"5");

  c.TypeCalcul = tcDifference;
  // A difference subtracts from the current text: 100 - 10 - 20 = 70.
  c.SetEnChaine(u"100");
  for (double v : {10.0, 20.0}) {
    Fixer(u"MONTANT", v);
    c.Calculer(true);
  }
  EXPECT_EQ(c.EnChaine(), u"70");
}

TEST_F(CalculFixture, MarqueursDesEchecs) {
  c.TypeChamp = tcMonnetaire;
  Fixer(u"A", 4);
  Fixer(u"B", 0);
  c.SetRegle(u"A/B");
  c.Calculer(false);
  EXPECT_EQ(c.EnChaine(), u"#DPZ");
  EXPECT_EQ(c.Caption, u"#DPZ");
  // A failure is not cached, so the Calculer(false) below computes again and sees the changed
  // option.
  EXPECT_FALSE(c.ResultatCalcule());
  EXPECT_THROW(c.EnDecimal(), EZeroDivide);

  c.Evaluateur().IgnorerDivParZero = true;
  c.Calculer(false);
  EXPECT_EQ(c.EnChaine(), u"0");
  c.Evaluateur().IgnorerDivParZero = false;

  // Any other failure, an unknown reference included.
  for (const String& regle : {String(u"A+INCONNU"), F("A @DIV 0.5"), String(u"("), String(u"10^400")}) {
    SCOPED_TRACE(rtl::ToUtf8(regle));
    c.SetRegle(regle);
    c.Calculer(false);
    EXPECT_EQ(c.EnChaine(), u"#CALCUL");
    EXPECT_EQ(c.Caption, u"#CALCUL");
    EXPECT_FALSE(c.ResultatCalcule());
  }
  // A running total over a failed value stays failed.
  c.SetRegle(u"A");
  c.TypeCalcul = tcSomme;
  // The last rule left #CALCUL as the text, so there is no number to add 4 to.
  c.Calculer(true);
  EXPECT_EQ(c.EnChaine(), u"#CALCUL");
  // SurCalculer runs after each computation, failed or not.
  EXPECT_EQ(appels, 7);
}

}  // namespace
