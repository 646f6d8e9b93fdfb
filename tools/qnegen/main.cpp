// qnegen: builds a QNE layout from its text description (layouts/README.md),
// or prints a layout as text.
//   qnegen [--version N] [--zip] DESCRIPTION SORTIE.qne
//   qnegen [--version N] [--zip] --all DESCRIPTIONS SORTIES
//   qnegen --dump FICHIER.qne
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/U_Zip.h"
#include "layout/U_FormatQNE.h"
#include "platform/rtl/Exception.h"
#include "platform/winapi/Fichiers.h"

using namespace qne;

namespace {

// Not derived from std::exception, so main needs a separate catch for it. The text is the complete
// message shown to the user.
struct Erreur {
  std::string texte;
};

// Being noreturn, it can end a function such as Enumere that must otherwise return a value.
[[noreturn]] void Echec(int ligne, const std::string& texte) {
  throw Erreur{"ligne " + std::to_string(ligne) + " : " + texte};
}

// One line: a keyword, then key=value pairs and bare flags.
struct Ligne {
  int numero = 0;
  std::string motCle;
  std::string nom;  // the first bare word after band/break: the band's name
  std::map<std::string, std::string> valeurs;
  std::vector<std::string> drapeaux;
  // Names the code has asked for, whether or not the line holds them. Flags are stored with a "!"
  // in front, so that a flag and a key of the same name stay apart.
  std::map<std::string, bool> utilises;

  // Does not mark the key as used: a key tested here must still be read through Texte, Entier or a
  // helper built on them, or VerifierToutLu will refuse the line.
  bool A(const std::string& k) const { return valeurs.count(k) != 0; }
  std::string Texte(const std::string& k, const std::string& defaut = "") {
    utilises[k] = true;
    auto it = valeurs.find(k);
    return it == valeurs.end() ? defaut : it->second;
  }
  long Entier(const std::string& k, long defaut) {
    utilises[k] = true;
    auto it = valeurs.find(k);
    if (it == valeurs.end()) return defaut;
    char* fin = nullptr;
    long v = std::strtol(it->second.c_str(), &fin, 10);
    // strtol stops at the first character it can't use, so "12a" leaves fin on "a" and fails. The
    // empty text needs its own test, because there fin already points at the terminator.
    if (it->second.empty() || *fin) Echec(numero, "nombre attendu pour " + k + " (\"" + it->second + "\")");
    return v;
  }
  bool Drapeau(const std::string& d) {
    utilises["!" + d] = true;
    for (const auto& x : drapeaux)
      if (x == d) return true;
    return false;
  }
  // Must run after the line has been handled. The handlers ask for the names they know even when
  // absent, so whatever was not asked for is a typing error or does not apply: angle= on a "label"
  // is refused because it is read for "xlabel" alone.
  void VerifierToutLu() const {
    for (const auto& [k, v] : valeurs)
      if (!utilises.count(k)) Echec(numero, "propriété inconnue \"" + k + "\" pour " + motCle);
    for (const auto& d : drapeaux)
      if (!utilises.count("!" + d)) Echec(numero, "mot inconnu \"" + d + "\" pour " + motCle);
  }
};

// Works in two passes: first it cuts the text into words, honouring quotes, then it sorts the
// words into keyword, name, key=value pairs and flags. A "#" starts a comment just at the
// beginning of a word, so color=#FF0000 stays whole. A blank or comment line gives an empty
// motCle, which the caller skips.
Ligne Decouper(const std::string& texte, int numero) {
  Ligne l;
  l.numero = numero;
  size_t i = 0;
  // "\r" counts as a blank because the file is read in binary mode, which leaves it at the end of
  // lines written with CRLF.
  auto blanc = [&](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  std::vector<std::string> mots;
  std::vector<size_t> citations;  // where each word's first quoted part starts
  while (i < texte.size()) {
    while (i < texte.size() && blanc(texte[i])) ++i;
    if (i >= texte.size() || texte[i] == '#') break;
    std::string mot;
    // Stays npos for a word without quotes, so that any "=" in it comes before it in the
    // comparison made further down.
    size_t citation = std::string::npos;
    while (i < texte.size() && !blanc(texte[i])) {
      if (texte[i] == '"') {
        if (citation == std::string::npos) citation = mot.size();
        ++i;
        bool ferme = false;
        while (i < texte.size()) {
          char c = texte[i++];
          // A backslash takes the next character literally, which lets a value contain a quote or
          // a backslash.
          if (c == '\\' && i < texte.size()) {
            mot.push_back(texte[i++]);
          } else if (c == '"') {
            ferme = true;
            break;
          } else {
            mot.push_back(c);
          }
        }
        if (!ferme) Echec(numero, "guillemet non fermé");
        mot.push_back('\x01');  // marks a quoted value, even an empty one
      } else {
        mot.push_back(texte[i++]);
      }
    }
    mots.push_back(mot);
    citations.push_back(citation);
  }
  if (mots.empty()) return l;
  l.motCle = mots[0];
  for (size_t k = 1; k < mots.size(); ++k) {
    std::string m = mots[k];
    size_t eg = m.find('=');
    auto net = [](std::string s) {
      s.erase(std::remove(s.begin(), s.end(), '\x01'), s.end());
      return s;
    };
    // An "=" separates key and value if it stands before the first quote. In text="a=b" it is at 4
    // and the quote at 5, so this is a pair; in "a=b" it is at 1 and the quote at 0, so this is a
    // bare word. The test uses the word with its marks still in, since the positions refer to that
    // form. A repeated key keeps its last value.
    if (eg != std::string::npos && eg < citations[k]) {
      l.valeurs[net(m.substr(0, eg))] = net(m.substr(eg + 1));
    } else if (k == 1 && (l.motCle == "band" || l.motCle == "break")) {
      // The name must directly follow the keyword. A bare word placed after a key=value pair is
      // taken as a flag, and then refused as unknown.
      l.nom = net(m);
    } else {
      l.drapeaux.push_back(net(m));
    }
  }
  return l;
}

// Accepts a name from the list or its index: kind=detail and kind=2 both give 2. Names are matched
// with their exact case, and a value that is neither stops with the list of accepted names. The
// default applies when the key is absent, not when it is empty.
uint8_t Enumere(Ligne& l, const std::string& cle, const std::vector<std::string>& noms, uint8_t defaut) {
  if (!l.A(cle)) return defaut;
  std::string v = l.Texte(cle);
  for (size_t i = 0; i < noms.size(); ++i)
    if (noms[i] == v) return static_cast<uint8_t>(i);
  if (!v.empty() && std::all_of(v.begin(), v.end(), ::isdigit) && std::stoul(v) < noms.size())
    return static_cast<uint8_t>(std::stoul(v));
  std::string liste;
  for (const auto& n : noms) liste += (liste.empty() ? "" : ", ") + n;
  Echec(l.numero, "valeur \"" + v + "\" inconnue pour " + cle + " (" + liste + ")");
}

// In this table and the ones below, the position of a name is the value written to the layout, so
// entries must not be reordered or inserted in the middle. Positions 0, 4 and 5 are also tested by
// number in the code that follows.
const std::vector<std::string> kTypesBande = {"fdp",          "hautdepage",   "detail",         "basdepage",
                                              "debutrupture", "finrupture",   "complementaire", "enfant"};
const std::vector<std::string> kStyles = {
    "aucun",   "fdp",     "titre",   "titre1",  "titre2",  "titre3",  "titre4", "titre5",
    "texte1",  "texte2",  "texte3",  "texte4",  "texte5",  "nombre1", "nombre2", "nombre3",
    "nombre4", "nombre5", "forme1",  "forme2",  "forme3",  "forme4",  "forme5", "commentaire"};
const std::vector<std::string> kFormes = {"rectangle", "roundrect", "ellipse", "vgligne", "vdligne",
                                          "hhligne",   "hbligne",   "gdligne", "dgligne", "hgarc",
                                          "hdarc",     "bdarc",     "bgarc",   "points"};
const std::vector<std::string> kBrosses = {"solid", "clear", "horizontal", "vertical",
                                           "fdiagonal", "bdiagonal", "cross", "diagcross"};
const std::vector<std::string> kFormats = {
    "AlphaNum",           "Numerique",         "Monnetaire",    "Pourcentage",
    "MonnetaireSansZeroEtCts", "MonnetaireSansZero", "4Decimales", "MonnetaireSansCts",
    "MonnetaireCpt",      "MonnetaireSansZeroEtCtsCpt", "MonnetaireSansZeroCpt", "MonnetaireSansCtsCpt",
    "Personnalise",       "Date1",             "Date2",         "4DecimalesSansZeros",
    "3DecimalesSansZeros", "5Decimales"};
const std::vector<std::string> kNiveaux = {"dispo", "inter", "modif"};
const std::vector<std::string> kCalculs = {"aucun", "somme", "difference"};
const std::vector<std::string> kAlignements = {"left", "right", "center"};

// "#RRGGBB" or a plain number -> the stored 0x00BBGGRR value.
int32_t Couleur(Ligne& l, const std::string& cle, int32_t defaut) {
  if (!l.A(cle)) return defaut;
  std::string v = l.Texte(cle);
  if (v.size() == 7 && v[0] == '#') {
    char* fin = nullptr;
    unsigned long rgb = std::strtoul(v.c_str() + 1, &fin, 16);
    // The red and blue bytes change places: "#FF8000" is read as 0xFF8000 and stored as
    // 0x000080FF.
    if (*fin == 0) return static_cast<int32_t>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
  }
  // A malformed "#" value also arrives here and is refused as a number, so it never turns silently
  // into the default.
  return static_cast<int32_t>(l.Entier(cle, defaut));
}

String U(const std::string& s) { return rtl::FromUtf8(s); }

// A band with the elements described after it, in the order of the description.
struct Bande {
  TEnreg enreg;
  std::vector<TEnreg> items;
};

struct Modele {
  // Left empty when the layout line has no file=; the name then comes from the description file.
  std::string fichier;  // the layout's file name, for --all
  TEntete entete;
  std::vector<Bande> bandes;
  // The font that text elements start from. A "font" line changes it for the elements that follow,
  // not for those already read.
  TPolice police{0, u"Arial", 8, 0};
};

// Changes just what the line gives and leaves the rest of p as the caller set it. Styles are added
// as bits, bold 1, italic 2, underline 4, strikeout 8, so "bold underline" adds 5; an element can
// add a style to the inherited font but not remove one.
void LirePolice(Ligne& l, TPolice& p) {
  if (l.A("font")) p.Nom = U(l.Texte("font"));
  p.Taille = static_cast<int32_t>(l.Entier("size", p.Taille));
  p.Couleur = Couleur(l, "color", p.Couleur);
  const char* styles[] = {"bold", "italic", "underline", "strikeout"};
  for (int b = 0; b < 4; ++b)
    if (l.Drapeau(styles[b])) p.Style |= static_cast<uint8_t>(1 << b);
}

void Entete(Ligne& l, TEntete& h, std::string& fichier) {
  fichier = l.Texte("file");
  // With --all this name is appended to the output folder, so separators and the dot names are
  // refused to keep the result inside it.
  if (fichier.find_first_of("/\\") != std::string::npos || fichier == "." || fichier == "..")
    Echec(l.numero, "file= est un nom de fichier seul");
  h.NomEtat = U(l.Texte("name"));
  h.Auteur = U(l.Texte("author"));
  h.Commentaires = U(l.Texte("comments"));
  h.Alias = U(l.Texte("alias"));
  h.Table = U(l.Texte("table"));
  h.CheminCom = U(l.Texte("commentpath"));
  h.FichierCom = U(l.Texte("commentfile"));
  h.TypeAcces = Enumere(l, "access", {"normal", "enreg", "commentaire"}, taEnreg);
  h.Orientation = Enumere(l, "orientation", {"portrait", "landscape"}, 0);
  h.TailleGrille = static_cast<uint16_t>(l.Entier("grid", 1));
}

// Builds the band and appends it to the model, where it becomes the one that receives the next
// elements. Its default size depends on the orientation, so the layout line must have been read
// before.
void BandeDepuis(Ligne& l, Modele& m, bool rupture) {
  if (l.nom.empty()) Echec(l.numero, "nom de bande attendu");
  Bande b;
  TEnreg& e = b.enreg;
  e.Type = rupture ? teRupture : teBande;
  e.Nom = U(l.nom);
  // The defaults are positions in kTypesBande: "debutrupture" for a break, "detail" for a band.
  e.TypeBande = Enumere(l, "kind", kTypesBande, rupture ? 4 : 2);
  e.Color = Couleur(l, "color", 0x00FFFFFF);
  e.CodeEnreg = static_cast<int32_t>(l.Entier("code", 0));
  int largeur = m.entete.Orientation ? 1078 : 748;
  // Kind 0 covers a whole page by default: 748 x 1078 in portrait and 1078 x 748 in landscape.
  // Other kinds get a height of 64.
  long hauteur = l.Entier("height", e.TypeBande == 0 ? (m.entete.Orientation ? 748 : 1078) : 64);
  if (hauteur <= 0) Echec(l.numero, "hauteur de bande nulle ou négative");
  // left= and top= are read for the first band alone, so on a later band VerifierToutLu refuses
  // them. After a first band going from 0 to 64, the second one starts at 64.
  if (m.bandes.empty()) {
    e.Left = static_cast<int32_t>(l.Entier("left", 0));
    e.Top = static_cast<int32_t>(l.Entier("top", 0));
  } else {
    // Bands stack: only band 1's position counts, as the loader re-stacks them.
    e.Left = m.bandes.back().enreg.Left;
    e.Top = m.bandes.back().enreg.Bottom;
  }
  e.Right = e.Left + static_cast<int32_t>(l.Entier("width", largeur));
  e.Bottom = e.Top + static_cast<int32_t>(hauteur);
  if (rupture) {
    e.Champ = U(l.Texte("field"));
    e.NouvellePage = l.Drapeau("newpage");
    e.Lecture = l.Drapeau("lecture");
    // Needed for the start of a break; an end band may leave the field out.
    if (e.Champ.empty() && e.TypeBande == 4) Echec(l.numero, "une rupture demande field=");
  }
  m.bandes.push_back(std::move(b));
}

const std::map<std::string, uint8_t> kItems = {
    {"label", teLabel},       {"xlabel", teXLabel},       {"labelcourt", teLabelCourt}, {"shape", teShape},
    {"ligne", teLigneDer},    {"image", teImage},         {"ole", teOle},               {"dyna", teDyna},
    {"systeme", teSysteme},   {"rubrique", teRubrique},   {"calcul", teCalcul},         {"calculdyna", teCalculDyna},
    {"chart", teChart},       {"commentaire", teCommentaire}, {"bouton", teBouton},
};

// Adds an element to the last band read. Keys are asked for according to the type, and that choice
// alone decides which keys are legal on the line, so a new property has to be read in the block of
// the types that own it.
void ItemDepuis(Ligne& l, Modele& m, uint8_t type) {
  if (m.bandes.empty()) Echec(l.numero, "un élément doit suivre une bande");
  Bande& b = m.bandes.back();
  TEnreg e;
  e.Type = type;
  long x = l.Entier("x", 0), y = l.Entier("y", 0), w = l.Entier("w", 80), h = l.Entier("h", 16);
  long largeur = b.enreg.Right - b.enreg.Left, hauteur = b.enreg.Bottom - b.enreg.Top;
  // Positions on the line are relative to the band. In a band 748 wide, the default width of 80
  // fits up to x=668, where 668 + 80 = 748, and is refused from 669.
  if (x < 0 || y < 0 || w < 5 || h < 5 || x + w > largeur || y + h > hauteur)
    Echec(l.numero, "l'élément sort de sa bande (" + std::to_string(largeur) + " x " + std::to_string(hauteur) +
                        ") ou mesure moins de 5 unités");
  // Stored positions are relative to the layout, not the band: y=10 in a band whose top is 64
  // gives 74.
  e.Left = b.enreg.Left + static_cast<int32_t>(x);
  e.Top = b.enreg.Top + static_cast<int32_t>(y);
  e.Right = e.Left + static_cast<int32_t>(w);
  e.Bottom = e.Top + static_cast<int32_t>(h);
  e.AncreStyle = Enumere(l, "style", kStyles, 0);
  bool texte = type == teLabel || type == teXLabel || type == teLabelCourt || EstChampDynamique(type);
  if (texte) {
    // The current font is copied first and then adjusted, so that the changes on this line stay
    // with this element.
    e.Police = m.police;
    LirePolice(l, e.Police);
    // Giving a background is what makes the text opaque; there is no separate flag for it.
    e.Transparent = !l.A("bg");
    e.Color = Couleur(l, "bg", 0x00FFFFFF);
    e.AutoSize = l.Drapeau("autosize");
    if (type != teXLabel) e.Alignment = Enumere(l, "align", kAlignements, 0);
    e.Caption = U(l.Texte("text"));
  }
  if (type == teXLabel) e.Angle = static_cast<int32_t>(l.Entier("angle", 90));
  if (EstChampDynamique(type)) {
    e.Code = U(l.Texte("code"));
    if (e.Code.empty()) Echec(l.numero, "code= attendu");
    // The placeholder depends on the key being absent, not on the caption being empty: text=""
    // keeps an empty caption, while no text= at all gives the code in brackets.
    if (!l.A("text")) e.Caption = u"[" + e.Code + u"]";
    e.TypeChamp = Enumere(l, "format", kFormats, 0);
    e.FormatPerso = U(l.Texte("custom"));
    e.NiveauTab = Enumere(l, "level", kNiveaux, 0);
  }
  if (type == teRubrique) e.TailleChamp = static_cast<uint8_t>(l.Entier("length", 0));
  if (type == teCalcul || type == teCalculDyna) {
    e.Regle = U(l.Texte("rule"));
    e.TypeCalcul = Enumere(l, "sum", kCalculs, 0);
  }
  if (type == teCalculDyna) e.ChampDeFusion = U(l.Texte("target"));
  if (type == teShape || type == teLigneDer || type == teCommentaire) {
    // The defaults are table positions: 6 is "hbligne" for a "ligne" element, 0 is "rectangle" for
    // the others, and brush 1 is "clear".
    e.Shape = Enumere(l, "shape", kFormes, type == teLigneDer ? 6 : 0);
    e.BrushStyle = Enumere(l, "brush", kBrosses, 1);
    e.Contour = static_cast<int32_t>(l.Entier("pen", 1));
    e.Color = Couleur(l, "fill", 0x00FFFFFF);
    e.CouleurCrayon = Couleur(l, "pencolor", 0);
  }
  // This type has also been through the shape block above, so it has both a frame and a font.
  // fill= sets its background and color= its text.
  if (type == teCommentaire) {
    e.Police = m.police;
    LirePolice(l, e.Police);
    e.Chemin = U(l.Texte("path"));
    e.Fichier = U(l.Texte("file"));
    e.Alignement = Enumere(l, "align", kAlignements, 0);
  }
  if (type == teImage || type == teOle) {
    e.NomFichier = U(l.Texte("file"));
    e.Transparence = l.Drapeau("transparent");
    if (type == teOle) e.AutoSize = l.Drapeau("autosize");
  }
  if (type == teBouton) {
    e.Libelle = U(l.Texte("text"));
    e.Instructions = U(l.Texte("instructions"));
  }
  if (type == teChart) {
    e.Titre = U(l.Texte("title"));
    e.Legende = l.Drapeau("legend");
    e.Pourcentage3D = static_cast<int32_t>(l.Entier("depth", 0));
    e.CouleurFond = Couleur(l, "bg", 0x00FFFFFF);
    e.CouleurVolet = Couleur(l, "panel", 0x00FFFFFF);
    e.Series = rtl::ToAnsi(U(l.Texte("series")));
  }
  b.items.push_back(std::move(e));
}

// Reads a description line by line into a model and stops at the first error. The line number is
// counted before any line is skipped, so messages match what an editor shows.
Modele Lire(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  if (!f) throw Erreur{"description introuvable : " + chemin};
  Modele m;
  // Repeats the defaults of Entete for a description that has no layout line, since Entete is then
  // not called.
  m.entete.TypeAcces = taEnreg;
  m.entete.TailleGrille = 1;
  std::string texte;
  int numero = 0;
  bool entete = false;
  while (std::getline(f, texte)) {
    ++numero;
    Ligne l = Decouper(texte, numero);
    if (l.motCle.empty()) continue;
    if (l.motCle == "layout") {
      // Refused once a band exists because bands take their default size from the orientation when
      // they are read, and would not be resized afterwards.
      if (entete || !m.bandes.empty()) Echec(numero, "layout doit être la première ligne, une seule fois");
      Entete(l, m.entete, m.fichier);
      entete = true;
    } else if (l.motCle == "font") {
      // Name, size and colour carry over from the previous font line but the style does not: after
      // "font bold", a line "font size=10" gives plain text.
      m.police = TPolice{0, m.police.Nom, m.police.Taille, m.police.Couleur};
      LirePolice(l, m.police);
    } else if (l.motCle == "band" || l.motCle == "break") {
      BandeDepuis(l, m, l.motCle == "break");
    } else if (kItems.count(l.motCle)) {
      ItemDepuis(l, m, kItems.at(l.motCle));
    } else {
      Echec(numero, "mot-clé inconnu \"" + l.motCle + "\"");
    }
    l.VerifierToutLu();
  }
  // Compares totals over the whole description, not the pairing or the order. Extra end bands are
  // accepted; a start without a matching number of ends is not.
  int debuts = 0, fins = 0;
  for (const auto& b : m.bandes) {
    if (b.enreg.TypeBande == 4) ++debuts;
    if (b.enreg.TypeBande == 5) ++fins;
  }
  if (debuts > fins) throw Erreur{"chaque bande de début de rupture demande sa bande de fin"};
  return m;
}

// The designer's saving order: each band and its items, formula fields and
// charts held back to the end (formulas first), so that they find their operands.
std::string Ecrire(const Modele& m, int version) {
  std::string sortie;
  EcrireEntete(sortie, m.entete, version);
  // Filled across all the bands and written once after the last one, so a formula in the first
  // band comes after the elements of every other band.
  std::vector<TEnreg> calculs, graphes;
  for (const auto& b : m.bandes) {
    EcrireEnreg(sortie, b.enreg, version);
    // Taken by copy because the level may be changed below while the model stays const.
    for (TEnreg e : b.items) {
      if (e.Type == teCalcul || e.Type == teCalculDyna) {
        calculs.push_back(e);
      } else if (e.Type == teChart) {
        graphes.push_back(e);
      } else {
        // A "rubrique" in a break band is written with level 0, whatever level= said in the
        // description.
        if (e.Type == teRubrique && b.enreg.Type == teRupture) e.NiveauTab = 0;
        EcrireEnreg(sortie, e, version);
      }
    }
  }
  for (const auto& e : calculs) EcrireEnreg(sortie, e, version);
  for (const auto& e : graphes) EcrireEnreg(sortie, e, version);
  return sortie;
}

// Adds quotes for display without escaping the ones inside, so the result is meant for reading.
std::string A(const String& s) { return "\"" + rtl::ToUtf8(s) + "\""; }

// Prints one line for the header, then one per record in the order of the file, which makes the
// saving order visible. Types, kinds and formats appear as their stored numbers and not as the
// words of a description, so the output can't be fed back as input.
void Dump(const std::string& chemin) {
  TModele m = LireModele(rtl::FromUtf8(chemin));
  const TEntete& h = m.Entete;
  std::printf("version %d name=%s author=%s access=%d orientation=%d alias=%s table=%s grid=%d commentfile=%s\n",
              m.Version, A(h.NomEtat).c_str(), A(h.Auteur).c_str(), h.TypeAcces, h.Orientation, A(h.Alias).c_str(),
              A(h.Table).c_str(), h.TailleGrille, A(h.FichierCom).c_str());
  for (const TEnreg& e : m.Enregs) {
    std::printf("%2d (%d,%d)-(%d,%d)", e.Type, e.Left, e.Top, e.Right, e.Bottom);
    if (e.Type == teBande || e.Type == teRupture)
      std::printf(" band=%s kind=%d field=%s", A(e.Nom).c_str(), e.TypeBande, A(e.Champ).c_str());
    if (!e.Caption.empty()) std::printf(" text=%s", A(e.Caption).c_str());
    if (EstChampDynamique(e.Type)) std::printf(" code=%s format=%d level=%d", A(e.Code).c_str(), e.TypeChamp, e.NiveauTab);
    if (!e.Regle.empty()) std::printf(" rule=%s", A(e.Regle).c_str());
    if (!e.Police.Nom.empty()) std::printf(" font=%s size=%d style=%d", A(e.Police.Nom).c_str(), e.Police.Taille, e.Police.Style);
    if (e.AncreStyle) std::printf(" anchor=%d", e.AncreStyle);
    std::printf("\n");
  }
}

// Returns 2 so that main can hand it on directly; failures while working give 1.
int Usage() {
  std::fprintf(stderr,
               "usage : qnegen [--version N] [--zip] DESCRIPTION SORTIE.qne\n"
               "        qnegen [--version N] [--zip] --all DOSSIER_DESCRIPTIONS DOSSIER_SORTIE\n"
               "        qnegen --dump FICHIER.qne\n");
  return 2;
}

// Writes the layout, zipped as the designer does when asked: the layout
// under its own name, no password.
bool Produire(const Modele& m, int version, bool zip, const std::string& sortie) {
  // The content is complete in memory before any output is touched, so an error while building it
  // leaves an existing file as it was.
  std::string contenu = Ecrire(m, version);
  if (!zip) {
    EcrireFichierAtomique(rtl::FromUtf8(sortie), contenu);
    return true;
  }
  // mkdtemp replaces the six X in place, which is why it is given the writable buffer of the
  // string.
  std::string dossier = winapi::RepertoireTemporaireNatif() + "/qnegenXXXXXX";
  if (!::mkdtemp(dossier.data())) throw Erreur{"dossier temporaire indisponible"};
  // The temporary file takes the final file name, since the archive should hold the layout under
  // that name. With no "/" in the path, find_last_of gives npos, npos + 1 wraps to 0 and the whole
  // text is kept.
  std::string brut = dossier + "/" + sortie.substr(sortie.find_last_of('/') + 1);
  bool ok = false;
  try {
    EcrireFichierAtomique(rtl::FromUtf8(brut), contenu);
    ok = ZYMZip::ArchiverFichier(rtl::FromUtf8(sortie), rtl::FromUtf8(brut), u"", u"", u"", false);
  } catch (...) {
    // The folder goes on the error path as well, and the error continues to main, which prints it.
    std::filesystem::remove_all(dossier);
    throw;
  }
  std::filesystem::remove_all(dossier);
  // A false result from the archiver raises no message here; it reaches the user as exit code 1.
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  int version = VersionCourante;
  bool zip = false, dump = false, tous = false;
  std::vector<std::string> fichiers;
  for (size_t i = 0; i < args.size(); ++i) {
    // As the last argument, "--version" has no value and falls through to the unknown option test,
    // which shows the usage. A value that is not a number becomes 0 in atoi and is refused by the
    // range test.
    if (args[i] == "--version" && i + 1 < args.size()) {
      version = std::atoi(args[++i].c_str());
      if (version < 4 || version > VersionCourante) return Usage();
    } else if (args[i] == "--zip") {
      zip = true;
    } else if (args[i] == "--dump") {
      dump = true;
    } else if (args[i] == "--all") {
      tous = true;
    } else if (args[i].rfind("--", 0) == 0) {
      return Usage();
    } else {
      fichiers.push_back(args[i]);
    }
  }
  try {
    if (dump) {
      // Takes a single file; --version and --zip are accepted beside it but have no effect.
      if (fichiers.size() != 1) return Usage();
      Dump(fichiers[0]);
      return 0;
    }
    if (fichiers.size() != 2) return Usage();
    if (!tous) return Produire(Lire(fichiers[0]), version, zip, fichiers[1]) ? 0 : 1;
    std::vector<std::filesystem::path> descriptions;
    for (const auto& d : std::filesystem::directory_iterator(fichiers[0]))
      if (d.path().extension() == ".txt") descriptions.push_back(d.path());
    // directory_iterator gives no fixed order. Sorting makes runs repeatable, including which
    // faulty description is reported first.
    std::sort(descriptions.begin(), descriptions.end());
    std::filesystem::create_directories(fichiers[1]);
    for (const auto& d : descriptions) {
      Modele m;
      try {
        m = Lire(d.string());
      } catch (const Erreur& e) {
        // Echec knows the line but not the file, so the name is put in front here: "etat.txt,
        // ligne 12 : ...".
        throw Erreur{d.filename().string() + ", " + e.texte};
      }
      // Without file=, "etat.txt" produces "etat.qne".
      std::string nom = m.fichier.empty() ? d.stem().string() + ".qne" : m.fichier;
      // The first failure ends the run; layouts written before it stay in the output folder.
      if (!Produire(m, version, zip, fichiers[1] + "/" + nom)) return 1;
    }
    return 0;
  } catch (const Erreur& e) {
    std::fprintf(stderr, "qnegen : %s\n", e.texte.c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qnegen : %s\n", rtl::ToUtf8(rtl::ExceptionMessage(e)).c_str());
    return 1;
  }
}
