// The archive operations of the library: create, extract, inspect, gzip.
// Failures a user must see are shown as warnings and give false.
#pragma once

#include <vector>

#include "base/uEncryptedZipFile.h"
#include "platform/rtl/String.h"

class ZYMZip {
 public:
  ZYMZip() = delete;

  static String GetZipExtension();
  static String AjouterExtensionZip(const String& NomFichier);

  // Each line of ListeFichiersArch is a file or a mask; entry names are
  // written in the ANSI code page without the UTF-8 flag.
  static bool ArchiverFichiers(const String& FichierZip, const std::vector<String>& ListeFichiersArch,
                               const String& MotDePasse, const String& Commentaire, bool ArchiverRepertoire,
                               const std::vector<String>* FichiersAExclure = nullptr,
                               const zip::TZipProgressEvent& SurProgressionZipFile = nullptr);
  static bool ArchiverFichier(const String& FichierZip, const String& FichierAArchiver, const String& MotDePasse,
                              const String& Commentaire, const String& CheminRelatif, bool ArchiverRepertoire);
  // Never writes outside CheminDecompression: unsafe entries are refused
  // (zip::EZipException) before anything is written.
  static bool ExtraireArchive(const String& FichierZip, const String& CheminDecompression, const String& MotDePasse,
                              bool AvecArborescence);
  static bool ExtraireArchiveEnMemoire(const String& FichierZip, zip::TStream& Stream, const String& MotDePasse);
  static bool EstFichierZip(const String& Fichier);
  static String RetournerNomFichierDansZip(const String& FichierZip);
  static bool TesterMotDePasseZip(const String& FichierZip, const String& MotDePasse);
  static void CompresserFichier(const String& NomFichierSource, const String& SourceEnregistrement,
                                const String& Extension);
  static void CompresserFichierGZIP(const String& NomFichierSource, const String& NomFichierDest);
  static bool VerifierPresenceGZ(const String& FichierCDS);
  static bool VerifierCorrespondanceDansMasques(const String& CheminFichier, const std::vector<String>& ListeMasques);
};
