/*
 * Keeps a Windows-style registry in text files of the .reg format, one for the user's root and one
 * shared by the machine and classes roots. A read goes from TRegistry through Localiser, which
 * picks the file, to Charger, which returns a shared parsed copy and parses again when the file
 * has changed. A change goes through Modifier, which locks, parses the file afresh, applies a
 * callback and replaces the whole file. A TRegistry object keeps only the path of its open key, so
 * each call looks the key up again and sees what other processes have written.
 */
#include "platform/registry/Registre.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>

#include "platform/rtl/Format.h"

namespace registry {

namespace {

// Type decides which of the other fields counts; the rest keep their defaults. An empty Nom is the
// key's default value, written as @ in the file.
struct Valeur {
  String Nom;
  uint32_t Type = REG_SZ;
  String Texte;    // REG_SZ, REG_EXPAND_SZ
  uint32_t Dword = 0;
  std::vector<uint8_t> Octets;  // every other type, as stored
};

// Keys form a flat list, not a tree: the hierarchy exists only in the backslashes of Chemin.
struct Cle {
  String Chemin;  // full, root name first: "HKEY_CURRENT_USER\Software\..."
  std::vector<Valeur> Valeurs;
};

struct Ruche {
  bool Valide = true;  // false: not a hive we can read, so never rewritten
  std::vector<Cle> Cles;
};

String Majuscules(rtl::StringView s) { return rtl::AnsiUpperCase(s); }

// Names are compared without regard to case, as in the Windows registry, while the stored spelling
// is left untouched.
bool Meme(rtl::StringView a, rtl::StringView b) { return a.size() == b.size() && Majuscules(a) == Majuscules(b); }

// The pointer leads into the Cles vector and holds only until a key is added or removed.
Cle* TrouverCle(Ruche& r, rtl::StringView chemin) {
  for (auto& c : r.Cles)
    if (Meme(c.Chemin, chemin)) return &c;
  return nullptr;
}

const Cle* TrouverCle(const Ruche& r, rtl::StringView chemin) { return TrouverCle(const_cast<Ruche&>(r), chemin); }

// "A\B" lies under "A" (and is not "AB").
bool SousCle(rtl::StringView enfant, rtl::StringView parent) {
  return enfant.size() > parent.size() && enfant[parent.size()] == u'\\' &&
         Meme(enfant.substr(0, parent.size()), parent);
}

// A key also exists when only something below it is listed: a file holding just "A\B\C" makes
// "A\B" exist, although TrouverCle finds no entry for it.
bool CleExiste(const Ruche& r, rtl::StringView chemin) {
  for (const auto& c : r.Cles)
    if (Meme(c.Chemin, chemin) || SousCle(c.Chemin, chemin)) return true;
  return false;
}

Valeur* TrouverValeur(Cle& c, rtl::StringView nom) {
  for (auto& v : c.Valeurs)
    if (Meme(v.Nom, nom)) return &v;
  return nullptr;
}

// Creates the key and the parents it lacks, as regedit lists them.
Cle& CreerCle(Ruche& r, const String& chemin) {
  if (Cle* c = TrouverCle(r, chemin)) return *c;
  size_t p = chemin.rfind(u'\\');
  if (p != String::npos) {
    String parent = chemin.substr(0, p);
    // The recursion stops below the root: for "HKEY_CURRENT_USER\Software\X" it adds
    // "HKEY_CURRENT_USER\Software" but no entry for "HKEY_CURRENT_USER" itself. Parents go in
    // first, so the reference returned at the end is not invalidated by their insertion.
    if (parent.find(u'\\') != String::npos) CreerCle(r, parent);
  }
  r.Cles.push_back({chemin, {}});
  return r.Cles.back();
}

// ---- reading the text form ----

String Decoder(const std::string& o) {
  // FF FE is the byte order mark of UTF-16 little-endian, the encoding in which regedit exports
  // version 5 files.
  if (o.size() >= 2 && static_cast<unsigned char>(o[0]) == 0xFF && static_cast<unsigned char>(o[1]) == 0xFE) {
    String s;
    for (size_t i = 2; i + 1 < o.size(); i += 2)
      s += static_cast<char16_t>(static_cast<unsigned char>(o[i]) | (static_cast<unsigned char>(o[i + 1]) << 8));
    return s;
  }
  if (o.compare(0, 3, "\xEF\xBB\xBF") == 0) return rtl::FromUtf8(std::string_view(o).substr(3));
  // A hive edited by hand in the ANSI code page: read it as such, or its
  // accented letters would be lost at the next rewrite.
  String s = rtl::FromUtf8(o);
  // Bytes that are not valid UTF-8 do not survive the round trip through String, and that
  // difference is what selects the ANSI reading.
  return rtl::ToUtf8(s) == o ? s : rtl::FromAnsi(o);
}

// A quoted text with \\ and \" escapes; pos on the opening quote, left after the closing one.
bool LireGuillemets(const String& l, size_t& pos, String& out) {
  // On failure, when no closing quote is found, pos is left unmoved and out holds a partial text,
  // so callers drop the line.
  out.clear();
  for (size_t i = pos + 1; i < l.size(); ++i) {
    if (l[i] == u'\\' && i + 1 < l.size()) {
      out += l[++i];
    } else if (l[i] == u'"') {
      pos = i + 1;
      return true;
    } else {
      out += l[i];
    }
  }
  return false;
}

// Reads "01,ab" as the bytes 0x01 and 0xAB. Blanks are removed first, and empty data is valid and
// gives no bytes; an item that is empty, longer than two digits or not hexadecimal rejects the
// whole list.
bool LireHex(rtl::StringView s, std::vector<uint8_t>& out) {
  out.clear();
  String t;
  for (char16_t c : s)
    if (c != u' ' && c != u'\t') t += c;
  if (t.empty()) return true;
  for (const String& b : rtl::SplitString(t, u",")) {
    if (b.empty() || b.size() > 2) return false;
    unsigned v = 0;
    for (char16_t c : b) {
      v <<= 4;
      if (c >= u'0' && c <= u'9') v |= c - u'0';
      else if (c >= u'a' && c <= u'f') v |= c - u'a' + 10;
      else if (c >= u'A' && c <= u'F') v |= c - u'A' + 10;
      else return false;
    }
    out.push_back(static_cast<uint8_t>(v));
  }
  return true;
}

// The inverse of VersUtf16LE: 41,00,00,00 gives "A", its terminator being stripped. An odd last
// byte is ignored.
String Utf16LE(const std::vector<uint8_t>& o) {
  String s;
  for (size_t i = 0; i + 1 < o.size(); i += 2) s += static_cast<char16_t>(o[i] | (o[i + 1] << 8));
  while (!s.empty() && s.back() == 0) s.pop_back();
  return s;
}

// Brings the short and alias root names to the form Localiser uses as prefix, so that a lookup
// finds the key however the file spelled it: "HKCR\.txt" becomes
// "HKEY_LOCAL_MACHINE\SOFTWARE\Classes\.txt".
String NormaliserRacine(const String& chemin) {
  static const struct {
    const char16_t* court;
    const char16_t* complet;
  } alias[] = {{u"HKCU", u"HKEY_CURRENT_USER"},
               {u"HKLM", u"HKEY_LOCAL_MACHINE"},
               {u"HKEY_CLASSES_ROOT", u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes"},
               {u"HKCR", u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes"}};
  size_t p = chemin.find(u'\\');
  String racine = chemin.substr(0, p);
  String reste = p == String::npos ? String() : chemin.substr(p);
  for (const auto& a : alias)
    if (Meme(racine, a.court)) return a.complet + reste;
  return chemin;
}

// Parses leniently below the header: a line it cannot read is skipped, not treated as an error.
// Only an unknown header makes the hive invalid, which stops Modifier from overwriting the file.
// Comments and skipped lines are not kept in the Ruche, so they are absent after the next rewrite.
Ruche Analyser(const std::string& octets) {
  Ruche r;
  String texte = Decoder(octets);
  std::vector<String> lignes;
  String cur;
  // The loop runs one step past the end so that a last line without a line break is stored too;
  // "\r\n" counts as one break.
  for (size_t i = 0; i <= texte.size(); ++i) {
    if (i == texte.size() || texte[i] == u'\n' || texte[i] == u'\r') {
      if (i < texte.size() && texte[i] == u'\r' && i + 1 < texte.size() && texte[i + 1] == u'\n') ++i;
      lignes.push_back(cur);
      cur.clear();
    } else {
      cur += texte[i];
    }
  }
  size_t n = 0;
  while (n < lignes.size() && rtl::Trim(lignes[n]).empty()) ++n;
  if (n == lignes.size()) return r;  // an empty file is an empty hive
  String entete = rtl::Trim(lignes[n]);
  if (entete != u"Windows Registry Editor Version 5.00" && entete != u"REGEDIT4") {
    r.Valide = false;
    return r;
  }
  Cle* cle = nullptr;
  for (size_t i = n + 1; i < lignes.size(); ++i) {
    String l = rtl::TrimLeft(lignes[i]);
    // Long hex data goes on over the next lines after a trailing "\".
    while (!l.empty() && l.back() == u'\\' && l.find(u"=hex") != String::npos && i + 1 < lignes.size()) {
      l.pop_back();
      l += rtl::Trim(lignes[++i]);
    }
    String t = rtl::TrimRight(l);
    if (t.empty() || t[0] == u';') continue;
    if (t[0] == u'[') {
      size_t f = t.rfind(u']');
      if (f == String::npos || (t.size() > 1 && t[1] == u'-')) {
        // With no current key, the value lines that follow are skipped up to the next header,
        // instead of landing in the key before it.
        cle = nullptr;  // deletions are an import's business, not ours
        continue;
      }
      String chemin = NormaliserRacine(t.substr(1, f - 1));
      while (!chemin.empty() && chemin.back() == u'\\') chemin.pop_back();
      // Only CreerCle adds to Cles during parsing, and its result replaces cle here, so the
      // pointer stays valid through the value lines. A header met twice leads to the same key and
      // their values merge.
      cle = &CreerCle(r, chemin);
      continue;
    }
    if (!cle) continue;
    Valeur v;
    size_t pos = 0;
    if (t[0] == u'@') {
      pos = 1;
    } else if (t[0] != u'"' || !LireGuillemets(t, pos, v.Nom)) {
      continue;
    }
    if (pos >= t.size() || t[pos] != u'=') continue;
    String donnee = t.substr(pos + 1);
    if (!donnee.empty() && donnee[0] == u'"') {
      size_t p2 = 0;
      if (!LireGuillemets(donnee, p2, v.Texte)) continue;
      v.Type = REG_SZ;
    } else if (rtl::StartsText(u"dword:", donnee)) {
      int64_t x = 0;
      String h = donnee.substr(6);
      // The "$" prefix marks hexadecimal for the conversion: "dword:0000002a" gives 42. More than
      // eight digits would not fit in 32 bits.
      if (h.empty() || h.size() > 8 || !rtl::TryStrToInt64(u"$" + h, x)) continue;
      v.Type = REG_DWORD;
      v.Dword = static_cast<uint32_t>(x);
    } else if (rtl::StartsText(u"hex", donnee)) {
      size_t deuxPoints = donnee.find(u':');
      if (deuxPoints == String::npos) continue;
      uint32_t type = REG_BINARY;
      // A colon at index 3 means plain "hex:", which is binary. For "hex(2):" the colon is at 6,
      // spec is "(2)" and the type number, itself hexadecimal, is 2.
      if (deuxPoints > 3) {
        String spec = donnee.substr(3, deuxPoints - 3);  // "(2)"
        int64_t x = 0;
        if (spec.size() < 3 || spec.front() != u'(' || spec.back() != u')' ||
            !rtl::TryStrToInt64(u"$" + spec.substr(1, spec.size() - 2), x))
          continue;
        type = static_cast<uint32_t>(x);
      }
      if (!LireHex(rtl::StringView(donnee).substr(deuxPoints + 1), v.Octets)) continue;
      v.Type = type;
      // Texts and four-byte integers given as hex move to the field the readers use, so
      // 2a,00,00,00 under type 4 reads as 42, just like its dword form.
      if (type == REG_SZ || type == REG_EXPAND_SZ) {
        v.Texte = Utf16LE(v.Octets);
        v.Octets.clear();
      } else if (type == REG_DWORD && v.Octets.size() == 4) {
        v.Dword = v.Octets[0] | (v.Octets[1] << 8) | (v.Octets[2] << 16) | (static_cast<uint32_t>(v.Octets[3]) << 24);
        v.Octets.clear();
      }
    } else {
      continue;  // "-" (deletion) or unknown
    }
    // When a name is repeated within a key the last line wins, in the place of the first.
    if (Valeur* ex = TrouverValeur(*cle, v.Nom)) *ex = std::move(v);
    else cle->Valeurs.push_back(std::move(v));
  }
  return r;
}

// ---- writing the text form ----

String Echapper(rtl::StringView s) {
  String r;
  for (char16_t c : s) {
    if (c == u'\\' || c == u'"') r += u'\\';
    r += c;
  }
  return r;
}

String Hex(const std::vector<uint8_t>& o) {
  String r;
  for (size_t i = 0; i < o.size(); ++i) {
    if (i) r += u',';
    r += rtl::LowerCase(rtl::IntToHex(o[i], 2));
  }
  return r;
}

std::vector<uint8_t> VersUtf16LE(rtl::StringView s) {
  std::vector<uint8_t> o;
  for (char16_t c : s) {
    o.push_back(static_cast<uint8_t>(c & 0xFF));
    o.push_back(static_cast<uint8_t>(c >> 8));
  }
  o.push_back(0);
  o.push_back(0);
  return o;
}

std::string Serialiser(const Ruche& r) {
  String s = u"Windows Registry Editor Version 5.00\r\n";
  for (const auto& c : r.Cles) {
    s += u"\r\n[" + c.Chemin + u"]\r\n";
    for (const auto& v : c.Valeurs) {
      s += v.Nom.empty() ? String(u"@") : u"\"" + Echapper(v.Nom) + u"\"";
      s += u'=';
      // A quoted text must stay on one line, so one character below 0x20 is enough to switch a
      // REG_SZ to the byte form. REG_EXPAND_SZ has no quoted form and is written as bytes in all
      // cases.
      bool controle = std::any_of(v.Texte.begin(), v.Texte.end(), [](char16_t ch) { return ch < 0x20; });
      if (v.Type == REG_SZ && !controle) {
        s += u"\"" + Echapper(v.Texte) + u"\"";
      } else if (v.Type == REG_DWORD) {
        s += u"dword:" + rtl::LowerCase(rtl::IntToHex(v.Dword, 8));
      } else if (v.Type == REG_SZ || v.Type == REG_EXPAND_SZ) {
        // Line breaks inside a text would end the line: such texts go as bytes.
        s += (v.Type == REG_SZ ? u"hex(1):" : u"hex(2):") + Hex(VersUtf16LE(v.Texte));
      } else if (v.Type == REG_BINARY) {
        s += u"hex:" + Hex(v.Octets);
      } else {
        // The type number is written in hexadecimal, as Analyser reads it: type 11 gives
        // "hex(b):".
        s += u"hex(" + rtl::LowerCase(rtl::IntToHex(v.Type, 1)) + u"):" + Hex(v.Octets);
      }
      s += u"\r\n";
    }
  }
  return rtl::ToUtf8(s);
}

// ---- the hive files ----

std::mutex verrouRepertoire;
// Guarded by verrouRepertoire. When empty, the environment variable decides, then the standard
// locations in Localiser.
std::string repertoireDefini;

std::string RepertoireConfig() {
  std::lock_guard<std::mutex> g(verrouRepertoire);
  if (!repertoireDefini.empty()) return repertoireDefini;
  const char* env = getenv("ZYM_REGISTRY_DIR");
  return env && *env ? std::string(env) : std::string();
}

struct Emplacement {
  std::string fichier;
  String prefixe;  // the root's name in the hive, with its path prefix
  bool utilisateur;
};

// Fails for a root it does not handle, and for the user's root when no directory is configured and
// neither XDG_CONFIG_HOME nor HOME is an absolute path. A relative XDG_CONFIG_HOME is passed over
// in favour of HOME.
bool Localiser(HKEY racine, Emplacement& e) {
  std::string dossier = RepertoireConfig();
  std::string utilisateur, machine;
  if (!dossier.empty()) {
    utilisateur = dossier + "/HKCU.reg";
    machine = dossier + "/HKLM.reg";
  } else {
    const char* x = getenv("XDG_CONFIG_HOME");
    const char* h = getenv("HOME");
    if (x && *x == '/') utilisateur = std::string(x) + "/velun-morit/HKCU.reg";
    else if (h && *h == '/') utilisateur = std::string(h) + "/.config/velun-morit/HKCU.reg";
    machine = "/etc/velun-morit/HKLM.reg";
  }
  switch (racine) {
    case HKEY_CURRENT_USER:
      e = {utilisateur, u"HKEY_CURRENT_USER", true};
      break;
    case HKEY_LOCAL_MACHINE:
      e = {machine, u"HKEY_LOCAL_MACHINE", false};
      break;
    case HKEY_CLASSES_ROOT:
      // The classes root has no file of its own: it is a branch of the machine hive, reached
      // through a longer prefix.
      e = {machine, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes", false};
      break;
    default:
      return false;
  }
  return !e.fichier.empty();
}

std::string LireFichierBrut(const std::string& f, bool& present) {
  present = false;
  int fd = open(f.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  present = true;
  std::string o;
  char buf[16384];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) o.append(buf, static_cast<size_t>(n));
  close(fd);
  return o;
}

// A parsed hive with the inode, size and modification time its file had. Modifier replaces the
// file by a rename, which brings a new inode, so a change shows even when size and time happen to
// match.
struct EntreeCache {
  struct timespec mtime {};
  off_t taille = -1;
  ino_t inode = 0;
  std::shared_ptr<const Ruche> ruche;
};
std::mutex verrouCache;
std::map<std::string, EntreeCache> cache;

// The hive as it stands now; another process may have rewritten it since.
std::shared_ptr<const Ruche> Charger(const std::string& f) {
  struct stat st;
  // A missing file reads as an empty hive and is not cached, so a file created later is picked up
  // at once.
  if (stat(f.c_str(), &st) != 0) return std::make_shared<const Ruche>();
  {
    std::lock_guard<std::mutex> g(verrouCache);
    auto it = cache.find(f);
    if (it != cache.end() && it->second.inode == st.st_ino && it->second.taille == st.st_size &&
        it->second.mtime.tv_sec == st.st_mtim.tv_sec && it->second.mtime.tv_nsec == st.st_mtim.tv_nsec)
      return it->second.ruche;
  }
  bool present;
  // Parsing happens outside the lock so that a slow read does not hold up other threads; two of
  // them may parse the same file, and the last to finish stores its copy. As stat came before the
  // read, a file replaced in between is stored under its old marks and gets loaded again at the
  // next call.
  auto r = std::make_shared<const Ruche>(Analyser(LireFichierBrut(f, present)));
  std::lock_guard<std::mutex> g(verrouCache);
  cache[f] = {st.st_mtim, st.st_size, st.st_ino, r};
  return r;
}

void CreerDossiers(const std::string& f, mode_t mode) {
  // For "/a/b/f.reg" this tries "/a" and then "/a/b". Results are ignored because existing
  // directories fail too; a directory that is really missing shows up when Modifier opens its lock
  // file.
  for (size_t p = f.find('/', 1); p != std::string::npos; p = f.find('/', p + 1))
    mkdir(f.substr(0, p).c_str(), mode);
}

// Reads, changes and renames the hive into place under its lock. False when
// it cannot be written or is not a hive we understand (it is then left alone).
bool Modifier(const Emplacement& e, const std::function<bool(Ruche&)>& changer) {
  CreerDossiers(e.fichier, e.utilisateur ? 0700 : 0755);
  // The lock sits on a separate file because the hive itself is replaced by the rename: a lock on
  // it would stay with the old file while the next process locked the new one. Each call opens its
  // own descriptor, so threads of one process exclude each other as well. For the same reason a
  // callback that called Modifier on the same hive would wait for ever.
  std::string verrou = e.fichier + ".lock";
  int fl = open(verrou.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fl < 0) return false;
  struct Garde {
    int fd;
    ~Garde() { close(fd); }  // closing releases the lock
  } garde{fl};
  while (flock(fl, LOCK_EX) != 0)
    if (errno != EINTR) return false;
  bool present;
  // Read again from disk instead of through Charger, so that the change applies to what the last
  // holder of the lock wrote.
  std::string brut = LireFichierBrut(e.fichier, present);
  Ruche r = Analyser(brut);
  if (!r.Valide) return false;
  // A callback returning false means there is nothing to change, which is a success without a
  // rewrite. Callers that need to know whether something was found keep their own flag.
  if (!changer(r)) return true;
  std::string texte = Serialiser(r);
  std::string tmp = e.fichier + ".XXXXXX";
  int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // mkostemp creates the file for its owner alone; the machine hive has to be readable by other
  // users.
  bool ok = fchmod(fd, e.utilisateur ? 0600 : 0644) == 0;
  for (size_t fait = 0; ok && fait < texte.size();) {
    ssize_t n = write(fd, texte.data() + fait, texte.size() - fait);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else fait += static_cast<size_t>(n);
  }
  // The data is forced to disk before the rename, so that a crash cannot leave the hive's name on
  // a file whose content was never written.
  ok = ok && fsync(fd) == 0;
  // The close comes first in the expression so that it also runs after an earlier failure.
  ok = close(fd) == 0 && ok;
  if (!ok || rename(tmp.c_str(), e.fichier.c_str()) != 0) {
    unlink(tmp.c_str());
    return false;
  }
  return true;
}

String Joindre(const String& prefixe, const String& chemin) {
  return chemin.empty() ? prefixe : prefixe + u"\\" + chemin;
}

// Accepts both slashes and drops empty parts: "/Software//X/" becomes "Software\X".
String Nettoyer(rtl::StringView k) {
  String s;
  for (char16_t c : k) {
    if (c == u'/') c = u'\\';
    if (c == u'\\' && (s.empty() || s.back() == u'\\')) continue;
    s += c;
  }
  while (!s.empty() && s.back() == u'\\') s.pop_back();
  return s;
}

}  // namespace

void DefinirRepertoire(const std::string& repertoire) {
  std::lock_guard<std::mutex> g(verrouRepertoire);
  repertoireDefini = repertoire;
}

std::string FichierRuche(HKEY racine) {
  Emplacement e;
  return Localiser(racine, e) ? e.fichier : std::string();
}

TRegistry::TRegistry() = default;
TRegistry::~TRegistry() = default;

// Gives a path relative to the root, without the root's name. With "Software\X" open, "Y" gives
// "Software\X\Y", "\Y" gives "Y", and an empty key gives the open key itself.
String TRegistry::Absolu(rtl::StringView key) const {
  bool depuisRacine = !key.empty() && (key[0] == u'\\' || key[0] == u'/');
  String k = Nettoyer(key);
  if (depuisRacine || !ouvert_ || chemin_.empty()) return k;
  return k.empty() ? chemin_ : chemin_ + u"\\" + k;
}

bool TRegistry::OpenKey(rtl::StringView Key, bool CanCreate) {
  Emplacement e;
  if (!Localiser(RootKey, e)) return false;
  String chemin = Absolu(Key);
  String complet = Joindre(e.prefixe, chemin);
  if (!CleExiste(*Charger(e.fichier), complet)) {
    if (!CanCreate) return false;
    if (!Modifier(e, [&](Ruche& r) {
          // Checked again under the lock, since another process may have created the key after the
          // test above.
          if (TrouverCle(r, complet)) return false;
          CreerCle(r, complet);
          return true;
        }))
      return false;
  }
  // Reached only on success, so a failed call leaves the previously open key open. chemin_ does
  // not include the root: later calls combine it with the RootKey of that moment.
  ouvert_ = true;
  lectureSeule_ = false;
  chemin_ = chemin;
  return true;
}

bool TRegistry::OpenKeyReadOnly(rtl::StringView Key) {
  Emplacement e;
  if (!Localiser(RootKey, e)) return false;
  String chemin = Absolu(Key);
  if (!CleExiste(*Charger(e.fichier), Joindre(e.prefixe, chemin))) return false;
  ouvert_ = true;
  lectureSeule_ = true;
  chemin_ = chemin;
  return true;
}

void TRegistry::CloseKey() {
  ouvert_ = false;
  lectureSeule_ = false;
  chemin_.clear();
}

bool TRegistry::KeyExists(rtl::StringView Key) {
  Emplacement e;
  return Localiser(RootKey, e) && CleExiste(*Charger(e.fichier), Joindre(e.prefixe, Absolu(Key)));
}

bool TRegistry::CreateKey(rtl::StringView Key) {
  Emplacement e;
  if (!Localiser(RootKey, e)) return false;
  String complet = Joindre(e.prefixe, Absolu(Key));
  return Modifier(e, [&](Ruche& r) {
    // A key that is already there counts as created, because Modifier returns true when nothing
    // changes. The open key stays as it was.
    if (TrouverCle(r, complet)) return false;
    CreerCle(r, complet);
    return true;
  });
}

bool TRegistry::DeleteKey(rtl::StringView Key) {
  Emplacement e;
  String chemin = Absolu(Key);
  // An empty path would stand for the root itself, which cannot be deleted.
  if (chemin.empty() || !Localiser(RootKey, e)) return false;
  String complet = Joindre(e.prefixe, chemin);
  bool trouve = false;
  bool ok = Modifier(e, [&](Ruche& r) {
    // Subkeys are separate entries in the flat list, so they have to be removed along with the
    // key.
    auto fin = std::remove_if(r.Cles.begin(), r.Cles.end(),
                              [&](const Cle& c) { return Meme(c.Chemin, complet) || SousCle(c.Chemin, complet); });
    trouve = fin != r.Cles.end();
    r.Cles.erase(fin, r.Cles.end());
    return trouve;
  });
  return ok && trouve;
}

namespace {

// The values of the open key as they stand now (none when it has none).
struct Lecture {
  std::shared_ptr<const Ruche> ruche;
  const Cle* cle = nullptr;
};

Lecture LireCle(HKEY racine, bool ouvert, const String& chemin) {
  Lecture l;
  Emplacement e;
  if (!ouvert || !Localiser(racine, e)) return l;
  l.ruche = Charger(e.fichier);
  // Needs an entry for the key itself, so one that exists only through its subkeys opens normally
  // but shows no values.
  l.cle = TrouverCle(*l.ruche, Joindre(e.prefixe, chemin));
  return l;
}

const Valeur* Chercher(const Lecture& l, rtl::StringView nom) {
  if (!l.cle) return nullptr;
  return TrouverValeur(const_cast<Cle&>(*l.cle), nom);
}

}  // namespace

bool TRegistry::ValueExists(rtl::StringView Name) { return Chercher(LireCle(RootKey, ouvert_, chemin_), Name) != nullptr; }

std::vector<String> TRegistry::GetValueNames() {
  std::vector<String> noms;
  Lecture l = LireCle(RootKey, ouvert_, chemin_);
  if (l.cle)
    for (const auto& v : l.cle->Valeurs) noms.push_back(v.Nom);
  return noms;
}

std::vector<String> TRegistry::GetKeyNames() {
  std::vector<String> noms;
  Emplacement e;
  if (!ouvert_ || !Localiser(RootKey, e)) return noms;
  auto r = Charger(e.fichier);
  String complet = Joindre(e.prefixe, chemin_);
  for (const auto& c : r->Cles) {
    if (!SousCle(c.Chemin, complet)) continue;
    // With "Software" open, an entry ending in "Software\A\B" leaves "A\B" and then "A". A subkey
    // is therefore listed even without an entry of its own, and the check below keeps it from
    // appearing once per descendant.
    String nom = c.Chemin.substr(complet.size() + 1);
    nom = nom.substr(0, nom.find(u'\\'));
    if (std::none_of(noms.begin(), noms.end(), [&](const String& n) { return Meme(n, nom); })) noms.push_back(nom);
  }
  return noms;
}

uint32_t TRegistry::GetRawType(rtl::StringView Name) {
  const Valeur* v = Chercher(LireCle(RootKey, ouvert_, chemin_), Name);
  return v ? v->Type : 0;
}

TRegDataType TRegistry::GetDataType(rtl::StringView Name) {
  switch (GetRawType(Name)) {
    case REG_SZ: return TRegDataType::rdString;
    case REG_EXPAND_SZ: return TRegDataType::rdExpandString;
    case REG_DWORD: return TRegDataType::rdInteger;
    case REG_BINARY: return TRegDataType::rdBinary;
    // Also the answer for a missing value, whose raw type is 0.
    default: return TRegDataType::rdUnknown;
  }
}

String TRegistry::ReadString(rtl::StringView Name) {
  Lecture l = LireCle(RootKey, ouvert_, chemin_);
  const Valeur* v = Chercher(l, Name);
  // A missing value reads as an empty text, whereas ReadInteger and ReadBinaryData raise for it.
  if (!v) return {};
  if (v->Type != REG_SZ && v->Type != REG_EXPAND_SZ)
    throw ERegistryException(rtl::Format(u"Type de données incorrect pour '%s'", {String(Name)}));
  return v->Texte;
}

int32_t TRegistry::ReadInteger(rtl::StringView Name) {
  Lecture l = LireCle(RootKey, ouvert_, chemin_);
  const Valeur* v = Chercher(l, Name);
  if (!v) throw ERegistryException(rtl::Format(u"Impossible d'obtenir les données de '%s'", {String(Name)}));
  if (v->Type != REG_DWORD) throw ERegistryException(rtl::Format(u"Type de données incorrect pour '%s'", {String(Name)}));
  return static_cast<int32_t>(v->Dword);
}

bool TRegistry::ReadBool(rtl::StringView Name) { return ReadInteger(Name) != 0; }

std::vector<uint8_t> TRegistry::ReadBinaryData(rtl::StringView Name) {
  Lecture l = LireCle(RootKey, ouvert_, chemin_);
  const Valeur* v = Chercher(l, Name);
  if (!v) throw ERegistryException(rtl::Format(u"Impossible d'obtenir les données de '%s'", {String(Name)}));
  if (v->Type == REG_SZ || v->Type == REG_EXPAND_SZ || v->Type == REG_DWORD)
    throw ERegistryException(rtl::Format(u"Type de données incorrect pour '%s'", {String(Name)}));
  return v->Octets;
}

// The single way in for every Write method. Failures of all kinds, from no open key or a read-only
// one to a hive that cannot be written, end in the same exception.
void TRegistry::Ecrire(rtl::StringView nom, uint32_t type, String texte, uint32_t dword, std::vector<uint8_t> octets) {
  Emplacement e;
  // A line break in a name would end its line in the hive.
  bool nomValide = std::none_of(nom.begin(), nom.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; });
  bool ok = nomValide && ouvert_ && !lectureSeule_ && Localiser(RootKey, e);
  if (ok) {
    String complet = Joindre(e.prefixe, chemin_);
    ok = Modifier(e, [&](Ruche& r) {
      // Creates the key when it has no entry, either because it was deleted since it was opened or
      // because it existed only through its subkeys.
      Cle& c = CreerCle(r, complet);
      Valeur v{String(nom), type, texte, dword, octets};
      if (Valeur* ex = TrouverValeur(c, nom)) {
        v.Nom = ex->Nom;  // the case it was created with stays
        *ex = std::move(v);
      } else {
        c.Valeurs.push_back(std::move(v));
      }
      return true;
    });
  }
  if (!ok) throw ERegistryException(rtl::Format(u"Impossible de définir les données de '%s'", {String(nom)}));
}

void TRegistry::WriteString(rtl::StringView Name, rtl::StringView Value) { Ecrire(Name, REG_SZ, String(Value), 0, {}); }
void TRegistry::WriteExpandString(rtl::StringView Name, rtl::StringView Value) {
  Ecrire(Name, REG_EXPAND_SZ, String(Value), 0, {});
}
void TRegistry::WriteInteger(rtl::StringView Name, int32_t Value) {
  // Negative numbers keep their bit pattern: -1 is stored as ffffffff and ReadInteger turns it
  // back into -1.
  Ecrire(Name, REG_DWORD, {}, static_cast<uint32_t>(Value), {});
}
void TRegistry::WriteBool(rtl::StringView Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }
void TRegistry::WriteBinaryData(rtl::StringView Name, const std::vector<uint8_t>& Value) {
  Ecrire(Name, REG_BINARY, {}, 0, Value);
}

bool TRegistry::DeleteValue(rtl::StringView Name) {
  Emplacement e;
  if (!ouvert_ || lectureSeule_ || !Localiser(RootKey, e)) return false;
  String complet = Joindre(e.prefixe, chemin_);
  bool trouve = false;
  bool ok = Modifier(e, [&](Ruche& r) {
    Cle* c = TrouverCle(r, complet);
    // The key may have no entry by now; trouve then stays false and so does the result, although
    // Modifier reports success.
    if (!c) return false;
    auto fin = std::remove_if(c->Valeurs.begin(), c->Valeurs.end(), [&](const Valeur& v) { return Meme(v.Nom, Name); });
    trouve = fin != c->Valeurs.end();
    c->Valeurs.erase(fin, c->Valeurs.end());
    return trouve;
  });
  return ok && trouve;
}

}  // namespace registry
