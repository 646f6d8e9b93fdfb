// Formula evaluator of layouts: a script of ";"-separated statements with
// variables, "@" operators, conditionals and forward jumps to labels. Every
// value is a double; evaluation works by rewriting the text, so results keep
// the six-decimal text form of each group (the layouts rely on it).
#pragma once

#include <functional>
#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "platform/rtl/StringList.h"

// Math errors of the run time; a caller tells a division by zero apart
// (the formula field prints "#DPZ" for it).
class EMathError : public rtl::Exception { using rtl::Exception::Exception; };
class EZeroDivide : public EMathError { using EMathError::EMathError; };
class EOverflow : public EMathError { using EMathError::EMathError; };
class EInvalidOp : public EMathError { using EMathError::EMathError; };
class EInvalidArgument : public EMathError { using EMathError::EMathError; };

class TEvaluateur;

using TSurErreurConversionEvnt = std::function<double(const String& Valeur)>;
using TSurErreurConversionEvntEval = std::function<double(TEvaluateur& Sender, const String& Valeur)>;
using TSurErreurConversionEvntEvalAffectation =
    std::function<double(TEvaluateur& Sender, const String& Valeur, const String& Variable)>;
using TSurAffectationVariableEvnt = std::function<bool(const String& Variable, double& Valeur)>;

class TEvaluateur {
 public:
  // Outside input: a script longer than this, or parentheses nested deeper,
  // fails with EInvalidOp instead of running away.
  static constexpr size_t TailleMaxFormule = 4096;
  static constexpr int ProfondeurMaxParentheses = 128;

  TEvaluateur();
  ~TEvaluateur();
  TEvaluateur(const TEvaluateur&) = delete;
  TEvaluateur& operator=(const TEvaluateur&) = delete;

  String Formule = u"0";
  bool IgnorerDivParZero = false;
  TSurErreurConversionEvnt SurErreurConversion;
  TSurErreurConversionEvntEval SurErreurConversionEval;
  TSurErreurConversionEvntEvalAffectation SurErreurConversionEvalAffectation;
  TSurAffectationVariableEvnt SurAffectationVariable;

  // Lines NAME=value.
  TStringList Variables;
  TStringList ListeMessages;
  bool Debug = false;

  bool TraitementStopper() const { return FTraitementStopper; }

  double Calculer(const String& VariableAffect = String());

  // The value text of a variable (case-insensitive name); false when absent.
  bool ValeurVariable(const String& Nom, String& Valeur) const;

  // The statement being evaluated and the last translated expression.
  const String& LigneEnCours() const { return FLigneEnCours; }
  const String& FormuleTraduite() const { return FFormuleTraduite; }

 private:
  double EvaluerExpression(const String& Instruction, const String& Variable);
  double EvaluerCondition(const String& Instruction, const String& Variable);
  String TraduireFormule(const String& Instruction);
  String ParentheserPriorites(const String& S);
  String EvaluerParentheses(const String& S, const String& Variable);
  String EvaluerOperations(const String& Chaine, const String& Variable);
  double ValeurOperande(const String& Operande, const String& Element, const String& Variable);
  double Operation(char16_t Operateur, double Gauche, double Droite);

  template <class E>
  [[noreturn]] void Erreur(const String& Message) const;

  bool FTraitementStopper = false;
  String FLigneEnCours;
  String FFormuleTraduite;
  String AllerA;
  String FRetourAllerA;
  bool FAppelDepuisCondition = false;
};
