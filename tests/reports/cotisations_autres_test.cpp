// The other organisms' reports: totals by code with the establishment
// contributions and the payments, and the contributions per employee.
#include <gtest/gtest.h>

#include "cotisations_oc_outils.h"
#include "reports/U_EditionCotisationsSalariesAutre.h"
#include "reports/U_EditionTotalCotisationsAutres.h"

namespace {

using cotisations_oc::EchantillonMySQL;
using cotisations_oc::EchantillonTest;
using cotisations_oc::Lignes;

class TotalAutres : public TEditionTotalCotisationsAutres {
 public:
  using TEditionTotalCotisationsAutres::ChargerDonnees;
  using TEditionTotalCotisationsAutres::EvaluerChampDynamique;
  using TEditionTotalCotisationsAutres::FiltrerBande;
  using TEditionTotalCotisationsAutres::NomFichierModele;
};

class SalariesAutre : public TEditionCotisationsSalariesAutre {
 public:
  using TEditionCotisationsSalariesAutre::ChargerDonnees;
  using TEditionCotisationsSalariesAutre::EvaluerChampDynamique;
  using TEditionCotisationsSalariesAutre::FiltrerBande;
  using TEditionCotisationsSalariesAutre::NomFichierModele;
};

TEST_F(EchantillonTest, DumpAutres) {
  for (const char16_t* type : {u"12", u"01"}) {
    TotalAutres e;
    bases_.Preter(e);
    e.Initialiser(1, u"20240301", u"20240331", u"01", type);
    e.ChargerDonnees();
    for (auto& l : Lignes(e.TableDonnees(), {u"IDENTIFIANT_CAISSE", u"TYPE_BANDE", u"CODE", u"VO_ID", u"VERSEMENT_PERIODE", u"VO_DATE_PAIMENT", u"VO_B_EXCLURE", u"MONTANT"})) std::cout << l << "\n";
    std::cout << "----\n";
  }
}

TEST_F(EchantillonTest, DumpSalariesAutre) {
  for (const char16_t* type : {u"12", u"01"}) {
    SalariesAutre e;
    bases_.Preter(e);
    e.Initialiser(1, u"20240301", u"20240331", u"01", type, false);
    e.ChargerDonnees();
    for (auto& l : Lignes(e.TableDonnees(), {u"IDENTIFIANT_CAISSE", u"DS_CODE", u"NOM", u"TYPE_BANDE", u"BA_CODE", u"BA_CODE_TRI", u"BA_MONTANT", u"CBA_TYPE", u"CBA_MONTANT", u"CP_CODE", u"CP_MONTANT"})) std::cout << l << "\n";
    std::cout << "----\n";
  }
}

}  // namespace
