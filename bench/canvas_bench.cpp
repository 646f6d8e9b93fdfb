// Dense pages through the canvas into one PDF document: 60 lines of text
// and 60 rules a page, the work of a full report page. The figure to watch
// is pages per second (items_per_second).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/pdf/PdfPrinter.h"
#include "platform/rtl/Format.h"

namespace {

void PagesDenses(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  const std::string chemin = (std::filesystem::temp_directory_path() / "zym_canvas_bench.pdf").string();
  for (auto _ : state) {
    pdf::PdfPrinter p;
    p.FileName = rtl::FromUtf8(chemin);
    p.BeginDoc();
    for (int page = 0; page < pages; ++page) {
      p.StartPage(794, 1124);
      canvas::TCanvas& c = *p.Canvas();
      canvas::TFont f;
      f.Name = u"Arial";
      f.SetSize(8);
      c.SetFontFor(f);
      c.BkMode = canvas::TBkMode::bkTransparent;
      for (int ligne = 0; ligne < 60; ++ligne) {
        const int y = 40 + ligne * 17;
        c.TextOut(30, y, rtl::Format(u"%.3d - Cotisation d'assurance vieillesse plafonnée, salarié %d", {ligne, page}));
        c.TextOut(600, y, rtl::Format(u"%n", {1234.56 * (ligne + 1)}));
        c.MoveTo(30, y + 15);
        c.LineTo(760, y + 15);
      }
      p.EndPage();
    }
    p.EndDoc();
  }
  state.SetItemsProcessed(state.iterations() * pages);
  std::filesystem::remove(chemin);
}

}  // namespace

BENCHMARK(PagesDenses)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
