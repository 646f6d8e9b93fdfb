/*
 * Builds an HTTP request from the component's properties, sends it and turns the answer into
 * status fields, a result text or a filled stream. Execute is the entry point: it clears the
 * previous outcome, calls Envoyer, handles transport failures and decides whether to raise an
 * exception. Envoyer does a single exchange and overwrites the status fields, which the accessors
 * then return. Properties must therefore be set before Execute and results read after it.
 */
#include "data/webservice/U_WebPostService.h"

#include <fstream>

#include "base/U_ZYMLog.h"
#include "data/webservice/U_Encodage.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Json.h"

namespace {

// Blanks as "+", and what would split or end a field percent-encoded.
String EncoderValeur(const String& v) {
  String r;
  for (char16_t c : v) {
    if (c == u' ') {
      r += u'+';
    } else if (c == u'%' || c == u'&' || c == u'=' || c == u'+' || c < 0x20) {
      // Two hexadecimal digits are enough, as the characters concerned are all below 0x80: "&"
      // becomes %26. Accented letters pass unchanged and become UTF-8 bytes with the rest of the
      // body.
      r += u'%' + rtl::IntToHex(c, 2);
    } else {
      r += c;
    }
  }
  return r;
}

// Decodes as ANSI only when the content type names one of these two charsets, in upper or lower
// case; without a charset the body is read as UTF-8.
String Texte(const std::string& corps, const std::string& type) {
  const std::string t = rtl::ToUtf8(rtl::LowerCase(rtl::FromUtf8(type)));
  if (t.find("charset=iso-8859-1") != std::string::npos || t.find("charset=windows-1252") != std::string::npos)
    return rtl::FromAnsi(corps);
  return rtl::FromUtf8(corps);
}

}  // namespace

TWebPostService::TWebPostService(vcl::TComponent* AOwner, bool ConnexionPersistante)
    : vcl::TComponent(AOwner), FConnexionPersistante(ConnexionPersistante),
      FItems(std::make_unique<TWebPostItems>(this)) {
  CreerClientHTTP();
}

TWebPostService::~TWebPostService() { LibererClientHTTP(); }

void TWebPostService::CreerClientHTTP() { HTTPClient = std::make_unique<http::TClientHttp>(FConnexionPersistante); }

void TWebPostService::LibererClientHTTP() { HTTPClient.reset(); }

// Replaces the whole Header, so headers of the caller's own must be set after this call.
void TWebPostService::SetEncapsulerXML(bool Valeur) {
  FEncapsulerXML = Valeur;
  Header = Valeur ? HeaderXML : HeaderFormulaire;
}

String TWebPostService::MethodeToString(TMethode M) {
  switch (M) {
    case TMethode::GET: return u"GET";
    case TMethode::POST: return u"POST";
    case TMethode::PUT: return u"PUT";
    case TMethode::DELETE: return u"DELETE";
    case TMethode::PATCH: return u"PATCH";
  }
  return u"POST";
}

String TWebPostService::MethodeToString() const { return MethodeToString(Methode); }

// Compares the exact text of the code: "503" matches, "500" and the "-1" of a transport failure do
// not.
bool TWebPostService::StrDansArrayErreur(const String& Str) {
  for (const char16_t* c : {u"400", u"405", u"502", u"503", u"504"})
    if (Str == c) return true;
  return false;
}

// Adds only the end that is absent, so wrapping an already wrapped text changes nothing. The
// suffix is looked for after trimming, which lets a final line break follow it.
String TWebPostService::AjouterEnveloppeXML(const String& Texte) {
  String r = Texte;
  if (r.compare(0, PrefixeXML.size(), PrefixeXML) != 0) r = PrefixeXML + r;
  const String t = rtl::Trim(r);
  if (t.size() < SuffixeXML.size() || t.compare(t.size() - SuffixeXML.size(), SuffixeXML.size(), SuffixeXML) != 0)
    r += SuffixeXML;
  return r;
}

// Each end is removed on its own, so a text without an envelope comes back as it was. When the
// suffix is found, blanks around the text go as well: an enveloped "OK" followed by CR LF gives
// "OK".
String TWebPostService::RetirerEnveloppeXML(const String& Texte) {
  String r = Texte;
  if (r.compare(0, PrefixeXML.size(), PrefixeXML) == 0) r.erase(0, PrefixeXML.size());
  const String t = rtl::Trim(r);
  if (t.size() >= SuffixeXML.size() && t.compare(t.size() - SuffixeXML.size(), SuffixeXML.size(), SuffixeXML) == 0)
    r = t.substr(0, t.size() - SuffixeXML.size());
  return r;
}

String TWebPostService::PostResult() const { return FEncapsulerXML ? RetirerEnveloppeXML(FPostResult) : FPostResult; }

void TWebPostService::SaveToFile(const String& Fn) const {
  std::ofstream f(rtl::ToUtf8(Fn), std::ios::binary | std::ios::trunc);
  if (!f) throw rtl::Exception(rtl::Format(u"Cannot create file \"%s\"", {Fn}));
  const std::string s = rtl::ToUtf8(FPostResult);
  f.write(s.data(), static_cast<std::streamsize>(s.size()));
  // Writes are buffered, so a failure such as a full disk may show only at the flush.
  if (!f.flush()) throw rtl::Exception(rtl::Format(u"Cannot create file \"%s\"", {Fn}));
}

String TWebPostService::TexteFormulaire() const {
  String r;
  for (int i = 0; i < FItems->Count(); ++i) {
    const TWebPostItem& it = FItems->Items(i);
    if (i > 0) r += u'&';
    // Inside the envelope the service reads the text as it stands.
    r += it.Name + u'=' + (FEncapsulerXML ? rtl::StringReplaceAll(it.Value, u" ", u"+") : EncoderValeur(it.Value));
  }
  if (FEncapsulerXML) r = AjouterEnveloppeXML(r);
  return r;
}

void TWebPostService::Envoyer() {
  http::TRequeteHttp rq;
  rq.Methode = rtl::ToUtf8(MethodeToString());
  // 1. The body's source.
  const bool multipart = !CheminFichier.empty();
  // A file path switches to multipart: the items become fields, followed by the file in a part
  // named "file". The form text is then not built.
  if (multipart) {
    for (int i = 0; i < FItems->Count(); ++i)
      rq.Multipart.push_back({rtl::ToUtf8(FItems->Items(i).Name), rtl::ToUtf8(FItems->Items(i).Value), {}});
    rq.Multipart.push_back({"file", {}, rtl::ToUtf8(CheminFichier)});
  }
  const String formulaire = multipart ? String() : TexteFormulaire();
  // 2. and 3. The URL.
  String params = rtl::Trim(UrlParams);
  // Accepts parameters with or without their question mark: "id=3" becomes "?id=3", and blank
  // parameters add nothing.
  if (!params.empty() && params[0] != u'?') params = u"?" + params;
  // The slash before Action is added here, so Action is given without one. Port 8080 adds ":8080"
  // after the server, 0 adds nothing.
  FUrl = (ModeHttps ? u"https://" : u"http://") + Server + (Port != 0 ? u":" + rtl::IntToStr(Port) : String()) +
         u"/" + Action + params;
  rq.Url = rtl::ToUtf8(FUrl);
  // 4. Headers and time-outs.
  for (const String& ligne : rtl::SplitString(Header, u"\r\n")) {
    if (rtl::Trim(ligne).empty()) continue;
    std::vector<String> morceaux = rtl::SplitString(ligne, u":");
    const String nom = rtl::Trim(morceaux[0]);
    const String valeur = morceaux.size() > 1 ? rtl::Trim(morceaux[1]) : String();
    if (nom.empty()) continue;
    rq.EnTetes.emplace_back(rtl::ToUtf8(nom), rtl::ToUtf8(valeur));
  }
  rq.EnTetes.emplace_back("Expect", "100-continue");
  // TimeOutConnect decides only whether the delay also covers connecting; reading gets it in both
  // cases.
  if (TimeOutConnect) rq.DelaiConnexionMs = TimeOut;
  rq.DelaiLectureMs = TimeOut;
  rq.Agent = rtl::ToUtf8(Agent);
  rq.FichierAutorites = rtl::ToUtf8(FichierAutorites);
  // 5. The body by method.
  switch (Methode) {
    case TMethode::GET:
    case TMethode::DELETE:
      // Drops the parts prepared above: these two methods go without a body even when
      // CheminFichier is set.
      rq.Multipart.clear();
      break;
    case TMethode::POST:
      if (!multipart) {
        rq.AvecCorps = true;
        // A Body that is not blank wins over the items; the form text is used only without one.
        // With a file, neither is sent, since the parts make up the body.
        rq.Corps = rtl::ToUtf8(rtl::Trim(Body).empty() ? formulaire : Body);
      }
      break;
    case TMethode::PUT:
    case TMethode::PATCH:
      rq.Multipart.clear();
      rq.AvecCorps = true;
      // Body goes as it stands, even empty; the items and the file are not sent.
      rq.Corps = rtl::ToUtf8(Body);
      break;
  }
  // 6. The answer.
  http::TReponseHttp rep = HTTPClient->Executer(rq);
  FStatusCode = rtl::IntToStr(rep.Code);
  FStatusTexte = rtl::FromUtf8(rep.TexteStatut);
  // Only these three codes count as success; others, such as 202 or a 304, are treated as errors.
  FPostErreur = rep.Code != 200 && rep.Code != 201 && rep.Code != 204;
  FContentType = rtl::FromUtf8(rep.ContentType);
  FContentDisposition = rtl::FromUtf8(rep.ContentDisposition);
  FContentEncoding = rtl::FromUtf8(rep.ContentEncoding);
  FEnTetesBruts = rep.EnTetesBruts;
  // The stream takes the body whatever the status, which lets Execute look for an error message in
  // it. FPostResult then stays empty, as Execute cleared it.
  if (Methode == TMethode::GET && FMemoryStreamFichier) {
    std::string& d = FMemoryStreamFichier->Data();
    d = std::move(rep.Corps);
    // The content was replaced beneath the stream's position, so a reader must start again from
    // the beginning.
    FMemoryStreamFichier->Seek(0, zip::TSeekOrigin::soBeginning);
  } else {
    FPostResult = Texte(rep.Corps, rep.ContentType);
  }
}

// Makes at most two attempts. An HTTP error status is not retried: Envoyer returns normally and
// FPostErreur carries the failure.
void TWebPostService::Execute() {
  FPostErreur = false;
  FConnexionRefusee = false;
  FPostResult.clear();
  // Emptied so that a transport failure, which brings no headers, does not find a ZYMError line
  // from an earlier answer.
  FEnTetesBruts.clear();
  for (int essai = 0;; ++essai) {
    try {
      FConnexionRefusee = false;
      Envoyer();
      break;
    } catch (const http::ETransportHttp& e) {
      // No HTTP code exists when the exchange itself failed; "-1" marks that case.
      FStatusCode = u"-1";
      FStatusTexte = e.Message();
      FPostResult = e.Message();
      FPostErreur = true;
      FConnexionRefusee = e.Nature == http::TEchecTransport::Refusee;
      try {
        ZYMLog::Signaler(rtl::Format(u"Une erreur est survenue dans le WebPost : %s", {e.Message()}));
      } catch (const rtl::Exception&) {
        // A log that cannot be written must not hide the request's own failure.
      }
      // The failed client is replaced before any retry, so neither the second attempt nor the next
      // Execute uses its connection.
      CreerClientHTTP();
      // Only a reset connection, and only on the first attempt, is tried again; a refusal or a
      // second reset ends the loop. If the retry succeeds, Envoyer sets FPostErreur back to false.
      if (e.Nature == http::TEchecTransport::Reinitialisee && essai == 0) continue;
      break;
    }
  }
  if (!FPostErreur) return;
  if (FMemoryStreamFichier) {
    std::shared_ptr<rtl::TJSONValue> json;
    try {
      json = rtl::ParseJSONValue(rtl::FromUtf8(FMemoryStreamFichier->Data()));
    } catch (const rtl::EJSONParseException&) {
      // Not a JSON error body: the status tells the failure.
    }
    // A "Message" member in a JSON object is raised at once as a plain rtl::Exception, whatever
    // GenererExceptionPost says. Its text goes through UTF8::Decoder to restore accents.
    if (json && json->kind() == rtl::TJSONValue::Kind::Object)
      if (const rtl::TJSONValue* m = json->Get(u"Message")) throw rtl::Exception(UTF8::Decoder(m->Value()));
  }
  // Keeps the first header line that contains the name, whole, name included. A successful request
  // returns earlier and leaves the previous value.
  FZYMError.clear();
  for (const std::string& l : FEnTetesBruts)
    if (l.find("ZYMError") != std::string::npos) {
      FZYMError = rtl::FromUtf8(l);
      break;
    }
  if (GenererExceptionPost) GenererErreurPost();
}

void TWebPostService::GenererErreurPost() {
  // An empty answer is replaced by the status text, so the last line of the message still says
  // something: a bodiless 404 repeats "Not Found" there.
  if (FPostResult.empty()) FPostResult = FStatusTexte;
  throw EWebPostService(rtl::Format(u"Une erreur s'est produite lors de l'envoi au serveur !\r\n%s: %s !\r\n%s",
                                    {FStatusCode, FStatusTexte, RetirerEnveloppeXML(FPostResult)}));
}
