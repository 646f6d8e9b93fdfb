// The DSN text file as the printout reads it: one rubric per line, the code
// before the first comma and the value after it, and the heading of each
// block instance. The lookups a heading needs come from the report, so the
// reading rules stand without a database.
#pragma once

#include <functional>

#include "platform/rtl/String.h"
#include "platform/rtl/StringList.h"

// One line of the file.
struct TLigneDsn {
  String Rubrique;
  String Valeur;  // single quotes removed
};

class TLectureDsn {
 public:
  // Rubric codes with a role in the headings.
  static constexpr const char16_t* RubriqueNumeroOrdre = u"S20.G00.05.004";
  static constexpr const char16_t* BlocDeclaration = u"S20.G00.05";
  static constexpr const char16_t* BlocEtablissement = u"S21.G00.11";
  static constexpr const char16_t* BlocSalarie = u"S21.G00.30";
  static constexpr const char16_t* BlocContrat = u"S21.G00.40";
  static constexpr const char16_t* BlocModifContrat = u"S21.G00.41";
  static constexpr const char16_t* BlocVersement = u"S21.G00.50";

  // The file's lines: a byte-order mark chooses the encoding, else
  // Windows-1252; CRLF, LF and CR all end a line.
  static void ChargerLignes(const String& Chemin, TStringList& Lignes);
  // Empty or blanks only: such a line carries no rubric and is passed over.
  static bool EstLigneVide(const String& Ligne);
  // Split at the first comma; without one the whole line is the code.
  static TLigneDsn DecouperLigne(const String& Ligne);
  // "032024" -> "03/2024", "01012024" -> "01/01/2024"; an empty value stays empty.
  static String FormaterDateDsn(const String& Valeur);
  // The first ten characters of a rubric code.
  static String Bloc(const String& Rubrique);
  // A rubric opens a block instance when its block differs from the previous
  // rubric's, or when a block repeats (its code is not greater than the previous one).
  static bool NouveauBloc(const String& RubriquePrecedente, const String& Rubrique);

  // Lookups of the headings (all required before TitreRupture).
  std::function<String(const String& Bloc)> LibelleBloc;           // without the code
  std::function<String(const String& Nic)> TitreEtablissement;
  std::function<String(const String& Nir)> TitreSalarie;
  std::function<void(const String& NumeroOrdre)> SurNumeroOrdre;   // the declaration's number was read

  // The heading of the block instance the rubric belongs to; keeps the
  // previous rubric and heading between calls.
  String TitreRupture(const String& Rubrique, const String& ValeurImprimee);
  void Reinitialiser();
  const String& RubriquePrecedente() const { return FRubriquePrecedente; }
  const String& TitrePrecedent() const { return FTitrePrecedent; }

 private:
  String FRubriquePrecedente;
  String FTitrePrecedent;
};
