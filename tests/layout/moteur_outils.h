// A layout built in memory, standing in for a layout file in engine tests.
#pragma once

#include <functional>
#include <memory>

#include "layout/U_CreationComposants.h"

namespace moteurtest {

// Installs a loader that fills the engine with what construire adds.
struct ChargeurMemoire {
  explicit ChargeurMemoire(std::function<void(TImpressionQNE&)> construire)
      : precedent_(TImpressionQNE::ChargeurImpression) {
    TImpressionQNE::ChargeurImpression = [construire](TImpressionQNE& m) {
      construire(m);
      m.Bandes().TrouverComposantsEnfants(m.Composants());
    };
  }
  ~ChargeurMemoire() { TImpressionQNE::ChargeurImpression = precedent_; }

 private:
  std::function<void(TImpressionQNE&)> precedent_;
};

inline TCBande* AjouterBande(TImpressionQNE& m, TTypeBande type, int hauteur, std::unique_ptr<TCBande> b = nullptr) {
  if (!b) b = std::make_unique<TCBande>();
  b->SetTypeBande(type);
  b->Height = hauteur;
  TCBande* p = b.release();
  m.Bandes().Ajoute(p, true);
  return p;
}

template <class T>
T* AjouterItem(TImpressionQNE& m, int l, int t, int w, int h) {
  auto c = std::make_unique<T>();
  c->SetBounds(l, t, w, h);
  T* p = c.release();
  m.Composants().Ajoute(p);
  return p;
}

// A value field as the formula-fields unit would make one: enough for the
// lists' code index.
class ChampFactice : public TCLabel {
 public:
  explicit ChampFactice(String code) : code_(std::move(code)) {}
  TCChampDynamique* CommeChampDynamique() override { return reinterpret_cast<TCChampDynamique*>(this); }
  String CodeChamp() const override { return code_; }
  bool ExigeDonnees() const override { return true; }

 private:
  String code_;
};

}  // namespace moteurtest
