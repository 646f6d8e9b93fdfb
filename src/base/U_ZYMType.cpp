/*
 * Converts and tests values: text to numbers and back, text clean-up and replacement, Booleans,
 * decimals compared with a tolerance, constant-array arguments and OEM text. The methods keep no
 * state of their own, but the parsing of decimal numbers depends on the run time's default format
 * settings. The IgnorerEspace variants strip blanks and hand over to the plain ones, where
 * RenvoyerException chooses between an exception and 0. Some methods change their argument in
 * place, notably ExtraireEltSyntaxical, which shortens the text it reads at each call.
 */
#include "base/U_ZYMType.h"

#include <cmath>
#include <limits>

#include "base/U_ZYMException.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Json.h"

namespace {

[[noreturn]] void ErreurEntier(const String& s) {
  throw rtl::EConvertError(u"'" + s + u"' n'est pas une valeur entière correcte");
}

// Removes U+0020 wherever it stands and, on request, the no-break space U+00A0; tabs and line ends
// stay.
String SansBlancs(const String& s, bool aussiInsecables) {
  String out;
  out.reserve(s.size());
  for (char16_t c : s)
    if (c != u' ' && !(aussiInsecables && c == u'\u00A0')) out.push_back(c);
  return out;
}

}  // namespace

// ---- ZYMChaine ----

String ZYMChaine::ExtraireEltSyntaxical(String& Chaine, const String& Separateur, bool Inverse) {
  if (Chaine.empty()) return String();
  // An empty separator counts as not found. It would otherwise match without removing anything,
  // and a loop that runs until Chaine is empty would never end.
  size_t p = Separateur.empty() ? String::npos : (Inverse ? Chaine.rfind(Separateur) : Chaine.find(Separateur));
  String r;
  if (p == String::npos) {
    // Last element: the swap leaves Chaine empty. Taken from A;B;C, successive calls give A, B, C,
    // or C, B, A with Inverse.
    r.swap(Chaine);
    return r;
  }
  if (Inverse) {
    r = Chaine.substr(p + Separateur.size());
    Chaine.resize(p);
  } else {
    r = Chaine.substr(0, p);
    Chaine.erase(0, p + Separateur.size());
  }
  return r;
}

String ZYMChaine::ExtraireEltSyntaxical(String& Chaine, char16_t Separateur, bool Inverse) {
  return ExtraireEltSyntaxical(Chaine, String(1, Separateur), Inverse);
}

int ZYMChaine::CompterOccurences(const String& Chaine, const String& SousChaine) {
  if (SousChaine.empty()) return 0;
  int n = 0;
  // Matches do not overlap: aa is counted twice in aaaa, at 0 and 2. The step is the length of
  // SousChaine, which is why an empty one is turned away above.
  for (size_t p = Chaine.find(SousChaine); p != String::npos; p = Chaine.find(SousChaine, p + SousChaine.size())) ++n;
  return n;
}

bool ZYMChaine::PossedeOccurence(const String& Chaine, const String& SousChaine) {
  return CompterOccurences(Chaine, SousChaine) > 0;
}

int ZYMChaine::PosIgnoreCase(const String& SousChaine, const String& Chaine) {
  return rtl::Pos(rtl::UpperCase(SousChaine), rtl::UpperCase(Chaine));
}

String ZYMChaine::Remplacer(const String& Chaine, const std::vector<String>& Liste, const String& NouvelleValeur,
                            rtl::TReplaceFlags Flags) {
  String r = Chaine;
  // Each pass works on the result of the one before, so the order of Liste matters: replacing all
  // of A, then all of B, in AB by xB gives xBB, then xxBxB.
  for (const auto& a : Liste) r = rtl::StringReplace(r, a, NouvelleValeur, Flags);
  return r;
}

String ZYMChaine::RemplacerHorsChaines(const String& Chaine, const String& AncienneValeur,
                                       const String& NouvelleValeur) {
  if (AncienneValeur.empty() ||
      rtl::AnsiUpperCase(Chaine).find(rtl::AnsiUpperCase(AncienneValeur)) == String::npos)
    return Chaine;
  auto remplacer = [&](rtl::StringView morceau) {
    return rtl::StringReplace(morceau, AncienneValeur, NouvelleValeur, rtl::rfReplaceAll | rtl::rfIgnoreCase);
  };
  String out;
  size_t i = 0;
  const size_t n = Chaine.size();
  while (i < n) {
    // Takes the next opening quote of either kind. The text before it is replaced on its own, so a
    // match cannot run across a string: with x replaced by y, x='x' x becomes y='x' y.
    size_t q = Chaine.find_first_of(u"\"'", i);
    if (q == String::npos) {
      out += remplacer(rtl::StringView(Chaine).substr(i));
      break;
    }
    out += remplacer(rtl::StringView(Chaine).substr(i, q - i));
    // Closed by the same mark only, so an apostrophe inside double quotes is plain text. A doubled
    // quote reads as one string ending and another starting, which also leaves both untouched.
    size_t fin = Chaine.find(Chaine[q], q + 1);
    if (fin == String::npos) {
      // A string never closed: the rest stays as it is.
      out += Chaine.substr(q);
      break;
    }
    out += Chaine.substr(q, fin - q + 1);
    i = fin + 1;
  }
  return out;
}

String ZYMChaine::RemplacerHorsChaines(const String& Chaine, const std::vector<String>& Liste,
                                       const String& NouvelleValeur) {
  String r = Chaine;
  for (const auto& a : Liste) r = RemplacerHorsChaines(r, a, NouvelleValeur);
  return r;
}

String ZYMChaine::ConvertirCaracteresEtendus(const String& Chaine) {
  String out;
  out.reserve(Chaine.size());
  for (char16_t c : Chaine) {
    // Works on character codes and keeps the case; 215 and 247 are absent from the ranges because
    // they are the signs × and ÷. Ligatures give two letters, so the result can be longer than the
    // input: Œuf becomes OEuf.
    if (c >= 192 && c <= 197) out += u'A';
    else if (c == 198) out += u"AE";
    else if (c == 199) out += u'C';
    else if (c >= 200 && c <= 203) out += u'E';
    else if (c >= 204 && c <= 207) out += u'I';
    else if (c == 208) out += u'D';
    else if (c == 209) out += u'N';
    else if ((c >= 210 && c <= 214) || c == 216) out += u'O';
    else if (c >= 217 && c <= 220) out += u'U';
    else if (c == 221 || c == 376) out += u'Y';
    else if (c >= 224 && c <= 229) out += u'a';
    else if (c == 230) out += u"ae";
    else if (c == 231) out += u'c';
    else if (c >= 232 && c <= 235) out += u'e';
    else if (c >= 236 && c <= 239) out += u'i';
    else if (c == 241) out += u'n';
    else if ((c >= 242 && c <= 246) || c == 248) out += u'o';
    else if (c >= 249 && c <= 252) out += u'u';
    else if (c == 253 || c == 255) out += u'y';
    else if (c == 338) out += u"OE";
    else if (c == 339) out += u"oe";
    else if (c == 352) out += u'S';
    else if (c == 353) out += u's';
    else out += c;
  }
  return out;
}

String ZYMChaine::ConvertirEnMajuscule(const String& ChaineEntree) {
  String out = ChaineEntree;
  // Accents go while lower case is raised: été becomes ETE. Characters outside the list, such as
  // an É already in upper case, stay as they are, and the length does not change.
  for (auto& c : out) {
    switch (c) {
      case u'à': case u'â': case u'ä': c = u'A'; break;
      case u'é': case u'è': case u'ê': case u'ë': c = u'E'; break;
      case u'î': case u'ï': c = u'I'; break;
      case u'ô': case u'ö': c = u'O'; break;
      case u'ù': case u'û': case u'ü': c = u'U'; break;
      default:
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    }
  }
  return out;
}

int32_t ZYMChaine::ConvertirEnEntier(const String& Chaine, bool RenvoyerException) {
  // Empty text is 0 even when RenvoyerException is true; only text that is there but does not
  // parse can throw.
  if (Chaine.empty()) return 0;
  int32_t v;
  if (rtl::TryStrToInt(Chaine, v)) return v;
  if (RenvoyerException) ErreurEntier(Chaine);
  return 0;
}

int32_t ZYMChaine::ConvertirEnEntierIgnorerEspace(const String& Chaine, bool RenvoyerException) {
  // 1 234 becomes 1234 before parsing. A text made only of blanks becomes empty and so gives 0
  // without an exception.
  return ConvertirEnEntier(SansBlancs(rtl::Trim(Chaine), true), RenvoyerException);
}

int32_t ZYMChaine::ConvertirEnEntier64(const String& Chaine, bool RenvoyerException) {
  if (Chaine.empty()) return 0;
  int64_t v;
  // Parsed on 64 bits but returned on 32, so the range is tested before the cast: 3000000000
  // parses, exceeds 2147483647 and is treated as invalid text.
  if (rtl::TryStrToInt64(Chaine, v) && v >= std::numeric_limits<int32_t>::min() &&
      v <= std::numeric_limits<int32_t>::max())
    return static_cast<int32_t>(v);
  if (RenvoyerException) ErreurEntier(Chaine);
  return 0;
}

int32_t ZYMChaine::ConvertirEnEntier64IgnorerEspace(const String& Chaine, bool RenvoyerException) {
  return ConvertirEnEntier64(SansBlancs(rtl::Trim(Chaine), true), RenvoyerException);
}

double ZYMChaine::ConvertirEnDouble(const String& Chaine, bool RenvoyerException) {
  if (Chaine.empty()) return 0;
  double d;
  if (rtl::TryStrToFloat(Chaine, d)) return d;
  if (RenvoyerException) throw rtl::EConvertError(u"'" + Chaine + u"' n'est pas une valeur en virgule flottante correcte");
  return 0;
}

double ZYMChaine::ConvertirEnDoubleIgnorerEspace(const String& Chaine, bool RenvoyerException) {
  String t = SansBlancs(rtl::Trim(Chaine), true);
  char16_t sep = rtl::DefaultFormatSettings().DecimalSeparator;
  // Point and comma both become the separator in force, so 12.5 and 12,5 read alike. A text with
  // both, such as 1,234.5, ends up with two decimal separators and is no valid number.
  for (auto& c : t)
    if (c == u'.' || c == u',') c = sep;
  return ConvertirEnDouble(t, RenvoyerException);
}

rtl::Currency ZYMChaine::ConvertirChaineEnCurr(const String& Chaine) {
  String t = rtl::Trim(Chaine);
  if (t.empty()) return rtl::Currency();
  const auto& fs = rtl::DefaultFormatSettings();
  // Done before the thousands separator is removed: where that is a point and the decimal
  // separator a comma, 12.5 becomes 12,5, while the reverse order would give 125.
  if (fs.DecimalSeparator != u'.')
    for (auto& c : t)
      if (c == u'.') c = fs.DecimalSeparator;
  String u;
  for (char16_t c : t)
    if (c != u' ' && c != fs.ThousandSeparator) u.push_back(c);
  return rtl::StrToCurr(u);
}

String ZYMChaine::ConvertirCodeNumSurNDigits(int32_t Code, int32_t NbDigits) {
  if (Code == -1) return String();
  // The precision pads with zeros but never cuts: 7 on 3 digits gives 007, and 12345 gives 12345.
  return rtl::Format(u"%.*d", {NbDigits, Code});
}

String ZYMChaine::ConvertirCodeNumSurNDigits(const String& Code, int32_t NbDigits) {
  int32_t v;
  if (!rtl::TryStrToInt(Code, v))
    throw EZYMException(u"ZYMChaine.ConvertirCodeNumSurNDigits()",
                        u"Le code donné \"" + Code + u"\" doit être de type numérique pour être traité", 0);
  return ConvertirCodeNumSurNDigits(v, NbDigits);
}

String ZYMChaine::ConvertirCodeNumSur2Digits(int32_t Code) { return ConvertirCodeNumSurNDigits(Code, 2); }
String ZYMChaine::ConvertirCodeNumSur2Digits(const String& Code) { return ConvertirCodeNumSurNDigits(Code, 2); }

String ZYMChaine::SupprimerEspaces(const String& Chaine) { return SansBlancs(Chaine, false); }
String ZYMChaine::RetirerEspaces(const String& S) { return SansBlancs(S, true); }

// The length error of TZYMWPChaine is raised again as an EZYMException with the same message, so
// callers can catch that type alone for it.
void ZYMChaine::ConvertirEnShortString(const String& Chaine, ShortString& Result) {
  try {
    TZYMWPChaine::ConvertirEnShortString(Chaine, Result);
  } catch (const EZYMWPTailleChaineException& e) {
    throw EZYMException(u"ZYMChaine.ConvertirEnShortString()", e.Message(), 0);
  }
}

String ZYMChaine::ConvertirEnOEM(const String& Src) {
  String out;
  out.reserve(Src.size());
  for (char16_t c : Src) {
    // The euro sign is kept as it is; every other character becomes the value of its OEM byte,
    // held in one char16_t, or ? when there is no byte.
    if (c == u'€') {
      out.push_back(c);
      continue;
    }
    std::string b = rtl::ToOem(rtl::StringView(&c, 1));
    out.push_back(b.empty() ? u'?' : static_cast<char16_t>(static_cast<unsigned char>(b[0])));
  }
  return out;
}

void ZYMChaine::ConvertirListeOEMEnChar(rtl::TStrings& ListeOEM) {
  String dst;
  ZYMOEM::ConvertirEnChar(ListeOEM.Text(), dst);
  ListeOEM.SetText(dst);
}

int ZYMChaine::LastIndexOfAny(const String& S, const std::vector<String>& AChercher) {
  int best = -1;
  for (const auto& a : AChercher) {
    // rfind of an empty text gives the length of S, which would beat every real match.
    if (a.empty()) continue;
    size_t p = S.rfind(a);
    if (p != String::npos && static_cast<int>(p) > best) best = static_cast<int>(p);
  }
  return best;
}

String ZYMChaine::Tronquer(const String& S, int TailleMax, bool DernierMotEntier) {
  if (TailleMax >= static_cast<int>(S.size())) return S;
  // Three places are kept for the dots: abcdefgh cut to 6 gives abc and then the dots. At 3 or
  // less nothing of S is left.
  String r = TailleMax - 3 > 0 ? S.substr(0, static_cast<size_t>(TailleMax - 3)) : String();
  if (DernierMotEntier) {
    int p = LastIndexOfAny(S, SeparateursMots);
    if (p > 0 && static_cast<size_t>(p) < r.size()) r.resize(static_cast<size_t>(p));
  }
  return r + u"...";
}

bool ZYMChaine::EstAlphaNumerique(const String& S, bool Espace) {
  for (char16_t c : S) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    bool ok = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (Espace && c == u' ');
    if (!ok) return false;
  }
  return true;
}

void ZYMChaine::CaracteresCodeAutorise(char16_t& Key, bool AutoriserDiese, bool AutoriserMeta) {
  // Key is changed in place: a becomes A, and a refused character becomes 0. Code 8, backspace in
  // ASCII, passes.
  if (Key >= u'a' && Key <= u'z') Key = static_cast<char16_t>(Key - 32);
  if (Key == 8 || (Key >= u'0' && Key <= u'9') || (Key >= u'A' && Key <= u'Z') || Key == u'_') return;
  if (AutoriserDiese && Key == u'#') return;
  if (AutoriserMeta && (Key == u'*' || Key == u'-' || Key == u'?' || Key == u'[' || Key == u']')) return;
  Key = 0;
}

bool ZYMChaine::EstDebutJSON(const String& Chaine) {
  // rfind from position 0 is a starts-with test. Only the first characters are looked at and
  // nothing is parsed: a blank after the brace or an array of numbers such as [1,2] gives false.
  if (Chaine.rfind(u"{\"", 0) == 0 || Chaine.rfind(u"[{\"", 0) == 0) return true;
  return EstJSONVide(Chaine);
}

bool ZYMChaine::EstJSONVide(const String& Chaine) { return Chaine == u"{}" || Chaine == u"[]"; }

String ZYMChaine::RecupererValeurJSON(const String& CleChercher, const rtl::TJSONObject& JsonObjectAChercher) {
  const rtl::TJSONValue* v = JsonObjectAChercher.FindValue(CleChercher);
  // A missing key, a null, an object and an array all give an empty text, so the caller cannot
  // tell them from an empty string value.
  if (!v) return String();
  switch (v->kind()) {
    case rtl::TJSONValue::Kind::String:
    case rtl::TJSONValue::Kind::Number:
    case rtl::TJSONValue::Kind::True:
    case rtl::TJSONValue::Kind::False:
      return v->Value();
    default:
      return String();
  }
}

bool ZYMChaine::EstUnEntier(const String& Chaine) {
  int64_t v;
  // Blanks are dropped first and the limit is 64 bits: 1 234 and 3000000000 are accepted, though
  // ConvertirEnEntier takes neither.
  return rtl::TryStrToInt64(SupprimerEspaces(Chaine), v);
}

bool ZYMChaine::EstUnEntierFlottant(const String& Chaine) {
  double d;
  return rtl::TryStrToFloat(SupprimerEspaces(Chaine), d);
}

String ZYMChaine::SupprimerCaractereNonEntier(const String& Chaine) {
  String out;
  for (char16_t c : Chaine)
    if (c >= u'0' && c <= u'9') out.push_back(c);
  return out;
}

String ZYMChaine::ConvertirUTF8EnString(const String& Ligne) {
  rtl::StringView l = Ligne;
  // Ligne holds UTF-8 bytes read as ANSI characters, so a byte order mark shows as these three
  // characters. ToAnsi gives the bytes back and FromUtf8 decodes them: Ã© is C3 A9, which is é.
  if (l.substr(0, 3) == u"ï»¿") l.remove_prefix(3);
  return rtl::FromUtf8(rtl::ToAnsi(l));
}

// ---- ZYMBooleen ----

String ZYMBooleen::ConvertirEnChaine(bool Bool) { return Bool ? u"True" : u"False"; }

bool ZYMBooleen::ObtenirDepuisChaine(const String& ChaineBool) {
  // Case and blanks around the text do not matter, but an unknown or empty text throws rather than
  // counting as false.
  String t = rtl::UpperCase(rtl::Trim(ChaineBool));
  if (t == u"TRUE" || t == u"VRAI" || t == u"1") return true;
  if (t == u"FALSE" || t == u"FAUX" || t == u"0") return false;
  throw EZYMException::CreateFmt(u"ZYMBooleen.ObtenirDepuisChaine()",
                                 u"La valeur %s ne peut être interprétée en valeur booléenne", {ChaineBool}, 0);
}

// ---- ZYMDecimal ----

int ZYMDecimal::Comparer(long double V1, long double V2, long double Ecart) {
  if (Ecart < 0) Ecart = 1e-8L;
  // Needed for infinities: the difference of two equal ones is not a number and would fail the
  // tolerance test below.
  if (V1 == V2) return 0;
  long double d = std::fabs(V1) - std::fabs(V2);
  // The limit itself counts as equal: 10 and 9.5 give 0 with an Ecart of 0.5, and 1 with 0.4.
  if (std::fabs(d) <= Ecart) return 0;
  return d > 0 ? 1 : -1;
}

// These tests all read the result of Comparer, so for the same arguments exactly one of
// EstSuperieur, EstInferieur and EstEgal is true.
bool ZYMDecimal::EstSuperieur(long double V1, long double V2, long double Ecart) { return Comparer(V1, V2, Ecart) == 1; }
bool ZYMDecimal::EstSuperieurOuEgal(long double V1, long double V2, long double Ecart) {
  return Comparer(V1, V2, Ecart) >= 0;
}
bool ZYMDecimal::EstInferieur(long double V1, long double V2, long double Ecart) { return Comparer(V1, V2, Ecart) == -1; }
bool ZYMDecimal::EstInferieurOuEgal(long double V1, long double V2, long double Ecart) {
  return Comparer(V1, V2, Ecart) <= 0;
}
bool ZYMDecimal::EstEgal(long double V1, long double V2, long double Ecart) { return Comparer(V1, V2, Ecart) == 0; }
bool ZYMDecimal::EstDifferent(long double V1, long double V2, long double Ecart) { return Comparer(V1, V2, Ecart) != 0; }

// ---- TVarRec, ZYMVarRec, ZYMVariant ----

TVarRec TVarRec::Texte(Type t, const String& s) {
  TVarRec r(s);
  r.type_ = t;
  return r;
}

TVarRec TVarRec::Reference(Type t, const void* p) {
  TVarRec r(0);
  r.type_ = t;
  // Only the address is kept, so the object must outlive the TVarRec.
  r.p_ = p;
  return r;
}

String ZYMVarRec::ConvertirEnChaine(const TVarRec& Value) {
  using T = TVarRec::Type;
  switch (Value.VType()) {
    case T::Integer:
    case T::Int64:
      return rtl::IntToStr(Value.AsInt());
    case T::Boolean:
      // ZYMBooleen::ConvertirEnChaine gives True and False instead; ObtenirDepuisChaine reads both
      // pairs.
      return Value.AsInt() ? u"VRAI" : u"FAUX";
    case T::Char: case T::WideChar: case T::ShortString: case T::PChar: case T::PWideChar: case T::AnsiString:
    case T::WideString: case T::UnicodeString:
      return Value.AsText();
    case T::Extended:
      return rtl::FloatToStr(Value.AsDouble());
    case T::Currency:
      return rtl::CurrToStr(rtl::Currency::FromRaw(Value.AsInt()));
    case T::Variant:
      return ZYMVariant::ConvertirEnChaine(Value.AsVariant());
    default:
      throw EZYMException(u"ZYMVarRec.ConvertirEnChaine()",
                          u"Type de paramêtre pour l'array de constantes non géré !", 0);
  }
}

String ZYMVariant::ConvertirEnChaine(const rtl::Variant& V) {
  switch (V.VarType()) {
    case rtl::varSingle:
    case rtl::varDouble:
      return rtl::FloatToStr(V.RawDouble());
    case rtl::varCurrency:
      return rtl::CurrToStr(rtl::Currency::FromRaw(V.RawInt()));
    case rtl::varDate:
      return rtl::DateTimeToStr(V.RawDouble());
    default:
      return rtl::VarToStr(V);
  }
}

// ---- ZYMOEM, ZYMMemo ----

bool ZYMOEM::ConvertirEnChar(const String& Src, String& Dst) {
  Dst.clear();
  Dst.reserve(Src.size());
  for (char16_t c : Src) {
    std::string b = rtl::ToAnsi(rtl::StringView(&c, 1));
    unsigned char o = b.empty() ? '?' : static_cast<unsigned char>(b[0]);
    // The ANSI byte of each character is read again as an OEM byte; 0x80, the euro sign in
    // Windows-1252, is taken out of that path and stays a euro sign.
    if (o == 0x80) Dst.push_back(u'€');
    else Dst += rtl::FromOem(std::string(1, static_cast<char>(o)));
  }
  return true;
}

String ZYMMemo::Formater(const String& Memo) {
  // Takes off one closing zero character at most; with two, one stays.
  if (!Memo.empty() && Memo.back() == 0) return Memo.substr(0, Memo.size() - 1);
  return Memo;
}
