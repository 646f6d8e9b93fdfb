/*
 * Runs a caller's job while a modal window shows its text, progress and cancel button. The
 * component keeps the settings, so its setters work with or without a window; Executer creates the
 * form, pushes the settings to it and blocks in ShowModal. The form's activation runs the job on
 * the same thread, then posts its own close. A failed job is dealt with inside the window and
 * reaches the caller of Executer as an abort.
 */
#include "ui/F_Attente.h"

#include "base/U_Test.h"
#include "base/U_UtilsDivers.h"
#include "base/U_ZYMException.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Forms.h"

TAttente::TAttente(vcl::TComponent* AOwner) : vcl::TComponent(AOwner) {}

TAttente::~TAttente() = default;

void TAttente::Rafraichir() {
  // The job holds the main thread, so repaints and Cancel clicks get through only here. Other
  // event handlers can run inside this call too.
  if (FForm && FForm->Visible) vcl::Application().ProcessMessages();
}

void TAttente::SetTitre(const String& Valeur) {
  FTitre = Valeur;
  if (!FForm) return;
  FForm->Caption = Valeur;
  Rafraichir();
}

void TAttente::SetTexte(const String& Valeur) {
  FTexte = Valeur;
  if (!FForm) return;
  FForm->LabelAttente->Caption = Valeur;
  Rafraichir();
}

void TAttente::SetPosition(int32_t Valeur) {
  FPosition = Valeur;
  if (!FForm) return;
  FForm->ZymProgressBar->SetPosition(Valeur);
  Rafraichir();
}

void TAttente::SetValeurMax(int32_t Valeur) {
  FValeurMax = Valeur;
  if (!FForm) return;
  FForm->ZymProgressBar->SetMax(Valeur);
  // The bar is hidden while no maximum is set, which is the default.
  FForm->ZymProgressBar->Visible = Valeur > 0;
  Rafraichir();
}

void TAttente::SetAfficherBoutonAnnuler(bool Valeur) {
  FAfficherBoutonAnnuler = Valeur;
  if (!FForm) return;
  FForm->PanelBoutonAnnuler->Visible = Valeur;
  Rafraichir();
}

// Cancel only raises a flag, so the job has to poll this and stop by itself. It is false again
// once the window is gone.
bool TAttente::ValeurBoutonAnnuler() const { return FForm && FForm->TraitementAnnuler; }

void TAttente::Executer() {
  if (!SurTraitement) return;
  if (!EstThreadPrincipal()) {
    // Exceptions go straight to the caller here, with no message shown.
    SurTraitement(nullptr);
    return;
  }
  // A set FForm means a run is in progress, so this call comes from inside the job.
  if (FForm) throw rtl::Exception(ClassName() + u".Executer() : " + Name + u" s'appelle lui-même");
  bool erreur = false;
  {
    FForm = Creer<TFormAttente>();
    // Frees the form even if ShowModal throws, and nulls FForm so that later setters only store
    // their value.
    struct TLiberation {
      TAttente& a;
      ~TLiberation() {
        a.Liberer(a.FForm);
        a.FForm = nullptr;
      }
    } liberation{*this};
    // Each setter is called with its own stored value, now that there is a form to receive it.
    SetTitre(FTitre);
    SetTexte(FTexte);
    SetPosition(FPosition);
    SetValeurMax(FValeurMax);
    SetAfficherBoutonAnnuler(FAfficherBoutonAnnuler);
    FForm->ShowModal();
    // Has to be copied before the block ends and frees the form.
    erreur = FForm->Erreur;
  }
  // Shown already: the caller's flow stops without a second message.
  if (erreur) throw rtl::EAbort(u"Opération abandonnée");
}

TFormAttente::TFormAttente(vcl::TComponent* AOwner)
    : TFicheMacro(AOwner), FEventAnnuler(std::make_unique<winapi::TEvenement>()) {
  // FormActivate casts the owner without a test and relies on this check.
  if (!dynamic_cast<TAttente*>(AOwner))
    throw rtl::Exception(ClassName() + u".FormCreate() : Le propriétaire de la classe doit être un composant TAttente");
  Name = u"FormAttente";
  ClientWidth = 317;
  ClientHeight = 107;
  Font.Name = u"Segoe UI";

  Panel = Creer<vcl::TPanel>();
  Panel->Name = u"Panel";
  Panel->Height = 73;
  Panel->Bevel = false;
  Panel->Align = vcl::alTop;
  Panel->SetParent(this);
  LabelAttente = Creer<vcl::TLabel>();
  LabelAttente->Name = u"LabelAttente";
  LabelAttente->Height = 30;
  LabelAttente->Align = vcl::alTop;
  LabelAttente->WordWrap = true;
  LabelAttente->Caption = u"Traitement en cours...";
  LabelAttente->SetParent(Panel);
  ZymProgressBar = Creer<TZYMProgressBar>();
  ZymProgressBar->Name = u"ZymProgressBar";
  ZymProgressBar->Height = 18;
  ZymProgressBar->Align = vcl::alTop;
  ZymProgressBar->SetParent(Panel);
  PanelBoutonAnnuler = Creer<vcl::TPanel>();
  PanelBoutonAnnuler->Name = u"PanelBoutonAnnuler";
  PanelBoutonAnnuler->Height = 33;
  PanelBoutonAnnuler->Bevel = false;
  PanelBoutonAnnuler->Align = vcl::alTop;
  PanelBoutonAnnuler->SetParent(this);
  XPBitBtnAnnuler = Creer<TXPBitBtn>();
  XPBitBtnAnnuler->Name = u"XPBitBtnAnnuler";
  XPBitBtnAnnuler->Caption = u"&Annuler";
  XPBitBtnAnnuler->ModalResult = vcl::mrCancel;
  XPBitBtnAnnuler->Align = vcl::alClient;
  XPBitBtnAnnuler->SetParent(PanelBoutonAnnuler);
  XPBitBtnAnnuler->OnClick = [this](vcl::TControl&) { XPBitBtnAnnulerClick(); };

  if (CouleurPanneaux != 0) Panel->Color = CouleurPanneaux;
  OnActivate = [this](vcl::TCustomForm&) { FormActivate(); };
}

void TFormAttente::FormActivate() {
  // An activation that comes while the job runs must not start it again.
  if (TraitementEnCours) return;
  TraitementEnCours = true;
  vcl::Screen().Cursor = vcl::crHourGlass;
  Repaint();
  struct TFin {
    TFormAttente& f;
    ~TFin() {
      vcl::Screen().Cursor = vcl::crDefault;
      f.TraitementEnCours = false;
    }
  };
  auto* proprietaire = static_cast<TAttente*>(Owner());
  try {
    // Declared inside the try so that the cursor is restored before an error message appears.
    TFin fin{*this};
    proprietaire->SurTraitement(proprietaire);
  } catch (const rtl::Exception& e) {
    Erreur = true;
    // An EAbort still sets Erreur, but shows nothing.
    if (!dynamic_cast<const rtl::EAbort*>(&e)) {
      if (RapporteurErreur)
        RapporteurErreur->Rapporter(this, e);
      else
        ZymMessageDlg::Afficher(e.Message(), vcl::mtError, {vcl::mbOK});
    }
  }
  // Posted, so the close is handled after this activation has returned.
  vcl::Application().PostMessage(this, vcl::WM_CLOSE);
}

void TFormAttente::XPBitBtnAnnulerClick() {
  TraitementEnCours = false;
  TraitementAnnuler = true;
  // Wakes a job that waits on EventAnnuler instead of polling.
  FEventAnnuler->Signaler();
}
