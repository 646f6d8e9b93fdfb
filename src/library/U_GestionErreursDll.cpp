/*
 * Turns an exception into a nonzero status and keeps its message in one static string, which
 * RetournerMessageErreur copies out. Each setter replaces the former text, and SetPasDErreur
 * empties it.
 */
#include "library/U_GestionErreursDll.h"

#include <filesystem>
#include <new>
#include <system_error>

#include "platform/rtl/Exception.h"

namespace {
// Destroyed, hence emptied, when the library unloads.
String& DerniereErreur() {
  static String texte;
  return texte;
}

// Tests the specific types before settling for 1. A system code of 0 also becomes 1, because 0
// means no error to the host; a code of 5 is passed on as 5.
uint32_t StatutDe(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e) || dynamic_cast<const rtl::EOutOfMemory*>(&e)) return 14;
  if (auto* os = dynamic_cast<const rtl::EOSError*>(&e)) return os->ErrorCode != 0 ? static_cast<uint32_t>(os->ErrorCode) : 1;
  if (auto* sys = dynamic_cast<const std::system_error*>(&e)) {
    int code = sys->code().value();
    return code != 0 ? static_cast<uint32_t>(code) : 1;
  }
  return 1;
}
}  // namespace

String TGestionErreur::RetournerMessageErreur() { return DerniereErreur(); }

uint32_t TGestionErreur::SetErreur(const std::exception& e) {
  uint32_t statut = StatutDe(e);
  // Building or copying the message can itself run out of memory; status 14 then replaces the one
  // worked out above.
  try {
    DerniereErreur() = rtl::ExceptionMessage(e);
  } catch (...) {
    // Not even room for the text: the status alone still tells the host.
    DerniereErreur().clear();
    return 14;
  }
  return statut;
}

uint32_t TGestionErreur::SetErreurInconnue() {
  DerniereErreur() = u"Erreur inconnue";
  return 1;
}

uint32_t TGestionErreur::SetErreur(const String& Msg, uint32_t Code) {
  DerniereErreur() = Msg;
  return Code;
}

uint32_t TGestionErreur::SetPasDErreur() { return SetErreur(String(), 0); }
