// The common base of the contribution reports: which declarations a
// selection keeps, the page header values, organism and bank labels, the
// organism-type lists and the shared helpers.
#include <gtest/gtest.h>

#include "reports/U_AbstractEditionCotisations.h"
#include "cotisations_outils.h"

namespace {

using cotisations::CotisationsMySQL;
using cotisations::CotisationsTest;

// The smallest concrete report: the base's loading alone.
class Edition : public TAbstractEditionCotisation {
 public:
  // CopierChamps fills these fields from source fields of the same name, so the names matter.
  // IDENTIFIANT_CAISSE holds 21 characters: a 14-character identifier, the semicolon and a code of
  // up to six. A longer key is cut on copying.
  Edition() {
    TableDonnees().FieldDefs().Add(u"IDENTIFIANT_CAISSE", db::ftString, 21);
    TableDonnees().FieldDefs().Add(u"VO_B_EXCLURE", db::ftBoolean);
    TableDonnees().FieldDefs().Add(u"MONTANT", db::ftFloat);
    TableDonnees().FieldDefs().Add(u"TYPE_BANDE", db::ftInteger);
  }
  // CaisseGeree<Edition> answers from this list, and being static it needs no report instance.
  // Each code keeps its own quotes, the form TypeDansListe expects.
  static String TypesCaisseGeres() { return u"\"14\""; }
  using TAbstractEditionCotisation::ChargerDonnees;
  using TAbstractEditionCotisation::CopierChamps;

 protected:
  void EvaluerChampDynamique(TCChampDynamique&) override {}
  String NomFichierModele() override { return u"essai.qne"; }
};

// The title of declaration 1, expected both when a period keeps only that declaration and when its
// id is given directly.
const String kTitreMars = u"DSN Mensuelle / Déclaration normale - Mars 2024\r\nNuméro d'ordre : 3";

class SelectionTest : public CotisationsTest {
 protected:
  // Takes the field before the type, while InitialiserSelection takes the type before the field.
  // Both are texts, so the compiler does not notice a swap.
  void Charger(Edition& e, const String& deb, const String& fin, const String& champ, const String& type,
               int64_t dsn = 0, int64_t eta = 1) {
    // The databases must be lent before ChargerDonnees, which queries them for the selection.
    bases_.Preter(e);
    e.InitialiserSelection(eta, deb, fin, type, champ, dsn);
    e.ChargerDonnees();
  }
};

TEST_F(SelectionTest, KeepsTheLatestVersionOfEachMonthlyDeclaration) {
  struct Cas {
    const char16_t *deb, *fin, *champ;
    int64_t dsn;
    const char16_t *liste, *derniere;
    // Left empty when the case does not check the title.
    String dsnTexte;
  } cas[] = {
      // February was replaced twice: its last version stands for it.
      {u"20240201", u"20240331", u"01", 0, u"12,1", u"1",
       u"DSN mensuelles - février 2024 à mars 2024\r\ndéclaration totale"},
      {u"20240301", u"20240301", u"01", 0, u"1", u"1", kTitreMars},
      {u"20240201", u"20240201", u"01", 0, u"12", u"12", u""},
      // The field of the declaration selects too.
      {u"20240101", u"20240331", u"02", 0, u"13", u"13", u""},
      // Bounds are texts: a six-digit end month stops before its own first day.
      {u"20240201", u"202403", u"01", 0, u"12", u"12", u""},
      // One declaration named: no period, not the last of a list.
      {u"", u"", u"", 2, u"2", u"", u""},
      {u"", u"", u"", 1, u"1", u"", kTitreMars},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(rtl::ToUtf8(String(c.deb) + u" " + c.fin + u" " + c.champ));
    // A new report for each case, because organism labels stay in a report from one loading to the
    // next.
    Edition e;
    Charger(e, c.deb, c.fin, c.champ, u"14", c.dsn);
    EXPECT_EQ(e.ListeIdDsn(), c.liste);
    // The last id of a list built from a period, oldest month first: "12,1" gives "1". It stays
    // empty when a declaration was named by id, even though the list then holds that id.
    EXPECT_EQ(e.IdDerniereDsn(), c.derniere);
    if (!c.dsnTexte.empty()) {
      EXPECT_EQ(e.ValeurEntetePiedPage(u"DSN"), c.dsnTexte);
    }
    // The base's loading fills the selection and the labels but adds no row to the report's table.
    EXPECT_EQ(e.TableDonnees().RecordCount(), 0);
  }
}

// The cases fail for different reasons: a period without declarations, an establishment without
// any, and field values that match nothing. If a quote in the field ended the literal, the OR
// would bring rows back and no exception would come.
TEST_F(SelectionTest, NoDeclarationFails) {
  struct Cas {
    const char16_t *deb, *fin, *champ;
    int64_t eta;
  } cas[] = {
      {u"20240401", u"20241231", u"01", 1},
      {u"20240101", u"20241231", u"01", 7},
      // A quoted field stays one text literal.
      {u"20240101", u"20241231", u"01\" OR \"1\"=\"1", 1},
      {u"20240101", u"20241231", u"01\\\" OR 1=1 OR \"", 1},
  };
  for (const auto& c : cas) {
    Edition e;
    try {
      // With neither a declaration id nor an organism type, only the period, the field and the
      // establishment decide the outcome.
      Charger(e, c.deb, c.fin, c.champ, u"", 0, c.eta);
      ADD_FAILURE() << "no failure for " << rtl::ToUtf8(c.champ);
    } catch (const rtl::Exception& ex) {
      EXPECT_EQ(ex.Message(), u"Aucune déclaration trouvée");
    }
  }
}

TEST_F(SelectionTest, OneMonthWithTwoDeclarationsNamesTheMonthOnce) {
  // Adds a second March declaration for the same field, linked to no other, so it stands beside
  // declaration 1 instead of replacing it. It must be there before Charger reads the selection.
  Executer(
      "INSERT INTO DSN (DSN_ID, ETA_ID, DSN_NATURE, DSN_TYPE, DSN_I_FRACTION, DSN_I_PHASE, DSN_NUM_ORDRE, "
      "DSN_DATE_MOIS, DSN_LIEE_ID, DSN_CHAMP) VALUES (14, 1, '01', '01', 12, 3, '7', '20240301', 0, '01');");
  Edition e;
  Charger(e, u"20240301", u"20240301", u"01", u"14");
  EXPECT_EQ(e.ListeIdDsn(), u"1,14");
  // Two declarations take the plural title even within one month. The month is written once,
  // without the "à" that joins two different months.
  EXPECT_EQ(e.ValeurEntetePiedPage(u"DSN"), u"DSN mensuelles - mars 2024\r\ndéclaration totale");
}

TEST_F(SelectionTest, HeaderAndFooterValues) {
  Edition e;
  Charger(e, u"20240201", u"20240331", u"01", u"14");
  EXPECT_EQ(e.ValeurEntetePiedPage(u"DOSSIER"), u"FDT01 - Fournil des Tilleuls");
  EXPECT_EQ(e.ValeurEntetePiedPage(u"CABINET"), u"Cabinet Exemple");
  EXPECT_EQ(e.ValeurEntetePiedPage(u"SIRET"), u"91234567800017");
  EXPECT_EQ(e.ValeurEntetePiedPage(u"ETA_APE"), u"1071C");
  EXPECT_EQ(e.ValeurEntetePiedPage(u"ETABLISSEMENT"), u"Fournil des Tilleuls\r\n12 rue des Tilleuls\r\n69003 Lyon");
  const String date = e.ValeurEntetePiedPage(u"DATE_HEURE");
  // A value like "31/03/2024 - 14:05" has 18 characters: ten for the date, three for the dash and
  // its spaces, five for the time. The assertion stops the test here because substr throws when it
  // starts past the end. Only the separators are compared below, since the digits change with the
  // clock.
  ASSERT_EQ(date.size(), 18u);
  EXPECT_EQ(date.substr(2, 1) + date.substr(5, 1) + date.substr(10, 3) + date.substr(15, 1), u"// - :");
  // An unknown name gives an empty text, not an exception.
  EXPECT_EQ(e.ValeurEntetePiedPage(u"INCONNU"), u"");

  // An establishment that is not found leaves its parts empty.
  Edition autre;
  // The declaration is named by id, so loading succeeds although establishment 99 does not exist.
  Charger(autre, u"", u"", u"", u"", 1, 99);
  // Without an establishment the value is nine digits long, the same nine that start the full
  // 14-digit number above.
  EXPECT_EQ(autre.ValeurEntetePiedPage(u"SIRET"), u"912345678");
  EXPECT_EQ(autre.ValeurEntetePiedPage(u"ETA_APE"), u"");
  // The separators remain when the parts are empty: two line breaks, then the space between
  // postcode and town.
  EXPECT_EQ(autre.ValeurEntetePiedPage(u"ETABLISSEMENT"), u"\r\n\r\n ");
  EXPECT_EQ(autre.ValeurEntetePiedPage(u"DSN"), kTitreMars);
}

TEST_F(SelectionTest, ADeclarationThatDoesNotExistFailsThroughItsTitle) {
  Edition e;
  try {
    Charger(e, u"", u"", u"", u"", 404, 0);
    ADD_FAILURE();
  } catch (const rtl::Exception& ex) {
    // The id is not checked while the selection is made, so the message differs from the one for
    // an empty period.
    EXPECT_EQ(ex.Message(), u"Impossible de trouver la déclaration (Id: 404).");
  }
}

TEST_F(SelectionTest, OrganismLabels) {
  Edition e;
  Charger(e, u"20240201", u"20240331", u"01", u"14");
  // A key is an identifier, a semicolon and an optional code. The code is printed after " / ", and
  // an identifier without a known label is printed alone. The search ignores case, but the key is
  // printed as it was given: "d01" finds the label of "D01" and stays "d01".
  struct Cas {
    const char16_t *cle, *attendu;
  } cas[] = {
      // March's label replaces February's; the replaced version never shows.
      {u"78861779300013;", u"URSSAF Rhône-Alpes - 78861779300013"},
      {u"78861779300099;D01", u"URSSAF Auvergne - 78861779300099 / D01"},
      {u"78861779300099;d01", u"URSSAF Auvergne - 78861779300099 / d01"},
      // Another type is not loaded for a URSSAF report.
      {u"A700;", u"A700"},
      {u"X1;", u"X1"},
      {u"X1", u"X1"},
      {u";D9", u" / D9"},
  };
  for (const auto& c : cas) EXPECT_EQ(e.LibelleCaisse(c.cle), c.attendu) << rtl::ToUtf8(c.cle);

  // Without a type every organism is labelled; labels are only ever added.
  e.InitialiserSelection(1, u"", u"", u"", u"", 1);
  e.ChargerDonnees();
  EXPECT_EQ(e.LibelleCaisse(u"a700;"), u"Caisse de retraite complémentaire du Rhône - a700");
  EXPECT_EQ(e.LibelleCaisse(u"B0101;"), u"Caisse des congés payés du Bâtiment - B0101");
  EXPECT_EQ(e.LibelleCaisse(u"78861779300013;"), u"URSSAF Rhône-Alpes - 78861779300013");
}

TEST_F(SelectionTest, BankLabels) {
  Edition e;
  bases_.Preter(e);
  // Before ChargerBanques the label is empty. The "non renseignée" text appears only once the
  // banks are loaded and the id is not among them.
  EXPECT_EQ(e.LibelleBanque(false, 1), u"");
  e.ChargerBanques();
  EXPECT_EQ(e.LibelleBanque(false, 1), u"Banque Populaire Rhône");
  // The flag adds the account numbers after the name. For an unknown bank it adds nothing.
  EXPECT_EQ(e.LibelleBanque(true, 2), u"Crédit Lyonnais - FR7630002005500000157841Z25 / CRLYFRPP");
  EXPECT_EQ(e.LibelleBanque(false, 9), u"Banque non renseignée");
  EXPECT_EQ(e.LibelleBanque(true, 0), u"Banque non renseignée");
  // Reloading gives the same table, not a second copy.
  e.ChargerBanques();
  EXPECT_EQ(e.LibelleBanque(false, 2), u"Crédit Lyonnais");
}

TEST(CotisationsBase, OrganismTypesOfAClass) {
  const String urssaf = u"\"14\"";
  const String autres =
      u"\"01\",\"02\",\"03\",\"04\",\"05\",\"06\",\"07\",\"08\",\"10\",\"11\",\"12\",\"13\",\"16\",\"21\",\"22\"";
  // The refused types are those a careless search would accept. "4" is part of "14", and a comma
  // put between quotes matches the text between "01" and "02" in the second list. A type that
  // already has quotes is refused too.
  struct Cas {
    const String* liste;
    const char16_t* type;
    bool gere;
  } cas[] = {
      {&urssaf, u"14", true},  {&urssaf, u"1", false},     {&urssaf, u"4", false},  {&urssaf, u"", false},
      {&urssaf, u"\"14\"", false}, {&urssaf, u"140", false}, {&autres, u"01", true}, {&autres, u"22", true},
      {&autres, u"09", false}, {&autres, u"14", false},    {&autres, u"2", false},  {&autres, u",", false},
  };
  for (const auto& c : cas)
    EXPECT_EQ(TAbstractEditionCotisation::TypeDansListe(*c.liste, c.type), c.gere) << rtl::ToUtf8(c.type);
  EXPECT_TRUE(TAbstractEditionCotisation::CaisseGeree<Edition>(u"14"));
  EXPECT_FALSE(TAbstractEditionCotisation::CaisseGeree<Edition>(u"09"));
}

TEST(CotisationsBase, PeriodTextsAndTotalledCodes) {
  // The bounds are put in order before they are written, so 31 March to 1 March reads like the
  // reverse. Equal bounds give one date after the prefix, and empty ones give no text, not even
  // the separator.
  struct Cas {
    const char16_t *deb, *fin, *prefixe, *sep, *attendu;
  } cas[] = {
      {u"20240301", u"20240331", u"du ", u" au ", u"du 01/03/2024 au 31/03/2024"},
      {u"20240331", u"20240301", u"du ", u" au ", u"du 01/03/2024 au 31/03/2024"},
      {u"20240301", u"20240301", u"du ", u" au ", u"du 01/03/2024"},
      {u"20240201", u"20240229", u"", u" - ", u"01/02/2024 - 29/02/2024"},
      {u"", u"", u"", u" - ", u""},
  };
  for (const auto& c : cas)
    EXPECT_EQ(TAbstractEditionCotisation::PeriodeTexte(c.deb, c.fin, c.prefixe, c.sep), c.attendu);
  // Codes are compared as whole texts: "023" is left out of totals, while "23" and "0230" still
  // count.
  for (const char16_t* code : {u"023", u"024"}) EXPECT_FALSE(TAbstractEditionCotisation::CompteDansTotal(code));
  for (const char16_t* code : {u"", u"022", u"025", u"23", u"0230"})
    EXPECT_TRUE(TAbstractEditionCotisation::CompteDansTotal(code));
}

// A null flag copied into the report's table must not turn true.
TEST(CotisationsBase, CopyingAQueryRowKeepsNullsNull) {
  memtable::TkbmMemTable source;
  source.FieldDefs().Add(u"IDENTIFIANT_CAISSE", db::ftString, 40);
  // An integer here but a boolean in the report's table, so copying has to convert the value, and
  // a null must survive the conversion.
  source.FieldDefs().Add(u"VO_B_EXCLURE", db::ftInteger);
  source.FieldDefs().Add(u"MONTANT", db::ftFloat);
  // The report's table has no such field, so copying must pass over it without failing.
  source.FieldDefs().Add(u"AUTRE", db::ftString, 10);
  source.CreateTable();
  source.Open();
  // This row never sets VO_B_EXCLURE, which leaves it null. The next row sets nothing else.
  source.Append();
  source.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(u"12345678901234;ABCDEFGHIJ");
  source.FieldByName(u"MONTANT").SetAsFloat(12.5);
  source.Post();
  source.Append();
  source.FieldByName(u"VO_B_EXCLURE").SetAsInteger(1);
  source.Post();
  source.First();

  Edition e;
  auto& t = e.TableDonnees();
  t.CreateTable();
  t.Open();
  // The expected values are the same with either setting of the flag.
  for (bool types : {false, true}) {
    // The previous pass left the source on its second row.
    source.First();
    t.Append();
    // Fills the record opened by Append, so the copy must come before Post.
    e.CopierChamps(source, types);
    t.Post();
    // The 25-character key is cut to the field's 21, losing "GHIJ".
    EXPECT_EQ(t.FieldByName(u"IDENTIFIANT_CAISSE").AsString(), u"12345678901234;ABCDEF");
    EXPECT_TRUE(t.FieldByName(u"VO_B_EXCLURE").IsNull());
    EXPECT_DOUBLE_EQ(t.FieldByName(u"MONTANT").AsFloat(), 12.5);
    source.Next();
    t.Append();
    e.CopierChamps(source, types);
    t.Post();
    EXPECT_TRUE(t.FieldByName(u"VO_B_EXCLURE").AsBoolean());
  }
}

TEST_F(CotisationsMySQL, SelectionAndHeaderOnTheServer) {
  // When the server cannot be prepared, the test ends here and counts as passed without checking
  // anything.
  if (!Preparer()) return;
  Edition e;
  bases_.Preter(e);
  // Called directly, so the type "14" comes before the field "01", unlike in Charger. The results
  // expected below match those of the local database.
  e.InitialiserSelection(1, u"20240201", u"20240331", u"14", u"01", 0);
  e.ChargerDonnees();
  EXPECT_EQ(e.ListeIdDsn(), u"12,1");
  EXPECT_EQ(e.ValeurEntetePiedPage(u"DSN"), u"DSN mensuelles - février 2024 à mars 2024\r\ndéclaration totale");
  EXPECT_EQ(e.ValeurEntetePiedPage(u"ETABLISSEMENT"), u"Fournil des Tilleuls\r\n12 rue des Tilleuls\r\n69003 Lyon");
  EXPECT_EQ(e.LibelleCaisse(u"78861779300013;"), u"URSSAF Rhône-Alpes - 78861779300013");
  e.ChargerBanques();
  EXPECT_EQ(e.LibelleBanque(false, 1), u"Banque Populaire Rhône");
  Edition injection;
  bases_.Preter(injection);
  injection.InitialiserSelection(1, u"20240101", u"20241231", u"", u"01\\\" OR 1=1 OR \"", 0);
  // The backslash stays inside the literal: no row, rather than every row.
  try {
    injection.ChargerDonnees();
    ADD_FAILURE();
  } catch (const rtl::Exception& ex) {
    EXPECT_EQ(ex.Message(), u"Aucune déclaration trouvée");
  }
}

}  // namespace
