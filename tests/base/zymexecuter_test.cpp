/*
 * Starts small shell scripts through the ZYMExecuter functions and checks exit codes, argument
 * splitting, working folder, dialogs and exceptions. Each script writes its folder and arguments
 * to the file "trace", which the test reads back once the program has run. Dialogs go to a
 * recorder installed in SetUp, so the tests can compare message texts and kinds. Where a call does
 * not wait for the program, the test polls for the trace file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "base/DossierTest.h"
#include "base/U_Test.h"
#include "base/U_ZYMExecuter.h"

namespace {

// Records every dialog instead of showing it.
class Enregistreur : public TPresentateurMessage {
 public:
  // Returns at once with OK, so a test does not block on a dialog.
  int Montrer(const String& m, vcl::TMsgDlgType t, vcl::TMsgDlgButtons, int) override {
    messages.push_back(m);
    types.push_back(t);
    return vcl::mrOk;
  }
  void Flasher(const String&, vcl::TMsgDlgType, vcl::TMsgDlgButtons, int) override {}
  std::vector<String> messages;
  std::vector<vcl::TMsgDlgType> types;
};

class ZYMExecuterTest : public DossierTest {
 protected:
  void SetUp() override {
    DossierTest::SetUp();
    U_Test_Initialiser();
    // The fixture keeps its own share of the recorder so that the tests can read what it
    // collected.
    dlg_ = std::make_shared<Enregistreur>();
    DefinirPresentateurMessage(dlg_);
  }
  void TearDown() override {
    // The dialog setup is undone before the base class takes down the folder, the reverse of
    // SetUp.
    U_Test_Finaliser();
    DossierTest::TearDown();
  }
  // An executable script at nom, writing its arguments and folder to "trace".
  String Script(const std::string& nom, int code = 0) {
    // The first redirection empties the trace and the second appends, so a rerun leaves no old
    // lines. printf puts each argument on its own line, which shows that "a b;c" arrived as one
    // argument.
    Ecrire(nom, "#!/bin/sh\npwd > \"" + Natif("trace") + "\"\nprintf '%s\\n' \"$@\" >> \"" + Natif("trace") +
                    "\"\nexit " + std::to_string(code) + "\n");
    chmod(Natif(nom).c_str(), 0755);
    return Chemin(nom);
  }
  bool AttendreTrace() {
    // Polls for up to 200 times 10 ms, about two seconds.
    for (int i = 0; i < 200 && !Present("trace"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The file appears as soon as the shell opens it for pwd, before the arguments are written;
    // this pause gives the script time to finish.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return Present("trace");
  }
  std::shared_ptr<Enregistreur> dlg_;
};

}  // namespace

TEST_F(ZYMExecuterTest, ExecDOSCodesEtArguments) {
  String prog = Script("mon prog.sh", 3);
  // The program name contains a space and so needs its quotes. The quotes around a b;c group the
  // value and are removed before the script sees it, and the result 3 is the script's exit code.
  EXPECT_EQ(ZYMExecuter::ExecDOS(u"\"" + prog + u"\" -CHEMIN_REP=\"a b;c\" -SESSION=2", true, 1), 3);
  EXPECT_EQ(Lire("trace"), std::filesystem::current_path().string() + "\n-CHEMIN_REP=a b;c\n-SESSION=2\n");
  // With false a missing program yields -1 and no dialog; with true, as in the last check of this
  // test, it throws.
  EXPECT_EQ(ZYMExecuter::ExecDOS(u"/nulle/part/prog -x", false, 1), -1);
  EXPECT_TRUE(dlg_->messages.empty());

  // From a list: a quote in a path stays in its argument.
  EXPECT_EQ(ZYMExecuter::ExecDOS({prog, u"-CHEMIN_REP=/d/a\" -FORCE_CERTIF=0 \"b.pdf"}, true, 1), 3);
  EXPECT_EQ(Lire("trace"), std::filesystem::current_path().string() + "\n-CHEMIN_REP=/d/a\" -FORCE_CERTIF=0 \"b.pdf\n");
  EXPECT_EQ(ZYMExecuter::ExecDOS(std::vector<String>{u"/nulle/part"}, false, 1), -1);
  EXPECT_THROW(ZYMExecuter::ExecDOS(std::vector<String>{u"/nulle/part"}, true, 1), EZYMExecuter);
}

// The name in the message ends at the first blank, or at the closing quote if it began with one.
// Without a closing quote, the rest of the line is the name.
TEST_F(ZYMExecuterTest, ControleDExistence) {
  struct {
    const char16_t* commande;
    const char16_t* message;
  } cas[] = {
      {u"/nulle/part/prog -x", u"Programme \"/nulle/part/prog\" non trouvé !"},
      {u"\"/nulle/un dossier/prog\" -x", u"Programme \"/nulle/un dossier/prog\" non trouvé !"},
      {u"\"/nulle/non fermé", u"Programme \"/nulle/non fermé\" non trouvé !"},
  };
  for (const auto& c : cas) {
    try {
      ZYMExecuter::ExecDOS(c.commande, true, 1);
      ADD_FAILURE() << "no error";
    } catch (const EZYMExecuter& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // A folder is no program.
  EXPECT_THROW(ZYMExecuter::ExecWin(Chemin(), true, 1, true), EZYMExecuter);
}

TEST_F(ZYMExecuterTest, ExecWinHandleGardeOuLibere) {
  String prog = Script("p.sh", 5);
  // With false as the last argument the caller receives the process handle, and waiting on it
  // gives exit code 5.
  winapi::THandle h = ZYMExecuter::ExecWin(prog + u" un", false, 1, false);
  ASSERT_NE(h, 0);
  EXPECT_EQ(winapi::AttendreProcessus(h), 5);
  // Removes the first run's trace, otherwise AttendreTrace would succeed before the second script
  // had started.
  std::filesystem::remove(Natif("trace"));
  // With true no handle is returned, so 0 is the result of a successful start too. The trace file
  // is what proves that the script ran.
  EXPECT_EQ(ZYMExecuter::ExecWin(prog + u" deux", false, 1, true), 0);
  ASSERT_TRUE(AttendreTrace());
  // Here 0 means that the start failed, because a successful one would have returned a handle.
  EXPECT_EQ(ZYMExecuter::ExecWin(u"/nulle/part", false, 1, false), 0);
}

TEST_F(ZYMExecuterTest, ExecShellAttendreMessagesEtElevation) {
  String prog = Script("s.sh");
  ZYMExecuter::ExecShellAttendre(prog, u"\"x y\" z", false, true, 1);
  // Read without polling, since the call returns after the script has ended.
  EXPECT_EQ(Lire("trace"), std::filesystem::current_path().string() + "\nx y\nz\n");
  ZYMExecuter::ExecShellAttendre(u"programme-introuvable-zym", u"", false, true, 1);
  ZYMExecuter::ExecShellAttendre(u"programme-introuvable-zym", u"", false, false, 1);  // silent
  // Three calls leave two messages: one for the success, one for the reported failure and none for
  // the call with false as its fourth argument.
  EXPECT_EQ(dlg_->messages, (std::vector<String>{u"La commande été exécutée avec succès !",
                                                 u"Erreur à l'exécution de la commande !"}));
  EXPECT_EQ(dlg_->types, (std::vector<vcl::TMsgDlgType>{vcl::mtInformation, vcl::mtWarning}));

  std::filesystem::remove(Natif("trace"));
  // The third argument asks for elevation, which is refused with an exception. The old trace was
  // removed first so that its absence afterwards proves the script did not run.
  EXPECT_THROW(ZYMExecuter::ExecShellAttendre(prog, u"", true, true, 1), EZYMExecuter);
  EXPECT_FALSE(Present("trace"));  // nothing started
}

TEST_F(ZYMExecuterTest, LancePrgDansLeDossierDuProgramme) {
  String prog = Script("l.sh");
  ZYMExecuter::LancePrg(prog, u"-a \"b c\"", true);
  ASSERT_TRUE(AttendreTrace());
  // The script runs in its own folder, unlike with ExecDOS and ExecShellAttendre above, where it
  // keeps the current folder of the test.
  EXPECT_EQ(Lire("trace"), dossier_ + "\n-a\nb c\n");

  ZYMExecuter::LancePrg(Chemin("absent.exe"), u"/x", true);
  // The message joins the program path and its parameters with a blank.
  EXPECT_EQ(dlg_->messages, (std::vector<String>{Chemin("absent.exe") + u" /x introuvable !"}));
  EXPECT_EQ(dlg_->types, (std::vector<vcl::TMsgDlgType>{vcl::mtWarning}));
  ZYMExecuter::LancePrg(Chemin("absent.exe"), u"/x", false);  // starts nothing, says nothing
  // The count is still the one from the previous call, so the last argument decides whether a
  // missing program is reported.
  EXPECT_EQ(dlg_->messages.size(), 1u);
}
