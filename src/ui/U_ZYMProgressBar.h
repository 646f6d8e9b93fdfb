// A progress bar with a centred percentage or text. It repaints from the
// Position writer only on a step boundary or when its block or shown
// percentage changes, so that long loops do not repaint at every step.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/vcl/Controls.h"

class TZYMProgressBar : public vcl::TGraphicControl {
 public:
  explicit TZYMProgressBar(vcl::TComponent* AOwner);
  String ClassName() const override { return u"TZYMProgressBar"; }

  int32_t Min() const { return FMin; }
  int32_t Max() const { return FMax; }
  int32_t Position() const { return FPosition; }
  void SetMin(int32_t Valeur);
  void SetMax(int32_t Valeur);
  void SetPosition(int32_t Valeur);
  void StepUp();
  void StepDown();

  // (Position - Min) / (Max - Min) in single precision; 0 out of range.
  float Fraction() const;
  int32_t Pourcentage() const;

  bool AfficherPourcentage = true;
  bool Smooth = false;
  int32_t TabOrder = 0;
  vcl::TColor BarColor = vcl::clHighlight;
  vcl::TColor BackgroundColor = vcl::clBtnFace;
  String Texte;

  void Repaint() override;
  void Paint();

  // What the last painting drew.
  struct TCaractere {
    char16_t Car;
    int32_t X;
    vcl::TColor Couleur;
  };
  struct TRendu {
    bool Dessine = false;
    bool Style = false;       // drawn by the bar itself under a style, else by the classic routine
    int32_t LargeurBloc = 0;  // filled width
    String Texte;
    std::vector<TCaractere> Caracteres;
  };
  const TRendu& DernierRendu() const { return rendu_; }

  // Text measurement of the canvas: the width of a character, the line height.
  static std::function<int32_t(char16_t)> LargeurCaractere;
  static int32_t HauteurTexte;

 private:
  int32_t FMax = 100;
  int32_t FMin = 0;
  int32_t FPosition = 0;
  int32_t FMaxIncrement = 1;
  int32_t FOldBlockPos = 0;
  int32_t FOldPos = 0;
  TRendu rendu_;
};
