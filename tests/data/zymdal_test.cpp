// The engine-independent part of TZYMDAL and its exception.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/U_ZYMLog.h"
#include "data/U_ZYMDAL.h"

namespace {

// Runs the engine base class through a small derived engine that needs no database: its timeout
// hook stores each value in Appliques, and Debut and Fin expose the transactional block calls. The
// tests compare what was stored, open a second block while one is active, and read the log file
// back after building exceptions.
class MoteurTest : public TZYMDAL {
 public:
  std::vector<int32_t> Appliques;
  String NomMoteur() const override { return u"Test"; }
  void Debut() { ActiverBlocTransactionnel(); }
  void Fin() { TerminerBlocTransactionnel(); }

 protected:
  void AppliquerTimeOut(int32_t ms) override { Appliques.push_back(ms); }
};

TEST(ZYMDAL, TimeOutIsAppliedOnlyWhenItChanges) {
  MoteurTest m;
  EXPECT_EQ(m.TimeOut(), TTimeOut::tmCourt);
  m.SetTimeOut(TTimeOut::tmCourt);
  m.SetTimeOut(TTimeOut::tmLong);
  m.SetTimeOut(TTimeOut::tmLong);
  m.SetTimeOut(TTimeOut::tmTresLong);
  m.SetTimeOut(TTimeOut::tmNormal);
  // Five calls leave three values: tmCourt is the starting value and the second tmLong repeats the
  // first, so neither reaches the hook.
  EXPECT_EQ(m.Appliques, (std::vector<int32_t>{60000, 90000, 30000}));
  EXPECT_TRUE(m.GestionCaractereEchappement);
  EXPECT_FALSE(m.RequeteDejaAdaptee);
}

TEST(ZYMDAL, SecondTransactionalBlockIsRefused) {
  MoteurTest m;
  m.Debut();
  EXPECT_TRUE(m.BlocTransactionnelActif());
  try {
    m.Debut();
    FAIL();
  } catch (const TZYMDALException& e) {
    EXPECT_EQ(e.Message(), u"Bloc transactionnel est déjà actif !");
  }
  m.Fin();
  m.Debut();
}

TEST(ZYMDAL, ExceptionWritesItsMessageToTheLog) {
  std::string modele = (std::filesystem::temp_directory_path() / "zymdalXXXXXX").string();
  ASSERT_NE(mkdtemp(modele.data()), nullptr);
  ASSERT_TRUE(ZYMLog::CreerFichierLog(rtl::FromUtf8(modele), u"dal.rpt", true));
  { TZYMDALException e(u"Échec de la table \"X\" !"); }
  { TZYMDALException blanc(u"   "); }
  std::ifstream f(modele + "/dal.rpt", std::ios::binary);
  std::string contenu((std::istreambuf_iterator<char>(f)), {});
  // The log holds ANSI bytes, so the expected text is converted first; the UTF-8 form of É would
  // not match.
  EXPECT_NE(contenu.find(rtl::ToAnsi(u"Échec de la table \"X\" !")), std::string::npos);
  std::filesystem::remove_all(modele);
}

}  // namespace
