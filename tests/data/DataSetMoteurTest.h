// A data-layer dataset for the engine tests: an in-memory table that tells
// the engine its table, key and autoincrement field.
#pragma once

#include "data/U_ZYMDAL.h"
#include "platform/memtable/MemTable.h"

namespace outils {

class DataSetMoteur : public memtable::TkbmMemTable, public TZYMDataSetMoteur {
 public:
  String Table;
  String Cle;
  String AutoInc;
  bool AutoIncForce = false;
  bool Persistants = false;
  bool Requete = false;
  bool Live = false;
  bool GarderBlancs = false;
  int Suspensions = 0, Restaurations = 0;

  String NomTable() const override { return Table; }
  String ChampsClePrimaire() const override { return Cle; }
  String ChampAutoInc() const override { return AutoInc; }
  bool ChampAutoIncForce() const override { return AutoIncForce; }
  bool ChampsPersistantsExiste() const override { return Persistants; }
  bool EstRequete() const override { return Requete; }
  bool RequestLive() const override { return Live; }
  bool IgnorerTrimRight() const override { return GarderBlancs; }
  void SuspendreEvenements() override { ++Suspensions; }
  void RestaurerEvenements() override { ++Restaurations; }
};

}  // namespace outils
