/*
 * Drives the PDF printer through whole print jobs and checks the files from outside, with qpdf and
 * the poppler tools, not through the printer's own state. A job sets FileName and its options,
 * calls BeginDoc, then StartPage before drawing on the canvas, and ends with EndDoc or is given
 * up. Each test that writes a file works in its own DossierTemp folder, so what remains on disk
 * can be checked exactly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/pdf/PdfPrinter.h"
#include "platform/rtl/Exception.h"
#include "platform/images_outils.h"
#include "platform/pdf_outils.h"

namespace fs = std::filesystem;

namespace {
// Reads the whole file as raw bytes; binary mode keeps them unaltered for the search in the PDF
// source.
std::string Lire(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

TEST(PdfPrinter, TexteAccentueRelu_PoliceIncorporee_Producteur) {
  pdftest::DossierTemp d("pdf_texte");
  pdf::PdfPrinter p;
  p.FileName = rtl::FromUtf8(d / "sortie.pdf");
  p.Producer = "Producteur de test";
  p.BeginDoc();
  p.StartPage(794, 1124);
  p.Canvas()->Font.Name = u"Arial";
  p.Canvas()->Font.SetSize(12);
  p.Canvas()->BkMode = canvas::TBkMode::bkTransparent;
  p.Canvas()->TextOut(100, 100, u"Déclaration sociale nominative 1 234,56 €");
  // Starting a second page needs no call to end the first. Its sides are swapped, 1124 x 794, to
  // give a landscape page in the same document.
  p.StartPage(1124, 794);
  p.Canvas()->TextOut(100, 100, u"Deuxième page");
  p.EndDoc();

  std::string f = d / "sortie.pdf";
  ASSERT_TRUE(fs::exists(f));
  EXPECT_TRUE(pdftest::StructureCorrecte(f));
  std::string t = pdftest::Texte(f);
  EXPECT_NE(t.find("Déclaration sociale nominative 1 234,56 €"), std::string::npos) << t;
  EXPECT_NE(t.find("Deuxième page"), std::string::npos);
  std::string info = pdftest::Executer("pdfinfo '" + f + "'");
  EXPECT_NE(info.find("Producer:        Producteur de test"), std::string::npos) << info;
  EXPECT_NE(info.find("Pages:           2"), std::string::npos);
  // A unit is 0.75 point: 794 x 0.75 = 595.5 and 1124 x 0.75 = 843.
  EXPECT_NE(info.find("595.5 x 843 pts"), std::string::npos) << info;  // 794 x 1124 units
  std::string polices = pdftest::Executer("pdffonts '" + f + "'");
  // Arial was requested, but the font expected in the file is LiberationSans.
  EXPECT_NE(polices.find("LiberationSans"), std::string::npos) << polices;
  EXPECT_EQ(polices.find(" no  "), std::string::npos) << "every font embedded: " << polices;
  // Nothing is left beside the file.
  int n = 0;
  for (auto& e : fs::directory_iterator(d.Chemin)) (void)e, ++n;
  EXPECT_EQ(n, 1);
}

TEST(PdfPrinter, FluxNonCompresses) {
  pdftest::DossierTemp d("pdf_brut");
  for (bool compresse : {true, false}) {
    pdf::PdfPrinter p;
    std::string f = d / (compresse ? "c.pdf" : "u.pdf");
    p.FileName = rtl::FromUtf8(f);
    p.Compress = compresse;
    p.BeginDoc();
    p.StartPage(794, 1124);
    p.Canvas()->TextOut(10, 10, u"Bonjour");
    p.EndDoc();
    EXPECT_TRUE(pdftest::StructureCorrecte(f));
    std::string brut = Lire(f);
    // Comparing with the flag checks both ways: the filter name must be there when compressing and
    // absent otherwise.
    EXPECT_EQ(brut.find("/FlateDecode") != std::string::npos, compresse) << f;
  }
}

TEST(PdfPrinter, AbandonNeLaisseAucunFichier) {
  pdftest::DossierTemp d("pdf_abandon");
  std::string f = d / "r.pdf";
  {
    pdf::PdfPrinter p;
    p.FileName = rtl::FromUtf8(f);
    p.BeginDoc();
    p.StartPage(794, 1124);
    p.Canvas()->TextOut(10, 10, u"partiel");
    p.Abort();
    EXPECT_FALSE(p.Printing());
  }
  {
    // The inner scope makes the destructor run before the folder is checked; with neither EndDoc
    // nor Abort called, it has to clean up by itself.
    pdf::PdfPrinter p;  // destroyed while printing
    p.FileName = rtl::FromUtf8(f);
    p.BeginDoc();
    p.StartPage(794, 1124);
  }
  EXPECT_TRUE(fs::is_empty(d.Chemin));
}

TEST(PdfPrinter, DossierAbsentEchoueSansRien) {
  pdf::PdfPrinter p;
  p.FileName = u"/nonexistent-dir/x.pdf";
  // The error must come from BeginDoc already, before a page is started, and must leave the
  // printer out of its printing state.
  EXPECT_THROW(p.BeginDoc(), rtl::EOSError);
  EXPECT_FALSE(p.Printing());
}

// A JPEG goes into the PDF as its own bytes, other pictures as pixels.
TEST(PdfPrinter, JpegIncorporeTelQuel) {
  pdftest::DossierTemp d("pdf_jpeg");
  std::string f = d / "j.pdf";
  auto jpeg = canvas::TBitmap::LoadJpeg(imagestest::JpegUni(16, 16, 0, 0, 255));
  canvas::TBitmap pixels(4, 4);
  pdf::PdfPrinter p;
  p.FileName = rtl::FromUtf8(f);
  p.BeginDoc();
  p.StartPage(794, 1124);
  p.Canvas()->StretchDraw(canvas::Rect(10, 10, 110, 110), *jpeg);
  p.Canvas()->StretchDraw(canvas::Rect(200, 10, 300, 110), pixels);
  p.EndDoc();
  std::string liste = pdftest::Executer("pdfimages -list '" + f + "'");
  // pdfimages names the encoding of each picture; jpeg appears only if the stream was kept as JPEG
  // instead of being unpacked to pixels.
  EXPECT_NE(liste.find(" jpeg "), std::string::npos) << liste;
  EXPECT_NE(liste.find(" image "), std::string::npos) << liste;
  EXPECT_TRUE(pdftest::StructureCorrecte(f));
}
