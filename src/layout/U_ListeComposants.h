// The engine's 1-based item list with its index from value-field code to field.
#pragma once

#include <map>
#include <vector>

#include "layout/U_Composants.h"

class TListeComposants {
 public:
  TListeComposants();
  virtual ~TListeComposants();
  TListeComposants(const TListeComposants&) = delete;
  TListeComposants& operator=(const TListeComposants&) = delete;

  int NbComposants() const { return static_cast<int>(items_.size()); }
  int Count() const { return NbComposants(); }
  // Item n (1-based); none out of range.
  TCComposant* LComposant(int n) const;
  // Its position, or -1.
  virtual int RechercherComposant(const TCComposant* c) const;
  // A value field with a code also enters the index (an entry there is kept).
  virtual void Ajoute(TCComposant* c);
  virtual void Insere(int n, TCComposant* c);
  // Removes item n and returns it (not freed).
  virtual TCComposant* Supprime(int n);
  virtual void Echange(int a, int b);
  // Clears the list and the index; frees nothing.
  virtual void ToutEffacer();
  // Frees every item, then clears.
  virtual void DetruireComposants();

  // The value field with that code: the index (letter case ignored), else
  // the first field whose code is exactly equal, which then enters the index.
  TCChampDynamique* Champ(const String& code);
  TCComposant* ComposantChamp(const String& code);
  void InvaliderChampsdeCalcul();

  std::vector<TCComposant*>::const_iterator begin() const { return items_.begin(); }
  std::vector<TCComposant*>::const_iterator end() const { return items_.end(); }

 protected:
  void Indexer(TCComposant* c);
  void Desindexer(TCComposant* c);
  std::vector<TCComposant*> items_;
  std::map<String, TCComposant*> index_;  // key: the upper-cased code
};
