// Symmetric encryption of texts and the encodings around it.
//
// The key-handle scheme is what the remote data service speaks: AES-128-CBC,
// zero IV, PKCS #5 padding, key = the first 16 bytes of SHA-256 over the key
// text's UTF-16LE bytes, plain text as UTF-16LE, cipher text as standard
// base64. The hexadecimal scheme (EncrypterAES) is AES-256-ECB with zero
// padding and half a key; both are kept byte for byte for their peers only
// and are to be used for nothing new.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/crypto/CryptoAPI.h"
#include "platform/rtl/String.h"

using TOctets = std::vector<uint8_t>;

class WinCrypt {
 public:
  WinCrypt() = delete;

  // The default key container of the provider type, created when missing.
  // Every failure raises rtl::EOSError with the service's code.
  static crypto::HCRYPTPROV __CryptAcquireContext(uint32_t ProviderType);
  static crypto::HCRYPTKEY __AES128_DeriveKeyFromPassword(crypto::HCRYPTPROV m_hProv, const String& Password);
};

class CryptageAES {
 public:
  CryptageAES() = delete;

  // The caller owns both handles until LibererCle.
  static void CreerCle(const String& Cle, crypto::HCRYPTPROV& Contexte, crypto::HCRYPTKEY& CleAES);
  static void LibererCle(crypto::HCRYPTPROV Contexte, crypto::HCRYPTKEY Cle);

  // Empty for an empty Chaine; otherwise under a key made for the call.
  static String Encrypter(const String& Cle, const String& Chaine);
  // An empty Chaine gives one padding block.
  static String Encrypter(crypto::HCRYPTKEY Cle, const String& Chaine);
  // As Encrypter, with "-" and "_" in place of "+" and "/" ("=" kept).
  static String EncrypterAES128Url(crypto::HCRYPTKEY Cle, const String& Chaine);
  // Encrypted by CleFixe, then the cipher bytes again by CleUUID; empty for an empty Chaine.
  static String EncrypterDouble(crypto::HCRYPTKEY CleFixe, crypto::HCRYPTKEY CleUUID, const String& Chaine);

  static String Decrypter(const String& Cle, const String& Chaine);
  // An empty Chaine raises rtl::ERangeError.
  static String Decrypter(crypto::HCRYPTKEY Cle, const String& Chaine);

  static String Base64_Encode(const TOctets& Value);
  // http::EDecodageBase64 when the text is not base64.
  static TOctets Base64_Decode(const String& Value);

  // The hexadecimal scheme: a 4-byte little-endian count of the plain-text
  // bytes (ANSI), then AES-256-ECB blocks, all as upper-case hexadecimal.
  static String EncrypterAES(const String& Cle, const String& Chaine);
  // The plain text trimmed of blanks and control characters at both ends.
  // rtl::EReadError "Stream read error" for a text shorter than the count;
  // rtl::EStreamError "Invalid buffer size for decryption" for cut blocks.
  static String DecrypterAES(const String& Cle, const String& Chaine);
};

// Each byte as two upper-case hexadecimal digits; a text counts by its ANSI bytes.
String ChaineVersHexa(const TOctets& Octets);
String ChaineVersHexa(const String& Chaine);
// rtl::EConvertError for an odd number of digits or a character that is not one.
TOctets HexaVersChaine(const String& Chaine);

// "#" (or "$" with Admin) then each ANSI byte of the password XOR the key (Cle
// shifted right by one with Admin) as two upper-case hexadecimal digits. An
// empty admin password stands for the admin marker text of the settings
// (value "MarqueurAdmin" of the user's "Software\VELUN-MORIT\Certificateur");
// EZYMException when it is not set.
String BrouillerMotDePasse(const String& MotDePasse, uint8_t Cle, bool Admin);
