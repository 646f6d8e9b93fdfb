// The process parameter store: the host's command line as one searchable
// text, built at load. Every entry is preceded by one blank; its name part is
// upper-cased and its blanks become "ÿ", so that blanks separate entries.
#pragma once

#include <vector>

#include "platform/rtl/String.h"

class ZYMParametre {
 public:
  ZYMParametre() = delete;

  static String ObtenirChaineComplete();
  // A substring test without regard to the case of a-z: "/TRACE" finds "/TRACER".
  static bool Existe(const String& Param);
  // The value after Separateur up to SepParams, within 512 characters of the name.
  static String Lire(const String& Param, char16_t Separateur = u'=', char16_t SepParams = u' ');
  static void AjouterOuRemplacer(const String& Param, const String& Valeur, char16_t Separateur = u'=');
  static void Ajouter(const String& Param, bool IgnorerEspaces = false);
  static void Ajouter(const String& Param, const String& Valeur, bool IgnorerEspaces = false);
  // A literal value must not fall on the Boolean overload.
  static void Ajouter(const String& Param, const char16_t* Valeur, bool IgnorerEspaces = false) {
    Ajouter(Param, String(Valeur), IgnorerEspaces);
  }
  static void Ajouter(const std::vector<String>& Param, bool IgnorerEspaces = false);
  static void Ajouter(const std::vector<String>& Param, const std::vector<String>& Valeur, bool IgnorerEspaces = false);
  // Callers put the separator at the end of Param.
  static void Remplacer(const String& Param, const String& Valeur, char16_t Separateur = u'=');
  static void Supprimer(const String& Param, char16_t Separateur = u'=');
  static void ToutSupprimer();
  static void ToutSupprimerEtAjouter(const String& Param, bool IgnorerEspaces = false);
  static void ToutSupprimerEtAjouter(const String& Param, const String& Valeur, bool IgnorerEspaces = false);
  static void ToutSupprimerEtAjouter(const String& Param, const char16_t* Valeur, bool IgnorerEspaces = false) {
    ToutSupprimerEtAjouter(Param, String(Valeur), IgnorerEspaces);
  }
  static void ToutSupprimerEtAjouter(const std::vector<String>& Param, bool IgnorerEspaces = false);
  static void ToutSupprimerEtAjouter(const std::vector<String>& Param, const std::vector<String>& Valeur,
                                     bool IgnorerEspaces = false);
};

// Builds the store from a command line (program name excluded) and traces it.
void ConstruireParametres(const std::vector<String>& Arguments);
// The host's arguments as the process was started (/proc/self/cmdline), program name excluded.
std::vector<String> LireLigneDeCommande();

void U_ZYMParametre_Initialiser();
void U_ZYMParametre_Finaliser();
