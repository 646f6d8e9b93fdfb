// Layout files on the engine's side: the loader that turns a layout (plain
// or zipped), an Excel, Word or PDF source and an optional style file into
// an engine's band and item lists; the writing of items as records; the
// per-page layout destination; the designer's saving order.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "layout/U_Bandes.h"
#include "layout/U_Composants.h"
#include "layout/U_CreationComposants.h"
#include "layout/U_EnteteQNE.h"
#include "layout/U_FormatQNE.h"
#include "layout/U_ListeComposants.h"

class TChargerQNE {
 public:
  String Fichier;         // the layout or source path
  TEnregHeader Header;
  TListeBandes* Bandes = nullptr;           // not owned
  TListeComposants* Composants = nullptr;   // not owned
  String FichierStyle;                      // may be empty

  TImpressionQNE* ImpressionQNE() const { return moteur_; }
  // Takes the engine's item list, band list, FichierSource and FichierStyle.
  void SetImpressionQNE(TImpressionQNE* moteur);

  // Fills the lists (items placed there belong to them); EMoteurImpression on failure.
  void Charger();

 private:
  TImpressionQNE* moteur_ = nullptr;
};

// The version byte of a layout file, -1 without its signature.
int VersionFichierQNE(const String& fichier);
// The header of that version; the reader stands after the signature.
void LireEnteteQNE(int version, qne::TLecteur& lecteur, TEnregHeader& header);
// The signature with version 13 and the 1522-byte header.
void EcrireEnteteQNE(std::string& sortie, const TEnregHeader& header);

// The engine's header and the format's, field for field.
TEnregHeader VersEnregHeader(const qne::TEntete& e);
qne::TEntete VersEntete(const TEnregHeader& h);

// A new item of the record's class (no owner), its engine set, filled from
// the record. Any failure: EMoteurImpression ceFichierEndommage "".
std::unique_ptr<TCComposant> CreerComposant(TChargerQNE& chargeur, const qne::TEnreg& enreg);
// Reads one record (type byte and body) and returns its item.
std::unique_ptr<TCComposant> LireComposant(TChargerQNE& chargeur, int version, qne::TLecteur& lecteur);
// Ecrire: the record type as one byte, then the item's current body.
void EcrireComposant(std::string& sortie, const TCComposant& composant);

// Classes for record types this unit does not create itself (charts,
// comment zones): registered by the units that hold them.
using TCreateurComposant = std::unique_ptr<TCComposant> (*)();
void EnregistrerClasseComposant(uint8_t typeEnreg, TCreateurComposant createur);

// Reads a whole layout: without a target into the loader's lists (and its
// Header), with one as a style file. True when no item has an anchor style.
bool LireFichierQNE(TChargerQNE& chargeur, const String& fichier, TListeComposants* cible, const String& source);
// The model of an Excel, Word or PDF source: one page-form band, and the
// source as a snapshot unless a style file gives the page.
void InitialiserModeleVide(TChargerQNE& chargeur);
void AppliquerStyle(TChargerQNE& chargeur, TListeComposants& style);

// Loads the engine's FichierSource with its FichierStyle (installed at start-up
// as TImpressionQNE::ChargeurImpression).
void ChargerImpression(TImpressionQNE& moteur);
// The same into given lists (the designer).
void ChargerModele(const String& fichier, TEnregHeader& header, TListeBandes& bandes, TListeComposants& composants,
                   const String& fichierStyle);
// The font of the layout's first label anchored esCommentaire, if any.
std::optional<canvas::TFont> PoliceCommentaire(const String& fichier);

// A file name as Windows would find it: the exact name, else the one name of
// its folder equal to it but for letter case. Unchanged when neither exists.
String ResoudreCasseFichier(const String& fichier);

// The designer's saving order: each band (when avecBandes) and its items,
// formula fields and charts held back and put after all others (formula
// fields first), each group in band order; a merge field of a group-break
// band becomes display-only.
void ClasserComposants(TListeComposants& liste, TListeBandes& bandes, bool avecBandes);
// Writes the header and the bands with their items in saving order, to a
// temporary file renamed into place. Failure: ceEcritureImpossible (file).
void EnregistrerModele(const String& fichier, const TEnregHeader& header, TListeBandes& bandes);

// One QNE layout file per page: base name + ".qne" + page number, each a
// complete layout with the kept header.
class TIVFImprimante {
 public:
  int NbPages = -1;
  void DebutDocument(const String& nom, const TEnregHeader& header);
  void NouvellePage();
  // The item's record with its current, page-placed bounds.
  void Imprimer(const TCComposant& composant);
  void FinDocument();

 private:
  void OuvrirPage();
  void FermerPage();
  String nom_;
  TEnregHeader header_;
  std::string page_;
  bool ouverte_ = false;
};

// The process-wide per-page printer (between start-up and shutdown).
TIVFImprimante& ImprimanteFichiers();

void U_FichiersEditeur_Initialiser();
void U_FichiersEditeur_Finaliser();
