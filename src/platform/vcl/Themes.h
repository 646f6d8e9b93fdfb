// The class library's styles: named styles registered with the style
// manager, one active at a time. Nothing is drawn; a style is the table of
// the element colours that code asks for.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"
#include "platform/vcl/Controls.h"

namespace vcl {

// The colours of the elements the framework reads from a style.
struct TCouleursStyle {
  TColor Fenetre = clWhite;            // window
  TColor TexteFenetre = clBlack;       // normal window text
  TColor Edit = clWhite;
  TColor EditDesactive = 0xF0F0F0;
  TColor TexteEdit = clBlack;
  TColor TexteDesactive = 0x6D6D6D;
  TColor Panneau = 0xF0F0F0;           // panel element fill
  TColor Grille = clWhite;             // the grid's colour
  TColor CelluleNormale = clWhite;     // classic grid, normal cell fill
  TColor TexteCelluleNormale = clBlack;
  TColor CelluleFixe = 0xF0F0F0;
  TColor TexteCelluleFixe = clBlack;
  TColor TexteCelluleSelection = clWhite;
  TColor Surbrillance = 0xD77800;      // highlight
};

struct TStyle {
  String Name;
  TCouleursStyle Couleurs;
};

class TStyleManager {
 public:
  // The system style, always there; it draws nothing of its own.
  static inline const String NomStyleSysteme = u"Windows";

  void Recenser(TStyle Style);  // replaces a style of the same name
  // Makes the named style active; false, and the report below, when there is none.
  bool TrySetStyle(rtl::StringView Nom);
  const TStyle* Trouver(rtl::StringView Nom) const;
  const TStyle& ActiveStyle() const;
  bool IsCustomStyleActive() const { return actif_ != nullptr; }
  // Styles enabled at all (false: the classic look, no style services).
  bool Enabled = true;
  std::function<void(rtl::StringView Nom)> SurStyleIntrouvable;
  void Reinitialiser();

 private:
  std::vector<std::unique_ptr<TStyle>> styles_;
  const TStyle* actif_ = nullptr;
};
TStyleManager& StyleManager();

}  // namespace vcl
