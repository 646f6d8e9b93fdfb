// A plain text report of lines; a line "#SDP" is a page break.
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/String.h"

class TQRTexte {
 public:
  String Titre;
  String Encadre1, Encadre2;  // kept, never printed
  std::vector<String> Donnees;
  bool Apercu = true;

  // The lines that print, page by page ("#SDP" lines dropped).
  std::vector<std::vector<String>> Pages() const;
  void Imprimer();

  // Where a print goes. There is no printer here: by default the report is
  // written to the log, page breaks dropped, so a run report is never lost.
  using TSortie = std::function<void(const TQRTexte&)>;
  static void DefinirSortie(TSortie Sortie);
};
