/*
 * Loads layouts into lists of bands and items, saves them back in the QNE format, and writes
 * printed pages as numbered files. Charger checks the file names, then reads a QNE model or builds
 * an empty one around an Excel, Word or PDF document, applies the style file and finally attaches
 * the items to their bands. The lists Composants and Bandes must be set before it runs, by
 * SetImpressionQNE or by hand. Saving goes the other way: ClasserComposants flattens the bands
 * into one ordered list and EcrireComposant turns each entry into a record, as it also does for
 * printed pages.
 */
#include "layout/U_FichiersEditeur.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "layout/U_ChampDynamique.h"
#include "platform/winapi/Fichiers.h"

namespace {

// Indexed by record type and filled by EnregistrerClasseComposant, for types that Instancier does
// not build itself.
std::array<TCreateurComposant, 18> g_createurs{};
std::unique_ptr<TIVFImprimante> g_imprimante_fichiers;

// Keeps the code and argument of the format error. The cast relies on both code enumerations using
// the same numbers.
[[noreturn]] void Relancer(const qne::EFormat& e) {
  throw EMoteurImpression(static_cast<TCodeErreur>(e.CodeErreur), e.Argument);
}

template <class T>
std::unique_ptr<TCComposant> Nouveau() {
  return std::make_unique<T>();
}

// The built-in classes come first, so a creator registered for one of these types is not called. A
// type with neither a case nor a creator counts as a damaged file.
std::unique_ptr<TCComposant> Instancier(uint8_t type) {
  switch (type) {
    case qne::teLabel: return Nouveau<TCLabel>();
    case qne::teShape: return Nouveau<TCShape>();
    case qne::teImage: return Nouveau<TCImage>();
    case qne::teXLabel: return Nouveau<TCXLabel>();
    case qne::teBande: return Nouveau<TCBande>();
    case qne::teRupture: return Nouveau<TCRupture>();
    case qne::teLabelCourt: return Nouveau<TCLabelCourt>();
    case qne::teLigneDer: return Nouveau<TCLigneDer>();
    case qne::teBouton: return Nouveau<TCBouton>();
    case qne::teOle: return Nouveau<TCOle>();
    case qne::teRubrique: return Nouveau<TCRubrique>();
    case qne::teCalcul: return Nouveau<TCCalcul>();
    case qne::teSysteme: return Nouveau<TCSysteme>();
    case qne::teCalculDyna: return Nouveau<TCCalculDyna>();
    case qne::teDyna: return Nouveau<TCDyna>();
    default:
      break;
  }
  if (type < g_createurs.size() && g_createurs[type]) return g_createurs[type]();
  throw EMoteurImpression(ceFichierEndommage, u"");
}

bool EstBande(const TCComposant& c) { return dynamic_cast<const TCBande*>(&c) != nullptr; }

// Items are handed to the lists, which own them from then on.
template <class L>
void Confier(L& liste, std::unique_ptr<TCComposant> c) {
  liste.Ajoute(c.release());
}

// Both separators count: "a/b\c.qne" gives "c.qne", and a name without a separator comes back
// unchanged.
String NomSeul(const String& p) {
  size_t cut = p.find_last_of(u"/\\");
  return cut == String::npos ? p : p.substr(cut + 1);
}

String Dossier(const String& p) {
  size_t cut = p.find_last_of(u"/\\");
  return cut == String::npos ? String() : p.substr(0, cut);
}

bool Existe(const String& fichier) { return winapi::FichierExiste(fichier) && !winapi::RepertoireExiste(fichier); }

}  // namespace

// ---------------------------------------------------------------- headers

TEnregHeader VersEnregHeader(const qne::TEntete& e) {
  TEnregHeader h;
  h.TypeAcces = static_cast<TTypeAcces>(e.TypeAcces);
  h.UtiliserMDP = e.UtiliserMDP;
  h.NomEtat = e.NomEtat;
  h.Auteur = e.Auteur;
  h.MDP = e.MDP;
  h.Commentaires = e.Commentaires;
  h.Alias = e.Alias;
  h.Table = e.Table;
  h.CheminCom = e.CheminCom;
  h.FichierCom = e.FichierCom;
  // Only 1 means landscape; any other stored value loads as portrait and is therefore saved as 0
  // by VersEntete.
  h.Orientation = e.Orientation == 1 ? poLandscape : poPortrait;
  h.TailleGrille = e.TailleGrille;
  return h;
}

qne::TEntete VersEntete(const TEnregHeader& h) {
  qne::TEntete e;
  e.TypeAcces = static_cast<uint8_t>(h.TypeAcces);
  e.UtiliserMDP = h.UtiliserMDP;
  e.NomEtat = h.NomEtat;
  e.Auteur = h.Auteur;
  e.MDP = h.MDP;
  e.Commentaires = h.Commentaires;
  e.Alias = h.Alias;
  e.Table = h.Table;
  e.CheminCom = h.CheminCom;
  e.FichierCom = h.FichierCom;
  e.Orientation = h.Orientation == poLandscape ? 1 : 0;
  e.TailleGrille = h.TailleGrille;
  return e;
}

int VersionFichierQNE(const String& fichier) { return qne::VersionFichier(fichier); }

// The header is assigned after the read has succeeded, so an exception leaves the caller's header
// as it was.
void LireEnteteQNE(int version, qne::TLecteur& lecteur, TEnregHeader& header) {
  qne::TEntete e;
  qne::LireEntete(version, lecteur, e);
  header = VersEnregHeader(e);
}

void EcrireEnteteQNE(std::string& sortie, const TEnregHeader& header) {
  qne::EcrireEntete(sortie, VersEntete(header));
}

// ---------------------------------------------------------------- records

void EnregistrerClasseComposant(uint8_t typeEnreg, TCreateurComposant createur) {
  // A type beyond the table is ignored without an error; registering a type again replaces its
  // creator.
  if (typeEnreg < g_createurs.size()) g_createurs[typeEnreg] = createur;
}

// Whatever standard exception occurs while building or filling the item, the caller sees one
// error, a damaged file, and the unique_ptr frees the half-filled item.
std::unique_ptr<TCComposant> CreerComposant(TChargerQNE& chargeur, const qne::TEnreg& enreg) {
  try {
    std::unique_ptr<TCComposant> c = Instancier(enreg.Type);
    c->ImpressionQNE = chargeur.ImpressionQNE();
    // The format has converted older bodies; the item reads the current one.
    std::string corps = qne::CopierEnreg(enreg);
    c->Coller(reinterpret_cast<const uint8_t*>(corps.data()), corps.size());
    return c;
  } catch (const std::exception&) {
    throw EMoteurImpression(ceFichierEndommage, u"");
  }
}

// Takes the next record from the reader, then builds its item with CreerComposant; a failure in
// either step is reported as a damaged file.
std::unique_ptr<TCComposant> LireComposant(TChargerQNE& chargeur, int version, qne::TLecteur& lecteur) {
  qne::TEnreg e;
  try {
    e = qne::LireEnreg(version, lecteur);
  } catch (const std::exception&) {
    throw EMoteurImpression(ceFichierEndommage, u"");
  }
  return CreerComposant(chargeur, e);
}

// A record is the type byte followed directly by the body; no length is added here.
void EcrireComposant(std::string& sortie, const TCComposant& composant) {
  TCorpsEnreg corps = composant.Copier();
  sortie.push_back(static_cast<char>(composant.TypeEnreg()));
  sortie.append(reinterpret_cast<const char*>(corps.data()), corps.size());
}

// ---------------------------------------------------------------- loading

void TChargerQNE::SetImpressionQNE(TImpressionQNE* moteur) {
  moteur_ = moteur;
  // A null engine is stored, but the lists and file names set earlier stay in place.
  if (!moteur) return;
  // These point at the engine's own lists, so loading fills the engine directly.
  Composants = &moteur->Composants();
  Bandes = &moteur->Bandes();
  Fichier = moteur->FichierSource();
  FichierStyle = moteur->FichierStyle;
}

// Has two modes. With a null cible it loads the main model into the loader's lists. Otherwise it
// reads a style file: bands are dropped, page backgrounds go into the main item list, and the
// other items go to cible for AppliquerStyle. Returns true when no item carries a style anchor.
bool LireFichierQNE(TChargerQNE& chargeur, const String& fichier, TListeComposants* cible, const String& source) {
  qne::TModele modele;
  try {
    modele = qne::LireModele(fichier);
  } catch (const qne::EFormat& e) {
    Relancer(e);
  }
  if (!cible) chargeur.Header = VersEnregHeader(modele.Entete);
  // Every record is read before any item is placed: a damaged file leaves
  // nothing half loaded behind.
  std::vector<std::unique_ptr<TCComposant>> items;
  for (const qne::TEnreg& e : modele.Enregs) items.push_back(CreerComposant(chargeur, e));
  bool sansAncre = true;
  // Successive backgrounds go in at 1, 2, 3 and so keep the order they have in the style file.
  int positionStyle = 1;
  for (auto& item : items) {
    // Tested before the item is placed or dropped, so a background discarded below still counts as
    // an anchor and Charger still reads the style file that replaces it.
    if (item->AncreStyle != esAucun) sansAncre = false;
    if (!cible) {
      if (EstBande(*item)) {
        chargeur.Bandes->Ajoute(static_cast<TCBande*>(item.release()), true);
      } else if (item->AncreStyle == esFDP && !chargeur.FichierStyle.empty()) {
        item.reset();  // the style file gives the page background
      } else {
        Confier(*chargeur.Composants, std::move(item));
      }
      continue;
    }
    if (EstBande(*item)) {
      item.reset();
    } else if (item->AncreStyle == esFDP) {
      auto* ole = dynamic_cast<TCOle*>(item.get());
      // Without a source document there is nothing to load into the style's OLE background, so it
      // is left out.
      if (ole && source.empty()) {
        item.reset();
        continue;
      }
      if (ole) {
        ole->SetAutoSize(true);
        ole->ChargerOle(source);
      }
      // The mark makes AppliquerStyle pass over this item, which already comes from the style
      // file.
      item->ComposantStyle = true;
      chargeur.Composants->Insere(positionStyle++, item.release());
    } else {
      Confier(*cible, std::move(item));
    }
  }
  return sansAncre;
}

// Gives a document that is not a QNE model the minimum layout: a default header, one page
// background band and, without a style file, an OLE item showing the document.
void InitialiserModeleVide(TChargerQNE& chargeur) {
  chargeur.Header = TEnregHeader();
  chargeur.Header.TypeAcces = taEnreg;
  chargeur.Header.Orientation = poPortrait;
  auto bande = std::make_unique<TCBande>();
  bande->ImpressionQNE = chargeur.ImpressionQNE();
  bande->SetTypeBande(tbFDP);
  bande->SetBounds(0, 0, 748, 1078);
  chargeur.Bandes->Ajoute(bande.release(), true);
  // With a style file, LireFichierQNE loads an Excel or Word document into the style's own OLE
  // background instead.
  if (!chargeur.FichierStyle.empty()) return;
  auto ole = std::make_unique<TCOle>();
  ole->ImpressionQNE = chargeur.ImpressionQNE();
  ole->SetAutoSize(true);
  ole->FeuilleExcelComplete = true;
  ole->ChargerOle(chargeur.Fichier);
  Confier(*chargeur.Composants, std::move(ole));
}

// Pairs items by anchor, and the first style item with the same anchor wins. Looks are copied only
// between two labels or two shapes; other pairs are left alone.
void AppliquerStyle(TChargerQNE& chargeur, TListeComposants& style) {
  for (TCComposant* c : *chargeur.Composants) {
    if (c->AncreStyle == esAucun || c->ComposantStyle) continue;
    TCComposant* modele = nullptr;
    for (TCComposant* s : style)
      if (s->AncreStyle == c->AncreStyle) {
        modele = s;
        break;
      }
    if (!modele) continue;
    auto* label = dynamic_cast<TCLabel*>(c);
    auto* labelStyle = dynamic_cast<TCLabel*>(modele);
    auto* forme = dynamic_cast<TCShape*>(c);
    auto* formeStyle = dynamic_cast<TCShape*>(modele);
    if (label && labelStyle) {
      // Font heights can be negative, so sizes are compared without their sign.
      int avant = std::abs(label->Font.Height);
      label->Font = labelStyle->Font;
      label->Color = labelStyle->Color;
      label->Transparent = labelStyle->Transparent;
      int apres = std::abs(label->Font.Height);
      // Keeps the bottom of the text in place: going from height 12 to 16 moves a label at Top 100
      // up to 96.
      if (apres != avant) label->Top += avant - apres;
    } else if (forme && formeStyle) {
      forme->Brush = formeStyle->Brush;
      forme->Pen = formeStyle->Pen;
      // Only a rectangle takes rounded corners from the style; every other shape keeps its own
      // form.
      if (forme->Shape() == cstRectangle && formeStyle->Shape() == cstRoundRect) forme->SetShape(cstRoundRect);
    }
  }
}

// Finds a file whose name differs from the given one only by case. The exact name is tried first,
// and only the last part of the path is corrected, so the folder must already match. When nothing
// fits, the name comes back unchanged and the caller reports the missing file.
String ResoudreCasseFichier(const String& fichier) {
  if (fichier.empty() || Existe(fichier)) return fichier;
  String dossier = Dossier(fichier);
  String nom = NomSeul(fichier);
  std::string natif = winapi::CheminNatif(dossier.empty() ? String(u".") : dossier);
  DIR* d = ::opendir(natif.c_str());
  if (!d) return fichier;
  String trouve;
  int nombre = 0;
  while (dirent* e = ::readdir(d)) {
    String n = winapi::CheminSysteme(e->d_name);
    if (rtl::AnsiSameText(n, nom)) {
      trouve = n;
      ++nombre;
    }
  }
  ::closedir(d);
  // Two names that differ only by case: no guess.
  if (nombre != 1) return fichier;
  return dossier.empty() ? trouve : dossier + u"/" + trouve;
}

void TChargerQNE::Charger() {
  // A name starting with "*" skips the lookup and existence checks, for the style file too.
  bool quickRep = !Fichier.empty() && Fichier[0] == u'*';
  if (!quickRep) {
    Fichier = ResoudreCasseFichier(Fichier);
    if (!Existe(Fichier)) throw EMoteurImpression(ceOuvertureImpossible, Fichier);
    if (!FichierStyle.empty()) {
      FichierStyle = ResoudreCasseFichier(FichierStyle);
      if (!Existe(FichierStyle)) throw EMoteurImpression(ceOuvertureImpossible, FichierStyle);
    }
  }
  TFormatEtat type = TypeFichierEtat(Fichier);
  bool appliquer = false;
  if (type == feQNE) {
    bool sansAncre = LireFichierQNE(*this, Fichier, nullptr, String());
    // A model without any anchor has nothing to match against a style, so the style file is not
    // even read.
    appliquer = !FichierStyle.empty() && !sansAncre;
  } else if (type == feExcel || type == feWord || type == fePDF) {
    InitialiserModeleVide(*this);
    appliquer = !FichierStyle.empty();
  }
  if (appliquer) {
    TListeComposants style;
    try {
      // Only Excel and Word documents are passed on as the content of the style's OLE background.
      String source = (type == feExcel || type == feWord) ? Fichier : String();
      LireFichierQNE(*this, FichierStyle, &style, source);
      if (style.NbComposants() > 0) AppliquerStyle(*this, style);
    } catch (...) {
      // The temporary list holds the style items, so they are destroyed on failure as well as
      // after use. Backgrounds already moved to Composants are not among them.
      style.DetruireComposants();
      throw;
    }
    style.DetruireComposants();
  }
  // Comes last so that the bands see the items the style pass added or moved.
  Bandes->TrouverComposantsEnfants(*Composants);
}

void ChargerImpression(TImpressionQNE& moteur) {
  TChargerQNE chargeur;
  chargeur.SetImpressionQNE(&moteur);
  chargeur.Charger();
  // Bands and items went straight into the engine's lists; the header is what remains to hand
  // over.
  moteur.Header = chargeur.Header;
}

// Fills lists that belong to the caller. If loading throws, header is unchanged but the lists may
// already hold entries, which the caller must free as PoliceCommentaire does.
void ChargerModele(const String& fichier, TEnregHeader& header, TListeBandes& bandes, TListeComposants& composants,
                   const String& fichierStyle) {
  TChargerQNE chargeur;
  chargeur.Fichier = fichier;
  chargeur.FichierStyle = fichierStyle;
  chargeur.Bandes = &bandes;
  chargeur.Composants = &composants;
  chargeur.Charger();
  header = chargeur.Header;
}

// Loads the whole model just to copy the font of the first label anchored as a comment; the result
// is empty when there is none. Everything loaded is freed on both paths.
std::optional<canvas::TFont> PoliceCommentaire(const String& fichier) {
  TListeBandes bandes;
  TListeComposants composants;
  TEnregHeader header;
  // Items belong to the item list; the bands only refer to them.
  auto liberer = [&]() {
    // Emptied first, so that no band still refers to an item once the items are destroyed.
    for (int i = 1; i <= bandes.NbComposants(); ++i) bandes.LBande(i)->ComposantsEnfants().ToutEffacer();
    composants.DetruireComposants();
    bandes.DetruireComposants();
  };
  std::optional<canvas::TFont> police;
  try {
    ChargerModele(fichier, header, bandes, composants, String());
    for (TCComposant* c : composants)
      if (auto* l = dynamic_cast<TCLabel*>(c); l && l->AncreStyle == esCommentaire) {
        police = l->Font;
        break;
      }
  } catch (...) {
    liberer();
    throw;
  }
  liberer();
  return police;
}

// ---------------------------------------------------------------- saving

void ClasserComposants(TListeComposants& liste, TListeBandes& bandes, bool avecBandes) {
  // The list is rebuilt from the bands alone, so an item that no band holds does not appear in it.
  liste.ToutEffacer();
  // Calculations, then charts, are held back to the end. Band A with a calculation and label L1,
  // then band B with a chart and label L2, gives A, L1, B, L2, calculation, chart when bands are
  // included.
  std::vector<TCComposant*> calculs, graphes;
  for (int i = 1; i <= bandes.NbComposants(); ++i) {
    TCBande* b = bandes.LBande(i);
    if (avecBandes) liste.Ajoute(b);
    bool rupture = dynamic_cast<TCRupture*>(b) != nullptr;
    for (TCComposant* c : b->ComposantsEnfants()) {
      TTypeEnreg t = c->TypeEnreg();
      if (dynamic_cast<TCCalcul*>(c)) {
        calculs.push_back(c);
      } else if (t == teChart) {
        graphes.push_back(c);
      } else {
        // This changes the item itself, not just what gets written.
        if (auto* r = dynamic_cast<TCRubrique*>(c); r && rupture) r->NiveauTab = ntDispo;
        liste.Ajoute(c);
      }
    }
  }
  for (TCComposant* c : calculs) liste.Ajoute(c);
  for (TCComposant* c : graphes) liste.Ajoute(c);
}

// The whole file is built in memory and written in one atomic step, so an item that fails to
// serialize leaves the existing file untouched. Each standard exception becomes a write error
// naming the file.
void EnregistrerModele(const String& fichier, const TEnregHeader& header, TListeBandes& bandes) {
  try {
    std::string sortie;
    EcrireEnteteQNE(sortie, header);
    TListeComposants ordre;
    ClasserComposants(ordre, bandes, true);
    for (TCComposant* c : ordre) EcrireComposant(sortie, *c);
    // The list only borrowed the bands and items, so it lets go of them without destroying them.
    ordre.ToutEffacer();
    qne::EcrireFichierAtomique(fichier, sortie);
  } catch (const std::exception&) {
    throw EMoteurImpression(ceEcritureImpossible, fichier);
  }
}

// ---------------------------------------------------------------- pages

void TIVFImprimante::DebutDocument(const String& nom, const TEnregHeader& header) {
  nom_ = nom;
  header_ = header;
  // Pages are numbered from 1, and the number ends the file name: nom.qne1, nom.qne2.
  NbPages = 1;
  OuvrirPage();
}

void TIVFImprimante::OuvrirPage() {
  page_.clear();
  // Each page starts with the full header, so every page file can be read on its own.
  EcrireEnteteQNE(page_, header_);
  ouverte_ = true;
}

// A page is written whole when it closes, so a page file is never partial.
void TIVFImprimante::FermerPage() {
  // Closing twice is harmless: the second call writes nothing.
  if (!ouverte_) return;
  // Cleared before the write, so if that throws, a later close does not try the same page again.
  ouverte_ = false;
  qne::EcrireFichierAtomique(nom_ + u".qne" + rtl::IntToStr(NbPages), page_);
  page_.clear();
}

void TIVFImprimante::NouvellePage() {
  // Must precede the increment, because the closing page takes its file name from NbPages.
  FermerPage();
  ++NbPages;
  OuvrirPage();
}

void TIVFImprimante::Imprimer(const TCComposant& composant) {
  // Items are accepted only while a page is open, that is after DebutDocument and before
  // FinDocument.
  if (!ouverte_) throw rtl::EInOutError(u"Fichier non ouvert", 103);
  EcrireComposant(page_, composant);
}

// Writes the last page; NbPages then still holds the number of pages.
void TIVFImprimante::FinDocument() { FermerPage(); }

// Creates the printer on first use if needed. Initialiser replaces the object and Finaliser frees
// it, so a reference must not be kept across either call.
TIVFImprimante& ImprimanteFichiers() {
  if (!g_imprimante_fichiers) g_imprimante_fichiers = std::make_unique<TIVFImprimante>();
  return *g_imprimante_fichiers;
}

void U_FichiersEditeur_Initialiser() {
  g_imprimante_fichiers = std::make_unique<TIVFImprimante>();
  // From here on the engine can load its layout through ChargerImpression without depending on
  // this unit directly.
  TImpressionQNE::ChargeurImpression = &ChargerImpression;
}

void U_FichiersEditeur_Finaliser() {
  // Unhooks the loader as well as freeing the printer; a later call to ImprimanteFichiers would
  // create a new one.
  TImpressionQNE::ChargeurImpression = nullptr;
  g_imprimante_fichiers.reset();
}
