// The DSN file printout on the sample firm's databases: labels, values,
// headings, the files it meets in practice and the dynamic fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "layout/U_ChampDynamique.h"
#include "reports/OutilsEdition.h"
#include "reports/U_EditionFichierDSN.h"

namespace {

// The using-declarations make these three members callable from the tests, so that loading, field
// evaluation and the layout name can each be checked without a full printing run.
class Edition : public TEditionFichierDSN {
 public:
  using TEditionFichierDSN::ChargerDonnees;
  using TEditionFichierDSN::EvaluerChampDynamique;
  using TEditionFichierDSN::NomFichierModele;
};

// One printed row as three UTF-8 strings. The defaulted comparison covers all three, so a single
// EXPECT_EQ checks label, value and heading together.
struct Ligne {
  std::string Segment, Valeur, Rupture;
  bool operator==(const Ligne&) const = default;
};
// GoogleTest finds this operator when an expectation fails and shows the row in the brace form of
// the expected tables, instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Ligne& l) {
  return os << "{\"" << l.Segment << "\", \"" << l.Valeur << "\", \"" << l.Rupture << "\"}";
}

// Walks the table from first to last and copies each row out. This moves the table's own cursor
// and leaves it at the end, so code that then wants a current row has to position it again.
std::vector<Ligne> Lignes(memtable::TkbmMemTable& t) {
  std::vector<Ligne> v;
  auto s = [&](const char16_t* c) { return rtl::ToUtf8(t.FieldByName(c).AsString()); };
  for (t.First(); !t.Eof(); t.Next()) v.push_back({s(u"SEGMENT"), s(u"VALEUR"), s(u"RUPTURE")});
  return v;
}

class FichierDsnTest : public outils::BasesEchantillon {
 protected:
  void SetUp() override { OuvrirBases({}); }
  // Has to run before ChargerDonnees: it connects the printout to the sample databases and sets
  // the file and the phase that the loading works from.
  void Preparer(Edition& f, const std::string& chemin) {
    Brancher(f);
    f.FichierDsn = rtl::FromUtf8(chemin);
    f.PhaseDsn = 3;
  }
  // Each call uses a fresh printout, so no heading or declaration carries over from one file to
  // the next. The rows are copied before the printout and its table go out of scope.
  std::vector<Ligne> Lire(const std::string& chemin) {
    Edition f;
    Preparer(f, chemin);
    f.ChargerDonnees();
    return Lignes(f.Table());
  }
};

const std::string kSample = std::string(ZYM_SOURCE_DIR) + "/samples/mars2024.dsn";

// Drops only neighbouring repeats: headings A, A, B, A give A, B, A. A heading that comes back
// after another one is therefore counted again, while two adjacent instances with the same text
// count once.
std::vector<std::string> Titres(const std::vector<Ligne>& v) {
  std::vector<std::string> t;
  for (const auto& l : v)
    if (t.empty() || t.back() != l.Rupture) t.push_back(l.Rupture);
  return t;
}

TEST_F(FichierDsnTest, LeFichierExempleRubriqueParRubrique) {
  const auto v = Lire(kSample);
  // Fatal on purpose: the table below indexes up to row 85, the last of the 86.
  ASSERT_EQ(v.size(), 86u) << "one row per line, repeated rubrics included, in file order";
  // Pairs a zero-based row with its full expected content. Row 34 shows the fallback for an
  // unknown rubric, where the bare code stands in the label without parentheses, and row 52 shows
  // that an apostrophe inside a value is dropped as well as the enclosing ones.
  const std::pair<size_t, Ligne> Attendu[] = {
      {0, {"Nom du logiciel utilisé (S10.G00.00.001)", "Paie Exemple", "Envoi"}},
      {7, {"Nature de la déclaration (S20.G00.05.001)", "01 - DSN Mensuelle", "Déclaration 01 - DSN Mensuelle"}},
      {10, {"Numéro d'ordre de la déclaration (S20.G00.05.004)", "3", "Déclaration 01 - DSN Mensuelle"}},
      {11, {"Date du mois principal déclaré (S20.G00.05.005)", "01/03/2024", "Déclaration 01 - DSN Mensuelle"}},
      {16, {"NIC (S21.G00.11.001)", "00017", "Etablissement FDT01 - Fournil des Tilleuls"}},
      {18, {"Numéro d'inscription au répertoire (S21.G00.30.001)", "2850369123456", "Salarié S001 - MARTIN Claire"}},
      {21, {"Sexe (S21.G00.30.005)", "02 - féminin", "Salarié S001 - MARTIN Claire"}},
      {23, {"Date de début du contrat (S21.G00.40.001)", "02/09/2019",
            "Contrat (contrat de travail, convention, mandat) du 02/09/2019"}},
      {29, {"Date de versement (S21.G00.50.001)", "29/03/2024", "Versement individu du 29/03/2024"}},
      {34, {"S21.G00.51.010", "C2019-001", "Rémunération"}},  // rubric missing from the norm tables
      {37, {"Date de début de période de paie (S21.G00.51.001)", "01/03/2024", "Rémunération"}},
      {45, {"Nom d'usage (S21.G00.30.003)", "LEFÈVRE", "Salarié S002 - LEFÈVRE Élodie"}},
      {52, {"Libellé de l'emploi (S21.G00.40.006)", "Boulangère datelier",
            "Contrat (contrat de travail, convention, mandat) du 04/01/2021"}},
      {85, {"Nombre de DSN (S90.G00.90.002)", "1", "Total de l'envoi"}},
  };
  for (const auto& [i, l] : Attendu) EXPECT_EQ(v[i], l) << "row " << i;
  // One heading per block instance: three employees, each with a contract,
  // a payment and remunerations (the first employee's two share one heading).
  const std::vector<std::string> t = Titres(v);
  // The same text under three employees counts three times, because other headings separate the
  // occurrences.
  EXPECT_EQ(std::count(t.begin(), t.end(), "Rémunération"), 3);
  EXPECT_EQ(std::count(t.begin(), t.end(), "Versement individu du 29/03/2024"), 3);
  const std::vector<std::string> Salaries = {"Salarié S001 - MARTIN Claire", "Salarié S002 - LEFÈVRE Élodie",
                                             "Salarié S003 - GARNIER Théo"};
  std::vector<std::string> Vus;
  // rfind with position 0 can only match at the start, which makes it a prefix test. The
  // comparison after it checks the order of the employees as well as their number.
  std::copy_if(t.begin(), t.end(), std::back_inserter(Vus), [](const std::string& s) { return s.rfind("Sal", 0) == 0; });
  EXPECT_EQ(Vus, Salaries);
}

// Small files: each row is the last line's printing.
TEST_F(FichierDsnTest, CasDeLignes) {
  // Every case is read inside declaration 3, because an employee is only found within the
  // declaration whose order number came before. These two lines also produce rows, which is why
  // only the last row is compared.
  const std::string Entete = "S20.G00.05.001,'01'\r\nS20.G00.05.004,'3'\r\n";
  // Each case gives the lines that follow the header and the row expected from the last of them.
  // Content the databases do not know never stops the loading here: '07' is absent from its list
  // and prints as "07 - Valeur DSN incorrecte", and NIC 99999 yields a heading that says it was
  // not found. When a NIR follows another NIR, the heading is that of the second employee.
  const struct {
    const char* Lignes;
    Ligne Derniere;
  } Cas[] = {
      {"S21.G00.30.001,'2850369123456'\r\nS21.G00.30.005,'07'",
       {"Sexe (S21.G00.30.005)", "07 - Valeur DSN incorrecte", "Salarié S001 - MARTIN Claire"}},
      {"S21.G00.51.001,'032024'", {"Date de début de période de paie (S21.G00.51.001)", "03/2024", "Rémunération"}},
      {"S21.G00.51.001,''", {"Date de début de période de paie (S21.G00.51.001)", "", "Rémunération"}},
      {"S21.G00.40.001,'01012024'", {"Date de début du contrat (S21.G00.40.001)", "01/01/2024",
                                     "Contrat (contrat de travail, convention, mandat) du 01/01/2024"}},
      {"S21.G00.11.001,'99999'", {"NIC (S21.G00.11.001)", "99999", "Impossible de trouver l'établissement (NIC: 99999)."}},
      // Values from the file reach SQL only as escaped literals.
      {"S21.G00.11.001,'00\"17'", {"NIC (S21.G00.11.001)", "00\"17", "Impossible de trouver l'établissement (NIC: 00\"17)."}},
      {"S21.G00.11.001,'0\") OR (1=1'", {"NIC (S21.G00.11.001)", "0\") OR (1=1",
                                         "Impossible de trouver l'établissement (NIC: 0\") OR (1=1)."}},
      {"S21.G00.30.001,'1960869123999'", {"Numéro d'inscription au répertoire (S21.G00.30.001)", "1960869123999",
                                          "Salarié S004 - ROUSSEAU Bastien"}},
      {"S21.G00.30.001,'2910775056789'\r\nS21.G00.30.001,'2850369123456'",
       {"Numéro d'inscription au répertoire (S21.G00.30.001)", "2850369123456", "Salarié S001 - MARTIN Claire"}},
      {"S99.G00.99.001,'x'", {"S99.G00.99.001", "x", "S99.G00.99"}},  // block and rubric outside the norm
      {"S90.G00.90.001", {"Nombre total de rubriques (S90.G00.90.001)", "", "Total de l'envoi"}},  // no comma
      {"S21,'court'", {"S21", "court", "S21"}},
      {"S21.G00.40.001,'01012024'\r\nS21.G00.40.006,'Chef d''equipe, \"patisserie\"'",
       {"Libellé de l'emploi (S21.G00.40.006)", "Chef dequipe, \"patisserie\"",
        "Contrat (contrat de travail, convention, mandat) du 01/01/2024"}},
  };
  int n = 0;
  for (const auto& c : Cas) {
    // The counter gives each case its own file, cas0.dsn, cas1.dsn and so on. The closing line
    // break is added here, so the cases leave it out.
    const auto v = Lire(Fichier("cas" + std::to_string(n++) + ".dsn", Entete + c.Lignes + "\r\n"));
    // Calling back() on an empty vector is undefined, so an empty result has to end the test
    // before the comparison.
    ASSERT_FALSE(v.empty()) << c.Lignes;
    EXPECT_EQ(v.back(), c.Derniere) << c.Lignes;
  }
}

TEST_F(FichierDsnTest, EncodagesFinsDeLigneEtLignesBlanches) {
  // The È is the single byte C8, its Windows-1252 code. The next constant holds the same line in
  // UTF-8, where È takes the two bytes C3 88.
  const std::string Lignes[] = {"S21.G00.30.001,'2910775056789'", "S21.G00.30.003,'LEF\xC8VRE'"};
  const std::string Utf8 = "S21.G00.30.003,'LEF\xC3\x88VRE'";
  // All four variants must give the same two rows. UTF-8 is used only behind its byte order mark;
  // the others have no mark and are read as Windows-1252. The second variant also ends without a
  // line break, and its last line must still be read.
  const std::string Variantes[] = {
      Lignes[0] + "\r\n" + Lignes[1] + "\r\n",
      Lignes[0] + "\n" + Lignes[1],
      "\xEF\xBB\xBF" + Lignes[0] + "\r\n" + Utf8 + "\r\n",
      "\r\n" + Lignes[0] + "\r\n   \r\n\t\r\n" + Lignes[1] + "\r\n\r\n",  // blank lines are passed over
  };
  // No order number precedes the employee, hence the "not found" heading. Rubric .003 continues
  // the instance opened by .001, so the second row repeats it.
  const std::vector<Ligne> Attendu = {
      {"Numéro d'inscription au répertoire (S21.G00.30.001)", "2910775056789", "Impossible de trouver le salarié (NIR: 2910775056789)."},
      {"Nom d'usage (S21.G00.30.003)", "LEFÈVRE", "Impossible de trouver le salarié (NIR: 2910775056789)."},
  };
  int n = 0;
  for (const auto& octets : Variantes)
    EXPECT_EQ(Lire(Fichier("v" + std::to_string(n++) + ".dsn", octets)), Attendu) << "variant " << n - 1;
}

TEST_F(FichierDsnTest, SalarieChercheDansLaDeclarationNumerotee) {
  // Declaration 4 (DSN_ID 2) holds only the first employee: the second is
  // not found there, and the file's second declaration finds her again.
  const std::string f = Fichier("deux.dsn",
                                "S20.G00.05.001,'04'\nS20.G00.05.004,'4'\nS21.G00.30.001,'2850369123456'\n"
                                "S21.G00.30.001,'2910775056789'\nS20.G00.05.001,'01'\nS20.G00.05.004,'3'\n"
                                "S21.G00.30.001,'2910775056789'\nS20.G00.05.004,'999'\n");
  // Lire would discard the printout, and the test needs it after loading to read DsnId.
  Edition e;
  Preparer(e, f);
  e.ChargerDonnees();
  const auto v = Lignes(e.Table());
  // One row per line of the file: rows 2 and 3 are the employees under declaration 4, row 6 the
  // one under declaration 3, and row 7 the order number 999.
  ASSERT_EQ(v.size(), 8u);
  EXPECT_EQ(v[2].Rupture, "Salarié S001 - MARTIN Claire");
  EXPECT_EQ(v[3].Rupture, "Impossible de trouver le salarié (NIR: 2910775056789).");
  EXPECT_EQ(v[6].Rupture, "Salarié S002 - LEFÈVRE Élodie");
  // The last line replaces the declaration found for number 3, so the id falls back to 0 instead
  // of keeping the earlier one.
  EXPECT_EQ(e.DsnId(), 0) << "an unknown order number leaves no declaration";
  // Without any order number the employee is looked up in no declaration.
  EXPECT_EQ(Lire(Fichier("sans.dsn", "S21.G00.30.001,'2850369123456'\n"))[0].Rupture,
            "Impossible de trouver le salarié (NIR: 2850369123456).");
}

TEST_F(FichierDsnTest, FichiersVidesAbsentsEtLignesSansRubrique) {
  // An empty file, like one with only blank lines, is a valid input that gives no rows and raises
  // nothing. Only an absent file is an error.
  EXPECT_TRUE(Lire(Fichier("vide.dsn", "")).empty());
  EXPECT_TRUE(Lire(Fichier("blanc.dsn", "\r\n  \r\n")).empty());
  {
    Edition e;
    Preparer(e, dossier_ / "absent.dsn");
    try {
      e.ChargerDonnees();
      // Reached only if nothing was thrown; without it, a load that silently accepts the absent
      // file would pass.
      FAIL();
    } catch (const rtl::Exception& ex) {
      EXPECT_EQ(rtl::ToUtf8(ex.Message()), "Le fichier \"" + (dossier_ / "absent.dsn") + "\" n'existe pas");
    }
  }
  {
    // A value without a rubric code has no label: the row cannot be stored.
    Edition e;
    // The second line starts with its comma, so its rubric code is empty. The first line is valid,
    // which means the failure comes after a row has already been stored.
    Preparer(e, Fichier("orphelin.dsn", "S10.G00.00.001,'P'\r\n,'orphelin'\r\n"));
    EXPECT_THROW(e.ChargerDonnees(), rtl::Exception);
    // The row being added has to be abandoned before the exception leaves ChargerDonnees;
    // otherwise the table would still be in an editing state here.
    EXPECT_EQ(e.Table().State(), db::dsBrowse) << "the failed row is not left in edition";
  }
  {
    // Reloading defines the table anew.
    Edition e;
    Preparer(e, kSample);
    e.ChargerDonnees();
    // The same object moves from the 86-row sample to a one-line file. If the earlier rows were
    // kept, the count below would be 87.
    e.FichierDsn = rtl::FromUtf8(Fichier("un.dsn", "S10.G00.00.001,'P'\r\n"));
    e.ChargerDonnees();
    EXPECT_EQ(Lignes(e.Table()).size(), 1u);
    EXPECT_EQ(Lignes(e.Table())[0].Rupture, "Envoi");
  }
}

TEST_F(FichierDsnTest, ChampsDynamiques) {
  Edition e;
  Preparer(e, kSample);
  e.ChargerDonnees();
  // SEGMENT, VALEUR and RUPTURE are read from the table's current row, so the cursor is put on row
  // 0, whose content is what the cases expect.
  e.Table().First();
  const std::pair<std::u16string, std::string> Cas[] = {
      {u"CABINET", "Cabinet Exemple"},
      {u"DOSSIER", "FDT01 - Fournil des Tilleuls"},
      {u"SEGMENT", "Nom du logiciel utilisé (S10.G00.00.001)"},
      {u"VALEUR", "Paie Exemple"},
      {u"RUPTURE", "Envoi"},
  };
  for (const auto& [code, attendu] : Cas) {
    TCDyna c;
    c.SetCode(code);
    e.EvaluerChampDynamique(c);
    EXPECT_EQ(rtl::ToUtf8(c.EnChaine()), attendu) << rtl::ToUtf8(code);
  }
  // The title keeps only what follows the last separator, whether backslash or slash, and a bare
  // name is kept whole. The path changes after loading, and these files need not exist because
  // nothing is read again.
  for (const char16_t* chemin : {u"C:\\Dossiers\\DSN\\mars2024.dsn", u"/srv/dsn/mars2024.dsn", u"mars2024.dsn"}) {
    e.FichierDsn = chemin;
    TCDyna c;
    c.SetCode(u"TITRE");
    e.EvaluerChampDynamique(c);
    EXPECT_EQ(c.EnChaine(), u"Fichier DSN : mars2024.dsn") << rtl::ToUtf8(chemin);
  }
  EXPECT_EQ(e.NomFichierModele(), u"fichier_dsn.qne");
}

}  // namespace
