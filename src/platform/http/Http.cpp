/*
 * Sends HTTP requests through one libcurl easy handle per client and returns the status, headers
 * and body. Each call resets the handle, sets every option again, builds the header list and body,
 * then blocks in the transfer while two callbacks fill the response. A transport failure becomes
 * an exception with a failure category; an HTTP error status such as 404 is returned as a normal
 * response. The handle is shared by all calls on a client, so two threads must not run requests on
 * it at once.
 */
#include "platform/http/Http.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/rtl/Format.h"

namespace http {

namespace {

// Global initialisation must happen once before any handle exists; call_once makes concurrent
// first clients wait for it.
void InitialiserCurl() {
  static std::once_flag fait;
  std::call_once(fait, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Owns a curl_slist, so the list is released on the exception paths too.
struct Liste {
  curl_slist* l = nullptr;
  ~Liste() { curl_slist_free_all(l); }
  void Ajouter(const std::string& s) {
    // On failure curl_slist_append returns null and leaves the old list alone, so l is replaced
    // only after the check and the destructor can still free it.
    curl_slist* n = curl_slist_append(l, s.c_str());
    if (!n) throw rtl::EOutOfMemory();
    l = n;
  }
};

struct Mime {
  curl_mime* m = nullptr;
  ~Mime() { curl_mime_free(m); }
};

// The unsigned char casts keep tolower defined for bytes above 127.
bool MemeNom(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string SansBlancs(std::string_view s) {
  size_t d = 0, f = s.size();
  while (d < f && static_cast<unsigned char>(s[d]) <= ' ') ++d;
  while (f > d && static_cast<unsigned char>(s[f - 1]) <= ' ') --f;
  return std::string(s.substr(d, f - d));
}

// libcurl may call this many times for one body, so it appends. Returning any count other than the
// one received would abort the transfer.
size_t RecevoirCorps(char* p, size_t taille, size_t n, void* u) {
  static_cast<std::string*>(u)->append(p, taille * n);
  return taille * n;
}

size_t RecevoirEnTete(char* p, size_t taille, size_t n, void* u) {
  auto* r = static_cast<TReponseHttp*>(u);
  // libcurl passes one header line per call without a terminating zero, so the length must be
  // given.
  std::string ligne(p, taille * n);
  while (!ligne.empty() && (ligne.back() == '\n' || ligne.back() == '\r')) ligne.pop_back();
  if (ligne.rfind("HTTP/", 0) == 0) {
    // A new status line (after "100 Continue"): only the final answer's headers count.
    r->EnTetesBruts.clear();
    // For "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, which leaves "Not Found". Without a
    // second space the status text is empty.
    size_t e1 = ligne.find(' ');
    size_t e2 = e1 == std::string::npos ? e1 : ligne.find(' ', e1 + 1);
    r->TexteStatut = e2 == std::string::npos ? std::string() : ligne.substr(e2 + 1);
  } else if (!ligne.empty()) {
    r->EnTetesBruts.push_back(ligne);
  }
  return taille * n;
}

}  // namespace

// The first header with that name wins, compared without regard to case. A missing header and an
// empty one both give an empty string.
std::string TReponseHttp::EnTete(std::string_view Nom) const {
  for (const std::string& l : EnTetesBruts) {
    size_t p = l.find(':');
    if (p != std::string::npos && MemeNom(SansBlancs(std::string_view(l).substr(0, p)), Nom))
      return SansBlancs(std::string_view(l).substr(p + 1));
  }
  return {};
}

struct TClientHttp::Impl {
  CURL* h = nullptr;
  ~Impl() {
    if (h) curl_easy_cleanup(h);
  }
};

// If no handle can be created, the constructor throws and Impl's destructor skips the null handle.
TClientHttp::TClientHttp(bool ConnexionPersistante) : impl_(std::make_unique<Impl>()), persistante_(ConnexionPersistante) {
  InitialiserCurl();
  impl_->h = curl_easy_init();
  if (!impl_->h) throw rtl::EOutOfMemory();
}

TClientHttp::~TClientHttp() = default;

TReponseHttp TClientHttp::Executer(const TRequeteHttp& Requete) {
  CURL* h = impl_->h;
  // Clears the previous call's options, including pointers to locals that no longer exist, but
  // keeps open connections for reuse.
  curl_easy_reset(h);
  TReponseHttp rep;
  char erreur[CURL_ERROR_SIZE] = {};
  // Stops at the first refused option instead of sending a request that lacks it.
  auto regler = [&](CURLcode rc) {
    if (rc != CURLE_OK)
      throw ETransportHttp(rtl::Format(u"Préparation de la requête impossible : %s",
                                       {rtl::FromUtf8(curl_easy_strerror(rc))}),
                           TEchecTransport::Autre, rc);
  };
  regler(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erreur));
  regler(curl_easy_setopt(h, CURLOPT_URL, Requete.Url.c_str()));
  // Other schemes libcurl may support are refused. Redirects are not followed by default, so a 3xx
  // answer comes back to the caller.
  regler(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https"));
  // Keeps libcurl from using signals for time-outs, which matters in a multithreaded program.
  regler(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
  regler(curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)));
  // This value sets the minimum, so newer TLS versions remain possible.
  regler(curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)));
  regler(curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L));
  regler(curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L));
  if (!Requete.FichierAutorites.empty())
    regler(curl_easy_setopt(h, CURLOPT_CAINFO, Requete.FichierAutorites.c_str()));
  // libcurl unpacks the body before RecevoirCorps sees it, yet the Content-Encoding header is
  // still reported. Callers must not unpack again.
  regler(curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip"));
  regler(curl_easy_setopt(h, CURLOPT_FORBID_REUSE, persistante_ ? 0L : 1L));
  if (!Requete.Agent.empty()) regler(curl_easy_setopt(h, CURLOPT_USERAGENT, Requete.Agent.c_str()));
  if (Requete.DelaiConnexionMs > 0) regler(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, Requete.DelaiConnexionMs));
  if (Requete.DelaiLectureMs > 0) {
    // A read time-out bounds silence, not the whole exchange: under one byte a second for that long.
    regler(curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L));
    // The option takes whole seconds, so the delay is rounded up: 1500 ms gives 2. Rounding down
    // would turn 500 ms into 0, which disables the limit.
    regler(curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, (Requete.DelaiLectureMs + 999) / 1000));
  }

  // libcurl keeps a pointer to this list and does not copy it, so it must live until
  // curl_easy_perform returns.
  Liste entetes;
  // A name with nothing after the colon removes the header libcurl would otherwise add.
  entetes.Ajouter("Accept:");
  entetes.Ajouter(persistante_ ? "Connection: keep-alive" : "Connection: close");
  for (const auto& [nom, valeur] : Requete.EnTetes) {
    // The multipart body brings its own content type with its boundary.
    if (!Requete.Multipart.empty() && MemeNom(nom, "Content-Type")) continue;
    entetes.Ajouter(valeur.empty() ? nom + ":" : nom + ": " + valeur);
  }
  regler(curl_easy_setopt(h, CURLOPT_HTTPHEADER, entetes.l));

  Mime mime;
  if (!Requete.Multipart.empty()) {
    mime.m = curl_mime_init(h);
    if (!mime.m) throw rtl::EOutOfMemory();
    for (const TChampMultipart& c : Requete.Multipart) {
      curl_mimepart* p = curl_mime_addpart(mime.m);
      if (!p) throw rtl::EOutOfMemory();
      regler(curl_mime_name(p, c.Nom.c_str()));
      if (c.CheminFichier.empty()) {
        // The explicit size lets a value contain zero bytes.
        regler(curl_mime_data(p, c.Valeur.data(), c.Valeur.size()));
      } else if (curl_mime_filedata(p, c.CheminFichier.c_str()) != CURLE_OK) {
        throw ETransportHttp(rtl::Format(u"Lecture du fichier %s impossible", {rtl::FromUtf8(c.CheminFichier)}),
                             TEchecTransport::Autre, CURLE_READ_ERROR);
      }
    }
    regler(curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.m));
    // MIMEPOST already implies POST; another method changes just the verb and keeps the multipart
    // body.
    if (Requete.Methode != "POST") regler(curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, Requete.Methode.c_str()));
  } else if (Requete.AvecCorps) {
    regler(curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Requete.Corps.size())));
    // The body is not copied, so Requete.Corps must stay unchanged during the transfer. The size
    // set before it lets the body contain zero bytes.
    regler(curl_easy_setopt(h, CURLOPT_POSTFIELDS, Requete.Corps.data()));
    if (Requete.Methode != "POST") regler(curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, Requete.Methode.c_str()));
  } else if (Requete.Methode != "GET") {
    regler(curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, Requete.Methode.c_str()));
  }

  regler(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, RecevoirCorps));
  regler(curl_easy_setopt(h, CURLOPT_WRITEDATA, &rep.Corps));
  regler(curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, RecevoirEnTete));
  regler(curl_easy_setopt(h, CURLOPT_HEADERDATA, &rep));

  CURLcode rc = curl_easy_perform(h);
  if (rc != CURLE_OK) {
    long os = 0;
    // The system error separates a refused or reset connection from other causes that share the
    // same curl code.
    curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &os);
    TEchecTransport nature = TEchecTransport::Autre;
    if (rc == CURLE_COULDNT_CONNECT && os == ECONNREFUSED)
      nature = TEchecTransport::Refusee;
    else if ((rc == CURLE_RECV_ERROR || rc == CURLE_SEND_ERROR || rc == CURLE_GOT_NOTHING) && os == ECONNRESET)
      nature = TEchecTransport::Reinitialisee;
    // libcurl does not fill the buffer for every error, so the generic text for the code stands
    // in.
    std::string detail = erreur[0] ? erreur : curl_easy_strerror(rc);
    throw ETransportHttp(rtl::Format(u"Échec de la requête vers %s (code %d) : %s",
                                     {rtl::FromUtf8(Requete.Url), static_cast<int>(rc), rtl::FromUtf8(detail)}),
                         nature, rc);
  }
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &rep.Code);
  // Read after the transfer, when EnTetesBruts holds the last answer's headers.
  rep.ContentType = rep.EnTete("Content-Type");
  rep.ContentDisposition = rep.EnTete("Content-Disposition");
  rep.ContentEncoding = rep.EnTete("Content-Encoding");
  return rep;
}

}  // namespace http
