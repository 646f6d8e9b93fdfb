/*
 * Opens a dataset and, when tracing is on, logs the time taken; an opening that raises passes
 * through to the caller without a duration line.
 */
#include "data/U_ZYMOuvertureChronometree.h"

#include "base/U_ZYMLog.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

void OuvrirChronometre(db::TDataSet& DataSet, const String& Operation) {
  if (!ZYMLog::EstActive()) {
    DataSet.Open();
    return;
  }
  rtl::TDateTime debut = rtl::Now();
  DataSet.Open();
  rtl::TDateTime duree = rtl::Now() - debut;
  int h = 0, m = 0, s = 0, ms = 0;
  rtl::DecodeTime(duree, h, m, s, ms);
  ZYMLog::Ecrire(Operation, rtl::Format(u"%.2d s %.4d ms", {s, ms}));
}
