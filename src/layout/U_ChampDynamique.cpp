/*
 * Produces the values that layout fields print, and saves those fields as records. Evaluer fetches
 * or computes a value as text in FValeur, Caption receives its formatted form or a failure marker,
 * and Imprime later draws the caption without evaluating again. Formulas pull their operands by
 * code through the evaluator's callback, computing other formulas on the way, and a cached-result
 * flag keeps a running total from being added to twice. RelierMoteur belongs before evaluation,
 * since it passes on the engine's handlers and can shorten merge codes.
 */
#include "layout/U_ChampDynamique.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/U_ZYMLog.h"
#include "base/U_ZYMType.h"
#include "layout/U_Bandes.h"
#include "layout/U_CreationComposants.h"
#include "layout/U_ListeComposants.h"
#include "platform/db/DataSet.h"
#include "platform/memtable/MemTable.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

using namespace enreg;

namespace {

constexpr size_t TailleMaxCode = 128;
constexpr size_t TailleMaxFormatPerso = 32;
constexpr size_t TailleMaxFusion = 64;
// The rule starts at offset 487 of the record, so 512 bytes end at 999, the record size of
// TCCalcul.
constexpr size_t TailleMaxRegle = 512;

// Positions the dataset by the key when there is one.
void Positionner(db::TDataSet* Donnees, const String& Cle) {
  if (!Donnees) throw rtl::Exception(u"Objet d'accès aux données non reconnu");
  // An empty key means the record the dataset is already on.
  if (!Cle.empty() && !ChercherCle(*Donnees, Cle)) throw rtl::Exception(u"Clé de fusion non trouvée !");
}

// Writes a field's text back when it changed; a failure to set or post
// cancels the edit and is not passed on.
void EcrireChamp(db::TDataSet& Donnees, const String& Champ, const String& Valeur) {
  db::TField& champ = Donnees.FieldByName(Champ);
  if (champ.AsString() == Valeur) return;
  try {
    if (Donnees.State() != db::dsEdit && Donnees.State() != db::dsInsert) Donnees.Edit();
    champ.SetAsString(Valeur);
    Donnees.Post();
  } catch (const std::exception&) {
    try {
      Donnees.Cancel();
    } catch (const std::exception&) {
    }
  }
}

}  // namespace

String PartieCode(const String& Code, TPartieCode Partie) {
  // Only the first semicolon splits: "NOM;12;3" gives "NOM" and "12;3".
  size_t p = Code.find(u';');
  String partie;
  if (Partie == pcGauche) partie = p == String::npos ? Code : Code.substr(0, p);
  else if (p != String::npos) partie = Code.substr(p + 1);
  return partie.substr(0, TailleMaxCode);
}

String JoindreCode(const String& Gauche, const String& Droite) {
  String code = Droite.empty() ? Gauche : Gauche + u";" + Droite;
  return code.substr(0, 255);
}

bool ChercherCle(db::TDataSet& Donnees, const String& Cle) {
  if (auto* table = dynamic_cast<memtable::TkbmCustomMemTable*>(&Donnees)) return table->FindKey({db::TValue(Cle)});
  throw rtl::Exception(u"Objet d'accès aux données non reconnu");
}

// ---------------------------------------------------------------------------
// TCChampDynamique

TCChampDynamique::TCChampDynamique() { SetCode(u"AUCUN_CODE"); }

TCChampDynamique::~TCChampDynamique() = default;

void TCChampDynamique::SetCode(const TCode& Valeur) {
  FCode = Valeur.substr(0, TailleMaxCode);
  Caption = u"[" + FCode + u"]";
}

void TCChampDynamique::SetEnChaine(const String& Valeur) {
  FValeur = Valeur;
  Caption = EnChaineFormatee();
}

double TCChampDynamique::EnDecimal() const {
  // The marker is stored as the value itself, so a formula reading a field that divided by zero
  // fails the same way and can show "#DPZ" too.
  if (FValeur == MarqueurDivParZero) throw EZeroDivide(u"Divisé par zéro !");
  return rtl::StrToFloat(FValeur);
}

void TCChampDynamique::SetEnDecimal(double Valeur) { SetEnChaine(rtl::FloatToStr(Valeur)); }

String TCChampDynamique::EnChaineFormatee() const {
  try {
    if (TypeChamp == tcAlphaNum) return FValeur;
    // The formatter takes the value and its pattern in one string, joined by a semicolon.
    if (TypeChamp == tcPersonnalise) return ZYMFormater::Chaine(FValeur + u";" + FFormatPerso, atcPersonnalise);
    return ZYMFormater::Chaine(FValeur, VersTZYMTypeChamp(TypeChamp));
  } catch (const std::exception&) {
    return MarqueurValeur;
  }
}

void TCChampDynamique::SetFormatPerso(const String& Valeur) { FFormatPerso = Valeur.substr(0, TailleMaxFormatPerso); }

void TCChampDynamique::AppliquerTypeChampsVivants(TTypeChampsVivants Type) {
  switch (Type) {
    case tcvOrigine:
      // Goes back to the type last read from a record; the caption follows only when the value is
      // next set.
      TypeChamp = FTypeChampOrg;
      break;
    case tcvCts:
      switch (TypeChamp) {
        case tcMonnetaireSansZeroEtCts: TypeChamp = tcMonnetaireSansZero; break;
        case tcMonnetaireSansCts: TypeChamp = tcMonnetaire; break;
        case tcMonnetaireSansZeroEtCtsCpt: TypeChamp = tcMonnetaireSansZeroCpt; break;
        case tcMonnetaireSansCtsCpt: TypeChamp = tcMonnetaireCpt; break;
        default: break;
      }
      break;
    case tcvSansCts:
      TypeChamp = VersTTypeChamp(ZYMFormater::EstFormatMonnetaireSansCts(VersTZYMTypeChamp(TypeChamp)));
      break;
  }
}

void TCChampDynamique::EcrireCorpsChamp(uint8_t* b) const {
  EcrireCorpsLabel(b);
  // The value text is stored, unless the field shows its code.
  const String code = u"[" + FCode + u"]";
  // Offset 16 is the caption's place in the record. It gets the raw value, because formatted text
  // may no longer read back as a number.
  EcrireChaineCourte(b, 16, 255, Caption == code ? code : FValeur);
  EcrireChaineCourte(b, 322, 128, FCode);
  b[451] = TypeChamp;
  EcrireChaineCourte(b, 452, 32, FFormatPerso);
  b[485] = NiveauTab;
}

void TCChampDynamique::LireCorpsChamp(const uint8_t* b) {
  LireCorpsLabel(b);
  FCode = LireChaineCourte(b, 322, 128);
  // A byte above the last accepted type is lowered to it, so the record still loads.
  TypeChamp = static_cast<TTypeChamp>(std::min<uint8_t>(b[451], tc5Decimales));
  FFormatPerso = LireChaineCourte(b, 452, 32);
  NiveauTab = static_cast<TNiveauTab>(std::min<uint8_t>(b[485], ntModif));
  // A stored caption that is not the bracketed code is the value.
  if (Caption.empty() || Caption[0] != u'[') FValeur = Caption;
  FTypeChampOrg = TypeChamp;
}

TCorpsEnreg TCChampDynamique::Copier() const {
  TCorpsEnreg b(GetTailleEnreg(), 0);
  EcrireCorpsChamp(b.data());
  return b;
}

void TCChampDynamique::Coller(const uint8_t* corps, size_t taille) {
  VerifierTaille(taille, 486);
  LireCorpsChamp(corps);
}

void TCChampDynamique::Imprime(TDestinationImpression destination, canvas::TRect& rectangle) {
  if (SurAvantImpression) SurAvantImpression(*this);
  if (ModeConception()) {
    // SetSize changes Font.Height, so saving the height is enough to restore the size.
    const int hauteur = Font.Height;
    const TAlignment alignement = Alignment;
    Font.SetSize(6);
    Alignment = taLeftJustify;
    Caption = FCode;
    TCLabel::Imprime(destination, rectangle);
    Font.Height = hauteur;
    Alignment = alignement;
    Caption = u"[" + FCode + u"]";
  } else {
    TCLabel::Imprime(destination, rectangle);
  }
  if (SurApresImpression) SurApresImpression(*this);
}

// ---------------------------------------------------------------------------
// TCDyna, TCSysteme

void TCDyna::Evaluer() {
  if (SurEvaluer) SurEvaluer(*this);
}

void TCDyna::RelierMoteur(TImpressionQNE& Moteur) {
  if (Moteur.SurEvaluerDynas) SurEvaluer = Moteur.SurEvaluerDynas;
}

TCSysteme::TCSysteme() { SetCode(u"DATE"); }

void TCSysteme::Evaluer() {
  // A page number of zero or less gives an empty text. With NbPagesAvant at 10 and local page 3,
  // PAGE(G) gives 13 and PAGE(L) gives 3.
  auto page = [this](int32_t n) { SetEnChaine(n > 0 ? rtl::IntToStr(n) : String()); };
  if (FCode == u"DATE") {
    SetEnChaine(rtl::FormatDateTime(rtl::DefaultFormatSettings().ShortDateFormat, rtl::Date()));
  } else if (FCode == u"HEURE") {
    SetEnChaine(rtl::FormatDateTime(rtl::DefaultFormatSettings().LongTimeFormat, rtl::Now()));
  } else if (FCode == u"PAGE(L)") {
    page(NumeroDePageLocal);
  } else if (FCode == u"PAGE(G)") {
    page(NbPagesAvant + NumeroDePageLocal);
  }
}

// ---------------------------------------------------------------------------
// TCRubrique

void TCRubrique::SetChampDeFusion(const String& Valeur) {
  // The key is read from the old code and joined on again, so changing one half keeps the other.
  SetCode(JoindreCode(Valeur.substr(0, TailleMaxFusion), CleDeFusion()));
}

void TCRubrique::SetCleDeFusion(const String& Valeur) {
  SetCode(JoindreCode(ChampDeFusion(), Valeur.substr(0, TailleMaxFusion)));
}

void TCRubrique::SetModifie(bool Valeur) {
  if (Valeur == FModifie) return;
  FModifie = Valeur;
  // The band is marked but not cleared here, as other items in it may still be modified.
  if (FModifie && BandeMere()) BandeMere()->Modifie = true;
  if (CouleurModif != -1) Color = FModifie ? CouleurModif : canvas::RGB(173, 210, 191);
}

void TCRubrique::Fusion() {
  try {
    // With the code "NOM;12", the record whose key is 12 is sought and its NOM field read.
    Positionner(Donnees, CleDeFusion());
    SetEnChaine(Donnees->FieldByName(ChampDeFusion()).AsString());
  } catch (const std::exception& e) {
    ZYMLog::Signaler(
        rtl::Format(u"Fusion de la rubrique \"%s\" impossible (%s)", {FCode, rtl::ExceptionMessage(e)}));
    // No value of another record may reach the formulas that read this one.
    FValeur.clear();
    // The marker goes to the caption only; the emptied value counts as 0 in formulas.
    AfficherMarqueur(MarqueurChamp);
  }
}

void TCRubrique::MAJDonnees() {
  Positionner(Donnees, CleDeFusion());
  EcrireChamp(*Donnees, ChampDeFusion(), FValeur);
}

void TCRubrique::AnnulerSaisie() {
  SetEnChaine(ZYMChaine::EstUnEntier(FValeur) ? u"0" : String());
  // SetModifie returns early when nothing changes, so passing through true makes the normal colour
  // apply even to a field that was not marked.
  SetModifie(true);
  SetModifie(false);
}

TCorpsEnreg TCRubrique::Copier() const {
  TCorpsEnreg b(GetTailleEnreg(), 0);
  EcrireCorpsChamp(b.data());
  b[486] = TailleChamp;
  return b;
}

void TCRubrique::Coller(const uint8_t* corps, size_t taille) {
  VerifierTaille(taille, 487);
  LireCorpsChamp(corps);
  TailleChamp = corps[486];
}

void TCRubrique::RelierMoteur(TImpressionQNE& Moteur) {
  // Drops the key: "NOM;12" becomes "NOM", so Fusion reads the dataset's current record.
  if (Moteur.Header.TypeAcces == taNormal) SetCode(ChampDeFusion());
}

// ---------------------------------------------------------------------------
// TCCalcul

TCCalcul::TCCalcul() : FEvaluateur(std::make_unique<TEvaluateur>()) {
  FEvaluateur->SurErreurConversion = [this](const String& Texte) { return ResoudreReference(Texte); };
}

TCCalcul::~TCCalcul() = default;

void TCCalcul::SetRegle(const String& Valeur) {
  FEvaluateur->Formule = rtl::AnsiUpperCase(Valeur);
  InvaliderResultat();
}

void TCCalcul::Calculer(bool Forcer) {
  if (Forcer) InvaliderResultat();
  if (!FResultatCalcule) {
    // An empty rule leaves the value and caption as they are, and SurCalculer still runs.
    if (!Regle().empty()) {
      FCalculEnCours = true;
      try {
        double valeur = FEvaluateur->Calculer();
        switch (TypeCalcul) {
          case tcAucun: SetEnDecimal(valeur); break;
          // FValeur itself is the accumulator: "10" with a rule worth 5 becomes "15". The next
          // call adds again only after InvaliderResultat. If FValeur holds a marker, EnDecimal
          // raises and the total stays failed.
          case tcSomme: SetEnDecimal(EnDecimal() + valeur); break;
          case tcDifference: SetEnDecimal(EnDecimal() - valeur); break;
        }
        // Read back from the text just stored. The negated comparison below also rejects NaN, for
        // which any "less than" is false.
        double total = EnDecimal();
        // Beyond the four-decimal fixed-point range the value cannot be kept.
        if (!(std::fabs(total) < 922337203685477.0)) throw EInvalidOp(u"Opération en virgule flottante incorrecte");
        FResultat = rtl::Currency::FromDouble(total);  // ties to even
        FResultatCalcule = true;
      } catch (const EZeroDivide&) {
        // Stored in the value as well as the caption, so that formulas reading this field fail
        // too. The result stays uncached, and the next call tries again.
        FValeur = MarqueurDivParZero;
        AfficherMarqueur(MarqueurDivParZero);
      } catch (const std::exception&) {
        FValeur = MarqueurCalcul;
        AfficherMarqueur(MarqueurCalcul);
      }
      // Reached after success and after either catch; if it stayed set, later readers would be
      // refused as circular.
      FCalculEnCours = false;
    }
  } else {
    // A cached result comes back with four decimals, 1/3 as 0.3333, and a running total is not
    // added to again.
    SetEnDecimal(FResultat.ToDouble());
  }
  if (SurCalculer) SurCalculer(*this);
}

double TCCalcul::ValeurOperande(const String& Nom) {
  TCChampDynamique* champ = ListeComposants ? ListeComposants->Champ(Nom) : nullptr;
  if (champ) {
    if (auto* calcul = dynamic_cast<TCCalcul*>(champ)) {
      // If A reads B and B reads A, B finds A still running and raises. B then holds "#CALCUL",
      // which is no number, so A fails in turn.
      if (calcul->FCalculEnCours)
        throw EInvalidOp(rtl::Format(u"Référence circulaire à l'opérande \"%s\" dans %s", {Nom, FCode}));
      // Only formulas are brought up to date here; any other field must have been evaluated
      // beforehand.
      calcul->Calculer(false);
    }
    return champ->EnChaine().empty() ? 0 : champ->EnDecimal();
  }
  ZYMLog::Signaler(rtl::Format(u"Opérande \"%s\" non trouvée dans %s", {Nom, FCode}));
  if (OperandeObligatoire) throw EMoteurImpression(ceRubriqueNonTrouvee);
  return 0;
}

double TCCalcul::ResoudreReference(const String& Texte) {
  if (Texte.empty()) throw rtl::EConvertError(rtl::Format(u"Opérande vide dans %s", {FCode}));
  // "[TOTAL]" has 7 characters, so 5 are taken from position 1, giving TOTAL; a lone "[" gives an
  // empty name.
  if (Texte[0] == u'[') return ValeurOperande(Texte.substr(1, Texte.size() >= 2 ? Texte.size() - 2 : 0));
  if (SurRefNonTrouvee) return SurRefNonTrouvee(Texte);
  ZYMLog::Signaler(rtl::Format(u"Opérande \"%s\" non trouvée dans %s", {Texte, FCode}));
  throw EMoteurImpression(ceRubriqueNonTrouvee);
}

void TCCalcul::EcrireCorpsCalcul(uint8_t* b) const {
  EcrireCorpsChamp(b);
  b[486] = TypeCalcul;
  if (Regle().size() > TailleMaxRegle)
    throw EMoteurImpression(ceAutreErreur, rtl::Format(u"Formule mathématique trop longue [%s]", {FCode}));
  std::string regle = rtl::ToAnsi(Regle());
  // No length is written: the zero-filled buffer ends a shorter rule, and one of the full 512
  // bytes has no terminator, hence the bounded strnlen when loading.
  std::copy(regle.begin(), regle.end(), b + 487);
}

void TCCalcul::LireCorpsCalcul(const uint8_t* b) {
  LireCorpsChamp(b);
  TypeCalcul = static_cast<TTypeCalcul>(std::min<uint8_t>(b[486], tcDifference));
  const char* regle = reinterpret_cast<const char*>(b + 487);
  FEvaluateur->Formule = rtl::AnsiUpperCase(rtl::FromAnsi(std::string_view(regle, strnlen(regle, TailleMaxRegle))));
  // The rule was set without going through SetRegle, so the cached result must be dropped here.
  FResultatCalcule = false;
}

TCorpsEnreg TCCalcul::Copier() const {
  TCorpsEnreg b(GetTailleEnreg(), 0);
  EcrireCorpsCalcul(b.data());
  return b;
}

void TCCalcul::Coller(const uint8_t* corps, size_t taille) {
  VerifierTaille(taille, 999);
  LireCorpsCalcul(corps);
}

void TCCalcul::SetBandeMere(TCBande* Bande) {
  TCChampDynamique::SetBandeMere(Bande);
  // A list chosen beforehand is kept; otherwise operands come from the band the field is first
  // attached to.
  if (!ListeComposants && Bande) ListeComposants = &Bande->ComposantsEnfants();
}

void TCCalcul::RelierMoteur(TImpressionQNE& Moteur) {
  if (Moteur.SurRefsNonTrouvees) SurRefNonTrouvee = Moteur.SurRefsNonTrouvees;
}

// ---------------------------------------------------------------------------
// TCCalculDyna

TCCalculDyna::TCCalculDyna() { OperandeObligatoire = false; }

void TCCalculDyna::Fusion() {
  InvaliderResultat();
  try {
    Positionner(Donnees, CleDeFusion());
    auto texte = [this](const String& champ) { return ZYMMemo::Formater(Donnees->FieldByName(champ).AsString()); };
    String regle = texte(FChampDeFusion);
    // This text says that the formula is in the answer field itself. It is compared before
    // SetRegle upper-cases the rule, so the match is exact.
    if (regle == u"#CHAMP_DESTINATION") regle = texte(ChampDeReponse());
    SetRegle(regle);
  } catch (const std::exception&) {
    // Without a rule, the Calculer that follows in Evaluer leaves the marker on display.
    SetRegle(String());
    AfficherMarqueur(MarqueurChamp);
  }
}

void TCCalculDyna::MAJDonnees() {
  Positionner(Donnees, CleDeFusion());
  EcrireChamp(*Donnees, ChampDeReponse(), FValeur);
}

void TCCalculDyna::Evaluer() {
  // Must come before Calculer: loading the rule also drops the cached result, so Calculer(false)
  // really computes.
  Fusion();
  Calculer(false);
}

TCorpsEnreg TCCalculDyna::Copier() const {
  TCorpsEnreg b(GetTailleEnreg(), 0);
  EcrireCorpsCalcul(b.data());
  // A length byte and 64 characters from 999 end at 1064, the full record size.
  EcrireChaineCourte(b.data(), 999, 64, FChampDeFusion);
  return b;
}

void TCCalculDyna::Coller(const uint8_t* corps, size_t taille) {
  VerifierTaille(taille, 1064);
  LireCorpsCalcul(corps);
  FChampDeFusion = LireChaineCourte(corps, 999, 64);
}
