// A scratch folder per test, file helpers, and a warning recorder.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/U_Test.h"
#include "base/U_Zip.h"

// Gives each test a fresh folder under /tmp and turns warning dialogs into list entries that the
// test can check. SetUp creates the folder, empties the list and installs the recorder after
// U_Test_Initialiser; TearDown calls U_Test_Finaliser and then deletes the folder. The list is
// static, so the nested recorder reaches it without a pointer to the fixture.
class ZipFixture : public ::testing::Test {
 protected:
  // Records every warning dialog with its kind and buttons.
  struct Enregistreur : TPresentateurMessage {
    // A wrong kind or button set fails the test, yet the message is still recorded, because EXPECT
    // does not leave the function.
    int Montrer(const String& m, vcl::TMsgDlgType t, vcl::TMsgDlgButtons b, int) override {
      EXPECT_EQ(t, vcl::mtWarning);
      EXPECT_EQ(b, vcl::TMsgDlgButtons({vcl::mbOK}));
      Warnings().push_back(m);
      return vcl::mrOk;
    }
    void Flasher(const String&, vcl::TMsgDlgType, vcl::TMsgDlgButtons, int) override {}
  };
  void SetUp() override {
    // mkdtemp overwrites the six X in place, so this must be a writable array.
    char tmpl[] = "/tmp/zymzipXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    Warnings().clear();
    U_Test_Initialiser();
    DefinirPresentateurMessage(std::make_shared<Enregistreur>());
  }
  void TearDown() override {
    U_Test_Finaliser();
    std::filesystem::remove_all(dir_);
  }
  static std::vector<String>& Warnings() {
    static std::vector<String> w;
    return w;
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  String UPath(const std::string& name) const { return rtl::FromUtf8(Path(name)); }
  void Write(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  static std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // symlink_status does not follow links, so a dangling link counts as existing.
  static bool Exists(const std::string& path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }
  static int Run(const std::string& cmd) { return std::system(cmd.c_str()); }
  static bool Have(const char* tool) { return Run(std::string("command -v ") + tool + " >/dev/null 2>&1") == 0; }
  std::string dir_;
};
