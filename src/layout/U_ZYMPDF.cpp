/*
 * Holds the encryption switch, on until Initialiser finds the "/CRYPTER-" parameter, and reads the
 * producer and the owner password from the environment at each call.
 */
#include "layout/U_ZYMPDF.h"

#include <atomic>
#include <cstdlib>

#include "layout/U_LiensServices.h"

namespace ZYMPDF {

namespace {
std::atomic<bool> g_crypter{true};
}  // namespace

bool CrypterFichier() { return g_crypter; }

std::string Producteur() {
  const char* p = std::getenv("ZYM_PDF_PRODUCTEUR");
  // A variable that is set but empty counts as unset here.
  return p && *p ? p : "ZymEditionDsn";
}

String MotDePasseProprietaire() {
  const char* p = std::getenv("ZYM_PDF_MDP_PROPRIETAIRE");
  return p ? rtl::FromUtf8(p) : String();
}

void Initialiser() {
  g_crypter = !liens::ParametreExiste(u"/CRYPTER-");
}

}  // namespace ZYMPDF
