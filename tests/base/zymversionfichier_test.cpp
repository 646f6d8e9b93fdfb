/*
 * Checks that version numbers are read from Windows executables and formatted as text. A minimal
 * executable image is built in memory, written to a test folder, then read back through
 * ZYMVersionFichier and the winapi layer beneath it. Cut and damaged copies of the same image
 * exercise the failure path, where the record must come back zeroed. The last test queries the
 * running program itself, so it expects an ELF host with no version resource.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/DossierTest.h"
#include "base/U_ZYMException.h"
#include "base/U_ZYMVersionFichier.h"
#include "platform/winapi/Version.h"

namespace {

// Stores the low 16 bits of v at offset p, low byte first: 0x14C becomes 4C 01. The string must
// already be long enough, since nothing here grows it.
void U16(std::string& o, size_t p, uint32_t v) {
  o[p] = static_cast<char>(v & 0xFF);
  o[p + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void U32(std::string& o, size_t p, uint32_t v) {
  U16(o, p, v & 0xFFFF);
  U16(o, p + 2, v >> 16);
}

// The smallest Windows executable that carries a version resource: one
// ".rsrc" section holding RT_VERSION / 1 / 0x409 -> VS_VERSIONINFO.
std::string ExecutableWindows(uint32_t ms, uint32_t ls, uint32_t drapeaux) {
  // The first 0x200 bytes hold the headers and the rest the section data. Fields not set below
  // stay zero.
  std::string o(0x400, '\0');
  o[0] = 'M';
  o[1] = 'Z';
  // Offset 0x3C of the DOS header says where the PE signature starts; the file header follows it
  // at 0x44 and the optional header at 0x58.
  U32(o, 0x3C, 0x40);
  std::memcpy(&o[0x40], "PE\0\0", 4);
  U16(o, 0x44, 0x14C);  // i386
  U16(o, 0x46, 1);      // one section
  U16(o, 0x54, 224);    // optional header size
  const size_t opt = 0x58;
  // 0x10B marks the 32-bit layout, where 16 directories of 8 bytes start at offset 96, hence the
  // size of 224. The resource directory is number 2, at 96 + 16.
  U16(o, opt, 0x10B);
  U32(o, opt + 92, 16);
  U32(o, opt + 96 + 16, 0x1000);  // resource directory
  U32(o, opt + 96 + 20, 0x100);
  const size_t sec = opt + 224;
  std::memcpy(&o[sec], ".rsrc", 5);
  // The section is loaded at 0x1000 but stored at 0x200, so a reader turns an address into a file
  // offset by subtracting 0x1000 and adding 0x200.
  U32(o, sec + 8, 0x200);
  U32(o, sec + 12, 0x1000);
  U32(o, sec + 16, 0x200);
  U32(o, sec + 20, 0x200);
  const size_t r = 0x200;
  // A directory level is a 16-byte header, with its count of numbered entries at +14, then one
  // 8-byte entry. Levels therefore sit at 0, 0x18 and 0x30 from the section start, and the high
  // bit of an entry's offset marks a further directory.
  U16(o, r + 14, 1);
  U32(o, r + 16, 16);
  U32(o, r + 20, 0x80000000u | 0x18);
  U16(o, r + 0x18 + 14, 1);
  U32(o, r + 0x18 + 16, 1);
  U32(o, r + 0x18 + 20, 0x80000000u | 0x30);
  U16(o, r + 0x30 + 14, 1);
  U32(o, r + 0x30 + 16, 0x409);
  U32(o, r + 0x30 + 20, 0x48);
  // Unlike the offsets above, the data entry holds a load address. Its size is 92: 40 bytes of
  // header and key, then 52 of fixed information.
  U32(o, r + 0x48, 0x1000 + 0x58);
  U32(o, r + 0x48 + 4, 92);
  const size_t vi = r + 0x58;
  U16(o, vi, 92);
  U16(o, vi + 2, 52);
  const char16_t cle[] = u"VS_VERSION_INFO";
  // The key ends at 6 + 32 = 38 with its terminator; the fixed block must be 4-byte aligned, so it
  // starts at 40.
  for (size_t i = 0; i < 15; ++i) U16(o, vi + 6 + 2 * i, cle[i]);
  const size_t ffi = vi + 40;
  U32(o, ffi, 0xFEEF04BDu);
  U32(o, ffi + 4, 0x10000);
  U32(o, ffi + 8, ms);
  U32(o, ffi + 12, ls);
  U32(o, ffi + 24, 0x3F);
  U32(o, ffi + 28, drapeaux);
  return o;
}

}  // namespace

TEST(ZYMVersionFichier, FormatsDeTexte) {
  TZYMEnregVersionFichier v{5, 2, 7, 1234};
  struct {
    TZYMFormatVersionFichier format;
    const char16_t* attendu;
  } cas[] = {
      {zymfvfMajMin, u"5.2"},
      {zymfvfMajMinSsVer, u"5.02.07"},
      {zymfvfMajMinSsVerConstr, u"5.02.07.1234"},
      {zymfvfMajMinEtConstr, u"5.02 Construction 1234"},
      {zymfvfMajMinSsVerEtConstr, u"5.02.07 Construction 1234"},
  };
  for (const auto& c : cas) EXPECT_EQ(ZYMVersionFichier::FormaterEnreg(v, c.format), c.attendu);
  // Two digits are a minimum width, not a limit: 100 is written in full.
  EXPECT_EQ(ZYMVersionFichier::FormaterEnreg({65535, 100, 0, 0}, zymfvfMajMinSsVer), u"65535.100.00");
  try {
    // The value 5 must stay outside the enumeration; a new format taking it would make this check
    // fail.
    ZYMVersionFichier::FormaterEnreg(v, static_cast<TZYMFormatVersionFichier>(5));
    ADD_FAILURE() << "no error";
  } catch (const EZYMException& e) {
    EXPECT_EQ(e.Fonction(), u"ZYMVersionFichier.FormaterEnreg()");
    EXPECT_EQ(e.Details(), u"Le formatage demandé est invalide");
    EXPECT_EQ(e.Code(), 0);
  }
}

using ZYMVersionFichierFichiers = DossierTest;

TEST_F(ZYMVersionFichierFichiers, RessourceDeVersionOuPas) {
  // Each half of a 32-bit word is one part of the version: 0x00050002 gives 5 and 2, 0x000704D2
  // gives 7 and 1234.
  Ecrire("prog.exe", ExecutableWindows(0x00050002, 0x000704D2, 0));
  TZYMEnregVersionFichier v{9, 9, 9, 9};
  ASSERT_TRUE(ZYMVersionFichier::ObtenirDepuisFichier(Chemin("prog.exe"), v));
  EXPECT_EQ(v.Majeure, 5);
  EXPECT_EQ(v.Mineure, 2);
  EXPECT_EQ(v.SousVersion, 7);
  EXPECT_EQ(v.NumConstr, 1234);
  EXPECT_EQ(ZYMVersionFichier::ObtenirChaineDepuisFichier(Chemin("prog.exe"), zymfvfMajMinSsVerConstr), u"5.02.07.1234");

  // The pre-release flag, as the host's alpha test reads it.
  Ecrire("alpha.exe", ExecutableWindows(0x00010000, 0, winapi::VS_FF_PRERELEASE));
  winapi::VS_FIXEDFILEINFO info;
  ASSERT_TRUE(winapi::LireVersionFichier(Chemin("alpha.exe"), info));
  EXPECT_TRUE(info.dwFileFlags & winapi::VS_FF_PRERELEASE);

  // Files without one: an ELF host, text, a damaged or cut executable, nothing.
  std::string coupe = ExecutableWindows(0x00050002, 0, 0).substr(0, 0x260);
  std::string abime = ExecutableWindows(0x00050002, 0, 0);
  U32(abime, 0x200 + 20, 0x80000000u | 0x7FFFFFF0u);  // subdirectory far outside the file
  // Cutting at 0x260 keeps the whole resource tree but only 8 bytes of the version block, which
  // starts at 0x258.
  Ecrire("coupe.exe", coupe);
  Ecrire("abime.exe", abime);
  Ecrire("texte.txt", "MZ mais rien d'autre");
  for (const String& f : {rtl::FromUtf8("/proc/self/exe"), Chemin("coupe.exe"), Chemin("abime.exe"),
                          Chemin("texte.txt"), Chemin("absent.exe"), Chemin()}) {
    // Refilled on each turn, so zeros left by the previous file can't pass for a reset.
    v = {9, 9, 9, 9};
    EXPECT_FALSE(ZYMVersionFichier::ObtenirDepuisFichier(f, v)) << rtl::ToUtf8(f);
    EXPECT_EQ(v.Majeure + v.Mineure + v.SousVersion + v.NumConstr, 0);  // zeroed all the same
    EXPECT_EQ(ZYMVersionFichier::ObtenirChaineDepuisFichier(f, zymfvfMajMin), u"<Pas de version>");
  }
}

TEST(ZYMVersionFichier, HoteElfSansVersion) {
  TZYMEnregVersionFichier v{1, 1, 1, 1};
  EXPECT_FALSE(ZYMVersionFichier::Obtenir(v));
  // A zeroed record still formats as a number, so only the return value or the ObtenirChaine text
  // tells a missing version from version 0.
  EXPECT_EQ(ZYMVersionFichier::FormaterEnreg(v, zymfvfMajMinSsVerConstr), u"0.00.00.0");
  EXPECT_EQ(ZYMVersionFichier::ObtenirChaine(zymfvfMajMinSsVerConstr), u"<Pas de version>");
  EXPECT_FALSE(ZYMVersionFichier::EstVersionAlpha());
  TZYMEnregVersionFichier n = ZYMVersionFichier::ObtenirNouvEnreg();
  EXPECT_EQ(n.Majeure + n.Mineure + n.SousVersion + n.NumConstr, 0);
}
