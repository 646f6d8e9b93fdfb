/*
 * Rewrites Jet SQL into MySQL SQL, in place, by scanning the text without a parser.
 * Jet2MySQL::Transformer chains the steps in a fixed order, from iif, brackets and LIKE wildcards
 * to TOP, null tests, booleans and dates, and some steps count on the cleaning done by earlier
 * ones. Searches ignore ASCII case, but some helpers skip quoted literals and others do not, so
 * the choice of helper decides whether data inside quotes can change. Transformer does not call
 * RemplacerConcat or GererCaractereEchappement.
 */
#include "data/U_ZYMAdaptationSQL.h"

#include <initializer_list>

#include "base/U_ZYMType.h"
#include "platform/mysql/MySQLDAC.h"
#include "platform/rtl/Exception.h"

using rtl::StringView;

namespace {

constexpr char16_t kQuotes[2] = {u'"', u'\''};

bool IsQuote(char16_t c) { return c == kQuotes[0] || c == kQuotes[1]; }

// Folds a to z only; accented letters must match exactly.
char16_t UpAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

bool IsAlnumAscii(char16_t c) { return ZYMChaine::EstAlphaNumerique(String(1, c), false); }

bool MatchAtIC(const String& s, size_t at, std::u16string_view w) {
  if (at + w.size() > s.size()) return false;
  for (size_t k = 0; k < w.size(); ++k)
    if (UpAscii(s[at + k]) != UpAscii(w[k])) return false;
  return true;
}

// 0-based position of w in s from `from`, ignoring ASCII case; npos when absent.
size_t FindIC(const String& s, std::u16string_view w, size_t from = 0) {
  if (w.empty() || s.size() < w.size()) return String::npos;
  for (size_t i = from; i + w.size() <= s.size(); ++i)
    if (MatchAtIC(s, i, w)) return i;
  return String::npos;
}

bool StartsIC(const String& s, std::u16string_view w) { return MatchAtIC(s, 0, w); }

// Every occurrence, ignoring case, literals included.
void ReplaceAllIC(String& s, std::u16string_view from, std::u16string_view to) {
  size_t p = FindIC(s, from);
  while (p != String::npos) {
    s.replace(p, from.size(), to);
    // The search resumes after the inserted text. Without that, a replacement containing the
    // searched text would be replaced for ever.
    p = FindIC(s, from, p + to.size());
  }
}

void ReplaceOutsideLiterals(String& s, std::initializer_list<String> froms, const String& to) {
  s = ZYMChaine::RemplacerHorsChaines(s, froms, to);
}

String TrimStr(const String& s) { return rtl::Trim(s); }
String TrimLeftStr(const String& s) { return rtl::TrimLeft(s); }

String ExtraireElt(String& s, const String& sep) { return ZYMChaine::ExtraireEltSyntaxical(s, sep); }

// An optional sign, then at least one digit: "-5" passes, while "", "-" and "1 " do not, so
// callers trim first.
bool EstEntier(const String& s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) ++i;
  if (i >= s.size()) return false;
  for (; i < s.size(); ++i)
    if (s[i] < u'0' || s[i] > u'9') return false;
  return true;
}

// Blank runs outside literals shrink to one blank. A quote preceded by a
// backslash does not close its literal; the last character is never examined.
void CompacterEspaces(String& s) {
  s = TrimStr(s);
  char16_t open = 0;
  char16_t prev = 0;
  size_t i = 0;
  while (s.size() > 0 && i < s.size() - 1) {
    char16_t c = s[i];
    if (open) {
      if (c == open && !(i > 0 && s[i - 1] == u'\\')) {
        // Any non-blank would do. If prev kept the literal's last character, the blank after 'a '
        // would count as a repeat and be removed.
        open = 0;
        prev = u'x';
      } else {
        prev = c;
      }
      ++i;
      continue;
    }
    if (IsQuote(c)) {
      open = c;
      ++i;
      continue;
    }
    if (c == u' ' && prev == u' ') {
      // i stays put because the next character has moved into its place, so a run of any length
      // shrinks to one.
      s.erase(i, 1);
      continue;
    }
    prev = c;
    ++i;
  }
}

// 0-based position of w outside literals, ignoring case; npos when none.
size_t PosHorsChaines(const String& s, std::u16string_view w) {
  char16_t open = 0;
  for (size_t i = 0; s.size() > 0 && i < s.size() - 1; ++i) {
    char16_t c = s[i];
    // Inside a literal only the quote that opened it counts, so the apostrophe in "l'eau" opens
    // nothing.
    if (open) {
      if (c == open) open = 0;
    } else if (IsQuote(c)) {
      open = c;
    } else if (MatchAtIC(s, i, w)) {
      return i;
    }
  }
  return String::npos;
}

// The literal opening at i ends at the next same quote; its wildcards become SQL ones.
void AdapterDeclarationLike(String& s, size_t i, bool MoteurSQLite) {
  char16_t q = s[i];
  size_t end = s.find(q, i + 1);
  if (end == String::npos) return;
  size_t k = i + 1;
  while (k < end) {
    char16_t& c = s[k];
    if (c == u'*') {
      c = u'%';
    } else if (c == u'?') {
      c = u'_';
    } else if (MoteurSQLite && (c == u'[' || c == u']')) {
      s.erase(k, 1);
      // The closing quote moved one place left with the erase, so end follows it. c must not be
      // used after the erase.
      --end;
      continue;
    }
    ++k;
  }
}

// The three arguments of the call that opens at p (name of n characters),
// the call ending at the first ")" after p. Returns the call's length.
size_t ArgumentsAppel(const String& s, size_t p, size_t n, String& a1, String& a2, String& a3) {
  size_t close = s.find(u')', p);
  size_t len = close == String::npos ? s.size() - p : close - p + 1;
  String inner = s.substr(p + n, close == String::npos ? String::npos : close - p - n);
  a1 = TrimStr(ExtraireElt(inner, u","));
  a2 = TrimStr(ExtraireElt(inner, u","));
  a3 = TrimStr(inner);
  return len;
}

// Text between the first two q of s (to the end when the second is missing).
String EntreQuotes(const String& s, char16_t q) {
  size_t a = s.find(q);
  if (a == String::npos) return String();
  size_t b = s.find(q, a + 1);
  return s.substr(a + 1, b == String::npos ? String::npos : b - a - 1);
}

void RemplacerLen(String& s) {
  if (StartsIC(TrimLeftStr(s), u"SELECT") && FindIC(s, u"LEN(") != String::npos)
    ReplaceOutsideLiterals(s, {u"LEN("}, u"LENGTH(");
}

void RemplacerTimeSerial(String& s) {
  // Each pass searches from the start again; the loop ends because the replacement no longer
  // contains the name. TIMESERIAL(10, 5, 0) becomes '0-0-0 10:5:0'.
  for (size_t p = FindIC(s, u"TIMESERIAL("); p != String::npos; p = FindIC(s, u"TIMESERIAL(")) {
    String h, m, sec;
    size_t len = ArgumentsAppel(s, p, 11, h, m, sec);
    // The parts go into a quoted constant, so columns or expressions cannot be carried over. The
    // exception leaves the replacements already made in s.
    if (!EstEntier(h) || !EstEntier(m) || !EstEntier(sec))
      throw rtl::Exception(u"Utilisation d'opérateurs dans la fonction TimeSerial non géré !");
    s.replace(p, len, u"'0-0-0 " + h + u":" + m + u":" + sec + u"'");
  }
}

}  // namespace

// Turns the argument commas of CONCAT into & and keeps those of inner function calls: CONCAT(a,
// f(b, c)) becomes (a& f(b, c)). A nested CONCAT counts as an inner function at first and is
// converted by a later pass of the outer loop.
void ZYMAdaptationSQL::RemplacerConcat(String& Requete) {
  for (size_t p = FindIC(Requete, u"CONCAT("); p != String::npos; p = FindIC(Requete, u"CONCAT(")) {
    // Removes the six letters only; the parenthesis stays and becomes the group that is scanned.
    // Later edits swap one character for another, so len stays valid.
    Requete.erase(p, 6);
    const size_t len = Requete.size();
    int groupe = 0, fonction = 0;
    bool dansFonction = false;
    char16_t open = 0;
    for (size_t i = p; i < len; ++i) {
      char16_t c = Requete[i];
      if (open) {
        if (c == open) open = 0;
        continue;
      }
      if (IsQuote(c)) {
        open = c;
      } else if (c == u'(') {
        if (dansFonction) {
          ++fonction;
        } else if (i > 0 && IsAlnumAscii(Requete[i - 1])) {
          dansFonction = true;
          ++fonction;
        } else {
          ++groupe;
        }
      } else if (c == u')') {
        if (dansFonction) --fonction; else --groupe;
      } else if (c == u',' && !dansFonction) {
        Requete[i] = u'&';
      }
      // Once the outermost function call has closed, commas separate CONCAT arguments again.
      if (fonction == 0) dansFonction = false;
      if (groupe == 0) break;
    }
  }
}

void ZYMAdaptationSQL::RemplacerConditionNull(String& Requete) {
  CompacterEspaces(Requete);
  // A WHERE at the start of a line gets a leading blank so that the search for " WHERE " finds it.
  ReplaceAllIC(Requete, u"\r\nWHERE ", u"\r\n WHERE ");
  // Only the text from the first WHERE on is changed, because = NULL before it may be an
  // assignment. In UPDATE t SET a = NULL WHERE b = NULL, only the second becomes IS NULL.
  size_t p = PosHorsChaines(Requete, u" WHERE ");
  if (p == String::npos) return;
  // p is the blank before WHERE: the head keeps it, trimmed away.
  String tete = TrimStr(Requete.substr(0, p + 1));
  String queue = Requete.substr(p + 1);
  ReplaceOutsideLiterals(queue, {u"<>NULL", u"<> NULL"}, u" IS NOT NULL");
  ReplaceOutsideLiterals(queue, {u"=NULL", u"= NULL"}, u" IS NULL");
  Requete = tete.empty() ? queue : tete + u" " + queue;
}

void ZYMAdaptationSQL::RemplacerConditionLike(String& Requete, bool MoteurSQLite) {
  String fini;
  // Treated text moves to fini and only reste is searched, so the same LIKE is never met twice.
  String reste = Requete;
  ReplaceAllIC(reste, u"\r\nLIKE ", u"\r\n LIKE ");
  int profondeur = 0;
  for (size_t p = FindIC(reste, u" LIKE "); p != String::npos; p = FindIC(reste, u" LIKE ")) {
    fini += reste.substr(0, p + 6);
    reste = TrimLeftStr(reste.substr(p + 6));
    if (reste.empty()) break;
    // CONCAT is copied as it is, so that its argument list reaches the parenthesis branch and the
    // literals in it are adapted.
    if (StartsIC(reste, u"CONCAT")) {
      fini += reste.substr(0, 6);
      reste.erase(0, 6);
    }
    if (!reste.empty() && IsQuote(reste[0])) {
      AdapterDeclarationLike(reste, 0, MoteurSQLite);
    } else if (!reste.empty() && reste[0] == u'(') {
      for (size_t i = 0; i < reste.size(); ++i) {
        char16_t c = reste[i];
        if (c == u'(') {
          ++profondeur;
        } else if (c == u')') {
          --profondeur;
        } else if (IsQuote(c)) {
          AdapterDeclarationLike(reste, i, MoteurSQLite);
        }
        // Stops at the parenthesis that closes the list, leaving the rest for the next LIKE
        // search.
        if (profondeur == 0) break;
      }
    }
  }
  Requete = fini + reste;
}

// Moves the row count to the end, where MySQL expects it: SELECT DISTINCT TOP 5 a FROM t becomes
// SELECT DISTINCT a FROM t LIMIT 5. Without a FROM or a TOP the query keeps its select list as it
// was.
void ZYMAdaptationSQL::RemplacerTopEnLimit(String& Requete) {
  if (StartsIC(Requete, u"INSERT INTO ")) return;
  ReplaceAllIC(Requete, u"\r\nTOP ", u"\r\n TOP ");
  // Only a FROM in capitals marks the end of the select list.
  size_t from = Requete.find(u" FROM ");
  if (from == String::npos) return;
  String avant = Requete.substr(0, from);
  // TOP is sought only before the first FROM, so one in a later subquery is not taken for the main
  // query's.
  size_t t = FindIC(avant, u" TOP ");
  if (t == String::npos) return;
  // When TOP directly follows the first word, blanc equals t and there is nothing between them to
  // keep.
  size_t blanc = Requete.find(u' ');
  String premierMot = Requete.substr(0, blanc);
  // Words between the first word and TOP (DISTINCT) keep their meaning.
  String milieu = blanc < t ? TrimStr(Requete.substr(blanc, t - blanc)) : String();
  String reste = TrimLeftStr(Requete.substr(t + 5));
  size_t b = reste.find(u' ');
  String limite = reste.substr(0, b);
  limite = limite.substr(0, limite.find(u','));
  String corps = b == String::npos ? String() : TrimLeftStr(reste.substr(b));
  if (!milieu.empty()) premierMot += u" " + milieu;
  Requete = premierMot + u" " + corps + u" LIMIT " + limite;
}

// Turns DELETE * FROM t into a DELETE without the star. A list with a table-qualified star such as
// t.* is left alone, since MySQL accepts that form.
void Jet2MySQL::RetirerEtoileDelete(String& Requete) {
  size_t blanc = Requete.find(u' ');
  if (rtl::UpperCase(Requete.substr(0, blanc)) != u"DELETE") return;
  ReplaceAllIC(Requete, u"\r\nFROM ", u"\r\n FROM ");
  size_t from = FindIC(Requete, u" FROM ");
  String tete = Requete.substr(0, from);
  if (tete.find(u'*') == String::npos || tete.find(u".*") != String::npos) return;
  String reste = from == String::npos ? String() : Requete.substr(from);
  std::erase(tete, u'*');
  Requete = tete + reste;
}

// Turns [Clients].[Nom] into Clients.Nom. Brackets inside literals are data and stay; a quote
// after a backslash neither opens nor closes a literal.
void Jet2MySQL::RetirerCrochets(String& Requete) {
  if (Requete.find(u'[') == String::npos) return;
  bool apos = false, guill = false;
  size_t i = 0;
  while (i < Requete.size()) {
    char16_t c = Requete[i];
    bool echappe = i > 0 && Requete[i - 1] == u'\\';
    if (c == u'\'' && !guill && !echappe) {
      apos = !apos;
    } else if (c == u'"' && !apos && !echappe) {
      guill = !guill;
    } else if ((c == u'[' || c == u']') && !apos && !guill) {
      // i is not advanced, so a bracket right behind the erased one is examined too.
      Requete.erase(i, 1);
      continue;
    }
    ++i;
  }
}

void Jet2MySQL::RemplacerDateSerial(String& Requete) {
  // Day-first text dates are first rewritten as DATESERIAL so that the second loop handles both
  // forms: DATEVALUE("25/12/2020") becomes DATESERIAL(2020,12,25), then DATE('2020-12-25').
  for (size_t p = FindIC(Requete, u"DATEVALUE("); p != String::npos; p = FindIC(Requete, u"DATEVALUE(")) {
    size_t close = Requete.find(u')', p);
    size_t len = close == String::npos ? Requete.size() - p : close - p + 1;
    String appel = Requete.substr(p, len);
    String date = TrimStr(EntreQuotes(appel, appel.find(u'"') != String::npos ? u'"' : u'\''));
    String jour = ExtraireElt(date, u"/");
    String mois = ExtraireElt(date, u"/");
    // Two elements have been taken off the front of date, so what remains is the year.
    Requete.replace(p, len, u"DATESERIAL(" + date + u"," + mois + u"," + jour + u")");
  }
  for (size_t p = FindIC(Requete, u"DATESERIAL("); p != String::npos; p = FindIC(Requete, u"DATESERIAL(")) {
    // A maximum over DATESERIAL gets an outer DATE(...) around it, so the result of MAX is a date
    // again.
    if (p >= 4 && MatchAtIC(Requete, p - 4, u"MAX(")) {
      size_t m = FindIC(Requete, u"MAX(DATESERIAL");
      Requete.insert(m, u"DATE(");
      // 15 is the length of "MAX(DATESERIAL(", so the scan starts inside the call and its first
      // unmatched parenthesis is the one that closes DATESERIAL.
      size_t apres = FindIC(Requete, u"MAX(DATESERIAL(") + 15;
      int prof = 0;
      for (size_t i = apres; i < Requete.size(); ++i) {
        if (Requete[i] == u'(') {
          ++prof;
        } else if (Requete[i] == u')') {
          if (prof == 0) {
            Requete.insert(i, u")");
            break;
          }
          --prof;
        }
      }
      // The inserted "DATE(" shifted the text, so the old position is no longer valid.
      p = FindIC(Requete, u"DATESERIAL(");
    }
    String a, m, j;
    size_t len = ArgumentsAppel(Requete, p, 11, a, m, j);
    String remplacement;
    if (EstEntier(a) && EstEntier(m) && EstEntier(j)) {
      // 30 December 1899 is day zero of Jet dates and stands for no date, hence MySQL's zero date
      // 0000-00-00.
      if (a == u"1899" && m == u"12" && j == u"30") {
        a = u"0000";
        m = u"00";
        j = u"00";
      }
      remplacement = u"DATE('" + a + u"-" + m + u"-" + j + u"')";
    } else {
      // Arguments that are not plain integers are only known when the query runs, so the date text
      // is assembled there: DATESERIAL(y, m, 1) becomes DATE(CONCAT(y, '-', m, '-', 1)).
      remplacement = u"DATE(CONCAT(" + a + u", '-', " + m + u", '-', " + j + u"))";
    }
    Requete.replace(p, len, remplacement);
  }
}

// Escapes the content of each closed literal and copies the rest. A doubled quote, as in 'a''b',
// reads as two adjacent literals, so both quotes survive.
void Jet2MySQL::GererCaractereEchappement(String& Requete) {
  String out;
  out.reserve(Requete.size() + 8);
  size_t i = 0;
  while (i < Requete.size()) {
    char16_t q = Requete[i];
    size_t end = IsQuote(q) ? Requete.find(q, i + 1) : String::npos;
    if (end == String::npos) {
      // Outside a literal, or a literal left open: copied as it stands.
      if (IsQuote(q)) {
        out.append(Requete, i, String::npos);
        break;
      }
      out += q;
      ++i;
      continue;
    }
    out += q;
    out += mysqlc::EscapeString(StringView(Requete).substr(i + 1, end - i - 1));
    out += q;
    // Jumps past the closing quote, which would otherwise be taken as the start of a new literal.
    i = end + 1;
  }
  Requete = std::move(out);
}

// Changes Requete step by step, so an exception from a late step leaves it partly converted. A
// blank query becomes empty and stops here.
void Jet2MySQL::Transformer(String& Requete) {
  Requete = TrimStr(Requete);
  if (Requete.empty()) return;
  // A final semicolon would otherwise end up before the LIMIT that RemplacerTopEnLimit appends.
  // Only one is removed.
  if (Requete.back() == u';') Requete.pop_back();
  // Literals are spared so that data such as 'iif(' survives.
  ReplaceOutsideLiterals(Requete, {u"iif("}, u"if(");
  RetirerEtoileDelete(Requete);
  RetirerCrochets(Requete);
  RemplacerConditionLike(Requete, false);
  Jet2MySQL::RemplacerTopEnLimit(Requete);
  RemplacerLen(Requete);
  RemplacerConditionNull(Requete);
  // Relies on RemplacerConditionNull having shrunk blank runs, which it does even without a WHERE:
  // a condition with several blanks after = matches only thanks to that.
  ReplaceOutsideLiterals(Requete, {u"= FALSE", u"=FALSE"}, u"= 0");
  ReplaceOutsideLiterals(Requete, {u"= TRUE", u"=TRUE"}, u"= 1");
  RemplacerDateSerial(Requete);
  RemplacerTimeSerial(Requete);
}
