// Opening a dataset with its opening time in the trace (when tracing).
#pragma once

#include "platform/db/DataSet.h"
#include "platform/rtl/String.h"

// Opens the dataset; when the trace switch is on, writes "%.2d s %.4d ms"
// under Operation. The caller frees the dataset when the opening fails.
void OuvrirChronometre(db::TDataSet& DataSet, const String& Operation);
