// The rich-text module: the language of the rich-text texts (dialogs,
// messages) shared by every rich-text control.
#pragma once

#include <memory>

#include "platform/rtl/String.h"

// The pack's language control: inactive, its strings neither loaded nor
// saved automatically.
struct TWPLanguageControl {
  String GlobalLanguage;
  bool AutoLoadStrings = false;
  bool AutoSaveStrings = false;
  bool Active = false;
};

// The pack's localisation interface over a language control.
class TWPLocalizeInterface {
 public:
  explicit TWPLocalizeInterface(TWPLanguageControl& Controle) : controle_(Controle) {}
  TWPLanguageControl& Controle() const { return controle_; }
  // The pack's texts are taken again from the control's language.
  void Rafraichir() { ++NombreRafraichissements; }
  int NombreRafraichissements = 0;

 private:
  TWPLanguageControl& controle_;
};

class TDataModuleRTF {
 public:
  TDataModuleRTF();
  ~TDataModuleRTF();
  TDataModuleRTF(const TDataModuleRTF&) = delete;
  TDataModuleRTF& operator=(const TDataModuleRTF&) = delete;

  static TDataModuleRTF& ObtenirInstance();
  static void LibererInstance();
  static bool InstanceExiste();

  // French for the pack, its localisation marked active; the language is
  // recorded for the controls made later (LangueTexteRiche).
  void Initialiser();

  TWPLanguageControl WPLanguageControl;
  bool LocalisationActive = false;
  TWPLocalizeInterface& Localisation() { return *localisation_; }

 private:
  std::unique_ptr<TWPLocalizeInterface> localisation_;
};

TDataModuleRTF& DataModuleRTF();

void d_rtf_Initialiser();
void d_rtf_Finaliser();
