// A report layout written by the layout builder, loaded by the loader,
// bound to an in-memory table and printed to a PDF read back as text.
#include <gtest/gtest.h>

#include <filesystem>

#include "layout/U_ChampDynamique.h"
#include "layout/U_CreationComposants.h"
#include "layout/U_FichiersEditeur.h"
#include "platform/memtable/MemTable.h"
#include "platform/pdf_outils.h"

namespace fs = std::filesystem;

// The layout is a product of the build and not a source file, so its absence skips the test
// instead of failing it.
TEST(BoutEnBout, ModeleDuConstructeurImprimeSesLignes) {
  std::string modele = std::string(ZYM_BINARY_DIR) + "/layouts/fichier_dsn.qne";
  if (!fs::exists(modele)) GTEST_SKIP() << "layouts not built: " << modele;
  pdftest::DossierTemp d("bout_en_bout");

  memtable::TkbmMemTable t;
  for (const char16_t* c : {u"RUPTURE", u"SEGMENT", u"VALEUR"}) t.FieldDefs().Add(c, db::ftString, 200);
  t.Open();
  // Three blocks of 40 rows, with values numbered bloc * 100 + i: 101 to 140, 201 to 240, 301 to
  // 340. The values 140 and 340 looked for below are therefore the last row of the first block and
  // the last row of the table.
  for (int bloc = 1; bloc <= 3; ++bloc)
    for (int i = 1; i <= 40; ++i) {
      t.Append();
      t.FieldByName(u"RUPTURE").SetAsString(u"Bloc n°" + rtl::IntToStr(bloc));
      t.FieldByName(u"SEGMENT").SetAsString(u"S21.G00.30.0" + rtl::IntToStr(10 + i));
      t.FieldByName(u"VALEUR").SetAsString(u"Valeur é" + rtl::IntToStr(bloc * 100 + i));
      t.Post();
    }

  // The loader hook is static, shared by every engine, and must be in place before Executer loads
  // the layout.
  TImpressionQNE::ChargeurImpression = ChargerImpression;
  int o = 0;
  TImpressionQNE m(&o);
  m.SetFichierSource(rtl::FromUtf8(modele));
  m.FichierDestination = rtl::FromUtf8(d / "fichier.pdf");
  m.SetDonnees(&t);
  // A field whose code names a column takes that column's value from the current row. Codes with
  // no column get fixed text, TITRE having its own.
  m.SurEvaluerDynas = [&](TCChampDynamique& c) {
    if (db::TField* f = t.FindField(c.Code()))
      c.SetEnChaine(f->AsString());
    else if (c.Code() == u"TITRE")
      c.SetEnChaine(u"Fichier DSN mensuel");
    else
      c.SetEnChaine(u"Cabinet Exemple");
  };
  m.Executer();
  std::string f = d / "fichier.pdf";
  ASSERT_TRUE(pdftest::StructureCorrecte(f));
  std::string texte = pdftest::Texte(f, "-raw");
  EXPECT_NE(texte.find("Fichier DSN mensuel"), std::string::npos);
  size_t b1 = texte.find("Bloc n°1"), b3 = texte.find("Bloc n°3");
  ASSERT_NE(b1, std::string::npos) << texte.substr(0, 2000);
  ASSERT_NE(b3, std::string::npos);
  EXPECT_LT(b1, b3);
  EXPECT_NE(texte.find("Valeur é140"), std::string::npos);
  EXPECT_NE(texte.find("Valeur é340"), std::string::npos);
  EXPECT_GT(m.NbPages, 1);
  // The engine's page count is compared with the one pdfinfo reads from the finished file.
  EXPECT_NE(pdftest::Executer("pdfinfo '" + f + "'").find("Pages:           " + std::to_string(m.NbPages)),
            std::string::npos);
}
