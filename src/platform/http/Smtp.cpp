/*
 * Builds and sends one mail in a blocking call, over a libcurl handle that lives for that call
 * alone. EnvoyerSmtp first refuses bad addresses and server names, then sets the transfer options,
 * the header lines and the MIME parts, and performs the transfer last. Addresses pass AdresseSure
 * before they reach the envelope and the headers, and the subject goes through EnTeteMail. A
 * failed step raises an exception, and destructors then release the handle, the lists and the
 * message.
 */
#include "platform/http/Smtp.h"

#include <curl/curl.h>
#include <openssl/crypto.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

#include "platform/http/Base64.h"
#include "platform/rtl/Format.h"
#include "platform/winapi/Fichiers.h"

namespace http {

namespace {

// curl_global_init may not be thread-safe, so the first caller runs it while any others wait in
// call_once.
void InitialiserCurl() {
  static std::once_flag fait;
  std::call_once(fait, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Wipes the password's copy when the send is over, whatever its end.
struct Effaceur {
  // A reference, so an Effaceur must be declared after the string it wipes: it is then destroyed
  // first, while the buffer still exists.
  std::string& s;
  ~Effaceur() { OPENSSL_cleanse(s.data(), s.size()); }
};

struct Liste {
  curl_slist* l = nullptr;
  ~Liste() { curl_slist_free_all(l); }
  void Ajouter(const std::string& s) {
    curl_slist* n = curl_slist_append(l, s.c_str());
    if (!n) throw rtl::EOutOfMemory();
    l = n;
  }
};

// RFC 5322 date in local time, English names whatever the locale.
std::string DateMail() {
  static const char* jours[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* mois[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  time_t t = time(nullptr);
  tm l{};
  localtime_r(&t, &l);
  // Minutes east of UTC. The sign is printed apart from the digits: -12600 seconds give -210, then
  // '-', 210 / 60 = 3 and 210 % 60 = 30, so "-0330".
  long ecart = l.tm_gmtoff / 60;
  char buf[64];
  snprintf(buf, sizeof buf, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld", jours[l.tm_wday % 7], l.tm_mday,
           mois[l.tm_mon % 12], l.tm_year + 1900, l.tm_hour, l.tm_min, l.tm_sec, ecart < 0 ? '-' : '+',
           (ecart < 0 ? -ecart : ecart) / 60, (ecart < 0 ? -ecart : ecart) % 60);
  return buf;
}

// Every line break as CRLF, as the quoted-printable coder wants them.
std::string LignesCRLF(const std::string& s) {
  std::string out;
  out.reserve(s.size() + s.size() / 32);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += "\r\n";
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') {
      out += "\r\n";
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string Chevrons(rtl::StringView adresse) { return "<" + rtl::ToUtf8(adresse) + ">"; }

void Verifier(CURLcode rc, const char* quoi) {
  if (rc != CURLE_OK)
    throw ESmtp(rtl::Format(u"Préparation du message impossible (%s) : %s",
                            {rtl::FromUtf8(quoi), rtl::FromUtf8(curl_easy_strerror(rc))}));
}

}  // namespace

std::string EnTeteMail(rtl::StringView Valeur) {
  String propre(Valeur);
  bool ascii = true;
  for (char16_t& c : propre) {
    // Controls become blanks before anything else, so a line break in the value cannot start
    // another header line.
    if (c < 0x20 || c == 0x7F) c = u' ';
    if (c > 0x7F) ascii = false;
  }
  std::string utf8 = rtl::ToUtf8(propre);
  if (ascii) return utf8;
  // Encoded words of at most 45 bytes of text (75 characters with their
  // markers), never cutting a character in two.
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    // 45 bytes become 60 Base64 characters, 72 with the markers. If the byte at i + 45 is inside a
    // character, fin steps back to that character's first byte: a two-byte character at offsets 44
    // and 45 gives a word of 44 bytes and opens the next one.
    size_t fin = std::min(utf8.size(), i + 45);
    while (fin < utf8.size() && fin > i && (static_cast<unsigned char>(utf8[fin]) & 0xC0) == 0x80) --fin;
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + EncoderBase64(utf8.substr(i, fin - i)) + "?=";
    i = fin;
  }
  return out;
}

bool AdresseSure(rtl::StringView Adresse) {
  if (Adresse.empty() || Adresse[0] == u'-') return false;
  for (char16_t c : Adresse)
    if (c <= 0x20 || c == 0x7F || c == u'<' || c == u'>' || c == u',' || c == u';' || c == u'"' || c == u'\\' ||
        c == u'(' || c == u')')
      return false;
  // The last "@" needs text on both sides: in "a@b" it is at 1 and passes; "@b" (at 0) and "a@" (1
  // + 1 reaches the size, 2) are refused.
  size_t at = Adresse.rfind(u'@');
  return at != rtl::StringView::npos && at > 0 && at + 1 < Adresse.size();
}

void EnvoyerSmtp(const TMessageSmtp& m) {
  if (m.Serveur.empty()) throw ESmtp(u"Aucun serveur SMTP n'est indiqué.");
  if (!AdresseSure(m.Expediteur)) throw ESmtp(u"Adresse de l'expéditeur incorrecte : \"" + m.Expediteur + u"\"");
  if (m.Destinataires.empty()) throw ESmtp(u"Aucun destinataire.");
  for (const String& d : m.Destinataires)
    if (!AdresseSure(d)) throw ESmtp(u"Adresse du destinataire incorrecte : \"" + d + u"\"");
  // These characters would end or split the host part of the URL built below.
  for (char16_t c : m.Serveur)
    if (c <= 0x20 || c == u'/' || c == u'@' || c == u'?' || c == u'#')
      throw ESmtp(u"Nom du serveur SMTP incorrect : \"" + m.Serveur + u"\"");

  InitialiserCurl();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> c(curl_easy_init(), &curl_easy_cleanup);
  if (!c) throw rtl::EOutOfMemory();
  CURL* h = c.get();

  std::string hote = rtl::ToUtf8(m.Serveur);
  // An IPv6 address needs brackets, or its colons would be confused with the one before the port:
  // "::1" becomes "[::1]".
  if (hote.find(':') != std::string::npos && hote.front() != '[') hote = "[" + hote + "]";
  std::string url = "smtp://" + hote + ":" + std::to_string(m.Port);
  std::string utilisateur = rtl::ToUtf8(m.Utilisateur), mdp = rtl::ToUtf8(m.MotDePasse);
  Effaceur effaceur{mdp};
  std::string de = Chevrons(m.Expediteur);
  std::string autorites = winapi::CheminNatif(m.FichierAutorites);

  Verifier(curl_easy_setopt(h, CURLOPT_URL, url.c_str()), "adresse");
  Verifier(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp"), "protocole");
  Verifier(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L), "signaux");
  // An smtp URL starts in clear. This value makes the transfer fail when the server cannot switch
  // to TLS, so neither the account nor the message goes out unencrypted.
  Verifier(curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL)), "TLS");
  Verifier(curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)), "version TLS");
  Verifier(curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L), "vérification");
  Verifier(curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L), "vérification");
  if (!autorites.empty()) Verifier(curl_easy_setopt(h, CURLOPT_CAINFO, autorites.c_str()), "autorités");
  if (!utilisateur.empty()) {
    Verifier(curl_easy_setopt(h, CURLOPT_USERNAME, utilisateur.c_str()), "compte");
    Verifier(curl_easy_setopt(h, CURLOPT_PASSWORD, mdp.c_str()), "compte");
  }
  Verifier(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, m.DelaiConnexionSecondes), "délai");
  // A server that stops answering must not hold the caller for ever.
  Verifier(curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L), "délai");
  Verifier(curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 120L), "délai");
  Verifier(curl_easy_setopt(h, CURLOPT_MAIL_FROM, de.c_str()), "expéditeur");

  // libcurl keeps pointers to these lists without copying them, so they must outlive the transfer;
  // the strings given as options above are copied.
  Liste rcpt, entetes;
  std::string a;
  for (const String& d : m.Destinataires) {
    rcpt.Ajouter(Chevrons(d));
    if (!a.empty()) a += ", ";
    a += Chevrons(d);
  }
  Verifier(curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt.l), "destinataires");
  entetes.Ajouter("Date: " + DateMail());
  entetes.Ajouter("From: " + de);
  entetes.Ajouter("To: " + a);
  entetes.Ajouter("Subject: " + EnTeteMail(m.Sujet));
  Verifier(curl_easy_setopt(h, CURLOPT_HTTPHEADER, entetes.l), "en-têtes");

  std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(curl_mime_init(h), &curl_mime_free);
  if (!mime) throw rtl::EOutOfMemory();
  std::string corps = LignesCRLF(rtl::ToUtf8(m.Corps));
  curl_mimepart* p = curl_mime_addpart(mime.get());
  if (!p) throw rtl::EOutOfMemory();
  Verifier(curl_mime_data(p, corps.data(), corps.size()), "texte");
  Verifier(curl_mime_type(p, m.CorpsHtml ? "text/html; charset=utf-8" : "text/plain; charset=utf-8"), "texte");
  Verifier(curl_mime_encoder(p, "quoted-printable"), "texte");
  for (const String& f : m.PiecesJointes) {
    std::string natif = winapi::CheminNatif(f);
    curl_mimepart* pj = curl_mime_addpart(mime.get());
    if (!pj) throw rtl::EOutOfMemory();
    // libcurl tests the file here, so a missing attachment is reported by name before any
    // connection is made. It also takes the file's base name as the name shown in the message.
    if (curl_mime_filedata(pj, natif.c_str()) != CURLE_OK)
      throw ESmtp(u"Pièce jointe illisible : \"" + f + u"\"");
    Verifier(curl_mime_type(pj, "application/octet-stream"), "pièce jointe");
    Verifier(curl_mime_encoder(pj, "base64"), "pièce jointe");
  }
  Verifier(curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get()), "message");

  // Starts empty, so its first character tells whether libcurl wrote a precise message; if not,
  // the general text for the error code is used.
  char erreur[CURL_ERROR_SIZE] = "";
  Verifier(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erreur), "message");
  CURLcode rc = curl_easy_perform(h);
  if (rc != CURLE_OK) {
    long reponse = 0;
    // Stays 0 when no server reply was received, and is then left out of the message.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reponse);
    String detail = rtl::FromUtf8(erreur[0] ? erreur : curl_easy_strerror(rc));
    String texte = rtl::Format(u"Envoi au serveur SMTP %s:%d impossible (code %d) : %s",
                               {m.Serveur, static_cast<int>(m.Port), static_cast<int>(rc), detail});
    if (reponse != 0) texte += rtl::Format(u" (réponse du serveur : %d)", {static_cast<int>(reponse)});
    throw ESmtp(texte);
  }
}

}  // namespace http
