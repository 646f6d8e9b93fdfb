/*
 * Reads and writes QNE layouts as bytes: signature and version, a fixed-size header, then records
 * of one type byte and a body whose size depends on type and version. LireModele fetches the
 * contents, unzipped when needed, checks the version, then reads header and records to the end;
 * EcrireModele builds the same sequence. One set of offsets serves both directions: the templates
 * run with Lecteur to fill a record and with Ecrivain to store it. TailleEnreg sizes the body
 * before its fields are touched, so its figures and the offsets in Corps must change together.
 */
#include "layout/U_FormatQNE.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/U_ZYMType.h"
#include "base/U_ZYMWPChaine.h"
#include "base/U_Zip.h"
#include "platform/rtl/Format.h"
#include "platform/winapi/Fichiers.h"

namespace qne {

namespace {

constexpr size_t kTailleRegle = 512;
constexpr size_t kTailleSeries = 4096;
// Applies on both sides of zero, so the widest record accepted spans 20,000,000, well inside
// int32_t.
constexpr int32_t kLimiteCoordonnee = 10000000;

// Reads fields out of a body. A short-string length beyond its field is a
// damaged file: the text is never read past the field.
struct Lecteur {
  // Not owned, and it must already hold the full record or header, because u8 indexes it without a
  // bounds check.
  const std::string& b;
  uint8_t u8(size_t at) const { return static_cast<uint8_t>(b[at]); }
  // Little-endian whatever the host: bytes 10 27 00 00 give 0x2710, or 10000.
  void i32(size_t at, int32_t& v) const {
    uint32_t u = 0;
    for (int k = 3; k >= 0; --k) u = (u << 8) | u8(at + static_cast<size_t>(k));
    v = static_cast<int32_t>(u);
  }
  void u16(size_t at, uint16_t& v) const { v = static_cast<uint16_t>(u8(at) | (u8(at + 1) << 8)); }
  void u8(size_t at, uint8_t& v) const { v = u8(at); }
  void b8(size_t at, bool& v) const { v = u8(at) != 0; }
  // A field takes cap + 1 bytes, length first: a caption at 16 with cap 255 ends at 271, and the
  // next field starts at 272.
  void str(size_t at, size_t cap, String& v) const {
    size_t n = u8(at);
    if (n > cap) throw EFormat(ceFichierEndommage, u"");
    v = rtl::FromAnsi(b.substr(at + 1, n));
  }
  // 42 bytes in all: style, 33 for the name, two 32-bit values. A font at 278 ends at 319.
  void police(size_t at, TPolice& p) const {
    u8(at, p.Style);
    str(at + 1, 32, p.Nom);
    i32(at + 34, p.Taille);
    i32(at + 38, p.Couleur);
  }
  // No length byte here: the text stops at the first zero, or fills all 512 bytes when there is
  // none.
  void regle(size_t at, String& v) const {
    std::string r = b.substr(at, kTailleRegle);
    size_t z = r.find('\0');
    v = rtl::FromAnsi(z == std::string::npos ? r : r.substr(0, z));
  }
  void raw(size_t at, size_t n, std::string& v) const { v = b.substr(at, n); }
  void zero(size_t) const {}
};

// Writes fields into a zero-filled body.
struct Ecrivain {
  // Must already have its full size: the methods overwrite in place, and bytes that no field
  // covers stay zero.
  std::string& b;
  void i32(size_t at, const int32_t& v) const {
    auto u = static_cast<uint32_t>(v);
    for (size_t k = 0; k < 4; ++k) b[at + k] = static_cast<char>((u >> (8 * k)) & 0xFF);
  }
  void u16(size_t at, const uint16_t& v) const {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
  }
  void u8(size_t at, const uint8_t& v) const { b[at] = static_cast<char>(v); }
  void b8(size_t at, const bool& v) const { b[at] = v ? 1 : 0; }
  // Text longer than cap is cut without an error; the length byte is that of the cut text, so
  // Lecteur::str accepts it.
  void str(size_t at, size_t cap, const String& v) const {
    ShortString court;
    ZYMChaine::ConvertirEnShortString(v, court);
    size_t n = std::min<size_t>(court[0], cap);
    b[at] = static_cast<char>(n);
    std::memcpy(b.data() + at + 1, court.data() + 1, n);
  }
  void police(size_t at, const TPolice& p) const {
    u8(at, p.Style);
    str(at + 1, 32, p.Nom);
    i32(at + 34, p.Taille);
    i32(at + 38, p.Couleur);
  }
  void regle(size_t at, const String& v) const {
    std::string a = rtl::ToAnsi(v);
    std::memcpy(b.data() + at, a.data(), std::min(a.size(), kTailleRegle));
  }
  void raw(size_t at, size_t n, const std::string& v) const { std::memcpy(b.data() + at, v.data(), std::min(n, v.size())); }
  void zero(size_t at) const { b[at] = 0; }
};

// E is TEnreg when reading and const TEnreg when writing, so the same line fills or stores a
// field.
template <class V, class E>
void Bornes(const V& v, E& e) {
  v.i32(0, e.Left);
  v.i32(4, e.Top);
  v.i32(8, e.Right);
  v.i32(12, e.Bottom);
}

// Offsets 16 to 319, shared by the label and the rotated label.
template <class V, class E>
void CorpsTexte(const V& v, E& e) {
  Bornes(v, e);
  v.str(16, 255, e.Caption);
  v.b8(272, e.Transparent);
  v.b8(273, e.AutoSize);
  v.i32(274, e.Color);
  v.police(278, e.Police);
}

template <class V, class E>
void CorpsLabel(const V& v, E& e) {
  CorpsTexte(v, e);
  v.u8(320, e.Alignment);
  v.u8(321, e.AncreStyle);
}

// From version 10 on, the 33 bytes of FormatPerso stand before NiveauTab and push it from 452 to
// 485. Whatever follows moves by 33 too: TypeCalcul goes from 453 to 486.
template <class V, class E>
void CorpsChampDynamique(const V& v, E& e, int version) {
  CorpsLabel(v, e);
  v.str(322, 128, e.Code);
  v.u8(451, e.TypeChamp);
  if (version > 9) {
    v.str(452, 32, e.FormatPerso);
    v.u8(485, e.NiveauTab);
  } else {
    v.u8(452, e.NiveauTab);
  }
}

template <class V, class E>
void CorpsCalcul(const V& v, E& e, int version) {
  CorpsChampDynamique(v, e, version);
  size_t at = version > 9 ? 486 : 453;
  v.u8(at, e.TypeCalcul);
  v.regle(at + 1, e.Regle);
}

template <class V, class E>
void CorpsShape(const V& v, E& e) {
  Bornes(v, e);
  v.u8(16, e.BrushStyle);
  v.i32(17, e.Contour);
  v.i32(21, e.Color);
  v.u8(25, e.Shape);
  v.i32(26, e.CouleurCrayon);
  v.u8(30, e.AncreStyle);
}

// From version 13 on, Nom adds 65 bytes: the band part ends at 90 instead of 25, which is where
// the fields of a teRupture begin.
template <class V, class E>
void CorpsBande(const V& v, E& e, int version) {
  Bornes(v, e);
  v.i32(16, e.Color);
  v.u8(20, e.TypeBande);
  v.i32(21, e.CodeEnreg);
  if (version > 12) v.str(25, 64, e.Nom);
}

// Every body layout, once, for reading and writing alike.
template <class V, class E>
void Corps(const V& v, E& e, int version) {
  switch (e.Type) {
    case teLabel:
      CorpsLabel(v, e);
      break;
    case teXLabel:
      CorpsTexte(v, e);
      v.i32(320, e.Angle);
      v.u8(324, e.AncreStyle);
      break;
    case teLabelCourt:
      Bornes(v, e);
      v.str(16, 64, e.Caption);
      v.b8(81, e.Transparent);
      v.b8(82, e.AutoSize);
      v.i32(83, e.Color);
      v.police(87, e.Police);
      v.u8(129, e.Alignment);
      v.u8(130, e.AncreStyle);
      break;
    case teShape:
    case teLigneDer:
      CorpsShape(v, e);
      break;
    case teImage:
      Bornes(v, e);
      v.str(16, 255, e.NomFichier);
      // The 273-byte body of version 7 and earlier still has a byte at 272, left unread; LireEnreg
      // sets both fields itself.
      if (version > 7) {
        v.u8(272, e.AncreStyle);
        v.b8(273, e.Transparence);
      }
      break;
    case teOle:
      Bornes(v, e);
      v.str(16, 255, e.NomFichier);
      v.u8(272, e.AncreStyle);
      // No field uses this byte, but it counts in the 275 bytes and keeps AutoSize at 274.
      v.zero(273);
      v.b8(274, e.AutoSize);
      break;
    case teBande:
      CorpsBande(v, e, version);
      break;
    case teRupture:
      CorpsBande(v, e, version);
      if (version > 12) {
        v.b8(90, e.NouvellePage);
        v.b8(91, e.Lecture);
        v.str(92, 128, e.Champ);
      } else {
        v.b8(25, e.NouvellePage);
        v.b8(26, e.Lecture);
        v.str(27, 128, e.Champ);
      }
      break;
    case teDyna:
    case teSysteme:
      CorpsChampDynamique(v, e, version);
      break;
    case teRubrique:
      CorpsChampDynamique(v, e, version);
      v.u8(version > 9 ? 486 : 453, e.TailleChamp);
      break;
    case teCalcul:
      CorpsCalcul(v, e, version);
      break;
    case teCalculDyna:
      CorpsCalcul(v, e, version);
      v.str(version > 9 ? 999 : 966, 64, e.ChampDeFusion);
      break;
    case teChart:
      Bornes(v, e);
      v.i32(16, e.Pourcentage3D);
      v.i32(20, e.CouleurVolet);
      v.i32(24, e.CouleurFond);
      v.str(28, 255, e.Titre);
      v.u8(284, e.AncreStyle);
      v.b8(285, e.Legende);
      v.raw(286, kTailleSeries, e.Series);
      break;
    case teCommentaire:
      CorpsShape(v, e);
      // Up to version 5 the fields have gaps between them: byte 31, bytes 74 and 75, and three
      // bytes after Alignement, which makes 592 bytes instead of 586.
      if (version > 5) {
        v.police(31, e.Police);
        v.str(73, 255, e.Chemin);
        v.str(329, 255, e.Fichier);
        v.u8(585, e.Alignement);
      } else {
        v.police(32, e.Police);
        v.str(76, 255, e.Chemin);
        v.str(332, 255, e.Fichier);
        v.u8(588, e.Alignement);
      }
      break;
    case teBouton:
      Bornes(v, e);
      v.str(16, 64, e.Libelle);
      v.str(81, 255, e.Instructions);
      v.u8(337, e.AncreStyle);
      break;
    default:
      throw EFormat(ceFichierEndommage, u"");
  }
}

template <class V, class H>
void Entete(const V& v, H& h, int version) {
  v.u8(0, h.TypeAcces);
  v.b8(1, h.UtiliserMDP);
  v.str(2, 64, h.NomEtat);
  v.str(67, 64, h.Auteur);
  v.str(132, 64, h.MDP);
  v.str(197, 255, h.Commentaires);
  v.str(453, 255, h.Alias);
  v.str(709, 255, h.Table);
  v.str(965, 255, h.CheminCom);
  v.str(1221, 255, h.FichierCom);
  // Up to version 4 this byte belongs to the four-byte grid size, which LireEntete and
  // EcrireEntete handle themselves.
  if (version > 4) v.u8(1519, h.Orientation);
}

// The renumbering of value-field types from older files, in its order.
uint8_t ConvertirTypeChamp(uint8_t tc, int version) {
  // Each step yields the numbering the next one expects, so the order matters. Version 5, type 6:
  // 7, then 8, then table[8] = 12, then 13. Version 9, type 12 goes straight to 13.
  if (version < 6 && tc > 5) ++tc;
  if (version < 7 && tc > 6) ++tc;
  if (version < 9) {
    if (tc > 9) throw EFormat(ceMauvaisFormat, u"");
    static const uint8_t table[10] = {0, 1, 8, 3, 9, 10, 6, 11, 12, 13};
    tc = table[tc];
  }
  if (version < 10 && tc > 11) ++tc;
  return tc;
}

}  // namespace

// The base is built first and reads argument for its message, so moving it into Argument
// afterwards leaves the message intact.
EFormat::EFormat(uint8_t code, String argument)
    : rtl::Exception(u"Format QNE (" + rtl::IntToStr(code) + u") " + argument),
      CodeErreur(code),
      Argument(std::move(argument)) {}

// The types whose bodies pass through CorpsChampDynamique and so carry a TypeChamp, which
// LireEnreg has to renumber.
bool EstChampDynamique(uint8_t type) {
  return type == teRubrique || type == teCalcul || type == teSysteme || type == teCalculDyna || type == teDyna;
}

// Body size without the type byte; 0 marks an unknown type, which the callers refuse. The file
// stores no record lengths, so a wrong figure would make LireEnreg take its next type byte from
// the middle of a body. For teXLabel the last field is at 324, hence 325.
int TailleEnreg(uint8_t type, int version) {
  switch (type) {
    case teLabel: return 322;
    case teShape: return 31;
    case teImage: return version > 7 ? 274 : 273;
    case teXLabel: return 325;
    case teBande: return version > 12 ? 90 : 25;
    case teRubrique: return version > 9 ? 487 : 454;
    case teRupture: return version > 12 ? 221 : 156;
    case teCalcul: return version > 9 ? 999 : 966;
    case teChart: return 4382;
    case teSysteme: return version > 9 ? 486 : 453;
    case teLabelCourt: return 131;
    case teCalculDyna: return version > 9 ? 1064 : 1031;
    case teDyna: return version > 9 ? 486 : 453;
    case teCommentaire: return version > 5 ? 586 : 592;
    case teLigneDer: return 31;
    case teBouton: return 338;
    case teOle: return 275;
    default: return 0;
  }
}

std::string TLecteur::Lire(size_t n) {
  // Comparing with the bytes left avoids an addition that could wrap. A short read uses up the
  // rest before throwing.
  if (data_.size() - pos_ < n) {
    pos_ = data_.size();
    throw rtl::EInOutError(u"Lecture au-delà de la fin du fichier", 100);
  }
  std::string r = data_.substr(pos_, n);
  pos_ += n;
  return r;
}

int VersionFichier(const std::string& contenu) {
  if (contenu.size() < 5 || contenu.compare(0, 4, "\x03QNE") != 0) return -1;
  // Unsigned first, so a version byte of 255 stays distinct from the -1 of a missing signature.
  return static_cast<uint8_t>(contenu[4]);
}

// A file that cannot be opened, or has fewer than five bytes, gives -1 just like one without the
// signature.
int VersionFichier(const String& fichier) {
  std::string debut;
  int fd = ::open(winapi::CheminNatif(fichier).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char buf[5];
  ssize_t n = ::read(fd, buf, 5);
  ::close(fd);
  if (n > 0) debut.assign(buf, static_cast<size_t>(n));
  return VersionFichier(debut);
}

void LireEntete(int version, TLecteur& lecteur, TEntete& header) {
  // Filled locally and handed over at the end, so a failure leaves the caller's header as it was.
  TEntete h;
  if (version <= 4) {
    std::string b = lecteur.Lire(TailleEnteteAncien);
    Lecteur l{b};
    Entete(l, h, version);
    int32_t grille;
    l.i32(1519, grille);
    // The file has four bytes here but TailleGrille has two: a value that would not fit is refused
    // rather than cut.
    if (grille < 0 || grille > 65535) throw rtl::EInOutError(u"Lecture du fichier impossible", 100);
    h.TailleGrille = static_cast<uint16_t>(grille);
    h.Orientation = 0;
  } else {
    std::string b = lecteur.Lire(TailleEntete);
    Lecteur l{b};
    Entete(l, h, version);
    h.Filler = b.substr(1477, 42);
    l.u16(1520, h.TailleGrille);
  }
  header = std::move(h);
}

void EcrireEntete(std::string& sortie, const TEntete& header, int version) {
  sortie += "\x03QNE";
  sortie.push_back(static_cast<char>(version));
  std::string b(version <= 4 ? TailleEnteteAncien : TailleEntete, '\0');
  Ecrivain w{b};
  Entete(w, header, version);
  if (version <= 4)
    w.i32(1519, static_cast<int32_t>(header.TailleGrille));
  else
    w.u16(1520, header.TailleGrille);
  sortie += b;
}

// The type byte comes first because, with the version, it gives the body size. Any std::exception
// on the way, a short read included, leaves as ceFichierEndommage without an argument.
TEnreg LireEnreg(int version, TLecteur& lecteur) {
  try {
    TEnreg e;
    e.Type = static_cast<uint8_t>(lecteur.Lire(1)[0]);
    int taille = TailleEnreg(e.Type, version);
    if (taille == 0) throw EFormat(ceFichierEndommage, u"");
    if (version < 4 || version > VersionCourante) throw EFormat(ceMauvaisFormat, u"");
    std::string corps = lecteur.Lire(static_cast<size_t>(taille));
    Corps(Lecteur{corps}, e, version);
    if (e.Type == teImage && version <= 7) {
      e.AncreStyle = 0;
      e.Transparence = true;
    }
    // Bounds far off any page can only come from a damaged file; they would
    // overflow every width and height computed from them.
    for (int32_t v : {e.Left, e.Top, e.Right, e.Bottom})
      if (v < -kLimiteCoordonnee || v > kLimiteCoordonnee) throw EFormat(ceFichierEndommage, u"");
    // Reversed bounds are widened as well: Left 100 with Right 40 or 102 gives Right 105. The
    // limit test must come first, as this subtraction could overflow.
    if (e.Right - e.Left < 5) e.Right = e.Left + 5;
    if (e.Bottom - e.Top < 5) e.Bottom = e.Top + 5;
    if (EstChampDynamique(e.Type)) e.TypeChamp = ConvertirTypeChamp(e.TypeChamp, version);
    return e;
  } catch (const std::exception&) {
    throw EFormat(ceFichierEndommage, u"");
  }
}

std::string CopierEnreg(const TEnreg& e) {
  if (e.Type == teCalcul || e.Type == teCalculDyna) {
    // Ecrivain::regle would cut the formula silently, so one that is too long is refused here,
    // with Code to identify it.
    if (e.Regle.size() > kTailleRegle)
      throw EFormat(ceAutreErreur, rtl::Format(u"Formule mathématique trop longue [%s]", {e.Code}));
  }
  int taille = TailleEnreg(e.Type);
  if (taille == 0) throw EFormat(ceFichierEndommage, u"");
  std::string b(static_cast<size_t>(taille), '\0');
  Corps(Ecrivain{b}, e, VersionCourante);
  return b;
}

// The caller must set e.Type, which the body does not hold. Extra bytes at the end are ignored.
// Fields are filled in place, so a failure midway can leave e partly changed.
void CollerEnreg(TEnreg& e, const std::string& corps) {
  if (static_cast<int>(corps.size()) < TailleEnreg(e.Type)) throw EFormat(ceFichierEndommage, u"");
  Corps(Lecteur{corps}, e, VersionCourante);
}

// The body is complete before sortie is touched, so a refused record leaves no stray type byte
// behind.
void EcrireEnreg(std::string& sortie, const TEnreg& e, int version) {
  if (version == VersionCourante) {
    std::string b = CopierEnreg(e);
    sortie.push_back(static_cast<char>(e.Type));
    sortie += b;
    return;
  }
  int taille = TailleEnreg(e.Type, version);
  if (taille == 0) throw EFormat(ceFichierEndommage, u"");
  std::string b(static_cast<size_t>(taille), '\0');
  Corps(Ecrivain{b}, e, version);
  sortie.push_back(static_cast<char>(e.Type));
  sortie += b;
}

std::string LireFichierEntier(const String& fichier) {
  std::string chemin = winapi::CheminNatif(fichier);
  int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw rtl::EFOpenError(u"Impossible d'ouvrir le fichier \"" + fichier + u"\"");
  std::string r;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, because close may change errno.
      int err = errno;
      ::close(fd);
      throw rtl::EInOutError(u"Lecture du fichier impossible \"" + fichier + u"\"", err);
    }
    if (n == 0) break;
    r.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return r;
}

// The temporary file sits in the target's folder so that rename stays on one file system and
// replaces the target in one step. Until then the old file is untouched; on failure the temporary
// is removed.
void EcrireFichierAtomique(const String& fichier, const std::string& contenu) {
  std::string chemin = winapi::CheminNatif(fichier);
  std::string temp;
  int fd = -1;
  // A fresh name beside the file, created with the ordinary rights.
  for (int essai = 0; essai < 100 && fd < 0; ++essai) {
    uint32_t alea = 0;
    // Without random bytes the number still changes with each try, so a name already taken does
    // not block the loop.
    if (::getrandom(&alea, sizeof alea, 0) != sizeof alea) alea = static_cast<uint32_t>(::getpid() + essai);
    temp = chemin + "." + std::to_string(alea) + ".tmp";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    // Another name helps when this one is taken; for other errors, such as a missing folder,
    // trying again would not.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw rtl::EFCreateError(u"Impossible de créer le fichier \"" + fichier + u"\"");
  size_t fait = 0;
  bool ok = true;
  while (fait < contenu.size()) {
    ssize_t n = ::write(fd, contenu.data() + fait, contenu.size() - fait);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    fait += static_cast<size_t>(n);
  }
  // close can report a write error that write did not, so it must be checked before the rename.
  if (::close(fd) != 0) ok = false;
  if (!ok || ::rename(temp.c_str(), chemin.c_str()) != 0) {
    ::unlink(temp.c_str());
    throw rtl::EWriteError(u"Ecriture du fichier impossible \"" + fichier + u"\"");
  }
}

namespace {

// A private folder per load: concurrent loads never share a name, and
// nothing outside it is touched or removed.
class DossierPrive {
 public:
  // A failure leaves chemin_ empty instead of throwing; LireContenuModele then reports
  // ceDecompressionImpossible.
  DossierPrive() {
    std::string base = winapi::RepertoireTemporaireNatif();
    if (base.empty()) return;
    std::string modele = base + "/qneXXXXXX";
    // mkdtemp replaces the six X in the string itself, so modele then holds the real name.
    if (::mkdtemp(modele.data())) chemin_ = modele;
  }
  ~DossierPrive() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!chemin_.empty()) std::filesystem::remove_all(chemin_, ec);
  }
  // A copy would remove the folder while the other object still relies on it.
  DossierPrive(const DossierPrive&) = delete;
  DossierPrive& operator=(const DossierPrive&) = delete;
  const std::string& Chemin() const { return chemin_; }

 private:
  std::string chemin_;
};

String NomSeul(const String& p) {
  size_t cut = p.find_last_of(u"/\\");
  return cut == String::npos ? p : p.substr(cut + 1);
}

}  // namespace

std::string LireContenuModele(const String& chemin) {
  if (!ZYMZip::EstFichierZip(chemin)) {
    try {
      return LireFichierEntier(chemin);
    } catch (const rtl::Exception&) {
      throw EFormat(ceOuvertureImpossible, chemin);
    }
  }
  // Lives until the function returns, so the extracted file is in memory before its folder is
  // removed.
  DossierPrive dossier;
  String interne = ZYMZip::RetournerNomFichierDansZip(chemin);
  bool extrait = false;
  if (!dossier.Chemin().empty()) {
    try {
      extrait = ZYMZip::ExtraireArchive(chemin, winapi::CheminSysteme(dossier.Chemin()), u"", false);
    } catch (const std::exception&) {
      extrait = false;
    }
  }
  if (!extrait) throw EFormat(ceDecompressionImpossible, chemin);
  // The extracted file is looked for under the archive's own name, unless the archive gives a
  // different, non-empty inner name.
  String lu = winapi::CheminSysteme(dossier.Chemin()) + u"/" + NomSeul(chemin);
  if (!interne.empty() && interne != NomSeul(chemin)) lu = winapi::CheminSysteme(dossier.Chemin()) + u"/" + interne;
  try {
    return LireFichierEntier(lu);
  } catch (const rtl::Exception&) {
    throw EFormat(ceOuvertureImpossible, chemin);
  }
}

TModele LireModele(const String& chemin) {
  std::string contenu = LireContenuModele(chemin);
  TModele m;
  m.Version = VersionFichier(contenu);
  // A version this reader does not know would load as an empty layout and
  // print a blank page as a success: refuse it like a missing signature.
  if (m.Version < 4 || m.Version > VersionCourante) throw EFormat(ceMauvaisFormat, chemin);
  TLecteur l(contenu);
  // Steps over the signature and version byte, since LireEntete starts after them.
  l.Lire(5);
  // Records follow without a count or end mark, so reading runs until the data is used up; a file
  // that ends with its header gives an empty list.
  LireEntete(m.Version, l, m.Entete);
  while (!l.Fin()) m.Enregs.push_back(LireEnreg(m.Version, l));
  return m;
}

// Header and records must share one version, because a reader takes it once, from the byte after
// the signature.
std::string EcrireModele(const TModele& modele, int version) {
  std::string sortie;
  EcrireEntete(sortie, modele.Entete, version);
  for (const auto& e : modele.Enregs) EcrireEnreg(sortie, e, version);
  return sortie;
}

}  // namespace qne
