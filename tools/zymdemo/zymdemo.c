/* Loads the library as a host would, opens an engine on the sample
 * databases, frees it, and says where things stand. */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* Every call into the library goes through these three pointer types, because dlsym returns
   untyped addresses and nothing checks the signatures at build time. Main widens its arguments to
   16-bit strings, creates the engine, reads the error text, then releases the engine. A failed
   creation does not stop the run: its status is printed, the release is still called and the exit
   code stays 0. */
typedef uint32_t (*creer_jet_t)(const uint16_t*, const uint16_t*, const uint16_t*, const uint16_t*, const uint16_t*);
typedef uint32_t (*liberer_t)(void);
typedef int32_t (*message_t)(uint8_t*, int32_t, int32_t);

static void to_u16(const char* s, uint16_t* out, size_t cap) {
  /* The bound keeps one slot for the terminator, so a capacity of 64 takes at most 63 characters
     and longer input is cut. */
  size_t n = 0;
  while (*s && n + 1 < cap) out[n++] = (unsigned char)*s++; /* ASCII paths */
  out[n] = 0;
}

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: %s LIB LAYOUT_DIR PAYROLL_DB REFERENCE_DB\n", argv[0]);
    return 2;
  }
  void* h = dlopen(argv[1], RTLD_NOW);
  if (!h) {
    fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
    return 1;
  }
  creer_jet_t creer = (creer_jet_t)dlsym(h, "CreerMoteurEditionJet");
  liberer_t liberer = (liberer_t)dlsym(h, "LibererMoteurEdition");
  message_t message = (message_t)dlsym(h, "RetournerMessageErreur");
  if (!creer || !liberer || !message) {
    fprintf(stderr, "missing exports\n");
    return 1;
  }
  uint16_t cabinet[64], qne[512], dossier[512], commun[512];
  to_u16("Cabinet Exemple Conseil", cabinet, 64);
  to_u16(argv[2], qne, 512);
  to_u16(argv[3], dossier, 512);
  to_u16(argv[4], commun, 512);
  uint32_t st = creer(cabinet, qne, dossier, NULL, commun);
  uint8_t buf[2048];
  /* The result is used as a byte count, two bytes per character, low byte first. */
  int n = message(buf, 0, sizeof buf);
  printf("Library loaded: %s\n", argv[1]);
  printf("Engine creation on the sample databases: status %u", st);
  if (st != 0 && n > 0) {
    printf(" (");
    for (int i = 0; i + 1 < n; i += 2) {
      unsigned c = buf[i] | (buf[i + 1] << 8);
      if (c < 0x80) putchar((int)c);
      else if (c < 0x800) { putchar(0xC0 | (c >> 6)); putchar(0x80 | (c & 0x3F)); }
      else { putchar(0xE0 | (c >> 12)); putchar(0x80 | ((c >> 6) & 0x3F)); putchar(0x80 | (c & 0x3F)); }
    }
    printf(")");
  }
  printf("\nEngine freed: status %u\n", liberer());
  return 0;
}
