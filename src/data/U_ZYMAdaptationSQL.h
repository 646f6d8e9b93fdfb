// Rewriting of Jet-dialect SQL text for the other engines, by text surgery
// on the order. Every operation rewrites its text in place and keeps no state.
#pragma once

#include "platform/rtl/String.h"

// Adjustments shared by several engines.
class ZYMAdaptationSQL {
 public:
  ZYMAdaptationSQL() = delete;

  // CONCAT(a, b, ...) -> (a& b& ...)
  static void RemplacerConcat(String& Requete);
  // After the first WHERE: = NULL / <> NULL -> IS NULL / IS NOT NULL.
  static void RemplacerConditionNull(String& Requete);
  // Jet wildcards of LIKE patterns (* ?) -> SQL ones (% _); SQLite also loses [ ].
  static void RemplacerConditionLike(String& Requete, bool MoteurSQLite);
  // SELECT TOP n ... -> SELECT ... LIMIT n
  static void RemplacerTopEnLimit(String& Requete);
};

// Jet -> MySQL.
class Jet2MySQL : public ZYMAdaptationSQL {
 public:
  Jet2MySQL() = delete;

  // The whole rewriting; raises rtl::Exception on a TIMESERIAL it cannot express.
  static void Transformer(String& Requete);
  static void RetirerEtoileDelete(String& Requete);
  static void RetirerCrochets(String& Requete);
  static void RemplacerDateSerial(String& Requete);
  // Escapes the content of every quoted literal the MySQL way.
  static void GererCaractereEchappement(String& Requete);
  static void RemplacerTopEnLimit(String& Requete) { ZYMAdaptationSQL::RemplacerTopEnLimit(Requete); }
};

// Jet -> SQLite (the SQLite engine's own chain does the rest).
class Jet2SQLite : public ZYMAdaptationSQL {
 public:
  Jet2SQLite() = delete;
  static void RemplacerTopEnLimit(String& Requete) { ZYMAdaptationSQL::RemplacerTopEnLimit(Requete); }
};
