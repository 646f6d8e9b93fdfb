/*
 * Runs forms without a window system: showing one sets flags and calls its handlers, while posted
 * messages wait in a single queue held by the application object. ShowModal drains that queue
 * until something sets ModalResult. Queued entries hold plain form pointers, so a form's
 * destructor withdraws its own messages first.
 */
#include "platform/vcl/Forms.h"

#include <algorithm>
#include <cmath>

namespace vcl {

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) { Visible = false; }

TCustomForm::~TCustomForm() { Application().OublierMessages(this); }

void TCustomForm::DoShow() {
  if (OnShow) OnShow(*this);
}

void TCustomForm::Activate() {
  if (OnActivate) OnActivate(*this);
}

void TCustomForm::Show() {
  Visible = true;
  DoShow();
  Activate();
}

int TCustomForm::ShowModal() {
  modal_ = true;
  ModalResult = mrNone;
  Show();
  TApplication& app = Application();
  while (ModalResult == mrNone) {
    if (!app.MessagesEnAttente() && app.SurAttenteUtilisateur) app.SurAttenteUtilisateur(*this);
    // The hook may have set the result itself or posted messages, so both are tested again before
    // the form gives up.
    if (ModalResult != mrNone) break;
    if (!app.MessagesEnAttente()) {
      ModalResult = mrCancel;
      break;
    }
    app.ProcessMessages();
  }
  Visible = false;
  modal_ = false;
  return ModalResult;
}

void TCustomForm::Close() {
  if (OnClose) OnClose(*this);
  if (modal_) {
    // A result chosen in OnClose is kept. Hiding a modal form is left to ShowModal, once its loop
    // sees the result.
    if (ModalResult == mrNone) ModalResult = mrCancel;
  } else {
    Visible = false;
  }
}

void TCustomForm::WndProc(uint32_t Msg, intptr_t WParam) {
  if (Msg == WM_CLOSE) {
    Close();
  } else if (Msg == WM_KEYDOWN) {
    uint16_t k = static_cast<uint16_t>(WParam);
    if (KeyPreview) KeyDown(k);
    if (k != 0 && ActiveControl) ActiveControl->Perform(WM_KEYDOWN, k);
  }
}

void TCustomForm::KeyDown(uint16_t&) {}

void TCustomForm::ScaleForPPI(int32_t NewPPI) {
  if (NewPPI <= 0 || PixelsPerInch <= 0 || NewPPI == PixelsPerInch) return;
  // Halves round away from zero: from 96 to 144, 101 gives 151.5 and becomes 152. PixelsPerInch is
  // the divisor, so it changes last.
  auto m = [&](int32_t v) {
    return static_cast<int32_t>(std::lround(static_cast<double>(v) * NewPPI / PixelsPerInch));
  };
  Left = m(Left);
  Top = m(Top);
  Width = m(Width);
  Height = m(Height);
  ClientWidth = m(ClientWidth);
  ClientHeight = m(ClientHeight);
  Font.Height = m(Font.Height);
  PixelsPerInch = NewPPI;
}

void TApplication::PostMessage(TCustomForm* Form, uint32_t Msg, intptr_t WParam) {
  if (Form) file_.push_back({Form, Msg, WParam});
}

void TApplication::ProcessMessages() {
  if (SurTraitementMessages) SurTraitementMessages();
  while (!file_.empty()) {
    // Copied and removed before the call, since a handler may post, pump the queue itself or
    // destroy the form.
    TMessage m = file_.front();
    file_.erase(file_.begin());
    m.Form->WndProc(m.Msg, m.WParam);
  }
}

void TApplication::OublierMessages(TCustomForm* Form) {
  file_.erase(std::remove_if(file_.begin(), file_.end(), [Form](const TMessage& m) { return m.Form == Form; }),
              file_.end());
}

TApplication& Application() {
  static TApplication a;
  return a;
}


}  // namespace vcl
