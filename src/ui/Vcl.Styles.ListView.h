// List views under a style: the background follows the style unless the
// control has its own colour, and the text keeps its contrast against it.
#pragma once

#include "ui/Vcl.Styles.Edits.h"

class TListViewStyleHookCustom {
 public:
  TListViewStyleHookCustom() = delete;
  static TCouleursControle Couleurs(const vcl::TWinControl& Controle);
};
