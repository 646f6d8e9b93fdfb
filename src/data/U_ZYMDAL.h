// The abstract database engine of the data layer and its exception.
// Only the engine-independent part stands here so far: the class method
// that stores a text into a typed field, the time-out classes and the
// transactional block flag; the SQL builders and the engine contract come
// with the engines.
#pragma once

#include <cstdint>

#include "platform/db/DataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"

// The data layer's exception: its message goes to the log as soon as it is
// created, so a failure shows there even when a caller catches it.
class TZYMDALException : public rtl::Exception {
 public:
  explicit TZYMDALException(const String& Msg);
};

// What AttribuerValeurChamp asks of a data-layer dataset: which string
// fields keep their trailing blanks (the in-memory dataset base implements it).
class TZYMDataSetBlancs {
 public:
  virtual ~TZYMDataSetBlancs() = default;
  virtual bool IgnorerTrimRight() const = 0;
  virtual bool IgnorerTrimRightSurChamp(const String& NomChamp) const = 0;
};

// Command time-out classes: 10, 30, 60 and 90 seconds.
enum class TTimeOut { tmCourt, tmNormal, tmLong, tmTresLong };
int32_t MillisecondesTimeOut(TTimeOut t);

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

  virtual String NomMoteur() const = 0;

  TTimeOut TimeOut() const { return FTimeOut; }
  // A new class is applied through AppliquerTimeOut; the same one does nothing.
  void SetTimeOut(TTimeOut Valeur);

  bool BlocTransactionnelActif() const { return FBlocTransactionnelActif; }
  bool BlocSynchronisationActif() const { return FBlocSynchronisationActif; }

  int32_t NbEnregLecture = 0;
  bool GestionCaractereEchappement = true;
  bool ChampAutoAIgnorer = false;
  bool SynchroEffectuee = false;
  bool RequeteDejaAdaptee = false;

 protected:
  virtual void AppliquerTimeOut(int32_t Millisecondes) = 0;
  // Raises "Bloc transactionnel est déjà actif !" when a block is open,
  // else marks one open.
  void ActiverBlocTransactionnel();
  void TerminerBlocTransactionnel() { FBlocTransactionnelActif = false; }

  bool FBlocSynchronisationActif = false;

 private:
  TTimeOut FTimeOut = TTimeOut::tmCourt;
  bool FBlocTransactionnelActif = false;
};
