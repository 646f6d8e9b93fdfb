/*
 * Runs formula scripts and returns a number. Calculer cuts the text into statements, stores
 * assignments and follows jumps; EvaluerCondition turns an @SI block into labels and jumps and
 * runs them in a child evaluator. An expression is translated to one-character operators, gets
 * parentheses that spell out priorities, then is reduced group by group to text. That order
 * matters, because EvaluerOperations applies a chain strictly from left to right. A jump requested
 * inside an expression travels back to Calculer through AllerA, and FLigneEnCours keeps the
 * current statement for error messages.
 */
#include "layout/U_Evaluateur.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "base/U_ZYMFormater.h"
#include "base/U_ZYMLog.h"
#include "layout/U_EvaluateurUtils.h"
#include "platform/rtl/Format.h"

namespace {

constexpr char16_t kCRLF[] = u"\r\n";
// These codes stand for parentheses inside an operand: EvaluerParentheses does not see them as
// groups, and ValeurOperande turns them back into "(" and ")" before the handlers get the operand.
constexpr char16_t kCodeParOuvrante = 20;
constexpr char16_t kCodeParFermante = 21;

bool EstOperateur(char16_t c) {
  switch (c) {
    case u'+': case u'-': case u'*': case u'/': case u'^': case u'=': case u'<': case u'>':
      return true;
    default:
      break;
  }
  // Word operators are recognised by their one-character code, so the text must have gone through
  // TraduireFormule first.
  for (const TEnregConvert& conv : ConversionsArobase)
    if (conv.Code == c) return true;
  return false;
}

// @NON, @LN, @ABS, @ARR, @TRONQ, @ARM, @ART, @ARE, @AR3.
bool EstPrefixe(char16_t c) {
  switch (c) {
    case 2: case 6: case 14: case 15: case 16: case 17: case 18: case 24: case 27:
      return true;
    default:
      return false;
  }
}

// Comparisons and logical operators share one priority with products and powers, above "+" and
// "-": 1+2=3 is grouped as 1+(2=3) and gives 1.
bool EstHautePriorite(char16_t c) { return EstOperateur(c) && c != u'+' && c != u'-' && !EstPrefixe(c); }

bool Contient(const String& s, rtl::StringView sous) { return s.find(sous) != String::npos; }

String Chiffre(int n) { return String(1, static_cast<char16_t>(u'0' + n)); }

String TexteFixe(double v, int decimales) { return rtl::FloatToStrF(v, rtl::TFloatFormat::ffFixed, 15, decimales); }

// A group's value comes back as its text: "NAN" stands for a value that is
// not a number and passes on like one.
bool LireNombre(const String& s, double& v) {
  if (rtl::TryStrToFloat(s, v)) return true;
  if (rtl::Trim(s) == u"NAN") {
    v = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  return false;
}

// A translated expression as one character per unit: quoted texts and
// bracketed references stay opaque while priorities are made explicit, each
// held aside and standing in the text as kOpaque.
constexpr char16_t kOpaque = 0xFFFF;

// The nth kOpaque in c stands for opaques[n]. Parentheses may be inserted freely in c, but opaque
// units must keep their order and number or Recoller would put back the wrong texts.
struct Unites {
  std::vector<char16_t> c;
  std::vector<String> opaques;
};

// Brackets are counted, so a nested reference stays one unit; an unclosed quote or bracket runs to
// the end of the text. [A+B]*2 gives three units: an opaque one, "*" and "2".
Unites Decouper(const String& s) {
  Unites u;
  u.c.reserve(s.size() * 2);
  size_t i = 0;
  while (i < s.size()) {
    size_t fin = i + 1;
    if (s[i] == u'"') {
      size_t f = s.find(u'"', i + 1);
      fin = f == String::npos ? s.size() : f + 1;
    } else if (s[i] == u'[') {
      int niveau = 0;
      for (fin = i; fin < s.size(); ++fin) {
        if (s[fin] == u'[') ++niveau;
        else if (s[fin] == u']' && --niveau == 0) break;
      }
      fin = fin < s.size() ? fin + 1 : s.size();
    }
    // A quote or bracket that is the last character is also one unit long, yet must stay opaque;
    // so must a kOpaque found in the source, or the pairing with opaques would shift.
    if (fin - i == 1 && s[i] != u'"' && s[i] != u'[' && s[i] != kOpaque) {
      u.c.push_back(s[i]);
    } else {
      u.c.push_back(kOpaque);
      u.opaques.push_back(s.substr(i, fin - i));
    }
    i = fin;
  }
  return u;
}

String Recoller(const Unites& u) {
  String s;
  s.reserve(u.c.size() + 16);
  size_t k = 0;
  for (char16_t c : u.c) {
    if (c == kOpaque) s += u.opaques[k++];
    else s.push_back(c);
  }
  return s;
}

}  // namespace

template <class E>
void TEvaluateur::Erreur(const String& Message) const {
  throw E(FLigneEnCours + kCRLF + Message);
}

TEvaluateur::TEvaluateur() = default;
TEvaluateur::~TEvaluateur() = default;

// Valeur is left untouched when the name is unknown.
bool TEvaluateur::ValeurVariable(const String& Nom, String& Valeur) const {
  int i = Variables.IndexOfName(Nom);
  if (i < 0) return false;
  Valeur = Variables.ValueFromIndex(i);
  return true;
}

// Returns the value of the last statement evaluated, or 0 when there was none. The per-run state
// is reset first, but Variables is kept, so values set beforehand can be used by the script.
double TEvaluateur::Calculer(const String& VariableAffect) {
  FTraitementStopper = false;
  AllerA.clear();
  FRetourAllerA.clear();
  ListeMessages.Clear();
  FLigneEnCours.clear();
  double valeur = 0;
  // The limit does not apply to a child evaluator, whose text has been lengthened by the rewriting
  // in EvaluerCondition.
  if (!FAppelDepuisCondition && Formule.size() > TailleMaxFormule)
    Erreur<EInvalidOp>(rtl::Format(u"Formule trop longue (%d caractères au plus) !",
                                   {static_cast<int>(TailleMaxFormule)}));

  // A ";" inside brackets belongs to a reference and must not end the statement: it is masked as
  // "£" here and restored once the statement has been cut out.
  String texte = rtl::TrimLeft(Formule);
  {
    bool dansCrochets = false;
    for (char16_t& c : texte) {
      if (c == u'[') dansCrochets = true;
      else if (c == u']') dansCrochets = false;
      else if (dansCrochets && c == u';') c = u'£';
    }
  }

  // The text still to run is texte from debut on: statements are taken from
  // its front, and jumps only move debut forward, so every script ends.
  size_t debut = 0;
  auto sauterBlancs = [&] {
    while (debut < texte.size() && texte[debut] <= u' ') ++debut;
  };
  auto reste = [&] { return rtl::StringView(texte).substr(debut); };
  // In a child evaluator the stop must also end the parent's script, so it is handed back as a
  // label that the parent's loop recognises.
  auto arreter = [&] {
    FTraitementStopper = true;
    if (FAppelDepuisCondition) FRetourAllerA = u"@@STOP";
  };

  while (debut < texte.size()) {
    String instruction;
    rtl::StringView r = reste();
    size_t premier = 0;
    while (premier < r.size() && r[premier] <= u' ') ++premier;
    rtl::StringView rt = r.substr(premier);
    // A label line is skipped like a comment when it is reached in sequence; it matters only as
    // the target of a jump. @@STOP is excluded because it is an instruction.
    bool commentaire = (TUtilEvaluateur::CommencePar(rt, u"//") || TUtilEvaluateur::CommencePar(rt, u"@@") ||
                        TUtilEvaluateur::CommencePar(r, u"{")) &&
                       !TUtilEvaluateur::CommencePar(rt, u"@@STOP");
    if (commentaire) {
      size_t p = r.find(kCRLF);
      if (p == rtl::StringView::npos) {
        debut = texte.size();
        break;
      }
      if (r[0] == u'{') {
        size_t f = r.find(u'}');
        debut += f == rtl::StringView::npos ? 1 : std::min(f + 2, r.size());
      } else {
        debut += p + 2;
      }
    } else {
      // The last statement may omit its ";".
      size_t p = r.find(u';');
      if (p == rtl::StringView::npos) {
        instruction = rtl::Trim(r);
        debut = texte.size();
      } else {
        instruction = rtl::Trim(r.substr(0, p));
        debut += p + 1;
      }
    }
    FLigneEnCours = instruction;
    sauterBlancs();
    if (instruction.empty() || instruction == kCRLF) continue;

    if (TUtilEvaluateur::CommencePar(instruction, u"@@STOP")) {
      arreter();
      break;
    }
    instruction = TUtilEvaluateur::Remplacer(instruction, u'£', u';');
    String variable;
    size_t pa = instruction.find(u":=");
    if (pa != String::npos) {
      variable = rtl::AnsiUpperCase(rtl::Trim(rtl::StringView(instruction).substr(0, pa)));
      instruction = rtl::Trim(rtl::StringView(instruction).substr(pa + 2));
    }
    const bool traceParent = Debug && !FAppelDepuisCondition;
    if (traceParent) ListeMessages.Add(kCRLF + String(u"* ") + FLigneEnCours);

    // The handlers are told which variable is being computed: the one assigned by this statement,
    // otherwise the one named by the caller.
    const String& variableEvt = variable.empty() ? VariableAffect : variable;
    const bool estSi = TUtilEvaluateur::CommencePar(instruction, u"@SI");
    // In a child the block has already been rewritten as an inline condition, which
    // EvaluerExpression can reduce; sending it to EvaluerCondition again would recurse without
    // end.
    if (estSi && !FAppelDepuisCondition) {
      valeur = EvaluerCondition(instruction, variableEvt);
    } else if (TUtilEvaluateur::CommencePar(instruction, u"@VAS")) {
      // The label is what follows the first blank: "@VAS @@FIN" gives "@@FIN". With no blank the
      // label is empty and execution simply goes on.
      size_t b = 0;
      while (b < instruction.size() && instruction[b] > u' ') ++b;
      AllerA = b < instruction.size() ? rtl::Trim(rtl::StringView(instruction).substr(b)) : String();
    } else {
      valeur = EvaluerExpression(instruction, variableEvt);
    }

    if (traceParent) {
      if (!estSi)
        ListeMessages.Add(u"Résultat : " + variable + u" := " + rtl::FloatToStr(valeur));
      else if (!AllerA.empty())
        ListeMessages.Add(u"Résultat : Déplacement vers l'étiquette \"" + AllerA + u"\"");
      else if (valeur != 0)
        ListeMessages.Add(u"Résultat : La condition est vérifiée");
      else
        ListeMessages.Add(u"Résultat : La condition n'est pas vérifiée");
    }

    // The label may come from @VAS, from an inline condition that held, or from a child evaluator
    // whose block jumped out.
    if (!AllerA.empty()) {
      if (AllerA == u"@@STOP") {
        arreter();
        break;
      }
      if (!variable.empty())
        Erreur<EInvalidOp>(rtl::Format(
            u"Impossible d'assigner une variable (\"%s\") lorsqu'il y a une utilisation d'étiquette !", {variable}));
      // Tried from strictest to loosest: a label alone on its line wins over one that merely
      // begins a line, where "@@A" would also match "@@AB". The last form is needed when the label
      // comes right after the jump, since sauterBlancs has already consumed the line end before
      // it.
      const String motifs[3] = {kCRLF + AllerA + kCRLF, kCRLF + AllerA, AllerA + kCRLF};
      bool trouve = false;
      for (const String& motif : motifs) {
        size_t f = texte.find(motif, debut);
        if (f != String::npos) {
          debut = f + motif.size();
          if (traceParent) ListeMessages.Add(rtl::Format(u"Reprise sur l'étiquette \"%s\"", {rtl::Trim(motif)}));
          AllerA.clear();
          trouve = true;
          break;
        }
      }
      if (!trouve) {
        // A label absent from the rewritten block may belong to the enclosing script, so the child
        // leaves the search to its parent instead of failing.
        if (FAppelDepuisCondition) {
          FRetourAllerA = AllerA;
          break;
        }
        Erreur<EInvalidOp>(rtl::Format(u"Etiquette \"%s\" non trouvée !", {AllerA}));
      }
    } else if (!variable.empty()) {
      if (SurAffectationVariable) SurAffectationVariable(variable, valeur);
      // Variables hold text; 15 decimals keep more of the value than the 6 used between groups.
      Variables.SetValue(variable, TexteFixe(valeur, 15));
    }
  }
  return valeur;
}

// An empty formula is worth 0 rather than an error. FFormuleTraduite keeps the translated text,
// which EvaluerOperations quotes when it logs a syntax error.
double TEvaluateur::EvaluerExpression(const String& Instruction, const String& Variable) {
  FFormuleTraduite = TraduireFormule(Instruction);
  if (FFormuleTraduite.empty() || FFormuleTraduite == u"0") return 0;

  // Nesting is measured on the translated text, before ParentheserPriorites adds groups of its
  // own, so those do not count towards the limit. Parentheses inside brackets are part of a
  // reference and are ignored.
  int niveau = 0, crochets = 0;
  for (char16_t c : FFormuleTraduite) {
    if (c == u'[') ++crochets;
    else if (c == u']' && crochets > 0) --crochets;
    else if (crochets == 0 && c == u'(' && ++niveau > ProfondeurMaxParentheses)
      Erreur<EInvalidOp>(rtl::Format(u"Trop de parenthèses imbriquées (%d niveaux au plus) !",
                                     {ProfondeurMaxParentheses}));
    else if (crochets == 0 && c == u')' && niveau > 0) --niveau;
  }

  String texte = EvaluerParentheses(ParentheserPriorites(FFormuleTraduite), Variable);
  double v;
  if (!LireNombre(texte, v))
    Erreur<rtl::EConvertError>(u"Evaluation de \"" + texte + u"\" impossible");
  return v;
}

// Produces the compact text the later steps expect. A leading "=" is dropped, since it would
// otherwise be read as a comparison with 0.
String TEvaluateur::TraduireFormule(const String& Instruction) {
  String s = TUtilEvaluateur::RemplacerOperateursArobase(rtl::Trim(Instruction));
  if (!s.empty() && s[0] == u'=') s.erase(0, 1);
  s = rtl::StringReplaceAll(s, kCRLF, u" ");
  std::erase(s, u'\0');

  if (Contient(s, u"@SI") || Contient(s, u"@ALORS") || Contient(s, u"@FSI")) {
    // An inline condition becomes a product: "@SI0 A>1 @ALORS0 5 @FSI0" turns into (A>1)*(5),
    // worth 5 when true and 0 when false. Both groups are evaluated whatever the condition gives.
    // Level 0 comes last so that a bare @FSI, accepted for that level alone, is not confused with
    // the closings of numbered levels already replaced.
    for (int n = 9; n >= 0; --n) {
      const String d = Chiffre(n);
      const String si = u"@SI" + d, alors = u"@ALORS" + d, fsi = u"@FSI" + d;
      if (!Contient(s, si)) continue;
      if (n == 0 && !Contient(s, fsi)) s = rtl::StringReplaceAll(s, u"@FSI", fsi);
      if (!Contient(s, alors) || !Contient(s, fsi))
        Erreur<EInvalidOp>(rtl::Format(u"Structure @SI%0:d @ALORS%0:d @FSI%0:d incorrecte !", {n}));
      s = rtl::StringReplaceAll(s, fsi, u")");
      s = rtl::StringReplaceAll(s, si, u"(");
      s = rtl::StringReplaceAll(s, alors, u")*(");
    }
  }

  String sansBlancs;
  sansBlancs.reserve(s.size());
  int crochets = 0;
  for (char16_t c : s) {
    if (c == u'[') ++crochets;
    else if (c == u']' && crochets > 0) --crochets;
    // Blanks inside brackets are kept because they can be part of a reference's name.
    if (c == u' ' && crochets == 0) continue;
    sansBlancs.push_back(c);
  }
  return sansBlancs;
}

// Wraps operators in groups so that a plain left-to-right chain gives the right priorities: 2+3*4
// becomes 2+(3*4). Repeated operators get redundant groups, 2*3*4 becoming ((2*3*4)), which do not
// change the result.
String TEvaluateur::ParentheserPriorites(const String& S) {
  Unites unites = Decouper(S);
  std::vector<char16_t>& u = unites.c;
  auto inserer = [&u](size_t pos, char16_t c) { u.insert(u.begin() + static_cast<ptrdiff_t>(pos), c); };

  // A negative operand after an operator is grouped: 2*-3 -> 2*(-3).
  for (size_t i = 1; i + 1 < u.size(); ++i) {
    // This pass must come first: the next one ends a right operand at "-", and would cut 2*-3 into
    // (2*)-3. The operand runs to the next operator at its own level or to the enclosing ")".
    if (u[i] != u'-' || !EstOperateur(u[i - 1])) continue;
    size_t j = i + 1;
    for (int niveau = 0; j < u.size(); ++j) {
      char16_t c = u[j];
      if (c == u'(') ++niveau;
      else if (c == u')') {
        if (niveau == 0) break;
        --niveau;
      } else if (niveau == 0 && EstOperateur(c)) break;
    }
    inserer(j, u')');
    inserer(i, u'(');
    // The insertion moved the "-" one place right; stepping over it keeps it from being examined
    // again.
    ++i;
  }

  for (size_t i = 0; i + 1 < u.size(); ++i) {
    char16_t c = u[i];
    if (EstPrefixe(c)) {
      // Its operand is the parenthesised group that follows; without one the
      // operator stands alone in its group, which the chain refuses.
      size_t fin = i + 1;
      if (u[i + 1] == u'(') {
        size_t j = i + 1;
        for (int niveau = 0; j < u.size(); ++j) {
          if (u[j] == u'(') ++niveau;
          else if (u[j] == u')' && --niveau == 0) break;
        }
        fin = j < u.size() ? j + 1 : u.size();
      }
      // A prefix operator needs a chain of its own because Operation ignores the left value for
      // it.
      inserer(fin, u')');
      inserer(i, u'(');
      ++i;
    } else if (EstHautePriorite(c)) {
      // The right side extends to the next "+" or "-" at the same level, or to the enclosing ")";
      // the left side is searched the same way backwards.
      size_t droite = i + 1;
      for (int niveau = 0; droite < u.size(); ++droite) {
        char16_t cd = u[droite];
        if (cd == u'(') ++niveau;
        else if (cd == u')') {
          if (niveau == 0) break;
          --niveau;
        } else if (niveau == 0 && (cd == u'+' || cd == u'-')) break;
      }
      size_t gauche = i;
      for (int niveau = 0; gauche > 0; --gauche) {
        char16_t cg = u[gauche - 1];
        if (cg == u')') ++niveau;
        else if (cg == u'(') {
          if (niveau == 0) break;
          --niveau;
        } else if (niveau == 0 && (cg == u'+' || cg == u'-')) break;
      }
      inserer(droite, u')');
      inserer(gauche, u'(');
      // The operator now sits one place further on. Without this step the loop would meet it again
      // and wrap it forever.
      ++i;
    }
  }
  return Recoller(unites);
}

String TEvaluateur::EvaluerParentheses(const String& S, const String& Variable) {
  // Innermost group first: the first ")" closes the last "(" opened before
  // it; each group is replaced by its value's text.
  String s = S;
  std::vector<size_t> ouvertes;
  int crochets = 0;
  size_t i = 0;
  while (i < s.size()) {
    char16_t c = s[i];
    if (c == u'[') ++crochets;
    else if (c == u']' && crochets > 0) --crochets;
    else if (crochets == 0 && c == u'(') ouvertes.push_back(i);
    else if (crochets == 0 && c == u')') {
      // A ")" that closes nothing is a syntax error.
      if (ouvertes.empty()) {
        throw EInvalidArgument(FLigneEnCours + u" \r\n" + rtl::Format(u"Erreur de syntaxe \"%s\" !", {s}));
      }
      size_t q = ouvertes.back();
      ouvertes.pop_back();
      String contenu = s.substr(q + 1, i - q - 1);
      // A group holding a jump label is not a number: it only loses its parentheses, so
      // (1)*(@@_A0) becomes 1.000000*@@_A0 and the enclosing chain decides on the jump.
      String valeur = TUtilEvaluateur::CommencePar(contenu, u"@@") ? contenu : EvaluerOperations(contenu, Variable);
      s.replace(q, i - q + 1, valeur);
      // Scanning resumes just after the inserted value. The positions left in ouvertes stay valid
      // because the text before q has not moved.
      i = q + valeur.size();
      continue;
    }
    ++i;
  }
  return EvaluerOperations(s, Variable);
}

// Folds a chain without groups from left to right, starting from 0, and returns the result as text
// for the enclosing group.
String TEvaluateur::EvaluerOperations(const String& Chaine, const String& Variable) {
  double valeur = 0;
  size_t pos = 0;
  while (pos < Chaine.size()) {
    // RetirerEltStx: an operator, an optional "-" and its operand, or the
    // first operand alone.
    size_t j = pos;
    if (EstOperateur(Chaine[j])) {
      if (Chaine.size() - pos == 1) {
        String reste = Chaine.substr(pos);
        ZYMLog::Signaler(u"TEvaluateur.RetirerEltStx : " + rtl::Format(u"Erreur de syntaxe \"%s\" = %s (\"%s\")",
                                                                      {reste, FFormuleTraduite, FLigneEnCours}));
        throw EInvalidArgument(FLigneEnCours + u" \r\n" + rtl::Format(u"Erreur de syntaxe \"%s\" !", {reste}));
      }
      ++j;
      if (j < Chaine.size() && Chaine[j] == u'-') ++j;
    }
    // Operators inside brackets belong to the reference, so [A-B] is a single operand.
    for (int crochets = 0; j < Chaine.size(); ++j) {
      char16_t c = Chaine[j];
      if (c == u'[') ++crochets;
      else if (c == u']') {
        if (crochets > 0) --crochets;
      } else if (crochets == 0 && EstOperateur(c)) break;
    }
    String element = Chaine.substr(pos, j - pos);
    pos = j;

    // Multiplying by a label is how a condition jumps. The jump is requested only when the value
    // so far is exactly 1; otherwise the label is ignored and the next statement runs.
    if (element.size() >= 3 && element[1] == u'@' && element[2] == u'@') {
      if (element[0] != u'*') Erreur<rtl::EConvertError>(u"Erreur de syntaxe (" + element + u") !");
      if (valeur == 1) AllerA = element.substr(1, 255);
      continue;
    }

    // A negative group value leaves two signs side by side: 2-(-3) arrives as 2--3.000000, whose
    // second element becomes +3.000000, giving 5. After another operator, as in 2*-3, the sign is
    // removed and applied to the operand below.
    element = rtl::StringReplaceAll(element, u"--", u"+");
    // The first operand has no operator; an implicit "+" adds it to the initial 0.
    if (!EstOperateur(element[0])) element.insert(element.begin(), u'+');
    bool negatif = false;
    if (element.size() > 1 && element[1] == u'-') {
      element.erase(1, 1);
      negatif = true;
    }
    double r = ValeurOperande(element.substr(1), element, Variable);
    if (negatif) r = -r;
    valeur = Operation(element[0], valeur, r);
  }
  // Each group's value is rounded to six decimals before it is used again: (1/3)*3 gives
  // 0.333333*3, that is 0.999999.
  String texte = TexteFixe(valeur, 6);
  // Infinity is detected here, on the text, so an overflowing power or the logarithm of 0 is
  // reported once its chain ends.
  if (Contient(texte, u"INF")) Erreur<EOverflow>(u"Opération entrainant un calcul d'infini !");
  return texte;
}

// Resolves an operand as a number first, then as a non-empty variable, and last through the
// handlers. An empty variable therefore falls through to the handlers. Element serves only the
// error messages.
double TEvaluateur::ValeurOperande(const String& Operande, const String& Element, const String& Variable) {
  double v;
  if (LireNombre(Operande, v)) return v;
  String texte;
  if (ValeurVariable(Operande, texte) && !texte.empty()) {
    if (!LireNombre(texte, v)) Erreur<rtl::EConvertError>(u"Evaluation de \"" + Element + u"\" impossible");
    if (Debug) ListeMessages.Add(Operande + u" = " + rtl::FloatToStr(v));
    return v;
  }
  if (!SurErreurConversion && !SurErreurConversionEval && !SurErreurConversionEvalAffectation)
    Erreur<rtl::EConvertError>(u"Evaluation de \"" + Element + u"\" impossible");

  String operande = TUtilEvaluateur::Remplacer(Operande, {{kCodeParOuvrante, u'('}, {kCodeParFermante, u')'}});
  // The handlers receive the operand with its real brackets, which had to be written as codes to
  // pass through the parser as ordinary characters.
  operande = rtl::StringReplaceAll(rtl::StringReplaceAll(operande, u"#22", u"["), u"#23", u"]");
  v = 0;
  try {
    // All the handlers that are set are called in turn, and the last one gives the value.
    if (SurErreurConversion) v = SurErreurConversion(operande);
    if (SurErreurConversionEval) v = SurErreurConversionEval(*this, operande);
    if (SurErreurConversionEvalAffectation) v = SurErreurConversionEvalAffectation(*this, operande, Variable);
  } catch (rtl::Exception& e) {
    // The same exception goes on with its type kept; only its message gains the statement and the
    // operand.
    e.SetMessage(e.Message() + kCRLF + FLigneEnCours + kCRLF + u"Evaluation de \"" + operande + u"\" impossible");
    throw;
  }
  if (Debug) ListeMessages.Add(operande + u" = " + rtl::FloatToStr(v));
  return v;
}

double TEvaluateur::Operation(char16_t Operateur, double Gauche, double Droite) {
  // The integer part of an operand of the bitwise operators; beyond 64 bits
  // the run time refuses the conversion.
  auto entier64 = [this](double x) -> int64_t {
    // Written as a negated "less than" so that a NaN, which fails every ordering comparison, is
    // refused too.
    if (!(std::fabs(x) < 9223372036854775807.0)) Erreur<EInvalidOp>(u"Opération en virgule flottante incorrecte");
    return static_cast<int64_t>(std::trunc(x));
  };
  auto division = [&](bool modulo) -> double {
    if (Droite == 0) {
      if (IgnorerDivParZero) return 0;
      Erreur<EZeroDivide>(modulo ? u"Modulo par zéro !" : u"Division entière par zéro !");
    }
    if (Gauche != std::trunc(Gauche) || Droite != std::trunc(Droite))
      Erreur<EMathError>(modulo ? u"Modulo impossible avec des décimals !"
                                : u"Dision entière impossible avec des décimals !");
    // Integer division works on whole operands within the 32-bit range.
    const double bas = -2147483648.0, haut = 2147483647.0;
    if (Gauche < bas || Gauche > haut || Droite < bas || Droite > haut)
      Erreur<rtl::ERangeError>(u"Erreur de vérification d'étendue");
    // In 64 bits so that the lowest integer divided by -1 does not overflow.
    int64_t l = static_cast<int64_t>(Gauche), r = static_cast<int64_t>(Droite);
    // Both results follow truncation towards zero: -7 by 2 gives -3, with a remainder of -1.
    return static_cast<double>(modulo ? l % r : l / r);
  };
  switch (Operateur) {
    case u'+': return Gauche + Droite;
    case u'-': return Gauche - Droite;
    case u'*': return Gauche * Droite;
    case u'/':
      if (Droite == 0) {
        if (IgnorerDivParZero) return 0;
        Erreur<EZeroDivide>(u"Division par zéro !");
      }
      return Gauche / Droite;
    case u'^': {
      double p = std::pow(Gauche, Droite);
      // Typically a negative base with a fractional exponent, such as (-8)^0.5.
      if (std::isnan(p)) Erreur<EMathError>(u"Puissance interdite !");
      return p;
    }
    case u'=': return Gauche == Droite ? 1 : 0;
    case u'<': return Gauche < Droite ? 1 : 0;
    case u'>': return Gauche > Droite ? 1 : 0;
    case 3: return Gauche >= Droite ? 1 : 0;
    case 4: return Gauche <= Droite ? 1 : 0;
    case 5: return Gauche == Droite ? 0 : 1;
    // The three bitwise operators are true only when the combined bits equal exactly 1: 3 and 1
    // give 1, but 2 and 2 give 0. They are meant to receive the 0 or 1 of a comparison.
    case 38: return (entier64(Gauche) & entier64(Droite)) == 1 ? 1 : 0;
    case 1: return (entier64(Gauche) ^ entier64(Droite)) == 1 ? 1 : 0;
    case 124: return (entier64(Gauche) | entier64(Droite)) == 1 ? 1 : 0;
    // Any value other than 1 counts as false here, so 2 is negated to 1.
    case 2: return Droite != 1 ? 1 : 0;
    case 6: return std::log(Droite);
    case 7: return Gauche > Droite ? Gauche : Droite;
    case 8: return Gauche < Droite ? Gauche : Droite;
    case 14: return std::fabs(Droite);
    case 15: return static_cast<double>(ZYMFormater::Arrondi(Droite));
    case 16: return std::trunc(Droite);
    case 17:
      // Beyond the currency range the run time refuses the conversion.
      if (!(std::fabs(Droite) < 922337203685477.0)) Erreur<EInvalidOp>(u"Opération en virgule flottante incorrecte");
      return ZYMFormater::ArrondiMonnetaire(Droite).ToDouble();
    case 18: return ZYMFormater::ArrondiDecimal(Droite, 4);
    case 24: return static_cast<double>(ZYMFormater::ArrondiSuperieur(Droite));
    case 25: return division(false);
    case 26: return division(true);
    // Cuts to three decimals without rounding: 1.2349 becomes 1234.9, then 1234, then 1.234.
    case 27: return std::trunc(Droite * 1000) / 1000;
    // Reached by an operator code that EstOperateur accepts but that has no case above.
    default:
      throw EInvalidArgument(FLigneEnCours + u" \r\n" +
                             rtl::Format(u"Erreur de syntaxe \"%s\" !", {String(1, Operateur)}));
  }
}

// Flattens the block, nested levels included, into one script of labels and jumps, so a single
// child evaluator runs it. The value returned is that of the last statement the child evaluated.
double TEvaluateur::EvaluerCondition(const String& Instruction, const String& Variable) {
  String s = Instruction;
  // A bare label inside a block is a jump.
  if (Contient(s, u"@@") && !Contient(s, u"@VAS")) s = rtl::StringReplaceAll(s, u"@@", u"@VAS @@");
  // Keywords without a level number are given level 0. Requiring a separator after the keyword
  // leaves numbered ones such as @SI1 untouched.
  for (const char16_t* motCle : {u"@SI", u"@ALORS", u"@SINON"}) {
    for (const char16_t* suite : {u" ", u"(", u"\r\n"}) {
      const String m = motCle;
      s = rtl::StringReplaceAll(s, m + suite, m + u"0" + suite);
    }
  }
  // Handled apart from the other keywords because @FSI may be the very last thing in the text,
  // with no separator after it.
  for (size_t p = s.find(u"@FSI"); p != String::npos; p = s.find(u"@FSI", p + 4)) {
    if (p + 4 >= s.size() || s[p + 4] < u'0' || s[p + 4] > u'9') s.insert(p + 4, u"0");
  }

  // Each level becomes an inline condition whose value is a jump to its
  // "then" label, followed by jumps to the "else" part and to the end.
  for (int i = 0; i <= 9; ++i) {
    const String d = Chiffre(i);
    // Must be read before @SINON is replaced below, since it decides where a false condition
    // jumps: to the "else" label _S or directly to the end label _F.
    const bool avecSinon = Contient(s, u"@SINON" + d);
    s = rtl::StringReplaceAll(s, u"@FSI" + d, u";\r\n££_F" + d);
    s = rtl::StringReplaceAll(s, u"@SINON" + d, u";\r\n@VAS @@_F" + d + u";\r\n@@_S" + d + u"\r\n");
    // With an "else" part, level 0 becomes: condition jumping to @@_A0; @VAS @@_S0; label @@_A0
    // and the "then" part; @VAS @@_F0; label @@_S0 and the "else" part; label @@_F0. A true
    // condition thus skips the first @VAS, and a false one falls onto it.
    s = rtl::StringReplaceAll(s, u"@ALORS" + d,
                              u"£ALORS" + d + u" @@_A" + d + u" @FSI" + d + u";\r\n@VAS @@_" +
                                  (avecSinon ? u"S" : u"F") + d + u";\r\n@@_A" + d + u"\r\n");
  }
  // The "£" marks must be gone before the child runs, because Calculer turns any "£" left in a
  // statement into ";".
  s = rtl::StringReplaceAll(s, u"£ALORS", u"@ALORS");
  s = rtl::StringReplaceAll(s, u"££_F", u"@@_F");

  TEvaluateur enfant;
  enfant.SurErreurConversion = SurErreurConversion;
  enfant.SurErreurConversionEval = SurErreurConversionEval;
  enfant.SurErreurConversionEvalAffectation = SurErreurConversionEvalAffectation;
  enfant.SurAffectationVariable = SurAffectationVariable;
  enfant.Variables = Variables;
  enfant.Debug = Debug;
  // Makes the child reduce @SI inline, accept a longer text and hand unresolved labels back.
  enfant.FAppelDepuisCondition = true;
  enfant.Formule = s;
  double valeur = enfant.Calculer(Variable);
  if (Debug) ListeMessages.Add(enfant.ListeMessages.Text());
  // Empty when the block ended normally; otherwise the label, or @@STOP, that the calling loop
  // must act on.
  AllerA = enfant.FRetourAllerA;
  return valeur;
}
