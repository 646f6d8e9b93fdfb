/*
 * Runs the ZYMFichier functions on real files and judges them by their results and by what is left
 * on disk. Fixture tests write their files with Ecrire, name them through Chemin for the functions
 * under test and through Natif for the standard library and system calls. The tests of names and
 * characters work on text alone and need no folder. Permissions and the current folder are changed
 * in some tests and must be put back before those tests end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "base/DossierTest.h"
#include "base/U_ZYMFichier.h"
#include "platform/rtl/Exception.h"
#include "platform/winapi/Fichiers.h"

using ZYMFichierTest = DossierTest;

TEST_F(ZYMFichierTest, ExisteFichiersMasquesEtDossiers) {
  Ecrire("Releve.PDF", "x");
  std::filesystem::create_directory(Natif("sous"));
  // One link leads to a real file and the other to a name never created. A link is judged by its
  // target, so the first exists and the second does not.
  std::filesystem::create_symlink(Natif("Releve.PDF"), Natif("lien"));
  std::filesystem::create_symlink(Natif("absent"), Natif("lien-mort"));
  // Plain names and masks follow different rules. "sous" is refused because it names a folder, yet
  // "sous*" is true because a mask also matches folders. Masks ignore case: "*.pdf" and "rel*"
  // both find Releve.PDF.
  struct Cas {
    std::string nom;
    bool attendu;
  } cas[] = {
      {"Releve.PDF", true}, {"lien", true},      {"lien-mort", false}, {"sous", false},  // a folder is no file
      {"absent", false},    {"*.pdf", true},     {"*.PDF", true},      {"rel*", true},
      {"*.doc", false},     {"*.*", true},       {"sous*", true},      {"x*", false},
  };
  for (const auto& c : cas) EXPECT_EQ(ZYMFichier::Existe(Chemin(c.nom)), c.attendu) << c.nom;
  // Windows separators in a mask.
  String w = Chemin() + u"\\*.pdf";
  EXPECT_TRUE(ZYMFichier::Existe(w));
  EXPECT_FALSE(ZYMFichier::Existe(u""));
}

TEST_F(ZYMFichierTest, LireFichierEtCompterLignes) {
  // The text comes back with every break turned into CRLF and one final break removed, while the
  // count is taken on the file as it stands. That is why the fifth case has 5 lines although its
  // text shows only three: the two empty lines at the start are dropped from the text but still
  // counted.
  struct Cas {
    std::string octets;
    String texte;
    int lignes;
  } cas[] = {
      {"", u"", 0},
      {"a", u"a", 1},
      {"a\r\nb\r\n", u"a\r\nb", 2},
      {"a\nb\rc", u"a\r\nb\r\nc", 3},
      {"\r\n\r\na\r\n\r\nb", u"a\r\n\r\nb", 5},  // leading empty lines are dropped, inner ones kept
      {"a\r\n\r\n", u"a\r\n", 2},
      {"caf\xE9", u"café", 1},                   // ANSI text
      {"\xEF\xBB\xBF" "caf\xC3\xA9", u"café", 1},  // UTF-8 by its mark
  };
  for (const auto& c : cas) {
    Ecrire("t.txt", c.octets);
    EXPECT_EQ(ZYMFichier::LireFichier(Chemin("t.txt")), c.texte) << c.octets;
    EXPECT_EQ(ZYMFichier::CompterNombreLignes(Chemin("t.txt")), c.lignes) << c.octets;
  }
  // A missing file reads as empty text with zero lines and raises nothing, unlike a file that is
  // there but cannot be read.
  EXPECT_EQ(ZYMFichier::LireFichier(Chemin("absent.txt")), u"");
  EXPECT_EQ(ZYMFichier::CompterNombreLignes(Chemin("absent.txt")), 0);
}

TEST_F(ZYMFichierTest, LireFichierIllisibleLeveErreurES) {
  // Permission bits do not stop root, so the reads below would succeed and the expected exceptions
  // would not come.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  Ecrire("secret.txt", "a");
  chmod(Natif("secret.txt").c_str(), 0);
  EXPECT_THROW(ZYMFichier::LireFichier(Chemin("secret.txt")), rtl::EInOutError);
  EXPECT_THROW(ZYMFichier::CompterNombreLignes(Chemin("secret.txt")), rtl::EInOutError);
}

TEST_F(ZYMFichierTest, EstFichierUTF8) {
  // The answer is true only with at least one multi-byte sequence and no bad byte. Empty and plain
  // ASCII content therefore give false, although both are valid UTF-8.
  struct Cas {
    std::string octets;
    bool attendu;
  } cas[] = {
      {"", false},
      {"pur ascii", false},
      {"caf\xC3\xA9", true},
      {"\xE2\x82\xAC", true},          // euro
      {"\xF0\x9F\x98\x80", true},      // outside the BMP
      {"caf\xE9", false},              // ANSI
      {"\xC3", false},                 // cut sequence
      {"\xC0\xAF", false},             // overlong
      {"\xED\xA0\x80", false},         // surrogate
      {"\xF4\x90\x80\x80", false},     // past U+10FFFF
      {"ok \xC3\xA9 puis \xFF", false},  // a bad byte anywhere spoils it
  };
  for (const auto& c : cas) {
    Ecrire("u.txt", c.octets);
    EXPECT_EQ(ZYMFichier::EstFichierUTF8(Chemin("u.txt")), c.attendu) << c.octets;
  }
  EXPECT_FALSE(ZYMFichier::EstFichierUTF8(Chemin("absent")));
}

TEST(ZYMFichierNoms, ExtensionsEtCaracteresInterdits) {
  // Only what follows the last dot of the last path element goes, so "f.tar.gz" keeps ".tar". A
  // final dot with nothing behind it goes too.
  struct {
    String entree, sansExt;
  } ext[] = {
      {u"C:\\d\\f.txt", u"C:\\d\\f"},
      {u"/d/f.tar.gz", u"/d/f.tar"},
      {u"/d.x/f", u"/d.x/f"},  // the folder's dot is no extension
      {u"f", u"f"},
      {u"f.", u"f"},
  };
  for (const auto& c : ext) EXPECT_EQ(ZYMFichier::ExtraireNomSansExtension(c.entree), c.sansExt);

  // Each forbidden character is replaced by the whole replacement text, which may be empty or
  // longer than one character, so the length of the name can change.
  EXPECT_EQ(ZYMFichier::RemplacerCaracteresInterdit(u"a\\b/c:d*e?f\"g<h>i|j", u"_"), u"a_b_c_d_e_f_g_h_i_j");
  EXPECT_EQ(ZYMFichier::RemplacerCaracteresInterdit(u"a:b", u""), u"ab");
  EXPECT_EQ(ZYMFichier::RemplacerCaracteresInterdit(u"a:b", u"--"), u"a--b");

  // Forbidden characters have to go before the CRLF pairs. With the pairs removed first, "\r:\n"
  // would lose only its colon and end as a line break inside a file name.
  struct {
    String entree, attendu;
  } supp[] = {
      {u"Rapport: mars\r\n2024.pdf", u"Rapport mars2024.pdf"},
      {u"a<b>c|d\"e/f\\g?h*i", u"abcdefghi"},
      {u"ligne\nseule\r", u"ligne\nseule\r"},  // only CRLF pairs go
      {u"\r:\n", u""},                         // a pair that forms once the colon is gone
      {u"é", u"é"},
  };
  for (const auto& c : supp) EXPECT_EQ(ZYMFichier::SupprimerCaracteresInterdit(c.entree), c.attendu);
}

TEST_F(ZYMFichierTest, ChercherSelonMasqueEtAttributs) {
  Ecrire("a.PDF", "");
  Ecrire("b.pdf", "");
  Ecrire(".cache.pdf", "");
  Ecrire("c.txt", "");
  std::filesystem::create_directory(Natif("d.pdf"));
  // Sorting keeps the comparisons independent of the order in which the folder is listed.
  auto trie = [](const rtl::TStringList& l) {
    std::vector<String> v;
    for (int i = 0; i < l.Count(); ++i) v.push_back(l[i]);
    std::sort(v.begin(), v.end());
    return v;
  };
  const String d = Chemin();
  rtl::TStringList l;
  // Results are full paths: the folder, one slash, then the name in its own case. A trailing
  // separator that was kept would show here as a double slash.
  ZYMFichier::Chercher(d + u"/", u"*.pdf", l);  // trailing separator dropped, hidden included, folders not
  EXPECT_EQ(trie(l), (std::vector<String>{d + u"/.cache.pdf", d + u"/a.PDF", d + u"/b.pdf"}));

  l.Clear();
  // The folder bit adds folders to the ordinary files and does not limit the search to folders:
  // d.pdf joins a.PDF and b.pdf.
  ZYMFichier::Chercher(d, u"*.pdf", winapi::faDirectory, l);  // hidden left out without its bit
  EXPECT_EQ(trie(l), (std::vector<String>{d + u"/a.PDF", d + u"/b.pdf", d + u"/d.pdf"}));

  // Entries already in the list are filtered too; the extension compares without case.
  l.Clear();
  l.Add(u"/ailleurs/x.TXT");
  l.Add(u"/ailleurs/y.doc");
  // The last argument lists extensions to leave out. Chercher adds to the list without emptying
  // it, hence the Clear calls between searches. Here all the files found end in .pdf or .txt and
  // drop out, as does x.TXT, so only y.doc is left.
  ZYMFichier::Chercher(d, u"*.*", l, {u".txt", u".Pdf"});
  EXPECT_EQ(trie(l), (std::vector<String>{u"/ailleurs/y.doc"}));
}

TEST_F(ZYMFichierTest, SupprimerFichiersEtDossierVide) {
  Ecrire("a.tmp", "");
  Ecrire("b.TMP", "");
  Ecrire("garder.txt", "");
  ZYMFichier::SupprimerFichiers(Chemin(), u"*.tmp", true);
  EXPECT_FALSE(Present("a.tmp"));
  EXPECT_FALSE(Present("b.TMP"));
  EXPECT_TRUE(Present("garder.txt"));  // and the folder stays, silently

  // This takes garder.txt, the last entry. The folder is then empty, and with true as last
  // argument it is removed as well.
  ZYMFichier::SupprimerFichiers(Chemin(), u"*.*", true);
  EXPECT_FALSE(std::filesystem::exists(dossier_));
}

TEST_F(ZYMFichierTest, SupprimerSelonExtension) {
  Ecrire("a.log", "");
  Ecrire("b.LOG", "");
  Ecrire("c.bak", "");
  Ecrire("d.txt", "");
  // The extension may be given with its dot, as here, or without it, as "bak" below. Case is
  // ignored, so b.LOG goes too.
  EXPECT_TRUE(ZYMFichier::SupprimerSelonExtension(Chemin(), u".log"));
  EXPECT_FALSE(Present("a.log"));
  EXPECT_FALSE(Present("b.LOG"));
  EXPECT_TRUE(ZYMFichier::SupprimerSelonExtension(Chemin(), u"zzz"));  // nothing to delete
  EXPECT_TRUE(ZYMFichier::SupprimerSelonExtension(Chemin(), std::vector<String>{u"bak", u"txt"}));
  EXPECT_FALSE(Present("c.bak"));
  EXPECT_FALSE(Present("d.txt"));
  // An empty extension is an error and is not taken to mean files without one.
  EXPECT_THROW(ZYMFichier::SupprimerSelonExtension(Chemin(), u""), rtl::ERangeError);

  // A folder that matches cannot be deleted as a file: the result says so.
  std::filesystem::create_directory(Natif("x.old"));
  EXPECT_FALSE(ZYMFichier::SupprimerSelonExtension(Chemin(), u"old"));
  // With the folder bit taken out of the attributes x.old is no longer picked, so nothing is left
  // to delete and the result is true.
  EXPECT_TRUE(ZYMFichier::SupprimerSelonExtension(Chemin(), winapi::faAnyFile & ~winapi::faDirectory, u"old"));
}

TEST_F(ZYMFichierTest, AutoriserEcritureRepertoireNeTouchePasAuxFichiersDuUtilisateur) {
  Ecrire("Fichier.zym", "donnees de l'utilisateur");
  EXPECT_TRUE(ZYMFichier::AutoriserEcritureRepertoire(Chemin()));
  EXPECT_EQ(Lire("Fichier.zym"), "donnees de l'utilisateur");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dossier_), {}), 1);  // probe gone
  // A folder that is not there at the time of the call also answers true, so false is the answer
  // to rely on for a folder that refuses writing.
  EXPECT_TRUE(ZYMFichier::AutoriserEcritureRepertoire(Chemin("absent")));
  // Mode 0500 allows listing but no new entry. Root would write all the same, so the check is left
  // out for root. The mode is put back afterwards so that entries can be deleted again.
  if (geteuid() != 0) {
    chmod(dossier_.c_str(), 0500);
    EXPECT_FALSE(ZYMFichier::AutoriserEcritureRepertoire(Chemin()));
    chmod(dossier_.c_str(), 0700);
  }
}

TEST_F(ZYMFichierTest, DossierVideEstLeDossierCourant) {
  // Entries found in the current folder must come back as names there, not under the root.
  Ecrire("a.zymtmp", "");
  Ecrire("b.txt", "");
  auto avant = std::filesystem::current_path();
  std::filesystem::current_path(dossier_);
  rtl::TStringList l;
  ZYMFichier::Chercher(u"", u"*.zymtmp", l);
  bool ok = ZYMFichier::SupprimerSelonExtension(u"", u"zymtmp");
  ZYMFichier::SupprimerFichiers(u"", u"*.txt", true);
  // The current folder belongs to the whole process. It is put back before the first ASSERT,
  // because an early return would leave later tests running in this folder.
  std::filesystem::current_path(avant);
  ASSERT_EQ(l.Count(), 1);
  EXPECT_EQ(l[0], u"a.zymtmp");
  EXPECT_TRUE(ok);
  EXPECT_FALSE(Present("a.zymtmp"));
  EXPECT_FALSE(Present("b.txt"));
  // Both files are gone and the last call passed true, yet the folder stays: an empty folder name
  // does not have the current folder removed.
  EXPECT_TRUE(std::filesystem::exists(dossier_));

  // The root already ends with a separator, so the result must be "/proc" and not "//proc". The
  // test needs a system that has a /proc folder.
  rtl::TStringList racine;
  ZYMFichier::Chercher(u"/", u"proc", winapi::faDirectory, racine);
  ASSERT_EQ(racine.Count(), 1);
  EXPECT_EQ(racine[0], u"/proc");
}
