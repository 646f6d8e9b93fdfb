/*
 * Reads, names, lists and deletes files on top of the winapi search and path helpers. Reading goes
 * through LireOctets, which loads the whole file, and DecouperLignes, which cuts the bytes into
 * lines before they are decoded. Listing and deleting share one path: strip the folder's final
 * separator, ask ChercherEntrees for matches, then rebuild each full name with Joindre. Paths are
 * turned into native ones just before a system call.
 */
#include "base/U_ZYMFichier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/winapi/Fichiers.h"

namespace {

// The whole file as bytes; EInOutError when it cannot be read.
std::string LireOctets(rtl::StringView chemin) {
  std::string natif = winapi::CheminNatif(chemin);
  int fd = open(natif.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // errno is copied at once, since building the message may call functions that change it.
    int err = errno;
    throw rtl::EInOutError(rtl::Format(u"Erreur E/S %d", {err}), err);
  }
  std::string octets;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      // A read interrupted by a signal has transferred nothing, so it is simply tried again.
      if (errno == EINTR) continue;
      int err = errno;
      close(fd);
      throw rtl::EInOutError(rtl::Format(u"Erreur E/S %d", {err}), err);
    }
    if (n == 0) break;
    octets.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return octets;
}

// Lines as a text file reader gives them: CR, LF or CRLF end a line, and a
// last line without an end still counts.
std::vector<std::string> DecouperLignes(const std::string& octets) {
  // "a", CRLF, LF, "b" gives three lines: "a", an empty one and "b". A final line end adds no
  // empty line after it.
  std::vector<std::string> lignes;
  size_t debut = 0, i = 0;
  while (i < octets.size()) {
    char c = octets[i];
    if (c == '\r' || c == '\n') {
      lignes.push_back(octets.substr(debut, i - debut));
      ++i;
      if (c == '\r' && i < octets.size() && octets[i] == '\n') ++i;
      debut = i;
    } else {
      ++i;
    }
  }
  if (debut < octets.size()) lignes.push_back(octets.substr(debut));
  return lignes;
}

// Text files are ANSI; one that says it is UTF-8 by its byte-order mark is read as such.
String DecoderTexte(std::string_view octets, bool utf8) {
  return utf8 ? rtl::FromUtf8(octets) : rtl::FromAnsi(octets);
}

const char16_t kInterdits[] = u"\\/:*?\"<>|";

}  // namespace

bool ZYMFichier::Existe(rtl::StringView Fichier) {
  // With a "*" the matches may be folders too, as faAnyFile is asked for.
  if (Fichier.find(u'*') != rtl::StringView::npos) {
    String dossier, masque;
    winapi::SeparerDossierEtNom(Fichier, dossier, masque);
    return !winapi::ChercherEntrees(dossier, masque, winapi::faAnyFile).empty();
  }
  return winapi::FichierExiste(Fichier);
}

String ZYMFichier::LireFichier(rtl::StringView S) {
  if (!winapi::FichierExiste(S)) return {};
  std::string octets = LireOctets(S);
  // The comparison is also valid on fewer than three bytes, where it just differs. The mark is
  // removed before splitting so that it neither ends up in the first line nor makes an empty one
  // look filled.
  bool utf8 = octets.compare(0, 3, "\xEF\xBB\xBF") == 0;
  if (utf8) octets.erase(0, 3);
  String res;
  bool premiere = true;
  for (const std::string& l : DecouperLignes(octets)) {
    // premiere stays true until a non-empty line is met. Lines "", "A", "", "B" therefore give
    // "A", CRLF, CRLF, "B": the inner empty line is kept.
    if (premiere && l.empty()) continue;
    if (!premiere) res += u"\r\n";
    res += DecoderTexte(l, utf8);
    premiere = false;
  }
  return res;
}

int32_t ZYMFichier::CompterNombreLignes(rtl::StringView CheminFichier) {
  if (!winapi::FichierExiste(CheminFichier)) return 0;
  // Leading empty lines count here, unlike in LireFichier: "", "", "A" is 3.
  return static_cast<int32_t>(DecouperLignes(LireOctets(CheminFichier)).size());
}

bool ZYMFichier::EstFichierUTF8(rtl::StringView Fichier) {
  std::string o;
  try {
    if (!winapi::FichierExiste(Fichier)) return false;
    o = LireOctets(Fichier);
  } catch (const rtl::EInOutError&) {
    return false;
  }
  bool nonAscii = false;
  const auto* p = reinterpret_cast<const unsigned char*>(o.data());
  const auto* fin = p + o.size();
  while (p < fin) {
    unsigned c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int suite;
    unsigned cp;
    // Lead bytes C0 and C1 could only start overlong forms, hence the lower bound C2. For C3 A9,
    // cp starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
    if (c >= 0xC2 && c <= 0xDF) {
      suite = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      suite = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      suite = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // fin - p counts the lead byte as well, so a sequence needs suite + 1 bytes; a C3 at the very
    // end has 1 and fails.
    if (fin - p <= suite) return false;
    for (int k = 1; k <= suite; ++k) {
      if ((p[k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[k] & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((suite == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (suite == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    nonAscii = true;
    p += suite + 1;
  }
  // Plain ASCII gives false. A byte-order mark alone gives true, being itself a valid three-byte
  // sequence.
  return nonAscii;
}

String ZYMFichier::ExtraireNomSansExtension(rtl::StringView Fichier) {
  // The folder part is kept: C:\a.b\doc.txt gives C:\a.b\doc. In C:\a.b\doc the last dot comes
  // before the last separator, so it belongs to a folder and the name is returned whole.
  size_t sep = Fichier.find_last_of(u"\\/:");
  size_t point = Fichier.rfind(u'.');
  if (point == rtl::StringView::npos || (sep != rtl::StringView::npos && point < sep)) return String(Fichier);
  return String(Fichier.substr(0, point));
}

String ZYMFichier::RemplacerCaracteresInterdit(rtl::StringView Fichier, rtl::StringView CaractereRemplacement) {
  String res(Fichier);
  // Separators and the drive colon are replaced as well, so pass a bare name rather than a path:
  // with "_", "a/b:c" becomes "a_b_c".
  for (const char16_t* c = kInterdits; *c; ++c) res = rtl::StringReplaceAll(res, rtl::StringView(c, 1), CaractereRemplacement);
  return res;
}

String ZYMFichier::SupprimerCaracteresInterdit(rtl::StringView FileName) {
  String res;
  res.reserve(FileName.size());
  for (char16_t c : FileName)
    if (rtl::StringView(kInterdits).find(c) == rtl::StringView::npos) res += c;
  // Only the CR LF pair is removed; a lone CR or LF stays.
  return rtl::StringReplaceAll(res, u"\r\n", u"");
}

namespace {

// The folder without its trailing separator; the root keeps its own.
String SansSeparateurFinal(rtl::StringView d) {
  String r(d);
  if (r.size() > 1 && (r.back() == u'\\' || r.back() == u'/')) r.pop_back();
  return r;
}

// An empty folder is the current one: its entries must not become names under the root.
String Joindre(const String& dossier, const String& nom) {
  if (dossier.empty()) return nom;
  // SansSeparateurFinal leaves the root as "/", and a second separator must not follow it.
  if (dossier.back() == u'/' || dossier.back() == u'\\') return dossier + nom;
  return dossier + u"/" + nom;
}

String Extension(rtl::StringView nom) {
  size_t sep = nom.find_last_of(u"\\/:");
  size_t point = nom.rfind(u'.');
  if (point == rtl::StringView::npos || (sep != rtl::StringView::npos && point < sep)) return {};
  return String(nom.substr(point));
}

}  // namespace

void ZYMFichier::Chercher(rtl::StringView Repertoire, rtl::StringView Fichiers, int32_t Attributs,
                          rtl::TStrings& Liste) {
  String dossier = SansSeparateurFinal(Repertoire);
  for (auto& e : winapi::ChercherEntrees(dossier, Fichiers, Attributs)) Liste.Add(Joindre(dossier, e.Nom));
}

void ZYMFichier::Chercher(rtl::StringView Repertoire, rtl::StringView Fichiers, rtl::TStrings& Liste) {
  // faDirectory is not among the attributes asked for.
  Chercher(Repertoire, Fichiers, winapi::faReadOnly | winapi::faHidden | winapi::faSysFile | winapi::faArchive,
           Liste);
}

void ZYMFichier::Chercher(rtl::StringView Repertoire, rtl::StringView Fichiers, rtl::TStrings& Liste,
                          const std::vector<String>& ExtNonAutorisees) {
  Chercher(Repertoire, Fichiers, Liste);
  std::vector<String> refusees;
  // Entries need their dot: Extension gives ".EXE", so "exe" would exclude nothing. An empty entry
  // excludes names without an extension.
  for (const String& e : ExtNonAutorisees) refusees.push_back(rtl::AnsiUpperCase(e));
  // Going backwards keeps the indexes still to be visited valid after a Delete.
  for (int i = Liste.Count() - 1; i >= 0; --i) {
    String ext = rtl::AnsiUpperCase(Extension(Liste[i]));
    if (std::find(refusees.begin(), refusees.end(), ext) != refusees.end()) Liste.Delete(i);
  }
}

void ZYMFichier::SupprimerFichiers(rtl::StringView Repertoire, rtl::StringView Fichier, bool SuppRepEnCoursSiVide) {
  String dossier = SansSeparateurFinal(Repertoire);
  // Folders are masked out of the search, and a file that cannot be deleted is passed over without
  // notice.
  for (auto& e : winapi::ChercherEntrees(dossier, Fichier, winapi::faAnyFile & ~winapi::faDirectory))
    unlink(winapi::CheminNatif(Joindre(dossier, e.Nom)).c_str());
  // A folder that still holds something stays: rmdir refuses it.
  if (SuppRepEnCoursSiVide && !dossier.empty()) rmdir(winapi::CheminNatif(dossier).c_str());
}

bool ZYMFichier::SupprimerSelonExtension(rtl::StringView Repertoire, rtl::StringView Extension) {
  return SupprimerSelonExtension(Repertoire, 255, Extension);
}

bool ZYMFichier::SupprimerSelonExtension(rtl::StringView Repertoire, int32_t Attributs, rtl::StringView Extension) {
  // The first character is read just below, so an empty extension has to be stopped here.
  if (Extension.empty()) throw rtl::ERangeError(u"Erreur de vérification d'étendue");
  // ".pdf" and "pdf" both lead to the mask "*.pdf".
  rtl::StringView ext = Extension[0] == u'.' ? Extension.substr(1) : Extension;
  String dossier = SansSeparateurFinal(Repertoire);
  bool ok = true;
  for (auto& e : winapi::ChercherEntrees(dossier, String(u"*.") + String(ext), Attributs))
    if (unlink(winapi::CheminNatif(Joindre(dossier, e.Nom)).c_str()) != 0) ok = false;
  return ok;
}

bool ZYMFichier::SupprimerSelonExtension(rtl::StringView Repertoire, const std::vector<String>& Extensions) {
  return SupprimerSelonExtension(Repertoire, 511, Extensions);
}

bool ZYMFichier::SupprimerSelonExtension(rtl::StringView Repertoire, int32_t Attributs,
                                         const std::vector<String>& Extensions) {
  bool ok = true;
  // A failed deletion does not stop the remaining extensions, but an empty extension raises
  // midway, when files of the earlier ones are already gone. An empty list returns true.
  for (const String& e : Extensions)
    if (!SupprimerSelonExtension(Repertoire, Attributs, e)) ok = false;
  return ok;
}

bool ZYMFichier::AutoriserEcritureRepertoire(rtl::StringView Chemin) {
  if (!winapi::RepertoireExiste(Chemin)) return true;
  // A name of our own making: a fixed one could truncate and delete a user's file.
  std::string modele = winapi::CheminNatif(Joindre(SansSeparateurFinal(Chemin), u"Fichier-XXXXXX.zym"));
  // The 4 is the length of the ".zym" suffix and must follow it if it changes. mkostemps writes
  // the chosen name into modele, which is why unlink can use it afterwards.
  int fd = mkostemps(modele.data(), 4, O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  unlink(modele.c_str());
  return true;
}
