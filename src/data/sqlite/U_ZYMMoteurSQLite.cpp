/*
 * Takes SQL written in the Jet dialect, rewrites it for SQLite, runs it and copies results into
 * datasets. ExecuterSQL is the main path: it puts the text in one shared query, adapts it when
 * asked, then branches on its first word. A SELECT is filled from a separate query made by
 * CreerSQLiteAlimentation and copied by CopierEnregistrements; writing orders run on the shared
 * query through ExecuterOrdre, which also notes the last row id. Orders that change a structure
 * put the table in FListeTablesModifie, and Rafraichir later empties that list by rereading each
 * table. Connection and query are built on first need, and a recursive mutex guards the entry
 * points that run orders.
 */
#include "data/sqlite/U_ZYMMoteurSQLite.h"

#include <chrono>
#include <cmath>

#include "base/U_ZYMFichier.h"
#include "base/U_ZYMLog.h"
#include "data/U_ZYMAdaptationSQL.h"
#include "data/U_ZYMDALMsg.h"
#include "platform/rtl/Format.h"

// Returned by reference so that a caller can assign the folder. ObtenirConnexion reads it when it
// builds the connection object, so a later change waits until that object has been destroyed and
// built again.
String& RepertoireClientSQLite() {
  static String repertoire;
  return repertoire;
}

namespace {

constexpr const char16_t* NomClasse = u"TZYMMoteurSQLite";

// Skips leading blanks and opening parentheses, so "(select a" gives "SELECT". The result is in
// capitals because callers compare it with capital words, and an empty or blank text gives an
// empty string, which matches no order.
String PremierMot(const String& Requete) {
  size_t i = 0;
  while (i < Requete.size() && (Requete[i] <= u' ' || Requete[i] == u'(')) ++i;
  size_t j = i;
  while (j < Requete.size() && Requete[j] > u' ' && Requete[j] != u'(') ++j;
  return rtl::UpperCase(Requete.substr(i, j - i));
}

// For each position, whether it stands inside a quoted text; single and
// double quotes are tracked apart and a quote after a backslash counts for nothing.
std::vector<bool> MasqueGuillemets(const String& s) {
  // The quotes themselves count as inside: in a='x' positions 2 to 4 are true. A doubled quote
  // closes and reopens at once, so both of its characters stay marked and the text around it is
  // read correctly.
  std::vector<bool> m(s.size(), false);
  // Holds the quote character that opened the current text, or 0 outside. The other kind of quote
  // met meanwhile is ordinary content, as the apostrophe in "l'eau".
  char16_t ouvert = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    const bool echappe = i > 0 && s[i - 1] == u'\\';
    if (ouvert) {
      m[i] = true;
      if (c == ouvert && !echappe) ouvert = 0;
    } else if ((c == u'\'' || c == u'"') && !echappe) {
      ouvert = c;
      m[i] = true;
    }
  }
  return m;
}

bool EgalA(const String& s, size_t pos, const String& motif, bool ignorerCasse) {
  // Keeps the reads below within s; a motif that would run past the end is simply no match.
  if (pos + motif.size() > s.size()) return false;
  for (size_t k = 0; k < motif.size(); ++k) {
    char16_t a = s[pos + k], b = motif[k];
    if (ignorerCasse) {
      // Folds the ASCII letters alone, 32 being the distance between the two cases. Accented
      // letters must match exactly.
      if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - 32);
      if (b >= u'a' && b <= u'z') b = static_cast<char16_t>(b - 32);
    }
    if (a != b) return false;
  }
  return true;
}

// Digits and the underscore count as letters here because they can be part of an SQL name: in
// A_TRUE the word TRUE does not start a word.
bool EstLettre(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Replaces every occurrence of motif; horsGuillemets spares quoted texts;
// debutMot wants no letter right before a motif that starts with one.
void Remplacer(String& s, const String& motif, const String& par, bool ignorerCasse, bool horsGuillemets,
               bool debutMot = false) {
  if (motif.empty()) return;
  // The mask is computed once on the original text. It stays aligned because s is not touched
  // until the end: the result grows apart in r.
  const std::vector<bool> m = horsGuillemets ? MasqueGuillemets(s) : std::vector<bool>(s.size(), false);
  String r;
  r.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    // The mask is tested at the first character of the motif. Text already written to r is not
    // scanned again, so a replacement may contain the motif without looping.
    if (!m[i] && EgalA(s, i, motif, ignorerCasse) && !(debutMot && i > 0 && EstLettre(s[i - 1]))) {
      r += par;
      i += motif.size();
    } else {
      r += s[i++];
    }
  }
  s = r;
}

// Replaces a type name only where it stands as a word, told by what surrounds it: " LONG," becomes
// " INTEGER,". After a line break a blank is added, so that later passes looking for a blank
// before a word find it there too.
void RemplacerTypeMot(String& s, const String& ancien, const String& nouveau) {
  Remplacer(s, u"\r\n" + ancien, u"\r\n " + nouveau, true, false);
  for (const char16_t* apres : {u" ", u";", u","}) Remplacer(s, u" " + ancien + apres, u" " + nouveau + apres, true, true);
  Remplacer(s, u" " + ancien + u")", u" " + nouveau + u")", false, false);
}

size_t ChercherSansCasse(const String& s, const String& motif, size_t depuis) {
  // The bound is written as a sum because s.size() - motif.size() would wrap round when the motif
  // is longer than the text.
  for (size_t i = depuis; i + motif.size() <= s.size(); ++i)
    if (EgalA(s, i, motif, true)) return i;
  return String::npos;
}

// Cuts at each comma, whether or not it stands in quotes or nested parentheses, so callers check
// the count they get. Pieces come back trimmed, and an empty one is kept.
std::vector<String> Arguments(const String& interieur) {
  std::vector<String> r;
  for (const String& a : rtl::SplitString(interieur, u",")) r.push_back(rtl::Trim(a));
  return r;
}

// On false, v may be partly filled: "2020,x,1" has already written v[0]. The callers throw in that
// case and do not read it.
bool TroisEntiers(const String& interieur, int v[3]) {
  const std::vector<String> a = Arguments(interieur);
  if (a.size() != 3) return false;
  for (int k = 0; k < 3; ++k) {
    int32_t x;
    if (!rtl::TryStrToInt(a[static_cast<size_t>(k)], x)) return false;
    v[k] = x;
  }
  return true;
}

String Deux(int v) { return rtl::Format(u"%.2d", {v}); }

// Gives the declared type for a new column. The size is written for strings alone, and a type with
// no counterpart throws, so CreerTable stops before it has sent any order.
String ColonneSQLite(db::TFieldType t, int taille) {
  switch (t) {
    case db::ftString: return rtl::Format(u"VARCHAR(%d)", {taille});
    case db::ftSmallint: return u"SMALLINT";
    case db::ftInteger:
    case db::ftAutoInc:
    case db::ftLargeint: return u"INTEGER";
    case db::ftWord: return u"BYTES";
    case db::ftBoolean: return u"BIT";
    case db::ftFloat: return u"FLOAT";
    case db::ftBCD:
    case db::ftMemo:
    case db::ftWideMemo: return u"TEXT";
    case db::ftDate:
    case db::ftDateTime: return u"DATETIME";
    default: throw TZYMDALException(rtl::Format(ZYMDALMsg::rsDataTypeInconnu, {db::FieldTypeName(t)}));
  }
}

// Removes one pair of delimiters, and only when both ends agree: "[Nom]" gives "Nom" but "[Nom" is
// kept. The length test stops a lone double quote from serving as its own partner.
String SansCrochets(const String& s) {
  String r = rtl::Trim(s);
  if (r.size() >= 2 && ((r.front() == u'[' && r.back() == u']') || (r.front() == u'"' && r.back() == u'"') ||
                        (r.front() == u'`' && r.back() == u'`')))
    r = r.substr(1, r.size() - 2);
  return r;
}

// The table an order names after one of its keywords ("TABLE", "ON").
String TableNommee(const String& Texte, const String& MotCle) {
  // The keyword needs a blank on both sides. For "DROP TABLE [a b];" p is 4, the name starts at 4
  // + 5 + 2 = 11, and the result is "a b". A keyword that is not found gives an empty name.
  const size_t p = ChercherSansCasse(Texte, u" " + MotCle + u" ", 0);
  if (p == String::npos) return String();
  String reste = rtl::TrimLeft(Texte.substr(p + MotCle.size() + 2));
  size_t fin = 0;
  // A bracketed name may contain blanks, so it ends at its bracket; a bare one ends at a blank, a
  // parenthesis or a semicolon.
  if (!reste.empty() && reste[0] == u'[') fin = reste.find(u']') == String::npos ? reste.size() : reste.find(u']') + 1;
  else
    while (fin < reste.size() && reste[fin] > u' ' && reste[fin] != u'(' && reste[fin] != u';') ++fin;
  return SansCrochets(reste.substr(0, fin));
}

// Puts stored SQL on one line, a line break becoming a blank so that the words around it do not
// join. RelireStructure can then test beginnings such as "CREATE UNIQUE INDEX" with single blanks.
String Nettoyer(const String& sql) {
  return rtl::StringReplaceAll(rtl::StringReplaceAll(rtl::Trim(sql), u"\r\n", u" "), u"\t", u"");
}

}  // namespace

TZYMMoteurSQLite::TZYMMoteurSQLite() {
  // Number of key groups ObtenirDataSetReference writes into its query, and so the largest batch
  // of keys RecupererEnregistrements can match to parameters.
  NbEnregLecture = 50;
  ChampAutoAIgnorer = false;
  ZYMDataBaseReliee = nullptr;
  FListeTablesModifie.SetSorted(true);
}

// Nothing may be thrown out of a destructor, so a failing close is swallowed.
TZYMMoteurSQLite::~TZYMMoteurSQLite() {
  try {
    FermerConnexion();
  } catch (...) {
  }
  if (TZYMDataBase* b = ZYMDataBaseReliee) {
    // The link is cut before the database is told, so the database finds no link left if it calls
    // back. The Moteur() test leaves alone a database that has since been given another engine.
    ZYMDataBaseReliee = nullptr;
    if (b->Moteur() == this) b->SetMoteur(nullptr);
  }
}

// With no connection object yet, storing the value is enough, as ObtenirConnexion reads it later.
// An existing one is disconnected before being pointed at the new file, and the shared query goes
// first because it was built on that connection.
void TZYMMoteurSQLite::SetSource(const String& Valeur) {
  FSource = Valeur;
  if (FLiteConnection) {
    FLiteQuery.reset();
    if (FLiteConnection->Connected()) FLiteConnection->Disconnect();
    FLiteConnection->Password = FMotDePasse;
    FLiteConnection->Database = rtl::StringReplaceAll(Valeur, u"\\", u"/");
  }
}

// Builds and sets up the connection object once, without opening it. Source, password and client
// folder are read at that moment; FermerConnexion destroys the object, so the next call reads them
// afresh.
litedac::TLiteConnection& TZYMMoteurSQLite::ObtenirConnexion() {
  if (!FLiteConnection) {
    FLiteConnection = std::make_unique<litedac::TLiteConnection>();
    const String& dossier = RepertoireClientSQLite();
    FLiteConnection->ClientLibrary = dossier.empty() ? String(u"sqlite3.dll") : dossier + u"/sqlite3.dll";
    FLiteConnection->LoginPrompt = false;
    FLiteConnection->Password = FMotDePasse;
    FLiteConnection->Database = rtl::StringReplaceAll(FSource, u"\\", u"/");
    FLiteConnection->UseUnicode = true;
  }
  return *FLiteConnection;
}

litedac::TLiteQuery& TZYMMoteurSQLite::ObtenirRequete() {
  if (!FLiteQuery) FLiteQuery = std::make_unique<litedac::TLiteQuery>(ObtenirConnexion());
  return *FLiteQuery;
}

// Runs whatever text the caller has put in the shared query. A blank text is no error:
// ReecrireIndex empties its order once it has done the work itself, and FDernierIdInsere then
// keeps its former value.
void TZYMMoteurSQLite::ExecuterOrdre() {
  litedac::TLiteQuery& q = ObtenirRequete();
  if (rtl::Trim(q.SQL).empty()) return;
  q.Execute();
  // Read straight after the order, on the same connection, because SQLite keeps the last row id
  // per connection. An UPDATE or DELETE does not change it.
  FDernierIdInsere = ObtenirConnexion().LastInsertRowId();
}

void TZYMMoteurSQLite::OuvrirConnexion() {
  // The mutex is recursive because locked methods call each other: ExecuterSQL holds it while
  // TableExiste reaches ObtenirListeTables, which takes it again on the same thread.
  std::lock_guard<std::recursive_mutex> verrou(SCTransactionSQLiteEnCours);
  if (FLiteConnection && FLiteConnection->Connected()) return;
  ObtenirConnexion().Connect();
  FLiteQuery.reset();
}

void TZYMMoteurSQLite::FermerConnexion() {
  std::lock_guard<std::recursive_mutex> verrou(SCTransactionSQLiteEnCours);
  // The query goes before the connection it was built on.
  FLiteQuery.reset();
  FLiteConnection.reset();
}

void TZYMMoteurSQLite::FermerSiNonConserve() {
  if (!ConserverConnexion) FermerConnexion();
}

// Both forms that take no dataset are refused with an exception. An order goes through
// ExecuterSQL, or through EnvoyerRequete when it needs no rewriting.
int32_t TZYMMoteurSQLite::Executer(const String&) {
  throw TZYMDALException(rtl::Format(ZYMDALMsg::rsNonGereParMoteur, {u"Executer", NomClasse}));
}

int32_t TZYMMoteurSQLite::Executer(const String&, rtl::TStrings&) {
  throw TZYMDALException(rtl::Format(ZYMDALMsg::rsNonGereParMoteur, {u"Executer", NomClasse}));
}

// An SQLite database is a single file, so the file's presence is the answer.
bool TZYMMoteurSQLite::BaseDeDonneesExiste(const String& NomBase) { return ZYMFichier::Existe(NomBase); }

void TZYMMoteurSQLite::ObtenirListeTables(rtl::TStrings& Liste) {
  std::lock_guard<std::recursive_mutex> verrou(SCTransactionSQLiteEnCours);
  ObtenirConnexion().GetTableNames(Liste);
}

// Asks the connection for its list at each call, so a table created a moment ago is seen. The
// comparison ignores case, as SQLite does for table names.
bool TZYMMoteurSQLite::TableExiste(const String& Table) {
  rtl::TStringList tables;
  ObtenirListeTables(tables);
  for (int i = 0; i < tables.Count(); ++i)
    if (rtl::AnsiSameText(tables[i], Table)) return true;
  return false;
}

// ---- Rewriting ----

void TZYMMoteurSQLite::AdapterTypesColonnes(String& Requete) {
  const String ordre = PremierMot(Requete);
  if (ordre != u"CREATE" && ordre != u"ALTER") return;
  // A temporary end mark, so that a type closing the order is followed by a delimiter: in "ALTER
  // TABLE t ADD c LONG" the search then finds " LONG;". The replacements keep the mark, and
  // pop_back removes it.
  Requete += u";";
  for (const char16_t* ancien : {u"COUNTER", u"AUTOINC", u"BYTE", u"LONG"}) RemplacerTypeMot(Requete, ancien, u"INTEGER");
  RemplacerTypeMot(Requete, u"DATE", u"DATETIME");
  // TEXT with a size or options becomes VARCHAR, so " TEXT(50)" gives " VARCHAR(50)". The added
  // blank lets the next two lines find a TEXT that began a line.
  Remplacer(Requete, u"\r\nTEXT", u"\r\n TEXT", true, false);
  Remplacer(Requete, u" TEXT ", u" VARCHAR ", true, true);
  Remplacer(Requete, u" TEXT(", u" VARCHAR(", false, false);
  // LONGTEXT and MEMO must come after TEXT. Turned into TEXT any earlier, "c MEMO NOT NULL" would
  // be caught by the lines above and end as VARCHAR.
  RemplacerTypeMot(Requete, u"LONGTEXT", u"TEXT");
  RemplacerTypeMot(Requete, u"MEMO", u"TEXT");
  Requete.pop_back();
}

// Three passes, the first feeding the second: DATEVALUE("25/12/2020") becomes
// DATESERIAL(2020,12,25), then DATETIME('2020-12-25 00:00:00'). Each search can start again from 0
// because a replacement no longer contains the name being searched.
void TZYMMoteurSQLite::AdapterFonctionsDate(String& Requete) {
  size_t p;
  while ((p = ChercherSansCasse(Requete, u"DATEVALUE(", 0)) != String::npos) {
    const size_t debut = p + 10;
    const size_t fin = Requete.find(u')', debut);
    // Leaves an unclosed call as it stands; without the break the loop would find the same call
    // for ever.
    if (fin == String::npos) break;
    const String interieur = Requete.substr(debut, fin - debut);
    // Either kind of quote is accepted, since literals are converted later by AdapterLitteraux.
    // When no pair is found, the whole inside is taken as the date.
    const char16_t q = interieur.find(u'"') != String::npos ? u'"' : u'\'';
    const size_t a = interieur.find(q), b = interieur.find(q, a == String::npos ? 0 : a + 1);
    const String texte = a == String::npos || b == String::npos ? interieur : interieur.substr(a + 1, b - a - 1);
    const std::vector<String> parts = rtl::SplitString(texte, u"/");
    if (parts.size() != 3) throw rtl::Exception(u"Utilisation d'opérateurs dans la fonction DateSerial non géré !");
    // The text is day/month/year and DATESERIAL wants year, month, day, hence the reversed parts.
    Requete.replace(p, fin + 1 - p, rtl::Format(u"DATESERIAL(%s,%s,%s)", {rtl::Trim(parts[2]), rtl::Trim(parts[1]), rtl::Trim(parts[0])}));
  }
  while ((p = ChercherSansCasse(Requete, u"DATESERIAL(", 0)) != String::npos) {
    const size_t fin = Requete.find(u')', p);
    int v[3];
    // The three arguments must be plain whole numbers. An expression such as Year(x),1,1 is cut at
    // its first closing parenthesis, fails the test and throws, so it is not sent half rewritten.
    if (fin == String::npos || !TroisEntiers(Requete.substr(p + 11, fin - p - 11), v))
      throw rtl::Exception(u"Utilisation d'opérateurs dans la fonction DateSerial non géré !");
    Requete.replace(p, fin + 1 - p, rtl::Format(u"DATETIME('%.4d-%.2d-%.2d 00:00:00')", {v[0], v[1], v[2]}));
  }
  while ((p = ChercherSansCasse(Requete, u"TIMESERIAL(", 0)) != String::npos) {
    const size_t fin = Requete.find(u')', p);
    int v[3];
    if (fin == String::npos || !TroisEntiers(Requete.substr(p + 11, fin - p - 11), v))
      throw rtl::Exception(u"Utilisation d'opérateurs dans la fonction TimeSerial non géré !");
    // TIME, not DATETIME: SQLite would put a time alone on 2000-01-01.
    Requete.replace(p, fin + 1 - p, u"TIME('" + Deux(v[0]) + u":" + Deux(v[1]) + u":" + Deux(v[2]) + u"')");
  }
}

void TZYMMoteurSQLite::AdapterMid(String& Requete) {
  // Each motif carries the character before MID, so that a longer name ending in MID is left
  // alone. All four are 5 characters long, which is why the arguments start at p + 5.
  static const char16_t* const Motifs[] = {u" MID(", u",MID(", u"=MID(", u"(MID("};
  for (const char16_t* motif : Motifs) {
    size_t p = 0;
    while ((p = ChercherSansCasse(Requete, motif, p)) != String::npos) {
      const size_t debut = p + 5;
      const size_t fin = Requete.find(u')', debut);
      const std::vector<String> a =
          fin == String::npos ? std::vector<String>() : Arguments(Requete.substr(debut, fin - debut));
      // Exactly three non-empty arguments are required: MID(Nom,2) throws, and so does a call
      // whose first argument holds parentheses, as the search ends at the first closing one.
      if (a.size() != 3 || a[0].empty() || a[1].empty() || a[2].empty())
        throw rtl::Exception(u"Utilisation de la fonction MID sans paramètre non gérée !");
      // Puts back the character matched before MID: " MID(Nom,1,3)" becomes " SUBSTR(Nom,1,3)".
      const String nouveau = String(1, Requete[p]) + rtl::Format(u"SUBSTR(%s,%s,%s)", {a[0], a[1], a[2]});
      Requete.replace(p, fin + 1 - p, nouveau);
      // Goes on after the replacement; several calls in one text are handled in turn.
      p += nouveau.size();
    }
  }
}

void TZYMMoteurSQLite::AdapterConcatenation(String& Requete) {
  ZYMAdaptationSQL::RemplacerConcat(Requete);
  // Jet joins texts with & where SQLite uses ||. An & inside quotes is content and stays.
  if (Requete.find(u'&') != String::npos) Remplacer(Requete, u"&", u"||", false, true);
}

void TZYMMoteurSQLite::AdapterDropIndex(String& Requete) {
  const String t = rtl::Trim(Requete);
  if (!rtl::StartsText(u"DROP INDEX", t)) return;
  const size_t on = ChercherSansCasse(t, u" ON ", 0);
  // An order without ON is left as it is, so the rewritten form, which has no ON, can pass through
  // again unchanged.
  if (on == String::npos) return;
  // Indexes are created under their table's name: IX on T is T_IX.
  const String nom = SansCrochets(t.substr(10, on - 10));
  const String table = TableNommee(t, u"ON");
  Requete = u"DROP INDEX " + (table.empty() ? nom : table + u"_" + nom);
}

void TZYMMoteurSQLite::AdapterBooleens(String& Requete) {
  // Applied in order, each rule on the result of the one before. "VALUES (TRUE, 'a', FALSE)" first
  // turns ", FALSE" into ", 0", then "TRUE," into "1 ,", and ends as "VALUES (1 , 'a', 0)". Quoted
  // texts are spared.
  static const std::pair<const char16_t*, const char16_t*> Regles[] = {
      {u"= TRUE", u"= 1"}, {u"=TRUE", u"= 1"}, {u"= FALSE", u"= 0"}, {u"=FALSE", u"= 0"},
      {u", TRUE", u", 1"}, {u",TRUE", u", 1"}, {u", FALSE", u", 0"}, {u",FALSE", u", 0"},
      {u"TRUE,", u"1 ,"},  {u"TRUE ,", u"1 ,"}, {u"FALSE,", u"0 ,"},  {u"FALSE ,", u"0 ,"}};
  // Rules that begin with a word ask for a word start, so "ISTRUE," is not cut; those that begin
  // with = or a comma need no such test.
  for (const auto& [de, vers] : Regles) Remplacer(Requete, de, vers, true, true, EstLettre(de[0]));
}

void TZYMMoteurSQLite::AdapterLitteraux(String& Requete) {
  const String ordre = PremierMot(Requete);
  // Other orders are left alone because a double-quoted word there may be a name, such as the
  // constraint names written by CreerTable and ReecrireIndex.
  if (ordre != u"SELECT" && ordre != u"INSERT" && ordre != u"UPDATE" && ordre != u"DELETE") return;
  String r;
  r.reserve(Requete.size());
  size_t i = 0;
  while (i < Requete.size()) {
    const char16_t c = Requete[i];
    if (c == u'\'') {
      // Already an SQLite text: copied as it stands.
      size_t j = i + 1;
      while (j < Requete.size()) {
        // A doubled apostrophe is content, not an end, so both characters are passed over
        // together. In 'l''eau' the text ends at the last quote.
        if (Requete[j] == u'\'' && j + 1 < Requete.size() && Requete[j + 1] == u'\'') j += 2;
        else if (Requete[j] == u'\'') break;
        else ++j;
      }
      // For an unclosed text j has reached the end: substr stops there and i goes past it, which
      // ends the main loop.
      r += Requete.substr(i, j + 1 - i);
      i = j + 1;
    } else if (c == u'"') {
      // Double quotes hold a text in Jet but a name in SQLite, so the content is unescaped and
      // written again between apostrophes.
      String contenu;
      size_t j = i + 1;
      while (j < Requete.size()) {
        if (Requete[j] == u'"' && j + 1 < Requete.size() && Requete[j + 1] == u'"') {
          // Two double quotes stand for one, and that one needs no escape between apostrophes.
          contenu += u'"';
          j += 2;
        } else if (Requete[j] == u'"') {
          break;
        } else {
          // An apostrophe must now be doubled: "l'eau" becomes 'l''eau'.
          contenu += Requete[j] == u'\'' ? String(u"''") : String(1, Requete[j]);
          ++j;
        }
      }
      r += u"'" + contenu + u"'";
      i = j + 1;
    } else {
      r += c;
      ++i;
    }
  }
  Requete = r;
}

// Steps edit one string in place, each on what the last one left. A text may be adapted twice, as
// RemplirDataSet adapts again what ExecuterSQL stored in the shared query, so a new step must
// leave its own output unchanged.
void TZYMMoteurSQLite::AdapterRequete(String& Requete) {
  AdapterRequeteSQLite(Requete);
  AdapterTypesColonnes(Requete);
  AdapterFonctionsDate(Requete);
  AdapterMid(Requete);
  AdapterConcatenation(Requete);
  Jet2MySQL::RetirerEtoileDelete(Requete);
  AdapterDropIndex(Requete);
  AdapterBooleens(Requete);
  AdapterLitteraux(Requete);
}

// Same steps between a different start and end: the base class goes first and
// Jet2SQLite::RemplacerTopEnLimit last. The code that builds its own query uses this one;
// ExecuterSQL and ExecuterSQLInsert use AdapterRequete.
void TZYMMoteurSQLite::AdapterRequeteGeneree(String& Requete) {
  TZYMDAL::AdapterRequeteGeneree(Requete);
  AdapterTypesColonnes(Requete);
  AdapterFonctionsDate(Requete);
  AdapterMid(Requete);
  AdapterConcatenation(Requete);
  Jet2MySQL::RetirerEtoileDelete(Requete);
  AdapterDropIndex(Requete);
  AdapterBooleens(Requete);
  AdapterLitteraux(Requete);
  Jet2SQLite::RemplacerTopEnLimit(Requete);
}

// The day comes from the three numbers and only the time from Valeur. A zero day at midnight gives
// 0, a zero day at 08:30 gives TIME('08:30:00'), and 5 January 2024 at midnight gives
// DATETIME('2024-01-05 00:00:00').
String TZYMMoteurSQLite::FormaterDateSQL(uint16_t Annee, uint16_t Mois, uint16_t Jour, rtl::TDateTime Valeur) {
  int h, n, s, ms;
  rtl::DecodeTime(Valeur, h, n, s, ms);
  // Milliseconds are ignored here and in the text, so half a second past midnight counts as
  // midnight.
  const bool minuit = h == 0 && n == 0 && s == 0;
  if (Annee == 0 && Mois == 0 && Jour == 0) {
    if (minuit) return u"0";
    return u"TIME('" + Deux(h) + u":" + Deux(n) + u":" + Deux(s) + u"')";
  }
  const String date = rtl::Format(u"%.4d-%.2d-%.2d", {Annee, Mois, Jour});
  if (minuit) return u"DATETIME('" + date + u" 00:00:00')";
  return u"DATETIME('" + date + u" " + Deux(h) + u":" + Deux(n) + u":" + Deux(s) + u"')";
}

void TZYMMoteurSQLite::DebutBlocTransactionnel() { ActiverBlocTransactionnel(); }
void TZYMMoteurSQLite::FinBlocTransactionnel() { TerminerBlocTransactionnel(); }

// ---- Orders ----

void TZYMMoteurSQLite::EnvoyerRequete(const String& Requete) {
  std::lock_guard<std::recursive_mutex> verrou(SCTransactionSQLiteEnCours);
  litedac::TLiteQuery& q = ObtenirRequete();
  q.SQL = Requete;
  ExecuterOrdre();
}

// Expects a text starting with CREATE INDEX or CREATE UNIQUE INDEX, as ExecuterSQL has checked.
// "CREATE INDEX IX ON Clients (Nom)" becomes "CREATE INDEX Clients_IX ON Clients (Nom)". For a
// primary key the work is done here and Texte comes back empty.
void TZYMMoteurSQLite::ReecrireIndex(String& Texte) {
  String t = rtl::StringReplaceAll(rtl::StringReplaceAll(rtl::Trim(Texte), u"\r\n", u" "), u"\t", u"");
  const bool unique = rtl::StartsText(u"CREATE UNIQUE INDEX", t);
  const String motsCles = unique ? u"CREATE UNIQUE INDEX" : u"CREATE INDEX";
  String apres = rtl::Trim(t.substr(motsCles.size()));
  const size_t blanc = apres.find(u' ');
  const String nom = SansCrochets(apres.substr(0, blanc));
  const size_t on = ChercherSansCasse(apres, u"ON ", 0);
  const size_t par = apres.find(u'(', on == String::npos ? 0 : on);
  // Without a table or a column list the text is left as it was, for SQLite to judge.
  if (on == String::npos || par == String::npos) return;
  const String table = SansCrochets(apres.substr(on + 3, par - on - 3));
  const String reste = apres.substr(par);
  if (ChercherSansCasse(t, u"WITH PRIMARY", 0) == String::npos) {
    Texte = motsCles + u" " + table + u"_" + nom + u" ON " + table + u" " + reste;
    return;
  }
  // A Jet primary key: SQLite adds none to an existing table, so an empty
  // one is rebuilt with it, in one transaction.
  int profondeur = 0;
  // Index of the parenthesis that closes the column list, found by depth because options may
  // follow. For "(Id) WITH PRIMARY" it is 3, and the columns are the 2 characters from position 1.
  size_t fin = 0;
  for (size_t i = 0; i < reste.size(); ++i) {
    if (reste[i] == u'(') ++profondeur;
    else if (reste[i] == u')' && --profondeur == 0) {
      fin = i;
      break;
    }
  }
  const String colonnes = reste.substr(1, fin > 0 ? fin - 1 : 0);
  litedac::TLiteConnection& c = ObtenirConnexion();
  litedac::TLiteQuery lecture(c);
  lecture.SQL = u"SELECT 1 FROM [" + table + u"] LIMIT 1";
  lecture.Ouvrir();
  // The rebuild below drops the table, so one that holds a row is refused. Reading a single row is
  // enough to know.
  if (lecture.RecordCount() > 0) throw TZYMDALException(ZYMDALMsg::rsCleePrimaireTableNonVide);
  lecture.SQL = u"select sql from sqlite_master where tbl_name = :T and type = 'index'";
  lecture.SetParam(u"T", table);
  lecture.Ouvrir();
  // Dropping a table drops its indexes, so their orders are collected now and run again after the
  // rebuild. Indexes SQLite made by itself have no stored text and are skipped.
  String index;
  for (lecture.First(); !lecture.Eof(); lecture.Next())
    if (!rtl::Trim(lecture.Fields()[0].AsString()).empty()) index += lecture.Fields()[0].AsString() + u";";
  lecture.SQL = u"select sql from sqlite_master where tbl_name = :T and type = 'table'";
  lecture.Ouvrir();
  const String creation = lecture.RecordCount() > 0 ? Nettoyer(lecture.Fields()[0].AsString()) : String();
  // Refuses a table whose definition cannot be found or that already has a primary key, as a table
  // takes only one.
  if (creation.empty() || creation.find(u"PRIMARY KEY") != String::npos)
    throw TZYMDALException(ZYMDALMsg::rsCreationIndexPrimaire);
  // The constraint goes in before the last parenthesis, so the definition must end with it; a
  // trailing option such as WITHOUT ROWID is refused.
  if (creation.back() != u')') throw TZYMDALException(ZYMDALMsg::rsCleePrimaireTableNonVide);
  // Example: CREATE TABLE t (Id INTEGER) becomes CREATE TABLE t (Id INTEGER, CONSTRAINT "PK"
  // PRIMARY KEY(Id));
  const String nouvelle = creation.substr(0, creation.size() - 1) + u", CONSTRAINT \"" + nom + u"\" PRIMARY KEY(" +
                          colonnes + u"));";
  // A savepoint, unlike BEGIN, is also accepted inside a transaction that is already open.
  c.ExecSQL(u"SAVEPOINT cle_primaire;");
  try {
    c.ExecSQL(u"DROP TABLE [" + table + u"];" + nouvelle + index);
    c.ExecSQL(u"RELEASE cle_primaire;");
  } catch (...) {
    // ROLLBACK TO undoes the changes but leaves the savepoint open; the RELEASE closes it.
    c.ExecSQL(u"ROLLBACK TO cle_primaire; RELEASE cle_primaire;");
    throw;
  }
  // Tells ExecuterSQL that nothing is left to send: ExecuterOrdre skips an empty text.
  Texte.clear();
}

void TZYMMoteurSQLite::ExecuterSQL(db::TDataSet& DataSet, const String& Requete, bool CreerChampsPersistants,
                                   bool ForcerAdapterRequete, bool, bool) {
  // Declared before the lock and so destroyed after it: the connection is closed on each way out,
  // once this call has released the mutex. The catch matters because a throw during unwinding
  // would end the program.
  struct Fin {
    TZYMMoteurSQLite& m;
    ~Fin() {
      try { m.FermerSiNonConserve(); } catch (...) {}
    }
  } fin{*this};
  std::lock_guard<std::recursive_mutex> verrou(SCTransactionSQLiteEnCours);
  litedac::TLiteQuery& q = ObtenirRequete();
  q.Close();
  ZYMLog::Ecrire(u"TZYMMoteurSQLite.ExecuterSQL", Requete);
  // Read from the text as received, so the branch taken does not depend on the rewriting.
  const String ordre = PremierMot(Requete);
  q.SQL = Requete;
  auto* z = dynamic_cast<const TZYMDataSetMoteur*>(&DataSet);
  // Adapts the text of a dataset that is a query and not live, or any text when forced. A dataset
  // of another class makes z null, and then only ForcerAdapterRequete counts.
  if ((z && z->EstRequete() && !z->RequestLive()) || ForcerAdapterRequete) {
    String adaptee = Requete;
    AdapterRequete(adaptee);
    if (rtl::Trim(adaptee) != rtl::Trim(q.SQL)) {
      q.SQL = adaptee;
      ZYMLog::Ecrire(u"TZYMMoteurSQLite.ExecuterSQL (adaptée au moteur)", adaptee);
    }
  }
  if (ordre == u"SELECT") {
    // RemplirDataSet reads its text from the shared query, so q.SQL must already hold the final
    // form.
    RemplirDataSetProtege(DataSet, CreerChampsPersistants);
  } else if (ordre == u"UPDATE" || ordre == u"DELETE") {
    ExecuterOrdre();
  } else if (ordre == u"INSERT") {
    ExecuterOrdre();
    // Gives the new row id back to the record being entered, unless the dataset is closed, is not
    // in insert or edit state, or had its value forced.
    const String autoInc = z ? z->ChampAutoInc() : String();
    if (!autoInc.empty() && DataSet.Active() && !z->ChampAutoIncForce() && DataSet.FindField(autoInc) &&
        (DataSet.State() == db::dsInsert || DataSet.State() == db::dsEdit))
      DataSet.FieldByName(autoInc).SetAsLargeInt(FDernierIdInsere);
  } else if (ordre == u"DROP" && ChercherSansCasse(q.SQL, u" TABLE ", 0) != String::npos) {
    // The table the order names is the one dropped, whatever the dataset.
    const String table = TableNommee(q.SQL, u"TABLE");
    // Dropping a table that does not exist is silently accepted. After a drop the name leaves the
    // list of changed tables, as there is no structure left to reread.
    if (!table.empty() && TableExiste(table)) {
      ObtenirConnexion().ExecSQL(u"DROP TABLE [" + table + u"]");
      const int i = FListeTablesModifie.IndexOf(table);
      if (i >= 0) FListeTablesModifie.Delete(i);
    }
  } else if (ordre == u"CREATE" || ordre == u"ALTER" || ordre == u"DROP") {
    String texte = q.SQL;
    const String t = rtl::Trim(texte);
    // Read before ReecrireIndex, which may empty the text.
    String table = TableNommee(t, u"TABLE");
    if (rtl::StartsText(u"CREATE INDEX", t) || rtl::StartsText(u"CREATE UNIQUE INDEX", t)) {
      table = TableNommee(rtl::StringReplaceAll(t, u"(", u" ("), u"ON");
      ReecrireIndex(texte);
    }
    q.SQL = texte;
    ExecuterOrdre();
    // An order without the word TABLE, such as DROP INDEX, gives no name here, so the dataset's
    // own table is marked.
    MarquerTableModifiee(table.empty() ? NomTableDataSet(DataSet) : table);
  } else {
    throw TZYMDALException(ZYMDALMsg::rsOrdreSQLNonReconnu);
  }
}

int32_t TZYMMoteurSQLite::ExecuterSQLInsert(db::TDataSet& DataSet, const String& Requete, bool RenvoyerAutoInc) {
  // Held until the return, so no other thread can run an order between the insert and the reading
  // of FDernierIdInsere. The value is a member, so it survives a connection closed by ExecuterSQL.
  std::lock_guard<std::recursive_mutex> verrou(SCTransactionSQLiteEnCours);
  ZYMLog::Ecrire(u"TZYMMoteurSQLite.ExecuterSQLInsert", Requete);
  String texte = Requete;
  AdapterRequete(texte);
  ExecuterSQL(DataSet, texte, false, false, false, false);
  // -1 means that no id was asked for, not that the insert failed; a failure throws.
  if (!RenvoyerAutoInc) return -1;
  // This connection's own last row, not the table's greatest value: another
  // writer may have inserted in between.
  return static_cast<int32_t>(FDernierIdInsere);
}

// Only notes the table; the rereading waits for Rafraichir. An empty name or one already listed
// changes nothing, so several orders on one table cost a single reread.
void TZYMMoteurSQLite::MarquerTableModifiee(const String& Table) {
  if (Table.empty() || FListeTablesModifie.IndexOf(Table) >= 0) return;
  if (ZYMDataBaseReliee) ZYMDataBaseReliee->RafraichirBaseDeDonnees = true;
  FListeTablesModifie.Add(Table);
}

// ---- Filling datasets ----

std::unique_ptr<litedac::TLiteQuery> TZYMMoteurSQLite::CreerSQLiteAlimentation(db::TDataSet& DataSet,
                                                                               const String& Texte, bool Adapter,
                                                                               bool CreerChamps) {
  // A query of its own, owned by the caller, so that the shared one keeps its text while rows are
  // read.
  auto q = std::make_unique<litedac::TLiteQuery>(ObtenirConnexion());
  // Rows are all fetched at opening, so RecordCount is the full count, on which
  // ChargerEnregistrement relies.
  q->FetchAll = true;
  String texte = Texte;
  if (Adapter) AdapterRequeteGeneree(texte);
  q->SQL = texte;
  const auto debut = std::chrono::steady_clock::now();
  q->Ouvrir();
  if (ZYMLog::EstActive()) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - debut).count();
    // Seconds and remaining milliseconds: 1234 ms is written "01 s 234 ms".
    ZYMLog::Ecrire(u"TZYMMoteurSQLite.CreerSQLiteAlimentation (tps ouverture TLiteQuery)",
                   rtl::Format(u"%.2d s %.3d ms", {static_cast<int>(ms / 1000), static_cast<int>(ms % 1000)}));
  }
  // A dataset without fields takes the result's, as asked or not.
  if ((CreerChamps || DataSet.FieldCount() == 0) && !DataSet.Active()) {
    // Existing fields are removed only on request. An open dataset skips this whole block and
    // keeps its fields.
    if (CreerChamps) DataSet.DeleteFields();
    for (int i = 0; i < q->FieldCount(); ++i) {
      const db::TField& f = q->Fields()[i];
      // A join may return one name twice; the first column with that name wins.
      if (DataSet.FindField(f.FieldName())) continue;
      if (ZYMDataBaseReliee)
        ZYMDataBaseReliee->CreerChamp(DataSet, f.DataType(), f.DisplayLabel(), f.FieldName(), f.Size(), true, f.Required());
      else
        DataSet.AddField(f.FieldName(), f.DataType(), f.Size(), f.Required());
    }
  }
  return q;
}

// Both numbers are field numbers and start at 1, not 0. Trailing blanks are cut from texts, "ABC
// " giving "ABC", unless the dataset asks to keep them. A null, a text of exactly one blank and a
// target of size 1 or less pass unchanged.
rtl::Variant TZYMMoteurSQLite::ObtenirValeurChamp(db::TDataSet& DataSet, db::TDataSet& DataSetReference,
                                                  int NoZYMDataSetChamp, int NoDataSetChamp) {
  const db::TField& source = DataSetReference.Fields().FieldByNumber(NoDataSetChamp);
  rtl::Variant v = source.AsVariant();
  const db::TField& cible = DataSet.Fields().FieldByNumber(NoZYMDataSetChamp);
  const bool chaine = source.DataType() == db::ftString || source.DataType() == db::ftWideString;
  if (!v.IsNull() && chaine && cible.Size() > 1) {
    const auto* b = dynamic_cast<const TZYMDataSetBlancs*>(&DataSet);
    const bool garder = b && (b->IgnorerTrimRightSurChamp(cible.FieldName()) || b->IgnorerTrimRight());
    const String s = v.AsString();
    if (!garder && s != u" ") v = rtl::Variant(rtl::TrimRight(s));
  }
  return v;
}

// Appends rows to a dataset that must already be open; it does not empty it first.
void TZYMMoteurSQLite::CopierEnregistrements(litedac::TLiteQuery& Requete, db::TDataSet& DataSet) {
  constexpr int MaxChamps = 1024;
  if (DataSet.FieldCount() > MaxChamps)
    throw rtl::ERangeError(u"Index hors limites (" + rtl::IntToStr(DataSet.FieldCount()) + u")");
  auto* mt = dynamic_cast<memtable::TkbmCustomMemTable*>(&DataSet);
  const bool defauts = mt ? mt->IgnorerAjoutValeurParDefaut() : false;
  // Switched on for the copy. Restaurer puts the former setting back on each way out, including a
  // failed conversion.
  if (mt) mt->SetIgnorerAjoutValeurParDefaut(true);
  struct Restaurer {
    memtable::TkbmCustomMemTable* mt;
    bool defauts;
    ~Restaurer() {
      if (mt) mt->SetIgnorerAjoutValeurParDefaut(defauts);
    }
  } restaurer{mt, defauts};
  // Matches columns by name once, before the rows are read. Field numbers start at 1, so 0 can
  // mark a field the result does not have; the row loop skips it.
  std::vector<int> colonnes;
  for (int i = 0; i < DataSet.FieldCount(); ++i) {
    const db::TField* c = Requete.FindField(DataSet.Fields()[i].FieldName());
    colonnes.push_back(c ? c->FieldNo() : 0);
  }
  for (Requete.First(); !Requete.Eof(); Requete.Next()) {
    DataSet.Append();
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
      if (!colonnes[static_cast<size_t>(i)]) continue;
      db::TField& f = DataSet.Fields()[i];
      try {
        litedac::AffecterValeur(f, db::ToValue(ObtenirValeurChamp(DataSet, Requete, i + 1, colonnes[static_cast<size_t>(i)])));
      } catch (const rtl::Exception& e) {
        // Drops the half-filled row before reporting which field failed. Rows posted earlier stay
        // in the dataset.
        DataSet.Cancel();
        throw TZYMDALException(rtl::Format(u"Erreur de conversion pour le champ \"%s\"\r\n", {f.FieldName()}) + e.Message());
      }
    }
    DataSet.Post();
  }
}

void TZYMMoteurSQLite::RemplirDataSet(db::TDataSet& DataSet, bool CreerChampsPersistants) {
  auto q = CreerSQLiteAlimentation(DataSet, ObtenirRequete().SQL, true, CreerChampsPersistants);
  // Opened only now, because CreerSQLiteAlimentation adds fields to a closed dataset only.
  if (!DataSet.Active()) DataSet.Open();
  CopierEnregistrements(*q, DataSet);
}

void TZYMMoteurSQLite::OuvrirTable(db::TDataSet& DataSet) {
  ZYMLog::Ecrire(u"TZYMMoteurSQLite.OuvrirTable", NomTableDataSet(DataSet));
  ExecuterSQL(DataSet, ConstruireSelect(DataSet, String(), true), false, false, false, false);
}

void TZYMMoteurSQLite::ViderTable(const String& Table) {
  std::lock_guard<std::recursive_mutex> verrou(SCTransactionSQLiteEnCours);
  litedac::TLiteQuery& q = ObtenirRequete();
  // The structure does not change, so the table is not marked for rereading. The brackets allow a
  // name with blanks.
  q.SQL = rtl::Format(u"DELETE FROM [%s]", {Table});
  ExecuterOrdre();
}

void TZYMMoteurSQLite::Ajouter(db::TDataSet& DataSet, const rtl::Variant& ValeurChamps) {
  ZYMLog::Ecrire(u"TZYMMoteurSQLite.Ajouter", NomTableDataSet(DataSet));
  // Going through ExecuterSQL, not straight to the query, is what brings the new row id back into
  // the dataset's auto-increment field.
  ExecuterSQL(DataSet, ConstruireInsert(DataSet, ValeurChamps), false, false, false, false);
}

void TZYMMoteurSQLite::Modifier(db::TDataSet& DataSet, const String& ChampsModifies,
                                const rtl::TStrings& ChampsClePrimaireModifies, const rtl::Variant& ModifiesValeurChamps) {
  ZYMLog::Ecrire(u"TZYMMoteurSQLite.Modifier", NomTableDataSet(DataSet));
  ExecuterSQL(DataSet, ConstruireUpdate(DataSet, ChampsModifies, ModifiesValeurChamps, ChampsClePrimaireModifies), false,
              false, false, false);
}

void TZYMMoteurSQLite::Supprimer(db::TDataSet& DataSet) {
  ZYMLog::Ecrire(u"TZYMMoteurSQLite.Supprimer", NomTableDataSet(DataSet));
  ExecuterSQL(DataSet, ConstruireDelete(DataSet), false, false, false, false);
}

void TZYMMoteurSQLite::RenseignerTableDetail(db::TDataSet& DataSet, const String& ChampsCle,
                                             const rtl::Variant& ValeursCle) {
  auto q = CreerSQLiteAlimentation(DataSet, ConstruireSelectCles(DataSet, ChampsCle, ValeursCle), false, false);
  const bool lectureSeule = DataSet.ReadOnly();
  // Lifted so that rows can be appended, and put back on both ways out, normal or by exception.
  DataSet.SetReadOnly(false);
  try {
    if (!DataSet.Active()) DataSet.Open();
    CopierEnregistrements(*q, DataSet);
  } catch (...) {
    DataSet.SetReadOnly(lectureSeule);
    throw;
  }
  DataSet.SetReadOnly(lectureSeule);
}

bool TZYMMoteurSQLite::ChargerEnregistrement(db::TDataSet& DataSet, const String& ChampsIndex,
                                             const std::vector<TVarRec>& KeyValues) {
  std::lock_guard<std::recursive_mutex> verrou(SCTransactionSQLiteEnCours);
  std::vector<String> conditions;
  const std::vector<String> champs = rtl::SplitString(ChampsIndex, u";");
  // Pairs fields and values up to the shorter list, so a key given in part selects on its first
  // fields.
  for (size_t i = 0; i < champs.size() && i < KeyValues.size(); ++i) {
    const String nom = rtl::Trim(champs[i]);
    if (nom.empty()) continue;
    conditions.push_back(rtl::Format(
        u"%s=%s", {nom, ValeurChamp(DataSet.FieldByName(nom), ZYMVarRec::ConvertirEnChaine(KeyValues[i]), true)}));
  }
  String texte = ConstruireSelect(DataSet, String(), false);
  // The first condition is led by WHERE, the others by AND. With no condition the whole table is
  // read, and the count test below then throws if it holds several rows.
  for (size_t i = 0; i < conditions.size(); ++i) texte += (i ? u" AND " : u" WHERE ") + conditions[i];
  AdapterRequeteGeneree(texte);
  // Adapter is false because the text was adapted just above.
  auto q = CreerSQLiteAlimentation(DataSet, texte, false, false);
  if (q->RecordCount() > 1) throw TZYMDALException(ZYMDALMsg::rsPlusieursEnregistrements);
  // No row: returns before the dataset is opened or given a record.
  if (q->RecordCount() == 0) return false;
  if (!DataSet.Active()) DataSet.Open();
  CopierEnregistrements(*q, DataSet);
  return true;
}

std::unique_ptr<db::TDataSet> TZYMMoteurSQLite::ObtenirDataSetReference(db::TDataSet& DataSet,
                                                                        const String& ChampsClePrimaire) {
  // Builds, without opening it, a query for a batch of records. Key "A;B" gives (A=:A1 AND B=:B1)
  // OR (A=:A2 AND B=:B2) and so on up to NbEnregLecture, so RecupererEnregistrements can reuse it
  // with new values. At least one key field is required.
  const std::vector<String> champs = rtl::SplitString(ChampsClePrimaire, u";");
  std::vector<String> groupes;
  for (int i = 1; i <= NbEnregLecture; ++i) {
    String g;
    for (const String& brut : champs) {
      const String c = rtl::Trim(brut);
      if (c.empty()) continue;
      g += (g.empty() ? u"" : u" AND ") + rtl::Format(u"%s=:%s", {c, c + rtl::IntToStr(i)});
    }
    groupes.push_back(u"(" + g + u")");
  }
  String texte = ConstruireSelect(DataSet, String(), false) + u" WHERE ";
  for (size_t i = 0; i < groupes.size(); ++i) texte += (i ? u" OR " : u"") + groupes[i];
  AdapterRequeteGeneree(texte);
  auto q = std::make_unique<litedac::TLiteQuery>(ObtenirConnexion());
  q->SQL = texte;
  return q;
}

void TZYMMoteurSQLite::RecupererEnregistrements(db::TDataSet& DataSet, db::TDataSet& DataSetReference,
                                                const String& ChampsClePrimaire,
                                                const rtl::TStrings& ValeurClesPrimaires) {
  std::lock_guard<std::recursive_mutex> verrou(SCTransactionSQLiteEnCours);
  // Expects the query made by ObtenirDataSetReference; another kind of dataset makes the cast
  // throw std::bad_cast.
  auto& q = dynamic_cast<litedac::TLiteQuery&>(DataSetReference);
  q.Close();
  // Clears the previous batch, so that a shorter one does not bring back earlier records.
  q.ClearParams();
  const std::vector<String> champs = rtl::SplitString(ChampsClePrimaire, u";");
  for (int i = 0; i < ValeurClesPrimaires.Count(); ++i) {
    // One entry holds the key values of one record. The second entry fills the parameters ending
    // in 2, such as :Id2, matching the numbering from 1 in ObtenirDataSetReference.
    const std::vector<String> valeurs = rtl::SplitString(ValeurClesPrimaires[i], SeparateurValeurs);
    for (size_t k = 0; k < champs.size() && k < valeurs.size(); ++k) {
      const String c = rtl::Trim(champs[k]);
      if (c.empty()) continue;
      const String parametre = c + rtl::IntToStr(i + 1);
      const db::TField* f = DataSet.FindField(c);
      // Booleans are stored as 1 and 0.
      if (f && f->DataType() == db::ftBoolean)
        q.SetParam(parametre, rtl::Variant(rtl::AnsiUpperCase(valeurs[k]) == u"VRAI" ? 1 : 0));
      else
        q.SetParam(parametre, rtl::Variant(valeurs[k]));
    }
  }
  q.Ouvrir();
}

// ---- Structure ----

void TZYMMoteurSQLite::CreerTable(bool AjouterIndex, db::TDataSet& Source, db::TDataSet* Dest) {
  // Declared before the lock for the same reason as in ExecuterSQL: it closes the connection after
  // this call has released the mutex.
  struct Fin {
    TZYMMoteurSQLite& m;
    ~Fin() {
      try { m.FermerSiNonConserve(); } catch (...) {}
    }
  } fin{*this};
  std::lock_guard<std::recursive_mutex> verrou(SCTransactionSQLiteEnCours);
  // Columns and indexes come from Source; Dest, when given, supplies only the table name.
  db::TDataSet& dest = Dest ? *Dest : Source;
  const String table = NomTableDataSet(dest);
  ZYMLog::Ecrire(u"TZYMMoteurSQLite.CreerTable", table);
  std::vector<String> colonnes;
  // Field definitions take precedence; the fields themselves serve when there are none.
  if (Source.FieldDefs().Count() > 0) {
    for (int i = 0; i < Source.FieldDefs().Count(); ++i) {
      const db::TFieldDef& d = Source.FieldDefs()[i];
      colonnes.push_back(d.Name + u" " + ColonneSQLite(d.DataType, d.Size));
    }
  } else {
    for (int i = 0; i < Source.FieldCount(); ++i) {
      const db::TField& f = Source.Fields()[i];
      colonnes.push_back(f.FieldName() + u" " + ColonneSQLite(f.DataType(), f.Size()));
    }
  }
  if (colonnes.empty()) throw TZYMDALException(rtl::Format(ZYMDALMsg::rsAucunChampCreationTable, {table}));
  if (TableExiste(table)) throw TZYMDALException(rtl::Format(ZYMDALMsg::rsTableExisteDeja, {table}));
  String liste;
  for (size_t i = 0; i < colonnes.size(); ++i) liste += (i ? u"," : u"") + colonnes[i];
  auto* mt = dynamic_cast<memtable::TkbmCustomMemTable*>(&Source);
  // The primary key has to be part of CREATE TABLE, since SQLite cannot add one afterwards. Its
  // fields "A;B" are written as "A,B".
  const db::TIndexDef* primaire = nullptr;
  if (AjouterIndex && mt)
    for (int i = 0; i < mt->IndexDefs().Count(); ++i)
      if (mt->IndexDefs()[i].Options.Contains(db::ixPrimary)) {
        primaire = &mt->IndexDefs()[i];
        break;
      }
  if (primaire)
    liste += rtl::Format(u", CONSTRAINT \"%s\" PRIMARY KEY (%s)",
                         {primaire->Name, rtl::StringReplaceAll(primaire->Fields, u";", u",")});
  String ordre = rtl::Format(u"CREATE TABLE [%s] (%s);", {table, liste});
  AdapterTypesColonnes(ordre);
  litedac::TLiteConnection& c = ObtenirConnexion();
  c.ExecSQL(ordre);
  if (AjouterIndex && mt)
    for (int i = 0; i < mt->IndexDefs().Count(); ++i) {
      const db::TIndexDef& d = mt->IndexDefs()[i];
      // Compares addresses: this is the definition already written into the table.
      if (&d == primaire) continue;
      // SQLite index names are unique across the database, so the table prefix lets two tables
      // each have an index called IX. RelireStructure removes this same prefix.
      c.ExecSQL(rtl::Format(d.Options.Contains(db::ixUnique) ? u"CREATE UNIQUE INDEX %s ON %s (%s)" : u"CREATE INDEX %s ON %s (%s)",
                            {table + u"_" + d.Name, table, rtl::StringReplaceAll(d.Fields, u";", u",")}));
    }
  MarquerTableModifiee(table);
}

void TZYMMoteurSQLite::DetruireTable(db::TDataSet& DataSet) {
  struct Fin {
    TZYMMoteurSQLite& m;
    ~Fin() {
      try { m.FermerSiNonConserve(); } catch (...) {}
    }
  } fin{*this};
  std::lock_guard<std::recursive_mutex> verrou(SCTransactionSQLiteEnCours);
  const String table = NomTableDataSet(DataSet);
  ZYMLog::Ecrire(u"TZYMMoteurSQLite.DetruireTable", table);
  // A missing table is not an error: there is nothing to drop.
  if (!TableExiste(table)) return;
  ObtenirConnexion().ExecSQL(rtl::Format(u"DROP TABLE [%s]", {table}));
  const int i = FListeTablesModifie.IndexOf(table);
  if (i >= 0) FListeTablesModifie.Delete(i);
}

void TZYMMoteurSQLite::RelireStructure(const String& Table) {
  TZYMDataBase* base = ZYMDataBaseReliee;
  if (!base) return;
  litedac::TLiteConnection& c = ObtenirConnexion();
  base->SupprimerStructureTable(Table);
  litedac::TLiteQuery info(c);
  info.SQL = u"SELECT name, type, pk FROM pragma_table_info(:T)";
  info.SetParam(u"T", Table);
  info.Ouvrir();
  int nbCle = 0;
  // pk is 0 outside the key and otherwise the rank within it, so this counts key columns. The
  // count is needed before the second pass: with a key on two INTEGER columns neither is the
  // rowid.
  for (info.First(); !info.Eof(); info.Next()) nbCle += info.Fields()[2].AsInteger() > 0;
  for (info.First(); !info.Eof(); info.Next()) {
    int taille = 0;
    const String decl = info.Fields()[1].AsString();
    db::TFieldType t = litedac::TypeColonneDeclaree(decl, taille);
    // An INTEGER column that is the whole key is the rowid: the database gives its values.
    if (nbCle == 1 && info.Fields()[2].AsInteger() == 1 && rtl::UpperCase(rtl::Trim(decl)) == u"INTEGER")
      t = db::ftAutoInc;
    base->AjouterStructureTable(Table, info.Fields()[0].AsString(), taille, t, true, false);
  }
  base->SupprimerStructureIndex(Table);
  litedac::TLiteQuery maitre(c);
  maitre.SQL = u"select type, name, tbl_name, sql from sqlite_master where tbl_name = :T";
  maitre.SetParam(u"T", Table);
  maitre.Ouvrir();
  for (maitre.First(); !maitre.Eof(); maitre.Next()) {
    const String type = maitre.Fields()[0].AsString();
    const String nom = maitre.Fields()[1].AsString();
    const String sql = Nettoyer(maitre.Fields()[3].AsString());
    if (type == u"index") {
      String genre;
      if (rtl::StartsText(u"CREATE UNIQUE INDEX", sql)) genre = u"U";
      else if (rtl::StartsText(u"CREATE INDEX", sql)) genre = u"D";
      else continue;
      const String prefixe = Table + u"_";
      // "Clients_IX" on Clients becomes "IX". An index named otherwise is still described, with an
      // empty name.
      const String nomIndex = rtl::StartsText(prefixe, nom) ? nom.substr(prefixe.size()) : String();
      const size_t a = sql.find(u'('), b = sql.rfind(u')');
      if (a == String::npos || b == String::npos || b < a) continue;
      String champs, tri;
      for (const String& col : rtl::SplitString(rtl::StringReplaceAll(sql.substr(a + 1, b - a - 1), u"\"", u""), u",")) {
        const std::vector<String> mots = rtl::SplitString(rtl::Trim(col), u" ");
        if (mots.empty()) continue;
        champs += (champs.empty() ? u"" : u";") + SansCrochets(mots[0]);
        bool desc = false;
        for (const String& m : mots) desc = desc || rtl::UpperCase(m) == u"DESC";
        // One mark per column, D or C. "Nom DESC, Ville" gives the fields "Nom;Ville" and the
        // order "D;C;", the order alone ending with a semicolon.
        tri += desc ? u"D;" : u"C;";
      }
      base->AjouterStructureIndex(Table, nomIndex, genre, tri, champs);
    } else if (type == u"table" && rtl::StartsText(u"CREATE TABLE", sql)) {
      const size_t pk = ChercherSansCasse(sql, u"PRIMARY KEY", 0);
      if (pk == String::npos) continue;
      const size_t ouvre = sql.find(u'(', pk);
      const size_t ferme = ouvre == String::npos ? String::npos : sql.find(u')', ouvre);
      if (ferme == String::npos) continue;
      String nomIndex;
      // The name is looked for before the key words and must end before them. CONSTRAINT "PK"
      // PRIMARY KEY(A,B) gives the name PK, the fields "A;B" and the order "C;C;"; a key without a
      // quoted name gets an empty one.
      const size_t cons = ChercherSansCasse(sql.substr(0, pk), u"CONSTRAINT", 0);
      if (cons != String::npos) {
        const size_t g1 = sql.find(u'"', cons), g2 = g1 == String::npos ? g1 : sql.find(u'"', g1 + 1);
        if (g2 != String::npos && g2 < pk) nomIndex = sql.substr(g1 + 1, g2 - g1 - 1);
      }
      String champs, tri;
      for (const String& col : rtl::SplitString(sql.substr(ouvre + 1, ferme - ouvre - 1), u",")) {
        // SQLite accepts AUTOINCREMENT inside the parentheses, so it is taken out to leave the
        // column name alone.
        const String c2 = rtl::Trim(rtl::StringReplaceAll(rtl::StringReplaceAll(col, u"AUTOINCREMENT", u""), u"\"", u""));
        if (c2.empty()) continue;
        champs += (champs.empty() ? u"" : u";") + c2;
        tri += u"C;";
      }
      base->AjouterStructureIndex(Table, nomIndex, u"P", tri, champs);
    }
  }
}

void TZYMMoteurSQLite::Rafraichir() {
  std::lock_guard<std::recursive_mutex> verrou(SCTransactionSQLiteEnCours);
  if (FLiteConnection) {
    // The query goes before its connection is cut, and the reconnection comes before the
    // rereading, which uses it.
    FLiteQuery.reset();
    FLiteConnection->Disconnect();
    FLiteConnection->Connect();
  }
  while (FListeTablesModifie.Count() > 0) {
    RelireStructure(FListeTablesModifie[0]);
    // Removed only after a successful reread: an exception leaves the table listed for the next
    // call. Without a linked database the names are simply dropped.
    FListeTablesModifie.Delete(0);
  }
  if (ZYMDataBaseReliee) {
    // Lowered only once the list is empty, so a failure above leaves the request to refresh
    // standing.
    ZYMDataBaseReliee->RafraichirBaseDeDonnees = false;
    ZYMDataBaseReliee->SupprimerZYMDataSetRelie();
  }
}
