#include "base/U_Test.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "base/U_ZYMLog.h"
#include "base/U_ZYMType.h"
#include "platform/rtl/Exception.h"

namespace {

// Opens no window: the message goes to the log and is answered as a worker
// thread's would be.
class PresentateurJournal : public TPresentateurMessage {
 public:
  int Montrer(const String& AMessage, vcl::TMsgDlgType, vcl::TMsgDlgButtons, int) override {
    ZYMLog::Signaler(AMessage);
    return vcl::mrOk;
  }
  void Flasher(const String&, vcl::TMsgDlgType, vcl::TMsgDlgButtons, int) override {}
};

std::atomic<std::thread::id> ThreadPrincipal{};

std::mutex& Verrou() {
  static std::mutex m;
  return m;
}

std::shared_ptr<TPresentateurMessage>& Presentateur() {
  static std::shared_ptr<TPresentateurMessage> p;
  return p;
}

TLienMacro& Lien() {
  static TLienMacro l;
  return l;
}

std::shared_ptr<TPresentateurMessage> PresentateurCourant() {
  std::lock_guard<std::mutex> g(Verrou());
  if (!Presentateur()) Presentateur() = std::make_shared<PresentateurJournal>();
  return Presentateur();
}

TLienMacro LienCourant() {
  std::lock_guard<std::mutex> g(Verrou());
  return Lien();
}

int ReponseConfirmation(const String& mot) {
  static const struct {
    const char16_t* mot;
    int reponse;
  } reponses[] = {{u"OK", vcl::mrOk},         {u"ANNULER", vcl::mrCancel}, {u"OUI", vcl::mrYes},
                  {u"NON", vcl::mrNo},        {u"IGNORER", vcl::mrIgnore}, {u"RECOMMENCER", vcl::mrRetry}};
  for (const auto& r : reponses)
    if (mot == r.mot) return r.reponse;
  return 0;
}

// The answer of the playing script, 0 when the user must answer.
int ReponseMacro(const TLienMacro& lien, const String& AMessage, vcl::TMsgDlgButtons AButtons, uint16_t Defaut) {
  String ligne = lien.LigneCourante ? lien.LigneCourante() : String();
  String reste = ligne;
  String mot = ZYMChaine::ExtraireEltSyntaxical(reste, u' ');
  if (AButtons == vcl::TMsgDlgButtons{vcl::mbOK}) {
    if (lien.AjouterCompteRendu) lien.AjouterCompteRendu(AMessage);
    return vcl::mrOk;
  }
  if (mot != u"CONFIRMATION") return Defaut;
  if (lien.Avancer) lien.Avancer();
  return ReponseConfirmation(reste);
}

}  // namespace

void DefinirPresentateurMessage(std::shared_ptr<TPresentateurMessage> p) {
  std::lock_guard<std::mutex> g(Verrou());
  Presentateur() = std::move(p);
}

void DefinirLienMacro(TLienMacro l) {
  std::lock_guard<std::mutex> g(Verrou());
  Lien() = std::move(l);
}

bool MacroEnCours() {
  TLienMacro l = LienCourant();
  return l.EnCours && l.EnCours();
}

bool EstThreadPrincipal() { return std::this_thread::get_id() == ThreadPrincipal.load(); }

int ZymMessageDlg::Afficher(const String& AMessage, vcl::TMsgDlgType ADialogType, vcl::TMsgDlgButtons AButtons,
                            int HelpCtx, uint16_t Defaut, vcl::TForm*) {
  if (!EstThreadPrincipal()) {
    ZYMLog::Ecrire(u"_MessageDlg", AMessage);
    return vcl::mrOk;
  }
  ZYMLog::Ecrire(u"ZymMessageDlg.Afficher", AMessage);
  int reponse = 0;
  TLienMacro lien = LienCourant();
  if (lien.EnCours && lien.EnCours()) reponse = ReponseMacro(lien, AMessage, AButtons, Defaut);
  auto presentateur = PresentateurCourant();
  if (reponse != 0) {
    presentateur->Flasher(AMessage, ADialogType, AButtons, DureeFlashMs);
    return reponse;
  }
  return presentateur->Montrer(AMessage, ADialogType, AButtons, HelpCtx);
}

int ZymMessageDlg::AfficherFMT(const String& AMessage, std::initializer_list<rtl::FormatArg> Args,
                               vcl::TMsgDlgType ADialogType, vcl::TMsgDlgButtons AButtons, int HelpCtx,
                               uint16_t Defaut, vcl::TForm* FormAppel) {
  return Afficher(rtl::Format(AMessage, Args), ADialogType, AButtons, HelpCtx, Defaut, FormAppel);
}

uint16_t AfficherMessageDlg(const String& AMessage, vcl::TMsgDlgType ADialogType, vcl::TMsgDlgButtons AButtons,
                            int HelpCtx, uint16_t Defaut, vcl::TForm* FormAppel) {
  int r = ZymMessageDlg::Afficher(AMessage, ADialogType, AButtons, HelpCtx, Defaut, FormAppel);
  if (r < 0 || r > 65535) throw rtl::ERangeError(u"Erreur de vérification d'étendue");
  return static_cast<uint16_t>(r);
}

void U_Test_Initialiser() { ThreadPrincipal.store(std::this_thread::get_id()); }

void U_Test_Finaliser() {
  ThreadPrincipal.store(std::thread::id());
  DefinirPresentateurMessage(nullptr);
  DefinirLienMacro(TLienMacro{});
}
