// A counted loop in a modal progress window: the callback runs once per step.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/vcl/Controls.h"
#include "ui/F_Progression.h"

// Component that holds the settings of a counted loop and shows its window. Give it a callback and
// a maximum above zero, then call Executer, which blocks until the window closes. During the run
// the callback can read the value, move it, or set Annuler to stop after the current step.
class TFeuilleProgression : public vcl::TComponent {
 public:
  explicit TFeuilleProgression(vcl::TComponent* AOwner);
  ~TFeuilleProgression() override;
  String ClassName() const override { return u"TFeuilleProgression"; }

  // Cleared when Executer starts and left as it is at the end, so the caller can test it
  // afterwards.
  bool Annuler = false;
  std::function<void(vcl::TComponent* Sender)> SurIncrementationValeur;

  const String& Titre() const { return FTitre; }
  const String& Texte() const { return FTexte; }
  int32_t Valeur() const { return FValeur; }
  int32_t ValeurMaxi() const { return FValeurMaxi; }
  bool BoutonAnnuler() const { return FBoutonAnnuler; }
  void SetTitre(const String& Valeur);
  void SetTexte(const String& Valeur);
  void SetValeur(int32_t Valeur);
  void SetValeurMaxi(int32_t Valeur);
  void SetBoutonAnnuler(bool Valeur);

  void Executer();
  void Rafraichir();

  // The open window, or null.
  TFormProgression* Form() const { return FForm; }

 private:
  void Boucle();
  bool EnCours = false;
  bool FBoutonAnnuler = false;
  String FTexte;
  String FTitre = u"Patientez...";
  int32_t FValeur = 0;
  int32_t FValeurMaxi = 0;
  TFormProgression* FForm = nullptr;
};
