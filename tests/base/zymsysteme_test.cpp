/*
 * Compares what ZYMSysteme reports about the running program, the machine, the user and the
 * processes with what the test itself knows, then checks the MSIX mark kept in the registry. The
 * names expected here depend on the test program being called test_base.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "base/U_ZYMRegistre.h"
#include "base/U_ZYMSysteme.h"
#include "platform/RegistreTest.h"

TEST(ZYMSysteme, ExecutableOrdinateurUtilisateur) {
  EXPECT_EQ(ZYMSysteme::ObtenirNomExecutable(), u"test_base");
  String pc = ZYMSysteme::ObtenirNomOrdinateur();
  EXPECT_FALSE(pc.empty());
  // 15 characters is the longest NetBIOS computer name.
  EXPECT_LE(pc.size(), 15u);
  EXPECT_EQ(pc, rtl::Trim(pc));
  // The effective user counts, not the one who logged in.
  passwd* pw = getpwuid(geteuid());
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(ZYMSysteme::ObtenirNomUtilisateur(), rtl::FromUtf8(pw->pw_name));
}

TEST(ZYMSysteme, Processus) {
  rtl::TStringList l;
  l.Add(u"ancienne ligne");
  ZYMSysteme::ObtenirListeProcessus(l);
  // The list is emptied before it is filled.
  EXPECT_EQ(l.IndexOf(u"ancienne ligne"), -1);
  EXPECT_GE(l.IndexOf(u"test_base"), 0);
  EXPECT_TRUE(ZYMSysteme::EstProcessusActif(u"TEST_BASE"));
  // Case is ignored, but the whole name must match, so a beginning is not enough.
  EXPECT_FALSE(ZYMSysteme::EstProcessusActif(u"test_bas"));
  EXPECT_FALSE(ZYMSysteme::EstIDEEnExecution(true));
}

using ZYMSystemeMSIX = RegistreTest;

TEST_F(ZYMSystemeMSIX, ExactementOUI) {
  EXPECT_FALSE(ZYMSysteme::EstExecutionMSIX());  // no key
  struct {
    const char16_t* valeur;
    bool attendu;
  } cas[] = {{u"OUI", true}, {u"oui", false}, {u"OUI ", false}, {u"", false}, {u"1", false}};
  // Only the exact text counts: lower case, a trailing blank or "1" all leave the answer false.
  // Each round overwrites the value of the round before.
  for (const auto& c : cas) {
    ZYMRegistre::Ecrire(registry::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orvalis", u"MSIX", c.valeur);
    EXPECT_EQ(ZYMSysteme::EstExecutionMSIX(), c.attendu) << rtl::ToUtf8(c.valeur);
  }
  // The user's hive does not count.
  ZYMRegistre::Ecrire(registry::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orvalis", u"MSIX", u"NON");
  ZYMRegistre::Ecrire(registry::HKEY_CURRENT_USER, u"SOFTWARE\\Orvalis", u"MSIX", u"OUI");
  EXPECT_FALSE(ZYMSysteme::EstExecutionMSIX());
}
