// Helpers of the data tests: a private temporary folder, SQLite fixture
// files, the shared real data and the test MariaDB server.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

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
