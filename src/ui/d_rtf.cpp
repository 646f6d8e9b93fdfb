/*
 * Holds the single rich-text module, created on first request and rebuilt on the next request
 * after a release.
 */
#include "ui/d_rtf.h"

#include "base/U_UtilsDivers.h"

namespace {
std::unique_ptr<TDataModuleRTF> g_instance;
}

// The interface keeps a reference to WPLanguageControl, which must stay declared before
// localisation_ so that it is built first and destroyed last.
TDataModuleRTF::TDataModuleRTF() : localisation_(std::make_unique<TWPLocalizeInterface>(WPLanguageControl)) {}

TDataModuleRTF::~TDataModuleRTF() = default;

TDataModuleRTF& TDataModuleRTF::ObtenirInstance() {
  if (!g_instance) g_instance = std::make_unique<TDataModuleRTF>();
  return *g_instance;
}

void TDataModuleRTF::LibererInstance() { g_instance.reset(); }

bool TDataModuleRTF::InstanceExiste() { return g_instance != nullptr; }

void TDataModuleRTF::Initialiser() {
  WPLanguageControl.GlobalLanguage = u"FR";
  LocalisationActive = true;
  // Comes after the language is set, since the texts are taken from it.
  localisation_->Rafraichir();
  LangueTexteRiche = WPLanguageControl.GlobalLanguage;
}

TDataModuleRTF& DataModuleRTF() { return TDataModuleRTF::ObtenirInstance(); }

void d_rtf_Initialiser() { g_instance.reset(); }
void d_rtf_Finaliser() { g_instance.reset(); }
