// Starting programs. Command texts are split into argument lists by the
// Windows rules and started directly, never through a shell.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "platform/winapi/Processus.h"

class EZYMExecuter : public rtl::Exception {
  using rtl::Exception::Exception;
};

class ZYMExecuter {
 public:
  ZYMExecuter() = delete;

  // The process handle, 0 when it did not start or with LibererHandle.
  // Affichage (the window show mode) means nothing here.
  static winapi::THandle ExecWin(rtl::StringView Programme, bool ControlerExistance, uint16_t Affichage,
                                 bool LibererHandle);
  // -1 when no process started; otherwise waits for its end and gives its exit code.
  static int32_t ExecDOS(rtl::StringView Programme, bool ControlerExistance, uint16_t Affichage);
  // The same from an argument list already split (program first): for
  // callers that build a command from paths, so that no quote in a path can
  // add an argument.
  static int32_t ExecDOS(const std::vector<String>& Arguments, bool ControlerExistance, uint16_t Affichage);
  // Waits for the end. Elevation (RunAdmin) has no equivalent here and raises EZYMExecuter.
  static void ExecShellAttendre(rtl::StringView Programme, rtl::StringView Parametres, bool RunAdmin, bool AffMess,
                                int32_t AffOption);
  // Starts without waiting, in the program's folder.
  static void LancePrg(rtl::StringView Programme, rtl::StringView Parametres, bool VerifExistance);
};
