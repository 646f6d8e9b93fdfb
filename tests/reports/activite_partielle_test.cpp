// The partial-activity list: rows read from the XML file with their labels,
// the order of the list, the page values, the band filter, the failures,
// and the printed PDF.
#include <gtest/gtest.h>

#include <fstream>

#include "BasesEchantillon.h"
#include "layout/U_Bandes.h"
#include "layout/U_ChampDynamique.h"
#include "layout/U_FichiersEditeur.h"
#include "platform/memtable/MemTable.h"
#include "platform/pdf_outils.h"
#include "platform/xml/XmlDocument.h"
#include "reports/U_EditionXmlActivitePartielle.h"

namespace {

// Makes the members that the tests call one by one public, so that loading, field values and band
// filtering can be checked without printing.
class Liste : public TZymEditionXmlActivitePartielle {
 public:
  using TZymEditionXmlActivitePartielle::ChargerDonnees;
  using TZymEditionXmlActivitePartielle::EvaluerChampDynamique;
  using TZymEditionXmlActivitePartielle::FiltrerBande;
  using TZymEditionXmlActivitePartielle::NomFichierModele;
};

// Rangees reads the columns in this order, and the expected rows are written in it too, so a
// change here must be made in both.
const char* const kColonnes[] = {"SALCODENIR", "SALNOM",   "SALPRENOM", "SALCSP", "DISTXHORAIRE", "DISNBHEURESAVANTMES",
                                 "DISDUREECONTRACT", "QUOTITE", "DISFORMEAMENAGEMENT"};

// Walks the table from its first row and leaves the cursor at the end, so a test that reads fields
// afterwards has to call First again. A missing value and an empty one both come out as an empty
// string.
std::vector<std::vector<std::string>> Rangees(memtable::TkbmMemTable& t) {
  std::vector<std::vector<std::string>> v;
  for (t.First(); !t.Eof(); t.Next()) {
    std::vector<std::string> r;
    for (const char* c : kColonnes) r.push_back(rtl::ToUtf8(t.FieldByName(rtl::FromUtf8(c)).AsString()));
    v.push_back(r);
  }
  return v;
}

// Durand and Martin, a category outside the table, an arrangement in the
// wrong case, an employee with only unknown elements, one with empty ones
// and an accented name in a Latin-1 file.
const char kListe[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<DEMANDE><ENTETE><SALNOM>PAS UN SALARIE</SALNOM></ENTETE><LISTESALARIE>\n"
    "<SALARIE><SALCODENIR>1800175001001</SALCODENIR><SALNOM>Durand</SALNOM><SALPRENOM>Paul</SALPRENOM>"
    "<SALCSP>09</SALCSP><DISTXHORAIRE>11,52</DISTXHORAIRE><DISNBHEURESAVANTMES>151,67</DISNBHEURESAVANTMES>"
    "<DISDUREECONTRACT>151,67</DISDUREECONTRACT><QUOTITE>100</QUOTITE>"
    "<DISFORMEAMENAGEMENT>fhebd</DISFORMEAMENAGEMENT><AUTRE>ignoré</AUTRE></SALARIE>\n"
    "<SALARIE><SALNOM>Martin</SALNOM><SALPRENOM>Anne</SALPRENOM><SALCSP>03</SALCSP>"
    "<DISFORMEAMENAGEMENT>FHEBD</DISFORMEAMENAGEMENT></SALARIE>\n"
    "<SALARIE><MATRICULE>42</MATRICULE><salnom>minuscules</salnom></SALARIE>\n"
    "<SALARIE><SALNOM></SALNOM><SALPRENOM/><SALCSP>01</SALCSP></SALARIE>\n"
    "<SALARIE><SALNOM>Lef\xE8vre</SALNOM><SALPRENOM>\xC9lodie</SALPRENOM><SALCSP>05</SALCSP>"
    "<DISFORMEAMENAGEMENT>PN</DISFORMEAMENAGEMENT></SALARIE>\n"
    "</LISTESALARIE></DEMANDE>\n";

class ActivitePartielleTest : public outils::BasesCompletees {
 protected:
  // Each test gets its own pair of databases, built from the two main scripts without complements.
  void SetUp() override { Charger({"dossier.sql"}, {"reference.sql"}); }
  // Binary mode keeps the Latin-1 bytes of the list as they are. The temporary stream closes at
  // the end of its statement, so the file is complete before its path is returned.
  String Ecrire(const std::string& nom, const std::string& contenu) {
    std::ofstream(dossier_ / nom, std::ios::binary) << contenu;
    return rtl::FromUtf8(dossier_ / nom);
  }
  // Lends the report raw pointers to connections that the fixture owns, so the report must not
  // outlive the test. Nothing is loaded here: a test calls ChargerDonnees itself, or Executer for
  // a whole print.
  void Preparer(Liste& l, const String& fichier) {
    l.ConnexionDossier = connexion_.get();
    l.DataModuleCommun = commun_.get();
    l.CabinetRs = u"Cabinet Exemple";
    l.Initialiser(fichier);
  }
};

TEST_F(ActivitePartielleTest, RowsWithLabelsByNameDescending) {
  Liste l;
  Preparer(l, Ecrire("Liste_AP_2024.xml", kListe));
  l.ChargerDonnees();
  // Five SALARIE elements give four rows. The one with only MATRICULE and a lower-case salnom
  // yields none, while the one with an empty name is kept and sorts last. The SALNOM under ENTETE
  // is outside the list and does not count. Codes absent from the tables, 09 and fhebd, stay bare.
  const std::vector<std::vector<std::string>> attendu = {
      {"", "Martin", "Anne", "03 - Cadre", "", "", "", "", "FHEBD - Forfait horaire Hebdo"},
      {"", "Lefèvre", "Élodie", "05 - Contrat pro", "", "", "", "", "PN - Personnel Navigant"},
      {"1800175001001", "Durand", "Paul", "09", "11,52", "151,67", "151,67", "100", "fhebd"},
      {"", "", "", "01 - Ouvrier", "", "", "", "", ""},
  };
  EXPECT_EQ(Rangees(l.Table()), attendu);
}

TEST_F(ActivitePartielleTest, EveryLabelOfBothTables) {
  struct Cas {
    const char* element;
    const char* code;
    const char* attendu;
  } cas[] = {
      {"SALCSP", "01", "01 - Ouvrier"},
      {"SALCSP", "02", "02 - ETAM"},
      {"SALCSP", "04", "04 - Apprenti"},
      {"SALCSP", "1", "1"},
      {"DISFORMEAMENAGEMENT", "HORSAM", "HORSAM - Hors aménagement"},
      {"DISFORMEAMENAGEMENT", "DEQ", "DEQ - equivalence"},
      {"DISFORMEAMENAGEMENT", "FMENS", "FMENS - Forfait Heure Mensuelle"},
      {"DISFORMEAMENAGEMENT", "FHJOURS", "FHJOURS - Forfait jour annuel"},
      {"DISFORMEAMENAGEMENT", "FHANNUEL", "FHANNUEL - Forfait heure annuel"},
      {"DISFORMEAMENAGEMENT", "CYCL", "CYCL - Cycle"},
      {"DISFORMEAMENAGEMENT", "MODULATION", "MODULATION - Modulation"},
      {"DISFORMEAMENAGEMENT", "03", "03"},
      // Codes of one table are not labels of the other.
      {"QUOTITE", "03", "03"},
  };
  // Each case loads a list of one employee with a single element, so the one row holds just the
  // value under test. A code must match in full: 01 gets its label, but 1 stays 1.
  for (const auto& c : cas) {
    Liste l;
    Preparer(l, Ecrire("un.xml", std::string("<R><LISTESALARIE><SALARIE><") + c.element + ">" + c.code + "</" +
                                     c.element + "></SALARIE></LISTESALARIE></R>"));
    l.ChargerDonnees();
    EXPECT_EQ(rtl::ToUtf8(l.Table().FieldByName(rtl::FromUtf8(c.element)).AsString()), c.attendu) << c.code;
  }
}

TEST_F(ActivitePartielleTest, FailuresOfTheFile) {
  struct Cas {
    const char* nom;
    const char* contenu;  // nullptr: no file
    const char* message;
    bool rienAImprimer;
  } cas[] = {
      {"absent.xml", nullptr, "Le fichier \"@\" est introuvable", false},
      {"sans_liste.xml", "<R><SALARIE><SALNOM>X</SALNOM></SALARIE></R>", "Aucune donnée à éditer !", true},
      {"vide.xml", "<R><LISTESALARIE/></R>", "Aucune donnée à éditer !", true},
      {"inconnus.xml", "<R><LISTESALARIE><SALARIE><NOM>X</NOM></SALARIE></LISTESALARIE></R>",
       "Aucune donnée à éditer !", true},
      {"malforme.xml", "<R><LISTESALARIE><SALARIE></R>", "Fichier XML \"@\" invalide", false},
  };
  for (const auto& c : cas) {
    Liste l;
    // Without contents the path is only composed and no file is written, which makes the
    // missing-file case.
    String chemin = c.contenu ? Ecrire(c.nom, c.contenu) : rtl::FromUtf8(dossier_ / c.nom);
    Preparer(l, chemin);
    std::string attendu = c.message;
    // The path depends on the temporary directory, so @ holds its place in the expected message
    // until it is known here.
    if (auto p = attendu.find('@'); p != std::string::npos) attendu.replace(p, 1, rtl::ToUtf8(chemin));
    try {
      l.ChargerDonnees();
      ADD_FAILURE() << c.nom;
    } catch (const ERienAImprimer& e) {
      EXPECT_TRUE(c.rienAImprimer) << c.nom;
      EXPECT_EQ(rtl::ToUtf8(e.Message()), attendu);
    } catch (const rtl::Exception& e) {
      EXPECT_FALSE(c.rienAImprimer) << c.nom;
      // Only the beginning is compared, because the message for a malformed file may go on with
      // details from the parser.
      EXPECT_EQ(rtl::ToUtf8(e.Message()).substr(0, attendu.size()), attendu) << rtl::ToUtf8(e.Message());
    }
  }
}

TEST_F(ActivitePartielleTest, PageValuesAndFields) {
  Liste l;
  Preparer(l, Ecrire("Liste_AP_2024.xml", kListe));
  l.ChargerDonnees();
  const TStringList& v = l.EntetePiedPage();
  EXPECT_EQ(v.Values(u"DOSSIER"), u"FDT01 - Fournil des Tilleuls");
  EXPECT_EQ(v.Values(u"CABINET"), u"Cabinet Exemple");
  // The title is the file name with its underscores turned into spaces; the extension stays.
  EXPECT_EQ(v.Values(u"TITRE"), u"Liste AP 2024.xml");
  const std::string date = rtl::ToUtf8(v.Values(u"DATE_HEURE"));
  // The expected form is like 31/01/2024 - 08:05, which has 10 + 3 + 5 = 18 characters. The length
  // is asserted first because the substr calls below need those positions to exist.
  ASSERT_EQ(date.size(), 18u) << date;
  EXPECT_EQ(date.substr(2, 1) + date.substr(5, 1) + date.substr(10, 3) + date.substr(15, 1), "// - :");

  // The kind of band decides where a code is looked up: page headers and footers use the page
  // values, the detail band uses the current row. A code asked of the wrong source gives empty
  // text, and a field without a band reads the row.
  TCBande haut, bas, detail;
  haut.SetTypeBande(tbHautDePage);
  bas.SetTypeBande(tbBasDePage);
  detail.SetTypeBande(tbDetail);
  struct Cas {
    TCBande* bande;
    const char16_t* code;
    String attendu;
  } cas[] = {
      {&haut, u"TITRE", u"Liste AP 2024.xml"}, {&bas, u"CABINET", u"Cabinet Exemple"},
      {&haut, u"SALNOM", u""},                  {&detail, u"SALNOM", u"Martin"},
      {&detail, u"SALCSP", u"03 - Cadre"},     {&detail, u"TITRE", u""},
      {&detail, u"INCONNU", u""},              {nullptr, u"SALPRENOM", u"Anne"},
  };
  // The detail cases read the current row, so the cursor is put on the first one, which is Martin
  // in descending order.
  l.Table().First();
  for (const auto& c : cas) {
    TCDyna champ;
    champ.SetCode(c.code);
    champ.SetBandeMere(c.bande);
    l.EvaluerChampDynamique(champ);
    EXPECT_EQ(champ.EnChaine(), c.attendu) << rtl::ToUtf8(c.code);
  }
}

TEST_F(ActivitePartielleTest, OnlyTheHiddenBandNeverPrints) {
  Liste l;
  for (const char16_t* nom : {u"PAS_AFFICHER", u"DETAIL", u"", u"pas_afficher"}) {
    TCBande b;
    b.Nom = nom;
    // The flag starts at the opposite of the expected result, so a pass shows that FiltrerBande
    // writes it both ways: PAS_AFFICHER goes from shown to hidden, the others from hidden to
    // shown. The lower-case name is not a match.
    b.Masquer = String(nom) != u"PAS_AFFICHER";
    l.FiltrerBande(b);
    EXPECT_EQ(b.Masquer, String(nom) == u"PAS_AFFICHER") << rtl::ToUtf8(nom);
  }
  EXPECT_EQ(l.NomFichierModele(), u"XmlActivitePartielle.qne");
  // Both kinds of path separator are recognised, and the underscore of a directory such as a_b
  // goes away with the directory.
  EXPECT_EQ(TZymEditionXmlActivitePartielle::TitreFichier(u"C:\\AP\\Liste_AP_2024.xml"), u"Liste AP 2024.xml");
  EXPECT_EQ(TZymEditionXmlActivitePartielle::TitreFichier(u"/tmp/a_b/c_d"), u"c d");
}

TEST_F(ActivitePartielleTest, SampleFilePrintsToPdf) {
  U_FichiersEditeur_Initialiser();
  // The destructor finalises the editor files even when an ASSERT leaves the test early. Being
  // declared before the report, fin is destroyed after it.
  struct Fin {
    ~Fin() { U_FichiersEditeur_Finaliser(); }
  } fin;
  Liste l;
  Preparer(l, rtl::FromUtf8(std::string(ZYM_SOURCE_DIR) + "/samples/activite_partielle.xml"));
  l.RepertoireQne = rtl::FromUtf8(std::string(ZYM_BINARY_DIR) + "/layouts");
  const std::string pdf = dossier_ / "liste.pdf";
  l.FichierDestination = rtl::FromUtf8(pdf);
  // Executer is given only settings and does the load itself, so ChargerDonnees is not called
  // before it.
  l.Executer();
  ASSERT_TRUE(pdftest::StructureCorrecte(pdf));
  const std::string texte = pdftest::Texte(pdf);
  for (const char* attendu : {"Liste des salariés en activité partielle", "activite partielle.xml",
                              "FDT01 - Fournil des Tilleuls", "03 - Cadre", "FHEBD - Forfait horaire Hebdo",
                              "2910775056789", "Cabinet Exemple"})
    EXPECT_NE(texte.find(attendu), std::string::npos) << attendu << "\n" << texte;
  // Names from Z to A.
  const size_t rousseau = texte.find("ROUSSEAU"), martin = texte.find("MARTIN"), garnier = texte.find("GARNIER");
  // npos is the largest size_t, so a missing ROUSSEAU or MARTIN already fails one of the
  // comparisons below. A missing GARNIER would satisfy its comparison, hence this separate check.
  ASSERT_NE(garnier, std::string::npos);
  EXPECT_LT(rousseau, martin);
  EXPECT_LT(martin, garnier);
}

}  // namespace
