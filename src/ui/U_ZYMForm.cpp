/*
 * Scales windows by a zoom level that is read from the registry at each use rather than cached.
 * Forms apply it in their PPI scaling, which runs when they are shown and when the zoom is stepped
 * or reset.
 */
#include "ui/U_ZYMForm.h"

#include <cmath>

#include "base/U_ZYMRegistre.h"

// Ascending order matters: zooming moves one index at a time, and index 0 is both the reset level
// and the fallback for an unknown stored text.
const std::array<TValeurZoom, 4> ZYMZoom::ValeursZoom = {{
    {96, u"100"},
    {106, u"110"},
    {115, u"120"},
    {120, u"125"},
}};

namespace {

int IndexZoomEnCours() {
  String texte = ZYMRegistre::Lire(registry::HKEY_CURRENT_USER, ZYMZoom::CleRegistre, ZYMZoom::ValeurRegistre);
  if (texte.empty()) texte = u"100";
  for (size_t i = 0; i < ZYMZoom::ValeursZoom.size(); ++i)
    if (texte == ZYMZoom::ValeursZoom[i].Texte) return static_cast<int>(i);
  return 0;
}

void Reechelonner(vcl::TCustomForm* Form) {
  if (Form) Form->ScaleForPPI(vcl::Screen().PixelsPerInch);
}

}  // namespace

double TZYMFormAbstraite::RecupererZoom() {
  return ObtenirZoomEnCours() * vcl::Screen().PixelsPerInch / 96.0 / 100.0;
}

void TZYMFormAbstraite::ScaleForPPI(int32_t NewPPI) {
  // At level 120, a 96 PPI screen scales the form to 120 PPI and a 120 PPI screen to 150.
  TForm::ScaleForPPI(static_cast<int32_t>(std::nearbyint(ObtenirZoomEnCours() * NewPPI / 96.0)));
}

void TZYMFormAbstraite::DoShow() {
  if (WindowState == vcl::wsMaximized) {
    ClientWidth = 0;
    ClientHeight = 0;
  }
  ScaleForPPI(vcl::Screen().PixelsPerInch);
  TForm::DoShow();
}

double TZYMForm::ObtenirZoomEnCours() { return ZYMZoom::ObtenirZoomEnCours().Valeur; }

int32_t TZYMForm::AdapterZoom(int32_t Valeur) const {
  // The factor is rounded to a whole percentage first: 120 PPI gives 125, so 20 becomes 25.
  double facteur = std::nearbyint(PixelsPerInch * 100.0 / 96.0);
  return static_cast<int32_t>(std::nearbyint(Valeur * facteur / 100.0));
}

TValeurZoom ZYMZoom::ObtenirZoomEnCours() { return ValeursZoom[static_cast<size_t>(IndexZoomEnCours())]; }

void EnregistrerZoom(const TValeurZoom& Niveau) {
  ZYMRegistre::Ecrire(registry::HKEY_CURRENT_USER, ZYMZoom::CleRegistre, ZYMZoom::ValeurRegistre, Niveau.Texte);
}

void ZYMZoom::Zoomer(vcl::TCustomForm* Form) {
  int i = IndexZoomEnCours();
  // At the last level nothing is written, yet the form is still rescaled.
  if (i + 1 < static_cast<int>(ValeursZoom.size())) EnregistrerZoom(ValeursZoom[static_cast<size_t>(i + 1)]);
  Reechelonner(Form);
}

void ZYMZoom::DeZoomer(vcl::TCustomForm* Form) {
  int i = IndexZoomEnCours();
  if (i > 0) EnregistrerZoom(ValeursZoom[static_cast<size_t>(i - 1)]);
  Reechelonner(Form);
}

void ZYMZoom::Reinitialiser(vcl::TCustomForm* Form) {
  EnregistrerZoom(ValeursZoom[0]);
  Reechelonner(Form);
}
