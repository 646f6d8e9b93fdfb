/*
 * Translates between Windows-style paths, masks and attributes and the POSIX file system. Text
 * paths become native through CheminNatif, and names found on disk return through CheminSysteme. A
 * folder search filters entries by name, then by attributes built from their file status. The
 * temporary folder is sought among several candidates, each of which must pass EstPrive. System
 * call failures come back as empty or false results.
 */
#include "platform/winapi/Fichiers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace winapi {

std::string CheminNatif(rtl::StringView chemin) {
  std::string s = rtl::ToUtf8(chemin);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

rtl::String CheminSysteme(const std::string& chemin) { return rtl::FromUtf8(chemin); }

namespace {

std::string SansSeparateurFinal(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// A folder fit to hold the user's files: a real directory (not a link), owned
// by us, that neither group nor others can write.
bool EstPrive(const std::string& d, bool corrigerMode) {
  struct stat st;
  // lstat looks at the name itself, so a link is refused even when it leads to a folder of the
  // user's.
  if (lstat(d.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  // The mask covers reading and searching as well as writing: mode 0755 fails here and passes only
  // when corrigerMode lets chmod bring it to 0700.
  if ((st.st_mode & 077) == 0) return true;
  return corrigerMode && chmod(d.c_str(), 0700) == 0;
}

// Creates (or accepts) a private folder at d; the parent must exist.
bool PreparerPrive(const std::string& d) {
  // An existing name is no failure yet; EstPrive decides whether what stands there can be used.
  if (mkdir(d.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return EstPrive(d, true);
}

std::string Reel(const std::string& d) {
  char buf[PATH_MAX];
  if (realpath(d.c_str(), buf) == nullptr) return d;
  return buf;
}

}  // namespace

std::string RepertoireTemporaireNatif() {
  const char* env = getenv("TMPDIR");
  // A relative TMPDIR is ignored, as its meaning would shift with the current folder.
  std::string base = (env && *env == '/') ? SansSeparateurFinal(env) : std::string("/tmp");
  // A TMPDIR that is already the user's own (as on systems with per-user
  // temporary folders) is used as it is; a shared one only holds our folder.
  if (base != "/tmp" && EstPrive(base, false)) return Reel(base);
  // The user id in the name gives each user a separate folder under a shared base.
  std::string d = base + "/velun-morit-" + std::to_string(geteuid());
  if (PreparerPrive(d)) return Reel(d);
  // Someone else holds that name: fall back to a folder under the home.
  const char* cache = getenv("XDG_CACHE_HOME");
  std::string racine;
  if (cache && *cache == '/') {
    racine = SansSeparateurFinal(cache);
  } else {
    const char* home = getenv("HOME");
    if (!home || *home != '/') return {};
    racine = SansSeparateurFinal(home) + "/.cache";
    // The result is not needed: the folder may exist already, and if it cannot be made,
    // PreparerPrive fails further down and the answer is empty.
    mkdir(racine.c_str(), 0700);
  }
  std::string v = racine + "/velun-morit";
  mkdir(v.c_str(), 0700);
  d = v + "/tmp";
  if (PreparerPrive(d)) return Reel(d);
  return {};
}

rtl::String RepertoireTemporaire() { return CheminSysteme(RepertoireTemporaireNatif()); }

namespace {

// After a mismatch, the latest star takes one more character and matching resumes behind it. With
// "*AB" on "AAB", the star first takes nothing, "B" fails against the second "A", then the star
// takes the first "A" and the rest matches.
bool Correspond(const char16_t* n, const char16_t* ne, const char16_t* m, const char16_t* me) {
  // Iterative glob with one back-tracking point, linear in practice.
  const char16_t* etoileM = nullptr;
  const char16_t* etoileN = nullptr;
  while (n != ne) {
    if (m != me && (*m == u'?' || *m == *n)) {
      ++n;
      ++m;
    } else if (m != me && *m == u'*') {
      etoileM = ++m;
      etoileN = n;
    } else if (etoileM) {
      m = etoileM;
      n = ++etoileN;
    } else {
      return false;
    }
  }
  while (m != me && *m == u'*') ++m;
  // Trailing stars match nothing, but any other mask character left over means the name was too
  // short.
  return m == me;
}

}  // namespace

bool CorrespondMasque(rtl::StringView nom, rtl::StringView masque) {
  rtl::String n = rtl::AnsiUpperCase(nom);
  rtl::String m = rtl::AnsiUpperCase(masque);
  if (m == u"*.*") return true;
  if (Correspond(n.data(), n.data() + n.size(), m.data(), m.data() + m.size())) return true;
  // "x.*" also takes "x", and "*." takes names without an extension, as Windows does.
  if (m.size() >= 2 && m.compare(m.size() - 2, 2, u".*") == 0)
    return Correspond(n.data(), n.data() + n.size(), m.data(), m.data() + m.size() - 2);
  // The final dot is dropped before matching: "READ*." takes "README" through "READ*", while
  // "README.txt" never gets here because it holds a dot.
  if (m.size() >= 1 && m.back() == u'.' && n.find(u'.') == rtl::String::npos)
    return Correspond(n.data(), n.data() + n.size(), m.data(), m.data() + m.size() - 1);
  return false;
}

void SeparerDossierEtNom(rtl::StringView chemin, rtl::String& dossier, rtl::String& nom) {
  size_t p = chemin.find_last_of(u"/\\");
  if (p == rtl::StringView::npos) {
    dossier.clear();
    nom = rtl::String(chemin);
  } else {
    // The separator stays with the folder, so "docs\*.pdf" splits into "docs\" and "*.pdf", and a
    // file in the root keeps its root.
    dossier = rtl::String(chemin.substr(0, p + 1));
    nom = rtl::String(chemin.substr(p + 1));
  }
}

std::vector<EntreeRepertoire> ChercherEntrees(rtl::StringView repertoire, rtl::StringView masque,
                                              int32_t attributs) {
  std::vector<EntreeRepertoire> res;
  std::string dossier = CheminNatif(repertoire);
  if (dossier.empty()) dossier = ".";
  int dfd = open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return res;
  DIR* d = fdopendir(dfd);
  if (!d) {
    // fdopendir takes over the descriptor only when it succeeds. From then on closedir closes it,
    // so dfd stays usable for the calls below as long as garde lives.
    close(dfd);
    return res;
  }
  std::unique_ptr<DIR, int (*)(DIR*)> garde(d, closedir);
  // Only these three attributes can leave an entry out. A search with faDirectory alone gives
  // 0x06, which drops hidden and system entries but still returns ordinary files.
  const int32_t exclus = ~attributs & (faHidden | faSysFile | faDirectory);
  while (dirent* e = readdir(d)) {
    std::string nomNatif = e->d_name;
    if (nomNatif == "." || nomNatif == "..") continue;
    rtl::String nom = CheminSysteme(nomNatif);
    if (!CorrespondMasque(nom, masque)) continue;
    int32_t a = 0;
    struct stat st;
    if (fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // vanished meanwhile
    const bool lien = S_ISLNK(st.st_mode);
    if (lien) {
      struct stat cible;
      // The target's type is what counts: a link to a folder carries both faDirectory and
      // faSymLink, and is left out when folders are not asked for.
      if (fstatat(dfd, e->d_name, &cible, 0) == 0) st = cible;
      else st.st_mode = S_IFREG;  // a dangling link still shows, as a file
    }
    if (S_ISDIR(st.st_mode)) a |= faDirectory;
    else if (S_ISREG(st.st_mode)) a |= faArchive;
    else a |= faSysFile;
    if (lien) a |= faSymLink;
    if (nomNatif[0] == '.') a |= faHidden;
    // Only a refusal by permissions counts, judged with the effective user; a failure for another
    // reason leaves the attribute unset.
    if (faccessat(dfd, e->d_name, W_OK, AT_EACCESS) != 0 && errno == EACCES) a |= faReadOnly;
    if (a & exclus) continue;
    res.push_back({std::move(nom), a});
  }
  return res;
}

bool FichierExiste(rtl::StringView chemin) {
  if (chemin.empty()) return false;
  struct stat st;
  return stat(CheminNatif(chemin).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool RepertoireExiste(rtl::StringView chemin) {
  if (chemin.empty()) return false;
  struct stat st;
  return stat(CheminNatif(chemin).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DateFichier(rtl::StringView chemin, rtl::TDateTime& date) {
  struct stat st;
  if (chemin.empty() || stat(CheminNatif(chemin).c_str(), &st) != 0) return false;
  date = rtl::UnixToLocalDateTime(st.st_mtim.tv_sec, static_cast<int32_t>(st.st_mtim.tv_nsec));
  return true;
}

rtl::String CheminExecutable() {
  std::string buf(PATH_MAX, '\0');
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0) return {};
  // readlink writes no terminating zero, so the returned length marks the end of the path.
  buf.resize(static_cast<size_t>(n));
  return CheminSysteme(buf);
}

}  // namespace winapi
