// The failure an ADO connection, command or query raises.
#pragma once

#include "platform/rtl/Exception.h"

namespace ado {

class EOleException : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

}  // namespace ado
