// DSN files come from outside: whatever the bytes, reading them must give
// lines, rubrics and headings without a crash, and keep the reader's rules.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "reports/U_LectureDsn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TStringList Lignes;
  Lignes.LoadFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));

  TLectureDsn Lecture;
  Lecture.LibelleBloc = [](const String& b) { return b; };
  Lecture.TitreEtablissement = [](const String& nic) { return u"E " + nic; };
  Lecture.TitreSalarie = [](const String& nir) { return u"S " + nir; };
  String Numero;
  Lecture.SurNumeroOrdre = [&Numero](const String& n) { Numero = n; };

  for (int i = 0; i < Lignes.Count(); ++i) {
    const String Ligne = Lignes[i];
    if (TLectureDsn::EstLigneVide(Ligne)) continue;
    const TLigneDsn l = TLectureDsn::DecouperLigne(Ligne);
    if (l.Valeur.find(u'\'') != String::npos) __builtin_trap();
    if (l.Rubrique.find(u',') != String::npos) __builtin_trap();
    if (l.Rubrique.size() + l.Valeur.size() > Ligne.size()) __builtin_trap();
    if (TLectureDsn::Bloc(l.Rubrique).size() > 10) __builtin_trap();
    const String Date = TLectureDsn::FormaterDateDsn(l.Valeur);
    if (Date.size() > 10) __builtin_trap();
    const bool Nouveau = TLectureDsn::NouveauBloc(Lecture.RubriquePrecedente(), l.Rubrique);
    const String TitreAvant = Lecture.TitrePrecedent();
    const String Titre = Lecture.TitreRupture(l.Rubrique, Date);
    if (Lecture.RubriquePrecedente() != l.Rubrique) __builtin_trap();
    // A line that opens no block instance keeps the previous heading.
    if (!Nouveau && Titre != TitreAvant) __builtin_trap();
  }
  return 0;
}
