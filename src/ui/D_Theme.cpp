/*
 * Switches the application between its looks, light or dark, and answers which icon or logo goes
 * with a caption or look. One theme object is built on first use; building it registers the styles
 * and fills the icon collections, but a look takes effect only when AppliquerTheme runs. That call
 * sets the style by name, then refills the shared caption table and sort icon list and has the
 * colours assigned, so these globals follow the last look applied. D_Theme_Initialiser and
 * D_Theme_Finaliser drop the object and reset the sort icons.
 */
#include "ui/D_Theme.h"

#include "base/U_ZYMFichier.h"
#include "base/U_ZYMLog.h"
#include "base/U_ZYMParametre.h"
#include "base/U_ZYMRegistre.h"
#include "platform/rtl/Format.h"
#include "ui/U_GestionCouleurs.h"

// Keys must already be in the form TrouverImage produces, lower case without "&" or ".", or they
// can never match. Accents are not folded, hence both "rafraîchir" and "rafraichir". The size 53
// is repeated in the header, so adding an entry means changing both.
const std::array<std::pair<const char16_t*, const char16_t*>, 53> LibellesImages = {{
    {u"activer", u"Commun\\Activer"},
    {u"actualiser", u"Commun\\Rafraichir"},
    {u"ajout", u"Commun\\Ajouter"},
    {u"ajouter", u"Commun\\Ajouter"},
    {u"annuler", u"Commun\\Annuler"},
    {u"aperçu", u"Commun\\Apercu"},
    {u"chercher", u"Commun\\Chercher"},
    {u"coller", u"Commun\\Coller"},
    {u"copier", u"Commun\\Copier"},
    {u"continuer", u"Commun\\Continuer"},
    {u"couper", u"Commun\\Couper"},
    {u"déplier", u"Commun\\Deplier"},
    {u"détail", u"Commun\\Detail"},
    {u"désactiver", u"Commun\\Desactiver"},
    {u"désélection", u"Zivido\\Retirer_Tout"},
    {u"dossier", u"Commun\\Informations_du_dossier"},
    {u"ecriture", u"Zivido\\Ecriture"},
    {u"ecritures", u"Zivido\\Ecriture"},
    {u"edition", u"Commun\\Imprimer"},
    {u"editions", u"Commun\\Imprimer"},
    {u"effacer", u"Commun\\Supprimer"},
    {u"exporter", u"Commun\\Exporter"},
    {u"fermer", u"Commun\\Sortir"},
    {u"filtrer", u"Commun\\Filtrer"},
    {u"ged", u"Commun\\GED"},
    {u"générer", u"Commun\\Generer"},
    {u"importer", u"Commun\\Importer"},
    {u"impression", u"Commun\\Imprimer"},
    {u"imprimer", u"Commun\\Imprimer"},
    {u"insérer", u"Commun\\Inserer_champ"},
    {u"ok", u"Commun\\Ok_Selectionner"},
    {u"oui", u"Commun\\Ok_Selectionner"},
    {u"paramètres", u"Commun\\Parametres"},
    {u"plier", u"Commun\\Replier"},
    {u"modifier", u"Commun\\Modifier"},
    {u"non", u"Commun\\Annuler"},
    {u"notes", u"Zivido\\Note"},
    {u"quitter", u"Commun\\Sortir"},
    {u"rafraîchir", u"Commun\\Rafraichir"},
    {u"rafraichir", u"Commun\\Rafraichir"},
    {u"rechercher", u"Commun\\Chercher"},
    {u"replier", u"Commun\\Replier"},
    {u"saisir", u"Commun\\Saisie"},
    {u"saisie", u"Commun\\Saisie"},
    {u"sélection", u"Commun\\Ok_Selectionner"},
    {u"suppr écr", u"Zivido\\Supprimer_ecriture"},
    {u"supprimer", u"Commun\\Supprimer"},
    {u"transférer", u"Commun\\Transferer"},
    {u"visu écr", u"Commun\\Apercu"},
    {u"visualiser", u"Commun\\Apercu"},
    {u"valider", u"Commun\\Ok_Selectionner"},
    {u"visu ecr", u"Commun\\Apercu"},
    {u"suppr ecr", u"Zivido\\Supprimer_ecriture"},
}};

namespace {

const char16_t* const IconeTriAZ = u"Commun\\Tri_par_ordre_alphabetique";
const char16_t* const IconeTriZA = u"Commun\\Tri_par_ordre_alphabetique_inverse";

// The pointer lives in a function so that it is constructed at first use, whatever the order of
// static initialisation between files. Null means not created yet, or released.
std::unique_ptr<TDataModuleTheme>& Instance() {
  static std::unique_ptr<TDataModuleTheme> i;
  return i;
}

vcl::TCouleursStyle CouleursSombres() {
  vcl::TCouleursStyle c;
  c.Fenetre = 0x2B2B2B;
  c.TexteFenetre = 0xF0F0F0;
  c.Edit = 0x383838;
  c.EditDesactive = 0x2F2F2F;
  c.TexteEdit = 0xF0F0F0;
  c.TexteDesactive = 0x8A8A8A;
  c.Panneau = 0x303030;
  c.Grille = 0x2B2B2B;
  c.CelluleNormale = 0x2B2B2B;
  c.TexteCelluleNormale = 0xF0F0F0;
  c.CelluleFixe = 0x404040;
  c.TexteCelluleFixe = 0xF0F0F0;
  c.TexteCelluleSelection = 0xFFFFFF;
  c.Surbrillance = 0x9A5B1E;
  return c;
}

// The icons the designed collections hold: every icon the library names.
std::vector<String> IconesConnues() {
  // Duplicates are kept: "ajout" and "ajouter" both add Commun\Ajouter. The result holds 53 + 2 +
  // 4 = 59 names.
  std::vector<String> v;
  for (const auto& [libelle, icone] : LibellesImages) v.push_back(icone);
  v.push_back(IconeTriAZ);
  v.push_back(IconeTriZA);
  // These names must match the ones NomLogoApp builds.
  for (const char16_t* logo : {u"LogoApp\\ORVALIS", u"LogoApp\\ZIVIDO", u"LogoApp\\RIZI", u"LogoApp\\TALVERINE"})
    v.push_back(logo);
  return v;
}

}  // namespace

// Registers four styles per look, light and dark with a "_Menu" twin each, so 12 in all. The light
// ones carry an empty colour set.
void RecenserStylesTheme() {
  for (const char16_t* look : {u"Orvalis", u"Zivido", u"Rizi"}) {
    const String nom = look;
    vcl::StyleManager().Recenser({nom, {}});
    vcl::StyleManager().Recenser({nom + u"_Menu", {}});
    vcl::StyleManager().Recenser({nom + u"_Sombre", CouleursSombres()});
    vcl::StyleManager().Recenser({nom + u"_Sombre_Menu", CouleursSombres()});
  }
}

TDataModuleTheme& TDataModuleTheme::ObtenirInstance() {
  if (!Instance()) Instance() = std::make_unique<TDataModuleTheme>();
  return *Instance();
}

// References taken earlier from ObtenirInstance dangle after this. The next ObtenirInstance builds
// a fresh module with no look applied.
void TDataModuleTheme::LibererInstance() { Instance().reset(); }
// Tests for the module without creating it as a side effect.
bool TDataModuleTheme::InstanceCreee() { return Instance() != nullptr; }

TDataModuleTheme::TDataModuleTheme() {
  SVGIconImageCollection.Icones = IconesConnues();
  SVGIconImageCollectionSombre = {true, IconesConnues()};
  // Keeps a copy of the light set, because AppliquerTheme overwrites SVGIconImageCollection and
  // needs it to come back from dark.
  SVGIconImageCollectionClair = SVGIconImageCollection;
  FCollectionSegoeUIVariable = u"Segoe UI Variable";
  RecenserStylesTheme();
}

// FStyleEnCours stays null until a first AppliquerTheme gets past its Enabled test, so enabled
// styles alone do not make a theme active.
bool TDataModuleTheme::EstThemeActif() const { return vcl::StyleManager().Enabled && FStyleEnCours != nullptr; }

String TDataModuleTheme::ObtenirNomThemeApplication() const {
  // The default branch serves tasOrvalis and also a value outside the enum. The name is used both
  // for the style and for the logo.
  switch (FAppStyleEnCours) {
    case tasZivido: return u"ZIVIDO";
    case tasRizi: return u"RIZI";
    default: return u"ORVALIS";
  }
}

void TDataModuleTheme::AppliquerTheme(TAppStyle AppStyle, bool Sombre, bool EnregistrerRegistre) {
  vcl::TStyleManager& styles = vcl::StyleManager();
  // With styles disabled nothing changes, and the dark choice is not written to the registry
  // either.
  if (!styles.Enabled) return;
  // Must come before the next statement, since ObtenirNomThemeApplication reads it to build the
  // style name, for example "ZIVIDO_SOMBRE".
  FAppStyleEnCours = AppStyle;
  styles.TrySetStyle(ObtenirNomThemeApplication() + (Sombre ? u"_SOMBRE" : u""));
  if (EnregistrerRegistre)
    ZYMRegistre::Ecrire(registry::HKEY_CURRENT_USER, CleRegistre, u"Sombre", Sombre ? u"-1" : u"0");
  // Read back from the manager, so it is the style really active, not just the one asked for. The
  // pointer is not owned.
  FStyleEnCours = &styles.ActiveStyle();
  FEstThemeSombre = Sombre;
  SVGIconImageCollection = Sombre ? SVGIconImageCollectionSombre : SVGIconImageCollectionClair;
  TReferentielImages& ref = ReferentielImages();
  // Without this, each change of look would append another 53 entries.
  ref.Entrees.clear();
  for (const auto& [libelle, icone] : LibellesImages) ref.Entrees.emplace_back(libelle, icone);
  ref.Taille = 20;
  ListeImagesTri() = {IconeTriAZ, IconeTriZA};
  TGestionCouleur::AffecterCouleur();
  FStyleHookApplique = true;
}

// Restores the user's stored choice. An absent value means light, and because the call below
// saves, it is then written as "0" when styles are enabled.
void TDataModuleTheme::AppliquerTheme(TAppStyle AppStyle) {
  String v = ZYMRegistre::Lire(registry::HKEY_CURRENT_USER, CleRegistre, u"Sombre");
  if (v.empty()) v = u"False";
  // The run time's boolean text: a number (non-zero is true) or True/False.
  int32_t n = 0;
  // "-1" parses as a number and gives dark, "0" gives light, "True" is not a number and falls to
  // the text test, and other text gives light.
  bool sombre = rtl::TryStrToInt(v, n) ? n != 0 : rtl::SameText(v, u"True");
  AppliquerTheme(AppStyle, sombre, true);
}

String TDataModuleTheme::NomLogoApp() const {
  // An empty value for "/UUID" counts as if it were not given.
  const bool uuid = !ZYMParametre::Lire(u"/UUID", u'=', u' ').empty();
  return u"LogoApp\\" + (uuid ? String(u"TALVERINE") : ObtenirNomThemeApplication());
}

// Describes the picture without drawing it. An existing image file wins and leaves the initials
// and disc fields at their defaults; a path that leads to no file is logged and the initials are
// used instead.
TImageUtilisateur TDataModuleTheme::ObtenirImageUtilisateur(const TZYMInfosUtilisateur& InfosUtil, int32_t W,
                                                            int32_t H, vcl::TColor CouleurRond,
                                                            vcl::TColor CouleurTexte, vcl::TColor CouleurFond,
                                                            int32_t TailleText) const {
  TImageUtilisateur r;
  r.Largeur = W;
  r.Hauteur = H;
  r.Fond = CouleurFond;
  if (!InfosUtil.CheminImage.empty()) {
    if (ZYMFichier::Existe(InfosUtil.CheminImage)) {
      r.Image = InfosUtil.CheminImage;
      return r;
    }
    ZYMLog::Signaler(u"Une erreur est survenue lors du chargement de l'image de l'utilisateur : " +
                     InfosUtil.CheminImage);
  }
  // "Anna" and "Bell" give "AB"; with no first name, "Bell" gives "BE". Two empty names give empty
  // initials.
  String initiales = InfosUtil.Prenom.empty() ? InfosUtil.Nom.substr(0, 2)
                                              : InfosUtil.Prenom.substr(0, 1) + InfosUtil.Nom.substr(0, 1);
  r.Initiales = rtl::AnsiUpperCase(initiales);
  r.CouleurRond = CouleurRond;
  r.CouleurTexte = CouleurTexte;
  r.TailleTexte = TailleText;
  return r;
}

// "&Rechercher..." becomes "rechercher" and finds Commun\Chercher. The whole caption must match,
// spaces included; the result is empty when nothing does, or before a look has filled Entrees.
String TReferentielImages::TrouverImage(const String& Libelle) const {
  String n;
  for (char16_t c : rtl::AnsiLowerCase(Libelle))
    if (c != u'&' && c != u'.') n.push_back(c);
  for (const auto& [libelle, icone] : Entrees)
    if (libelle == n) return icone;
  return String();
}

// D_Theme_Finaliser does not empty this table, so its entries outlive the module.
TReferentielImages& ReferentielImages() {
  static TReferentielImages r;
  return r;
}

std::vector<String>& ListeImagesTri() {
  static std::vector<String> l;
  return l;
}

void D_Theme_Initialiser() {
  Instance().reset();
  // These two names hold until AppliquerTheme puts the real icon names in their place.
  ListeImagesTri() = {u"TRI_AZ", u"TRI_ZA"};
}

void D_Theme_Finaliser() {
  TDataModuleTheme::LibererInstance();
  ListeImagesTri().clear();
}
