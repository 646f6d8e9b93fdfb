// File-system services the system expects of its platform: the private
// temporary folder, Windows-style masks and attributes over a directory,
// file dates and the host executable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/String.h"

namespace winapi {

// File attributes as the system's searches know them.
enum : int32_t {
  faReadOnly = 0x01,
  faHidden = 0x02,
  faSysFile = 0x04,
  faVolumeID = 0x08,
  faDirectory = 0x10,
  faArchive = 0x20,
  faNormal = 0x80,
  faTemporary = 0x100,
  faSymLink = 0x400,
  faAnyFile = 0x1FF,
};

// A system path (either separator) as a path for the file system: UTF-8,
// every "\" turned into "/".
std::string CheminNatif(rtl::StringView chemin);
// A file-system path back as system text.
rtl::String CheminSysteme(const std::string& chemin);

// The user's private temporary folder, without a trailing separator: created
// on first use with mode 0700 and refused unless it is a real directory owned
// by the user that no one else can write. Empty when none can be had.
// Never the shared /tmp itself: another user could plant links there.
rtl::String RepertoireTemporaire();
std::string RepertoireTemporaireNatif();

// Windows mask matching: "*" and "?", letters compared without case, "*.*"
// also matching names without a dot.
bool CorrespondMasque(rtl::StringView nom, rtl::StringView masque);

struct EntreeRepertoire {
  rtl::String Nom;     // the entry's name alone
  int32_t Attributs;   // fa* bits
};

// The entries of a folder matching a mask, with FindFirst's rule for the
// attribute mask: an entry that is hidden, a system file or a directory is
// left out unless the mask holds that attribute. "." and ".." never come.
// A folder that cannot be read gives nothing.
std::vector<EntreeRepertoire> ChercherEntrees(rtl::StringView repertoire, rtl::StringView masque,
                                              int32_t attributs);
// Folder and mask of a search path ("dossier\*.pdf").
void SeparerDossierEtNom(rtl::StringView chemin, rtl::String& dossier, rtl::String& nom);

bool FichierExiste(rtl::StringView chemin);      // a file or anything else but a folder, links followed
bool RepertoireExiste(rtl::StringView chemin);   // links followed

// Modification date of a file in local time; false when it cannot be read.
bool DateFichier(rtl::StringView chemin, rtl::TDateTime& date);

// Full path of the running executable (/proc/self/exe); empty when unknown.
rtl::String CheminExecutable();

}  // namespace winapi
