/*
 * Hands out integer handles for providers, hashes and keys, which live in one process-wide table
 * behind one mutex. The usual path is CryptAcquireContext, CryptCreateHash, CryptHashData,
 * CryptDeriveKey, then CryptEncrypt or CryptDecrypt, which share Traiter. Bytes given to a hash
 * are merely gathered; the digest is computed when a key is derived from it. Failures go through
 * Echec, which keeps the reason for the calling thread. AES256ECB stands apart: it takes a raw key
 * and uses no handle.
 */
#include "platform/crypto/CryptoAPI.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <variant>

namespace crypto {

namespace {

// Written on failure only: a success leaves the older code in place, so read it right after a call
// that returned false.
thread_local uint32_t derniereErreur = 0;

// Returns false so that a caller can record the reason and fail in one return statement.
bool Echec(uint32_t code) {
  derniereErreur = code;
  return false;
}

struct Fournisseur {
  uint32_t Type;
};

struct Empreinte {
  HCRYPTPROV Prov;
  std::vector<uint8_t> Donnees;
  bool Utilisee = false;  // a key was derived from it: no more data
};

struct Cle {
  HCRYPTPROV Prov;
  std::array<uint8_t, 16> Octets{};
  std::array<uint8_t, 16> Chainage{};  // the IV of the next call
  // Declaring a destructor leaves the struct without a move, so Ranger copies the key; each
  // temporary wipes its own bytes as it dies.
  ~Cle() { OPENSSL_cleanse(Octets.data(), Octets.size()); }
};

using Objet = std::variant<Fournisseur, Empreinte, Cle>;

// Verrou guards the other members. The public calls hold it for their whole work on an object, the
// AES pass included.
struct Table {
  std::mutex Verrou;
  std::map<uintptr_t, std::unique_ptr<Objet>> Objets;
  std::set<String> Conteneurs;  // upper-cased names; "" is the default one
  // Counts up without going back, so a destroyed handle is not handed out again, and 0 stays free
  // to mean "no handle". A first provider, hash and key get 0x1000, 0x1001 and 0x1002.
  uintptr_t Suivant = 0x1000;
};

Table& LaTable() {
  static Table t;
  return t;
}

// Gives null for an unknown handle and also for one of another kind, so a hash handle passed as a
// key is refused. The caller holds Verrou; the pointer is good until the object is erased or the
// lock released.
template <class T>
T* Trouver(Table& t, uintptr_t h) {
  auto it = t.Objets.find(h);
  if (it == t.Objets.end()) return nullptr;
  return std::get_if<T>(it->second.get());
}

// The caller already holds Verrou; locking here again would hang, as std::mutex is not recursive.
uintptr_t Ranger(Table& t, Objet o) {
  uintptr_t h = t.Suivant++;
  t.Objets.emplace(h, std::make_unique<Objet>(std::move(o)));
  return h;
}

// AES-128-CBC over whole blocks, padding on when Bourrage.
bool CBC(const Cle& k, const std::array<uint8_t, 16>& iv, bool chiffrer, bool bourrage, std::vector<uint8_t>& d,
         uint32_t& erreur) {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) {
    erreur = NTE_NO_MEMORY;
    return false;
  }
  // One spare block, because padding can add up to 16 bytes: 16 bytes of text encrypt to 32.
  std::vector<uint8_t> out(d.size() + 16);
  int n1 = 0, n2 = 0;
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, k.Octets.data(), iv.data(), chiffrer ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), bourrage ? 1 : 0) != 1) {
    erreur = NTE_FAIL;
    return false;
  }
  if (EVP_CipherUpdate(ctx.get(), out.data(), &n1, d.data(), static_cast<int>(d.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), out.data() + n1, &n2) != 1) {
    // A wrong key or a damaged text shows as a bad padding.
    erreur = NTE_BAD_DATA;
    return false;
  }
  out.resize(static_cast<size_t>(n1 + n2));
  // The result replaces the input only now, so a failure leaves d as it was. After the swap out
  // holds the old input, the clear text when encrypting, hence the wipe.
  d.swap(out);
  OPENSSL_cleanse(out.data(), out.size());
  return true;
}

enum class Sens { Chiffrer, Dechiffrer };

bool Traiter(Sens sens, HCRYPTKEY h, HCRYPTHASH hash, bool final, uint32_t options, std::vector<uint8_t>& d) {
  if (hash != 0 || options != 0) return Echec(hash != 0 ? NTE_BAD_HASH : NTE_BAD_FLAGS);
  Table& t = LaTable();
  std::lock_guard<std::mutex> g(t.Verrou);
  Cle* k = Trouver<Cle>(t, h);
  if (!k) return Echec(NTE_BAD_KEY);
  // Only the final encryption pads, so only it may take a partial block: 20 bytes become 32 there
  // and are refused elsewhere.
  if ((!final || sens == Sens::Dechiffrer) && d.size() % 16 != 0) return Echec(NTE_BAD_DATA);
  // Even an empty text encrypts to one full block of padding, so a final cipher text cannot be
  // empty.
  if (final && sens == Sens::Dechiffrer && d.empty()) return Echec(NTE_BAD_DATA);
  // CBC works in place, so when decrypting, the last cipher block must be saved before the call
  // overwrites it. When encrypting, that block exists only afterwards and is copied then.
  std::array<uint8_t, 16> suivant{};
  if (!final) {
    // The chaining goes on from the last cipher block.
    if (sens == Sens::Dechiffrer && !d.empty()) std::copy(d.end() - 16, d.end(), suivant.begin());
  }
  uint32_t erreur = 0;
  bool ok = CBC(*k, k->Chainage, sens == Sens::Chiffrer, final, d, erreur);
  if (!ok) {
    // A failed pass restarts the chaining at zero, while the argument checks above leave it
    // untouched.
    k->Chainage.fill(0);
    return Echec(erreur);
  }
  if (final) {
    k->Chainage.fill(0);
  } else if (!d.empty()) {
    if (sens == Sens::Chiffrer) std::copy(d.end() - 16, d.end(), suivant.begin());
    // Skipped for empty data, where suivant is still zero and would break the chain.
    k->Chainage = suivant;
  }
  return true;
}

}  // namespace

uint32_t GetLastError() { return derniereErreur; }

String TexteErreur(uint32_t code) {
  switch (code) {
    case ERROR_INVALID_HANDLE: return u"Descripteur non valide.";
    case ERROR_INVALID_PARAMETER: return u"Paramètre incorrect.";
    case NTE_BAD_HASH: return u"Hachage non valide.";
    case NTE_BAD_KEY: return u"Clé non valide.";
    case NTE_BAD_LEN: return u"Longueur non valide.";
    case NTE_BAD_DATA: return u"Données non valides.";
    case NTE_BAD_ALGID: return u"Algorithme spécifié non valide.";
    case NTE_BAD_FLAGS: return u"Indicateurs spécifiés non valides.";
    case NTE_BAD_HASH_STATE: return u"Le hachage n'est pas valide pour une utilisation dans l'état spécifié.";
    case NTE_NO_MEMORY: return u"Mémoire insuffisante disponible pour cette opération.";
    case NTE_EXISTS: return u"L'objet existe déjà.";
    case NTE_BAD_PROV_TYPE: return u"Le type de fournisseur spécifié n'est pas valide.";
    case NTE_BAD_KEYSET: return u"Le jeu de clés n'existe pas";
    case NTE_FAIL: return u"Une erreur interne s'est produite.";
    // Also reached by 0, the value a thread has before its first failure.
    default: return u"Erreur inconnue.";
  }
}

bool CryptAcquireContext(HCRYPTPROV& Prov, rtl::StringView Conteneur, rtl::StringView /*Fournisseur*/,
                         uint32_t TypeFournisseur, uint32_t Options) {
  // Cleared first, so that a failure or a deletion leaves no handle behind.
  Prov = 0;
  if (TypeFournisseur != PROV_RSA_AES) return Echec(NTE_BAD_PROV_TYPE);
  const uint32_t connues = CRYPT_VERIFYCONTEXT | CRYPT_NEWKEYSET | CRYPT_DELETEKEYSET;
  if ((Options & ~connues) != 0) return Echec(NTE_BAD_FLAGS);
  Table& t = LaTable();
  std::lock_guard<std::mutex> g(t.Verrou);
  // Names are stored upper-cased, so "Abc" and "ABC" are the same container.
  String nom = rtl::AnsiUpperCase(Conteneur);
  // Tested before the other flags, so deletion wins when several are given.
  if (Options & CRYPT_DELETEKEYSET) {
    if (t.Conteneurs.erase(nom) == 0) return Echec(NTE_BAD_KEYSET);
    return true;
  }
  // With CRYPT_VERIFYCONTEXT the name is not looked up. Otherwise a first call with no flag fails
  // with NTE_BAD_KEYSET, one with CRYPT_NEWKEYSET creates the container, and later calls with no
  // flag succeed.
  if ((Options & CRYPT_VERIFYCONTEXT) == 0) {
    bool existe = t.Conteneurs.count(nom) != 0;
    if (Options & CRYPT_NEWKEYSET) {
      if (existe) return Echec(NTE_EXISTS);
      t.Conteneurs.insert(nom);
    } else if (!existe) {
      return Echec(NTE_BAD_KEYSET);
    }
  }
  Prov = Ranger(t, Fournisseur{TypeFournisseur});
  return true;
}

// Removes the provider alone: the container name stays known, and hashes and keys keep their own
// handles until destroyed.
bool CryptReleaseContext(HCRYPTPROV Prov, uint32_t Options) {
  if (Options != 0) return Echec(NTE_BAD_FLAGS);
  Table& t = LaTable();
  std::lock_guard<std::mutex> g(t.Verrou);
  if (!Trouver<Fournisseur>(t, Prov)) return Echec(ERROR_INVALID_HANDLE);
  t.Objets.erase(Prov);
  return true;
}

bool CryptCreateHash(HCRYPTPROV Prov, ALG_ID Algo, HCRYPTKEY Cle, uint32_t Options, HCRYPTHASH& Hash) {
  Hash = 0;
  if (Cle != 0) return Echec(NTE_BAD_KEY);
  if (Options != 0) return Echec(NTE_BAD_FLAGS);
  Table& t = LaTable();
  std::lock_guard<std::mutex> g(t.Verrou);
  if (!Trouver<Fournisseur>(t, Prov)) return Echec(ERROR_INVALID_HANDLE);
  if (Algo != CALG_SHA_256) return Echec(NTE_BAD_ALGID);
  Hash = Ranger(t, Empreinte{Prov, {}, false});
  return true;
}

bool CryptHashData(HCRYPTHASH Hash, const uint8_t* Donnees, size_t Taille, uint32_t Options) {
  if (Options != 0) return Echec(NTE_BAD_FLAGS);
  // A null pointer is accepted with a size of 0, which adds nothing.
  if (Taille != 0 && Donnees == nullptr) return Echec(ERROR_INVALID_PARAMETER);
  Table& t = LaTable();
  std::lock_guard<std::mutex> g(t.Verrou);
  Empreinte* e = Trouver<Empreinte>(t, Hash);
  if (!e) return Echec(NTE_BAD_HASH);
  if (e->Utilisee) return Echec(NTE_BAD_HASH_STATE);
  e->Donnees.insert(e->Donnees.end(), Donnees, Donnees + Taille);
  return true;
}

bool CryptDestroyHash(HCRYPTHASH Hash) {
  Table& t = LaTable();
  std::lock_guard<std::mutex> g(t.Verrou);
  Empreinte* e = Trouver<Empreinte>(t, Hash);
  if (!e) return Echec(NTE_BAD_HASH);
  // Wiped by hand, since a vector frees its memory without clearing it.
  OPENSSL_cleanse(e->Donnees.data(), e->Donnees.size());
  t.Objets.erase(Hash);
  return true;
}

bool CryptDeriveKey(HCRYPTPROV Prov, ALG_ID Algo, HCRYPTHASH Hash, uint32_t Options, HCRYPTKEY& CleAES) {
  CleAES = 0;
  if (Options != 0) return Echec(NTE_BAD_FLAGS);
  Table& t = LaTable();
  std::lock_guard<std::mutex> g(t.Verrou);
  if (!Trouver<Fournisseur>(t, Prov)) return Echec(ERROR_INVALID_HANDLE);
  Empreinte* e = Trouver<Empreinte>(t, Hash);
  if (!e) return Echec(NTE_BAD_HASH);
  if (Algo != CALG_AES_128) return Echec(NTE_BAD_ALGID);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(e->Donnees.data(), e->Donnees.size(), digest, &n, EVP_sha256(), nullptr) != 1 || n < 16)
    return Echec(NTE_FAIL);
  // Set only once the digest is made, so a failed derivation still lets the hash take data. The
  // key keeps no link to the hash, which may then be destroyed.
  e->Utilisee = true;
  Cle k{Prov, {}, {}};
  // A SHA-2 digest is long enough: the key is its first 16 bytes.
  std::copy(digest, digest + 16, k.Octets.begin());
  OPENSSL_cleanse(digest, sizeof digest);
  CleAES = Ranger(t, std::move(k));
  return true;
}

bool CryptDestroyKey(HCRYPTKEY CleAES) {
  Table& t = LaTable();
  std::lock_guard<std::mutex> g(t.Verrou);
  if (!Trouver<Cle>(t, CleAES)) return Echec(NTE_BAD_KEY);
  // Erasing runs the destructor of Cle, which wipes the key bytes.
  t.Objets.erase(CleAES);
  return true;
}

bool CryptEncrypt(HCRYPTKEY CleAES, HCRYPTHASH Hash, bool Final, uint32_t Options, std::vector<uint8_t>& Donnees) {
  return Traiter(Sens::Chiffrer, CleAES, Hash, Final, Options, Donnees);
}

bool CryptDecrypt(HCRYPTKEY CleAES, HCRYPTHASH Hash, bool Final, uint32_t Options, std::vector<uint8_t>& Donnees) {
  return Traiter(Sens::Dechiffrer, CleAES, Hash, Final, Options, Donnees);
}

bool AES256ECB(const uint8_t (&CleAES)[32], bool Chiffrer, std::vector<uint8_t>& Blocs) {
  if (Blocs.size() % 16 != 0) return Echec(NTE_BAD_LEN);
  if (Blocs.empty()) return true;
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) return Echec(NTE_NO_MEMORY);
  std::vector<uint8_t> out(Blocs.size() + 16);
  int n1 = 0, n2 = 0;
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, CleAES, nullptr, Chiffrer ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
      EVP_CipherUpdate(ctx.get(), out.data(), &n1, Blocs.data(), static_cast<int>(Blocs.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), out.data() + n1, &n2) != 1)
    return Echec(NTE_FAIL);
  out.resize(static_cast<size_t>(n1 + n2));
  // Swapped in after the last step succeeded, so a failure leaves Blocs unchanged.
  Blocs.swap(out);
  return true;
}

}  // namespace crypto
