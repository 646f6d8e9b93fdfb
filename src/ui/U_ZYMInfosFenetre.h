// Per-window saved values (table INFOS_FENETRE of a logical database), the
// foreground window, the focus walk and the taskbar height.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"
#include "platform/vcl/Bureau.h"

class ZYMInfosFenetre {
 public:
  ZYMInfosFenetre() = delete;

  static void ActiverFenetre(vcl::TCustomForm* Form);
  static bool RecupererValeurParam(const String& Base, vcl::TCustomForm* Fenetre, const String& Parametre,
                                   String& Valeur);
  static void SauverValeurParam(const String& Base, vcl::TCustomForm* Fenetre, const String& Parametre,
                                const String& Valeur);
  static bool RestaurerValeurControle(const String& Base, vcl::TControl* Controle);
  static bool RestaurerValeursControles(const String& Base, const std::vector<vcl::TControl*>& Controles);
  static void SauverValeurControle(const String& Base, vcl::TControl* Controle);
  static void SauverValeursControles(const String& Base, const std::vector<vcl::TControl*>& Controles);
  static vcl::TWinControl* FocaliserSuivant(vcl::TCustomForm* Form, bool GoForward);
  // -1 without a taskbar.
  static int32_t ObtenirHauteurBarreDeTache();
};

// The window's row: Info empty is stored as null.
void EcrireInfosFenetre(const String& Base, vcl::TCustomForm* Fenetre, const String& Info, const String& InfoSupp);
bool LireInfosFenetre(const String& Base, vcl::TCustomForm* Fenetre, String& Info, String& InfoSupp);
String ObtenirValeurControle(vcl::TControl* Controle);
void AttribuerValeurControle(vcl::TControl* Controle, const String& Valeur);
