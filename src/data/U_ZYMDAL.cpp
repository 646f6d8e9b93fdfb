/*
 * Connects datasets to a database engine: TZYMDAL builds SELECT, INSERT, UPDATE and DELETE text
 * from a dataset's fields and passes it to operations that a concrete engine supplies.
 * TZYMDataBase owns or borrows that engine, reads a structure file into two memory tables and
 * answers from them about types, keys, sizes and defaults. The two point at each other, and
 * ValeurChamp and ChampsCleDataSet use that link to choose between null and empty and to find the
 * key. An engine must be attached before Open, which loads the structure and then connects. Schema
 * lookups move the cursor of a shared table, hence SCStructure and SCIndex.
 */
#include "data/U_ZYMDAL.h"

#include <cmath>

#include <algorithm>
#include <filesystem>

#include "base/U_ZYMFichier.h"
#include "base/U_ZYMLog.h"
#include "data/sqlite/U_ZYMMoteurSQLite.h"
#include "platform/winapi/Fichiers.h"
#include "base/U_ZYMValSQL.h"
#include "data/U_ZYMAdaptationSQL.h"
#include "data/U_ZYMDALMsg.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Format.h"

namespace {

// Returns its argument so that the exception's constructor can log inside its initialiser list,
// before the base class is built. A blank message is passed on without a log line.
String LogguerEtRendre(const String& Msg) {
  if (!rtl::Trim(Msg).empty()) {
    try {
      ZYMLog::Signaler(Msg);
    } catch (...) {
      // The failure being raised matters more than the log line.
    }
  }
  return Msg;
}

// The comparison is exact, so the caller has to pass text that is already upper-cased, and the
// listed words must be upper case too.
bool ChaineVaut(const String& Majuscules, std::initializer_list<const char16_t*> Valeurs) {
  for (const char16_t* v : Valeurs)
    if (Majuscules == v) return true;
  return false;
}

}  // namespace

// Building the exception is what writes the log line, whether or not it is thrown afterwards;
// ChampBoolean relies on this.
TZYMDALException::TZYMDALException(const String& Msg) : rtl::Exception(LogguerEtRendre(Msg)) {}

int32_t MillisecondesTimeOut(TTimeOut t) {
  switch (t) {
    case TTimeOut::tmCourt: return 10000;
    case TTimeOut::tmNormal: return 30000;
    case TTimeOut::tmLong: return 60000;
    case TTimeOut::tmTresLong: return 90000;
  }
  // Reached only by a value outside the enumeration, which then gets the short delay.
  return 10000;
}

// The engine is told first and the field changes afterwards, so if AppliquerTimeOut throws, the
// old value stays and the same request can be tried again instead of being taken for already done.
void TZYMDAL::SetTimeOut(TTimeOut Valeur) {
  if (Valeur == FTimeOut) return;
  AppliquerTimeOut(MillisecondesTimeOut(Valeur));
  FTimeOut = Valeur;
}

// Transaction blocks do not nest: the flag allows one at a time, and a second activation throws
// without changing the state.
void TZYMDAL::ActiverBlocTransactionnel() {
  if (FBlocTransactionnelActif) throw TZYMDALException(ZYMDALMsg::rsBlocTransactionnelDejaActif);
  FBlocTransactionnelActif = true;
}

// Converts a text to the field's own type. The word NULL in any letter case clears the field
// whatever its type, so that word cannot be stored as text through this method. Blank text gives 0
// for the float, currency, BCD and large integer types, and clears a date.
void TZYMDAL::AttribuerValeurChamp(db::TField& Field, const String& Valeur) {
  const String Maj = rtl::AnsiUpperCase(Valeur);
  if (Maj == u"NULL") {
    Field.Clear();
    return;
  }
  switch (Field.DataType()) {
    case db::ftString:
    case db::ftWideString: {
      // The text is stored as given first, then stored again without trailing blanks unless the
      // dataset asks to keep them. A one-character field and a value of exactly one blank are left
      // alone, because trimming would turn a meaningful blank into an empty text.
      Field.SetAsString(Valeur);
      bool GarderBlancs = false;
      if (auto* ds = dynamic_cast<const TZYMDataSetBlancs*>(&Field.DataSet()))
        GarderBlancs = ds->IgnorerTrimRight() || ds->IgnorerTrimRightSurChamp(Field.FieldName());
      if (Field.Size() > 1 && Valeur != u" " && !GarderBlancs) Field.SetAsString(rtl::TrimRight(Valeur));
      break;
    }
    case db::ftSmallint:
    case db::ftInteger:
    case db::ftWord:
    case db::ftAutoInc: {
      int32_t v;
      // Text that is no integer does not throw: "VRAI" or "true" gives 1 and other words give 0.
      if (!rtl::TryStrToInt(Valeur, v)) v = ChaineVaut(Maj, {u"TRUE", u"VRAI"}) ? 1 : 0;
      Field.SetAsInteger(v);
      break;
    }
    case db::ftBoolean:
      // Only the listed words mean false; "1", "VRAI" or another word sets true.
      Field.SetAsBoolean(!ChaineVaut(Maj, {u"0", u"FALSE", u"FAUX"}));
      break;
    // The point is changed to a comma before the conversion, so "12.5" is read as "12,5". The
    // currency case does the same.
    case db::ftFloat:
      if (rtl::Trim(Valeur).empty())
        Field.SetAsFloat(0);
      else
        Field.SetAsFloat(rtl::StrToFloat(rtl::StringReplaceAll(Valeur, u".", u",")));
      break;
    case db::ftCurrency:
      if (rtl::Trim(Valeur).empty())
        Field.SetAsCurrency(rtl::Currency());
      else
        Field.SetAsCurrency(rtl::StrToCurr(rtl::StringReplaceAll(Valeur, u".", u",")));
      break;
    case db::ftBCD:
      // Read as it stands: a point is no decimal separator here.
      if (rtl::Trim(Valeur).empty())
        Field.SetAsFloat(0);
      else
        Field.SetAsFloat(rtl::StrToFloat(Valeur));
      break;
    case db::ftDate:
    case db::ftDateTime:
      if (rtl::Trim(Valeur).empty())
        Field.Clear();
      else
        Field.SetAsDateTime(rtl::StrToDateTime(Valeur));
      break;
    case db::ftBlob:
    case db::ftMemo:
    case db::ftWideMemo:
      Field.SetAsString(Valeur);
      break;
    case db::ftLargeint:
      if (rtl::Trim(Valeur).empty())
        Field.SetAsLargeInt(0);
      else
        Field.SetAsLargeInt(rtl::StrToInt64(Valeur));
      break;
    default:
      throw TZYMDALException(rtl::Format(ZYMDALMsg::rsTypeChampInexistant, {Field.FieldName()}));
  }
}

// ---- The engine contract ----

namespace {

// Shared end of the operations an engine must override. Being noreturn, it lets the methods with a
// result call it without a return statement.
[[noreturn]] void Abstrait() { throw rtl::EAbstractError(u"Erreur abstraite"); }

// An order's first word, upper-cased, after leading blanks and "(".
String PremierMot(const String& Requete) {
  size_t i = 0;
  while (i < Requete.size() && (Requete[i] <= u' ' || Requete[i] == u'(')) ++i;
  size_t j = i;
  while (j < Requete.size() && Requete[j] > u' ' && Requete[j] != u'(') ++j;
  return rtl::UpperCase(Requete.substr(i, j - i));
}

// Each call to ExtraireEltSyntaxical takes one element off the front of the remainder, and the
// loop stops once only blanks are left. "A; B" with ";" gives "A" and "B", both trimmed, and a
// blank list gives no element.
std::vector<String> Elements(const String& Liste, const String& Separateur) {
  std::vector<String> r;
  String reste = Liste;
  while (!rtl::Trim(reste).empty()) r.push_back(rtl::Trim(ZYMChaine::ExtraireEltSyntaxical(reste, Separateur)));
  return r;
}

// The separator goes only between pieces, so one piece comes back unchanged and an empty list
// gives an empty text.
String Joindre(const std::vector<String>& Morceaux, const String& Separateur) {
  String r;
  for (size_t i = 0; i < Morceaux.size(); ++i) {
    if (i) r += Separateur;
    r += Morceaux[i];
  }
  return r;
}

// Lets a caller pass a plain value where a one-column key needs no array. A value that is not an
// array is returned for whatever index is asked, so several columns need a real array.
const rtl::Variant& Element(const rtl::Variant& Valeurs, int i) {
  if (!Valeurs.IsArray()) return Valeurs;
  return Valeurs[i];
}

bool EstTexte(db::TFieldType t) {
  return t == db::ftString || t == db::ftWideString || t == db::ftMemo || t == db::ftWideMemo;
}

// Gives a complete MySQL literal, quotes included, built character by character so that a
// backslash added here is not escaped again. The text L'eau becomes 'L\'eau', and one backslash
// becomes two.
String EchapperMySQL(const String& Valeur) {
  String r = u"'";
  for (char16_t c : Valeur) {
    switch (c) {
      case u'\'': r += u"\\'"; break;
      case u'"': r += u"\\\""; break;
      case u'\\': r += u"\\\\"; break;
      case u'\t': r += u"\\t"; break;
      case u'\n': r += u"\\n"; break;
      case u'\r': r += u"\\r"; break;
      case u'\0': r += u"\\0"; break;
      default: r += c;
    }
  }
  return r + u"'";
}

}  // namespace

// Derives the kind from the engine's name by exact comparison. A name that is not listed counts as
// Jet, so a new engine needs its own line here or it will follow the Jet branches.
TTypeMoteurZYM TZYMDAL::TypeMoteur() const {
  const String n = NomMoteur();
  if (n == u"MySQL") return TTypeMoteurZYM::MySQL;
  if (n == u"SQLite") return TTypeMoteurZYM::SQLite;
  if (n == u"WS") return TTypeMoteurZYM::WebService;
  return TTypeMoteurZYM::Jet;
}

int32_t TZYMDAL::Executer(const String&) { Abstrait(); }
int32_t TZYMDAL::Executer(const String&, rtl::TStrings&) { Abstrait(); }
void TZYMDAL::AdapterRequete(String&) { Abstrait(); }
void TZYMDAL::RemplirDataSet(db::TDataSet&, bool) { Abstrait(); }
// Unlike its neighbours this one has a default: a generated "CODE = null" in a condition becomes
// an IS NULL test, which is the form that can match. Because the rewriting starts after the first
// WHERE, an assignment to null in the SET part of an UPDATE is left as it stands.
void TZYMDAL::AdapterRequeteGeneree(String& Requete) { ZYMAdaptationSQL::RemplacerConditionNull(Requete); }
String TZYMDAL::FormaterDateSQL(uint16_t, uint16_t, uint16_t, rtl::TDateTime) { Abstrait(); }
void TZYMDAL::DebutBlocTransactionnel() { Abstrait(); }
void TZYMDAL::FinBlocTransactionnel() { Abstrait(); }
void TZYMDAL::Rafraichir() { Abstrait(); }
void TZYMDAL::OuvrirConnexion() { Abstrait(); }
void TZYMDAL::FermerConnexion() { Abstrait(); }
void TZYMDAL::CreerTable(bool, db::TDataSet&, db::TDataSet*) { Abstrait(); }
void TZYMDAL::DetruireTable(db::TDataSet&) { Abstrait(); }
void TZYMDAL::OuvrirTable(db::TDataSet&) { Abstrait(); }
void TZYMDAL::ViderTable(const String&) { Abstrait(); }
void TZYMDAL::Ajouter(db::TDataSet&, const rtl::Variant&) { Abstrait(); }
void TZYMDAL::Modifier(db::TDataSet&, const String&, const rtl::TStrings&, const rtl::Variant&) { Abstrait(); }
void TZYMDAL::Supprimer(db::TDataSet&) { Abstrait(); }
void TZYMDAL::EnvoyerRequete(const String&) { Abstrait(); }
void TZYMDAL::EnvoyerRequeteParametree(const TZYMQueryInfos&) { Abstrait(); }
void TZYMDAL::ExecuterSQL(db::TDataSet&, const String&, bool, bool, bool, bool) { Abstrait(); }
int32_t TZYMDAL::ExecuterSQLInsert(db::TDataSet&, const String&, bool) { Abstrait(); }
std::unique_ptr<db::TDataSet> TZYMDAL::ObtenirDataSetReference(db::TDataSet&, const String&) { Abstrait(); }
bool TZYMDAL::BaseDeDonneesExiste(const String&) { Abstrait(); }
void TZYMDAL::ObtenirListeTables(rtl::TStrings&) { Abstrait(); }
void TZYMDAL::RenseignerTableDetail(db::TDataSet&, const String&, const rtl::Variant&) { Abstrait(); }
void TZYMDAL::RecupererEnregistrements(db::TDataSet&, db::TDataSet&, const String&, const rtl::TStrings&) {
  Abstrait();
}
bool TZYMDAL::ChargerEnregistrement(db::TDataSet&, const String&, const std::vector<TVarRec>&) { Abstrait(); }
rtl::Variant TZYMDAL::ObtenirValeurChamp(db::TDataSet&, db::TDataSet&, int, int) { Abstrait(); }
int32_t TZYMDAL::NbEnregFindKey(db::TDataSet&) { Abstrait(); }

// The argument tells table names (false) from field names (true), as NomTableMotReserve and
// NomChampMotReserve pass it. This default ignores it and answers by engine alone.
bool TZYMDAL::NomsEntreAccentsGraves(bool) const { return TypeMoteur() == TTypeMoteurZYM::MySQL; }

// Always throws; the message joins the refused operation and the engine's name.
void TZYMDAL::NonGere(const String& Operation) const {
  throw TZYMDALException(rtl::Format(ZYMDALMsg::rsNonGereParMoteur, {Operation, NomMoteur()}));
}

// A dataset that does not implement TZYMDataSetMoteur has no table name of its own, so its
// component name is used instead.
String TZYMDAL::NomTableDataSet(const db::TDataSet& DataSet) {
  if (auto* z = dynamic_cast<const TZYMDataSetMoteur*>(&DataSet)) return z->NomTable();
  return DataSet.Name();
}

// The key declared on the dataset wins over the one in the structure. An empty answer means that
// no key is known, and ChampsDeCle then falls back on all the data fields.
String TZYMDAL::ChampsCleDataSet(db::TDataSet& DataSet) {
  if (auto* z = dynamic_cast<const TZYMDataSetMoteur*>(&DataSet))
    if (!rtl::Trim(z->ChampsClePrimaire()).empty()) return z->ChampsClePrimaire();
  if (ZYMDataBaseReliee) return ZYMDataBaseReliee->ObtenirChampsClePrimaire(NomTableDataSet(DataSet));
  return String();
}

// ---- Literals ----

String TZYMDAL::ValeurChamp(db::TField& F, const String& Valeur, bool GererCaractereEchap) {
  const String Table = NomTableDataSet(F.DataSet());
  TZYMDataBase* Base = ZYMDataBaseReliee;
  // An empty value becomes null when the field is null with a NULL default, or when the structure
  // forbids empty text. Key fields skip this test, so an empty key part is not turned into null
  // here. A field missing from the structure counts as accepting empty text and goes on to the
  // normal formatting.
  if (Valeur.empty() && !(Base && Base->ChampClePrimaire(Table, F.FieldName()))) {
    if (F.IsNull() && rtl::UpperCase(F.DefaultExpression()) == u"NULL") return u"null";
    if (Base && !Base->ChaineVideAutorisee(Table, F.FieldName())) return u"null";
  }
  // Only the exact lower-case word is the marker that ValeurSQLVariant passes for a null variant;
  // "NULL" in capitals goes on as ordinary text.
  if (Valeur == u"null") return u"null";
  switch (F.DataType()) {
    case db::ftDate:
    case db::ftDateTime: {
      if (Valeur.empty()) return u"null";
      const rtl::TDateTime dt = rtl::StrToDateTime(Valeur);
      int a = 0, m = 0, j = 0;
      // A value with no day part, such as 0.5 for noon, keeps year, month and day at 0. The engine
      // can thus tell a pure time from a date, and also receives the full value.
      if (std::trunc(dt) != 0) rtl::DecodeDate(dt, a, m, j);
      return FormaterDateSQL(static_cast<uint16_t>(a), static_cast<uint16_t>(m), static_cast<uint16_t>(j), dt);
    }
    default:
      break;
  }
  // Escaping is limited to text types on MySQL and to callers that ask for it; otherwise ZYMValSQL
  // formats the value.
  if (TypeMoteur() == TTypeMoteurZYM::MySQL && GererCaractereEchap && EstTexte(F.DataType()))
    return EchapperMySQL(Valeur);
  return ZYMValSQL::ValeurChamp(F.DataType(), Valeur);
}

String TZYMDAL::RecupererValeurChamp(db::TField& F, bool GererCaractereEchap) {
  return ValeurChamp(F, F.AsString(), GererCaractereEchap);
}

// A null variant is passed on as the marker "null" instead of being converted to text, so it
// reaches the early return of ValeurChamp rather than the formatting for the field's type.
String TZYMDAL::ValeurSQLVariant(db::TField& F, const rtl::Variant& Valeur, bool GererCaractereEchap) {
  if (Valeur.IsNull()) return ValeurChamp(F, u"null", GererCaractereEchap);
  return ValeurChamp(F, ZYMVariant::ConvertirEnChaine(Valeur), GererCaractereEchap);
}

// Adds quoting so that a name equal to an SQL keyword can still be used: CLIENT becomes `CLIENT`
// or [CLIENT] depending on the engine.
String TZYMDAL::NomTableMotReserve(const String& NomTable) const {
  return NomsEntreAccentsGraves(false) ? u"`" + NomTable + u"`" : u"[" + NomTable + u"]";
}

String TZYMDAL::NomChampMotReserve(const String& NomChamp) const {
  return NomsEntreAccentsGraves(true) ? u"`" + NomChamp + u"`" : u"[" + NomChamp + u"]";
}

// ---- Generated orders ----

String TZYMDAL::ConstruireSelect(db::TDataSet& DataSet, const String& Champs, bool AdapterGeneree) {
  String Liste = Champs;
  if (Liste.empty()) {
    bool Persistants;
    // A dataset of the engine family says itself whether it has persistent fields; for another one
    // it is deduced from having fields that were not created by default.
    if (auto* z = dynamic_cast<const TZYMDataSetMoteur*>(&DataSet))
      Persistants = z->ChampsPersistantsExiste();
    else
      Persistants = DataSet.FieldCount() > 0 && !DataSet.DefaultFields();
    if (Persistants) {
      std::vector<String> noms;
      for (int i = 0; i < DataSet.FieldCount(); ++i) {
        const db::TField& f = DataSet.Fields()[i];
        // Calculated and lookup fields have no column in the table, so naming them would make the
        // order fail.
        if (f.FieldKind() != db::fkData) continue;
        // A hyphen would be read as a minus sign, so PRIX-HT is written `PRIX-HT`; other names
        // stay bare.
        noms.push_back(f.FieldName().find(u'-') != String::npos ? u"`" + f.FieldName() + u"`" : f.FieldName());
      }
      Liste = Joindre(noms, u",");
    }
    if (Liste.empty()) Liste = u"*";
  }
  String r = rtl::Format(u"sELECT %s FROM %s", {Liste, NomTableMotReserve(NomTableDataSet(DataSet))});
  if (AdapterGeneree) AdapterRequeteGeneree(r);
  return r;
}

// Selects the record whose key columns equal the given values. ChampsCle is separated by ";" and
// Valeurs follows the same order, so "SOC;CODE" pairs SOC with element 0 and CODE with element 1.
// A single column also accepts a plain value.
String TZYMDAL::ConstruireSelectCles(db::TDataSet& DataSet, const String& ChampsCle, const rtl::Variant& Valeurs) {
  std::vector<String> conditions;
  int i = 0;
  for (const String& nom : Elements(ChampsCle, u";")) {
    // The dataset has to contain each key field, because its type decides how the literal is
    // written.
    db::TField& f = DataSet.FieldByName(nom);
    conditions.push_back(rtl::Format(
        u"%s = %s", {nom, ValeurChamp(f, ZYMVariant::ConvertirEnChaine(Element(Valeurs, i)), true)}));
    ++i;
  }
  String r = rtl::Format(u"%s WHERE %s", {ConstruireSelect(DataSet, String(), false), Joindre(conditions, u" AND ")});
  AdapterRequeteGeneree(r);
  return r;
}

// Selects several records by key and expects at least one entry in ListeCles. A one-column key
// gives a single IN list. A composite key gives one bracketed group per entry, such as (SOC=1 AND
// CODE=2) OR (SOC=1 AND CODE=3).
String TZYMDAL::ConstruireSelectListeCles(db::TDataSet& DataSet, const String& ChampsCle,
                                          const rtl::TStrings& ListeCles) {
  const std::vector<String> champs = Elements(ChampsCle, u";");
  String condition;
  if (ChampsCle.find(u';') == String::npos) {
    db::TField& f = DataSet.FieldByName(rtl::Trim(ChampsCle));
    std::vector<String> valeurs;
    for (int i = 0; i < ListeCles.Count(); ++i) valeurs.push_back(ValeurChamp(f, ListeCles[i], true));
    condition = rtl::Format(u"%s IN (%s)", {rtl::Trim(ChampsCle), Joindre(valeurs, u",")});
  } else {
    std::vector<String> groupes;
    for (int i = 0; i < ListeCles.Count(); ++i) {
      // An entry for a composite key holds its parts joined by SeparateurValeurs, in the order of
      // ChampsCle. A part missing at the end is treated as an empty value instead of reading past
      // the vector.
      const std::vector<String> valeurs = rtl::SplitString(ListeCles[i], SeparateurValeurs);
      std::vector<String> conds;
      for (size_t k = 0; k < champs.size(); ++k) {
        db::TField& f = DataSet.FieldByName(champs[k]);
        conds.push_back(rtl::Format(u"%s=%s", {champs[k], ValeurChamp(f, k < valeurs.size() ? valeurs[k] : String(), true)}));
      }
      // The brackets keep each group a unit when the groups are joined by OR.
      groupes.push_back(u"(" + Joindre(conds, u" AND ") + u")");
    }
    condition = Joindre(groupes, u" OR ");
  }
  String r = rtl::Format(u"%s WHERE %s", {ConstruireSelect(DataSet, String(), false), condition});
  AdapterRequeteGeneree(r);
  return r;
}

// With a null or empty Valeurs, the literals come from the dataset's current record; otherwise
// they come from the array. Columns and values are added in the same pass, which keeps the two
// lists aligned.
String TZYMDAL::ConstruireInsert(db::TDataSet& DataSet, const rtl::Variant& Valeurs) {
  String AutoInc;
  bool Force = false;
  if (auto* z = dynamic_cast<const TZYMDataSetMoteur*>(&DataSet)) {
    AutoInc = z->ChampAutoInc();
    Force = z->ChampAutoIncForce();
  }
  std::vector<String> colonnes, valeurs;
  for (int i = 0; i < DataSet.FieldCount(); ++i) {
    db::TField& f = DataSet.Fields()[i];
    if (f.FieldKind() != db::fkData) continue;
    // The automatic column is left out so that the engine numbers the record itself.
    // ChampAutoIncForce puts it back when the number has to be imposed.
    if (!Force && !AutoInc.empty() && f.FieldName() == AutoInc) continue;
    colonnes.push_back(NomChampMotReserve(f.FieldName()));
    // The array is indexed by field position in the dataset, skipped fields included. If field 0
    // is the automatic column, the first column written takes element 1.
    valeurs.push_back(Valeurs.IsNull() || Valeurs.IsEmpty()
                          ? RecupererValeurChamp(f, GestionCaractereEchappement)
                          : ValeurSQLVariant(f, Element(Valeurs, i), GestionCaractereEchappement));
  }
  String r = rtl::Format(u"iNSERT INTO %s (%s) VALUES (%s)", {NomTableMotReserve(NomTableDataSet(DataSet)),
                                                              Joindre(colonnes, u","), Joindre(valeurs, u",")});
  AdapterRequeteGeneree(r);
  return r;
}

// Writes only the fields named in ChampsModifies, separated by commas. Their new values are read
// from the array at each field's index in the dataset, not at its rank in the list.
String TZYMDAL::ConstruireUpdate(db::TDataSet& DataSet, const String& ChampsModifies, const rtl::Variant& Valeurs,
                                 const rtl::TStrings& ChampsClePrimaireModifies) {
  String AutoInc;
  if (auto* z = dynamic_cast<const TZYMDataSetMoteur*>(&DataSet)) AutoInc = z->ChampAutoInc();
  std::vector<String> affectations;
  for (const String& nom : Elements(ChampsModifies, u",")) {
    db::TField& f = DataSet.FieldByName(nom);
    // Fields without a column are skipped, and so is the automatic column, which is not rewritten
    // even if the caller lists it.
    if (f.FieldKind() != db::fkData || (!AutoInc.empty() && f.FieldName() == AutoInc)) continue;
    affectations.push_back(rtl::Format(
        u"%s = %s", {NomChampMotReserve(f.FieldName()),
                     ValeurSQLVariant(f, Element(Valeurs, f.Index()), GestionCaractereEchappement)}));
  }
  // The condition is built from the key as it was before the edit. Using the new value of a
  // changed key would look for a record that does not exist yet.
  String r = rtl::Format(u"uPDATE %s SET %s WHERE %s",
                         {NomTableMotReserve(NomTableDataSet(DataSet)), Joindre(affectations, u","),
                          ConditionCleOrigine(DataSet, ChampsClePrimaireModifies, Valeurs)});
  AdapterRequeteGeneree(r);
  return r;
}

// The condition comes from the current record, so the dataset must be positioned on the record to
// delete.
String TZYMDAL::ConstruireDelete(db::TDataSet& DataSet) {
  String r = rtl::Format(u"dELETE FROM %s WHERE %s",
                         {NomTableMotReserve(NomTableDataSet(DataSet)), ConditionClePrimaire(DataSet)});
  AdapterRequeteGeneree(r);
  return r;
}

namespace {

// Gives the fields that tell a record apart, as pointers into the dataset, valid only while its
// fields exist. FieldByName deals with a missing key column, except in a live query, where a
// dedicated message is raised first.
std::vector<db::TField*> ChampsDeCle(db::TDataSet& DataSet, const String& Cle) {
  std::vector<db::TField*> r;
  if (!rtl::Trim(Cle).empty()) {
    auto* z = dynamic_cast<const TZYMDataSetMoteur*>(&DataSet);
    for (const String& nom : Elements(Cle, u";")) {
      // A live query that lacks a key column cannot tell its record apart.
      if (!DataSet.FindField(nom) && z && z->EstRequete() && z->RequestLive())
        throw TZYMDALException(rtl::Format(ZYMDALMsg::rsChampCleAbsentRequete, {nom}));
      r.push_back(&DataSet.FieldByName(nom));
    }
  } else {
    // Without a key, the whole record identifies it.
    for (int i = 0; i < DataSet.FieldCount(); ++i)
      if (DataSet.Fields()[i].FieldKind() == db::fkData) r.push_back(&DataSet.Fields()[i]);
  }
  return r;
}

}  // namespace

// Joins the key fields' current values with AND. A table with no key compares each data field, so
// identical records all match the condition.
String TZYMDAL::ConditionClePrimaire(db::TDataSet& DataSet) {
  std::vector<String> conditions;
  for (db::TField* f : ChampsDeCle(DataSet, ChampsCleDataSet(DataSet)))
    conditions.push_back(
        rtl::Format(u"%s = %s", {f->FieldName(), RecupererValeurChamp(*f, GestionCaractereEchappement)}));
  return Joindre(conditions, u" AND ");
}

// A key without a value cannot point at a record, so null and empty both throw. The live query
// gets its own message, which names the column it ought to contain.
String TZYMDAL::ValeurCle(db::TDataSet& DataSet, db::TField& F, const rtl::Variant& Valeur) {
  if (Valeur.IsNull() || Valeur.IsEmpty()) {
    auto* z = dynamic_cast<const TZYMDataSetMoteur*>(&DataSet);
    if (z && z->EstRequete() && z->RequestLive())
      throw TZYMDALException(rtl::Format(ZYMDALMsg::rsChampCleAbsentRequete, {F.FieldName()}));
    throw rtl::EConvertError(u"Impossible de convertir une valeur Null en chaîne pour le champ \"" + F.FieldName() +
                             u"\"");
  }
  return ZYMVariant::ConvertirEnChaine(Valeur);
}

// Builds the condition on the stored record during an update. For each key field, the old value in
// ChampsClePrimaireModifies is preferred; a field absent from that list has not changed, so its
// value in the array is also the stored one.
String TZYMDAL::ConditionCleOrigine(db::TDataSet& DataSet, const rtl::TStrings& ChampsClePrimaireModifies,
                                    const rtl::Variant& Valeurs) {
  std::vector<String> conditions;
  for (db::TField* f : ChampsDeCle(DataSet, ChampsCleDataSet(DataSet))) {
    String texte;
    bool trouve = false;
    for (int i = 0; i < ChampsClePrimaireModifies.Count(); ++i) {
      // The list holds entries of the form NAME=value, where the value is the one before the
      // change; names are compared without regard to case.
      if (rtl::AnsiSameText(ChampsClePrimaireModifies.Names(i), f->FieldName())) {
        texte = ChampsClePrimaireModifies.ValueFromIndex(i);
        trouve = true;
        break;
      }
    }
    if (!trouve) texte = ValeurCle(DataSet, *f, Element(Valeurs, f->Index()));
    conditions.push_back(
        rtl::Format(u"%s = %s", {f->FieldName(), ValeurChamp(*f, texte, GestionCaractereEchappement)}));
  }
  return Joindre(conditions, u" AND ");
}

void TZYMDAL::EnvoyerRequeteInsert(db::TDataSet& DataSet, const rtl::Variant& ArrayValeurChamps) {
  EnvoyerRequete(ConstruireInsert(DataSet, ArrayValeurChamps));
}

void TZYMDAL::EnvoyerRequeteUpdate(db::TDataSet& DataSet, const String& ChampsModifies,
                                   const rtl::TStrings& ChampsClePrimaireModifies,
                                   const rtl::Variant& ArrayValeurChamps) {
  EnvoyerRequete(ConstruireUpdate(DataSet, ChampsModifies, ArrayValeurChamps, ChampsClePrimaireModifies));
}

void TZYMDAL::EnvoyerRequeteDelete(db::TDataSet& DataSet) { EnvoyerRequete(ConstruireDelete(DataSet)); }

// No condition is added, so the whole table is asked for. The order is passed on without the
// adaptation, whose default only concerns text after a WHERE.
void TZYMDAL::RemplirChamps(db::TDataSet& DataSet, const String& ChampsARemplir) {
  ExecuterSQL(DataSet, ConstruireSelect(DataSet, ChampsARemplir, false), false, true, false, false);
}

// ---- Aliasing of repeated column names ----

void TZYMDAL::AjouterAliasColonnes(String& Requete, bool TransformerJet) {
  // These two rewritings come before the first return, so they also apply to orders that are no
  // SELECT and to those that need no alias.
  if (TransformerJet) Jet2MySQL::Transformer(Requete);
  if (GestionCaractereEchappement) Jet2MySQL::GererCaractereEchappement(Requete);
  if (PremierMot(Requete) != u"SELECT") return;

  String texte = rtl::Trim(Requete);
  // Opening brackets are set aside and put back at the end, so a bracketed SELECT keeps them in
  // front of the rebuilt text.
  String parentheses;
  while (!texte.empty() && texte[0] == u'(') {
    parentheses += u'(';
    texte = rtl::Trim(texte.substr(1));
  }
  size_t finMot = 0;
  while (finMot < texte.size() && texte[finMot] > u' ') ++finMot;
  texte = texte.substr(finMot);
  // Positions count from 1 and 0 means not found, hence the subtraction before each substr.
  // Without a FROM there is nothing to tell apart and the order stays as it is.
  const int posFrom = ZYMChaine::PosIgnoreCase(u" FROM ", texte);
  if (posFrom == 0) return;
  String liste = rtl::Trim(texte.substr(0, static_cast<size_t>(posFrom - 1)));
  const String reste = rtl::Trim(texte.substr(static_cast<size_t>(posFrom - 1)));
  // A list without any point has no column qualified by its table, so no alias is needed.
  if (liste.find(u'.') == String::npos) return;

  struct Candidat {
    String Texte, Colonne;
    size_t Insertion;
  };
  std::vector<Candidat> candidats;
  // The depth keeps the commas inside a call from splitting it: in "IIF(a.X, 1, 2), b.ID" only the
  // comma after the closing bracket counts. The loop runs one step past the end so that the last
  // column is handled like the others.
  int profondeur = 0;
  size_t debut = 0;
  for (size_t i = 0; i <= liste.size(); ++i) {
    const bool fin = i == liste.size();
    if (!fin) {
      if (liste[i] == u'(') ++profondeur;
      else if (liste[i] == u')') --profondeur;
      if (liste[i] != u',' || profondeur != 0) continue;
    }
    const String colonne = liste.substr(debut, i - debut);
    // Moved on before the tests below, so that a rejected column does not become part of the next
    // one.
    debut = i + 1;
    // Expressions with a bracket, columns that already have an alias and forms such as a.* are not
    // candidates: either they have their own name or they stand for several columns.
    if (colonne.find(u'(') != String::npos) continue;
    const String nette = rtl::StringReplaceAll(rtl::Trim(colonne), u",", u"");
    if (nette.find(u'.') == String::npos || nette.find(u'*') != String::npos ||
        ZYMChaine::PosIgnoreCase(u" AS ", nette) != 0)
      continue;
    // The insertion point is the index of the comma that ends the column, or the end of the list.
    // The column name is upper-cased so that a.Id and b.ID count as the same.
    candidats.push_back({nette, rtl::UpperCase(nette.substr(nette.find(u'.') + 1)), i});
  }
  std::vector<Candidat> gardes;
  for (const Candidat& c : candidats) {
    int n = 0;
    // Each candidate also counts itself, so a count above 1 means that another table supplies the
    // same name.
    for (const Candidat& d : candidats) n += d.Colonne == c.Colonne;
    if (n > 1) gardes.push_back(c);
  }
  if (gardes.size() < 2) return;
  // Each inserted alias pushes back the later positions. In "a.ID, b.ID" the points are 4 and 10;
  // the first alias takes 10 characters, so the second one goes in at 20.
  size_t decalage = 0;
  for (const Candidat& c : gardes) {
    const String alias = u" AS '" + rtl::StringReplaceAll(c.Texte, u"'", u"''") + u"'";
    liste.insert(c.Insertion + decalage, alias);
    decalage += alias.size();
  }
  Requete = rtl::Format(u"%sSELECT %s %s", {parentheses, liste, reste});
}

// Only this chain rewrites CONCAT; the SQLite chain below leaves it in place and passes true to
// the LIKE rewriting so that square brackets go too.
void TZYMDAL::AdapterRequeteJet(String& Requete) {
  ZYMAdaptationSQL::RemplacerConditionLike(Requete, false);
  ZYMAdaptationSQL::RemplacerConcat(Requete);
  ZYMAdaptationSQL::RemplacerConditionNull(Requete);
}

void TZYMDAL::AdapterRequeteSQLite(String& Requete) {
  ZYMAdaptationSQL::RemplacerConditionLike(Requete, true);
  ZYMAdaptationSQL::RemplacerConditionNull(Requete);
}

// ---- Filling under protection ----

void TZYMDAL::RemplirDataSetProtege(db::TDataSet& DataSet, bool CreerChampsPersistants) {
  auto* z = dynamic_cast<TZYMDataSetMoteur*>(&DataSet);
  auto* mt = dynamic_cast<memtable::TkbmCustomMemTable*>(&DataSet);
  if (z) z->SuspendreEvenements();
  const bool lectureSeule = DataSet.ReadOnly();
  const bool index = mt ? mt->EnableIndexes() : true;
  // Events come back last, so that the move to the first record does not trigger them. First is
  // called only on an active dataset, since a failed filling may have left it closed.
  auto restaurer = [&] {
    DataSet.SetReadOnly(lectureSeule);
    if (z) z->RattacherMaitre();
    if (mt) mt->SetEnableIndexes(index);
    if (DataSet.Active()) DataSet.First();
    if (z) z->RestaurerEvenements();
  };
  try {
    if (z) z->DetacherMaitre();
    if (mt) mt->SetEnableIndexes(false);
    DataSet.SetReadOnly(false);
    RemplirDataSet(DataSet, CreerChampsPersistants);
  } catch (...) {
    // The state is restored before the exception goes on, so the caller gets back a dataset that
    // is not left without events or writable.
    restaurer();
    throw;
  }
  restaurer();
}

// ---- Blocks ----

void TZYMDAL::ActiverBlocSynchronisation() {
  if (TypeMoteur() != TTypeMoteurZYM::MySQL) return;
  if (FBlocSynchronisationActif) throw TZYMDALException(ZYMDALMsg::rsBlocSynchroDejaActif);
  if (!ZYMDatabaseSynchro) throw TZYMDALException(ZYMDALMsg::rsBaseSynchroNonRenseignee);
  FBlocSynchronisationActif = true;
  ZYMDatabaseSynchro->DebutBlocTransactionnel(false);
}

// Does nothing off MySQL or without a synchronisation database, and throws if no block is open.
// The flag falls before the other database ends its transaction, so an error there does not leave
// this engine marked as inside a block.
void TZYMDAL::DesactiverBlocSynchronisation() {
  if (TypeMoteur() != TTypeMoteurZYM::MySQL || !ZYMDatabaseSynchro) return;
  if (!FBlocSynchronisationActif) throw TZYMDALException(ZYMDALMsg::rsBlocSynchroNonActive);
  FBlocSynchronisationActif = false;
  ZYMDatabaseSynchro->FinBlocTransactionnel();
}

// ---- The logical database ----

namespace {

// The registry of living databases, held as pointers it does not own. The constructor calls this
// function, so the vector is complete before a database is, and it outlives databases with static
// lifetime. It has no lock.
std::vector<TZYMDataBase*>& Bases() {
  static std::vector<TZYMDataBase*> liste;
  return liste;
}

// Raised for the engines that this build cannot create yet.
constexpr const char16_t* rsMoteurIndisponible = u"Le moteur \"%s\" n'est pas disponible pour la base de données \"%s\" !";

size_t DernierSeparateur(const String& Chemin) {
  const size_t a = Chemin.find_last_of(u"/\\");
  return a;
}

String NomDeFichier(const String& Chemin) {
  const size_t s = DernierSeparateur(Chemin);
  return s == String::npos ? Chemin : Chemin.substr(s + 1);
}

String Dossier(const String& Chemin) {
  const size_t s = DernierSeparateur(Chemin);
  return s == String::npos ? String() : Chemin.substr(0, s);
}

// Looks only at the file name, so a point in a folder name is not taken for an extension:
// "v1.2/base" gives an empty text. The point is part of the answer, as in ".db".
String Extension(const String& Chemin) {
  const String nom = NomDeFichier(Chemin);
  const size_t p = nom.rfind(u'.');
  return p == String::npos ? String() : nom.substr(p);
}

// Cuts at the last point, folders included, so callers pass a bare file name: "stock.v2.db" gives
// "stock.v2".
String SansExtension(const String& Nom) {
  const size_t p = Nom.rfind(u'.');
  return p == String::npos ? Nom : Nom.substr(0, p);
}

// Backslashes become slashes so that both spellings are understood. The error code overload makes
// an unreadable path answer false instead of throwing.
bool DossierExiste(const String& Chemin) {
  if (Chemin.empty()) return false;
  std::error_code ec;
  return std::filesystem::is_directory(rtl::ToUtf8(rtl::StringReplaceAll(Chemin, u"\\", u"/")), ec);
}

String Texte(memtable::TkbmMemTable& T, const char16_t* Champ) { return T.FieldByName(Champ).AsString(); }


}  // namespace

TTypeMoteurZYM TZYMDataBase::ClasseMoteurParDefaut = TTypeMoteurZYM::Jet;

const std::vector<TZYMDataBase*>& ListeZYMDataBase() { return Bases(); }

// Names are compared without regard to case. If several databases share a name, the one created
// first is returned, and null means that none matches.
TZYMDataBase* ChercherBaseDeDonnees(const String& Nom) {
  for (TZYMDataBase* b : Bases())
    if (rtl::AnsiSameText(b->DatabaseName(), Nom)) return b;
  return nullptr;
}

// The lists are sorted from the start, so IndexOf can rely on their order. Registration comes
// last, when the object is ready to be found by name.
TZYMDataBase::TZYMDataBase() {
  for (rtl::TStringList* l : {&FTablesChargeesEnComplet, &FTablesPasMettreEnCache, &FTablesSansFastOpen,
                              &FListeInstanciationsInterdites})
    l->SetSorted(true);
  Bases().push_back(this);
}

TZYMDataBase::~TZYMDataBase() {
  // A destructor must not throw: failures are logged instead.
  try {
    if (FConnected) Close();
  } catch (const rtl::Exception& e) {
    try { ZYMLog::Signaler(e.Message()); } catch (...) {}
  } catch (...) {
  }
  // Closing comes before this point because Close reaches the connection through the engine, which
  // LibererMoteur detaches. The database leaves the registry last.
  FBaseSynchro.reset();
  LibererMoteur();
  auto& l = Bases();
  auto it = std::find(l.begin(), l.end(), this);
  if (it != l.end()) {
    l.erase(it);
  } else {
    try {
      ZYMLog::Signaler(rtl::Format(ZYMDALMsg::rsSuppressionIndex, {u"ListeZYMDataBase"}));
    } catch (...) {
    }
  }
}

// Detaches the engine and destroys it only if this database owns it; a borrowed one stays alive.
// Ownership is moved to a local first, so the members are already null while the engine's
// destructor runs. The engine's link is cleared only when it points here, because it may belong to
// another database.
void TZYMDataBase::LibererMoteur() {
  std::unique_ptr<TZYMDAL> possede = std::move(FMoteurPossede);
  if (FMoteur && FMoteur->ZYMDataBaseReliee == this) FMoteur->ZYMDataBaseReliee = nullptr;
  FMoteur = nullptr;
  DetruireMoteur = false;
  possede.reset();
}

void TZYMDataBase::SetConnected(bool Valeur) {
  if (Valeur && !FConnected) Open();
  else if (!Valeur && FConnected) Close();
}

// The same name is accepted even on an open database, since nothing changes; a different one
// throws until it is closed.
void TZYMDataBase::SetDatabaseName(const String& Valeur) {
  if (Valeur == FDatabaseName) return;
  if (FConnected) throw TZYMDALException(ZYMDALMsg::rsNomBaseOuverte);
  FDatabaseName = Valeur;
}

// Attaches an engine without taking ownership; CreerMoteur adds that afterwards. An engine already
// linked to a database of another name is refused, while databases of the same name may share one.
// Null simply detaches.
void TZYMDataBase::SetMoteur(TZYMDAL* Valeur) {
  if (Valeur == FMoteur) return;
  if (Valeur) {
    TZYMDataBase* autre = Valeur->ZYMDataBaseReliee;
    if (autre && autre != this && autre->DatabaseName() != FDatabaseName)
      throw TZYMDALException(rtl::Format(ZYMDALMsg::rsMoteurDejaRelie, {Valeur->Name}));
  }
  // The previous owned engine is kept alive in a local until the links have moved, then destroyed
  // on the last line, so no member points at a dead object in between.
  std::unique_ptr<TZYMDAL> ancien;
  if (FMoteurPossede && FMoteurPossede.get() != Valeur) ancien = std::move(FMoteurPossede);
  if (FMoteur && FMoteur->ZYMDataBaseReliee == this) FMoteur->ZYMDataBaseReliee = nullptr;
  FMoteur = Valeur;
  DetruireMoteur = FMoteurPossede != nullptr;
  // A shared engine keeps its first database as its link. Close looks at that link to decide who
  // shuts the connection.
  if (Valeur && !Valeur->ZYMDataBaseReliee) Valeur->ZYMDataBaseReliee = this;
  ancien.reset();
}

// Without an explicit name, it is derived from the database name: "C:/data/stock.db" gives
// "DB_stock.STRUCT", while "STOCK", which has no extension, gives "STOCK.STRUCT".
String TZYMDataBase::NomFichierStruct() {
  String r = FNomFichierStruct;
  if (r.empty()) {
    r = FDatabaseName;
    if (!Extension(r).empty()) r = u"DB_" + SansExtension(NomDeFichier(r));
  }
  if (Extension(r).empty()) r += u".STRUCT";
  return r;
}

void TZYMDataBase::SetNomFichierStruct(const String& Valeur) { FNomFichierStruct = rtl::Trim(Valeur); }

// Trailing separators are removed because CheminFichierStructure adds its own between folder and
// name.
void TZYMDataBase::SetRepertoireStructure(const String& Valeur) {
  String r = Valeur;
  while (!r.empty() && (r.back() == u'/' || r.back() == u'\\')) r.pop_back();
  FRepertoireStructure = r;
}

// Tries the explicit name as it stands first, which lets a file without the DB_ prefix be used.
// Otherwise the folder defaults to that of the executable and the prefix is added: "STOCK.STRUCT"
// becomes "DB_STOCK.STRUCT". The returned path is not checked, so ChargerStructure tests it.
String TZYMDataBase::CheminFichierStructure() {
  if (!FNomFichierStruct.empty()) {
    const String direct = FRepertoireStructure.empty() ? FNomFichierStruct : FRepertoireStructure + u"/" + FNomFichierStruct;
    if (ZYMFichier::Existe(direct)) return direct;
  }
  String dossier = rtl::Trim(FRepertoireStructure).empty() ? Dossier(winapi::CheminExecutable()) : FRepertoireStructure;
  String nom = NomFichierStruct();
  if (nom.size() > 3 && !rtl::StartsText(u"DB_", nom)) {
    nom = u"DB_" + nom;
    // The prefixed name is stored, so later calls start from it and the prefix is not added twice.
    FNomFichierStruct = nom;
  }
  return dossier + u"/" + nom;
}

// Creates the two schema tables and can be called again: existing objects are kept, and the field
// count shows whether the columns are already declared.
void TZYMDataBase::DefinirTables() {
  if (!FTableStruct) FTableStruct = std::make_unique<memtable::TkbmMemTable>();
  if (!FTableIndex) FTableIndex = std::make_unique<memtable::TkbmMemTable>();
  memtable::TkbmMemTable& s = *FTableStruct;
  if (s.FieldDefs().Count() == 0) {
    s.SetName(u"TableStruct");
    s.FieldDefs().Add(u"TABLE", db::ftString, 50);
    s.FieldDefs().Add(u"CHAMP", db::ftString, 50);
    s.FieldDefs().Add(u"TYPE", db::ftString, 50);
    s.FieldDefs().Add(u"TAILLE", db::ftString, 3);
    s.FieldDefs().Add(u"VIDE_AUTORISE", db::ftString, 1);
    s.FieldDefs().Add(u"NULL_INTERDIT", db::ftString, 1);
    s.FieldDefs().Add(u"DEFAUT", db::ftString, 255);
    // Numbers the rows as they are added, which keeps a trace of the order of the fields in the
    // structure file.
    s.FieldDefs().Add(u"ORDRE", db::ftAutoInc);
    s.IndexDefs().Add(u"TableChampIndex", u"TABLE;CHAMP", {});
    s.IndexDefs().Add(u"OrdreTableChampIndex", u"ORDRE;TABLE;CHAMP", {});
    s.IndexDefs().Add(u"TableTypeIndex", u"TABLE;TYPE", {});
    s.CreateTable();
  }
  memtable::TkbmMemTable& x = *FTableIndex;
  if (x.FieldDefs().Count() == 0) {
    x.SetName(u"TableIndex");
    x.FieldDefs().Add(u"TABLE", db::ftString, 50);
    x.FieldDefs().Add(u"INDEX", db::ftString, 50);
    x.FieldDefs().Add(u"PROP", db::ftString, 1);
    x.FieldDefs().Add(u"TRI", db::ftString, 10);
    x.FieldDefs().Add(u"CHAMPS", db::ftString, 200);
    x.IndexDefs().Add(u"PropIndex", u"TABLE;PROP", {});
    x.CreateTable();
  }
}

// A missing file is no error: the tables stay open and empty and the version is -1. Lookups then
// find nothing, and the field accessors return their answers for an unknown field.
void TZYMDataBase::ChargerStructure() {
  FTableStruct->Open();
  FTableIndex->Open();
  FNumVersionFichierStruct = -1;
  const String chemin = CheminFichierStructure();
  if (!ZYMFichier::Existe(chemin)) return;
  rtl::TStringList lignes;
  lignes.LoadFromFile(chemin);
  LireFichierStructure(lignes);
}

// Reads lines sorted into sections by the markers #STRUCTURE, #INDEX and #TABLES; before any
// marker, lines count as field descriptions. Rows are added to what the tables already hold. Blank
// lines are ignored.
void TZYMDataBase::LireFichierStructure(const rtl::TStrings& Lignes) {
  if (!FTableStruct) DefinirTables();
  memtable::TkbmMemTable& s = *FTableStruct;
  memtable::TkbmMemTable& x = *FTableIndex;
  if (!s.Active()) s.Open();
  if (!x.Active()) x.Open();
  // Indexes are switched off while the rows are added and rebuilt once at the end, instead of
  // being updated for each row.
  s.SetEnableIndexes(false);
  x.SetEnableIndexes(false);
  auto reconstruire = [&] {
    s.SetEnableIndexes(true);
    x.SetEnableIndexes(true);
    s.RebuildIndexes();
    x.RebuildIndexes();
  };
  enum { Champs, Index, Tables } section = Champs;
  try {
    for (int i = 0; i < Lignes.Count(); ++i) {
      const String ligne = rtl::Trim(Lignes[i]);
      if (ligne.empty()) continue;
      if (ligne.find(u"#STRUCTURE") != String::npos) {
        section = Champs;
        FNumVersionFichierStruct = -1;
        const size_t p = ligne.find(u"VERSION:");
        int32_t v;
        // The number starts 8 characters after the position found, the length of "VERSION:".
        // "#STRUCTURE VERSION:12" has it at 11, so the text from 19 on is read and gives 12. A
        // missing or unreadable number leaves -1.
        if (p != String::npos && rtl::TryStrToInt(rtl::Trim(ligne.substr(p + 8)), v)) FNumVersionFichierStruct = v;
        continue;
      }
      if (ligne.find(u"#INDEX") != String::npos) {
        section = Index;
        continue;
      }
      if (ligne.find(u"#TABLES") != String::npos) {
        section = Tables;
        continue;
      }
      if (section == Tables) {
        FListeTables.Add(ligne);
        continue;
      }
      std::vector<String> e = rtl::SplitString(ligne, u";");
      if (section == Champs) {
        // Short lines are filled up to seven parts, so the reads below stay in range and missing
        // parts are empty. Longer lines keep their extra parts, which are ignored.
        e.resize(std::max<size_t>(e.size(), 7));
        s.Append();
        s.FieldByName(u"TABLE").SetAsString(e[0]);
        s.FieldByName(u"CHAMP").SetAsString(e[1]);
        s.FieldByName(u"TYPE").SetAsString(e[2]);
        s.FieldByName(u"TAILLE").SetAsString(e[3]);
        s.FieldByName(u"VIDE_AUTORISE").SetAsString(e[4]);
        s.FieldByName(u"NULL_INTERDIT").SetAsString(e[5]);
        // Upper-cased because AjouterValeursParDefaut compares the default with words such as VRAI
        // and NULL.
        s.FieldByName(u"DEFAUT").SetAsString(rtl::AnsiUpperCase(e[6]));
        s.Post();
      } else {
        e.resize(std::max<size_t>(e.size(), 3));
        std::vector<String> champs;
        String tri;
        // After table, index and property, the line goes on in pairs of field and sort order.
        // "CLIENT;PK;P;ID;A;CODE;D" gives the fields "ID;CODE" and the orders "A;D;". A last field
        // without an order gets an empty one, so both lists stay aligned by position.
        for (size_t k = 3; k < e.size(); k += 2) {
          champs.push_back(e[k]);
          tri += (k + 1 < e.size() ? e[k + 1] : String()) + u";";
        }
        x.Append();
        x.FieldByName(u"TABLE").SetAsString(e[0]);
        x.FieldByName(u"INDEX").SetAsString(e[1]);
        x.FieldByName(u"PROP").SetAsString(e[2]);
        x.FieldByName(u"TRI").SetAsString(tri);
        String liste;
        for (size_t k = 0; k < champs.size(); ++k) liste += (k ? u";" : u"") + champs[k];
        x.FieldByName(u"CHAMPS").SetAsString(liste);
        x.Post();
      }
    }
  } catch (...) {
    // A row left half written by the exception is cancelled first, so that the indexes are rebuilt
    // on complete rows only.
    if (s.State() != db::dsBrowse) s.Cancel();
    if (x.State() != db::dsBrowse) x.Cancel();
    reconstruire();
    throw;
  }
  reconstruire();
}

// Requires an engine and does nothing if the database is already open with its structure. The
// structure is read before the connection, so it is available while the engine connects. A failed
// connection is logged and thrown again with the database marked as closed.
void TZYMDataBase::Open() {
  if (FConnected && FTableStruct) return;
  if (!FMoteur) throw TZYMDALException(rtl::Format(ZYMDALMsg::rsAucunMoteurAttribue, {Name.empty() ? FDatabaseName : Name}));
  FConnected = true;
  DefinirTables();
  ChargerStructure();
  try {
    FMoteur->OuvrirConnexion();
  } catch (const rtl::Exception& e) {
    // An error while logging is swallowed so that the connection error is the one the caller
    // receives.
    try { ZYMLog::Ecrire(e.Message(), String()); } catch (...) {}
    FConnected = false;
    throw;
  }
}

// The connection is shut only if the engine's link points here, so a database that shares an
// engine does not cut off the one that holds it. Linked datasets are closed, and the structure is
// dropped to be read again at the next Open.
void TZYMDataBase::Close() {
  if (FMoteur && FMoteur->ZYMDataBaseReliee == this) FMoteur->FermerConnexion();
  SupprimerZYMDataSetRelie();
  FConnected = false;
  FTableStruct.reset();
  FTableIndex.reset();
  FListeTables.Clear();
}

// ---- Engine ----

TTypeMoteurZYM TZYMDataBase::ClasseMoteurSelonChemin(const String& Chemin) {
  if (!rtl::Trim(Chemin).empty() && !DossierExiste(Dossier(Chemin))) {
    if (Chemin.size() < 4) return TTypeMoteurZYM::MySQL;
    if (rtl::UpperCase(Chemin.substr(0, 4)) == u"HTTP") return TTypeMoteurZYM::WebService;
    return TTypeMoteurZYM::MySQL;
  }
  return rtl::UpperCase(Extension(Chemin)) == u".DB" ? TTypeMoteurZYM::SQLite : TTypeMoteurZYM::Jet;
}

// Replaces the current engine by one this database owns. The old engine is released first, so if
// the requested kind is not available the exception leaves the database without an engine.
void TZYMDataBase::CreerMoteur(std::optional<TTypeMoteurZYM> Classe, const String& CheminBase, const String& Mdp,
                               const String& NomBase, const String&, const String&) {
  const TTypeMoteurZYM type = Classe.value_or(ClasseMoteurParDefaut);
  LibererMoteur();
  // The database's own Password serves only when the call gives none.
  const String motDePasse = Mdp.empty() && !Password.empty() ? Password : Mdp;
  std::unique_ptr<TZYMDAL> moteur;
  switch (type) {
    case TTypeMoteurZYM::SQLite: {
      auto m = std::make_unique<TZYMMoteurSQLite>();
      m->SetMotDePasse(motDePasse);
      m->SetSource(CheminBase);
      // Folder and extension are removed, so "C:/data/stock.db" is known to the engine as "stock".
      if (!NomBase.empty()) m->NomBaseDeDonnees = SansExtension(NomDeFichier(NomBase));
      moteur = std::move(m);
      break;
    }
    case TTypeMoteurZYM::Jet:
      throw TZYMDALException(rtl::Format(rsMoteurIndisponible, {u"Jet", FDatabaseName}));
    case TTypeMoteurZYM::MySQL:
      throw TZYMDALException(rtl::Format(rsMoteurIndisponible, {u"MySQL", FDatabaseName}));
    case TTypeMoteurZYM::WebService:
      throw TZYMDALException(rtl::Format(rsMoteurIndisponible, {u"WS", FDatabaseName}));
  }
  TZYMDAL* brut = moteur.get();
  // Ownership is taken after SetMoteur, which computes DetruireMoteur from FMoteurPossede and
  // would find it still empty; the flag is therefore set again below.
  SetMoteur(brut);
  FMoteurPossede = std::move(moteur);
  DetruireMoteur = true;
}

void TZYMDataBase::CreerMoteurReference(std::optional<TTypeMoteurZYM> Classe, TZYMDataBase& Reference, bool) {
  // Checked before CreerMoteur, so that a refused reference leaves this database's current engine
  // in place.
  if (Reference.Connected() && !Reference.Moteur())
    throw TZYMDALException(rtl::Format(ZYMDALMsg::rsAucunMoteurAssigne, {Reference.DatabaseName()}));
  CreerMoteur(Classe, String());
}

// Needs an engine but does not open the database, unlike DebutBlocTransactionnel.
int32_t TZYMDataBase::Executer(const String& Requete) {
  if (!FMoteur) throw TZYMDALException(rtl::Format(ZYMDALMsg::rsAucunMoteurAssigne, {FDatabaseName}));
  return FMoteur->Executer(Requete);
}

int32_t TZYMDataBase::Executer(const String& Requete, rtl::TStrings& Liste) {
  if (!FMoteur) throw TZYMDALException(rtl::Format(ZYMDALMsg::rsAucunMoteurAssigne, {FDatabaseName}));
  return FMoteur->Executer(Requete, Liste);
}

// The list from the structure file needs no engine, but it is filled by Open and emptied by Close.
// The other path asks the engine for the tables.
void TZYMDataBase::GetTableNames(rtl::TStrings& Liste, bool LireFichierStruct) {
  if (LireFichierStruct) {
    Liste.Assign(FListeTables);
    return;
  }
  if (!FMoteur) throw TZYMDALException(rtl::Format(ZYMDALMsg::rsAucunMoteurAssigne, {FDatabaseName}));
  FMoteur->ObtenirListeTables(Liste);
}

// Opens the database if needed. ChampAutoAIgnorer is set before the block starts, so it applies
// from its beginning, and FinBlocTransactionnel puts it back to false.
void TZYMDataBase::DebutBlocTransactionnel(bool IgnorerRecupChampAuto) {
  if (!FMoteur) throw TZYMDALException(rtl::Format(ZYMDALMsg::rsAucunMoteurRelie, {FDatabaseName}));
  if (!FConnected) Open();
  FMoteur->ChampAutoAIgnorer = IgnorerRecupChampAuto;
  FMoteur->DebutBlocTransactionnel();
}

void TZYMDataBase::FinBlocTransactionnel() {
  if (!FMoteur) throw TZYMDALException(rtl::Format(ZYMDALMsg::rsAucunMoteurRelie, {FDatabaseName}));
  FMoteur->FinBlocTransactionnel();
  FMoteur->ChampAutoAIgnorer = false;
}

// Opens a second database on another file and starts a transaction in it beside this one. A file
// that does not exist makes the call return quietly, without any block.
void TZYMDataBase::DebutBlocSynchronisation(const String& CheminBase, const String& MdpBase,
                                            const String& CheminStruct, const String& FichierStruct) {
  if (!FMoteur) throw TZYMDALException(rtl::Format(ZYMDALMsg::rsAucunMoteurRelie, {FDatabaseName}));
  if (!ZYMFichier::Existe(CheminBase)) return;
  try {
    // Built in a local and kept only after Open succeeds, so a failure destroys it and leaves
    // FBaseSynchro as it was. The cause is replaced by one general message.
    auto synchro = std::make_unique<TZYMDataBase>();
    String nom = NomDeFichier(CheminBase);
    // Cuts at the first point, so "stock.v2.db" gives "stock_SYNCHRO"; without a point the whole
    // name is kept.
    nom = nom.substr(0, nom.find(u'.'));
    synchro->SetDatabaseName(nom + u"_SYNCHRO");
    synchro->Password = MdpBase;
    synchro->SetRepertoireStructure(CheminStruct);
    synchro->SetNomFichierStruct(FichierStruct);
    synchro->CreerMoteur(ClasseMoteurSelonChemin(CheminBase), CheminBase, MdpBase);
    synchro->Open();
    FBaseSynchro = std::move(synchro);
  } catch (const rtl::Exception&) {
    throw TZYMDALException(ZYMDALMsg::rsCreationBaseSynchro);
  }
  FMoteur->ZYMDatabaseSynchro = FBaseSynchro.get();
  FMoteur->ActiverBlocSynchronisation();
}

// The order matters: the engine ends the block while it still knows the second database, then
// forgets it, and only then is that database destroyed.
void TZYMDataBase::FinBlocSynchronisation() {
  if (!FMoteur) throw TZYMDALException(rtl::Format(ZYMDALMsg::rsAucunMoteurRelie, {FDatabaseName}));
  FMoteur->DesactiverBlocSynchronisation();
  FMoteur->ZYMDatabaseSynchro = nullptr;
  FBaseSynchro.reset();
}

// ---- Schema ----

db::TFieldType TZYMDataBase::ObtenirTypeChamp(const String& NomType) {
  if (NomType == u"VARCHAR") return db::ftString;
  if (NomType == u"MEMO") return db::ftWideMemo;
  if (NomType == u"SMALLINT") return db::ftSmallint;
  if (NomType == u"INTEGER") return db::ftInteger;
  if (NomType == u"BIGINT") return db::ftLargeint;
  if (NomType == u"AUTOINC") return db::ftAutoInc;
  if (NomType == u"BOOLEAN") return db::ftBoolean;
  if (NomType == u"FLOAT" || NomType == u"DOUBLE" || NomType == u"DECIMAL") return db::ftFloat;
  if (NomType == u"TIMESTAMP" || NomType == u"DATETIME" || NomType == u"DATE") return db::ftDateTime;
  if (NomType == u"BLOB") return db::ftBlob;
  throw TZYMDALException(rtl::Format(u"%s: %s", {NomType, ZYMDALMsg::rsTypeDonneeNonGere}));
}

// Not a strict inverse of ObtenirTypeChamp: ftBCD is written DECIMAL, which reads back as ftFloat,
// and ftWord is written SMALLINT, which reads back as ftSmallint. A type without a word here
// throws.
String TZYMDataBase::TypeChampEnTexte(db::TFieldType Type) {
  switch (Type) {
    case db::ftString:
    case db::ftWideString: return u"VARCHAR";
    case db::ftSmallint:
    case db::ftWord: return u"SMALLINT";
    case db::ftInteger: return u"INTEGER";
    case db::ftBoolean: return u"BOOLEAN";
    case db::ftFloat: return u"FLOAT";
    case db::ftBCD: return u"DECIMAL";
    case db::ftDateTime: return u"TIMESTAMP";
    case db::ftAutoInc: return u"AUTOINC";
    case db::ftMemo:
    case db::ftWideMemo: return u"MEMO";
    case db::ftLargeint: return u"BIGINT";
    default:
      throw TZYMDALException(rtl::Format(ZYMDALMsg::rsDataTypeInconnu, {db::FieldTypeName(Type)}));
  }
}

// Copies the rows of one table, or all rows if the name is empty, in stored order. It moves the
// shared cursor and takes no lock, so callers hold SCStructure. TableMaj must be upper case. A
// closed structure gives an empty list.
std::vector<TZYMDataBase::LigneStruct> TZYMDataBase::LignesStruct(const String& TableMaj) {
  std::vector<LigneStruct> r;
  if (!FTableStruct || !FTableStruct->Active()) return r;
  memtable::TkbmMemTable& s = *FTableStruct;
  for (s.First(); !s.Eof(); s.Next()) {
    if (!TableMaj.empty() && rtl::AnsiUpperCase(Texte(s, u"TABLE")) != TableMaj) continue;
    r.push_back({Texte(s, u"CHAMP"), Texte(s, u"TYPE"), Texte(s, u"TAILLE"), Texte(s, u"VIDE_AUTORISE"),
                 Texte(s, u"NULL_INTERDIT"), Texte(s, u"DEFAUT")});
  }
  return r;
}

// Same principle under SCIndex, except that an empty name is no wildcard here.
std::vector<TZYMDataBase::LigneIndex> TZYMDataBase::LignesIndex(const String& TableMaj) {
  std::vector<LigneIndex> r;
  if (!FTableIndex || !FTableIndex->Active()) return r;
  memtable::TkbmMemTable& x = *FTableIndex;
  for (x.First(); !x.Eof(); x.Next()) {
    if (rtl::AnsiUpperCase(Texte(x, u"TABLE")) != TableMaj) continue;
    r.push_back({Texte(x, u"INDEX"), Texte(x, u"PROP"), Texte(x, u"TRI"), Texte(x, u"CHAMPS")});
  }
  return r;
}

// Finds the description of one field and copies it out, so the caller does not depend on the
// cursor once the lock is released. The mutex is recursive because several callers already hold
// it. When it answers false, Ligne is unchanged.
bool TZYMDataBase::TrouverStruct(const String& Table, const String& Champ, LigneStruct& Ligne) {
  std::lock_guard<std::recursive_mutex> verrou(SCStructure);
  if (!FTableStruct || !FTableStruct->Active() || Table.empty() || Champ.empty()) return false;
  memtable::TkbmMemTable& s = *FTableStruct;
  if (!s.Locate(u"TABLE;CHAMP", {db::TValue(rtl::AnsiUpperCase(Table)), db::TValue(rtl::AnsiUpperCase(Champ))},
                {db::loCaseInsensitive}))
    return false;
  Ligne = {Texte(s, u"CHAMP"), Texte(s, u"TYPE"), Texte(s, u"TAILLE"), Texte(s, u"VIDE_AUTORISE"),
           Texte(s, u"NULL_INTERDIT"), Texte(s, u"DEFAUT")};
  return true;
}

// An unknown field throws here, while RenseignerInfosChamp reports it by its result.
db::TFieldType TZYMDataBase::ObtenirTypeChamp(const String& Table, const String& Champ) {
  LigneStruct l;
  if (!TrouverStruct(Table, Champ, l))
    throw TZYMDALException(rtl::Format(u"%s: type de champ non trouvé !", {Champ}));
  return ObtenirTypeChamp(l.Type);
}

// On false, Type and Taille are left untouched. A size that is no integer, such as a blank one,
// gives 0.
bool TZYMDataBase::RenseignerInfosChamp(const String& Table, const String& Champ, db::TFieldType& Type, int& Taille) {
  LigneStruct l;
  if (!TrouverStruct(Table, Champ, l)) return false;
  Type = ObtenirTypeChamp(l.Type);
  int32_t t = 0;
  Taille = rtl::TryStrToInt(l.Taille, t) ? t : 0;
  return true;
}

// A field unknown to the structure is taken to accept empty text, so ValeurChamp does not turn its
// empty values into null on this ground.
bool TZYMDataBase::ChaineVideAutorisee(const String& Table, const String& Champ) {
  LigneStruct l;
  return !TrouverStruct(Table, Champ, l) || l.VideAutorise == u"O";
}

// A field unknown to the structure is reported as forbidding null.
bool TZYMDataBase::NullInterdit(const String& Table, const String& Champ) {
  LigneStruct l;
  return !TrouverStruct(Table, Champ, l) || l.NullInterdit == u"O";
}

bool TZYMDataBase::StructureTableExiste(const String& Table) {
  std::lock_guard<std::recursive_mutex> verrou(SCStructure);
  return !LignesStruct(rtl::AnsiUpperCase(Table)).empty();
}

bool TZYMDataBase::StructureChampExiste(const String& Champ, const String& Table) {
  LigneStruct l;
  return TrouverStruct(Table, Champ, l);
}

// Returns the first AUTOINC field in the order of the structure, or an empty text if the table has
// none.
String TZYMDataBase::ObtenirChampAutoInc(const String& Table) {
  std::lock_guard<std::recursive_mutex> verrou(SCStructure);
  for (const LigneStruct& l : LignesStruct(rtl::AnsiUpperCase(Table)))
    if (l.Type == u"AUTOINC") return l.Champ;
  return String();
}

String TZYMDataBase::ObtenirIndexClePrimaire(const String& Table) {
  std::lock_guard<std::recursive_mutex> verrou(SCIndex);
  for (const LigneIndex& l : LignesIndex(rtl::AnsiUpperCase(Table)))
    if (l.Prop == u"P") return l.Index;
  return String();
}

// Gives the fields of the index marked "P", separated by ";", in key order; TZYMDAL uses them to
// build its conditions. Empty if the table has no such index.
String TZYMDataBase::ObtenirChampsClePrimaire(const String& Table) {
  std::lock_guard<std::recursive_mutex> verrou(SCIndex);
  for (const LigneIndex& l : LignesIndex(rtl::AnsiUpperCase(Table)))
    if (l.Prop == u"P") return l.Champs;
  return String();
}

// An empty field name is never a key, even if splitting the list gives an empty part.
bool TZYMDataBase::ChampClePrimaire(const String& Table, const String& Champ) {
  // Whole names: a field whose name is part of a key field's name is no key.
  for (const String& c : rtl::SplitString(ObtenirChampsClePrimaire(Table), u";"))
    if (!Champ.empty() && rtl::AnsiSameText(rtl::Trim(c), Champ)) return true;
  return false;
}

bool TZYMDataBase::ExisteIndexUnique(const String& Table) {
  std::lock_guard<std::recursive_mutex> verrou(SCIndex);
  for (const LigneIndex& l : LignesIndex(rtl::AnsiUpperCase(Table)))
    if (l.Prop == u"U") return true;
  return false;
}

// Collects the fields of primary and unique indexes that the dataset really contains, each one
// once, in the order in which the indexes list them.
std::unique_ptr<rtl::TStringList> TZYMDataBase::ObtenirListeCleUnique(db::TDataSet& DataSet) {
  auto r = std::make_unique<rtl::TStringList>();
  std::lock_guard<std::recursive_mutex> verrou(SCIndex);
  for (const LigneIndex& l : LignesIndex(rtl::AnsiUpperCase(TZYMDAL::NomTableDataSet(DataSet)))) {
    if (l.Prop != u"P" && l.Prop != u"U") continue;
    for (const String& c : rtl::SplitString(l.Champs, u";"))
      if (!c.empty() && DataSet.FindField(c) && r->IndexOf(c) < 0) r->Add(c);
  }
  return r;
}

std::unique_ptr<rtl::TStringList> TZYMDataBase::ObtenirListeChampsIndex(db::TDataSet& DataSet) {
  auto r = std::make_unique<rtl::TStringList>();
  std::lock_guard<std::recursive_mutex> verrou(SCIndex);
  for (const LigneIndex& l : LignesIndex(rtl::AnsiUpperCase(TZYMDAL::NomTableDataSet(DataSet))))
    for (const String& c : rtl::SplitString(l.Champs, u";"))
      if (!c.empty() && DataSet.FindField(c) && r->IndexOf(c) < 0) r->Add(c);
  return r;
}

// Looks the field up by name alone, across all tables, with exact letter case. It answers true
// only if at least one table has it and each occurrence is BOOLEAN.
bool TZYMDataBase::ChampBoolean(const String& Champ) {
  std::lock_guard<std::recursive_mutex> verrou(SCStructure);
  std::vector<String> types;
  if (FTableStruct && FTableStruct->Active()) {
    memtable::TkbmMemTable& s = *FTableStruct;
    for (s.First(); !s.Eof(); s.Next())
      if (Texte(s, u"CHAMP") == Champ) types.push_back(Texte(s, u"TYPE"));
  }
  if (types.empty()) return false;
  bool tousBooleens = true, memeType = true;
  for (const String& t : types) {
    tousBooleens = tousBooleens && t == u"BOOLEAN";
    memeType = memeType && t == types[0];
  }
  // Built but not thrown: the constructor logs that the same name has different types, and the
  // method goes on to its answer.
  if (!memeType) TZYMDALException journal(rtl::Format(ZYMDALMsg::rsChampPlusieursTypes, {Champ}));
  return tousBooleens;
}

void TZYMDataBase::AjouterStructureTable(const String& Table, const String& Champ, int Taille, db::TFieldType Type,
                                         bool VideAutorise, bool NullInterdit) {
  std::lock_guard<std::recursive_mutex> verrou(SCStructure);
  if (!FTableStruct) DefinirTables();
  memtable::TkbmMemTable& s = *FTableStruct;
  if (!s.Active()) s.Open();
  // Converted before the row is added, so that an unsupported type throws without leaving a
  // half-written row in the table.
  const String type = TypeChampEnTexte(Type);
  s.Append();
  s.FieldByName(u"TABLE").SetAsString(rtl::AnsiUpperCase(Table));
  s.FieldByName(u"CHAMP").SetAsString(Champ);
  s.FieldByName(u"TYPE").SetAsString(type);
  s.FieldByName(u"TAILLE").SetAsString(rtl::IntToStr(Taille));
  s.FieldByName(u"VIDE_AUTORISE").SetAsString(VideAutorise ? u"O" : u"N");
  s.FieldByName(u"NULL_INTERDIT").SetAsString(NullInterdit ? u"O" : u"N");
  s.Post();
}

// Tri and Champs are two lists separated by ";" and matched by position, as AjouterIndex reads
// them. Neither is checked here, nor is an existing index of the same name.
void TZYMDataBase::AjouterStructureIndex(const String& Table, const String& Index, const String& Prop,
                                         const String& Tri, const String& Champs) {
  std::lock_guard<std::recursive_mutex> verrou(SCIndex);
  if (!FTableIndex) DefinirTables();
  memtable::TkbmMemTable& x = *FTableIndex;
  if (!x.Active()) x.Open();
  x.Append();
  x.FieldByName(u"TABLE").SetAsString(rtl::AnsiUpperCase(Table));
  x.FieldByName(u"INDEX").SetAsString(Index);
  x.FieldByName(u"PROP").SetAsString(Prop);
  x.FieldByName(u"TRI").SetAsString(Tri);
  x.FieldByName(u"CHAMPS").SetAsString(Champs);
  x.Post();
}

// Deleting brings the next row under the cursor, so the loop moves on only when nothing was
// deleted; moving in both cases would skip the second of two neighbouring rows. A closed table is
// left alone.
void TZYMDataBase::SupprimerLignes(memtable::TkbmMemTable& T, const String& Table) {
  if (!T.Active()) return;
  const String maj = rtl::AnsiUpperCase(Table);
  T.First();
  while (!T.Eof()) {
    if (rtl::AnsiUpperCase(Texte(T, u"TABLE")) == maj) T.Delete();
    else T.Next();
  }
}

void TZYMDataBase::SupprimerStructureTable(const String& Table) {
  std::lock_guard<std::recursive_mutex> verrou(SCStructure);
  if (FTableStruct) SupprimerLignes(*FTableStruct, Table);
}

void TZYMDataBase::SupprimerStructureIndex(const String& Table) {
  std::lock_guard<std::recursive_mutex> verrou(SCIndex);
  if (FTableIndex) SupprimerLignes(*FTableIndex, Table);
}

// ---- Fields, indexes and defaults ----

db::TField& TZYMDataBase::CreerChamp(db::TDataSet& DataSet, db::TFieldType Type, const String& Libelle,
                                     const String& Nom, int Taille, bool Visible, bool Requis) {
  db::TFieldType t;
  int taille = 0;
  switch (Type) {
    case db::ftString:
    case db::ftWideString:
      // A text of 255 characters stays a string field; from 256 on it becomes a memo.
      t = Taille < 256 ? db::ftString : db::ftWideMemo;
      taille = Taille;
      break;
    case db::ftMemo:
    case db::ftWideMemo:
      t = Type;
      taille = Taille;
      break;
    case db::ftSmallint:
    case db::ftWord:
    case db::ftBoolean:
    case db::ftCurrency:
    case db::ftAutoInc:
    case db::ftBlob:
    case db::ftLargeint:
    case db::ftInteger:
      t = Type;
      break;
    case db::ftFloat:
    case db::ftBCD:
      t = db::ftFloat;
      break;
    case db::ftDate:
    case db::ftDateTime:
      t = db::ftDateTime;
      break;
    default:
      throw TZYMDALException(ZYMDALMsg::rsTypeDonneeNonGere);
  }
  db::TField& f = DataSet.AddField(Nom, t, taille, Requis);
  f.SetDisplayLabel(Libelle);
  f.SetVisible(Visible);
  return f;
}

// An explicit table name wins over the dataset's own. The upper-case result is what LignesStruct
// and LignesIndex expect.
String TZYMDataBase::TableDe(const db::TDataSet& DataSet, const String& Table) const {
  return rtl::AnsiUpperCase(Table.empty() ? TZYMDAL::NomTableDataSet(DataSet) : Table);
}

// Creates a field for each column in the order of the structure, and throws if the table has no
// description.
void TZYMDataBase::CreerChampsPersistantsTable(db::TDataSet& DataSet) {
  std::lock_guard<std::recursive_mutex> verrou(SCStructure);
  const String table = TableDe(DataSet, String());
  const std::vector<LigneStruct> lignes = LignesStruct(table);
  if (lignes.empty()) throw TZYMDALException(rtl::Format(ZYMDALMsg::rsTableInexistante, {table}));
  for (const LigneStruct& l : lignes) {
    int32_t taille = 0;
    rtl::TryStrToInt(l.Taille, taille);
    CreerChamp(DataSet, ObtenirTypeChamp(l.Type), l.Champ, l.Champ, taille, true, false);
  }
}

// Here the caller names the columns, and an unknown one throws; fields created before it stay on
// the dataset. The name given to the field is the structure's spelling, not the caller's.
void TZYMDataBase::CreerChampsPersistantsTable(db::TDataSet& DataSet, const std::vector<String>& Champs) {
  std::lock_guard<std::recursive_mutex> verrou(SCStructure);
  const String table = TableDe(DataSet, String());
  for (const String& nom : Champs) {
    LigneStruct l;
    if (!TrouverStruct(table, nom, l))
      throw TZYMDALException(
          rtl::Format(ZYMDALMsg::rsChampNonTrouve, {DataSet.Name().empty() ? table : DataSet.Name(), nom}));
    int32_t taille = 0;
    rtl::TryStrToInt(l.Taille, taille);
    CreerChamp(DataSet, ObtenirTypeChamp(l.Type), l.Champ, l.Champ, taille, true, false);
  }
}

// The tolerant form: blank and unknown names are skipped. Semicolons are changed to commas first,
// so a key list such as "SOC;CODE" given as one entry is read as two names.
void TZYMDataBase::CreerChampsPersistantsTable(db::TDataSet& DataSet, const rtl::TStrings& Champs) {
  std::lock_guard<std::recursive_mutex> verrou(SCStructure);
  const String table = TableDe(DataSet, String());
  const String texte = rtl::StringReplaceAll(rtl::AnsiUpperCase(Champs.CommaText()), u";", u",");
  for (const String& brut : rtl::SplitString(texte, u",")) {
    const String nom = rtl::Trim(brut);
    LigneStruct l;
    if (nom.empty() || !TrouverStruct(table, nom, l)) continue;
    int32_t taille = 0;
    rtl::TryStrToInt(l.Taille, taille);
    CreerChamp(DataSet, ObtenirTypeChamp(l.Type), l.Champ, l.Champ, taille, true, false);
  }
}

// Adds, hidden, the index fields the dataset lacks, since AjouterIndex leaves out an index with a
// missing field. Names absent from the structure are skipped.
void TZYMDataBase::AjouterChampsIndexInvisible(db::TDataSet& DataSet, const String& Table) {
  // Both methods that need the two mutexes take SCIndex before SCStructure. Taking them in the
  // opposite order elsewhere could make two threads wait for each other.
  std::lock_guard<std::recursive_mutex> verrouIndex(SCIndex);
  std::lock_guard<std::recursive_mutex> verrouStructure(SCStructure);
  const String table = TableDe(DataSet, Table);
  for (const LigneIndex& x : LignesIndex(table))
    for (const String& nom : rtl::SplitString(x.Champs, u";")) {
      LigneStruct l;
      if (nom.empty() || DataSet.FindField(nom) || !TrouverStruct(table, nom, l)) continue;
      int32_t taille = 0;
      rtl::TryStrToInt(l.Taille, taille);
      CreerChamp(DataSet, ObtenirTypeChamp(l.Type), l.Champ, l.Champ, taille, false, false);
    }
}

void TZYMDataBase::AjouterChampsClePrimaireInvisible(db::TDataSet& DataSet, const String& Table) {
  std::lock_guard<std::recursive_mutex> verrouIndex(SCIndex);
  std::lock_guard<std::recursive_mutex> verrouStructure(SCStructure);
  const String table = TableDe(DataSet, Table);
  // Points into the vector declared just below, which must therefore live until the last use of
  // the key.
  const LigneIndex* cle = nullptr;
  const std::vector<LigneIndex> lignes = LignesIndex(table);
  for (const LigneIndex& x : lignes)
    if (x.Prop == u"P") {
      cle = &x;
      break;
    }
  if (!cle) throw TZYMDALException(rtl::Format(ZYMDALMsg::rsPasDeClePrimaire, {table}));
  for (const String& nom : rtl::SplitString(cle->Champs, u";")) {
    if (nom.empty() || DataSet.FindField(nom)) continue;
    LigneStruct l;
    // Stricter than AjouterChampsIndexInvisible: a key field without a description throws, because
    // a partial key would not identify the record.
    if (!TrouverStruct(table, nom, l))
      throw TZYMDALException(rtl::Format(ZYMDALMsg::rsChampAbsentStructure, {nom, table}));
    int32_t taille = 0;
    rtl::TryStrToInt(l.Taille, taille);
    CreerChamp(DataSet, ObtenirTypeChamp(l.Type), l.Champ, l.Champ, taille, false, false);
  }
}

// Declares on a memory table the indexes of the structure. One whose name exists with the same
// fields is kept, and one whose fields differ is removed and declared again.
void TZYMDataBase::AjouterIndex(memtable::TkbmCustomMemTable& DataSet, const String& Table, bool DeclarerPropUnique) {
  std::lock_guard<std::recursive_mutex> verrou(SCIndex);
  const String table = TableDe(DataSet, Table);
  for (const LigneIndex& x : LignesIndex(table)) {
    const int existant = DataSet.IndexDefs().IndexOf(x.Index);
    if (existant >= 0 && DataSet.IndexDefs()[existant].Fields != x.Champs) {
      DataSet.IndexDefs()[existant].Options = {};
      DataSet.IndexDefs().Delete(existant);
    }
    if (DataSet.IndexDefs().IndexOf(x.Index) >= 0) continue;
    const std::vector<String> champs = rtl::SplitString(x.Champs, u";");
    // An index is skipped as a whole if the dataset lacks one of its fields, because a shorter
    // index would sort and identify differently.
    bool complet = true;
    for (const String& c : champs) complet = complet && DataSet.FindField(c);
    if (!complet) continue;
    const std::vector<String> tris = rtl::SplitString(x.Tri, u";");
    String descendants;
    // Orders are matched to fields by position: "ID;CODE" with "A;D;" gives "CODE" as the only
    // descending field. Boolean fields are not sorted in descending order, and an order missing at
    // the end means ascending.
    for (size_t k = 0; k < champs.size(); ++k)
      if (k < tris.size() && tris[k] == u"D" && DataSet.FieldByName(champs[k]).DataType() != db::ftBoolean)
        descendants += (descendants.empty() ? u"" : u";") + champs[k];
    db::TIndexOptions options;
    if (!descendants.empty()) options.Include(db::ixDescending);
    if (x.Prop == u"P") options.Include(db::ixPrimary);
    // Uniqueness is declared only on request; otherwise even the primary index is added without
    // that option.
    if (DeclarerPropUnique && (x.Prop == u"P" || x.Prop == u"U")) options.Include(db::ixUnique);
    db::TIndexDef& def = DataSet.IndexDefs().Add(x.Index, x.Champs, options);
    def.DescFields = descendants;
  }
}

// Copies the defaults of the structure onto the fields; those unknown to it are left alone. A
// missing default becomes the expression NULL, which ValeurChamp later recognises to write null
// for an empty field. Boolean fields get True only for VRAI.
void TZYMDataBase::AjouterValeursParDefaut(db::TDataSet& DataSet) {
  const String table = TableDe(DataSet, String());
  for (int i = 0; i < DataSet.FieldCount(); ++i) {
    db::TField& f = DataSet.Fields()[i];
    LigneStruct l;
    if (!TrouverStruct(table, f.FieldName(), l)) continue;
    if (f.DataType() == db::ftBoolean)
      f.SetDefaultExpression(rtl::AnsiUpperCase(l.Defaut) == u"VRAI" ? u"True" : u"False");
    else if (l.Defaut.empty() || l.Defaut == u"NULL")
      f.SetDefaultExpression(u"NULL");
    else if (l.Defaut == u"\"\"")
      f.SetDefaultExpression(u"");
    else
      f.SetDefaultExpression(l.Defaut);
  }
}

// Compares each data field's size with the structure. A difference is corrected if AutoTailleChamp
// allows it and throws otherwise, as does a field without a description.
void TZYMDataBase::AttribuerTailleChamps(db::TDataSet& DataSet, bool AutoTailleChamp) {
  std::lock_guard<std::recursive_mutex> verrou(SCStructure);
  const String table = TableDe(DataSet, String());
  for (int i = 0; i < DataSet.FieldCount(); ++i) {
    db::TField& f = DataSet.Fields()[i];
    if (f.FieldKind() != db::fkData) continue;
    LigneStruct l;
    if (!TrouverStruct(table, f.FieldName(), l))
      throw TZYMDALException(
          rtl::Format(ZYMDALMsg::rsChampNonTrouve, {DataSet.Name().empty() ? table : DataSet.Name(), f.FieldName()}));
    int32_t taille = 0;
    rtl::TryStrToInt(l.Taille, taille);
    if (f.Size() == taille) continue;
    if (!AutoTailleChamp) throw TZYMDALException(rtl::Format(ZYMDALMsg::rsTailleChampPersistant, {f.FieldName()}));
    f.SetSize(taille);
  }
}

// A calculated field with the name of a real column would be ambiguous, so it is refused.
void TZYMDataBase::VerifierNomChampsCalcule(db::TDataSet& DataSet) {
  const String table = TableDe(DataSet, String());
  for (int i = 0; i < DataSet.FieldCount(); ++i) {
    const db::TField& f = DataSet.Fields()[i];
    if (f.FieldKind() == db::fkCalculated && StructureChampExiste(f.FieldName(), table))
      throw TZYMDALException(rtl::Format(ZYMDALMsg::rsChampCalculeMemeNom, {f.FieldName(), table}));
  }
}

// Stored in upper case and only once, so a single call to RetirerInterdireInstanciationTable lifts
// the ban whatever the spelling.
void TZYMDataBase::InterdireInstanciationTable(const String& Table) {
  const String t = rtl::AnsiUpperCase(Table);
  if (FListeInstanciationsInterdites.IndexOf(t) < 0) FListeInstanciationsInterdites.Add(t);
}

void TZYMDataBase::RetirerInterdireInstanciationTable(const String& Table) {
  const int i = FListeInstanciationsInterdites.IndexOf(rtl::AnsiUpperCase(Table));
  if (i >= 0) FListeInstanciationsInterdites.Delete(i);
}

bool TZYMDataBase::InstanciationInterdite(const String& Table) const {
  return FListeInstanciationsInterdites.IndexOf(rtl::AnsiUpperCase(Table)) >= 0;
}

// Removing it first keeps each dataset in the list once, even if it is linked twice; it then moves
// to the end. The list does not own the datasets.
void TZYMDataBase::AjouterZYMDataSetRelie(db::TDataSet& DataSet) {
  RetirerZYMDataSet(DataSet);
  FListeZYMDataSetRelie.push_back(&DataSet);
}

void TZYMDataBase::RetirerZYMDataSet(db::TDataSet& DataSet) {
  auto& l = FListeZYMDataSetRelie;
  l.erase(std::remove(l.begin(), l.end(), &DataSet), l.end());
}

// Takes the front element again at each pass instead of iterating, because closing a dataset may
// remove it from this very list and invalidate an iterator. Each pass takes one dataset out, so
// the loop ends.
void TZYMDataBase::SupprimerZYMDataSetRelie() {
  while (!FListeZYMDataSetRelie.empty()) {
    db::TDataSet* d = FListeZYMDataSetRelie.front();
    if (d->Active()) d->Close();
    // A dataset that does not unlink itself on closing is removed here.
    if (!FListeZYMDataSetRelie.empty() && FListeZYMDataSetRelie.front() == d) RetirerZYMDataSet(*d);
  }
}

// Never answers false: a database that is not connected throws instead.
bool TZYMDataBase::AutoriserGestionRelations() const {
  if (!FConnected) throw TZYMDALException(ZYMDALMsg::rsBaseNonConnectee);
  return true;
}
