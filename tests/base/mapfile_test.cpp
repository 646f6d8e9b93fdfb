/*
 * Checks a reader of linker map files and the analyzer built on it, which turns raw code addresses
 * into symbol and line descriptions. Three text blocks are joined into one map: the segments give
 * absolute addresses, while publics and line numbers are segment:offset pairs that the reader
 * turns into offsets from the code base. The fixture loads that map from memory before each of its
 * tests; the analyzer test writes it to disk, since the analyzer takes a file name. Lookups round
 * down to the nearest lower entry and give an empty name or -1 when the address is in no code
 * segment.
 */
#include <gtest/gtest.h>

#include "DossierTemp.h"
#include "base/U_LeakCheck.MapFile.h"
#include "base/U_ZYMException.h"
#include "platform/rtl/Exception.h"

namespace {

const std::string Segments =
    "\r\n"
    " Start         Length     Name                   Class\r\n"
    " 0001:00401000 00001000H .text                   CODE\r\n"
    " 0002:00402000 00000100H .itext                  ICODE\r\n"
    " 0003:00403000 00000200H .data                   DATA\r\n"
    "\r\n";

// Unite.Entre is out of address order, Unite.Doublon shares the address of Unite.Milieu and
// Unite.Donnee lies in the data segment, so that sorting, duplicate removal and filtering each
// have something to act on.
const std::string Publics =
    "\r\n"
    "Detailed map of segments\r\n"
    "\r\n"
    "  Address             Publics by Name\r\n"
    "\r\n"
    " 0001:00000000       Unite.Debut\r\n"
    " 0001:00000100       Unite.Milieu\r\n"
    " 0001:00000100       Unite.Doublon\r\n"
    " 0002:00000010       Unite.Init\r\n"
    " 0003:00000000       Unite.Donnee\r\n"
    " 0001:00000050       Unite.Entre\r\n"
    "\r\n"
    "\r\n"
    "  Address             Publics by Value\r\n"
    "\r\n"
    " 0001:00000000       Unite.Debut\r\n"
    " 0001:00000050       Unite.Entre\r\n"
    "\r\n"
    "\r\n";

const std::string Lignes =
    "Line numbers for Unite(Unite.pas) segment .text\r\n"
    "\r\n"
    "    10 0001:00000000    11 0001:00000008    12 0001:00000020\r\n"
    "    20 0001:00000100    21 0001:00000110\r\n"
    "\r\n"
    "Line numbers for Unite(Unite.pas) segment .itext\r\n"
    "\r\n"
    "     5 0002:00000010\r\n"
    "\r\n";

class MapFile : public ::testing::Test {
 protected:
  void SetUp() override { map.LoadFromText(Segments + Publics + Lignes); }
  TMAPCollection map;
};

TEST_F(MapFile, SegmentsSymbolsAndLinesAreRead) {
  EXPECT_EQ(map.CodeBase(), 0x401000u);
  ASSERT_EQ(map.Segments().size(), 3u);
  EXPECT_EQ(map.Segments()[1].SegType, TMAPCollection::stIText);
  // Segment bounds are kept relative to the code base: 0x402000 - 0x401000 = 0x1000. The end is
  // exclusive, 0x1000 + 0x100 = 0x1100.
  EXPECT_EQ(map.Segments()[1].Start, 0x1000u);
  EXPECT_EQ(map.Segments()[1].SegEnd, 0x1100u);
  EXPECT_EQ(map.Segments()[2].SegType, TMAPCollection::stOther);
  // Sorted by address, one per address (the first read stays), data symbols dropped.
  ASSERT_EQ(map.Count(), 4);
  const char16_t* noms[] = {u"Unite.Debut", u"Unite.Entre", u"Unite.Milieu", u"Unite.Init"};
  // 0002:00000010 becomes 0x1000 + 0x10 = 0x1010, so the symbols of both code segments share one
  // scale.
  uint32_t adresses[] = {0, 0x50, 0x100, 0x1010};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(map.GetItem(i).Name, noms[i]);
    EXPECT_EQ(map.GetItem(i).Addr, adresses[i]);
  }
  EXPECT_THROW(map.GetItem(4), rtl::EArgumentOutOfRangeException);
  EXPECT_THROW(map.GetItem(-1), rtl::EArgumentOutOfRangeException);
  EXPECT_TRUE(map.HasLines());
  EXPECT_EQ(map.Lines().size(), 6u);
}

TEST_F(MapFile, NearestSymbolAndLine) {
  // For 0x401FFF the offset is 0xFFF and the nearest symbol starts at 0x100, so dep is 0xEFF.
  // Outside the code segments dep gives back the whole address.
  struct { uint32_t adresse; String nom; uint32_t dep; int32_t ligne; } cas[] = {
      {0x401000, u"Unite.Debut", 0, 10},
      {0x401010, u"Unite.Debut", 0x10, 11},
      {0x401060, u"Unite.Entre", 0x10, 12},
      {0x401FFF, u"Unite.Milieu", 0xEFF, 21},
      {0x402010, u"Unite.Init", 0, 5},
      {0x402000, u"Unite.Milieu", 0xF00, 21},  // nearest below, whatever its segment
      {0x403000, u"", 0x403000, -1},           // data segment
      {0x402100, u"", 0x402100, -1},           // end of .itext excluded
  };
  for (auto& c : cas) {
    // Starts at a value that no row expects, so a call that leaves dep untouched shows up.
    // GetNearestLine is handed the same variable, so dep is compared before that call.
    uint32_t dep = 1;
    EXPECT_EQ(map.GetNearestSymbol(c.adresse, dep), c.nom) << std::hex << c.adresse;
    EXPECT_EQ(dep, c.dep) << std::hex << c.adresse;
    EXPECT_EQ(map.GetNearestLine(c.adresse, dep), c.ligne) << std::hex << c.adresse;
  }
  uint32_t dep;
  // An address below the code base would give a negative offset, which raises instead of wrapping
  // around.
  EXPECT_THROW(map.GetNearestSymbol(0x400FFF, dep), rtl::EIntOverflow);

  // A map that was never loaded has a default code base and answers lookups as if nothing were
  // found.
  TMAPCollection vide;
  EXPECT_EQ(vide.CodeBase(), 0x401000u);
  EXPECT_FALSE(vide.HasLines());
  EXPECT_EQ(vide.GetNearestSymbol(0x401000, dep), u"");
  EXPECT_EQ(dep, 0x401000u);
  EXPECT_EQ(vide.GetNearestLine(0x401000, dep), -1);
}

TEST_F(MapFile, MalformedMapsAreRefused) {
  const std::string seg1 = " 0001:00401000 00001000H .text                   CODE\r\n";
  // Each text breaks one rule and is refused with its own message. A header lacking "Start" is not
  // recognised, and one row of line numbers may not mix segments 1 and 2.
  struct { std::string texte; String message; } cas[] = {
      {"\r\n Length\r\n" + seg1, u"Segment map not found"},
      {"\r\n Start\r\n\r\n", u"No segments found"},
      {"\r\n Start\r\n 0001:00401000 00001000H .data                   DATA\r\n", u"First segment must be .text segment"},
      {"\r\n Start\r\n" + seg1 + " 0003:00402000 00000100H .data                   DATA\r\n", u"Invalid segment order"},
      // a dropped empty segment leaves a gap in the numbers
      {"\r\n Start\r\n" + seg1 + " 0002:00402000 00000000H .bss                    BSS\r\n" +
           " 0003:00402000 00000100H .data                   DATA\r\n",
       u"Invalid segment order"},
      {Segments + Publics + "Line numbers for X segment .text\r\n\r\n    10 0001:00000000    11 0002:00000008\r\n",
       u"Inconsistent segments in line numbers"},
  };
  for (auto& c : cas) {
    TMAPCollection m;
    try {
      m.LoadFromText(c.texte);
      ADD_FAILURE() << "no exception for " << rtl::ToUtf8(c.message);
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  TMAPCollection m;
  // G is not a hexadecimal digit.
  EXPECT_THROW(m.LoadFromText("\r\n Start\r\n 0001:0040G000 00001000H .text                   CODE\r\n"),
               rtl::EConvertError);
  EXPECT_THROW(m.LoadFromFile(u"/nonexistent/x.map"), rtl::EFOpenError);
  // A map without line numbers.
  m.LoadFromText(Segments + Publics);
  EXPECT_FALSE(m.HasLines());
  EXPECT_EQ(m.Count(), 4);
}

// In the stack text below, 4198400 is 0x401000 in decimal. Addresses without a symbol, such as
// $00403000 in the data segment or $10 below the code base, add no line and raise nothing.
TEST(ExceptionAnalyzer, DescribesAStackText) {
  DossierTemp dir;
  std::string f = dir.Fichier("app.map");
  DossierTemp::Ecrire(f, Segments + Publics + Lignes);
  TZYMExceptionAnalyzer a(rtl::FromUtf8(f));
  EXPECT_EQ(a.DecrireAdresse(0x401114), u"Unite.Milieu : $14 (ligne 21, debut fonction ligne 20)");
  EXPECT_EQ(a.DecrireAdresse(0x401000), u"Unite.Debut : $0 (ligne 10, debut fonction ligne 10)");
  EXPECT_EQ(a.DecrireAdresse(0x403000), u"");
  // Blanks or the captured form's line breaks separate the addresses; decimal or "$" hexadecimal.
  EXPECT_EQ(a.ObtenirPileAppel(u"$00401114 4198400  $00403000\r\n$00401060 $10"),
            u"Unite.Milieu : $14 (ligne 21, debut fonction ligne 20)\r\n"
            u"Unite.Debut : $0 (ligne 10, debut fonction ligne 10)\r\n"
            u"Unite.Entre : $10 (ligne 12, debut fonction ligne 12)\r\n");
  EXPECT_EQ(a.ObtenirPileAppel(u"  "), u"");
  // 4294967296 is 2^32, one more than 32 bits can hold, and the C prefix 0x is not an accepted
  // form of hexadecimal.
  for (const char16_t* faux : {u"zz", u"$1G", u"4294967296", u"-1", u"0x401000"})
    EXPECT_THROW(a.ObtenirPileAppel(faux), rtl::EConvertError) << rtl::ToUtf8(faux);

  // A symbol whose start is far from any line entry gives no line numbers.
  DossierTemp::Ecrire(f,
                      "\r\n Start\r\n 0001:00401000 00100000H .text                   CODE\r\n\r\n"
                      "  Address             Publics by Name\r\n\r\n"
                      " 0001:00000000       A.Proche\r\n 0001:00003000       A.Loin\r\n\r\n\r\n\r\n\r\n"
                      "Line numbers for A segment .text\r\n\r\n    10 0001:00000000\r\n\r\n");
  TZYMExceptionAnalyzer b(rtl::FromUtf8(f));
  // A.Loin starts 0x3000 past the only line entry, so both line numbers are left out, not just
  // one.
  EXPECT_EQ(b.DecrireAdresse(0x404004), u"A.Loin : $4");
  EXPECT_EQ(b.DecrireAdresse(0x401004), u"A.Proche : $4 (ligne 10, debut fonction ligne 10)");

  try {
    // The constructor itself fails when the map cannot be loaded, so no analyzer exists without
    // one.
    TZYMExceptionAnalyzer absent(u"/nonexistent/app.map");
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), u"Le fichier map /nonexistent/app.map n'existe pas ou n'a pas réussi à être chargé");
  }
}

}  // namespace
