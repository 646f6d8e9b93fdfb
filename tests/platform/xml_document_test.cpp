// The XML document reader: elements and texts as the file holds them, the
// declared encoding, parse errors with their line, and nothing read from
// outside the file.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/rtl/String.h"
#include "platform/xml/XmlDocument.h"
#include "data/OutilsTest.h"

namespace {

std::string U8(const String& s) { return rtl::ToUtf8(s); }

TEST(XmlDocument, ElementsAndTextsInDocumentOrder) {
  xml::TXmlDocument d;
  d.LoadFromMemory(
      "<?xml version=\"1.0\"?>\n<RACINE><A>un</A><B/><A>deux <![CDATA[<trois>]]> &amp; quatre</A>"
      "<!-- commentaire --><C><D>x</D>y</C></RACINE>");
  xml::TXmlElement r = d.DocumentElement();
  ASSERT_TRUE(r);
  EXPECT_EQ(r.NodeName(), u"RACINE");
  std::vector<std::string> noms;
  for (const auto& e : r.ChildElements()) noms.push_back(U8(e.NodeName()));
  // Only direct children count: the comment between them is passed over, and D, which lies inside
  // C, is absent.
  EXPECT_EQ(noms, (std::vector<std::string>{"A", "B", "A", "C"}));
  auto as = r.SelectElements(u"A");
  ASSERT_EQ(as.size(), 2u);
  EXPECT_EQ(as[0].Text(), u"un");
  // Text joins the plain characters, the CDATA section and the decoded &amp; into one string,
  // leaving the markup of the CDATA out.
  EXPECT_EQ(as[1].Text(), u"deux <trois> & quatre");
  EXPECT_EQ(r.SelectSingleElement(u"B").Text(), u"");
  // Text also goes down into child elements, in document order: x from D, then y from C itself.
  EXPECT_EQ(r.SelectSingleElement(u"C").Text(), u"xy");
  // Names are case-sensitive, and an absent element is an empty handle all the way down.
  EXPECT_FALSE(r.SelectSingleElement(u"a"));
  EXPECT_TRUE(r.SelectSingleElement(u"ABSENT").SelectElements(u"A").empty());
  EXPECT_EQ(r.SelectSingleElement(u"ABSENT").Text(), u"");
}

TEST(XmlDocument, DeclaredEncodingIsHonoured) {
  struct Cas {
    std::string octets;
    String attendu;
  } cas[] = {
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R>Lef\xE8vre</R>", u"Lefèvre"},
      {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><R>\x80 \x9C</R>", u"€ œ"},
      {"<R>Lef\xC3\xA8vre</R>", u"Lefèvre"},
      {"\xEF\xBB\xBF<R>\xC3\x89lodie</R>", u"Élodie"},
  };
  // Byte 80 is the euro sign only in windows-1252, so that case fails if the declaration is read
  // as Latin-1. The two cases without a declaration are read as UTF-8, and a byte order mark does
  // not show in the text.
  for (const auto& c : cas) {
    xml::TXmlDocument d;
    d.LoadFromMemory(c.octets);
    EXPECT_EQ(d.DocumentElement().Text(), c.attendu) << c.octets;
  }
}

TEST(XmlDocument, MalformedDocumentsFailWithTheirLine) {
  const char* cas[] = {
      "<R><A>texte</R>",
      "<R>\n\n<A x=1/></R>",
      "",
      "<R>Lef\xE8vre</R>",  // Latin-1 bytes without their declaration
      "<R/><S/>",
  };
  for (const char* c : cas) {
    xml::TXmlDocument d;
    try {
      d.LoadFromMemory(c, u"liste.xml");
      ADD_FAILURE() << "accepted: " << c;
    } catch (const xml::EXmlError& e) {
      EXPECT_NE(U8(e.Message()).find("Fichier XML \"liste.xml\" invalide"), std::string::npos) << U8(e.Message());
    }
    // A failed load leaves no partial tree behind: the root is an empty handle.
    EXPECT_FALSE(d.DocumentElement());
  }
  xml::TXmlDocument d;
  try {
    d.LoadFromMemory("<R>\n\n<A x=1/></R>");
    FAIL();
  } catch (const xml::EXmlError& e) {
    EXPECT_NE(U8(e.Message()).find("ligne 3"), std::string::npos) << U8(e.Message());
  }
}

TEST(XmlDocument, EntitiesAreNeverExpanded) {
  outils::DossierTemp dossier;
  const std::string secret = dossier / "secret.txt";
  std::ofstream(secret) << "CONFIDENTIEL";
  xml::TXmlDocument d;
  // An external entity naming a local file: its text must not come in.
  d.LoadFromMemory("<?xml version=\"1.0\"?><!DOCTYPE R [<!ENTITY e SYSTEM \"file://" + secret +
                   "\"><!ENTITY i \"interne\">]><R>a&e;b&i;c&#233;</R>");
  // Both entity references add nothing, the internal one included, while &#233; is a character
  // reference and still gives é. What remains is a, b, c and é.
  EXPECT_EQ(d.DocumentElement().Text(), u"abcé");
  // Nested entities that would expand to gigabytes stay references.
  std::string bombe = "<?xml version=\"1.0\"?><!DOCTYPE R [<!ENTITY l0 \"ha\">";
  // Each level refers ten times to the one below, so l9 would stand for 10^9 copies of "ha", about
  // two billion characters.
  for (int i = 1; i < 10; ++i) {
    bombe += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) bombe += "&l" + std::to_string(i - 1) + ";";
    bombe += "\">";
  }
  bombe += "]><R>&l9;</R>";
  try {
    d.LoadFromMemory(bombe);
    EXPECT_EQ(d.DocumentElement().Text(), u"");
  } catch (const xml::EXmlError&) {
    // Refusing it outright is as good.
  }
}

TEST(XmlDocument, FilesAreReadByPathOnly) {
  outils::DossierTemp dossier;
  // The space and the accent check that a path works as it stands, with no URL escaping by the
  // caller.
  const std::string chemin = dossier / "liste é.xml";
  std::ofstream(chemin) << "<R><A>1</A></R>";
  xml::TXmlDocument d;
  d.LoadFromFile(rtl::FromUtf8(chemin));
  EXPECT_EQ(d.DocumentElement().SelectSingleElement(u"A").Text(), u"1");
  // A URL fails with the same exception type as a missing file.
  for (const String& absent : {rtl::FromUtf8(dossier / "absent.xml"), String(u"http://localhost/liste.xml")})
    EXPECT_THROW(d.LoadFromFile(absent), xml::EXmlError);
}

}  // namespace
