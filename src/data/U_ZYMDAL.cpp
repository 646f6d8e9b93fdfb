#include "data/U_ZYMDAL.h"

#include "base/U_ZYMLog.h"
#include "data/U_ZYMDALMsg.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Format.h"

namespace {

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

bool ChaineVaut(const String& Majuscules, std::initializer_list<const char16_t*> Valeurs) {
  for (const char16_t* v : Valeurs)
    if (Majuscules == v) return true;
  return false;
}

}  // namespace

TZYMDALException::TZYMDALException(const String& Msg) : rtl::Exception(LogguerEtRendre(Msg)) {}

int32_t MillisecondesTimeOut(TTimeOut t) {
  switch (t) {
    case TTimeOut::tmCourt: return 10000;
    case TTimeOut::tmNormal: return 30000;
    case TTimeOut::tmLong: return 60000;
    case TTimeOut::tmTresLong: return 90000;
  }
  return 10000;
}

void TZYMDAL::SetTimeOut(TTimeOut Valeur) {
  if (Valeur == FTimeOut) return;
  AppliquerTimeOut(MillisecondesTimeOut(Valeur));
  FTimeOut = Valeur;
}

void TZYMDAL::ActiverBlocTransactionnel() {
  if (FBlocTransactionnelActif) throw TZYMDALException(ZYMDALMsg::rsBlocTransactionnelDejaActif);
  FBlocTransactionnelActif = true;
}

void TZYMDAL::AttribuerValeurChamp(db::TField& Field, const String& Valeur) {
  const String Maj = rtl::AnsiUpperCase(Valeur);
  if (Maj == u"NULL") {
    Field.Clear();
    return;
  }
  switch (Field.DataType()) {
    case db::ftString:
    case db::ftWideString: {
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
      if (!rtl::TryStrToInt(Valeur, v)) v = ChaineVaut(Maj, {u"TRUE", u"VRAI"}) ? 1 : 0;
      Field.SetAsInteger(v);
      break;
    }
    case db::ftBoolean:
      Field.SetAsBoolean(!ChaineVaut(Maj, {u"0", u"FALSE", u"FAUX"}));
      break;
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
