/*
 * Keeps the process parameters in one text and offers search, reading and editing on it.
 * U_ZYMParametre_Initialiser feeds the command line through ConstruireParametres, which codes the
 * arguments with Entree; Lire later turns the coded blanks back. The store's methods work on the
 * string behind ChaineParametres, so a change is seen by later calls. Remplacer and Supprimer rely
 * on Lire to find the current value first.
 */
#include "base/U_ZYMParametre.h"

#include <fstream>
#include <iterator>

#include "base/U_ZYMLog.h"
#include "platform/rtl/Exception.h"

namespace {

constexpr char16_t kEspaceCode = u'\u00FF';  // "ÿ" stands for a blank inside an entry
constexpr int kFenetreLecture = 512;

// Built while the library loads, before any other call; read afterwards
// without a lock (the changing operations are not for concurrent use).
String& ChaineParametres() {
  // Created on the first call, so code that runs while statics of other files are being set up
  // finds it ready.
  static String chaine;
  return chaine;
}

String CoderEspaces(String s) {
  for (char16_t& c : s)
    if (c == u' ') c = kEspaceCode;
  return s;
}

// Only the part before the first = is upper-cased; the value keeps its case and any further =. For
// example /base=C:\My Dir becomes /BASE=C:\MyÿDir.
String Entree(const String& argument) {
  size_t egal = argument.find(u'=');
  if (egal == String::npos) return CoderEspaces(rtl::UpperCase(argument));
  return CoderEspaces(rtl::UpperCase(argument.substr(0, egal)) + argument.substr(egal));
}

}  // namespace

String ZYMParametre::ObtenirChaineComplete() { return ChaineParametres(); }

bool ZYMParametre::Existe(const String& Param) {
  return rtl::Pos(rtl::UpperCase(Param), rtl::UpperCase(ChaineParametres())) > 0;
}

String ZYMParametre::Lire(const String& Param, char16_t Separateur, char16_t SepParams) {
  // Searched in upper case but copied from the stored text at the same position, so the value
  // keeps its case; upper-casing must therefore not change the length.
  const String chaine = rtl::UpperCase(ChaineParametres());
  int p = rtl::Pos(rtl::UpperCase(Param + Separateur), chaine);
  // Param may already end with the separator: for /BASE= the first search looks for /BASE== and
  // fails, and this one finds it.
  if (p == 0) p = rtl::Pos(rtl::UpperCase(Param), chaine);
  if (p == 0) return String();
  String t = rtl::Copy(ChaineParametres(), p, kFenetreLecture);
  size_t sep = t.find(Separateur);
  if (sep == String::npos) return String();
  t.erase(0, sep + 1);
  size_t fin = t.find(SepParams);
  if (fin != String::npos) t.resize(fin);
  for (char16_t& c : t)
    if (c == kEspaceCode) c = u' ';
  return t;
}

void ZYMParametre::AjouterOuRemplacer(const String& Param, const String& Valeur, char16_t Separateur) {
  if (Existe(Param))
    Remplacer(Param, Valeur, Separateur);
  else
    Ajouter(Param, Valeur, false);
}

void ZYMParametre::Ajouter(const String& Param, bool IgnorerEspaces) { Ajouter(Param, String(), IgnorerEspaces); }

void ZYMParametre::Ajouter(const String& Param, const String& Valeur, bool IgnorerEspaces) {
  // With IgnorerEspaces the blanks of Param stay blanks, so one call can add several entries.
  ChaineParametres() += u" " + (IgnorerEspaces ? Param : CoderEspaces(Param)) + Valeur;
}

void ZYMParametre::Ajouter(const std::vector<String>& Param, bool IgnorerEspaces) {
  for (const String& p : Param) Ajouter(p, IgnorerEspaces);
}

void ZYMParametre::Ajouter(const std::vector<String>& Param, const std::vector<String>& Valeur, bool IgnorerEspaces) {
  // Checked first so that a bad call adds nothing.
  if (Valeur.size() < Param.size()) throw rtl::ERangeError(u"Erreur de vérification d'étendue");
  for (size_t i = 0; i < Param.size(); ++i) Ajouter(Param[i], Valeur[i], IgnorerEspaces);
}

void ZYMParametre::Remplacer(const String& Param, const String& Valeur, char16_t Separateur) {
  // The old text is rebuilt as name plus current value: with /BASE=X stored, Param /BASE= gives
  // /BASE=X. Param must carry the separator, or the rebuilt text would be /BASEX, which is not
  // stored.
  String ancien = Param + Lire(Param, Separateur, u' ');
  ChaineParametres() = rtl::StringReplaceAll(ChaineParametres(), ancien, Param + Valeur);
}

void ZYMParametre::Supprimer(const String& Param, char16_t Separateur) {
  String ancien = Param + Lire(Param, Separateur, u' ');
  ChaineParametres() = rtl::StringReplaceAll(ChaineParametres(), ancien, u"");
}

void ZYMParametre::ToutSupprimer() { ChaineParametres().clear(); }

void ZYMParametre::ToutSupprimerEtAjouter(const String& Param, bool IgnorerEspaces) {
  ToutSupprimer();
  Ajouter(Param, IgnorerEspaces);
}

void ZYMParametre::ToutSupprimerEtAjouter(const String& Param, const String& Valeur, bool IgnorerEspaces) {
  ToutSupprimer();
  Ajouter(Param, Valeur, IgnorerEspaces);
}

void ZYMParametre::ToutSupprimerEtAjouter(const std::vector<String>& Param, bool IgnorerEspaces) {
  ToutSupprimer();
  Ajouter(Param, IgnorerEspaces);
}

void ZYMParametre::ToutSupprimerEtAjouter(const std::vector<String>& Param, const std::vector<String>& Valeur,
                                          bool IgnorerEspaces) {
  // Tested before the store is emptied; the same test in Ajouter would come after the old entries
  // were lost.
  if (Valeur.size() < Param.size()) throw rtl::ERangeError(u"Erreur de vérification d'étendue");
  ToutSupprimer();
  Ajouter(Param, Valeur, IgnorerEspaces);
}

void ConstruireParametres(const std::vector<String>& Arguments) {
  String& chaine = ChaineParametres();
  chaine.clear();
  for (const String& a : Arguments) chaine += u" " + Entree(a);
  ZYMLog::Ecrire(u"Paramètres", chaine);
}

std::vector<String> LireLigneDeCommande() {
  std::vector<String> arguments;
  std::ifstream f("/proc/self/cmdline", std::ios::binary);
  if (!f) return arguments;
  std::string tout((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  size_t debut = 0;
  bool programme = true;
  // The arguments are separated by zero bytes: app, 0, /a, 0 has size 7; the first pass skips app,
  // the second adds bytes 4 and 5, and debut 7 ends the loop. An empty argument is kept as an
  // empty string.
  while (debut < tout.size()) {
    size_t fin = tout.find('\0', debut);
    if (fin == std::string::npos) fin = tout.size();
    if (!programme) arguments.push_back(rtl::FromUtf8(std::string_view(tout).substr(debut, fin - debut)));
    programme = false;
    debut = fin + 1;
  }
  return arguments;
}

void U_ZYMParametre_Initialiser() { ConstruireParametres(LireLigneDeCommande()); }

void U_ZYMParametre_Finaliser() { ChaineParametres().clear(); }
