/*
 * Checks the Windows-style file helpers on a Unix file system: choosing a private temporary
 * folder, matching file masks, converting paths and reading file dates. The TempPrive fixture
 * redirects the environment into a scratch tree, so the folder tests can create, link and change
 * modes without touching the user's own directories. The remaining tests need no such setup.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/winapi/Fichiers.h"

namespace fs = std::filesystem;

namespace {

// Runs with TMPDIR, HOME and XDG_CACHE_HOME pointed into a scratch folder.
class TempPrive : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string modele = (fs::temp_directory_path() / "zymtmp-XXXXXX").string();
    // mkdtemp replaces the X characters inside the buffer it is given, so it needs the writable
    // string, which afterwards holds the real path.
    ASSERT_NE(mkdtemp(modele.data()), nullptr);
    racine_ = modele;
    for (const char* v : {"TMPDIR", "HOME", "XDG_CACHE_HOME"}) {
      const char* a = getenv(v);
      // An absent variable is kept as nullopt, distinct from one set to an empty text, so TearDown
      // can unset it again.
      anciens_.push_back({v, a ? std::optional<std::string>(a) : std::nullopt});
    }
    partage_ = racine_ + "/partage";
    fs::create_directory(partage_);
    // The mode is set separately because creation is subject to the umask. 01777 is the usual mode
    // of a shared /tmp: writable by all, with the sticky bit.
    chmod(partage_.c_str(), 01777);
    fs::create_directory(racine_ + "/home");
    setenv("TMPDIR", partage_.c_str(), 1);
    setenv("HOME", (racine_ + "/home").c_str(), 1);
    // Without this variable the fallback folder lies under HOME/.cache, which the tests below
    // expect.
    unsetenv("XDG_CACHE_HOME");
  }
  void TearDown() override {
    for (auto& [n, v] : anciens_) {
      if (v) setenv(n.c_str(), v->c_str(), 1);
      else unsetenv(n.c_str());
    }
    std::error_code ec;
    // The error_code form does not throw, so a failed cleanup does not fail the test.
    fs::remove_all(racine_, ec);
  }
  // lstat looks at a link itself, not its target. The failure value 0xFFFF lies outside the 07777
  // mask, so it cannot be mistaken for a real mode.
  static unsigned Mode(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0xFFFF;
  }
  // The name ends with the effective user id, which keeps users apart within one shared folder.
  std::string Attendu() const { return partage_ + "/velun-morit-" + std::to_string(geteuid()); }

  std::string racine_, partage_;
  std::vector<std::pair<std::string, std::optional<std::string>>> anciens_;
};

}  // namespace

TEST_F(TempPrive, DossierPriveDansUnDossierPartage) {
  std::string d = winapi::RepertoireTemporaireNatif();
  EXPECT_EQ(d, Attendu());
  EXPECT_EQ(Mode(d), 0700u);
  EXPECT_EQ(winapi::RepertoireTemporaire(), rtl::FromUtf8(d));
  EXPECT_EQ(winapi::RepertoireTemporaireNatif(), d);  // stable across calls
}

// A folder already there under the expected name is reused, but its mode is reduced from 0777 to
// 0700 first.
TEST_F(TempPrive, ModeTropOuvertResserre) {
  fs::create_directory(Attendu());
  chmod(Attendu().c_str(), 0777);
  EXPECT_EQ(winapi::RepertoireTemporaireNatif(), Attendu());
  EXPECT_EQ(Mode(Attendu()), 0700u);
}

TEST_F(TempPrive, NomPrisParUnAutreOuUnLienRefuse) {
  // A link planted under our name, towards a folder of the attacker's choice.
  fs::create_directory(racine_ + "/cible");
  fs::create_directory_symlink(racine_ + "/cible", Attendu());
  std::string d = winapi::RepertoireTemporaireNatif();
  // The link is not followed: the choice moves to the cache folder under HOME, whose missing
  // parents are created on the way.
  EXPECT_EQ(d, racine_ + "/home/.cache/velun-morit/tmp");
  EXPECT_EQ(Mode(d), 0700u);

  // Removes the link only, not its target, to free the name for the next case.
  fs::remove(Attendu());
  // Giving a folder to another user requires root, so this part is skipped for ordinary accounts.
  if (geteuid() == 0) {
    // A real folder owned by someone else.
    fs::create_directory(Attendu());
    ASSERT_EQ(chown(Attendu().c_str(), 4242, 4242), 0);
    EXPECT_EQ(winapi::RepertoireTemporaireNatif(), racine_ + "/home/.cache/velun-morit/tmp");
  }
}

TEST_F(TempPrive, TmpdirDejaPriveUtiliseTelQuel) {
  std::string p = racine_ + "/prive";
  fs::create_directory(p);
  chmod(p.c_str(), 0700);
  setenv("TMPDIR", (p + "/").c_str(), 1);
  // A TMPDIR already at mode 0700 needs no subfolder; it is returned as it stands, minus the
  // trailing slash.
  EXPECT_EQ(winapi::RepertoireTemporaireNatif(), p);
}

// Matching ignores case, accented letters included. *.* also accepts names without a dot,
// rapport.* accepts rapport, and *. accepts only names without an extension. A question mark needs
// exactly one character, so ac fails a?c. For a*b*c the end must match too: aXbXc passes, aXbX
// does not.
TEST(WinapiMasques, CorrespondanceCommeWindows) {
  struct Cas {
    const char16_t* nom;
    const char16_t* masque;
    bool attendu;
  } cas[] = {
      {u"a.pdf", u"*.pdf", true},     {u"A.PDF", u"*.pdf", true},      {u"a.pdf.bak", u"*.pdf", false},
      {u"a", u"*.*", true},           {u"a.b.c", u"*.*", true},        {u"abc", u"a?c", true},
      {u"ac", u"a?c", false},         {u"Été.txt", u"été*", true},     {u"x", u"*", true},
      {u"rapport", u"rapport.*", true}, {u"sansext", u"*.", true},     {u"a.b", u"*.", false},
      {u"aXbXc", u"a*b*c", true},     {u"aXbX", u"a*b*c", false},      {u"", u"*", true},
      {u"abc", u"abc", true},         {u"abcd", u"abc", false},        {u"a.pdf", u"", false},
  };
  for (const auto& c : cas)
    EXPECT_EQ(winapi::CorrespondMasque(c.nom, c.masque), c.attendu)
        << rtl::ToUtf8(c.nom) << " ~ " << rtl::ToUtf8(c.masque);
}

TEST(WinapiChemins, ConversionsEtExecutable) {
  // Backslashes become slashes and the text becomes UTF-8, but the drive prefix C: is kept.
  EXPECT_EQ(winapi::CheminNatif(u"C:\\dossier\\été.pdf"), "C:/dossier/\xC3\xA9t\xC3\xA9.pdf");
  String exe = winapi::CheminExecutable();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe[0], u'/');
  // The running program is the test binary itself, so its absolute path must contain this name.
  EXPECT_NE(exe.find(u"test_platform"), String::npos);
  rtl::TDateTime date = 0;
  EXPECT_TRUE(winapi::DateFichier(exe, date));
  EXPECT_GT(date, rtl::EncodeDate(2020, 1, 1));
  // A missing file is reported by the result, without an exception.
  EXPECT_FALSE(winapi::DateFichier(u"/nulle/part", date));
}
