// The declaration summary on the sample firm's databases: every section's
// rows, the sections asked for, the title and the band filter.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "data/OutilsTest.h"
#include "reports/OutilsEdition.h"
#include "layout/U_ChampDynamique.h"
#include "platform/db/CustomConnection.h"
#include "platform/memtable/MemTable.h"
#include "reports/D_Commun.h"
#include "reports/U_EditionSynthese.h"

namespace {

using outils::LireEchantillon;

// The report with its loading and its events reachable.
class Synthese : public TEditionSynthese {
 public:
  using TEditionSynthese::ChargerDonnees;
  using TEditionSynthese::DerniereDsnLiee;
  using TEditionSynthese::EvaluerChampDynamique;
  using TEditionSynthese::FiltrerBande;
  using TEditionSynthese::TitreDeclaration;
};

// One row of the report's table, as text, for comparisons.
struct Rangee {
  // Holds TYPE_DONNEE, the row kind; the other fields are kept as the table's text, so amounts
  // compare with their decimal comma, "5258,83" and not 5258.83.
  int type;
  std::string libelle, montant, unite, assiette, quantite, motif, debut, fin, autre;
  bool operator==(const Rangee&) const = default;
};
// Googletest finds this operator by argument-dependent lookup, so it must stay in Rangee's
// namespace; without it a failed comparison would print raw bytes. The brackets make an empty text
// visible.
std::ostream& operator<<(std::ostream& os, const Rangee& r) {
  return os << r.type << " [" << r.libelle << "] M=" << r.montant << " U=" << r.unite << " A=" << r.assiette
            << " Q=" << r.quantite << " [" << r.motif << "] " << r.debut << "-" << r.fin << " [" << r.autre << "]";
}

// Walks the table's own cursor and leaves it past the last row, so a test that then reads the
// current row has to call First again.
std::vector<Rangee> Rangees(memtable::TkbmMemTable& t) {
  std::vector<Rangee> v;
  // Captures the table by reference, so a call reads the row the cursor stands on at that moment.
  auto s = [&](const char16_t* c) { return rtl::ToUtf8(t.FieldByName(c).AsString()); };
  // The values are given by position: their order must follow Rangee's declaration, since nine of
  // the ten are strings and a swap would still compile.
  for (t.First(); !t.Eof(); t.Next())
    v.push_back({t.FieldByName(u"TYPE_DONNEE").AsInteger(), s(u"LIBELLE"), s(u"MONTANT"), s(u"UNITE"),
                 s(u"ASSIETTE"), s(u"QUANTITE"), s(u"CODE_MOTIF"), s(u"DATE_DEB"), s(u"DATE_FIN"), s(u"AUTRE")});
  return v;
}

// The fixture owns both database links and lends raw pointers to the reports. Googletest builds a
// new fixture for each test, so a report must stay local to the test body, where it dies before
// its links do.
class SyntheseTest : public ::testing::Test {
 protected:
  // Runs before each test: the two files are written from the sample scripts first, then opened,
  // so a test that alters rows starts from the sample again.
  void SetUp() override {
    outils::CreerBaseSQLite(dossier_ / "dossier.db", LireEchantillon("dossier.sql").c_str());
    outils::CreerBaseSQLite(dossier_ / "reference.db", LireEchantillon("reference.sql").c_str());
    // connexion_ is passed empty and filled by this call; Preparer's connexion_.get() depends on
    // it.
    TDataModuleCommun::InitParametresBaseJet(connexion_, rtl::FromUtf8(dossier_ / "dossier.db"), u"DB_D_RIZI_DSN",
                                             u"");
    commun_ = TDataModuleCommun::CreateJet(rtl::FromUtf8(dossier_ / "reference.db"), u"DB_C_RIZI_ZYM", u"");
  }
  // Sets what loading needs except Sections, which stays as the report built it. A test that wants
  // rows must choose its sections itself, or ChargerDonnees throws ERienAImprimer.
  void Preparer(Synthese& s, int32_t dsn = 1) {
    s.ConnexionDossier = connexion_.get();
    s.DataModuleCommun = commun_.get();
    s.CabinetRs = u"Cabinet Exemple";
    s.DsnId = dsn;
  }
  // Writes through a separate SQLite handle on the file that connexion_ reads. sqlite3_exec
  // accepts several statements parted by semicolons and, with no transaction opened, commits them
  // one by one, so a report loaded afterwards sees the new rows. The failing SQL is added to the
  // message.
  void Executer(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dossier_ / "dossier.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
  }
  // Builds the full set by casting 0 to 15, which relies on the enumerators being numbered without
  // gaps. A section added to the enum needs a higher bound here and in the MySQL test's loop.
  static TSectionsEdition Toutes() {
    TSectionsEdition s;
    for (int i = 0; i < 16; ++i) s.Include(static_cast<TSectionEdition>(i));
    return s;
  }

  // Declared first so that it is destroyed last: members go in reverse order, and the two database
  // links must be released before the folder holding their files.
  outils::DossierTemp dossier_;
  std::unique_ptr<db::TCustomConnection> connexion_;
  std::unique_ptr<TDataModuleCommun> commun_;
};

// Every section the sample fills, in printing order. The contract left out
// of the declaration (S004) and the excluded rows never count.
const std::vector<Rangee> kAttendu = {
    {4, "Versements individu", "", "", "", "", "", "", "", ""},
    {5, "Rémunération nette fiscale", "5258,83", "", "", "", "", "", "", ""},
    {5, "Rémunération nette versée", "4743,12", "", "", "", "", "", "", ""},
    {8, "Rémunérations", "", "", "", "", "", "", "", ""},
    {9, "001 - Rémunération brute non plafonnée", "6740,25", "", "", "0", "", "", "", ""},
    {9, "002 - Salaire brut servant aux calculs des droits de l'Assurance chômage", "5690,25", "", "", "0", "", "", "",
     ""},
    {9, "010 - Salaire de base", "6460", "", "", "4,5", "", "", "", ""},
    {10, "Primes, gratifications et indemnités", "", "", "", "", "", "", "", ""},
    {11, "026 - Prime exceptionnelle liée à l'activité avec période de rattachement spécifique", "280,25", "", "", "",
     "", "", "", ""},
    {12, "Activités", "", "", "", "", "", "", "", ""},
    {13, "01 - Travail rémunéré", "396,67", "heures", "", "", "", "", "", ""},
    {13, "02 - Durée d'absence non rémunérée", "1", "journée", "", "", "", "", "", ""},
    {14, "Autres éléments de revenu brut", "", "", "", "", "", "", "", ""},
    {15, "02 - Avantage en nature : repas", "162", "", "", "", "", "", "", ""},
    {6, "Élément de revenu calculé en net", "", "", "", "", "", "", "", ""},
    {7, "03 - Montant net social", "5279,2", "", "", "", "", "", "", ""},
    {16, "Bases assujetties", "", "", "", "", "", "", "", ""},
    {17, "02 - Assiette brute plafonnée", "6740,25", "", "", "", "", "", "", ""},
    {17, "03 - Assiette brute déplafonnée", "5690,25", "", "", "", "", "", "", ""},
    {17, "03 - Assiette brute déplafonnée", "5690,25", "", "", "", "Prévoyance des Métiers de Bouche", "", "", ""},
    {17, "04 - Assiette de la contribution sociale généralisée", "3094,88", "", "", "", "", "", "", ""},
    {18, "Composants de base assujettie", "", "", "", "", "", "", "", ""},
    {19, "03 - Contributions patronales à des régimes complémentaires de retraite", "76,8", "", "", "",
     "Prévoyance des Métiers de Bouche - PREV-BOUL-01", "", "", ""},
    {20, "Cotisations individuelles", "", "", "", "", "", "", "", ""},
    {21, "075 - Cotisation Assurance Maladie", "227,61", "", "5690,25", "", "Caisse de retraite complémentaire du Rhône",
     "", "", ""},
    {21, "076 - Cotisation Assurance Vieillesse", "465,08", "", "6740,25", "", "URSSAF Rhône-Alpes", "", "", ""},
    {21, "045 - Cotisation Accident du travail", "45,52", "", "5690,25", "", "Prévoyance des Métiers de Bouche", "", "",
     "69383"},
    {22, "Arrêts de travail", "", "", "", "", "", "", "", ""},
    {23, "S001 - MARTIN - Claire", "", "", "", "", "01 - maladie", "04/03/2024", "10/03/2024",
     "05/03/2024 - 10/03/2024"},
    {26, "Autres suspensions de l'exécution du contrat", "", "", "", "", "", "", "", ""},
    {27, "S001 - MARTIN - Claire", "", "", "", "", "200 - COP (Congés payés)", "18/03/2024", "22/03/2024", ""},
    {28, "Entrées", "", "", "", "", "", "", "", ""},
    {29, "S003 - GARNIER - Théo", "", "", "", "", "02 - Contrat de travail à durée déterminée de droit privé",
     "11/03/2024", "", ""},
    {30, "Sorties", "", "", "", "", "", "", "", ""},
    {31, "S002 - LEFÈVRE - Élodie", "", "", "", "", "059 - démission", "", "29/03/2024", ""},
    {32, "Changements individu", "", "", "", "", "", "", "", ""},
    {33, "S002 - LEFÈVRE - Élodie", "", "", "", "", "", "15/03/2024", "", ""},
    {34, "Nom de famille", "", "", "", "", "DUBOIS-ROCHE", "", "", "DUBOIS"},
    {35, "Changements contrat", "", "", "", "", "", "", "", ""},
    {36, "S002 - LEFÈVRE - Élodie", "", "", "", "", "", "01/03/2024", "", ""},
    {37, "Statut conventionnel", "", "", "", "",
     "04 - autres cadres au sens de la convention collective (ou du statut pour les régimes spéciaux)", "", "",
     "06 - employé administratif d'entreprise, de commerce, agent de service"},
    {37, "Lieu de travail", "", "", "", "", "FDT-CENTRE 12 rue des Tilleuls Lyon", "", "",
     "FDT-MARCHE 3 place du Marché Villeurbanne"},
    {1, "", "", "", "", "", "", "", "", ""},
};

// Rows of grouped sections come in the database's order; compare as sets
// within each row kind, in the order of kinds.
void AttendreRangees(std::vector<Rangee> obtenu, std::vector<Rangee> attendu) {
  // Rows alike in kind and label still need a fixed order. The two "03 - Assiette brute
  // déplafonnée" rows of kind 17 both carry 5690,25; only the reason differs, and the empty one
  // sorts before "Prévoyance des Métiers de Bouche".
  auto cle = [](const Rangee& r) { return std::make_tuple(r.type, r.libelle, r.motif, r.montant); };
  auto trier = [&](std::vector<Rangee>& v) {
    std::stable_sort(v.begin(), v.end(), [&](const Rangee& a, const Rangee& b) {
      return a.type == b.type && (a.type == 9 || a.type == 17 || a.type == 21) ? cle(a) < cle(b) : false;
    });
  };
  // Both lists get the same treatment, so kAttendu may be written in reading order. The parameters
  // are copies, which keeps the shared constant unchanged.
  trier(obtenu);
  trier(attendu);
  // Has to stop here on a difference: the loop below indexes both lists by the expected size and
  // would read past the end of a shorter result.
  ASSERT_EQ(obtenu.size(), attendu.size());
  // The number shown is the position after sorting, which for kinds 9, 17 and 21 may not be the
  // printed position.
  for (size_t i = 0; i < attendu.size(); ++i) EXPECT_EQ(obtenu[i], attendu[i]) << "row " << i;
}

// Compares the whole table: a row too many fails on the size, and a heading out of place fails at
// its index, because headings are not among the reordered kinds.
TEST_F(SyntheseTest, EverySectionOfTheSampleDeclaration) {
  Synthese s;
  Preparer(s);
  s.Sections = Toutes();
  s.ChargerDonnees();
  AttendreRangees(Rangees(s.Table()), kAttendu);
}

TEST_F(SyntheseTest, OnlyTheSectionsAskedFor) {
  {
    // Sections is left untouched here: asking for nothing must raise the exception and not give a
    // table holding just the closing row.
    Synthese s;
    Preparer(s);
    EXPECT_THROW(s.ChargerDonnees(), ERienAImprimer) << "no section asked";
  }
  {
    Synthese s;
    Preparer(s);
    s.Sections = {TSectionEdition::sePrime, TSectionEdition::seSortie};
    s.ChargerDonnees();
    auto v = Rangees(s.Table());
    // Five rows: heading 10 and its one bonus, heading 30 and its one departure, then the closing
    // row of kind 1. Index 2 is therefore the second heading.
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[0].type, 10);
    EXPECT_EQ(v[2].type, 30);
    EXPECT_EQ(v.back().type, 1) << "the closing row comes last";
  }
  {
    // Only the net paid is not zero: both payment rows still print.
    Executer("UPDATE VERSEMENT SET VER_R_NET_FISCAL_CALC = 0, VER_R_NET_FISCAL_SAISI = NULL");
    // The UPDATE above stays in the file until the test ends, so this block comes last; a block
    // added after it would see the net taxable pay at zero too.
    Synthese s;
    Preparer(s);
    s.Sections = {TSectionEdition::seVersement};
    s.ChargerDonnees();
    auto v = Rangees(s.Table());
    // Heading 4, two rows of kind 5 and the closing row. The zero net taxable pay is printed as
    // "0" because the other amount, 4743,12, keeps the pair alive.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[1].montant, "0");
    EXPECT_EQ(v[2].montant, "4743,12");
  }
}

TEST_F(SyntheseTest, ZeroSumsAndUnits) {
  // A bonus type summing to 0 is left out; a remuneration type with hours
  // but no amount is kept; a base summing to 0 keeps an empty amount.
  Executer(
      "INSERT INTO PRIME VALUES (10, 1, '099', 50, NULL, 0); INSERT INTO PRIME VALUES (11, 2, '099', -50, NULL, 0);"
      "INSERT INTO REMUNERATION VALUES (20, 1, '017', '20240301', '20240331', 0, NULL, 3, 0);"
      "UPDATE BASE_ASSUJETTIE SET BA_R_MONTANT_CALC = 0 WHERE BA_ID = 3;"
      "UPDATE ACTIVITE SET ACT_R_MESURE_CALC = 1 WHERE ACT_ID IN (2, 3);");
  // The inserted figures: bonus 099 gets 50 and -50, which cancel out to 0, while remuneration 017
  // gets an amount of 0 with a quantity of 3. The report is created after these changes, so it
  // loads them.
  Synthese s;
  Preparer(s);
  s.Sections = {TSectionEdition::sePrime, TSectionEdition::seRemuneration, TSectionEdition::seBaseAssujettie,
                TSectionEdition::seActivite};
  s.ChargerDonnees();
  auto v = Rangees(s.Table());
  // Returns a copy of the first row of that kind whose label starts with the given code; rfind
  // with position 0 tests only the beginning. When there is none, the result has kind -1, a value
  // no printed row carries.
  auto avec = [&](int type, const std::string& debut) {
    for (const auto& r : v)
      if (r.type == type && r.libelle.rfind(debut, 0) == 0) return r;
    Rangee absente{};
    absente.type = -1;
    return absente;
  };
  // Kind -1 means that no row was found: the cancelled bonus type gets no line.
  EXPECT_EQ(avec(11, "099").type, -1);
  EXPECT_EQ(avec(9, "017").quantite, "3");
  // A zero amount is shown differently by kind: "0" on a remuneration row, an empty text on the
  // base row checked next.
  EXPECT_EQ(avec(9, "017").montant, "0");
  EXPECT_EQ(avec(17, "04").montant, "") << "zero base prints an empty amount";
  // The unit follows the total and not the single activities: two of them now measure 1, yet the
  // sum calls for the plural. In kAttendu a total of 1 gives "journée" in the singular.
  EXPECT_EQ(avec(13, "01").unite, "heures") << "153.67 hours";
}

// Titles and periods are asked for by identifier, so neither sections nor ChargerDonnees are
// needed beforehand.
TEST_F(SyntheseTest, TitleOfTheDeclaration) {
  Synthese s;
  Preparer(s);
  EXPECT_EQ(s.TitreDeclaration(1), u"DSN Mensuelle / Déclaration normale - Mars 2024\r\nNuméro d'ordre : 3");
  // Declaration 2 has no month in its title, in keeping with the empty period that TrouverPeriode
  // gives for it on the next line.
  EXPECT_EQ(s.TitreDeclaration(2), u"Signalement Arrêt de travail / Déclaration normale\r\nNuméro d'ordre : 4");
  EXPECT_EQ(s.TrouverPeriode(2), u"");
  // Written as try and catch because the exact message matters, which EXPECT_THROW can't check.
  // FAIL marks the case where nothing was thrown.
  try {
    s.TitreDeclaration(99);
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), u"Impossible de trouver la déclaration (Id: 99).");
  }
  // An unknown identifier is refused here as well, but TrouverPeriode has its own wording,
  // different from that of TitreDeclaration.
  try {
    s.TrouverPeriode(98);
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), u"La DSN ayant pour identifiant 98 est inexistante !");
  }
  // Kept for the end, since it spoils the month of declaration 1, whose title is checked above.
  // The date is stored as year, month, day, so 20241301 asks for month 13 and must raise a
  // conversion error.
  Executer("UPDATE DSN SET DSN_DATE_MOIS = '20241301' WHERE DSN_ID = 1");
  EXPECT_THROW(s.TrouverPeriode(1), rtl::EConvertError) << "month 13";
}

TEST_F(SyntheseTest, LinkedDeclarationsAreFollowedAndLoopsRefused) {
  Executer(
      "INSERT INTO DSN (DSN_ID, ETA_ID, DSN_NATURE, DSN_LIEE_ID) VALUES (10, 1, '01', 1);"
      "INSERT INTO DSN (DSN_ID, ETA_ID, DSN_NATURE, DSN_LIEE_ID) VALUES (11, 1, '01', 10);"
      "INSERT INTO DSN (DSN_ID, ETA_ID, DSN_NATURE, DSN_LIEE_ID) VALUES (20, 1, '01', 21);"
      "INSERT INTO DSN (DSN_ID, ETA_ID, DSN_NATURE, DSN_LIEE_ID) VALUES (21, 1, '01', 20);");
  // The link sits on the newer declaration and names the older one: 10 points to 1 and 11 points
  // to 10, so the search from 1 goes to 10, then 11. Declarations 20 and 21 point to each other.
  Synthese s;
  Preparer(s);
  EXPECT_EQ(s.DerniereDsnLiee(1), 11) << "replaced twice";
  // A declaration that nothing replaces is its own last one, and 0 simply comes back as 0 with no
  // error.
  EXPECT_EQ(s.DerniereDsnLiee(11), 11);
  EXPECT_EQ(s.DerniereDsnLiee(0), 0);
  // From 20 the chain leads to 21 and back to 20. It must end in an exception and not run for
  // ever; only the identifier is looked for in the message, so its wording may change.
  try {
    s.DerniereDsnLiee(20);
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_NE(e.Message().find(u"20"), String::npos);
  }
}

TEST_F(SyntheseTest, BandsPrintOnlyForTheirRows) {
  Synthese s;
  Preparer(s);
  s.Sections = {TSectionEdition::seVersement};
  s.ChargerDonnees();
  s.Table().First();  // heading row, kind 4
  // With the cursor on a row of kind 4, the matching heading band prints and the detail band is
  // hidden. The page header and footer print although they match no row kind, while unknown and
  // empty names are hidden.
  struct Cas { const char16_t* nom; bool masquee; } cas[] = {
      {u"HAUTDEPAGE", false}, {u"BASDEPAGE", false}, {u"ENTETE_VERSEMENT", false},
      {u"DETAIL_VERSEMENT", true}, {u"FIN_DETAIL", true}, {u"INCONNUE", true}, {u"", true},
  };
  // A new band for each case keeps the Masquer value of one from carrying over to the next.
  for (const auto& c : cas) {
    TCBande b;
    b.Nom = c.nom;
    s.FiltrerBande(b);
    EXPECT_EQ(b.Masquer, c.masquee) << rtl::ToUtf8(c.nom);
  }
  EXPECT_EQ(TEditionSynthese::TypeBande(u"SOUS_DETAIL_CHANG_CONTRAT"), 37);
  // 0 is the answer for a name that isn't recognised and matches no row kind, so a layout band
  // with the wrong letter case would stay hidden.
  EXPECT_EQ(TEditionSynthese::TypeBande(u"fin_detail"), 0) << "names compare exactly";
}

TEST_F(SyntheseTest, DynamicFieldsByCode) {
  Synthese s;
  Preparer(s);
  s.Sections = {TSectionEdition::seVersement};
  s.ChargerDonnees();
  // Field values come from the current row, so the cursor is placed explicitly: First is the
  // heading, without an amount, and Next is the net taxable pay of 5258,83.
  s.Table().First();
  s.Table().Next();  // first detail row
  // Goes through the same steps as a printed field: set the code, let the report evaluate it, read
  // the result as text. A fresh field each time prevents an unknown code from showing the previous
  // value.
  auto valeur = [&](const char16_t* code) {
    TCDyna champ;
    champ.SetCode(code);
    s.EvaluerChampDynamique(champ);
    return champ.EnChaine();
  };
  EXPECT_EQ(valeur(u"TITRE"), u"FDT01 - Fournil des Tilleuls - 69003 Lyon");
  EXPECT_EQ(valeur(u"TEXTE_HAUT_DE_PAGE"), u"FDT01 - Fournil des Tilleuls");
  EXPECT_EQ(valeur(u"TEXTE_BAS_DE_PAGE"), u"Cabinet Exemple");
  EXPECT_EQ(valeur(u"LIB_VERSEMENT"), u"Rémunération nette fiscale");
  EXPECT_EQ(valeur(u"INCONNU"), u"");
  // Only the length is checked, ten characters as in dd/mm/yyyy, so the test doesn't depend on a
  // particular day.
  EXPECT_EQ(valeur(u"DATE_BAS_DE_PAGE").size(), 10u);
  // Evaluated apart from valeur, which returns text: an amount must reach the field as a number,
  // 5258.83, and not as "5258,83".
  TCDyna montant;
  montant.SetCode(u"MONTANT_VERSEMENT");
  s.EvaluerChampDynamique(montant);
  EXPECT_DOUBLE_EQ(montant.EnDecimal(), 5258.83);
}

// The same declaration on MariaDB: the Jet texts rewritten for the server
// give the same rows.
class SyntheseMySQL : public outils::TestAvecMySQL {};

TEST_F(SyntheseMySQL, EverySectionOfTheSampleDeclaration) {
  auto script = outils::OrdresScript(LireEchantillon("dossier.sql"));
  auto reference = outils::OrdresScript(LireEchantillon("reference.sql"));
  // Both scripts go into a single database here, whereas the SQLite fixture keeps the file and the
  // reference tables in two.
  script.insert(script.end(), reference.begin(), reference.end());
  PreparerBase(script);
  // A skip raised inside PreparerBase leaves only that helper, so the test must leave too before
  // it uses base_.
  if (IsSkipped()) return;
  const String serveur = rtl::FromUtf8(serveur_.hote + ":" + std::to_string(serveur_.port));
  const String base = rtl::FromUtf8(base_->Nom()), utilisateur = rtl::FromUtf8(serveur_.utilisateur),
               mdp = rtl::FromUtf8(serveur_.motDePasse);
  // Declared before the report, hence destroyed after it; the report only borrows the pointer.
  std::unique_ptr<db::TCustomConnection> connexion;
  TDataModuleCommun::InitParametresBaseMySql(connexion, serveur, base, utilisateur, mdp);
  auto commun = TDataModuleCommun::CreateMySql(serveur, base, utilisateur, mdp);
  Synthese s;
  // Filled by hand because Preparer belongs to the other fixture. CabinetRs is left out, as
  // neither the rows nor the title checked below show it.
  s.ConnexionDossier = connexion.get();
  s.DataModuleCommun = commun.get();
  s.DsnId = 1;
  for (int i = 0; i < 16; ++i) s.Sections.Include(static_cast<TSectionEdition>(i));
  s.ChargerDonnees();
  AttendreRangees(Rangees(s.Table()), kAttendu);
  EXPECT_EQ(s.TitreDeclaration(1), u"DSN Mensuelle / Déclaration normale - Mars 2024\r\nNuméro d'ordre : 3");
}

TEST(ZymEdition, DateMonthAndAddressForms) {
  // Stored dates run year, month, day and come out as day, month, year. An empty date or month
  // gives an empty text, not an error.
  EXPECT_EQ(TZymEdition::FormaterDate(u"20240315"), u"15/03/2024");
  EXPECT_EQ(TZymEdition::FormaterDate(u""), u"");
  EXPECT_EQ(TZymEdition::FormaterMois(u"202403"), u"03/2024");
  EXPECT_EQ(TZymEdition::FormaterMois(u""), u"");
  // The first seven fields follow the argument order of FormaterAdresse. With no country the text
  // ends in a line break, with one it ends on the country. In the second case the distribution
  // text stands before the town in place of the empty postcode; in the third, a town alone gives
  // just a line break.
  struct Cas { const char16_t *voie, *cplt, *service, *cp, *localite, *pays, *distrib; String attendu; } cas[] = {
      {u"1 rue A", u"", u"", u"69003", u"Lyon", u"", u"", u"1 rue A\r\n69003 Lyon\r\n"},
      {u"1 rue A", u"Bât. B", u"BP 12", u"", u"Lyon", u"FR", u"69 CEDEX",
       u"1 rue A\r\nBât. B\r\nBP 12\r\n69 CEDEX Lyon\r\nFR"},
      {u"", u"", u"", u"", u"Lyon", u"", u"", u"\r\n"},
  };
  for (const auto& c : cas)
    EXPECT_EQ(TZymEdition::FormaterAdresse(c.voie, c.cplt, c.service, c.cp, c.localite, c.pays, c.distrib),
              c.attendu);
}

TEST(ZymEdition, LayoutPathTakesOneSeparator) {
  Synthese s;
  for (const char16_t* dossier : {u"/modeles", u"/modeles/", u"/modeles\\"}) {
    s.RepertoireQne = dossier;
    String attendu = String(dossier);
    // "/modeles" gains a slash, while the two folders that already end in a separator keep it as
    // it is, backslash included.
    if (attendu.back() != u'/' && attendu.back() != u'\\') attendu += u'/';
    EXPECT_EQ(s.CheminModele(), attendu + u"Synthese_DSN.qne");
  }
  // Checked outside the loop because attendu.back() needs at least one character. The separator is
  // added even to an empty folder, which gives a path from the root.
  s.RepertoireQne = u"";
  EXPECT_EQ(s.CheminModele(), u"/Synthese_DSN.qne");
}

}  // namespace
