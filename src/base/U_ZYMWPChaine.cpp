#include "base/U_ZYMWPChaine.h"

String ShortStringVersTexte(const ShortString& S) {
  return rtl::FromAnsi(std::string_view(reinterpret_cast<const char*>(S.data() + 1), S[0]));
}

void TZYMWPChaine::ConvertirEnShortString(const String& Chaine, ShortString& Result) {
  if (Chaine.size() > 255)
    throw EZYMWPTailleChaineException(
        u"La chaine ne peut pas être convertie car elle dépasse les 255 caractères.");
  Result.fill(0);
  // One ANSI byte per UTF-16 unit, so that the length byte counts the characters.
  for (size_t i = 0; i < Chaine.size(); ++i) {
    std::string b = rtl::ToAnsi(rtl::StringView(&Chaine[i], 1));
    Result[i + 1] = b.empty() ? '?' : static_cast<uint8_t>(b[0]);
  }
  Result[0] = static_cast<uint8_t>(Chaine.size());
}
