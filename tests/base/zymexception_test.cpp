/*
 * Checks how EZYMException builds its text, how call stacks are captured and printed, and how long
 * the global error reporter lives. The stack tests go from a thrown exception through the raw
 * block of slots to the formatted text. U_ZYMException_Initialiser and U_ZYMException_Finaliser
 * change process-wide state, so the tests that use them call both, in that order.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <regex>
#include <stdexcept>

#include "base/U_ZYMException.h"
#include "platform/rtl/Exception.h"

namespace {

// Code 0 leaves out the parentheses, while 65535, the largest uint16_t, is printed like other
// codes. Empty details still leave the " : " at the end.
TEST(EZYMException, MessageRule) {
  struct { uint16_t code; String details; String attendu; } cas[] = {
      {0, u"rien", u"TX.Op() : rien"},
      {12, u"rien", u"TX.Op() (12) : rien"},
      {65535, u"", u"TX.Op() (65535) : "},
  };
  for (auto& c : cas) {
    EZYMException e(u"TX.Op()", c.details, c.code);
    EXPECT_EQ(e.Message(), c.attendu);
    EXPECT_EQ(e.Fonction(), u"TX.Op()");
    EXPECT_EQ(e.Code(), c.code);
    EXPECT_EQ(e.Details(), c.details);
    EXPECT_STREQ(e.what(), rtl::ToUtf8(c.attendu).c_str());
  }
}

TEST(EZYMException, WrappingKeepsTheInnerClassAndMessage) {
  rtl::EConvertError inner(u"'x' n'est pas une valeur entière correcte");
  EZYMException a(u"F()", inner);
  EXPECT_EQ(a.Details(), u"\n  [EConvertError]'x' n'est pas une valeur entière correcte");
  EZYMException b(u"F()", u"Lecture", inner, true, 3);
  // With true before the code, the inner message is added without its class name in brackets.
  EXPECT_EQ(b.Details(), u"Lecture\n  'x' n'est pas une valeur entière correcte");
  EXPECT_EQ(b.Message(), u"F() (3) : Lecture\n  'x' n'est pas une valeur entière correcte");
  std::runtime_error std_err("panne");
  EZYMException c(u"F()", u"D", std_err);
  EXPECT_EQ(c.Details(), u"D\n  [runtime_error]panne");
  EZYMException d(u"F()", a);
  // The whole message of the inner exception is kept, so its own "F() : " prefix appears again
  // after the class name.
  EXPECT_EQ(d.Details(), u"\n  [EZYMException]" + a.Message());
}

TEST(EZYMException, FormattedDetailsAndRefusedForms) {
  EZYMException e = EZYMException::CreateFmt(u"F()", u"%s vaut %d", {u"x", 4});
  EXPECT_EQ(e.Message(), u"F() : x vaut 4");
  EXPECT_EQ(EZYMException::CreateFmt(u"F()", u"%d", {7}, 9).Code(), 9);
  try {
    EZYMException::Create(u"texte");
    FAIL();
  } catch (const EZYMException&) {
    // This handler must come first: EZYMException is also an rtl::Exception, so the handler below
    // would accept it and hide the wrong type.
    FAIL() << "an EZYMException resulted";
  } catch (const rtl::Exception& x) {
    EXPECT_EQ(x.Message(), u"EZYMException.Create(Msg) : Cette méthode ne doit jamais être utilisée !");
  }
  try {
    EZYMException::CreateFmt(u"texte", {1});
    FAIL();
  } catch (const EZYMException&) {
    FAIL() << "an EZYMException resulted";
  } catch (const rtl::Exception& x) {
    EXPECT_EQ(x.Message(), u"EZYMException.Create(Msg, Args) : Cette méthode ne doit jamais être utilisée !");
  }
}

// Kept out of line so that the throw happens in a call frame of its own.
[[gnu::noinline]] void Lever() { throw EZYMException(u"F()", u"D"); }

TEST(PileAppel, EveryExceptionCarriesItsStackOnceInstalled) {
  U_ZYMException_Initialiser();
  try {
    Lever();
  } catch (const rtl::Exception& e) {
    ASSERT_FALSE(e.StackInfo().empty());
    EXPECT_LE(e.StackInfo().size(), 64u);
    String t = TextePileException(e);
    // Each entry is a dollar sign, eight uppercase hex digits and CR LF, with at least one entry
    // required.
    EXPECT_TRUE(std::regex_match(rtl::ToUtf8(t), std::regex(R"((\$[0-9A-F]{8}\r\n)+)"))) << rtl::ToUtf8(t);
  }
  // sans is built after the capture is removed, so it must hold no stack and give an empty text.
  RetirerCapturePile();
  rtl::EConvertError sans(u"x");
  EXPECT_TRUE(sans.StackInfo().empty());
  EXPECT_EQ(TextePileException(sans), u"");
  U_ZYMException_Finaliser();
}

[[gnu::noinline]] void Marqueur(TBlocPile& bloc) {
  CapturerPile(bloc, 0);
  asm volatile("" ::: "memory");  // keeps the call from becoming a jump
}

TEST(PileAppel, SlotsAreOffsetsFromTheModuleBase) {
  TBlocPile bloc;
  // The nonzero fill proves that zeros found later were written by CapturerPile and were not there
  // before.
  bloc.fill(0xAB);
  Marqueur(bloc);
  Dl_info info{};
  // dladdr gives the load address of the module holding Marqueur. Subtracting it makes debut an
  // offset comparable with the slots, wherever the program was loaded.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&Marqueur), &info), 0);
  uintptr_t debut = reinterpret_cast<uintptr_t>(&Marqueur) - reinterpret_cast<uintptr_t>(info.dli_fbase);
  // The first slot is the return address inside Marqueur, as an offset of the test program.
  EXPECT_GT(bloc[0], debut);
  EXPECT_LT(bloc[0], debut + 4096);
  // Counts the used slots. If the block is full, n equals its size and the loop below checks
  // nothing.
  size_t n = 0;
  while (n < bloc.size() && bloc[n] != 0) ++n;
  for (size_t i = n; i < bloc.size(); ++i) EXPECT_EQ(bloc[i], 0u);  // zeroed after the last
}

TEST(PileAppel, FormatStopsAtTheFirstZeroSlot) {
  TBlocPile bloc{};
  bloc[0] = 0x1A2B;
  bloc[1] = 0xFFFFFFFF;
  bloc[3] = 0x5;  // after the end marker
  EXPECT_EQ(FormaterPile(bloc), u"$00001A2B\r\n$FFFFFFFF\r\n");
  bloc.fill(1);
  // No slot is zero, so the end of the block stops the output: 64 entries of 11 characters (dollar
  // sign, 8 digits, CR, LF) make 704.
  EXPECT_EQ(FormaterPile(bloc).size(), 64u * 11u);
  CapturerPile(bloc, 0);
  EXPECT_NE(bloc[0], 0u);
}

// Compteur raises the counter when built and lowers it when destroyed, so vivants tells how many
// reporters are alive.
TEST(RapporteurErreur, EmptiedAtStartAndFreedAtEnd) {
  struct Compteur : TRapporteurErreur {
    int* vie;
    explicit Compteur(int* v) : vie(v) { ++*vie; }
    ~Compteur() override { --*vie; }
    void Rapporter(void*, const std::exception&) override {}
  };
  int vivants = 0;
  RapporteurErreur = std::make_unique<Compteur>(&vivants);
  EXPECT_EQ(vivants, 1);
  U_ZYMException_Initialiser();
  // Initialising discards a reporter set earlier, so one that is meant to stay must be installed
  // afterwards.
  EXPECT_EQ(RapporteurErreur, nullptr);
  EXPECT_EQ(vivants, 0);
  RapporteurErreur = std::make_unique<Compteur>(&vivants);
  U_ZYMException_Finaliser();
  EXPECT_EQ(vivants, 0);
}

}  // namespace
