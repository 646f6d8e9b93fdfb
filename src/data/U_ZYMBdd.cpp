/*
 * Cuts a server text at its first colon, so "srv:3307" gives "srv" and 3307, while "srv:abc"
 * answers false with Hote already set to "srv".
 */
#include "data/U_ZYMBdd.h"

#include "platform/rtl/Format.h"

bool ExtraireHotePort(const String& Serveur, String& Hote, int32_t& Port, int32_t PortDefaut) {
  size_t p = Serveur.find(u':');
  Port = PortDefaut;
  if (p == String::npos) {
    Hote = Serveur;
    return true;
  }
  Hote = Serveur.substr(0, p);
  int32_t v = 0;
  if (!rtl::TryStrToInt(rtl::StringView(Serveur).substr(p + 1), v)) return false;
  Port = v;
  return true;
}
