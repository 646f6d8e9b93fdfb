// The DSN line reader: splitting, dates, block instances and headings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "reports/U_LectureDsn.h"

namespace {

using rtl::FromUtf8;
using rtl::ToUtf8;

// One input line and the two halves expected from it, all in UTF-8.
struct CasLigne {
  const char* Ligne;
  const char* Rubrique;
  const char* Valeur;
};

// The code is what precedes the first comma, kept untouched. The value is the rest, with every
// apostrophe removed and not just the outer pair: 'DUPONT, Jean' keeps its comma, while
// 'Boulangère d'atelier' becomes Boulangère datelier.
TEST(FichierDsnLecture, DecouperLigneAuPremierVirguleSansApostrophes) {
  const CasLigne Cas[] = {
      {"S21.G00.40.001,'01012024'", "S21.G00.40.001", "01012024"},
      {"S21.G00.40.006,'Boulangère d'atelier'", "S21.G00.40.006", "Boulangère datelier"},
      {"S21.G00.30.002,'DUPONT, Jean'", "S21.G00.30.002", "DUPONT, Jean"},  // only the first comma splits
      {"S21.G00.30.002,DUPONT", "S21.G00.30.002", "DUPONT"},                // unquoted value
      {"S21.G00.30.002,''", "S21.G00.30.002", ""},
      {"S21.G00.30.002,", "S21.G00.30.002", ""},
      {"S90.G00.90.001", "S90.G00.90.001", ""},                              // no comma: all code
      {"S21", "S21", ""},
      {",'orphelin'", "", "orphelin"},
      {"S21.G00.30.002,'a\"b'", "S21.G00.30.002", "a\"b"},                 // double quotes stay
      {"'S10',x", "'S10'", "x"},                                            // quotes kept in the code
  };
  for (const auto& c : Cas) {
    const TLigneDsn l = TLectureDsn::DecouperLigne(FromUtf8(c.Ligne));
    EXPECT_EQ(ToUtf8(l.Rubrique), c.Rubrique) << c.Ligne;
    EXPECT_EQ(ToUtf8(l.Valeur), c.Valeur) << c.Ligne;
  }
}

// The length alone decides. Six characters are read as month and year, an empty value stays empty,
// and anything else is cut after the second and fourth characters. Nothing is checked as a date:
// "0101" gives two full parts and an empty year, hence "01/01/".
TEST(FichierDsnLecture, FormaterDateDsnParLongueur) {
  const std::pair<const char*, const char*> Cas[] = {
      {"01012024", "01/01/2024"}, {"032024", "03/2024"}, {"", ""},
      {"0101", "01/01/"},          // short: cut as far as it goes
      {"010120241", "01/01/2024"},  // over-long: the first eight characters
      {"1", "1//"},
  };
  for (const auto& [Valeur, Attendu] : Cas)
    EXPECT_EQ(ToUtf8(TLectureDsn::FormaterDateDsn(FromUtf8(Valeur))), Attendu) << Valeur;
}

TEST(FichierDsnLecture, NouveauBlocQuandLeBlocChangeOuRepart) {
  struct {
    const char* Precedente;
    const char* Rubrique;
    bool Nouveau;
  } Cas[] = {
      {"", "S10.G00.00.001", true},                 // first line
      {"S10.G00.00.001", "S10.G00.00.002", false},  // next rubric of the same instance
      {"S10.G00.00.006", "S10.G00.01.001", true},   // next block
      {"S21.G00.30.006", "S21.G00.30.001", true},   // second employee
      {"S21.G00.51.013", "S21.G00.51.001", true},   // repeated remuneration
      {"S21.G00.51.001", "S21.G00.51.001", true},   // the same rubric twice
      {"S21.G00.40.009", "S21.G00.40.010", false},
      {"S21", "S21.G00.30.001", true},              // code shorter than a block
      {"S21", "S21", true},
      {"", "", true},
  };
  for (const auto& c : Cas)
    EXPECT_EQ(TLectureDsn::NouveauBloc(FromUtf8(c.Precedente), FromUtf8(c.Rubrique)), c.Nouveau)
        << c.Precedente << " -> " << c.Rubrique;
}

TEST(FichierDsnLecture, LigneVide) {
  EXPECT_TRUE(TLectureDsn::EstLigneVide(u""));
  EXPECT_TRUE(TLectureDsn::EstLigneVide(u"  \t "));
  // A line with no rubric code is still not blank. It goes through to the loading, which rejects
  // it, instead of being skipped in silence.
  EXPECT_FALSE(TLectureDsn::EstLigneVide(u" ,'x'"));
  EXPECT_FALSE(TLectureDsn::EstLigneVide(u"S10"));
}

// Headings of a short file, with lookups that record what they were asked.
class TitresDsn : public ::testing::Test {
 protected:
  void SetUp() override {
    // The explicit return type is needed because the branches return both literals and a String.
    Lecture.LibelleBloc = [](const String& b) -> String {
      if (b == u"S20.G00.05") return u"Déclaration";
      if (b == u"S21.G00.40") return u"Contrat";
      if (b == u"S21.G00.41") return u"Changements Contrat";
      if (b == u"S21.G00.50") return u"Versement individu";
      return b;  // missing from the norm: the code itself
    };
    Lecture.TitreEtablissement = [this](const String& nic) {
      Demandes.push_back(u"NIC " + nic);
      return u"Etablissement " + nic;
    };
    // Records the order number known at the moment of the lookup, which lets the tests prove that
    // the number was delivered before the employee was searched.
    Lecture.TitreSalarie = [this](const String& nir) {
      Demandes.push_back(u"NIR " + nir + u" dans " + Numero);
      return u"Salarié " + nir;
    };
    Lecture.SurNumeroOrdre = [this](const String& n) { Numero = n; };
  }
  // Each call advances the reader's state, so the order of calls matters and a call counts even
  // when its result is ignored.
  String Titre(const char* Rubrique, const char* Valeur) {
    return Lecture.TitreRupture(FromUtf8(Rubrique), FromUtf8(Valeur));
  }
  TLectureDsn Lecture;
  std::vector<String> Demandes;
  String Numero;
};

TEST_F(TitresDsn, ChaqueInstanceDeBlocASonTitre) {
  // Only the first rubric of an instance sets the heading; the following ones repeat it, whatever
  // their value. The value is joined by " du " for a contract or a payment and by " au " for
  // contract changes, while S10.G00.00 and S99.G00.99 show the block name alone.
  const std::vector<std::pair<std::vector<const char*>, const char*>> Lignes = {
      {{"S10.G00.00.001", "Paie"}, "S10.G00.00"},
      {{"S10.G00.00.002", "Editeur"}, "S10.G00.00"},
      {{"S20.G00.05.001", "01 - Déclaration mensuelle"}, "Déclaration 01 - Déclaration mensuelle"},
      {{"S20.G00.05.004", "3"}, "Déclaration 01 - Déclaration mensuelle"},
      {{"S21.G00.11.001", "00017"}, "Etablissement 00017"},
      {{"S21.G00.30.001", "2850369123456"}, "Salarié 2850369123456"},
      {{"S21.G00.30.002", "MARTIN"}, "Salarié 2850369123456"},
      {{"S21.G00.40.001", "01/01/2024"}, "Contrat du 01/01/2024"},
      {{"S21.G00.41.001", "15/03/2024"}, "Changements Contrat au 15/03/2024"},
      {{"S21.G00.50.001", "29/03/2024"}, "Versement individu du 29/03/2024"},
      {{"S21.G00.30.001", "2910775056789"}, "Salarié 2910775056789"},
      {{"S21.G00.40.001", "04/01/2021"}, "Contrat du 04/01/2021"},
      {{"S21.G00.40.002", "06"}, "Contrat du 04/01/2021"},
      {{"S99.G00.99.001", "x"}, "S99.G00.99"},
  };
  for (const auto& [l, Attendu] : Lignes) EXPECT_EQ(ToUtf8(Titre(l[0], l[1])), Attendu) << l[0];
  // Each employee is looked up under the number read before it, once per instance.
  EXPECT_EQ(Demandes, (std::vector<String>{u"NIC 00017", u"NIR 2850369123456 dans 3",
                                           u"NIR 2910775056789 dans 3"}));
}

// The second S20.G00.05.001 opens a new declaration, and its number 7 replaces 3 for the employees
// after it. Employee A, already looked up, is not asked for again.
TEST_F(TitresDsn, DeuxDeclarationsDansUnFichier) {
  Titre("S20.G00.05.001", "01");
  Titre("S20.G00.05.004", "3");
  Titre("S21.G00.30.001", "A");
  Titre("S20.G00.05.001", "01");
  Titre("S20.G00.05.004", "7");
  Titre("S21.G00.30.001", "B");
  EXPECT_EQ(Demandes, (std::vector<String>{u"NIR A dans 3", u"NIR B dans 7"}));
}

TEST_F(TitresDsn, ReinitialiserRepartDeRien) {
  Titre("S21.G00.40.001", "01/01/2024");
  Lecture.Reinitialiser();
  EXPECT_TRUE(Lecture.RubriquePrecedente().empty());
  // Without the reset, .002 would continue the contract of the previous file.
  EXPECT_EQ(ToUtf8(Titre("S21.G00.40.002", "06")), "Contrat du 06");
}

// The process number in the name keeps test programs running side by side from overwriting each
// other's files. Deleting the file is left to the caller.
std::filesystem::path FichierTemp(const std::string& Nom, const std::string& Octets) {
  const auto p = std::filesystem::temp_directory_path() / ("fichierdsn_" + std::to_string(getpid()) + "_" + Nom);
  // Binary mode writes line ends and byte order marks unchanged. The temporary stream closes at
  // the end of the statement, so the content is complete when the path is returned.
  std::ofstream(p, std::ios::binary) << Octets;
  return p;
}

TEST(FichierDsnLecture, ChargerLignesSelonEncodageEtFinsDeLigne) {
  // É is the byte C9 in Windows-1252 and the bytes C3 89 in UTF-8.
  const std::string Accent1252 = "S21.G00.30.004,'\xC9lodie'";
  const std::string AccentUtf8 = "S21.G00.30.004,'\xC3\x89lodie'";
  const std::pair<std::string, std::string> Cas[] = {
      {"ansi_crlf", "S10.G00.00.001,'P'\r\n" + Accent1252 + "\r\n"},
      {"ansi_lf", "S10.G00.00.001,'P'\n" + Accent1252 + "\n"},
      {"utf8_bom", "\xEF\xBB\xBFS10.G00.00.001,'P'\r\n" + AccentUtf8},
      {"utf16_bom", std::string("\xFF\xFE", 2) + [] {
         std::string s;
         // Writes each UTF-16 unit low byte first, the order announced by the FF FE mark in front.
         for (char16_t c : String(u"S10.G00.00.001,'P'\r\nS21.G00.30.004,'Élodie'\r\n")) {
           s += static_cast<char>(c & 0xFF);
           s += static_cast<char>(c >> 8);
         }
         return s;
       }()},
  };
  for (const auto& [Nom, Octets] : Cas) {
    const auto p = FichierTemp(Nom, Octets);
    TStringList Lignes;
    TLectureDsn::ChargerLignes(FromUtf8(p.string()), Lignes);
    // Removed before the checks, so a fatal failure below leaves no file behind.
    std::filesystem::remove(p);
    // Also guards the access to the second line. The UTF-8 case has no final line break, and the
    // others must not gain an empty third line from theirs.
    ASSERT_EQ(Lignes.Count(), 2) << Nom;
    EXPECT_EQ(ToUtf8(Lignes[0]), "S10.G00.00.001,'P'") << Nom;
    EXPECT_EQ(ToUtf8(TLectureDsn::DecouperLigne(Lignes[1]).Valeur), "Élodie") << Nom;
  }
}

}  // namespace
