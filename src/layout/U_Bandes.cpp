/*
 * Stacks report bands in one column, shares the layout's items out among them by position, and
 * converts bands to and from fixed-size records. The first band fixes the origin of the column, so
 * RecalculerHauteurBandes must have run after any change of height or order before
 * TrouverComposantsEnfants compares coordinates. Bands hold only pointers to their items, and each
 * sharing out starts again from empty lists.
 */
#include "layout/U_Bandes.h"

#include <algorithm>

using namespace enreg;

// --- TCBande -----------------------------------------------------------------------

TCBande::TCBande() : enfants_(std::make_unique<TListeComposants>()) {
  Left = 20;
  Top = 20;
  Width = 748;
  Brush = canvas::TBrush{canvas::clWhite, canvas::TBrushStyle::bsSolid};
  Color = canvas::clWhite;
  SetTypeBande(tbFDP);
}

TCBande::~TCBande() = default;

void TCBande::SetTypeBande(TTypeBande t) {
  type_bande_ = t;
  switch (t) {
    case tbFDP: Height = 1078; break;
    case tbDetail: Height = 64; break;
    case tbDebutRupture:
    case tbFinRupture: Height = 96; break;
    case tbHautDePage:
    case tbBasDePage: Height = 128; break;
    default: break;
  }
}

void TCBande::EcrireCorpsBande(uint8_t* b) const {
  EcrireBornes(b, *this);
  EcrireI32(b, 16, Color);
  b[20] = type_bande_;
  EcrireI32(b, 21, CodeEnreg);
  // The name takes a length byte plus 64 characters from 25, ending at 90, where TCRupture's own
  // fields begin.
  EcrireChaineCourte(b, 25, 64, Nom);
}

void TCBande::LireCorpsBande(const uint8_t* b) {
  LireBornes(b, *this);
  Color = LireI32(b, 16);
  Brush.Color = Color;
  Brush.Style = canvas::TBrushStyle::bsSolid;
  if (b[20] > tbEnfant) throw EMoteurImpression(ceFichierEndommage);
  // Set directly, as SetTypeBande would replace the height just read with the kind's default.
  type_bande_ = static_cast<TTypeBande>(b[20]);
  CodeEnreg = LireI32(b, 21);
  Nom = LireChaineCourte(b, 25, 64);
}

TCorpsEnreg TCBande::Copier() const {
  TCorpsEnreg v(90, 0);
  EcrireCorpsBande(v.data());
  return v;
}

void TCBande::Coller(const uint8_t* b, size_t taille) {
  VerifierTaille(taille, 90);
  LireCorpsBande(b);
}

void TCBande::Imprime(TDestinationImpression destination, canvas::TRect& r) {
  // Saved and put back at the end, so that printing leaves the band's own pen settings unchanged.
  canvas::TPen ancien = Pen;
  Pen.Style = canvas::TPenStyle::psClear;
  Pen.Width = 0;
  // ColorToRGB resolves system colours first, so one that currently shows as white is treated as
  // white.
  if (canvas::ColorToRGB(Color) == canvas::clWhite) {
    TCComposant::Imprime(destination, r);
  } else {
    Brush.Color = Color;
    Brush.Style = canvas::TBrushStyle::bsSolid;
    TCShape::Imprime(destination, r);
  }
  Pen = ancien;
}

// --- TCRupture ------------------------------------------------------------------------

TCRupture::TCRupture() { SetTypeBande(tbDebutRupture); }

TCorpsEnreg TCRupture::Copier() const {
  TCorpsEnreg v(221, 0);
  uint8_t* b = v.data();
  EcrireCorpsBande(b);
  b[90] = NouvellePage;
  b[91] = Lecture;
  EcrireChaineCourte(b, 92, 128, Champ);
  return v;
}

void TCRupture::Coller(const uint8_t* b, size_t taille) {
  VerifierTaille(taille, 221);
  LireCorpsBande(b);
  NouvellePage = b[90] != 0;
  Lecture = b[91] != 0;
  Champ = LireChaineCourte(b, 92, 128);
}

// --- TListeBandes -------------------------------------------------------------------------

void TListeBandes::Ajoute(TCBande* b, bool recalculer) {
  TListeComposants::Ajoute(b);
  // Passing false lets a caller add several bands and restack once at the end.
  if (recalculer) RecalculerHauteurBandes();
}

TCComposant* TListeBandes::Supprime(int n, bool recalculer) {
  TCComposant* c = TListeComposants::Supprime(n);
  if (recalculer) RecalculerHauteurBandes();
  return c;
}

void TListeBandes::Insere(int n, TCBande* b, bool recalculer) {
  TListeComposants::Insere(n, b);
  if (recalculer) RecalculerHauteurBandes();
}

void TListeBandes::DetruireComposants() {
  // The items go first, since they are reached here through lists that die with the bands.
  for (TCComposant* c : items_) static_cast<TCBande*>(c)->ComposantsEnfants().DetruireComposants();
  TListeComposants::DetruireComposants();
}

int TListeBandes::DebutX() const { return NbComposants() > 0 ? LBande(1)->Left : 20; }
int TListeBandes::DebutY() const { return NbComposants() > 0 ? LBande(1)->Top : 20; }

void TListeBandes::RecalculerHauteurBandes() {
  if (items_.empty()) return;
  // With band 1 at top 20 and heights of 128, 64 and 96, the tops become 20, 148 and 212.
  int x = DebutX(), y = DebutY();
  for (TCComposant* c : items_) {
    c->Left = x;
    c->Top = y;
    y += c->Height;
  }
}

TCBande* TListeBandes::TrouverBandeMere(const TCComposant& c) const {
  // Right and bottom edges are excluded: a band at top 20 with height 128 holds 20 to 147, and 148
  // falls to the next one.
  for (TCComposant* b : items_)
    if (c.Left >= b->Left && c.Left < b->Left + b->Width && c.Top >= b->Top && c.Top < b->Top + b->Height)
      return static_cast<TCBande*>(b);
  return nullptr;
}

void TListeBandes::TrouverComposantsEnfants(const TListeComposants& items) {
  // Without this, a second call would list the same item twice.
  for (TCComposant* b : items_) static_cast<TCBande*>(b)->ComposantsEnfants().ToutEffacer();
  for (TCComposant* c : items) {
    TCBande* b = TrouverBandeMere(*c);
    if (!b && c->AncreStyle != esAucun && !items_.empty()) b = LBande(1);
    // Null is passed on too, so an item now outside the bands does not keep the band of an earlier
    // call.
    c->SetBandeMere(b);
    if (b) b->ComposantsEnfants().Ajoute(c);
  }
}

int TListeBandes::RechercherBande(TTypeBande type, int debut) const {
  // Positions start at 1; passing the last result plus one continues the search.
  for (int i = std::max(1, debut); i <= NbComposants(); ++i)
    if (LBande(i)->TypeBande() == type) return i;
  return -1;
}

TCBande* TListeBandes::TrouverBande(const String& nom) const {
  for (TCComposant* b : items_)
    if (static_cast<TCBande*>(b)->Nom == nom) return static_cast<TCBande*>(b);
  return nullptr;
}
