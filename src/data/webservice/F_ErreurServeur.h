// The "Problème de connexion" window shown after a failed post: a countdown
// before the retry (first five seconds locked, then thirty before it retries
// by itself), and closing the application only once confirmed. Nothing is
// drawn: the countdown's state is read from the controls, and the wait
// between two ticks is replaceable.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/rtl/String.h"
#include "platform/vcl/Forms.h"
#include "ui/U_XPBitBtn.h"
#include "ui/U_ZYMForm.h"

// A one-second tick; the window drives it while shown modally.
class TMinuterie : public vcl::TComponent {
 public:
  using vcl::TComponent::TComponent;
  String ClassName() const override { return u"TTimer"; }
  uint32_t Interval = 1000;
  bool Enabled = true;
  std::function<void(vcl::TComponent&)> OnTimer;
};

class TFormErreurServeur : public TZYMForm {
 public:
  static constexpr uint16_t VK_ESCAPE = 0x1B;

  explicit TFormErreurServeur(vcl::TComponent* AOwner);
  String ClassName() const override { return u"TFormErreurServeur"; }

  TMinuterie* Timer;
  TXPBitBtn* XPBitBtnReessayer;
  vcl::TLabel* LabelPatientez;
  vcl::TGraphicControl* Image;
  TXPBitBtn* XPBitBtnAnnuler;

  bool AutoriserFermeture = false;
  int32_t TempsRestant = 0;
  int32_t DelaiAvantReessayer = 0;

  int32_t NbEssai() const { return FNbEssai; }
  int32_t MaxEssais() const { return FMaxEssais; }
  void SetMaxEssais(int32_t V) { FMaxEssais = V; }

  // mrCancel when a retry is due, mrAbort when closing the application was confirmed.
  int ShowModal();
  void Reinitialiser() { FNbEssai = 1; }

  // The wait between two ticks while nothing else happens (tests count them).
  std::function<void(uint32_t Ms)> Attendre;

  void FormCreate();
  void FormShow();
  void TimerTimer();
  void Reessayer();
  // Whether the window may close now; asks the user unless a retry closes it.
  bool FormCloseQuery();

  void WndProc(uint32_t Msg, intptr_t WParam) override;
  void KeyDown(uint16_t& Key) override;

 protected:
  void DoShow() override;

 private:
  void VerifierFermeture();
  int32_t FNbEssai = 1;
  int32_t FMaxEssais = 5;
};
