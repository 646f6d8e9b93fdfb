// The wait window: a job runs inside it, modal, on the main thread; any
// other thread runs the job directly and never gets a window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/vcl/Controls.h"
#include "platform/winapi/Evenement.h"
#include "ui/U_FicheMacro.h"
#include "ui/U_XPBitBtn.h"
#include "ui/U_ZYMProgressBar.h"

class TFormAttente;

class TAttente : public vcl::TComponent {
 public:
  explicit TAttente(vcl::TComponent* AOwner);
  ~TAttente() override;
  String ClassName() const override { return u"TAttente"; }

  // The job; its Sender is this component on the main thread, null elsewhere.
  std::function<void(vcl::TComponent* Sender)> SurTraitement;

  const String& Titre() const { return FTitre; }
  const String& Texte() const { return FTexte; }
  int32_t ValeurMax() const { return FValeurMax; }
  int32_t Position() const { return FPosition; }
  bool AfficherBoutonAnnuler() const { return FAfficherBoutonAnnuler; }
  void SetTitre(const String& Valeur);
  void SetTexte(const String& Valeur);
  void SetValeurMax(int32_t Valeur);
  void SetPosition(int32_t Valeur);
  void SetAfficherBoutonAnnuler(bool Valeur);
  // Cancel was pressed in the open window.
  bool ValeurBoutonAnnuler() const;

  void Executer();
  void Rafraichir();

  // The open window, or null.
  TFormAttente* Form() const { return FForm; }

 private:
  TFormAttente* FForm = nullptr;
  String FTitre = u"Patientez";
  String FTexte = u"Traitement en cours...";
  int32_t FValeurMax = 0;
  int32_t FPosition = 0;
  bool FAfficherBoutonAnnuler = false;
};

class TFormAttente : public TFicheMacro {
 public:
  explicit TFormAttente(vcl::TComponent* AOwner);
  String ClassName() const override { return u"TFormAttente"; }

  vcl::TPanel* Panel;
  vcl::TLabel* LabelAttente;
  TZYMProgressBar* ZymProgressBar;
  vcl::TPanel* PanelBoutonAnnuler;
  TXPBitBtn* XPBitBtnAnnuler;

  bool Erreur = false;
  bool TraitementEnCours = false;
  bool TraitementAnnuler = false;
  winapi::TEvenement& EventAnnuler() { return *FEventAnnuler; }

 private:
  void FormActivate();
  void XPBitBtnAnnulerClick();
  std::unique_ptr<winapi::TEvenement> FEventAnnuler;
};
