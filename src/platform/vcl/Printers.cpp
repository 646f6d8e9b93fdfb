/*
 * Holds the one printer list, built on first use.
 */
#include "platform/vcl/Printers.h"

namespace vcl {

TPrinter& Printer() {
  static TPrinter p;
  return p;
}

}  // namespace vcl
