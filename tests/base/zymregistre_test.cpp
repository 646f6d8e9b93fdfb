/*
 * Checks registry values at three levels: single TValReg objects in memory, the TRegistre list
 * that loads and saves them under one key, and the direct reads and writes of ZYMRegistre. In
 * TRegistre, Champ finds or adds a value in memory, Enregistrer writes the list to the key chosen
 * with SetChemin, and Charger replaces the list with what the key holds. The tests that touch the
 * registry use the RegistreTest fixture, whose storage lies in a folder that can be redirected.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "base/U_ZYMRegistre.h"
#include "platform/RegistreTest.h"

using registry::HKEY_CURRENT_USER;
using registry::HKEY_LOCAL_MACHINE;

TEST(TValReg, LecturesEtEcrituresCroisees) {
  // Reads of each type as each other type.
  struct {
    std::shared_ptr<TValReg> v;
    const char16_t* texte;
    // INT_MIN is no expected value here: it marks a text that cannot be read as an integer, for
    // which the loop waits for the exception instead.
    int32_t entier;
    // As a Boolean, a text is true for "vrai", "True" or "1", and any other text in the table
    // reads as false without an error. 256 is 0x100, whose low byte is 0, hence false.
    bool booleen;
  } lect[] = {
      {std::make_shared<TValRegString>(u"s", u"42"), u"42", 42, false},
      {std::make_shared<TValRegString>(u"s", u"vrai"), u"vrai", INT_MIN, true},
      {std::make_shared<TValRegString>(u"s", u"True"), u"True", INT_MIN, true},
      {std::make_shared<TValRegString>(u"s", u"1"), u"1", 1, true},
      {std::make_shared<TValRegString>(u"s", u"oui"), u"oui", INT_MIN, false},
      {std::make_shared<TValRegInteger>(u"i", -7), u"-7", -7, true},
      {std::make_shared<TValRegInteger>(u"i", 256), u"256", 256, false},  // only the low byte counts
      {std::make_shared<TValRegInteger>(u"i", 0), u"0", 0, false},
      {std::make_shared<TValRegBoolean>(u"b", true), u"TRUE", 1, true},
      {std::make_shared<TValRegBoolean>(u"b", false), u"FALSE", 0, false},
  };
  for (const auto& c : lect) {
    SCOPED_TRACE(rtl::ToUtf8(c.texte));
    EXPECT_EQ(c.v->AsString(), c.texte);
    EXPECT_EQ(c.v->AsBoolean(), c.booleen);
    if (c.entier == INT_MIN) {
      try {
        c.v->AsInteger();
        ADD_FAILURE() << "no error";
      } catch (const EGestionRegistre& e) {
        EXPECT_EQ(e.Message(), u"La clé de registre \"s\" n'est pas une valeur entière correcte !");
      }
    } else {
      EXPECT_EQ(c.v->AsInteger(), c.entier);
    }
  }
}

TEST(TValReg, EcrituresSelonLeType) {
  TValRegInteger i(u"i", 5);
  i.SetAsString(u"pas un nombre");  // left as it was, silently
  EXPECT_EQ(i.AsInteger(), 5);
  i.SetAsString(u"12");
  EXPECT_EQ(i.AsInteger(), 12);
  i.SetAsBoolean(true);
  EXPECT_EQ(i.AsInteger(), 1);

  TValRegString s(u"s", u"");
  s.SetAsInteger(-3);
  EXPECT_EQ(s.AsString(), u"-3");
  s.SetAsBoolean(false);
  EXPECT_EQ(s.AsString(), u"FALSE");

  TValRegBoolean b(u"b", false);
  // The first element is spelled out as std::pair so that the type of the list can be deduced. The
  // bare braces after it give no type of their own.
  for (auto [texte, attendu] : {std::pair{u"VRAI", true}, {u"true", true}, {u"1", true}, {u"0", false}, {u"oui", false}}) {
    b.SetAsString(texte);
    EXPECT_EQ(b.AsBoolean(), attendu) << rtl::ToUtf8(texte);
  }
  // 0x100 has a low byte of 0 and gives false, while 0x101 has a low byte of 1 and gives true.
  b.SetAsInteger(0x100);
  EXPECT_FALSE(b.AsBoolean());
  b.SetAsInteger(0x101);
  EXPECT_TRUE(b.AsBoolean());
}

using TRegistreTest = RegistreTest;

TEST_F(TRegistreTest, ChampEnregistrerCharger) {
  {
    // This object is gone before the second one loads, so the values found later can only have
    // come through the registry.
    TRegistre reg;
    EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
    reg.SetChemin(u"Software\\VELUN-MORIT\\Choix");
    // The type of the default decides which kind of value is added. The Set calls change the
    // object in memory, and nothing is stored before Enregistrer.
    reg.Champ(u"Nom", u"défaut").SetAsString(u"Dupont");
    reg.Champ(u"Copies", 1).SetAsInteger(3);
    reg.Champ(u"PDF", false).SetAsBoolean(true);
    EXPECT_EQ(&reg.Champ(u"Nom", 0), &reg.Champ(u"Nom", u"x"));  // found whatever the default's type
    EXPECT_FALSE(reg.Existe(u"nom"));                            // exact case
    reg.Enregistrer();
  }
  TRegistre reg;
  reg.SetChemin(u"Software\\VELUN-MORIT\\Choix");
  reg.Champ(u"Ancien", u"x");
  reg.Charger();
  EXPECT_FALSE(reg.Existe(u"Ancien"));  // the load starts afresh
  ASSERT_EQ(reg.Count(), 3);
  EXPECT_EQ(reg.Valeur(0).Nom(), u"Nom");
  // The defaults passed from here on differ from the stored values, so a value that had not been
  // loaded would show at once.
  EXPECT_EQ(reg.Champ(u"Nom", u"").AsString(), u"Dupont");
  EXPECT_EQ(reg.Champ(u"Copies", 0).AsInteger(), 3);
  // A saved Boolean comes back as an integer value that reads as the Boolean.
  TValReg& pdf = reg.Champ(u"PDF", false);
  // The Boolean was stored as a number, so the load makes an integer value of it. Champ then finds
  // it by name and returns it as it is, whatever the type of the default.
  EXPECT_NE(dynamic_cast<TValRegInteger*>(&pdf), nullptr);
  EXPECT_TRUE(pdf.AsBoolean());
}

TEST_F(TRegistreTest, ValeursEtrangeresEtCleInaccessible) {
  {
    registry::TRegistry r;
    ASSERT_TRUE(r.OpenKey(u"Software\\VELUN-MORIT", true));
    r.WriteBinaryData(u"Placement", {1, 2, 3});
    r.WriteString(u"Theme", u"Sombre");
    r.WriteInteger(u"Garde", 9);
  }
  TRegistre reg;
  reg.Charger();  // a binary value does not stop the load
  // Theme and Garde are in the list and the binary Placement is left out. SetChemin was not
  // called, so the key filled above is the one TRegistre starts with.
  EXPECT_EQ(reg.Count(), 2);
  reg.Champ(u"Theme", u"").SetAsString(u"Clair");
  reg.Enregistrer();
  registry::TRegistry r;
  ASSERT_TRUE(r.OpenKeyReadOnly(u"Software\\VELUN-MORIT"));
  EXPECT_EQ(r.ReadString(u"Theme"), u"Clair");
  EXPECT_EQ(r.ReadBinaryData(u"Placement").size(), 3u);  // values outside the list stay

  // A hive that cannot be written: the key cannot be created.
  registry::DefinirRepertoire(dossier_ + "/fichier/sous");
  // A plain file now stands where a folder is needed, so the folder "fichier/sous" cannot be made,
  // whatever the user's rights.
  std::ofstream(dossier_ + "/fichier") << "x";
  TRegistre inaccessible;
  inaccessible.SetChemin(u"Software\\Neuf");
  try {
    inaccessible.Charger();
    ADD_FAILURE() << "no error";
  } catch (const EGestionRegistre& e) {
    EXPECT_EQ(e.Message(), u"Imposible d'ouvrir le registre \"Software\\Neuf\" !");
  }
  EXPECT_THROW(inaccessible.Enregistrer(), EGestionRegistre);
}

TEST_F(TRegistreTest, ZYMRegistreLireEcrire) {
  // Neither a missing key nor a missing value is an error: both read as empty text. A caller
  // cannot tell them from a value that is stored empty.
  EXPECT_EQ(ZYMRegistre::Lire(HKEY_CURRENT_USER, u"Software\\VELUN-MORIT\\Global", u"Tracer"), u"");
  ZYMRegistre::Ecrire(HKEY_CURRENT_USER, u"Software\\VELUN-MORIT\\Global", u"Tracer", u"1");
  // Key path and value name are found without regard to case, unlike TRegistre::Existe, which
  // wants the exact name.
  EXPECT_EQ(ZYMRegistre::Lire(HKEY_CURRENT_USER, u"software\\velun-morit\\global", u"tracer"), u"1");
  // The value was written to the user's hive, and the machine's hive does not see it.
  EXPECT_EQ(ZYMRegistre::Lire(HKEY_LOCAL_MACHINE, u"Software\\VELUN-MORIT\\Global", u"Tracer"), u"");
  EXPECT_EQ(ZYMRegistre::Lire(HKEY_CURRENT_USER, u"Software\\VELUN-MORIT\\Global", u"Absent"), u"");
}
