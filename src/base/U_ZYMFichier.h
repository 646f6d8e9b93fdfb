// File utilities. Masks ("*.pdf") match without regard to case, as on
// Windows; paths take "\" or "/" and are joined with "/".
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"
#include "platform/rtl/StringList.h"

class ZYMFichier {
 public:
  ZYMFichier() = delete;

  // A name holding "*" is a search for any matching entry; otherwise a file
  // (not a folder), links followed.
  static bool Existe(rtl::StringView Fichier);
  // The lines of the text file joined with CRLF, none after the last; the
  // empty lines before the first non-empty one are dropped. Empty when the
  // file does not exist; EInOutError when it exists but cannot be read.
  static String LireFichier(rtl::StringView S);
  static int32_t CompterNombreLignes(rtl::StringView CheminFichier);
  // Valid UTF-8 holding at least one non-ASCII sequence.
  static bool EstFichierUTF8(rtl::StringView Fichier);
  static String ExtraireNomSansExtension(rtl::StringView Fichier);
  static String RemplacerCaracteresInterdit(rtl::StringView Fichier, rtl::StringView CaractereRemplacement);
  static String SupprimerCaracteresInterdit(rtl::StringView FileName);

  // Appends the full name (folder, separator, name) of every matching entry.
  static void Chercher(rtl::StringView Repertoire, rtl::StringView Fichiers, int32_t Attributs,
                       rtl::TStrings& Liste);
  static void Chercher(rtl::StringView Repertoire, rtl::StringView Fichiers, rtl::TStrings& Liste);
  // Then drops every entry of Liste (earlier ones too) whose extension, dot
  // included, is one of ExtNonAutorisees, without regard to case.
  static void Chercher(rtl::StringView Repertoire, rtl::StringView Fichiers, rtl::TStrings& Liste,
                       const std::vector<String>& ExtNonAutorisees);

  static void SupprimerFichiers(rtl::StringView Repertoire, rtl::StringView Fichier, bool SuppRepEnCoursSiVide);
  // True when every deletion succeeded (also when there was none); an empty
  // extension raises ERangeError.
  static bool SupprimerSelonExtension(rtl::StringView Repertoire, rtl::StringView Extension);
  static bool SupprimerSelonExtension(rtl::StringView Repertoire, int32_t Attributs, rtl::StringView Extension);
  static bool SupprimerSelonExtension(rtl::StringView Repertoire, const std::vector<String>& Extensions);
  static bool SupprimerSelonExtension(rtl::StringView Repertoire, int32_t Attributs,
                                      const std::vector<String>& Extensions);

  // True when the folder does not exist or a file can be created in it.
  static bool AutoriserEcritureRepertoire(rtl::StringView Chemin);
};
