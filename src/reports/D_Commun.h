// The reports' data module: opens Jet and MySQL connections, turns a Jet
// SQL text into an open dataset on either kind, and gives the labels of the
// DSN norm from four reference tables cached in memory.
#pragma once

#include <initializer_list>
#include <memory>

#include "platform/db/CustomConnection.h"
#include "platform/db/DataSet.h"
#include "platform/memtable/MemTable.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/String.h"

class TDataModuleCommun {
 public:
  // The reference database on a Jet file or a MySQL server; the connection
  // is open once the module exists (its failure fails the creation).
  static std::unique_ptr<TDataModuleCommun> CreateJet(const String& CheminBase, const String& DbName,
                                                      const String& Mdp);
  static std::unique_ptr<TDataModuleCommun> CreateMySql(const String& Serveur, const String& Base,
                                                        const String& Utilisateur, const String& MotDePasse);
  ~TDataModuleCommun();
  TDataModuleCommun(const TDataModuleCommun&) = delete;
  TDataModuleCommun& operator=(const TDataModuleCommun&) = delete;

  // Replace the connection held in Connexion by a new one, opened. DbName is
  // not used. On failure Connexion is left empty.
  static void InitParametresBaseJet(std::unique_ptr<db::TCustomConnection>& Connexion, const String& CheminBase,
                                    const String& DbName, const String& Mdp);
  // Serveur is "host[:port]" (3306 by default).
  static void InitParametresBaseMySql(std::unique_ptr<db::TCustomConnection>& Connexion, const String& Serveur,
                                      const String& Base, const String& Utilisateur, const String& MotDePasse);

  // An open dataset of the Jet-dialect SQL on the connection; the caller owns it.
  static std::unique_ptr<db::TDataSet> CreerDataSetRequete(db::TCustomConnection* Connexion, const String& Requete);
  // The same after Format(Requete, Args): %s takes a text, %d an integer.
  static std::unique_ptr<db::TDataSet> CreerDataSetRequete(db::TCustomConnection* Connexion, const String& Requete,
                                                           std::initializer_list<rtl::FormatArg> Args);

  String LibelleBlocDsn(const String& Bloc, bool AffichageCode);
  String LibelleRubrique(const String& Rubrique, bool AffichageCode);
  // Empty when the rubric takes no coded value or its list has no rows.
  String LibelleRubriqueValeur(const String& Rubrique, const String& Valeur, bool AffichageCode);
  bool EstTypeDate(const String& Segment);

  memtable::TkbmMemTable& TableBlocDsn();
  memtable::TkbmMemTable& TableCodeTypePers();
  memtable::TkbmMemTable& TableDsnControle();
  memtable::TkbmMemTable& TableListeDsn();

  db::TCustomConnection* ConnexionCommun() const { return FConnexionCommun.get(); }

 private:
  TDataModuleCommun() = default;
  void ChargerTableCache(std::unique_ptr<memtable::TkbmMemTable>& Table, const String& NomTable,
                         const String& Colonnes, const String& NomIndex, const String& ChampsIndex,
                         const String& Condition);

  std::unique_ptr<memtable::TkbmMemTable> FKbmMemtableBlocDsn;
  std::unique_ptr<memtable::TkbmMemTable> FKbmMemTableListeDsn;
  std::unique_ptr<memtable::TkbmMemTable> FKbmMemTableDsnControle;
  std::unique_ptr<memtable::TkbmMemTable> FKbmMemTableCodeTypePers;
  std::unique_ptr<db::TCustomConnection> FConnexionCommun;
};
