// A band-mode report printed to PDF: pages per second, and the memory the run
// takes beyond the table, which must not grow with the number of pages.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "layout/U_ChampDynamique.h"
#include "layout/U_CreationComposants.h"
#include "platform/memtable/MemTable.h"

namespace {

// Only sizes the table: the benchmark argument times 45 gives the row count, so Arg(50) prints
// 2250 rows. The pages reported are read from NbPages after the run.
constexpr int kDetailsParPage = 45;

// Takes the second number of statm, the resident size counted in memory pages, and turns it into
// KiB: with 4096-byte pages, 1000 gives 4000. A file that cannot be opened or read gives 0.
long RssKo() {
  long pages = 0, rss = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &rss) != 2) rss = 0;
    std::fclose(f);
  }
  return rss * (sysconf(_SC_PAGESIZE) / 1024);
}

// y is counted from the band, whose Top is added at the time of the call. The item is given up to
// the component list, and the returned pointer only serves to finish its settings.
template <class T>
T* Item(TImpressionQNE& m, TCBande* b, int x, int y, int w, const char16_t* code) {
  auto c = std::make_unique<T>();
  c->SetBounds(x, b->Top + y, w, 16);
  c->SetCode(code);
  c->Font.Name = u"Arial";
  T* p = c.release();
  m.Composants().Ajoute(p);
  return p;
}

// Without b a plain TCBande is made; passing one lets a derived band, such as the TCRupture of the
// group header, carry its own settings.
TCBande* Bande(TImpressionQNE& m, TTypeBande type, int h, std::unique_ptr<TCBande> b = nullptr) {
  if (!b) b = std::make_unique<TCBande>();
  b->SetTypeBande(type);
  b->Height = h;
  TCBande* p = b.release();
  m.Bandes().Ajoute(p, true);
  return p;
}

// Header, one group per establishment with its total, detail rows, footer.
void Modele(TImpressionQNE& m) {
  TCBande* hdp = Bande(m, tbHautDePage, 60);
  Item<TCSysteme>(m, hdp, 600, 10, 100, u"PAGE(L)");
  auto r = std::make_unique<TCRupture>();
  r->Champ = u"ETAB";
  TCBande* debut = Bande(m, tbDebutRupture, 20, std::move(r));
  Item<TCRubrique>(m, debut, 10, 2, 200, u"ETAB")->TypeChamp = tcAlphaNum;
  TCBande* detail = Bande(m, tbDetail, 20);
  Item<TCRubrique>(m, detail, 10, 2, 300, u"NOM")->TypeChamp = tcAlphaNum;
  Item<TCRubrique>(m, detail, 500, 2, 120, u"MONTANT")->TypeChamp = tcMonnetaire;
  TCBande* fin = Bande(m, tbFinRupture, 20);
  auto* total = Item<TCCalcul>(m, fin, 500, 2, 120, u"TOTAL");
  total->SetRegle(u"[MONTANT]");
  total->TypeCalcul = tcSomme;
  total->TypeChamp = tcMonnetaire;
  Bande(m, tbBasDePage, 40);
  // Runs last, when the component list holds the items of all the bands.
  m.Bandes().TrouverComposantsEnfants(m.Composants());
}

void ImpressionBandes(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  memtable::TkbmMemTable t;
  t.FieldDefs().Add(u"ETAB", db::ftString, 20);
  t.FieldDefs().Add(u"NOM", db::ftString, 60);
  t.FieldDefs().Add(u"MONTANT", db::ftFloat);
  t.Open();
  // Rows come in group order, 500 to a group: 2250 rows give ETAB0 to ETAB4, the last with 250
  // rows. The fill stays outside the timed loop.
  for (int i = 0; i < pages * kDetailsParPage; ++i) {
    t.Append();
    t.FieldByName(u"ETAB").SetAsString(u"ETAB" + rtl::IntToStr(i / 500));
    t.FieldByName(u"NOM").SetAsString(u"SALARIE " + rtl::IntToStr(i) + u" DUPONT-MARTIN");
    t.FieldByName(u"MONTANT").SetAsFloat((i % 1000) * 1.25);
    t.Post();
  }
  const std::string pdf = (std::filesystem::temp_directory_path() / ("impression_bench_" + std::to_string(getpid()) + ".pdf")).string();
  // The hook is static, so it is shared by every TImpressionQNE; it is reset after the loop.
  TImpressionQNE::ChargeurImpression = [](TImpressionQNE& m) { Modele(m); };
  int proprietaire = 0;
  TImpressionQNE m(&proprietaire);
  m.SetFichierSource(u"bench.qne");
  m.FichierDestination = rtl::FromUtf8(pdf);
  m.SetDonnees(&t);
  // Sampled while the pages are laid out, before the file is finished (its
  // finishing pass reads the whole file back and is not the run's memory).
  long avant = 0, pic = 0;
  int bandes = 0;
  m.SurImprimerBande = [&](TCBande&) {
    // Reads /proc for one band in 256, to keep the sampling out of the timing. The count runs on
    // from one iteration to the next, and pic keeps the highest reading.
    if (++bandes % 256 == 0) pic = std::max(pic, RssKo() - avant);
  };
  for (auto _ : state) {
    // Taken again for each iteration, with the table already filled, so its rows are not counted
    // in the growth.
    avant = RssKo();
    m.Executer();
  }
  TImpressionQNE::ChargeurImpression = nullptr;
  state.counters["pages"] = m.NbPages;
  // NbPages is multiplied by the iterations because kIsRate divides by the time of all of them.
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(m.NbPages) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["rss_pendant_ko"] = static_cast<double>(pic);
  std::filesystem::remove(pdf);
}
BENCHMARK(ImpressionBandes)->Arg(50)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
