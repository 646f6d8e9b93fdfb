// The items of a layout: the base class every item derives from, and the
// plain items (labels, rotated labels and stamps, shapes and lines, pictures,
// snapshots, buttons) with their record bodies and their drawing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "layout/U_Impression.h"
#include "platform/canvas/Canvas.h"
#include "platform/rtl/String.h"

class TImpressionQNE;
class TCBande;
class TCChampDynamique;
namespace db {
class TDataSet;
}

// How the engine shows amounts (TImpressionQNE::TypeChampsVivants).
enum TTypeChampsVivants : uint8_t { tcvOrigine, tcvCts, tcvSansCts };

// Record types of the layout file.
enum TTypeEnreg : uint8_t {
  teIndefini,
  teLabel,
  teShape,
  teImage,
  teXLabel,
  teBande,
  teRubrique,
  teRupture,
  teCalcul,
  teChart,
  teSysteme,
  teLabelCourt,
  teCalculDyna,
  teDyna,
  teCommentaire,
  teLigneDer,
  teBouton,
  teOle,
};

// Style anchors matched by a style file.
enum TEltStyle : uint8_t {
  esAucun,
  esFDP,
  esTitre,
  esTitre1, esTitre2, esTitre3, esTitre4, esTitre5,
  esTexte1, esTexte2, esTexte3, esTexte4, esTexte5,
  esNombre1, esNombre2, esNombre3, esNombre4, esNombre5,
  esForme1, esForme2, esForme3, esForme4, esForme5,
  esCommentaire,
};

// In the record's order: 0 left, 1 right, 2 centred.
enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

using TCorpsEnreg = std::vector<uint8_t>;

class TCComposant;

// Little-endian fields and short strings (a length byte, then N bytes of
// Windows-1252) of record bodies.
namespace enreg {
int32_t LireI32(const uint8_t* b, size_t off);
void EcrireI32(uint8_t* b, size_t off, int32_t v);
uint16_t LireU16(const uint8_t* b, size_t off);
void EcrireU16(uint8_t* b, size_t off, uint16_t v);
// A length byte above n means a damaged record: EMoteurImpression ceFichierEndommage.
String LireChaineCourte(const uint8_t* b, size_t off, int n);
// Cut to n characters; the bytes after the text are zeros.
void EcrireChaineCourte(uint8_t* b, size_t off, int n, const String& s);
// The 42-byte font record: style, name string[32], size in points, colour.
void LirePolice(const uint8_t* b, size_t off, canvas::TFont& f);
void EcrirePolice(uint8_t* b, size_t off, const canvas::TFont& f);
void VerifierTaille(size_t recu, size_t attendu);
// Left, Top, Right, Bottom at offsets 0, 4, 8, 12 of every body.
void LireBornes(const uint8_t* b, TCComposant& c);
void EcrireBornes(uint8_t* b, const TCComposant& c);
}  // namespace enreg

class TCComposant {
 public:
  TCComposant();
  virtual ~TCComposant();
  TCComposant(const TCComposant&) = delete;
  TCComposant& operator=(const TCComposant&) = delete;

  // Bounds in page units.
  int Left = 0, Top = 0, Width = 65, Height = 17;
  canvas::TRect BoundsRect() const { return {Left, Top, Left + Width, Top + Height}; }
  void SetBounds(int l, int t, int w, int h) { Left = l; Top = t; Width = w; Height = h; }
  void SetBoundsRect(const canvas::TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }

  String Name;
  bool Visible = true;
  canvas::TColor Color = canvas::clWhite;
  TEltStyle AncreStyle = esAucun;
  TImpressionQNE* ImpressionQNE = nullptr;  // the engine that owns it
  int NumeroDePageLocal = 0;
  int Tag2 = 0;
  bool ComposantStyle = false;

  bool ModeConception() const { return mode_conception_; }
  virtual void SetModeConception(bool v) { mode_conception_ = v; }
  virtual TCBande* GetBandeMere() const { return bande_mere_; }
  virtual void SetBandeMere(TCBande* b) { bande_mere_ = b; }
  TCBande* BandeMere() const { return GetBandeMere(); }

  virtual TTypeEnreg GetTypeEnreg() const = 0;
  virtual int GetTailleEnreg() const = 0;
  TTypeEnreg TypeEnreg() const { return GetTypeEnreg(); }
  int TailleEnreg() const { return GetTailleEnreg(); }
  // The record body of the current file version (TailleEnreg bytes).
  virtual TCorpsEnreg Copier() const = 0;
  // Sets the item from a current-version body (no setter side effects).
  virtual void Coller(const uint8_t* corps, size_t taille) = 0;

  // In design mode, the anchor's tag ("(t1)", "(fdp)"...) at the top right.
  void DessinerAncreStyle(canvas::TCanvas& c) const;
  static String TexteAncreStyle(TEltStyle s);

  // The item's device rectangle for the destination; descendants draw after
  // calling it.
  virtual void Imprime(TDestinationImpression destination, canvas::TRect& rectangle);
  // The canvas to draw on: the engine's own PDF printer for diPDF when it has one.
  canvas::TCanvas* CanvasImpression(TDestinationImpression destination) const;

  // Value fields (TCChampDynamique and its descendants) answer these.
  virtual TCChampDynamique* CommeChampDynamique() { return nullptr; }
  // The code a value field is indexed by in an item list.
  virtual String CodeChamp() const { return String(); }
  // Formula fields forget their cached result.
  virtual void InvaliderCalcul() {}
  // Called by the engine's load for every item: the item takes from the
  // engine what it needs (events, band heights, merge keys).
  virtual void RelierMoteur(TImpressionQNE&) {}
  // Items that cannot print without the engine's dataset (merge fields,
  // data-driven formula fields) answer true; every item that reads the
  // dataset takes it through AttribuerDonnees.
  virtual bool ExigeDonnees() const { return false; }
  virtual void AttribuerDonnees(db::TDataSet*) {}
  // Value fields remap their display format (TImpressionQNE::TypeChampsVivants).
  virtual void AppliquerTypeChampsVivants(TTypeChampsVivants) {}

 private:
  bool mode_conception_ = false;
  TCBande* bande_mere_ = nullptr;
};

class TCLabel : public TCComposant {
 public:
  TCLabel();

  String Caption;
  canvas::TFont Font;
  TAlignment Alignment = taLeftJustify;
  bool AutoSize = true;
  bool Transparent = true;
  bool RetourALaLigne = false;
  // The font colour equals the background: nothing prints.
  bool Invisible() const { return canvas::ColorToRGB(Font.Color) == canvas::ColorToRGB(Color); }

  TTypeEnreg GetTypeEnreg() const override { return teLabel; }
  int GetTailleEnreg() const override { return 322; }
  TCorpsEnreg Copier() const override;
  void Coller(const uint8_t* corps, size_t taille) override;
  void Imprime(TDestinationImpression destination, canvas::TRect& rectangle) override;

  // The caption with line breaks put after blanks at the average character
  // width (the canvas holds the label's font).
  String CouperLignes(canvas::TCanvas& c, int largeur) const;
  // Fits the font height (device units) so that the longest line spans width + 2.
  void AjusterPolice(canvas::TCanvas& c, const String& texte, int largeur) const;

 protected:
  // Caption string[255] at 16, then flags, colour, font, alignment, anchor.
  void EcrireCorpsLabel(uint8_t* b) const;
  void LireCorpsLabel(const uint8_t* b);
  // Label fields (caption, colour, font) onto the canvas.
  void PreparerCanvas(canvas::TCanvas& c) const;
  bool dessine_texte_ = true;  // rotated labels draw their own text
};

class TCLabelCourt : public TCLabel {
 public:
  TTypeEnreg GetTypeEnreg() const override { return teLabelCourt; }
  int GetTailleEnreg() const override { return 131; }
  TCorpsEnreg Copier() const override;
  void Coller(const uint8_t* corps, size_t taille) override;
};

class TCXLabel : public TCLabel {
 public:
  TCXLabel();
  int Angle() const { return angle_; }
  // Kept within -180..180.
  void SetAngle(int degres);
  bool Relief = false;

  TTypeEnreg GetTypeEnreg() const override { return teXLabel; }
  int GetTailleEnreg() const override { return 325; }
  TCorpsEnreg Copier() const override;
  void Coller(const uint8_t* corps, size_t taille) override;
  void Imprime(TDestinationImpression destination, canvas::TRect& rectangle) override;
  // Writes the caption turned by Angle with its box's top-left at (x, y);
  // with dimensionner the item takes the box's size.
  void DessinerTexteIncline(canvas::TCanvas& c, int x, int y, bool dimensionner);

 private:
  int angle_ = 0;
};

// A rotated label added at run time and printed on every page.
class TCTampon : public TCXLabel {
 public:
  bool Temporaire = false;
};

// In the record's order.
enum TCShapeType : uint8_t {
  cstRectangle,
  cstRoundRect,
  cstEllipse,
  cstVGLigne,
  cstVDLigne,
  cstHHLigne,
  cstHBLigne,
  cstGDLigne,
  cstDGLigne,
  cstHGArc,
  cstHDArc,
  cstBDArc,
  cstBGArc,
  cstPoints,
};

class TCShape : public TCComposant {
 public:
  TCShape();
  TCShapeType Shape() const { return shape_; }
  // Lines take their thickness of 5 units.
  void SetShape(TCShapeType s);
  int Contour() const { return contour_; }
  void SetContour(int largeur);
  canvas::TPen Pen;
  canvas::TBrush Brush;

  TTypeEnreg GetTypeEnreg() const override { return teShape; }
  int GetTailleEnreg() const override { return 31; }
  TCorpsEnreg Copier() const override;
  void Coller(const uint8_t* corps, size_t taille) override;
  void Imprime(TDestinationImpression destination, canvas::TRect& rectangle) override;
  virtual void Dessiner(canvas::TCanvas& c, const canvas::TRect& r, TDestinationImpression destination);

 protected:
  void EcrireCorpsShape(uint8_t* b) const;
  void LireCorpsShape(const uint8_t* b);
  TCShapeType shape_ = cstRectangle;
  int contour_ = 1;
};

class TCHBLigne : public TCShape {
 public:
  TCHBLigne();
};

// The rule under the last detail of a page.
class TCLigneDer : public TCHBLigne {
 public:
  int HauteurBDP = 0;
  void RelierMoteur(TImpressionQNE& moteur) override;
  TTypeEnreg GetTypeEnreg() const override { return teLigneDer; }
  void Imprime(TDestinationImpression destination, canvas::TRect& rectangle) override;
};

class TCImage : public TCComposant {
 public:
  TCImage();
  const String& NomFichier() const { return nom_fichier_; }
  bool Transparence = false;
  String Caption = u"#AUCUNE";
  canvas::TFont Font;
  std::shared_ptr<canvas::TBitmap> Image() const { return image_; }

  // Loads through the process-wide picture cache; a failure shows the file
  // name and "?" instead of the picture.
  void ChargerFichier(const String& nom, bool redimensionner);

  TTypeEnreg GetTypeEnreg() const override { return teImage; }
  int GetTailleEnreg() const override { return 274; }
  TCorpsEnreg Copier() const override;
  void Coller(const uint8_t* corps, size_t taille) override;
  void Imprime(TDestinationImpression destination, canvas::TRect& rectangle) override;
  void DessinerImage(canvas::TCanvas& c, const canvas::TRect& r, TDestinationImpression destination);

 private:
  String nom_fichier_;
  std::shared_ptr<canvas::TBitmap> image_;
};

// A snapshot of an Office document or other file.
class TCOle : public TCComposant {
 public:
  TCOle();
  const String& NomFichier() const { return nom_fichier_; }
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool v);
  bool FeuilleExcelComplete = false;
  String Caption = u"(OLE)";
  canvas::TFont Font;

  void ChargerOle(const String& fichier);
  void Rafraichir();
  void ExecuterMacro() {}

  TTypeEnreg GetTypeEnreg() const override { return teOle; }
  int GetTailleEnreg() const override { return 275; }
  TCorpsEnreg Copier() const override;
  void Coller(const uint8_t* corps, size_t taille) override;
  void Imprime(TDestinationImpression destination, canvas::TRect& rectangle) override;
  void DessinerOle(canvas::TCanvas& c, const canvas::TRect& r, TDestinationImpression destination);

 private:
  String nom_fichier_;
  bool auto_size_ = true;
  std::shared_ptr<canvas::TBitmap> image_;
};

class TCBouton : public TCComposant {
 public:
  TCBouton();
  String Libelle = u"...";
  String Instructions;
  std::function<void(TCBouton&)> SurClick;
  void Click();

  TTypeEnreg GetTypeEnreg() const override { return teBouton; }
  int GetTailleEnreg() const override { return 338; }
  TCorpsEnreg Copier() const override;
  void Coller(const uint8_t* corps, size_t taille) override;
  void Imprime(TDestinationImpression destination, canvas::TRect& rectangle) override;
};
