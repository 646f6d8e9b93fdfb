// The DSN file printout against the real norm tables (read in place from the
// shared test data): a file holding every rubric of the norm prints each
// with its official label, dates as day/month/year, coded values with their
// labels, and the headings of its blocks; then the same through the layout
// to a PDF file, read back as text.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "../platform/pdf_outils.h"
#include "layout/U_FichiersEditeur.h"
#include "reports/OutilsEdition.h"
#include "reports/U_EditionFichierDSN.h"

namespace {

using Rangee = std::vector<std::string>;

// RFC 4180: comma separator, double-quoted fields with doubled quotes.
std::vector<Rangee> LireCsv(const std::string& chemin) {
  // Binary mode keeps the line ends as they are in the file. A file that cannot be opened reads as
  // empty and gives no rows.
  std::ifstream f(chemin, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  const std::string t = ss.str();
  std::vector<Rangee> lignes;
  Rangee ligne;
  std::string champ;
  // While this is set, commas and line breaks belong to the field instead of ending it.
  bool entreGuillemets = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (entreGuillemets) {
      // A doubled quote inside a quoted field stands for one: "a ""b"", c" is read as the single
      // field a "b", c. The test for the pair comes first, otherwise its first quote would close
      // the field.
      if (c == '"' && i + 1 < t.size() && t[i + 1] == '"') champ += t[++i];
      else if (c == '"') entreGuillemets = false;
      else champ += c;
    } else if (c == '"') {
      entreGuillemets = true;
    } else if (c == ',') {
      ligne.push_back(champ);
      champ.clear();
    } else if (c == '\n' || c == '\r') {
      // Skips the LF of a CRLF pair, which would otherwise end a second, empty row.
      if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
      ligne.push_back(champ);
      champ.clear();
      lignes.push_back(ligne);
      ligne.clear();
    } else {
      champ += c;
    }
  }
  // Keeps a last row that has no line break after it.
  if (!champ.empty() || !ligne.empty()) {
    ligne.push_back(champ);
    lignes.push_back(ligne);
  }
  if (!lignes.empty()) lignes.erase(lignes.begin());  // header
  return lignes;
}

// Fields are bound by position, so the column list in the statement must follow the column order
// of the CSV file. Each row must complete, or the check stops the filling.
void Inserer(sqlite3* db, const std::string& sql, const std::vector<Rangee>& lignes) {
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
  for (const auto& l : lignes) {
    for (size_t i = 0; i < l.size(); ++i) sqlite3_bind_text(st, static_cast<int>(i + 1), l[i].c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(st), SQLITE_DONE) << sql;
    // The prepared statement has to be reset before new values can be bound for the next row.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}

class Edition : public TEditionFichierDSN {
 public:
  using TEditionFichierDSN::ChargerDonnees;
};

// What the checks need from one row of DSN_CONTROLE. Nature D is a date and E a coded value; for
// E, Liste is the data type under which LISTE_DSN holds the allowed values.
struct Rubrique {
  std::string Nature, Liste, Libelle;
};

class FichierDsnNorme : public outils::BasesEchantillon {
 protected:
  void SetUp() override {
    const std::string norme = outils::DonneesPartagees("dsn-norm");
    ZYM_EXIGER(!norme.empty(), "dsn-norm");
    blocs_ = LireCsv(norme + "/BLOC_DSN.csv");
    rubriques_ = LireCsv(norme + "/DSN_CONTROLE.csv");
    valeurs_ = LireCsv(norme + "/LISTE_DSN.csv");
    // Stops the test when the norm was not really read, since an absent file gives zero rows and
    // the later loops would then have nothing to check.
    ASSERT_GT(rubriques_.size(), 500u);
    // The reference tables of the sample, filled with the whole norm.
    std::string script = outils::LireEchantillon("reference.sql");
    // Keeps only what comes before the first INSERT, so the tables exist without the sample's
    // rows, which would mix with the norm loaded below.
    script = script.substr(0, script.find("INSERT INTO"));
    OuvrirBases({}, script);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dossier_ / "reference.db").c_str(), &db), SQLITE_OK);
    // One transaction for all the inserts; otherwise SQLite would commit every row separately,
    // which is much slower.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    Inserer(db, "INSERT INTO BLOC_DSN (BD_IDENTIFIANT, BD_LIBELLE) VALUES (?, ?)", blocs_);
    Inserer(db, "INSERT INTO DSN_CONTROLE (DC_SEGMENT, DC_NATURE, DC_DATATYPE, DC_LIB, DC_I_PHASE) VALUES (?, ?, ?, ?, ?)",
            rubriques_);
    Inserer(db, "INSERT INTO LISTE_DSN (LD_DATATYPE, LD_VALEUR, LD_LIB, LD_I_PHASE) VALUES (?, ?, ?, ?)", valeurs_);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    for (const auto& b : blocs_) libelleBloc_[b[0]] = b[1];
    // Keeps the first row met for each data type, in file order. FichierNorme writes that value,
    // and the tests expect the label stored beside it.
    for (const auto& v : valeurs_)
      if (!premiereValeur_.count(v[0])) premiereValeur_[v[0]] = {v[1], v[2]};
    // The map sorts by code, which fixes the order of the generated lines and lets a test walk the
    // map and the printed rows together.
    for (const auto& r : rubriques_) norme_[r[0]] = {r[1], r[2], r[3]};
  }

  // Every rubric of the norm once, in code order: the first value of its
  // list, a date, or a text; the sample's declaration, NIC and NIR so that
  // the headings find them in the payroll base.
  std::string FichierNorme() const {
    std::string f;
    for (const auto& [code, r] : norme_) {
      std::string v = "X";
      // The three fixed values come before the choice by nature, because the headings need a
      // declaration, a NIC and a NIR that exist in the payroll base. A coded rubric whose list has
      // no values falls through to the plain text X.
      if (code == "S20.G00.05.004") v = "3";
      else if (code == "S21.G00.11.001") v = "00017";
      else if (code == "S21.G00.30.001") v = "2850369123456";
      else if (r.Nature == "D") v = "01012024";
      else if (r.Nature == "E" && premiereValeur_.count(r.Liste)) v = premiereValeur_.at(r.Liste).first;
      f += code + ",'" + v + "'\r\n";
    }
    return f;
  }
  void Preparer(TEditionFichierDSN& e, const std::string& chemin) {
    Brancher(e);
    e.FichierDsn = rtl::FromUtf8(chemin);
    e.PhaseDsn = 3;
  }

  std::vector<Rangee> blocs_, rubriques_, valeurs_;
  std::map<std::string, std::string> libelleBloc_;
  std::map<std::string, std::pair<std::string, std::string>> premiereValeur_;
  std::map<std::string, Rubrique> norme_;
};

TEST_F(FichierDsnNorme, ChaqueRubriqueDeLaNorme) {
  Edition e;
  Preparer(e, Fichier("norme.dsn", FichierNorme()));
  e.ChargerDonnees();
  auto& t = e.Table();
  // Fatal because the loop below advances the map iterator once per row and would run past its end
  // if there were more rows than rubrics.
  ASSERT_EQ(t.RecordCount(), static_cast<int>(norme_.size()));
  std::set<std::string> titres;
  int dates = 0, codees = 0;
  auto it = norme_.begin();
  for (t.First(); !t.Eof(); t.Next(), ++it) {
    const auto& [code, r] = *it;
    const std::string segment = rtl::ToUtf8(t.FieldByName(u"SEGMENT").AsString());
    const std::string valeur = rtl::ToUtf8(t.FieldByName(u"VALEUR").AsString());
    // Holds because both sides are in code order: the n-th row belongs to the n-th entry of the
    // map.
    EXPECT_EQ(segment, r.Libelle + " (" + code + ")");
    if (r.Nature == "D") {
      EXPECT_EQ(valeur, "01/01/2024") << code;
      ++dates;
    } else if (r.Nature == "E") {
      // The file held only the code; the label after the dash has to come from the norm tables.
      const auto& [v, lib] = premiereValeur_.at(r.Liste);
      EXPECT_EQ(valeur, v + " - " + lib) << code;
      ++codees;
    }
    titres.insert(rtl::ToUtf8(t.FieldByName(u"RUPTURE").AsString()));
  }
  // The two counts show that the date and list branches really ran. If the natures were misread,
  // the loop could pass without checking either.
  EXPECT_EQ(dates, 70);
  EXPECT_EQ(codees, 136);
  const std::string Contrat = libelleBloc_.at("S21.G00.40");
  // Headings built from the norm's own labels, with the date written as 01012024 in the file. The
  // last block, S90.G00.90, shows its label alone.
  for (const std::string& attendu :
       {libelleBloc_.at("S20.G00.05") + " " + premiereValeur_.at(norme_.at("S20.G00.05.001").Liste).first + " - " +
            premiereValeur_.at(norme_.at("S20.G00.05.001").Liste).second, std::string("Etablissement FDT01 - Fournil des Tilleuls"),
        std::string("Salarié S001 - MARTIN Claire"), Contrat + " du 01/01/2024",
        libelleBloc_.at("S21.G00.41") + " au 01/01/2024", libelleBloc_.at("S21.G00.50") + " du 01/01/2024",
        libelleBloc_.at("S90.G00.90")})
    EXPECT_TRUE(titres.count(attendu)) << attendu;
}

TEST_F(FichierDsnNorme, ValeursHorsListe) {
  std::string f;
  std::vector<std::string> codes;
  // Only coded rubrics are written, each with a value expected in no list, and the codes are kept
  // to know how many rows must come back.
  for (const auto& [code, r] : norme_)
    if (r.Nature == "E") {
      f += code + ",'ZZZ'\n";
      codes.push_back(code);
    }
  Edition e;
  Preparer(e, Fichier("horsliste.dsn", f));
  e.ChargerDonnees();
  auto& t = e.Table();
  ASSERT_EQ(t.RecordCount(), static_cast<int>(codes.size()));
  for (t.First(); !t.Eof(); t.Next())
    EXPECT_EQ(t.FieldByName(u"VALEUR").AsString(), u"ZZZ - Valeur DSN incorrecte");
}

// The whole run through the layout: the PDF holds the headings and values.
TEST_F(FichierDsnNorme, ImpressionPdf) {
  // Installs the layout reader, which the run below needs to open the .qne file.
  U_FichiersEditeur_Initialiser();
  // The layout is generated from its text source under the name that NomFichierModele returns, in
  // the folder later given as RepertoireQne.
  const std::string qne = dossier_ / "fichier_dsn.qne";
  int rc = -1;
  const std::string sortie = pdftest::Executer("'" + std::string(ZYM_BINARY_DIR) + "/qnegen' '" + ZYM_SOURCE_DIR +
                                                   "/layouts/fichier_dsn.txt' '" + qne + "'",
                                               &rc);
  ASSERT_EQ(rc, 0) << sortie;
  // Three parts in one file: the sample brings three employees and real dates, the norm brings
  // every rubric, and the last line brings a value outside its list, expected below as "99 -
  // Valeur DSN incorrecte".
  const std::string source = outils::LireEchantillon("mars2024.dsn") + FichierNorme() + "S21.G00.40.007,'99'\r\n";
  // The base class is enough here, since the test goes through Executer and does not call the
  // loading step itself.
  TEditionFichierDSN e;
  Preparer(e, Fichier("norme.dsn", source));
  e.RepertoireQne = rtl::FromUtf8(dossier_.Chemin().string());
  e.FichierDestination = rtl::FromUtf8(dossier_ / "fichier_dsn.pdf");
  e.Executer();
  const std::string texte = pdftest::Texte(dossier_ / "fichier_dsn.pdf", "");
  // The headings dated 02/09/2019 and 29/03/2024 can only come from the sample, as the dates
  // generated from the norm are 01/01/2024. Finding them shows that the sample's part was printed
  // too.
  for (const std::string& attendu : {
           std::string("Fichier DSN : norme.dsn"),
           std::string("FDT01 - Fournil des Tilleuls"),
           std::string("Déclaration 01 - DSN Mensuelle"),
           std::string("Etablissement FDT01 - Fournil des Tilleuls"),
           std::string("Salarié S001 - MARTIN Claire"),
           std::string("Salarié S002 - LEFÈVRE Élodie"),
           std::string("Salarié S003 - GARNIER Théo"),
           libelleBloc_.at("S21.G00.40") + " du 02/09/2019",
           libelleBloc_.at("S21.G00.50") + " du 29/03/2024",
           std::string("Date de début du contrat (S21.G00.40.001)"),
           std::string("02 - féminin"),
           std::string("99 - Valeur DSN incorrecte"),
           std::string("Cabinet Exemple"),
       })
    EXPECT_NE(texte.find(attendu), std::string::npos) << attendu;
  // Finding the text is not enough; the structure of the PDF file is checked separately.
  EXPECT_TRUE(pdftest::StructureCorrecte(dossier_ / "fichier_dsn.pdf"));
}

}  // namespace
