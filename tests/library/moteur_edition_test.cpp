/*
 * Checks the engine's helpers without a database: the flags that choose the sections, the
 * narrowing of 64-bit identifiers, the status and text of the last error, and the wrapper that
 * runs a print and logs its failure. The flag and narrowing tests look only at results. The last
 * error is shared state that each call replaces, so a text must be read before the next error is
 * set. The wrapper is tested with small lambdas in place of real prints, by counting the lines of
 * a log in a scratch folder before and after each one.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "base/U_ZYMLog.h"
#include "library/U_GestionErreursDll.h"
#include "library/U_MoteurEditionDsn.h"
#include "platform/rtl/Exception.h"
#include "reports/U_ZymEdition.h"

using S = TSectionEdition;

TEST(SectionsDepuisIndicateurs, EachFlagAddsItsOwnSection) {
  // The export's argument order is not the printing order: the third flag is
  // the net income and the eleventh the other suspensions.
  const S attendu[15] = {S::seVersement,       S::seRemuneration,  S::seRevenuNet,
                         S::sePrime,           S::seActivite,      S::seAutreRevenu,
                         S::seBaseAssujettie,  S::seCompltBaseAssujettie, S::seCotisationIndiv,
                         S::seDeclarationAT,   S::seAutreSuspContrat, S::seEntree,
                         S::seSortie,          S::seChangIndividu, S::seChangContrat};
  // Sets one flag at a time, so two swapped flags can't hide each other. With i = 2 the set must
  // hold seRevenuNet, and the count of 1 rules out a second section.
  for (int i = 0; i < 15; ++i) {
    bool f[15] = {};
    f[i] = true;
    TSectionsEdition s = TMoteurEditionDsn::SectionsDepuisIndicateurs(
        f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12], f[13], f[14]);
    EXPECT_EQ(s.Count(), 1u) << "flag " << i;
    EXPECT_TRUE(s.Contains(attendu[i])) << "flag " << i;
  }
  TSectionsEdition tout = TMoteurEditionDsn::SectionsDepuisIndicateurs(true, true, true, true, true, true, true, true,
                                                                        true, true, true, true, true, true, true);
  EXPECT_EQ(tout.Count(), 15u);
  EXPECT_FALSE(tout.Contains(S::sePreavisFinContrat)) << "no flag asks for the notice periods";
  EXPECT_TRUE(TMoteurEditionDsn::SectionsDepuisIndicateurs(false, false, false, false, false, false, false, false,
                                                           false, false, false, false, false, false, false)
                  .Empty());
}

TEST(Restreindre32, KeepsTheSignedRangeAndRefusesTheRest) {
  // Both limits are tried with their nearest neighbours outside. The two extremes are there
  // because a plain cut to 32 bits would turn them into believable identifiers: INT64_MAX into -1
  // and INT64_MIN into 0.
  struct Cas { int64_t v; bool ok; } cas[] = {
      {0, true}, {-1, true}, {2147483647LL, true}, {-2147483648LL, true},
      {2147483648LL, false}, {-2147483649LL, false}, {INT64_MAX, false}, {INT64_MIN, false},
  };
  for (const auto& c : cas) {
    if (c.ok) EXPECT_EQ(TMoteurEditionDsn::Restreindre32(c.v), c.v);
    else EXPECT_THROW(TMoteurEditionDsn::Restreindre32(c.v), rtl::ERangeError) << c.v;
  }
}

TEST(GestionErreur, StatusByKindOfFailure) {
  // Running out of memory has the same status whether the exception comes from the rtl classes or
  // from the standard library.
  EXPECT_EQ(TGestionErreur::SetErreur(rtl::EOutOfMemory()), 14u);
  EXPECT_EQ(TGestionErreur::SetErreur(std::bad_alloc()), 14u);
  // A system error passes its own code on as the status.
  EXPECT_EQ(TGestionErreur::SetErreur(rtl::EOSError(u"Accès refusé", 5)), 5u);
  EXPECT_EQ(TGestionErreur::RetournerMessageErreur(), u"Accès refusé");
  // A system error without a code becomes 1: its 0 passed on as it is would read as a success.
  EXPECT_EQ(TGestionErreur::SetErreur(rtl::EOSError(u"sans code", 0)), 1u);
  EXPECT_EQ(TGestionErreur::SetErreur(ERienAImprimer()), 1u);
  EXPECT_EQ(TGestionErreur::RetournerMessageErreur(), u"Aucune donnée à éditer !");
  // A standard exception carries bytes, taken here as UTF-8: the accent must come back whole in
  // the UTF-16 message.
  EXPECT_EQ(TGestionErreur::SetErreur(std::runtime_error("défaut")), 1u);
  EXPECT_EQ(TGestionErreur::RetournerMessageErreur(), u"défaut");
  EXPECT_EQ(TGestionErreur::SetErreur(u"texte", 7), 7u);
  EXPECT_EQ(TGestionErreur::RetournerMessageErreur(), u"texte");
  EXPECT_EQ(TGestionErreur::SetPasDErreur(), 0u);
  EXPECT_EQ(TGestionErreur::RetournerMessageErreur(), u"");
}

namespace {
// Returns -1 when the file can't be opened, so a missing log differs from an empty one. A line
// longer than the buffer would be counted in several pieces. derniere receives the last line read,
// with its line break.
int LignesDe(const std::string& chemin, std::string* derniere = nullptr) {
  FILE* f = std::fopen(chemin.c_str(), "rb");
  if (!f) return -1;
  char ligne[4096];
  int n = 0;
  while (std::fgets(ligne, sizeof ligne, f)) {
    ++n;
    if (derniere) *derniere = ligne;
  }
  std::fclose(f);
  return n;
}
}  // namespace

TEST(ExecuterEdition, LogsEveryFailureOnceExceptNothingToPrint) {
  char modele[] = "/tmp/zym-moteur-XXXXXX";
  ASSERT_NE(mkdtemp(modele), nullptr);
  const std::string dossier = modele;
  ASSERT_TRUE(ZYMLog::CreerFichierLog(rtl::FromUtf8(dossier), u"moteur.rpt", true));
  const std::string chemin = dossier + "/moteur.rpt";
  // Creating the log may already write lines, so the checks below are relative to this count.
  const int depart = LignesDe(chemin);
  ASSERT_GE(depart, 0);

  // The exception must also reach the caller: the wrapper's work is to log or not to log, never to
  // swallow.
  EXPECT_THROW(TMoteurEditionDsn::ExecuterEdition([] { throw ERienAImprimer(); }, u"EditerSynthese"), ERienAImprimer);
  EXPECT_EQ(LignesDe(chemin), depart) << "nothing to print is not a failure worth a log line";

  std::string derniere;
  EXPECT_THROW(TMoteurEditionDsn::ExecuterEdition([] { throw rtl::EOSError(u"Accès refusé", 13); }, u"EditerHonoraires"),
               rtl::EOSError);
  EXPECT_EQ(LignesDe(chemin, &derniere), depart + 1);
  // Windows-1252 text after the time stamp.
  EXPECT_NE(derniere.find("EditerHonoraires | Acc\xE8s refus\xE9"), std::string::npos) << derniere;

  bool appele = false;
  TMoteurEditionDsn::ExecuterEdition([&] { appele = true; }, u"EditerFichierDsn");
  EXPECT_TRUE(appele);
  // A print that succeeds adds no line, so the count is still that of the one failure above.
  EXPECT_EQ(LignesDe(chemin), depart + 1);
  std::filesystem::remove_all(dossier);
}
