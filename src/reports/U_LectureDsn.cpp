/*
 * Reads DSN lines, splits them into code and value, and works out the heading of the block each
 * rubric belongs to. TitreRupture remembers the last rubric and heading, so rubrics must be passed
 * in file order and Reinitialiser called before another file is read.
 */
#include "reports/U_LectureDsn.h"

void TLectureDsn::ChargerLignes(const String& Chemin, TStringList& Lignes) {
  Lignes.Clear();
  Lignes.DefaultEncoding = rtl::TEncoding::Ansi;
  Lignes.LoadFromFile(Chemin);
}

bool TLectureDsn::EstLigneVide(const String& Ligne) {
  for (char16_t c : Ligne)
    if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') return false;
  return true;
}

// Only the first comma separates, so later ones stay in the value: "S21.G00.30.002,'A, B'" gives
// the value "A, B".
TLigneDsn TLectureDsn::DecouperLigne(const String& Ligne) {
  TLigneDsn Resultat;
  const size_t Virgule = Ligne.find(u',');
  if (Virgule == String::npos) {
    Resultat.Rubrique = Ligne;
    return Resultat;
  }
  Resultat.Rubrique = Ligne.substr(0, Virgule);
  Resultat.Valeur.reserve(Ligne.size() - Virgule - 1);
  for (size_t i = Virgule + 1; i < Ligne.size(); ++i)
    if (Ligne[i] != u'\'') Resultat.Valeur += Ligne[i];
  return Resultat;
}

String TLectureDsn::FormaterDateDsn(const String& Valeur) {
  // A date rubric left empty in the file would otherwise print as "//".
  if (Valeur.empty()) return String();
  if (Valeur.size() == 6) return rtl::Copy(Valeur, 1, 2) + u"/" + rtl::Copy(Valeur, 3, 4);
  return rtl::Copy(Valeur, 1, 2) + u"/" + rtl::Copy(Valeur, 3, 2) + u"/" + rtl::Copy(Valeur, 5, 4);
}

String TLectureDsn::Bloc(const String& Rubrique) { return rtl::Copy(Rubrique, 1, 10); }

// After S21.G00.30.006, a code S21.G00.30.001 opens a new instance of the same block, and so does
// the same code read twice in a row.
bool TLectureDsn::NouveauBloc(const String& RubriquePrecedente, const String& Rubrique) {
  return Bloc(Rubrique) != Bloc(RubriquePrecedente) || Rubrique <= RubriquePrecedente;
}

void TLectureDsn::Reinitialiser() {
  FRubriquePrecedente.clear();
  FTitrePrecedent.clear();
}

String TLectureDsn::TitreRupture(const String& Rubrique, const String& ValeurImprimee) {
  // The order number is announced before the heading is built, so a title lookup called below can
  // already make use of it.
  if (Rubrique == RubriqueNumeroOrdre && SurNumeroOrdre) SurNumeroOrdre(ValeurImprimee);

  String Titre = FTitrePrecedent;
  // The heading is computed once, from the value of the rubric that opens the block; later rubrics
  // of that block get the stored one back. After a reset the previous block is empty, so the first
  // rubric opens one.
  if (NouveauBloc(FRubriquePrecedente, Rubrique)) {
    const String CodeBloc = Bloc(Rubrique);
    Titre = LibelleBloc ? LibelleBloc(CodeBloc) : CodeBloc;
    if (CodeBloc == BlocDeclaration)
      Titre += u" " + ValeurImprimee;
    else if (CodeBloc == BlocEtablissement)
      Titre = TitreEtablissement ? TitreEtablissement(ValeurImprimee) : Titre;
    else if (CodeBloc == BlocSalarie)
      Titre = TitreSalarie ? TitreSalarie(ValeurImprimee) : Titre;
    else if (CodeBloc == BlocContrat || CodeBloc == BlocVersement)
      Titre += u" du " + ValeurImprimee;
    else if (CodeBloc == BlocModifContrat)
      Titre += u" au " + ValeurImprimee;
  }
  FTitrePrecedent = Titre;
  FRubriquePrecedente = Rubrique;
  return Titre;
}
