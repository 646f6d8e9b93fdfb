/*
 * Exercises a registry emulation that keeps its keys in .reg text files, one hive file per root
 * group. The tests write through TRegistry and read back through a second object or from the raw
 * text returned by Hive(), so both the behaviour and the file format are pinned. PoserHive() goes
 * the other way and plants a file for TRegistry to parse. A key has to be opened before values are
 * read or written, and opening with true creates it when absent.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/RegistreTest.h"
#include "platform/registry/Registre.h"

using registry::TRegistry;
using RegistreRuche = RegistreTest;

// Writes in one scope and reads with a new object, so the values have to come back through
// storage. The key path and value names are then given in another case, which must not matter.
TEST_F(RegistreRuche, EcrireRelireTypesEtCasse) {
  {
    TRegistry r;
    ASSERT_FALSE(r.OpenKey(u"Software\\VELUN-MORIT\\Global", false));  // no key yet
    ASSERT_TRUE(r.OpenKey(u"Software\\VELUN-MORIT\\Global", true));
    r.WriteString(u"Tracer", u"1");
    r.WriteString(u"Chemin", u"C:\\Dossier \"x\"");
    r.WriteInteger(u"Zoom", -120);
    r.WriteBool(u"Sombre", true);
    r.WriteBinaryData(u"Bloc", {0x00, 0xFF, 0x10});
    r.WriteString(u"Multi", u"ligne 1\r\nligne 2");
    r.WriteString(u"tracer", u"0");  // same value, other case: overwritten, first case kept
  }
  TRegistry r;
  // No RootKey is set here or above, so both objects work under HKEY_CURRENT_USER, as the section
  // name in the file confirms below.
  ASSERT_TRUE(r.OpenKeyReadOnly(u"SOFTWARE\\velun-morit\\GLOBAL"));
  EXPECT_EQ(r.ReadString(u"TRACER"), u"0");
  EXPECT_EQ(r.ReadString(u"chemin"), u"C:\\Dossier \"x\"");
  EXPECT_EQ(r.ReadInteger(u"Zoom"), -120);
  EXPECT_TRUE(r.ReadBool(u"Sombre"));
  EXPECT_EQ(r.ReadBinaryData(u"Bloc"), (std::vector<uint8_t>{0x00, 0xFF, 0x10}));
  EXPECT_EQ(r.ReadString(u"Multi"), u"ligne 1\r\nligne 2");
  EXPECT_EQ(r.ReadString(u"Absente"), u"");
  // Names come back in the order of first writing. Writing tracer after Tracer changed the data
  // but neither the position nor the spelling.
  EXPECT_EQ(r.GetValueNames(), (std::vector<String>{u"Tracer", u"Chemin", u"Zoom", u"Sombre", u"Bloc", u"Multi"}));
  EXPECT_EQ(r.GetDataType(u"Zoom"), registry::TRegDataType::rdInteger);
  EXPECT_EQ(r.GetDataType(u"Bloc"), registry::TRegDataType::rdBinary);
  EXPECT_THROW(r.WriteString(u"X", u"y"), registry::ERegistryException);  // opened read-only

  std::string h = Hive();
  // rfind with position 0 can match only at the start, so the signature must be the very first
  // bytes of the file.
  EXPECT_EQ(h.rfind("Windows Registry Editor Version 5.00\r\n", 0), 0u);
  EXPECT_NE(h.find("[HKEY_CURRENT_USER\\Software\\VELUN-MORIT\\Global]"), std::string::npos);
  EXPECT_NE(h.find("\"Tracer\"=\"0\""), std::string::npos);
  // In the file, backslashes and quotes inside a string are each preceded by a backslash; the C++
  // literal then doubles these once more.
  EXPECT_NE(h.find("\"Chemin\"=\"C:\\\\Dossier \\\"x\\\"\""), std::string::npos);
  // Negative integers are stored as 32-bit two's complement: 2^32 - 120 = 4294967176, which is
  // ffffff88.
  EXPECT_NE(h.find("\"Zoom\"=dword:ffffff88"), std::string::npos);
  EXPECT_NE(h.find("\"Bloc\"=hex:00,ff,10"), std::string::npos);
}

// Reads are strict about type: the string "3" is not turned into an integer, nor the integer 3
// into a string. A missing integer throws, while a missing string, read in the previous test, does
// not.
TEST_F(RegistreRuche, ErreursDeLecture) {
  TRegistry r;
  ASSERT_TRUE(r.OpenKey(u"Software\\T", true));
  r.WriteInteger(u"N", 3);
  r.WriteString(u"S", u"3");
  EXPECT_THROW(r.ReadInteger(u"Absente"), registry::ERegistryException);
  EXPECT_THROW(r.ReadInteger(u"S"), registry::ERegistryException);
  EXPECT_THROW(r.ReadString(u"N"), registry::ERegistryException);
  EXPECT_THROW(r.ReadBinaryData(u"S"), registry::ERegistryException);
  // Deleting ignores case too, and the result tells whether something was removed, so the second
  // call returns false.
  EXPECT_TRUE(r.DeleteValue(u"n"));
  EXPECT_FALSE(r.ValueExists(u"N"));
  EXPECT_FALSE(r.DeleteValue(u"N"));

  TRegistry ferme;
  EXPECT_THROW(ferme.WriteString(u"X", u"y"), registry::ERegistryException);  // no key open
  // HKEY_USERS has no hive behind it, so opening fails even when creation is asked for, and it
  // fails by result, not by exception.
  ferme.RootKey = registry::HKEY_USERS;
  EXPECT_FALSE(ferme.OpenKey(u"x", true));
}

// A path without a leading backslash continues from the open key; one with it starts again at the
// root. Without the backslash, the FicheB path below would be created under FicheA.
TEST_F(RegistreRuche, ClesRelativesSousClesEtSuppression) {
  TRegistry r;
  ASSERT_TRUE(r.OpenKey(u"Software\\VELUN-MORIT", true));
  ASSERT_TRUE(r.OpenKey(u"Fenetres\\FicheA", true));  // relative to the open key
  EXPECT_EQ(r.CurrentPath(), u"Software\\VELUN-MORIT\\Fenetres\\FicheA");
  r.WriteInteger(u"Left", 10);
  ASSERT_TRUE(r.OpenKey(u"\\Software\\VELUN-MORIT\\Fenetres\\FicheB", true));
  ASSERT_TRUE(r.OpenKey(u"\\Software\\VELUN-MORIT\\Fenetres", false));
  // Only the direct children are listed, by their short names.
  EXPECT_EQ(r.GetKeyNames(), (std::vector<String>{u"FicheA", u"FicheB"}));
  EXPECT_TRUE(r.KeyExists(u"\\SOFTWARE"));  // a parent exists through its children
  // Key names are compared by whole segments: Soft is a prefix of Software but not a key.
  EXPECT_FALSE(r.KeyExists(u"\\Soft"));
  // Deletes the key with everything below it, even though this object has it open, and leaves the
  // parent in place.
  EXPECT_TRUE(r.DeleteKey(u"\\Software\\VELUN-MORIT\\Fenetres"));
  EXPECT_FALSE(r.KeyExists(u"\\Software\\VELUN-MORIT\\Fenetres\\FicheA"));
  EXPECT_TRUE(r.KeyExists(u"\\Software\\VELUN-MORIT"));
}

TEST_F(RegistreRuche, ExportRegeditUtf16AvecSuites) {
  // As regedit exports: UTF-16LE with its mark, long hex data on several lines.
  std::u16string t =
      u"Windows Registry Editor Version 5.00\r\n\r\n"
      u"; commentaire\r\n"
      u"[HKEY_CURRENT_USER\\Software\\VELUN-MORIT\\Global]\r\n"
      u"@=\"défaut\"\r\n"
      u"\"Tracer\"=\"1\"\r\n"
      u"\"Chemin\"=hex(2):25,00,54,00,45,00,4d,00,\\\r\n"
      u"  50,00,25,00,00,00\r\n"
      u"\"Q\"=hex(b):01,00,00,00,00,00,00,00\r\n"
      u"\"Casse\"=-\r\n"
      u"\"Mauvais\"=dword:xyz\r\n"
      u"[-HKEY_CURRENT_USER\\Software\\Ancien]\r\n"
      u"\"Ignore\"=\"x\"\r\n"
      u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Autre]\r\n"
      u"\"Garde\"=\"oui\"\r\n";
  // Builds the file bytes by hand, low byte first after the mark FF FE, so the result does not
  // depend on the byte order of the machine.
  std::string o = "\xFF\xFE";
  for (char16_t c : t) {
    o += static_cast<char>(c & 0xFF);
    o += static_cast<char>(c >> 8);
  }
  PoserHive(o);
  TRegistry r;
  ASSERT_TRUE(r.OpenKeyReadOnly(u"Software\\VELUN-MORIT\\Global"));
  EXPECT_EQ(r.ReadString(u""), u"défaut");
  EXPECT_EQ(r.ReadString(u"Tracer"), u"1");
  // The continued hex lines are joined into 14 bytes: six UTF-16 characters and a two-byte
  // terminator, which is not part of the string returned.
  EXPECT_EQ(r.ReadString(u"Chemin"), u"%TEMP%");
  EXPECT_EQ(r.GetDataType(u"Chemin"), registry::TRegDataType::rdExpandString);
  EXPECT_EQ(r.GetRawType(u"Q"), registry::REG_QWORD);
  // The unnamed value written as @ is listed under an empty name. The deletion entry Casse and the
  // malformed dword Mauvais yield no value, and Ignore does not slip in from the deleted section.
  EXPECT_EQ(r.GetValueNames(), (std::vector<String>{u"", u"Tracer", u"Chemin", u"Q"}));

  // A rewrite keeps what it does not understand as data, foreign roots included.
  TRegistry w;
  ASSERT_TRUE(w.OpenKey(u"Software\\VELUN-MORIT\\Global", true));
  // This write makes the hive be saved again; the checks after it show what survived parsing and
  // saving.
  w.WriteString(u"Nouveau", u"n");
  ASSERT_TRUE(w.OpenKeyReadOnly(u"\\Software\\VELUN-MORIT\\Global"));
  EXPECT_EQ(w.ReadString(u"Chemin"), u"%TEMP%");
  EXPECT_EQ(w.ReadBinaryData(u"Q").size(), 8u);
  EXPECT_NE(Hive().find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Autre]\r\n\"Garde\"=\"oui\""), std::string::npos);
}

TEST_F(RegistreRuche, RucheAnsiEtNomsImpossibles) {
  // No byte order mark and no valid UTF-8, so the bytes have to be taken as ANSI, where E9 is é
  // and C9 is É.
  PoserHive("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"Soci\xE9t\xE9\"=\"\xC9t\xE9\"\r\n");
  TRegistry r;
  ASSERT_TRUE(r.OpenKey(u"Software\\A", false));
  EXPECT_EQ(r.ReadString(u"Société"), u"Été");
  r.WriteString(u"B", u"b");
  EXPECT_EQ(r.ReadString(u"société"), u"Été");  // still there after the rewrite (now in UTF-8)
  // A line break in a name cannot be held in this line-based format. The write is refused, and the
  // count of 2 below shows that nothing was added.
  EXPECT_THROW(r.WriteString(u"nom\nsur deux lignes", u"x"), registry::ERegistryException);
  EXPECT_EQ(r.GetValueNames().size(), 2u);
}

TEST_F(RegistreRuche, FichierQuiNestPasUneRucheJamaisReecrit) {
  // The text lacks the signature line. Opening must fail even with creation allowed, since
  // creating the key would overwrite a file that is not a hive.
  PoserHive("ceci n'est pas une ruche\n[x]\n");
  TRegistry r;
  EXPECT_FALSE(r.OpenKey(u"Software\\X", true));
  EXPECT_EQ(Hive(), "ceci n'est pas une ruche\n[x]\n");
}

TEST_F(RegistreRuche, RacinesDansLeursRuches) {
  TRegistry m;
  m.RootKey = registry::HKEY_LOCAL_MACHINE;
  ASSERT_TRUE(m.OpenKey(u"SOFTWARE\\Orvalis", true));
  m.WriteString(u"MSIX", u"OUI");
  TRegistry c;
  // HKEY_CLASSES_ROOT has no file of its own: its keys go under SOFTWARE\Classes in the machine
  // hive, next to those written through HKEY_LOCAL_MACHINE.
  c.RootKey = registry::HKEY_CLASSES_ROOT;
  ASSERT_TRUE(c.OpenKey(u"Excel.Addin\\CLSID", true));
  c.WriteString(u"", u"{x}");
  std::string h = Hive("HKLM.reg");
  EXPECT_NE(h.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvalis]"), std::string::npos);
  EXPECT_NE(h.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\Excel.Addin\\CLSID]\r\n@=\"{x}\""), std::string::npos);
  TRegistry u;
  EXPECT_FALSE(u.OpenKeyReadOnly(u"SOFTWARE\\Orvalis"));  // not in the user's hive
}

// Four threads each make 25 writes to the same key, with a new TRegistry every time. If one save
// were based on an outdated copy of the file, it would drop another thread's value.
TEST_F(RegistreRuche, EcrituresConcurrentesRienNeSePerd) {
  std::vector<std::thread> fils;
  for (int t = 0; t < 4; ++t)
    fils.emplace_back([t] {
      for (int i = 0; i < 25; ++i) {
        TRegistry r;
        // t * 100 + i keeps the names apart, v0 to v24, v100 to v124 and so on, hence 100 names. A
        // failed open is passed over here but shows in the final count.
        if (r.OpenKey(u"Software\\C", true)) r.WriteInteger(u"v" + rtl::IntToStr(t * 100 + i), i);
      }
    });
  for (auto& f : fils) f.join();
  TRegistry r;
  ASSERT_TRUE(r.OpenKeyReadOnly(u"Software\\C"));
  EXPECT_EQ(r.GetValueNames().size(), 100u);
}

TEST_F(RegistreRuche, VariableDEnvironnement) {
  registry::DefinirRepertoire("");
  // The variable applies to the whole process, so it is removed again before the default location
  // is checked.
  setenv("ZYM_REGISTRY_DIR", dossier_.c_str(), 1);
  EXPECT_EQ(registry::FichierRuche(registry::HKEY_CURRENT_USER), dossier_ + "/HKCU.reg");
  unsetenv("ZYM_REGISTRY_DIR");
  EXPECT_EQ(registry::FichierRuche(registry::HKEY_LOCAL_MACHINE), "/etc/velun-morit/HKLM.reg");
  EXPECT_EQ(registry::FichierRuche(registry::HKEY_USERS), "");
}
