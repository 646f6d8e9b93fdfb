/* Loading the library in a child process with a given command line,
 * temporary folder and registry: the start-up reopens the host's log,
 * sets the trace switch and writes the trace warning to the log. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

/* Starts this same program again as a child for each case, so that the library loads under a
   chosen command line and environment. The parent prepares a temporary folder with an optional
   earlier log and registry file, waits for the child, then checks the log it left. The child only
   loads the library, makes one creation that fails and reports through its exit code. Results are
   counted in the parent. */
static int failures = 0, passed = 0, reported = 0;
#define CHECK(cond, ...)                                      \
  do {                                                        \
    if (cond) {                                               \
      ++passed;                                               \
    } else {                                                  \
      ++failures;                                             \
      fprintf(stderr, "%s:%d: FAILED: ", __FILE__, __LINE__); \
      fprintf(stderr, __VA_ARGS__);                           \
      fprintf(stderr, "\n");                                  \
    }                                                         \
  } while (0)

static const char* g_self;
static const char* g_lib;

/* The child: a host that loads the library, reads the last error once and
 * exits (the library unloads at exit). */
static int child(const char* lib) {
  void* h = dlopen(lib, RTLD_NOW);
  if (!h) {
    fprintf(stderr, "dlopen: %s\n", dlerror());
    return 3;
  }
  /* The signatures are written out by hand and must follow the exports. uint16_t is used for the
     UTF-16 text, as it has the same width as char16_t. */
  int32_t (*message)(uint8_t*, int32_t, int32_t) = (int32_t(*)(uint8_t*, int32_t, int32_t))dlsym(h, "RetournerMessageErreur");
  uint8_t buf[16];
  /* Each stage has its own exit code. The parent prints the raw wait status, where the code sits
     in the high byte: 4 shows as 1024. */
  if (!message || message(buf, 0, sizeof buf) != 0) return 4;
  /* A creation that fails on its payroll file, with a password: traced
   * runs log the connection, never the password. */
  uint32_t (*creer)(const uint16_t*, const uint16_t*, const uint16_t*, const uint16_t*, const uint16_t*) =
      (uint32_t(*)(const uint16_t*, const uint16_t*, const uint16_t*, const uint16_t*, const uint16_t*))dlsym(
          h, "CreerMoteurEditionJet");
  uint32_t (*liberer)(void) = (uint32_t(*)(void))dlsym(h, "LibererMoteurEdition");
  if (!creer || !liberer) return 5;
  static const uint16_t vide[] = {0};
  uint16_t chemin[64], mdp[32];
  const char* c = "/nonexistent/dossier.mdb";
  const char* m = "secret-mdp";
  size_t i;
  /* Copying unit by unit is enough because both texts are ASCII. The path takes 24 units and a
     terminator out of 64. */
  for (i = 0; c[i]; ++i) chemin[i] = (uint16_t)c[i];
  chemin[i] = 0;
  for (i = 0; m[i]; ++i) mdp[i] = (uint16_t)m[i];
  mdp[i] = 0;
  /* Success would mean that the failure path was not exercised, so it is reported as an error. */
  if (creer(vide, vide, chemin, mdp, chemin) == 0) return 6;
  liberer();
  return 0;
}

struct cas {
  const char* name;
  int log_exists;        /* a log left by an earlier run of the host */
  const char* tracer;    /* registry value "Tracer", NULL for none */
  const char* args[4];   /* the host's command line after the program name */
  int warning;           /* the trace warning is expected in the log */
};

static char* read_file(const char* path) {
  FILE* f = fopen(path, "rb");
  if (!f) return NULL;
  /* One shared buffer: the text holds until the next call, and a longer file is cut. The added
     terminator lets the callers use strstr. */
  static char buf[1 << 16];
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  buf[n] = 0;
  fclose(f);
  return buf;
}

static void run(const struct cas* c) {
  char dir[] = "/tmp/zym-startup-XXXXXX";
  if (!mkdtemp(dir)) return;
  char log[512], reg[512], hive[600];
  snprintf(log, sizeof log, "%s/erreurs_startup_test.rpt", dir);
  snprintf(reg, sizeof reg, "%s/registre", dir);
  mkdir(reg, 0700);
  if (c->log_exists) {
    FILE* f = fopen(log, "wb");
    fputs("01/01/2026 10:00:00:000 ligne d'une session precedente\r\n", f);
    fclose(f);
  }
  if (c->tracer) {
    snprintf(hive, sizeof hive, "%s/HKCU.reg", reg);
    FILE* f = fopen(hive, "wb");
    fprintf(f, "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\VELUN-MORIT\\Global]\r\n\"Tracer\"=\"%s\"\r\n", c->tracer);
    fclose(f);
  }
  pid_t pid = fork();
  if (pid == 0) {
    /* Set after the fork, so one case's folders do not carry over into the parent or the next
       case. */
    setenv("TMPDIR", dir, 1);
    setenv("ZYM_REGISTRY_DIR", reg, 1);
    /* Three fixed entries, up to four arguments and the closing NULL fill the eight places
       exactly; a fifth argument needs a larger array. */
    const char* argv[8] = {g_self, "--child", g_lib};
    int k = 3;
    for (int i = 0; i < 4 && c->args[i]; ++i) argv[k++] = c->args[i];
    argv[k] = NULL;
    execv(g_self, (char* const*)argv);
    /* Reached only if execv fails. _exit skips the exit handlers and buffered output inherited
       from the parent. */
    _exit(5);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 0, "%s: the host loads the library (status %d)", c->name, status);
  char* text = read_file(log);
  CHECK(text != NULL, "%s: a log exists after the load", c->name);
  if (!text) return;
  /* 56 is the full length of the seeded line with its CRLF, so an earlier log that was emptied or
     rewritten fails here. */
  if (c->log_exists)
    CHECK(strncmp(text, "01/01/2026 10:00:00:000 ligne d'une session precedente\r\n", 56) == 0,
          "%s: the earlier lines are kept first", c->name);
  const char* warn = "Mode trace : l'application peut subir quelques ralentissements !";
  /* The left side is 0 or 1, so the warning field must be exactly one of these. */
  CHECK((strstr(text, warn) != NULL) == c->warning, "%s: trace warning %s", c->name, c->warning ? "written" : "absent");
  CHECK(strstr(text, "secret-mdp") == NULL, "%s: no password in the log", c->name);
  /* The warning comes after the log's header line, never before it. */
  const char* w = strstr(text, warn);
  const char* head = strstr(text, "Rapport d'erreurs");
  if (w) CHECK(head && head < w, "%s: the warning follows the header", c->name);
  if (c->log_exists)
    CHECK(strstr(text, "DAL") != NULL, "%s: the reopened log gets the application lines", c->name);
  /* Comparing with the total already reported prints the log only for a case that added failures,
     and once. */
  if (failures > reported) {
    fprintf(stderr, "--- log of %s ---\n%s\n", c->name, text);
    reported = failures;
  }
  char cmd[700];
  snprintf(cmd, sizeof cmd, "rm -rf '%s'", dir);
  if (system(cmd) != 0) fprintf(stderr, "cannot remove %s\n", dir);
}

int main(int argc, char** argv) {
  if (argc >= 3 && strcmp(argv[1], "--child") == 0) return child(argv[2]);
  if (argc < 2) {
    fprintf(stderr, "usage: %s path/to/libZymEditionDsn.so\n", argv[0]);
    return 2;
  }
  g_self = "/proc/self/exe";
  static char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    /* readlink adds no terminator, which is why one byte of the buffer was kept back. */
    self[n] = 0;
    g_self = self;
  }
  g_lib = argv[1];
  /* The warning is expected from /TRACER or from a registry value of exactly "1", so "01" gives
     none. /ONESHOT and /BQE_AFFECT_AUTO suppress it even when tracing was asked for. */
  const struct cas cases[] = {
      {"log present, /TRACER", 1, NULL, {"/TRACER"}, 1},
      {"log absent, /TRACER", 0, NULL, {"/TRACER"}, 1},
      {"registry Tracer=1", 1, "1", {"/AUTRE"}, 1},
      {"registry Tracer=01", 1, "01", {"/AUTRE"}, 0},
      {"no trace", 1, NULL, {"/AUTRE"}, 0},
      {"/TRACER /ONESHOT", 1, NULL, {"/TRACER", "/ONESHOT"}, 0},
      {"/TRACER /BQE_AFFECT_AUTO", 0, NULL, {"/TRACER", "/BQE_AFFECT_AUTO"}, 0},
      {"/COULEUR not a number", 1, NULL, {"/COULEUR", "rouge"}, 0},
      {"registry Tracer=1 but /ONESHOT", 0, "1", {"/ONESHOT"}, 0},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) run(&cases[i]);
  printf("startup: %d passed, %d failed\n", passed, failures);
  return failures ? 1 : 0;
}
