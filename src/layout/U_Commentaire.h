// Comment zones: a rectangle showing a rich-text comment file whose bracketed
// merge codes take values from the report's dataset or from the engine's
// comment callback, printed one page of the text per page form or flowing
// from band to band and page to page.
#pragma once

#include <cstdint>
#include <memory>

#include "layout/U_ChampDynamique.h"
#include "layout/U_Composants.h"
#include "platform/richtext/RichText.h"

namespace db {
class TDataSet;
}

// The minimal rich text a missing comment file is created with.
inline constexpr char kRtfMinimal[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\deflangfe1036{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New "
    "Roman;}}\\viewkind4\\uc1\\pard\\lang1036\\f0\\fs20\\par}";

// The page measure of the rich text, in twips.
struct TMesurePage {
  int MargeGauche = 0, MargeDroite = 0, MargeHaut = 0, MargeBas = 0;
  int Largeur = 0, Hauteur = 0;
  bool Definie = false;
};

class TCCommentaire : public TCShape {
 public:
  TCCommentaire();
  ~TCCommentaire() override;

  String Chemin;   // folder of the comment file, string[255]
  String Fichier;  // its name, string[255]
  // Gives the value of a callback code (the engine's SurEvaluerCommentaires).
  TComposantEvnt SurCodeCommentaire;
  TAlignment Alignement = taLeftJustify;  // stored only
  // Flowing: the first line not yet drawn (1-based); full page: 1 while pages
  // remain. 0: from the start, or nothing left.
  int32_t LgnDebut = 0;
  bool RetirerDerLgnVierges = true;  // stored only
  canvas::TFont Font;
  // The dataset of the R merge codes (set by the engine, not owned).
  db::TDataSet* Donnees = nullptr;

  bool PageComplete() const { return page_complete_; }
  // Full page: the zone takes its band's bounds, a clear brush and no outline.
  void SetPageComplete(bool v);

  // The text as loaded and merged.
  const richtext::TDocument& Document() const { return doc_; }
  // Loads Chemin\Fichier (created with the minimal rich text when missing)
  // and replaces its merge codes when a callback is assigned.
  void ChargerFichierRTF();
  String CheminFichier() const;

  // The value text of one code (without its brackets); "#VALEUR" on any failure.
  void EvaluerCodeCommentaire(const String& code, String& texte);
  void FusionnerCodes();
  TMesurePage MesurerPage() const;

  void Dessiner(canvas::TCanvas& c, const canvas::TRect& r, TDestinationImpression destination) override;

  TTypeEnreg GetTypeEnreg() const override { return teCommentaire; }
  int GetTailleEnreg() const override { return 586; }
  TCorpsEnreg Copier() const override;
  void Coller(const uint8_t* corps, size_t taille) override;
  void RelierMoteur(TImpressionQNE& moteur) override;
  void AttribuerDonnees(db::TDataSet* d) override { Donnees = d; }

 private:
  bool page_complete_ = false;
  richtext::TDocument doc_;
};

// Registers the comment zone's record type with the layout loader.
void U_Commentaire_Initialiser();
void U_Commentaire_Finaliser();
