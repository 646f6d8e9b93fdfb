/*
 * Loads the employees of an XML file into an in-memory table and serves them to the layout by
 * column name. The names in kColonnes act at once as XML element names, table fields and the codes
 * dynamic fields ask for. While loading, Valeur completes the two coded columns from lists built
 * in the constructor. The page header and footer values are filled in at the end of
 * ChargerDonnees, so they are missing until a load has succeeded.
 */
#include "reports/U_EditionXmlActivitePartielle.h"

#include <iterator>

#include "base/U_ZYMFichier.h"
#include "layout/U_Bandes.h"
#include "layout/U_ChampDynamique.h"
#include "platform/memtable/MemTable.h"
#include "platform/rtl/DateTime.h"
#include "platform/xml/XmlDocument.h"

namespace {

const TCodeValeur kAmenagements[] = {
    {u"HORSAM", u"Hors aménagement"},
    {u"DEQ", u"equivalence"},
    {u"FHEBD", u"Forfait horaire Hebdo"},
    {u"FMENS", u"Forfait Heure Mensuelle"},
    {u"FHJOURS", u"Forfait jour annuel"},
    {u"FHANNUEL", u"Forfait heure annuel"},
    {u"CYCL", u"Cycle"},
    {u"MODULATION", u"Modulation"},
    {u"PN", u"Personnel Navigant"},
};

const TCodeValeur kCsp[] = {
    {u"01", u"Ouvrier"}, {u"02", u"ETAM"}, {u"03", u"Cadre"}, {u"04", u"Apprenti"}, {u"05", u"Contrat pro"},
};

// An XML element whose name is not listed here is ignored, so a new column must be added here
// before it can be loaded.
const char16_t* const kColonnes[] = {
    u"SALCODENIR", u"SALNOM",   u"SALPRENOM", u"SALCSP", u"DISTXHORAIRE", u"DISNBHEURESAVANTMES", u"DISDUREECONTRACT",
    u"QUOTITE",    u"DISFORMEAMENAGEMENT",
};

bool EstColonne(const String& nom) {
  for (const char16_t* c : kColonnes)
    if (nom == c) return true;
  return false;
}

// Each entry is stored as "code=label", the form that IndexOfName and ValueFromIndex rely on in
// Libelle.
std::unique_ptr<TStringList> ListeCodes(const TCodeValeur* debut, const TCodeValeur* fin) {
  auto l = std::make_unique<TStringList>();
  // Codes match as the file writes them, case included.
  l->SetCaseSensitive(true);
  for (const TCodeValeur* c = debut; c != fin; ++c) l->Add(String(c->Code) + u"=" + c->Valeur);
  return l;
}

// The label of a code; false when the list does not hold it.
bool Libelle(const TStringList& liste, const String& code, String& libelle) {
  const int i = liste.IndexOfName(code);
  if (i < 0) return false;
  libelle = liste.ValueFromIndex(i);
  return true;
}

}  // namespace

TZymEditionXmlActivitePartielle::TZymEditionXmlActivitePartielle()
    : FEntetePiedPage(std::make_unique<TStringList>()),
      FListeAmenagement(ListeCodes(std::begin(kAmenagements), std::end(kAmenagements))),
      FListeCsp(ListeCodes(std::begin(kCsp), std::end(kCsp))),
      FkbmMemTableDonnees(std::make_unique<memtable::TkbmMemTable>()) {
  auto& t = *FkbmMemTableDonnees;
  for (const char16_t* c : kColonnes) t.FieldDefs().Add(c, db::ftString, 100);
  t.IndexDefs().Add(u"SALNOMPRENOM", u"SALNOM;SALPRENOM", {db::ixDescending});
  t.CreateTable();
  t.SetIndexName(u"SALNOMPRENOM");
  SetDonnees(FkbmMemTableDonnees.get());
}

// The members are destroyed before the base class, so the table is detached first; otherwise the
// base would still point to a freed table.
TZymEditionXmlActivitePartielle::~TZymEditionXmlActivitePartielle() { SetDonnees(nullptr); }

void TZymEditionXmlActivitePartielle::Initialiser(const String& FichierXml) { FFichierXml = FichierXml; }

String TZymEditionXmlActivitePartielle::NomFichierModele() { return u"XmlActivitePartielle.qne"; }

// Either slash ends the folder part, and the extension stays: "C:\dossier\AP_mars.xml" gives "AP
// mars.xml".
String TZymEditionXmlActivitePartielle::TitreFichier(const String& FichierXml) {
  const size_t p = FichierXml.find_last_of(u"/\\");
  const String nom = p == String::npos ? FichierXml : FichierXml.substr(p + 1);
  return rtl::StringReplaceAll(nom, u"_", u" ");
}

// "03" in SALCSP becomes "03 - Cadre". A code missing from its list, or the text of another
// column, is returned as it stands.
String TZymEditionXmlActivitePartielle::Valeur(const String& Colonne, const String& Texte) const {
  String libelle;
  if (Colonne == u"SALCSP" && Libelle(*FListeCsp, Texte, libelle)) return Texte + u" - " + libelle;
  if (Colonne == u"DISFORMEAMENAGEMENT" && Libelle(*FListeAmenagement, Texte, libelle))
    return Texte + u" - " + libelle;
  return Texte;
}

void TZymEditionXmlActivitePartielle::ChargerDonnees() {
  auto& t = *FkbmMemTableDonnees;
  t.Close();
  t.Open();
  if (!ZYMFichier::Existe(FFichierXml))
    throw rtl::Exception(rtl::Format(u"Le fichier \"%s\" est introuvable", {FFichierXml}));

  xml::TXmlDocument document;
  document.LoadFromFile(FFichierXml);
  const xml::TXmlElement liste = document.DocumentElement().SelectSingleElement(u"LISTESALARIE");
  for (const xml::TXmlElement& salarie : liste.SelectElements(u"SALARIE")) {
    t.Append();
    // Append has already opened a row, so an employee without a single known, non-empty element is
    // cancelled instead of printing as a blank line.
    bool renseigne = false;
    for (const xml::TXmlElement& e : salarie.ChildElements()) {
      const String nom = e.NodeName();
      // Must come before FieldByName, which raises an exception for a name the table does not
      // have.
      if (!EstColonne(nom)) continue;
      const String texte = e.Text();
      if (texte.empty()) continue;
      t.FieldByName(nom).SetAsString(Valeur(nom, texte));
      renseigne = true;
    }
    if (renseigne) t.Post();
    else t.Cancel();
  }
  // A file without the list of employees ends here too.
  if (t.IsEmpty()) throw ERienAImprimer();

  FEntetePiedPage->Clear();
  FEntetePiedPage->Add(u"DOSSIER=" + LibelleDossier());
  FEntetePiedPage->Add(u"CABINET=" + CabinetRs);
  FEntetePiedPage->Add(u"DATE_HEURE=" + rtl::FormatDateTime(u"dd/mm/yyyy - hh:nn", rtl::Now()));
  FEntetePiedPage->Add(u"TITRE=" + TitreFichier(FFichierXml));
  // Loading leaves the cursor on an employee just added, so it is moved back to the first row in
  // index order.
  t.First();
}

void TZymEditionXmlActivitePartielle::FiltrerBande(TCBande& Bande) { Bande.Masquer = Bande.Nom == u"PAS_AFFICHER"; }

// Fields of the page header and footer bands are read from the name=value list, the others from
// the current row. FindField gives null for an unknown code, which then prints as empty text, as
// does a field asked for past the last row.
void TZymEditionXmlActivitePartielle::EvaluerChampDynamique(TCChampDynamique& Champ) {
  const TCBande* bande = Champ.BandeMere();
  if (bande && (bande->TypeBande() == tbHautDePage || bande->TypeBande() == tbBasDePage)) {
    Champ.SetEnChaine(FEntetePiedPage->Values(Champ.Code()));
    return;
  }
  auto& t = *FkbmMemTableDonnees;
  db::TField* f = t.Active() ? t.FindField(Champ.Code()) : nullptr;
  Champ.SetEnChaine(f && !t.Eof() ? f->AsString() : String());
}
