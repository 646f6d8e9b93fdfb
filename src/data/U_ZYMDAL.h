// The abstract database engine of the data layer, its exception and the
// logical database that owns one engine and holds the schema of its tables.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/U_ZYMType.h"
#include "platform/db/DataSet.h"
#include "platform/memtable/MemTable.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"

class TZYMDataBase;

// The data layer's exception: its message goes to the log as soon as it is
// created, so a failure shows there even when a caller catches it.
class TZYMDALException : public rtl::Exception {
 public:
  explicit TZYMDALException(const String& Msg);
};

// Separator of the values of one record travelling inside one string.
inline constexpr const char16_t* SeparateurValeurs = u"£¤";

// What AttribuerValeurChamp asks of a data-layer dataset: which string
// fields keep their trailing blanks (the in-memory dataset base implements it).
class TZYMDataSetBlancs {
 public:
  virtual ~TZYMDataSetBlancs() = default;
  virtual bool IgnorerTrimRight() const = 0;
  virtual bool IgnorerTrimRightSurChamp(const String& NomChamp) const = 0;
};

// What the engines and the SQL builders ask of a data-layer dataset. A plain
// dataset without it stands for the table of its component name, with no
// key and no autoincrement field of its own.
class TZYMDataSetMoteur : public TZYMDataSetBlancs {
 public:
  virtual String NomTable() const = 0;
  // ";" list; empty: the table's primary key from the schema.
  virtual String ChampsClePrimaire() const { return String(); }
  virtual String ChampAutoInc() const { return String(); }
  virtual bool ChampAutoIncForce() const { return false; }
  virtual bool ChampsPersistantsExiste() const = 0;
  // A query dataset, and whether its edits go to its table.
  virtual bool EstRequete() const { return false; }
  virtual bool RequestLive() const { return false; }
  // Handlers of the dataset and of its fields, and its master link, set
  // aside while the engine fills it.
  virtual void SuspendreEvenements() {}
  virtual void RestaurerEvenements() {}
  virtual void DetacherMaitre() {}
  virtual void RattacherMaitre() {}
  bool IgnorerTrimRight() const override { return false; }
  bool IgnorerTrimRightSurChamp(const String&) const override { return false; }
};

// Command time-out classes: 10, 30, 60 and 90 seconds.
enum class TTimeOut { tmCourt, tmNormal, tmLong, tmTresLong };
int32_t MillisecondesTimeOut(TTimeOut t);

// The engine kinds a logical database can create.
enum class TTypeMoteurZYM { Jet, MySQL, SQLite, WebService };

struct TChampValeur {
  String Parametre;
  String Champ;
  rtl::Variant Valeur;
};

struct TZYMQueryInfos {
  String Chaine;
  std::vector<TChampValeur> ChampsValeurs;
  std::vector<String> Tables;
};

class TZYMDAL {
 public:
  TZYMDAL() = default;
  virtual ~TZYMDAL() = default;
  TZYMDAL(const TZYMDAL&) = delete;
  TZYMDAL& operator=(const TZYMDAL&) = delete;

  // Stores a text into a field of any dataset by the field's type. "NULL"
  // in any case clears the field. A text that does not convert raises the
  // run time's conversion error and leaves the field as it was; a field
  // type without a rule raises "Champ: \"%s\". Type de champ inexistant !".
  static void AttribuerValeurChamp(db::TField& Field, const String& Valeur);

  // --- The contract. Every operation without a body here raises the run
  // time's abstract-method error on an engine that does not supply it.
  virtual String NomMoteur() const = 0;
  virtual TTypeMoteurZYM TypeMoteur() const;
  virtual int32_t Executer(const String& Requete);
  // Rows as their values joined by "£¤", in column order.
  virtual int32_t Executer(const String& Requete, rtl::TStrings& Liste);
  virtual void AdapterRequete(String& Requete);
  virtual void RemplirDataSet(db::TDataSet& DataSet, bool CreerChampsPersistants);
  virtual void AdapterRequeteGeneree(String& Requete);
  // Year, month and day are all 0 for a time alone.
  virtual String FormaterDateSQL(uint16_t Annee, uint16_t Mois, uint16_t Jour, rtl::TDateTime Valeur);
  virtual void DebutBlocTransactionnel();
  virtual void FinBlocTransactionnel();
  virtual void Rafraichir();
  virtual void OuvrirConnexion();
  virtual void FermerConnexion();
  virtual void CreerTable(bool AjouterIndex, db::TDataSet& ZYMDataSetSource, db::TDataSet* ZYMDataSetDest = nullptr);
  virtual void DetruireTable(db::TDataSet& DataSet);
  virtual void OuvrirTable(db::TDataSet& DataSet);
  virtual void ViderTable(const String& Table);
  // ValeurChamps: one element per field, or Null for the current values.
  virtual void Ajouter(db::TDataSet& DataSet, const rtl::Variant& ValeurChamps);
  virtual void Modifier(db::TDataSet& DataSet, const String& ChampsModifies, const rtl::TStrings& ChampsClePrimaireModifies,
                        const rtl::Variant& ModifiesValeurChamps);
  virtual void Supprimer(db::TDataSet& DataSet);
  virtual void EnvoyerRequete(const String& Requete);
  virtual void EnvoyerRequeteParametree(const TZYMQueryInfos& QueryInfos);
  virtual void ExecuterSQL(db::TDataSet& DataSet, const String& Requete, bool CreerChampsPersistants,
                           bool ForcerAdapterRequete, bool ForcerSynchrone, bool ForcerEnvoi);
  virtual int32_t ExecuterSQLInsert(db::TDataSet& DataSet, const String& Requete, bool RenvoyerAutoInc);
  // A prepared query, not open, owned by the caller.
  virtual std::unique_ptr<db::TDataSet> ObtenirDataSetReference(db::TDataSet& DataSet, const String& ChampsClePrimaire);
  virtual bool BaseDeDonneesExiste(const String& NomBase);
  virtual void ObtenirListeTables(rtl::TStrings& Liste);
  virtual void RenseignerTableDetail(db::TDataSet& DataSet, const String& ChampsCle, const rtl::Variant& ValeursCle);
  virtual void RecupererEnregistrements(db::TDataSet& DataSet, db::TDataSet& DataSetReference,
                                        const String& ChampsClePrimaire, const rtl::TStrings& ValeurClesPrimaires);
  virtual bool ChargerEnregistrement(db::TDataSet& DataSet, const String& ChampsIndex,
                                     const std::vector<TVarRec>& KeyValues);
  virtual rtl::Variant ObtenirValeurChamp(db::TDataSet& DataSet, db::TDataSet& DataSetReference,
                                          int NoZYMDataSetChamp, int NoDataSetChamp);
  virtual int32_t NbEnregFindKey(db::TDataSet& Table);

  // --- Literals and generated orders shared by every engine.
  String ValeurChamp(db::TField& F, const String& Valeur, bool GererCaractereEchap);
  String RecupererValeurChamp(db::TField& F, bool GererCaractereEchap);
  String ValeurSQLVariant(db::TField& F, const rtl::Variant& Valeur, bool GererCaractereEchap);
  void RemplirChamps(db::TDataSet& DataSet, const String& ChampsARemplir);
  void EnvoyerRequeteInsert(db::TDataSet& DataSet, const rtl::Variant& ArrayValeurChamps);
  void EnvoyerRequeteUpdate(db::TDataSet& DataSet, const String& ChampsModifies,
                            const rtl::TStrings& ChampsClePrimaireModifies, const rtl::Variant& ArrayValeurChamps);
  void EnvoyerRequeteDelete(db::TDataSet& DataSet);
  String NomTableMotReserve(const String& NomTable) const;
  String NomChampMotReserve(const String& NomChamp) const;
  String ConstruireSelect(db::TDataSet& DataSet, const String& Champs, bool AdapterGeneree);
  String ConstruireSelectCles(db::TDataSet& DataSet, const String& ChampsCle, const rtl::Variant& Valeurs);
  String ConstruireSelectListeCles(db::TDataSet& DataSet, const String& ChampsCle, const rtl::TStrings& ListeCles);
  String ConstruireInsert(db::TDataSet& DataSet, const rtl::Variant& Valeurs);
  String ConstruireUpdate(db::TDataSet& DataSet, const String& ChampsModifies, const rtl::Variant& Valeurs,
                          const rtl::TStrings& ChampsClePrimaireModifies);
  String ConstruireDelete(db::TDataSet& DataSet);
  String ConditionClePrimaire(db::TDataSet& DataSet);
  String ConditionCleOrigine(db::TDataSet& DataSet, const rtl::TStrings& ChampsClePrimaireModifies,
                             const rtl::Variant& Valeurs);
  void AjouterAliasColonnes(String& Requete, bool TransformerJet);
  void AdapterRequeteJet(String& Requete);
  void AdapterRequeteSQLite(String& Requete);
  void RemplirDataSetProtege(db::TDataSet& DataSet, bool CreerChampsPersistants);
  void ActiverBlocSynchronisation();
  void DesactiverBlocSynchronisation();

  // The table a dataset stands for, and its key fields (";" list: the
  // dataset's own, else the schema's primary key).
  static String NomTableDataSet(const db::TDataSet& DataSet);
  String ChampsCleDataSet(db::TDataSet& DataSet);

  TTimeOut TimeOut() const { return FTimeOut; }
  // A new class is applied through AppliquerTimeOut; the same one does nothing.
  void SetTimeOut(TTimeOut Valeur);

  bool BlocTransactionnelActif() const { return FBlocTransactionnelActif; }
  bool BlocSynchronisationActif() const { return FBlocSynchronisationActif; }

  int32_t NbEnregLecture = 0;
  bool GestionCaractereEchappement = true;
  TZYMDataBase* ZYMDataBaseReliee = nullptr;
  TZYMDataBase* ZYMDatabaseSynchro = nullptr;
  bool ChampAutoAIgnorer = false;
  bool SynchroEffectuee = false;
  bool RequeteDejaAdaptee = false;
  // The component name, for messages.
  String Name;

 protected:
  virtual void AppliquerTimeOut(int32_t Millisecondes) = 0;
  // Names between grave accents instead of brackets (MySQL servers).
  virtual bool NomsEntreAccentsGraves(bool PourChamp) const;
  // Raises "Bloc transactionnel est déjà actif !" when a block is open,
  // else marks one open.
  void ActiverBlocTransactionnel();
  void TerminerBlocTransactionnel() { FBlocTransactionnelActif = false; }
  [[noreturn]] void NonGere(const String& Operation) const;

  bool FBlocSynchronisationActif = false;

 private:
  String ValeurCle(db::TDataSet& DataSet, db::TField& F, const rtl::Variant& Valeur);

  TTimeOut FTimeOut = TTimeOut::tmCourt;
  bool FBlocTransactionnelActif = false;
};

// A named logical database: its engine, the schema of its tables read from a
// structure file, and the services it gives the datasets bound to it.
class TZYMDataBase {
 public:
  TZYMDataBase();
  ~TZYMDataBase();
  TZYMDataBase(const TZYMDataBase&) = delete;
  TZYMDataBase& operator=(const TZYMDataBase&) = delete;

  String Name;

  bool Connected() const { return FConnected; }
  void SetConnected(bool Valeur);
  void Open();
  void Close();

  const String& DatabaseName() const { return FDatabaseName; }
  void SetDatabaseName(const String& Valeur);
  TZYMDAL* Moteur() const { return FMoteur; }
  // Borrowed unless CreerMoteur made it.
  void SetMoteur(TZYMDAL* Valeur);
  String NomFichierStruct();
  void SetNomFichierStruct(const String& Valeur);
  const String& RepertoireStructure() const { return FRepertoireStructure; }
  void SetRepertoireStructure(const String& Valeur);
  rtl::TStringList& TablesChargeesEnComplet() { return FTablesChargeesEnComplet; }
  rtl::TStringList& TablesPasMettreEnCache() { return FTablesPasMettreEnCache; }
  rtl::TStringList& TablesSansFastOpen() { return FTablesSansFastOpen; }
  int32_t NumVersionFichierStruct() const { return FNumVersionFichierStruct; }
  const rtl::TStringList& ListeTables() const { return FListeTables; }

  String Password;
  bool RafraichirBaseDeDonnees = false;
  String NomTableVersion = u"VERSION";

  // The structure file: the stored name in RepertoireStructure when it
  // exists, else DB_<name>.STRUCT in RepertoireStructure or the program's folder.
  String CheminFichierStructure();
  void LireFichierStructure(const rtl::TStrings& Lignes);

  // --- Engine.
  static TTypeMoteurZYM ClasseMoteurSelonChemin(const String& Chemin);
  static TTypeMoteurZYM ClasseMoteurParDefaut;
  // Only the SQLite engine is built so far: the other kinds raise.
  void CreerMoteur(std::optional<TTypeMoteurZYM> Classe, const String& CheminBase, const String& Mdp = String(),
                   const String& NomBase = String(), const String& BaseReference = String(),
                   const String& User = String());
  // An engine for a database that follows Reference. Sharing the server
  // connection concerns the MySQL engine only.
  void CreerMoteurReference(std::optional<TTypeMoteurZYM> Classe, TZYMDataBase& Reference, bool UtiliserMemeConnexion);
  int32_t Executer(const String& Requete);
  int32_t Executer(const String& Requete, rtl::TStrings& Liste);
  void GetTableNames(rtl::TStrings& Liste, bool LireFichierStruct);

  void DebutBlocTransactionnel(bool IgnorerRecupChampAuto);
  void FinBlocTransactionnel();
  void DebutBlocSynchronisation(const String& CheminBase, const String& MdpBase, const String& CheminStruct,
                                const String& FichierStruct);
  void FinBlocSynchronisation();

  // --- Fields, indexes and defaults of the bound datasets.
  db::TField& CreerChamp(db::TDataSet& DataSet, db::TFieldType Type, const String& Libelle, const String& Nom,
                         int Taille, bool Visible, bool Requis);
  void CreerChampsPersistantsTable(db::TDataSet& DataSet);
  void CreerChampsPersistantsTable(db::TDataSet& DataSet, const std::vector<String>& Champs);
  void CreerChampsPersistantsTable(db::TDataSet& DataSet, const rtl::TStrings& Champs);
  void AjouterChampsIndexInvisible(db::TDataSet& DataSet, const String& Table);
  void AjouterChampsClePrimaireInvisible(db::TDataSet& DataSet, const String& Table);
  void AjouterIndex(memtable::TkbmCustomMemTable& DataSet, const String& Table, bool DeclarerPropUnique);
  void AjouterValeursParDefaut(db::TDataSet& DataSet);
  void AttribuerTailleChamps(db::TDataSet& DataSet, bool AutoTailleChamp);
  void VerifierNomChampsCalcule(db::TDataSet& DataSet);

  // --- Schema.
  void AjouterStructureTable(const String& Table, const String& Champ, int Taille, db::TFieldType Type,
                             bool VideAutorise, bool NullInterdit);
  void AjouterStructureIndex(const String& Table, const String& Index, const String& Prop, const String& Tri,
                             const String& Champs);
  void SupprimerStructureTable(const String& Table);
  void SupprimerStructureIndex(const String& Table);
  db::TFieldType ObtenirTypeChamp(const String& Table, const String& Champ);
  static db::TFieldType ObtenirTypeChamp(const String& NomType);
  static String TypeChampEnTexte(db::TFieldType Type);
  bool RenseignerInfosChamp(const String& Table, const String& Champ, db::TFieldType& Type, int& Taille);
  bool ChaineVideAutorisee(const String& Table, const String& Champ);
  bool NullInterdit(const String& Table, const String& Champ);
  bool StructureTableExiste(const String& Table);
  bool StructureChampExiste(const String& Champ, const String& Table);
  String ObtenirChampAutoInc(const String& Table);
  String ObtenirIndexClePrimaire(const String& Table);
  String ObtenirChampsClePrimaire(const String& Table);
  bool ChampClePrimaire(const String& Table, const String& Champ);
  std::unique_ptr<rtl::TStringList> ObtenirListeCleUnique(db::TDataSet& DataSet);
  std::unique_ptr<rtl::TStringList> ObtenirListeChampsIndex(db::TDataSet& DataSet);
  bool ExisteIndexUnique(const String& Table);
  bool ChampBoolean(const String& Champ);

  void InterdireInstanciationTable(const String& Table);
  void RetirerInterdireInstanciationTable(const String& Table);
  bool InstanciationInterdite(const String& Table) const;

  void AjouterZYMDataSetRelie(db::TDataSet& DataSet);
  void RetirerZYMDataSet(db::TDataSet& DataSet);
  void SupprimerZYMDataSetRelie();
  const std::vector<db::TDataSet*>& ListeZYMDataSetRelie() const { return FListeZYMDataSetRelie; }
  bool AutoriserGestionRelations() const;

  // The schema tables, for the callers that read them directly.
  memtable::TkbmMemTable* TableStruct() { return FTableStruct.get(); }
  memtable::TkbmMemTable* TableIndex() { return FTableIndex.get(); }

 private:
  struct LigneStruct {
    String Champ, Type, Taille, VideAutorise, NullInterdit, Defaut;
  };
  struct LigneIndex {
    String Index, Prop, Tri, Champs;
  };
  void ChargerStructure();
  void DefinirTables();
  // Rows of a table, under the caller's lock.
  std::vector<LigneStruct> LignesStruct(const String& TableMaj);
  std::vector<LigneIndex> LignesIndex(const String& TableMaj);
  bool TrouverStruct(const String& Table, const String& Champ, LigneStruct& Ligne);
  void SupprimerLignes(memtable::TkbmMemTable& T, const String& Table);
  String TableDe(const db::TDataSet& DataSet, const String& Table) const;
  void LibererMoteur();

  bool FConnected = false;
  String FDatabaseName;
  TZYMDAL* FMoteur = nullptr;
  std::unique_ptr<TZYMDAL> FMoteurPossede;
  bool DetruireMoteur = false;
  String FNomFichierStruct;
  String FRepertoireStructure;
  rtl::TStringList FTablesChargeesEnComplet, FTablesPasMettreEnCache, FTablesSansFastOpen;
  int32_t FNumVersionFichierStruct = -1;
  rtl::TStringList FListeTables;
  rtl::TStringList FListeInstanciationsInterdites;
  std::vector<db::TDataSet*> FListeZYMDataSetRelie;
  std::unique_ptr<memtable::TkbmMemTable> FTableStruct, FTableIndex;
  std::recursive_mutex SCStructure, SCIndex;
  std::unique_ptr<TZYMDataBase> FBaseSynchro;
};

// Every live logical database, in creation order.
const std::vector<TZYMDataBase*>& ListeZYMDataBase();
// The first database whose DatabaseName equals the name without regard to case.
TZYMDataBase* ChercherBaseDeDonnees(const String& Nom);
