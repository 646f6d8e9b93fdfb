/*
 * Builds the library's exception texts and records where exceptions were raised. Once
 * U_ZYMException_Initialiser has set the capture hook, CapturerPileException stores
 * module-relative return addresses in the exception, TextePileException prints them as hexadecimal
 * lines, and TZYMExceptionAnalyzer parses such text and looks the addresses up in a linker map. A
 * zero address ends a captured block, so the capture keeps zeros out of it.
 */
#include "base/U_ZYMException.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <typeinfo>

#include "base/U_ZYMFichier.h"

std::unique_ptr<TRapporteurErreur> RapporteurErreur;

String EZYMException::ConstruireMessage(const String& Fonction, uint16_t Code, const String& Details) {
  String m = Fonction;
  if (Code != 0) m += u" (" + rtl::IntToStr(Code) + u")";
  return m + u" : " + Details;
}

// The base class is initialised first, so the message is built while Fonction and Details still
// hold their text; the moves into the members come after.
EZYMException::EZYMException(String Fonction, String Details, uint16_t Code)
    : rtl::Exception(ConstruireMessage(Fonction, Code, Details)),
      fonction_(std::move(Fonction)),
      code_(Code),
      details_(std::move(Details)) {}

namespace {

String DetailsEnveloppe(const String& Details, const std::exception& E, bool MasquerClasse) {
  // With Details "Lecture" and a std::runtime_error saying "vide", the result is "Lecture", a line
  // break, then "  [runtime_error]vide".
  String d = Details + u"\n  ";
  if (!MasquerClasse) d += u"[" + NomClasseException(E) + u"]";
  return d + rtl::ExceptionMessage(E);
}

}  // namespace

EZYMException::EZYMException(String Fonction, const std::exception& E, bool MasquerClasse, uint16_t Code)
    : EZYMException(std::move(Fonction), String(), E, MasquerClasse, Code) {}

EZYMException::EZYMException(String Fonction, String Details, const std::exception& E, bool MasquerClasse,
                             uint16_t Code)
    : EZYMException(std::move(Fonction), DetailsEnveloppe(Details, E, MasquerClasse), Code) {}

EZYMException EZYMException::CreateFmt(String Fonction, String Details, std::initializer_list<rtl::FormatArg> Args,
                                       uint16_t Code) {
  return EZYMException(std::move(Fonction), rtl::Format(Details, Args), Code);
}

void EZYMException::Create(const String&) {
  throw rtl::Exception(u"EZYMException.Create(Msg) : Cette méthode ne doit jamais être utilisée !");
}

void EZYMException::CreateFmt(const String&, std::initializer_list<rtl::FormatArg>) {
  throw rtl::Exception(u"EZYMException.Create(Msg, Args) : Cette méthode ne doit jamais être utilisée !");
}

String NomClasseException(const std::exception& E) {
  const char* brut = typeid(E).name();
  int status = 0;
  // The demangled name is allocated with malloc and must be freed here, after nom has copied it;
  // on failure the raw name is used and free gets a null pointer.
  char* lisible = abi::__cxa_demangle(brut, nullptr, nullptr, &status);
  std::string nom = (status == 0 && lisible) ? lisible : brut;
  std::free(lisible);
  size_t p = nom.rfind("::");
  if (p != std::string::npos) nom = nom.substr(p + 2);
  return rtl::FromUtf8(nom);
}

// Inlining would make __builtin_return_address(0) give the caller's own return address, and the
// search below would then start one frame too far out.
[[gnu::noinline]] void CapturerPile(TBlocPile& Bloc, int NbIgnores) {
  Bloc.fill(0);
  if (NbIgnores < 0) NbIgnores = 0;
  // The extra 32 entries leave room for frames skipped below, so that they need not cost slots of
  // the block.
  constexpr int Max = static_cast<int>(std::tuple_size_v<TBlocPile>) + 32;
  void* adresses[Max];
  int n = backtrace(adresses, Max);
  // The list starts at our caller, wherever the capture itself (and an
  // interceptor of it, under the sanitizers) put its own frames.
  void* appelant = __builtin_return_address(0);
  int debut = 1;
  for (int i = 0; i < n; ++i)
    if (adresses[i] == appelant) {
      debut = i;
      break;
    }
  size_t slot = 0;
  for (int i = debut + NbIgnores; i < n && slot < Bloc.size(); ++i) {
    Dl_info info{};
    if (!dladdr(adresses[i], &info) || !info.dli_fbase) continue;
    uintptr_t decalage = reinterpret_cast<uintptr_t>(adresses[i]) - reinterpret_cast<uintptr_t>(info.dli_fbase);
    // An offset of 0 would read as the end of the block, and one above 32 bits would be cut by the
    // cast.
    if (decalage == 0 || decalage > UINT32_MAX) continue;
    Bloc[slot++] = static_cast<uint32_t>(decalage);
  }
}

String FormaterPile(const TBlocPile& Bloc) {
  String out;
  for (uint32_t a : Bloc) {
    if (a == 0) break;
    out += u"$" + rtl::IntToHex(a, 8) + u"\r\n";
  }
  return out;
}

void CapturerPileException(rtl::Exception& E) {
  TBlocPile bloc;
  // The 1 drops the frame of this hook function, so the stack begins with the code that called it.
  CapturerPile(bloc, 1);
  auto& pile = E.StackInfo();
  pile.clear();
  for (uint32_t a : bloc) {
    if (a == 0) break;
    pile.push_back(a);
  }
}

String TextePileException(const rtl::Exception& E) {
  TBlocPile bloc{};
  const auto& pile = E.StackInfo();
  for (size_t i = 0; i < pile.size() && i < bloc.size(); ++i) bloc[i] = static_cast<uint32_t>(pile[i]);
  return FormaterPile(bloc);
}

void LibererPileException(rtl::Exception& E) {
  E.StackInfo().clear();
  E.StackInfo().shrink_to_fit();
}

void InstallerCapturePile() { rtl::Exception::SetCaptureHook(&CapturerPileException); }
void RetirerCapturePile() { rtl::Exception::SetCaptureHook(nullptr); }

TZYMExceptionAnalyzer::TZYMExceptionAnalyzer(const String& FichierMap) {
  if (!ZYMFichier::Existe(FichierMap))
    throw rtl::Exception(
        rtl::Format(u"Le fichier map %s n'existe pas ou n'a pas réussi à être chargé", {FichierMap}));
  Map = std::make_unique<TMAPCollection>();
  Map->LoadFromFile(FichierMap);
}

String TZYMExceptionAnalyzer::ObtenirPileAppel(const String& Pile) const {
  String out;
  size_t i = 0;
  auto blanc = [](char16_t c) { return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t'; };
  while (i < Pile.size()) {
    while (i < Pile.size() && blanc(Pile[i])) ++i;
    size_t j = i;
    while (j < Pile.size() && !blanc(Pile[j])) ++j;
    if (j == i) break;
    String morceau = Pile.substr(i, j - i);
    i = j;
    int64_t v;
    // One bad piece raises and abandons the whole text, lines already described included. The x
    // test refuses "0x1A" even if the conversion accepts it.
    if (!rtl::TryStrToInt64(morceau, v) || v < 0 || v > 0xFFFFFFFFLL ||
        morceau.find_first_of(u"xX") != String::npos)
      throw rtl::EConvertError(u"'" + morceau + u"' n'est pas une valeur entière correcte");
    String d = DecrireAdresse(static_cast<uint32_t>(v));
    if (!d.empty()) out += d + u"\r\n";
  }
  return out;
}

String TZYMExceptionAnalyzer::DecrireAdresse(uint32_t Adresse) const {
  // Frames of other modules can lie below this module's code base: they
  // have no description here.
  if (Adresse < Map->CodeBase()) return String();
  uint32_t dep = 0;
  String texte;
  String nom = Map->GetNearestSymbol(Adresse, dep);
  if (nom.empty()) return texte;
  texte = nom + u" : $" + rtl::IntToHex(dep, 1);
  if (Map->HasLines() && dep < 0x40000) {
    uint32_t dep2 = 0;
    // Adresse - dep is where the symbol starts: for $1234 with dep $34 that is $1200. Its line is
    // shown next to the current one when a line record lies at most $2000 bytes from that start.
    int32_t debut = Map->GetNearestLine(Adresse - dep, dep2);
    if (dep2 <= 0x2000) {
      uint32_t dep3 = 0;
      int32_t courante = Map->GetNearestLine(Adresse, dep3);
      texte += u" (ligne " + rtl::IntToStr(courante) + u", debut fonction ligne " + rtl::IntToStr(debut) + u")";
    }
  }
  return texte;
}

void U_ZYMException_Initialiser() {
  InstallerCapturePile();
  // A reporter set before this call is dropped, so install one afterwards.
  RapporteurErreur.reset();
}

void U_ZYMException_Finaliser() {
  RetirerCapturePile();
  RapporteurErreur.reset();
}
