/*
 * Hashes a text through OpenSSL's EVP interface and spells the digest out in hexadecimal.
 */
#include "base/U_ZYMHachage.h"

#include <openssl/evp.h>

#include <memory>

#include "platform/rtl/Exception.h"

String ZYMHachage::MD5(const String& Chaine) {
  std::string octets = rtl::ToUtf8(Chaine);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), octets.data(), octets.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest, &n) != 1)
    throw rtl::Exception(u"ZYMHachage.MD5() : calcul de l'empreinte impossible");
  static const char16_t hex[] = u"0123456789abcdef";
  String out;
  out.reserve(n * 2);
  for (unsigned int i = 0; i < n; ++i) {
    // The high half of the byte comes first and zeros are kept: 0x0A gives "0a", so 16 bytes give
    // 32 digits.
    out.push_back(hex[digest[i] >> 4]);
    out.push_back(hex[digest[i] & 15]);
  }
  return out;
}
