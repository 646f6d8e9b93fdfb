// Archives come from anywhere: whatever the bytes, opening and reading
// every entry (with or without a password) ends with data whose CRC holds
// or with an exception, and extraction stays inside its folder.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/uEncryptedZipFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = memfd_create("archive", 0);
  if (fd < 0) return 0;
  if (size && write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return 0;
  }
  String chemin = rtl::FromUtf8("/proc/self/fd/" + std::to_string(fd));
  static const std::string cible = [] {
    std::string d = std::filesystem::temp_directory_path().string() + "/zip_fuzz_" + std::to_string(getpid());
    std::filesystem::create_directories(d + "/dedans");
    return d;
  }();
  for (const char16_t* mdp : {u"", u"pw"}) {
    try {
      TEncryptedZipFile z(mdp);
      z.Open(chemin, zip::TZipMode::zmRead);
      for (int i = 0; i < z.FileCount() && i < 8; ++i) {
        if (z.FileInfo(i).UncompressedSize > (1u << 20)) continue;
        try {
          (void)z.Read(i);
          z.Extract(i, rtl::FromUtf8(cible + "/dedans"), true);
        } catch (const rtl::Exception&) {
        }
      }
    } catch (const rtl::Exception&) {
    }
  }
  close(fd);
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(cible, ec))
    if (e.path().filename() != "dedans") std::abort();  // something escaped the target folder
  std::filesystem::remove_all(cible + "/dedans", ec);
  std::filesystem::create_directories(cible + "/dedans", ec);
  return 0;
}
