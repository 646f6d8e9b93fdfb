// The control results list: the host's filter, the batches of queries, the
// cutting of messages, the description of each result's target and the
// dynamic fields, on the sample firm's control results.
#include <gtest/gtest.h>

#include <algorithm>

#include "../platform/pdf_outils.h"
#include "layout/U_ChampDynamique.h"
#include "layout/U_FichiersEditeur.h"
#include "reports/OutilsEdition.h"
#include "reports/U_EditionFichierDSN.h"
#include "reports/U_EditionListeErreursDeclaration.h"

namespace {

// Turns the report's loading, field evaluation and layout name into public members through
// using-declarations, with no code of its own. The tests can therefore fill the table with
// ChargerDonnees and look at its rows without a layout file or a PDF; ImpressionPdf uses the real
// class instead.
class Edition : public TEditionListeErreursDeclaration {
 public:
  using TEditionListeErreursDeclaration::ChargerDonnees;
  using TEditionListeErreursDeclaration::EvaluerChampDynamique;
  using TEditionListeErreursDeclaration::NomFichierModele;
};

using rtl::FromUtf8;
using rtl::ToUtf8;

// No database is attached here: splitting the filter and finding its origin work on the text
// alone. Items with an equals sign give lepFenetreDetail, plain numbers and the empty text give
// lepFenetreControle, and a trailing semicolon adds no empty item.
TEST(ControlesFiltre, ElementsEtProvenance) {
  const struct {
    const char* Filtre;
    TListeErreurProvenance Provenance;
    // The items in the order of the filter, which is also the order in which the batches take
    // them.
    std::vector<String> Elements;
  } Cas[] = {
      {"0;1", lepFenetreControle, {u"0", u"1"}},
      {"0;1;", lepFenetreControle, {u"0", u"1"}},
      {"", lepFenetreControle, {}},
      {"S21.G00.40.001=125", lepFenetreDetail, {u"S21.G00.40.001=125"}},
      {"S21.G00.40.001=125;S21.G00.30.001=2", lepFenetreDetail, {u"S21.G00.40.001=125", u"S21.G00.30.001=2"}},
  };
  for (const auto& c : Cas) {
    Edition e;
    e.SetListeFiltre(u"S10=1;9");  // a previous filter is replaced
    e.SetListeFiltre(FromUtf8(c.Filtre));
    EXPECT_EQ(e.Provenance(), c.Provenance) << c.Filtre;
    // Copied into a vector so that the number of items, their order and their text are compared in
    // one go.
    std::vector<String> v;
    for (int i = 0; i < e.Filtres().Count(); ++i) v.push_back(e.Filtres()[i]);
    EXPECT_EQ(v, c.Elements) << c.Filtre;
  }
}

// ConditionLot turns a range of items into one condition, its terms joined by OR. A plain number
// becomes a test on RC_I_TYPE_MSG after its blanks are trimmed; a rubric and number pair becomes a
// test on both columns. A quote inside a rubric is doubled, so S21") is written as S21"") within
// its literal.
TEST(ControlesFiltre, ConditionDUnLot) {
  const std::pair<const char*, const char*> Cas[] = {
      {"0;1", "(RC_I_TYPE_MSG=0) OR (RC_I_TYPE_MSG=1)"},
      {" 2 ", "(RC_I_TYPE_MSG=2)"},
      {"S21.G00.40.001=125", "((RC_SEGMENT=\"S21.G00.40.001\") AND (RC_CIBLE_ID=125))"},
      {"S21.G00.40.001=125;S21.G00.30.001=2",
       "((RC_SEGMENT=\"S21.G00.40.001\") AND (RC_CIBLE_ID=125)) OR ((RC_SEGMENT=\"S21.G00.30.001\") AND "
       "(RC_CIBLE_ID=2))"},
      // A rubric, whatever it holds, stays inside its literal.
      {"1) OR (1=1", "((RC_SEGMENT=\"1) OR (1\") AND (RC_CIBLE_ID=1))"},
      {"S21\") OR (\"x=7", "((RC_SEGMENT=\"S21\"\") OR (\"\"x\") AND (RC_CIBLE_ID=7))"},
  };
  for (const auto& [Filtre, Attendu] : Cas) {
    Edition e;
    e.SetListeFiltre(FromUtf8(Filtre));
    // The batch starts at item 0 and asks for a full batch size; a list shorter than that gives
    // just the items it has, as the single item of " 2 " shows.
    EXPECT_EQ(ToUtf8(e.ConditionLot(0, Edition::TailleLot)), Attendu) << Filtre;
  }
  // Items that are not of their form never reach the query.
  for (const char* Filtre : {"0) OR (1", "0;x", "0;;1", "S21.G00.40.001=1 OR 1=1", "S21.G00.40.001=", "a=1;0"}) {
    Edition e;
    // The filter is set outside EXPECT_THROW because SetListeFiltre accepts these texts as they
    // are; the exception is expected when the condition is built. An empty item between two
    // semicolons is refused although a trailing semicolon is not, and so is a list that mixes the
    // two forms.
    e.SetListeFiltre(FromUtf8(Filtre));
    EXPECT_THROW(e.ConditionLot(0, Edition::TailleLot), rtl::EConvertError) << Filtre;
  }
}

// Line ends in the message cut first, then a piece longer than the width is cut at a blank, or at
// the width itself when it has none. The blank or the line end at the cut belongs to neither
// piece.
TEST(ControlesMessage, DecoupageEnLignes) {
  const String Blancs = [] {
    String s;
    for (int i = 0; i < 40; ++i) s += u"mot" + rtl::IntToStr(i % 10) + u"abcd ";  // 360 characters
    // Dropping the last blank leaves 359 characters that end on a word, so the pieces joined by
    // single blanks can equal the text exactly.
    s.pop_back();
    return s;
  }();
  // An empty message still gives one empty line, so its result keeps a row in the list. A blank
  // line in the middle is kept, but a line end closing the message adds nothing. In the case of "b
  // " and 139 letters, the 141 characters are one too many, so the cut falls back to the blank
  // after b.
  const struct {
    String Message;
    std::vector<String> Lignes;
  } Cas[] = {
      {u"", {u""}},
      {u"Court", {u"Court"}},
      {u"Ligne 1\r\nLigne 2", {u"Ligne 1", u"Ligne 2"}},
      {u"Ligne 1\r\n\r\nLigne 3\r\n", {u"Ligne 1", u"", u"Ligne 3"}},
      {String(140, u'a'), {String(140, u'a')}},
      {String(140, u'a') + u" b", {String(140, u'a'), u"b"}},      // the blank at 141 ends the piece
      {u"b " + String(139, u'a'), {u"b", String(139, u'a')}},
      {String(300, u'x'), {String(140, u'x'), String(140, u'x'), String(20, u'x')}},  // no blank: cut at the width
  };
  for (const auto& c : Cas)
    EXPECT_EQ(TEditionListeErreursDeclaration::DecouperMessage(c.Message, 140), c.Lignes) << ToUtf8(c.Message);

  const auto Lignes = TEditionListeErreursDeclaration::DecouperMessage(Blancs, 140);
  // Two lines of 140 with the blank between them hold 281 characters at most, so 359 need at least
  // three.
  ASSERT_GT(Lignes.size(), 2u);
  String Recolle;
  for (const auto& l : Lignes) {
    EXPECT_LE(l.size(), 140u);
    EXPECT_NE(l.back(), u' ');
    // One blank goes back between two pieces and none before the first. A cut inside a word, or a
    // blank lost or doubled, would make the joined text differ from the original.
    Recolle += (Recolle.empty() ? u"" : u" ") + l;
  }
  EXPECT_EQ(Recolle, Blancs) << "every cut is at a blank, none lost";
}

class ControlesTest : public outils::BasesEchantillon {
 protected:
  // Runs before each test, on a new fixture object, so a test finds the sample data as the scripts
  // left it.
  void SetUp() override { OuvrirBases({"controles.sql"}); }
  // Connects the report and chooses the declaration and the filter, but loads nothing:
  // DescriptionCible works from here, while the table needs a call to ChargerDonnees afterwards.
  // The declaration is 1 unless the caller says otherwise.
  void Preparer(Edition& e, const char* filtre, int32_t dsn = 1) {
    Brancher(e);
    e.SetDsnId(dsn);
    e.SetListeFiltre(FromUtf8(filtre));
  }
  // RC_ID and line of each row.
  std::vector<std::pair<int, std::string>> Rangees(const char* filtre) {
    // A new report for each call, so no filter or row is left from the previous one. The rows are
    // copied out as UTF-8 because the report and its table end with this function.
    Edition e;
    Preparer(e, filtre);
    e.ChargerDonnees();
    std::vector<std::pair<int, std::string>> v;
    auto& t = e.Table();
    for (t.First(); !t.Eof(); t.Next())
      v.emplace_back(t.FieldByName(u"RC_ID").AsInteger(), ToUtf8(t.FieldByName(u"MESSAGE_LIGNE").AsString()));
    return v;
  }
  // Repeated numbers are kept on purpose: how often a result's number appears is how many lines
  // its message takes.
  static std::vector<int> Ids(const std::vector<std::pair<int, std::string>>& v) {
    std::vector<int> r;
    for (const auto& p : v) r.push_back(p.first);
    return r;
  }
};

TEST_F(ControlesTest, ResultatsFiltresEtOrdonnes) {
  // Errors, then warnings, by rubric then target; one row per message line.
  EXPECT_EQ(Ids(Rangees("0;1")), (std::vector<int>{2, 2, 2, 1, 7, 9, 15, 11, 12, 14, 3, 3, 8, 4}));
  // A rubric and target pair selects by what the result is about, whatever its kind; this one
  // leads to result 3, a warning.
  const auto Deux = Rangees("S21.G00.50.002=2");
  ASSERT_EQ(Deux.size(), 2u) << "a message of two lines";
  EXPECT_EQ(Deux[0], (std::pair<int, std::string>{3, "Le net fiscal saisi diffère du net fiscal calculé."}));
  EXPECT_EQ(Deux[1].second, "La valeur saisie a été retenue pour la déclaration.");
  EXPECT_EQ(Ids(Rangees("S21.G00.40.001=3")), (std::vector<int>{1})) << "the other declaration's result stays out";
  // A pair that matches no result gives an empty table, not an exception.
  EXPECT_TRUE(Rangees("S21.G00.40.001=4").empty());
  EXPECT_TRUE(Rangees("").empty()) << "an empty filter prints nothing, without failing";
  const auto Long = Rangees("S21.G00.30.001=2");
  ASSERT_EQ(Long.size(), 3u);
  // The length is measured on the text converted back from UTF-8: an accented letter takes two
  // bytes there, so counting bytes could exceed 140 on a line that is within the width.
  for (const auto& [id, l] : Long) EXPECT_LE(rtl::FromUtf8(l).size(), 140u);
}

TEST_F(ControlesTest, LotsDeTrenteElements) {
  // 65 kinds: three queries of 30, 30 and 5 items; rows follow the batches,
  // so information (item 1) comes before errors (item 64).
  std::string Filtre = "5;2";
  // Adds the 62 kinds 10 to 71. With 5 and 2 in front and 0 at the end, that makes 65 items, and
  // kind n of this run sits at position n - 8.
  for (int i = 10; i < 72; ++i) Filtre += ";" + std::to_string(i);
  Filtre += ";0";
  Edition e;
  Preparer(e, Filtre.c_str());
  ASSERT_EQ(e.Filtres().Count(), 65);
  // The third batch starts at position 60, which holds kind 68, and stops after five items
  // although 30 are asked for. It carries the 0, while kind 2 is in the first batch.
  EXPECT_EQ(e.ConditionLot(60, 30), u"(RC_I_TYPE_MSG=68) OR (RC_I_TYPE_MSG=69) OR (RC_I_TYPE_MSG=70) OR "
                                    u"(RC_I_TYPE_MSG=71) OR (RC_I_TYPE_MSG=0)");
  e.ChargerDonnees();
  std::vector<int> Types;
  auto& t = e.Table();
  for (t.First(); !t.Eof(); t.Next()) {
    const int k = t.FieldByName(u"RC_I_TYPE_MSG").AsInteger();
    // Keeps a kind when it differs from the one on the row before, so the list shows the order of
    // the groups and would show a kind that came back later.
    if (Types.empty() || Types.back() != k) Types.push_back(k);
  }
  // Within a single query, kind 0 would sort before kind 2; the reverse order here proves that the
  // batches are run one after the other and their rows appended. The other kinds asked for have no
  // result in the sample.
  EXPECT_EQ(Types, (std::vector<int>{2, 0}));
}

TEST_F(ControlesTest, DescriptionDeLaCible) {
  Edition e;
  // The filter has no effect on the descriptions: nothing is loaded in this test, and
  // DescriptionCible looks up its object from the two arguments it receives.
  Preparer(e, "0");
  const struct {
    // The rubric decides which kind of object the number refers to. Number 3 is an insurer's
    // contract under S21.G00.15 and employee S003 under S21.G00.30. The last part can matter too:
    // S21.G00.71.003 describes an organism, S21.G00.71.001 an employee's contract.
    const char* Segment;
    // Zero is used for rubrics about the sending, the declaration, the firm or the establishment,
    // whose text comes from the report's own context.
    int32_t Cible;
    // An open contract shows its start date alone, as for S001, and an unknown or empty rubric
    // gives an empty text. A known rubric whose object is missing keeps its fixed words and
    // separators around empty values.
    const char* Texte;
  } Cas[] = {
      {"S10.G00.00.001", 0, "Envoi"},
      {"S10.G00.01.001", 0, "Cabinet Exemple"},
      {"S10.G00.02.001", 0, "Collaborateur"},
      {"S20.G00.05.001", 0, "Déclaration DSN Mensuelle / Déclaration normale - Mars 2024\r\nNuméro d'ordre : 3"},
      {"S20.G00.07.001", 0, "Contact chez le déclaré"},
      {"S21.G00.06.001", 0, "FDT01 - Fournil des Tilleuls"},
      {"S21.G00.11.001", 0, "FDT01 - Fournil des Tilleuls - 69003 Lyon"},
      {"S21.G00.15.001", 3, "Prévoyance des Métiers de Bouche - PREV-BOUL-01"},
      {"S21.G00.15.001", 1, "URSSAF Rhône-Alpes"},
      {"S21.G00.20.001", 901, "Versement OPS URSSAF Rhône-Alpes du 01/03/2024 au 31/03/2024"},
      {"S21.G00.22.001", 901, "Bordereau de cotisation URSSAF Rhône-Alpes du 01/03/2024 au 31/03/2024"},
      {"S21.G00.23.001", 901, "Cotisation agrégée du bordereau URSSAF Rhône-Alpes du 01/03/2024 au 31/03/2024"},
      {"S21.G00.30.001", 3, "Salarié S003 - GARNIER Théo"},
      {"S21.G00.30.001", 2, "Salarié S002 - LEFÈVRE Élodie"},
      {"S21.G00.31.001", 1, "Salarié S002 - LEFÈVRE Élodie"},
      {"S21.G00.40.001", 2, "Salarié S002 - LEFÈVRE Élodie - Contrat du 04/01/2021 au 29/03/2024"},
      {"S21.G00.40.001", 1, "Salarié S001 - MARTIN Claire - Contrat du 02/09/2019"},
      {"S21.G00.41.001", 1, "Salarié S002 - LEFÈVRE Élodie - Contrat du 04/01/2021 au 29/03/2024"},
      {"S21.G00.50.001", 3, "Salarié S003 - GARNIER Théo - Contrat du 11/03/2024 - Versement du 29/03/2024"},
      {"S21.G00.51.001", 4, "Salarié S002 - LEFÈVRE Élodie - Contrat du 04/01/2021 au 29/03/2024 - Versement du 29/03/2024"},
      {"S21.G00.52.001", 1, "Salarié S001 - MARTIN Claire - Contrat du 02/09/2019 - Versement du 29/03/2024"},
      {"S21.G00.53.001", 3, "Salarié S003 - GARNIER Théo - Contrat du 11/03/2024 - Versement du 29/03/2024"},
      {"S21.G00.54.001", 2, "Salarié S002 - LEFÈVRE Élodie - Contrat du 04/01/2021 au 29/03/2024 - Versement du 29/03/2024"},
      {"S21.G00.60.001", 1, "Salarié S001 - MARTIN Claire - Arrêt de travail du 04/03/2024 au 10/03/2024"},
      {"S21.G00.62.001", 2, "Salarié S002 - LEFÈVRE Élodie - Contrat du 04/01/2021 au 29/03/2024"},
      {"S21.G00.65.001", 1, "Salarié S001 - MARTIN Claire - Contrat du 02/09/2019 - Suspension de travail du 18/03/2024 au 22/03/2024"},
      {"S21.G00.70.001", 2, "Salarié S002 - LEFÈVRE Élodie - Contrat du 04/01/2021 au 29/03/2024 - Prévoyance des Métiers de Bouche"},
      {"S21.G00.71.003", 2, "Caisse de retraite complémentaire du Rhône - ARR-2019-88"},
      {"S21.G00.71.001", 1, "Salarié S001 - MARTIN Claire - Contrat du 02/09/2019 - Prévoyance des Métiers de Bouche"},
      {"S21.G00.78.001", 4, "Salarié S002 - LEFÈVRE Élodie - Contrat du 04/01/2021 au 29/03/2024 - Versement du 29/03/2024 02 - Assiette brute plafonnée"},
      {"S21.G00.79.001", 1, "Salarié S001 - MARTIN Claire - Contrat du 02/09/2019 - Versement du 29/03/2024 03 - Assiette brute déplafonnée"},
      {"S21.G00.81.001", 3, "Salarié S003 - GARNIER Théo - Contrat du 11/03/2024 - Versement du 29/03/2024 02 - Assiette brute plafonnée"},
      {"S21.G00.82.001", 901, "Caisse de retraite complémentaire du Rhône - ARR-2019-88"},
      {"S21.G00.85.001", 2, "Lieu de travail FDT-MARCHE"},
      {"S21.G00.90.001", 0, "Total de l'envoi"},
      {"S99.G00.99.001", 1, ""},
      {"", 1, ""},
      // Objects not found give the empty values of their columns.
      {"S21.G00.30.001", 99, "Salarié  -  "},
      {"S21.G00.50.001", 99, "Salarié  -   - Contrat du  - Versement du "},
      {"S21.G00.85.001", 99, "Lieu de travail "},
  };
  for (const auto& c : Cas)
    EXPECT_EQ(ToUtf8(e.DescriptionCible(c.Cible, FromUtf8(c.Segment))), c.Texte) << c.Segment << " " << c.Cible;
}

TEST_F(ControlesTest, ChampsDynamiques) {
  Edition e;
  Preparer(e, "0;1;2");
  e.ChargerDonnees();
  // Evaluates a code against the current row of the table, so moving the table changes what the
  // next call returns. A new field is used for each call, so no earlier value can be mistaken for
  // the result.
  auto Valeur = [&](const char16_t* code) {
    TCDyna c;
    c.SetCode(code);
    e.EvaluerChampDynamique(c);
    return ToUtf8(c.EnChaine());
  };
  auto& t = e.Table();
  t.First();
  EXPECT_EQ(Valeur(u"TYPE_ERREUR"), "Liste des Erreurs");
  EXPECT_EQ(Valeur(u"RC_SEGMENT"), "S21.G00.30.001");
  // CIBLE is the description built from the rubric and the target of the current row, here
  // S21.G00.30.001 and employee S002.
  EXPECT_EQ(Valeur(u"CIBLE"), "Salarié S002 - LEFÈVRE Élodie");
  // Finding the text at position 0 tests how the line begins; the rest is left out because the
  // message is wrapped over several rows.
  EXPECT_EQ(Valeur(u"MESSAGE_LIGNE").rfind("Le NIR déclaré ne correspond", 0), 0u);
  EXPECT_EQ(Valeur(u"CABINET"), "Cabinet Exemple");
  EXPECT_EQ(Valeur(u"DOSSIER"), "FDT01 - Fournil des Tilleuls");
  EXPECT_EQ(Valeur(u"ETABLISSEMENT"), "FDT01 - Fournil des Tilleuls - 69003 Lyon");
  // The same text as the description of S20.G00.05.001, without its leading word.
  EXPECT_EQ(Valeur(u"DECLARATION"), "DSN Mensuelle / Déclaration normale - Mars 2024\r\nNuméro d'ordre : 3");
  // Locate moves the current row, which the next evaluation reads. A failed search has to stop the
  // test, or the label would be checked on the wrong row.
  ASSERT_TRUE(t.Locate(u"RC_I_TYPE_MSG", {db::TValue(1)}));
  EXPECT_EQ(Valeur(u"TYPE_ERREUR"), "Liste des avertissements");
  ASSERT_TRUE(t.Locate(u"RC_I_TYPE_MSG", {db::TValue(2)}));
  EXPECT_EQ(Valeur(u"TYPE_ERREUR"), "Liste des informations");
  // The codes are matched with their exact case: CIBLE is known, cible is not. The empty code is
  // refused like any other unknown one.
  for (const char16_t* code : {u"AUCUN_CODE", u"cible", u""}) {
    // Caught by hand because the wording is checked as well as the throw; ADD_FAILURE is reached
    // only when no exception came.
    try {
      Valeur(code);
      ADD_FAILURE() << ToUtf8(code);
    } catch (const rtl::Exception& ex) {
      EXPECT_EQ(ex.Message(), u"Code du champ dynamique \"" + String(code) + u"\" inconnu !");
    }
  }
  EXPECT_EQ(e.NomFichierModele(), u"liste_controles_dsn.QNE");
}

// The whole run through the layout, whose file name keeps its capitals.
TEST_F(ControlesTest, ImpressionPdf) {
  U_FichiersEditeur_Initialiser();
  // Starts at a failing value, so a command that never reports its exit code does not pass for a
  // success.
  int rc = -1;
  // Builds the binary layout in the temporary folder, under the very name NomFichierModele
  // returns, since the report looks for it there. The paths are quoted for the shell because they
  // may hold blanks.
  const std::string sortie =
      pdftest::Executer("'" + std::string(ZYM_BINARY_DIR) + "/qnegen' '" + ZYM_SOURCE_DIR +
                            "/layouts/liste_controles_dsn.QNE.txt' '" + (dossier_ / "liste_controles_dsn.QNE") + "'",
                        &rc);
  ASSERT_EQ(rc, 0) << sortie;
  TEditionListeErreursDeclaration e;
  Brancher(e);
  e.SetDsnId(1);
  e.SetListeFiltre(u"0;1;2");
  e.RepertoireQne = FromUtf8(dossier_.Chemin().string());
  e.FichierDestination = FromUtf8(dossier_ / "controles.pdf");
  // The public entry point does the loading itself: no ChargerDonnees here, only the settings it
  // needs beforehand.
  e.Executer();
  const std::string texte = pdftest::Texte(dossier_ / "controles.pdf", "");
  size_t position = 0;
  // In this order: the kinds, each result's rubric, target and lines.
  for (const char* attendu : {"FDT01 - Fournil des Tilleuls - 69003 Lyon", "Numéro d'ordre : 3", "Liste des Erreurs",
                              "S21.G00.30.001", "Salarié S002 - LEFÈVRE Élodie", "Le NIR déclaré",
                              "Liste des avertissements", "S21.G00.50.002", "Le net fiscal saisi diffère",
                              "La valeur saisie a été retenue", "Liste des informations", "Total de l'envoi",
                              "Cabinet Exemple"}) {
    // Searches from the last text found, so a text that appears only earlier in the document
    // counts as missing. A failed search leaves the position alone, and the texts that follow are
    // still checked from a valid place.
    const size_t p = texte.find(attendu, position);
    EXPECT_NE(p, std::string::npos) << attendu;
    if (p != std::string::npos) position = p;
  }
  // A result of another declaration must not be printed, even though its kind passes the filter.
  EXPECT_EQ(texte.find("autre déclaration"), std::string::npos);
}

}  // namespace

namespace {

// Both reports on MariaDB: the sample scripts load there as they are, and
// the Jet texts rewritten for the server give the same rows.
class EditionsDsnMySQL : public outils::TestAvecMySQL {
 protected:
  void SetUp() override {
    // The statements of the three scripts are put end to end and handed over in one call, keeping
    // the order of the files and of the statements within them.
    std::vector<std::string> script;
    for (const char* s : {"dossier.sql", "controles.sql", "reference.sql"}) {
      const auto o = outils::OrdresScript(outils::LireEchantillon(s));
      script.insert(script.end(), o.begin(), o.end());
    }
    PreparerBase(script);
    // A skip or a fatal failure raised inside PreparerBase leaves only that function. Without this
    // test, SetUp would go on and dereference base_ when there may be no database.
    if (IsSkipped() || HasFatalFailure()) return;
    const String serveur = FromUtf8(serveur_.hote + ":" + std::to_string(serveur_.port));
    const String base = FromUtf8(base_->Nom()), utilisateur = FromUtf8(serveur_.utilisateur),
                 mdp = FromUtf8(serveur_.motDePasse);
    // The report works with two objects on the same database: the connection to the client file,
    // and the data module created next with the same settings.
    TDataModuleCommun::InitParametresBaseMySql(connexion_, serveur, base, utilisateur, mdp);
    commun_ = TDataModuleCommun::CreateMySql(serveur, base, utilisateur, mdp);
  }
  // Hands over plain pointers: the fixture stays the owner, so a report must not be used after it.
  // Taking the common base class lets both reports of these tests be connected the same way.
  void Brancher(TZymEdition& e) {
    e.ConnexionDossier = connexion_.get();
    e.DataModuleCommun = commun_.get();
    e.CabinetRs = u"Cabinet Exemple";
  }
  std::unique_ptr<db::TCustomConnection> connexion_;
  std::unique_ptr<TDataModuleCommun> commun_;
  outils::DossierTemp dossier_;
};

TEST_F(EditionsDsnMySQL, ListeDesControles) {
  Edition e;
  Brancher(e);
  e.SetDsnId(1);
  e.SetListeFiltre(u"0;1");
  e.ChargerDonnees();
  std::vector<int> ids;
  std::vector<String> deux;
  auto& t = e.Table();
  for (t.First(); !t.Eof(); t.Next()) {
    ids.push_back(t.FieldByName(u"RC_ID").AsInteger());
    // Collects the lines of result 3 apart, to check that its message is cut and ordered on the
    // server as it is with Jet.
    if (ids.back() == 3) deux.push_back(t.FieldByName(u"MESSAGE_LIGNE").AsString());
  }
  EXPECT_EQ(ids, (std::vector<int>{2, 2, 2, 1, 7, 9, 15, 11, 12, 14, 3, 3, 8, 4}));
  EXPECT_EQ(deux, (std::vector<String>{u"Le net fiscal saisi diffère du net fiscal calculé.",
                                       u"La valeur saisie a été retenue pour la déclaration."}));
  EXPECT_EQ(e.DescriptionCible(1, u"S21.G00.70.001"),
            u"Salarié S001 - MARTIN Claire - Contrat du 02/09/2019 - Prévoyance des Métiers de Bouche");
  EXPECT_EQ(e.DescriptionCible(901, u"S21.G00.23.001"),
            u"Cotisation agrégée du bordereau URSSAF Rhône-Alpes du 01/03/2024 au 31/03/2024");
  // The filter text is S21.G00.40.001 followed by a backslash, a quote and =3. MariaDB by default
  // reads a backslash in a literal as an escape, so doubling the quote is not enough there: the
  // backslash needs escaping too.
  e.SetListeFiltre(u"S21.G00.40.001\\\"=3");
  // Loading again on the same report replaces the earlier rows; if they were kept, the count would
  // be 14 and not 0.
  e.ChargerDonnees();
  EXPECT_EQ(e.Table().RecordCount(), 0) << "a backslash and a quote stay inside the literal";
}

// Gives access to the loading step, so the rows can be read from the table without printing.
class FichierDsnSurServeur : public TEditionFichierDSN {
 public:
  using TEditionFichierDSN::ChargerDonnees;
};

TEST_F(EditionsDsnMySQL, FichierDsn) {
  const std::string chemin = dossier_ / "serveur.dsn";
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the report opens it. Binary mode keeps the line ends as written. The added last line declares
  // an establishment whose number holds a backslash, a quote and a #, which starts a comment in
  // MariaDB.
  std::ofstream(chemin, std::ios::binary)
      << outils::LireEchantillon("mars2024.dsn") << "S21.G00.11.001,'0\\\" OR 1=1 #'\r\n";
  FichierDsnSurServeur f;
  Brancher(f);
  f.FichierDsn = FromUtf8(chemin);
  f.ChargerDonnees();
  std::vector<std::string> titres;
  auto& t = f.Table();
  for (t.First(); !t.Eof(); t.Next()) {
    const std::string r = ToUtf8(t.FieldByName(u"RUPTURE").AsString());
    // Rows of one group follow each other, so a title is noted when it changes.
    if (titres.empty() || titres.back() != r) titres.push_back(r);
  }
  for (const char* attendu : {"Déclaration 01 - DSN Mensuelle", "Etablissement FDT01 - Fournil des Tilleuls",
                              "Salarié S002 - LEFÈVRE Élodie", "Contrat (contrat de travail, convention, mandat) du 11/03/2024"})
    EXPECT_NE(std::find(titres.begin(), titres.end(), attendu), titres.end()) << attendu;
  // The added line is the last of the file, hence the last title. Its number comes back unchanged
  // in the message, and no establishment is found: the OR 1=1 was compared as text and did not
  // select a row.
  EXPECT_EQ(titres.back(), "Impossible de trouver l'établissement (NIC: 0\\\" OR 1=1 #).");
}

}  // namespace
