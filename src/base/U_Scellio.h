// Hands a produced document to the external certifier, which seals it.
//
// The certifier's client reads the document's scrambled password from
// "MdpDoc.ini" beside the document. That file is made for the client alone
// (mode 0600, never over an existing file or link) and removed once the
// client has ended. The scrambling key byte the client expects is a setting:
// value "CleMotDePasse" (0 to 255) of the user's
// "Software\VELUN-MORIT\Certificateur" key.
#pragma once

#include <cstdint>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"

class EGestionZYMScellio : public rtl::Exception {
  using rtl::Exception::Exception;
};

// The certifier's installation folder once read; emptied at unload.
extern String RepertoireCertificateur;

// The current user's "SOFTWARE\ZYMSuite\ZYMScellio", value "RepInstall":
// true when found and not empty (it becomes RepertoireCertificateur).
bool LireRepertoireCertificateur();
// "Session" of the same key plus 1; 1 when missing or not an integer. Nothing is written back.
int32_t ProchaineSessionCertificateur();
// True when the certifier sealed the file (its exit code 2); any other end
// raises EGestionZYMScellio; the password file's failures rtl::EInOutError.
bool CertifierFichier(const String& Fichier, const String& MotDePasse, const String& MotDePasseSecours);

void U_Scellio_Finaliser();
