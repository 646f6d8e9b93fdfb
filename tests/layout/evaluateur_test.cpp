/*
 * Feeds formula scripts to TEvaluateur and checks values, error classes and messages, remaining
 * variables, host callbacks and the trace. Calculer builds a new evaluator for one formula, which
 * suits the tables of independent cases; tests about lasting state keep one evaluator and run it
 * several times. Table formulas are written with a point, and F swaps in the current decimal
 * separator before evaluation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "layout/U_Evaluateur.h"
#include "layout/U_EvaluateurUtils.h"
#include "evaluateur_outils.h"
#include "platform/rtl/Format.h"

namespace {

using evaltest::F;

// A new evaluator per call keeps variables and a stop in one case from reaching the next.
double Calculer(const std::string& formule, bool ignorerDivParZero = false) {
  TEvaluateur e;
  e.Formule = F(formule);
  e.IgnorerDivParZero = ignorerDivParZero;
  return e.Calculer();
}

struct CasValeur {
  const char* formule;
  double attendu;
};

// Some results differ from common arithmetic. Powers go from left to right: 2^3^2 is 8^2 = 64.
// Comparisons bind tighter than +: 1+3>2 is 1 + 1 = 2. A quotient keeps six decimals, so (1/3)*3
// is 0.333333 * 3 = 0.999999. The logical operators here go by odd and even: 3 @ET 1 is 1, while 2
// @ET 2 is 0.
TEST(EvaluateurTest, ValeursDesFormules) {
  // Empty statements are passed over, so 3; ; 4; gives 4. @VAS jumps to a label line, which is how
  // A := 2 is skipped and A stays 1. A failed condition without @SINON gives 0. Text after a
  // closing brace on the same line is dropped with the comment, so {commentaire} 2+2 gives 0 and
  // needs a line break to give 4.
  const CasValeur cas[] = {
      {"", 0},
      {"0", 0},
      {"=2+2", 4},
      {"2+3*4", 14},
      {"2*3+4", 10},
      {"10-4-3", 3},
      {"2^3^2", 64},
      {"1+3>2", 2},
      {"2*-3", -6},
      {"5--2", 7},
      {"-2*3", -6},
      {"2*(1-3)", -4},
      {"2-(1-3)", 4},
      {"(1/3)*3", 0.999999},
      {"1/3", 0.333333},
      {"7 @DIV 2", 3},
      {"-7 @MOD 2", -1},
      {"(0-7) @MOD 2", -1},
      {"(0-2147483648) @DIV (0-1)", 2147483648.0},
      {"5 @MIN 8", 8},
      {"5 @MAX 8", 5},
      {"@ABS(-2.5)", 2.5},
      {"@AR3(1.23456)", 1.234},
      {"@TRONQ(-1.7)", -1},
      {"@ARR(2.5)", 3},
      {"@ARR(-2.5)", -3},
      {"@ARE(1.2)", 2},
      {"@ART(1.23456)", 1.2346},
      {"@ARM(1.005)", 1.01},
      {"@LN(1)", 0},
      {"2*@ABS(0-3)+1", 7},
      {"1 @ET 1", 1},
      {"3 @ET 1", 1},
      {"2 @ET 2", 0},
      {"2 @OU 0", 0},
      {"1 @OU 0", 1},
      {"3 @XOU 2", 1},
      {"@NON(0)", 1},
      {"@NON(1)", 0},
      {"@NON(2)", 1},
      {"1 @et 1", 1},
      {"2 >= 2", 1},
      {"1 <= 0", 0},
      {"2 <> 2", 0},
      {"2 = 2", 1},
      {"3 < 2", 0},
      {"2\r\n+ 3", 5},
      {"X := 2; Y := X*3; Y", 6},
      {"x := 2; X + 1", 3},
      {"A := 1; @VAS @@FIN; A := 2;\r\n@@FIN\r\nA", 1},
      {"@VAS @@FIN;\r\n@@FIN\r\n8", 8},
      {"@SI 1>0 @ALORS 5 @SINON 6 @FSI", 5},
      {"@SI 0>1 @ALORS 5 @SINON 6 @FSI", 6},
      {"@SI 0>1 @ALORS 5 @FSI", 0},
      {"@SI(2>1) @ALORS 5 @FSI", 5},
      {"@SI 1>0 @ALORS @SI1 2>3 @ALORS1 10 @SINON1 20 @FSI1 @FSI", 20},
      {"@SI 1>0 @ALORS @@FIN @FSI; 5;\r\n@@FIN\r\n7", 7},
      {"@SI 1>0 @ALORS @@STOP @FSI; 5", 1},
      {"@SI1 3>2 @ALORS1 7 @FSI1", 7},
      {"@SI1 1>2 @ALORS1 7 @FSI1", 0},
      {"2 + @SI0 1 @ALORS0 3 @FSI", 5},
      {"// commentaire\r\n2+2", 4},
      {"@@ETIQUETTE\r\n2+2", 4},
      {"{commentaire} 2+2", 0},
      {"{commentaire}\r\n2+2", 4},
      {"{sans fin", 0},
      {"3; ; 4;", 4},
      {"A := 3; A*2; @@STOP; 99", 6},
  };
  for (const CasValeur& c : cas) {
    SCOPED_TRACE(c.formule);
    // The tolerance still tells 0.333333 from an unrounded third, which differs by about 3.3e-7.
    EXPECT_NEAR(Calculer(c.formule), c.attendu, 1e-9);
  }
}

TEST(EvaluateurTest, DivisionParZeroIgnoree) {
  EXPECT_EQ(Calculer("4/0", true), 0);
  EXPECT_EQ(Calculer("4 @DIV 0 + 1", true), 1);
  EXPECT_EQ(Calculer("4 @MOD 0", true), 0);
  // A conditional block runs in a child that does not inherit the setting.
  EXPECT_THROW(Calculer("@SI 1>0 @ALORS 4/0 @FSI", true), EZeroDivide);
}

TEST(EvaluateurTest, ArretEtVariables) {
  TEvaluateur e;
  e.Formule = F("A := 3; A*2; @@STOP; B := 99");
  EXPECT_EQ(e.Calculer(), 6);
  EXPECT_TRUE(e.TraitementStopper());
  String b;
  EXPECT_FALSE(e.ValeurVariable(u"B", b));

  // Running again clears the stop flag but keeps the variables, so A holds index 0 and X and Y
  // follow. Values are stored as text with 15 decimals.
  e.Formule = F("X := 2; Y := X*3; Y");
  EXPECT_EQ(e.Calculer(), 6);
  EXPECT_FALSE(e.TraitementStopper());
  ASSERT_EQ(e.Variables.Count(), 3);  // A stays from the previous run
  EXPECT_EQ(e.Variables[1], F("X=2.000000000000000"));
  EXPECT_EQ(e.Variables[2], F("Y=6.000000000000000"));

  // A stop inside a block stops the whole script.
  e.Formule = F("@SI 1>0 @ALORS @@STOP @FSI; 5");
  e.Calculer();
  EXPECT_TRUE(e.TraitementStopper());
}

TEST(EvaluateurTest, VariablesGardeesApresEchec) {
  TEvaluateur e;
  // Variables can be preset as name=value text. Names match whatever their case: TAUX finds taux,
  // and X is 0.5 * 4 = 2.
  e.Variables.Add(F("taux=0.5"));
  e.Formule = F("X := TAUX*4; Y := X/0; Z := 1");
  // Statements take effect one by one: X is stored before the division throws, while Y gets no
  // value.
  EXPECT_THROW(e.Calculer(), EZeroDivide);
  String v;
  ASSERT_TRUE(e.ValeurVariable(u"X", v));
  EXPECT_EQ(v, F("2.000000000000000"));
  EXPECT_FALSE(e.ValeurVariable(u"Y", v));
  // A block's variables stay in its child; the block's value is assigned.
  e.Formule = F("V := @SI 1>0 @ALORS W := 4 @FSI");
  EXPECT_EQ(e.Calculer(), 4);
  EXPECT_TRUE(e.ValeurVariable(u"V", v));
  EXPECT_FALSE(e.ValeurVariable(u"W", v));
}

TEST(EvaluateurTest, SeparateurDecimalCourant) {
  // This refers to the shared settings, so changes reach the evaluator at once and the old
  // separator must be put back. The formulas avoid F, which would replace the point tested here.
  rtl::FormatSettings& fs = rtl::DefaultFormatSettings();
  const char16_t ancien = fs.DecimalSeparator;
  fs.DecimalSeparator = u'.';
  TEvaluateur e;
  e.Formule = u"X := 1.5*2; X";
  EXPECT_EQ(e.Calculer(), 3);
  EXPECT_EQ(e.Variables[0], u"X=3.000000000000000");
  fs.DecimalSeparator = u',';
  e.Formule = u"X := 1,5*2; X";
  EXPECT_EQ(e.Calculer(), 3);
  EXPECT_EQ(e.Variables[0], u"X=3,000000000000000");
  // The other separator is no number: with no event it cannot be evaluated.
  e.Formule = u"1.5*2";
  EXPECT_THROW(e.Calculer(), rtl::EConvertError);
  fs.DecimalSeparator = ancien;
}

// Each failure: its class (part of the contract) and its message.
struct CasErreur {
  const char* formule;
  std::function<bool(const rtl::Exception&)> classe;
  const char* message;  // whole message, or empty to check the class only
};

template <class E>
std::function<bool(const rtl::Exception&)> De() {
  return [](const rtl::Exception& e) { return dynamic_cast<const E*>(&e) != nullptr; };
}
// Exactly the base math error, not one of its kinds.
bool MathErreurSeule(const rtl::Exception& e) {
  // The excluded kinds are listed by hand: another class derived from EMathError would pass here
  // until it is added.
  return dynamic_cast<const EMathError*>(&e) && !dynamic_cast<const EZeroDivide*>(&e) &&
         !dynamic_cast<const EOverflow*>(&e) && !dynamic_cast<const EInvalidOp*>(&e) &&
         !dynamic_cast<const EInvalidArgument*>(&e);
}

TEST(EvaluateurTest, ClassesEtMessagesDesErreurs) {
  // In the messages checked in full, the failing statement comes first and the reason after it: 1;
  // 4/0 reports 4/0 alone.
  const CasErreur cas[] = {
      {"5+", De<EInvalidArgument>(), "5+ \r\nErreur de syntaxe \"+\" !"},
      {"@ABS 2", De<EInvalidArgument>(), ""},
      {"2+@@X", De<rtl::EConvertError>(), "2+@@X\r\nErreur de syntaxe (+@@X) !"},
      {"2+ABC", De<rtl::EConvertError>(), "2+ABC\r\nEvaluation de \"+ABC\" impossible"},
      {"@si 1>0 @alors 5 @fsi", De<rtl::EConvertError>(), ""},
      {"1; 4/0", De<EZeroDivide>(), "4/0\r\nDivision par zéro !"},
      {"7 @DIV 0", De<EZeroDivide>(), "7 @DIV 0\r\nDivision entière par zéro !"},
      {"7 @MOD 0", De<EZeroDivide>(), "7 @MOD 0\r\nModulo par zéro !"},
      {"7.5 @DIV 2", MathErreurSeule, "7.5 @DIV 2\r\nDision entière impossible avec des décimals !"},
      {"7 @MOD 2.5", MathErreurSeule, "7 @MOD 2.5\r\nModulo impossible avec des décimals !"},
      {"(0-8)^0.5", MathErreurSeule, "(0-8)^0.5\r\nPuissance interdite !"},
      {"10^400", De<EOverflow>(), "10^400\r\nOpération entrainant un calcul d'infini !"},
      {"0+@SI1 1>0 5", De<EInvalidOp>(), "0+@SI1 1>0 5\r\nStructure @SI1 @ALORS1 @FSI1 incorrecte !"},
      {"0+@SI2 1>0 @ALORS2 5", De<EInvalidOp>(), "0+@SI2 1>0 @ALORS2 5\r\nStructure @SI2 @ALORS2 @FSI2 incorrecte !"},
      {"A := @SI1 1>0 @ALORS1 @@FIN @FSI1;\r\n@@FIN\r\n",
       De<EInvalidOp>(),
       "A := @SI1 1>0 @ALORS1 @@FIN @FSI1\r\nImpossible d'assigner une variable (\"A\") lorsqu'il y a une utilisation "
       "d'étiquette !"},
      {"@VAS @@NULLEPART; 2", De<EInvalidOp>(), "@VAS @@NULLEPART\r\nEtiquette \"@@NULLEPART\" non trouvée !"},
      {"@SI 1>0 @ALORS @@AILLEURS @FSI", De<EInvalidOp>(), ""},
      {"2147483648 @DIV 2", De<rtl::ERangeError>(), ""},
      {"1 @ET 1e30", De<EInvalidOp>(), ""},
      {"2)+3", De<EInvalidArgument>(), ""},
  };
  for (const CasErreur& c : cas) {
    SCOPED_TRACE(c.formule);
    try {
      Calculer(c.formule);
      ADD_FAILURE() << "aucune erreur";
    } catch (const rtl::Exception& e) {
      EXPECT_TRUE(c.classe(e)) << rtl::ToUtf8(e.Message());
      if (*c.message) {
        // Messages echo the formula, so the expected text needs the same separator. F replaces
        // every point in it.
        EXPECT_EQ(rtl::ToUtf8(e.Message()), rtl::ToUtf8(F(c.message)));
      }
    }
  }
  // The zero-divide, overflow, invalid-operation and invalid-argument errors
  // are math errors; the conversion error is not.
  EXPECT_THROW(Calculer("4/0"), EMathError);
  EXPECT_THROW(Calculer("10^400"), EMathError);
  EXPECT_THROW(Calculer("5+"), EMathError);
}

TEST(EvaluateurTest, LimitesDuTexteEtDesParentheses) {
  std::string longue(TEvaluateur::TailleMaxFormule + 1, '1');
  EXPECT_THROW(Calculer(longue), EInvalidOp);
  // Both sides of the limit are tested: n nested pairs pass and n + 1 are refused.
  const int n = TEvaluateur::ProfondeurMaxParentheses;
  EXPECT_EQ(Calculer(std::string(n, '(') + "1" + std::string(n, ')')), 1);
  EXPECT_THROW(Calculer(std::string(n + 1, '(') + "1" + std::string(n + 1, ')')), EInvalidOp);
  // Operator chains get their parentheses from the evaluator: not bounded.
  std::string produit = "1";
  for (int i = 0; i < 3 * n; ++i) produit += "*1";
  EXPECT_EQ(Calculer(produit), 1);
}

TEST(EvaluateurTest, EvenementsDeConversion) {
  TEvaluateur e;
  std::vector<std::string> vus;
  // Unquoted text reaches the event in upper case. Brackets keep ; and - from acting as separator
  // and operator, so [a;b-c] arrives as one value: 10 * 2 + 1 = 21.
  e.SurErreurConversion = [&](const String& v) {
    vus.push_back("1:" + rtl::ToUtf8(v));
    return v == u"[A;B-C]" ? 10.0 : 1.0;
  };
  e.Formule = u"[a;b-c]*2 + 1";
  EXPECT_EQ(e.Calculer(), 21);
  EXPECT_EQ(vus, std::vector<std::string>{"1:[A;B-C]"});

  // Every assigned event is called in turn; the last answer wins.
  vus.clear();
  e.SurErreurConversionEval = [&](TEvaluateur& s, const String& v) {
    EXPECT_EQ(&s, &e);
    vus.push_back("2:" + rtl::ToUtf8(v));
    return 5.0;
  };
  e.SurErreurConversionEvalAffectation = [&](TEvaluateur&, const String& v, const String& var) {
    vus.push_back("3:" + rtl::ToUtf8(v) + ":" + rtl::ToUtf8(var));
    return 7.0;
  };
  e.Formule = u"T := [Q] + 1; [R]";
  // The third event also gets the target name: T for the assignment, and the name passed to
  // Calculer for the statement without one. T becomes 7 + 1 = 8; the final [R] gives 7.
  EXPECT_EQ(e.Calculer(u"CIBLE"), 7);
  EXPECT_EQ(vus, (std::vector<std::string>{"1:[Q]", "2:[Q]", "3:[Q]:T", "1:[R]", "2:[R]", "3:[R]:CIBLE"}));

  // Quoted text keeps its case, parentheses and brackets for the host.
  vus.clear();
  e.SurErreurConversionEval = nullptr;
  e.SurErreurConversionEvalAffectation = nullptr;
  e.Formule = u"\"Ab(c)[d]\" + 1";
  EXPECT_EQ(e.Calculer(), 2);
  EXPECT_EQ(vus, std::vector<std::string>{"1:\"Ab(c)[d]\""});

  // A failing event keeps its class; the message says where.
  e.SurErreurConversion = [](const String&) -> double { throw rtl::ERangeError(u"absent"); };
  e.Formule = u"2+[A]";
  try {
    e.Calculer();
    ADD_FAILURE();
  } catch (const rtl::ERangeError& x) {
    EXPECT_EQ(x.Message(), u"absent\r\n2+[A]\r\nEvaluation de \"[A]\" impossible");
  }
}

TEST(EvaluateurTest, AffectationEtTrace) {
  TEvaluateur e;
  std::vector<std::string> vus;
  // v is a reference, so the handler changes the value before it is stored: X goes from 2 to 3,
  // which makes X>2 true and X*10 equal to 30.
  e.SurAffectationVariable = [&](const String& var, double& v) {
    vus.push_back(rtl::ToUtf8(var));
    v += 1;
    return true;
  };
  e.Debug = true;
  e.Formule = F("X := 2; @SI X>2 @ALORS 1 @SINON 0 @FSI; X*10");
  EXPECT_EQ(e.Calculer(), 30);
  EXPECT_EQ(vus, std::vector<std::string>{"X"});
  String x;
  ASSERT_TRUE(e.ValeurVariable(u"X", x));
  EXPECT_EQ(x, F("3.000000000000000"));
  ASSERT_GE(e.ListeMessages.Count(), 6);
  EXPECT_EQ(e.ListeMessages[0], u"\r\n* X := 2");
  EXPECT_EQ(e.ListeMessages[1], u"Résultat : X := 2");  // before the handler changes it
  EXPECT_EQ(e.ListeMessages[2], u"\r\n* @SI X>2 @ALORS 1 @SINON 0 @FSI");
  EXPECT_NE(e.ListeMessages[3].find(u"X = 3"), String::npos);  // the child's trace in one entry
  EXPECT_EQ(e.ListeMessages[4], u"Résultat : La condition est vérifiée");
  EXPECT_EQ(e.ListeMessages[e.ListeMessages.Count() - 1], u"Résultat :  := 30");

  e.Formule = u"@VAS @@FIN;\r\n@@FIN\r\n1";
  // The message list starts afresh with this run, so index 1 belongs to the new script. The jump
  // itself has the value 0.
  e.Calculer();
  EXPECT_EQ(e.ListeMessages[1], u"Résultat :  := 0");
  EXPECT_EQ(e.ListeMessages[2], u"Reprise sur l'étiquette \"@@FIN\"");
}

TEST(EvaluateurUtilsTest, RoutinesDeTexte) {
  // Outside quotes, letters become upper case and operators single characters. Inside quotes, case
  // and @ou stay, but parentheses and brackets are replaced so that a search for them finds none
  // there.
  EXPECT_EQ(TUtilEvaluateur::RemplacerOperateursArobase(u"a @xou b @ou c \"x(y)[z]@ou\" @min"),
            u"A \x01 B | C \"x\x14y\x15#22z#23@ou\" \x07");
  // The literals are split because a hex escape takes in the hex digits that follow: \x03B would
  // be one character.
  EXPECT_EQ(TUtilEvaluateur::RemplacerOperateursArobase(u"a>=b<=c<>d"), u"A\x03" u"B\x04" u"C\x05" u"D");
  EXPECT_EQ(TUtilEvaluateur::Remplacer(u"a-b;c", {{u'-', u'+'}, {u';', u','}, {u'-', u'*'}}), u"a+b,c");
  EXPECT_TRUE(TUtilEvaluateur::CommencePar(u"@SI 1", u"@SI"));
  EXPECT_FALSE(TUtilEvaluateur::CommencePar(u"@si 1", u"@SI"));
  EXPECT_FALSE(TUtilEvaluateur::CommencePar(u"@S", u"@SI"));
}

}  // namespace
