#include "base/U_UtilsDivers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/U_ZYMChemin.h"
#include "base/U_ZYMException.h"
#include "base/U_ZYMLog.h"
#include "base/U_ZYMParametre.h"
#include "base/U_ZYMRegistre.h"
#include "base/U_ZYMType.h"
#include "platform/rtl/Exception.h"
#include "platform/winapi/Fichiers.h"

namespace {

const char16_t* const kMsgModeTrace = u"Mode trace : l'application peut subir quelques ralentissements !";
bool AvertissementTraceEnAttente = false;

bool Contient(const String& texte, const char16_t* motif) { return rtl::Pos(motif, texte) > 0; }

// Read as the panel colour; a text that is no integer must not stop the load.
int32_t LireCouleurPanneaux() {
  if (!ZYMParametre::Existe(u"/COULEUR")) return 0;
  String valeur = ZYMParametre::Lire(u"/COULEUR", u'=', u' ');
  try {
    return ChaineEnEntier(valeur);
  } catch (const std::exception&) {
  }
  try {
    ZYMLog::Signaler(u"Couleur des panneaux incorrecte (\"" + valeur + u"\") : couleur par défaut");
  } catch (const std::exception&) {
  }
  return 0;
}

}  // namespace

bool InfosIDE::EstProcessIDE() { return false; }

String FormaterMemo(const String& Texte) { return ZYMMemo::Formater(Texte); }

String ExtraireElt(String& Chaine, char16_t Separateur) {
  return ZYMChaine::ExtraireEltSyntaxical(Chaine, Separateur, false);
}

int RemplacerEtCompter(String& Chaine, const String& Ancien, const String& Nouveau, bool Tous) {
  int n = ZYMChaine::CompterOccurences(Chaine, Ancien);
  if (Ancien.empty()) return n;
  if (Tous) {
    Chaine = rtl::StringReplaceAll(Chaine, Ancien, Nouveau);
  } else {
    size_t p = Chaine.find(Ancien);
    if (p != String::npos) Chaine.replace(p, Ancien.size(), Nouveau);
  }
  return n;
}

int64_t TailleFichier(const String& NomFichier) {
  int drapeaux = ModeOuvertureFichier == 0 ? O_RDONLY : ModeOuvertureFichier == 1 ? O_WRONLY : O_RDWR;
  int fd = ::open(winapi::CheminNatif(NomFichier).c_str(), drapeaux | O_CLOEXEC);
  struct stat st;
  int err = 0;
  if (fd < 0) {
    err = errno;
  } else {
    if (::fstat(fd, &st) != 0) err = errno;
    else if (S_ISDIR(st.st_mode)) err = EISDIR;  // a folder is no file to size
    ::close(fd);
  }
  if (err != 0) throw rtl::EInOutError(u"Erreur E/S " + rtl::IntToStr(err), err);
  return static_cast<int64_t>(st.st_size);
}

bool ParametreExiste(const String& Param) { return ZYMParametre::Existe(Param); }

String LireParametre(const String& Param, char16_t Separateur, char16_t SepParams) {
  return ZYMParametre::Lire(Param, Separateur, SepParams);
}

void SignalerLog(const String& Texte) { ZYMLog::Signaler(Texte); }

String SeparateurListe() { return u";"; }

String LireRegistre(registry::HKEY CleGlobale, const String& CleLocale, const String& Entree) {
  return ZYMRegistre::Lire(CleGlobale, CleLocale, Entree);
}

bool TraceActive() { return ZYMLog::EstActive(); }

int32_t ChaineEnEntier(const String& Texte) { return ZYMChaine::ConvertirEnEntier(Texte, true); }

String GuillemetsSiVide(const String& Texte) { return Texte.empty() ? String(u"\"\"") : Texte; }

bool CheminRelatif(const String& Chemin) { return ZYMChemin::CheminEstRelatif(Chemin); }

bool RepertoireExiste(const String& Repertoire, bool AccepterRelatif) {
  return winapi::RepertoireExiste(Repertoire) && (AccepterRelatif || !CheminRelatif(Repertoire));
}

void EcrireDirectivesCompilation() { ZYMLog::Signaler(u"Compilé avec les directives suivantes : DAL"); }

void DemarrerTrace() { DemarrerTrace(winapi::CheminExecutable()); }

void DemarrerTrace(const String& CheminHote) {
  ModeOuvertureFichier = 0;
  RapporteurErreur.reset();
  // A log that cannot be written must not keep the switch and the settings unset.
  try {
    ZYMLog::CreerFichierLog(ZYMChemin::GetCheminTemp(), u"", false);
    ZYMLog::EcrireInfoAppli();
    EcrireDirectivesCompilation();
  } catch (const std::exception&) {
  }

  bool trace = ZYMParametre::Existe(u"/TRACER");
  if (!trace) {
    try {
      trace = ZYMRegistre::Lire(registry::HKEY_CURRENT_USER, u"Software\\VELUN-MORIT\\Global", u"Tracer") == u"1";
    } catch (const std::exception&) {
      trace = false;
    }
  }
  ZYMLog::DefinirSiActive(trace);

  // Written to the log rather than shown: the library never blocks its host
  // on a window while it loads.
  if (trace && !ZYMParametre::Existe(u"/ONESHOT") && !ZYMParametre::Existe(u"/BQE_AFFECT_AUTO")) {
    String hote = rtl::AnsiLowerCase(CheminHote);
    if (!Contient(hote, u"zymimportmultidossier") && !Contient(hote, u"dadir")) {
      AvertissementTraceEnAttente = true;
      EcrireAvertissementTraceEnAttente();
    }
  }

  ChargementThemesDemande = !ZYMParametre::Existe(u"/THEME-");
  ChargementMacroDemande = true;
  CouleurPanneaux = LireCouleurPanneaux();
}

void EcrireAvertissementTraceEnAttente() {
  if (!AvertissementTraceEnAttente || !ZYMLog::EstFichierErreurActif()) return;
  AvertissementTraceEnAttente = false;
  try {
    ZYMLog::Signaler(kMsgModeTrace);
  } catch (const std::exception&) {
  }
}

void U_UtilsDivers_Initialiser() {
  LangueTexteRiche = u"FR";
  NomPoliceParDefaut = u"Segoe UI";
  if (InfosIDE::EstProcessIDE()) return;
  // Nothing may escape into the host's load of the library.
  try {
    DemarrerTrace();
  } catch (const std::exception&) {
  }
}
