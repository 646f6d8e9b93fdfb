/*
 * Turns texts into encrypted printable strings and back, in two formats that do not mix. Encrypter
 * and Decrypter take UTF-16LE bytes, an AES-128 key derived from a SHA-256 hash, and Base64;
 * EncrypterAES and DecrypterAES take ANSI bytes, AES-256 in ECB mode with a key copied from the
 * text, and hexadecimal. Calls that take a key handle need CreerCle before them and LibererCle
 * after; the first pair's overloads with a text key create and release it themselves. Failures of
 * the crypto layer become EOSError. BrouillerMotDePasse stands apart and only masks a password
 * with one byte.
 */
#include "base/U_Cryptage.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>

#include "base/U_ZYMException.h"
#include "platform/http/Base64.h"
#include "platform/registry/Registre.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace {

// The code is shown signed, so values from 0x80000000 up come out negative: 0x80090016 reads
// -2146893802.
[[noreturn]] void LeverErreurCrypto(uint32_t code) {
  int32_t signe = static_cast<int32_t>(code);
  throw rtl::EOSError(rtl::Format(u"Erreur système. Code : %d.\n%s", {signe, crypto::TexteErreur(code)}), signe);
}

// Must directly follow the failed call, since another crypto call may replace the last error.
[[noreturn]] void LeverErreurCrypto() { LeverErreurCrypto(crypto::GetLastError()); }

// Writes the low byte first whatever the machine's own order: U+20AC becomes AC 20.
TOctets Utf16LE(const String& s) {
  TOctets o;
  o.reserve(s.size() * 2);
  for (char16_t c : s) {
    o.push_back(static_cast<uint8_t>(c & 0xFF));
    o.push_back(static_cast<uint8_t>(c >> 8));
  }
  return o;
}

String LireUtf16LE(const TOctets& o) {
  String s;
  s.reserve(o.size() / 2);
  // Testing i + 1 drops an odd last byte, so 5 bytes give 2 characters, and stays correct for an
  // empty buffer, where size() - 1 would wrap.
  for (size_t i = 0; i + 1 < o.size(); i += 2) s.push_back(static_cast<char16_t>(o[i] | (o[i + 1] << 8)));
  return s;
}

String EnTexte(const std::string& ascii) { return String(ascii.begin(), ascii.end()); }

void Chiffrer(crypto::HCRYPTKEY cle, TOctets& d) {
  // The buffer is encrypted in place. The true marks the final block, as the whole text goes in a
  // single call.
  if (!crypto::CryptEncrypt(cle, 0, true, 0, d)) LeverErreurCrypto();
}

TOctets ChiffrerTexte(crypto::HCRYPTKEY cle, const String& chaine) {
  TOctets d = Utf16LE(chaine);
  Chiffrer(cle, d);
  return d;
}

// Releases the key made for one call, whatever happens in it.
class CleTemporaire {
 public:
  // If CreerCle throws, the destructor does not run; CreerCle has then already released the
  // context itself.
  explicit CleTemporaire(const String& cle) { CryptageAES::CreerCle(cle, contexte_, cle_); }
  // Results are ignored because an exception leaving a destructor would end the program.
  // LibererCle is the version that reports them.
  ~CleTemporaire() {
    crypto::CryptDestroyKey(cle_);
    crypto::CryptReleaseContext(contexte_, 0);
  }
  // A copy would release the same two handles a second time.
  CleTemporaire(const CleTemporaire&) = delete;
  CleTemporaire& operator=(const CleTemporaire&) = delete;
  crypto::HCRYPTKEY Cle() const { return cle_; }

 private:
  crypto::HCRYPTPROV contexte_ = 0;
  crypto::HCRYPTKEY cle_ = 0;
};

// Fills the rest of the 32 bytes with zeros. Keys of 32 characters or more are cut to their first
// 16. Both directions must build the block in the same way, or existing texts no longer decrypt.
void CleHexa(const String& cle, uint8_t (&bloc)[32]) {
  std::memset(bloc, 0, sizeof bloc);
  TOctets o = Utf16LE(cle);
  // The count of characters, not of bytes: a 16-character key gives its first 8.
  size_t n = std::min<size_t>({cle.size(), size_t{32}, o.size()});
  std::memcpy(bloc, o.data(), n);
}

int Chiffre(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

}  // namespace

// Opens the default key container, and creates it only when the error says it does not exist. The
// caller must release the context returned.
crypto::HCRYPTPROV WinCrypt::__CryptAcquireContext(uint32_t ProviderType) {
  crypto::HCRYPTPROV prov = 0;
  if (crypto::CryptAcquireContext(prov, u"", u"", ProviderType, 0)) return prov;
  if (crypto::GetLastError() != crypto::NTE_BAD_KEYSET) LeverErreurCrypto();
  if (crypto::CryptAcquireContext(prov, u"", u"", ProviderType, crypto::CRYPT_NEWKEYSET)) return prov;
  // Another thread created it in between.
  if (crypto::GetLastError() != crypto::NTE_EXISTS || !crypto::CryptAcquireContext(prov, u"", u"", ProviderType, 0))
    LeverErreurCrypto();
  return prov;
}

// Hashes the UTF-16LE bytes of the password and derives the key from the hash. The caller owns the
// key returned.
crypto::HCRYPTKEY WinCrypt::__AES128_DeriveKeyFromPassword(crypto::HCRYPTPROV m_hProv, const String& Password) {
  crypto::HCRYPTHASH hash = 0;
  if (!crypto::CryptCreateHash(m_hProv, crypto::CALG_SHA_256, 0, 0, hash)) LeverErreurCrypto();
  TOctets octets = Utf16LE(Password);
  crypto::HCRYPTKEY cle = 0;
  // The && skips the derivation when hashing fails, so the last error is still that of the first
  // failed call.
  bool ok = crypto::CryptHashData(hash, octets.data(), octets.size(), 0) &&
            crypto::CryptDeriveKey(m_hProv, crypto::CALG_AES_128, hash, 0, cle);
  // Placed before the test so that the password bytes are wiped on success and on failure.
  OPENSSL_cleanse(octets.data(), octets.size());
  if (!ok) {
    // The failure that stopped the derivation, not a later one of the clean-up.
    uint32_t code = crypto::GetLastError();
    crypto::CryptDestroyHash(hash);
    LeverErreurCrypto(code);
  }
  if (!crypto::CryptDestroyHash(hash)) {
    // The exception keeps the key from reaching the caller, so it is destroyed here.
    crypto::CryptDestroyKey(cle);
    LeverErreurCrypto();
  }
  return cle;
}

void CryptageAES::CreerCle(const String& Cle, crypto::HCRYPTPROV& Contexte, crypto::HCRYPTKEY& CleAES) {
  Contexte = WinCrypt::__CryptAcquireContext(crypto::PROV_RSA_AES);
  try {
    CleAES = WinCrypt::__AES128_DeriveKeyFromPassword(Contexte, Cle);
  } catch (...) {
    // Without a key the context is of no use to the caller: it is released and set to 0 before the
    // error goes on.
    crypto::CryptReleaseContext(Contexte, 0);
    Contexte = 0;
    throw;
  }
}

void CryptageAES::LibererCle(crypto::HCRYPTPROV Contexte, crypto::HCRYPTKEY Cle) {
  bool cleDetruite = crypto::CryptDestroyKey(Cle);
  // Saved before the release, which may replace it. The context is released even when destroying
  // the key failed, and the key's error is reported first.
  uint32_t code = crypto::GetLastError();
  bool libere = crypto::CryptReleaseContext(Contexte, 0);
  if (!cleDetruite) LeverErreurCrypto(code);
  if (!libere) LeverErreurCrypto();
}

String CryptageAES::Encrypter(const String& Cle, const String& Chaine) {
  // An empty text stays empty and no key is made. The overload that takes a handle has no such
  // shortcut.
  if (Chaine.empty()) return String();
  CleTemporaire k(Cle);
  return Encrypter(k.Cle(), Chaine);
}

String CryptageAES::Encrypter(crypto::HCRYPTKEY Cle, const String& Chaine) {
  return Base64_Encode(ChiffrerTexte(Cle, Chaine));
}

// Only + and / are replaced, by - and _; any = at the end stays: "ab+/cQ==" becomes "ab-_cQ==".
String CryptageAES::EncrypterAES128Url(crypto::HCRYPTKEY Cle, const String& Chaine) {
  String s = Encrypter(Cle, Chaine);
  for (char16_t& c : s) {
    if (c == u'+') c = u'-';
    else if (c == u'/') c = u'_';
  }
  return s;
}

String CryptageAES::EncrypterDouble(crypto::HCRYPTKEY CleFixe, crypto::HCRYPTKEY CleUUID, const String& Chaine) {
  if (Chaine.empty()) return String();
  TOctets d = ChiffrerTexte(CleFixe, Chaine);
  // The second key encrypts the raw bytes of the first pass, not their Base64 form. Reading the
  // text back means undoing CleUUID first, then CleFixe.
  Chiffrer(CleUUID, d);
  return Base64_Encode(d);
}

String CryptageAES::Decrypter(const String& Cle, const String& Chaine) {
  // Mirrors Encrypter, where empty gives empty; the overload with a handle throws on an empty
  // text.
  if (Chaine.empty()) return String();
  CleTemporaire k(Cle);
  return Decrypter(k.Cle(), Chaine);
}

String CryptageAES::Decrypter(crypto::HCRYPTKEY Cle, const String& Chaine) {
  // The original reads the first byte of the decoded buffer unchecked.
  if (Chaine.empty()) throw rtl::ERangeError(u"Erreur de vérification d'étendue");
  TOctets d = Base64_Decode(Chaine);
  if (!crypto::CryptDecrypt(Cle, 0, true, 0, d)) LeverErreurCrypto();
  return LireUtf16LE(d);
}

String CryptageAES::Base64_Encode(const TOctets& Value) { return EnTexte(http::EncoderBase64(Value)); }

TOctets CryptageAES::Base64_Decode(const String& Value) { return http::DecoderBase64(rtl::StringView(Value)); }

String CryptageAES::EncrypterAES(const String& Cle, const String& Chaine) {
  std::string clair = rtl::ToAnsi(Chaine);
  const uint32_t n = static_cast<uint32_t>(clair.size());
  // The size before padding comes first, in four bytes, lowest first, and stays unencrypted: "ABC"
  // starts with 03 00 00 00.
  TOctets flux = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                  static_cast<uint8_t>(n >> 24)};
  TOctets blocs(clair.begin(), clair.end());
  // Rounds up to whole 16-byte blocks filled with zeros: 3 bytes become 16, 16 stay 16 and 17
  // become 32.
  blocs.resize((blocs.size() + 15) / 16 * 16, 0);
  uint8_t cle[32];
  CleHexa(Cle, cle);
  bool ok = crypto::AES256ECB(cle, true, blocs);
  OPENSSL_cleanse(cle, sizeof cle);
  if (!ok) LeverErreurCrypto();
  flux.insert(flux.end(), blocs.begin(), blocs.end());
  return ChaineVersHexa(flux);
}

String CryptageAES::DecrypterAES(const String& Cle, const String& Chaine) {
  TOctets flux = HexaVersChaine(Chaine);
  if (flux.size() < 4) throw rtl::EReadError(u"Stream read error");
  // The four size bytes are skipped, not used. Trim settles where the text ends, so spaces around
  // the original text do not come back.
  TOctets blocs(flux.begin() + 4, flux.end());
  // ECB works on whole blocks, so a cut text is refused before the key is built.
  if (blocs.size() % 16 != 0) throw rtl::EStreamError(u"Invalid buffer size for decryption");
  uint8_t cle[32];
  CleHexa(Cle, cle);
  bool ok = crypto::AES256ECB(cle, false, blocs);
  OPENSSL_cleanse(cle, sizeof cle);
  if (!ok) LeverErreurCrypto();
  return rtl::Trim(rtl::FromAnsi(std::string(blocs.begin(), blocs.end())));
}

String ChaineVersHexa(const TOctets& Octets) {
  static const char16_t hexa[] = u"0123456789ABCDEF";
  String s;
  s.reserve(Octets.size() * 2);
  for (uint8_t b : Octets) {
    s.push_back(hexa[b >> 4]);
    s.push_back(hexa[b & 15]);
  }
  return s;
}

// Converts to ANSI first, so the digits describe ANSI bytes. HexaVersChaine gives back those
// bytes, not a String.
String ChaineVersHexa(const String& Chaine) {
  std::string a = rtl::ToAnsi(Chaine);
  return ChaineVersHexa(TOctets(a.begin(), a.end()));
}

TOctets HexaVersChaine(const String& Chaine) {
  // Always throws, so the code after a call to it only sees an even length and valid digits. The
  // message quotes the whole text.
  auto refuser = [&] {
    throw rtl::EConvertError(rtl::Format(u"'%s' n'est pas une valeur hexadécimale correcte", {Chaine}));
  };
  if (Chaine.size() % 2 != 0) refuser();
  TOctets o;
  o.reserve(Chaine.size() / 2);
  for (size_t i = 0; i < Chaine.size(); i += 2) {
    int h = Chiffre(Chaine[i]), l = Chiffre(Chaine[i + 1]);
    if (h < 0 || l < 0) refuser();
    // Both cases of letters are accepted: "7f" gives 7 * 16 + 15 = 127. An empty text gives no
    // bytes.
    o.push_back(static_cast<uint8_t>(h * 16 + l));
  }
  return o;
}

// Each ANSI byte is combined by XOR with one key byte and written in hexadecimal behind a mark.
// With Cle 5, "AB" gives "#4447"; with Admin the key is 2 and the result "$4340". The same XOR
// restores the bytes.
String BrouillerMotDePasse(const String& MotDePasse, uint8_t Cle, bool Admin) {
  String mdp = MotDePasse;
  uint8_t cle = Cle;
  String res;
  if (Admin) {
    // Only an administrator call falls back on the registry; otherwise an empty password gives
    // just "#".
    if (mdp.empty()) {
      registry::TRegistry r;
      r.RootKey = registry::HKEY_CURRENT_USER;
      // The type is checked before reading, so an absent value or one of another type leaves mdp
      // empty and ends in the exception below.
      if (r.OpenKeyReadOnly(u"Software\\VELUN-MORIT\\Certificateur") &&
          r.GetDataType(u"MarqueurAdmin") == registry::TRegDataType::rdString)
        mdp = r.ReadString(u"MarqueurAdmin");
      if (mdp.empty())
        throw EZYMException(u"BrouillerMotDePasse",
                            u"Le marqueur administrateur du certificateur n'est pas paramétré (valeur "
                            u"\"MarqueurAdmin\" de la clé \"Software\\VELUN-MORIT\\Certificateur\").");
    }
    res = u"$";
    // The $ tells a reader that the key was halved, so mark and shift must change together.
    cle = static_cast<uint8_t>(Cle >> 1);
  } else {
    res = u"#";
  }
  std::string octets = rtl::ToAnsi(mdp);
  TOctets brouille;
  brouille.reserve(octets.size());
  for (char c : octets) brouille.push_back(static_cast<uint8_t>(static_cast<uint8_t>(c) ^ cle));
  OPENSSL_cleanse(octets.data(), octets.size());
  return res + ChaineVersHexa(brouille);
}
