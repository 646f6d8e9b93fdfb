// The framework's themed button; here only what the windows need of it.
#pragma once

#include "platform/vcl/Controls.h"

class TXPBitBtn : public vcl::TBitBtn {
 public:
  using vcl::TBitBtn::TBitBtn;
  String ClassName() const override { return u"TXPBitBtn"; }
};
