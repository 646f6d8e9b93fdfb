/*
 * Finds the version block of a PE executable by reading the file directly, from the DOS header to
 * the resource tree. LireVersionFichier opens the file and hands LirePE a Lecteur, whose bounded
 * reads turn an offset outside the file into a plain failure. LirePE collects the section table,
 * uses VersFichier to turn image addresses into file offsets, and calls Entree once per level of
 * the resource tree. A failed step ends the walk with false and a zeroed result.
 */
#include "platform/winapi/Version.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/winapi/Fichiers.h"

namespace winapi {

namespace {

// Bounded little-endian reads over the file: a damaged header reads as absent.
class Lecteur {
 public:
  // Borrows fd, which the caller closes. A failed fstat leaves the size at 0, so later reads fail.
  explicit Lecteur(int fd) : fd_(fd) {
    struct stat st;
    taille_ = fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  }
  bool Octets(uint64_t pos, void* out, size_t n) const {
    // Written as a subtraction so that pos + n cannot overflow: in a 100-byte file, 4 bytes at 98
    // fail because 4 > 2.
    if (pos > taille_ || n > taille_ - pos) return false;
    return pread(fd_, out, n, static_cast<off_t>(pos)) == static_cast<ssize_t>(n);
  }
  bool U16(uint64_t pos, uint32_t& v) const {
    uint8_t b[2];
    if (!Octets(pos, b, 2)) return false;
    v = b[0] | (b[1] << 8);
    return true;
  }
  bool U32(uint64_t pos, uint32_t& v) const {
    uint8_t b[4];
    if (!Octets(pos, b, 4)) return false;
    v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
  }

 private:
  int fd_;
  uint64_t taille_;
};

struct Section {
  uint32_t va, taille, brut, tailleBrute;
};

// With va 0x1000 and brut 0x400, rva 0x1010 gives file offset 0x410. An address past the raw data
// exists only in memory, so it is refused.
bool VersFichier(const std::vector<Section>& sections, uint32_t rva, uint64_t& pos) {
  for (const auto& s : sections) {
    uint32_t etendue = s.taille ? s.taille : s.tailleBrute;
    if (rva >= s.va && rva - s.va < etendue && rva - s.va < s.tailleBrute) {
      pos = static_cast<uint64_t>(s.brut) + (rva - s.va);
      return true;
    }
  }
  return false;
}

// The first entry of a resource directory, or the one with the given id.
bool Entree(const Lecteur& l, uint64_t dir, int id, uint32_t& cible) {
  uint32_t nommees, ids;
  if (!l.U16(dir + 12, nommees) || !l.U16(dir + 14, ids)) return false;
  // Entries are 8 bytes each and start at offset 16; the cap of 4096 bounds the walk when the
  // counts are damaged.
  for (uint32_t i = 0; i < nommees + ids && i < 4096; ++i) {
    uint32_t nom, off;
    if (!l.U32(dir + 16 + 8 * i, nom) || !l.U32(dir + 20 + 8 * i, off)) return false;
    if (id < 0 || (!(nom & 0x80000000u) && nom == static_cast<uint32_t>(id))) {
      cible = off;
      return true;
    }
  }
  return false;
}

bool LirePE(const Lecteur& l, VS_FIXEDFILEINFO& info) {
  uint8_t mz[2];
  uint32_t pe, sig;
  if (!l.Octets(0, mz, 2) || mz[0] != 'M' || mz[1] != 'Z' || !l.U32(0x3C, pe) || !l.U32(pe, sig) ||
      sig != 0x00004550)
    return false;
  uint32_t nbSections, tailleOpt, magic;
  if (!l.U16(pe + 6, nbSections) || !l.U16(pe + 20, tailleOpt)) return false;
  uint64_t opt = pe + 24;
  if (!l.U16(opt, magic)) return false;
  uint64_t nbDirs, dirs;
  if (magic == 0x10b) {
    nbDirs = opt + 92;
    dirs = opt + 96;
  } else if (magic == 0x20b) {
    nbDirs = opt + 108;
    dirs = opt + 112;
  } else {
    return false;
  }
  uint32_t n, rvaRes, tailleRes;
  // The resource directory is the third entry, 8 bytes each, hence n of at least 3 and the offset
  // 16.
  if (!l.U32(nbDirs, n) || n < 3 || !l.U32(dirs + 16, rvaRes) || !l.U32(dirs + 20, tailleRes) || rvaRes == 0)
    return false;
  std::vector<Section> sections;
  uint64_t table = opt + tailleOpt;
  for (uint32_t i = 0; i < nbSections && i < 96; ++i) {
    Section s;
    uint64_t e = table + 40 * i;
    if (!l.U32(e + 8, s.taille) || !l.U32(e + 12, s.va) || !l.U32(e + 16, s.tailleBrute) || !l.U32(e + 20, s.brut))
      return false;
    sections.push_back(s);
  }
  uint64_t racine;
  if (!VersFichier(sections, rvaRes, racine)) return false;
  // Type RT_VERSION (16), then the first name and the first language.
  uint32_t off;
  // The high bit marks a subdirectory, whose offset counts from the resource root. The first two
  // levels must have it and the third must not.
  if (!Entree(l, racine, 16, off) || !(off & 0x80000000u)) return false;
  if (!Entree(l, racine + (off & 0x7FFFFFFFu), -1, off) || !(off & 0x80000000u)) return false;
  if (!Entree(l, racine + (off & 0x7FFFFFFFu), -1, off) || (off & 0x80000000u)) return false;
  uint32_t rvaDonnees, tailleDonnees;
  uint64_t donnees;
  // The leaf holds an image address, not a file offset. The 1 MiB limit bounds the allocation
  // below.
  if (!l.U32(racine + off, rvaDonnees) || !l.U32(racine + off + 4, tailleDonnees) ||
      !VersFichier(sections, rvaDonnees, donnees) || tailleDonnees > (1u << 20))
    return false;
  std::vector<uint8_t> bloc(tailleDonnees);
  if (!l.Octets(donnees, bloc.data(), bloc.size())) return false;
  // VS_VERSIONINFO: the fixed part follows the key L"VS_VERSION_INFO", 32-bit aligned.
  for (size_t p = 0; p + sizeof(VS_FIXEDFILEINFO) <= bloc.size(); p += 4) {
    uint32_t s = bloc[p] | (bloc[p + 1] << 8) | (bloc[p + 2] << 16) | (static_cast<uint32_t>(bloc[p + 3]) << 24);
    if (s != 0xFEEF04BDu) continue;
    uint32_t champs[13];
    for (int k = 0; k < 13; ++k) {
      const uint8_t* q = &bloc[p + 4 * k];
      champs[k] = q[0] | (q[1] << 8) | (q[2] << 16) | (static_cast<uint32_t>(q[3]) << 24);
    }
    // Relies on VS_FIXEDFILEINFO being thirteen 32-bit fields in file order.
    std::memcpy(&info, champs, sizeof champs);
    return true;
  }
  return false;
}

}  // namespace

bool LireVersionFichier(rtl::StringView chemin, VS_FIXEDFILEINFO& info) {
  info = VS_FIXEDFILEINFO{};
  if (chemin.empty()) return false;
  // O_NONBLOCK keeps the open from waiting on a pipe, which S_ISREG then refuses.
  int fd = open(CheminNatif(chemin).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && LirePE(Lecteur(fd), info);
  close(fd);
  if (!ok) info = VS_FIXEDFILEINFO{};
  return ok;
}

}  // namespace winapi
