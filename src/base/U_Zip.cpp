/*
 * Creates, inspects and extracts zip archives, and compresses single files to gzip. Paths arrive
 * with either kind of slash and pass through Native before a POSIX call. ArchiverFichiers expands
 * each list line into files, fills a temporary archive and renames it over the target, reporting
 * failure by exception. ExtraireArchive checks all entry names before it writes anything; it warns
 * and returns false for a missing or unreadable archive, an unusable target folder or a wrong
 * password, and throws for refused entries and other extraction errors.
 */
#include "base/U_Zip.h"

#include <dirent.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "base/U_Test.h"
#include "platform/rtl/Format.h"
#include "platform/winapi/Fichiers.h"

using zip::TZipCompression;
using zip::TZipMode;

namespace {

// UTF-8 with forward slashes, the form the POSIX calls need: "dir\a.txt" becomes "dir/a.txt".
std::string Native(const String& p) {
  std::string s = rtl::ToUtf8(p);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// Normal files only: a pipe or a device would block or never end.
bool FileExists(const String& p) {
  struct stat st {};
  return ::stat(Native(p).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates missing parents first: for "/a/b/c" it recurses to "/a/b", then "/a", and makes each on
// the way back. An empty path gives false.
bool ForceDirectories(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty() || DirectoryExists(p)) return !p.empty();
  size_t cut = p.find_last_of('/');
  if (cut != std::string::npos && cut > 0 && !ForceDirectories(p.substr(0, cut))) return false;
  // EEXIST counts as success when the path is now a folder, since another process may have created
  // it after the test above.
  return ::mkdir(p.c_str(), 0777) == 0 || (errno == EEXIST && DirectoryExists(p));
}

String ExtractFileName(const String& p) {
  size_t cut = p.find_last_of(u"/\\");
  return cut == String::npos ? p : p.substr(cut + 1);
}

// Keeps the final separator, so this result followed by ExtractFileName gives back the original
// path.
String ExtractFilePath(const String& p) {
  size_t cut = p.find_last_of(u"/\\");
  return cut == String::npos ? String() : p.substr(0, cut + 1);
}

// Every warning of the unit: a warning dialog with an OK button.
void Avertir(const String& message) { AfficherMessageDlg(message, vcl::mtWarning, {vcl::mbOK}); }

// The files a line of the list stands for: the file itself, or the normal
// files of its folder whose names match its mask.
std::vector<String> FichiersDeLaLigne(const String& ligne) {
  std::vector<String> r;
  // Wildcards are looked for in the last path component only; a folder part holding one is taken
  // literally.
  String nom = ExtractFileName(ligne);
  if (nom.find_first_of(u"*?") == String::npos) {
    if (FileExists(ligne)) r.push_back(ligne);
    return r;
  }
  String dossier = ExtractFilePath(ligne);
  std::string d = dossier.empty() ? "." : Native(dossier);
  DIR* dir = ::opendir(d.c_str());
  // A folder that cannot be opened yields no files and no error, like a plain name that does not
  // exist.
  if (!dir) return r;
  while (dirent* e = ::readdir(dir)) {
    String n = rtl::FromUtf8(e->d_name);
    if (n == u"." || n == u"..") continue;
    String full = dossier + n;
    if (FileExists(full) && winapi::CorrespondMasque(n, nom)) r.push_back(full);
  }
  ::closedir(dir);
  // readdir gives no guaranteed order; sorting keeps the order of the entries the same from run to
  // run.
  std::sort(r.begin(), r.end());
  return r;
}

}  // namespace

String ZYMZip::GetZipExtension() { return u".zip"; }

// Appends without replacing an existing extension: "a.txt" gives "a.txt.zip".
String ZYMZip::AjouterExtensionZip(const String& NomFichier) { return NomFichier + GetZipExtension(); }

// Returns true or throws, never false. Lines that match no file are skipped without error.
bool ZYMZip::ArchiverFichiers(const String& FichierZip, const std::vector<String>& ListeFichiersArch,
                              const String& MotDePasse, const String& Commentaire, bool ArchiverRepertoire,
                              const std::vector<String>* FichiersAExclure,
                              const zip::TZipProgressEvent& SurProgressionZipFile) {
  TEncryptedZipFile archive(MotDePasse);
  // Written beside the archive and renamed into place when complete: a
  // failure leaves the previous archive as it was.
  uint32_t alea = 0;
  // A random suffix keeps parallel runs on the same target apart; the process id stands in if no
  // random bytes come.
  if (::getrandom(&alea, sizeof alea, 0) != sizeof alea) alea = static_cast<uint32_t>(::getpid());
  String provisoire = FichierZip + u"." + rtl::IntToStr(alea) + u".tmp";
  try {
    archive.Open(provisoire, TZipMode::zmWrite);
  } catch (const std::exception&) {
    throw rtl::Exception(u"Création de l'archive zip impossible !");
  }
  // Closes before unlinking and swallows a failing Close, so that the cleanup still happens and
  // the caller gets the compression error.
  auto abandonner = [&]() {
    try {
      archive.Close();
    } catch (const std::exception&) {
      // The partial file goes below whatever its state.
    }
    ::unlink(Native(provisoire).c_str());
  };
  if (SurProgressionZipFile) archive.OnProgress = SurProgressionZipFile;
  archive.Comment = rtl::ToAnsi(Commentaire);
  archive.UTF8Support = false;
  String temp = winapi::RepertoireTemporaire() + u"/";
  try {
    for (const String& ligne : ListeFichiersArch) {
      for (const String& fichier : FichiersDeLaLigne(ligne)) {
        // A mask on the target folder can match the previous archive or the temporary one, and
        // neither may be added to itself.
        if (Native(fichier) == Native(provisoire) || Native(fichier) == Native(FichierZip)) continue;
        String nom = ExtractFileName(fichier);
        // Folder paths are stored only when an exclusion list is passed, even an empty one;
        // otherwise each entry gets the bare file name.
        if (FichiersAExclure) {
          if (VerifierCorrespondanceDansMasques(fichier, *FichiersAExclure)) continue;
          String dossier = ExtractFilePath(fichier);
          // Files under the temporary folder stay flat. For others the drive and leading slashes
          // go, making the entry relative: "C:\data\x.txt" is stored as "data\x.txt".
          if (ArchiverRepertoire && !rtl::StartsText(temp, dossier)) {
            if (dossier.size() >= 2 && dossier[1] == u':') dossier = dossier.substr(2);
            while (!dossier.empty() && (dossier[0] == u'/' || dossier[0] == u'\\')) dossier = dossier.substr(1);
            nom = dossier + nom;
          }
        }
        archive.Add(fichier, nom, TZipCompression::zcDeflate);
      }
    }
    // Close must precede the rename, because it completes the archive; renaming earlier would put
    // an unfinished file in place.
    archive.Close();
    if (::rename(Native(provisoire).c_str(), Native(FichierZip).c_str()) != 0) rtl::RaiseLastOSError();
  } catch (const std::exception&) {
    abandonner();
    throw rtl::Exception(u"Compression du fichier impossible !");
  }
  return true;
}

// Passes a one-line list, so FichierAArchiver may also be a mask.
bool ZYMZip::ArchiverFichier(const String& FichierZip, const String& FichierAArchiver, const String& MotDePasse,
                             const String& Commentaire, const String&, bool ArchiverRepertoire) {
  return ArchiverFichiers(FichierZip, {FichierAArchiver}, MotDePasse, Commentaire, ArchiverRepertoire);
}

bool ZYMZip::ExtraireArchive(const String& FichierZip, const String& CheminDecompression, const String& MotDePasse,
                             bool AvecArborescence) {
  if (!FileExists(FichierZip)) {
    Avertir(rtl::Format(u"Le fichier de compression \"%s\" n'existe pas !", {FichierZip}));
    return false;
  }
  std::string cible = Native(CheminDecompression);
  // An existing absolute folder is taken at once; anything else goes through ForceDirectories,
  // which refuses an empty path.
  if (!(DirectoryExists(cible) && !cible.empty() && cible[0] == '/') && !ForceDirectories(cible)) {
    Avertir(rtl::Format(u"Impossible de créer le répertoire de décompression \"%s\" !", {CheminDecompression}));
    return false;
  }
  TEncryptedZipFile archive(MotDePasse);
  try {
    archive.Open(FichierZip, TZipMode::zmRead);
  } catch (const std::exception&) {
    Avertir(rtl::Format(u"Le fichier \"%s\" n'est pas une archive !", {FichierZip}));
    return false;
  }
  // A separate pass ahead of extraction, so one refused entry means that no file is written.
  for (int i = 0; i < archive.FileCount(); ++i) {
    const zip::TZipHeader& h = archive.FileInfo(i);
    // A high byte of 3 marks a Unix-made entry, whose upper attribute half is the file mode. Mode
    // 0120777 masked with 0170000 leaves 0120000, a symbolic link, which could redirect later
    // entries outside the target.
    bool lien = (h.MadeByVersion >> 8) == 3 && ((h.ExternalAttributes >> 16) & 0170000) == 0120000;
    if (zip::SafeEntryPath(archive.FileName(i)).empty() || lien)
      throw zip::EZipException(u"Entrée d'archive refusée (\"" + archive.FileName(i) + u"\")");
  }
  // Reading the first entry tries the password before any file reaches the disk.
  if (!MotDePasse.empty() && archive.FileCount() > 0) {
    try {
      (void)archive.Read(0);
    } catch (const std::exception&) {
      Avertir(u"Mot de passe de l'archive incorrect !");
      return false;
    }
  }
  for (int i = 0; i < archive.FileCount(); ++i) {
    try {
      archive.Extract(i, CheminDecompression, AvecArborescence);
    } catch (const zip::EZipException&) {
      // Bit 0 of Flag marks an encrypted entry. Later entries may be encrypted when the first is
      // not, so a password failure can still appear here, after earlier files were extracted.
      if (!MotDePasse.empty() && (archive.FileInfo(i).Flag & 0x0001)) {
        Avertir(u"Mot de passe de l'archive incorrect !");
        return false;
      }
      throw;
    }
  }
  return true;
}

bool ZYMZip::ExtraireArchiveEnMemoire(const String&, zip::TStream&, const String&) {
  Avertir(u"Code non pris en charge !");
  return false;
}

// Looks at the first two bytes only, not the structure. A shorter file, or one that cannot be
// opened, gives false.
bool ZYMZip::EstFichierZip(const String& Fichier) {
  try {
    zip::TFileStream f(Fichier, zip::TFileStream::fmOpenRead);
    char sig[2];
    return f.Read(sig, 2) == 2 && sig[0] == 'P' && sig[1] == 'K';
  } catch (const rtl::EStreamError&) {
    return false;
  }
}

// Gives the first entry name matching the mask, without its folder, or an empty string if the file
// is missing, unreadable or has no match.
String ZYMZip::RetournerNomFichierDansZip(const String& FichierZip) {
  if (!FileExists(FichierZip)) return String();
  zip::TZipFile archive;
  try {
    archive.Open(FichierZip, TZipMode::zmRead);
  } catch (const std::exception&) {
    Avertir(rtl::Format(u"Le fichier \"%s\" n'est pas une archive !", {FichierZip}));
    return String();
  }
  for (int i = 0; i < archive.FileCount(); ++i) {
    String nom = archive.FileName(i);
    if (winapi::CorrespondMasque(nom, u"*.*")) return ExtractFileName(nom);
  }
  return String();
}

// Reports whether the first entry carries the encryption bit; no password is tried. Unlike the
// methods that warn, it lets an error from Open reach the caller.
bool ZYMZip::TesterMotDePasseZip(const String& FichierZip, const String&) {
  if (!FileExists(FichierZip)) return false;
  zip::TZipFile archive;
  archive.Open(FichierZip, TZipMode::zmRead);
  // An archive without entries has nothing encrypted: false, not a range error.
  if (archive.FileCount() == 0) return false;
  return (archive.FileInfo(0).Flag & 0x0001) != 0;
}

// The archive lands beside the source, with Extension appended to the full name, and its one entry
// has no folder.
void ZYMZip::CompresserFichier(const String& NomFichierSource, const String&, const String& Extension) {
  zip::TZipFile archive;
  archive.UTF8Support = false;
  archive.Open(NomFichierSource + Extension, TZipMode::zmWrite);
  archive.Add(NomFichierSource, ExtractFileName(NomFichierSource), TZipCompression::zcDeflate);
  archive.Close();
}

void ZYMZip::CompresserFichierGZIP(const String& NomFichierSource, const String& NomFichierDest) {
  zip::TFileStream in(NomFichierSource, zip::TFileStream::fmOpenRead);
  zip::TFileStream out(NomFichierDest, zip::TFileStream::fmCreate);
  z_stream z{};
  // 31 is the largest window, 15, plus 16, which makes zlib write a gzip header and trailer
  // instead of its own.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw rtl::EOutOfMemory();
  std::vector<unsigned char> ibuf(1 << 16), obuf(1 << 16);
  try {
    int flush = Z_NO_FLUSH;
    do {
      int64_t n = in.Read(ibuf.data(), static_cast<int64_t>(ibuf.size()));
      if (n < 0) throw rtl::EReadError(u"Lecture du fichier impossible \"" + NomFichierSource + u"\"");
      // Only a read of 0 bytes asks deflate to finish, so an empty source still produces a
      // complete gzip stream.
      flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
      z.next_in = ibuf.data();
      z.avail_in = static_cast<uInt>(n);
      // A completely filled output buffer means deflate may hold more, so it runs again before
      // ibuf is overwritten by the next read.
      do {
        z.next_out = obuf.data();
        z.avail_out = static_cast<uInt>(obuf.size());
        deflate(&z, flush);
        out.WriteBuffer(obuf.data(), static_cast<int64_t>(obuf.size() - z.avail_out));
      } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
  } catch (...) {
    // deflateEnd frees zlib's buffers, which no destructor does, so the error path needs it as
    // well.
    deflateEnd(&z);
    throw;
  }
  deflateEnd(&z);
}

bool ZYMZip::VerifierPresenceGZ(const String& FichierCDS) {
  if (!FileExists(FichierCDS)) return false;
  zip::TZipFile archive;
  try {
    archive.Open(FichierCDS, TZipMode::zmRead);
  } catch (const std::exception&) {
    Avertir(rtl::Format(u"Le fichier \"%s\" n'est pas une archive !", {FichierCDS}));
    return false;
  }
  // The size test keeps size() - 3 from wrapping around on short names. The suffix is
  // case-sensitive: "a.gz" matches, "a.GZ" does not.
  for (const String& n : archive.FileNames())
    if (n.size() >= 3 && n.compare(n.size() - 3, 3, u".gz") == 0) return true;
  return false;
}

// One matching mask is enough, and an empty list matches nothing, so it excludes no file in
// ArchiverFichiers.
bool ZYMZip::VerifierCorrespondanceDansMasques(const String& CheminFichier, const std::vector<String>& ListeMasques) {
  for (const String& m : ListeMasques)
    if (winapi::CorrespondMasque(CheminFichier, m)) return true;
  return false;
}
