// Direct access to an ADO connection (Jet files) without the logical-database
// layer. Every operation writes a trace line first; the objects created
// belong to the caller.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ado/ADODB.h"

class ZYMAdoBdd {
 public:
  ZYMAdoBdd() = delete;

  static std::unique_ptr<ado::TADOQuery> CreerRequete(ado::TADOConnection* Connexion, const String& Requete,
                                                      bool Ouvrir);
  static std::unique_ptr<ado::TADOTable> CreerTable(ado::TADOConnection* Connexion, const String& Table,
                                                    const String& Index, bool Ouvrir);
  static void ExecuterSQL(ado::TADOConnection* Connexion, const String& Requete);
  static int32_t CompterNbEnregTable(ado::TADOConnection* Connexion, const String& Table);
  static int32_t CompterNbEnregRequete(ado::TADOConnection* Connexion, const String& Requete);
  // False whenever the probe query cannot be opened.
  static bool ExisteTable(ado::TADOConnection* Connexion, const String& Table);

  // The connection string with its passwords masked, and "|".
  static String PrefixeConnexion(const ado::TADOConnection* Connexion);
};
