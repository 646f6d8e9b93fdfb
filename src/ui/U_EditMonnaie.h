// The edit control that holds a currency amount, coloured by its sign.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/rtl/Currency.h"
#include "platform/vcl/Controls.h"

class TEditMonnaie : public vcl::TCustomEdit {
 public:
  // The amount never set.
  static constexpr int64_t ValeurNonDefinie = std::numeric_limits<int64_t>::max();

  using vcl::TCustomEdit::TCustomEdit;
  String ClassName() const override { return u"TEditMonnaie"; }

  bool VideSiZero = false;
  bool QuatreDecimales = false;
  bool VideSiNonDefini = false;
  bool AvecCentimes = true;

  int MaxLength = 15;
  bool ModeCalcul() const { return FModeCalcul; }
  // Tenths of thousandths, ValeurNonDefinie when unset.
  int64_t ValeurMonnaie() const { return FValeur; }

  void DefinirModeCalcul(bool Mode);
  void DefinirValeurMonnaie(int64_t Valeur);

 private:
  bool FModeCalcul = false;
  int64_t FValeur = ValeurNonDefinie;
};
