// Path utilities: the user's folders, relative paths, access probes, network names.
#pragma once

#include "platform/rtl/String.h"

class ZYMChemin {
 public:
  ZYMChemin() = delete;

  // The user's private temporary folder without a trailing separator; empty on failure.
  static String GetCheminTemp();
  // The user's desktop folder; empty when it cannot be told.
  static String CheminBureau();
  // Begins with one backslash not followed by a second one, or with ".".
  // A leading "/" is an absolute path here.
  static bool CheminEstRelatif(rtl::StringView Chemin);
  // Whether the file (or, when it does not exist, a new file in its folder)
  // can be opened exclusively, for writing too with Ecriture.
  static bool CheminEstAccessible(rtl::StringView Chemin, bool Ecriture);
  // No drive letters here: every path is already universal and comes back unchanged.
  static String ConvertirEnUNC(rtl::StringView FichierOuRepertoire, bool IgnorerErreur);
  // Every dotted IPv4 address of the path replaced by the host name of the first one.
  static String ConvertirCheminIPVersHote(rtl::StringView Chemin);
};
