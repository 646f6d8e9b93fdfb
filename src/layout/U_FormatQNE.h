// The QNE layout format at byte level: the signature, the header
// TEntete and every record body, read into and written from plain
// structures. Bodies of versions 4 to 12 are converted to the current one on
// reading; the writer writes version 13 (older versions on request, for
// fixtures and tests). Texts are Windows-1252 short strings in the file.
// The engine's own types (items, TEnregHeader) are built from these by the
// loader; nothing here knows them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"

namespace qne {

constexpr uint8_t VersionCourante = 13;

enum TTypeAcces : uint8_t { taNormal = 0, taEnreg = 1, taCommentaire = 2 };

enum TTypeEnreg : uint8_t {
  teIndefini = 0,
  teLabel = 1,
  teShape = 2,
  teImage = 3,
  teXLabel = 4,
  teBande = 5,
  teRubrique = 6,
  teRupture = 7,
  teCalcul = 8,
  teChart = 9,
  teSysteme = 10,
  teLabelCourt = 11,
  teCalculDyna = 12,
  teDyna = 13,
  teCommentaire = 14,
  teLigneDer = 15,
  teBouton = 16,
  teOle = 17,
};

struct TEntete {
  uint8_t TypeAcces = taNormal;
  bool UtiliserMDP = false;
  String NomEtat;        // string[64]
  String Auteur;         // string[64]
  String MDP;            // string[64]
  String Commentaires;   // string[255]
  String Alias;          // string[255]
  String Table;          // string[255]
  String CheminCom;      // string[255]
  String FichierCom;     // string[255]
  std::string Filler;    // 42 reserved bytes as read; written as zeros
  uint8_t Orientation = 0;  // 0 portrait, 1 landscape
  uint16_t TailleGrille = 0;

  bool operator==(const TEntete&) const = default;
};

constexpr int TailleEntete = 1522;
constexpr int TailleEnteteAncien = 1523;

// The 42-byte font record.
struct TPolice {
  uint8_t Style = 0;  // bit 0 bold, 1 italic, 2 underline, 3 strike-out
  String Nom;         // string[32]
  int32_t Taille = 8;
  int32_t Couleur = 0;

  bool operator==(const TPolice&) const = default;
};

// One record of any type: the fields its type does not hold stay at their
// defaults and are neither read nor written. Enumerated values are kept as
// their stored ordinals; their types belong to the item classes.
struct TEnreg {
  uint8_t Type = teIndefini;
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;

  // Labels, short and rotated labels, value fields.
  String Caption;
  bool Transparent = false;
  bool AutoSize = false;
  int32_t Color = 0;  // background (labels), fill (shapes), band colour
  TPolice Police;
  uint8_t Alignment = 0;
  uint8_t AncreStyle = 0;
  int32_t Angle = 0;

  // Shapes, lines, comment zones.
  uint8_t BrushStyle = 0;
  int32_t Contour = 0;
  uint8_t Shape = 0;
  int32_t CouleurCrayon = 0;

  // Pictures and OLE snapshots.
  String NomFichier;
  bool Transparence = false;

  // Bands and group-break bands.
  uint8_t TypeBande = 0;
  int32_t CodeEnreg = 0;
  String Nom;
  bool NouvellePage = false;
  bool Lecture = false;
  String Champ;

  // Value fields and their descendants.
  String Code;
  uint8_t TypeChamp = 0;
  String FormatPerso;
  uint8_t NiveauTab = 0;
  uint8_t TailleChamp = 0;
  uint8_t TypeCalcul = 0;
  String Regle;  // 512 bytes, zero-padded
  String ChampDeFusion;

  // Charts.
  int32_t Pourcentage3D = 0;
  int32_t CouleurVolet = 0;
  int32_t CouleurFond = 0;
  String Titre;
  bool Legende = false;
  std::string Series;  // 4096 raw bytes, zero-padded

  // Comment zones.
  String Chemin;
  String Fichier;
  uint8_t Alignement = 0;

  // Buttons.
  String Libelle;
  String Instructions;

  bool operator==(const TEnreg&) const = default;
};

// A format failure, with the engine's error code (TCodeErreur ordinal) and
// its argument; the loader passes it on as the engine's exception.
class EFormat : public rtl::Exception {
 public:
  EFormat(uint8_t code, String argument);
  uint8_t CodeErreur;
  String Argument;
};
constexpr uint8_t ceMauvaisFormat = 1;
constexpr uint8_t ceFichierEndommage = 5;
constexpr uint8_t ceOuvertureImpossible = 2;
constexpr uint8_t ceDecompressionImpossible = 15;
constexpr uint8_t ceAutreErreur = 18;

// Body size of a type in a file version (0 for an invalid type).
int TailleEnreg(uint8_t type, int version = VersionCourante);
bool EstChampDynamique(uint8_t type);  // value fields and their descendants

// Reads a layout held in memory.
class TLecteur {
 public:
  explicit TLecteur(const std::string& contenu) : data_(contenu) {}
  bool Fin() const { return pos_ >= data_.size(); }
  size_t Position() const { return pos_; }
  // A short read raises the file layer's error (rtl::EInOutError, code 100).
  std::string Lire(size_t n);

 private:
  const std::string& data_;
  size_t pos_ = 0;
};

// The version byte, or -1 when there are fewer than 5 bytes or no signature.
int VersionFichier(const std::string& contenu);
int VersionFichier(const String& fichier);
// Reads the signature's 5 bytes, then the header of that version.
void LireEntete(int version, TLecteur& lecteur, TEntete& header);
// The signature (with the given version, 13 unless told) and the header.
void EcrireEntete(std::string& sortie, const TEntete& header, int version = VersionCourante);

// One record: type byte and body, converted to the current version, width
// and height raised to 5, value-field types renumbered for older files. Any
// failure is EFormat ceFichierEndommage with an empty argument.
TEnreg LireEnreg(int version, TLecteur& lecteur);
// The current-version body (Copier).
std::string CopierEnreg(const TEnreg& e);
// Sets a record from a current-version body (Coller).
void CollerEnreg(TEnreg& e, const std::string& corps);
// Type byte and body of the given version. Texts are cut to their field; a
// text over 255 characters raises EZYMException; a rule over 512 characters
// EFormat ceAutreErreur "Formule mathématique trop longue [code]".
void EcrireEnreg(std::string& sortie, const TEnreg& e, int version = VersionCourante);

// Writes a file whole: to a temporary name beside it, renamed into place, so
// that a failure never leaves a truncated layout.
void EcrireFichierAtomique(const String& fichier, const std::string& contenu);
// Reads a whole file; failure raises rtl::EFOpenError.
std::string LireFichierEntier(const String& fichier);

// The bytes of a layout file. A ZIP archive is extracted into a private
// folder of its own under the user's temporary folder (removed afterwards):
// the entry named like the archive, else the first entry, is read. Failures:
// ceOuvertureImpossible (path), ceDecompressionImpossible (path).
std::string LireContenuModele(const String& chemin);

// A whole layout: signature, header and every record, in file order.
// Failures: those of LireContenuModele, ceMauvaisFormat (path) without a
// signature, the file layer's error inside the header, ceFichierEndommage
// for a record.
struct TModele {
  int Version = VersionCourante;
  TEntete Entete;
  std::vector<TEnreg> Enregs;
};
TModele LireModele(const String& chemin);
std::string EcrireModele(const TModele& modele, int version = VersionCourante);

}  // namespace qne
