/*
 * Drives the ZYMLog error log against files in a temporary folder. The log keeps its state for the
 * whole process, so the fixture initialises it before and finalises it after each test. Most tests
 * open a log with Ouvrir, write through Signaler for plain entries or Ecrire for traces, then read
 * the file back with Lignes and match each line against Stamp. The trace switch decides whether
 * traces go to the file or to a memory cache, and the forced library context decides how a
 * creation treats an existing file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <thread>
#include <vector>

#include "DossierTemp.h"
#include "base/U_ZYMLog.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

namespace {

// Shape of the prefix of a line, such as "19/12/2026 08:26:22:123 " with its final blank. Only the
// digits' places are checked, not the time itself.
const std::string Stamp = R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d:\d{3} )";

// Splits a log at CRLF. A last piece without CRLF gets a visible mark, so an unfinished line fails
// the comparisons: "a\r\nb" gives "a" and "b<no CRLF>". A file that ends with CRLF adds no empty
// line.
std::vector<std::string> Lignes(const std::string& chemin) {
  std::string t = DossierTemp::Lire(chemin);
  std::vector<std::string> out;
  size_t i = 0;
  while (i < t.size()) {
    size_t j = t.find("\r\n", i);
    if (j == std::string::npos) {
      out.push_back(t.substr(i) + "<no CRLF>");
      break;
    }
    out.push_back(t.substr(i, j - i));
    i = j + 2;
  }
  return out;
}

class Log : public ::testing::Test {
 protected:
  void SetUp() override {
    U_ZYMLog_Initialiser();
    // Pins the context to "not a library", so that results do not depend on how the test program
    // is built or started.
    ZYMLog_ForcerContexteBibliotheque(false);
  }
  void TearDown() override {
    U_ZYMLog_Finaliser();
    // nullopt lifts the forced context, so that other tests in the same program are not left with
    // it.
    ZYMLog_ForcerContexteBibliotheque(std::nullopt);
  }
  // Can be called again within a test: outside a library the creation empties the file and leaves
  // just the header. EXPECT is used because ASSERT needs a function that returns nothing.
  std::string Ouvrir() {
    EXPECT_TRUE(ZYMLog::CreerFichierLog(dir.CheminS(), u"log.rpt", false));
    return dir.Fichier("log.rpt");
  }
  DossierTemp dir;
};

TEST_F(Log, CreationWritesHeaderAndNamesTheFile) {
  std::string f = Ouvrir();
  EXPECT_TRUE(ZYMLog::EstFichierErreurActif());
  EXPECT_EQ(rtl::ToUtf8(ZYMLog::ObtenirNomFichierErreurEnCours()), f);
  auto l = Lignes(f);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_TRUE(std::regex_match(l[0], std::regex(Stamp + R"(Rapport d'erreurs \(.+/.*\))"))) << l[0];
  // Private to its owner.
  auto perms = std::filesystem::status(f).permissions();
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
}

TEST_F(Log, DefaultNameFollowsTheHostExecutable) {
  // An empty name becomes "erreurs_", the name of the executable and ".rpt", and the slash after
  // the folder is not doubled. Renaming the test program breaks this test.
  ASSERT_TRUE(ZYMLog::CreerFichierLog(dir.CheminS() + u"/", u"", true));
  EXPECT_EQ(rtl::ToUtf8(ZYMLog::ObtenirNomFichierErreurEnCours()), dir.Fichier("erreurs_test_base.rpt"));
  EXPECT_TRUE(std::filesystem::exists(dir.Fichier("erreurs_test_base.rpt")));
}

TEST_F(Log, CreationModesInsideAndOutsideALibrary) {
  std::string f = dir.Fichier("x.rpt");
  // Inside a library, an unforced creation only reopens an existing file.
  ZYMLog_ForcerContexteBibliotheque(true);
  EXPECT_FALSE(ZYMLog::CreerFichierLog(dir.CheminS(), u"x.rpt", false));
  EXPECT_FALSE(ZYMLog::EstFichierErreurActif());
  EXPECT_FALSE(std::filesystem::exists(f));
  ZYMLog::Signaler(u"perdu");  // no file: nothing, no exception
  EXPECT_FALSE(std::filesystem::exists(f));

  EXPECT_TRUE(ZYMLog::CreerFichierLog(dir.CheminS(), u"x.rpt", true));
  ZYMLog::Signaler(u"premier");
  // The file exists now, so the same unforced call that failed above succeeds and adds to it.
  EXPECT_TRUE(ZYMLog::CreerFichierLog(dir.CheminS(), u"x.rpt", false));
  auto l = Lignes(f);
  ASSERT_EQ(l.size(), 3u);  // header, line, second header appended
  EXPECT_NE(l[1].find("premier"), std::string::npos);
  EXPECT_NE(l[2].find("Rapport d'erreurs"), std::string::npos);

  // Outside a library every creation starts the file anew.
  ZYMLog_ForcerContexteBibliotheque(false);
  EXPECT_TRUE(ZYMLog::CreerFichierLog(dir.CheminS(), u"x.rpt", false));
  EXPECT_EQ(Lignes(f).size(), 1u);

  // A folder that does not exist: false, log off, no exception.
  EXPECT_FALSE(ZYMLog::CreerFichierLog(dir.CheminS() + u"/absent", u"x.rpt", true));
  // The x.rpt log opened just before does not stay active after the failed call.
  EXPECT_FALSE(ZYMLog::EstFichierErreurActif());
}

TEST_F(Log, SignalerKeepsOneEntryPerLineInAnsi) {
  std::string f = Ouvrir();
  // A CRLF counts as one break and gives one blank. The last case is a single "?" although the
  // character takes two UTF-16 units.
  struct { String texte; std::string attendu; } cas[] = {
      {u"simple", "simple"},
      {u"a\r\nb", "a b"},
      {u"a\nb\rc", "a b c"},  // lone breaks too: an entry never spans lines
      {u"é€", "\xE9\x80"},
      {u"\U0001F600", "?"},
  };
  for (auto& c : cas) ZYMLog::Signaler(c.texte);
  auto l = Lignes(f);
  ASSERT_EQ(l.size(), 1 + std::size(cas));
  // A "?" in the expected text would act as a regex operator, so it is escaped before it is joined
  // to Stamp.
  for (size_t i = 0; i < std::size(cas); ++i)
    EXPECT_TRUE(std::regex_match(l[i + 1], std::regex(Stamp + std::regex_replace(cas[i].attendu, std::regex(R"([?])"), R"(\?)"))))
        << l[i + 1];
}

TEST_F(Log, TraceLinesWithTheSwitchOn) {
  std::string f = Ouvrir();
  ZYMLog::DefinirSiActive(true);
  EXPECT_TRUE(ZYMLog::EstActive());
  // The two lengths sit on each side of the limit: 1024 characters pass whole, while 1025 are cut
  // to 1024 and marked "[...]".
  String t1024(1024, u'x'), t1025(1025, u'y');
  // suite is what follows the "TRACE|(number)|" head. An empty text drops the arrow as well, and a
  // break is shown as "<CRLF>", where Signaler puts a blank.
  struct { String texte; std::string suite; } cas[] = {
      {u"", "Op"},
      {u"a\r\nb", "Op -> a<CRLF>b"},
      {t1024, "Op -> " + std::string(1024, 'x')},
      {t1025, "Op -> " + std::string(1024, 'y') + "[...]"},
  };
  for (auto& c : cas) ZYMLog::Ecrire(u"Op", c.texte);
  auto l = Lignes(f);
  ASSERT_EQ(l.size(), 1 + std::size(cas));
  std::regex tete(Stamp + R"(TRACE\|\((\d+)\)\|(.*))");
  for (size_t i = 0; i < std::size(cas); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l[i + 1], m, tete)) << l[i + 1];
    EXPECT_EQ(m[2].str(), cas[i].suite);
  }
  // With the switch on and no file the line is lost, silently.
  U_ZYMLog_Initialiser();
  ZYMLog::Activer();
  EXPECT_NO_THROW(ZYMLog::Ecrire(u"Op", u"perdu"));
  TStringList cache;
  ZYMLog::AjouterErreursEnCache(cache);
  // The lost line is not kept in the cache either.
  EXPECT_EQ(cache.Count(), 0);
}

TEST_F(Log, SwitchOffKeepsTheLastThirtyTracesInTheCacheOnly) {
  std::string f = Ouvrir();
  ZYMLog::DefinirSiActive(false);
  // With the switch off nothing reaches the file, which keeps its header alone. The cache holds 30
  // traces, so the 31st pushes out "1" and the oldest one left is "2".
  for (int i = 1; i <= 31; ++i) ZYMLog::Ecrire(u"Op", rtl::IntToStr(i));
  EXPECT_EQ(Lignes(f).size(), 1u);
  TStringList cache;
  cache.Add(u"avant");
  ZYMLog::AjouterErreursEnCache(cache);
  // The cached lines are added after what the list already holds: "avant" and 30 traces. They lack
  // the bracketed number that traces in the file have.
  ASSERT_EQ(cache.Count(), 31);
  EXPECT_EQ(cache[0], u"avant");
  EXPECT_TRUE(std::regex_match(rtl::ToUtf8(cache[1]), std::regex(Stamp + R"(TRACE\|Op -> 2)")));
  EXPECT_TRUE(std::regex_match(rtl::ToUtf8(cache[30]), std::regex(Stamp + R"(TRACE\|Op -> 31)")));
}

TEST_F(Log, DeletedFileIsRecreatedWithNoticeFirst) {
  std::string f = Ouvrir();
  std::filesystem::remove(f);
  ZYMLog::Signaler(u"après");
  auto l = Lignes(f);
  // The new file holds the notice and the entry, without the usual header. Nothing is lost from
  // the entry that found the file missing.
  ASSERT_EQ(l.size(), 2u);
  EXPECT_NE(l[0].find(rtl::ToAnsi(u"*** Droits insuffisants sur le répertoire (droit de listage) ou fichier de log "
                                  u"recréé suite à effacement !")),
            std::string::npos);
  EXPECT_NE(l[1].find(rtl::ToAnsi(u"après")), std::string::npos);
}

TEST_F(Log, WriteFailuresRaiseAfterReleasingTheLock) {
  std::string f = Ouvrir();
  // The log's name is now a link to another file: it exists, but appending
  // through a link is refused, so that nobody can redirect the log.
  std::filesystem::remove(f);
  DossierTemp::Ecrire(dir.Fichier("autre"), "intact");
  std::filesystem::create_symlink(dir.Fichier("autre"), f);
  // The exception must be EFOpenError, and its message must carry the file name and the lost text.
  // The parts between them are not compared.
  try {
    ZYMLog::Signaler(u"ligne\r\nperdue");
    FAIL() << "no exception";
  } catch (const rtl::EFOpenError& e) {
    String m = e.Message();
    EXPECT_EQ(m.rfind(u"Ecriture dans le fichier de log impossible (\"", 0), 0u) << rtl::ToUtf8(m);
    // The message keeps the text with its own CRLF, not the flattened form that would have gone to
    // the file.
    EXPECT_NE(m.find(u"\"/\"" + ZYMLog::ObtenirNomFichierErreurEnCours() + u"\"/\"ligne\r\nperdue\"/\""),
              String::npos)
        << rtl::ToUtf8(m);
    EXPECT_EQ(m.substr(m.size() - 4), u"\") !");
  }
  // The lock was released: the log still answers.
  EXPECT_TRUE(ZYMLog::EstFichierErreurActif());
  EXPECT_EQ(DossierTemp::Lire(dir.Fichier("autre")), "intact");
  std::filesystem::remove(f);

  // The folder itself is gone: the recreation fails as an input/output error.
  std::filesystem::remove_all(dir.Chemin());
  EXPECT_THROW(ZYMLog::Signaler(u"x"), rtl::EInOutError);
  // Puts the folder back, so that it exists again when the fixture is destroyed.
  std::filesystem::create_directory(dir.Chemin());
}

TEST_F(Log, RetournerFinTracerGivesAtMostLimitMinusOneLines) {
  // The first number counts the lines of the file, header included. With a limit of 30, files of
  // 30, 31 or 100 lines all give 29, while a file of 29 lines comes back whole.
  struct { int lignesFichier; int attendu; } cas[] = {{29, 29}, {30, 29}, {31, 29}, {100, 29}, {1, 1}};
  for (auto& c : cas) {
    std::string f = Ouvrir();  // header = line 1
    // Signaler writes to the file even with the switch off. The switch must be on again before
    // RetournerFinTracer, since it decides whether the end is taken from the file or from the
    // cache.
    ZYMLog::Desactiver();
    for (int i = 2; i <= c.lignesFichier; ++i) ZYMLog::Signaler(u"L" + rtl::IntToStr(i));
    ZYMLog::Activer();
    TStringList fin;
    fin.Add(u"vidée d'abord");
    ZYMLog::RetournerFinTracer(fin, 30);
    ASSERT_EQ(fin.Count(), c.attendu) << c.lignesFichier;
    if (c.lignesFichier > 1) {
      // The last line returned must be the last one written, which shows that the end of the file
      // is given and not its start.
      EXPECT_NE(fin[fin.Count() - 1].find(u"L" + rtl::IntToStr(c.lignesFichier)), String::npos);
    }
  }
  // Switch off: from the cache, same bound.
  U_ZYMLog_Initialiser();
  // After initialising, the switch is off and no file is open, so these traces go to the cache. A
  // limit of 10 returns nine of them, "21" to "29".
  for (int i = 0; i < 30; ++i) ZYMLog::Ecrire(u"Op", rtl::IntToStr(i));
  TStringList fin;
  ZYMLog::RetournerFinTracer(fin, 10);
  ASSERT_EQ(fin.Count(), 9);
  EXPECT_NE(fin[8].find(u"Op -> 29"), String::npos);
  // A limit of 0 still empties the list, which held nine lines, and does not turn into a negative
  // count.
  ZYMLog::RetournerFinTracer(fin, 0);
  EXPECT_EQ(fin.Count(), 0);
}

TEST_F(Log, ConcurrentWritersNeverMixLines) {
  std::string f = Ouvrir();
  ZYMLog::Activer();
  std::vector<std::thread> fils;
  // t is captured by value because the loop changes it while the threads run.
  for (int t = 0; t < 4; ++t)
    fils.emplace_back([t] {
      for (int i = 0; i < 100; ++i) {
        // Each thread repeats its own letter 200 times, so a line pieced together from two threads
        // shows mixed letters or a wrong length.
        ZYMLog::Signaler(u"fil" + rtl::IntToStr(t) + u" " + String(200, u'a' + t));
        ZYMLog::Ecrire(u"Fil", rtl::IntToStr(i));
      }
    });
  for (auto& th : fils) th.join();
  auto l = Lignes(f);
  // 4 threads each write 100 entries and 100 traces, which makes 800 lines after the header.
  ASSERT_EQ(l.size(), 801u);
  // Group 2 is the thread's digit and group 3 its letters. Both stay unmatched on a trace line.
  // For "fil2" the letters must all be "c".
  std::regex forme(Stamp + R"((fil(\d) ([a-d]{200})|TRACE\|\(\d+\)\|Fil -> \d+))");
  for (size_t i = 1; i < l.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l[i], m, forme)) << l[i];
    if (m[2].matched) {
      EXPECT_EQ(m[3].str(), std::string(200, static_cast<char>('a' + std::stoi(m[2].str()))));
    }
  }
}

TEST_F(Log, ApplicationLines) {
  std::string f = Ouvrir();
  ZYMLog::EcrireInfoAppli();
  auto l = Lignes(f);
  // The header and the three lines written by EcrireInfoAppli.
  ASSERT_EQ(l.size(), 4u);
  EXPECT_TRUE(std::regex_match(l[1], std::regex(Stamp + "Version du logiciel : .+")));
  // regex_match covers the whole line, so the path has to end with the program's name. The pattern
  // is turned into ANSI because the file holds ANSI bytes.
  EXPECT_TRUE(std::regex_match(l[2], std::regex(Stamp + rtl::ToAnsi(u"Nom du répertoire : /.*test_base"))));
  EXPECT_TRUE(std::regex_match(l[3], std::regex(Stamp + rtl::ToAnsi(u"Date de l'exécutable : ") +
                                                R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)")));
}

}  // namespace
