// The data layer's engine for a database held in one SQLite file: Jet SQL
// rewritten for SQLite, Jet's primary-key and index DDL emulated, results
// copied into the layer's in-memory datasets.
#pragma once

#include <memory>
#include <mutex>

#include "data/U_ZYMDAL.h"
#include "platform/sqlite/LiteDAC.h"

// Folder of the SQLite client library; empty: the system's library search.
String& RepertoireClientSQLite();

// Puts SQLite behind the TZYMDAL interface, so callers that hold a TZYMDAL reach this engine
// through the overrides. Each object has its own connection, query, lock and list of changed
// tables; none of these is shared between two engines. The static Adapter methods work on the text
// passed to them and have no engine object at hand, so they can be called without opening a
// database.
class TZYMMoteurSQLite : public TZYMDAL {
 public:
  TZYMMoteurSQLite();
  ~TZYMMoteurSQLite() override;

  const String& Source() const { return FSource; }
  void SetSource(const String& Valeur);
  const String& MotDePasse() const { return FMotDePasse; }
  // Only stores the text; a connection that is already open is not touched here.
  void SetMotDePasse(const String& Valeur) { FMotDePasse = Valeur; }
  String NomBaseDeDonnees;
  bool ConserverConnexion = true;

  String NomMoteur() const override { return u"SQLite"; }
  int32_t Executer(const String& Requete) override;
  int32_t Executer(const String& Requete, rtl::TStrings& Liste) override;
  // The text is rewritten in place: a caller that still needs the Jet wording must keep its own
  // copy.
  void AdapterRequete(String& Requete) override;
  void AdapterRequeteGeneree(String& Requete) override;
  void RemplirDataSet(db::TDataSet& DataSet, bool CreerChampsPersistants) override;
  String FormaterDateSQL(uint16_t Annee, uint16_t Mois, uint16_t Jour, rtl::TDateTime Valeur) override;
  void DebutBlocTransactionnel() override;
  void FinBlocTransactionnel() override;
  void Rafraichir() override;
  void OuvrirConnexion() override;
  void FermerConnexion() override;
  // Dest is null when the argument is left out. C++ takes a default argument from the static type
  // used for the call, so a default given in a base declaration has to stay the same as this one.
  void CreerTable(bool AjouterIndex, db::TDataSet& Source, db::TDataSet* Dest = nullptr) override;
  void DetruireTable(db::TDataSet& DataSet) override;
  void OuvrirTable(db::TDataSet& DataSet) override;
  void ViderTable(const String& Table) override;
  void Ajouter(db::TDataSet& DataSet, const rtl::Variant& ValeurChamps) override;
  void Modifier(db::TDataSet& DataSet, const String& ChampsModifies, const rtl::TStrings& ChampsClePrimaireModifies,
                const rtl::Variant& ModifiesValeurChamps) override;
  void Supprimer(db::TDataSet& DataSet) override;
  void EnvoyerRequete(const String& Requete) override;
  void ExecuterSQL(db::TDataSet& DataSet, const String& Requete, bool CreerChampsPersistants,
                   bool ForcerAdapterRequete, bool ForcerSynchrone, bool ForcerEnvoi) override;
  int32_t ExecuterSQLInsert(db::TDataSet& DataSet, const String& Requete, bool RenvoyerAutoInc) override;
  // The caller owns the returned dataset.
  std::unique_ptr<db::TDataSet> ObtenirDataSetReference(db::TDataSet& DataSet, const String& ChampsClePrimaire) override;
  bool BaseDeDonneesExiste(const String& NomBase) override;
  void ObtenirListeTables(rtl::TStrings& Liste) override;
  void RenseignerTableDetail(db::TDataSet& DataSet, const String& ChampsCle, const rtl::Variant& ValeursCle) override;
  void RecupererEnregistrements(db::TDataSet& DataSet, db::TDataSet& DataSetReference, const String& ChampsClePrimaire,
                                const rtl::TStrings& ValeurClesPrimaires) override;
  bool ChargerEnregistrement(db::TDataSet& DataSet, const String& ChampsIndex,
                             const std::vector<TVarRec>& KeyValues) override;
  rtl::Variant ObtenirValeurChamp(db::TDataSet& DataSet, db::TDataSet& DataSetReference, int NoZYMDataSetChamp,
                                  int NoDataSetChamp) override;
  // A constant, whatever the dataset holds: do not read it as a real count of matching records.
  int32_t NbEnregFindKey(db::TDataSet&) override { return 1; }

  // The rewriting steps, in the order AdapterRequete applies them.
  static void AdapterTypesColonnes(String& Requete);
  // SQLite has no date storage class; its date functions work on text or numbers, unlike Jet's.
  static void AdapterFonctionsDate(String& Requete);
  static void AdapterMid(String& Requete);
  // Jet joins texts with &, which SQLite reads as a bitwise AND; its own operator is ||.
  static void AdapterConcatenation(String& Requete);
  // Jet names the table in DROP INDEX with an ON clause, which SQLite's grammar does not accept.
  static void AdapterDropIndex(String& Requete);
  // Jet's True is -1, whereas SQLite keeps booleans as integers and its TRUE is 1.
  static void AdapterBooleens(String& Requete);
  // Jet's double-quoted texts become SQLite's single-quoted ones.
  static void AdapterLitteraux(String& Requete);

  // Tables whose structure changed since the last Rafraichir.
  const rtl::TStringList& ListeTablesModifie() const { return FListeTablesModifie; }

 protected:
  // Deliberately empty: a time-out passed through this hook has no effect on this engine.
  void AppliquerTimeOut(int32_t) override {}

 private:
  litedac::TLiteConnection& ObtenirConnexion();
  litedac::TLiteQuery& ObtenirRequete();
  void LibererRequete();
  void ExecuterOrdre();
  // Hands over a query that belongs to the caller, separate from the FLiteQuery member.
  std::unique_ptr<litedac::TLiteQuery> CreerSQLiteAlimentation(db::TDataSet& DataSet, const String& Texte, bool Adapter,
                                                               bool CreerChamps);
  void CopierEnregistrements(litedac::TLiteQuery& Requete, db::TDataSet& DataSet);
  void MarquerTableModifiee(const String& Table);
  void ReecrireIndex(String& Texte);
  void RelireStructure(const String& Table);
  bool TableExiste(const String& Table);
  void FermerSiNonConserve();

  // Must stay declared before FLiteQuery: members are destroyed in reverse order, so the query
  // goes first, while its connection still exists.
  std::unique_ptr<litedac::TLiteConnection> FLiteConnection;
  std::unique_ptr<litedac::TLiteQuery> FLiteQuery;
  String FSource;
  String FMotDePasse;
  rtl::TStringList FListeTablesModifie;
  // Recursive, so a thread that already holds it can lock it again without blocking itself; it
  // must then unlock as many times as it locked.
  std::recursive_mutex SCTransactionSQLiteEnCours;
  int64_t FDernierIdInsere = 0;
};
