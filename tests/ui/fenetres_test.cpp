/*
 * Checks how window settings are kept in a database and how windows are placed, focused and
 * activated. The InfosFenetre tests run on a real database file in a temporary folder and read its
 * rows back through a separate SQLite connection, so they see what was really written. The Bureau
 * tests use a simulated desktop whose screens, taskbar and active forms are plain fields. That
 * desktop is shared by the process, so the fixtures replace it before and after each test.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>

#include "base/U_ZYMException.h"
#include "data/U_ZYMDAL.h"
#include "platform/memtable/MemTable.h"
#include "platform/vcl/Bureau.h"
#include "ui/U_ZYMInfosFenetre.h"
#include "ui/U_ZymMultiEcrans.h"

namespace {

class TFicheClient : public vcl::TForm {
 public:
  using vcl::TForm::TForm;
  String ClassName() const override { return u"TFicheClient"; }
};

// A fresh desktop for each test.
class Bureau : public ::testing::Test {
 protected:
  void SetUp() override { vcl::Bureau() = vcl::TBureau{}; }
  void TearDown() override { vcl::Bureau() = vcl::TBureau{}; }
};

// Adds a database with an empty INFOS_FENETRE table, and a form with one edit box and one check
// box. The controls have names because their values are saved and found again later.
class InfosFenetre : public Bureau {
 protected:
  void SetUp() override {
    Bureau::SetUp();
    std::string modele = (std::filesystem::temp_directory_path() / "zymfen-XXXXXX").string();
    ASSERT_NE(mkdtemp(modele.data()), nullptr);
    dossier_ = modele;
    chemin = rtl::FromUtf8(dossier_ + "/FEN.DB");
    base.SetDatabaseName(chemin);
    base.SetRepertoireStructure(rtl::FromUtf8(dossier_));
    // The engine is created from the file path and must exist before Open; the table can be
    // created only once the base is open.
    base.CreerMoteur(TZYMDataBase::ClasseMoteurSelonChemin(chemin), chemin);
    base.Open();
    Ordre(u"CREATE TABLE INFOS_FENETRE (IF_CODE COUNTER, IF_FENETRE TEXT(100), IF_INFO MEMO, IF_INFO_SUPP MEMO)");
    edit = fiche.Creer<vcl::TEdit>();
    edit->Name = u"EditNom";
    edit->SetParent(&fiche);
    coche = fiche.Creer<vcl::TCheckBox>();
    coche->Name = u"CocheActif";
    coche->SetParent(&fiche);
  }
  void TearDown() override {
    // The base is closed before its folder is deleted, so that no open file is removed.
    base.Close();
    std::filesystem::remove_all(dossier_);
    Bureau::TearDown();
  }
  // Runs one statement directly on the engine, past the functions under test. The table q is only
  // there to receive a result and is thrown away.
  void Ordre(const String& sql) {
    memtable::TkbmMemTable q;
    base.Moteur()->ExecuterSQL(q, sql, false, true, false, false);
  }
  // Rows as "fenetre|info|supp" through a second connection.
  std::vector<std::string> Lignes() {
    // The connection is opened anew at each call, so it shows what is stored and not what the
    // tested code may remember. In SQL, joining text with a null gives null, which is why IF_INFO
    // is replaced by a visible marker.
    sqlite3* db = nullptr;
    sqlite3_open(rtl::ToUtf8(chemin).c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT IF_FENETRE || '|' || IFNULL(IF_INFO, '<null>') || '|' || IF_INFO_SUPP FROM INFOS_FENETRE",
                       -1, &st, nullptr);
    std::vector<std::string> r;
    while (sqlite3_step(st) == SQLITE_ROW) r.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return r;
  }
  std::string dossier_;
  String chemin;
  TZYMDataBase base;
  TFicheClient fiche{nullptr};
  vcl::TEdit* edit = nullptr;
  vcl::TCheckBox* coche = nullptr;
};

TEST_F(InfosFenetre, EcrireLireEtMettreAJourLaLigneDeLaFenetre) {
  String info, supp;
  EXPECT_FALSE(LireInfosFenetre(chemin, &fiche, info, supp));
  // An empty info is stored as null, and the double quotes in the second text must survive the
  // SQL.
  EcrireInfosFenetre(chemin, &fiche, u"", u"supp \"1\"");
  EXPECT_EQ(Lignes(), std::vector<std::string>{"TFicheClient|<null>|supp \"1\""});
  EcrireInfosFenetre(chemin, &fiche, u"A=l'an \"x\"", u"s2");
  // Still a single row: the second write updates the window's line instead of adding one.
  EXPECT_EQ(Lignes(), std::vector<std::string>{"TFicheClient|A=l'an \"x\"|s2"});
  ASSERT_TRUE(LireInfosFenetre(chemin, &fiche, info, supp));
  EXPECT_EQ(info, u"A=l'an \"x\"");
  EXPECT_EQ(supp, u"s2");
}

TEST_F(InfosFenetre, ErreursDeBaseDeFenetreEtDeControle) {
  // A failing call with the operation, text and code its exception must carry. The missing table
  // gives code 1, the other errors 0.
  struct Cas {
    std::function<void()> appel;
    const char16_t* operation;
    const char16_t* message;
    uint16_t code;
  } cas[] = {
      {[&] { EcrireInfosFenetre(u"AUTRE", &fiche, u"", u""); }, u"ZYMInfosFenetre.EcrireInfosFenetre()",
       u"La base \"AUTRE\" ne possede pas de table \"INFOS_FENETRE\"", 1},
      {[&] { EcrireInfosFenetre(chemin, nullptr, u"", u""); }, u"ZYMInfosFenetre.EcrireInfosFenetre()",
       u"La fenêtre donnée n'est pas instanciée", 0},
      {[&] { ZYMInfosFenetre::SauverValeurControle(chemin, nullptr); }, u"ZYMInfosFenetre.SauverValeurControle()",
       u"Le contrôle donné n'est pas instancié", 0},
      {[&] {
         // The error names ObtenirValeurControle although SauverValeurControle was called: the
         // value is read from the control before it is saved.
         vcl::TPanel* p = fiche.Creer<vcl::TPanel>();
         p->SetParent(&fiche);
         ZYMInfosFenetre::SauverValeurControle(chemin, p);
       },
       u"ZYMInfosFenetre.ObtenirValeurControle()", u"Type de controle TPanel non géré", 0},
      {[&] { AttribuerValeurControle(fiche.Creer<vcl::TComboBox>(), u"x"); },
       u"ZYMInfosFenetre.AttribuerValeurControle()", u"Type de controle TComboBox non géré", 0},
  };
  for (const Cas& c : cas) {
    try {
      c.appel();
      // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would end the test.
      ADD_FAILURE() << rtl::ToUtf8(c.message);
    } catch (const EZYMException& e) {
      // The message holds both the operation and the text, so each is searched for separately.
      EXPECT_NE(e.Message().find(c.operation), String::npos) << rtl::ToUtf8(e.Message());
      EXPECT_NE(e.Message().find(c.message), String::npos) << rtl::ToUtf8(e.Message());
      EXPECT_EQ(e.Code(), c.code) << rtl::ToUtf8(c.message);
    }
  }
}

TEST_F(InfosFenetre, ValeursDeParametresEtDeControles) {
  String v;
  EXPECT_FALSE(ZYMInfosFenetre::RecupererValeurParam(chemin, &fiche, u"Tri", v));
  EcrireInfosFenetre(chemin, &fiche, u"", u"garde");
  ZYMInfosFenetre::SauverValeurParam(chemin, &fiche, u"Tri", u"NOM, PRENOM");
  ZYMInfosFenetre::SauverValeurParam(chemin, &fiche, u"Filtre", u"actifs");
  // The parameters share one field as name=value pairs separated by semicolons. The comma in "NOM,
  // PRENOM" is stored as a semicolon, and the pair is quoted so that it is not split there. The
  // extra info "garde" is left alone.
  EXPECT_EQ(Lignes(), std::vector<std::string>{"TFicheClient|\"Tri=NOM; PRENOM\";Filtre=actifs|garde"});
  ASSERT_TRUE(ZYMInfosFenetre::RecupererValeurParam(chemin, &fiche, u"Filtre", v));
  EXPECT_EQ(v, u"actifs");
  EXPECT_FALSE(ZYMInfosFenetre::RecupererValeurParam(chemin, &fiche, u"Absent", v));

  // An unchanged value writes nothing: a row changed behind our back stays as it is.
  Ordre(u"UPDATE INFOS_FENETRE SET IF_INFO_SUPP = \"externe\"");
  ZYMInfosFenetre::SauverValeurParam(chemin, &fiche, u"Filtre", u"actifs");
  EXPECT_EQ(Lignes(), std::vector<std::string>{"TFicheClient|\"Tri=NOM; PRENOM\";Filtre=actifs|externe"});

  // No control value has been saved yet, so there is nothing to restore.
  EXPECT_FALSE(ZYMInfosFenetre::RestaurerValeursControles(chemin, {edit, coche}));
  edit->Text = u"Durand";
  coche->Checked = true;
  ZYMInfosFenetre::SauverValeursControles(chemin, {edit, coche});
  // Both controls are reset so that the values seen afterwards must come from the database.
  edit->Text.clear();
  coche->Checked = false;
  EXPECT_TRUE(ZYMInfosFenetre::RestaurerValeursControles(chemin, {edit, coche}));
  EXPECT_EQ(edit->Text, u"Durand");
  EXPECT_TRUE(coche->Checked);
  // An empty list counts as a success.
  EXPECT_TRUE(ZYMInfosFenetre::RestaurerValeursControles(chemin, {}));
}

TEST_F(Bureau, HauteurDeLaBarreDeTache) {
  struct Cas {
    std::optional<int32_t> barre;
    // Without a taskbar the answer is -1. A height of zero, or one that reaches the screen height
    // or more, is not believable and gives 30 instead.
    int32_t attendu;
  } cas[] = {{std::nullopt, -1}, {40, 40}, {0, 30}, {vcl::Screen().Height, 30}, {vcl::Screen().Height + 5, 30}};
  for (const Cas& c : cas) {
    vcl::Bureau().HauteurBarreDeTache = c.barre;
    EXPECT_EQ(ZYMInfosFenetre::ObtenirHauteurBarreDeTache(), c.attendu) << c.barre.value_or(-99);
  }
}

TEST_F(Bureau, LaFenetreCouvreLEcranDeLaFicheActiveSinonPrincipaleSinonLePremier) {
  vcl::TBureau& b = vcl::Bureau();
  // Two screens side by side, the second starting at column 1920. The active form at 2000 is on
  // the second, the main form at 100 on the first.
  b.Monitors = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  b.HauteurBarreDeTache = 40;
  vcl::TForm active(nullptr), principale(nullptr), fenetre(nullptr);
  active.Left = 2000, active.Top = 10, active.Width = 300, active.Height = 200;
  principale.Left = 100, principale.Width = 300, principale.Height = 200;

  EXPECT_FALSE(TZymMultiEcrans::GererAffichageMultiEcrans(nullptr).Valorise);

  TFormMultiEcrans r = TZymMultiEcrans::GererAffichageMultiEcrans(&fenetre);
  EXPECT_TRUE(r.Valorise);
  EXPECT_EQ(r.DefaultMonitor, vcl::dmPrimary);
  // With neither an active nor a main form the first screen is used, less the taskbar: 1080 - 40 =
  // 1040.
  EXPECT_EQ(std::tuple(r.Left, r.Top, r.Width, r.Height), std::tuple(0, 0, 1920, 1040));

  b.MainForm = &principale;
  r = TZymMultiEcrans::GererAffichageMultiEcrans(&fenetre);
  EXPECT_EQ(r.DefaultMonitor, vcl::dmMainForm);
  EXPECT_EQ(r.Width, 1920);

  // The main form is still set, so this shows that the active form comes first.
  b.ActiveForm = &active;
  r = TZymMultiEcrans::GererAffichageMultiEcrans(&fenetre);
  EXPECT_EQ(r.DefaultMonitor, vcl::dmActiveForm);
  EXPECT_EQ(vcl::DefaultMonitor(fenetre), vcl::dmActiveForm);
  // The window itself has been moved, not only the returned values: it starts at 1920 and is 1024
  // - 40 = 984 high.
  EXPECT_EQ(std::tuple(fenetre.Left, fenetre.Top, fenetre.Width, fenetre.Height), std::tuple(1920, 0, 1280, 984));

  b.HauteurBarreDeTache.reset();  // no taskbar: the whole height
  EXPECT_EQ(TZymMultiEcrans::GererAffichageMultiEcrans(&fenetre).Height, 1024);
}

TEST_F(Bureau, FocaliserSuivantParcourtLOrdreDeTabulation) {
  vcl::TForm f(nullptr);
  // Gives a control its parent and returns it with its own type. The controls are added in the
  // order in which the focus is expected to visit them.
  auto ajouter = [&](auto* c, vcl::TWinControl* parent) {
    c->SetParent(parent);
    return c;
  };
  vcl::TEdit* a = ajouter(f.Creer<vcl::TEdit>(), &f);
  vcl::TPanel* panneau = ajouter(f.Creer<vcl::TPanel>(), &f);
  vcl::TEdit* b = ajouter(f.Creer<vcl::TEdit>(), panneau);
  vcl::TButton* inactif = ajouter(f.Creer<vcl::TButton>(), &f);
  inactif->Enabled = false;
  vcl::TCheckBox* c = ajouter(f.Creer<vcl::TCheckBox>(), &f);

  // Each call moves the focus and starts from where the previous one left it, so the order of
  // these lines matters.
  EXPECT_EQ(ZYMInfosFenetre::FocaliserSuivant(&f, true), a);  // nothing active: from the end forward
  EXPECT_EQ(ZYMInfosFenetre::FocaliserSuivant(&f, true), b);  // the panel is no tab stop
  EXPECT_EQ(ZYMInfosFenetre::FocaliserSuivant(&f, true), c);  // a disabled button is skipped
  EXPECT_EQ(ZYMInfosFenetre::FocaliserSuivant(&f, true), a);  // wraps around
  EXPECT_EQ(ZYMInfosFenetre::FocaliserSuivant(&f, false), c);
  EXPECT_EQ(f.ActiveControl, c);
  f.ActiveControl = nullptr;
  EXPECT_EQ(ZYMInfosFenetre::FocaliserSuivant(&f, false), c);  // from the start backward
  // Hiding the panel also takes out b inside it. With a and c disabled as well, no control can
  // take the focus and the result is null.
  panneau->Visible = false;
  a->Enabled = c->Enabled = false;
  EXPECT_EQ(ZYMInfosFenetre::FocaliserSuivant(&f, true), nullptr);
}

TEST_F(Bureau, ActiverFenetreAttacheLEntreeQuandLAvantPlanEstAUnAutreThread) {
  vcl::TForm f(nullptr);
  vcl::TBureau& b = vcl::Bureau();
  // This thread already holds the foreground, so the window is brought forward without attaching
  // to another thread's input.
  ZYMInfosFenetre::ActiverFenetre(&f);
  EXPECT_EQ(b.FenetreAvantPlan, &f);
  EXPECT_EQ(b.AttachementsEntree, 0);
  // Simulates a foreground window that belongs to another thread. Activation must then attach the
  // input once and bring the application to the front once.
  b.AvantPlanDeCeThread = false;
  vcl::TForm g(nullptr);
  ZYMInfosFenetre::ActiverFenetre(&g);
  EXPECT_EQ(b.FenetreAvantPlan, &g);
  EXPECT_EQ(b.AttachementsEntree, 1);
  EXPECT_EQ(b.ApplicationAuPremierPlan, 1);
}

}  // namespace
