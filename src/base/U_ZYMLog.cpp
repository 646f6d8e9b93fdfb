/*
 * Keeps one process-wide log file and, while the trace switch is off, a short in-memory cache of
 * trace lines. CreerFichierLog sets the file name once the header is written; an empty name means
 * no log, and Signaler then returns without writing. Ecrire sends a trace line to Signaler or to
 * the cache according to the switch, and RetournerFinTracer reads back from the same place. The
 * file is opened and closed for each line. VerrouLog guards the name and the file, VerrouCache the
 * cache, and the two are never held together.
 */
#include "base/U_ZYMLog.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <mutex>

#include "base/U_ZYMFichier.h"
#include "base/U_ZYMSysteme.h"
#include "base/U_ZYMVersionFichier.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/DateTime.h"
#include "platform/winapi/Fichiers.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace {

// Unit state. Plain values and constant-initialised locks only: the unit's
// start-up (U_ZYMLog_Initialiser) resets them in the load order.
std::mutex VerrouLog;
String NomFichierLog;
std::atomic<bool> TraceActivee{false};

std::mutex VerrouCache;
std::deque<String> CacheTrace;
constexpr size_t TailleCacheTrace = 30;
constexpr size_t TailleMaxTrace = 1024;

std::atomic<int> ContexteBibliotheque{-1};  // -1 detect, 0 no, 1 yes

enum class ModeLog { Creer, CreerForce };

// Relies on the GNU strerror_r, which returns the text and may leave buf unused; the POSIX variant
// returns an int instead.
String ErreurSysteme(int err) {
  char buf[256];
  return rtl::FromUtf8(strerror_r(err, buf, sizeof buf));
}

// Cuts at the last dot, so "compta.v2.exe" gives "compta.v2"; a name whose only dot comes first is
// kept whole.
String NomExecutableSansExtension() {
  String p = ZYMSysteme::ObtenirNomExecutable();
  size_t dot = p.rfind(u'.');
  if (dot != String::npos && dot > 0) p = p.substr(0, dot);
  return p;
}

String Horodatage() { return rtl::FormatDateTime(u"dd/mm/yyyy hh:nn:ss:zzz", rtl::Now()); }

// CRLF, and also a lone CR or LF, become one blank: one entry stays one line
// of the file, and texts from files cannot forge lines of their own.
String SurUneLigne(const String& s) {
  String out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'\r' || s[i] == u'\n') {
      if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
      out.push_back(u' ');
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// Turns backslashes into slashes and drops one trailing separator before joining: "logs\" and
// "a.rpt" give "logs/a.rpt".
String CheminJoint(const String& repertoire, const String& nom) {
  String r = repertoire;
  for (auto& c : r)
    if (c == u'\\') c = u'/';
  String n = nom;
  for (auto& c : n)
    if (c == u'\\') c = u'/';
  if (!r.empty() && r.back() == u'/') r.pop_back();
  return r + u"/" + n;
}

// One whole line per write(), so that appends of several processes never
// interleave inside a line.
bool EcrireLigne(int fd, const String& texte, int& err) {
  std::string ligne = rtl::ToAnsi(Horodatage() + u" " + texte);
  ligne += "\r\n";
  size_t fait = 0;
  // write() may take only part of the bytes, so the loop resumes at the first unwritten one; a
  // call interrupted by a signal is simply repeated.
  while (fait < ligne.size()) {
    ssize_t w = ::write(fd, ligne.data() + fait, ligne.size() - fait);
    if (w < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    fait += static_cast<size_t>(w);
  }
  return true;
}

// O_NOFOLLOW makes open() fail when the last path component is a symbolic link, and O_CLOEXEC
// keeps the descriptor out of programs this process starts.
constexpr int OuvertureCommune = O_WRONLY | O_CLOEXEC | O_NOFOLLOW;
// The log may carry personal data: readable by its owner only.
constexpr mode_t DroitsLog = 0600;

// Opens, writes one line and closes; false with err set on failure.
bool AjouterLigneFichier(const std::string& chemin, int flags, const String& texte, int& err) {
  int fd = ::open(chemin.c_str(), flags, DroitsLog);
  if (fd < 0) {
    err = errno;
    return false;
  }
  bool ok = EcrireLigne(fd, texte, err);
  // close() can report a delayed write error. It counts only if the line itself went through, so
  // that err keeps the first failure.
  if (::close(fd) != 0 && ok) {
    err = errno;
    ok = false;
  }
  return ok;
}

// Without O_CREAT, an unforced creation inside a library fails when the file does not exist yet,
// which leaves the log off. In the other cases the file is created or emptied. The header line is
// written either way.
bool CreerFichier(const String& nomFichier, ModeLog mode, const String& entete) {
  std::lock_guard<std::mutex> verrou(VerrouLog);
  try {
    std::string chemin = rtl::ToUtf8(nomFichier);
    int flags = OuvertureCommune;
    if (ZYMLog_EstDansBibliotheque() && mode == ModeLog::Creer)
      flags |= O_APPEND;
    else
      flags |= O_CREAT | O_TRUNC;
    int err = 0;
    if (AjouterLigneFichier(chemin, flags, entete, err)) {
      // The name is published only after a successful header write; a failure clears it below,
      // which also switches off a log that was active before.
      NomFichierLog = nomFichier;
      return true;
    }
  } catch (...) {
  }
  NomFichierLog.clear();
  return false;
}

}  // namespace

// Asks the dynamic loader which module holds this very function and compares it with the
// executable. realpath() resolves links and relative parts, so two spellings of one file compare
// equal. A failed lookup counts as "not in a library".
bool ZYMLog_EstDansBibliotheque() {
  int force = ContexteBibliotheque.load();
  if (force >= 0) return force == 1;
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ZYMLog_EstDansBibliotheque), &info) || !info.dli_fname) return false;
  char module[PATH_MAX], exe[PATH_MAX];
  if (!realpath(info.dli_fname, module)) return false;
  std::string e = rtl::ToUtf8(winapi::CheminExecutable());
  if (e.empty() || !realpath(e.c_str(), exe)) return false;
  return std::strcmp(module, exe) != 0;
}

void ZYMLog_ForcerContexteBibliotheque(std::optional<bool> valeur) {
  ContexteBibliotheque.store(valeur ? (*valeur ? 1 : 0) : -1);
}

void ZYMLog::DefinirSiActive(bool Valeur) {
  if (Valeur)
    Activer();
  else
    Desactiver();
}

void ZYMLog::Activer() { TraceActivee.store(true); }
void ZYMLog::Desactiver() { TraceActivee.store(false); }
bool ZYMLog::EstActive() { return TraceActivee.load(); }

bool ZYMLog::EstFichierErreurActif() {
  std::lock_guard<std::mutex> verrou(VerrouLog);
  return !NomFichierLog.empty();
}

String ZYMLog::ObtenirNomFichierErreurEnCours() {
  std::lock_guard<std::mutex> verrou(VerrouLog);
  return NomFichierLog;
}

bool ZYMLog::CreerFichierLog(const String& Repertoire, const String& NomFichier, bool Forcer) {
  String nom, entete;
  try {
    // Read before taking the lock: these may log themselves.
    entete = rtl::Format(u"Rapport d'erreurs (%s/%s)",
                         {ZYMSysteme::ObtenirNomOrdinateur(), ZYMSysteme::ObtenirNomUtilisateur()});
    nom = NomFichier.empty()
              ? CheminJoint(Repertoire, u"erreurs_" + rtl::AnsiLowerCase(NomExecutableSansExtension()) + u".rpt")
              : CheminJoint(Repertoire, NomFichier);
  } catch (...) {
    // A failure while building the name or the header also ends any log already active, as in
    // CreerFichier.
    std::lock_guard<std::mutex> verrou(VerrouLog);
    NomFichierLog.clear();
    return false;
  }
  return CreerFichier(nom, Forcer ? ModeLog::CreerForce : ModeLog::Creer, entete);
}

// Writes under the lock, but only collects the error text there and throws afterwards: the message
// calls ZYMSysteme, which may log in turn, and std::mutex cannot be taken twice by one thread.
void ZYMLog::Signaler(const String& Chaine) {
  String echec, nomFichier;
  bool echecRecreation = false;
  int codeRecreation = 0;
  {
    std::lock_guard<std::mutex> verrou(VerrouLog);
    if (NomFichierLog.empty()) return;
    nomFichier = NomFichierLog;
    std::string chemin = rtl::ToUtf8(NomFichierLog);
    int err = 0;
    if (!ZYMFichier::Existe(NomFichierLog)) {
      // A file that seems to have vanished is started again with this notice as its first line,
      // then the entry is appended below. If the restart fails, the append is skipped.
      if (!AjouterLigneFichier(chemin, OuvertureCommune | O_CREAT | O_TRUNC,
                               u"*** Droits insuffisants sur le répertoire (droit de listage) ou fichier de "
                               u"log recréé suite à effacement !",
                               err)) {
        echecRecreation = true;
        codeRecreation = err;
        echec = ErreurSysteme(err);
      }
    }
    // No O_CREAT here: a file deleted since the check above makes the append fail rather than come
    // back without its notice.
    if (!echecRecreation && !AjouterLigneFichier(chemin, OuvertureCommune | O_APPEND, SurUneLigne(Chaine), err))
      echec = ErreurSysteme(err);
    if (echec.empty()) return;
  }
  // Raised once the lock is released.
  if (echecRecreation) throw rtl::EInOutError(echec, codeRecreation);
  throw rtl::EFOpenError(rtl::Format(u"Ecriture dans le fichier de log impossible (\"%s\"/\"%s\"/\"%s\"/\"%s\") !",
                                     {ZYMSysteme::ObtenirNomUtilisateur(), nomFichier, Chaine, echec}));
}

namespace {

// The allocator's figure of bytes in use, as a 32-bit count.
uint32_t ChiffreMemoire() {
  // hblkhd adds the blocks obtained by mmap, which uordblks leaves out. The cast keeps the sum
  // modulo 2^32: 5 GiB in use gives 1073741824.
  struct mallinfo2 mi = mallinfo2();
  return static_cast<uint32_t>(mi.uordblks + mi.hblkhd);
}

}  // namespace

void ZYMLog::Ecrire(const String& Methode, const String& Chaine) {
  String texte = Chaine;
  // The limit applies before line breaks are replaced: 1500 characters become 1024 plus "[...]",
  // and each CRLF among them then grows from two characters to six.
  if (texte.size() > TailleMaxTrace) texte = texte.substr(0, TailleMaxTrace) + u"[...]";
  String ligne = Methode;
  // Done before Signaler, whose SurUneLigne would turn the pair into a plain blank and hide the
  // break.
  if (!texte.empty()) ligne += u" -> " + rtl::StringReplaceAll(texte, u"\r\n", u"<CRLF>");
  if (EstActive()) {
    Signaler(rtl::Format(u"TRACE|(%d)|", {static_cast<unsigned long long>(ChiffreMemoire())}) + ligne);
    return;
  }
  // The cache bypasses EcrireLigne, which stamps file lines, so the time is added here.
  String entree = Horodatage() + u" TRACE|" + ligne;
  // The oldest entries leave first: with 30 in the cache, the first goes and the new one makes 30
  // again.
  std::lock_guard<std::mutex> verrou(VerrouCache);
  while (CacheTrace.size() >= TailleCacheTrace) CacheTrace.pop_front();
  CacheTrace.push_back(std::move(entree));
}

namespace {

// An unreadable date gives an empty text, so EcrireInfoAppli still writes its line.
String DateExecutable() {
  rtl::TDateTime date;
  if (!winapi::DateFichier(winapi::CheminExecutable(), date)) return String();
  return rtl::DateTimeToStr(date);
}

}  // namespace

void ZYMLog::EcrireInfoAppli() {
  Signaler(u"Version du logiciel : " + ZYMVersionFichier::ObtenirChaine(zymfvfMajMinSsVerConstr));
  Signaler(u"Nom du répertoire : " + winapi::CheminExecutable());
  Signaler(u"Date de l'exécutable : " + DateExecutable());
}

void ZYMLog::AjouterErreursEnCache(rtl::TStrings& Liste) {
  std::deque<String> copie;
  {
    // The copy keeps the lock short and releases it before the caller's list is filled.
    std::lock_guard<std::mutex> verrou(VerrouCache);
    copie = CacheTrace;
  }
  for (const auto& l : copie) Liste.Add(l);
}

void ZYMLog::RetournerFinTracer(rtl::TStringList& Liste, int Limite) {
  Liste.Clear();
  if (EstActive()) {
    rtl::TStringList fichier;
    {
      // Holding the lock while loading keeps this process from adding to the file halfway through.
      // With no active name or no file, the list stays empty.
      std::lock_guard<std::mutex> verrou(VerrouLog);
      if (NomFichierLog.empty()) return;
      if (!ZYMFichier::Existe(NomFichierLog)) return;
      fichier.LoadFromFile(NomFichierLog, rtl::TEncoding::Ansi);
    }
    int n = fichier.Count();
    // With 100 lines and a Limite of 10, reading starts at index 91 and gives 9 lines. A Limite of
    // zero or less starts at n and gives none.
    int debut = n < Limite ? 0 : n - (Limite - 1);
    if (Limite <= 0) debut = n;
    for (int i = debut; i < n; ++i) Liste.Add(fichier[i]);
    return;
  }
  // The same bound for the cache: 30 entries and a Limite of 10 leave the 9 most recent. The
  // loop's count test stops it on an empty list when Limite is zero or negative.
  AjouterErreursEnCache(Liste);
  while (Liste.Count() > 0 && Liste.Count() >= Limite) Liste.Delete(0);
}

// Forgets the file name without touching the file, turns tracing off and empties the cache; a
// forced library context is kept.
void U_ZYMLog_Initialiser() {
  {
    std::lock_guard<std::mutex> verrou(VerrouLog);
    NomFichierLog.clear();
  }
  TraceActivee.store(false);
  std::lock_guard<std::mutex> verrou(VerrouCache);
  CacheTrace.clear();
}

// With the name cleared, later calls to Signaler return without writing. The trace switch keeps
// its value.
void U_ZYMLog_Finaliser() {
  {
    std::lock_guard<std::mutex> verrou(VerrouLog);
    NomFichierLog.clear();
  }
  std::lock_guard<std::mutex> verrou(VerrouCache);
  CacheTrace.clear();
  CacheTrace.shrink_to_fit();
}
