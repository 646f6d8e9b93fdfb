/*
 * Parses XML text with libxml2 and exposes the resulting tree through light element handles. A
 * file is read whole into memory, then LoadFromMemory parses it and stores the tree in Impl, which
 * owns it. TXmlElement holds only a node pointer into that tree, so Clear, a new load or the
 * document's destruction makes earlier handles unusable. An empty handle answers with empty
 * results, so selections can be chained without a test at each step.
 */
#include "platform/xml/XmlDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/rtl/Format.h"

namespace xml {

namespace {

// The header stores nodes as void* to keep libxml2 types out of it; this is the way back.
xmlNodePtr N(void* p) { return static_cast<xmlNodePtr>(p); }

String Nom(xmlNodePtr n) {
  // The prefix of a declared namespace is not part of this name, so selections match on the local
  // name.
  return n->name ? rtl::FromUtf8(reinterpret_cast<const char*>(n->name)) : String();
}

// Only text and CDATA count: entity references are never expanded.
void AjouterTexte(xmlNodePtr n, std::string& out) {
  // Depth first, so <a>x<b>y</b>z</a> gives "xyz". Comments and entity reference nodes match
  // neither branch.
  for (xmlNodePtr c = n->children; c; c = c->next) {
    if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
      out += reinterpret_cast<const char*>(c->content);
    else if (c->type == XML_ELEMENT_NODE)
      AjouterTexte(c, out);
  }
}

void InitialiserBibliotheque() {
  static std::once_flag fait;
  // call_once makes concurrent first loads wait until the library is ready.
  std::call_once(fait, [] { xmlInitParser(); });
}

// The parser's message without its final line break.
String MessageAnalyse(const xmlError* e) {
  if (!e || !e->message) return u"document illisible";
  String m = rtl::TrimRight(rtl::FromUtf8(e->message));
  if (e->line > 0) return rtl::Format(u"ligne %d : %s", {e->line, m});
  return m;
}

}  // namespace

String TXmlElement::NodeName() const { return node_ ? Nom(N(node_)) : String(); }

String TXmlElement::Text() const {
  if (!node_) return String();
  std::string s;
  AjouterTexte(N(node_), s);
  return rtl::FromUtf8(s);
}

std::vector<TXmlElement> TXmlElement::ChildElements() const {
  std::vector<TXmlElement> v;
  if (!node_) return v;
  for (xmlNodePtr c = N(node_)->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) v.push_back(TXmlElement(c));
  return v;
}

TXmlElement TXmlElement::SelectSingleElement(std::u16string_view Nom_) const {
  if (!node_) return TXmlElement();
  // Looks at direct children only, with an exact, case-sensitive comparison.
  for (xmlNodePtr c = N(node_)->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && Nom(c) == Nom_) return TXmlElement(c);
  return TXmlElement();
}

std::vector<TXmlElement> TXmlElement::SelectElements(std::u16string_view Nom_) const {
  std::vector<TXmlElement> v;
  if (!node_) return v;
  for (xmlNodePtr c = N(node_)->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && Nom(c) == Nom_) v.push_back(TXmlElement(c));
  return v;
}

struct TXmlDocument::Impl {
  xmlDocPtr doc = nullptr;
  ~Impl() {
    if (doc) xmlFreeDoc(doc);
  }
};

TXmlDocument::TXmlDocument() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
TXmlDocument::~TXmlDocument() = default;

void TXmlDocument::Clear() {
  if (impl_->doc) xmlFreeDoc(impl_->doc);
  // Reset to null so that neither Impl's destructor nor the next Clear frees the tree twice.
  impl_->doc = nullptr;
}

void TXmlDocument::LoadFromFile(const String& Fichier) {
  // Read here, so the name is only ever a local path, never a URL.
  std::ifstream f(rtl::ToUtf8(Fichier), std::ios::binary);
  if (!f) throw EXmlError(rtl::Format(u"Impossible de lire le fichier XML \"%s\"", {Fichier}));
  std::string contenu((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) throw EXmlError(rtl::Format(u"Impossible de lire le fichier XML \"%s\"", {Fichier}));
  LoadFromMemory(contenu, Fichier);
}

void TXmlDocument::LoadFromMemory(std::string_view Contenu, const String& NomDocument) {
  InitialiserBibliotheque();
  // The old tree goes before the new one is parsed, so a failed parse leaves the document empty.
  Clear();
  // The parser takes the length as an int.
  if (Contenu.size() > static_cast<size_t>(INT32_MAX))
    throw EXmlError(rtl::Format(u"Fichier XML \"%s\" trop volumineux", {NomDocument}));
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) throw rtl::EOutOfMemory();
  // No XML_PARSE_NOENT (entities stay references), no DTD loading, no
  // network; messages are taken from the context rather than printed.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
  const std::string url = rtl::ToUtf8(NomDocument);
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, Contenu.data(), static_cast<int>(Contenu.size()),
                                    url.empty() ? nullptr : url.c_str(), nullptr, options);
  // The parser can return a tree together with an error, so both are tested. The message is built
  // before the context is freed, because lastError belongs to it.
  if (!doc || !ctxt->wellFormed) {
    String m = MessageAnalyse(&ctxt->lastError);
    if (doc) xmlFreeDoc(doc);
    xmlFreeParserCtxt(ctxt);
    throw EXmlError(NomDocument.empty() ? rtl::Format(u"Document XML invalide, %s", {m})
                                        : rtl::Format(u"Fichier XML \"%s\" invalide, %s", {NomDocument, m}));
  }
  xmlFreeParserCtxt(ctxt);
  impl_->doc = doc;
}

TXmlElement TXmlDocument::DocumentElement() const {
  return impl_->doc ? TXmlElement(xmlDocGetRootElement(impl_->doc)) : TXmlElement();
}

}  // namespace xml
