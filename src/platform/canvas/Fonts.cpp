/*
 * Resolves a Windows family name and style to a loaded font face with its metrics, glyph indexes
 * and advances. FaceFor first looks in g_par_nom; on a miss Trouver picks a file from the family
 * table, then takes the face from g_faces or has Charger build it. g_mutex guards both maps and
 * the FreeType library handle. Entries are added but never removed, which is why callers may keep
 * the returned references.
 */
#include "platform/canvas/Fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <cairo-ft.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <mutex>

#include "platform/rtl/Exception.h"

namespace canvas {

namespace {

// Fichiers must keep its order, since Trouver computes the index as bold + 2 * italic.
struct Famille {
  const char* Windows;  // lower-cased
  const char* Debian;
  const char* Dossier;
  const char* Fichiers[4];  // regular, bold, italic, bold italic
};

constexpr const char* kLiberation = "/usr/share/fonts/truetype/liberation2/";
constexpr const char* kNoto = "/usr/share/fonts/truetype/noto/";
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";

const Famille kFamilles[] = {
    {"arial", "Liberation Sans", kLiberation,
     {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf"}},
    {"times new roman", "Liberation Serif", kLiberation,
     {"LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSerif-Italic.ttf", "LiberationSerif-BoldItalic.ttf"}},
    {"courier new", "Liberation Mono", kLiberation,
     {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf", "LiberationMono-Italic.ttf", "LiberationMono-BoldItalic.ttf"}},
    {"segoe ui", "Noto Sans", kNoto,
     {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf", "NotoSans-Italic.ttf", "NotoSans-BoldItalic.ttf"}},
};
// Kept outside kFamilles: FamillePour returns it when no name matches, and Trouver also tries it
// when the chosen family has no usable file.
const Famille kDefaut = {"", "DejaVu Sans", kDejaVu,
                         {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"}};

// Case and surrounding spaces are ignored, so " Arial " finds "arial". The rest of the name must
// match exactly.
const Famille& FamillePour(const String& nom) {
  std::string bas = rtl::ToUtf8(rtl::Trim(rtl::LowerCase(nom)));
  for (const auto& f : kFamilles)
    if (bas == f.Windows) return f;
  return kDefaut;
}

bool Existe(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::mutex g_mutex;
FT_Library g_ft = nullptr;
// The unique_ptr keeps each TFace at a fixed address, so g_par_nom can point to it. Several names
// may lead to one face.
std::map<std::string, std::unique_ptr<TFace>> g_faces;  // key: file + synthesis flags
std::map<std::string, const TFace*> g_par_nom;           // key: lower-cased name + style

// The caller must hold g_mutex: the library handle is created here on first use, without a lock of
// its own.
std::unique_ptr<TFace> Charger(const std::string& file, bool synthBold, bool synthItalic) {
  if (!g_ft && FT_Init_FreeType(&g_ft) != 0) throw rtl::Exception(u"Initialisation de FreeType impossible");
  FT_Face face = nullptr;
  if (FT_New_Face(g_ft, file.c_str(), 0, &face) != 0)
    throw rtl::Exception(u"Police illisible : " + rtl::FromUtf8(file));
  auto f = std::make_unique<TFace>();
  f->File = file;
  // FreeType reports 0 units for fonts that are not scalable; 2048 avoids a zero em size.
  f->UnitsPerEm = face->units_per_EM ? face->units_per_EM : 2048;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // The Windows ascent and descent are preferred. Without them the general face metrics serve,
  // whose descender is negative below the baseline and so changes sign.
  if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
    f->WinAscent = os2->usWinAscent;
    f->WinDescent = os2->usWinDescent;
    f->StrikeoutPosition = os2->yStrikeoutPosition;
    f->StrikeoutSize = os2->yStrikeoutSize;
  } else {
    f->WinAscent = face->ascender;
    f->WinDescent = -face->descender;
  }
  // Replaces a missing strikeout size by proportions of the em: with 2048 units, a thickness of
  // 102 at height 512.
  if (f->StrikeoutSize <= 0) {
    f->StrikeoutSize = f->UnitsPerEm / 20;
    f->StrikeoutPosition = f->UnitsPerEm / 4;
  }
  auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  // The font table counts positions below the baseline as negative, while TFace wants them
  // positive.
  f->UnderlinePosition = post ? -post->underlinePosition : f->UnitsPerEm / 10;
  f->UnderlineThickness = post && post->underlineThickness > 0 ? post->underlineThickness : f->UnitsPerEm / 20;
  f->Glyph.assign(0x10000, 0);
  f->Advance.assign(0x10000, 0);
  FT_Fixed notdef = 0;
  FT_Get_Advance(face, 0, FT_LOAD_NO_SCALE, &notdef);
  // Characters absent from the font keep glyph 0 and its advance, so measured text matches the
  // missing-glyph box.
  for (auto& a : f->Advance) a = static_cast<uint16_t>(notdef);
  FT_UInt gi = 0;
  FT_ULong cp = FT_Get_First_Char(face, &gi);
  // FreeType sets gi to 0 once the character map is exhausted. Code points from 0x10000 up are
  // skipped, as they have no slot in the tables.
  while (gi != 0) {
    if (cp < 0x10000) {
      FT_Fixed adv = 0;
      FT_Get_Advance(face, gi, FT_LOAD_NO_SCALE, &adv);
      f->Glyph[cp] = static_cast<uint16_t>(gi);
      f->Advance[cp] = static_cast<uint16_t>(adv);
    }
    cp = FT_Get_Next_Char(face, cp, &gi);
  }
  f->SyntheticBold = synthBold;
  f->SyntheticItalic = synthItalic;
  // The FT face stays alive with the process: cairo reads it while printing.
  f->CairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
  unsigned synth = (synthBold ? unsigned(CAIRO_FT_SYNTHESIZE_BOLD) : 0u) | (synthItalic ? unsigned(CAIRO_FT_SYNTHESIZE_OBLIQUE) : 0u);
  if (synth) cairo_ft_font_face_set_synthesize(f->CairoFace, synth);
  return f;
}

const TFace& Trouver(const String& windowsName, bool bold, bool italic);

}  // namespace

std::string FamilleSubstitution(const String& windowsName) { return FamillePour(windowsName).Debian; }

const TFace& FaceFor(const String& windowsName, bool bold, bool italic) {
  // Every text measured asks for its face: answer known names without
  // touching the file system.
  std::string cle = rtl::ToUtf8(rtl::LowerCase(windowsName)) + (bold ? "\x01" : "") + (italic ? "\x02" : "");
  {
    // The lock is released before Trouver, which takes the same non-recursive mutex and would
    // otherwise deadlock.
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_par_nom.find(cle);
    if (it != g_par_nom.end()) return *it->second;
  }
  const TFace& face = Trouver(windowsName, bold, italic);
  std::lock_guard<std::mutex> lock(g_mutex);
  // Another thread may have added the name meanwhile; emplace then leaves the existing entry
  // alone.
  g_par_nom.emplace(cle, &face);
  return face;
}

namespace {
const TFace& Trouver(const String& windowsName, bool bold, bool italic) {
  const Famille& fam = FamillePour(windowsName);
  int idx = (bold ? 1 : 0) + (italic ? 2 : 0);
  std::string file;
  bool sb = false, si = false;
  // Each family is tried in the exact style, then in regular with synthesis. A regular file of the
  // wanted family therefore wins over a true bold of the default one.
  for (const Famille* f : {&fam, &kDefaut}) {
    std::string exact = std::string(f->Dossier) + f->Fichiers[idx];
    if (Existe(exact)) {
      file = exact;
      break;
    }
    std::string regular = std::string(f->Dossier) + f->Fichiers[0];
    if (Existe(regular)) {
      file = regular;
      sb = bold;
      si = italic;
      break;
    }
  }
  if (file.empty()) throw rtl::Exception(u"Aucune police disponible pour \"" + windowsName + u"\"");
  // The suffixes separate a synthesized face from the plain one read from the same file: a regular
  // file standing in for bold gets "+b".
  std::string key = file + (sb ? "+b" : "") + (si ? "+i" : "");
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_faces.find(key);
  // Charger runs before emplace, so a load that throws leaves no entry behind.
  if (it == g_faces.end()) it = g_faces.emplace(key, Charger(file, sb, si)).first;
  return *it->second;
}
}  // namespace

}  // namespace canvas
