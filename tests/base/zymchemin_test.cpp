/*
 * Checks the ZYMChemin path functions against fixed strings, the process environment and real
 * files. The desktop test changes environment variables step by step and collects the results
 * before comparing them, while the access test works on files in the fixture's folder. The
 * remaining tests compare return values directly.
 */
#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "base/DossierTest.h"
#include "base/U_ZYMChemin.h"
#include "platform/rtl/Exception.h"

// Relative here means starting with one backslash, or with one or two dots and a backslash. A bare
// "x" and the empty string therefore give false, and so does a double backslash, which starts a
// server path.
TEST(ZYMChemin, CheminEstRelatif) {
  struct {
    const char16_t* chemin;
    bool attendu;
  } cas[] = {
      {u".\\x", true}, {u"..\\x", true},         {u"\\x", true},  {u"\\", true},
      {u"\\\\serveur\\x", false}, {u"C:\\x", false}, {u"x", false}, {u"", false},
      {u"/usr/bin/x", false},  // absolute here
  };
  for (const auto& c : cas) EXPECT_EQ(ZYMChemin::CheminEstRelatif(c.chemin), c.attendu) << rtl::ToUtf8(c.chemin);
}

TEST(ZYMChemin, TempEtBureau) {
  String t = ZYMChemin::GetCheminTemp();
  ASSERT_FALSE(t.empty());
  EXPECT_NE(t.back(), u'/');
  EXPECT_NE(t, u"/tmp");
  EXPECT_FALSE(ZYMChemin::CheminBureau().empty());
}

using ZYMCheminBureau = DossierTest;

TEST_F(ZYMCheminBureau, DossierDuBureauSelonLaSession) {
  const char* noms[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DESKTOP_DIR"};
  std::vector<std::optional<std::string>> anciens;
  // The value is copied because a later setenv may invalidate the pointer from getenv. nullopt
  // keeps an unset variable apart from an empty one.
  for (const char* n : noms) anciens.push_back(getenv(n) ? std::optional<std::string>(getenv(n)) : std::nullopt);
  setenv("HOME", dossier_.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_DESKTOP_DIR");
  String sansFichier = ZYMChemin::CheminBureau();
  std::filesystem::create_directory(Natif(".config"));
  // The comment line and the documents entry must be passed over, and $HOME must be expanded, to
  // end up with Bureau inside the test folder.
  Ecrire(".config/user-dirs.dirs", "# xdg\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
  String selonFichier = ZYMChemin::CheminBureau();
  // The file still names Bureau at this point, so this result shows that the variable takes
  // precedence over it.
  setenv("XDG_DESKTOP_DIR", "/srv/bureau", 1);
  String selonVariable = ZYMChemin::CheminBureau();
  unsetenv("XDG_DESKTOP_DIR");
  unsetenv("HOME");
  String sansHome = ZYMChemin::CheminBureau();
  // The environment belongs to the whole process; without this step later tests would run with no
  // HOME.
  for (size_t i = 0; i < 3; ++i) {
    if (anciens[i]) setenv(noms[i], anciens[i]->c_str(), 1);
    else unsetenv(noms[i]);
  }
  EXPECT_EQ(sansFichier, Chemin("Desktop"));
  EXPECT_EQ(selonFichier, Chemin("Bureau"));
  EXPECT_EQ(selonVariable, u"/srv/bureau");
  EXPECT_EQ(sansHome, u"");
}

using ZYMCheminAcces = DossierTest;

TEST_F(ZYMCheminAcces, CheminEstAccessible) {
  Ecrire("libre.pdf", "x");
  Ecrire("_ZYM_TEST_.tmp", "a moi");
  // The blanks around the path must be ignored: two before it and one after.
  EXPECT_TRUE(ZYMChemin::CheminEstAccessible(u"  " + Chemin("libre.pdf") + u" ", true));
  EXPECT_TRUE(ZYMChemin::CheminEstAccessible(Chemin("libre.pdf"), false));
  EXPECT_TRUE(ZYMChemin::CheminEstAccessible(Chemin("nouveau.pdf"), true));
  EXPECT_TRUE(ZYMChemin::CheminEstAccessible(Chemin("nou:veau?.pdf"), true));  // forbidden characters dropped
  EXPECT_FALSE(ZYMChemin::CheminEstAccessible(Chemin("absent/x.pdf"), true));
  EXPECT_EQ(Lire("_ZYM_TEST_.tmp"), "a moi");  // the probe never touches a user's file
  // Two files were written and two remain, so probing the new names left nothing behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dossier_), {}), 2);

  // A file held exclusively by someone else.
  int fd = open(Natif("libre.pdf").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // A flock lock belongs to the open file description, so another open of the same file conflicts
  // with it even within this process. Closing fd releases it.
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  EXPECT_FALSE(ZYMChemin::CheminEstAccessible(Chemin("libre.pdf"), false));
  close(fd);
}

TEST(ZYMChemin, ConvertirCheminIPVersHote) {
  EXPECT_EQ(ZYMChemin::ConvertirCheminIPVersHote(u"\\\\serveur\\partage\\a.mdb"), u"\\\\serveur\\partage\\a.mdb");
  EXPECT_EQ(ZYMChemin::ConvertirCheminIPVersHote(u"\\\\1234.1.1.1\\x"), u"\\\\1234.1.1.1\\x");  // no address
  // Both occurrences are replaced, the one in the file name as well as the server part.
  EXPECT_EQ(ZYMChemin::ConvertirCheminIPVersHote(u"\\\\127.0.0.1\\p\\127.0.0.1.mdb"), u"\\\\localhost\\p\\localhost.mdb");
  EXPECT_EQ(ZYMChemin::ConvertirEnUNC(u"/srv/a", false), u"/srv/a");
}
