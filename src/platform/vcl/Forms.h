// Forms and the application's message queue. A modal form runs a loop that
// handles posted messages until its modal result is set; with no message left
// and no one to answer (no user here), the form ends as cancelled.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"

namespace vcl {

class TCustomForm : public TWinControl {
 public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;
  String ClassName() const override { return u"TCustomForm"; }

  int ModalResult = 0;
  int32_t PixelsPerInch = 96;  // the resolution the form is scaled for
  TWindowState WindowState = wsNormal;
  int32_t ClientWidth = 0, ClientHeight = 0;
  bool KeyPreview = false;
  TWinControl* ActiveControl = nullptr;
  TCursor Cursor = crDefault;

  bool EstModal() const { return modal_; }

  std::function<void(TCustomForm&)> OnCreate;
  std::function<void(TCustomForm&)> OnShow;
  std::function<void(TCustomForm&)> OnActivate;
  std::function<void(TCustomForm&)> OnClose;

  void Show();
  int ShowModal();
  void Close();

  // A window message, posted or sent.
  virtual void WndProc(uint32_t Msg, intptr_t WParam);
  // A key that reaches the form first (KeyPreview); a key set to 0 stops there.
  virtual void KeyDown(uint16_t& Key);

  // The form scaled from PixelsPerInch to NewPPI: position, size and font.
  virtual void ScaleForPPI(int32_t NewPPI);

 protected:
  virtual void DoShow();
  virtual void Activate();

 private:
  bool modal_ = false;
};

class TForm : public TCustomForm {
 public:
  using TCustomForm::TCustomForm;
  String ClassName() const override { return u"TForm"; }
};

class TApplication {
 public:
  void PostMessage(TCustomForm* Form, uint32_t Msg, intptr_t WParam = 0);
  void SendMessage(TCustomForm* Form, uint32_t Msg, intptr_t WParam = 0) { Form->WndProc(Msg, WParam); }
  // Handles every posted message, those posted meanwhile too.
  void ProcessMessages();
  bool MessagesEnAttente() const { return !file_.empty(); }
  void OublierMessages(TCustomForm* Form);

  // Called at every message processing: what a user would do meanwhile (tests).
  std::function<void()> SurTraitementMessages;
  // Called when a modal form waits with no message left.
  std::function<void(TCustomForm&)> SurAttenteUtilisateur;

 private:
  struct TMessage {
    TCustomForm* Form;
    uint32_t Msg;
    intptr_t WParam;
  };
  std::vector<TMessage> file_;
};
TApplication& Application();

}  // namespace vcl
