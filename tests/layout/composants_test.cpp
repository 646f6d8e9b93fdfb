/*
 * Prints layout items one at a time and checks them in the text of a PDF, in the pixels of a page
 * or in their own fields. TexteImprime has the engine load a layout built in memory and reads the
 * PDF back. PagePrevu draws items directly on the preview printer and replays page 1 into a
 * bitmap. The preview printers are shared objects, so a use runs from BeginDoc through the drawing
 * and EndDoc to the replay, and ends with CleanUp. Record tests need no printer: a body is copied,
 * pasted into a new item and copied again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "layout/U_CreationComposants.h"
#include "layout/U_Prevu.h"
#include "layout/U_UtilsEditeur.h"
#include "layout/moteur_outils.h"
#include "platform/pdf_outils.h"

namespace fs = std::filesystem;
using namespace moteurtest;

namespace {

// Prints one page-form layout made by construire to a PDF and gives its text.
std::string TexteImprime(const std::string& nom, std::function<void(TImpressionQNE&)> construire,
                         const std::string& options = "-raw") {
  // No t.qne is written: ch supplies the layout when the engine loads its source, so it has to
  // live until Executer returns. The page band is added before construire runs, so that the items
  // have a band to go on. The folder d is also needed until the text has been read.
  pdftest::DossierTemp d(nom);
  ChargeurMemoire ch([&](TImpressionQNE& m) {
    m.Header.TypeAcces = taEnreg;
    AjouterBande(m, tbFDP, 1078);
    construire(m);
  });
  int proprietaire = 0;
  TImpressionQNE m(&proprietaire);
  m.SetFichierSource(u"t.qne");
  m.FichierDestination = rtl::FromUtf8(d / "t.pdf");
  m.Executer();
  EXPECT_TRUE(pdftest::StructureCorrecte(d / "t.pdf"));
  return pdftest::Texte(d / "t.pdf", options);
}

// Items drawn on the preview printer, replayed into a bitmap of the page.
struct PagePrevu {
  std::unique_ptr<canvas::TBitmap> Bmp;
  // Does the whole print in the constructor, so that afterwards just the bitmap is left and tests
  // can read pixels with page(x, y). The bitmap has the size of the page in units, 748 by 1078, so
  // item coordinates are pixel coordinates.
  template <class F>
  explicit PagePrevu(F dessiner) {
    TPrinterPrevu& p = PrinterPrevu();
    p.SetOrientation(poPortrait);
    p.BeginDoc();
    dessiner();
    p.EndDoc();
    Bmp = std::make_unique<canvas::TBitmap>(748, 1078);
    canvas::TCanvas c(*Bmp);
    // Pages count from 1. The replay comes before CleanUp because it reads a page the printer
    // holds.
    c.PlayMetafile({0, 0, 748, 1078}, *p.PageN(1));
    p.CleanUp();
  }
  canvas::TColor operator()(int x, int y) const { return Bmp->Pixel(x, y); }
};

// Makes a label in a fixed-pitch font, so the number of characters that fit can be worked out from
// the width alone.
TCLabel* Label(TImpressionQNE& m, int l, int t, int w, const char16_t* texte, TAlignment a = taLeftJustify,
               bool autoSize = false) {
  auto* x = AjouterItem<TCLabel>(m, l, t, w, 20);
  x->Caption = texte;
  x->Alignment = a;
  x->AutoSize = autoSize;
  x->Font.Name = u"Courier New";
  x->Font.Height = -8;  // every character 5 units wide
  return x;
}

}  // namespace

// A line wider than its label keeps Round(width / average width) - 1
// characters: its first ones, or its last ones when right-aligned.
TEST(TCLabel, LigneTropLongueTronquee) {
  // 101 / 5 rounds to 20, less 1 leaves 19 characters: A to S on the left, and "vwxyz", ten digits
  // and "ABCD" on the right. The third label is far longer than its width but auto-sized, so it is
  // kept whole.
  std::string t = TexteImprime("label_tronque", [](TImpressionQNE& m) {
    Label(m, 100, 100, 101, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd");
    Label(m, 100, 200, 101, u"abcdefghijklmnopqrstuvwxyz0123456789ABCD", taRightJustify);
    Label(m, 100, 300, 101, u"Auto-taille jamais tronquée du tout", taLeftJustify, true);
    Label(m, 100, 400, 101, u"Court");
  });
  EXPECT_NE(t.find("ABCDEFGHIJKLMNOPQRS\n"), std::string::npos) << t;
  // One character more must not be there, which fixes the cut at exactly 19.
  EXPECT_EQ(t.find("ABCDEFGHIJKLMNOPQRST"), std::string::npos) << t;
  EXPECT_NE(t.find("\nvwxyz0123456789ABCD"), std::string::npos) << t;
  EXPECT_EQ(t.find("uvwxyz0123456789ABCD"), std::string::npos) << t;
  EXPECT_NE(t.find("Auto-taille jamais tronquée du tout"), std::string::npos) << t;
  EXPECT_NE(t.find("Court"), std::string::npos) << t;
}

TEST(TCLabel, RetourALaLigneApresUnBlanc) {
  canvas::TBitmap bmp(10, 10);
  // The bitmap is there for its font measures; nothing is drawn on it.
  canvas::TCanvas c(bmp);
  c.Font.Name = u"Courier New";
  c.Font.Height = -8;
  TCLabel l;
  l.AutoSize = false;
  // The blank stays at the end of its line, before the inserted line end. Line ends already in the
  // caption are kept and each line is cut by itself. A word too long for the width is not split:
  // the break waits for the blank after it, here after 19 letters.
  struct Cas {
    const char16_t* texte;
    int largeur;
    const char16_t* attendu;
  } cas[] = {
      // 10 characters a line: the break goes after the last blank before the 9th.
      {u"un deux trois quatre", 50, u"un deux \r\ntrois \r\nquatre"},
      {u"abc\r\ndef ghi", 50, u"abc\r\ndef ghi"},
      {u"x", 5, u"x"},  // n below 2: nothing changes
      {u"motbeaucouptroplong fin", 50, u"motbeaucouptroplong \r\nfin"},
      {u"", 50, u""},
  };
  for (const auto& k : cas) {
    l.Caption = k.texte;
    EXPECT_EQ(l.CouperLignes(c, k.largeur), k.attendu) << rtl::ToUtf8(k.texte);
  }
}

// The labels are 201 wide from 100 and "MM" takes 24, so the ink should span about 100 to 124, 277
// to 301, and 188 to 212 when centred.
TEST(TCLabel, AlignementsEtLignesMultiples) {
  PagePrevu page([] {
    TImpressionQNE m;
    auto mk = [&](int y, TAlignment a) {
      auto l = std::make_unique<TCLabel>();
      l->ImpressionQNE = &m;
      l->SetBounds(100, y, 201, 40);
      l->Caption = u"MM\r\nMM";
      l->Alignment = a;
      l->AutoSize = false;
      l->Font.Name = u"Courier New";
      l->Font.Height = -20;  // 12-unit advances, 23-unit lines
      canvas::TRect r;
      l->Imprime(diPrevu, r);
    };
    mk(100, taLeftJustify);
    mk(200, taRightJustify);
    mk(300, taCenter);
  });
  // Tells whether any pixel of the rectangle is not white; x1 and y1 are excluded.
  auto encre = [&](int x0, int x1, int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (page(x, y) != canvas::clWhite) return true;
    return false;
  };
  EXPECT_TRUE(encre(100, 124, 100, 123));   // left: from the left edge
  EXPECT_FALSE(encre(130, 300, 100, 150));
  EXPECT_TRUE(encre(100, 124, 123, 146));   // second line one line-height down
  EXPECT_TRUE(encre(276, 300, 200, 223));   // right: ends at the right edge
  EXPECT_FALSE(encre(100, 270, 200, 250));
  EXPECT_TRUE(encre(188, 212, 300, 323));   // centred on 200
  EXPECT_FALSE(encre(100, 180, 300, 350));
}

TEST(TCLabel, InvisibleOpaqueEtVignette) {
  PagePrevu page([] {
    TImpressionQNE m;
    // Text and background have the same red. The point tested, (50, 20), lies inside the label and
    // must stay white.
    TCLabel invisible;
    invisible.ImpressionQNE = &m;
    invisible.SetBounds(10, 10, 100, 20);
    invisible.Color = canvas::clRed;
    invisible.Font.Color = canvas::clRed;
    invisible.Transparent = false;
    canvas::TRect r;
    invisible.Imprime(diPrevu, r);  // prints nothing, not even its background
    TCLabel opaque;
    opaque.SetBounds(10, 100, 100, 20);
    opaque.Color = canvas::RGB(0, 0, 255);
    opaque.Transparent = false;
    // A blank caption leaves no ink, so the pixel read below can only come from the background.
    opaque.Caption = u" ";
    opaque.Imprime(diPrevu, r);
  });
  EXPECT_EQ(page(50, 20), canvas::clWhite);
  EXPECT_EQ(page(90, 115), canvas::RGB(0, 0, 255));

  // In diNeant mode the label goes to the other printer and a plain line stands for its text.
  TPrinterPrevu& v = PrinterEtiquette();
  v.BeginDoc();
  TCLabel l;
  l.SetBounds(0, 0, 100, 21);
  l.Caption = u"du texte";
  canvas::TRect r;
  l.Imprime(diNeant, r);
  v.EndDoc();
  canvas::TBitmap bmp(748, 1078);
  {
    canvas::TCanvas c(bmp);
    c.PlayMetafile({0, 0, 748, 1078}, *v.PageN(1));
  }
  v.CleanUp();
  // A line at mid-height from 16 units after the left edge to 16 before the right one.
  EXPECT_EQ(bmp.Pixel(20, 10), canvas::clBlack);
  EXPECT_EQ(bmp.Pixel(80, 10), canvas::clBlack);
  EXPECT_EQ(bmp.Pixel(10, 10), canvas::clWhite);
  EXPECT_EQ(bmp.Pixel(90, 10), canvas::clWhite);
  EXPECT_EQ(bmp.Pixel(50, 4), canvas::clWhite);
}

// Whole turns are taken off until the angle lies from -180 to 180, both ends kept as they are: 200
// becomes -160, and -540 becomes -180, not 180.
TEST(TCXLabel, AngleRamene) {
  struct Cas {
    int donne, attendu;
  } cas[] = {{540, 180}, {-190, 170}, {200, -160}, {0, 0}, {360, 0}, {-180, -180}, {181, -179}, {-540, -180}, {90, 90}};
  TCXLabel l;
  for (const auto& c : cas) {
    l.SetAngle(c.donne);
    EXPECT_EQ(l.Angle(), c.attendu) << c.donne;
  }
}

TEST(TCXLabel, BoiteEtTexteTourne) {
  canvas::TBitmap bmp(10, 10);
  canvas::TCanvas c(bmp);
  TCXLabel l;
  l.Font.Name = u"Courier New";
  l.Font.Height = -20;
  l.Caption = u"ABCDE";  // 60 x 23
  c.Font = l.Font;
  // The box is the smallest upright one around the turned text. At 45 degrees both sides are (60 +
  // 23) x 0.707 = 58.7, rounded to 59. A quarter turn swaps the sides, and relief adds one unit
  // each way.
  struct Cas {
    int angle;
    bool relief;
    int w, h;
  } cas[] = {{0, false, 60, 23}, {90, false, 23, 60}, {-90, false, 23, 60}, {180, false, 60, 23},
             {-180, false, 60, 23}, {0, true, 61, 24}, {45, false, 59, 59}};
  for (const auto& k : cas) {
    l.SetAngle(k.angle);
    l.Relief = k.relief;
    // The call itself sets Width and Height, so one label can serve all the cases in turn.
    l.DessinerTexteIncline(c, 0, 0, true);
    EXPECT_EQ(l.Width, k.w) << k.angle;
    EXPECT_EQ(l.Height, k.h) << k.angle;
  }
  std::string t = TexteImprime("xlabel", [](TImpressionQNE& m) {
    auto* x = AjouterItem<TCXLabel>(m, 200, 300, 100, 100);
    x->Caption = u"Tampon vertical";
    x->SetAngle(90);
    auto* y = AjouterItem<TCXLabel>(m, 400, 300, 100, 100);
    y->Caption = u"Retourné";
    y->SetAngle(-180);  // drawn as 180 rather than failing the report
  });
  EXPECT_NE(t.find("Tampon"), std::string::npos) << t;  // vertical words come one per line
  EXPECT_NE(t.find("vertical"), std::string::npos) << t;
  EXPECT_NE(t.find("Retourné"), std::string::npos) << t;
}

// Choosing a line shape shrinks the item to 5 units across the line: the width for a vertical one,
// the height for a horizontal one or dots. An outline of 0 clears the pen style, and a later width
// has to bring the style back.
TEST(TCShape, FormesEtEpaisseurs) {
  TCShape s;
  EXPECT_EQ(s.Width, 80);
  EXPECT_EQ(s.Pen.Style, canvas::TPenStyle::psInsideFrame);
  s.SetShape(cstVGLigne);
  EXPECT_EQ(s.Width, 5);
  s.SetShape(cstPoints);
  EXPECT_EQ(s.Height, 5);
  s.SetContour(0);
  EXPECT_EQ(s.Pen.Style, canvas::TPenStyle::psClear);
  s.SetContour(3);
  EXPECT_EQ(s.Pen.Style, canvas::TPenStyle::psInsideFrame);
  EXPECT_EQ(s.Pen.Width, 3);
  TCHBLigne hb;
  EXPECT_EQ(hb.Shape(), cstHBLigne);
  EXPECT_EQ(hb.Height, 5);
  // The line class is stored under the record type of a plain shape.
  EXPECT_EQ(hb.TypeEnreg(), teShape);
}

TEST(TCShape, DessinSurLaPage) {
  PagePrevu page([] {
    auto forme = [](int l, int t, int w, int h, TCShapeType st, canvas::TColor fond, int contour = 1) {
      TCShape s;
      // The bounds are set twice because SetShape changes the width or height of line shapes; the
      // second call restores the size asked for.
      s.SetBounds(l, t, w, h);
      s.SetShape(st);
      s.SetBounds(l, t, w, h);
      s.Brush.Color = fond;
      s.SetContour(contour);
      canvas::TRect r;
      s.Imprime(diPrevu, r);
    };
    forme(10, 10, 50, 50, cstRectangle, canvas::clRed);
    forme(100, 10, 50, 50, cstEllipse, canvas::RGB(0, 255, 0));
    forme(200, 10, 50, 50, cstHBLigne, canvas::clWhite);
    forme(300, 10, 50, 50, cstGDLigne, canvas::clWhite);
    forme(10, 100, 41, 5, cstPoints, canvas::clWhite);
    forme(100, 100, 50, 50, cstHGArc, canvas::clWhite);
  });
  EXPECT_EQ(page(10, 30), canvas::clBlack);  // outline
  EXPECT_EQ(page(30, 30), canvas::clRed);
  EXPECT_EQ(page(125, 35), canvas::RGB(0, 255, 0));
  EXPECT_EQ(page(101, 11), canvas::clWhite);  // outside the ellipse
  // The box covers 10 to 59, so its bottom edge is row 59, and the middle row stays white as no
  // other side is drawn.
  EXPECT_EQ(page(225, 59), canvas::clBlack);  // bottom edge of the rectangle only
  EXPECT_EQ(page(225, 30), canvas::clWhite);
  EXPECT_NE(page(324, 34), canvas::clWhite);  // diagonal
  // 1-unit squares every 4 units along the bottom edge.
  EXPECT_EQ(page(10, 103), canvas::clBlack);
  EXPECT_EQ(page(12, 103), canvas::clWhite);
  EXPECT_EQ(page(14, 103), canvas::clBlack);
  EXPECT_EQ(page(18, 103), canvas::clBlack);
  // Top-left quarter: drawn near the top middle, nothing near the bottom middle.
  bool haut = false, bas = false;
  for (int x = 118; x < 128; ++x) {
    haut |= page(x, 10) != canvas::clWhite;
    bas |= page(x, 148) != canvas::clWhite;
  }
  EXPECT_TRUE(haut);
  EXPECT_FALSE(bas);
}

// Two loads of the same file must share one image, whatever the second argument.
TEST(TCImage, CacheParNomEtExtensionEnMinuscules) {
  pdftest::DossierTemp d("images");
  // A 1 x 1 red PNG.
  static const unsigned char png[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
      0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49,
      0x44, 0x41, 0x54, 0x08, 0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xDD, 0x8D, 0xB0,
      0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  std::string f = d / "rouge.PNG";
  std::ofstream(f, std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
  // The image list is shared by the whole program, so it is emptied first or the count of 1 below
  // could include images from other tests.
  TListeImages::ToutSupprimer();
  TCImage a, b;
  a.ChargerFichier(rtl::FromUtf8(f), true);
  b.ChargerFichier(rtl::FromUtf8(f), false);
  EXPECT_EQ(a.Caption, u"");
  EXPECT_EQ(a.Image().get(), b.Image().get());
  EXPECT_EQ(TListeImages::Nombre(), 1);
  // After a load with true the item has the image's own width, 1.
  EXPECT_EQ(a.Width, 1);
  EXPECT_EQ(a.Image()->Pixel(0, 0), canvas::clRed);

  // A PNG named as a JPEG is read as a JPEG, and fails.
  std::string faux = d / "photo.JPG";
  fs::copy_file(f, faux);
  TCImage c;
  c.ChargerFichier(rtl::FromUtf8(faux), false);
  // A failed load does not throw: the item has no image and its caption is the file name with a
  // question mark.
  EXPECT_EQ(c.Caption, u"photo.JPG?");
  EXPECT_EQ(c.Image(), nullptr);

  PagePrevu page([&] {
    // The 1 x 1 image is stretched over the item, so a pixel in the middle of the 40 x 40 box is
    // red.
    a.SetBounds(10, 10, 40, 40);
    canvas::TRect r;
    a.Imprime(diPrevu, r);
  });
  EXPECT_EQ(page(30, 30), canvas::clRed);
  TListeImages::ToutSupprimer();
}

TEST(TCLigneDer, SeulementSousLeDernierDetail) {
  // The line is added after the footer band, yet it must end up belonging to the detail band and
  // knowing the footer's height, which it needs to judge the room left.
  ChargeurMemoire ch([](TImpressionQNE& m) {
    AjouterBande(m, tbHautDePage, 100);
    AjouterBande(m, tbDetail, 64);
    AjouterBande(m, tbBasDePage, 100);
    AjouterItem<TCLigneDer>(m, 30, 170, 100, 5);
  });
  TImpressionQNE m;
  m.SetFichierSource(u"l.qne");
  m.Charger();
  auto* ligne = dynamic_cast<TCLigneDer*>(m.Composants().LComposant(1));
  ASSERT_NE(ligne, nullptr);
  EXPECT_EQ(ligne->HauteurBDP, 100);  // the last band's height
  EXPECT_EQ(ligne->BandeMere(), m.Bandes().LBande(2));
  TPrinterPrevu& p = PrinterPrevu();
  p.BeginDoc();
  canvas::TRect r;
  ligne->Top = 800;  // 805 + 64 + 100 fits in 1078
  // An empty r tells that nothing was printed. 800 + 5 + 64 + 100 = 969 is within the page of
  // 1078, so another detail can follow and the line stays out.
  ligne->Imprime(diPrevu, r);
  EXPECT_TRUE(r.IsEmpty());
  ligne->Top = 950;  // the next detail would not fit
  // 950 + 5 + 64 + 100 = 1119 is past 1078, so this is the last detail and the line is printed.
  ligne->Imprime(diPrevu, r);
  EXPECT_FALSE(r.IsEmpty());
  p.EndDoc();
  p.CleanUp();
}

// Every item's record body comes back as it was written.
TEST(Enregistrements, CopierPuisCollerRestitue) {
  // The fields get unusual values, so that one lost on the way does not pass for a default.
  auto label = std::make_unique<TCLabel>();
  label->SetBounds(1, 2, 30, 40);
  label->Caption = u"Libellé €";
  label->Alignment = taCenter;
  label->Transparent = false;
  label->Color = 0x123456;
  label->Font.Name = u"Arial";
  label->Font.SetSize(12);
  label->Font.Style = canvas::fsBold | canvas::fsItalic;
  label->AncreStyle = esTitre2;
  auto court = std::make_unique<TCLabelCourt>();
  court->Caption = u"Court";
  auto xl = std::make_unique<TCXLabel>();
  xl->SetAngle(-45);
  auto forme = std::make_unique<TCShape>();
  forme->SetShape(cstRoundRect);
  forme->Brush.Style = canvas::TBrushStyle::bsCross;
  forme->SetContour(4);
  forme->Pen.Color = canvas::clRed;
  auto bande = std::make_unique<TCBande>();
  bande->SetTypeBande(tbDetail);
  bande->Nom = u"Détail";
  bande->CodeEnreg = 42;
  bande->Color = 0xABCDEF;
  auto rupture = std::make_unique<TCRupture>();
  rupture->Champ = u"ETAB";
  rupture->NouvellePage = true;
  auto bouton = std::make_unique<TCBouton>();
  bouton->Libelle = u"Valider";
  bouton->Instructions = u"Cliquer";
  auto ligne = std::make_unique<TCLigneDer>();

  // Pairs an item with a function that makes a new one of its class, as the loop sees just the
  // base type. The pointers are borrowed from the unique_ptrs above.
  std::vector<std::pair<TCComposant*, std::function<std::unique_ptr<TCComposant>()>>> cas;
  cas.emplace_back(label.get(), [] { return std::make_unique<TCLabel>(); });
  cas.emplace_back(court.get(), [] { return std::make_unique<TCLabelCourt>(); });
  cas.emplace_back(xl.get(), [] { return std::make_unique<TCXLabel>(); });
  cas.emplace_back(forme.get(), [] { return std::make_unique<TCShape>(); });
  cas.emplace_back(bande.get(), [] { return std::make_unique<TCBande>(); });
  cas.emplace_back(rupture.get(), [] { return std::make_unique<TCRupture>(); });
  cas.emplace_back(bouton.get(), [] { return std::make_unique<TCBouton>(); });
  cas.emplace_back(ligne.get(), [] { return std::make_unique<TCLigneDer>(); });
  for (auto& [item, fabrique] : cas) {
    TCorpsEnreg corps = item->Copier();
    ASSERT_EQ(static_cast<int>(corps.size()), item->TailleEnreg()) << int(item->TypeEnreg());
    auto copie = fabrique();
    copie->Coller(corps.data(), corps.size());
    // Comparing the second body with the first covers what the record holds without naming its
    // fields.
    EXPECT_EQ(copie->Copier(), corps) << int(item->TypeEnreg());
    EXPECT_EQ(copie->BoundsRect(), item->BoundsRect());
    // A body one byte short must be refused instead of being read past its end.
    EXPECT_THROW(copie->Coller(corps.data(), corps.size() - 1), EMoteurImpression);
  }
  // Equal bytes cannot reveal a field that is neither written nor read, so a few fields of the
  // label are compared directly.
  TCLabel relu;
  TCorpsEnreg c = label->Copier();
  relu.Coller(c.data(), c.size());
  EXPECT_EQ(relu.Caption, u"Libellé €");
  EXPECT_EQ(relu.Font, label->Font);
  EXPECT_EQ(relu.AncreStyle, esTitre2);
  // A length byte beyond its field is a damaged record.
  c[16] = 255;
  c[17] = 'x';
  TCLabelCourt abime;
  TCorpsEnreg cc = court->Copier();
  // 65 is more than the short label's text field can hold, so Coller must throw rather than run
  // into what follows.
  cc[16] = 65;
  EXPECT_THROW(abime.Coller(cc.data(), cc.size()), EMoteurImpression);
}

// On the printer an auto-sized caption is refitted to its width, by whole
// device units and within bounds.
TEST(TCLabel, AjusterPoliceBornee) {
  canvas::TBitmap bmp(10, 10);
  canvas::TCanvas c(bmp);
  TCLabel l;
  l.Height = 20;
  // The width aimed at is largeur plus 2, so 48 aims at 50. A character advances by round(0.6 h):
  // at h = 10 ten of them take 60, at h = 9 they take 50 and fit. Going up, h = 15 gives 90 and h
  // = 16 gives 100.
  struct Cas {
    const char16_t* texte;
    int hauteur, largeur, attendue;
  } cas[] = {
      {u"MMMMMMMMMM", 20, 48, 9},    // shrinks until 10 x round(0.6 h) is within 50: h = 9 gives 50
      {u"MMMMMMMMMM", 5, 98, 15},    // grows until it spans 100 (h = 16), then one unit back
      {u"MMM", 20, 5, 20},           // 3 characters: never refitted
      {u"\u200B\u200B\u200B\u200B", 20, 50, 20},  // measures nothing: unchanged instead of looping
  };
  for (const auto& k : cas) {
    l.Caption = k.texte;
    c.Font.Name = u"Courier New";
    c.Font.Height = -k.hauteur;
    l.AjusterPolice(c, k.texte, k.largeur);
    EXPECT_EQ(-c.Font.Height, k.attendue) << rtl::ToUtf8(k.texte) << " " << k.largeur;
  }
  c.Font.Height = -20;
  l.Caption = u"MMMMMMMMMM";
  // Nothing fits a negative width, so the floor of 1 unit is what ends the shrinking.
  l.AjusterPolice(c, l.Caption, -100);  // cannot fit: stops at 1 unit
  EXPECT_EQ(c.Font.Height, -1);
}

TEST(Images, ParZonesSeulementHuitOuVingtQuatreBits) {
  canvas::TBitmap src(4, 1);
  src.SetPixel(0, 0, canvas::clRed);
  src.SetPixel(1, 0, canvas::clRed);
  src.SetPixel(3, 0, canvas::clBlack);
  canvas::TBitmap page(40, 10);
  {
    canvas::TCanvas c(page);
    c.Brush.Color = canvas::RGB(0, 255, 0);
    c.FillRect({0, 0, 40, 10});
    // Each source pixel covers 10 columns of the page: red from 0 to 19, then the pixel never set,
    // which is white and left out, then black from 30.
    DessinerBitmapParZones(c, src, {0, 0, 40, 10});
    src.SetBitsPerPixel(32);
    EXPECT_THROW(DessinerBitmapParZones(c, src, {0, 0, 40, 10}), rtl::Exception);
  }
  EXPECT_EQ(page.Pixel(5, 5), canvas::clRed);
  EXPECT_EQ(page.Pixel(19, 5), canvas::clRed);
  EXPECT_EQ(page.Pixel(25, 5), canvas::RGB(0, 255, 0));  // white shows the page
  EXPECT_EQ(page.Pixel(35, 5), canvas::clBlack);
  struct Cas {
    const char16_t* chemin;
    const char16_t* abrege;
  } cas[] = {{u"C:\\court\\a.qne", u"C:\\court\\a.qne"},
             {u"C:\\un\\chemin\\bien\\trop\\long\\pour\\la\\liste\\etat.qne", u"C:\\...\\etat.qne"}};
  // A short path is kept as it is; a long one is cut to its drive, dots and the file name.
  for (const auto& k : cas) EXPECT_EQ(CheminAbrege(k.chemin), k.abrege);
  // 2.54 cm is one inch, so 96 pixels; 72 points are one inch too, so 600 pixels at 600 to the
  // inch.
  EXPECT_EQ(CmVersPixels(2.54), 96);
  EXPECT_EQ(PointsVersPixels(72, 600), 600);
  EXPECT_DOUBLE_EQ(Distance({0, 0}, {3, 4}), 5.0);
}

TEST(TCOle, InstantaneSansAutomation) {
  TCOle o;
  EXPECT_EQ(o.Width, 50);
  EXPECT_EQ(o.Caption, u"(OLE)");
  o.ChargerOle(u"/dossier/classeur.XLSX");
  // The document is not opened: the caption is the path as given, with a question mark. Unlike the
  // image above, the folder is kept.
  EXPECT_EQ(o.Caption, u"/dossier/classeur.XLSX?");
  o.ChargerOle(u"");
  EXPECT_EQ(o.Caption, u"");
  EXPECT_EQ(o.NomFichier(), u"");
  TCBouton b;
  int clics = 0;
  // Comparing addresses checks that the callback receives the clicked button itself and not a
  // copy; clics grows by 1 just in that case.
  b.SurClick = [&](TCBouton& x) { clics += &x == &b; };
  b.Click();
  EXPECT_EQ(clics, 1);
  EXPECT_EQ(b.Libelle, u"...");
  EXPECT_EQ(b.Width, 75);
}
