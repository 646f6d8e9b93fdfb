// The header of a QNE layout as the engine keeps it, and the report kinds.
#pragma once

#include <cstdint>

#include "layout/U_Impression.h"
#include "platform/rtl/String.h"

enum TTypeAcces : uint8_t { taNormal, taEnreg, taCommentaire };

struct TEnregHeader {
  TTypeAcces TypeAcces = taNormal;
  bool UtiliserMDP = false;
  String NomEtat;        // string[64]
  String Auteur;         // string[64]
  String MDP;            // string[64]
  String Commentaires;   // string[255]
  String Alias;          // string[255]
  String Table;          // string[255]
  String CheminCom;      // string[255]
  String FichierCom;     // string[255]
  TPrinterOrientation Orientation = poPortrait;
  uint16_t TailleGrille = 0;
};

enum TFormatEtat : uint8_t { feInconnu, feQNE, feExcel, feWord, fePDF, feCmt, feQuickRep };

// The report kind from its file name (extensions compared upper-cased; a
// name beginning with "*" is a QuickReport source).
TFormatEtat TypeFichierEtat(const String& nom);
