// Short forms of library calls used by the layout engine and the reports, and
// the library's start-up settings.
#pragma once

#include <cstdint>

#include "base/U_ZYMFormater.h"
#include "platform/registry/Registre.h"
#include "platform/rtl/String.h"

// The layout engine's value-field formats: the same values, in the same
// order, as TZYMTypeChamp (layout files store the ordinal).
enum TTypeChamp : uint8_t {
  tcAlphaNum = atcAlphaNum,
  tcNumerique = atcNumerique,
  tcMonnetaire = atcMonnetaire,
  tcPourcentage = atcPourcentage,
  tcMonnetaireSansZeroEtCts = atcMonnetaireSansZeroEtCts,
  tcMonnetaireSansZero = atcMonnetaireSansZero,
  tc4Decimales = atc4Decimales,
  tcMonnetaireSansCts = atcMonnetaireSansCts,
  tcMonnetaireCpt = atcMonnetaireCpt,
  tcMonnetaireSansZeroEtCtsCpt = atcMonnetaireSansZeroEtCtsCpt,
  tcMonnetaireSansZeroCpt = atcMonnetaireSansZeroCpt,
  tcMonnetaireSansCtsCpt = atcMonnetaireSansCtsCpt,
  tcPersonnalise = atcPersonnalise,
  tcDate1 = atcDate1,
  tcDate2 = atcDate2,
  tc4DecimalesSansZeros = atc4DecimalesSansZeros,
  tc3DecimalesSansZeros = atc3DecimalesSansZeros,
  tc5Decimales = atc5Decimales,
};

inline TZYMTypeChamp VersTZYMTypeChamp(TTypeChamp t) { return static_cast<TZYMTypeChamp>(t); }
inline TTypeChamp VersTTypeChamp(TZYMTypeChamp t) { return static_cast<TTypeChamp>(t); }

class InfosIDE {
 public:
  InfosIDE() = delete;
  // No development environment hosts the library here.
  static bool EstProcessIDE();
};

// The run time's default file-open mode, as its FileMode: 0 read-only,
// 1 write-only, 2 read-write. The start-up makes it read-only.
inline int ModeOuvertureFichier = 2;

// Set by the start-up; the desktop framework applies them once it stands.
inline int32_t CouleurPanneaux = 0;                 // "/COULEUR"; 0 means none
inline bool ChargementThemesDemande = false;       // false under "/THEME-"
inline bool ChargementMacroDemande = false;        // the start-up asked for ChargerMacro
inline String LangueTexteRiche;                     // the rich-text module's language
inline String NomPoliceParDefaut;                   // for new controls

String FormaterMemo(const String& Texte);
String ExtraireElt(String& Chaine, char16_t Separateur);
// Occurrences counted before replacing; all of them (Tous) or only the first replaced.
int RemplacerEtCompter(String& Chaine, const String& Ancien, const String& Nouveau, bool Tous);
// Opened in the current file-open mode; failures raise rtl::EInOutError.
int64_t TailleFichier(const String& NomFichier);
bool ParametreExiste(const String& Param);
String LireParametre(const String& Param, char16_t Separateur = u'=', char16_t SepParams = u' ');
void SignalerLog(const String& Texte);
String SeparateurListe();
String LireRegistre(registry::HKEY CleGlobale, const String& CleLocale, const String& Entree);
bool TraceActive();
int32_t ChaineEnEntier(const String& Texte);
String GuillemetsSiVide(const String& Texte);
bool CheminRelatif(const String& Chemin);
bool RepertoireExiste(const String& Repertoire, bool AccepterRelatif);
void EcrireDirectivesCompilation();

// The start-up: log, trace switch, trace warning, window settings.
// When the host has no log yet, the trace warning waits for the library
// to create one (EcrireAvertissementTraceEnAttente).
void DemarrerTrace();
// The same for a given host executable path.
void DemarrerTrace(const String& CheminHote);

// Writes the trace warning that the start-up could not write for want of a
// log file, once one is active; does nothing otherwise.
void EcrireAvertissementTraceEnAttente();

void U_UtilsDivers_Initialiser();
