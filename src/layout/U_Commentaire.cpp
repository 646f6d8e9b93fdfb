/*
 * Loads a rich-text file, replaces its bracketed codes by values and draws the result in slices
 * over successive calls. ChargerFichierRTF must run before Dessiner, with the engine, dataset and
 * callback already assigned, because merging takes place during loading. LgnDebut carries the
 * position between calls of Dessiner: it stays above 0 while text remains and returns to 0 at the
 * end.
 */
#include "layout/U_Commentaire.h"

#include <fstream>

#include "base/U_ZYMFichier.h"
#include "base/U_ZYMLog.h"
#include "layout/U_CreationComposants.h"
#include "layout/U_FichiersEditeur.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Format.h"

using namespace enreg;

namespace {

std::string CheminNatif(const String& p) {
  std::string s = rtl::ToUtf8(p);
  // In UTF-8 a backslash byte is never part of a longer character, so replacing byte by byte
  // leaves accented names intact.
  for (auto& c : s)
    if (c == '\\') c = '/';
  return s;
}

// Only capitals are recognised; EvaluerCodeCommentaire converts the code first. An unknown letter
// leaves type unchanged.
bool FormatCode(char16_t lettre, TTypeChamp& type) {
  switch (lettre) {
    case u'A': type = tcAlphaNum; return true;
    case u'N': type = tcNumerique; return true;
    case u'M': type = tcMonnetaire; return true;
    case u'P': type = tcPourcentage; return true;
    case u'Z': type = tcMonnetaireSansZeroEtCts; return true;
    case u'W': type = tcMonnetaireSansZero; return true;
    case u'V': type = tcMonnetaireSansCts; return true;
    case u'C': type = tcDate1; return true;
    case u'L': type = tcDate2; return true;
    default: return false;
  }
}

}  // namespace

TCCommentaire::TCCommentaire() {
  Width = 256;
  Height = 128;
  // A temporary label supplies the default font, so both items start with the same one.
  Font = TCLabel().Font;
}

TCCommentaire::~TCCommentaire() = default;

// Switching off only clears the flag: bounds, brush and outline keep their full-page values. The
// band must be assigned before switching on, or the bounds stay as they are.
void TCCommentaire::SetPageComplete(bool v) {
  page_complete_ = v;
  if (!v) return;
  if (TCBande* b = BandeMere()) SetBoundsRect(b->BoundsRect());
  Brush.Style = canvas::TBrushStyle::bsClear;
  SetContour(0);
}

String TCCommentaire::CheminFichier() const {
  // Without a folder the name stands alone rather than under the root.
  if (Chemin.empty()) return Fichier;
  // With or without a final separator in the folder, the name is preceded by exactly one added or
  // existing separator.
  char16_t fin = Chemin.back();
  return fin == u'\\' || fin == u'/' ? Chemin + Fichier : Chemin + u"\\" + Fichier;
}

void TCCommentaire::ChargerFichierRTF() {
  // Clearing first leaves an empty document when there is no name or the file has just been
  // created.
  doc_.Clear();
  if (Fichier.empty()) return;
  String chemin = CheminFichier();
  if (!ZYMFichier::Existe(chemin)) {
    std::ofstream f(CheminNatif(chemin), std::ios::binary);
    if (f) f << kRtfMinimal;
    // Testing the stream after the write reports a failed opening and a failed write alike.
    if (!f) ZYMLog::Signaler(u"Création du fichier de commentaires impossible (" + chemin + u")");
    return;
  }
  doc_.ChargerFichier(chemin);
  if (ImpressionQNE && !ImpressionQNE->FichierStyle.empty()) {
    const canvas::TFont& p = ImpressionQNE->FontZoneCommentaire;
    doc_.AppliquerPolice(p.Name, p.Size(), p.Color);
  }
  // Without a callback all codes stay in the text as written, even the R codes that read the
  // dataset.
  if (SurCodeCommentaire) FusionnerCodes();
  // This comes after merging because a code with an empty value can leave new blanks at the end.
  doc_.SupprimerBlancsFinaux();
}

void TCCommentaire::FusionnerCodes() {
  richtext::TTrouve t;
  size_t p = 0, pos = 0;
  while (doc_.ChercherCrochets(p, pos, t)) {
    const String& texte = doc_.Paragraphes[t.Paragraphe].Text;
    // The match includes both brackets: for [NOM#DA] the length is 8 and the code is the 6
    // characters between them.
    String code = texte.substr(t.Debut + 1, t.Longueur - 2);
    String valeur;
    EvaluerCodeCommentaire(code, valeur);
    String net;
    for (char16_t ch : valeur)
      if (ch != u'[' && ch != u']') net += ch;
    doc_.Remplacer(t, net);
    p = t.Paragraphe;
    // The search resumes behind the inserted value, so a value is not evaluated in its turn. A
    // 3-character value placed at 5 resumes at 8.
    pos = t.Debut + net.size();
  }
}

// A code is a name, optionally followed by # and letters: R for a dataset field or D for the
// callback, a format letter, then D for right alignment. MONTANT#RMD is thus a right-aligned
// currency field of the dataset. Without # the code is an alphanumeric callback value.
void TCCommentaire::EvaluerCodeCommentaire(const String& code, String& texte) {
  try {
    String c = rtl::UpperCase(code);
    bool rubrique = false, droite = false;
    TTypeChamp type = tcAlphaNum;
    String nom = c;
    size_t diese = c.find(u'#');
    if (diese != String::npos) {
      String suite = c.substr(diese + 1);
      if (suite.size() < 2) throw rtl::Exception(u"Code de commentaire incomplet");
      if (suite[0] == u'R')
        rubrique = true;
      else if (suite[0] != u'D')
        throw rtl::Exception(u"Nature de code de commentaire inconnue");
      if (!FormatCode(suite[1], type)) throw rtl::Exception(u"Format de code de commentaire inconnu");
      droite = suite.size() >= 3 && suite[2] == u'D';
      nom = c.substr(0, diese);
    }
    std::unique_ptr<TCChampDynamique> champ;
    if (rubrique)
      champ = std::make_unique<TCRubrique>();
    else
      champ = std::make_unique<TCDyna>();
    champ->ImpressionQNE = ImpressionQNE;
    champ->TypeChamp = type;
    champ->SetCode(nom.substr(0, 255));
    if (!rubrique) {
      if (SurCodeCommentaire) SurCodeCommentaire(*champ);
    } else if (Donnees) {
      auto* r = static_cast<TCRubrique*>(champ.get());
      r->Donnees = Donnees;
      // A dataset found closed is closed again on success and on failure, so its state is
      // unchanged for the caller; one found open stays open.
      bool fermee = !Donnees->Active();
      if (fermee) Donnees->Open();
      try {
        r->Fusion();
      } catch (...) {
        if (fermee) Donnees->Close();
        throw;
      }
      if (fermee) Donnees->Close();
    }
    texte = champ->Caption;
    // Alignment is done with leading spaces up to 12 characters: 12,50 gets 7 of them.
    if (droite) texte = rtl::Format(u"%12s", {texte});
  } catch (const std::exception&) {
    // A failing code shows the marker in its place and the merge goes on with the next one.
    texte = MarqueurValeur;
  }
}

TMesurePage TCCommentaire::MesurerPage() const {
  TMesurePage m;
  // A twip is 1/1440 inch: a pen of 1 gives 13 pixels, or 195 twips at 96 pixels per inch.
  int marge = canvas::MulDiv(Pen.Width + 12, 1440, canvas::PixelsPerInch);
  m.MargeGauche = m.MargeDroite = m.MargeHaut = m.MargeBas = marge;
  m.Largeur = canvas::MulDiv(Width, 1440, canvas::PixelsPerInch) - marge;
  m.Hauteur = canvas::MulDiv(Height, 1440, canvas::PixelsPerInch) - marge;
  m.Definie = true;
  return m;
}

void TCCommentaire::Dessiner(canvas::TCanvas& c, const canvas::TRect& r, TDestinationImpression destination) {
  TCShape::Dessiner(c, r, destination);
  if (destination == diFenModif) return;
  double unitesParPoint = canvas::PixelsPerInch / 72.0;
  int marge = Pen.Width + 12;
  if (destination == diImprimante) {
    const TInfosMargesImp& im = Imprimante().InfosMargesImp;
    int h = Imprimante().Orientation == poLandscape ? 748 : 1078;
    // The margin is scaled from the design page height: in portrait, with 2156 printable units, 12
    // becomes 12 * 2156 / 1078 = 24.
    marge = canvas::MulDiv(12, im.Hauteur, h) + canvas::MulDiv(Pen.Width, im.Hauteur, h);
    // Fonts follow the page scale, as the rest of the item's drawing.
    unitesParPoint = static_cast<double>(im.Hauteur) / h * canvas::PixelsPerInch / 72.0;
  }
  int largeur = r.Width() - 2 * marge;
  int hauteur = r.Height() + 1 - 2 * marge;
  if (largeur <= 0 || hauteur <= 0) {
    // No room: nothing drawn; text that remains stays where it was.
    if (page_complete_ || doc_.Paragraphes.empty())
      LgnDebut = 0;
    else
      LgnDebut = std::max(LgnDebut, 1);
    return;
  }
  richtext::TMiseEnPage mise(doc_, c, largeur, unitesParPoint);
  const auto& lignes = mise.Lignes();
  if (page_complete_) {
    std::vector<size_t> pages = mise.Pages(hauteur);
    int n = NumeroDePageLocal - 1;
    // The sign is tested before the cast, since a negative number would become a huge index.
    if (n >= 0 && static_cast<size_t>(n) < pages.size())
      mise.Dessiner(c, r.Left + marge, r.Top + marge, hauteur, pages[n]);
    // A page number past the last page leaves nothing to print either.
    LgnDebut = !pages.empty() && static_cast<int>(pages.size()) > NumeroDePageLocal ? 1 : 0;
    return;
  }
  // 0 and 1 both mean the first line.
  size_t premiere = LgnDebut > 0 ? static_cast<size_t>(LgnDebut - 1) : 0;
  if (premiere >= lignes.size()) {
    LgnDebut = 0;
    return;
  }
  size_t suivante = mise.Dessiner(c, r.Left + marge, r.Top + marge, hauteur, premiere);
  // The index is stored plus one so that 0 can mean finished: stopping before index 12 of 30 lines
  // stores 13.
  LgnDebut = suivante >= lignes.size() ? 0 : static_cast<int32_t>(suivante + 1);
}

// The shape takes bytes 0 to 30, the font 31 to 72, the two names 256 bytes each from 73 and 329,
// and the alignment byte 585.
TCorpsEnreg TCCommentaire::Copier() const {
  TCorpsEnreg b(GetTailleEnreg(), 0);
  EcrireCorpsShape(b.data());
  EcrirePolice(b.data(), 31, Font);
  EcrireChaineCourte(b.data(), 73, 255, Chemin);
  EcrireChaineCourte(b.data(), 329, 255, Fichier);
  b[585] = Alignement;
  return b;
}

// The comment text itself is not loaded here, and the full-page flag is not part of the record.
void TCCommentaire::Coller(const uint8_t* b, size_t taille) {
  VerifierTaille(taille, GetTailleEnreg());
  LireCorpsShape(b);
  LirePolice(b, 31, Font);
  Chemin = LireChaineCourte(b, 73, 255);
  Fichier = LireChaineCourte(b, 329, 255);
  Alignement = static_cast<TAlignment>(std::min<uint8_t>(b[585], taCenter));
}

void TCCommentaire::RelierMoteur(TImpressionQNE& moteur) {
  // An engine without a callback leaves the one already assigned.
  if (moteur.SurEvaluerCommentaires) SurCodeCommentaire = moteur.SurEvaluerCommentaires;
}

void U_Commentaire_Initialiser() {
  EnregistrerClasseComposant(teCommentaire, []() -> std::unique_ptr<TCComposant> { return std::make_unique<TCCommentaire>(); });
}

void U_Commentaire_Finaliser() { EnregistrerClasseComposant(teCommentaire, nullptr); }
