// One HTTP or HTTPS request built from the component's properties, the form
// text optionally wrapped in an XML envelope; the status and the answer are
// kept until the next request. A failed request raises EWebPostService when
// GenererExceptionPost is set.
#pragma once

#include <cstdint>
#include <memory>

#include "data/webservice/WebPost.h"
#include "platform/http/Http.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "platform/vcl/Controls.h"
#include "platform/zip/ZipFile.h"

enum class TMethode : uint8_t { GET, POST, PUT, DELETE, PATCH };

class EWebPostService : public rtl::Exception {
  using rtl::Exception::Exception;
};

class TWebPostService : public vcl::TComponent {
 public:
  static inline const String PrefixeXML = u"<?xml version='1.0' encoding='utf-8'?><quelbarin><![CDATA[";
  static inline const String SuffixeXML = u"]]></quelbarin>";
  static inline const String HeaderFormulaire = u"Content-Type: application/x-www-form-urlencoded";
  static inline const String HeaderXML = u"Content-Type: text/xml, application/xml";

  explicit TWebPostService(vcl::TComponent* AOwner, bool ConnexionPersistante = true);
  ~TWebPostService() override;
  String ClassName() const override { return u"TWebPostService"; }

  void Execute();
  // With EncapsulerXML, the answer without its envelope.
  String PostResult() const;
  // The stored answer, envelope included, as UTF-8 text.
  void SaveToFile(const String& Fn) const;
  String MethodeToString() const;
  static String MethodeToString(TMethode M);
  static bool StrDansArrayErreur(const String& Str);

  String Server;
  String Action;
  String Body;
  String UrlParams;
  int32_t Port = 0;  // 0: none in the URL
  String Agent = u"WebPostService";
  int32_t TimeOut = 0;  // ms; 0: none
  bool TimeOutConnect = true;
  bool WaitResponse = true;
  String CheminFichier;
  bool RecuperationFichier = false;
  TMethode Methode = TMethode::POST;
  String Header = HeaderFormulaire;  // lines separated by CR LF
  bool GenererExceptionPost = true;
  bool ModeHttps = false;
  // Authorities to trust for HTTPS, one PEM file; empty: the system's.
  String FichierAutorites;

  TWebPostItems& Items() { return *FItems; }
  const TWebPostItems& Items() const { return *FItems; }
  void SetItems(const TWebPostItems& Source) { FItems->Assign(Source); }

  bool EncapsulerXML() const { return FEncapsulerXML; }
  void SetEncapsulerXML(bool Valeur);

  // Owned; when set, a GET writes the answer body into it.
  zip::TMemoryStream* MemoryStreamFichier() const { return FMemoryStreamFichier.get(); }
  void SetMemoryStreamFichier(std::unique_ptr<zip::TMemoryStream> Flux) { FMemoryStreamFichier = std::move(Flux); }

  const String& StatusCode() const { return FStatusCode; }
  const String& StatusTexte() const { return FStatusTexte; }
  bool PostErreur() const { return FPostErreur; }
  const String& ContentType() const { return FContentType; }
  const String& ContentDisposition() const { return FContentDisposition; }
  const String& ContentEncoding() const { return FContentEncoding; }
  const String& ZYMError() const { return FZYMError; }
  // The last request found nothing listening (the callers' retry policy tells it apart).
  bool ConnexionRefusee() const { return FConnexionRefusee; }
  // The URL of the last request.
  const String& UrlEnvoyee() const { return FUrl; }

  static String AjouterEnveloppeXML(const String& Texte);
  static String RetirerEnveloppeXML(const String& Texte);

 private:
  void CreerClientHTTP();
  void LibererClientHTTP();
  String TexteFormulaire() const;
  void Envoyer();
  [[noreturn]] void GenererErreurPost();

  std::unique_ptr<http::TClientHttp> HTTPClient;
  bool FConnexionPersistante;
  std::unique_ptr<TWebPostItems> FItems;
  String FPostResult;
  bool FEncapsulerXML = false;
  String FStatusCode;
  String FStatusTexte;
  bool FPostErreur = false;
  bool FConnexionRefusee = false;
  String FContentType, FContentDisposition, FContentEncoding;
  String FZYMError;
  std::vector<std::string> FEnTetesBruts;
  String FUrl;
  std::unique_ptr<zip::TMemoryStream> FMemoryStreamFichier;
};
