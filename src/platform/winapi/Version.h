// The fixed part of a file's version resource. Only Windows executables
// (PE files) carry one; an ELF file never does.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"

namespace winapi {

struct VS_FIXEDFILEINFO {
  uint32_t dwSignature = 0;  // 0xFEEF04BD
  uint32_t dwStrucVersion = 0;
  uint32_t dwFileVersionMS = 0;
  uint32_t dwFileVersionLS = 0;
  uint32_t dwProductVersionMS = 0;
  uint32_t dwProductVersionLS = 0;
  uint32_t dwFileFlagsMask = 0;
  uint32_t dwFileFlags = 0;
  uint32_t dwFileOS = 0;
  uint32_t dwFileType = 0;
  uint32_t dwFileSubtype = 0;
  uint32_t dwFileDateMS = 0;
  uint32_t dwFileDateLS = 0;
};

inline constexpr uint32_t VS_FF_PRERELEASE = 0x2;

// False when the file cannot be read or holds no version resource.
bool LireVersionFichier(rtl::StringView chemin, VS_FIXEDFILEINFO& info);

}  // namespace winapi
