// Band-mode layouts for print-run tests: in-memory tables of rows, probes that
// record where each band's items print, and page-by-page PDF text.
#pragma once

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "layout/U_CreationComposants.h"
#include "layout/moteur_outils.h"
#include "platform/memtable/MemTable.h"
#include "platform/pdf_outils.h"

namespace bandestest {

// One print of a probe: its band, its page and the top it printed at (page
// units), with the caption it showed.
struct Trace {
  String Bande;
  int Page = 0;
  int Haut = 0;
  String Texte;
};

// A label that records every print before drawing its text.
class Sonde : public TCLabel {
 public:
  explicit Sonde(std::vector<Trace>& journal) : journal_(journal) {
    Font.Name = u"Arial";
    Font.SetSize(8);
    AutoSize = true;
  }
  void Imprime(TDestinationImpression d, canvas::TRect& r) override {
    journal_.push_back({BandeMere() ? BandeMere()->Nom : String(), NumeroDePageLocal, Top, Caption});
    TCLabel::Imprime(d, r);
  }

 private:
  std::vector<Trace>& journal_;
};

// A table of text columns filled from rows of values.
inline std::unique_ptr<memtable::TkbmMemTable> Table(const std::vector<std::string>& colonnes,
                                                     const std::vector<std::vector<std::string>>& lignes) {
  auto t = std::make_unique<memtable::TkbmMemTable>();
  for (const auto& c : colonnes) t->FieldDefs().Add(rtl::FromUtf8(c), db::ftString, 40);
  t->Open();
  for (const auto& l : lignes) {
    t->Append();
    for (size_t i = 0; i < colonnes.size(); ++i) t->FieldByName(rtl::FromUtf8(colonnes[i])).SetAsString(rtl::FromUtf8(l[i]));
    t->Post();
  }
  return t;
}

// A band with a name, and a probe at its top-left corner (2 units in).
struct Gabarit {
  TImpressionQNE& m;
  std::vector<Trace>& journal;
  std::map<std::string, Sonde*> sondes;

  TCBande* Bande(const std::string& nom, TTypeBande type, int hauteur, canvas::TColor couleur = canvas::clWhite,
                 std::unique_ptr<TCBande> b = nullptr) {
    TCBande* p = moteurtest::AjouterBande(m, type, hauteur, std::move(b));
    p->Nom = rtl::FromUtf8(nom);
    p->Color = couleur;
    auto* s = new Sonde(journal);  // the engine owns what its lists hold
    s->SetBounds(p->Left + 10, p->Top + 2, 200, 14);
    s->Caption = rtl::FromUtf8(nom);
    m.Composants().Ajoute(s);
    sondes[nom] = s;
    return p;
  }
  TCRupture* Rupture(const std::string& nom, TTypeBande type, int hauteur, const std::string& champ,
                     bool nouvellePage = false) {
    auto r = std::make_unique<TCRupture>();
    r->Champ = rtl::FromUtf8(champ);
    r->NouvellePage = nouvellePage;
    return static_cast<TCRupture*>(Bande(nom, type, hauteur, canvas::clWhite, std::move(r)));
  }
};

// The text of each page (pdftotext, form feeds between pages).
inline std::vector<std::string> Pages(const std::string& pdf) {
  std::string t = pdftest::Texte(pdf, "-layout");
  std::vector<std::string> pages;
  std::string cur;
  for (char c : t) {
    if (c == '\f') {
      pages.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty() && cur.find_first_not_of(" \n") != std::string::npos) pages.push_back(cur);
  return pages;
}

inline int Occurrences(const std::string& texte, const std::string& mot) {
  int n = 0;
  for (size_t p = texte.find(mot); p != std::string::npos; p = texte.find(mot, p + 1)) ++n;
  return n;
}

}  // namespace bandestest
