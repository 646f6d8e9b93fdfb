/*
 * Spreads a form over one monitor and returns the resulting geometry. The monitor and the form's
 * default-monitor setting are chosen together, so that they agree.
 */
#include "ui/U_ZymMultiEcrans.h"

#include "ui/U_ZYMInfosFenetre.h"

TFormMultiEcrans TZymMultiEcrans::GererAffichageMultiEcrans(vcl::TCustomForm* Form) {
  TFormMultiEcrans r;
  // Valorise is still false here, which tells the caller that nothing was placed.
  if (!Form) return r;
  vcl::TBureau& b = vcl::Bureau();
  vcl::TMonitor ecran;
  vcl::TDefaultMonitor reglage;
  if (b.ActiveForm) {
    ecran = vcl::MonitorOf(*b.ActiveForm);
    reglage = vcl::dmActiveForm;
  } else if (b.MainForm) {
    ecran = vcl::MonitorOf(*b.MainForm);
    reglage = vcl::dmMainForm;
  } else {
    if (!b.Monitors.empty()) ecran = b.Monitors.front();
    reglage = vcl::dmPrimary;
  }
  vcl::SetDefaultMonitor(*Form, reglage);
  int32_t barre = ZYMInfosFenetre::ObtenirHauteurBarreDeTache();
  Form->Left = ecran.Left;
  Form->Top = ecran.Top;
  Form->Width = ecran.Width;
  // No taskbar (-1) takes nothing off.
  Form->Height = ecran.Height - (barre > 0 ? barre : 0);
  r.Valorise = true;
  r.DefaultMonitor = reglage;
  // Read back from the form, so the record holds the values the form has after the assignments.
  r.Left = Form->Left;
  r.Top = Form->Top;
  r.Width = Form->Width;
  r.Height = Form->Height;
  return r;
}
