// One HTTP or HTTPS request at a time over a reusable libcurl handle (kept
// connections come for free): TLS 1.2 at least, the server's certificate
// chain and host name verified, gzip answers decoded, error statuses
// answered like any other, redirects not followed.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"

namespace http {

// Why the transport failed; a reset and a refusal drive the callers' retries.
enum class TEchecTransport { Autre, Reinitialisee, Refusee };

class ETransportHttp : public rtl::Exception {
 public:
  ETransportHttp(String Message, TEchecTransport Nature, int CodeCurl)
      : rtl::Exception(std::move(Message)), Nature(Nature), CodeCurl(CodeCurl) {}
  TEchecTransport Nature;
  int CodeCurl;
};

struct TChampMultipart {
  std::string Nom;
  std::string Valeur;       // a form field's value
  std::string CheminFichier;  // not empty: a file sent under its own name
};

struct TRequeteHttp {
  std::string Methode = "GET";  // GET, POST, PUT, DELETE, PATCH
  std::string Url;
  std::vector<std::pair<std::string, std::string>> EnTetes;  // an empty value removes a default header
  bool AvecCorps = false;
  std::string Corps;
  std::vector<TChampMultipart> Multipart;  // not empty: a multipart form-data body
  long DelaiConnexionMs = 0;  // 0: the library's default
  long DelaiLectureMs = 0;    // silence allowed while reading; 0: none
  std::string Agent;
  std::string FichierAutorites;  // PEM authorities to trust; empty: the system's
};

struct TReponseHttp {
  long Code = 0;
  std::string TexteStatut;
  std::vector<std::string> EnTetesBruts;  // the final answer's header lines, without line ends
  std::string Corps;  // decoded
  std::string ContentType, ContentDisposition, ContentEncoding;
  std::string EnTete(std::string_view Nom) const;  // first of that name, ignoring case; "" when absent
};

class TClientHttp {
 public:
  explicit TClientHttp(bool ConnexionPersistante);
  ~TClientHttp();
  TClientHttp(const TClientHttp&) = delete;
  TClientHttp& operator=(const TClientHttp&) = delete;

  bool ConnexionPersistante() const { return persistante_; }
  // The answer, whatever its status; ETransportHttp when none came.
  TReponseHttp Executer(const TRequeteHttp& Requete);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool persistante_;
};

}  // namespace http
