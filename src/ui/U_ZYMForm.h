// The base forms: every window is scaled by the user's zoom level, one of
// four, kept as text in the user's registry.
#pragma once

#include <array>
#include <cstdint>

#include "platform/rtl/String.h"
#include "platform/vcl/Forms.h"

struct TValeurZoom {
  int32_t Valeur;  // scaling in 96ths
  const char16_t* Texte;  // as stored and shown
};

class TZYMFormAbstraite : public vcl::TForm {
 public:
  using vcl::TForm::TForm;
  String ClassName() const override { return u"TZYMFormAbstraite"; }

  // The zoom level, in 96ths of the screen's resolution.
  virtual double ObtenirZoomEnCours() = 0;
  // ObtenirZoomEnCours x screen resolution / 96 / 100.
  double RecupererZoom();
  void ScaleForPPI(int32_t NewPPI) override;

 protected:
  void DoShow() override;
};

class TZYMForm : public TZYMFormAbstraite {
 public:
  using TZYMFormAbstraite::TZYMFormAbstraite;
  String ClassName() const override { return u"TZYMForm"; }

  double ObtenirZoomEnCours() override;
  // A design-time size in pixels, scaled for the window's resolution.
  int32_t AdapterZoom(int32_t Valeur) const;
};

class ZYMZoom {
 public:
  ZYMZoom() = delete;

  static const std::array<TValeurZoom, 4> ValeursZoom;
  static inline const String CleRegistre = u"Software\\VELUN-MORIT\\Global";
  static inline const String ValeurRegistre = u"ZoomAppli";

  static TValeurZoom ObtenirZoomEnCours();
  // The next (previous) level, nothing at the end: no wrap. The form, when
  // given, is rescaled at once.
  static void Zoomer(vcl::TCustomForm* Form = nullptr);
  static void DeZoomer(vcl::TCustomForm* Form = nullptr);
  static void Reinitialiser(vcl::TCustomForm* Form = nullptr);
};

void EnregistrerZoom(const TValeurZoom& Niveau);
