/*
 * Builds the window of a counted loop in code: a label and a bar on the main panel, a cancel
 * button on the bottom one. It sets no click or activation handler; TFeuilleProgression adds both
 * before showing it.
 */
#include "ui/F_Progression.h"

#include "base/U_UtilsDivers.h"

TFormProgression::TFormProgression(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {
  Name = u"FormProgression";
  Caption = u"Patientez...";
  ClientWidth = 338;
  ClientHeight = 95;
  Font.Name = u"Segoe UI";
  PanelProgression = Creer<vcl::TPanel>();
  PanelProgression->Name = u"PanelProgression";
  PanelProgression->Align = vcl::alClient;
  PanelProgression->SetParent(this);
  LabelInfos = Creer<vcl::TLabel>();
  LabelInfos->Name = u"LabelInfos";
  LabelInfos->Left = 8;
  LabelInfos->Top = 8;
  LabelInfos->SetParent(PanelProgression);
  ZymProgressBar = Creer<TZYMProgressBar>();
  ZymProgressBar->Name = u"ZymProgressBar";
  ZymProgressBar->Left = 9;
  ZymProgressBar->Top = 29;
  ZymProgressBar->Width = 320;
  ZymProgressBar->Height = 18;
  ZymProgressBar->Smooth = true;
  ZymProgressBar->SetParent(PanelProgression);
  PanelAnnuler = Creer<vcl::TPanel>();
  PanelAnnuler->Name = u"PanelAnnuler";
  PanelAnnuler->Height = 40;
  PanelAnnuler->Align = vcl::alBottom;
  PanelAnnuler->SetParent(this);
  BitBtnAnnuler = Creer<TXPBitBtn>();
  BitBtnAnnuler->Name = u"BitBtnAnnuler";
  BitBtnAnnuler->Caption = u"&Annuler";
  BitBtnAnnuler->Width = 75;
  BitBtnAnnuler->Height = 25;
  // In the VCL this makes the Escape key act as a click on the button.
  BitBtnAnnuler->Cancel = true;
  BitBtnAnnuler->SetParent(PanelAnnuler);
  // Zero leaves both panels with their own colour.
  if (CouleurPanneaux != 0) {
    PanelProgression->Color = CouleurPanneaux;
    PanelAnnuler->Color = CouleurPanneaux;
  }
}
