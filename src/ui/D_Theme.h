// The theme module: the application looks (light or dark), the user's dark
// choice in the registry, the caption-to-icon table of the buttons and the
// sort icons. Created on first use; no look is applied inside the library.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/rtl/String.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Themes.h"

enum TAppStyle : uint8_t { tasOrvalis = 0, tasZivido = 1, tasRizi = 2 };

struct TZYMInfosUtilisateur {
  String Prenom, Nom, Email, Titre, Telephone, CheminImage, CodeCollaborateur, LibelleConfigEnCours;
};

// An icon collection: the names of its icons and whether it is the dark one.
struct TCollectionIcones {
  bool Sombre = false;
  std::vector<String> Icones;
};

// What a user picture holds: the picture, or the initials on a disc.
struct TImageUtilisateur {
  int32_t Largeur = 0, Hauteur = 0;
  vcl::TColor Fond = vcl::clWhite;
  String Image;  // the picture drawn, empty when the initials are
  String Initiales;
  vcl::TColor CouleurRond = vcl::clNone, CouleurTexte = vcl::clNone;
  int32_t TailleTexte = 0;
};

// (normalised caption, icon name)
extern const std::array<std::pair<const char16_t*, const char16_t*>, 53> LibellesImages;

class TDataModuleTheme {
 public:
  static inline const String CleRegistre = u"Software\\VELUN-MORIT\\Theme";

  static TDataModuleTheme& ObtenirInstance();
  static void LibererInstance();
  static bool InstanceCreee();

  TDataModuleTheme();
  TDataModuleTheme(const TDataModuleTheme&) = delete;
  TDataModuleTheme& operator=(const TDataModuleTheme&) = delete;

  TCollectionIcones SVGIconImageCollection;
  TCollectionIcones SVGIconImageCollectionSombre;

  TAppStyle AppStyleEnCours() const { return FAppStyleEnCours; }
  const vcl::TStyle* StyleEnCours() const { return FStyleEnCours; }
  bool EstThemeSombre() const { return FEstThemeSombre; }
  bool EstThemeActif() const;
  const String& CollectionSegoeUIVariable() const { return FCollectionSegoeUIVariable; }

  void AppliquerTheme(TAppStyle AppStyle, bool Sombre, bool EnregistrerRegistre);
  void AppliquerTheme(TAppStyle AppStyle);
  String ObtenirNomThemeApplication() const;
  // The icon DessinerLogoApp draws: "LogoApp\" + "TALVERINE" under "/UUID", else the look's name.
  String NomLogoApp() const;
  TImageUtilisateur ObtenirImageUtilisateur(const TZYMInfosUtilisateur& InfosUtil, int32_t W, int32_t H,
                                            vcl::TColor CouleurRond, vcl::TColor CouleurTexte,
                                            vcl::TColor CouleurFond, int32_t TailleText) const;

  bool StyleHookApplique() const { return FStyleHookApplique; }

 private:
  TAppStyle FAppStyleEnCours = tasOrvalis;
  const vcl::TStyle* FStyleEnCours = nullptr;
  bool FEstThemeSombre = false;
  String FCollectionSegoeUIVariable;
  bool FStyleHookApplique = false;
  TCollectionIcones SVGIconImageCollectionClair;
};

// The module, created on first call.
inline TDataModuleTheme& DataModuleTheme() { return TDataModuleTheme::ObtenirInstance(); }

// The buttons' caption-to-icon table and its icon size, filled by each look.
struct TReferentielImages {
  std::vector<std::pair<String, String>> Entrees;
  int32_t Taille = 20;
  // By normalised caption: lower case, "&" and "." removed.
  String TrouverImage(const String& Libelle) const;
};
TReferentielImages& ReferentielImages();

// The sort icons: ascending, then descending.
std::vector<String>& ListeImagesTri();

// The carried styles, registered with the style manager.
void RecenserStylesTheme();

void D_Theme_Initialiser();
void D_Theme_Finaliser();
