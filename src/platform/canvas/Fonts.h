// Font faces by Windows family name through a fixed table of metric-compatible
// Debian fonts, loaded from their files (fontconfig's substitutions change
// with whatever fonts happen to be installed, which would move printed text).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/String.h"

typedef struct _cairo_font_face cairo_font_face_t;

namespace canvas {

struct TFace {
  std::string File;        // the font file read
  cairo_font_face_t* CairoFace = nullptr;  // kept for the life of the process
  int UnitsPerEm = 2048;
  int WinAscent = 0, WinDescent = 0;
  int UnderlinePosition = 0, UnderlineThickness = 0;  // font units, position below the baseline positive
  int StrikeoutPosition = 0, StrikeoutSize = 0;
  bool SyntheticBold = false, SyntheticItalic = false;
  // Basic Multilingual Plane: glyph index and advance in font units.
  std::vector<uint16_t> Glyph;
  std::vector<uint16_t> Advance;
  uint16_t GlyphOf(uint32_t cp) const { return cp < Glyph.size() ? Glyph[cp] : 0; }
  uint16_t AdvanceOf(uint32_t cp) const { return cp < Advance.size() ? Advance[cp] : Advance.empty() ? 0 : Advance[0]; }
};

// The Debian family standing for a Windows family name (case-insensitive).
std::string FamilleSubstitution(const String& windowsName);
// The face of a family and style; loaded once, shared by every thread.
// Missing style files fall back to the regular file with synthesis; a
// missing family file falls back to DejaVu Sans. Raises rtl::Exception when
// no font file at all can be read.
const TFace& FaceFor(const String& windowsName, bool bold, bool italic);

}  // namespace canvas
