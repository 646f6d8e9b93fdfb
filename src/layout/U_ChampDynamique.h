// Value fields of layouts: items whose caption is a value computed at print
// time. A failure inside one field never stops a report: the field prints a
// marker ("#VALEUR", "#CHAMP", "#CALCUL", "#DPZ") instead of its value.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/U_UtilsDivers.h"
#include "layout/U_Composants.h"
#include "layout/U_Evaluateur.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/String.h"

class TListeComposants;
namespace db {
class TDataSet;
}

using TCode = String;
using TComposantEvnt = std::function<void(TCChampDynamique&)>;

enum TNiveauTab : uint8_t { ntDispo, ntInter, ntModif };
enum TTypeCalcul : uint8_t { tcAucun, tcSomme, tcDifference };
// Which part of a "left;right" code.
enum TPartieCode : uint8_t { pcGauche, pcDroite };

inline constexpr char16_t MarqueurValeur[] = u"#VALEUR";
inline constexpr char16_t MarqueurChamp[] = u"#CHAMP";
inline constexpr char16_t MarqueurCalcul[] = u"#CALCUL";
inline constexpr char16_t MarqueurDivParZero[] = u"#DPZ";

// The part of a code before the first ";" (all of it without one) or after
// it (empty without one), at most 128 characters.
String PartieCode(const String& Code, TPartieCode Partie);
// Gauche;Droite, or Gauche alone when Droite is empty, cut to 255 characters.
String JoindreCode(const String& Gauche, const String& Droite);

// Positions a dataset on the record whose key is Cle; false when none has it.
// Only datasets with a key search are known; any other raises
// "Objet d'accès aux données non reconnu".
bool ChercherCle(db::TDataSet& Donnees, const String& Cle);

class TCChampDynamique : public TCLabel {
 public:
  TCChampDynamique();
  ~TCChampDynamique() override;

  const TCode& Code() const { return FCode; }
  // Shows the bracketed code, the design display.
  void SetCode(const TCode& Valeur);

  const String& EnChaine() const { return FValeur; }
  void SetEnChaine(const String& Valeur);
  // "#DPZ" raises EZeroDivide "Divisé par zéro !"; a text that is no number
  // raises the conversion error.
  double EnDecimal() const;
  void SetEnDecimal(double Valeur);
  // The caption the value prints as; "#VALEUR" when formatting fails.
  String EnChaineFormatee() const;

  TTypeChamp TypeChamp = tcNumerique;
  TTypeChamp TypeChampOrg() const { return FTypeChampOrg; }
  const String& FormatPerso() const { return FFormatPerso; }
  void SetFormatPerso(const String& Valeur);
  TNiveauTab NiveauTab = ntDispo;
  TComposantEvnt SurAvantImpression;
  TComposantEvnt SurApresImpression;

  virtual void Evaluer() = 0;

  TTypeEnreg GetTypeEnreg() const override { return teDyna; }
  int GetTailleEnreg() const override { return 486; }
  TCorpsEnreg Copier() const override;
  void Coller(const uint8_t* corps, size_t taille) override;
  void Imprime(TDestinationImpression destination, canvas::TRect& rectangle) override;

  TCChampDynamique* CommeChampDynamique() override { return this; }
  String CodeChamp() const override { return FCode; }
  void AppliquerTypeChampsVivants(TTypeChampsVivants Type) override;

 protected:
  // A failed field prints its marker whatever its format.
  void AfficherMarqueur(const String& Marqueur) { Caption = Marqueur; }
  // Code, format and level after the label part of the body (offset 322).
  void EcrireCorpsChamp(uint8_t* b) const;
  void LireCorpsChamp(const uint8_t* b);

  TCode FCode;
  String FValeur = u"0";
  TTypeChamp FTypeChampOrg = tcNumerique;
  String FFormatPerso;
};

// A value written by the host report (SurEvaluerDynas of the engine).
class TCDyna : public TCChampDynamique {
 public:
  TComposantEvnt SurEvaluer;
  void Evaluer() override;
  void RelierMoteur(TImpressionQNE& Moteur) override;
};

// Date, time and page numbers: "DATE", "HEURE", "PAGE(L)", "PAGE(G)".
class TCSysteme : public TCChampDynamique {
 public:
  TCSysteme();
  int32_t NbPagesAvant = 0;
  void Evaluer() override;
  TTypeEnreg GetTypeEnreg() const override { return teSysteme; }
};

// A field of the dataset merged at print time; its code is FIELD or FIELD;KEY.
class TCRubrique : public TCChampDynamique {
 public:
  uint8_t TailleChamp = 0;
  db::TDataSet* Donnees = nullptr;
  canvas::TColor CouleurModif = -1;

  String ChampDeFusion() const { return PartieCode(FCode, pcGauche).substr(0, 64); }
  String CleDeFusion() const { return PartieCode(FCode, pcDroite).substr(0, 64); }
  void SetChampDeFusion(const String& Valeur);
  void SetCleDeFusion(const String& Valeur);

  bool Modifie() const { return FModifie; }
  void SetModifie(bool Valeur);

  void Fusion();
  // Write-back of the fill-in window: a failure to set or post cancels the
  // edit and is not passed on.
  void MAJDonnees();
  void AnnulerSaisie();
  void Evaluer() override { Fusion(); }

  TTypeEnreg GetTypeEnreg() const override { return teRubrique; }
  int GetTailleEnreg() const override { return 487; }
  TCorpsEnreg Copier() const override;
  void Coller(const uint8_t* corps, size_t taille) override;
  void RelierMoteur(TImpressionQNE& Moteur) override;
  bool ExigeDonnees() const override { return true; }
  void AttribuerDonnees(db::TDataSet* D) override { Donnees = D; }

 private:
  bool FModifie = false;
};

// A formula over other fields, with running totals.
class TCCalcul : public TCChampDynamique {
 public:
  TCCalcul();
  ~TCCalcul() override;

  // Kept upper-cased in the evaluator.
  const String& Regle() const { return FEvaluateur->Formule; }
  void SetRegle(const String& Valeur);

  TTypeCalcul TypeCalcul = tcAucun;
  // Where operands are looked up by code (the band's items when unset).
  TListeComposants* ListeComposants = nullptr;
  bool OperandeObligatoire = true;
  TSurErreurConversionEvnt SurRefNonTrouvee;
  TComposantEvnt SurCalculer;
  TEvaluateur& Evaluateur() { return *FEvaluateur; }

  void Calculer(bool Forcer);
  void InvaliderResultat() { FResultatCalcule = false; }
  bool ResultatCalcule() const { return FResultatCalcule; }
  void Evaluer() override { Calculer(false); }

  double ValeurOperande(const String& Nom);
  double ResoudreReference(const String& Texte);

  TTypeEnreg GetTypeEnreg() const override { return teCalcul; }
  int GetTailleEnreg() const override { return 999; }
  TCorpsEnreg Copier() const override;
  void Coller(const uint8_t* corps, size_t taille) override;
  void SetBandeMere(TCBande* Bande) override;
  void InvaliderCalcul() override { InvaliderResultat(); }
  void RelierMoteur(TImpressionQNE& Moteur) override;

 protected:
  // Type and rule after the value field (offset 486).
  void EcrireCorpsCalcul(uint8_t* b) const;
  void LireCorpsCalcul(const uint8_t* b);

 private:
  std::unique_ptr<TEvaluateur> FEvaluateur;
  bool FResultatCalcule = false;
  rtl::Currency FResultat;
  // Set while the rule runs, so that a rule reaching its own field fails
  // instead of recursing without end.
  bool FCalculEnCours = false;
};

// A formula read from the dataset; its code is ANSWER_FIELD;KEY.
class TCCalculDyna : public TCCalcul {
 public:
  TCCalculDyna();
  db::TDataSet* Donnees = nullptr;
  const String& ChampDeFusion() const { return FChampDeFusion; }
  void SetChampDeFusion(const String& Valeur) { FChampDeFusion = Valeur.substr(0, 64); }
  String ChampDeReponse() const { return PartieCode(FCode, pcGauche); }
  String CleDeFusion() const { return PartieCode(FCode, pcDroite); }

  void Fusion();
  void MAJDonnees();
  void Evaluer() override;

  TTypeEnreg GetTypeEnreg() const override { return teCalculDyna; }
  int GetTailleEnreg() const override { return 1064; }
  TCorpsEnreg Copier() const override;
  void Coller(const uint8_t* corps, size_t taille) override;
  bool ExigeDonnees() const override { return true; }
  void AttribuerDonnees(db::TDataSet* D) override { Donnees = D; }

 private:
  String FChampDeFusion;
};
