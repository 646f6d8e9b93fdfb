/*
 * Imitates an ADO connection, query and table on top of SQLite. Open reads the connection string,
 * then either opens an SQLite file directly or loads a Jet file into an in-memory copy, which is
 * read-only and reloaded when the file changes. TADOQuery and TADOTable open the connection on
 * first use and hand Jet SQL to Ouvrir or Executer, which translate it, compile it through
 * Preparer and run it. Ouvrir returns all rows at once, with a kind settled for each column. One
 * recursive lock per connection guards the SQLite handle, and SQLite errors leave as
 * EOleException.
 */
#include "platform/ado/ADODB.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>

#include "platform/ado/AdoErreur.h"
#include "platform/ado/JetSQLite.h"
#include "platform/ado/MdbImport.h"

namespace ado {

using rtl::StringView;
namespace {

struct Propriete {
  String nom;
  String valeur;
};

// "Name=Value;Name=Value", values optionally quoted.
std::vector<Propriete> LireProprietes(StringView cs) {
  std::vector<Propriete> r;
  size_t i = 0;
  while (i < cs.size()) {
    size_t eg = cs.find(u'=', i);
    size_t pv = cs.find(u';', i);
    // Skips a segment that has no equals sign of its own. In "A=1;junk;B=2", the next semicolon
    // after "junk" comes before the next equals sign; without this test the name would be read as
    // "junk;B".
    if (eg == StringView::npos || (pv != StringView::npos && pv < eg)) {
      if (pv == StringView::npos) break;
      i = pv + 1;
      continue;
    }
    Propriete p;
    p.nom = rtl::Trim(cs.substr(i, eg - i));
    size_t j = eg + 1;
    while (j < cs.size() && cs[j] == u' ') ++j;
    if (j < cs.size() && (cs[j] == u'"' || cs[j] == u'\'')) {
      // A quoted value; inside it the quote is written twice.
      const char16_t q = cs[j];
      // For "a;b""c" the loop stores a;b, meets the doubled quote, stores one and steps over the
      // other, stores c and stops on the closing quote: the value is a;b"c. A quote left open runs
      // to the end of the string.
      size_t f = j + 1;
      for (; f < cs.size(); ++f) {
        if (cs[f] != q) {
          p.valeur.push_back(cs[f]);
        } else if (f + 1 < cs.size() && cs[f + 1] == q) {
          p.valeur.push_back(q);
          ++f;
        } else {
          break;
        }
      }
      // The search starts at the closing quote, so semicolons inside the value do not split it.
      // Text between that quote and the next semicolon is ignored.
      i = cs.find(u';', f);
      i = i == StringView::npos ? cs.size() : i + 1;
    } else {
      size_t f = cs.find(u';', j);
      if (f == StringView::npos) f = cs.size();
      p.valeur = rtl::Trim(cs.substr(j, f - j));
      i = f + 1;
    }
    r.push_back(std::move(p));
  }
  return r;
}

// Names compare without regard to case and the first match wins when a key is repeated. A missing
// key and an empty value both give an empty string.
String ValeurPropriete(const std::vector<Propriete>& ps, StringView nom) {
  for (const auto& p : ps)
    if (rtl::SameText(p.nom, nom)) return p.valeur;
  return String();
}

std::string Utf8(StringView s) { return rtl::ToUtf8(s); }

[[noreturn]] void Echec(const String& m) { throw EOleException(m); }

// SQLite keeps the message in the handle and replaces it on later calls, so this must directly
// follow the failed call, before the handle is closed.
[[noreturn]] void EchecSQLite(sqlite3* db) { Echec(rtl::FromUtf8(sqlite3_errmsg(db))); }

// The password of a stand-in file: a PBKDF2-HMAC-SHA256 digest of its UTF-8
// text with a random salt. The table's name keeps it out of the table list.
constexpr const char* kTableSecurite = "ZYM_JET_SECURITE";
// Written beside each digest and read back by MotDePasseAccepte, so changing it affects only
// passwords set afterwards; files already protected still verify.
constexpr int kIterations = 100000;

// The same text, salt and count give the same 32 bytes, the output size of SHA-256. This lets
// MotDePasseAccepte check a password that is not itself stored.
std::vector<unsigned char> Empreinte(StringView motDePasse, const std::vector<unsigned char>& sel, int iterations) {
  const std::string texte = rtl::ToUtf8(motDePasse);
  std::vector<unsigned char> d(32);
  if (PKCS5_PBKDF2_HMAC(texte.data(), static_cast<int>(texte.size()), sel.data(), static_cast<int>(sel.size()),
                        iterations, EVP_sha256(), static_cast<int>(d.size()), d.data()) != 1)
    Echec(u"Calcul de l'empreinte du mot de passe impossible.");
  return d;
}

// False when the file carries a password other than the one given.
bool MotDePasseAccepte(sqlite3* db, StringView motDePasse) {
  sqlite3_stmt* st = nullptr;
  const std::string sql = std::string("SELECT SEL, EMPREINTE, ITERATIONS FROM ") + kTableSecurite;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return true;  // no table: the file has no password
  }
  bool accepte = true;
  if (sqlite3_step(st) == SQLITE_ROW) {
    // Copies the bytes, because SQLite's pointer is valid only until the next step or the
    // finalize.
    auto blob = [&](int i) {
      const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(st, i));
      return std::vector<unsigned char>(p, p + sqlite3_column_bytes(st, i));
    };
    const std::vector<unsigned char> sel = blob(0), attendue = blob(1);
    const int iterations = sqlite3_column_int(st, 2);
    const std::vector<unsigned char> calculee = Empreinte(motDePasse, sel, iterations > 0 ? iterations : 1);
    // The sizes are compared first because CRYPTO_memcmp reads the same length from both sides.
    // Its duration does not depend on where the bytes differ, so it does not reveal how much of a
    // digest matched.
    accepte = attendue.size() == calculee.size() && CRYPTO_memcmp(attendue.data(), calculee.data(), attendue.size()) == 0;
  }
  sqlite3_finalize(st);
  return accepte;
}

// Searches for fragments in the upper-cased declaration, so the order of the tests decides. BIGINT
// comes before INT because it contains it, and LONGTEXT is kept out of the LONG test so that it
// reaches Memo. VARCHAR(40) gives Texte with size 40, and TEXT alone gives 255. Other kinds leave
// the size at 0; an unknown declaration becomes Texte with size 0, which Ouvrir widens to its
// longest value.
GenreColonne GenreDeclare(const char* decl, int& taille) {
  taille = 0;
  if (!decl || !*decl) return GenreColonne::Texte;
  std::string d;
  for (const char* p = decl; *p; ++p) d += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  auto a = [&](const char* m) { return d.find(m) != std::string::npos; };
  auto lireTaille = [&]() {
    size_t p = d.find('(');
    if (p != std::string::npos) taille = std::atoi(d.c_str() + p + 1);
  };
  if (a("BOOL") || a("BIT") || a("YESNO") || a("LOGICAL")) return GenreColonne::Booleen;
  if (a("CURRENCY") || a("MONEY")) return GenreColonne::Monnaie;
  if (a("DATE") || a("TIME")) return GenreColonne::DateHeure;
  if (a("BIGINT") || a("INT8")) return GenreColonne::GrandEntier;
  if (a("INT") || a("COUNTER") || a("AUTOINC") || (a("LONG") && !a("LONGTEXT") && !a("LONGCHAR")) || a("BYTE"))
    return GenreColonne::Entier;
  if (a("MEMO") || a("LONGTEXT") || a("LONGCHAR") || a("CLOB") || a("NOTE")) return GenreColonne::Memo;
  if (a("CHAR") || a("TEXT") || a("STRING") || a("GUID")) {
    lireTaille();
    if (taille <= 0) taille = 255;  // Jet's TEXT without a size
    return GenreColonne::Texte;
  }
  if (a("REAL") || a("FLOA") || a("DOUB") || a("NUMERIC") || a("DECIMAL") || a("SINGLE")) return GenreColonne::Reel;
  if (a("BLOB") || a("BINARY") || a("IMAGE") || a("OLE")) return GenreColonne::Binaire;
  return GenreColonne::Texte;
}

}  // namespace

// Rebuilds the string segment by segment, keeping order, spacing and quotes outside the hidden
// values. A name containing PASSWORD in any case is masked: "Jet OLEDB:Database Password=abc;"
// becomes "Jet OLEDB:Database Password=********;". The mask has a fixed length, so it does not
// show that of the password.
String MasquerMotsDePasse(StringView cs) {
  String r;
  size_t i = 0;
  while (i < cs.size()) {
    size_t eg = cs.find(u'=', i);
    size_t pv = cs.find(u';', i);
    if (eg == StringView::npos || (pv != StringView::npos && pv < eg)) {
      size_t f = pv == StringView::npos ? cs.size() : pv + 1;
      r += String(cs.substr(i, f - i));
      i = f;
      continue;
    }
    // A quoted value runs to its closing quote, semicolons included.
    size_t j = eg + 1;
    while (j < cs.size() && cs[j] == u' ') ++j;
    size_t fin;
    if (j < cs.size() && (cs[j] == u'"' || cs[j] == u'\'')) {
      // The closing quote is the first one not written twice.
      const char16_t guillemet = cs[j];
      size_t q = j + 1;
      // A doubled quote is jumped as a pair. With single steps its second half would pass for the
      // closing quote, and a semicolon further on would end the mask in the middle of the
      // password.
      while (q < cs.size() && (cs[q] != guillemet || (q + 1 < cs.size() && cs[q + 1] == guillemet)))
        q += cs[q] == guillemet ? 2 : 1;
      fin = q >= cs.size() ? cs.size() : q + 1;
      // Extends the segment to the next semicolon, so that text stuck to the closing quote is
      // masked with the value.
      size_t p2 = cs.find(u';', fin);
      fin = p2 == StringView::npos ? cs.size() : p2;
    } else {
      fin = pv == StringView::npos ? cs.size() : pv;
    }
    StringView nom = cs.substr(i, eg - i);
    r += String(nom) + u"=";
    r += rtl::Pos(u"PASSWORD", rtl::UpperCase(nom)) > 0 ? String(u"********") : String(cs.substr(eg + 1, fin - eg - 1));
    if (fin < cs.size()) r += u';';
    i = fin + 1;
  }
  return r;
}

TADOConnection::TADOConnection() = default;

TADOConnection::~TADOConnection() { Close(); }

String TADOConnection::Traduire(StringView jet) { return TraduireJetVersSQLite(jet); }

// Does nothing when already open. On both paths db_ is assigned only after the risky steps, so a
// failed opening leaves the connection closed and may be tried again.
void TADOConnection::Open() {
  std::lock_guard<std::recursive_mutex> g(verrou_);
  if (db_) return;
  auto ps = LireProprietes(ConnectionString);
  String fournisseur = ValeurPropriete(ps, u"Provider");
  if (!rtl::StartsText(u"Microsoft.Jet.OLEDB.", fournisseur) && !rtl::StartsText(u"Microsoft.ACE.OLEDB.", fournisseur))
    Echec(u"Fournisseur introuvable. Il se peut qu'il ne soit pas installé correctement.");
  // Connection strings carry Windows paths, while stat and SQLite here expect forward slashes.
  String source = rtl::StringReplaceAll(ValeurPropriete(ps, u"Data Source"), u"\\", u"/");
  if (source.empty()) Echec(u"Nom de fichier de base de données non valide.");
  std::string chemin = Utf8(source);
  struct stat st {};
  if (::stat(chemin.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    Echec(u"Fichier « " + source + u" » introuvable.");
  FormatFichier format = FormatDuFichier(chemin);
  if (format == FormatFichier::Inconnu)
    Echec(u"Format de base de données « " + source + u" » non reconnu.");
  fichier_ = chemin;
  // From here on Preparer refuses writes, which would reach only the in-memory copy and be lost,
  // and VerifierFraicheur watches the file.
  lectureSeule_ = format == FormatFichier::Jet;
  if (format == FormatFichier::Jet) {
    // libmdb reads a protected file without asking: the password is checked here, as Jet would.
    std::u16string attendu;
    if (LireMotDePasseMdb(chemin, attendu) && !attendu.empty() &&
        attendu != ValeurPropriete(ps, u"Jet OLEDB:Database Password"))
      Echec(u"Mot de passe non valide.");
    ChargerMdb();
    return;
  }
  // SQLITE_OPEN_CREATE is left out, so a file that vanished after the stat gives an error instead
  // of a new empty database.
  int flags = SQLITE_OPEN_FULLMUTEX |
              (Mode == TConnectMode::cmRead ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(chemin.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the message and has to be closed;
    // it is null only when memory could not be allocated.
    String m = rtl::FromUtf8(db ? sqlite3_errmsg(db) : "?");
    sqlite3_close(db);
    Echec(u"Impossible d'ouvrir la base « " + source + u" » : " + m);
  }
  if (!MotDePasseAccepte(db, ValeurPropriete(ps, u"Jet OLEDB:Database Password"))) {
    sqlite3_close(db);
    Echec(u"Mot de passe non valide.");
  }
  // Jet reads "..." as a text: SQLite must never take it for a column.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  // Waits up to 5 seconds for a lock held by another connection before reporting the database as
  // busy.
  sqlite3_busy_timeout(db, 5000);
  // SQL functions belong to one handle, so each new handle needs them: this one, and the one
  // ChargerMdb builds.
  EnregistrerFonctionsJet(db);
  db_ = db;
}

// Replaces the password of an SQLite file; an empty one just drops the table, which removes the
// protection. A fresh salt each time makes two files with the same password store different
// digests. The handle is private to this call.
void DefinirMotDePasseFichier(const std::string& fichier, StringView motDePasse) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(fichier.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    String m = rtl::FromUtf8(db ? sqlite3_errmsg(db) : "?");
    sqlite3_close(db);
    Echec(u"Impossible d'ouvrir la base « " + rtl::FromUtf8(fichier) + u" » : " + m);
  }
  auto executer = [&](const std::string& sql) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      // The text is copied before the close, which frees the memory it comes from.
      String m = rtl::FromUtf8(sqlite3_errmsg(db));
      sqlite3_close(db);
      Echec(m);
    }
  };
  executer(std::string("DROP TABLE IF EXISTS ") + kTableSecurite);
  if (!motDePasse.empty()) {
    std::vector<unsigned char> sel(16);
    if (RAND_bytes(sel.data(), static_cast<int>(sel.size())) != 1) {
      sqlite3_close(db);
      Echec(u"Tirage du sel du mot de passe impossible.");
    }
    const std::vector<unsigned char> d = Empreinte(motDePasse, sel, kIterations);
    executer(std::string("CREATE TABLE ") + kTableSecurite + " (SEL BLOB NOT NULL, EMPREINTE BLOB NOT NULL, ITERATIONS INTEGER NOT NULL)");
    sqlite3_stmt* st = nullptr;
    const std::string sql = std::string("INSERT INTO ") + kTableSecurite + " VALUES (?, ?, ?)";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    sqlite3_bind_blob(st, 1, sel.data(), static_cast<int>(sel.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 2, d.data(), static_cast<int>(d.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 3, kIterations);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
      String m = rtl::FromUtf8(sqlite3_errmsg(db));
      sqlite3_close(db);
      Echec(m);
    }
  }
  sqlite3_close(db);
}

void TADOConnection::ChargerMdb() {
  // Size and date are taken before the import. If the host writes the file meanwhile, they no
  // longer match and the next VerifierFraicheur reloads; taken afterwards, they would hide that
  // write.
  struct stat st {};
  ::stat(fichier_.c_str(), &st);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    Echec(u"Mémoire insuffisante pour ouvrir la base Jet.");
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  try {
    ImporterMdb(fichier_, db);
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  EnregistrerFonctionsJet(db);
  // The former copy goes only once the new one is complete, so a failed import leaves it in use.
  // Ouvrir and Executer refresh before they compile, so they hold no statement on the old handle
  // at this point.
  if (db_) sqlite3_close(db_);
  db_ = db;
  mtime_ = st.st_mtim;
  taille_ = st.st_size;
}

// The host writes the payroll file, then asks for reports: a copy taken at
// opening would print stale figures.
void TADOConnection::VerifierFraicheur() {
  if (!lectureSeule_) return;
  struct stat st {};
  // When the file cannot be examined, the last copy goes on serving.
  if (::stat(fichier_.c_str(), &st) != 0) return;
  // The nanoseconds matter: two writes within the same second may leave the size unchanged.
  if (st.st_size != taille_ || st.st_mtim.tv_sec != mtime_.tv_sec || st.st_mtim.tv_nsec != mtime_.tv_nsec)
    ChargerMdb();
}

void TADOConnection::Close() {
  std::lock_guard<std::recursive_mutex> g(verrou_);
  // The v2 form accepts statements not yet finalized and frees the handle after the last of them.
  // Closing twice is harmless, since db_ is null by then.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

// Compiles exactly one statement, already translated for SQLite. The caller holds the lock and
// must finalize the result; on the error paths it is finalized here.
sqlite3_stmt* TADOConnection::Preparer(const std::string& sql) {
  if (!db_) Echec(u"L'opération demandée n'est pas autorisée si l'objet est fermé.");
  sqlite3_stmt* st = nullptr;
  const char* reste = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st, &reste) != SQLITE_OK) EchecSQLite(db_);
  if (!st) Echec(u"Instruction SQL vide.");
  // SQLite compiles the first statement and points reste at what follows. "SELECT 1; " passes,
  // while "SELECT 1; DELETE FROM T" is refused instead of losing its second half silently.
  if (reste) {
    while (*reste == ' ' || *reste == '\t' || *reste == '\r' || *reste == '\n' || *reste == ';') ++reste;
    if (*reste) {
      sqlite3_finalize(st);
      Echec(u"Caractères trouvés après la fin de l'instruction SQL.");
    }
  }
  // SQLite judges the compiled statement, so the check does not depend on how the SQL is written.
  if (lectureSeule_ && !sqlite3_stmt_readonly(st)) {
    sqlite3_finalize(st);
    Echec(u"Base Jet « " + rtl::FromUtf8(fichier_) + u" » ouverte en lecture seule : modification impossible !");
  }
  return st;
}

Resultat TADOConnection::Ouvrir(StringView jet) {
  std::lock_guard<std::recursive_mutex> g(verrou_);
  if (!db_) Echec(u"L'opération demandée n'est pas autorisée si l'objet est fermé.");
  // Has to come before Preparer: a reload replaces db_, and a statement belongs to the handle that
  // compiled it.
  VerifierFraicheur();
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(Preparer(Utf8(Traduire(jet))), sqlite3_finalize);
  Resultat r;
  const int nb = sqlite3_column_count(st.get());
  std::vector<bool> declare(static_cast<size_t>(nb));
  for (int i = 0; i < nb; ++i) {
    ColonneResultat c;
    c.Nom = rtl::FromUtf8(sqlite3_column_name(st.get(), i));
    const char* decl = sqlite3_column_decltype(st.get(), i);
    declare[static_cast<size_t>(i)] = decl && *decl;
    c.Genre = GenreDeclare(decl, c.Taille);
    r.Colonnes.push_back(std::move(c));
  }
  // Jet names a column that several tables give by its table alias and name.
  std::map<String, int> vus;
  // Counted before any renaming and without regard to case, so every homonym gets its prefix.
  // Tables aliased E and S that both return ID give E.ID and S.ID; a NOM returned once keeps its
  // bare name.
  for (auto& c : r.Colonnes) ++vus[rtl::UpperCase(c.Nom)];
  std::vector<std::pair<String, String>> alias;
  bool aliasLus = false;
  for (int i = 0; i < nb; ++i) {
    auto& c = r.Colonnes[static_cast<size_t>(i)];
    if (vus[rtl::UpperCase(c.Nom)] < 2) continue;
    const char* t = sqlite3_column_table_name(st.get(), i);
    // An expression has no source table and keeps its name.
    if (!t) continue;
    if (!aliasLus) {
      // The Jet text is searched for aliases only at the first duplicate, then the list is reused.
      // A table without an entry lends its own name as prefix.
      alias = AliasDesTables(jet);
      aliasLus = true;
    }
    String table = rtl::FromUtf8(t), nom = table;
    for (const auto& [tab, al] : alias)
      if (rtl::SameText(tab, table)) {
        nom = al;
        break;
      }
    c.Nom = nom + u"." + c.Nom;
  }

  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    std::vector<ValeurBrute> ligne(static_cast<size_t>(nb));
    for (int i = 0; i < nb; ++i) {
      // Text is kept as String and binary data as std::string, which is how the pass below tells
      // them apart. NULL takes the default branch and counts towards no kind.
      switch (sqlite3_column_type(st.get(), i)) {
        case SQLITE_INTEGER: ligne[static_cast<size_t>(i)] = static_cast<int64_t>(sqlite3_column_int64(st.get(), i)); break;
        case SQLITE_FLOAT: ligne[static_cast<size_t>(i)] = sqlite3_column_double(st.get(), i); break;
        case SQLITE_TEXT:
          ligne[static_cast<size_t>(i)] =
              rtl::FromUtf8(std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), i)),
                                             static_cast<size_t>(sqlite3_column_bytes(st.get(), i))));
          break;
        case SQLITE_BLOB: {
          const char* b = static_cast<const char*>(sqlite3_column_blob(st.get(), i));
          ligne[static_cast<size_t>(i)] = std::string(b ? b : "", static_cast<size_t>(sqlite3_column_bytes(st.get(), i)));
          break;
        }
        default: break;
      }
    }
    r.Lignes.push_back(std::move(ligne));
  }
  // The loop also ends on an error; throwing here keeps a partial result from passing for a
  // complete one.
  if (rc != SQLITE_DONE) EchecSQLite(db_);

  // Expressions have no declared type: their values tell it. Texts longer
  // than their declared size widen the column rather than lose characters.
  for (int i = 0; i < nb; ++i) {
    auto& c = r.Colonnes[static_cast<size_t>(i)];
    bool texte = false, reel = false, binaire = false, entier = false, grand = false;
    size_t lmax = 0;
    for (const auto& l : r.Lignes) {
      const auto& v = l[static_cast<size_t>(i)];
      if (auto s = std::get_if<String>(&v)) {
        texte = true;
        lmax = std::max(lmax, s->size());
      } else if (std::holds_alternative<double>(v)) {
        reel = true;
      } else if (auto n = std::get_if<int64_t>(&v)) {
        entier = true;
        if (*n > INT32_MAX || *n < INT32_MIN) grand = true;
      } else if (std::holds_alternative<std::string>(v)) {
        binaire = true;
      }
    }
    // The widest kind present wins: 3 and 2.5 make the column Reel, and one text among numbers
    // makes it Texte. With no rows, or only NULL, it is Reel.
    if (!declare[static_cast<size_t>(i)]) {
      if (binaire) c.Genre = GenreColonne::Binaire;
      else if (texte) c.Genre = GenreColonne::Texte;
      else if (reel) c.Genre = GenreColonne::Reel;
      else if (entier) c.Genre = grand ? GenreColonne::GrandEntier : GenreColonne::Entier;
      else c.Genre = GenreColonne::Reel;
      if (c.Genre == GenreColonne::Texte) c.Taille = 255;
    }
    // Declared columns are adjusted too: an Entier column holding 3000000000 exceeds INT32_MAX and
    // becomes GrandEntier, and a VARCHAR(20) holding 35 characters gets size 35.
    if (c.Genre == GenreColonne::Entier && grand) c.Genre = GenreColonne::GrandEntier;
    if (c.Genre == GenreColonne::Texte && static_cast<int>(lmax) > c.Taille) c.Taille = static_cast<int>(lmax);
  }
  return r;
}

int TADOConnection::Executer(StringView jet) {
  std::lock_guard<std::recursive_mutex> g(verrou_);
  if (!db_) Echec(u"L'opération demandée n'est pas autorisée si l'objet est fermé.");
  VerifierFraicheur();
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(Preparer(Utf8(Traduire(jet))), sqlite3_finalize);
  int rc;
  // Rows are discarded, but stepping must go on to the end for the statement to finish its work.
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) EchecSQLite(db_);
  // Counts the rows changed directly by the statement, not those changed by triggers. It is read
  // under the same lock, before another thread can run a statement here.
  return sqlite3_changes(db_);
}

std::vector<String> TADOConnection::GetTableNames() {
  // In LIKE a bare underscore matches any character; the ! escape makes it literal. The two
  // patterns leave out SQLite's own tables and kTableSecurite.
  Resultat r = Ouvrir(
      u"SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite!_%' ESCAPE '!' "
      u"AND name NOT LIKE 'ZYM!_JET!_%' ESCAPE '!' ORDER BY name");
  std::vector<String> noms;
  for (const auto& l : r.Lignes)
    if (auto s = std::get_if<String>(&l[0])) noms.push_back(*s);
  return noms;
}

// SQLite does not nest BEGIN: a second one before CommitTrans or RollbackTrans throws. The lock
// covers this call only, so statements run by other threads on the same connection join the open
// transaction.
void TADOConnection::BeginTrans() {
  std::lock_guard<std::recursive_mutex> g(verrou_);
  if (!db_) Echec(u"L'opération demandée n'est pas autorisée si l'objet est fermé.");
  if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) EchecSQLite(db_);
}

void TADOConnection::CommitTrans() {
  std::lock_guard<std::recursive_mutex> g(verrou_);
  if (!db_) Echec(u"L'opération demandée n'est pas autorisée si l'objet est fermé.");
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) EchecSQLite(db_);
}

void TADOConnection::RollbackTrans() {
  std::lock_guard<std::recursive_mutex> g(verrou_);
  if (!db_) Echec(u"L'opération demandée n'est pas autorisée si l'objet est fermé.");
  if (sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) EchecSQLite(db_);
}

bool TADOConnection::InTransaction() const {
  std::lock_guard<std::recursive_mutex> g(verrou_);
  // Autocommit is off between BEGIN and its end. SQLite may roll back by itself after some errors,
  // so its own state is asked instead of keeping a flag.
  return db_ && !sqlite3_get_autocommit(db_);
}

}  // namespace ado

namespace ado {
namespace {

// Opens the connection on first use, so opening errors can surface from a read or an ExecSQL. The
// reference is borrowed; the caller keeps ownership.
TADOConnection& ConnexionDe(TADOConnection* c) {
  if (!c) throw EOleException(u"Connexion non renseignée.");
  if (!c->Connected()) c->Open();
  return *c;
}

}  // namespace

// Gives 0 when closed or when nothing was inserted yet. The lock is released between Executer and
// this call, so an insert by another thread on this connection can change the answer.
int64_t TADOConnection::DernierIdInsere() {
  std::lock_guard<std::recursive_mutex> g(verrou_);
  return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

bool TADOQuery::LireResultat(Resultat& r) {
  r = ConnexionDe(Connection).Ouvrir(SQL.Text());
  return true;
}

int TADOQuery::ExecSQL() {
  rowsAffected_ = ConnexionDe(Connection).Executer(SQL.Text());
  return rowsAffected_;
}

bool TADOTable::LireResultat(Resultat& r) {
  TADOConnection& c = ConnexionDe(Connection);
  // The stand-in file keeps its keys in SQLite's schema.
  ClePrimaire.clear();
  if (!c.LectureSeule()) {
    // Each row describes one column, with its name at index 1 and its rank in the primary key at
    // index 5, 0 when it is not part of the key. ClePrimaire stays empty for a Jet copy.
    Resultat info = c.Ouvrir(u"PRAGMA table_info(" + LitteralSQL(db::TValue(TableName())) + u")");
    for (const auto& l : info.Lignes)
      if (auto pk = std::get_if<int64_t>(&l[5]); pk && *pk > 0)
        if (auto nom = std::get_if<String>(&l[1])) ClePrimaire.push_back(*nom);
  }
  // An index name orders the rows by its fields.
  String ordre;
  if (!IndexName().empty()) {
    // Gives one row per indexed field in index order, with the name at index 2. An unknown index
    // yields no row and no error, hence the test on an empty ordre below.
    Resultat champs = c.Ouvrir(u"PRAGMA index_info(" + LitteralSQL(db::TValue(IndexName())) + u")");
    for (const auto& l : champs.Lignes)
      if (auto nom = std::get_if<String>(&l[2])) ordre += (ordre.empty() ? u" ORDER BY " : u", ") + NomSQL(*nom);
    if (ordre.empty())
      Echec(u"Index « " + IndexName() + u" » introuvable dans la table « " + TableName() + u" ».");
  }
  r = c.Ouvrir(u"SELECT * FROM " + NomSQL(TableName()) + ordre);
  return true;
}

String TADOTable::LitteralSQL(const db::TValue& v) const {
  using K = db::TValue::Kind;
  String commun;
  if (LitteralCommun(v, commun)) return commun;
  switch (v.kind()) {
    case K::Boolean: return v.RawBoolean() ? u"TRUE" : u"FALSE";
    case K::DateTime: {
      // The whole part of a TDateTime counts days and the fraction is the time. 0.5 has no day and
      // gives #12:00:00#, while 45000.25 gives #2023-03-15 06:00:00#.
      rtl::TDateTime dt = v.RawDateTime();
      return u"#" + rtl::FormatDateTime(dt < 1 && dt >= 0 ? u"hh:nn:ss" : u"yyyy-mm-dd hh:nn:ss", dt) + u"#";
    }
    // Jet encloses text in double quotes, so a quote inside is doubled; otherwise it would end the
    // literal early.
    default: return u"\"" + rtl::StringReplaceAll(v.RawText(), u"\"", u"\"\"") + u"\"";
  }
}

int64_t TADOTable::ExecuterOrdre(const String& sql) { return ConnexionDe(Connection).Executer(sql); }

int64_t TADOTable::DernierIdInsere() { return ConnexionDe(Connection).DernierIdInsere(); }

}  // namespace ado
