/*
 * Prints a five-record table to a PDF with a progress bar attached and checks the bar as each
 * detail band prints. A witness label placed in that band notes the bar's position and visibility,
 * because the bar is hidden again when the run ends and could not be examined afterwards.
 */
#include <gtest/gtest.h>

#include "layout/U_CreationComposants.h"
#include "layout/moteur_outils.h"
#include "platform/memtable/MemTable.h"
#include "platform/pdf_outils.h"
#include "ui/U_ZYMProgressBar.h"

using namespace moteurtest;

namespace {

// An item that notes the bar's state each time its band prints.
class Temoin : public TCLabel {
 public:
  Temoin(TZYMProgressBar& b, std::vector<std::pair<int, bool>>& vu) : barre_(b), vu_(vu) { Caption = u"x"; }
  // The state is noted before the label draws, so it shows the bar as the band found it.
  void Imprime(TDestinationImpression d, canvas::TRect& r) override {
    vu_.push_back({barre_.Position(), barre_.Visible});
    TCLabel::Imprime(d, r);
  }

 private:
  TZYMProgressBar& barre_;
  std::vector<std::pair<int, bool>>& vu_;
};

TEST(ImpressionAvecBarre, LaBarreSuitLesEnregistrements) {
  memtable::TkbmMemTable table;
  table.FieldDefs().Add(u"A", db::ftString, 10);
  table.Open();
  for (int i = 0; i < 5; ++i) {
    table.Append();
    table.FieldByName(u"A").SetAsString(u"a");
    table.Post();
  }
  TZYMProgressBar barre(nullptr);
  // Hidden at the start, so a visible bar seen by the witness is the engine's doing.
  barre.Visible = false;
  std::vector<std::pair<int, bool>> vu;
  ChargeurMemoire chargeur([&](TImpressionQNE& m) {
    AjouterBande(m, tbHautDePage, 100);
    TCBande* d = AjouterBande(m, tbDetail, 40);
    auto t = std::make_unique<Temoin>(barre, vu);
    t->SetBounds(40, d->Top, 100, 10);
    // The component list takes over the witness, hence the release.
    m.Composants().Ajoute(t.release());
    AjouterBande(m, tbBasDePage, 100);
  });
  pdftest::DossierTemp dossier("ui_barre_impression");
  int proprietaire = 0;
  TImpressionQNE moteur(&proprietaire);
  moteur.SetFichierSource(u"barre.qne");
  moteur.FichierDestination = rtl::FromUtf8(dossier / "barre.pdf");
  moteur.SetDonnees(&table);
  moteur.BarreDeProgression = &barre;
  moteur.Executer();
  // Shown during the run, back to 0 out of the record count, one step per detail.
  std::vector<std::pair<int, bool>> attendu = {{0, true}, {1, true}, {2, true}, {3, true}, {4, true}};
  EXPECT_EQ(vu, attendu);
  // The step comes after the band: the fifth record still sees 4, although the maximum is 5.
  EXPECT_EQ(barre.Max(), 5);
  EXPECT_FALSE(barre.Visible);
}

}  // namespace
