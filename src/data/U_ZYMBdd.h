// Static database helpers shared by the engines and the report road.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"

// Splits "host[:port]". Without ":" the port is PortDefaut and the answer
// true; otherwise the answer says whether the text after the first ":" is an
// integer (the port keeps PortDefaut when it is not).
bool ExtraireHotePort(const String& Serveur, String& Hote, int32_t& Port, int32_t PortDefaut);
