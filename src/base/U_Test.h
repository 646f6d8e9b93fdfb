// The library's one message dialog. Every message is logged; off the main
// thread it is only logged and answered OK; while a macro script plays, the
// script answers. What a user sees goes through a replaceable presenter: the
// default one opens no window (the library never blocks its host on one).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

#include "platform/rtl/Format.h"
#include "platform/rtl/String.h"
#include "platform/vcl/Dialogs.h"

class TPresentateurMessage {
 public:
  virtual ~TPresentateurMessage() = default;
  // The modal dialog: the button the user pressed.
  virtual int Montrer(const String& AMessage, vcl::TMsgDlgType ADialogType, vcl::TMsgDlgButtons AButtons,
                      int HelpCtx) = 0;
  // The same dialog left on screen for a moment, without waiting (a macro answered it).
  virtual void Flasher(const String& AMessage, vcl::TMsgDlgType ADialogType, vcl::TMsgDlgButtons AButtons,
                       int DureeMs) = 0;
};

// Installs a presenter for the whole process; null restores the default one.
void DefinirPresentateurMessage(std::shared_ptr<TPresentateurMessage> Presentateur);

// What the dialog needs of the macro playback; the desktop framework installs
// its own. Until then no script ever runs.
struct TLienMacro {
  std::function<bool()> EnCours;
  std::function<String()> LigneCourante;
  std::function<void()> Avancer;
  std::function<void(const String&)> AjouterCompteRendu;
};
void DefinirLienMacro(TLienMacro Lien);
bool MacroEnCours();

// The thread that loaded the library.
bool EstThreadPrincipal();

class ZymMessageDlg {
 public:
  ZymMessageDlg() = delete;

  static constexpr int DureeFlashMs = 800;

  // Defaut answers a non-confirmation message while a macro script plays;
  // FormAppel changes nothing.
  static int Afficher(const String& AMessage, vcl::TMsgDlgType ADialogType, vcl::TMsgDlgButtons AButtons,
                      int HelpCtx = 0, uint16_t Defaut = 0, vcl::TForm* FormAppel = nullptr);
  static int AfficherFMT(const String& AMessage, std::initializer_list<rtl::FormatArg> Args,
                         vcl::TMsgDlgType ADialogType, vcl::TMsgDlgButtons AButtons, int HelpCtx = 0,
                         uint16_t Defaut = 0, vcl::TForm* FormAppel = nullptr);
};

// Afficher with a 16-bit result.
uint16_t AfficherMessageDlg(const String& AMessage, vcl::TMsgDlgType ADialogType, vcl::TMsgDlgButtons AButtons,
                            int HelpCtx = 0, uint16_t Defaut = 0, vcl::TForm* FormAppel = nullptr);

void U_Test_Initialiser();
void U_Test_Finaliser();
