// The platform's cryptographic service as the system calls it: providers,
// hashes and session keys behind handles, every call answering true or false
// with the reason in GetLastError. Backed by libcrypto (EVP).
//
// Only what the system uses is offered: the AES provider type, SHA-256
// hashes, AES-128 keys derived from a hash (the first 16 bytes of the
// digest), CBC with a zero initialisation vector and PKCS #5 padding.
// Key containers hold nothing here; they are only remembered, for the
// process's life, so that a first acquisition finds the default container
// missing as on a fresh profile.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"

namespace crypto {

using HCRYPTPROV = uintptr_t;
using HCRYPTHASH = uintptr_t;
using HCRYPTKEY = uintptr_t;
using ALG_ID = uint32_t;

inline constexpr uint32_t PROV_RSA_FULL = 1;
inline constexpr uint32_t PROV_RSA_AES = 24;

inline constexpr uint32_t CRYPT_VERIFYCONTEXT = 0xF0000000u;
inline constexpr uint32_t CRYPT_NEWKEYSET = 0x00000008u;
inline constexpr uint32_t CRYPT_DELETEKEYSET = 0x00000010u;

inline constexpr ALG_ID CALG_SHA_256 = 0x0000800Cu;
inline constexpr ALG_ID CALG_AES_128 = 0x0000660Eu;

// The platform's error codes (HRESULT-style values, as GetLastError gives them).
inline constexpr uint32_t ERROR_INVALID_HANDLE = 6;
inline constexpr uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr uint32_t NTE_BAD_HASH = 0x80090002u;
inline constexpr uint32_t NTE_BAD_KEY = 0x80090003u;
inline constexpr uint32_t NTE_BAD_LEN = 0x80090004u;
inline constexpr uint32_t NTE_BAD_DATA = 0x80090005u;
inline constexpr uint32_t NTE_BAD_ALGID = 0x80090008u;
inline constexpr uint32_t NTE_BAD_FLAGS = 0x80090009u;
inline constexpr uint32_t NTE_BAD_HASH_STATE = 0x8009000Cu;
inline constexpr uint32_t NTE_NO_MEMORY = 0x8009000Eu;
inline constexpr uint32_t NTE_EXISTS = 0x8009000Fu;
inline constexpr uint32_t NTE_BAD_PROV_TYPE = 0x80090014u;
inline constexpr uint32_t NTE_BAD_KEYSET = 0x80090016u;
inline constexpr uint32_t NTE_FAIL = 0x80090020u;

// The reason of the calling thread's last failed call.
uint32_t GetLastError();
// The system's wording of a code, in French.
rtl::String TexteErreur(uint32_t code);

// Conteneur empty: the default container. With CRYPT_DELETEKEYSET the
// container is removed and no handle is given.
bool CryptAcquireContext(HCRYPTPROV& Prov, rtl::StringView Conteneur, rtl::StringView Fournisseur,
                         uint32_t TypeFournisseur, uint32_t Options);
bool CryptReleaseContext(HCRYPTPROV Prov, uint32_t Options);

bool CryptCreateHash(HCRYPTPROV Prov, ALG_ID Algo, HCRYPTKEY Cle, uint32_t Options, HCRYPTHASH& Hash);
bool CryptHashData(HCRYPTHASH Hash, const uint8_t* Donnees, size_t Taille, uint32_t Options);
bool CryptDestroyHash(HCRYPTHASH Hash);

bool CryptDeriveKey(HCRYPTPROV Prov, ALG_ID Algo, HCRYPTHASH Hash, uint32_t Options, HCRYPTKEY& Cle);
bool CryptDestroyKey(HCRYPTKEY Cle);

// In place. A call without Final takes whole blocks and carries the chaining
// on to the next call; the Final call pads (or checks and strips the padding)
// and starts the key afresh.
bool CryptEncrypt(HCRYPTKEY Cle, HCRYPTHASH Hash, bool Final, uint32_t Options, std::vector<uint8_t>& Donnees);
bool CryptDecrypt(HCRYPTKEY Cle, HCRYPTHASH Hash, bool Final, uint32_t Options, std::vector<uint8_t>& Donnees);

// AES-256 of whole 16-byte blocks, each on its own (ECB), in place; false
// when the size is not a multiple of 16 or the library fails.
bool AES256ECB(const uint8_t (&Cle)[32], bool Chiffrer, std::vector<uint8_t>& Blocs);

}  // namespace crypto
