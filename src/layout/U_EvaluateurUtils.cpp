/*
 * Text helpers that prepare a formula for evaluation by swapping operator texts and single
 * characters for others. They keep no state, and each returns a new string or a plain answer.
 */
#include "layout/U_EvaluateurUtils.h"

String TUtilEvaluateur::RemplacerOperateursArobase(const String& S) {
  String resultat;
  resultat.reserve(S.size());
  size_t debut = 0;
  bool dansGuillemets = false;
  while (debut <= S.size()) {
    size_t fin = S.find(u'"', debut);
    String partie = S.substr(debut, fin == String::npos ? String::npos : fin - debut);
    if (dansGuillemets) {
      for (char16_t c : partie) {
        if (c == u'(') resultat.push_back(char16_t(20));
        else if (c == u')') resultat.push_back(char16_t(21));
        else if (c == u'[') resultat += u"#22";
        else if (c == u']') resultat += u"#23";
        else resultat.push_back(c);
      }
    } else {
      partie = rtl::AnsiUpperCase(partie);
      // Whole texts are replaced in table order: a@et"(b" becomes A&"(b", with that bracket
      // carried as character 20.
      for (const TEnregConvert& conv : ConversionsArobase)
        partie = rtl::StringReplaceAll(partie, conv.Texte, String(1, conv.Code));
      resultat += partie;
    }
    // No further quote ends the scan, so after an unclosed quote the rest counts as quoted.
    if (fin == String::npos) break;
    resultat.push_back(u'"');
    dansGuillemets = !dansGuillemets;
    debut = fin + 1;
  }
  return resultat;
}

String TUtilEvaluateur::Remplacer(const String& S, std::initializer_list<TRemplacementCaractere> Remplacements) {
  String resultat = S;
  for (char16_t& c : resultat) {
    for (const TRemplacementCaractere& r : Remplacements) {
      if (c == r.Ancien) {
        c = r.Nouveau;
        // One replacement per character at most, so a swap of two characters works.
        break;
      }
    }
  }
  return resultat;
}

String TUtilEvaluateur::Remplacer(const String& S, char16_t Ancien, char16_t Nouveau) {
  return Remplacer(S, {{Ancien, Nouveau}});
}

bool TUtilEvaluateur::CommencePar(rtl::StringView S, rtl::StringView Prefix) {
  return S.substr(0, Prefix.size()) == Prefix;
}
