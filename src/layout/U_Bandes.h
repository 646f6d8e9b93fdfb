// Bands and group-break bands, and the engine's band list.
#pragma once

#include <memory>

#include "layout/U_Composants.h"
#include "layout/U_ListeComposants.h"

// In the record's order.
enum TTypeBande : uint8_t {
  tbFDP,
  tbHautDePage,
  tbDetail,
  tbBasDePage,
  tbDebutRupture,
  tbFinRupture,
  tbComplementaire,
  tbEnfant,
};

class TCBande : public TCShape {
 public:
  TCBande();
  ~TCBande() override;

  TTypeBande TypeBande() const { return type_bande_; }
  // Takes the kind's default height (page form 1078, detail 64, group
  // bands 96, header and footer 128; others keep theirs).
  void SetTypeBande(TTypeBande t);
  String Nom;
  int32_t CodeEnreg = 0;
  // Its items (owned list, items not owned).
  TListeComposants& ComposantsEnfants() const { return *enfants_; }
  bool Masquer = false;
  bool Modifie = false;
  bool Active = false;
  bool Grille = false;
  int CompteurA = 0, CompteurB = 0;  // designer counters

  TTypeEnreg GetTypeEnreg() const override { return teBande; }
  int GetTailleEnreg() const override { return 90; }
  TCorpsEnreg Copier() const override;
  void Coller(const uint8_t* corps, size_t taille) override;
  // A white band only gives its rectangle; a coloured one fills it, no outline.
  void Imprime(TDestinationImpression destination, canvas::TRect& rectangle) override;

 protected:
  void EcrireCorpsBande(uint8_t* b) const;
  void LireCorpsBande(const uint8_t* b);
  TTypeBande type_bande_ = tbFDP;

 private:
  std::unique_ptr<TListeComposants> enfants_;
};

class TCRupture : public TCBande {
 public:
  TCRupture();
  String Champ = u"RIEN";
  bool NouvellePage = false;
  bool Lecture = false;

  TTypeEnreg GetTypeEnreg() const override { return teRupture; }
  int GetTailleEnreg() const override { return 221; }
  TCorpsEnreg Copier() const override;
  void Coller(const uint8_t* corps, size_t taille) override;
};

class TListeBandes : public TListeComposants {
 public:
  TCBande* LBande(int n) const { return static_cast<TCBande*>(LComposant(n)); }
  void Ajoute(TCBande* b, bool recalculer);
  TCComposant* Supprime(int n, bool recalculer);
  void Insere(int n, TCBande* b, bool recalculer);
  // Frees every band's items, then the bands.
  void DetruireComposants() override;
  // Gives each item its band (items in no band but anchored go to band 1).
  void TrouverComposantsEnfants(const TListeComposants& items);
  // Stacks the bands from (DebutX, DebutY) down.
  void RecalculerHauteurBandes();
  // The first band whose rectangle holds the item's top-left point.
  TCBande* TrouverBandeMere(const TCComposant& c) const;
  // The first position at or after start with that kind, or -1.
  int RechercherBande(TTypeBande type, int debut) const;
  TCBande* TrouverBande(const String& nom) const;
  int DebutX() const;
  int DebutY() const;

  using TListeComposants::Ajoute;
  using TListeComposants::Insere;
  using TListeComposants::Supprime;
};
