/*
 * Runs a callback once per step while a modal window shows the count. Executer builds the form,
 * copies the stored settings to it and blocks in ShowModal; the form's activation starts Boucle,
 * which advances the value, calls back and finally posts the close.
 */
#include "ui/Progression.h"

#include <memory>

#include "base/U_Test.h"
#include "platform/rtl/Exception.h"

TFeuilleProgression::TFeuilleProgression(vcl::TComponent* AOwner) : vcl::TComponent(AOwner) {}

TFeuilleProgression::~TFeuilleProgression() = default;

void TFeuilleProgression::Rafraichir() {
  if (!FForm) return;
  FForm->Repaint();
  vcl::Application().ProcessMessages();
}

void TFeuilleProgression::SetTitre(const String& Valeur) {
  FTitre = Valeur;
  if (FForm) FForm->Caption = Valeur;
}

void TFeuilleProgression::SetTexte(const String& Valeur) {
  FTexte = Valeur;
  if (FForm) FForm->LabelInfos->Caption = Valeur;
}

void TFeuilleProgression::SetValeur(int32_t Valeur) {
  FValeur = Valeur;
  if (FForm && FForm->ZymProgressBar->Max() > 0) {
    FForm->ZymProgressBar->SetPosition(Valeur);
    vcl::Application().ProcessMessages();
  }
}

void TFeuilleProgression::SetValeurMaxi(int32_t Valeur) {
  FValeurMaxi = Valeur;
  if (!FForm) return;
  FForm->ZymProgressBar->SetMax(Valeur);
  // Restarts the count, so a callback that changes the maximum also sends the loop back to its
  // beginning.
  SetValeur(0);
}

void TFeuilleProgression::SetBoutonAnnuler(bool Valeur) {
  FBoutonAnnuler = Valeur;
  if (FForm) FForm->PanelAnnuler->Visible = Valeur;
}

void TFeuilleProgression::Executer() {
  Annuler = false;
  // No window opens and the callback never runs.
  if (FValeurMaxi <= 0) return;
  EnCours = false;
  auto form = std::make_unique<TFormProgression>(nullptr);
  FForm = form.get();
  // Declared after form, so it is destroyed first and FForm never points to a deleted window.
  struct TLiberation {
    TFormProgression*& f;
    ~TLiberation() { f = nullptr; }
  } liberation{FForm};
  form->OnActivate = [this](vcl::TCustomForm&) { Boucle(); };
  form->BitBtnAnnuler->OnClick = [this](vcl::TControl&) { Annuler = true; };
  SetTitre(FTitre);
  SetTexte(FTexte);
  SetValeurMaxi(FValeurMaxi);
  SetBoutonAnnuler(FBoutonAnnuler);
  form->ShowModal();
}

void TFeuilleProgression::Boucle() {
  if (EnCours || FValeurMaxi <= 0) return;
  // Stays set after the loop, so a further activation before the close cannot start it again.
  EnCours = true;
  FForm->Cursor = vcl::crHourGlass;
  FForm->Repaint();
  try {
    SetValeur(0);
    do {
      // With a maximum of 3 the callback sees 1, 2 and 3.
      SetValeur(FValeur + 1);
      if (SurIncrementationValeur) SurIncrementationValeur(this);
      if (FBoutonAnnuler) vcl::Application().ProcessMessages();
    } while (FValeur < FValeurMaxi && !Annuler);  // a callback moving Valeur past the end must not loop for ever
    FForm->Cursor = vcl::crDefault;
  } catch (const rtl::Exception& e) {
    FForm->Cursor = vcl::crDefault;
    ZymMessageDlg::Afficher(e.Message(), vcl::mtError, {vcl::mbOK});
  } catch (...) {
    // Other exceptions leave without a message and without the close being posted.
    FForm->Cursor = vcl::crDefault;
    throw;
  }
  vcl::Application().PostMessage(FForm, vcl::WM_CLOSE);
}
