/*
 * Gives a list view its background, from the style or its own, then a text colour suited to it.
 */
#include "ui/Vcl.Styles.ListView.h"

#include "platform/vcl/Themes.h"
#include "ui/U_ZYMUtilsTheme.h"

TCouleursControle TListViewStyleHookCustom::Couleurs(const vcl::TWinControl& Controle) {
  const vcl::TCouleursStyle& s = vcl::StyleManager().ActiveStyle().Couleurs;
  TCouleursControle r{Controle.Color, Controle.Font.Color};
  if (TEditStyleHookColor::EstCouleurParDefaut(Controle.Color)) {
    r.Fond = Controle.Enabled ? s.Edit : s.EditDesactive;
    if (!Controle.Enabled) r.Texte = s.TexteDesactive;
  }
  // Must come last, since the contrast is judged against the final background.
  r.Texte = ZYMUtilsTheme::ObtenirCouleurTexteAuto(r.Fond, r.Texte);
  return r;
}
