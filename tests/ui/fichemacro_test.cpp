/*
 * Runs small text scripts through a form derived from TFicheMacro and checks what they do to its
 * controls. Charger loads a script into ScriptMacro, and showing the form, or calling
 * ExecuterMacro, plays the block whose # header matches the form's name. IndexMacro is the shared
 * cursor: the form, the print dialog, the message dialog and the parameter reader take their lines
 * from the same script, so a test must load its script before the action that reads it. Report
 * lines gather in CompteRenduMacro, and the finished reports are checked through impressions_.
 */
#include <gtest/gtest.h>

#include "EnvironnementUi.h"
#include "base/U_Test.h"
#include "base/U_UtilsDivers.h"
#include "base/U_ZYMRegistre.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Printers.h"
#include "platform/winapi/Processus.h"
#include "ui/U_FicheMacro.h"

namespace {

using namespace vcl;

// A window with one control of each kind a script drives.
class FenetreTest : public TFicheMacro {
 public:
  // Scripts address controls by Name, and loading upper-cases the command words, so EditNom must
  // be found as EDITNOM and the form FenTest by the header #FENTEST. Renaming a control here
  // breaks the scripts below.
  explicit FenetreTest(TComponent* o, const String& nom = u"FenTest") : TFicheMacro(o) {
    Name = nom;
    Edit = Creer<TEdit>();
    Edit->Name = u"EditNom";
    Edit->SetParent(this);
    Case = Creer<TCheckBox>();
    Case->Name = u"CaseActif";
    Case->SetParent(this);
    Combo = Creer<TComboBox>();
    Combo->Name = u"ComboChoix";
    Combo->Items = {u"a", u"b", u"c"};
    Combo->OnChange = [this](TComboBox&) { ++changements; };
    Combo->SetParent(this);
    Liste = Creer<TListBox>();
    Liste->Name = u"ListeX";
    Liste->Items = {u"un", u"deux"};
    Liste->SetParent(this);
    Ok = Creer<TButton>();
    Ok->Name = u"BoutonOK";
    // A modal result on the button lets a scripted click close the window as well as run OnClick.
    Ok->ModalResult = mrOk;
    Ok->OnClick = [this](TControl&) { ++clics; };
    Ok->SetParent(this);
    Pages = Creer<TPageControl>();
    Pages->Name = u"Pages";
    Pages->SetParent(this);
  }
  TEdit* Edit;
  TCheckBox* Case;
  TComboBox* Combo;
  TListBox* Liste;
  TButton* Ok;
  TPageControl* Pages;
  // Counts OnChange calls, to show that setting the combo by script fires the event as a user's
  // choice would.
  int changements = 0;
  int clics = 0;
};

class Macro : public EnvironnementUi {};

struct Compteur : TExecutableMacro {
  // Static because the registered factory builds a new object on each call, so the count has to
  // outlive the object that ran.
  static inline int n = 0;
  void Executer() override { ++n; }
};

TEST_F(Macro, NormalisationDuScript) {
  std::string long300(300, 'x');
  // The literal is split after \xE9 because the b that follows is a hexadecimal digit and would
  // otherwise be read as part of the escape.
  Charger(
      "   ;  un commentaire\n"
      "\n"
      "    \t \n"
      "#fenTest\n"
      "message Bonjour le Monde\n"
      "debut D\xE9" "but de Traitement\n"
      "fin " + long300 + "\n"
      "fincr Fin du Run\n"
      "  editNom saisir Dupont  \n");
  ASSERT_TRUE(ScriptMacro);
  // Comment and blank lines are gone and outer blanks are trimmed. The text after MESSAGE, DEBUT
  // and FIN keeps its case while the other lines, FINCR included, are upper-cased. The 300
  // characters after FIN are cut to 255.
  std::vector<String> attendu = {u"#FENTEST",
                                 u"MESSAGE Bonjour le Monde",
                                 rtl::FromAnsi("DEBUT D\xE9" "but de Traitement"),
                                 u"FIN " + String(255, u'x'),
                                 u"FINCR FIN DU RUN",
                                 u"EDITNOM SAISIR DUPONT"};
  EXPECT_EQ(*ScriptMacro, attendu);
  EXPECT_EQ(IndexMacro, 0);
  EXPECT_TRUE(MacroEnCours());
  ASSERT_TRUE(CompteRenduMacro);
  EXPECT_EQ(CompteRenduMacro->Titre, u"Compte-rendu multi-traitement");
  EXPECT_TRUE(CompteRenduMacro->Encadre1.empty());
}

TEST_F(Macro, SansFichierPasDeScript) {
  Charger("#A\n");
  ASSERT_TRUE(ScriptMacro);
  // Loading a missing file drops the script already in memory, so an old script cannot go on
  // playing.
  ChargerMacro(Chemin("absent.txt"));
  EXPECT_FALSE(ScriptMacro);
  EXPECT_FALSE(MacroEnCours());
  // From the parameters: "/MACRO=" names the file, "/NOMS" shows the names.
  Ecrire("p.txt", "#X\n");
  ZYMParametre::Ajouter(u"/MACRO", u"=" + Chemin("p.txt"));
  ZYMParametre::Ajouter(u"/NOMS");
  // A STOP left over from before the load must not halt the new run: loading with the parameters
  // removes the control file, as checked below.
  EcrireControle("STOP");
  ChargerMacro();
  ASSERT_TRUE(ScriptMacro);
  EXPECT_EQ(ScriptMacro->front(), u"#X");
  EXPECT_TRUE(NomsActifs);
  EXPECT_FALSE(ControlePresent());
}

TEST_F(Macro, BlocDeLaFenetreJoueSesCommandes) {
  Charger(
      "#FENTEST\n"
      "DEBUT Saisie du nom\n"
      "EDITNOM SAISIR dupont\n"
      "EDITNOM SAISIR +jean\n"
      "CASEACTIF CLIQUER VRAI\n"
      "COMBOCHOIX INDEX 2\n"
      "LISTEX FOCALISER\n"
      "PAGES INDEX 1\n"
      "TIMER 7\n"
      "EDITNOM TOUCHE BAS\n"
      "EDITNOM TOUCHE F10\n"
      "EDITNOM TOUCHE ENTRER\n"
      "EDITNOM TOUCHE a\n"
      "EDITNOM TOUCHE INCONNU\n"
      "FIN Nom saisi\n"
      "FINCR Termin\xE9\n");
  FenetreTest f(nullptr);
  f.Show();
  // The first SAISIR replaces the text and the leading + appends to it: DUPONT, then +JEAN, gives
  // DUPONTJEAN. The lower-case input comes out in capitals because the whole line was upper-cased
  // at loading.
  EXPECT_EQ(f.Edit->Text, u"DUPONTJEAN");
  EXPECT_TRUE(f.Case->Checked);
  EXPECT_EQ(f.Combo->ItemIndex, 2);
  EXPECT_EQ(f.changements, 1);
  EXPECT_EQ(f.ActiveControl, f.Liste);
  EXPECT_EQ(f.Liste->ItemIndex, 0);
  EXPECT_EQ(f.Pages->ActivePageIndex, 1);
  std::vector<std::pair<uint32_t, uint16_t>> touches;
  for (auto m : f.Edit->MessagesClavier) touches.push_back({m.Msg, m.Code});
  // Five TOUCHE lines give four messages, since INCONNU names no key and is passed over without an
  // error. BAS and F10 arrive as key-down codes, whereas ENTRER and the single letter arrive as
  // characters, the letter in upper case.
  std::vector<std::pair<uint32_t, uint16_t>> attendu = {
      {WM_KEYDOWN, VK_DOWN}, {WM_KEYDOWN, VK_F10}, {WM_CHAR, 13}, {WM_CHAR, u'A'}};
  EXPECT_EQ(touches, attendu);
  // TIMER changes the wait that follows later commands; the waits already made keep the earlier
  // 100 ms.
  EXPECT_EQ(DelaiMacro, 7);
  // Seven component lines before TIMER, five after.
  EXPECT_EQ(std::count(attentes_.begin(), attentes_.end(), 100), 6);
  EXPECT_EQ(std::count(attentes_.begin(), attentes_.end(), 7), 5);
  EXPECT_FALSE(MacroEnCours());
  // FINCR closes the run and prints the report once, with the DEBUT, FIN and FINCR texts in script
  // order.
  ASSERT_EQ(impressions_.size(), 1u);
  std::vector<String> cr = {u"Saisie du nom", u"Nom saisi", rtl::FromAnsi("TERMIN\xE9")};
  EXPECT_EQ(impressions_[0], cr) << "FINCR text is upper-cased (ASCII letters) with its line";
  EXPECT_FALSE(f.Activation);
}

// VRAI and FAUX force a state, DROITE leaves the box as it was, and GAUCHE or no argument unchecks
// a checked box. The starting states are chosen so that a forced state differs from the initial
// one.
TEST_F(Macro, CliquerSurUneCase) {
  struct Cas {
    const char* argument;
    bool avant, apres;
  } cas[] = {{"VRAI", false, true}, {"FAUX", true, false}, {"DROITE", true, true}, {"DROITE", false, false},
             {"", true, false}, {"GAUCHE", true, false}};
  for (const Cas& c : cas) {
    Charger(std::string("#FENTEST\nCASEACTIF CLIQUER ") + c.argument + "\n");
    FenetreTest f(nullptr);
    f.Case->Checked = c.avant;
    f.Show();
    EXPECT_EQ(f.Case->Checked, c.apres) << c.argument << " from " << c.avant;
  }
}

TEST_F(Macro, SansBlocOuDejaActiveRienNeJoue) {
  Charger("#AUTRE\nEDITNOM SAISIR X\n");
  FenetreTest f(nullptr);
  f.Show();
  // The header at index 0 names another window, so the cursor stays on it and the script remains
  // ready for that window.
  EXPECT_EQ(IndexMacro, 0);
  EXPECT_TRUE(f.Edit->Text.empty());

  Charger("#FENTEST\nEDITNOM SAISIR X\n");
  // Set by hand to stand for a run already in progress: ExecuterMacro must then leave the cursor
  // alone, which prevents a nested run.
  f.Activation = true;
  f.ExecuterMacro();
  EXPECT_EQ(IndexMacro, 0);
  f.Activation = false;
  // With GererMacros off, showing the form leaves the script untouched even though its name
  // matches the header.
  f.GererMacros = false;
  f.Show();
  EXPECT_EQ(IndexMacro, 0);
}

TEST_F(Macro, BoutonDuResultatFermeLaFenetreModale) {
  Charger(
      "#FENTEST\n"
      "BOUTONOK CLIQUER\n"
      "FIN Valid\xE9\n"
      "#SUIVANTE\n");
  FenetreTest f(nullptr);
  EXPECT_EQ(f.ShowModal(), mrOk);
  EXPECT_EQ(f.clics, 1);
  EXPECT_EQ(IndexMacro, 3) << "the FIN after the closing click is consumed";
  ASSERT_TRUE(CompteRenduMacro);
  EXPECT_EQ(CompteRenduMacro->Donnees.back(), rtl::FromAnsi("Valid\xE9"));

  // Not modal: a close request is posted.
  Charger("#FENTEST\nBOUTONOK CLIQUER\n");
  FenetreTest g(nullptr);
  g.Show();
  EXPECT_TRUE(g.Visible);
  // The close request waits in the message queue, which is why the window is still visible after
  // Show and disappears only here.
  Application().ProcessMessages();
  EXPECT_FALSE(g.Visible);
}

// A block for another window met inside the current one is passed over up to its closing FIN, then
// the current window carries on. The text goes from A to AB: PERDU never reaches the edit, and +B
// after the last FIN does.
TEST_F(Macro, UnAutreBlocEstSaute) {
  Charger(
      "#FENTEST\n"
      "EDITNOM SAISIR A\n"
      "#AUTRE\n"
      "DEBUT x\n"
      "DEBUT y\n"
      "EDITNOM SAISIR PERDU\n"
      "FIN y\n"
      "FIN x\n"
      "EDITNOM SAISIR +B\n");
  FenetreTest f(nullptr);
  f.Show();
  EXPECT_EQ(f.Edit->Text, u"AB");
  EXPECT_FALSE(MacroEnCours());
}

TEST_F(Macro, ErreursArretentSurLaDerniereLigne) {
  struct Cas {
    const char* ligne;
    const char* message;
  } cas[] = {{"ABSENT CLIQUER", "Macro->Composant ABSENT non trouv\xE9 !"},
             {"EDITNOM TAPER X", "Macro->Instruction TAPER non connue !"}};
  for (const Cas& c : cas) {
    // Printed reports pile up from case to case, so the list is emptied to let the size check
    // below count this run alone.
    impressions_.clear();
    Charger(std::string("#FENTEST\n") + c.ligne + "\nEDITNOM SAISIR JAMAIS\nFINCR RAPPORT\n");
    FenetreTest f(nullptr);
    f.Show();
    EXPECT_TRUE(f.Edit->Text.empty()) << c.ligne;
    ASSERT_EQ(impressions_.size(), 1u) << c.ligne;
    // After an error the cursor jumps to the last script line. The message enters the report, the
    // JAMAIS line is skipped, and FINCR still plays, so the report is printed with the error in
    // it.
    std::vector<String> attendu = {rtl::FromAnsi(c.message), u"RAPPORT"};
    EXPECT_EQ(impressions_[0], attendu);
    EXPECT_FALSE(MacroEnCours());
  }
  // The failing line is the last one: the run ends.
  Charger("#FENTEST\nABSENT CLIQUER\n");
  FenetreTest f(nullptr);
  f.Show();
  EXPECT_FALSE(MacroEnCours());
}

TEST_F(Macro, FichierDeControle) {
  Charger("#FENTEST\nEDITNOM SAISIR A\nEDITNOM SAISIR +B\nFINCR FIN\n");
  // The control file is read before the first command plays, so even A is not typed. STOP then
  // acts like an error: a message in the report and a jump to the last line. The file is removed
  // once obeyed, or it would stop the next run too.
  EcrireControle("STOP");
  FenetreTest f(nullptr);
  f.Show();
  EXPECT_TRUE(f.Edit->Text.empty());
  EXPECT_FALSE(ControlePresent());
  ASSERT_EQ(impressions_.size(), 1u);
  std::vector<String> attendu = {rtl::FromAnsi("Traitement stopp\xE9 par l'utilisateur"), u"FIN"};
  EXPECT_EQ(impressions_[0], attendu);

  // A pause polls every 500 ms until the file holds "LECTURE".
  Charger("#FENTEST\nEDITNOM SAISIR A\n");
  EcrireControle("PAUSE");
  int sondages = 0;
  // The test on 500 keeps the ordinary waits after commands out of the count. Polls one and two
  // change nothing; the third writes LECTURE, and the run goes on without a fourth.
  SurAttente = [&](int ms) {
    if (ms == 500 && ++sondages == 3) EcrireControle("LECTURE");
  };
  FenetreTest g(nullptr);
  g.Show();
  EXPECT_EQ(sondages, 3);
  EXPECT_EQ(g.Edit->Text, u"A");
}

TEST_F(Macro, DerniereLigneTermineLeProcessusHote) {
  int err = 0;
  winapi::THandle h = winapi::LancerProcessus({u"sleep", u"30"}, u"", err);
  ASSERT_NE(h, 0);
  Charger("#FENTEST\nEDITNOM SAISIR A\n");
  FenetreTest f(nullptr);
  f.ExecuterMacro(h);
  // The script's last line ends the process whose handle was passed in. 128 + 15 is the usual Unix
  // status for a process ended by SIGTERM, which tells it apart from a sleep that finished by
  // itself.
  EXPECT_EQ(winapi::AttendreProcessus(h), 128 + 15);

  std::vector<winapi::THandle> terminees;
  // 4242 is not a real process, so termination is replaced by a recorder. Two commands must give
  // one call, made when the script is used up and not after each line.
  DefinirTerminaisonProcessus([&](winapi::THandle x) { terminees.push_back(x); });
  Charger("#FENTEST\nEDITNOM SAISIR A\nEDITNOM SAISIR B\n");
  f.ExecuterMacro(4242);
  EXPECT_EQ(terminees, std::vector<winapi::THandle>{4242});
}

TEST_F(Macro, LignesDeService) {
  std::vector<std::pair<String, String>> sql;
  DefinirExecuteurSQLMacro([&](const String& b, const String& r) { sql.push_back({b, r}); });
  RecenserClasseMacro(u"TMonTraitement", [] { return std::make_unique<Compteur>(); });
  Charger(
      "#FENTEST\n"
      "SQL PAIE update T set A = 1\n"
      "EXECUTER TMonTraitement ; ignor\xE9\n"
      "IMPRIMANTE X;2\n"
      "MESSAGE \"cit\xE9\" ici\n");
  FenetreTest f(nullptr);
  f.Show();
  ASSERT_EQ(sql.size(), 1u);
  // The first word after SQL names the database and the rest is the statement, upper-cased with
  // its line. A quoted value inside a statement would therefore change case too.
  EXPECT_EQ(sql[0].first, u"PAIE");
  EXPECT_EQ(sql[0].second, u"UPDATE T SET A = 1");
  EXPECT_EQ(Compteur::n, 1);
  // Double quotes are removed from a message before it enters the report.
  EXPECT_EQ(CompteRenduMacro->Donnees.back(), rtl::FromAnsi("cit\xE9 ici"));

  Charger("#FENTEST\nEXECUTER TInconnue\n");
  // Showing the already visible form again plays the new script, and the exception from the
  // unknown class reaches the caller of Show.
  EXPECT_THROW(f.Show(), rtl::Exception);
  EXPECT_FALSE(f.Activation) << "a failing command must not leave the window locked";
  Charger("#FENTEST\nTIMER abc\n");
  EXPECT_THROW(f.Show(), rtl::EConvertError);
  // The executor holds a reference to the local sql vector, so it must be unregistered before the
  // test returns.
  DefinirExecuteurSQLMacro(nullptr);
  OublierClasseMacro(u"TMonTraitement");
}

TEST_F(Macro, ParametresEtDialogueImpression) {
  Printer().Printers = {u"Laser Bureau", u"PDF"};
  Printer().PrinterIndex = -1;
  // Each dialog call takes one IMPRIMANTE line. PDF;3 selects printer index 1 and three copies,
  // and ABSENTE falls back to index 0.
  Charger("IMPRIMANTE pdf;3\nIMPRIMANTE Absente;1\nIMPRIMANTE PDF;x\nIMPRIMERPDF /tmp/a b.pdf ; reste\n");
  TPrintDialog d;
  int montres = 0;
  d.SurExecution = [&](TPrintDialog&) { return ++montres, true; };
  EXPECT_TRUE(ExecuterDialogueImpression(d));
  EXPECT_EQ(Printer().PrinterIndex, 1);
  EXPECT_EQ(d.Copies, 3);
  EXPECT_TRUE(ExecuterDialogueImpression(d));
  EXPECT_EQ(Printer().PrinterIndex, 0) << "an unknown printer gives the first";
  EXPECT_THROW(ExecuterDialogueImpression(d), rtl::EConvertError);
  // The line whose copy count is not a number is not consumed, so the test steps over it by hand
  // to reach IMPRIMERPDF.
  EXPECT_EQ(IndexMacro, 2);
  ++IndexMacro;
  String v = u"avant";
  EXPECT_FALSE(LireParametreMacro(u"AUTRE", v));
  // A parameter that does not match the current line empties the output variable and leaves the
  // cursor in place, so the next call can still read the line.
  EXPECT_TRUE(v.empty());
  EXPECT_TRUE(LireParametreMacro(u"IMPRIMERPDF", v));
  // The value keeps its inner blank but ends before the semicolon, and it is upper-cased with its
  // line. Reading it consumes the last line and ends the script.
  EXPECT_EQ(v, u"/TMP/A B.PDF");
  EXPECT_FALSE(MacroEnCours());
  EXPECT_TRUE(ExecuterDialogueImpression(d));
  EXPECT_EQ(montres, 1) << "no script line: the dialog is shown";
  Printer().Printers.clear();
}

TEST_F(Macro, LeDialogueDeMessageRepondDepuisLeScript) {
  Charger("CONFIRMATION OUI\nCONFIRMATION ABANDON\nSUITE\n");
  EXPECT_EQ(ZymMessageDlg::Afficher(u"Continuer ?", mtConfirmation, {mbYes, mbNo}), mrYes);
  // A confirmation takes its answer from the script and moves the cursor on. The information box
  // that follows only adds its text to the report, without quotes, and must leave the second
  // CONFIRMATION line for a later question.
  EXPECT_EQ(IndexMacro, 1);
  ZymMessageDlg::Afficher(u"Info \"x\"", mtInformation, {mbOK});
  EXPECT_EQ(CompteRenduMacro->Donnees.back(), u"Info x");
  EXPECT_EQ(IndexMacro, 1);
}

TEST_F(Macro, CouleurEtNomsSurLesComposants) {
  CouleurPanneaux = 0x123456;
  NomsActifs = true;
  FenetreTest f(nullptr);
  auto* panel = f.Creer<TPanel>();
  panel->Name = u"Panneau";
  auto* forme = f.Creer<TShape>();
  forme->Brush.Color = clBtnFace;
  auto* menu = f.Creer<TMenuItem>();
  menu->Name = u"MenuFichier";
  menu->Caption = u"&Fichier";
  f.Edit->Hint = u"Aide";
  f.Combo->Hint = u"Vue";
  f.Combo->ShowHint = true;
  f.Show();
  // The second Show checks that adapting the form can be repeated: the menu name is appended once,
  // not at each display.
  f.Show();
  EXPECT_EQ(f.Color, 0x123456);
  EXPECT_EQ(panel->Color, 0x123456);
  EXPECT_EQ(forme->Brush.Color, 0x123456);
  EXPECT_EQ(f.Pages->Style, tsFlatButtons);
  EXPECT_EQ(menu->Caption, u"&Fichier (MenuFichier)") << "adapted once";
  // The edit's hint is set without turning ShowHint on, and it is kept. The combo's hint, which is
  // shown, gives way to the control name, as does the list's empty one.
  EXPECT_EQ(f.Edit->Hint, u"Aide");
  EXPECT_EQ(f.Combo->Hint, u"ComboChoix");
  EXPECT_EQ(f.Liste->Hint, u"ListeX");
  EXPECT_TRUE(f.KeyPreview);
  // F10 copies the window's name.
  f.WndProc(WM_KEYDOWN, VK_F10);
  EXPECT_EQ(Clipboard().AsText, u"FenTest");
  CouleurPanneaux = 0;
}

}  // namespace

#include "platform/memtable/MemTable.h"

namespace {

using namespace vcl;

// Data-aware controls put their dataset in edit mode and write its field.
TEST_F(Macro, ControlesDeDonnees) {
  // Declared before the form so that it outlives the data source pointing at it.
  memtable::TkbmMemTable t;
  t.FieldDefs().Add(u"NOM", db::ftString, 20);
  t.FieldDefs().Add(u"ACTIF", db::ftBoolean);
  t.FieldDefs().Add(u"TYPE", db::ftString, 5);
  t.Open();
  t.Append();
  t.FieldByName(u"NOM").SetAsString(u"x");
  t.FieldByName(u"ACTIF").SetAsBoolean(false);
  t.Post();
  // The table must start in browse mode, otherwise the dsEdit check after the script would prove
  // nothing.
  ASSERT_EQ(t.State(), db::dsBrowse);

  FenetreTest f(nullptr);
  auto* source = f.Creer<TDataSource>();
  source->DataSet = &t;
  auto* grille = f.Creer<TDBGrid>();
  grille->Name = u"Grille";
  grille->DataSource = source;
  grille->Colonnes = {u"TYPE", u"NOM"};
  auto* caseDB = f.Creer<TDBCheckBox>();
  caseDB->Name = u"CaseDB";
  caseDB->DataSource = source;
  caseDB->DataField = u"ACTIF";
  auto* groupe = f.Creer<TDBRadioGroup>();
  groupe->Name = u"Groupe";
  groupe->DataSource = source;
  groupe->DataField = u"TYPE";
  auto* liste = f.Creer<TCheckListBox>();
  liste->Name = u"Cochable";
  liste->Items = {u"a", u"b"};
  liste->ItemIndex = 1;

  Charger("#FENTEST\nGRILLE SAISIR 1 Martin Paul\nCASEDB CLIQUER VRAI\nGROUPE INDEX 2\nCOCHABLE CLIQUER\n");
  f.Show();
  EXPECT_EQ(t.State(), db::dsEdit);
  EXPECT_EQ(grille->SelectedIndex, 1);
  // The number after SAISIR is the column: 1 selects NOM, the second entry of Colonnes. The rest
  // of the line, blanks included, is the value. The record stays in edit mode, since the script
  // does not post it.
  EXPECT_EQ(t.FieldByName(u"NOM").AsString(), u"MARTIN PAUL");
  EXPECT_TRUE(t.FieldByName(u"ACTIF").AsBoolean());
  // INDEX writes the chosen number as text into the group's field.
  EXPECT_EQ(t.FieldByName(u"TYPE").AsString(), u"2");
  EXPECT_EQ(liste->Checked, (std::vector<bool>{false, true}));

  TDataSource vide(nullptr);
  // Without a dataset, or without a source at all, the helper answers false instead of failing.
  EXPECT_FALSE(MettreEnEdition(&vide));
  EXPECT_FALSE(MettreEnEdition(nullptr));
}

}  // namespace
