/*
 * Rewrites Jet SQL as SQLite SQL and gives an SQLite connection the functions and the collation
 * that the rewritten text uses. TraduireJetVersSQLite cuts the text into tokens, renames words,
 * runs four passes that edit the token list in place, then joins the tokens back into a text. Its
 * output calls jet_ functions and sorts with JETTEXTE, so EnregistrerFonctionsJet must have run on
 * the connection before that output is prepared. Both halves share one date format, ISO text, with
 * a bare HH:MM:SS for a time alone. AliasDesTables uses the same tokenizer but only reports the
 * tables named after FROM and JOIN. Text that cannot be tokenized or rewritten raises
 * EOleException.
 */
#include "platform/ado/JetSQLite.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/ado/AdoErreur.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Format.h"

namespace ado {

using rtl::StringView;
namespace {

// Blanks are tokens too, so joining the texts back keeps the spacing of the order. Passes that
// look at neighbours must therefore step over Blanc, with Suivant and Precedent.
enum class Jeton { Blanc, Mot, Crochets, Chaine, Nombre, Date, Operateur, ParG, ParD, Virgule, PointVirgule };

struct Tok {
  Jeton type;
  // Crochets keeps its brackets, which SQLite also accepts around a name. Chaine and Date lose
  // their delimiters and must be quoted again on output.
  String texte;   // as written; for Chaine/Date the value between the delimiters
};

// Everything from 0x80 up counts as a letter, so an accented name such as Référence stays one
// word.
bool EstLettre(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c >= 0x80;
}
bool EstChiffre(char16_t c) { return c >= u'0' && c <= u'9'; }

String Majuscules(const String& s) { return rtl::UpperCase(s); }

// Cuts the text from left to right, the first character deciding the kind of token. Words inside
// quotes or brackets end up in Chaine or Crochets tokens, so the later passes cannot take them for
// keywords.
std::vector<Tok> Decouper(StringView s) {
  std::vector<Tok> out;
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    char16_t c = s[i];
    size_t d = i;
    if (c <= u' ') {
      while (i < n && s[i] <= u' ') ++i;
      out.push_back({Jeton::Blanc, String(s.substr(d, i - d))});
    } else if (c == u'\'' || c == u'"') {
      String v;
      ++i;
      for (;;) {
        if (i >= n) throw EOleException(u"Erreur de syntaxe : chaîne non terminée dans l'expression de requête.");
        // A doubled delimiter stands for one character of the text: 'l''eau' gives l'eau. The
        // other kind of quote is an ordinary character here, so "l'eau" gives the same value.
        if (s[i] == c) {
          if (i + 1 < n && s[i + 1] == c) {
            v += c;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        v += s[i++];
      }
      out.push_back({Jeton::Chaine, v});
    } else if (c == u'[') {
      size_t f = s.find(u']', i);
      if (f == StringView::npos) throw EOleException(u"Erreur de syntaxe : crochet non fermé dans l'expression de requête.");
      out.push_back({Jeton::Crochets, String(s.substr(i, f - i + 1))});
      i = f + 1;
    } else if (c == u'#') {
      size_t f = s.find(u'#', i + 1);
      if (f == StringView::npos) throw EOleException(u"Erreur de syntaxe dans la date de l'expression de requête.");
      out.push_back({Jeton::Date, String(s.substr(i + 1, f - i - 1))});
      i = f + 1;
    } else if (EstChiffre(c) || (c == u'.' && i + 1 < n && EstChiffre(s[i + 1]))) {
      while (i < n && (EstChiffre(s[i]) || s[i] == u'.')) ++i;
      // The exponent belongs to the number only if a digit follows, directly or after a sign:
      // 12e-3 is one number, while 12em gives the number 12 and the word em.
      if (i < n && (s[i] == u'e' || s[i] == u'E') && i + 1 < n &&
          (EstChiffre(s[i + 1]) || ((s[i + 1] == u'+' || s[i + 1] == u'-') && i + 2 < n && EstChiffre(s[i + 2])))) {
        i += 2;
        while (i < n && EstChiffre(s[i])) ++i;
      }
      out.push_back({Jeton::Nombre, String(s.substr(d, i - d))});
    } else if (EstLettre(c)) {
      while (i < n && (EstLettre(s[i]) || EstChiffre(s[i]))) ++i;
      out.push_back({Jeton::Mot, String(s.substr(d, i - d))});
    } else if (c == u'(') {
      out.push_back({Jeton::ParG, u"("});
      ++i;
    } else if (c == u')') {
      out.push_back({Jeton::ParD, u")"});
      ++i;
    } else if (c == u',') {
      out.push_back({Jeton::Virgule, u","});
      ++i;
    } else if (c == u';') {
      out.push_back({Jeton::PointVirgule, u";"});
      ++i;
    } else {
      // Two-character operators are tried at the current position and replace the single
      // character, so <> is not split into < and >. Any character without a branch of its own,
      // such as & or a lone dot, becomes a one-character operator.
      static const char16_t* doubles[] = {u"<>", u"<=", u">=", u"!=", u"||", u"=="};
      String op(1, c);
      for (auto dop : doubles)
        if (i + 1 < n && s[i] == dop[0] && s[i + 1] == dop[1]) op = dop;
      i += op.size();
      out.push_back({Jeton::Operateur, op});
    }
  }
  return out;
}

String Nombre2(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", v);
  return rtl::FromUtf8(b);
}

// Jet reads #m/d/yyyy# (US order) and #yyyy-mm-dd#, with an optional time.
String DateJetEnIso(const String& brut) {
  // Gives the form LireDate reads: 1/15/2024 becomes 2024-01-15, and a time without a date stays
  // HH:MM:SS. ISO texts with four-digit years sort in date order, so SQLite can compare them as
  // plain text.
  String t = rtl::Trim(brut);
  int y = 0, m = 0, d = 0, h = 0, mi = 0, se = 0;
  bool date = false, heure = false;
  std::string u = rtl::ToUtf8(t);
  char ampm[3] = {0};
  int lus = 0;
  if (std::sscanf(u.c_str(), "%d-%d-%d%n", &y, &m, &d, &lus) == 3 ||
      std::sscanf(u.c_str(), "%d/%d/%d%n", &m, &d, &y, &lus) == 3) {
    date = true;
    // Two-digit years turn at 30: 29 is read as 2029 and 30 as 1930. FDateSerial and FDateValue
    // use the same limit, and the three must agree.
    if (y < 100) y += y < 30 ? 2000 : 1900;
  } else {
    // Without a date, the scan for a time starts again from the first character.
    lus = 0;
  }
  const char* reste = u.c_str() + lus;
  while (*reste == ' ') ++reste;
  if (*reste) {
    int k = std::sscanf(reste, "%d:%d:%d %2s", &h, &mi, &se, ampm);
    if (k < 2) {
      se = 0;
      k = std::sscanf(reste, "%d:%d %2s", &h, &mi, ampm);
    }
    if (k < 2) throw EOleException(u"Erreur de syntaxe dans la date de l'expression de requête « #" + brut + u"# ».");
    // 2:05:30 PM gives 14:05:30. Hour 12 is the exception on both sides: it stays 12 with PM and
    // becomes 0 with AM.
    if ((ampm[0] == 'P' || ampm[0] == 'p') && h < 12) h += 12;
    if ((ampm[0] == 'A' || ampm[0] == 'a') && h == 12) h = 0;
    heure = true;
  }
  if (!date && !heure) throw EOleException(u"Erreur de syntaxe dans la date de l'expression de requête « #" + brut + u"# ».");
  String r;
  if (date) r = rtl::IntToStr(y) + u"-" + Nombre2(m) + u"-" + Nombre2(d);
  if (heure) r += (date ? u" " : u"") + Nombre2(h) + u":" + Nombre2(mi) + u":" + Nombre2(se);
  return r;
}

// Quotes a value for SQLite, doubling the single quotes inside it: l'eau is written 'l''eau'.
String Citer(const String& v) { return u"'" + rtl::StringReplaceAll(v, u"'", u"''") + u"'"; }

// Compares without regard to case, and only Mot tokens can match: a column written [Order] is not
// the keyword ORDER.
bool EstMot(const Tok& t, const char16_t* m) { return t.type == Jeton::Mot && rtl::SameText(t.texte, m); }

// Gives v.size() when nothing but blanks follows, so callers must test the index before they use
// it.
size_t Suivant(const std::vector<Tok>& v, size_t i) {
  ++i;
  while (i < v.size() && v[i].type == Jeton::Blanc) ++i;
  return i;
}
// Gives npos when nothing but blanks comes before. Suivant marks the end differently, with
// v.size().
size_t Precedent(const std::vector<Tok>& v, size_t i) {
  while (i > 0) {
    --i;
    if (v[i].type != Jeton::Blanc) return i;
  }
  return String::npos;
}

// Index of the parenthesis matching the one at i (either direction).
size_t Correspondante(const std::vector<Tok>& v, size_t i) {
  // Without a partner, the forward search gives v.size() and the backward one npos. A token other
  // than ParG at i is taken as a closing parenthesis and searched backward.
  int prof = 0;
  if (v[i].type == Jeton::ParG) {
    for (size_t k = i; k < v.size(); ++k) {
      if (v[k].type == Jeton::ParG) ++prof;
      if (v[k].type == Jeton::ParD && --prof == 0) return k;
    }
    return v.size();
  }
  for (size_t k = i + 1; k-- > 0;) {
    if (v[k].type == Jeton::ParD) ++prof;
    if (v[k].type == Jeton::ParG && --prof == 0) return k;
  }
  return String::npos;
}

// Words and operators that bind looser than & and so end its operands.
bool ArreteOperande(const Tok& t) {
  static const std::set<String> mots = {
      u"AND", u"OR", u"NOT", u"XOR", u"LIKE", u"AS", u"IS", u"IN", u"BETWEEN", u"SELECT", u"FROM", u"WHERE",
      u"ORDER", u"GROUP", u"BY", u"HAVING", u"ON", u"THEN", u"ELSE", u"WHEN", u"END", u"CASE", u"JOIN",
      u"INNER", u"LEFT", u"RIGHT", u"OUTER", u"DISTINCT", u"DISTINCTROW", u"UNION", u"VALUES", u"SET",
      u"INTO", u"ASC", u"DESC", u"ALL", u"TOP", u"LIMIT", u"UPDATE", u"DELETE", u"INSERT"};
  // Arithmetic operators do not stop an operand: in a + 1 & b the left operand is a + 1. Mod has
  // already become % when this is asked, so it does not stop one either.
  switch (t.type) {
    case Jeton::Virgule:
    case Jeton::PointVirgule:
    // Met when walking left, this is the parenthesis that encloses the operand. Walking right,
    // RemplacerEsperluettes jumps over a whole group before it asks here.
    case Jeton::ParG:
      return true;
    case Jeton::Operateur:
      return t.texte == u"=" || t.texte == u"<>" || t.texte == u"<" || t.texte == u">" || t.texte == u"<=" ||
             t.texte == u">=" || t.texte == u"!=" || t.texte == u"&" || t.texte == u"==";
    case Jeton::Mot:
      return mots.count(Majuscules(t.texte)) > 0;
    default:
      return false;
  }
}

// a & b & c -> jet_cat(a, b, c): Jet's & reads NULL as an empty text.
void RemplacerEsperluettes(std::vector<Tok>& v) {
  // Each turn takes the first & left in the list and turns its whole chain into one call. An &
  // inside a parenthesized operand waits for a later turn: a & (b & c) & d first becomes
  // jet_cat(a, (b & c), d), then the inner pair becomes jet_cat(b, c). Each turn removes at least
  // one &, so the loop ends.
  for (;;) {
    size_t amp = String::npos;
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i].type == Jeton::Operateur && v[i].texte == u"&") {
        amp = i;
        break;
      }
    if (amp == String::npos) return;
    // Left operand.
    size_t debut = amp;
    // Walks left as far as the operand reaches. A closing parenthesis jumps to its partner and the
    // walk goes on from there, which also takes in the function name before the parenthesis.
    for (size_t k = Precedent(v, amp); k != String::npos; k = Precedent(v, k)) {
      if (v[k].type == Jeton::ParD) {
        k = Correspondante(v, k);
        if (k == String::npos) break;
        debut = k;
        continue;
      }
      if (ArreteOperande(v[k])) break;
      debut = k;
    }
    if (debut == amp) throw EOleException(u"Erreur de syntaxe : opérande manquant avant « & ».");
    std::vector<std::vector<Tok>> operandes;
    operandes.emplace_back(v.begin() + static_cast<long>(debut), v.begin() + static_cast<long>(amp));
    size_t pos = amp;
    size_t fin = amp;
    // Collects the right operands of the chain, one for each &. dernier is the last token that
    // belongs to the operand, so blanks after it stay outside the call.
    while (pos < v.size() && v[pos].type == Jeton::Operateur && v[pos].texte == u"&") {
      size_t k = pos + 1;
      size_t dernier = String::npos;
      while (k < v.size()) {
        if (v[k].type == Jeton::Blanc) {
          ++k;
          continue;
        }
        if (v[k].type == Jeton::ParG) {
          size_t m = Correspondante(v, k);
          if (m >= v.size()) break;
          dernier = m;
          k = m + 1;
          continue;
        }
        // A closing parenthesis here was opened before the operand, since groups opened inside it
        // were skipped above.
        if (ArreteOperande(v[k]) || v[k].type == Jeton::ParD) break;
        dernier = k;
        ++k;
      }
      if (dernier == String::npos) throw EOleException(u"Erreur de syntaxe : opérande manquant après « & ».");
      operandes.emplace_back(v.begin() + static_cast<long>(pos + 1), v.begin() + static_cast<long>(dernier + 1));
      fin = dernier;
      pos = Suivant(v, dernier);
      if (pos < v.size() && !(v[pos].type == Jeton::Operateur && v[pos].texte == u"&")) break;
    }
    std::vector<Tok> appel = {{Jeton::Mot, u"jet_cat"}, {Jeton::ParG, u"("}};
    for (size_t o = 0; o < operandes.size(); ++o) {
      if (o) appel.push_back({Jeton::Virgule, u","});
      appel.insert(appel.end(), operandes[o].begin(), operandes[o].end());
    }
    appel.push_back({Jeton::ParD, u")"});
    // debut and fin are the first and last token of the chain. The edit shifts the indexes after
    // it, so the next turn searches again from the start.
    v.erase(v.begin() + static_cast<long>(debut), v.begin() + static_cast<long>(fin + 1));
    v.insert(v.begin() + static_cast<long>(debut), appel.begin(), appel.end());
  }
}

// SELECT [DISTINCT] TOP n ... -> SELECT [DISTINCT] ... LIMIT n, at the end of
// the SELECT the TOP belongs to (a sub-query ends at its closing parenthesis).
void RemplacerTop(std::vector<Tok>& v) {
  // SELECT TOP 5 x FROM T ORDER BY x; gives SELECT x FROM T ORDER BY x LIMIT 5; with the limit
  // before the semicolon. The scan goes on after each SELECT, so a sub-query with its own TOP gets
  // its own LIMIT.
  for (size_t i = 0; i < v.size(); ++i) {
    if (!EstMot(v[i], u"SELECT")) continue;
    size_t k = Suivant(v, i);
    if (k < v.size() && (EstMot(v[k], u"DISTINCT") || EstMot(v[k], u"ALL"))) k = Suivant(v, k);
    if (k >= v.size() || !EstMot(v[k], u"TOP")) continue;
    size_t nb = Suivant(v, k);
    if (nb >= v.size() || v[nb].type != Jeton::Nombre)
      throw EOleException(u"Erreur de syntaxe : TOP doit être suivi d'un nombre.");
    size_t apres = Suivant(v, nb);
    if (apres < v.size() && EstMot(v[apres], u"PERCENT"))
      throw EOleException(u"TOP n PERCENT n'est pas géré sur cette base.");
    String limite = v[nb].texte;
    v.erase(v.begin() + static_cast<long>(k), v.begin() + static_cast<long>(nb + 1));
    // Depth is counted from the SELECT itself. The parenthesis that takes it below zero is the one
    // that closes this sub-query, and the limit must go before it.
    int prof = 0;
    size_t fin = v.size();
    for (size_t j = k; j < v.size(); ++j) {
      if (v[j].type == Jeton::ParG) ++prof;
      if (v[j].type == Jeton::ParD && --prof < 0) {
        fin = j;
        break;
      }
      if (v[j].type == Jeton::PointVirgule && prof == 0) {
        fin = j;
        break;
      }
    }
    v.insert(v.begin() + static_cast<long>(fin), {{Jeton::Blanc, u" "}, {Jeton::Mot, u"LIMIT"}, {Jeton::Blanc, u" "},
                                                   {Jeton::Nombre, limite}});
  }
}

// DELETE * FROM T, DELETE T.* FROM T -> DELETE FROM T
void RemplacerDelete(std::vector<Tok>& v) {
  for (size_t i = 0; i < v.size(); ++i) {
    if (!EstMot(v[i], u"DELETE")) continue;
    size_t k = Suivant(v, i);
    size_t from = k;
    while (from < v.size() && !EstMot(v[from], u"FROM")) from = Suivant(v, from);
    // Nothing stands between DELETE and FROM, or there is no FROM at all: the order is left as it
    // is.
    if (from >= v.size() || from == k) continue;
    // The blanks on both sides of the list go with it, so one is put back to keep DELETE and FROM
    // apart.
    v.erase(v.begin() + static_cast<long>(i + 1), v.begin() + static_cast<long>(from));
    v.insert(v.begin() + static_cast<long>(i + 1), {Jeton::Blanc, u" "});
  }
}

// ORDER BY terms sort texts as Jet does (without regard to case, accents
// after their letter); numbers are untouched by a collation.
void TrierCommeJet(std::vector<Tok>& v) {
  // ORDER BY Nom DESC, Id becomes ORDER BY Nom COLLATE JETTEXTE DESC, Id COLLATE JETTEXTE. Commas
  // inside parentheses, as between the arguments of a function, do not end a term.
  for (size_t i = 0; i < v.size(); ++i) {
    if (!EstMot(v[i], u"ORDER")) continue;
    size_t by = Suivant(v, i);
    if (by >= v.size() || !EstMot(v[by], u"BY")) continue;
    size_t k = by + 1;
    int prof = 0;
    size_t dernier = String::npos;  // last token of the current term
    // Closes the current term and gives the new index of the token at pos. COLLATE has to come
    // before ASC or DESC in SQLite, hence the two places of insertion. Both insert four tokens,
    // all before pos, so the scan must move by four or it would read the same tokens again.
    auto fermer = [&](size_t pos) {
      if (dernier == String::npos) return pos;
      if (EstMot(v[dernier], u"ASC") || EstMot(v[dernier], u"DESC"))
        v.insert(v.begin() + static_cast<long>(dernier), {{Jeton::Mot, u"COLLATE"}, {Jeton::Blanc, u" "},
                                                          {Jeton::Mot, u"JETTEXTE"}, {Jeton::Blanc, u" "}});
      else
        v.insert(v.begin() + static_cast<long>(dernier + 1), {{Jeton::Blanc, u" "}, {Jeton::Mot, u"COLLATE"},
                                                              {Jeton::Blanc, u" "}, {Jeton::Mot, u"JETTEXTE"}});
      dernier = String::npos;
      return pos + 4;
    };
    for (; k < v.size(); ++k) {
      const Tok& t = v[k];
      if (t.type == Jeton::ParG) ++prof;
      // Going below zero means the ORDER BY sits in a sub-query that ends here.
      if (t.type == Jeton::ParD && --prof < 0) break;
      if (prof == 0 && (t.type == Jeton::PointVirgule || EstMot(t, u"LIMIT") || EstMot(t, u"UNION"))) break;
      if (prof == 0 && t.type == Jeton::Virgule) {
        k = fermer(k);
        continue;
      }
      if (t.type != Jeton::Blanc) dernier = k;
    }
    k = fermer(k);
    i = k;
  }
}

// The Jet functions whose calls get the jet_ prefix. Each name needs an entry in
// EnregistrerFonctionsJet, or SQLite refuses the translated text for an unknown function.
// Functions outside the list, such as Sum, go to SQLite under their own name.
const std::set<String>& FonctionsJet() {
  static const std::set<String> f = {
      u"LEFT", u"RIGHT", u"MID", u"LEN", u"NZ", u"ISNULL", u"UCASE", u"LCASE", u"INSTR", u"CSTR", u"CINT",
      u"CLNG", u"CDBL", u"CCUR", u"CSNG", u"CBOOL", u"INT", u"FIX", u"ROUND", u"VAL", u"DATESERIAL", u"DATEVALUE",
      u"TIMESERIAL", u"YEAR", u"MONTH", u"DAY", u"HOUR", u"MINUTE", u"SECOND", u"NOW", u"FORMAT", u"SPACE",
      u"SGN", u"STR"};
  return f;
}

}  // namespace

// Word by word replacement comes first, then the passes that move tokens, then the output. Only
// the output turns Chaine and Date tokens into SQLite literals.
String TraduireJetVersSQLite(StringView jet) {
  std::vector<Tok> v = Decouper(jet);
  for (size_t i = 0; i < v.size(); ++i) {
    Tok& t = v[i];
    if (t.type == Jeton::Mot) {
      String m = Majuscules(t.texte);
      size_t av = Precedent(v, i);
      // After a dot the word is a column name: T.Left or T.True must stay as written.
      bool qualifie = av != String::npos && v[av].type == Jeton::Operateur && v[av].texte == u".";
      size_t ap = Suivant(v, i);
      // LEFT and RIGHT are also join words. Only a parenthesis right after them makes them
      // functions, so LEFT JOIN is left alone.
      bool appel = ap < v.size() && v[ap].type == Jeton::ParG;
      if (qualifie) continue;
      // True becomes 1, the value FCBool and FIsNull return, so CBool(x) = True holds for any x
      // other than zero.
      if (!appel && m == u"TRUE") t = {Jeton::Nombre, u"1"};
      else if (!appel && m == u"FALSE") t = {Jeton::Nombre, u"0"};
      else if (m == u"DISTINCTROW") t.texte = u"DISTINCT";
      else if (m == u"MOD") t = {Jeton::Operateur, u"%"};
      else if (appel && FonctionsJet().count(m)) t.texte = u"jet_" + rtl::LowerCase(m);
      else if (m == u"TRANSFORM" || m == u"PIVOT")
        throw EOleException(u"Les requêtes d'analyse croisée (TRANSFORM) ne sont pas gérées sur cette base.");
    }
  }
  RemplacerDelete(v);
  RemplacerTop(v);
  // Must follow the renaming above. LEFT and RIGHT end an operand in ArreteOperande, so Left(a, 1)
  // & b is taken whole only once it reads jet_left(a, 1) & b.
  RemplacerEsperluettes(v);
  // Must follow the & pass, which would otherwise draw COLLATE into the last operand instead of
  // leaving it on the whole term.
  TrierCommeJet(v);
  String out;
  out.reserve(jet.size() + 16);
  for (const Tok& t : v) {
    switch (t.type) {
      // Jet accepts texts in double quotes, but SQLite reads those as names first, so every text
      // goes out in single quotes.
      case Jeton::Chaine: out += Citer(t.texte); break;
      case Jeton::Date: out += Citer(DateJetEnIso(t.texte)); break;
      default: out += t.texte;
    }
  }
  return out;
}

// Lists pairs of table and alias in the order they appear: FROM Clients AS C, [Ma Table] gives
// (Clients, C) and (Ma Table, Ma Table). A table without an alias is paired with its own name.
std::vector<std::pair<String, String>> AliasDesTables(StringView jet) {
  std::vector<std::pair<String, String>> r;
  std::vector<Tok> v;
  for (auto& t : Decouper(jet))
    if (t.type != Jeton::Blanc) v.push_back(std::move(t));
  auto nom = [](const Tok& t) {
    return t.type == Jeton::Crochets ? t.texte.substr(1, t.texte.size() - 2) : t.texte;
  };
  // True while a comma separates tables. A comma in a select list or an ORDER BY must not be
  // followed by a table name.
  bool dansFrom = false;
  for (size_t i = 0; i < v.size(); ++i) {
    const Tok& t = v[i];
    if (EstMot(t, u"FROM") || EstMot(t, u"JOIN")) {
      dansFrom = true;
    } else if (EstMot(t, u"WHERE") || EstMot(t, u"ON") || EstMot(t, u"GROUP") || EstMot(t, u"ORDER") ||
               EstMot(t, u"HAVING") || EstMot(t, u"SELECT") || EstMot(t, u"UNION")) {
      dansFrom = false;
      continue;
    }
    if (!dansFrom) continue;
    size_t k = i + 1;
    if (!(EstMot(t, u"FROM") || EstMot(t, u"JOIN") || t.type == Jeton::Virgule)) continue;
    while (k < v.size() && v[k].type == Jeton::ParG) ++k;
    // A sub-query shows up here as SELECT, which ArreteOperande knows, so it gives no pair. The
    // tables in its own FROM are found as the loop goes on.
    if (k >= v.size() || (v[k].type != Jeton::Mot && v[k].type != Jeton::Crochets) || ArreteOperande(v[k])) continue;
    String table = nom(v[k]);
    String alias = table;
    size_t a = k + 1;
    if (a < v.size() && EstMot(v[a], u"AS")) ++a;
    // The word after a table may belong to the syntax, as INNER in FROM A INNER JOIN B, and is
    // then not an alias.
    if (a < v.size() && (v[a].type == Jeton::Mot || v[a].type == Jeton::Crochets) && !ArreteOperande(v[a]))
      alias = nom(v[a]);
    r.emplace_back(table, alias);
  }
  return r;
}

// ---------------------------------------------------------------------------
// Jet functions on SQLite values. Texts are UTF-8 in SQLite; lengths and
// positions count UTF-16 units, as Jet does.
namespace {

String Texte(sqlite3_value* v) {
  const unsigned char* t = sqlite3_value_text(v);
  // SQLite gives a null pointer for NULL, read here as an empty text. Functions that must return
  // NULL for NULL test Nul first.
  return t ? rtl::FromUtf8(reinterpret_cast<const char*>(t)) : String();
}

void RetourTexte(sqlite3_context* c, const String& s) {
  std::string u = rtl::ToUtf8(s);
  // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because u is destroyed on
  // return.
  sqlite3_result_text(c, u.c_str(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

bool Nul(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

// Text of a value as Jet's & and CStr give it.
String EnTexte(sqlite3_value* v) {
  // Numbers are converted here and not by SQLite, so &, CStr, Len and the other text functions see
  // the same digits.
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return String();
    case SQLITE_INTEGER: return rtl::IntToStr(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return rtl::FloatToStr(sqlite3_value_double(v));
    default: return Texte(v);
  }
}

// Ties go to the even neighbour, as in Jet: 2.5 gives 2, 3.5 gives 4, and 0.125 with two decimals
// gives 0.12.
double ArrondiPair(double x, int dec) {
  double f = std::pow(10.0, dec);
  return std::nearbyint(x * f) / f;  // default rounding mode: ties to even
}

// Parses 'YYYY-MM-DD[ HH:MM:SS]' or 'HH:MM:SS'.
bool LireDate(const String& s, int& y, int& m, int& d, int& h, int& mi, int& se) {
  std::string u = rtl::ToUtf8(s);
  y = m = d = h = mi = se = 0;
  if (std::sscanf(u.c_str(), "%d-%d-%d %d:%d:%d", &y, &m, &d, &h, &mi, &se) >= 3) return true;
  // A time alone gets 1899-12-30, Jet's day zero, so Year of 14:30:00 is 1899. These lines also
  // overwrite what the failed date scan may have stored. When the result is false, the outputs
  // mean nothing.
  y = 1899, m = 12, d = 30;
  return std::sscanf(u.c_str(), "%d:%d:%d", &h, &mi, &se) >= 2;
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian), and back.
long JoursDepuisCivil(long y, long m, long d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before. An era is 400 years, or 146097 days, and 719468 shifts the origin to 1970. For
  // 1970-01-01: era 4, year 369 of the era, day 306 of the year, 584388 + 135080 - 719468 = 0.
  y -= m <= 2;
  long era = (y >= 0 ? y : y - 399) / 400;
  long yoe = y - era * 400;
  long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}
void CivilDepuisJours(long z, long& y, long& m, long& d) {
  // Exact inverse of JoursDepuisCivil, with the same eras and the same year from March.
  // FDateSerial goes through both to bring any day number back to a real date.
  z += 719468;
  long era = (z >= 0 ? z : z - 146096) / 146097;
  long doe = z - era * 146097;
  long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = yoe + era * 400;
  long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  y += m <= 2;
}

String IsoDate(long y, long m, long d) {
  char b[32];
  std::snprintf(b, sizeof b, "%04ld-%02ld-%02ld", y, m, d);
  return rtl::FromUtf8(b);
}

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

void FCat(sqlite3_context* c, int n, sqlite3_value** a) {
  String r;
  for (int i = 0; i < n; ++i) r += EnTexte(a[i]);
  RetourTexte(c, r);
}
void FNz(sqlite3_context* c, int n, sqlite3_value** a) {
  // The value goes through with its own type, so a number stays a number. The second argument,
  // when there is one, replaces NULL as it is.
  if (!Nul(a[0])) sqlite3_result_value(c, a[0]);
  else if (n > 1) sqlite3_result_value(c, a[1]);
  else sqlite3_result_text(c, "", 0, SQLITE_STATIC);
}
void FIsNull(sqlite3_context* c, int, sqlite3_value** a) { sqlite3_result_int(c, Nul(a[0]) ? 1 : 0); }
void FLen(sqlite3_context* c, int, sqlite3_value** a) {
  if (Nul(a[0])) return sqlite3_result_null(c);
  sqlite3_result_int64(c, static_cast<int64_t>(EnTexte(a[0]).size()));
}
void FLeft(sqlite3_context* c, int, sqlite3_value** a) {
  if (Nul(a[0])) return sqlite3_result_null(c);
  RetourTexte(c, rtl::Copy(EnTexte(a[0]), 1, sqlite3_value_int(a[1])));
}
void FRight(sqlite3_context* c, int, sqlite3_value** a) {
  if (Nul(a[0])) return sqlite3_result_null(c);
  String s = EnTexte(a[0]);
  // Keeps the count between 0 and the length, since a larger one would make the subtraction below
  // wrap around. Right('abc', 5) gives abc, and a negative count gives an empty text.
  int n = std::max(0, std::min(sqlite3_value_int(a[1]), static_cast<int>(s.size())));
  RetourTexte(c, s.substr(s.size() - static_cast<size_t>(n)));
}
void FMid(sqlite3_context* c, int n, sqlite3_value** a) {
  if (Nul(a[0])) return sqlite3_result_null(c);
  String s = EnTexte(a[0]);
  int debut = sqlite3_value_int(a[1]);
  // Without a length, the length of the whole text is asked for, enough to reach the end from any
  // start.
  int nb = n > 2 ? sqlite3_value_int(a[2]) : static_cast<int>(s.size());
  RetourTexte(c, rtl::Copy(s, debut, nb));
}
void FUCase(sqlite3_context* c, int, sqlite3_value** a) {
  if (Nul(a[0])) return sqlite3_result_null(c);
  RetourTexte(c, rtl::AnsiUpperCase(EnTexte(a[0])));
}
void FLCase(sqlite3_context* c, int, sqlite3_value** a) {
  if (Nul(a[0])) return sqlite3_result_null(c);
  RetourTexte(c, rtl::AnsiLowerCase(EnTexte(a[0])));
}
void FInStr(sqlite3_context* c, int n, sqlite3_value** a) {
  int debut = 1, k = 0;
  // With three arguments, the type of the first tells the forms apart: a text means there is no
  // start position and the search text comes second. Otherwise the first argument is the start,
  // counted from 1.
  if (n >= 3 && sqlite3_value_type(a[0]) != SQLITE_TEXT) {
    debut = sqlite3_value_int(a[0]);
    k = 1;
  }
  if (Nul(a[k]) || Nul(a[k + 1])) return sqlite3_result_null(c);
  // Both texts are put in upper case, so InStr(3, 'abcabc', 'B') finds the second b and gives 5.
  // Zero means not found.
  String s = rtl::AnsiUpperCase(EnTexte(a[k])), t = rtl::AnsiUpperCase(EnTexte(a[k + 1]));
  if (debut < 1) debut = 1;
  if (t.empty()) return sqlite3_result_int(c, debut <= static_cast<int>(s.size()) ? debut : 0);
  size_t p = static_cast<size_t>(debut - 1) <= s.size() ? s.find(t, static_cast<size_t>(debut - 1)) : String::npos;
  sqlite3_result_int64(c, p == String::npos ? 0 : static_cast<int64_t>(p + 1));
}
void FCStr(sqlite3_context* c, int, sqlite3_value** a) {
  if (Nul(a[0])) return sqlite3_result_null(c);
  RetourTexte(c, EnTexte(a[0]));
}
void FCLng(sqlite3_context* c, int, sqlite3_value** a) {
  if (Nul(a[0])) return sqlite3_result_null(c);
  sqlite3_result_int64(c, static_cast<int64_t>(ArrondiPair(sqlite3_value_double(a[0]), 0)));
}
void FCDbl(sqlite3_context* c, int, sqlite3_value** a) {
  if (Nul(a[0])) return sqlite3_result_null(c);
  sqlite3_result_double(c, sqlite3_value_double(a[0]));
}
void FCBool(sqlite3_context* c, int, sqlite3_value** a) {
  if (Nul(a[0])) return sqlite3_result_null(c);
  sqlite3_result_int(c, sqlite3_value_double(a[0]) != 0 ? 1 : 0);
}
void FInt(sqlite3_context* c, int, sqlite3_value** a) {
  if (Nul(a[0])) return sqlite3_result_null(c);
  // Integers, and texts that hold one, skip the double, which would lose digits beyond 2^53. FFix
  // does the same.
  if (sqlite3_value_numeric_type(a[0]) == SQLITE_INTEGER) return sqlite3_result_int64(c, sqlite3_value_int64(a[0]));
  // Rounds down, where FFix cuts toward zero: -2.5 gives -3 here and -2 there.
  sqlite3_result_double(c, std::floor(sqlite3_value_double(a[0])));
}
void FFix(sqlite3_context* c, int, sqlite3_value** a) {
  if (Nul(a[0])) return sqlite3_result_null(c);
  if (sqlite3_value_numeric_type(a[0]) == SQLITE_INTEGER) return sqlite3_result_int64(c, sqlite3_value_int64(a[0]));
  sqlite3_result_double(c, std::trunc(sqlite3_value_double(a[0])));
}
void FSgn(sqlite3_context* c, int, sqlite3_value** a) {
  if (Nul(a[0])) return sqlite3_result_null(c);
  double x = sqlite3_value_double(a[0]);
  sqlite3_result_int(c, x > 0 ? 1 : (x < 0 ? -1 : 0));
}
void FRound(sqlite3_context* c, int n, sqlite3_value** a) {
  if (Nul(a[0])) return sqlite3_result_null(c);
  sqlite3_result_double(c, ArrondiPair(sqlite3_value_double(a[0]), n > 1 ? sqlite3_value_int(a[1]) : 0));
}
void FVal(sqlite3_context* c, int, sqlite3_value** a) {
  // Unlike the conversions above, NULL gives 0 and not NULL. Blanks are dropped before reading and
  // the number ends at the first character that does not fit: '1 2 ab' gives 12.
  std::string u = rtl::ToUtf8(EnTexte(a[0]));
  std::string sans;
  for (char ch : u)
    if (ch != ' ' && ch != '\t') sans += ch;
  sqlite3_result_double(c, std::strtod(sans.c_str(), nullptr));
}
void FDateSerial(sqlite3_context* c, int, sqlite3_value** a) {
  if (Nul(a[0]) || Nul(a[1]) || Nul(a[2])) return sqlite3_result_null(c);
  long y = sqlite3_value_int(a[0]), m = sqlite3_value_int(a[1]), d = sqlite3_value_int(a[2]);
  if (y < 100 && y >= 0) y += y < 30 ? 2000 : 1900;
  // Months outside 1 to 12 carry into the year, and days outside the month carry through the day
  // count. DateSerial(2024, 14, 0) goes to February 2025, then back one day to 2025-01-31. The -11
  // makes the division round down for month 0 and below.
  long m0 = m - 1;
  y += (m0 >= 0 ? m0 : m0 - 11) / 12;
  m0 = ((m0 % 12) + 12) % 12;
  long z = JoursDepuisCivil(y, m0 + 1, 1) + d - 1;
  long yy, mm, dd;
  CivilDepuisJours(z, yy, mm, dd);
  RetourTexte(c, IsoDate(yy, mm, dd));
}
void FDateValue(sqlite3_context* c, int, sqlite3_value** a) {
  if (Nul(a[0])) return sqlite3_result_null(c);
  std::string u = rtl::ToUtf8(rtl::Trim(EnTexte(a[0])));
  int y, m, d;
  // The slash form is day first here, while DateJetEnIso reads month first between # signs:
  // 5/3/2024 is 5 March in DateValue and 3 May in a # literal.
  if (std::sscanf(u.c_str(), "%d-%d-%d", &y, &m, &d) == 3 || std::sscanf(u.c_str(), "%d/%d/%d", &d, &m, &y) == 3) {
    if (y < 100) y += y < 30 ? 2000 : 1900;
    return RetourTexte(c, IsoDate(y, m, d));
  }
  sqlite3_result_error(c, "Type de données incompatible dans l'expression du critère (DateValue).", -1);
}
void FTimeSerial(sqlite3_context* c, int, sqlite3_value** a) {
  long t = sqlite3_value_int(a[0]) * 3600L + sqlite3_value_int(a[1]) * 60L + sqlite3_value_int(a[2]);
  // Wraps around midnight in both directions: 25 hours give 01:00:00 and minus one minute gives
  // 23:59:00. A NULL argument counts as 0, as sqlite3_value_int reads it.
  t = ((t % 86400) + 86400) % 86400;
  RetourTexte(c, Nombre2(static_cast<int>(t / 3600)) + u":" + Nombre2(static_cast<int>(t / 60 % 60)) + u":" +
                     Nombre2(static_cast<int>(t % 60)));
}
// Partie is the index in v, in the order LireDate fills it: 0 for the year up to 5 for the second.
// As a template argument, it lets each part be a plain function pointer that fits Fn. A text that
// is no date gives NULL.
template <int Partie>
void FPartieDate(sqlite3_context* c, int, sqlite3_value** a) {
  if (Nul(a[0])) return sqlite3_result_null(c);
  int v[6];
  if (!LireDate(EnTexte(a[0]), v[0], v[1], v[2], v[3], v[4], v[5])) return sqlite3_result_null(c);
  sqlite3_result_int(c, v[Partie]);
}
void FNow(sqlite3_context* c, int, sqlite3_value**) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[32];
  // Local time, in the layout LireDate reads and # literals are rewritten to, so Now can be
  // compared with both.
  std::strftime(b, sizeof b, "%Y-%m-%d %H:%M:%S", &tm);
  sqlite3_result_text(c, b, -1, SQLITE_TRANSIENT);
}
void FSpace(sqlite3_context* c, int, sqlite3_value** a) {
  RetourTexte(c, rtl::StringOfChar(u' ', sqlite3_value_int(a[0])));
}
// Format on a date ("yyyy", "mm", "dd", "hh", "nn", "ss" pieces) or a number
// (FormatFloat patterns, French separators).
void FFormat(sqlite3_context* c, int n, sqlite3_value** a) {
  if (Nul(a[0])) return sqlite3_result_null(c);
  String fmt = n > 1 ? EnTexte(a[1]) : String();
  int t = sqlite3_value_type(a[0]);
  if (t == SQLITE_TEXT) {
    int y, m, d, h, mi, se;
    String s = EnTexte(a[0]);
    // Eight characters is the length of HH:MM:SS, the shortest full form. A text that is shorter
    // or no date is returned unchanged.
    if (!fmt.empty() && s.size() >= 8 && LireDate(s, y, m, d, h, mi, se)) {
      String r, f = rtl::LowerCase(fmt);
      for (size_t i = 0; i < f.size();) {
        auto pris = [&](const char16_t* p) { return f.compare(i, std::char_traits<char16_t>::length(p), p) == 0; };
        // The longer piece must be tried first, or yyyy would be read as yy twice. Minutes are nn
        // because mm is the month. With dd/mm/yyyy, 2024-03-05 gives 05/03/2024; other characters
        // are copied from fmt to keep their case.
        if (pris(u"yyyy")) r += rtl::IntToStr(y), i += 4;
        else if (pris(u"yy")) r += Nombre2(y % 100), i += 2;
        else if (pris(u"mm")) r += Nombre2(m), i += 2;
        else if (pris(u"dd")) r += Nombre2(d), i += 2;
        else if (pris(u"hh")) r += Nombre2(h), i += 2;
        else if (pris(u"nn")) r += Nombre2(mi), i += 2;
        else if (pris(u"ss")) r += Nombre2(se), i += 2;
        else r += fmt[i], ++i;
      }
      return RetourTexte(c, r);
    }
    return RetourTexte(c, s);
  }
  double x = sqlite3_value_double(a[0]);
  if (fmt.empty()) return RetourTexte(c, EnTexte(a[0]));
  RetourTexte(c, rtl::FormatFloat(fmt, x));
}

// SQLite passes lengths in bytes and no final zero, so the texts must be built from la and lb.
int ComparerTextes(void*, int la, const void* a, int lb, const void* b) {
  String sa = rtl::FromUtf8(std::string_view(static_cast<const char*>(a), static_cast<size_t>(la)));
  String sb = rtl::FromUtf8(std::string_view(static_cast<const char*>(b), static_cast<size_t>(lb)));
  return db::CompareStrings(sa, sb, true);
}

}  // namespace

// Functions and collations belong to one SQLite connection, so this must run for each connection
// that receives translated text.
void EnregistrerFonctionsJet(sqlite3* db) {
  struct Def {
    const char* nom;
    int nbArgs;
    Fn fn;
  };
  // SQLite picks an entry by name and number of arguments, so an optional argument needs one line
  // for each count, and a call with another count is refused. -1 accepts any number, as jet_cat
  // needs for a chain of any length. Some Jet functions share one implementation, such as CInt and
  // CLng.
  const Def defs[] = {
      {"jet_cat", -1, FCat},          {"jet_nz", 1, FNz},           {"jet_nz", 2, FNz},
      {"jet_isnull", 1, FIsNull},     {"jet_len", 1, FLen},         {"jet_left", 2, FLeft},
      {"jet_right", 2, FRight},       {"jet_mid", 2, FMid},         {"jet_mid", 3, FMid},
      {"jet_ucase", 1, FUCase},       {"jet_lcase", 1, FLCase},     {"jet_instr", 2, FInStr},
      {"jet_instr", 3, FInStr},       {"jet_instr", 4, FInStr},     {"jet_cstr", 1, FCStr},
      {"jet_str", 1, FCStr},          {"jet_cint", 1, FCLng},       {"jet_clng", 1, FCLng},
      {"jet_cdbl", 1, FCDbl},         {"jet_csng", 1, FCDbl},       {"jet_ccur", 1, FCDbl},
      {"jet_cbool", 1, FCBool},       {"jet_int", 1, FInt},         {"jet_fix", 1, FFix},
      {"jet_sgn", 1, FSgn},           {"jet_round", 1, FRound},     {"jet_round", 2, FRound},
      {"jet_val", 1, FVal},           {"jet_dateserial", 3, FDateSerial}, {"jet_datevalue", 1, FDateValue},
      {"jet_timeserial", 3, FTimeSerial}, {"jet_year", 1, FPartieDate<0>}, {"jet_month", 1, FPartieDate<1>},
      {"jet_day", 1, FPartieDate<2>}, {"jet_hour", 1, FPartieDate<3>}, {"jet_minute", 1, FPartieDate<4>},
      {"jet_second", 1, FPartieDate<5>}, {"jet_now", 0, FNow},      {"jet_space", 1, FSpace},
      {"jet_format", 1, FFormat},     {"jet_format", 2, FFormat},
  };
  sqlite3_create_collation_v2(db, "JETTEXTE", SQLITE_UTF8, nullptr, ComparerTextes, nullptr);
  for (const auto& d : defs) {
    // SQLite may compute a deterministic call with constant arguments once and reuse the result.
    // Now depends on the clock, so it must not carry the flag.
    int flags = SQLITE_UTF8 | (d.fn == FNow ? 0 : SQLITE_DETERMINISTIC);
    sqlite3_create_function(db, d.nom, d.nbArgs, flags, nullptr, d.fn, nullptr, nullptr);
  }
}

}  // namespace ado
