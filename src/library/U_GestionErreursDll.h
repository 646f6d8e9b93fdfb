// The last error of the library boundary and the mapping of failures to
// statuses. One text for the whole process: the host serialises its calls.
#pragma once

#include <cstdint>
#include <exception>

#include "platform/rtl/String.h"

class TGestionErreur {
 public:
  TGestionErreur() = delete;

  static String RetournerMessageErreur();
  // Maps the failure to its status (14 out of memory, the system's code for a
  // failed system call, 1 otherwise) and keeps its message as the last error.
  static uint32_t SetErreur(const std::exception& e);
  // For a failure that is not a std::exception at all.
  static uint32_t SetErreurInconnue();
  static uint32_t SetErreur(const String& Msg, uint32_t Code);
  static uint32_t SetPasDErreur();
};
