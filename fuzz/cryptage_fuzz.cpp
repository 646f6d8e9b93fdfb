// Cipher texts come back from the remote service: whatever the text, the
// decoders end with a text or one of the run time's errors, and every
// encoding reads back as it was written.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/U_Cryptage.h"
#include "platform/http/Base64.h"

namespace {

crypto::HCRYPTKEY LaCle() {
  static crypto::HCRYPTKEY cle = [] {
    crypto::HCRYPTPROV prov;
    crypto::HCRYPTKEY k;
    CryptageAES::CreerCle(u"0123456789ABCDEF", prov, k);
    return k;
  }();
  return cle;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view octets(reinterpret_cast<const char*>(data), size);
  String texte = rtl::FromUtf8(octets);
  try {
    CryptageAES::Decrypter(LaCle(), texte);
  } catch (const rtl::Exception&) {
  }
  try {
    CryptageAES::DecrypterAES(u"cle", texte);
  } catch (const rtl::Exception&) {
  }
  TOctets brut(data, data + size);
  if (CryptageAES::Base64_Decode(CryptageAES::Base64_Encode(brut)) != brut) __builtin_trap();
  if (HexaVersChaine(ChaineVersHexa(brut)) != brut) __builtin_trap();
  if (!texte.empty() && CryptageAES::Decrypter(LaCle(), CryptageAES::Encrypter(LaCle(), texte)) != texte)
    __builtin_trap();
  return 0;
}
