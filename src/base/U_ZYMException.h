// The application library's exception, the call-stack capture of every
// raised exception and the optional process-wide error reporter.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>

#include "base/U_LeakCheck.MapFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/String.h"

class EZYMException : public rtl::Exception {
 public:
  EZYMException(String Fonction, String Details, uint16_t Code = 0);
  // Details becomes Details, #10, two blanks, "[" + E's class + "]" (unless
  // MasquerClasse), then E's message.
  EZYMException(String Fonction, const std::exception& E, bool MasquerClasse = false, uint16_t Code = 0);
  EZYMException(String Fonction, String Details, const std::exception& E, bool MasquerClasse = false,
                uint16_t Code = 0);

  static EZYMException CreateFmt(String Fonction, String Details, std::initializer_list<rtl::FormatArg> Args,
                                 uint16_t Code = 0);

  // The run time's message-only forms are refused: they raise the base
  // exception, never an EZYMException.
  [[noreturn]] static void Create(const String& Msg);
  [[noreturn]] static void CreateFmt(const String& Msg, std::initializer_list<rtl::FormatArg> Args);

  const String& Fonction() const { return fonction_; }
  uint16_t Code() const { return code_; }
  const String& Details() const { return details_; }

  // Fonction, " (" Code ")" when Code is not 0, " : ", Details.
  static String ConstruireMessage(const String& Fonction, uint16_t Code, const String& Details);

 private:
  String fonction_;
  uint16_t code_;
  String details_;
};

// The class name of an exception as the run time shows it (no namespace).
String NomClasseException(const std::exception& E);

// Optional error reporter; the library never installs one.
class TRapporteurErreur {
 public:
  virtual ~TRapporteurErreur() = default;
  virtual void Rapporter(void* Fenetre, const std::exception& E) = 0;
};
extern std::unique_ptr<TRapporteurErreur> RapporteurErreur;

// A captured call stack: 64 return addresses, each the offset from the load
// base of its module (so that it fits 32 bits and matches the map file's
// base-relative addresses); the first zero slot ends it.
using TBlocPile = std::array<uint32_t, 64>;

void CapturerPile(TBlocPile& Bloc, int NbIgnores);
// "$" + eight upper-case hexadecimal digits + CRLF per address.
String FormaterPile(const TBlocPile& Bloc);

void CapturerPileException(rtl::Exception& E);
String TextePileException(const rtl::Exception& E);
void LibererPileException(rtl::Exception& E);
void InstallerCapturePile();
void RetirerCapturePile();

// Turns a captured stack into symbol names and line numbers with a linker map.
class TZYMExceptionAnalyzer {
 public:
  // rtl::Exception when the file does not exist; load failures pass through.
  explicit TZYMExceptionAnalyzer(const String& FichierMap);
  // Pile: addresses separated by blanks (or line breaks), decimal or "$"
  // hexadecimal; one described line, CRLF-ended, per address with a symbol.
  String ObtenirPileAppel(const String& Pile) const;
  String DecrireAdresse(uint32_t Adresse) const;

  std::unique_ptr<TMAPCollection> Map;
};

void U_ZYMException_Initialiser();
void U_ZYMException_Finaliser();
