// System information: the host executable, computer and user names, processes.
#pragma once

#include "platform/rtl/String.h"
#include "platform/rtl/StringList.h"

class ZYMSysteme {
 public:
  ZYMSysteme() = delete;

  // Lower-cased file name of the host executable, double quotes removed.
  static String ObtenirNomExecutable();
  // At most 15 characters, trimmed; "?" when empty or unreadable.
  static String ObtenirNomOrdinateur();
  // Empty when it cannot be read.
  static String ObtenirNomUtilisateur();
  // Strings emptied, then the executable file name of every running process.
  static void ObtenirListeProcessus(rtl::TStrings& Strings);
  // Compared without regard to case.
  static bool EstProcessusActif(rtl::StringView NomProcessus);
  // False: a debugger is attached. True: a window of the development
  // environment exists, which never happens here.
  static bool EstIDEEnExecution(bool ToutesInstances);
  static bool EstExecutionMSIX();
};
