// Text and value utilities: the token reader, number conversions with the
// choice between failing and returning 0, accent folding, replacement
// outside quoted text, the OEM code page, booleans, tolerant decimals,
// open-array elements and variants.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "base/U_ZYMWPChaine.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Json.h"
#include "platform/rtl/String.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"

// The quote characters RemplacerHorsChaines knows, and the word separators of Tronquer.
inline const std::vector<String> CaracteresGuillemets = {u"\"", u"'"};
inline const std::vector<String> SeparateursMots = {u" ", u"\r\n", u"\x0B"};

class ZYMChaine {
 public:
  ZYMChaine() = delete;

  // The text before the first Separateur (after the last when Inverse);
  // Chaine keeps the rest. Without Separateur in Chaine the whole text is
  // given and Chaine is emptied.
  static String ExtraireEltSyntaxical(String& Chaine, const String& Separateur, bool Inverse = false);
  static String ExtraireEltSyntaxical(String& Chaine, char16_t Separateur, bool Inverse = false);

  static int CompterOccurences(const String& Chaine, const String& SousChaine);
  static bool PossedeOccurence(const String& Chaine, const String& SousChaine);
  static int PosIgnoreCase(const String& SousChaine, const String& Chaine);
  static String Remplacer(const String& Chaine, const std::vector<String>& Liste, const String& NouvelleValeur,
                          rtl::TReplaceFlags Flags = rtl::rfReplaceAll | rtl::rfIgnoreCase);
  static String RemplacerHorsChaines(const String& Chaine, const String& AncienneValeur,
                                     const String& NouvelleValeur);
  static String RemplacerHorsChaines(const String& Chaine, const std::vector<String>& Liste,
                                     const String& NouvelleValeur);
  static String RemplacerHorsChaines(const String& Chaine, std::initializer_list<String> Liste,
                                     const String& NouvelleValeur) {
    return RemplacerHorsChaines(Chaine, std::vector<String>(Liste), NouvelleValeur);
  }
  static String ConvertirCaracteresEtendus(const String& Chaine);
  static String ConvertirEnMajuscule(const String& ChaineEntree);

  // Conversions: a text that does not convert raises rtl::EConvertError when
  // RenvoyerException, else gives 0; an empty text gives 0 either way.
  static int32_t ConvertirEnEntier(const String& Chaine, bool RenvoyerException);
  static int32_t ConvertirEnEntierIgnorerEspace(const String& Chaine, bool RenvoyerException);
  // Read as 64 bits, but the result is 32-bit: a value outside fails.
  static int32_t ConvertirEnEntier64(const String& Chaine, bool RenvoyerException);
  static int32_t ConvertirEnEntier64IgnorerEspace(const String& Chaine, bool RenvoyerException);
  static double ConvertirEnDouble(const String& Chaine, bool RenvoyerException);
  static double ConvertirEnDoubleIgnorerEspace(const String& Chaine, bool RenvoyerException);
  static rtl::Currency ConvertirChaineEnCurr(const String& Chaine);

  static String ConvertirCodeNumSurNDigits(int32_t Code, int32_t NbDigits);
  static String ConvertirCodeNumSurNDigits(const String& Code, int32_t NbDigits);
  static String ConvertirCodeNumSur2Digits(int32_t Code);
  static String ConvertirCodeNumSur2Digits(const String& Code);

  static String SupprimerEspaces(const String& Chaine);
  static String RetirerEspaces(const String& S);
  static void ConvertirEnShortString(const String& Chaine, ShortString& Result);
  static String ConvertirEnOEM(const String& Src);
  static void ConvertirListeOEMEnChar(rtl::TStrings& ListeOEM);
  static int LastIndexOfAny(const String& S, const std::vector<String>& AChercher);
  static String Tronquer(const String& S, int TailleMax, bool DernierMotEntier);
  static bool EstAlphaNumerique(const String& S, bool Espace);
  static void CaracteresCodeAutorise(char16_t& Key, bool AutoriserDiese, bool AutoriserMeta);
  static bool EstDebutJSON(const String& Chaine);
  static bool EstJSONVide(const String& Chaine);
  // The value at the path ("a.b[0].c") as text; empty when absent or not a scalar.
  static String RecupererValeurJSON(const String& CleChercher, const rtl::TJSONObject& JsonObjectAChercher);
  static bool EstUnEntier(const String& Chaine);
  static bool EstUnEntierFlottant(const String& Chaine);
  static String SupprimerCaractereNonEntier(const String& Chaine);
  static String ConvertirUTF8EnString(const String& Ligne);
};

class ZYMBooleen {
 public:
  ZYMBooleen() = delete;
  static String ConvertirEnChaine(bool Bool);
  // "TRUE", "VRAI", "1" / "FALSE", "FAUX", "0" (trimmed, any case); any
  // other text raises EZYMException.
  static bool ObtenirDepuisChaine(const String& ChaineBool);
};

// Comparisons within a tolerance Ecart (below 0: 1e-8). The magnitudes are
// compared, not the signed values: -5 counts as greater than 3.
class ZYMDecimal {
 public:
  ZYMDecimal() = delete;
  static bool EstSuperieur(long double V1, long double V2, long double Ecart = -1);
  static bool EstSuperieurOuEgal(long double V1, long double V2, long double Ecart = -1);
  static bool EstInferieur(long double V1, long double V2, long double Ecart = -1);
  static bool EstInferieurOuEgal(long double V1, long double V2, long double Ecart = -1);
  static bool EstEgal(long double V1, long double V2, long double Ecart = -1);
  static bool EstDifferent(long double V1, long double V2, long double Ecart = -1);
  static int Comparer(long double V1, long double V2, long double Ecart);
};

// One element of an open array of values.
class TVarRec {
 public:
  enum class Type {
    Integer, Int64, Boolean, Char, WideChar, ShortString, PChar, PWideChar, AnsiString, WideString,
    UnicodeString, Extended, Currency, Variant, Pointer, Object, Class, Interface
  };
  TVarRec(int v) : type_(Type::Integer), i_(v) {}
  TVarRec(long v) : type_(Type::Int64), i_(v) {}
  TVarRec(long long v) : type_(Type::Int64), i_(v) {}
  TVarRec(bool v) : type_(Type::Boolean), i_(v) {}
  TVarRec(char16_t c) : type_(Type::WideChar), s_(1, c) {}
  TVarRec(const char16_t* s) : type_(Type::PWideChar), s_(s ? s : u"") {}
  TVarRec(const String& s) : type_(Type::UnicodeString), s_(s) {}
  TVarRec(double v) : type_(Type::Extended), d_(v) {}
  TVarRec(long double v) : type_(Type::Extended), d_(static_cast<double>(v)) {}
  TVarRec(rtl::Currency v) : type_(Type::Currency), i_(v.Raw()) {}
  TVarRec(const rtl::Variant& v) : type_(Type::Variant), v_(v) {}
  // Texts of the other text kinds, and references of the kinds that carry no text.
  static TVarRec Texte(Type t, const String& s);
  static TVarRec Reference(Type t, const void* p);

  Type VType() const { return type_; }
  int64_t AsInt() const { return i_; }
  double AsDouble() const { return d_; }
  const String& AsText() const { return s_; }
  const rtl::Variant& AsVariant() const { return v_; }
  const void* AsPointer() const { return p_; }

 private:
  Type type_;
  int64_t i_ = 0;
  double d_ = 0;
  String s_;
  rtl::Variant v_;
  const void* p_ = nullptr;
};

class ZYMVarRec {
 public:
  ZYMVarRec() = delete;
  static String ConvertirEnChaine(const TVarRec& Value);
};

class ZYMVariant {
 public:
  ZYMVariant() = delete;
  static String ConvertirEnChaine(const rtl::Variant& V);
};

class ZYMOEM {
 public:
  ZYMOEM() = delete;
  // Src's characters taken as their ANSI bytes and read in the OEM code
  // page; a source byte 0x80 (the euro sign) stays the euro sign.
  static bool ConvertirEnChar(const String& Src, String& Dst);
};

class ZYMMemo {
 public:
  ZYMMemo() = delete;
  // The text without a last character #0.
  static String Formater(const String& Memo);
};
