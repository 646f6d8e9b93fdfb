// A dataset over the rows a connection read (ADO and MySQL queries and
// tables): the rows are kept as they came, in their natural order, and
// edits stay in memory unless a descendant writes them to its database.
#pragma once

#include <vector>

#include "platform/db/CustomConnection.h"
#include "platform/db/DataSet.h"

namespace db {

// The field type a column kind becomes.
TFieldType TypeChampDe(GenreColonne g);
// A raw value in the stored kind of a field of type t.
TValue ValeurChamp(const ValeurBrute& v, TFieldType t);

class TDataSetLignes : public TDataSet {
 public:
  TDataSetLignes();
  ~TDataSetLignes() override;

  // The rows of the next opening, with their field definitions (persistent
  // fields match the columns by name).
  void DefinirResultat(Resultat r);

 protected:
  void InternalOpen() override;
  void InternalClose() override;
  int64_t ViewCount() override;
  TRecId ViewRecord(int64_t pos) override;
  int64_t ViewPosition(TRecId rec) override;
  bool RecordExists(TRecId rec) const override;
  void ReadRecordValue(TRecId rec, int fieldIndex, TValue& out) const override;
  TRecId InternalPost(TRecId rec, std::vector<TValue>& buffer, TRecId before) override;
  void InternalDelete(TRecId rec) override;

  // Hooks of a dataset that writes back: called before the row changes in
  // memory, with the record's values before and after (by field index).
  virtual void EcrireInsertion(std::vector<TValue>& /*apres*/) {}
  virtual void EcrireModification(const std::vector<TValue>& /*avant*/, const std::vector<TValue>& /*apres*/) {}
  virtual void EcrireSuppression(const std::vector<TValue>& /*avant*/) {}

  std::vector<TValue> ValeursEnregistrement(TRecId rec) const;

  // The rows of a dataset that reads them from its database when it opens.
  virtual bool LireResultat(Resultat& /*r*/) { return false; }
  void DoBeforeOpen() override;

 private:
  Resultat resultat_;
  std::vector<std::vector<TValue>> lignes_;  // by record, values by field index
  std::vector<bool> supprime_;
  std::vector<TRecId> vue_;                  // records in their natural order
};

}  // namespace db

namespace db {

// A table whose edits are written to its database as generated orders, by
// its primary key (or, without one, by every old value). A descendant
// names the dialect: quoted names, literals, execution.
class TTableLignes : public TDataSetLignes {
 public:
  const rtl::String& TableName() const { return tableName_; }
  void SetTableName(rtl::StringView n) { tableName_.assign(n.data(), n.size()); }
  const rtl::String& IndexName() const { return indexName_; }
  void SetIndexName(rtl::StringView n) { indexName_.assign(n.data(), n.size()); }

 protected:
  // The key fields, by name; empty when the table has no primary key.
  std::vector<rtl::String> ClePrimaire;

  virtual rtl::String NomSQL(const rtl::String& nom) const = 0;
  virtual rtl::String LitteralSQL(const TValue& v) const = 0;
  // The literals every dialect writes alike (null, numbers, bytes as X'..').
  static bool LitteralCommun(const TValue& v, rtl::String& out);
  virtual int64_t ExecuterOrdre(const rtl::String& sql) = 0;
  // The value an auto-increment key took at the last insertion (0: none).
  virtual int64_t DernierIdInsere() { return 0; }

  void EcrireInsertion(std::vector<TValue>& apres) override;
  void EcrireModification(const std::vector<TValue>& avant, const std::vector<TValue>& apres) override;
  void EcrireSuppression(const std::vector<TValue>& avant) override;

 private:
  rtl::String Condition(const std::vector<TValue>& avant) const;
  rtl::String tableName_;
  rtl::String indexName_;
};

}  // namespace db
