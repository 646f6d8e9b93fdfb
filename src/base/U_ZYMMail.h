// Sending mail: through an SMTP server, through the user's mail client
// (its composer opens with the message filled in), or through Outlook
// automation, which this system does not have. Also the check of an
// address's form.
//
// The default SMTP account is a setting of the user's
// "Software\VELUN-MORIT\Messagerie" key: "ServeurSMTP" (host, or host:port;
// 587 by default), "CompteSMTP" (the sender address, also the user name),
// "MotDePasseSMTP", and optionally "AutoritesSMTP" (a PEM file of the
// authorities to trust instead of the system's).
#pragma once

#include "platform/rtl/String.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"

// Set by the Outlook send event.
extern bool EmailEnvoye;

class TZYMMail {
 public:
  TZYMMail() = delete;

  // True when sent. Recipients are separated by ";"; files that do not
  // exist are left out. Failures are logged (never the password) and give false.
  static bool EnvoyerSMTP(const String& Destinataire, const String& Sujet, const String& Texte,
                          const rtl::TStrings* Fichiers, const String& Expediteur, const String& Mdp,
                          bool estBodyHtml);
  // From the account of the settings.
  static bool EnvoyerSMTP(const String& Destinataire, const String& Sujet, const String& Texte,
                          const rtl::TStrings* Fichiers, bool estBodyHtml);

  // Opens the user's mail composer (xdg-email) with the message; true when it
  // could. At most 255 recipients and the first 32 files.
  static bool EnvoyerMAPI(const String& Destinataire, const String& Sujet, const String& Texte,
                          const rtl::TStrings* Fichiers);
  static bool EnvoyerMAPI(const String& Destinataire, const String& Sujet, const String& Texte,
                          const String& Fichier);

  // Checks the address (with its message), then gives false: Outlook
  // automation does not exist here; the log says so.
  static bool EnvoyerEmailOutlook(const String& Destinataire, const String& Sujet, const rtl::Variant& Texte,
                                  const rtl::TStrings* ListeFichier, bool SansFenetre);
  static bool EnvoyerEmailOutlook(const String& Destinataire, const String& Sujet, const rtl::Variant& Texte,
                                  const String& Fichier, bool SansFenetre);

  // "^[\w\.-]+@[a-zA-Z\d\.-]+\.[a-zA-Z]{2,}$" (\w is ASCII); when refused,
  // AfficherMsgDefaut and a non-blank address show the error dialog.
  static bool VerifierEmailValide(const String& Email, bool AfficherMsgDefaut);

  // Outlook's send event.
  static void ItemSend(void* Sender, void* Item, bool& Cancel);
};
