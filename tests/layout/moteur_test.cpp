/*
 * Checks the engine's error texts, its component and band lists, the pairing of group breaks, and
 * complete runs to PDF, including failing and simultaneous ones. Layouts come from
 * ChargeurMemoire, which replaces the loader shared by the engines, so it has to be in place
 * before Charger or Executer and outlive their use of it. Failures surface as EMoteurImpression,
 * whose code and text are both compared. The list tests also fix the conventions the rest relies
 * on, such as positions that start at 1.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "layout/U_CreationComposants.h"
#include "layout/moteur_outils.h"
#include "platform/pdf_outils.h"

namespace fs = std::filesystem;
using namespace moteurtest;

// Some codes put the argument in their text and others, such as ceErreurBDD, ignore it. The last
// two rows have no text of their own and fall back to a general message ending in the code's
// number.
TEST(EMoteurImpression, MessagesParCode) {
  struct Cas {
    TCodeErreur code;
    const char16_t* arg;
    const char16_t* message;
  } cas[] = {
      {ceMauvaisFormat, u"a.qne", u"Format de fichier incorrect (a.qne) !"},
      {ceFichierEndommage, u"", u"Fichier endommagé () !"},
      {ceErreurBDD, u"ignoré", u"La source de donnée n'est pas spécifiée !"},
      {ceErreurFormatCommentaires, u"x", u"Erreur le fichier doit comporter une zone de commentaires !"},
      {ceRienAImprimer, u"x", u"Erreur: rien à imprimer !"},
      {ceNumEtatIncorrect, u"12", u"Numéro d'état incorrect (12)"},
      {ceDecompressionImpossible, u"z", u"Décompression du fichier impossible (z)"},
      {ceQRNonMultiThread, u"", u"La génération d'un état QR en multithread est impossible !"},
      {ceAutreErreur, u"x", u"Erreur du moteur d'impression (x) !"},
      {ceRubriqueNonTrouvee, u"x", u"Erreur du moteur d'édition QNE. Code n°7"},
      {ceOk, u"", u"Erreur du moteur d'édition QNE. Code n°0"},
  };
  for (const auto& c : cas) {
    EMoteurImpression e(c.code, c.arg);
    EXPECT_EQ(e.Message(), c.message) << int(c.code);
    EXPECT_EQ(e.CodeErreur, c.code);
  }
}

TEST(TListeComposants, UneBaseEtIndexDesCodes) {
  // The list does not own these items: one is on the stack and the others belong to unique_ptrs,
  // so removing or clearing just unlinks them.
  TListeComposants l;
  auto a = std::make_unique<ChampFactice>(u"NOM");
  auto b = std::make_unique<ChampFactice>(u"NOM");  // same code, later in the list
  auto c = std::make_unique<ChampFactice>(u"Total");
  TCLabel texte;
  l.Ajoute(&texte);
  l.Ajoute(a.get());
  l.Ajoute(b.get());
  // Inserting at position 1 shifts the rest, giving c, texte, a, b, which is why a is found at 3.
  l.Insere(1, c.get());
  EXPECT_EQ(l.NbComposants(), 4);
  EXPECT_EQ(l.LComposant(1), c.get());
  // A position outside 1 to 4 gives null rather than an exception.
  EXPECT_EQ(l.LComposant(0), nullptr);
  EXPECT_EQ(l.LComposant(5), nullptr);
  EXPECT_EQ(l.RechercherComposant(a.get()), 3);
  EXPECT_EQ(l.RechercherComposant(nullptr), -1);
  EXPECT_EQ(l.ComposantChamp(u"NOM"), a.get());      // the first in list order
  EXPECT_EQ(l.ComposantChamp(u"nom"), a.get());      // the index ignores case
  EXPECT_EQ(l.ComposantChamp(u"TOTAL"), c.get());
  EXPECT_EQ(l.ComposantChamp(u"ABSENT"), nullptr);
  // Removing the indexed field leaves the other one to be found by its exact code.
  EXPECT_EQ(l.Supprime(3), a.get());
  EXPECT_EQ(l.ComposantChamp(u"NOM"), b.get());
  // The removal left c, texte, b; the swap brings texte to the front.
  l.Echange(1, 2);
  EXPECT_EQ(l.LComposant(1), &texte);
  l.ToutEffacer();
  EXPECT_EQ(l.NbComposants(), 0);
  // Clearing empties the code index along with the list.
  EXPECT_EQ(l.ComposantChamp(u"TOTAL"), nullptr);
}

TEST(TListeBandes, EmpilementEtBandeMere) {
  TImpressionQNE m;
  TCBande* h = AjouterBande(m, tbHautDePage, 100);
  TCBande* d = AjouterBande(m, tbDetail, 64);
  TCBande* p = AjouterBande(m, tbBasDePage, 100);
  // Stacking starts at 20 and each band begins where the one before ends: 20 + 100 = 120, then 120
  // + 64 = 184.
  EXPECT_EQ(h->Top, 20);
  EXPECT_EQ(d->Top, 120);
  EXPECT_EQ(p->Top, 184);
  EXPECT_EQ(p->Left, 20);
  // The item's top left corner alone picks the band, and right and bottom edges are excluded.
  // Bands cover x from 20 to 767, as 20 + 748 = 768, and the footer covers y from 184 to 283. The
  // item at y 119 reaches into the detail but belongs to the header.
  struct Cas {
    int x, y;
    TCBande* attendue;
  } cas[] = {{20, 20, h}, {767, 119, h}, {20, 120, d}, {768, 130, nullptr}, {19, 50, nullptr}, {30, 284, nullptr}, {30, 283, p}};
  for (const auto& c : cas) {
    TCLabel l;
    l.SetBounds(c.x, c.y, 10, 10);
    EXPECT_EQ(m.Bandes().TrouverBandeMere(l), c.attendue) << c.x << "," << c.y;
  }
  // The search includes its starting position, and the detail is at 2, so starting from 3 gives
  // -1.
  EXPECT_EQ(m.Bandes().RechercherBande(tbDetail, 1), 2);
  EXPECT_EQ(m.Bandes().RechercherBande(tbDetail, 3), -1);
  d->Nom = u"Ligne";
  EXPECT_EQ(m.Bandes().TrouverBande(u"Ligne"), d);
  // Band names are matched with case, unlike field codes.
  EXPECT_EQ(m.Bandes().TrouverBande(u"ligne"), nullptr);
}

TEST(TCBande, HauteurParType) {
  struct Cas {
    TTypeBande type;
    int hauteur;
  } cas[] = {{tbFDP, 1078}, {tbDetail, 64}, {tbDebutRupture, 96}, {tbFinRupture, 96},
             {tbHautDePage, 128}, {tbBasDePage, 128}, {tbEnfant, 33}, {tbComplementaire, 33}};
  for (const auto& c : cas) {
    TCBande b;
    // 33 is a marker: types with a height of their own overwrite it, while tbEnfant and
    // tbComplementaire keep it. A custom height must therefore be set after the type, as
    // AjouterBande does.
    b.Height = 33;
    b.SetTypeBande(c.type);
    EXPECT_EQ(b.Height, c.hauteur) << int(c.type);
  }
  TCBande b;
  EXPECT_EQ(b.Width, 748);
  EXPECT_EQ(b.TypeBande(), tbFDP);
  TCRupture r;
  EXPECT_EQ(r.TypeBande(), tbDebutRupture);
  EXPECT_EQ(r.Champ, u"RIEN");
}

TEST(TImpressionQNE, ValeursParDefaut) {
  TImpressionQNE sans;
  int proprietaire = 0;
  TImpressionQNE avec(&proprietaire);
  EXPECT_FALSE(sans.MultiThread);
  EXPECT_TRUE(avec.MultiThread);
  EXPECT_EQ(sans.DestImp, diPDF);
  EXPECT_TRUE(sans.FDP());  // no band counts as page-form mode
  EXPECT_EQ(sans.HauteurPageOrg(), 1078);
  sans.Header.Orientation = poLandscape;
  // Page sizes follow the header when they are asked for, so turning the page swaps 748 and 1078.
  EXPECT_EQ(sans.HauteurPageOrg(), 748);
  EXPECT_EQ(sans.LargeurPageOrg(), 1078);
  sans.SetFichierSource(u"a.qne");
  sans.SetFichierSource(u"b.qne");
  // The first name set is kept as the origin when the source changes.
  EXPECT_EQ(sans.FichierSourceOrigine(), u"a.qne");
}

// Break pairs: start bands from position 2 down, each with the end band
// counted from the bottom up.
TEST(TImpressionQNE, PairesDeRupturesDeLExterieurVersLInterieur) {
  ChargeurMemoire ch([](TImpressionQNE& m) {
    AjouterBande(m, tbHautDePage, 100);
    AjouterBande(m, tbDebutRupture, 20, std::make_unique<TCRupture>());
    AjouterBande(m, tbDebutRupture, 20, std::make_unique<TCRupture>());
    AjouterBande(m, tbDetail, 64);
    AjouterBande(m, tbFinRupture, 20);
    AjouterBande(m, tbFinRupture, 20);
    AjouterBande(m, tbBasDePage, 100);
  });
  TImpressionQNE m;
  m.SetFichierSource(u"r.qne");
  m.Charger();
  // Starts are at 2 and 3, ends at 5 and 6. The list alternates start and end, outer pair first:
  // 2, 6, 3, 5.
  ASSERT_EQ(m.ListeRuptures().NbComposants(), 4);
  EXPECT_EQ(m.ListeRuptures().LComposant(1), m.Bandes().LBande(2));
  EXPECT_EQ(m.ListeRuptures().LComposant(2), m.Bandes().LBande(6));
  EXPECT_EQ(m.ListeRuptures().LComposant(3), m.Bandes().LBande(3));
  EXPECT_EQ(m.ListeRuptures().LComposant(4), m.Bandes().LBande(5));
  EXPECT_EQ(m.IndexBandeDetail(), 4);
  // The layout has no such band; the engine supplies one of zero height.
  ASSERT_NE(m.BandeComplementaire(), nullptr);
  EXPECT_EQ(m.BandeComplementaire()->TypeBande(), tbComplementaire);
  EXPECT_EQ(m.BandeComplementaire()->Height, 0);
}

TEST(TImpressionQNE, DebutDeRuptureSansFinEstUnMauvaisFormat) {
  ChargeurMemoire ch([](TImpressionQNE& m) {
    AjouterBande(m, tbHautDePage, 100);
    AjouterBande(m, tbDebutRupture, 20, std::make_unique<TCRupture>());
    AjouterBande(m, tbDetail, 64);
  });
  TImpressionQNE m;
  m.SetFichierSource(u"r.qne");
  try {
    m.Charger();
    FAIL();
  } catch (const EMoteurImpression& e) {
    EXPECT_EQ(e.CodeErreur, ceMauvaisFormat);
    EXPECT_EQ(e.Message(), u"Format de fichier incorrect (r.qne) !");
  }
  EXPECT_FALSE(m.EtatCharge());  // nothing partial stays loaded
}

TEST(TImpressionQNE, ChampDeFusionSansDonneesRefuse) {
  ChargeurMemoire ch([](TImpressionQNE& m) {
    AjouterBande(m, tbFDP, 1078);
    m.Composants().Ajoute(std::make_unique<ChampFactice>(u"NOM").release());
  });
  TImpressionQNE m;
  m.SetFichierSource(u"f.qne");
  m.Charger();
  // Loading accepts a field that needs data. The refusal comes when the data source is set up,
  // since SetDonnees was not called.
  EXPECT_EQ(m.ComposantsVivants().NbComposants(), 1);
  try {
    m.InitialiserSourceDeDonnees();
    FAIL();
  } catch (const EMoteurImpression& e) {
    EXPECT_EQ(e.CodeErreur, ceErreurBDD);
  }
}

namespace {
void PageSimple(TImpressionQNE& m) {
  m.Header.TypeAcces = taEnreg;  // one page form, no dataset
  AjouterBande(m, tbFDP, 1078);
  auto* l = AjouterItem<TCLabel>(m, 120, 120, 300, 20);
  l->Caption = u"Synthèse de la déclaration";
  l->Font.Name = u"Arial";
  l->Font.SetSize(12);
  auto* s = AjouterItem<TCShape>(m, 100, 100, 400, 60);
  // The rectangle surrounds the label and is added after it, so a filled brush would cover the
  // text.
  s->Brush.Style = canvas::TBrushStyle::bsClear;
}
}  // namespace

TEST(TImpressionQNE, ExecuterImprimeLePdfEtChargeUneSeuleFois) {
  pdftest::DossierTemp d("moteur_pdf");
  int chargements = 0;
  ChargeurMemoire ch([&](TImpressionQNE& m) {
    ++chargements;
    PageSimple(m);
  });
  int proprietaire = 0;
  TImpressionQNE m(&proprietaire);
  m.SetFichierSource(u"p.qne");
  std::string f = d / "etat.pdf";
  {
    // An older file at the destination must be replaced. The enclosing block closes this stream
    // before the engine writes.
    std::ofstream ancien(f);
    ancien << "ancien contenu";
  }
  m.FichierDestination = rtl::FromUtf8(f);
  m.Executer();
  m.Executer();
  EXPECT_EQ(chargements, 1);
  EXPECT_TRUE(m.Termine());
  EXPECT_EQ(m.NbPages, 1);
  ASSERT_TRUE(fs::exists(f));
  EXPECT_TRUE(pdftest::StructureCorrecte(f));
  EXPECT_NE(pdftest::Texte(f).find("Synthèse de la déclaration"), std::string::npos);
}

TEST(TImpressionQNE, EchecDUneImpressionNeLaissePasDeFichierNiLeVerrou) {
  pdftest::DossierTemp d("moteur_echec");
  ChargeurMemoire ch([](TImpressionQNE& m) {
    PageSimple(m);
    auto* x = AjouterItem<TCImage>(m, 150, 400, 150, 30);
    x->ChargerFichier(u"/absent.bmp", false);
  });
  int proprietaire = 0;
  TImpressionQNE m(&proprietaire);
  m.SetFichierSource(u"e.qne");
  std::string f = d / "etat.pdf";
  m.FichierDestination = rtl::FromUtf8(f);
  m.SurImprimerBande = nullptr;
  // Loading apart from printing lets the failing item join a layout that is already built.
  m.Charger();
  // A failing item: the drawing raises inside the run.
  class Boum : public TCLabel {
   public:
    // An exception foreign to the engine is wrapped as ceGenerationImpossible, with the source
    // name and its text.
    void Imprime(TDestinationImpression, canvas::TRect&) override { throw std::runtime_error("boum"); }
  };
  auto* b = std::make_unique<Boum>().release();  // the engine owns what it affiliates
  b->SetBounds(300, 300, 20, 20);
  m.AffilierComposant(b);
  try {
    m.Imprimer();
    FAIL();
  } catch (const EMoteurImpression& e) {
    EXPECT_EQ(e.CodeErreur, ceGenerationImpossible);
    EXPECT_EQ(e.Message(), u"Génération de l'état impossible (e.qne / \"boum\") !");
  }
  EXPECT_TRUE(m.Termine());
  EXPECT_TRUE(fs::is_empty(d.Chemin));
  EXPECT_FALSE(m.WPPDFPrinterInterne()->Printing());
  // The lock is free: another thread can take it at once.
  bool pris = false;
  // The attempt needs another thread: a recursive mutex would let the thread that ran the engine
  // in even with the lock still held.
  std::thread t([&] {
    pris = VerrouImpression().try_lock();
    if (pris) VerrouImpression().unlock();
  });
  t.join();
  EXPECT_TRUE(pris);
  // The picture that failed to load shows its name instead.
  m.RetirerComposant(b);
  m.Imprimer();
  EXPECT_TRUE(fs::exists(f));
  EXPECT_NE(pdftest::Texte(f).find("absent.bmp?"), std::string::npos);
}

// Runs of engines on several threads are serialised by the print lock, each
// writing through its own printer.
TEST(TImpressionQNE, ImpressionsSimultaneesSurPlusieursFils) {
  pdftest::DossierTemp d("moteur_fils");
  // Installed once before the threads start and removed after they are joined, because they share
  // the same loader.
  ChargeurMemoire ch(PageSimple);
  constexpr int kFils = 4;
  std::vector<std::thread> fils;
  // An exception leaving a thread would end the process, so its text is kept here. The vector has
  // its full size from the start and a thread writes its own slot, so no lock is needed.
  std::vector<std::string> erreurs(kFils);
  for (int i = 0; i < kFils; ++i)
    fils.emplace_back([&, i] {
      try {
        int o = 0;
        TImpressionQNE m(&o);
        m.SetFichierSource(u"p.qne");
        m.FichierDestination = rtl::FromUtf8(d / ("f" + std::to_string(i) + ".pdf"));
        m.Executer();
        m.Executer();
      } catch (const std::exception& e) {
        erreurs[i] = e.what();
      }
    });
  for (auto& t : fils) t.join();
  for (int i = 0; i < kFils; ++i) {
    EXPECT_EQ(erreurs[i], "") << i;
    std::string f = d / ("f" + std::to_string(i) + ".pdf");
    EXPECT_TRUE(pdftest::StructureCorrecte(f)) << f;
    EXPECT_NE(pdftest::Texte(f).find("Synthèse de la déclaration"), std::string::npos) << f;
  }
}
