#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "base/U_Cryptage.h"
#include "base/U_ZYMException.h"
#include "platform/RegistreTest.h"
#include "platform/crypto/CryptoAPI.h"
#include "platform/http/Base64.h"
#include "platform/rtl/Exception.h"

// The vectors below were computed with the openssl command-line tool from
// the scheme (SHA-256 of the UTF-16LE key text, AES-128-CBC, zero IV), an
// implementation independent of ours; the remote service expects these bytes.
namespace {

const String K = u"0123456789ABCDEF";

// A key made once for a test, released at its end.
class Cle {
 public:
  explicit Cle(const String& texte) { CryptageAES::CreerCle(texte, prov_, cle_); }
  ~Cle() { CryptageAES::LibererCle(prov_, cle_); }
  crypto::HCRYPTKEY h() const { return cle_; }

 private:
  crypto::HCRYPTPROV prov_ = 0;
  crypto::HCRYPTKEY cle_ = 0;
};

int32_t Code(uint32_t c) { return static_cast<int32_t>(c); }

}  // namespace

TEST(Cryptage, VecteursDeReference) {
  struct {
    const char16_t* clair;
    const char16_t* chiffre;
  } cas[] = {
      {u"SELECT 1", u"o7B6qfMjnCgn0hwQiUle3szrcQct88anNqOM8ayNgQk="},
      {u"Société à ç", u"LMWFxSLsngW8A9HqHYX0qECBbgiYZzkUNxUYQIi7jhQ="},
  };
  Cle k(K);
  for (const auto& c : cas) {
    SCOPED_TRACE(rtl::ToUtf8(c.clair));
    EXPECT_EQ(CryptageAES::Encrypter(K, c.clair), c.chiffre);
    EXPECT_EQ(CryptageAES::Encrypter(k.h(), c.clair), c.chiffre);
    EXPECT_EQ(CryptageAES::Decrypter(K, c.chiffre), c.clair);
    EXPECT_EQ(CryptageAES::Decrypter(k.h(), c.chiffre), c.clair);
  }
  // An empty text: nothing with a key text, one padding block with a handle.
  EXPECT_EQ(CryptageAES::Encrypter(K, u""), u"");
  EXPECT_EQ(CryptageAES::Encrypter(k.h(), u""), u"tPADpgx0aShXFmMVCBN81w==");
  EXPECT_EQ(CryptageAES::Decrypter(k.h(), u"tPADpgx0aShXFmMVCBN81w=="), u"");
  EXPECT_EQ(CryptageAES::Decrypter(K, u""), u"");
  EXPECT_THROW(CryptageAES::Decrypter(k.h(), u""), rtl::ERangeError);

  Cle uuid(u"FEDCBA9876543210");
  EXPECT_EQ(CryptageAES::EncrypterDouble(k.h(), uuid.h(), u"SELECT 1"),
            u"S3wiAaeYFBNlIQoQ/wt4M8GetpJOIJ93hQHpubBNzvSMKpd3JpM0G3qTpmFd+UfT");
  EXPECT_EQ(CryptageAES::EncrypterDouble(k.h(), uuid.h(), u""), u"");
  // Two paddings: even one character gives two blocks.
  EXPECT_EQ(CryptageAES::Base64_Decode(CryptageAES::EncrypterDouble(k.h(), uuid.h(), u"x")).size(), 32u);
}

TEST(Cryptage, AllerRetourEtFormeUrl) {
  Cle k(u"clé de test");
  // Texts of every length around a block, accents and a character beyond the BMP.
  String texte = u"Éàç€ 𝄞 ";
  for (int i = 0; i < 40; ++i) {
    texte += static_cast<char16_t>(u'a' + i % 26);
    EXPECT_EQ(CryptageAES::Decrypter(k.h(), CryptageAES::Encrypter(k.h(), texte)), texte);
  }
  // The URL form is the standard one with two letters swapped, and none of "+" or "/".
  int vus = 0;
  for (int i = 0; i < 200; ++i) {
    String t = u"texte " + rtl::IntToStr(i);
    String std = CryptageAES::Encrypter(k.h(), t), url = CryptageAES::EncrypterAES128Url(k.h(), t);
    EXPECT_EQ(url.find_first_of(u"+/"), String::npos);
    String attendu = std;
    for (char16_t& c : attendu) c = c == u'+' ? u'-' : c == u'/' ? u'_' : c;
    EXPECT_EQ(url, attendu);
    vus += std.find_first_of(u"+/") != String::npos;
  }
  EXPECT_GT(vus, 0);  // the swap was exercised
  // Another key does not read it: the padding check fails.
  Cle autre(u"autre clé");
  try {
    CryptageAES::Decrypter(autre.h(), CryptageAES::Encrypter(k.h(), u"SELECT * FROM T"));
    ADD_FAILURE() << "déchiffré avec une autre clé";
  } catch (const rtl::EOSError& e) {
    EXPECT_EQ(e.ErrorCode, Code(crypto::NTE_BAD_DATA));
    EXPECT_EQ(rtl::Pos(u"Erreur système. Code : -2146893819.", e.Message()), 1);
  }
}

TEST(Cryptage, ChiffresNonDecodables) {
  Cle k(K);
  struct {
    const char16_t* texte;
    bool base64;  // fails on decoding rather than on decryption
  } cas[] = {
      {u"o7B6qfMjnCgn0hwQiUle3szrcQct88anNqOM8ayNgQk", true},   // group cut short
      {u"o7B6qfMjnCgn0hwQiUle3szrcQct88anNqOM8ayNgQk==", true}, // padding too long
      {u"o7B6qfMjnCgn*hwQiUle3szrcQct88anNqOM8ayNgQk=", true},  // outside the alphabet
      {u"o7B6qfMjnCgn0hwQ-Ule3szrcQct88anNqOM8ayNgQk=", true},  // the URL alphabet is not read
      {u"tPADpgx0aShXFmMVCBN81w==tPAD", true},                  // text after the padding
      {u"AAAA", false},                                          // 3 bytes: not whole blocks
      {u"tPADpgx0aShXFmMVCBM81w==", false},                      // one bit changed: bad padding
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(rtl::ToUtf8(c.texte));
    if (c.base64) {
      EXPECT_THROW(CryptageAES::Decrypter(k.h(), c.texte), http::EDecodageBase64);
    } else {
      EXPECT_THROW(CryptageAES::Decrypter(k.h(), c.texte), rtl::EOSError);
    }
  }
  // Line breaks between groups are skipped, as a mail body carries them.
  EXPECT_EQ(CryptageAES::Decrypter(k.h(), u"o7B6qfMjnCgn0hwQiUle3szr\r\ncQct88anNqOM8ayNgQk="), u"SELECT 1");
}

TEST(Cryptage, Base64) {
  struct {
    std::string octets;
    const char16_t* texte;
  } cas[] = {
      {"", u""}, {"f", u"Zg=="}, {"fo", u"Zm8="}, {"foo", u"Zm9v"}, {"foob", u"Zm9vYg=="},
      {std::string("\xFB\xFF\x00", 3), u"+/8A"},
  };
  for (const auto& c : cas) {
    TOctets o(c.octets.begin(), c.octets.end());
    EXPECT_EQ(CryptageAES::Base64_Encode(o), c.texte);
    EXPECT_EQ(CryptageAES::Base64_Decode(c.texte), o);
  }
  // Long input: no line breaks on output.
  TOctets grand(1000, 0x41);
  EXPECT_EQ(CryptageAES::Base64_Encode(grand).find_first_of(u"\r\n"), String::npos);
}

TEST(Cryptage, ServiceCryptographique) {
  // A fresh profile has no default container: the first acquisition creates it.
  crypto::HCRYPTPROV p = 0;
  crypto::CryptAcquireContext(p, u"", u"", crypto::PROV_RSA_AES, crypto::CRYPT_DELETEKEYSET);
  EXPECT_FALSE(crypto::CryptAcquireContext(p, u"", u"", crypto::PROV_RSA_AES, 0));
  EXPECT_EQ(crypto::GetLastError(), crypto::NTE_BAD_KEYSET);
  crypto::HCRYPTPROV prov = WinCrypt::__CryptAcquireContext(crypto::PROV_RSA_AES);
  EXPECT_NE(prov, 0u);
  ASSERT_TRUE(crypto::CryptAcquireContext(p, u"", u"", crypto::PROV_RSA_AES, 0));
  EXPECT_TRUE(crypto::CryptReleaseContext(p, 0));

  // The derived key is the first half of SHA-256 over the UTF-16LE key text:
  // it reads what the reference vector was made with.
  crypto::HCRYPTKEY cle = WinCrypt::__AES128_DeriveKeyFromPassword(prov, K);
  EXPECT_EQ(CryptageAES::Encrypter(cle, u"SELECT 1"), u"o7B6qfMjnCgn0hwQiUle3szrcQct88anNqOM8ayNgQk=");
  CryptageAES::LibererCle(prov, cle);

  // Each failing call raises the operating-system error with the service's code.
  struct {
    const char* nom;
    std::function<void()> appel;
    uint32_t code;
  } cas[] = {
      {"type de fournisseur", [] { WinCrypt::__CryptAcquireContext(crypto::PROV_RSA_FULL); },
       crypto::NTE_BAD_PROV_TYPE},
      {"fournisseur libéré", [prov] { WinCrypt::__AES128_DeriveKeyFromPassword(prov, K); },
       crypto::ERROR_INVALID_HANDLE},
      {"clé libérée", [cle] { CryptageAES::Encrypter(cle, u"x"); }, crypto::NTE_BAD_KEY},
      {"double libération", [prov, cle] { CryptageAES::LibererCle(prov, cle); }, crypto::NTE_BAD_KEY},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    try {
      c.appel();
      ADD_FAILURE() << "pas d'erreur";
    } catch (const rtl::EOSError& e) {
      EXPECT_EQ(e.ErrorCode, Code(c.code));
    }
  }
}

TEST(Cryptage, ChainageEntreAppels) {
  // Whole blocks given in two calls chain as one call would.
  crypto::HCRYPTPROV prov;
  crypto::HCRYPTKEY cle;
  CryptageAES::CreerCle(K, prov, cle);
  std::vector<uint8_t> tout(40, 0x5A), a(tout.begin(), tout.begin() + 32), b(tout.begin() + 32, tout.end());
  ASSERT_TRUE(crypto::CryptEncrypt(cle, 0, true, 0, tout));
  ASSERT_TRUE(crypto::CryptEncrypt(cle, 0, false, 0, a));
  ASSERT_TRUE(crypto::CryptEncrypt(cle, 0, true, 0, b));
  a.insert(a.end(), b.begin(), b.end());
  EXPECT_EQ(a, tout);
  std::vector<uint8_t> coupe(20, 1);
  EXPECT_FALSE(crypto::CryptEncrypt(cle, 0, false, 0, coupe));
  EXPECT_EQ(crypto::GetLastError(), crypto::NTE_BAD_DATA);
  // Decryption in two calls too; the failed call above left no chaining behind.
  std::vector<uint8_t> d1(tout.begin(), tout.begin() + 16), d2(tout.begin() + 16, tout.end());
  ASSERT_TRUE(crypto::CryptDecrypt(cle, 0, false, 0, d1));
  ASSERT_TRUE(crypto::CryptDecrypt(cle, 0, true, 0, d2));
  d1.insert(d1.end(), d2.begin(), d2.end());
  EXPECT_EQ(d1, std::vector<uint8_t>(40, 0x5A));
  CryptageAES::LibererCle(prov, cle);
}

TEST(Cryptage, CleParmiPlusieursThreads) {
  Cle k(K);
  std::vector<std::thread> fils;
  std::atomic<int> erreurs{0};
  for (int t = 0; t < 4; ++t)
    fils.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        String s = u"fil " + rtl::IntToStr(t) + u" " + rtl::IntToStr(i);
        if (CryptageAES::Decrypter(k.h(), CryptageAES::Encrypter(k.h(), s)) != s) ++erreurs;
        if (CryptageAES::Decrypter(K, CryptageAES::Encrypter(K, s)) != s) ++erreurs;
      }
    });
  for (auto& f : fils) f.join();
  EXPECT_EQ(erreurs, 0);
}

TEST(CryptageHexa, VecteursEtAllerRetour) {
  struct {
    const char16_t* cle;
    const char16_t* clair;
    const char16_t* hexa;
  } cas[] = {
      {u"cle", u"Bonjour", u"07000000025A6796B75E8681448CAACC8EB814C1"},
      // A 16-character key contributes only its first 8 characters.
      {u"0123456789ABCDEF", u"Bonjour", u"07000000D78686A4D412B00D02C11189B986D9C3"},
      {u"01234567zzzzzzzz", u"Bonjour", u"07000000D78686A4D412B00D02C11189B986D9C3"},
      {u"cle", u"", u"00000000"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(rtl::ToUtf8(c.clair));
    EXPECT_EQ(CryptageAES::EncrypterAES(c.cle, c.clair), c.hexa);
    EXPECT_EQ(CryptageAES::DecrypterAES(c.cle, c.hexa), c.clair);
  }
  // The count is of ANSI bytes; blanks and control characters at both ends go.
  String t = u"  Société\t générale €\r\n";
  String h = CryptageAES::EncrypterAES(u"clé", t);
  EXPECT_EQ(h.substr(0, 8), u"17000000");
  EXPECT_EQ(h.size(), 8u + 64u);
  EXPECT_EQ(CryptageAES::DecrypterAES(u"clé", h), u"Société\t générale €");
  // Lower-case digits read back too.
  EXPECT_EQ(CryptageAES::DecrypterAES(u"cle", u"07000000025a6796b75e8681448caacc8eb814c1"), u"Bonjour");
}

TEST(CryptageHexa, FluxIncorrects) {
  struct {
    const char16_t* texte;
    const char16_t* message;
  } flux[] = {
      {u"", u"Stream read error"},
      {u"070000", u"Stream read error"},
      {u"07000000025A6796", u"Invalid buffer size for decryption"},
  };
  for (const auto& c : flux) {
    SCOPED_TRACE(rtl::ToUtf8(c.texte));
    try {
      CryptageAES::DecrypterAES(u"cle", c.texte);
      ADD_FAILURE() << "pas d'erreur";
    } catch (const rtl::EStreamError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  EXPECT_THROW(CryptageAES::DecrypterAES(u"cle", u"0700000G"), rtl::EConvertError);
  EXPECT_THROW(CryptageAES::DecrypterAES(u"cle", u"070000000"), rtl::EConvertError);
}

TEST(CryptageHexa, ConversionsHexadecimales) {
  EXPECT_EQ(ChaineVersHexa(TOctets{0x00, 0x0F, 0xA0, 0xFF}), u"000FA0FF");
  EXPECT_EQ(ChaineVersHexa(String(u"Aé€")), u"41E980");  // ANSI bytes
  EXPECT_EQ(HexaVersChaine(u"000fA0Ff"), (TOctets{0x00, 0x0F, 0xA0, 0xFF}));
  EXPECT_EQ(HexaVersChaine(u""), TOctets{});
  EXPECT_THROW(HexaVersChaine(u"0 "), rtl::EConvertError);
}

class Brouillage : public RegistreTest {};

TEST_F(Brouillage, MotsDePasse) {
  struct {
    const char16_t* mdp;
    uint8_t cle;
    bool admin;
    const char16_t* attendu;
  } cas[] = {
      {u"abc", 0x5A, false, u"#3B3839"},
      {u"", 0x5A, false, u"#"},
      {u"abc", 0x5A, true, u"$4C4F4E"},  // key 0x2D
      {u"é", 0x01, false, u"#E8"},        // ANSI byte 0xE9
      {u"€", 0x00, false, u"#80"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(rtl::ToUtf8(c.mdp));
    EXPECT_EQ(BrouillerMotDePasse(c.mdp, c.cle, c.admin), c.attendu);
  }
}

TEST_F(Brouillage, MarqueurAdministrateurParametre) {
  // Not set: refused rather than scrambling nothing.
  EXPECT_THROW(BrouillerMotDePasse(u"", 0x5A, true), EZYMException);
  registry::TRegistry r;
  ASSERT_TRUE(r.OpenKey(u"Software\\VELUN-MORIT\\Certificateur", true));
  r.WriteString(u"MarqueurAdmin", u"abc");
  EXPECT_EQ(BrouillerMotDePasse(u"", 0x5A, true), u"$4C4F4E");
  // A given admin password wins over the marker.
  EXPECT_EQ(BrouillerMotDePasse(u"a", 0x5A, true), u"$4C");
}
