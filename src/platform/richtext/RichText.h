// A small rich-text document: what comment files hold (paragraphs with their
// alignment, runs of bold, italic, underlined, sized and coloured text, line
// breaks), read from RTF, edited by find and replace, laid out in lines at a
// width and drawn on a canvas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/canvas/Canvas.h"
#include "platform/rtl/String.h"

namespace richtext {

enum class TAlign : uint8_t { Left, Right, Center, Justify };

struct TFormat {
  String Font = u"Times New Roman";
  int HalfPoints = 24;  // RTF's \fs unit
  bool Bold = false, Italic = false, Underline = false;
  canvas::TColor Color = canvas::clBlack;
  bool operator==(const TFormat&) const = default;
};

// One paragraph: its characters ("\n" a line break, "\t" a tab) and, for
// each, an index into the document's format table.
struct TParagraph {
  TAlign Align = TAlign::Left;
  String Text;
  std::vector<uint16_t> Formats;
  // The format of an empty paragraph (its mark).
  uint16_t Marque = 0;
};

// A piece of text found: paragraph index, start and length in it.
struct TTrouve {
  size_t Paragraphe = 0, Debut = 0, Longueur = 0;
};

class TDocument {
 public:
  std::vector<TFormat> Formats{TFormat{}};
  std::vector<TParagraph> Paragraphes;

  void Clear();
  bool Vide() const;
  // RTF bytes; anything not starting with "{\rtf" is refused (rtl::Exception).
  void ChargerRtf(const std::string& octets);
  // An RTF file, or a plain text one (Windows-1252, a paragraph per line).
  void ChargerFichier(const String& chemin);
  // Paragraphs joined by CR LF.
  String Texte() const;
  // The whole text takes this font name, size (points) and colour.
  void AppliquerPolice(const String& nom, int points, canvas::TColor couleur);
  // The next "[...]" (within one paragraph) at or after (paragraphe, position).
  bool ChercherCrochets(size_t paragraphe, size_t position, TTrouve& trouve) const;
  // The found text becomes valeur, in the format of its first character.
  void Remplacer(const TTrouve& t, const String& valeur);
  // Blanks at the end of the text and empty paragraphs after the last text go.
  void SupprimerBlancsFinaux();

  uint16_t IndexFormat(const TFormat& f);
};

// A run of one format within a line, at x from the line's start.
struct TSegment {
  size_t Debut = 0, Fin = 0;
  uint16_t Format = 0;
  int X = 0, Ascent = 0;
  bool Visible = true;  // tabs and breaks draw nothing
};

// A laid-out line: its paragraph and character range, its size in device units.
struct TLigne {
  size_t Paragraphe = 0, Debut = 0, Fin = 0;
  int Hauteur = 0, Ascent = 0, Largeur = 0;
  std::vector<TSegment> Segments;
};

// The document in lines at a width; unitsParPoint converts font points to
// device units (96 / 72 on the screen and PDF).
class TMiseEnPage {
 public:
  TMiseEnPage(const TDocument& doc, canvas::TCanvas& c, int largeur, double unitesParPoint);
  const std::vector<TLigne>& Lignes() const { return lignes_; }
  // Draws lines from premiere (0-based) while they fit in hauteur, the
  // first at (x, y); the index of the first line left undrawn.
  size_t Dessiner(canvas::TCanvas& c, int x, int y, int hauteur, size_t premiere) const;
  // The first line of each page of that height (none for an empty text).
  std::vector<size_t> Pages(int hauteur) const;

 private:
  void Police(canvas::TCanvas& c, uint16_t format) const;
  void Couper(canvas::TCanvas& c, size_t p);
  const TDocument& doc_;
  int largeur_;
  double unites_;
  std::vector<TLigne> lignes_;
};

}  // namespace richtext
