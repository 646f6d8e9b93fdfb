/*
 * Runs small page templates through the print engine and checks what reaches the PDF,
 * template-file, EMF, thumbnail and printer destinations. In the end-to-end tests a
 * ChargeurMemoire callback fills the engine object, Executer runs the job, and the result is read
 * back from disk or from the engine. Other tests call the margin calculation, the query builder
 * and the stamp insertion directly. Several printers and settings are shared by the whole process,
 * so a test that changes them must mind what it leaves behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/U_ZYMParametre.h"
#include "layout/U_CreationComposants.h"
#include "layout/U_FormatQNE.h"
#include "layout/U_Prevu.h"
#include "layout/moteur_outils.h"
#include "platform/memtable/MemTable.h"
#include "platform/pdf_outils.h"

namespace fs = std::filesystem;
using namespace moteurtest;

namespace {

// Binary mode keeps the bytes as written, which the EMF length check relies on.
std::string Lire(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A page form at the page origin holding a black 10-unit square at (0, 0)
// and a caption.
void Carre(TImpressionQNE& m) {
  // Tests that use this page by itself attach no table. Pages::Layout overwrites this value, so it
  // must call Carre before setting its own.
  m.Header.TypeAcces = taEnreg;
  auto b = std::make_unique<TCBande>();
  // The band fills the A4 page less 23 units on both sides: 794 - 46 = 748 wide and 1124 - 46 =
  // 1078 high.
  b->SetBounds(0, 0, 748, 1078);
  m.Bandes().Ajoute(b.release(), false);
  auto* s = AjouterItem<TCShape>(m, 0, 0, 10, 10);
  s->Brush.Color = canvas::clBlack;
  s->SetContour(0);
  AjouterItem<TCLabel>(m, 100, 100, 200, 20)->Caption = u"Page 1";
}

// The same page once per record of a table of n records.
struct Pages {
  memtable::TkbmMemTable table;
  // Only the number of records matters, as the layout prints no field. The tests declare this
  // object before the engine, so the table outlives the engine that is given its address.
  explicit Pages(int n) {
    table.FieldDefs().Add(u"N", db::ftInteger);
    table.Open();
    for (int i = 0; i < n; ++i) {
      table.Append();
      table.FieldByName(u"N").SetAsInteger(i);
      table.Post();
    }
  }
  static void Layout(TImpressionQNE& m) {
    Carre(m);
    m.Header.TypeAcces = taNormal;
  }
};

}  // namespace

TEST(DestinationPDF, MargeDeSixMillimetresEtFormatA4) {
  pdftest::DossierTemp d("dest_pdf");
  ChargeurMemoire ch([](TImpressionQNE& m) { Carre(m); });
  // The integer just provides a non-null owner address, which gives the engine a PDF printer of
  // its own; without an owner WPPDFPrinterInterne returns null.
  int o = 0;
  TImpressionQNE m(&o);
  m.SetFichierSource(u"c.qne");
  std::string f = d / "c.pdf";
  m.FichierDestination = rtl::FromUtf8(f);
  m.Executer();
  ASSERT_NE(m.WPPDFPrinterInterne(), nullptr);
  // One unit is 1/96 inch, so 6 mm is 6 / 25.4 * 96 = 22.7, rounded to 23. At 72 / 96 points a
  // unit, 794 by 1124 units become 595.5 by 843 points.
  EXPECT_EQ(m.WPPDFPrinterInterne()->Marge(), 23);
  EXPECT_EQ(m.WPPDFPrinterInterne()->LargeurPageEnCours(), 794);
  EXPECT_EQ(m.WPPDFPrinterInterne()->HauteurPageEnCours(), 1124);
  // The square runs from 0 + 23 to 10 - 1 + 23 = 32. The pixels test just inside and outside those
  // limits and leave out 32, the edge itself.
  EXPECT_EQ(pdftest::PixelPage(f, 23, 23), canvas::clBlack);
  EXPECT_EQ(pdftest::PixelPage(f, 31, 31), canvas::clBlack);
  EXPECT_EQ(pdftest::PixelPage(f, 22, 22), canvas::clWhite);
  EXPECT_EQ(pdftest::PixelPage(f, 33, 33), canvas::clWhite);  // right and bottom reduced by 1
  EXPECT_NE(pdftest::Executer("pdfinfo '" + f + "'").find("595.5 x 843 pts (A4)"), std::string::npos);

  TCShape s;
  s.SetBounds(0, 0, 10, 10);
  s.ImpressionQNE = &m;
  canvas::TRect r;
  // The qualified name runs the base-class step, not TCShape's own drawing, and leaves the
  // computed rectangle in r. The engine in ImpressionQNE is required for diPDF, hence the
  // exception for the component that has none.
  s.TCComposant::Imprime(diPDF, r);
  EXPECT_EQ(r, canvas::Rect(23, 23, 32, 32));
  TCShape orphelin;
  try {
    orphelin.TCComposant::Imprime(diPDF, r);
    FAIL();
  } catch (const EMoteurImpression& e) {
    EXPECT_EQ(e.Message(), u"Erreur du moteur d'impression (\"ImpressionQNE\" non assigné !) !");
  }
}

TEST(DestinationPDF, PaysageEtFluxNonCompressesSurParametre) {
  pdftest::DossierTemp d("dest_pdf_brut");
  ChargeurMemoire ch([](TImpressionQNE& m) {
    Carre(m);
    m.Header.Orientation = poLandscape;
  });
  // The parameter belongs to no engine object, so it is removed after the run; otherwise later PDF
  // tests would write uncompressed streams too.
  ZYMParametre::Ajouter(u"/COMPRESSPDF-");
  int o = 0;
  TImpressionQNE m(&o);
  m.SetFichierSource(u"c.qne");
  std::string f = d / "c.pdf";
  m.FichierDestination = rtl::FromUtf8(f);
  m.Executer();
  ZYMParametre::Supprimer(u"/COMPRESSPDF-");
  EXPECT_EQ(m.WPPDFPrinterInterne()->LargeurPageEnCours(), 1124);
  EXPECT_TRUE(pdftest::StructureCorrecte(f));
  std::string brut = Lire(f);
  EXPECT_EQ(brut.find("/FlateDecode"), std::string::npos);
  EXPECT_NE(brut.find("/Producer"), std::string::npos);
  EXPECT_NE(pdftest::Executer("pdfinfo '" + f + "'").find("843 x 595.5 pts"), std::string::npos);
}

TEST(DestinationPDF, SansMultiThreadLImprimanteCommuneGardeSonFichier) {
  ChargeurMemoire ch([](TImpressionQNE& m) { Carre(m); });
  TImpressionQNE m;  // no owner: the process-wide printer
  m.SetFichierSource(u"c.qne");
  // Without an owner this path is not used: the shared printer keeps its own file name, so the job
  // still succeeds.
  m.FichierDestination = u"/nonexistent/ignored.pdf";
  m.Executer();
  EXPECT_EQ(m.WPPDFPrinterInterne(), nullptr);
  String defaut = ImprimantePDF().FileName();
  EXPECT_TRUE(rtl::EndsText(u"/defaut.pdf", defaut));
  EXPECT_TRUE(fs::exists(rtl::ToUtf8(defaut)));
  EXPECT_NE(pdftest::Texte(rtl::ToUtf8(defaut)).find("Page 1"), std::string::npos);
  fs::remove(rtl::ToUtf8(defaut));
}

TEST(DestinationFichiers, UnModeleParPageRelisible) {
  pdftest::DossierTemp d("dest_fichiers");
  ChargeurMemoire ch(Pages::Layout);
  Pages pages(2);
  TImpressionQNE m;
  m.SetDonnees(&pages.table);
  m.SetFichierSource(u"deux.qne");
  m.DestImp = diFichiers;
  // The destination is a stem: the engine appends .qne and the page number, giving p.qne1 and
  // p.qne2.
  m.FichierDestination = rtl::FromUtf8(d / "p");
  m.Executer();
  for (int p = 1; p <= 2; ++p) {
    std::string f = d / ("p.qne" + std::to_string(p));
    ASSERT_TRUE(fs::exists(f)) << f;
    qne::TModele modele = qne::LireModele(rtl::FromUtf8(f));
    EXPECT_EQ(modele.Version, 13);
    EXPECT_EQ(modele.Entete.NomEtat, u"deux.qne");
    ASSERT_EQ(modele.Enregs.size(), 3u);  // the band, the square, the caption
    EXPECT_EQ(modele.Enregs[2].Caption, u"Page 1");
    EXPECT_EQ(modele.Enregs[0].Top, 0);  // page-placed
  }
  EXPECT_EQ(m.NbPages, 2);
}

TEST(DestinationEMF, UnFichierParPage) {
  pdftest::DossierTemp d("dest_emf");
  ChargeurMemoire ch(Pages::Layout);
  Pages pages(3);
  TImpressionQNE m;
  m.SetDonnees(&pages.table);
  m.SetFichierSource(u"trois.qne");
  m.DestImp = diEMF;
  m.FichierDestination = rtl::FromUtf8(d / "x");
  m.Executer();
  for (int p = 1; p <= 3; ++p) {
    std::string f = d / ("x_pg" + std::to_string(p) + ".emf");
    ASSERT_TRUE(fs::exists(f)) << f;
    std::string b = Lire(f);
    ASSERT_GT(b.size(), 100u);
    EXPECT_EQ(b.substr(0, 4), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(b.substr(40, 4), " EMF");
    // The EMF header stores the file length in little-endian order from byte 48. Three bytes cover
    // files below 16 MB, and the casts prevent sign extension: 0x34, 0x12, 0x00 give 0x1234 =
    // 4660.
    EXPECT_EQ(static_cast<size_t>(uint8_t(b[48]) | uint8_t(b[49]) << 8 | uint8_t(b[50]) << 16), b.size());
  }
  EXPECT_EQ(PrinterPrevu().PageCount(), 3);
  EXPECT_EQ(PrinterPrevu().PageNumber(), 1);
}

TEST(DestinationVignette, TailleSelonOrientation) {
  struct Cas {
    TPrinterOrientation orientation;
    uint8_t taille;
    int w, h;
  } cas[] = {{poPortrait, 1, 105, 148}, {poLandscape, 2, 210, 148}, {poPortrait, 2, 210, 296}};
  for (const auto& k : cas) {
    ChargeurMemoire ch([&](TImpressionQNE& m) {
      Carre(m);
      m.Header.Orientation = k.orientation;
    });
    TImpressionQNE m;
    m.SetFichierSource(u"v.qne");
    m.DestImp = diNeant;
    // The size makes Executer produce a bitmap even with diNeant. In portrait, size 2 doubles both
    // sides of size 1; landscape at size 2 keeps the 210 width with half the height.
    m.TailleEtiq = k.taille;
    m.Executer();
    ASSERT_NE(m.BitMapEtiquette(), nullptr);
    EXPECT_EQ(m.BitMapEtiquette()->Width(), k.w);
    EXPECT_EQ(m.BitMapEtiquette()->Height(), k.h);
    EXPECT_EQ(m.BitMapEtiquette()->BitsPerPixel(), 4);
    EXPECT_EQ(m.BitMapEtiquette()->Pixel(0, 0), canvas::clBlack);  // frame
    EXPECT_EQ(m.BitMapEtiquette()->Pixel(k.w - 1, k.h / 2), canvas::RGB(128, 128, 128));
    EXPECT_EQ(m.BitMapEtiquette()->Pixel(5, 5), canvas::clBlack);  // the square, scaled down
  }
}

TEST(Destinations, OrdinalInconnuEtCanvasAbsent) {
  try {
    DebutDocumentDestination(9, poPortrait, u"x");
    FAIL();
  } catch (const EMoteurImpression& e) {
    EXPECT_EQ(e.CodeErreur, ceAutreErreur);
    EXPECT_EQ(e.Message(), u"Erreur du moteur d'impression (La destination d'impression n'est pas correcte (9) !) !");
  }
  EXPECT_THROW(NouvellePageDestination(2), EMoteurImpression);
  EXPECT_THROW(FinDocumentDestination(3), EMoteurImpression);
  try {
    CanvasDestination(diFichiers);
    FAIL();
  } catch (const EMoteurImpression& e) {
    EXPECT_EQ(e.Message(), u"Erreur du moteur d'impression (Canvas non défini pour cette destination !) !");
  }
  canvas::TRect r{20, 30, 40, 50};
  // Despite their names, these functions shift the rectangle without resizing it: 20 is taken from
  // all four edges, then added back.
  EXPECT_EQ(ReduireRect(r), canvas::Rect(0, 10, 20, 30));
  EXPECT_EQ(AgrandirRect(ReduireRect(r)), r);
}

// At least 6 mm of paper on each side whatever the printer cannot reach.
TEST(TImprimante, MargesMesurees) {
  // gauche is 6 mm of paper in device pixels less the strip the printer cannot reach, and not
  // below zero. At 600 dpi, 6 mm is 142 pixels, so offsets of 100, 200 and 0 leave 42, 0 and 142;
  // at 300 dpi it is 71, and 71 - 30 = 41.
  struct Cas {
    int ppp, decalage, gauche;
  } cas[] = {{600, 100, 42}, {600, 200, 0}, {600, 0, 142}, {300, 30, 41}};
  for (const auto& k : cas) {
    TImprimante imp;
    imp.Capacites.PixelsParPouceX = imp.Capacites.PixelsParPouceY = k.ppp;
    imp.Capacites.LargeurPhysique = 4960;
    imp.Capacites.HauteurPhysique = 7016;
    imp.Capacites.DecalageX = imp.Capacites.DecalageY = k.decalage;
    imp.Capacites.LargeurImprimable = 4960 - 2 * k.decalage;
    imp.Capacites.HauteurImprimable = 7016 - 2 * k.decalage;
    pdftest::DossierTemp d("imprimante");
    imp.FichierSortie = rtl::FromUtf8(d / "job.pdf");
    imp.BeginDoc(poPortrait, u"travail");
    EXPECT_EQ(imp.InfosMargesImp.Page.Left, k.gauche) << k.ppp << "/" << k.decalage;
    EXPECT_EQ(imp.InfosMargesImp.Page.Top, k.gauche);
    EXPECT_EQ(imp.InfosMargesImp.Largeur, imp.Capacites.LargeurImprimable - 2 * k.gauche);
    imp.Abort();
  }
}

TEST(TImpressionQNE, RequetePropreAvecPorteeEnParametres) {
  ChargeurMemoire ch([](TImpressionQNE& m) {
    m.Header.Alias = u"PAIE";
    m.Header.Table = u"SALARIES";
    AjouterBande(m, tbHautDePage, 100);
    // The order of the opening break bands sets the order of both the sort fields and the scope
    // values: ETAB first, then SERVICE.
    auto r1 = std::make_unique<TCRupture>();
    r1->Champ = u"ETAB";
    AjouterBande(m, tbDebutRupture, 20, std::move(r1));
    auto r2 = std::make_unique<TCRupture>();
    r2->Champ = u"SERVICE";
    AjouterBande(m, tbDebutRupture, 20, std::move(r2));
    AjouterBande(m, tbDetail, 64);
    AjouterBande(m, tbFinRupture, 20);
    AjouterBande(m, tbFinRupture, 20);
    AjouterBande(m, tbBasDePage, 100);
  });
  TImpressionQNE m;
  m.SetFichierSource(u"q.qne");
  m.Charger();
  TRequeteMoteur q = m.ConstruireRequete();
  EXPECT_EQ(q.DatabaseName, u"PAIE");
  EXPECT_EQ(q.SQL, u"SELECT * FROM SALARIES ORDER BY ETAB, SERVICE");
  // The scope text travels as a bound parameter, so its quotes stay data and the SQL holds just
  // the marker :P1.
  m.SetPortee(u"E1' OR 'x'='x");
  q = m.ConstruireRequete();
  EXPECT_EQ(q.SQL, u"SELECT * FROM SALARIES WHERE ETAB = :P1 ORDER BY ETAB, SERVICE");
  EXPECT_EQ(q.Parametres, (std::vector<String>{u"E1' OR 'x'='x"}));
  // Semicolons separate one value per break level. With two levels, E1 and S2 become :P1 and :P2
  // and the third part is dropped. The index option adds the QNE_TYPE filter and replaces the sort
  // fields with QNE_NUM.
  m.SetPortee(u"E1;S2;en trop");
  m.UtiliseQNEIndex = true;
  q = m.ConstruireRequete();
  EXPECT_EQ(q.SQL, u"SELECT * FROM SALARIES WHERE ETAB = :P1 AND SERVICE = :P2 AND QNE_TYPE <> 'S' ORDER BY QNE_NUM");
  EXPECT_EQ(q.Parametres, (std::vector<String>{u"E1", u"S2"}));
}

TEST(TImpressionQNE, TamponDArrierePlanPasseSousLesLibelles) {
  ChargeurMemoire ch([](TImpressionQNE& m) {
    m.Header.TypeAcces = taEnreg;
    AjouterBande(m, tbFDP, 1078);
    AjouterItem<TCLabel>(m, 100, 100, 50, 20)->Caption = u"un";
    AjouterItem<TCShape>(m, 100, 200, 50, 20);
    AjouterItem<TCLabel>(m, 100, 300, 50, 20)->Caption = u"deux";
  });
  TImpressionQNE m;
  m.SetFichierSource(u"t.qne");
  m.Charger();
  auto t = std::make_unique<TCTampon>();
  t->SetBounds(50, 50, 200, 50);
  TCTampon* tampon = t.get();
  m.AffilierTampon(t.release(), true);
  TListeComposants& items = m.Bandes().LBande(1)->ComposantsEnfants();
  // A background stamp goes before the labels but after the shape, so label, shape, label becomes
  // shape, stamp, label, label. Positions count from 1, and the labels keep their relative order.
  ASSERT_EQ(items.NbComposants(), 4);
  EXPECT_TRUE(dynamic_cast<TCShape*>(items.LComposant(1)));
  EXPECT_EQ(items.LComposant(2), tampon);
  EXPECT_EQ(static_cast<TCLabel*>(items.LComposant(3))->Caption, u"un");
  EXPECT_EQ(static_cast<TCLabel*>(items.LComposant(4))->Caption, u"deux");
  EXPECT_EQ(m.Composants().RechercherComposant(tampon), 4);
  m.RetirerComposant(tampon);
  EXPECT_EQ(items.NbComposants(), 3);
  EXPECT_EQ(m.Composants().NbComposants(), 3);
}

TEST(TImpressionQNE, SourcesNonImprimablesIci) {
  struct Cas {
    const char16_t* source;
    const char16_t* message;
  } cas[] = {{u"notes.cmt", u"Erreur du moteur d'impression (Etat \"cmt\" non imprimable directement !) !"}};
  for (const auto& k : cas) {
    TImpressionQNE m;
    m.SetFichierSource(k.source);
    try {
      m.Imprimer();
      FAIL();
    } catch (const EMoteurImpression& e) {
      EXPECT_EQ(e.Message(), k.message);
    }
    EXPECT_TRUE(m.Termine());
  }
}

// Rich-text printing joins a job the engine began and leaves it open.
TEST(TSpecialPrinterWrapper, RejointUnTravailEnCours) {
  pdftest::DossierTemp d("wrapper");
  // Wrapper and engine share this printer. ImpressionSeparee is false when the wrapper joined an
  // open job and true when it began the job, which its EndDoc then closes.
  TImprimante& imp = Imprimante();
  imp.FichierSortie = rtl::FromUtf8(d / "job.pdf");
  TSpecialPrinterWrapper& w = SpecialPrinterWrapper();
  imp.BeginDoc(poPortrait, u"moteur");
  w.BeginDoc(u"texte");
  EXPECT_FALSE(w.ImpressionSeparee());
  w.SetCopies(3);
  EXPECT_EQ(w.Copies(), 1);  // not while printing
  w.EndDoc();
  EXPECT_TRUE(imp.Printing());
  imp.EndDoc();
  EXPECT_TRUE(fs::exists(d / "job.pdf"));
  // Deleting the first file means the last check can be met solely by the wrapper's own job.
  fs::remove(d / "job.pdf");
  w.BeginDoc(u"seul");
  EXPECT_TRUE(w.ImpressionSeparee());
  EXPECT_TRUE(imp.Printing());
  w.EndDoc();
  EXPECT_FALSE(imp.Printing());
  EXPECT_TRUE(fs::exists(d / "job.pdf"));
}

TEST(TCComposant, EtiquettesDesAncres) {
  struct Cas {
    TEltStyle style;
    const char16_t* texte;
  } cas[] = {{esAucun, u""},        {esFDP, u"(fdp)"},     {esTitre, u"(t)"},       {esTitre1, u"(t1)"},
             {esTitre5, u"(t5)"},   {esTexte3, u"(tx3)"},  {esNombre1, u"(n1)"},    {esForme5, u"(f5)"},
             {esCommentaire, u"(comm)"}};
  for (const auto& k : cas) EXPECT_EQ(TCComposant::TexteAncreStyle(k.style), k.texte) << int(k.style);
}

// Page units scale to the printable area of the printer, inside its margins.
TEST(TImprimante, RectangleDesItemsALEchelleDeLaPage) {
  pdftest::DossierTemp d("imprimante_echelle");
  TImprimante& imp = Imprimante();
  // Later tests print through the same object, so its capabilities are put back after EndDoc.
  TCapacitesImprimante ancien = imp.Capacites;
  imp.Capacites = TCapacitesImprimante{};  // A4 at 600 dpi, no offset: 142-pixel margins
  imp.FichierSortie = rtl::FromUtf8(d / "job.pdf");
  imp.BeginDoc(poPortrait, u"echelle");
  const TInfosMargesImp& m = imp.InfosMargesImp;
  TCShape s;
  s.SetBounds(0, 0, 749, 1079);  // right and bottom become 748 and 1078
  canvas::TRect r;
  // No engine is attached: for diImprimante the margins come from the printer, where BeginDoc has
  // filled them in. A right edge of 748 maps to the whole of Largeur and lands on the right margin
  // line.
  s.TCComposant::Imprime(diImprimante, r);
  EXPECT_EQ(r.Left, 142);
  EXPECT_EQ(r.Top, 142);
  EXPECT_EQ(r.Right, m.Page.Left + m.Largeur);
  EXPECT_EQ(r.Bottom, m.Page.Top + m.Hauteur);
  s.SetBounds(374, 539, 10, 10);
  s.TCComposant::Imprime(diImprimante, r);
  EXPECT_EQ(r.Left, canvas::MulDiv(374, m.Largeur, 748) + 142);
  EXPECT_EQ(r.Top, canvas::MulDiv(539, m.Hauteur, 1078) + 142);
  s.SetContour(3);  // drawn on the device without failing
  s.Imprime(diImprimante, r);
  imp.EndDoc();
  imp.Capacites = ancien;
  EXPECT_TRUE(pdftest::StructureCorrecte(d / "job.pdf"));
}

TEST(TImprimante, LibellesALaTailleDuPapier) {
  pdftest::DossierTemp d("imprimante_texte");
  ChargeurMemoire ch([](TImpressionQNE& m) {
    Carre(m);
    auto* l = AjouterItem<TCLabel>(m, 100, 300, 400, 20);
    l->Caption = u"Texte imprimé";
    l->Font.Name = u"Arial";
    l->Font.SetSize(10);
  });
  TImprimante& imp = Imprimante();
  imp.FichierSortie = rtl::FromUtf8(d / "job.pdf");
  TImpressionQNE m;
  m.SetFichierSource(u"i.qne");
  m.DestImp = diImprimante;
  m.Executer();
  std::string bbox = pdftest::Executer("pdftotext -bbox '" + d / "job.pdf" + "' -");
  // "imprimé" stands about 10 points high on the page.
  auto p = bbox.find(">imprimé<");
  ASSERT_NE(p, std::string::npos) << bbox;
  auto ligne = bbox.rfind("<word", p);
  double x0, y0, x1, y1;
  ASSERT_EQ(std::sscanf(bbox.c_str() + ligne, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &x0, &y0, &x1, &y1), 4);
  // Heights from 9.5 to 13.5 points pass. A scale wrong by 96 / 72 would turn 11.5 into 15.3 and
  // fail.
  EXPECT_NEAR(y1 - y0, 11.5, 2.0);
}
