/*
 * Plays a text script that drives the application's windows, and provides the base form that takes
 * part in it. ChargerMacro reads the script into ScriptMacro; a form that handles macros, once
 * activated, plays the section headed by "#" and its own name. IndexMacro is shared and points to
 * the next line to run, which is how forms, print dialogs and LireParametreMacro hand the script
 * on to one another. Failures go through ArreterMacro, and report lines gather in
 * CompteRenduMacro. The form also applies the panel colour and can reveal component names.
 */
#include "ui/U_FicheMacro.h"

#include <signal.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "base/U_Test.h"
#include "base/U_UtilsDivers.h"
#include "base/U_ZYMChemin.h"
#include "base/U_ZYMException.h"
#include "base/U_ZYMExecuter.h"
#include "base/U_ZYMFichier.h"
#include "base/U_ZYMLog.h"
#include "base/U_ZYMParametre.h"
#include "base/U_ZYMType.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/winapi/Fichiers.h"

namespace {

// Replaceable hooks. An empty attente falls back to sleeping and an empty terminaison to SIGTERM,
// but a SQL line fails when sql is empty.
struct TEtatMacro {
  std::map<String, TFabriqueExecutableMacro> classes;  // upper-cased names
  TExecuteurSQLMacro sql;
  TAttenteMacro attente;
  TTerminaisonProcessus terminaison;
};
TEtatMacro& Etat() {
  static TEtatMacro e;
  return e;
}

void Attendre(int ms) {
  if (Etat().attente) {
    Etat().attente(ms);
    return;
  }
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Guards each use of IndexMacro as an index: it is false with no script and once the last line has
// been passed.
bool ScriptEnCours() { return ScriptMacro && IndexMacro >= 0 && IndexMacro < static_cast<int>(ScriptMacro->size()); }

String LigneCourante() { return ScriptEnCours() ? (*ScriptMacro)[static_cast<size_t>(IndexMacro)] : String(); }

// First word and rest of a line, split at the first blank.
String PremierMot(String ligne, String* reste = nullptr) {
  // The extraction takes the word off this local copy, so what stays in ligne is the rest.
  String mot = ZYMChaine::ExtraireEltSyntaxical(ligne, u' ');
  if (reste) *reste = ligne;
  return mot;
}

// No temporary folder or no readable file gives an empty text, which means no order.
String LireControle() {
  if (ZYMChemin::GetCheminTemp().empty()) return String();
  std::ifstream f(winapi::CheminNatif(FichierControleMacro()), std::ios::binary);
  if (!f) return String();
  std::stringstream ss;
  ss << f.rdbuf();
  return rtl::Trim(rtl::FromAnsi(ss.str()));
}

void SupprimerControle() {
  // Without a temporary folder the name would fall on the root.
  if (!ZYMChemin::GetCheminTemp().empty()) std::remove(winapi::CheminNatif(FichierControleMacro()).c_str());
}

void VerifierArretMacro() {
  String c = LireControle();
  if (c == u"STOP") {
    // Removed first, or the same "STOP" would be read again before the next line.
    SupprimerControle();
    ArreterMacro(u"Traitement stoppé par l'utilisateur");
  } else if (c == u"PAUSE") {
    // Only "LECTURE" ends a pause; a "STOP" is seen at the next line.
    do {
      Attendre(500);
    } while (LireControle() != u"LECTURE");
  }
}

bool EstMot(const String& mot, std::initializer_list<const char16_t*> mots) {
  for (const char16_t* m : mots)
    if (mot == m) return true;
  return false;
}

// Passes the next "DEBUT" ... "FIN" group, nested groups counted.
void SauterBloc() {
  // Starts on the "#" line. For DEBUT, DEBUT, FIN, FIN the depth goes 1, 2, 1, 0 and the index
  // ends just after the second FIN. A FIN before the first DEBUT is ignored, and a group left open
  // runs to the end of the script.
  const int n = static_cast<int>(ScriptMacro->size());
  int profondeur = 0;
  bool ouvert = false;
  while (IndexMacro < n) {
    String mot = PremierMot((*ScriptMacro)[static_cast<size_t>(IndexMacro)]);
    ++IndexMacro;
    if (mot == u"DEBUT") {
      ++profondeur;
      ouvert = true;
    } else if (mot == u"FIN" && ouvert && --profondeur == 0) {
      return;
    }
  }
}

// Arrows and function keys go as key-down messages because they carry no character; the rest go as
// characters. A component that is not a window control is ignored.
void MacroTouche(vcl::TComponent* c, const String& arg) {
  auto* w = dynamic_cast<vcl::TWinControl*>(c);
  if (!w) return;
  static const std::pair<const char16_t*, uint16_t> fleches[] = {
      {u"BAS", vcl::VK_DOWN}, {u"HAUT", vcl::VK_UP}, {u"DROITE", vcl::VK_RIGHT}, {u"GAUCHE", vcl::VK_LEFT}};
  for (const auto& [nom, code] : fleches)
    if (arg == nom) return w->Perform(vcl::WM_KEYDOWN, code);
  if (arg.size() >= 2 && arg.size() <= 3 && arg[0] == u'F') {
    int32_t n = 0;
    // "F5" gives VK_F1 + 4. The sign tests reject "F+5", which would parse as 5, and "F13" is out
    // of range and sends nothing.
    if (rtl::TryStrToInt(arg.substr(1), n) && n >= 1 && n <= 12 && arg[1] != u'+' && arg[1] != u'-')
      return w->Perform(vcl::WM_KEYDOWN, static_cast<uint16_t>(vcl::VK_F1 + n - 1));
  }
  if (arg == u"ESPACE") return w->Perform(vcl::WM_CHAR, u' ');
  if (arg == u"ENTRER") return w->Perform(vcl::WM_CHAR, 13);
  // Script lines are stored in upper case, so a letter arrives as a capital.
  if (arg.size() == 1) w->Perform(vcl::WM_CHAR, arg[0]);
}

void MacroSaisir(vcl::TComponent* c, const String& arg) {
  if (auto* e = dynamic_cast<vcl::TCustomEdit*>(c)) {
    // "+ABC" appends "ABC" to the text, up to 255 characters; without the plus sign the text is
    // replaced.
    if (!arg.empty() && arg[0] == u'+')
      e->Text += arg.substr(1, 255);
    else
      e->Text = arg;
  } else if (auto* g = dynamic_cast<vcl::TDBGrid*>(c)) {
    if (!g->SelectedField()) return;
    MettreEnEdition(g->DataSource);
    String reste;
    // For a grid the argument is a column index and a value: "2 150" selects column 2 and writes
    // "150". The field is read again afterwards because the selection has moved.
    String colonne = PremierMot(arg, &reste);
    g->SelectedIndex = rtl::StrToInt(colonne);
    if (db::TField* f = g->SelectedField()) f->SetAsString(reste);
  } else if (auto* l = dynamic_cast<vcl::TDBLookupComboBox*>(c)) {
    MettreEnEdition(l->DataSource);
    if (db::TField* f = l->Field()) f->SetAsString(arg);
  } else if (auto* d = dynamic_cast<vcl::TDBComboBox*>(c)) {
    MettreEnEdition(d->DataSource);
    if (db::TField* f = d->Field()) f->SetAsString(arg);
  }
}

void MacroCliquer(vcl::TComponent* c, const String& arg) {
  // Another argument makes the whole command do nothing. For check boxes and radio buttons only
  // VRAI sets the mark, so a plain CLIQUER clears it.
  if (!arg.empty() && !EstMot(arg, {u"GAUCHE", u"VRAI", u"FAUX"})) return;
  const bool vrai = arg == u"VRAI";
  if (auto* m = dynamic_cast<vcl::TMenuItem*>(c)) {
    m->Click();
  } else if (dynamic_cast<vcl::TButton*>(c) || dynamic_cast<vcl::TSpeedButton*>(c) ||
             dynamic_cast<vcl::TToolButton*>(c)) {
    static_cast<vcl::TControl*>(c)->Click();
  } else if (auto* cb = dynamic_cast<vcl::TCheckBox*>(c)) {
    cb->Checked = vrai;
  } else if (auto* rb = dynamic_cast<vcl::TRadioButton*>(c)) {
    rb->Checked = vrai;
  } else if (auto* dcb = dynamic_cast<vcl::TDBCheckBox*>(c)) {
    MettreEnEdition(dcb->DataSource);
    if (db::TField* f = dcb->Field()) f->SetAsBoolean(vrai);
  } else if (auto* clb = dynamic_cast<vcl::TCheckListBox*>(c)) {
    if (clb->ItemIndex >= 0 && clb->ItemIndex < static_cast<int>(clb->Items.size())) {
      // Checked may be shorter than Items, and the index below must exist in it. The selected item
      // is toggled whether VRAI or FAUX was given.
      clb->Checked.resize(clb->Items.size(), false);
      const size_t i = static_cast<size_t>(clb->ItemIndex);
      clb->Checked[i] = !clb->Checked[i];
    }
  }
}

void MacroFocaliser(vcl::TComponent* c) {
  auto* w = dynamic_cast<vcl::TWinControl*>(c);
  if (!w) return;
  w->SetFocus();
  // Selecting the first item gives the commands that follow an item to act on.
  if (auto* lb = dynamic_cast<vcl::TListBox*>(c); lb && !lb->Items.empty()) lb->ItemIndex = 0;
}

void MacroIndex(vcl::TComponent* c, const String& arg) {
  if (auto* cb = dynamic_cast<vcl::TComboBox*>(c)) {
    cb->ItemIndex = rtl::StrToInt(arg);
    // Called by hand so that the form reacts as it would to a user's choice.
    if (cb->OnChange) cb->OnChange(*cb);
  } else if (auto* drg = dynamic_cast<vcl::TDBRadioGroup*>(c)) {
    MettreEnEdition(drg->DataSource);
    // Here the argument is stored as the field's text, not used as a position.
    if (db::TField* f = drg->Field()) f->SetAsString(arg);
  } else if (auto* rg = dynamic_cast<vcl::TRadioGroup*>(c)) {
    rg->ItemIndex = rtl::StrToInt(arg);
  } else if (auto* pc = dynamic_cast<vcl::TPageControl*>(c)) {
    pc->ActivePageIndex = rtl::StrToInt(arg);
  }
}

void ExecuterClasse(const String& reste) {
  String r = reste;
  // What follows the ";" is not used. The name is looked up in upper case, as RecenserClasseMacro
  // stores it.
  String nom = rtl::Trim(ZYMChaine::ExtraireEltSyntaxical(r, u';'));
  auto it = Etat().classes.find(rtl::UpperCase(nom));
  if (it == Etat().classes.end()) throw rtl::Exception(rtl::Format(u"Classe %s non trouvée", {nom}));
  std::unique_ptr<TExecutableMacro> objet = it->second();
  if (objet) objet->Executer();
}

void TerminerProcessus(winapi::THandle h) {
  if (Etat().terminaison) {
    Etat().terminaison(h);
    return;
  }
  // On POSIX, kill with zero or a negative number would signal a whole group of processes.
  if (h > 0) kill(static_cast<pid_t>(h), SIGTERM);
}

}  // namespace

bool MettreEnEdition(vcl::TDataSource* Source) {
  if (!Source || !Source->DataSet) return false;
  db::TDataSet& ds = *Source->DataSet;
  // A record already being edited or inserted is left in its state.
  if (ds.State() != db::dsEdit && ds.State() != db::dsInsert) ds.Edit();
  return true;
}

String FichierControleMacro() { return ZYMChemin::GetCheminTemp() + u"/MACRO.LPS"; }

void ChargerMacro(const std::optional<String>& Fichier) {
  NomsActifs = ZYMParametre::Existe(u"/NOMS");
  // An order left over from an earlier run must not stop or pause this one.
  SupprimerControle();
  IndexMacro = 0;
  String nom = Fichier ? *Fichier : ZYMParametre::Lire(u"/MACRO", u'=', u' ');
  if (nom.empty() || !ZYMFichier::Existe(nom)) {
    // Without a usable file the former script is dropped too, so nothing runs.
    ScriptMacro.reset();
    return;
  }
  rtl::TStringList brut;
  brut.LoadFromFile(nom);
  auto script = std::make_unique<std::vector<String>>();
  script->reserve(static_cast<size_t>(brut.Count()));
  for (int i = 0; i < brut.Count(); ++i) {
    String tel = rtl::Trim(brut[i]);
    String ligne = rtl::UpperCase(tel);
    // Blank lines and lines starting with ";" are not kept, so IndexMacro counts only the lines
    // that run.
    if (ligne.empty() || ligne[0] == u';') continue;
    String reste;
    String mot = PremierMot(ligne);
    // Report text keeps its own case: "Message Lot fini" is stored as "MESSAGE Lot fini". Other
    // lines, FINCR included, stay in upper case.
    if (EstMot(mot, {u"DEBUT", u"FIN", u"MESSAGE"})) {
      PremierMot(tel, &reste);
      ligne = mot + u" " + reste.substr(0, 255);
    }
    script->push_back(std::move(ligne));
  }
  ScriptMacro = std::move(script);
  // One report serves several loads; ExecuterMacro empties it when a script starts from its first
  // line.
  if (!CompteRenduMacro) {
    CompteRenduMacro = std::make_unique<TQRTexte>();
    CompteRenduMacro->Titre = u"Compte-rendu multi-traitement";
  }
}

void AjouterCompteRendu(const String& Texte) {
  if (!CompteRenduMacro) return;
  String t;
  for (char16_t c : Texte)
    if (c != u'"') t.push_back(c);
  CompteRenduMacro->Donnees.push_back(std::move(t));
}

void ArreterMacro(const String& Texte) {
  // ExecuterMacro advances IndexMacro before it runs a line. With 10 lines, a failure at index 4
  // jumps to 9, while a failure of the last line finds 10 and the script stays finished.
  AjouterCompteRendu(Texte);
  // The run goes on with the last line alone; when the failing line was that
  // line, the run is over (it would otherwise fail again for ever).
  if (ScriptEnCours()) IndexMacro = static_cast<int>(ScriptMacro->size()) - 1;
}

void ImprimerCompteRendu() {
  if (CompteRenduMacro) CompteRenduMacro->Imprimer();
}

// Takes a parameter from the script instead of asking the user. The line is consumed only when its
// first word is Mot; otherwise the script stays where it is and Valeur is empty. Only the part
// before ";" is returned.
bool LireParametreMacro(const String& Mot, String& Valeur) {
  Valeur.clear();
  if (!ScriptEnCours()) return false;
  String reste;
  if (PremierMot(LigneCourante(), &reste) != Mot) return false;
  Valeur = rtl::Trim(ZYMChaine::ExtraireEltSyntaxical(reste, u';'));
  ++IndexMacro;
  return true;
}

bool ExecuterDialogueImpression(vcl::TPrintDialog& Dialogue) {
  String reste;
  // Without an IMPRIMANTE line as the current one, the user gets the real dialog.
  if (!ScriptEnCours() || PremierMot(LigneCourante(), &reste) != u"IMPRIMANTE") return Dialogue.Execute();
  String nom = rtl::Trim(ZYMChaine::ExtraireEltSyntaxical(reste, u';'));
  vcl::TPrinter& p = vcl::Printer();
  // An unknown name falls back to the first printer, or to -1 when there is none. "IMPRIMANTE
  // BUREAU;2" looks for BUREAU and asks for 2 copies.
  int index = p.Printers.empty() ? -1 : 0;
  for (size_t i = 0; i < p.Printers.size(); ++i)
    if (rtl::AnsiSameText(p.Printers[i], nom)) {
      index = static_cast<int>(i);
      break;
    }
  p.PrinterIndex = index;
  Dialogue.Copies = rtl::StrToInt(rtl::Trim(reste));
  ++IndexMacro;
  return true;
}

void RecenserClasseMacro(const String& NomClasse, TFabriqueExecutableMacro Fabrique) {
  // Registering a name again replaces its factory.
  Etat().classes[rtl::UpperCase(NomClasse)] = std::move(Fabrique);
}
void OublierClasseMacro(const String& NomClasse) { Etat().classes.erase(rtl::UpperCase(NomClasse)); }
void DefinirExecuteurSQLMacro(TExecuteurSQLMacro Executeur) { Etat().sql = std::move(Executeur); }
void DefinirAttenteMacro(TAttenteMacro Attente) { Etat().attente = std::move(Attente); }
void DefinirTerminaisonProcessus(TTerminaisonProcessus Terminaison) { Etat().terminaison = std::move(Terminaison); }

TFicheMacro::TFicheMacro(vcl::TComponent* AOwner) : TZYMForm(AOwner) {
  // Lets the form see F10 before the control that has the focus.
  if (NomsActifs) KeyPreview = true;
  if (CouleurPanneaux != 0 && Color == vcl::clBtnFace) Color = CouleurPanneaux;
  AppliquerCouleurEtNoms();
}

void TFicheMacro::AppliquerCouleurEtNoms() {
  for (int i = 0; i < ComponentCount(); ++i) {
    vcl::TComponent* c = Components(i);
    // Each component is adapted once. This method runs again at each show and would otherwise add
    // the name to a menu caption again and again.
    if (!adaptes_.insert(c).second) continue;
    if (CouleurPanneaux != 0) {
      if (auto* pc = dynamic_cast<vcl::TPageControl*>(c)) {
        if (pc->TabPosition == vcl::tpTop && pc->Style == vcl::tsTabs) pc->Style = vcl::tsFlatButtons;
      } else if (dynamic_cast<vcl::TCustomPanel*>(c) || dynamic_cast<vcl::TCustomGroupBox*>(c)) {
        static_cast<vcl::TControl*>(c)->Color = CouleurPanneaux;
      } else if (auto* s = dynamic_cast<vcl::TShape*>(c)) {
        if (s->Brush.Color == vcl::clBtnFace) s->Brush.Color = CouleurPanneaux;
      }
    }
    if (NomsActifs) {
      if (auto* m = dynamic_cast<vcl::TMenuItem*>(c)) {
        m->Caption = rtl::Format(u"%s (%s)", {m->Caption, m->Name});
      } else if (auto* ctl = dynamic_cast<vcl::TControl*>(c)) {
        // A hint that is set but switched off is left alone.
        if (ctl->Hint.empty() || ctl->ShowHint) {
          ctl->Hint = ctl->Name;
          ctl->ShowHint = true;
        }
      }
    }
  }
}

void TFicheMacro::DoShow() {
  // Components made after the constructor (the derived window's own) are
  // adapted before the window first shows.
  AppliquerCouleurEtNoms();
  TZYMForm::DoShow();
}

void TFicheMacro::Activate() {
  TZYMForm::Activate();
  if (GererMacros) ExecuterMacro();
}

void TFicheMacro::KeyDown(uint16_t& Key) {
  if (NomsActifs && Key == vcl::VK_F10) {
    ZymMessageDlg::Afficher(Name, vcl::mtInformation, {vcl::mbOK});
    vcl::Clipboard().AsText = Name;
    // Marks the key as handled.
    Key = 0;
    return;
  }
  TZYMForm::KeyDown(Key);
}

void TFicheMacro::WndProc(uint32_t Msg, intptr_t WParam) {
  if (Msg == WM_MACRO_RESULTAT) {
    // Arrives from ExecuterMacro's post; setting the result here is what ends the modal loop.
    ModalResult = static_cast<int>(WParam);
    return;
  }
  TZYMForm::WndProc(Msg, WParam);
}

// A line reads as component, command, argument, such as "EDIT1 SAISIR 12". An unknown component or
// command is reported and stops the macro without throwing.
void TFicheMacro::ExecuterLigneComposant(const String& Ligne) {
  String reste;
  String nom = PremierMot(Ligne, &reste);
  vcl::TComponent* c = FindComponent(nom);
  if (!c) {
    ArreterMacro(rtl::Format(u"Macro->Composant \"%s\" non trouvé !", {nom}));
    return;
  }
  String arg;
  String commande = PremierMot(reste, &arg);
  if (commande == u"TOUCHE")
    MacroTouche(c, arg);
  else if (commande == u"SAISIR")
    MacroSaisir(c, arg);
  else if (commande == u"CLIQUER")
    MacroCliquer(c, arg);
  else if (commande == u"FOCALISER")
    MacroFocaliser(c);
  else if (commande == u"INDEX")
    MacroIndex(c, arg);
  else {
    ArreterMacro(rtl::Format(u"Macro->Instruction \"%s\" non connue !", {commande}));
    return;
  }
  Repaint();
  // The TIMER instruction sets this delay, which also spaces out the steps.
  Attendre(DelaiMacro);
}

void TFicheMacro::ExecuterMacro(winapi::THandle HandleVLRMacro) {
  ZYMLog::Ecrire(u"TFicheMacro.ExecuterMacro", rtl::Format(u"(%s) Entrée", {Name}));
  // Activation refuses a second entry when a line activates this form again. A header that names
  // another form leaves the script untouched for that form to find.
  if (Activation || !ScriptEnCours() || LigneCourante() != u"#" + rtl::UpperCase(Name)) return;
  ZYMLog::Ecrire(u"TFicheMacro.ExecuterMacro", rtl::Format(u"(%s) Execution de macro", {Name}));
  Activation = true;
  // Index 0 means a new run, so the former report is emptied.
  if (IndexMacro == 0 && CompteRenduMacro) CompteRenduMacro->Donnees.clear();
  ++IndexMacro;

  // Clears the flag when a line throws; otherwise this form would never play a macro again.
  struct TFinActivation {
    bool& a;
    ~TFinActivation() { a = false; }
  } garde{Activation};

  // Cleared so that only a result set while these lines run ends the loop.
  ModalResult = vcl::mrNone;
  const String trace = rtl::Format(u"TFicheMacro.ExecuterMacro (%s)", {Name});
  while (ScriptEnCours() && ModalResult == vcl::mrNone) {
    VerifierArretMacro();
    if (!ScriptEnCours()) break;
    String ligne = LigneCourante();
    ZYMLog::Ecrire(trace, ligne);
    if (!ligne.empty() && ligne[0] == u'#') {
      // A "#" line met here heads a section that no window took up. Its block is skipped and this
      // form's own lines go on after it.
      SauterBloc();
      continue;
    }
    // Must come before the line runs: a line can open another window, whose own ExecuterMacro then
    // reads on from IndexMacro.
    ++IndexMacro;
    // The index is already advanced, so the process is ended just before the last line runs.
    if (HandleVLRMacro != 0 && IndexMacro == static_cast<int>(ScriptMacro->size())) TerminerProcessus(HandleVLRMacro);
    String reste;
    String mot = PremierMot(ligne, &reste);
    // DEBUT and FIN only add their text to the report here; they count as a group in SauterBloc
    // alone.
    if (EstMot(mot, {u"DEBUT", u"FIN", u"MESSAGE"})) {
      AjouterCompteRendu(reste);
    } else if (mot == u"FINCR") {
      AjouterCompteRendu(reste);
      ImprimerCompteRendu();
    } else if (mot == u"TIMER") {
      DelaiMacro = rtl::StrToInt(rtl::Trim(reste));
    } else if (mot == u"SQL") {
      String requete = reste;
      String base = PremierMot(reste, &requete);
      if (!Etat().sql)
        throw EZYMException(u"TFicheMacro.ExecuterMacro",
                            rtl::Format(u"Aucune base de données \"%s\" pour la macro", {base}));
      Etat().sql(base, requete);
    } else if (mot == u"LANCEPRG") {
      String parametres = reste;
      String programme = ZYMChaine::ExtraireEltSyntaxical(parametres, u';');
      ZYMExecuter::LancePrg(programme, parametres, false);
    } else if (mot == u"EXECUTER") {
      ExecuterClasse(reste);
    } else if (mot == u"IMPRIMANTE") {
    } else {
      // Whatever is not an instruction is taken as a component's name. An IMPRIMANTE line that no
      // print dialog consumed is passed over above.
      ExecuterLigneComposant(ligne);
    }
  }
  Activation = false;

  // When a line closes the window, the loop stops before the closing FIN. It is consumed here so
  // that the next form finds its own header as the current line.
  if (ScriptEnCours()) {
    String reste;
    String mot = PremierMot(LigneCourante(), &reste);
    if (mot == u"FIN" || mot == u"FINCR") {
      ++IndexMacro;
      AjouterCompteRendu(reste);
      if (mot == u"FINCR") ImprimerCompteRendu();
    }
  }

  if (ModalResult != vcl::mrNone) {
    if (EstModal()) {
      // Closed by the modal loop once this activation is over.
      int resultat = ModalResult;
      // Put back to none until WndProc receives the posted result and sets it for good.
      ModalResult = vcl::mrNone;
      vcl::Application().PostMessage(this, WM_MACRO_RESULTAT, resultat);
    } else {
      vcl::Application().PostMessage(this, vcl::WM_CLOSE);
    }
  }
}

void U_FicheMacro_Initialiser() {
  // Lets other code test the script, read its current line, step past it and add to the report
  // through four functions.
  DefinirLienMacro(TLienMacro{
      [] { return ScriptEnCours(); },
      [] { return LigneCourante(); },
      [] { ++IndexMacro; },
      [](const String& t) { AjouterCompteRendu(t); },
  });
  if (ChargementMacroDemande) ChargerMacro();
}

void U_FicheMacro_Finaliser() {
  // The link is cut before the script and the report are dropped. Registered classes and hooks
  // stay in place.
  DefinirLienMacro(TLienMacro{});
  ScriptMacro.reset();
  CompteRenduMacro.reset();
  IndexMacro = 0;
}
