// The password of a Jet stand-in file: a salted digest in a hidden table,
// never the password itself; a file without it opens with any password.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ZymEditionDsn.h"
#include "data/OutilsTest.h"
#include "platform/ado/ADODB.h"
#include "platform/ado/AdoErreur.h"

namespace {

// An OLE DB value: quoted, its double quotes doubled, when it holds a
// separator or a quote.
String Valeur(const String& v) {
  if (v.find_first_of(u";\"'") == String::npos) return v;
  return u"\"" + rtl::StringReplaceAll(v, u"\"", u"\"\"") + u"\"";
}

String Chaine(const std::string& fichier, const String& mdp) {
  return u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + rtl::FromUtf8(fichier) +
         u";Jet OLEDB:Database Password=" + Valeur(mdp);
}

// Empty when the connection opens, else the failure's text.
std::string Ouvrir(const std::string& fichier, const String& mdp) {
  ado::TADOConnection c;
  c.ConnectionString = Chaine(fichier, mdp);
  try {
    c.Open();
    return "";
  } catch (const ado::EOleException& e) {
    return rtl::ToUtf8(e.Message());
  }
}

TEST(AdoMotDePasse, StandInFilesCheckTheirPasswordDigest) {
  outils::DossierTemp d;
  const std::string f = d / "dossier.db";
  outils::CreerBaseSQLite(f, "CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1);");
  EXPECT_EQ(Ouvrir(f, u""), "") << "a plain SQLite file has no password";
  EXPECT_EQ(Ouvrir(f, u"quelconque"), "");

  const String mdp = u"s3cr;ét'\"\\x";
  ado::DefinirMotDePasseFichier(f, mdp);
  EXPECT_EQ(Ouvrir(f, mdp), "");
  for (const String& faux : {String(u""), String(u"s3cr;ét'\"\\"), String(u"S3CR;ÉT'\"\\X")})
    EXPECT_EQ(Ouvrir(f, faux), "Mot de passe non valide.") << rtl::ToUtf8(faux);

  // Only the digest is stored, in a table the table list does not show.
  std::ifstream in(f, std::ios::binary);
  std::stringstream octets;
  octets << in.rdbuf();
  EXPECT_EQ(octets.str().find("s3cr"), std::string::npos);
  ado::TADOConnection c;
  c.ConnectionString = Chaine(f, mdp);
  c.Open();
  EXPECT_EQ(c.GetTableNames(), std::vector<String>{u"T"});
  c.Close();

  ado::DefinirMotDePasseFichier(f, u"");
  EXPECT_EQ(Ouvrir(f, u"autre"), "") << "protection removed";
}

TEST(AdoMotDePasse, MaskingCoversQuotedPasswordsWhole) {
  for (const String& mdp : {String(u"a\"b;Extended Properties=x"), String(u"a;b'c"), String(u"simple")}) {
    const String masque = ado::MasquerMotsDePasse(Chaine("/d/f.db", mdp) + u";Mode=Share Deny None");
    EXPECT_EQ(masque, u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/f.db;Jet OLEDB:Database Password=********;"
                      u"Mode=Share Deny None")
        << rtl::ToUtf8(masque);
  }
}

TEST(AdoMotDePasse, AWrongPasswordFailsTheEngineCreationWithoutShowingIt) {
  outils::DossierTemp d;
  outils::CreerBaseSQLite(d / "dossier.db", "CREATE TABLE T (A INTEGER);");
  outils::CreerBaseSQLite(d / "commun.db", "CREATE TABLE T (A INTEGER);");
  ado::DefinirMotDePasseFichier(d / "dossier.db", u"juste");
  const String dossier = rtl::FromUtf8(d / "dossier.db"), commun = rtl::FromUtf8(d / "commun.db");
  EXPECT_EQ(CreerMoteurEditionJet(u"C", u"/tmp", dossier.c_str(), u"faux-secret", commun.c_str()), 1u);
  uint8_t octets[1024];
  const int32_t n = RetournerMessageErreur(octets, 0, sizeof octets);
  String texte;
  for (int32_t i = 0; i + 1 < n; i += 2) texte.push_back(static_cast<char16_t>(octets[i] | (octets[i + 1] << 8)));
  EXPECT_EQ(texte, u"Mot de passe non valide.");
  EXPECT_EQ(LibererMoteurEdition(), 0u);
  EXPECT_EQ(CreerMoteurEditionJet(u"C", u"/tmp", dossier.c_str(), u"juste", commun.c_str()), 0u);
  EXPECT_EQ(LibererMoteurEdition(), 0u);
}

}  // namespace
