// The printer destination goes to the system's default printer; with none
// installed the job fails with the engine's error, leaving nothing behind.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include "layout/U_Impression.h"

TEST(ImprimanteSysteme, WithoutAPrinterTheJobFailsCleanly) {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (dest) {
    cupsFreeDests(1, dest);
    GTEST_SKIP() << "a printer is installed here";
  }
  TImprimante imprimante;
  ASSERT_TRUE(imprimante.FichierSortie.empty()) << "jobs go to the printer unless a file is named";
  try {
    imprimante.BeginDoc(poPortrait, u"essai");
    FAIL() << "a job started with no printer";
  } catch (const EMoteurImpression& e) {
    EXPECT_EQ(e.CodeErreur, ceAutreErreur);
    EXPECT_EQ(e.Message(), u"Erreur du moteur d'impression (Aucune imprimante n'est installée) !");
  }
  EXPECT_FALSE(imprimante.Printing());
}
