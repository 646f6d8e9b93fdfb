/*
 * Keeps the layout items in order as plain pointers, next to a map from upper-cased code to value
 * field. Adding and removing update both, and a search by code tries the map before walking the
 * list. Only DetruireComposants frees items; otherwise they belong to the caller.
 */
#include "layout/U_ListeComposants.h"

#include <memory>

TListeComposants::TListeComposants() = default;
TListeComposants::~TListeComposants() = default;

TCComposant* TListeComposants::LComposant(int n) const {
  return n >= 1 && n <= NbComposants() ? items_[n - 1] : nullptr;
}

int TListeComposants::RechercherComposant(const TCComposant* c) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i] == c) return static_cast<int>(i) + 1;
  return -1;
}

void TListeComposants::Indexer(TCComposant* c) {
  if (!c->CommeChampDynamique()) return;
  String code = c->CodeChamp();
  // emplace keeps an existing entry, so of two fields coded "Total" and "TOTAL" the first one
  // indexed is found.
  if (!code.empty()) index_.emplace(rtl::AnsiUpperCase(code), c);
}

void TListeComposants::Desindexer(TCComposant* c) {
  if (!c->CommeChampDynamique()) return;
  auto it = index_.find(rtl::AnsiUpperCase(c->CodeChamp()));
  // With duplicate codes the entry may belong to another field, which must stay findable.
  if (it != index_.end() && it->second == c) index_.erase(it);
}

void TListeComposants::Ajoute(TCComposant* c) {
  items_.push_back(c);
  Indexer(c);
}

// Out-of-range positions are clamped: with 3 items, 0 inserts first and 9 inserts at 4, the end.
void TListeComposants::Insere(int n, TCComposant* c) {
  if (n < 1) n = 1;
  if (n > NbComposants() + 1) n = NbComposants() + 1;
  items_.insert(items_.begin() + (n - 1), c);
  Indexer(c);
}

TCComposant* TListeComposants::Supprime(int n) {
  if (n < 1 || n > NbComposants()) return nullptr;
  TCComposant* c = items_[n - 1];
  items_.erase(items_.begin() + (n - 1));
  Desindexer(c);
  return c;
}

void TListeComposants::Echange(int a, int b) {
  if (a < 1 || b < 1 || a > NbComposants() || b > NbComposants()) return;
  // The index holds pointers, not positions, so it needs no update.
  std::swap(items_[a - 1], items_[b - 1]);
}

void TListeComposants::ToutEffacer() {
  items_.clear();
  index_.clear();
}

void TListeComposants::DetruireComposants() {
  std::vector<TCComposant*> items;
  // The list is emptied before the first delete, so a destructor that looks into it meets no freed
  // item.
  items.swap(items_);
  index_.clear();
  for (TCComposant* c : items) std::default_delete<TCComposant>{}(c);
}

TCComposant* TListeComposants::ComposantChamp(const String& code) {
  auto it = index_.find(rtl::AnsiUpperCase(code));
  if (it != index_.end()) return it->second;
  for (TCComposant* c : items_)
    if (c->CommeChampDynamique() && c->CodeChamp() == code) {
      index_.emplace(rtl::AnsiUpperCase(code), c);
      return c;
    }
  return nullptr;
}

TCChampDynamique* TListeComposants::Champ(const String& code) {
  TCComposant* c = ComposantChamp(code);
  return c ? c->CommeChampDynamique() : nullptr;
}

void TListeComposants::InvaliderChampsdeCalcul() {
  for (TCComposant* c : items_) c->InvaliderCalcul();
}
