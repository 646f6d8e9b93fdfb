// Helpers of the data tests: a private temporary folder, SQLite fixture
// files, the shared real data and the test MariaDB server.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cctype>
#include <memory>
#include <vector>

#include <filesystem>
#include <string>

namespace outils {

inline bool EnCI() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

class DossierTemp {
 public:
  DossierTemp() {
    std::string modele = (std::filesystem::temp_directory_path() / "zymdata.XXXXXX").string();
    if (!mkdtemp(modele.data())) throw std::runtime_error("mkdtemp");
    chemin_ = modele;
  }
  ~DossierTemp() {
    std::error_code ec;
    std::filesystem::remove_all(chemin_, ec);
  }
  DossierTemp(const DossierTemp&) = delete;
  DossierTemp& operator=(const DossierTemp&) = delete;
  std::string operator/(const std::string& nom) const { return (chemin_ / nom).string(); }
  const std::filesystem::path& Chemin() const { return chemin_; }

 private:
  std::filesystem::path chemin_;
};

// Creates an SQLite file from a script (the stand-in of a Jet file).
inline void CreerBaseSQLite(const std::string& chemin, const char* script) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(chemin.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  int rc = sqlite3_exec(db, script, nullptr, nullptr, &err);
  std::string m = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << m;
}

// The shared folder of real test files ("" when absent).
inline std::string DonneesPartagees(const std::string& sousDossier) {
  namespace fs = std::filesystem;
  if (const char* env = std::getenv("ZYM_SHARED_DATA")) {
    if (fs::is_directory(fs::path(env) / sousDossier)) return (fs::path(env) / sousDossier).string();
  }
  fs::path src = ZYM_SOURCE_DIR;
  for (fs::path p : {src / ".." / "shared" / "data", src / ".." / ".." / "shared" / "data"})
    if (fs::is_directory(p / sousDossier)) return fs::canonical(p / sousDossier).string();
  return std::string();
}

}  // namespace outils

// Skips a test when a resource is missing, or fails it under CI=true.
#define ZYM_EXIGER(condition, quoi)                                  \
  do {                                                               \
    if (!(condition)) {                                              \
      if (outils::EnCI()) FAIL() << quoi << " absent (CI=true)";     \
      GTEST_SKIP() << quoi << " absent";                             \
    }                                                                \
  } while (0)

#include "platform/mysql/MySQLDAC.h"

namespace outils {

// The test server's address, from tests/services.sh.
struct ServeurMySQL {
  std::string hote, utilisateur, motDePasse;
  int port = 0;
  bool present = false;
};

inline ServeurMySQL LireServeurMySQL() {
  ServeurMySQL s;
  const char* h = std::getenv("ZYM_MYSQL_HOST");
  const char* p = std::getenv("ZYM_MYSQL_PORT");
  const char* u = std::getenv("ZYM_MYSQL_USER");
  const char* w = std::getenv("ZYM_MYSQL_PASSWORD");
  if (!h || !p || !u || !w) return s;
  s = {h, u, w, std::atoi(p), true};
  return s;
}

// A fresh database named after the running test, on the test server.
class BaseMySQLTest {
 public:
  explicit BaseMySQLTest(const ServeurMySQL& s) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string nom = std::string("zt_") + info->test_suite_name() + "_" + info->name();
    for (auto& c : nom)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    nom_ = nom.substr(0, 60);
    for (auto& c : nom_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    admin_.Host = rtl::FromUtf8(s.hote);
    admin_.Port = s.port;
    admin_.UserName = rtl::FromUtf8(s.utilisateur);
    admin_.UserPassword = rtl::FromUtf8(s.motDePasse);
    admin_.Open();
    admin_.Execute(rtl::FromUtf8("DROP DATABASE IF EXISTS `" + nom_ + "`"));
    admin_.Execute(rtl::FromUtf8("CREATE DATABASE `" + nom_ + "` CHARACTER SET latin1"));
  }
  ~BaseMySQLTest() {
    try {
      admin_.Execute(rtl::FromUtf8("DROP DATABASE IF EXISTS `" + nom_ + "`"));
    } catch (...) {
    }
  }
  const std::string& Nom() const { return nom_; }
  // A connection on the test database.
  void Configurer(mysqlc::TMySQLDatabase& db) const {
    db.Host = admin_.Host;
    db.Port = admin_.Port;
    db.UserName = admin_.UserName;
    db.UserPassword = admin_.UserPassword;
    db.DatabaseName = rtl::FromUtf8(nom_);
  }
  void Script(const std::vector<std::string>& ordres) {
    mysqlc::TMySQLDatabase db;
    Configurer(db);
    db.Open();
    for (const auto& o : ordres) db.Execute(rtl::FromUtf8(o));
  }

 private:
  std::string nom_;
  mysqlc::TMySQLDatabase admin_;
};

}  // namespace outils

#define ZYM_EXIGER_MYSQL(serveur) \
  ZYM_EXIGER((serveur).present, "Serveur MariaDB de test (ZYM_MYSQL_HOST...)")

namespace outils {

// Tests on the server: each in a database of its own, filled by a script.
class TestAvecMySQL : public ::testing::Test {
 protected:
  void PreparerBase(const std::vector<std::string>& script) {
    serveur_ = LireServeurMySQL();
    ZYM_EXIGER_MYSQL(serveur_);
    base_ = std::make_unique<BaseMySQLTest>(serveur_);
    base_->Script(script);
  }
  ServeurMySQL serveur_;
  std::unique_ptr<BaseMySQLTest> base_;
};

}  // namespace outils

#include <fstream>
#include <sstream>

#include "base/U_ZYMLog.h"

namespace outils {

// The log switched on into a private file for one test; its text on demand.
class JournalTest {
 public:
  JournalTest() {
    U_ZYMLog_Initialiser();
    ZYMLog_ForcerContexteBibliotheque(false);
    ZYMLog::CreerFichierLog(rtl::FromUtf8(dossier_.Chemin().string()), u"trace.rpt", true);
    ZYMLog::Activer();
  }
  ~JournalTest() {
    ZYMLog::Desactiver();
    U_ZYMLog_Finaliser();
    ZYMLog_ForcerContexteBibliotheque(std::nullopt);
  }
  JournalTest(const JournalTest&) = delete;
  JournalTest& operator=(const JournalTest&) = delete;
  std::string Texte() const {
    std::ifstream f(dossier_ / "trace.rpt", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return rtl::ToUtf8(rtl::FromAnsi(s.str()));
  }

 private:
  DossierTemp dossier_;
};

}  // namespace outils
