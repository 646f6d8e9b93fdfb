/*
 * Keeps the registered styles and the active choice, where a null actif_ stands for the system
 * style. Each style has its own heap block, so actif_ stays valid while styles_ grows.
 */
#include "platform/vcl/Themes.h"

namespace vcl {

// A known name is overwritten in place, so an active style takes its new colours at once and
// actif_ still points to it.
void TStyleManager::Recenser(TStyle Style) {
  for (auto& s : styles_)
    if (rtl::SameText(s->Name, Style.Name)) {
      *s = std::move(Style);
      return;
    }
  styles_.push_back(std::make_unique<TStyle>(std::move(Style)));
}

const TStyle* TStyleManager::Trouver(rtl::StringView Nom) const {
  for (const auto& s : styles_)
    if (rtl::SameText(s->Name, Nom)) return s.get();
  return nullptr;
}

bool TStyleManager::TrySetStyle(rtl::StringView Nom) {
  if (rtl::SameText(Nom, NomStyleSysteme)) {
    actif_ = nullptr;
    return true;
  }
  const TStyle* s = Trouver(Nom);
  if (!s) {
    if (SurStyleIntrouvable) SurStyleIntrouvable(Nom);
    return false;
  }
  actif_ = s;
  return true;
}

const TStyle& TStyleManager::ActiveStyle() const {
  static const TStyle systeme{TStyleManager::NomStyleSysteme, {}};
  return actif_ ? *actif_ : systeme;
}

void TStyleManager::Reinitialiser() {
  actif_ = nullptr;
  styles_.clear();
  Enabled = true;
}

TStyleManager& StyleManager() {
  static TStyleManager m;
  return m;
}

}  // namespace vcl
