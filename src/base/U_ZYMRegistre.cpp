/*
 * Reads and writes registry settings in two ways. ZYMRegistre opens a key for a single string,
 * while TRegistre copies a whole key into a list of typed values. Charger fills the list, Champ
 * finds a value or adds one, and changes made through the returned reference stay in memory until
 * Enregistrer. The root key and path are used at each opening, so they must be set before Charger
 * or Enregistrer.
 */
#include "base/U_ZYMRegistre.h"

#include "base/U_ZYMLog.h"
#include "platform/rtl/Format.h"

String ZYMRegistre::Lire(registry::HKEY CleGlobale, rtl::StringView CleLocale, rtl::StringView Entree) {
  registry::TRegistry r;
  r.RootKey = CleGlobale;
  if (!r.OpenKeyReadOnly(CleLocale)) return {};
  return r.ReadString(Entree);
}

void ZYMRegistre::Ecrire(registry::HKEY CleGlobale, rtl::StringView CleLocale, rtl::StringView Entree,
                         rtl::StringView Valeur) {
  registry::TRegistry r;
  r.RootKey = CleGlobale;
  // When OpenKey returns false nothing is written and no exception is raised, unlike in
  // TRegistre::Ouvrir.
  if (r.OpenKey(CleLocale, true)) r.WriteString(Entree, Valeur);
}

namespace {

// Any other text counts as false, so OUI, an empty text and a TRUE with a blank in front all give
// false.
bool TexteVrai(rtl::StringView s) {
  String u = rtl::UpperCase(s);
  return u == u"TRUE" || u == u"VRAI" || s == u"1";
}

String TexteBooleen(bool b) { return b ? u"TRUE" : u"FALSE"; }

}  // namespace

// ---- TValRegString ----

String TValRegString::GetAsString() const { return FValeur; }
void TValRegString::SetAsString(rtl::StringView Valeur) { FValeur = String(Valeur); }
// A text set by SetAsBoolean is TRUE or FALSE, so reading it back as an integer throws.
int32_t TValRegString::GetAsInteger() const {
  int32_t v;
  if (!rtl::TryStrToInt(FValeur, v))
    throw EGestionRegistre(rtl::Format(u"La clé de registre \"%s\" n'est pas une valeur entière correcte !", {FNom}));
  return v;
}
void TValRegString::SetAsInteger(int32_t Valeur) { FValeur = rtl::IntToStr(Valeur); }
bool TValRegString::GetAsBoolean() const { return TexteVrai(FValeur); }
void TValRegString::SetAsBoolean(bool Valeur) { FValeur = TexteBooleen(Valeur); }
void TValRegString::EcrireValeur(registry::TRegistry& Registre) const { Registre.WriteString(FNom, FValeur); }

// ---- TValRegInteger ----

String TValRegInteger::GetAsString() const { return rtl::IntToStr(FValeur); }
// Text that is no integer leaves the old value: after 5, setting abc still gives 5.
void TValRegInteger::SetAsString(rtl::StringView Valeur) {
  int32_t v;
  if (rtl::TryStrToInt(Valeur, v)) FValeur = v;
}
int32_t TValRegInteger::GetAsInteger() const { return FValeur; }
void TValRegInteger::SetAsInteger(int32_t Valeur) { FValeur = Valeur; }
// A Boolean of the run time is its low byte.
bool TValRegInteger::GetAsBoolean() const { return (FValeur & 0xFF) != 0; }
void TValRegInteger::SetAsBoolean(bool Valeur) { FValeur = Valeur ? 1 : 0; }
void TValRegInteger::EcrireValeur(registry::TRegistry& Registre) const { Registre.WriteInteger(FNom, FValeur); }

// ---- TValRegBoolean ----

String TValRegBoolean::GetAsString() const { return TexteBooleen(FValeur); }
void TValRegBoolean::SetAsString(rtl::StringView Valeur) { FValeur = TexteVrai(Valeur); }
int32_t TValRegBoolean::GetAsInteger() const { return FValeur ? 1 : 0; }
// Only the low byte counts: 256 gives false, 257 and -1 give true.
void TValRegBoolean::SetAsInteger(int32_t Valeur) { FValeur = (Valeur & 0xFF) != 0; }
bool TValRegBoolean::GetAsBoolean() const { return FValeur; }
void TValRegBoolean::SetAsBoolean(bool Valeur) { FValeur = Valeur; }
void TValRegBoolean::EcrireValeur(registry::TRegistry& Registre) const { Registre.WriteBool(FNom, FValeur); }

// ---- TRegistre ----

TRegistre::TRegistre() = default;
TRegistre::~TRegistre() = default;

// First match in list order, or -1. AjouterValeur does not look for duplicates, so Champ asks here
// first.
int TRegistre::IndexValeur(rtl::StringView Nom) const {
  for (size_t i = 0; i < FValeurs.size(); ++i)
    if (FValeurs[i]->Nom() == Nom) return static_cast<int>(i);
  return -1;
}

int TRegistre::AjouterValeur(rtl::StringView Nom, rtl::StringView Valeur) {
  FValeurs.push_back(std::make_unique<TValRegString>(String(Nom), String(Valeur)));
  return Count() - 1;
}
int TRegistre::AjouterValeur(rtl::StringView Nom, int32_t Valeur) {
  FValeurs.push_back(std::make_unique<TValRegInteger>(String(Nom), Valeur));
  return Count() - 1;
}
int TRegistre::AjouterValeur(rtl::StringView Nom, bool Valeur) {
  FValeurs.push_back(std::make_unique<TValRegBoolean>(String(Nom), Valeur));
  return Count() - 1;
}

bool TRegistre::Existe(rtl::StringView Nom) const { return IndexValeur(Nom) >= 0; }

TValReg& TRegistre::Champ(rtl::StringView Nom, rtl::StringView Defaut) {
  int i = IndexValeur(Nom);
  return Valeur(i >= 0 ? i : AjouterValeur(Nom, Defaut));
}
// An existing value keeps its own type: with the text 8080 stored, a default of 80 returns the
// text value, whose AsInteger gives 8080. The reference stays valid while the list grows, as the
// list holds pointers, but Charger destroys the value behind it.
TValReg& TRegistre::Champ(rtl::StringView Nom, int32_t Defaut) {
  int i = IndexValeur(Nom);
  return Valeur(i >= 0 ? i : AjouterValeur(Nom, Defaut));
}
TValReg& TRegistre::Champ(rtl::StringView Nom, bool Defaut) {
  int i = IndexValeur(Nom);
  return Valeur(i >= 0 ? i : AjouterValeur(Nom, Defaut));
}

void TRegistre::Ouvrir(registry::TRegistry& r) const {
  r.RootKey = FRootKey;
  if (!r.OpenKey(FChemin, true))
    throw EGestionRegistre(rtl::Format(u"Imposible d'ouvrir le registre \"%s\" !", {FChemin}));
}

void TRegistre::Charger() {
  // Emptied before the key is opened: if Ouvrir throws, the list stays empty, and references
  // obtained from Champ are no longer valid.
  FValeurs.clear();
  registry::TRegistry r;
  Ouvrir(r);
  for (const String& nom : r.GetValueNames()) {
    switch (r.GetDataType(nom)) {
      case registry::TRegDataType::rdString:
      case registry::TRegDataType::rdExpandString:
        AjouterValeur(nom, rtl::StringView(r.ReadString(nom)));
        break;
      case registry::TRegDataType::rdInteger:
        AjouterValeur(nom, r.ReadInteger(nom));
        break;
      default:
        // Binary and other values are no settings of ours: skipping them
        // keeps one stray value from stopping the whole load.
        ZYMLog::Ecrire(u"TRegistre.Charger", u"Valeur ignorée (type non géré) : " + nom);
        break;
    }
  }
}

void TRegistre::Enregistrer() {
  registry::TRegistry r;
  Ouvrir(r);
  r.LazyWrite = false;
  // Each value writes itself in its own type. A write that throws leaves the earlier ones done and
  // the later ones undone.
  for (const auto& v : FValeurs) v->EcrireValeur(r);
}
