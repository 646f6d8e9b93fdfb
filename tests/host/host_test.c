/* A host program as a payroll application would be: it loads the library by
 * its path with dlopen and drives it only through the fifteen exports. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ZymEditionDsn.h"

/* Loads the library named on the command line, binds its exports into one table of function
   pointers and calls them in a fixed order. The tests share the library's state: the no-engine
   calls leave the error text that the slice test reads, and the lifecycle test ends by freeing the
   engine so that the logging test can register its own. The log in the run's temporary folder is
   read back to check what was written. Failed checks are counted rather than stopping the run, and
   the count decides the exit code. */
static int failures = 0;
static int passed = 0;
/* A failed check prints its place and message and the test goes on, so later steps run even on
   unexpected state. The message arguments are evaluated only on failure and must have no side
   effects. */
#define CHECK(cond, ...)                                  \
  do {                                                    \
    if (cond) {                                           \
      ++passed;                                           \
    } else {                                              \
      ++failures;                                         \
      fprintf(stderr, "%s:%d: FAILED: ", __FILE__, __LINE__); \
      fprintf(stderr, __VA_ARGS__);                       \
      fprintf(stderr, "\n");                              \
    }                                                     \
  } while (0)

/* dlsym returns an untyped address, so the compiler cannot compare these signatures with the
   library's. A change to an export's parameters has to be repeated here by hand. */
typedef uint32_t (*creer_jet_t)(const char16_t*, const char16_t*, const char16_t*, const char16_t*, const char16_t*);
typedef uint32_t (*creer_mysql_t)(const char16_t*, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                                  const char16_t*, const char16_t*, const char16_t*, const char16_t*, const char16_t*);
typedef uint32_t (*liberer_t)(void);
typedef int32_t (*message_t)(uint8_t*, int32_t, int32_t);
typedef uint32_t (*liste_t)(int64_t, const char16_t*, const char16_t*);
typedef uint32_t (*fichier_t)(const char16_t*, const char16_t*);
typedef uint32_t (*synthese_t)(int64_t, const char16_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                               int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
typedef uint32_t (*total_t)(int64_t, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                            const char16_t*);
typedef uint32_t (*parsalarie_t)(int64_t, const char16_t*, const char16_t*, const char16_t*, const char16_t*, int32_t,
                                 const char16_t*);
typedef uint32_t (*remun_t)(int64_t, int64_t, int32_t, const char16_t*);
typedef uint32_t (*id_dest_t)(int64_t, const char16_t*);
typedef uint32_t (*pas_t)(int64_t, const char16_t*, const char16_t*, const char16_t*, int32_t, const char16_t*);

/* Filled by load() and filled again after a reload, since addresses taken from an unloaded library
   no longer hold. */
static struct {
  creer_jet_t CreerMoteurEditionJet;
  creer_mysql_t CreerMoteurEditionMySql;
  liberer_t LibererMoteurEdition;
  message_t RetournerMessageErreur;
  liste_t EditerListeErreursDeclaration;
  fichier_t EditerFichierDsn;
  synthese_t EditerSynthese;
  total_t EditerTotalCotisations;
  total_t EditerDetailCotisations;
  parsalarie_t EditerCotisationsParSalarie;
  remun_t EditerRemunerationAnnuelle;
  id_dest_t EditerPaiementsDeclaration;
  pas_t EditerPrelevementALaSource;
  id_dest_t EditerHonoraires;
  fichier_t EditerXmlActivitePartielle;
} api;

static void* load(const char* path) {
  /* RTLD_NOW resolves the library's function symbols here, so an unresolved one stops the run at
     once and not in the middle of a test. */
  void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    fprintf(stderr, "dlopen %s: %s\n", path, dlerror());
    exit(1);
  }
/* The name serves both as the field and, turned into a string, as the symbol looked up, so the two
   must be spelled alike. The address is stored through a void** because ISO C defines no
   conversion from void* to a function pointer. */
#define BIND(name)                                      \
  do {                                                  \
    *(void**)(&api.name) = dlsym(h, #name);             \
    if (!api.name) {                                    \
      fprintf(stderr, "missing export %s\n", #name);    \
      exit(1);                                          \
    }                                                   \
  } while (0)
  BIND(CreerMoteurEditionJet);
  BIND(CreerMoteurEditionMySql);
  BIND(LibererMoteurEdition);
  BIND(RetournerMessageErreur);
  BIND(EditerListeErreursDeclaration);
  BIND(EditerFichierDsn);
  BIND(EditerSynthese);
  BIND(EditerTotalCotisations);
  BIND(EditerDetailCotisations);
  BIND(EditerCotisationsParSalarie);
  BIND(EditerRemunerationAnnuelle);
  BIND(EditerPaiementsDeclaration);
  BIND(EditerPrelevementALaSource);
  BIND(EditerHonoraires);
  BIND(EditerXmlActivitePartielle);
  return h;
}

/* UTF-16 text of an ASCII/UTF-8 literal (enough for test paths and names). */
static const char16_t* u16(const char* s) {
  /* Eight buffers used in turn let one call take several converted strings without freeing them. A
     pointer holds its text only until the eighth later call, which writes over the same slot;
     error_equals uses a slot too. */
  static char16_t buf[8][512];
  static int slot = 0;
  char16_t* out = buf[slot++ % 8];
  size_t n = 0;
  const unsigned char* p = (const unsigned char*)s;
  /* Longer text is cut. The last pass can start at n = 499 and add a surrogate pair, which puts
     the terminator at index 501, still inside the 512 units. */
  while (*p && n < 500) {
    uint32_t cp;
    if (*p < 0x80) cp = *p++;
    else if ((*p & 0xE0) == 0xC0) { cp = (uint32_t)(*p++ & 0x1F) << 6; cp |= *p++ & 0x3F; }
    else if ((*p & 0xF0) == 0xE0) { cp = (uint32_t)(*p++ & 0x0F) << 12; cp |= (uint32_t)(*p++ & 0x3F) << 6; cp |= *p++ & 0x3F; }
    else { cp = (uint32_t)(*p++ & 0x07) << 18; cp |= (uint32_t)(*p++ & 0x3F) << 12; cp |= (uint32_t)(*p++ & 0x3F) << 6; cp |= *p++ & 0x3F; }
    /* Code points past the 16-bit range become a surrogate pair: U+1F600 less 0x10000 is 0xF600,
       whose top bits give 0xD83D and whose low ten bits give 0xDE00. */
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out[n++] = (char16_t)(0xD800 + (cp >> 10));
      out[n++] = (char16_t)(0xDC00 + (cp & 0x3FF));
    } else {
      out[n++] = (char16_t)cp;
    }
  }
  out[n] = 0;
  return out;
}

/* The whole last error as UTF-16LE bytes; returns the byte count. */
static int read_error(uint8_t* buf, int cap) { return api.RetournerMessageErreur(buf, 0, cap); }

/* Compares the last error with a UTF-8 text, low byte before high byte, so the result does not
   depend on the machine's byte order. The lengths must agree first, so a prefix does not pass and
   an empty text matches only an empty error. */
static int error_equals(const char* utf8) {
  uint8_t buf[4096];
  int n = read_error(buf, sizeof buf);
  const char16_t* want = u16(utf8);
  int wn = 0;
  while (want[wn]) ++wn;
  if (n != wn * 2) return 0;
  for (int i = 0; i < wn; ++i)
    if (buf[2 * i] != (want[i] & 0xFF) || buf[2 * i + 1] != (want[i] >> 8)) return 0;
  return 1;
}

static void print_error(void) {
  uint8_t buf[4096];
  int n = read_error(buf, sizeof buf);
  fprintf(stderr, "  last error (%d bytes): ", n);
  for (int i = 0; i + 1 < n; i += 2) {
    unsigned c = buf[i] | (buf[i + 1] << 8);
    if (c < 0x80) fputc((int)c, stderr);
    else fprintf(stderr, "\\u%04X", c);
  }
  fputc('\n', stderr);
}

/* Has to run before any call that leaves an error text, as it expects none. */
static void test_empty_state(void) {
  uint8_t buf[16];
  /* The fill value shows whether the call touched the buffer, which the returned count alone
     cannot tell. */
  memset(buf, 0xAA, sizeof buf);
  CHECK(api.RetournerMessageErreur(buf, 0, sizeof buf) == 0, "empty last error reads as 0 bytes");
  CHECK(buf[0] == 0xAA, "nothing written for an empty last error");
  CHECK(api.LibererMoteurEdition() == 0, "freeing with no engine returns 0");
}

static void test_no_engine_report_calls(void) {
  const char16_t* dest = u16("/nonexistent/sortie.pdf");
  uint32_t st[11];
  /* The statuses are collected first and checked in a loop, so the number in a failure message is
     the index in this list: 7 is EditerPaiementsDeclaration. The text is compared once, after the
     last call, and stays in place for test_error_slices. */
  st[0] = api.EditerListeErreursDeclaration(1, dest, NULL);
  st[1] = api.EditerFichierDsn(NULL, dest);
  st[2] = api.EditerSynthese(1, dest, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
  st[3] = api.EditerTotalCotisations(1, NULL, NULL, NULL, NULL, NULL);
  st[4] = api.EditerDetailCotisations(1, NULL, NULL, NULL, NULL, NULL);
  st[5] = api.EditerCotisationsParSalarie(1, NULL, NULL, NULL, NULL, 1, NULL);
  st[6] = api.EditerRemunerationAnnuelle(1, 1, 2024, NULL);
  st[7] = api.EditerPaiementsDeclaration(1, NULL);
  st[8] = api.EditerPrelevementALaSource(1, NULL, NULL, NULL, 0, NULL);
  st[9] = api.EditerHonoraires(1, NULL);
  st[10] = api.EditerXmlActivitePartielle(NULL, NULL);
  for (int i = 0; i < 11; ++i) CHECK(st[i] == 1, "report export %d with no engine returns 1 (got %u)", i, st[i]);
  CHECK(error_equals("Le moteur d'édition n'est pas initialisé."), "no-engine text");
}

static void test_error_slices(void) {
  /* The no-engine text is in place: read it whole, then in slices. */
  uint8_t whole[512], part[512];
  int n = read_error(whole, sizeof whole);
  CHECK(n > 10 && n % 2 == 0, "whole text read (%d bytes)", n);
  /* "Le moteur d'\u00e9dition": the accented letter is code unit 12, bytes 24-25, LE. */
  CHECK(whole[24] == 0xE9 && whole[25] == 0x00, "accented letter in UTF-16LE");
  /* Offset and size count bytes, not characters: 4 bytes are the two letters "Le". */
  CHECK(api.RetournerMessageErreur(part, 0, 4) == 4 && memcmp(part, whole, 4) == 0, "first slice of 4 bytes");
  /* The size asked for is far larger than part, which works because only the remaining bytes are
     copied: the text has 41 units, or 82 bytes, so 78 are left. */
  CHECK(api.RetournerMessageErreur(part, 4, 100000) == n - 4 && memcmp(part, whole + 4, (size_t)(n - 4)) == 0,
        "rest from offset 4");
  /* An odd offset is not rounded to a character: bytes 3 and 4 are the high byte of one unit and
     the low byte of the next. */
  CHECK(api.RetournerMessageErreur(part, 3, 2) == 2 && part[0] == whole[3] && part[1] == whole[4], "odd offset slice");
  /* Filled again so that each refused read below can show that it wrote nothing. */
  memset(part, 0xAA, sizeof part);
  CHECK(api.RetournerMessageErreur(part, n, 10) == 0 && part[0] == 0xAA, "offset at the end returns 0");
  CHECK(api.RetournerMessageErreur(part, n + 10, 10) == 0 && part[0] == 0xAA, "offset past the end returns 0");
  CHECK(api.RetournerMessageErreur(part, 0, 0) == 0 && part[0] == 0xAA, "size 0 returns 0");
  CHECK(api.RetournerMessageErreur(part, 0, -5) == 0 && part[0] == 0xAA, "negative size returns 0");
  CHECK(api.RetournerMessageErreur(part, -2, 10) == 0 && part[0] == 0xAA, "negative offset returns 0");
  CHECK(api.RetournerMessageErreur(NULL, 0, 10) == 0, "null buffer returns 0");
  CHECK(read_error(part, sizeof part) == n && memcmp(part, whole, (size_t)n) == 0, "reading leaves the text in place");
}

/* Set by main before the library is loaded; the log helpers build their path from it. */
static char g_dir[256];

/* Whether the log file holds a byte string. */
static int log_contains(const char* what) {
  char path[512];
  snprintf(path, sizeof path, "%s/erreurs_host_test.rpt", g_dir);
  FILE* f = fopen(path, "rb");
  /* A log that cannot be opened counts as not holding the text. */
  if (!f) return 0;
  /* Static because a megabyte is much for the stack. Only what fits in it is searched. */
  static char buf[1 << 20];
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n] = 0;
  /* A byte search with an explicit length goes on past a zero byte, where strstr would stop. */
  return memmem(buf, n, what, strlen(what)) != NULL;
}

/* Follows one engine slot through failure, refusal and release. A creation that fails still
   occupies the slot, so a caller has to free it before trying again. */
static void test_lifecycle(void) {
  /* The name holds a character outside the 16-bit range, so a surrogate pair goes through the path
     handling and the error text. */
  const char16_t* missing = u16("/nonexistent/dossier-\xF0\x9F\x98\x80.mdb");
  uint32_t st = api.CreerMoteurEditionJet(u16("Cabinet"), u16("/tmp"), missing, u16("secret-mdp"), missing);
  CHECK(st != 0, "creation on a missing payroll file fails (got %u)", st);
  uint8_t buf[4096];
  int n = read_error(buf, sizeof buf);
  CHECK(n > 0, "failed creation leaves a text");
  int leaked = 0;
  /* The password is ten UTF-16 units, so 20 bytes are compared at each even offset, and i + 19 < n
     keeps the comparison inside the text that was read. */
  for (int i = 0; i + 19 < n; i += 2)
    if (memcmp(buf + i, "s\0e\0c\0r\0e\0t\0-\0m\0d\0p\0", 20) == 0) leaked = 1;
  CHECK(!leaked, "the password never reaches the last error");
  CHECK(!log_contains("secret-mdp"), "the password never reaches the log");

  st = api.CreerMoteurEditionJet(u16("Cabinet"), u16("/tmp"), missing, NULL, missing);
  CHECK(st == 1, "second creation refused while the half-built engine is registered");
  CHECK(error_equals("Le moteur d'édition est déjà initialisé."), "refusal text");
  /* Null arguments get the same refusal as real ones: the registered engine decides, whichever
     kind of creation is asked for. */
  st = api.CreerMoteurEditionMySql(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
  CHECK(st == 1 && error_equals("Le moteur d'édition est déjà initialisé."), "MySQL creation refused too");

  CHECK(api.LibererMoteurEdition() == 0, "freeing the half-built engine");
  CHECK(read_error(buf, sizeof buf) == 0, "freeing empties the last error");
  /* Freeing with nothing registered also returns 0, so a host may call it without tracking whether
     an engine exists. */
  CHECK(api.LibererMoteurEdition() == 0, "freeing twice");

  st = api.CreerMoteurEditionJet(u16("Cabinet"), u16("/tmp"), missing, NULL, missing);
  /* The status alone could also be a refusal; the absence of the refusal text shows that the slot
     was really emptied. */
  CHECK(st != 0 && !error_equals("Le moteur d'édition est déjà initialisé."),
        "after freeing, a new creation is attempted again");
  CHECK(api.LibererMoteurEdition() == 0, "freeing again");
}

/* Lines of the log file (Windows-1252, CRLF); returns the count, copies the
 * last line into last (without its line end). */
static int log_lines(char* last, size_t cap) {
  char path[512];
  snprintf(path, sizeof path, "%s/erreurs_host_test.rpt", g_dir);
  FILE* f = fopen(path, "rb");
  /* -1 tells a log that cannot be opened from an empty one, which gives 0. */
  if (!f) return -1;
  /* fgets splits a line that does not fit here, and each piece would be counted as a line. */
  char line[4096];
  int n = 0;
  if (last && cap) last[0] = 0;
  while (fgets(line, sizeof line, f)) {
    ++n;
    if (last) {
      size_t len = strlen(line);
      while (len && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = 0;
      snprintf(last, cap, "%s", line);
    }
  }
  fclose(f);
  return n;
}

/* The part of a log line after its time stamp "dd/mm/yyyy hh:nn:ss:zzz ". */
static const char* after_stamp(const char* line) { return strlen(line) > 24 ? line + 24 : ""; }

/* Counts log lines before and after failing calls on a half-built engine, each expected to add
   exactly one. The later counts are relative to the first, so a call added in between shifts them. */
static void test_report_failures_are_logged(void) {
  const char16_t* missing = u16("/nonexistent/dossier.mdb");
  api.CreerMoteurEditionJet(u16("Cabinet"), u16("/tmp"), missing, NULL, missing);  /* registered, half-built */
  char last[4096];
  int before = log_lines(last, sizeof last);
  CHECK(before >= 1, "the library created its log at load (%d lines)", before);

  uint32_t st = api.EditerSynthese(1, u16("/nonexistent/s.pdf"), 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  CHECK(st == 1, "a failing report call returns 1 (got %u)", st);
  int after = log_lines(last, sizeof last);
  CHECK(after == before + 1, "exactly one log line per failed call (%d -> %d)", before, after);
  CHECK(strncmp(after_stamp(last), "EditerSynthese | ", 17) == 0, "entry name and separator: [%s]", last);
  /* In a stamp such as 01/02/2026 10:00:00:000 the slashes are at 2 and 5, the space at 10 and the
     first colon at 13. */
  CHECK(last[2] == '/' && last[5] == '/' && last[10] == ' ' && last[13] == ':', "time stamp first: [%s]", last);

  /* Identifiers past 32 bits fail the summary with a range error, logged too. */
  st = api.EditerSynthese(2147483648LL, u16("/nonexistent/s.pdf"), 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  CHECK(st == 1, "identifier 2^31 refused");
  CHECK(error_equals("Erreur de vérification d'étendue"), "range error text");
  CHECK(log_lines(last, sizeof last) == before + 2, "range error logged once");
  /* The comparison stops after 28 characters, just before the é: the log stores it as one
     Windows-1252 byte and this source as two UTF-8 bytes. */
  CHECK(strncmp(after_stamp(last), "EditerSynthese | Erreur de v", 28) == 0, "range error line: [%s]", last);
  st = api.EditerRemunerationAnnuelle(1, -2147483649LL, 2024, NULL);
  CHECK(st == 1 && error_equals("Erreur de vérification d'étendue"), "employee identifier below -2^31 refused");

  /* A log that cannot be written changes neither the status nor the text. */
  char path[512], moved[600];
  snprintf(path, sizeof path, "%s/erreurs_host_test.rpt", g_dir);
  snprintf(moved, sizeof moved, "%s.moved", path);
  /* A folder cannot be opened for writing even by root, whereas removing write permission would
     not stop root. */
  CHECK(rename(path, moved) == 0 && mkdir(path, 0700) == 0, "log replaced by a folder");
  st = api.EditerHonoraires(1, NULL);
  uint8_t buf[4096];
  int n = read_error(buf, sizeof buf);
  CHECK(st == 1 && n > 0, "status kept with an unwritable log (%u, %d bytes)", st, n);
  /* The first letter is enough here, since the exact text of the report's failure is not fixed by
     this test. */
  CHECK(!error_equals("") && buf[0] == 'L', "the report's own failure stays the last error");
  /* The folder goes first, because a file cannot be renamed over a folder. The restored log is
     what the reload test counts from. */
  rmdir(path);
  rename(moved, path);

  /* A successful creation keeps an earlier failure's text; here the
   * creation is refused instead, which replaces it. */
  api.LibererMoteurEdition();
}

static void test_reload_keeps_log(const char* lib, void** h) {
  char last[4096];
  /* Counted before unloading; more than one line is required, so that a log started afresh with a
     single line could not pass. */
  int before = log_lines(last, sizeof last);
  /* From here until load() returns, the pointers in api are stale and must not be called. */
  dlclose(*h);
  *h = load(lib);
  int after = log_lines(last, sizeof last);
  CHECK(after >= before && before > 1, "loading again keeps the first run's log lines (%d -> %d)", before, after);
  CHECK(api.RetournerMessageErreur((uint8_t*)last, 0, 10) == 0, "a fresh load starts with no last error");
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s path/to/libZymEditionDsn.so\n", argv[0]);
    return 2;
  }
  /* A private temporary folder for this run: the log lands there. */
  char tmpl[] = "/tmp/zym-host-XXXXXX";
  char* dir = mkdtemp(tmpl);
  if (!dir) return 2;
  snprintf(g_dir, sizeof g_dir, "%s", dir);
  /* Must come before load(), since the library creates its log while loading. */
  setenv("TMPDIR", dir, 1);

  void* h = load(argv[1]);
  test_empty_state();
  test_no_engine_report_calls();
  test_error_slices();
  test_lifecycle();
  test_report_failures_are_logged();
  test_reload_keeps_log(argv[1], &h);
  if (failures) print_error();
  (void)h;

  printf("host: %d passed, %d failed\n", passed, failures);
  return failures ? 1 : 0;
}
