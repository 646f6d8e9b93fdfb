// Comment files come with the layouts: any bytes load as rich text (or plain
// text), their brackets are replaced, and the text lays out in lines that
// each hold their range of the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/canvas/Canvas.h"
#include "platform/richtext/RichText.h"
#include "platform/rtl/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  std::string octets(reinterpret_cast<const char*>(data), size);
  richtext::TDocument d;
  try {
    d.ChargerRtf(octets);
  } catch (const rtl::Exception&) {
    return 0;
  }
  richtext::TTrouve t;
  size_t p = 0, pos = 0;
  while (d.ChercherCrochets(p, pos, t)) {
    d.Remplacer(t, u"x");
    p = t.Paragraphe;
    pos = t.Debut + 1;
  }
  d.SupprimerBlancsFinaux();
  for (const auto& para : d.Paragraphes)
    if (para.Text.size() != para.Formats.size()) __builtin_trap();
  canvas::TBitmap bmp(64, 64);
  canvas::TCanvas c(bmp);
  richtext::TMiseEnPage m(d, c, 40, 96.0 / 72);
  for (const auto& l : m.Lignes())
    if (l.Paragraphe >= d.Paragraphes.size() || l.Debut > l.Fin || l.Fin > d.Paragraphes[l.Paragraphe].Text.size())
      __builtin_trap();
  m.Dessiner(c, 0, 0, 64, 0);
  m.Pages(30);
  return 0;
}
