/*
 * Starts programs and, depending on the entry point, waits for their end. Command texts and
 * argument lists go to LancerProcessus, while ExecShellAttendre and LancePrg go through
 * OuvrirParLeShell. A process handle obtained on the way is waited on, released, or handed to the
 * caller, which then has to deal with it. A missing program raises EZYMExecuter in the Exec
 * functions that check for it, but shows a message in LancePrg.
 */
#include "base/U_ZYMExecuter.h"

#include "base/U_Test.h"
#include "base/U_ZYMChemin.h"
#include "base/U_ZYMFichier.h"
#include "platform/rtl/Format.h"
#include "platform/winapi/Fichiers.h"

winapi::THandle ZYMExecuter::ExecWin(rtl::StringView Programme, bool ControlerExistance, uint16_t /*Affichage*/,
                                     bool LibererHandle) {
  if (ControlerExistance) {
    String fichier;
    if (!Programme.empty() && Programme[0] == u'"') {
      size_t fin = Programme.find(u'"', 1);
      // The name runs between the quotes: for "ab" in quotes the closing one is at index 3, which
      // gives a length of 2. Without a closing quote the rest of the text is taken.
      fichier = String(Programme.substr(1, fin == rtl::StringView::npos ? rtl::StringView::npos : fin - 1));
    } else {
      // An unquoted name stops at the first space, so C:\Mes outils\x.exe is looked up as C:\Mes.
      fichier = String(Programme.substr(0, Programme.find(u' ')));
      if (winapi::DebogueurAttache())
        ZymMessageDlg::Afficher(u"Vous devez ajouter des guillemets lors de l'appel à cet exécutable !",
                                vcl::mtWarning, {vcl::mbOK});
    }
    if (!winapi::FichierExiste(fichier))
      throw EZYMExecuter(rtl::Format(u"Programme \"%s\" non trouvé !", {fichier}));
  }
  int err;
  winapi::THandle h = winapi::LancerProcessus(winapi::DecouperLigneCommande(Programme), u"", err);
  if (h != 0 && LibererHandle) {
    winapi::LibererProcessus(h);
    return 0;
  }
  return h;
}

int32_t ZYMExecuter::ExecDOS(rtl::StringView Programme, bool ControlerExistance, uint16_t Affichage) {
  // LibererHandle must be false here, because the wait below needs the handle.
  winapi::THandle h = ExecWin(Programme, ControlerExistance, Affichage, false);
  if (h == 0) return -1;
  return static_cast<int32_t>(winapi::AttendreProcessus(h));
}

int32_t ZYMExecuter::ExecDOS(const std::vector<String>& Arguments, bool ControlerExistance, uint16_t /*Affichage*/) {
  String programme = Arguments.empty() ? String() : Arguments[0];
  if (ControlerExistance && !winapi::FichierExiste(programme))
    throw EZYMExecuter(rtl::Format(u"Programme \"%s\" non trouvé !", {programme}));
  int err;
  winapi::THandle h = winapi::LancerProcessus(Arguments, u"", err);
  if (h == 0) return -1;
  return static_cast<int32_t>(winapi::AttendreProcessus(h));
}

void ZYMExecuter::ExecShellAttendre(rtl::StringView Programme, rtl::StringView Parametres, bool RunAdmin,
                                    bool AffMess, int32_t /*AffOption*/) {
  if (RunAdmin)
    throw EZYMExecuter(rtl::Format(
        u"L'exécution de \"%s\" avec élévation des droits (runas) n'est pas possible sur ce système !",
        {String(Programme)}));
  int err;
  winapi::THandle h = winapi::OuvrirParLeShell(Programme, Parametres, u"", err);
  // The exit code is not kept: the message shown depends on whether a handle came back.
  if (h != 0) {
    winapi::AttendreProcessus(h);
    if (AffMess) ZymMessageDlg::Afficher(u"La commande été exécutée avec succès !", vcl::mtInformation, {vcl::mbOK});
  } else if (AffMess) {
    ZymMessageDlg::Afficher(u"Erreur à l'exécution de la commande !", vcl::mtWarning, {vcl::mbOK});
  }
}

void ZYMExecuter::LancePrg(rtl::StringView Programme, rtl::StringView Parametres, bool VerifExistance) {
  if (VerifExistance && !ZYMFichier::Existe(Programme)) {
    ZymMessageDlg::Afficher(String(Programme) + u" " + String(Parametres) + u" introuvable !", vcl::mtWarning,
                            {vcl::mbOK});
    return;
  }
  String dossier, nom;
  // For a relative path dossier stays empty, so no starting folder is derived from it.
  if (!ZYMChemin::CheminEstRelatif(Programme)) winapi::SeparerDossierEtNom(Programme, dossier, nom);
  int err;
  winapi::LibererProcessus(winapi::OuvrirParLeShell(Programme, Parametres, dossier, err));
}
