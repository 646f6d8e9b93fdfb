/*
 * Picks the background and text colours of edits and memos from the active style or from the
 * control itself. Both hooks share CouleursCommunes; the edit hook adds a case for two amount
 * classes and passes its background through AdapterCouleurTheme, which the memo hook does not.
 */
#include "ui/Vcl.Styles.Edits.h"

#include "platform/vcl/Themes.h"
#include "ui/U_GestionCouleurs.h"

namespace {

TCouleursControle CouleursCommunes(const vcl::TCustomEdit& c) {
  const vcl::TCouleursStyle& s = vcl::StyleManager().ActiveStyle().Couleurs;
  // The background alone decides for both colours: with a default background, the control's own
  // font colour is ignored.
  if (TEditStyleHookColor::EstCouleurParDefaut(c.Color))
    return {c.Enabled ? s.Edit : s.EditDesactive, c.Enabled ? s.TexteEdit : s.TexteDesactive};
  return {c.Color, c.Font.Color};
}

}  // namespace

bool TEditStyleHookColor::EstCouleurParDefaut(vcl::TColor Couleur) {
  // Only the low byte counts, so 0x00FF0005 and 0xFF000005 get the same answer.
  const vcl::TColor systeme = static_cast<vcl::TColor>(0xFF000000u | (static_cast<uint32_t>(Couleur) & 0xFFu));
  return vcl::ColorToRGB(systeme) != vcl::clBlack;
}

TCouleursControle TEditStyleHookColor::Couleurs(const vcl::TCustomEdit& Controle) {
  TCouleursControle r;
  const String classe = Controle.ClassName();
  // Compared by exact class name: a derived class that reports another name takes the common path.
  if (classe == u"TDBEditMonnaie" || classe == u"TDBEditMonnaieCalc") {
    // Coloured by sign: the font stays the control's own.
    const vcl::TCouleursStyle& s = vcl::StyleManager().ActiveStyle().Couleurs;
    r.Texte = Controle.Font.Color;
    r.Fond = vcl::StyleManager().IsCustomStyleActive() ? (Controle.Enabled ? s.Edit : s.EditDesactive)
                                                       : Controle.Color;
  } else {
    r = CouleursCommunes(Controle);
  }
  r.Fond = TGestionCouleur::AdapterCouleurTheme(r.Fond);
  return r;
}

TCouleursControle TMemoStyleHookColor::Couleurs(const vcl::TCustomEdit& Controle) {
  return CouleursCommunes(Controle);
}
