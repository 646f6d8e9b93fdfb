// The desktop around the forms: monitors, the taskbar, the active and main
// forms, the foreground window and the focus walk. Set by the host or tests;
// nothing here is a real window.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/vcl/Forms.h"

namespace vcl {

enum TDefaultMonitor : uint8_t { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };

struct TMonitor {
  int32_t Left = 0, Top = 0, Width = 1920, Height = 1080;
};

struct TBureau {
  std::vector<TMonitor> Monitors{TMonitor{}};
  TCustomForm* ActiveForm = nullptr;  // Screen.ActiveForm
  TCustomForm* MainForm = nullptr;    // Application.MainForm
  // The "Shell_TrayWnd" window's height; none when there is no taskbar.
  std::optional<int32_t> HauteurBarreDeTache = 40;

  // The foreground window and whether its thread is ours.
  TCustomForm* FenetreAvantPlan = nullptr;
  bool AvantPlanDeCeThread = true;
  // What ActiverFenetre did across threads (input attached, application to front).
  int AttachementsEntree = 0;
  int ApplicationAuPremierPlan = 0;
};
TBureau& Bureau();

// The monitor a form lies on (its centre), else the first.
const TMonitor& MonitorOf(const TCustomForm& Form);

// The form's default-monitor setting (dmActiveForm until set).
TDefaultMonitor DefaultMonitor(const TCustomForm& Form);
void SetDefaultMonitor(TCustomForm& Form, TDefaultMonitor Valeur);

// Tab stops: window controls other than containers (form, panel, group box, radio group).
bool TabStop(const TWinControl& Controle);
// Visible and enabled, itself and its parents below the form.
bool CanFocus(const TWinControl& Controle);
// The form's window controls in tab order: depth first, in child order.
std::vector<TWinControl*> TabOrderList(const TCustomForm& Form);

}  // namespace vcl
