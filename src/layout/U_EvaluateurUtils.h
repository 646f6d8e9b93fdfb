// Text routines of the formula evaluator and its table of "@" operators.
#pragma once

#include <array>
#include <initializer_list>

#include "platform/rtl/String.h"

// One "@" operator (or two-character comparison) and the character that
// stands for it once the formula is translated.
struct TEnregConvert {
  const char16_t* Texte;
  char16_t Code;
};

// The order matters: each text is replaced in turn, so "@XOU" must go
// before "@OU".
inline constexpr std::array<TEnregConvert, 19> ConversionsArobase = {{
    {u"@ET", 38},    {u"@XOU", 1},  {u"@NON", 2},  {u"@OU", 124},  {u">=", 3},
    {u"<=", 4},      {u"<>", 5},    {u"@LN", 6},   {u"@MIN", 7},   {u"@MAX", 8},
    {u"@ABS", 14},   {u"@ARR", 15}, {u"@TRONQ", 16}, {u"@ARM", 17}, {u"@ART", 18},
    {u"@ARE", 24},   {u"@DIV", 25}, {u"@MOD", 26}, {u"@AR3", 27},
}};

struct TRemplacementCaractere {
  char16_t Ancien;
  char16_t Nouveau;
};

class TUtilEvaluateur {
 public:
  TUtilEvaluateur() = delete;

  // Quoted parts keep their quotes and get "(" ")" carried as the characters
  // 20 and 21, "[" "]" as "#22" "#23"; the rest is upper-cased and every
  // operator text of the table becomes its code.
  static String RemplacerOperateursArobase(const String& S);
  static String Remplacer(const String& S, std::initializer_list<TRemplacementCaractere> Remplacements);
  static String Remplacer(const String& S, char16_t Ancien, char16_t Nouveau);
  static bool CommencePar(rtl::StringView S, rtl::StringView Prefix);
};
