/*
 * Opens a reference database over Jet or MySQL and answers label lookups from it. A query goes
 * through CreerDataSetRequete, which picks the SQL rewriting by the connection's runtime type and
 * returns an open dataset. The label methods go through table accessors that each run such a query
 * on first use, keep the rows in an indexed memory table, and search it by key. A cached table
 * stays until the module is destroyed, so later database changes are not seen. Its cursor is
 * shared by all users of the module, and each lookup moves it.
 */
#include "reports/D_Commun.h"

#include "data/U_ZYMAdaptationSQL.h"
#include "data/U_ZYMAdoBdd.h"
#include "data/U_ZYMBdd.h"
#include "data/U_ZYMMysqlBdd.h"
#include "platform/ado/ADODB.h"
#include "platform/mysql/MySQLDAC.h"

namespace {

// Filters both DSN_CONTROLE and LISTE_DSN, so the data types read from the first are looked up
// among list rows of the same phase.
constexpr int32_t kPhaseNorme = 3;
constexpr int32_t kPortMySqlDefaut = 3306;

// A property value of a connection string, quoted when it would end early.
String ValeurPropriete(const String& v) {
  // The empty test comes before front() and back(), which need at least one character. Quoting
  // doubles inner quotes: a;b"c becomes "a;b""c", while abc is returned as it is.
  if (v.find_first_of(u";\"'") == String::npos && (v.empty() || (v.front() != u' ' && v.back() != u' '))) return v;
  return u"\"" + rtl::StringReplaceAll(v, u"\"", u"\"\"") + u"\"";
}

}  // namespace

std::unique_ptr<TDataModuleCommun> TDataModuleCommun::CreateJet(const String& CheminBase, const String& DbName,
                                                                const String& Mdp) {
  // The constructor is private, so make_unique cannot reach it. If the connection fails to open,
  // dm frees the module as the exception leaves.
  std::unique_ptr<TDataModuleCommun> dm(new TDataModuleCommun());
  InitParametresBaseJet(dm->FConnexionCommun, CheminBase, DbName, Mdp);
  return dm;
}

std::unique_ptr<TDataModuleCommun> TDataModuleCommun::CreateMySql(const String& Serveur, const String& Base,
                                                                  const String& Utilisateur,
                                                                  const String& MotDePasse) {
  std::unique_ptr<TDataModuleCommun> dm(new TDataModuleCommun());
  InitParametresBaseMySql(dm->FConnexionCommun, Serveur, Base, Utilisateur, MotDePasse);
  return dm;
}

// Caches go before the connection they were read from.
TDataModuleCommun::~TDataModuleCommun() {
  FKbmMemtableBlocDsn.reset();
  FKbmMemTableListeDsn.reset();
  FKbmMemTableDsnControle.reset();
  FKbmMemTableCodeTypePers.reset();
  FConnexionCommun.reset();
}

void TDataModuleCommun::InitParametresBaseJet(std::unique_ptr<db::TCustomConnection>& Connexion,
                                              const String& CheminBase, const String& /*DbName*/,
                                              const String& Mdp) {
  // The old connection is closed out before the new one is tried. The new one stays in a local
  // until Open succeeds, so Connexion never holds an unopened connection.
  Connexion.reset();
  auto c = std::make_unique<ado::TADOConnection>();
  c->LoginPrompt = false;
  c->Mode = ado::TConnectMode::cmReadWrite;
  c->ConnectionString = u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ValeurPropriete(CheminBase) +
                        u";Jet OLEDB:Database Password=" + ValeurPropriete(Mdp);
  c->Open();
  Connexion = std::move(c);
}

void TDataModuleCommun::InitParametresBaseMySql(std::unique_ptr<db::TCustomConnection>& Connexion,
                                                const String& Serveur, const String& Base,
                                                const String& Utilisateur, const String& MotDePasse) {
  Connexion.reset();
  auto c = std::make_unique<mysqlc::TMySQLDatabase>();
  c->LoginPrompt = false;
  String hote;
  int32_t port = kPortMySqlDefaut;
  // With "db1:3307" the host is db1 and the port 3307; with "db1" alone the port is 3306.
  ExtraireHotePort(Serveur, hote, port, kPortMySqlDefaut);
  c->Host = hote;
  c->Port = port;
  c->UserName = Utilisateur;
  c->UserPassword = MotDePasse;
  c->DatabaseName = Base;
  c->Open();
  Connexion = std::move(c);
}

std::unique_ptr<db::TDataSet> TDataModuleCommun::CreerDataSetRequete(db::TCustomConnection* Connexion,
                                                                     const String& Requete) {
  if (!Connexion) throw rtl::Exception(u"La base de donnée n'a pas été initialisée.");
  std::unique_ptr<db::TDataSet> ds;
  // The helpers rewrite the text in place, hence the copy of Requete in each branch.
  if (auto* mysql = dynamic_cast<mysqlc::TMySQLDatabase*>(Connexion)) {
    // Rewritten once, then its literals escaped for MySQL: a backslash in a
    // value would otherwise end or change the literal.
    String sql = Requete;
    Jet2MySQL::Transformer(sql);
    Jet2MySQL::GererCaractereEchappement(sql);
    ds = ZYMMySqlBdd::CreerRequeteMySQL(mysql, sql, false);
  } else if (auto* adoCnx = dynamic_cast<ado::TADOConnection*>(Connexion)) {
    String sql = Requete;
    ZYMAdaptationSQL::RemplacerConcat(sql);
    ds = ZYMAdoBdd::CreerRequete(adoCnx, sql, true);
  } else {
    throw rtl::Exception(rtl::Format(u"Base de donnée non reconnue : %s", {Connexion->ClassName()}));
  }
  // The dataset is opened here only if the helper returned it closed, so callers can read rows at
  // once.
  if (!ds->Active()) ds->Open();
  return ds;
}

std::unique_ptr<db::TDataSet> TDataModuleCommun::CreerDataSetRequete(db::TCustomConnection* Connexion,
                                                                     const String& Requete,
                                                                     std::initializer_list<rtl::FormatArg> Args) {
  return CreerDataSetRequete(Connexion, rtl::Format(Requete, Args));
}

// Condition comes without its WHERE, and empty means all rows. For DSN_CONTROLE the text ends in
// "FROM DSN_CONTROLE WHERE (DC_I_PHASE = 3)". Table is filled only at the end: if the query or the
// indexing throws, it stays empty and the next accessor call loads again.
void TDataModuleCommun::ChargerTableCache(std::unique_ptr<memtable::TkbmMemTable>& Table, const String& NomTable,
                                          const String& Colonnes, const String& NomIndex,
                                          const String& ChampsIndex, const String& Condition) {
  Table.reset();
  auto t = std::make_unique<memtable::TkbmMemTable>();
  auto ds = CreerDataSetRequete(FConnexionCommun.get(), u"SELECT %s FROM %s %s",
                                {Colonnes, NomTable, Condition.empty() ? String() : u"WHERE " + Condition});
  t->LoadFromDataSet(*ds, {memtable::mtcpoStructure});
  ds.reset();
  t->AddIndex(NomIndex, ChampsIndex, {db::ixUnique, db::ixCaseInsensitive, db::ixDescending});
  t->RebuildIndexes();
  // FindKey matches its values against the fields of the current index, so the index must be
  // selected before the table is handed out.
  t->SetIndexName(NomIndex);
  Table = std::move(t);
}

memtable::TkbmMemTable& TDataModuleCommun::TableBlocDsn() {
  if (!FKbmMemtableBlocDsn)
    ChargerTableCache(FKbmMemtableBlocDsn, u"BLOC_DSN", u"BD_IDENTIFIANT, BD_LIBELLE", u"BD_IDENTIFIANT",
                      u"BD_IDENTIFIANT", String());
  return *FKbmMemtableBlocDsn;
}

memtable::TkbmMemTable& TDataModuleCommun::TableCodeTypePers() {
  if (!FKbmMemTableCodeTypePers)
    ChargerTableCache(FKbmMemTableCodeTypePers, u"CODE_TYPE_PERS", u"CTP_CODE, CTP_LIBELLE", u"CTP_CODE",
                      u"CTP_CODE", String());
  return *FKbmMemTableCodeTypePers;
}

memtable::TkbmMemTable& TDataModuleCommun::TableDsnControle() {
  if (!FKbmMemTableDsnControle)
    ChargerTableCache(FKbmMemTableDsnControle, u"DSN_CONTROLE", u"DC_SEGMENT, DC_NATURE, DC_DATATYPE, DC_LIB",
                      u"Segment", u"DC_SEGMENT", rtl::Format(u"(DC_I_PHASE = %d)", {kPhaseNorme}));
  return *FKbmMemTableDsnControle;
}

memtable::TkbmMemTable& TDataModuleCommun::TableListeDsn() {
  // LD_DATATYPE comes first in the index so that LibelleRubriqueValeur can also search by data
  // type alone.
  if (!FKbmMemTableListeDsn)
    ChargerTableCache(FKbmMemTableListeDsn, u"LISTE_DSN", u"LD_DATATYPE, LD_VALEUR, LD_LIB", u"DataTypeValeur",
                      u"LD_DATATYPE;LD_VALEUR", rtl::Format(u"(LD_I_PHASE = %d)", {kPhaseNorme}));
  return *FKbmMemTableListeDsn;
}

String TDataModuleCommun::LibelleBlocDsn(const String& Bloc, bool AffichageCode) {
  auto& t = TableBlocDsn();
  // An unknown code is its own label, returned without the "label (code)" form.
  if (!t.FindKey({db::TValue(Bloc)})) return Bloc;
  String lib = t.FieldByName(u"BD_LIBELLE").AsString();
  return AffichageCode ? rtl::Format(u"%s (%s)", {lib, Bloc}) : lib;
}

String TDataModuleCommun::LibelleRubrique(const String& Rubrique, bool AffichageCode) {
  auto& t = TableDsnControle();
  if (!t.FindKey({db::TValue(Rubrique)})) return Rubrique;
  String lib = t.FieldByName(u"DC_LIB").AsString();
  return AffichageCode ? rtl::Format(u"%s (%s)", {lib, Rubrique}) : lib;
}

// The rubric's row in DSN_CONTROLE decides where the value is looked up: nature E is required,
// then the data type names the list. For value 01 labelled Oui, the result is "01 - Oui" with
// AffichageCode and "Oui" without.
String TDataModuleCommun::LibelleRubriqueValeur(const String& Rubrique, const String& Valeur, bool AffichageCode) {
  if (Valeur.empty()) return String();
  auto& controle = TableDsnControle();
  if (!controle.FindKey({db::TValue(Rubrique)})) return String();
  if (controle.FieldByName(u"DC_NATURE").AsString() != u"E") return String();
  const String prefixe = AffichageCode ? Valeur + u" - " : String();
  const String typeDonnee = controle.FieldByName(u"DC_DATATYPE").AsString();
  // This data type takes its values from CODE_TYPE_PERS, not from LISTE_DSN. A value not found
  // there is reported with its code even when AffichageCode is false.
  if (typeDonnee == u"DSN_CodeCotis") {
    auto& codes = TableCodeTypePers();
    if (codes.FindKey({db::TValue(Valeur)})) return prefixe + codes.FieldByName(u"CTP_LIBELLE").AsString();
    return Valeur + u" - Valeur DSN incorrecte";
  }
  auto& liste = TableListeDsn();
  if (liste.FindKey({db::TValue(typeDonnee), db::TValue(Valeur)}))
    return prefixe + liste.FieldByName(u"LD_LIB").AsString();
  // Whether the list has rows compares its name exactly.
  bool listeAvecLignes = false;
  // The index ignores case, so the rows under this key may differ from typeDonnee in case. The
  // walk stops at the first exact match, or once the name differs by more than case.
  if (liste.FindKey({db::TValue(typeDonnee)})) {
    for (; !liste.Eof() && rtl::SameText(liste.FieldByName(u"LD_DATATYPE").AsString(), typeDonnee); liste.Next())
      if (liste.FieldByName(u"LD_DATATYPE").AsString() == typeDonnee) {
        listeAvecLignes = true;
        break;
      }
  }
  // An unknown value is reported as incorrect only if its list has rows; otherwise there is
  // nothing to check it against and the label is empty.
  return listeAvecLignes ? Valeur + u" - Valeur DSN incorrecte" : String();
}

bool TDataModuleCommun::EstTypeDate(const String& Segment) {
  auto& t = TableDsnControle();
  // The field is read only after a successful search, since otherwise the cursor would not be on
  // the segment's row. An unknown segment gives false.
  return t.FindKey({db::TValue(Segment)}) && t.FieldByName(u"DC_NATURE").AsString() == u"D";
}
