// The engine's contribution and payment operations: the report class chosen
// by organism type, refused types logged once, nothing to print unlogged.
#include <gtest/gtest.h>

#include "library/U_MoteurEditionDsn.h"
#include "cotisations_outils.h"

namespace {

class MoteurCotisationsTest : public cotisations::CotisationsTest {
 protected:
  void SetUp() override {
    CotisationsTest::SetUp();
    moteur_.Set_CabinetRs(u"Cabinet Exemple");
    moteur_.Set_RepertoireQne(rtl::FromUtf8(dossier_ / "modeles"));
    moteur_.InitialiserParametresDossierJet(rtl::FromUtf8(dossier_ / "dossier.db"), u"");
    moteur_.InitialiserParametresCommunJet(rtl::FromUtf8(dossier_ / "reference.db"));
  }
  String Sortie() { return rtl::FromUtf8(dossier_ / "sortie.pdf"); }

  TMoteurEditionDsn moteur_;
};

TEST_F(MoteurCotisationsTest, OrganismTypesNoCandidateHandles) {
  outils::JournalTest journal;
  struct Cas {
    const char* entree;
    const char16_t* type;
    std::function<void(TMoteurEditionDsn&, const String&)> appel;
  } cas[] = {
      {"EditerDetailCotisations", u"09",
       [&](TMoteurEditionDsn& m, const String& t) { m.EditerDetailCotisations(1, u"20240301", u"20240331", u"01", t, Sortie()); }},
      {"EditerDetailCotisations", u"\"14\"",
       [&](TMoteurEditionDsn& m, const String& t) { m.EditerDetailCotisations(1, u"20240301", u"20240331", u"01", t, Sortie()); }},
      {"EditerTotalCotisations", u"99",
       [&](TMoteurEditionDsn& m, const String& t) { m.EditerTotalCotisations(1, u"20240301", u"20240331", u"01", t, Sortie()); }},
      {"EditerTotalCotisations", u"",
       [&](TMoteurEditionDsn& m, const String& t) { m.EditerTotalCotisations(1, u"20240301", u"20240331", u"01", t, Sortie()); }},
      {"EditerCotisationsParSalarie", u"14",
       [&](TMoteurEditionDsn& m, const String& t) {
         m.EditerCotisationsParSalarie(1, u"20240301", u"20240331", u"01", t, false, Sortie());
       }},
  };
  for (const auto& c : cas) {
    const String attendu = u"\"" + String(c.type) + u"\" n'est pas un type de caisse valide pour cette édition";
    try {
      c.appel(moteur_, c.type);
      ADD_FAILURE() << c.entree;
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message(), attendu);
    }
    EXPECT_NE(journal.Texte().find(std::string(c.entree) + " | " + rtl::ToUtf8(attendu)), std::string::npos)
        << journal.Texte();
  }
}

TEST_F(MoteurCotisationsTest, NothingToPrintIsNotLogged) {
  outils::JournalTest journal;
  // January of the other field has no URSSAF organism; declaration 2 no payment.
  EXPECT_THROW(moteur_.EditerTotalCotisations(1, u"20240101", u"20240131", u"02", u"14", Sortie()), ERienAImprimer);
  EXPECT_THROW(moteur_.EditerDetailCotisations(1, u"20240101", u"20240131", u"02", u"14", Sortie()), ERienAImprimer);
  EXPECT_THROW(moteur_.EditerPaiementsDeclaration(2, Sortie()), ERienAImprimer);
  EXPECT_EQ(journal.Texte().find("Editer"), std::string::npos) << journal.Texte();

  EXPECT_THROW(moteur_.EditerTotalCotisations(1, u"20250101", u"20251231", u"01", u"14", Sortie()), rtl::Exception);
  EXPECT_NE(journal.Texte().find("EditerTotalCotisations | Aucune déclaration trouvée"), std::string::npos);
  EXPECT_THROW(moteur_.EditerPaiementsDeclaration(404, Sortie()), rtl::Exception);
  EXPECT_NE(journal.Texte().find("EditerPaiementsDeclaration | Impossible de trouver la déclaration (Id: 404)."),
            std::string::npos);
}

}  // namespace
