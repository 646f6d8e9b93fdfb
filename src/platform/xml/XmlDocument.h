// The XML document reader: a file loaded whole into a tree of elements, and
// the selection of elements by name. Built on libxml2 without network, DTD
// loading or entity substitution: an entity reference gives no text, so a
// file cannot reach outside itself or blow up in memory.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"

namespace xml {

// A file that cannot be read or parsed; the message says where and why.
class EXmlError : public rtl::Exception {
  using rtl::Exception::Exception;
};

class TXmlDocument;

// An element of a loaded document; valid while its document lives.
class TXmlElement {
 public:
  TXmlElement() = default;
  String NodeName() const;
  // The text of the element and its descendants, in document order.
  String Text() const;
  std::vector<TXmlElement> ChildElements() const;
  // The first child element named so; an empty handle when none is.
  TXmlElement SelectSingleElement(std::u16string_view Nom) const;
  // Every child element named so, in document order.
  std::vector<TXmlElement> SelectElements(std::u16string_view Nom) const;

  bool Assigned() const { return node_ != nullptr; }
  explicit operator bool() const { return Assigned(); }

 private:
  friend class TXmlDocument;
  explicit TXmlElement(void* node) : node_(node) {}
  void* node_ = nullptr;
};

class TXmlDocument {
 public:
  TXmlDocument();
  ~TXmlDocument();
  TXmlDocument(const TXmlDocument&) = delete;
  TXmlDocument& operator=(const TXmlDocument&) = delete;

  // Replaces the document; the encoding is the one the file declares
  // (UTF-8 without a declaration).
  void LoadFromFile(const String& Fichier);
  void LoadFromMemory(std::string_view Contenu, const String& Nom = String());
  void Clear();

  // The root element; an empty handle when nothing is loaded.
  TXmlElement DocumentElement() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace xml
