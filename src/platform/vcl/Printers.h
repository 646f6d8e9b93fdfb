// The printers the host knows and the print dialog. Nothing is printed here.
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/String.h"

namespace vcl {

class TPrinter {
 public:
  std::vector<rtl::String> Printers;
  int PrinterIndex = -1;
};
TPrinter& Printer();

class TPrintDialog {
 public:
  int Copies = 1;
  // What a user answers; without one the dialog is cancelled.
  std::function<bool(TPrintDialog&)> SurExecution;
  bool Execute() { return SurExecution ? SurExecution(*this) : false; }
};

}  // namespace vcl
