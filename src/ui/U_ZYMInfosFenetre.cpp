/*
 * Keeps window settings in a database table, looked up by window class, with named values packed
 * into one text column. Control-level calls turn an edit's text or a check box's state into a
 * string, name it after the control and use the parameter functions, which read the row, unpack
 * the list and, when saving, change one item and write it back. Separate helpers bring a window to
 * the foreground, move the focus in tab order and give the taskbar height.
 */
#include "ui/U_ZYMInfosFenetre.h"

#include "base/U_ZYMException.h"
#include "base/U_ZYMType.h"
#include "data/U_ZYMDAL.h"
#include "platform/memtable/MemTable.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"

namespace {

constexpr const char16_t* kTable = u"INFOS_FENETRE";
constexpr const char16_t* kClasse = u"ZYMInfosFenetre";

String Operation(const char16_t* Methode) { return String(kClasse) + u"." + Methode + u"()"; }

// Doubling inner quotes keeps a value inside its literal: a"b is written as "a""b".
String Litteral(const String& Valeur) { return u"\"" + rtl::StringReplaceAll(Valeur, u"\"", u"\"\"") + u"\""; }

// The window table read and written as a query of the engine.
class TRequeteInfos : public memtable::TkbmMemTable, public TZYMDataSetMoteur {
 public:
  String NomTable() const override { return kTable; }
  bool ChampsPersistantsExiste() const override { return false; }
  bool EstRequete() const override { return true; }
  bool IgnorerTrimRight() const override { return false; }
};

void Executer(TZYMDataBase& base, TRequeteInfos& q, const String& Requete) {
  if (!base.Moteur()) throw EZYMException(Operation(u"EcrireInfosFenetre"), u"Aucun moteur pour la base " + base.DatabaseName());
  if (!base.Connected()) base.Open();
  base.Moteur()->ExecuterSQL(q, Requete, true, true, false, false);
}

void Executer(TZYMDataBase& base, const String& Requete) {
  TRequeteInfos q;
  Executer(base, q, Requete);
}

bool TableExiste(TZYMDataBase& base) {
  // The structure check answers first; only when it fails, and an engine exists, are the table
  // names listed and compared without regard to case.
  if (base.StructureTableExiste(kTable)) return true;
  if (!base.Moteur()) return false;
  rtl::TStringList tables;
  base.GetTableNames(tables, false);
  for (int i = 0; i < tables.Count(); ++i)
    if (rtl::AnsiSameText(tables[i], kTable)) return true;
  return false;
}

TZYMDataBase& BaseAvecTable(const String& Base, const char16_t* Methode) {
  TZYMDataBase* base = ChercherBaseDeDonnees(Base);
  if (!base || !TableExiste(*base))
    throw EZYMException(Operation(Methode),
                        rtl::Format(u"La base \"%s\" ne possede pas de table \"%s\"", {Base, String(kTable)}), 1);
  return *base;
}

void VerifierFenetre(vcl::TCustomForm* Fenetre, const char16_t* Methode) {
  if (!Fenetre) throw EZYMException(Operation(Methode), u"La fenêtre donnée n'est pas instanciée", 0);
}

// The row's values; false when the window has no row.
bool LireLigne(TZYMDataBase& base, const String& Classe, String& Info, String& InfoSupp) {
  TRequeteInfos q;
  Executer(base, q, u"SELECT IF_INFO, IF_INFO_SUPP FROM INFOS_FENETRE WHERE IF_FENETRE = " + Litteral(Classe));
  // Without a row, both output strings keep the caller's values.
  if (!q.Active() || q.IsEmpty()) return false;
  q.First();
  Info = q.FieldByName(u"IF_INFO").AsString();
  InfoSupp = q.FieldByName(u"IF_INFO_SUPP").AsString();
  return true;
}

// The items of IF_INFO, stored with ";" for every comma.
void VersListe(const String& Info, rtl::TStringList& Liste) {
  // "A=1;B=2" is read as the comma text "A=1,B=2", giving two items; DepuisListe does the reverse.
  Liste.SetCommaText(rtl::StringReplaceAll(Info, u";", u","));
}
String DepuisListe(const rtl::TStringList& Liste) { return rtl::StringReplaceAll(Liste.CommaText(), u",", u";"); }

}  // namespace

void EcrireInfosFenetre(const String& Base, vcl::TCustomForm* Fenetre, const String& Info, const String& InfoSupp) {
  TZYMDataBase& base = BaseAvecTable(Base, u"EcrireInfosFenetre");
  VerifierFenetre(Fenetre, u"EcrireInfosFenetre");
  // The class name is the key, so two windows of the same class share their settings.
  const String classe = Fenetre->ClassName();
  // An empty Info is stored as SQL NULL, whereas an empty InfoSupp is stored as an empty literal.
  const String info = Info.empty() ? String(u"NULL") : Litteral(Info);
  String ancienneInfo, ancienneSupp;
  // The old values are not used; the read only decides between updating the row and inserting one.
  if (LireLigne(base, classe, ancienneInfo, ancienneSupp))
    Executer(base, u"UPDATE INFOS_FENETRE SET IF_INFO = " + info + u", IF_INFO_SUPP = " + Litteral(InfoSupp) +
                  u" WHERE IF_FENETRE = " + Litteral(classe));
  else
    Executer(base, u"INSERT INTO INFOS_FENETRE (IF_FENETRE, IF_INFO, IF_INFO_SUPP) VALUES (" + Litteral(classe) +
                  u", " + info + u", " + Litteral(InfoSupp) + u")");
}

bool LireInfosFenetre(const String& Base, vcl::TCustomForm* Fenetre, String& Info, String& InfoSupp) {
  TZYMDataBase& base = BaseAvecTable(Base, u"LireInfosFenetre");
  VerifierFenetre(Fenetre, u"LireInfosFenetre");
  return LireLigne(base, Fenetre->ClassName(), Info, InfoSupp);
}

String ObtenirValeurControle(vcl::TControl* Controle) {
  if (auto* e = dynamic_cast<vcl::TCustomEdit*>(Controle)) return e->Text;
  if (auto* c = dynamic_cast<vcl::TCheckBox*>(Controle)) return ZYMBooleen::ConvertirEnChaine(c->Checked);
  throw EZYMException(Operation(u"ObtenirValeurControle"),
                      rtl::Format(u"Type de controle %s non géré", {Controle->ClassName()}));
}

void AttribuerValeurControle(vcl::TControl* Controle, const String& Valeur) {
  if (auto* e = dynamic_cast<vcl::TCustomEdit*>(Controle)) {
    e->Text = Valeur;
    return;
  }
  if (auto* c = dynamic_cast<vcl::TCheckBox*>(Controle)) {
    c->Checked = ZYMBooleen::ObtenirDepuisChaine(Valeur);
    return;
  }
  throw EZYMException(Operation(u"AttribuerValeurControle"),
                      rtl::Format(u"Type de controle %s non géré", {Controle->ClassName()}));
}

bool ZYMInfosFenetre::RecupererValeurParam(const String& Base, vcl::TCustomForm* Fenetre, const String& Parametre,
                                           String& Valeur) {
  String info, supp;
  if (!LireInfosFenetre(Base, Fenetre, info, supp)) return false;
  rtl::TStringList liste;
  VersListe(info, liste);
  int i = liste.IndexOfName(Parametre);
  // A missing row or parameter returns false and leaves Valeur as it was, so a caller can preset a
  // default.
  if (i < 0) return false;
  Valeur = liste.ValueFromIndex(i);
  return true;
}

void ZYMInfosFenetre::SauverValeurParam(const String& Base, vcl::TCustomForm* Fenetre, const String& Parametre,
                                        const String& Valeur) {
  String info, supp;
  // With no row yet, both strings stay empty and the list starts empty, so the first save creates
  // the row.
  LireInfosFenetre(Base, Fenetre, info, supp);
  rtl::TStringList liste;
  VersListe(info, liste);
  // The old state is taken after a pass through the list, so mere formatting differences in the
  // stored text do not cause a write.
  const String avant = DepuisListe(liste);
  int i = liste.IndexOfName(Parametre);
  // An empty value is kept as an item: the list's own setter would drop it.
  if (i >= 0)
    liste[i] = Parametre + u"=" + Valeur;
  else
    liste.Add(Parametre + u"=" + Valeur);
  const String apres = DepuisListe(liste);
  // The supplementary text goes back as it was read, because the update sets both columns and
  // would otherwise erase it.
  if (apres != avant) EcrireInfosFenetre(Base, Fenetre, apres, supp);
}

bool ZYMInfosFenetre::RestaurerValeurControle(const String& Base, vcl::TControl* Controle) {
  if (!Controle)
    throw EZYMException(Operation(u"RestaurerValeurControle"), u"Le contrôle donné n'est pas instancié");
  String valeur;
  if (!RecupererValeurParam(Base, Controle->FormParent(), Controle->Name, valeur)) return false;
  AttribuerValeurControle(Controle, valeur);
  return true;
}

bool ZYMInfosFenetre::RestaurerValeursControles(const String& Base, const std::vector<vcl::TControl*>& Controles) {
  bool tous = true;
  // The call stands before &&, so a control without a saved value does not keep the later ones
  // from being restored.
  for (vcl::TControl* c : Controles) tous = RestaurerValeurControle(Base, c) && tous;
  return tous;
}

void ZYMInfosFenetre::SauverValeurControle(const String& Base, vcl::TControl* Controle) {
  if (!Controle) throw EZYMException(Operation(u"SauverValeurControle"), u"Le contrôle donné n'est pas instancié");
  SauverValeurParam(Base, Controle->FormParent(), Controle->Name, ObtenirValeurControle(Controle));
}

void ZYMInfosFenetre::SauverValeursControles(const String& Base, const std::vector<vcl::TControl*>& Controles) {
  for (vcl::TControl* c : Controles) SauverValeurControle(Base, c);
}

void ZYMInfosFenetre::ActiverFenetre(vcl::TCustomForm* Form) {
  if (!Form) return;
  vcl::TBureau& b = vcl::Bureau();
  if (!b.AvantPlanDeCeThread) {
    // Another thread's window holds the foreground: borrow its input for the call.
    ++b.AttachementsEntree;
    ++b.ApplicationAuPremierPlan;
  }
  b.FenetreAvantPlan = Form;
  b.AvantPlanDeCeThread = true;
}

vcl::TWinControl* ZYMInfosFenetre::FocaliserSuivant(vcl::TCustomForm* Form, bool GoForward) {
  if (!Form) return nullptr;
  std::vector<vcl::TWinControl*> ordre = vcl::TabOrderList(*Form);
  const int n = static_cast<int>(ordre.size());
  if (n == 0) return nullptr;
  int depart = -1;
  for (int i = 0; i < n; ++i)
    if (ordre[static_cast<size_t>(i)] == Form->ActiveControl) depart = i;
  // With no active control in the list, the start is chosen so that the first step wraps: forward
  // from n - 1 lands on 0, backward from 0 lands on n - 1.
  if (depart < 0) depart = GoForward ? n - 1 : 0;
  int i = depart;
  // The n steps make one full turn ending on the start itself: with 3 controls and start 2,
  // forward tries 0, 1, 2. The starting control can thus be focused again, and a list with no
  // eligible control ends in null.
  for (int pas = 0; pas < n; ++pas) {
    i = GoForward ? (i + 1) % n : (i - 1 + n) % n;
    vcl::TWinControl* c = ordre[static_cast<size_t>(i)];
    if (vcl::CanFocus(*c) && vcl::TabStop(*c)) {
      c->SetFocus();
      return c;
    }
  }
  return nullptr;
}

int32_t ZYMInfosFenetre::ObtenirHauteurBarreDeTache() {
  const std::optional<int32_t>& h = vcl::Bureau().HauteurBarreDeTache;
  // An unset height gives -1; a height of 0, or one at least as tall as the screen, is replaced by
  // 30, so on a 1080-high screen 1080 gives 30 and 48 stays 48.
  if (!h) return -1;
  if (*h == 0 || *h >= vcl::Screen().Height) return 30;
  return *h;
}
