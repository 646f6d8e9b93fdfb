// Sending one mail through an SMTP server (libcurl): explicit TLS required
// (STARTTLS), TLS 1.2 at least, the server's certificate chain and host name
// verified, authentication with the account, a MIME message of one text or
// HTML part and the attached files.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"

namespace http {

class ESmtp : public rtl::Exception {
  using rtl::Exception::Exception;
};

struct TMessageSmtp {
  String Serveur;  // host name or address
  uint16_t Port = 587;
  String Utilisateur;
  String MotDePasse;
  String Expediteur;
  std::vector<String> Destinataires;
  String Sujet;
  String Corps;
  bool CorpsHtml = false;
  std::vector<String> PiecesJointes;  // files, each sent under its own name
  // Certificates of the authorities to trust, in one PEM file; empty: the system's.
  String FichierAutorites;
  long DelaiConnexionSecondes = 30;
};

// The message sent, or ESmtp saying why not (never the password).
void EnvoyerSmtp(const TMessageSmtp& Message);

// A header value on one line: line breaks and other controls become blanks;
// non-ASCII text as RFC 2047 encoded words, folded between them.
std::string EnTeteMail(rtl::StringView Valeur);

// Refuses (false) what could not stand in an SMTP command or an address
// header: controls, blanks, "<", ">", ",", ";", quotes, backslashes, no
// "@" with text on each side, or a leading "-".
bool AdresseSure(rtl::StringView Adresse);

}  // namespace http
