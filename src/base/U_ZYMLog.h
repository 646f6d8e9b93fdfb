// The process-wide log: one text file (Windows-1252, CRLF), the trace switch,
// the cache of the last trace lines kept while tracing is off, and one lock
// around every creation of and write to the file.
#pragma once

#include <optional>

#include "platform/rtl/String.h"
#include "platform/rtl/StringList.h"

class ZYMLog {
 public:
  ZYMLog() = delete;

  static void DefinirSiActive(bool Valeur);
  static void Activer();
  static void Desactiver();
  static bool EstActive();

  static bool EstFichierErreurActif();
  static String ObtenirNomFichierErreurEnCours();

  // Creates the log file Repertoire/NomFichier, or Repertoire/"erreurs_"
  // + the lower-cased host executable name without extension + ".rpt" when
  // NomFichier is empty, and writes its header line. Inside a shared library
  // an unforced creation only reopens an existing file for appending; Forcer
  // creates it anew. Never raises: false leaves the log off.
  static bool CreerFichierLog(const String& Repertoire, const String& NomFichier, bool Forcer);

  // One trace line: to the file when the switch is on, to the cache otherwise.
  static void Ecrire(const String& Methode, const String& Chaine);
  // One time-stamped line when a file is active. A write failure raises
  // rtl::EFOpenError; a failed recreation of a deleted file rtl::EInOutError.
  static void Signaler(const String& Chaine);
  static void EcrireInfoAppli();

  static void AjouterErreursEnCache(rtl::TStrings& Liste);
  // At most Limite - 1 lines: the end of the file when tracing, else the cache.
  static void RetournerFinTracer(rtl::TStringList& Liste, int Limite);
};

void U_ZYMLog_Initialiser();
void U_ZYMLog_Finaliser();

// Whether the code runs inside a shared library loaded by a host (found from
// the module that holds this code); tests force either answer, nullopt
// restores the detection.
bool ZYMLog_EstDansBibliotheque();
void ZYMLog_ForcerContexteBibliotheque(std::optional<bool> valeur);
