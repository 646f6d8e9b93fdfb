/*
 * Runs SQL text, existence checks, record edits and script files over a MySQL connection supplied
 * by the caller. Queries start in CreerRequeteMySQL, which rewrites Jet text on request, traces
 * the result and hands back a closed query that the caller or CreerRequete opens. Orders without
 * rows go through ExecuterSQL, while scripts are sent straight to the connection. The record
 * functions depend on the table's state: AjouterEnreg or EditerEnreg first, then ValiderEnreg to
 * post. No state is kept here between calls.
 */
#include "data/U_ZYMMysqlBdd.h"

#include <fstream>
#include <sstream>

#include "base/U_ZYMException.h"
#include "base/U_ZYMFichier.h"
#include "base/U_ZYMLog.h"
#include "data/U_ZYMAdaptationSQL.h"
#include "data/U_ZYMOuvertureChronometree.h"
#include "platform/rtl/Format.h"

namespace {

// A null base gives an empty name, so trace lines can be written before the base is checked.
String NomBase(const mysqlc::TMySQLDatabase* Base) { return Base ? Base->DatabaseName : String(); }

// A name as a LIKE pattern that matches only itself.
String MotifExact(const String& Nom) {
  // Escaping comes first so that the backslashes added below do not pass through it. For example,
  // "T_A%" becomes "T\_A\%".
  String r = mysqlc::EscapeString(Nom);
  r = rtl::StringReplaceAll(r, u"%", u"\\%");
  return rtl::StringReplaceAll(r, u"_", u"\\_");
}

void VerifierBase(const mysqlc::TMySQLDatabase* Base) {
  if (!Base) throw rtl::Exception(u"\"MySQLDataBase\" non renseignée !");
}

}  // namespace

std::unique_ptr<mysqlc::TMySQLQuery> ZYMMySqlBdd::CreerRequeteMySQL(mysqlc::TMySQLDatabase* Base, String Requete,
                                                                    bool CompatibiliteJET) {
  // Requete is a copy, so the caller's text stays as it was, and the trace below shows the text
  // really sent.
  if (CompatibiliteJET) Jet2MySQL::Transformer(Requete);
  ZYMLog::Ecrire(u"CreerRequeteMySQL", NomBase(Base) + u"|" + Requete);
  auto q = std::make_unique<mysqlc::TMySQLQuery>(Base);
  q->SQL.Add(Requete);
  return q;
}

std::unique_ptr<mysqlc::TMySQLQuery> ZYMMySqlBdd::CreerRequete(mysqlc::TMySQLDatabase* Base, const String& Requete,
                                                               bool Ouvrir) {
  // The text is treated as Jet SQL here. If the opening raises, the unique_ptr frees the query.
  auto q = CreerRequeteMySQL(Base, Requete, true);
  if (Ouvrir) OuvrirChronometre(*q, u"CreerRequeteMySQL (tps ouverture)");
  return q;
}

void ZYMMySqlBdd::ExecuterSQL(mysqlc::TMySQLDatabase* Base, String Requete, bool CompatibiliteJET) {
  if (CompatibiliteJET) Jet2MySQL::Transformer(Requete);
  ZYMLog::Ecrire(u"ExecuterSQL (MySQL)", NomBase(Base) + u"|" + Requete);
  // Checked after the trace, so a call without a base still leaves its line in the log.
  VerifierBase(Base);
  // The connection is opened on demand and stays open afterwards.
  if (!Base->Connected()) Base->Open();
  Base->Execute(Requete);
}

std::unique_ptr<mysqlc::TMySQLTable> ZYMMySqlBdd::CreerTable(mysqlc::TMySQLDatabase* Base, const String& Table,
                                                             const String& Index, bool Ouvrir) {
  ZYMLog::Ecrire(u"CreerTable (MySQL)", NomBase(Base) + u"|" + Table + u"|" + Index);
  auto t = std::make_unique<mysqlc::TMySQLTable>(Base);
  t->SetTableName(Table);
  t->SetIndexName(Index);
  if (Ouvrir) t->Open();
  return t;
}

int32_t ZYMMySqlBdd::CompterNbEnregTable(mysqlc::TMySQLDatabase* Base, const String& Table) {
  ZYMLog::Ecrire(u"CompterNbEnregTable (MySQL)", NomBase(Base) + u"|" + Table);
  auto q = CreerRequete(Base, rtl::Format(u"SELECT COUNT(*) AS NB_ENREG FROM %s", {Table}), true);
  // COUNT(*) without GROUP BY gives one row even for an empty table, so the field is read without
  // testing for an end of data.
  return q->FieldByName(u"NB_ENREG").AsInteger();
}

int32_t ZYMMySqlBdd::CompterNbEnregTable(mysqlc::TMySQLTable& Table) {
  // An open table answers with its own record count; a closed one costs a COUNT(*) query on its
  // connection. A negative count is brought to 0, so -1 makes EstTableVide answer true.
  int32_t n = Table.Active() ? Table.RecordCount() : CompterNbEnregTable(Table.Database, Table.TableName());
  if (n < 0) n = 0;
  ZYMLog::Ecrire(rtl::Format(u"CompterNbEnregTable (%s) (MySql)", {Table.TableName()}),
                 rtl::Format(u"RecordCount=%d", {n}));
  return n;
}

int32_t ZYMMySqlBdd::CompterNbEnregRequete(mysqlc::TMySQLDatabase* Base, const String& Requete) {
  auto q = CreerRequete(Base, Requete, true);
  // Counts the rows of the result: a text that itself selects COUNT(*) gives 1, not the number it
  // computes.
  return q->RecordCount();
}

// Names are compared exactly: "_" and "%" of a name are no wildcards.
bool ZYMMySqlBdd::ExisteTable(mysqlc::TMySQLDatabase* Base, const String& Table) {
  ZYMLog::Ecrire(u"ExisteTable (MySQL)", NomBase(Base) + u" " + Table);
  // The order is already in MySQL syntax, so the Jet rewriting is turned off to keep the escaped
  // pattern intact.
  auto q = CreerRequeteMySQL(Base, rtl::Format(u"SHOW TABLES LIKE '%s'", {MotifExact(Table)}), false);
  q->Open();
  return q->RecordCount() >= 1;
}

bool ZYMMySqlBdd::ExisteChamp(mysqlc::TMySQLDatabase* Base, const String& Table, const String& Champ) {
  ZYMLog::Ecrire(u"ExisteChamp (MySQL)", NomBase(Base) + u" " + Table + u" " + Champ);
  auto q = CreerRequeteMySQL(
      Base, rtl::Format(u"SHOW COLUMNS FROM %s LIKE \"%s\"", {mysqlc::QuoteName(Table), MotifExact(Champ)}), false);
  q->Open();
  // SHOW COLUMNS gives one row per column, and the pattern matches a single name.
  return q->RecordCount() == 1;
}

// An index of several columns has one row per column: it exists all the same.
bool ZYMMySqlBdd::ExisteIndex(mysqlc::TMySQLDatabase* Base, const String& Table, const String& Index) {
  ZYMLog::Ecrire(u"ExisteIndex (MySQL)", NomBase(Base) + u" " + Table + u" " + Index);
  // Key_Name is compared with "=", where "%" and "_" are ordinary characters, so plain escaping is
  // enough.
  auto q = CreerRequeteMySQL(Base,
                             rtl::Format(u"show index from %s where Key_Name = \"%s\"",
                                         {mysqlc::QuoteName(Table), mysqlc::EscapeString(Index)}),
                             false);
  q->Open();
  return q->RecordCount() >= 1;
}

bool ZYMMySqlBdd::EstTableVide(mysqlc::TMySQLTable& Table) {
  ZYMLog::Ecrire(u"TableVide (MySql)", Table.TableName());
  return CompterNbEnregTable(Table) == 0;
}

void ZYMMySqlBdd::AjouterEnreg(mysqlc::TMySQLTable& Table) {
  ZYMLog::Ecrire(u"AjouterEnreg (MySQL)", Table.TableName());
  Table.Append();
}

void ZYMMySqlBdd::EditerEnreg(mysqlc::TMySQLTable& Table) {
  ZYMLog::Ecrire(u"Editer (MySQL)", Table.TableName());
  // A record already being edited or inserted is left alone, so a pending insertion stays an
  // insertion.
  if (Table.State() != db::dsEdit && Table.State() != db::dsInsert) Table.Edit();
}

void ZYMMySqlBdd::ValiderEnreg(mysqlc::TMySQLTable& Table) {
  ZYMLog::Ecrire(u"ValiderEnreg (MySQL)", Table.TableName());
  // Without a pending edit or insertion there is nothing to post, and the call ends quietly.
  if (Table.State() != db::dsEdit && Table.State() != db::dsInsert) return;
  try {
    Table.Post();
  } catch (const std::exception& e) {
    // The failure is logged with the table name, then the same exception goes on to the caller.
    ZYMLog::Signaler(u"ValiderEnreg (MySQL) | " + Table.TableName());
    ZYMLog::Signaler(rtl::ExceptionMessage(e));
    throw;
  }
}

void ZYMMySqlBdd::SupprimerEnreg(mysqlc::TMySQLTable& Table) {
  ZYMLog::Ecrire(u"SupprimerEnreg (MySql)", Table.TableName());
  // A record still being inserted is not in the table yet: cancelling discards it, whereas Delete
  // removes a stored one.
  if (Table.State() == db::dsInsert) Table.Cancel();
  else Table.Delete();
}

void ZYMMySqlBdd::RafraichirRequete(mysqlc::TMySQLQuery& Requete, const String& Champ) {
  ZYMLog::Ecrire(u"RafraichirRequete (MySQL)", Requete.Name() + u" " + Requete.SQL.Text());
  // Must be matched by EnableControls on both the normal and the failing path, or bound controls
  // would stay frozen.
  Requete.DisableControls();
  try {
    String valeur;
    // Read before Close, while the current record is still there. An empty Champ, a closed query
    // or an empty value leads to First below.
    if (!Champ.empty() && Requete.Active()) valeur = Requete.FieldByName(Champ).AsString();
    Requete.Close();
    Requete.Open();
    if (!valeur.empty()) {
      db::TLocateOptions options;
      options.Include(db::loPartialKey);
      Requete.Locate(Champ, {db::TValue(valeur)}, options);
    } else {
      Requete.First();
    }
  } catch (...) {
    Requete.EnableControls();
    throw;
  }
  Requete.EnableControls();
}

String ZYMMySqlBdd::CreerBase(mysqlc::TMySQLDatabase* Creation, mysqlc::TMySQLDatabase* Destination,
                              const String& Base, const String& FichierSQL) {
  String Resultat;
  ZYMLog::Ecrire(u"CreerBase (MySQL)",
                 rtl::Format(u"Création : %s | Destination : %s", {NomBase(Creation), NomBase(Destination)}));
  String nom = rtl::LowerCase(Base);
  // A failure here raises, so the script is not run. The name is in lower case: "Ventes" is
  // created as "ventes".
  ExecuterSQL(Creation,
              rtl::Format(u"CREATE DATABASE %s CHARACTER SET latin1;", {mysqlc::QuoteName(nom)}), true);
  if (!FichierSQL.empty()) ExecuterRequeteFichier(Destination, FichierSQL, Resultat);
  return Resultat;
}

void ZYMMySqlBdd::ExecuterRequeteFichier(mysqlc::TMySQLDatabase* Base, const String& Fichier, String& Erreurs) {
  VerifierBase(Base);
  // Errors of a previous run are dropped. A missing file is reported through Erreurs, while a null
  // base or a file that cannot be opened raises.
  Erreurs.clear();
  if (!ZYMFichier::Existe(Fichier)) {
    Erreurs = rtl::Format(u"Fichier \"%s\" non trouvé !", {Fichier});
    return;
  }
  if (!Base->Connected()) Base->Open();
  std::ifstream f(rtl::ToUtf8(rtl::StringReplaceAll(Fichier, u"\\", u"/")), std::ios::binary);
  if (!f) throw rtl::EFOpenError(rtl::Format(u"Impossible d'ouvrir le fichier \"%s\"", {Fichier}));
  std::string ligneAnsi;
  String instruction;
  while (std::getline(f, ligneAnsi)) {
    String ligne = rtl::Trim(rtl::FromAnsi(ligneAnsi));
    // Blank lines and lines starting with "--" are skipped, even in the middle of a statement.
    if (ligne.empty() || ligne.compare(0, 2, u"--") == 0) continue;
    if (!instruction.empty()) instruction += u' ';
    instruction += ligne;
    // A statement ends only where a line ends with ";". The lines "CREATE TABLE T (" and "A INT);"
    // are sent as "CREATE TABLE T ( A INT);".
    if (instruction.back() != u';') continue;
    try {
      Base->Execute(instruction);
      instruction.clear();
    } catch (const std::exception& e) {
      // The statement is kept: the following lines are tried together with it.
      if (!Erreurs.empty()) Erreurs += u"\r\n";
      Erreurs += rtl::ExceptionMessage(e);
    }
  }
}
