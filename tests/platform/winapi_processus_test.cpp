/*
 * Checks how a Windows command line is split into arguments, then starts real programs and waits
 * for them. A launch gives a handle that the wait turns into an exit code; a failed launch gives 0
 * instead, and waiting on 0 gives -1. The programs are small shell scripts whose output file, exit
 * code or death by signal shows what they received from the host.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/winapi/Processus.h"

namespace {

// mkdtemp replaces the X's inside m itself, so m then holds the real directory name. A failure
// gives an empty string, which the caller asserts against.
std::string Dossier() {
  std::string m = (std::filesystem::temp_directory_path() / "zymproc-XXXXXX").string();
  return mkdtemp(m.data()) ? m : std::string();
}

std::string Lire(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(WinapiLigneCommande, ReglesDeWindows) {
  struct {
    const char16_t* ligne;
    std::vector<String> args;
  } cas[] = {
      {u"", {}},
      {u"   ", {}},
      {u"prog a  b", {u"prog", u"a", u"b"}},
      {u"\"C:\\Program Files\\x.exe\" -a", {u"C:\\Program Files\\x.exe", u"-a"}},
      {u"p a\\\\b c\\d", {u"p", u"a\\\\b", u"c\\d"}},  // backslashes not before a quote are literal
      {u"p a\\\"b", {u"p", u"a\"b"}},                  // 2n+1 backslashes: a literal quote
      {u"p \"a\\\\\" b", {u"p", u"a\\", u"b"}},        // 2n: n backslashes, the quote closes
      {u"p \"ab\"cd", {u"p", u"abcd"}},
      {u"p \"a \"\" b\"", {u"p", u"a \" b"}},          // "" inside quotes
      {u"\"C:\\d\\\" x", {u"C:\\d\\", u"x"}},          // the program name takes backslashes literally
      {u"a\\\"b c", {u"a\\\"b", u"c"}},
      {u"x -CHEMIN_REP=\"C:\\d\\a; rm -rf ~.pdf\" -SESSION=3",
       {u"x", u"-CHEMIN_REP=C:\\d\\a; rm -rf ~.pdf", u"-SESSION=3"}},
      {u"\"non fermé", {u"non fermé"}},
      {u"\t\"\"\t", {u""}},
  };
  for (const auto& c : cas) EXPECT_EQ(winapi::DecouperLigneCommande(c.ligne), c.args) << rtl::ToUtf8(c.ligne);
  // Without a program name the first token already follows the argument rules, so c\"d loses its
  // backslash here, while a\"b at the start of a full command line keeps it.
  EXPECT_EQ(winapi::DecouperParametres(u"\"a b\" c\\\"d"), (std::vector<String>{u"a b", u"c\"d"}));
}

TEST(WinapiProcessus, ArgumentsIntactsDossierEtCodeDeSortie) {
  std::string d = Dossier();
  ASSERT_FALSE(d.empty());
  int err;
  // Arguments reach the program as they are: no shell reads them.
  winapi::THandle h = winapi::LancerProcessus(
      {u"/bin/sh", u"-c", u"pwd > sortie; printf '%s\\n' \"$@\" >> sortie; exit 7", u"sh", u"a b", u"$(id)", u"; x"},
      rtl::FromUtf8(d), err);
  ASSERT_NE(h, 0);
  EXPECT_EQ(winapi::AttendreProcessus(h), 7);
  // The word sh fills $0, so "$@" starts at "a b". The relative name sortie is found in d because
  // the program ran there.
  EXPECT_EQ(Lire(d + "/sortie"), d + "\na b\n$(id)\n; x\n");

  EXPECT_EQ(winapi::LancerProcessus({u"/nulle/part/prog"}, u"", err), 0);
  EXPECT_EQ(err, ENOENT);
  EXPECT_EQ(winapi::LancerProcessus({u"programme-introuvable-zym"}, u"", err), 0);  // PATH search
  EXPECT_EQ(winapi::LancerProcessus({}, u"", err), 0);
  EXPECT_EQ(winapi::AttendreProcessus(0), -1);

  h = winapi::LancerProcessus({u"true"}, u"", err);  // found in PATH
  ASSERT_NE(h, 0);
  EXPECT_EQ(winapi::AttendreProcessus(h), 0);
  h = winapi::LancerProcessus({u"/bin/sh", u"-c", u"kill -TERM $$"}, u"", err);
  EXPECT_EQ(winapi::AttendreProcessus(h), 128 + 15);
  std::filesystem::remove_all(d);
}

TEST(WinapiProcessus, SignauxDeLHoteNonTransmis) {
  // A host that ignores SIGPIPE or blocks SIGTERM must not hand that to the program.
  struct sigaction ancien {};
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  // An ignored signal stays ignored across exec, so unless the launch resets it, the shell would
  // survive its own kill and exit with 0.
  sigaction(SIGTERM, &ignore, &ancien);
  int err;
  winapi::THandle h = winapi::LancerProcessus({u"/bin/sh", u"-c", u"kill -TERM $$; exit 0"}, u"", err);
  sigaction(SIGTERM, &ancien, nullptr);
  EXPECT_EQ(winapi::AttendreProcessus(h), 128 + 15);
}

TEST(WinapiProcessus, ListeEtDebogueur) {
  auto l = winapi::ListeProcessus();
  EXPECT_NE(std::find(l.begin(), l.end(), u"test_platform"), l.end());
  EXPECT_FALSE(winapi::DebogueurAttache());
}
