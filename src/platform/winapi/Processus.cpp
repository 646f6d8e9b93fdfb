/*
 * Starts, awaits and lists programs over POSIX processes, with command lines split by Windows
 * quoting rules. A handle is the process id itself, so each successful launch should end in one
 * call to AttendreProcessus or LibererProcessus; once reaped, the number can belong to another
 * process. OuvrirParLeShell decides whether to run its target or give it to xdg-open, then
 * launches through LancerProcessus. The process list and the debugger test read /proc.
 */
#include "platform/winapi/Processus.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/winapi/Fichiers.h"

extern char** environ;

namespace winapi {

namespace {

bool Blanc(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Splits from i onwards at blanks outside quotes. Quotes are removed but may join text, so a"b c"d
// is the single argument ab cd. An unclosed quote runs to the end of the line.
void DecouperArguments(rtl::StringView ligne, size_t i, std::vector<String>& args) {
  const size_t n = ligne.size();
  for (;;) {
    while (i < n && Blanc(ligne[i])) ++i;
    if (i >= n) break;
    String arg;
    bool guillemets = false;
    while (i < n) {
      char16_t c = ligne[i];
      if (!guillemets && Blanc(c)) break;
      if (c == u'\\') {
        size_t nb = 0;
        while (i < n && ligne[i] == u'\\') {
          ++nb;
          ++i;
        }
        if (i < n && ligne[i] == u'"') {
          // Backslashes are special only before a quote, where each pair gives one. Three and a
          // quote give one backslash and a literal quote; two and a quote give one backslash, and
          // the quote is left for the next turn to open or close quoting.
          arg.append(nb / 2, u'\\');
          if (nb % 2) {
            arg += u'"';
            ++i;
          }
        } else {
          arg.append(nb, u'\\');
        }
        continue;
      }
      if (c == u'"') {
        // Inside quotes, a doubled quote is a literal one and quoting goes on: "a""b" gives a"b.
        if (guillemets && i + 1 < n && ligne[i + 1] == u'"') {
          arg += u'"';
          i += 2;
          continue;
        }
        guillemets = !guillemets;
        ++i;
        continue;
      }
      arg += c;
      ++i;
    }
    // Added even when empty, so that "" counts as an argument.
    args.push_back(std::move(arg));
  }
}

}  // namespace

std::vector<String> DecouperLigneCommande(rtl::StringView ligne) {
  std::vector<String> args;
  size_t i = 0;
  const size_t n = ligne.size();
  while (i < n && Blanc(ligne[i])) ++i;
  if (i >= n) return args;
  // The program name has a simpler rule: backslashes are plain characters and the next quote ends
  // it, so "C:\dir\" keeps its last backslash.
  if (ligne[i] == u'"') {
    size_t fin = ligne.find(u'"', i + 1);
    if (fin == rtl::StringView::npos) fin = n;
    args.push_back(String(ligne.substr(i + 1, fin - i - 1)));
    // Without a closing quote this is n + 1, which DecouperArguments takes as the end of the line.
    i = fin + 1;
  } else {
    size_t fin = i;
    while (fin < n && !Blanc(ligne[fin])) ++fin;
    args.push_back(String(ligne.substr(i, fin - i)));
    i = fin;
  }
  DecouperArguments(ligne, i, args);
  return args;
}

std::vector<String> DecouperParametres(rtl::StringView ligne) {
  std::vector<String> args;
  DecouperArguments(ligne, 0, args);
  return args;
}

THandle LancerProcessus(const std::vector<String>& Arguments, rtl::StringView Repertoire, int& err) {
  err = 0;
  if (Arguments.empty() || Arguments[0].empty()) {
    err = ENOENT;
    return 0;
  }
  std::vector<std::string> natifs;
  natifs.push_back(CheminNatif(Arguments[0]));
  // Only the program's path has its separators turned; a backslash in another argument may mean
  // something else to the program.
  for (size_t i = 1; i < Arguments.size(); ++i) natifs.push_back(rtl::ToUtf8(Arguments[i]));
  std::vector<char*> argv;
  // These pointers lead into the strings of natifs, which must stay unchanged until the spawn call
  // returns.
  for (auto& a : natifs) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string dossier = CheminNatif(Repertoire);
  // The folder changes in the new process only; the host keeps its own.
  if (!dossier.empty()) posix_spawn_file_actions_addchdir_np(&actions, dossier.c_str());
  // The program starts with no blocked or ignored signal, whatever the host set for itself.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t vide, defaut;
  sigemptyset(&vide);
  sigfillset(&defaut);
  // The system does not let the handling of these two signals be changed, so they stay out of the
  // set.
  sigdelset(&defaut, SIGKILL);
  sigdelset(&defaut, SIGSTOP);
  posix_spawnattr_setsigmask(&attr, &vide);
  posix_spawnattr_setsigdefault(&attr, &defaut);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  int rc = natifs[0].find('/') == std::string::npos
               ? posix_spawnp(&pid, natifs[0].c_str(), &actions, &attr, argv.data(), environ)
               : posix_spawn(&pid, natifs[0].c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // The spawn functions return the error number instead of setting errno.
    err = rc;
    return 0;
  }
  return pid;
}

int64_t AttendreProcessus(THandle h) {
  // waitpid reads zero and negative values as groups of children or any child, and would reap the
  // wrong one.
  if (h <= 0) return -1;
  int statut;
  pid_t r;
  do r = waitpid(static_cast<pid_t>(h), &statut, 0);
  while (r < 0 && errno == EINTR);
  if (r < 0) return -1;
  if (WIFEXITED(statut)) return WEXITSTATUS(statut);
  // As shells do, a program ended by signal 9 gives 137.
  if (WIFSIGNALED(statut)) return 128 + WTERMSIG(statut);
  return -1;
}

void LibererProcessus(THandle h) {
  if (h <= 0) return;
  // Someone must reap it, or it stays a zombie for the host's lifetime.
  try {
    // The handle is captured by value because the detached thread outlives this call.
    std::thread([h] { AttendreProcessus(h); }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the program runs all the same, only its exit goes unread.
  }
}

THandle OuvrirParLeShell(rtl::StringView Programme, rtl::StringView Parametres, rtl::StringView Repertoire,
                         int& err) {
  std::string natif = CheminNatif(Programme);
  std::vector<String> args;
  // Tested first, since a "mailto:" address may hold no slash and would pass for a bare program
  // name.
  bool adresse = rtl::Pos(u"://", Programme) > 0 || rtl::StartsText(u"mailto:", Programme);
  if (!adresse && natif.find('/') == std::string::npos && access(natif.c_str(), F_OK) != 0) {
    args.push_back(String(Programme));  // a bare program name, searched in PATH
  } else if (!adresse && FichierExiste(Programme) && access(natif.c_str(), X_OK) == 0) {
    args.push_back(String(Programme));
  } else {
    // Documents, folders, addresses and paths that do not exist all come here. xdg-open gets the
    // target alone, without Parametres, and err tells only whether xdg-open itself started.
    args = {u"xdg-open", String(Programme)};
    return LancerProcessus(args, Repertoire, err);
  }
  for (String& a : DecouperParametres(Parametres)) args.push_back(std::move(a));
  return LancerProcessus(args, Repertoire, err);
}

namespace {

std::string NomDeBase(const std::string& p) {
  size_t s = p.rfind('/');
  return s == std::string::npos ? p : p.substr(s + 1);
}

}  // namespace

std::vector<String> ListeProcessus() {
  std::vector<String> res;
  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir("/proc"), closedir);
  if (!d) return res;
  while (dirent* e = readdir(d.get())) {
    std::string pid = e->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string base = "/proc/" + pid;
    char buf[PATH_MAX];
    ssize_t n = readlink((base + "/exe").c_str(), buf, sizeof buf - 1);
    std::string nom;
    if (n > 0) {
      nom = NomDeBase(std::string(buf, static_cast<size_t>(n)));
      // Linux adds this to the link once the running program's file is removed or replaced:
      // "viewer (deleted)" is listed as "viewer".
      const std::string supprime = " (deleted)";
      if (nom.size() > supprime.size() && nom.compare(nom.size() - supprime.size(), supprime.size(), supprime) == 0)
        nom.resize(nom.size() - supprime.size());
    } else {
      // Another user's process: its first argument tells the program, or its short name.
      std::ifstream cmd(base + "/cmdline", std::ios::binary);
      std::string argv0;
      // Arguments in cmdline are separated by zero bytes, so this reads the first one. Kernel
      // threads have none, which leaves the name to comm.
      std::getline(cmd, argv0, '\0');
      nom = NomDeBase(argv0);
      if (nom.empty()) {
        std::ifstream comm(base + "/comm");
        std::getline(comm, nom);
      }
    }
    if (!nom.empty()) res.push_back(rtl::FromUtf8(nom));
  }
  return res;
}

bool DebogueurAttache() {
  std::ifstream f("/proc/self/status");
  std::string ligne;
  // After the ten characters of the label comes a tab and a number, and stol skips the tab. Zero
  // means that no process is tracing this one.
  while (std::getline(f, ligne))
    if (ligne.compare(0, 10, "TracerPid:") == 0) return std::stol(ligne.substr(10)) != 0;
  return false;
}

}  // namespace winapi
