// Direct access to a MySQL server connection without the logical-database
// layer. Every operation writes a trace line first; the objects created
// belong to the caller.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/mysql/MySQLDAC.h"

class ZYMMySqlBdd {
 public:
  ZYMMySqlBdd() = delete;

  // With CompatibiliteJET the text is Jet SQL, rewritten first.
  static std::unique_ptr<mysqlc::TMySQLQuery> CreerRequeteMySQL(mysqlc::TMySQLDatabase* Base, String Requete,
                                                                bool CompatibiliteJET);
  static std::unique_ptr<mysqlc::TMySQLQuery> CreerRequete(mysqlc::TMySQLDatabase* Base, const String& Requete,
                                                           bool Ouvrir);
  static void ExecuterSQL(mysqlc::TMySQLDatabase* Base, String Requete, bool CompatibiliteJET);
  static std::unique_ptr<mysqlc::TMySQLTable> CreerTable(mysqlc::TMySQLDatabase* Base, const String& Table,
                                                         const String& Index, bool Ouvrir);
  static int32_t CompterNbEnregTable(mysqlc::TMySQLDatabase* Base, const String& Table);
  static int32_t CompterNbEnregTable(mysqlc::TMySQLTable& Table);
  static int32_t CompterNbEnregRequete(mysqlc::TMySQLDatabase* Base, const String& Requete);
  static bool ExisteTable(mysqlc::TMySQLDatabase* Base, const String& Table);
  static bool ExisteChamp(mysqlc::TMySQLDatabase* Base, const String& Table, const String& Champ);
  static bool ExisteIndex(mysqlc::TMySQLDatabase* Base, const String& Table, const String& Index);

  static bool EstTableVide(mysqlc::TMySQLTable& Table);
  static void AjouterEnreg(mysqlc::TMySQLTable& Table);
  static void EditerEnreg(mysqlc::TMySQLTable& Table);
  static void ValiderEnreg(mysqlc::TMySQLTable& Table);
  static void SupprimerEnreg(mysqlc::TMySQLTable& Table);
  // Reopens the query and comes back to the record whose Champ starts with
  // the value it had (or to the first record).
  static void RafraichirRequete(mysqlc::TMySQLQuery& Requete, const String& Champ);

  // Creates the database (latin1), then runs the script on the destination;
  // gives the script's error text.
  static String CreerBase(mysqlc::TMySQLDatabase* Creation, mysqlc::TMySQLDatabase* Destination,
                          const String& Base, const String& FichierSQL);
  // Runs a script file statement by statement; failures only fill Erreurs.
  static void ExecuterRequeteFichier(mysqlc::TMySQLDatabase* Base, const String& Fichier, String& Erreurs);
};
