/*
 * Builds ADO queries and tables on a connection the caller supplies and returns them through
 * unique_ptr, or runs an order at once and returns its outcome. ExecuterSQL and
 * CompterNbEnregRequete go through CreerRequete, while the table count and the existence probe use
 * a query on the stack that dies with its scope. Trace lines carry PrefixeConnexion, except in
 * ExisteTable.
 */
#include "data/U_ZYMAdoBdd.h"

#include "base/U_ZYMLog.h"
#include "data/U_ZYMOuvertureChronometree.h"
#include "platform/rtl/Format.h"

// A null connection gives just "|", so the trace can be written before the pointer is used.
String ZYMAdoBdd::PrefixeConnexion(const ado::TADOConnection* Connexion) {
  return (Connexion ? ado::MasquerMotsDePasse(Connexion->ConnectionString) : String()) + u"|";
}

std::unique_ptr<ado::TADOQuery> ZYMAdoBdd::CreerRequete(ado::TADOConnection* Connexion, const String& Requete,
                                                        bool Ouvrir) {
  ZYMLog::Ecrire(u"CreerRequete (ADO)", PrefixeConnexion(Connexion) + Requete);
  auto q = std::make_unique<ado::TADOQuery>();
  q->Connection = Connexion;
  q->SQL.Add(Requete);
  if (Ouvrir) OuvrirChronometre(*q, u"CreerRequete (ADO) (tps ouverture)");
  return q;
}

std::unique_ptr<ado::TADOTable> ZYMAdoBdd::CreerTable(ado::TADOConnection* Connexion, const String& Table,
                                                      const String& Index, bool Ouvrir) {
  ZYMLog::Ecrire(u"CreertTable (ADO)", PrefixeConnexion(Connexion) + Table + u"|" + Index);
  auto t = std::make_unique<ado::TADOTable>();
  t->Connection = Connexion;
  t->SetTableName(Table);
  t->SetIndexName(Index);
  if (Ouvrir) t->Open();
  return t;
}

void ZYMAdoBdd::ExecuterSQL(ado::TADOConnection* Connexion, const String& Requete) {
  // Created closed, because ExecSQL runs the order without opening a row set.
  auto q = CreerRequete(Connexion, Requete, false);
  ZYMLog::Ecrire(u"ExecuterSQL (ADO)", PrefixeConnexion(Connexion) + Requete);
  q->ExecSQL();
}

int32_t ZYMAdoBdd::CompterNbEnregTable(ado::TADOConnection* Connexion, const String& Table) {
  ZYMLog::Ecrire(u"CompterNbEnregTable (ADO)", PrefixeConnexion(Connexion) + Table);
  ado::TADOQuery q;
  q.Connection = Connexion;
  q.SQL.Add(rtl::Format(u"SELECT COUNT(*) AS NB_ENREG FROM [%s]", {Table}));
  q.Open();
  return q.FieldByName(u"NB_ENREG").AsInteger();
}

// Opens the whole result to count it, unlike CompterNbEnregTable, which has the engine count.
int32_t ZYMAdoBdd::CompterNbEnregRequete(ado::TADOConnection* Connexion, const String& Requete) {
  auto q = CreerRequete(Connexion, Requete, true);
  return q->RecordCount();
}

bool ZYMAdoBdd::ExisteTable(ado::TADOConnection* Connexion, const String& Table) {
  ZYMLog::Ecrire(u"ExisteTable (ADO)", Table);
  ado::TADOQuery q;
  q.Connection = Connexion;
  // One row is enough for the probe; an empty table still opens and so counts as existing.
  q.SQL.Add(rtl::Format(u"SELECT TOP 1 * FROM [%s]", {Table}));
  try {
    q.Open();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
