// A window spread over the monitor the user works on.
#pragma once

#include <cstdint>

#include "platform/vcl/Bureau.h"

struct TFormMultiEcrans {
  bool Valorise = false;
  vcl::TDefaultMonitor DefaultMonitor = vcl::dmActiveForm;
  int32_t Left = 0;
  int32_t Height = 0;
  int32_t Top = 0;
  int32_t Width = 0;
};

class TZymMultiEcrans {
 public:
  TZymMultiEcrans() = delete;
  // The monitor of the active form, else of the main form, else the first;
  // the form covers it, less the taskbar.
  static TFormMultiEcrans GererAffichageMultiEcrans(vcl::TCustomForm* Form);
};
