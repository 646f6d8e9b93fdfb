/*
 * Runs a modal countdown between two connection attempts and tells the caller, by its modal
 * result, whether to retry or to close the application. ShowModal is its own message loop: when no
 * message is waiting it sleeps for one interval and calls the timer's handler itself. The ticks
 * first unlock the retry button, then count down to an automatic retry. Reessayer sets
 * AutoriserFermeture, which lets the window end without a question; other ways out pass through
 * VerifierFermeture and need a confirmation.
 */
#include "data/webservice/F_ErreurServeur.h"

#include <chrono>
#include <thread>

#include "base/U_Test.h"
#include "base/U_ZYMLog.h"
#include "platform/rtl/Format.h"

TFormErreurServeur::TFormErreurServeur(vcl::TComponent* AOwner) : TZYMForm(AOwner) {
  Name = u"FormErreurServeur";
  Caption = u"Problème de connexion";
  ClientWidth = 321;
  ClientHeight = 120;
  KeyPreview = true;
  Timer = Creer<TMinuterie>();
  Timer->Name = u"Timer";
  Timer->Interval = 1000;
  Timer->OnTimer = [this](vcl::TComponent&) { TimerTimer(); };
  XPBitBtnReessayer = Creer<TXPBitBtn>();
  XPBitBtnReessayer->Name = u"XPBitBtnReessayer";
  XPBitBtnReessayer->Caption = u"Réessayer [30]";
  XPBitBtnReessayer->SetParent(this);
  // Tests Enabled itself, so a click handler called during the locked seconds does nothing.
  XPBitBtnReessayer->OnClick = [this](vcl::TControl&) {
    if (XPBitBtnReessayer->Enabled) Reessayer();
  };
  LabelPatientez = Creer<vcl::TLabel>();
  LabelPatientez->Name = u"LabelPatientez";
  LabelPatientez->Caption = u"Patientez quelques secondes avant de réessayer.";
  LabelPatientez->SetParent(this);
  Image = Creer<vcl::TGraphicControl>();
  Image->Name = u"Image";
  Image->SetParent(this);
  XPBitBtnAnnuler = Creer<TXPBitBtn>();
  XPBitBtnAnnuler->Name = u"XPBitBtnAnnuler";
  XPBitBtnAnnuler->Caption = u"Fermer l'application";
  XPBitBtnAnnuler->Hint = u"Sortir";
  XPBitBtnAnnuler->Cancel = true;
  XPBitBtnAnnuler->ModalResult = vcl::mrAbort;
  XPBitBtnAnnuler->SetParent(this);
  Attendre = [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  FormCreate();
}

void TFormErreurServeur::FormCreate() {
  FMaxEssais = 5;
  // A TMinuterie is created enabled; it is stopped here so that only FormShow starts the
  // countdown.
  Timer->Enabled = false;
  FNbEssai = 1;
}

void TFormErreurServeur::DoShow() {
  FormShow();
  TZYMForm::DoShow();
}

// Restarts the countdown at each showing but leaves FNbEssai alone, so the title goes on counting
// attempts until Reinitialiser.
void TFormErreurServeur::FormShow() {
  Caption = rtl::Format(u"Problème de connexion (%d)", {FNbEssai});
  TempsRestant = 30;
  DelaiAvantReessayer = 5;
  XPBitBtnReessayer->Caption = rtl::Format(u"Réessayer dans %d", {DelaiAvantReessayer});
  XPBitBtnReessayer->Enabled = false;
  Timer->Enabled = true;
  AutoriserFermeture = false;
}

// With a one-second interval, 5 ticks unlock the button and 30 more bring TempsRestant to 0, so an
// untouched window retries after about 35 seconds.
void TFormErreurServeur::TimerTimer() {
  if (DelaiAvantReessayer >= 1) {
    --DelaiAvantReessayer;
    XPBitBtnReessayer->Caption = rtl::Format(u"Réessayer dans %d", {DelaiAvantReessayer});
    if (DelaiAvantReessayer == 0) {
      XPBitBtnReessayer->Enabled = true;
      XPBitBtnReessayer->Caption = rtl::Format(u"Réessayer [%d]", {TempsRestant});
    }
    // The unlocking tick stops here too, so the button shows the full 30 before the second count
    // starts.
    return;
  }
  --TempsRestant;
  XPBitBtnReessayer->Caption = rtl::Format(u"Réessayer [%d]", {TempsRestant});
  if (TempsRestant <= 0) Reessayer();
}

// Connects to nothing itself: mrCancel tells the caller to try again. FNbEssai starts at 1, so the
// first retry is logged as attempt 2.
void TFormErreurServeur::Reessayer() {
  ++FNbEssai;
  ZYMLog::Ecrire(u"TFormErreurServeur.Reessayer", rtl::Format(u"Tentative de connexion %d", {FNbEssai}));
  Timer->Enabled = false;
  AutoriserFermeture = true;
  ModalResult = vcl::mrCancel;
}

bool TFormErreurServeur::FormCloseQuery() {
  if (AutoriserFermeture) return true;
  // Stops the countdown while the question is open, or a tick could start a retry under it.
  Timer->Enabled = false;
  const bool oui = ZymMessageDlg::Afficher(u"Etes-vous sûr de vouloir fermer l'application ?", vcl::mtConfirmation,
                                           {vcl::mbYes, vcl::mbNo}) == vcl::mrYes;
  Timer->Enabled = true;
  return oui;
}

// Turns a pending close into a question: yes gives mrAbort, no puts back mrNone and the loop goes
// on.
void TFormErreurServeur::VerifierFermeture() {
  if (ModalResult == vcl::mrNone || AutoriserFermeture) return;
  ModalResult = FormCloseQuery() ? vcl::mrAbort : vcl::mrNone;
}

void TFormErreurServeur::WndProc(uint32_t Msg, intptr_t WParam) {
  if (Msg == vcl::WM_CLOSE) {
    // Any result other than mrNone would do: it only gets VerifierFermeture past its first test,
    // and the answer replaces it.
    if (ModalResult == vcl::mrNone) ModalResult = vcl::mrCancel;
    VerifierFermeture();
    return;
  }
  TZYMForm::WndProc(Msg, WParam);
}

void TFormErreurServeur::KeyDown(uint16_t& Key) {
  if (Key == VK_ESCAPE) {
    Key = 0;
    XPBitBtnAnnuler->Click();
    VerifierFermeture();
  }
}

int TFormErreurServeur::ShowModal() {
  // Clears the result of the previous showing, which would otherwise end the loop at once.
  ModalResult = vcl::mrNone;
  Show();
  vcl::TApplication& app = vcl::Application();
  for (;;) {
    if (app.MessagesEnAttente())
      app.ProcessMessages();
    else if (app.SurAttenteUtilisateur)
      app.SurAttenteUtilisateur(*this);
    VerifierFermeture();
    if (ModalResult != vcl::mrNone) break;
    // Serves messages that have just arrived before sleeping, since the wait blocks this thread
    // for a whole interval.
    if (app.MessagesEnAttente()) continue;
    if (Timer->Enabled) {
      Attendre(Timer->Interval);
      if (Timer->OnTimer) Timer->OnTimer(*Timer);
    } else {
      // Nothing left that could close it: end as a retry rather than hang.
      Reessayer();
    }
    VerifierFermeture();
    if (ModalResult != vcl::mrNone) break;
  }
  Timer->Enabled = false;
  Visible = false;
  return ModalResult;
}
