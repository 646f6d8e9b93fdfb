// The loader filling an engine from layout files, style files and other
// sources; the per-page destination and the saving order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/U_Test.h"
#include "layout/U_ChampDynamique.h"
#include "layout/U_FichiersEditeur.h"
#include "platform/zip/ZipFile.h"

namespace {

// Gives each test a folder of its own for layouts and points TMPDIR inside it, so that leftovers
// of unpacking can be counted.
class QneChargeur : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, hence a writable array and not a literal.
    char tmpl[] = "/tmp/qnechgXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::filesystem::create_directory(dir_ + "/tmp");
    std::filesystem::permissions(dir_ + "/tmp", std::filesystem::perms::owner_all);
    const char* t = std::getenv("TMPDIR");
    // Copied before setenv, which may invalidate the pointer getenv returned. A variable that was
    // unset and one that was empty are both kept as empty, and TearDown unsets it for either.
    ancien_ = t ? t : "";
    setenv("TMPDIR", (dir_ + "/tmp").c_str(), 1);
    U_Test_Initialiser();
    U_FichiersEditeur_Initialiser();
  }
  void TearDown() override {
    // The units are closed in the reverse of their opening order, while their temporary folder
    // still exists.
    U_FichiersEditeur_Finaliser();
    U_Test_Finaliser();
    if (ancien_.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", ancien_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }
  String U(const std::string& nom) const { return rtl::FromUtf8(dir_ + "/" + nom); }
  // The unnamed stream closes at the end of its statement, so the file is complete when the path
  // is returned. A lower version writes the older format, to exercise the loader's conversions.
  String Ecrire(const std::string& nom, const qne::TModele& m, int version = 13) {
    std::ofstream(dir_ + "/" + nom, std::ios::binary) << qne::EcrireModele(m, version);
    return U(nom);
  }

  // type is the number stored in the file: in TroisBandes 1 is the header, 2 the detail and 3 the
  // footer. Records hold edges and not sizes, so a height of 40 at top 500 is stored as Bottom
  // 540.
  static qne::TEnreg Bande(const char16_t* nom, uint8_t type, int top, int hauteur) {
    qne::TEnreg e;
    e.Type = qne::teBande;
    e.Nom = nom;
    e.TypeBande = type;
    e.Color = 0x00FFFFFF;
    e.Top = top;
    e.Right = 748;
    e.Bottom = top + hauteur;
    return e;
  }
  // ancre links the item to the item of a style file bearing the same number; 3, for example, is
  // esTitre1.
  static qne::TEnreg Label(const char16_t* texte, int l, int t, uint8_t ancre = 0) {
    qne::TEnreg e;
    e.Type = qne::teLabel;
    e.Caption = texte;
    e.Left = l;
    e.Top = t;
    e.Right = l + 100;
    e.Bottom = t + 16;
    e.Police = {1, u"Arial", 10, 0};
    e.AncreStyle = ancre;
    return e;
  }
  static qne::TEnreg Forme(int l, int t, uint8_t ancre = 0) {
    qne::TEnreg e;
    e.Type = qne::teShape;
    e.Left = l;
    e.Top = t;
    e.Right = l + 50;
    e.Bottom = t + 50;
    e.Contour = 1;
    e.Color = 0x00FFFFFF;
    e.AncreStyle = ancre;
    return e;
  }
  // Page header (100), detail (40) written at a wrong place, footer (60).
  static qne::TModele TroisBandes() {
    qne::TModele m;
    m.Entete.NomEtat = u"Trois bandes";
    m.Entete.TypeAcces = qne::taNormal;
    m.Entete.Table = u"T";
    m.Entete.Orientation = 1;
    // The items sit where the bands will be once stacked, not where they are written: Ligne at 105
    // falls in the detail's final 100 to 140 and the shape at 145 in the footer's 140 to 200. They
    // find the right band only if stacking comes first.
    m.Enregs = {Bande(u"HAUT", 1, 0, 100), Label(u"Titre", 10, 10), Bande(u"DETAIL", 2, 500, 40),
                Label(u"Ligne", 10, 105), Bande(u"BAS", 3, 900, 60), Forme(0, 145)};
    return m;
  }

  std::string dir_, ancien_;
};

String Legende(TCComposant* c) {
  auto* l = dynamic_cast<TCLabel*>(c);
  // The cast gives null for other kinds of item, and the "?" lets callers scan a mixed list
  // without testing types.
  return l ? l->Caption : String(u"?");
}

}  // namespace

TEST_F(QneChargeur, LayoutFillsTheEngineBandsItemsAndHeader) {
  TImpressionQNE moteur;
  moteur.SetFichierSource(Ecrire("trois.qne", TroisBandes()));
  moteur.Charger();
  EXPECT_EQ(moteur.Header.NomEtat, u"Trois bandes");
  EXPECT_EQ(moteur.Header.TypeAcces, taNormal);
  EXPECT_EQ(moteur.Header.Orientation, poLandscape);
  ASSERT_EQ(moteur.Bandes().NbComposants(), 3);
  EXPECT_EQ(moteur.Bandes().LBande(2)->Nom, u"DETAIL");
  // The file says 500; the header's height of 100 puts the detail at 100, and its own 40 puts the
  // footer at 140.
  EXPECT_EQ(moteur.Bandes().LBande(2)->Top, 100) << "bands are re-stacked";
  EXPECT_EQ(moteur.Bandes().LBande(3)->Top, 140);
  EXPECT_EQ(moteur.Bandes().LBande(2)->TypeBande(), tbDetail);
  // Setting a header's type would give 128, so the stored height has to be applied after the type.
  EXPECT_EQ(moteur.Bandes().LBande(1)->Height, 100) << "stored heights are kept";
  ASSERT_EQ(moteur.Composants().NbComposants(), 3);
  EXPECT_EQ(Legende(moteur.Composants().LComposant(1)), u"Titre");
  EXPECT_EQ(Legende(moteur.Composants().LComposant(2)), u"Ligne");
  EXPECT_EQ(moteur.Composants().LComposant(2)->BandeMere(), moteur.Bandes().LBande(2));
  EXPECT_EQ(moteur.Composants().LComposant(3)->BandeMere(), moteur.Bandes().LBande(3));
  EXPECT_EQ(moteur.Composants().LComposant(1)->ImpressionQNE, &moteur);
}

TEST_F(QneChargeur, OldVersionsZippedLayoutsAndOtherCaseLoadAlike) {
  qne::TModele m = TroisBandes();
  // Version 4 has no band names, which is why the name read back below is empty for this file.
  String v4 = Ecrire("v4.qne", m, 4);
  std::string octets = qne::EcrireModele(m);
  {
    zip::TZipFile z;
    z.UTF8Support = false;
    // The archive keeps the .qne extension, so the loader has to recognise it by its content.
    z.Open(U("zippe.qne"), zip::TZipMode::zmWrite);
    zip::TMemoryStream s;
    s.Data() = octets;
    // The entry's name differs from the archive's, so the layout cannot be looked up by the file's
    // own name.
    z.Add(s, u"Autre Nom.qne");
    // Closing writes the archive's directory, without which it could not be opened below.
    z.Close();
  }
  // Written in one case and opened in another, so on a case-sensitive file system the loader must
  // search for the name without regard to case.
  Ecrire("Liste_Controles.QNE", m);
  for (const String& f : {v4, U("zippe.qne"), U("liste_controles.qne")}) {
    TImpressionQNE moteur;
    moteur.SetFichierSource(f);
    moteur.Charger();
    EXPECT_EQ(moteur.Bandes().NbComposants(), 3) << rtl::ToUtf8(f);
    EXPECT_EQ(moteur.Composants().NbComposants(), 3) << rtl::ToUtf8(f);
    EXPECT_EQ(moteur.Bandes().LBande(2)->Nom, f == v4 ? u"" : u"DETAIL");
  }
  // The temporary folder ends up empty: whatever was unpacked has been removed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ + "/tmp"), {}), 0);
}

TEST_F(QneChargeur, FailuresLeaveNothingLoaded) {
  qne::TModele m = TroisBandes();
  std::string octets = qne::EcrireModele(m);
  // A valid layout followed by two extra bytes. The length is given because the second byte is
  // zero and would otherwise end the string.
  std::ofstream(dir_ + "/abime.qne", std::ios::binary) << octets << std::string("\x05\x00", 2);
  std::ofstream(dir_ + "/texte.qne", std::ios::binary) << "pas un modele";
  // Starts like a zip archive, so it fails at unpacking and not as a wrong format.
  std::ofstream(dir_ + "/faux.qne", std::ios::binary) << "PK faux";
  struct Cas { String fichier; TCodeErreur code; String message; } cas[] = {
      {U("absent.qne"), ceOuvertureImpossible, u"Ouverture du fichier impossible (" + U("absent.qne") + u") !"},
      {U("abime.qne"), ceFichierEndommage, u"Fichier endommagé () !"},
      {U("texte.qne"), ceMauvaisFormat, u"Format de fichier incorrect (" + U("texte.qne") + u") !"},
      {U("faux.qne"), ceDecompressionImpossible, u"Décompression du fichier impossible (" + U("faux.qne") + u")"},
  };
  for (const auto& c : cas) {
    TImpressionQNE moteur;
    moteur.SetFichierSource(c.fichier);
    try {
      moteur.Charger();
      // Unlike FAIL, this does not leave the test, so the remaining files are still tried.
      ADD_FAILURE() << rtl::ToUtf8(c.fichier);
    } catch (const EMoteurImpression& e) {
      EXPECT_EQ(e.CodeErreur, c.code) << rtl::ToUtf8(c.fichier);
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(moteur.Bandes().NbComposants(), 0);
    EXPECT_EQ(moteur.Composants().NbComposants(), 0);
  }
  TImpressionQNE moteur;
  moteur.SetFichierSource(Ecrire("ok.qne", m));
  // The layout itself is good; the error must name the style file, not the layout.
  moteur.FichierStyle = U("style_absent.qne");
  try {
    moteur.Charger();
    ADD_FAILURE();
  } catch (const EMoteurImpression& e) {
    EXPECT_EQ(e.CodeErreur, ceOuvertureImpossible);
    EXPECT_EQ(e.Message(), u"Ouverture du fichier impossible (" + U("style_absent.qne") + u") !");
  }
}

TEST_F(QneChargeur, StyleFileGivesPageBackgroundFontsAndBrushes) {
  qne::TModele modele = TroisBandes();
  modele.Enregs.push_back(Label(u"Ancré", 200, 40, 3));        // esTitre1
  modele.Enregs.push_back(Forme(300, 20, 18));                  // esForme1
  modele.Enregs.push_back(Label(u"Fond du modèle", 0, 0, 1));  // esFDP: replaced by the style's
  qne::TModele style;
  style.Enregs.push_back(Bande(u"STYLE", 0, 0, 1078));
  qne::TEnreg titre = Label(u"style titre", 0, 0, 3);
  titre.Police = {2, u"Courier New", 20, 0x000000FF};
  titre.Color = 0x0000FF00;
  titre.Transparent = false;
  style.Enregs.push_back(titre);
  qne::TEnreg forme = Forme(0, 0, 18);
  forme.Shape = 1;  // round rectangle
  forme.BrushStyle = 6;
  forme.Color = 0x00123456;
  forme.CouleurCrayon = 0x00654321;
  forme.Contour = 4;
  style.Enregs.push_back(forme);
  style.Enregs.push_back(Label(u"Fond", 0, 0, 1));

  TImpressionQNE moteur;
  moteur.SetFichierSource(Ecrire("m.qne", modele));
  moteur.FichierStyle = Ecrire("s.qne", style);
  moteur.Charger();
  ASSERT_EQ(moteur.Bandes().NbComposants(), 3) << "the style's bands are dropped";
  TListeComposants& items = moteur.Composants();
  // Three items from TroisBandes and three added here. The style's background takes the place of
  // the model's, and its title and shape lend their look without being added.
  ASSERT_EQ(items.NbComposants(), 6);
  EXPECT_TRUE(items.LComposant(1)->ComposantStyle);
  EXPECT_EQ(Legende(items.LComposant(1)), u"Fond") << "the style's page background comes first";
  for (int i = 2; i <= items.NbComposants(); ++i) EXPECT_NE(Legende(items.LComposant(i)), u"Fond du modèle");
  TCLabel* ancre = nullptr;
  TCShape* formeAncree = nullptr;
  for (TCComposant* c : items) {
    if (Legende(c) == u"Ancré") ancre = dynamic_cast<TCLabel*>(c);
    if (c->AncreStyle == esForme1) formeAncree = dynamic_cast<TCShape*>(c);
  }
  ASSERT_NE(ancre, nullptr);
  EXPECT_EQ(ancre->Font.Name, u"Courier New");
  EXPECT_EQ(ancre->Color, 0x0000FF00);
  EXPECT_FALSE(ancre->Transparent);
  TCLabel reference;
  reference.Font.SetSize(10);
  TCLabel grand;
  grand.Font.SetSize(20);
  // The larger font moves the label up by the difference in text height, so the foot of the line
  // stays in place: heights of 13 and 27 would give 40 + 13 - 27 = 26. The absolute values allow
  // for fonts whose Height is negative.
  EXPECT_EQ(ancre->Top, 40 + std::abs(reference.Font.Height) - std::abs(grand.Font.Height));
  ASSERT_NE(formeAncree, nullptr);
  EXPECT_EQ(formeAncree->Shape(), cstRoundRect);
  EXPECT_EQ(formeAncree->Brush.Style, canvas::TBrushStyle::bsCross);
  EXPECT_EQ(formeAncree->Pen.Width, 4);
}

TEST_F(QneChargeur, SourcesOtherThanLayouts) {
  std::ofstream(dir_ + "/notes.txt") << "x";
  std::ofstream(dir_ + "/doc.pdf") << "%PDF-1.4";
  TImpressionQNE texte;
  texte.SetFichierSource(U("notes.txt"));
  // The loader is driven directly here, which gives access to the header it fills.
  TChargerQNE c1;
  c1.SetImpressionQNE(&texte);
  c1.Charger();
  EXPECT_EQ(texte.Bandes().NbComposants(), 0) << "an unknown kind loads nothing";

  TImpressionQNE pdf;
  pdf.SetFichierSource(U("doc.pdf"));
  TChargerQNE c2;
  c2.SetImpressionQNE(&pdf);
  c2.Charger();
  ASSERT_EQ(pdf.Bandes().NbComposants(), 1);
  // A PDF becomes one page-form band of full page size holding a single TCOle that refers to the
  // file.
  TCBande* page = pdf.Bandes().LBande(1);
  EXPECT_EQ(page->TypeBande(), tbFDP);
  EXPECT_EQ(page->BoundsRect().Right, 748);
  EXPECT_EQ(page->BoundsRect().Bottom, 1078);
  // Read from the loader. The single-record access suits a page that has no dataset behind it.
  EXPECT_EQ(c2.Header.TypeAcces, taEnreg);
  ASSERT_EQ(pdf.Composants().NbComposants(), 1);
  auto* ole = dynamic_cast<TCOle*>(pdf.Composants().LComposant(1));
  ASSERT_NE(ole, nullptr);
  EXPECT_TRUE(ole->FeuilleExcelComplete);
  EXPECT_EQ(ole->NomFichier(), U("doc.pdf"));
}

TEST_F(QneChargeur, PerPageFilesAreCompleteLayouts) {
  TEnregHeader h;
  h.NomEtat = u"source.qne";
  TIVFImprimante& imp = ImprimanteFichiers();
  // A printer that has not yet produced a document reports -1, distinct from a count of zero.
  EXPECT_EQ(TIVFImprimante().NbPages, -1);
  // The path has no extension: the pages add .qne1, .qne2 and so on.
  imp.DebutDocument(U("p"), h);
  TCLabel un;
  un.Caption = u"page un";
  un.SetBounds(10, 20, 100, 16);
  imp.Imprimer(un);
  imp.NouvellePage();
  TCLabel deux;
  deux.Caption = u"page deux";
  deux.SetBounds(30, 40, 100, 16);
  imp.Imprimer(deux);
  // The same label may be printed on several pages; its record is written again for the second
  // one.
  imp.Imprimer(un);
  // Ends the last page, so the count and both files are complete before they are read.
  imp.FinDocument();
  EXPECT_EQ(imp.NbPages, 2);
  EXPECT_EQ(TypeFichierEtat(U("p.qne2")), feQNE);
  struct Page { const char* nom; size_t items; String premier; } pages[] = {{"p.qne1", 1, u"page un"},
                                                                            {"p.qne2", 2, u"page deux"}};
  for (const auto& p : pages) {
    qne::TModele m = qne::LireModele(U(p.nom));
    EXPECT_EQ(m.Version, 13);
    EXPECT_EQ(m.Entete.NomEtat, u"source.qne");
    ASSERT_EQ(m.Enregs.size(), p.items);
    EXPECT_EQ(m.Enregs[0].Caption, p.premier);
  }
  EXPECT_EQ(qne::LireModele(U("p.qne2")).Enregs[0].Left, 30);
}

TEST_F(QneChargeur, SavedLayoutsReadBackInSavingOrder) {
  TImpressionQNE moteur;
  moteur.SetFichierSource(Ecrire("trois.qne", TroisBandes()));
  moteur.Charger();
  // The bands are enough to save the layout, as they lead to their child items.
  EnregistrerModele(U("copie.qne"), moteur.Header, moteur.Bandes());
  qne::TModele relu = qne::LireModele(U("copie.qne"));
  std::vector<uint8_t> types;
  for (const auto& e : relu.Enregs) types.push_back(e.Type);
  // Each band is followed by its own items, which is how the bands' grouping shows in the file.
  EXPECT_EQ(types, (std::vector<uint8_t>{qne::teBande, qne::teLabel, qne::teBande, qne::teLabel, qne::teBande,
                                         qne::teShape}));
  // What is saved is the stacked position, not the 500 of the original file.
  EXPECT_EQ(relu.Enregs[2].Top, 100);
  EXPECT_EQ(relu.Entete.NomEtat, u"Trois bandes");
  try {
    // The folder does not exist and saving does not create it.
    EnregistrerModele(U("absent/copie.qne"), moteur.Header, moteur.Bandes());
    ADD_FAILURE();
  } catch (const EMoteurImpression& e) {
    EXPECT_EQ(e.CodeErreur, ceEcritureImpossible);
  }
}

TEST_F(QneChargeur, CommentFontComesFromTheFirstCommentLabel) {
  qne::TModele m = TroisBandes();
  // Without a label anchored as a comment the result is empty rather than a default font.
  EXPECT_FALSE(PoliceCommentaire(Ecrire("sans.qne", m)).has_value());
  // Anchor 23 marks a comment label.
  qne::TEnreg l = Label(u"commentaire", 10, 110, 23);
  l.Police = {0, u"Times New Roman", 12, 0};
  m.Enregs.push_back(l);
  auto p = PoliceCommentaire(Ecrire("avec.qne", m));
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->Name, u"Times New Roman");
  EXPECT_EQ(p->Size(), 12);
}

namespace {

qne::TEnreg Champ(uint8_t type, const char16_t* code, int l, int t) {
  qne::TEnreg e;
  e.Type = type;
  e.Code = code;
  // A caption in brackets stands for the code. A plain caption is taken as the field's value, as
  // the Dupont case below shows.
  e.Caption = u"[" + String(code) + u"]";
  e.Left = l;
  e.Top = t;
  e.Right = l + 80;
  e.Bottom = t + 16;
  e.Police = {0, u"Arial", 8, 0};
  return e;
}

}  // namespace

TEST_F(QneChargeur, ValueFieldsLoadWithTheirConvertedFormats) {
  qne::TModele m;
  m.Enregs.push_back(Bande(u"DETAIL", 2, 0, 200));
  qne::TEnreg rubrique = Champ(qne::teRubrique, u"SAL_BRUT", 10, 10);
  rubrique.TypeChamp = 2;  // a version 8 amount: counted currency from version 9 on
  rubrique.TailleChamp = 12;
  rubrique.NiveauTab = 2;
  m.Enregs.push_back(rubrique);
  qne::TEnreg calcul = Champ(qne::teCalcul, u"TOTAL", 10, 40);
  // Written in lower case on purpose: loading puts the code inside the brackets in upper case.
  calcul.Regle = u"[sal_brut]*2";
  calcul.TypeCalcul = 1;
  m.Enregs.push_back(calcul);
  qne::TEnreg dyna = Champ(qne::teDyna, u"NOM", 10, 70);
  dyna.Caption = u"Dupont";
  m.Enregs.push_back(dyna);
  m.Enregs.push_back(Champ(qne::teSysteme, u"PAGE", 10, 100));
  qne::TEnreg cd = Champ(qne::teCalculDyna, u"CD", 10, 130);
  cd.ChampDeFusion = u"CIBLE";
  m.Enregs.push_back(cd);

  TImpressionQNE moteur;
  // Written as version 8 so that loading converts the amount's type; the default version would not
  // go through that step.
  moteur.SetFichierSource(Ecrire("champs.qne", m, 8));
  moteur.Charger();
  TListeComposants& items = moteur.Composants();
  ASSERT_EQ(items.NbComposants(), 5);
  auto* r = dynamic_cast<TCRubrique*>(items.LComposant(1));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->TypeChamp, tcMonnetaireCpt);
  // The original type is converted as well, so the field does not keep the old one beside the
  // current one.
  EXPECT_EQ(r->TypeChampOrg(), tcMonnetaireCpt);
  EXPECT_EQ(r->TailleChamp, 12);
  EXPECT_EQ(r->NiveauTab, ntModif);
  auto* c = dynamic_cast<TCCalcul*>(items.LComposant(2));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Regle(), u"[SAL_BRUT]*2");
  auto* d = dynamic_cast<TCDyna*>(items.LComposant(3));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->EnChaine(), u"Dupont") << "a caption without brackets is the field's value";
  EXPECT_NE(dynamic_cast<TCSysteme*>(items.LComposant(4)), nullptr);
  EXPECT_NE(dynamic_cast<TCCalculDyna*>(items.LComposant(5)), nullptr);
  // The five value fields are registered as living components, whatever their kind.
  EXPECT_EQ(moteur.ComposantsVivants().NbComposants(), 5);
}

TEST_F(QneChargeur, SavingPutsFormulaFieldsLastAndGroupFieldsOnDisplay) {
  qne::TModele m;
  m.Enregs.push_back(Bande(u"HAUT", 1, 0, 60));
  // First in its band here, so that its move to the end of the saved file is visible.
  m.Enregs.push_back(Champ(qne::teCalcul, u"SOMME", 10, 10));
  m.Enregs.push_back(Label(u"En-tête", 200, 10));
  qne::TEnreg rupture = Bande(u"RUPT", 4, 60, 40);
  // Bande fills in a plain band; a group start is another record type, which carries the break
  // field.
  rupture.Type = qne::teRupture;
  rupture.Champ = u"ETAB";
  m.Enregs.push_back(rupture);
  qne::TEnreg saisie = Champ(qne::teRubrique, u"ETAB_NOM", 10, 70);
  saisie.NiveauTab = 2;
  m.Enregs.push_back(saisie);
  m.Enregs.push_back(Bande(u"FIN", 5, 100, 40));
  m.Enregs.push_back(Label(u"Fin", 10, 110));
  TImpressionQNE moteur;
  moteur.SetFichierSource(Ecrire("ordre.qne", m));
  moteur.Charger();
  EnregistrerModele(U("ordre2.qne"), moteur.Header, moteur.Bandes());
  qne::TModele relu = qne::LireModele(U("ordre2.qne"));
  std::vector<String> ordre;
  // Names a record by band name, then code, then caption. The code goes before the caption because
  // fields have both.
  for (const auto& e : relu.Enregs) ordre.push_back(e.Nom.empty() ? (e.Code.empty() ? e.Caption : e.Code) : e.Nom);
  // SOMME leaves the header for the end of the file, while the label and the merge field stay
  // behind their own bands.
  EXPECT_EQ(ordre, (std::vector<String>{u"HAUT", u"En-tête", u"RUPT", u"ETAB_NOM", u"FIN", u"Fin", u"SOMME"}));
  // It was stored as 2, so saving changed it.
  EXPECT_EQ(relu.Enregs[3].NiveauTab, 0) << "a merge field of a group band is display-only";
}

TEST_F(QneChargeur, BuilderExampleLoadsIntoTheEngine) {
  std::string qnegen = std::string(ZYM_BINARY_DIR) + "/qnegen";
  ASSERT_TRUE(std::filesystem::exists(qnegen)) << "build qnegen first";
  std::string sortie = dir_ + "/exemple.qne";
  // The quotes keep paths with spaces as single arguments for the shell.
  std::string cmd = "'" + qnegen + "' '" + ZYM_SOURCE_DIR + "/layouts/exemple.txt' '" + sortie + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  TImpressionQNE moteur;
  moteur.SetFichierSource(rtl::FromUtf8(sortie));
  moteur.Charger();
  EXPECT_EQ(moteur.Header.NomEtat, u"Exemple");
  ASSERT_EQ(moteur.Bandes().NbComposants(), 5);
  EXPECT_FALSE(moteur.FDP()) << "band mode";
  // One group gives two entries, its start band and its end band.
  EXPECT_EQ(moteur.ListeRuptures().NbComposants(), 2);
  TCBande* detail = moteur.Bandes().TrouverBande(u"DETAIL");
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->TypeBande(), tbDetail);
  EXPECT_EQ(detail->ComposantsEnfants().NbComposants(), 2);
  EXPECT_NE(moteur.Composants().Champ(u"SAL_BRUT"), nullptr);
  EXPECT_NE(dynamic_cast<TCCalcul*>(moteur.Composants().ComposantChamp(u"TOTAL_BRUT")), nullptr);
}

// The items' own bodies and the format's must agree byte for byte: the
// loader hands the format's bodies to the items, and the items write pages
// and saved layouts with theirs.
TEST_F(QneChargeur, ItemsWriteBackTheBodiesTheyWereGiven) {
  for (uint8_t type : {qne::teLabel, qne::teShape, qne::teImage, qne::teXLabel, qne::teBande, qne::teRubrique,
                       qne::teRupture, qne::teCalcul, qne::teSysteme, qne::teLabelCourt, qne::teCalculDyna,
                       qne::teDyna, qne::teLigneDer, qne::teBouton, qne::teOle}) {
    // One record serves the fifteen types. It sets fields for all of them, and a type's body takes
    // those it uses, so a field left out or in the wrong order shows up as a differing byte.
    qne::TEnreg e;
    e.Type = type;
    e.Left = 12;
    e.Top = 34;
    e.Right = 312;
    e.Bottom = 134;
    e.Caption = u"[CODE]";
    e.Transparent = true;
    e.Color = 0x00C0FFEE;
    e.Police = {3, u"Courier New", 9, 0x00102030};
    e.Alignment = 2;
    e.AncreStyle = 9;
    e.Angle = 45;
    e.BrushStyle = 2;
    e.Contour = 2;
    e.Shape = 6;
    e.CouleurCrayon = 0x00332211;
    e.NomFichier = u"logo.bmp";
    e.Transparence = true;
    e.TypeBande = 2;
    e.CodeEnreg = 5;
    e.Nom = u"NOM";
    e.NouvellePage = true;
    e.Lecture = true;
    e.Champ = u"CHAMP";
    e.Code = u"CODE";
    e.TypeChamp = 13;
    e.FormatPerso = u"dd/mm/yyyy";
    e.NiveauTab = 1;
    e.TailleChamp = 7;
    e.TypeCalcul = 2;
    e.Regle = u"[A]+[B]";
    e.ChampDeFusion = u"CIBLE";
    e.Libelle = u"OK";
    e.Instructions = u"FERMER";
    TChargerQNE chargeur;
    std::unique_ptr<TCComposant> item = CreerComposant(chargeur, e);
    std::string attendu = qne::CopierEnreg(e);
    TCorpsEnreg corps = item->Copier();
    // Equal sizes must hold before the loop, which indexes both bodies with the same i.
    ASSERT_EQ(corps.size(), attendu.size()) << "type " << int(type);
    for (size_t i = 0; i < corps.size(); ++i)
      if (corps[i] != static_cast<uint8_t>(attendu[i])) {
        // attendu holds char, which may be signed, so its bytes are converted before being
        // compared or shown.
        ADD_FAILURE() << "type " << int(type) << " differs at offset " << i << ": " << int(corps[i]) << " vs "
                      << int(static_cast<uint8_t>(attendu[i]));
        // One reported offset per type is enough: after a shifted field the following bytes would
        // differ as well.
        break;
      }
    EXPECT_EQ(item->TypeEnreg(), type);
  }
}

// A run to the per-page destination gives page files the engine loads again.
TEST_F(QneChargeur, PrintedPagesLoadAgainAsLayouts) {
  qne::TModele m;
  // Lets a page form run without a dataset.
  m.Entete.TypeAcces = qne::taEnreg;
  m.Enregs = {Bande(u"PAGE", 0, 0, 1078), Label(u"Première", 10, 10), Forme(100, 100)};
  TImpressionQNE moteur;
  moteur.SetFichierSource(Ecrire("fdp.qne", m));
  moteur.DestImp = diFichiers;
  // A base name: the first page goes to page.qne1.
  moteur.FichierDestination = U("page");
  moteur.Executer();
  ASSERT_TRUE(std::filesystem::exists(dir_ + "/page.qne1"));
  TImpressionQNE relu;
  relu.SetFichierSource(U("page.qne1"));
  relu.Charger();
  // The page is named after the layout it was printed from, path included, cut to the first 64
  // characters.
  EXPECT_EQ(relu.Header.NomEtat, U("fdp.qne").substr(0, 64));
  bool trouve = false;
  // Searched by caption, so the test does not depend on the order in which the page's items were
  // written.
  for (TCComposant* c : relu.Composants()) trouve = trouve || Legende(c) == u"Première";
  EXPECT_TRUE(trouve);
}
