// The progress window of TFeuilleProgression.
#pragma once

#include "platform/vcl/Forms.h"
#include "ui/U_XPBitBtn.h"
#include "ui/U_ZYMProgressBar.h"

// Window with a label, a bar and a cancel button, reached through public pointers that the
// constructor fills, so its user can drive them.
class TFormProgression : public vcl::TForm {
 public:
  explicit TFormProgression(vcl::TComponent* AOwner);
  String ClassName() const override { return u"TFormProgression"; }

  vcl::TPanel* PanelProgression;
  vcl::TLabel* LabelInfos;
  TZYMProgressBar* ZymProgressBar;
  vcl::TPanel* PanelAnnuler;
  TXPBitBtn* BitBtnAnnuler;
};
