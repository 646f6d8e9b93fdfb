/*
 * Fills an in-memory table with the lines of a summary of one declaration, then tells the print
 * engine which band and which values go with the current line. ChargerDonnees runs the selected
 * sections in turn; they query the database for DsnId and append Ligne records through
 * AjouterDetail or Ajouter. The row kind in TYPE_DONNEE links the two halves: FiltrerBande shows
 * the band whose position in kBandes equals it, and EvaluerChampDynamique reads the column that
 * kChamps gives for a field. Print order is therefore the order of insertion, and kBandes, the
 * kind numbers in the sections and the heading indexes must change together.
 */
#include "reports/U_EditionSynthese.h"

#include <optional>

#include "base/U_ZYMValSQL.h"
#include "layout/U_ChampDynamique.h"
#include "platform/db/DataSet.h"
#include "platform/memtable/MemTable.h"
#include "platform/rtl/DateTime.h"
#include "reports/D_Commun.h"

namespace {

// A band's row kind is its name's position in this list.
const char16_t* const kBandes[] = {
    u"",
    u"FIN_DETAIL",
    u"HAUTDEPAGE",
    u"BASDEPAGE",
    u"ENTETE_VERSEMENT",
    u"DETAIL_VERSEMENT",
    u"ENTETE_REVENU_NET",
    u"DETAIL_REVENU_NET",
    u"ENTETE_REMUNERATION",
    u"DETAIL_REMUNERATION",
    u"ENTETE_PRIME",
    u"DETAIL_PRIME",
    u"ENTETE_ACTIVITE",
    u"DETAIL_ACTIVITE",
    u"ENTETE_REVENU_BRUT",
    u"DETAIL_REVENU_BRUT",
    u"ENTETE_BASE_ASSUJETTIE",
    u"DETAIL_BASE_ASSUJETTIE",
    u"ENTETE_CPLT_BASE_ASSUJETTIE",
    u"DETAIL_CPLT_BASE_ASSUJETTIE",
    u"ENTETE_COTIS_INDIV",
    u"DETAIL_COTIS_INDIV",
    u"ENTETE_DECLAR_AT",
    u"DETAIL_DECLAR_AT",
    u"ENTETE_PREAVIS",
    u"DETAIL_PREAVIS",
    u"ENTETE_SUSPENSION",
    u"DETAIL_SUSPENSION",
    u"ENTETE_ENTREE",
    u"DETAIL_ENTREE",
    u"ENTETE_SORTIE",
    u"DETAIL_SORTIE",
    u"ENTETE_CHANG_INDIV",
    u"DETAIL_CHANG_INDIV",
    u"SOUS_DETAIL_CHANG_INDIV",
    u"ENTETE_CHANG_CONTRAT",
    u"DETAIL_CHANG_CONTRAT",
    u"SOUS_DETAIL_CHANG_CONTRAT",
};
// Kind of the closing row that ChargerDonnees appends after the last section. It equals the
// position of FIN_DETAIL in kBandes, so moving that name means changing this value too.
constexpr int kFinDetail = 1;

// Heading texts of the sections, by section index.
const char16_t* const kLibellesSections[16] = {
    u"Versements individu",
    u"Rémunérations",
    u"Primes, gratifications et indemnités",
    u"Activités",
    u"Autres éléments de revenu brut",
    u"Élément de revenu calculé en net",
    u"Arrêts de travail",
    u"Préavis de fin de contrat",
    u"Autres suspensions de l'exécution du contrat",
    u"Bases assujetties",
    u"Composants de base assujettie",
    u"Cotisations individuelles",
    u"Entrées",
    u"Sorties",
    u"Changements individu",
    u"Changements contrat",
};

// The column each dynamic field shows, by its code.
enum class Source { Vide, Titre, SousTitre, HautDePage, BasDePage, Date, Heure, Nombre, Texte };
// Ties a field code of the template to what it displays. The column name is read for the Nombre
// and Texte sources alone; the others take their text from the report itself and leave it null.
struct DefChamp {
  const char16_t* code;
  Source source;
  const char16_t* colonne;
};
// Many codes share one column because a row belongs to a single band: MONTANT_PRIME and
// MONTANT_COTIS_INDIV both read MONTANT, and the row's kind decides which of them is on a visible
// band. CODE_MOTIF and AUTRE thus change meaning with the section, for instance old and new value
// for the changes. A section must fill the columns that its own fields name here.
const DefChamp kChamps[] = {
    {u"TITRE", Source::Titre, nullptr},
    {u"SOUS_TITRE", Source::SousTitre, nullptr},
    {u"TEXTE_HAUT_DE_PAGE", Source::HautDePage, nullptr},
    {u"TEXTE_BAS_DE_PAGE", Source::BasDePage, nullptr},
    {u"DATE_BAS_DE_PAGE", Source::Date, nullptr},
    {u"HEURE_BAS_DE_PAGE", Source::Heure, nullptr},
    {u"MONTANT_VERSEMENT", Source::Nombre, u"MONTANT"},
    {u"MONTANT_REVENU_NET", Source::Nombre, u"MONTANT"},
    {u"MONTANT_REMUNERATION", Source::Nombre, u"MONTANT"},
    {u"MONTANT_PRIME", Source::Nombre, u"MONTANT"},
    {u"MONTANT_ACTIVITE", Source::Nombre, u"MONTANT"},
    {u"MONTANT_REVENU_BRUT", Source::Nombre, u"MONTANT"},
    {u"MONTANT_BASE_ASSUJETTIE", Source::Nombre, u"MONTANT"},
    {u"MONTANT_CPLT_BASE_ASSUJETTIE", Source::Nombre, u"MONTANT"},
    {u"MONTANT_COTIS_INDIV", Source::Nombre, u"MONTANT"},
    {u"ASSIETTE_COTIS_INDIV", Source::Nombre, u"ASSIETTE"},
    {u"QUANTITE_REMUNERATION", Source::Texte, u"QUANTITE"},
    {u"UNITE_ACTIVITE", Source::Texte, u"UNITE"},
    {u"OC_BASE_ASSUJETTIE", Source::Texte, u"CODE_MOTIF"},
    {u"OC_CPLT_BASE_ASSUJETTIE", Source::Texte, u"CODE_MOTIF"},
    {u"OPS_COTIS_INDIV", Source::Texte, u"CODE_MOTIF"},
    {u"MOTIF_DECLA_AT", Source::Texte, u"CODE_MOTIF"},
    {u"CODE_PREAVIS", Source::Texte, u"CODE_MOTIF"},
    {u"MOTIF_SUSPENSION", Source::Texte, u"CODE_MOTIF"},
    {u"TYPE_CONTRAT_ENTREE", Source::Texte, u"CODE_MOTIF"},
    {u"MOTIF_SORTIE", Source::Texte, u"CODE_MOTIF"},
    {u"ANC_VAL_CHANG_INDIV", Source::Texte, u"CODE_MOTIF"},
    {u"ANC_VAL_CHANG_CONTRAT", Source::Texte, u"CODE_MOTIF"},
    {u"CODE_INSEE_COTIS_INDIV", Source::Texte, u"AUTRE"},
    {u"SUBROG_DECLA_AT", Source::Texte, u"AUTRE"},
    {u"NOUV_VAL_CHANG_INDIV", Source::Texte, u"AUTRE"},
    {u"NOUV_VAL_CHANG_CONTRAT", Source::Texte, u"AUTRE"},
    {u"DDJT_DECLA_AT", Source::Texte, u"DATE_DEB"},
    {u"DD_PREAVIS", Source::Texte, u"DATE_DEB"},
    {u"DD_SUSPENSION", Source::Texte, u"DATE_DEB"},
    {u"DATE_ENTREE", Source::Texte, u"DATE_DEB"},
    {u"DATE_CHANG_INDIV", Source::Texte, u"DATE_DEB"},
    {u"DATE_CHANG_CONTRAT", Source::Texte, u"DATE_DEB"},
    {u"DR_DECLA_AT", Source::Texte, u"DATE_FIN"},
    {u"DF_PREAVIS", Source::Texte, u"DATE_FIN"},
    {u"DF_SUSPENSION", Source::Texte, u"DATE_FIN"},
    {u"DATE_SORTIE", Source::Texte, u"DATE_FIN"},
    {u"LIB_ENTETE_VERSEMENT", Source::Texte, u"LIBELLE"},
    {u"LIB_VERSEMENT", Source::Texte, u"LIBELLE"},
    {u"LIB_ENTETE_REVENU_NET", Source::Texte, u"LIBELLE"},
    {u"LIB_REVENU_NET", Source::Texte, u"LIBELLE"},
    {u"LIB_ENTETE_REMUNERATION", Source::Texte, u"LIBELLE"},
    {u"LIB_REMUNERATION", Source::Texte, u"LIBELLE"},
    {u"LIB_ENTETE_PRIME", Source::Texte, u"LIBELLE"},
    {u"LIB_PRIME", Source::Texte, u"LIBELLE"},
    {u"LIB_ENTETE_ACTIVITE", Source::Texte, u"LIBELLE"},
    {u"LIB_ACTIVITE", Source::Texte, u"LIBELLE"},
    {u"LIB_ENTETE_REVENU_BRUT", Source::Texte, u"LIBELLE"},
    {u"LIB_REVENU_BRUT", Source::Texte, u"LIBELLE"},
    {u"LIB_ENTETE_BASE_ASSUJETTIE", Source::Texte, u"LIBELLE"},
    {u"LIB_BASE_ASSUJETTIE", Source::Texte, u"LIBELLE"},
    {u"LIB_ENTETE_CPLT_BASE_ASSUJETTIE", Source::Texte, u"LIBELLE"},
    {u"LIB_CPLT_BASE_ASSUJETTIE", Source::Texte, u"LIBELLE"},
    {u"LIB_ENTETE_COTIS_INDIV", Source::Texte, u"LIBELLE"},
    {u"LIB_COTIS_INDIV", Source::Texte, u"LIBELLE"},
    {u"LIB_ENTETE_DECLA_AT", Source::Texte, u"LIBELLE"},
    {u"LIB_DECLA_AT", Source::Texte, u"LIBELLE"},
    {u"LIB_ENTETE_PREAVIS", Source::Texte, u"LIBELLE"},
    {u"LIB_PREAVIS", Source::Texte, u"LIBELLE"},
    {u"LIB_ENTETE_SUSPENSION", Source::Texte, u"LIBELLE"},
    {u"LIB_SUSPENSION", Source::Texte, u"LIBELLE"},
    {u"LIB_ENTETE_ENTREE", Source::Texte, u"LIBELLE"},
    {u"LIB_ENTREE", Source::Texte, u"LIBELLE"},
    {u"LIB_ENTETE_SORTIE", Source::Texte, u"LIBELLE"},
    {u"LIB_SORTIE", Source::Texte, u"LIBELLE"},
    {u"LIB_ENTETE_CHANG_INDIV", Source::Texte, u"LIBELLE"},
    {u"LIB_CHANG_INDIV", Source::Texte, u"LIBELLE"},
    {u"ELEM_CHANG_INDIV", Source::Texte, u"LIBELLE"},
    {u"LIB_ENTETE_CHANG_CONTRAT", Source::Texte, u"LIBELLE"},
    {u"LIB_CHANG_CONTRAT", Source::Texte, u"LIBELLE"},
    {u"ELEM_CHANG_CONTRAT", Source::Texte, u"LIBELLE"},
};

// The value kept when it is entered, else the computed one.
String Montant(const char16_t* table, const char16_t* colonne) {
  // Takes the column name without its suffix. For PRIME and PRI_R_MONTANT the result tests
  // PRIME.PRI_R_MONTANT_SAISI and falls back on PRIME.PRI_R_MONTANT_CALC.
  const String c = String(table) + u"." + colonne;
  // The test is on null and not on zero, so an entered 0 replaces a computed 150. The expression
  // is built per record and the callers put it inside SUM, which lets entered and computed values
  // mix within one total.
  return u"IIF(" + c + u"_SAISI IS NULL, " + c + u"_CALC, " + c + u"_SAISI)";
}

// Payment-side sections: the table reaches the payment and the payment its
// contract of the same declaration, included in it.
const char16_t kJointureContrat[] =
    u"INNER JOIN DECLARATION_CONTRAT ON (VERSEMENT.CT_ID = DECLARATION_CONTRAT.CT_ID) AND "
    u"(VERSEMENT.DSN_ID = DECLARATION_CONTRAT.DSN_ID)";
// The %d is left for OuvrirRequete to fill with DsnId, so a query that uses this filter needs
// exactly one argument. It also needs kJointureContrat in its FROM clause, since it names both
// joined tables.
const char16_t kFiltreDeclaration[] = u"(VERSEMENT.DSN_ID = %d) AND (DECLARATION_CONTRAT.DC_B_INCLURE)";

// A SUM over no rows, or over nulls alone, comes back null and is turned into zero here. Callers
// can then compare with an empty Currency, but can no longer tell a missing total from a total of
// zero.
rtl::Currency LireMontant(db::TDataSet& q, const char16_t* champ) {
  db::TField& f = q.FieldByName(champ);
  return f.IsNull() ? rtl::Currency() : rtl::Currency::FromDouble(f.AsFloat());
}

String Texte(db::TDataSet& q, const char16_t* champ) { return q.FieldByName(champ).AsString(); }

// Must hold the columns that Salarie reads by name, so any query whose rows go to Salarie starts
// its SELECT with this list. Colonnes also searches this text to avoid selecting a column twice;
// keep the table prefixes and the comma separators as they are.
const String kSalarie =
    u"DECLARATION_SALARIE.DS_CODE, DECLARATION_SALARIE.DS_NOM_USAGE, DECLARATION_SALARIE.DS_NOM_FAM, "
    u"DECLARATION_SALARIE.DS_PRENOM";

}  // namespace

// One row of the memory table before it is written. The optional members separate a blank from a
// zero: left unset, the column stays null, while a value of 0 is stored. Type starts at 0, which
// matches no band, so a section has to set it for the row to print.
struct TEditionSynthese::Ligne {
  int Type = 0;
  String Libelle;
  std::optional<rtl::Currency> Montant;
  String Unite;
  std::optional<rtl::Currency> Assiette;
  std::optional<double> Quantite;
  String CodeMotif;
  String DateDeb;
  String DateFin;
  String Autre;
};

// The columns are declared before CreateTable, which builds the table from them, and the finished
// table is then handed to the base class as the report's data source. Column names must match
// those used in Ajouter and in kChamps, because they are looked up by text.
TEditionSynthese::TEditionSynthese() : FkbmMemTableDonnees(std::make_unique<memtable::TkbmMemTable>()) {
  auto& defs = FkbmMemTableDonnees->FieldDefs();
  defs.Add(u"TYPE_DONNEE", db::ftInteger);
  defs.Add(u"LIBELLE", db::ftString, 255);
  defs.Add(u"MONTANT", db::ftCurrency);
  defs.Add(u"UNITE", db::ftString, 20);
  defs.Add(u"ASSIETTE", db::ftCurrency);
  defs.Add(u"QUANTITE", db::ftFloat);
  defs.Add(u"CODE_MOTIF", db::ftString, 255);
  defs.Add(u"DATE_DEB", db::ftString, 10);
  defs.Add(u"DATE_FIN", db::ftString, 10);
  defs.Add(u"AUTRE", db::ftString, 255);
  FkbmMemTableDonnees->CreateTable();
  // The base class receives a raw pointer; ownership stays with FkbmMemTableDonnees.
  SetDonnees(FkbmMemTableDonnees.get());
}

// Detaches the table from the base class first. The unique_ptr destroys it right after this body,
// before the base destructor runs, which would otherwise still hold a dangling pointer.
TEditionSynthese::~TEditionSynthese() { SetDonnees(nullptr); }

String TEditionSynthese::NomFichierModele() { return u"Synthese_DSN.qne"; }

// Gives a band's kind by a linear search, for example 10 for ENTETE_PRIME and 11 for DETAIL_PRIME.
// The search starts at 1 to pass over the empty name at position 0, which leaves 0 free to mean an
// unknown band.
int TEditionSynthese::TypeBande(const String& Nom) {
  for (int i = 1; i < static_cast<int>(std::size(kBandes)); ++i)
    if (Nom == kBandes[i]) return i;
  return 0;
}

// Decides for the current row whether a band prints. With a row of kind 11 under the cursor,
// DETAIL_PRIME stays visible and the other section bands are hidden. The method only ever sets
// Masquer to true and leaves it untouched otherwise.
void TEditionSynthese::FiltrerBande(TCBande& Bande) {
  // The page bands leave before the test below: no row carries their kinds 2 and 3, so comparing
  // them with the current row would hide them on every page.
  if (Bande.Nom == u"HAUTDEPAGE" || Bande.Nom == u"BASDEPAGE") return;
  const int type = TypeBande(Bande.Nom);
  auto& t = *FkbmMemTableDonnees;
  // Guards the field read in the next condition. When the table is closed or past its last row,
  // the evaluation stops here and the band is hidden.
  const bool ligne = t.Active() && !t.Eof();
  if (type == 0 || !ligne || t.FieldByName(u"TYPE_DONNEE").AsInteger() != type) Bande.Masquer = true;
}

// Gives a dynamic field its value, either from the report's own texts or from the current row of
// the memory table. It relies on the engine moving the cursor; nothing here changes position.
void TEditionSynthese::EvaluerChampDynamique(TCChampDynamique& Champ) {
  const DefChamp* trouve = nullptr;
  for (const auto& c : kChamps)
    if (Champ.Code() == c.code) {
      trouve = &c;
      break;
    }
  // A code absent from kChamps prints as an empty text and raises no error, so a field newly
  // placed in the template stays blank until it has an entry there.
  if (!trouve) {
    Champ.SetEnChaine(String());
    return;
  }
  auto& t = *FkbmMemTableDonnees;
  switch (trouve->source) {
    case Source::Vide: Champ.SetEnChaine(String()); break;
    case Source::Titre: Champ.SetEnChaine(EtablissementDeclaration(DsnId)); break;
    case Source::SousTitre: Champ.SetEnChaine(FTitreEtat); break;
    case Source::HautDePage: Champ.SetEnChaine(LibelleDossier()); break;
    case Source::BasDePage: Champ.SetEnChaine(CabinetRs); break;
    case Source::Date: Champ.SetEnChaine(rtl::FormatDateTime(u"dd/mm/yyyy", rtl::Now())); break;
    case Source::Heure: Champ.SetEnChaine(rtl::FormatDateTime(u"hh:nn", rtl::Now())); break;
    case Source::Nombre: {
      // The null test comes before the numeric read because the two cases print differently: a
      // null leaves the field blank, whereas a stored 0 goes out as a decimal value.
      db::TField& f = t.FieldByName(trouve->colonne);
      // A base summing to zero keeps its amount empty.
      if (f.IsNull()) Champ.SetEnChaine(String());
      else Champ.SetEnDecimal(f.AsFloat());
      break;
    }
    // QUANTITE is a float column but passes through here as text, so it does not get the decimal
    // treatment of the amounts.
    case Source::Texte: Champ.SetEnChaine(t.FieldByName(trouve->colonne).AsString()); break;
  }
}

// Writes one row at the end of the table. Unset optional amounts are skipped so that their columns
// remain null, which EvaluerChampDynamique later prints as blank; the text columns are written
// even when empty. The table must already be open.
void TEditionSynthese::Ajouter(const Ligne& l) {
  auto& t = *FkbmMemTableDonnees;
  t.Append();
  t.FieldByName(u"TYPE_DONNEE").SetAsInteger(l.Type);
  t.FieldByName(u"LIBELLE").SetAsString(l.Libelle);
  if (l.Montant) t.FieldByName(u"MONTANT").SetAsCurrency(*l.Montant);
  t.FieldByName(u"UNITE").SetAsString(l.Unite);
  if (l.Assiette) t.FieldByName(u"ASSIETTE").SetAsCurrency(*l.Assiette);
  if (l.Quantite) t.FieldByName(u"QUANTITE").SetAsFloat(*l.Quantite);
  t.FieldByName(u"CODE_MOTIF").SetAsString(l.CodeMotif);
  t.FieldByName(u"DATE_DEB").SetAsString(l.DateDeb);
  t.FieldByName(u"DATE_FIN").SetAsString(l.DateFin);
  t.FieldByName(u"AUTRE").SetAsString(l.Autre);
  t.Post();
}

// Puts the section heading in front of the first detail line only. The caller keeps the flag,
// starts it at false and passes the same variable for the whole section; a section whose query
// yields nothing to print therefore leaves no lone heading. Section picks the text in
// kLibellesSections, and TypeEntete must be the heading kind that belongs to the detail's kind.
void TEditionSynthese::AjouterDetail(int Section, int TypeEntete, const Ligne& l, bool& EnteteFaite) {
  if (!EnteteFaite) {
    Ligne entete;
    entete.Type = TypeEntete;
    entete.Libelle = kLibellesSections[Section];
    Ajouter(entete);
    EnteteFaite = true;
  }
  Ajouter(l);
}

// Builds the employee's caption as code, surname and first name. The usage name is preferred, and
// the family name replaces it when the usage name is null or empty. The query must have selected
// the columns of kSalarie.
String TEditionSynthese::Salarie(db::TDataSet& q) {
  db::TField& usage = q.FieldByName(u"DS_NOM_USAGE");
  const String nom = (usage.IsNull() || usage.AsString().empty()) ? Texte(q, u"DS_NOM_FAM") : usage.AsString();
  return rtl::Format(u"%s - %s - %s", {Texte(q, u"DS_CODE"), nom, Texte(q, u"DS_PRENOM")});
}

// Looks up the label of a coded value and returns the raw code when there is none, so that a value
// without a label still shows up on the statement instead of a blank.
String TEditionSynthese::LibelleOuCode(const String& Rubrique, const String& Valeur) {
  String libelle = LibelleValeur(Rubrique, Valeur, true);
  return libelle.empty() ? Valeur : libelle;
}

// Rebuilds the whole content of the report. The declaration's title, nature and month are read
// first because later steps depend on them; then the sections run, the closing row is added and
// the cursor goes back to the start.
void TEditionSynthese::ChargerDonnees() {
  auto& t = *FkbmMemTableDonnees;
  t.Close();
  t.Open();
  FTitreEtat = TitreDeclaration(DsnId);
  {
    // FNatureDsn decides below and in SectionArretTravail which sections apply, and FMoisDsn gives
    // DansLeMois its bounds, so this query must precede the sections. If the declaration is not
    // found both become empty, and the sections that require a given nature are skipped.
    auto q = OuvrirRequete(ConnexionDossier, u"SELECT DSN_NATURE, DSN_DATE_MOIS FROM DSN WHERE (DSN_ID = %d)", {DsnId});
    FNatureDsn = q->Eof() ? String() : Texte(*q, u"DSN_NATURE");
    FMoisDsn = q->Eof() ? String() : Texte(*q, u"DSN_DATE_MOIS");
  }
  using S = TSectionEdition;
  // The sequence of these tests is the sequence on paper, whatever the kind numbers say: the net
  // revenue section has kinds 6 and 7, yet prints after the gross revenue section with 14 and 15.
  if (Sections.Contains(S::seVersement)) SectionVersement();
  if (Sections.Contains(S::seRemuneration)) SectionRemuneration();
  // The two numbers are the heading index in kLibellesSections and the heading's row kind;
  // SectionRegroupee derives the detail kind, here 11, from the second. The same scheme serves the
  // two other calls of that method.
  if (Sections.Contains(S::sePrime))
    SectionRegroupee(2, 10,
                     u"SELECT PRIME.PRI_TYPE, SUM(" + Montant(u"PRIME", u"PRI_R_MONTANT") +
                         u") AS MONTANT FROM (PRIME INNER JOIN VERSEMENT ON PRIME.VER_ID = VERSEMENT.VER_ID) " +
                         kJointureContrat + u" WHERE " + kFiltreDeclaration +
                         u" AND (NOT PRIME.PRI_B_EXCLURE) GROUP BY PRIME.PRI_TYPE",
                     u"PRI_TYPE", u"S21.G00.52.001");
  if (Sections.Contains(S::seActivite)) SectionActivite();
  if (Sections.Contains(S::seAutreRevenu))
    SectionRegroupee(4, 14,
                     u"SELECT REVENU_BRUT.RB_TYPE, SUM(" + Montant(u"REVENU_BRUT", u"RB_R_MONTANT") +
                         u") AS MONTANT FROM (REVENU_BRUT INNER JOIN VERSEMENT ON REVENU_BRUT.VER_ID = "
                         u"VERSEMENT.VER_ID) " +
                         kJointureContrat + u" WHERE " + kFiltreDeclaration +
                         u" AND (NOT REVENU_BRUT.RB_B_EXCLURE) GROUP BY REVENU_BRUT.RB_TYPE",
                     u"RB_TYPE", u"S21.G00.54.001");
  if (Sections.Contains(S::seRevenuNet))
    SectionRegroupee(5, 6,
                     u"SELECT ELT_REVENU_NET.ERN_TYPE, SUM(" + Montant(u"ELT_REVENU_NET", u"ERN_R_MTT") +
                         u") AS MONTANT FROM (ELT_REVENU_NET INNER JOIN VERSEMENT ON ELT_REVENU_NET.VER_ID = "
                         u"VERSEMENT.VER_ID) " +
                         kJointureContrat + u" WHERE " + kFiltreDeclaration +
                         u" AND (NOT ELT_REVENU_NET.ERN_B_EXCLURE) GROUP BY ELT_REVENU_NET.ERN_TYPE",
                     u"ERN_TYPE", u"S21.G00.58.003");
  if (Sections.Contains(S::seBaseAssujettie)) SectionBaseAssujettie();
  if (Sections.Contains(S::seCompltBaseAssujettie)) SectionCompltBaseAssujettie();
  if (Sections.Contains(S::seCotisationIndiv)) SectionCotisationIndiv();
  if (Sections.Contains(S::seDeclarationAT)) SectionArretTravail();
  // Unlike the payment sections, this one depends on the nature of the declaration as well as on
  // the user's choice. It lists people instead of totals, with one line for each record the query
  // returns.
  if (Sections.Contains(S::sePreavisFinContrat) && FNatureDsn == u"02")
    SectionSalaries(7, 24,
                    u"SELECT " + kSalarie +
                        u", PREAVIS.PRE_TYPE, PREAVIS.PRE_DATE_DEB, PREAVIS.PRE_DATE_FIN FROM (PREAVIS INNER JOIN "
                        u"DECLARATION_CONTRAT ON PREAVIS.CT_ID = DECLARATION_CONTRAT.CT_ID) INNER JOIN "
                        u"DECLARATION_SALARIE ON (DECLARATION_CONTRAT.SAL_ID = DECLARATION_SALARIE.SAL_ID) AND "
                        u"(DECLARATION_CONTRAT.DSN_ID = DECLARATION_SALARIE.DSN_ID) WHERE (DECLARATION_CONTRAT.DSN_ID "
                        u"= %d) AND (DECLARATION_CONTRAT.DC_B_INCLURE) ORDER BY DECLARATION_SALARIE.DS_CODE",
                    u"PRE_TYPE", u"S21.G00.63.001", u"PRE_DATE_DEB", u"PRE_DATE_FIN");
  // Requires nature 01, where the notice section above requires 02, so these two never appear in
  // the same report.
  if (Sections.Contains(S::seAutreSuspContrat) && FNatureDsn == u"01")
    SectionSalaries(8, 26,
                    u"SELECT " + kSalarie +
                        u", DECLARATION_SUSPENSION_TRAVAIL.DST_MOTIF, DECLARATION_SUSPENSION_TRAVAIL.DST_DATE_DEB, "
                        u"DECLARATION_SUSPENSION_TRAVAIL.DST_DATE_FIN FROM (DECLARATION_SUSPENSION_TRAVAIL INNER JOIN "
                        u"DECLARATION_CONTRAT ON DECLARATION_SUSPENSION_TRAVAIL.CT_ID = DECLARATION_CONTRAT.CT_ID) "
                        u"INNER JOIN DECLARATION_SALARIE ON (DECLARATION_CONTRAT.SAL_ID = DECLARATION_SALARIE.SAL_ID) "
                        u"AND (DECLARATION_CONTRAT.DSN_ID = DECLARATION_SALARIE.DSN_ID) WHERE "
                        u"(DECLARATION_CONTRAT.DSN_ID = %d) AND (DECLARATION_CONTRAT.DC_B_INCLURE) ORDER BY "
                        u"DECLARATION_SALARIE.DS_CODE",
                    u"DST_MOTIF", u"S21.G00.65.001", u"DST_DATE_DEB", u"DST_DATE_FIN");
  if (Sections.Contains(S::seEntree) && FNatureDsn == u"01") SectionEntreeSortie(true);
  if (Sections.Contains(S::seSortie) && FNatureDsn == u"01") SectionEntreeSortie(false);
  if (Sections.Contains(S::seChangIndividu)) SectionChangIndividu();
  if (Sections.Contains(S::seChangContrat)) SectionChangContrat();

  // Tested before the closing row goes in, since that row would bring the count to 1 and an empty
  // report would no longer be detected. The exception replaces printing when no section produced a
  // line.
  if (t.RecordCount() == 0) throw ERienAImprimer();
  Ligne fin;
  fin.Type = kFinDetail;
  Ajouter(fin);
  // Appending leaves the cursor on the closing row; printing has to begin with the first line.
  t.First();
}

// Prints two totals for the whole declaration, the net taxable pay and the net pay actually paid,
// as two detail lines under one heading.
void TEditionSynthese::SectionVersement() {
  auto q = OuvrirRequete(ConnexionDossier,
                         u"SELECT SUM(" + Montant(u"VERSEMENT", u"VER_R_NET_FISCAL") + u") AS TOT_NET_FISCAL, SUM(" +
                             Montant(u"VERSEMENT", u"VER_R_NET_VERSE") + u") AS TOT_NET_VERSE FROM VERSEMENT " +
                             kJointureContrat + u" WHERE " + kFiltreDeclaration,
                         {DsnId});
  // An aggregate without GROUP BY returns one row even when no payment matches, with null sums.
  // The absence of payments is therefore caught by the zero test further down and not by this one.
  if (q->Eof()) return;
  const rtl::Currency fiscal = LireMontant(*q, u"TOT_NET_FISCAL");
  const rtl::Currency verse = LireMontant(*q, u"TOT_NET_VERSE");
  // The section is dropped when both totals are zero. If one differs from zero both lines print:
  // totals of 0 and 1500 give a line with 0 and a line with 1500.
  if (fiscal == rtl::Currency() && verse == rtl::Currency()) return;
  bool entete = false;
  // The same record serves both lines, as they differ only by label and amount.
  Ligne l;
  l.Type = 5;
  l.Libelle = u"Rémunération nette fiscale";
  l.Montant = fiscal;
  AjouterDetail(0, 4, l, entete);
  l.Libelle = u"Rémunération nette versée";
  l.Montant = verse;
  AjouterDetail(0, 4, l, entete);
}

// Shared body of the sections that show one total per type. The query must return the code in
// ChampCode and the total under the alias MONTANT, and take DsnId as its single argument. Detail
// rows get the kind TypeEntete + 1, which holds because kBandes places each of these details right
// after its heading.
void TEditionSynthese::SectionRegroupee(int Section, int TypeEntete, const String& Requete, const String& ChampCode,
                                        const String& Rubrique) {
  auto q = OuvrirRequete(ConnexionDossier, Requete, {DsnId});
  bool entete = false;
  for (; !q->Eof(); q->Next()) {
    const rtl::Currency montant = LireMontant(*q, u"MONTANT");
    // The test applies to the total of the type, so entries of 100 and -100 cancel out and the
    // type does not appear.
    if (montant == rtl::Currency()) continue;
    Ligne l;
    l.Type = TypeEntete + 1;
    l.Libelle = LibelleOuCode(Rubrique, q->FieldByName(ChampCode).AsString());
    l.Montant = montant;
    AjouterDetail(Section, TypeEntete, l, entete);
  }
}

// Like SectionRegroupee, but with a second total, the overtime hours, which prevents using the
// shared method. Excluded remunerations are left out by the query.
void TEditionSynthese::SectionRemuneration() {
  auto q = OuvrirRequete(ConnexionDossier,
                         u"SELECT REMUNERATION.REM_TYPE, SUM(" + Montant(u"REMUNERATION", u"REM_R_MONTANT") +
                             u") AS MONTANT, SUM(REMUNERATION.REM_R_H_SUPP) AS H_SUPP FROM (REMUNERATION INNER JOIN "
                             u"VERSEMENT ON REMUNERATION.VER_ID = VERSEMENT.VER_ID) " +
                             kJointureContrat + u" WHERE " + kFiltreDeclaration +
                             u" AND (NOT REMUNERATION.REM_B_EXCLURE) GROUP BY REMUNERATION.REM_TYPE",
                         {DsnId});
  bool entete = false;
  for (; !q->Eof(); q->Next()) {
    const rtl::Currency montant = LireMontant(*q, u"MONTANT");
    db::TField& h = q->FieldByName(u"H_SUPP");
    const double heures = h.IsNull() ? 0.0 : h.AsFloat();
    // Hours alone are enough to keep a line: a type with amount 0 and 8 hours is printed, one with
    // 0 and 0 is not.
    if (montant == rtl::Currency() && heures == 0.0) continue;
    Ligne l;
    l.Type = 9;
    l.Libelle = LibelleOuCode(u"S21.G00.51.011", Texte(*q, u"REM_TYPE"));
    l.Montant = montant;
    // Stored even when it is zero, so a remuneration without overtime has a quantity of 0 in its
    // row and not a null.
    l.Quantite = heures;
    AjouterDetail(1, 8, l, entete);
  }
}

// Totals the measured activity by type and by unit. Grouping on the unit keeps hours and days of
// the same type on separate lines instead of adding them up. The activity reaches the payment
// through its remuneration, so excluding a remuneration also removes the activities attached to
// it.
void TEditionSynthese::SectionActivite() {
  auto q = OuvrirRequete(ConnexionDossier,
                         u"SELECT ACTIVITE.ACT_TYPE, ACTIVITE.ACT_UNITE, SUM(" + Montant(u"ACTIVITE", u"ACT_R_MESURE") +
                             u") AS MONTANT FROM ((ACTIVITE INNER JOIN REMUNERATION ON ACTIVITE.REM_ID = "
                             u"REMUNERATION.REM_ID) INNER JOIN VERSEMENT ON REMUNERATION.VER_ID = VERSEMENT.VER_ID) " +
                             kJointureContrat + u" WHERE " + kFiltreDeclaration +
                             u" AND (NOT ACTIVITE.ACT_B_EXCLURE) AND (NOT REMUNERATION.REM_B_EXCLURE) GROUP BY "
                             u"ACTIVITE.ACT_TYPE, ACTIVITE.ACT_UNITE",
                         {DsnId});
  bool entete = false;
  for (; !q->Eof(); q->Next()) {
    const rtl::Currency mesure = LireMontant(*q, u"MONTANT");
    if (mesure == rtl::Currency()) continue;
    const String unite = Texte(*q, u"ACT_UNITE");
    Ligne l;
    l.Type = 13;
    l.Libelle = LibelleOuCode(u"S21.G00.53.001", Texte(*q, u"ACT_TYPE"));
    l.Montant = mesure;
    // The lookup may come back empty, in which case the unit's code is shown in place of its
    // label.
    l.Unite = LibelleValeur(u"S21.G00.53.003", unite, false);
    if (l.Unite.empty()) l.Unite = unite;
    // Puts the label in the plural for these two units: a measure of 1 keeps the singular, a
    // measure of 2 gains the final s. Other units keep their label unchanged.
    if ((unite == u"10" || unite == u"12") && mesure > rtl::Currency::FromInt(1)) l.Unite += u"s";
    AjouterDetail(3, 12, l, entete);
  }
}

namespace {
// The organism of a base: through its affiliation, when it has one.
const char16_t kJointuresOrganismeBase[] =
    u" LEFT JOIN AFFILIATION_PREV ON BASE_ASSUJETTIE.AP_ID = AFFILIATION_PREV.AP_ID) LEFT JOIN "
    u"DECLARATION_CONTRAT_CAISSE ON AFFILIATION_PREV.DCC_ID = DECLARATION_CONTRAT_CAISSE.DCC_ID) LEFT JOIN "
    u"DECLARATION_CAISSE ON DECLARATION_CONTRAT_CAISSE.DC_ID = DECLARATION_CAISSE.DC_ID";
}  // namespace

// One line per base code and organism, so a code spread over two organisms prints twice. The left
// joins keep the bases that have no affiliation; their organism is simply empty.
void TEditionSynthese::SectionBaseAssujettie() {
  // The four opening parentheses are closed in turn after the payment join, after the contract
  // join and twice inside kJointuresOrganismeBase. Adding a join to the chain means adding a
  // parenthesis here.
  auto q = OuvrirRequete(
      ConnexionDossier,
      u"SELECT BASE_ASSUJETTIE.BA_CODE, DECLARATION_CAISSE.DC_LIBELLE, SUM(" +
          Montant(u"BASE_ASSUJETTIE", u"BA_R_MONTANT") +
          u") AS MONTANT FROM ((((BASE_ASSUJETTIE INNER JOIN VERSEMENT ON BASE_ASSUJETTIE.VER_ID = VERSEMENT.VER_ID) " +
          kJointureContrat + u")" + kJointuresOrganismeBase + u" WHERE " + kFiltreDeclaration +
          u" AND (NOT BASE_ASSUJETTIE.BA_B_EXCLURE) GROUP BY BASE_ASSUJETTIE.BA_CODE, DECLARATION_CAISSE.DC_LIBELLE",
      {DsnId});
  bool entete = false;
  for (; !q->Eof(); q->Next()) {
    const rtl::Currency montant = LireMontant(*q, u"MONTANT");
    Ligne l;
    l.Type = 17;
    l.Libelle = LibelleOuCode(u"S21.G00.78.001", Texte(*q, u"BA_CODE"));
    // A base whose total is zero still gets its line, in contrast to the other totals. Leaving the
    // amount unset makes the field print blank instead of 0.
    if (montant != rtl::Currency()) l.Montant = montant;
    l.CodeMotif = Texte(*q, u"DC_LIBELLE");
    AjouterDetail(9, 16, l, entete);
  }
}

// Follows the component to its base and from there to the payment and the organism, hence five
// opening parentheses against four for the bases. A component is left out when it is excluded
// itself or when its base is.
void TEditionSynthese::SectionCompltBaseAssujettie() {
  auto q = OuvrirRequete(
      ConnexionDossier,
      u"SELECT CPLT_BASE_ASSUJETTIE.CBA_TYPE, DECLARATION_CAISSE.DC_LIBELLE, "
      u"DECLARATION_CONTRAT_CAISSE.DCC_REFERENCE, SUM(" +
          Montant(u"CPLT_BASE_ASSUJETTIE", u"CBA_R_MONTANT") +
          u") AS MONTANT FROM (((((CPLT_BASE_ASSUJETTIE INNER JOIN BASE_ASSUJETTIE ON CPLT_BASE_ASSUJETTIE.BA_ID = "
          u"BASE_ASSUJETTIE.BA_ID) INNER JOIN VERSEMENT ON BASE_ASSUJETTIE.VER_ID = VERSEMENT.VER_ID) " +
          kJointureContrat + u")" + kJointuresOrganismeBase + u" WHERE " + kFiltreDeclaration +
          u" AND (NOT CPLT_BASE_ASSUJETTIE.CBA_B_EXCLURE) AND (NOT BASE_ASSUJETTIE.BA_B_EXCLURE) GROUP BY "
          u"CPLT_BASE_ASSUJETTIE.CBA_TYPE, DECLARATION_CAISSE.DC_LIBELLE, DECLARATION_CONTRAT_CAISSE.DCC_REFERENCE",
      {DsnId});
  bool entete = false;
  for (; !q->Eof(); q->Next()) {
    const rtl::Currency montant = LireMontant(*q, u"MONTANT");
    if (montant == rtl::Currency()) continue;
    Ligne l;
    l.Type = 19;
    l.Libelle = LibelleOuCode(u"S21.G00.79.001", Texte(*q, u"CBA_TYPE"));
    l.CodeMotif = Texte(*q, u"DC_LIBELLE");
    const String reference = Texte(*q, u"DCC_REFERENCE");
    // The contract reference is part of the grouping, so two contracts with the same organism give
    // two lines; the suffix is what distinguishes them for the reader.
    if (!reference.empty()) l.CodeMotif += u" - " + reference;
    l.Montant = montant;
    AjouterDetail(10, 18, l, entete);
  }
}

// Totals the contributions by code, organism and INSEE code, with their base amount next to the
// contribution. The rows come from two queries built from the same pieces, which differ in how
// they reach the organism.
void TEditionSynthese::SectionCotisationIndiv() {
  const String debut =
      u"SELECT COTISATION_PROPORTIONNELLE.CP_CODE, DECLARATION_CAISSE.DC_LIBELLE, COTISATION_PROPORTIONNELLE.CP_INSEE, "
      u"SUM(" +
      Montant(u"COTISATION_PROPORTIONNELLE", u"CP_R_ASS_MONTANT") + u") AS ASSIETTE, SUM(" +
      Montant(u"COTISATION_PROPORTIONNELLE", u"CP_R_COT_MONTANT") +
      u") AS MONTANT FROM %sCOTISATION_PROPORTIONNELLE INNER JOIN BASE_ASSUJETTIE ON "
      u"COTISATION_PROPORTIONNELLE.BA_ID = BASE_ASSUJETTIE.BA_ID) INNER JOIN VERSEMENT ON BASE_ASSUJETTIE.VER_ID = "
      u"VERSEMENT.VER_ID) " +
      kJointureContrat + u") ";
  // Contains the %d of the declaration filter and ends inside the WHERE clause, which lets the
  // second query add its own condition before the grouping.
  const String fin = u" INNER JOIN DECLARATION_CAISSE ON DECLARATION_CONTRAT_CAISSE.DC_ID = "
                     u"DECLARATION_CAISSE.DC_ID WHERE " +
                     String(kFiltreDeclaration) +
                     u" AND (NOT COTISATION_PROPORTIONNELLE.CP_B_EXCLURE) AND (NOT BASE_ASSUJETTIE.BA_B_EXCLURE)";
  const String groupe = u" GROUP BY COTISATION_PROPORTIONNELLE.CP_CODE, DECLARATION_CAISSE.DC_LIBELLE, "
                        u"COTISATION_PROPORTIONNELLE.CP_INSEE";
  // The contribution's own organism first; then, for the contributions
  // without one, the organism of their base's affiliation (so that no
  // contribution counts twice).
  // Jet nests every join in parentheses: four for the first query, five for the second.
  auto avec = [&](const char16_t* parentheses) { return rtl::StringReplaceAll(debut, u"%s", parentheses); };
  // The two sets cannot overlap: the first query joins on DCC_ID and so needs a value there, while
  // the second demands that it be null. The results are not merged, so the same code and organism
  // can appear once from each query.
  const String requetes[2] = {
      avec(u"((((") +
          u"INNER JOIN DECLARATION_CONTRAT_CAISSE ON COTISATION_PROPORTIONNELLE.DCC_ID = "
          u"DECLARATION_CONTRAT_CAISSE.DCC_ID)" +
          fin + groupe,
      avec(u"(((((") +
          u"INNER JOIN AFFILIATION_PREV ON BASE_ASSUJETTIE.AP_ID = AFFILIATION_PREV.AP_ID) INNER JOIN "
          u"DECLARATION_CONTRAT_CAISSE ON AFFILIATION_PREV.DCC_ID = DECLARATION_CONTRAT_CAISSE.DCC_ID)" +
          fin + u" AND (COTISATION_PROPORTIONNELLE.DCC_ID IS NULL)" + groupe,
  };
  // Declared outside the loop over the queries so that both share one heading. Reset inside it,
  // the second query would print the heading again.
  bool entete = false;
  for (const String& requete : requetes) {
    auto q = OuvrirRequete(ConnexionDossier, requete, {DsnId});
    for (; !q->Eof(); q->Next()) {
      const rtl::Currency assiette = LireMontant(*q, u"ASSIETTE");
      const rtl::Currency montant = LireMontant(*q, u"MONTANT");
      // A contribution with a base but no amount due stays visible; the line disappears when both
      // totals are zero.
      if (assiette == rtl::Currency() && montant == rtl::Currency()) continue;
      Ligne l;
      l.Type = 21;
      l.Libelle = LibelleOuCode(u"S21.G00.81.001", Texte(*q, u"CP_CODE"));
      l.CodeMotif = Texte(*q, u"DC_LIBELLE");
      l.Assiette = assiette;
      l.Montant = montant;
      l.Autre = Texte(*q, u"CP_INSEE");
      AjouterDetail(11, 20, l, entete);
    }
  }
}

// Shared body of the sections that list employees with a reason and a period. The query must begin
// with kSalarie and return the fields named by the arguments. An empty ChampDebut or ChampFin
// means that the section has no such date, and its column is left empty.
void TEditionSynthese::SectionSalaries(int Section, int TypeEntete, const String& Requete, const String& ChampCode,
                                       const String& Rubrique, const String& ChampDebut, const String& ChampFin) {
  auto q = OuvrirRequete(ConnexionDossier, Requete, {DsnId});
  bool entete = false;
  for (; !q->Eof(); q->Next()) {
    Ligne l;
    l.Type = TypeEntete + 1;
    l.Libelle = Salarie(*q);
    l.CodeMotif = LibelleOuCode(Rubrique, q->FieldByName(ChampCode).AsString());
    if (!ChampDebut.empty()) l.DateDeb = FormaterDate(q->FieldByName(ChampDebut).AsString());
    if (!ChampFin.empty()) l.DateFin = FormaterDate(q->FieldByName(ChampFin).AsString());
    AjouterDetail(Section, TypeEntete, l, entete);
  }
}

// Lists the work stoppages by employee code and then by date. The record is tied to the employee
// and not to a contract, so the inclusion flag of the contracts plays no part here.
void TEditionSynthese::SectionArretTravail() {
  // This section checks the nature itself, since it accepts three of them, whereas ChargerDonnees
  // makes the check for the sections that accept a single one.
  if (FNatureDsn != u"01" && FNatureDsn != u"04" && FNatureDsn != u"05") return;
  auto q = OuvrirRequete(
      ConnexionDossier,
      u"SELECT " + kSalarie +
          u", DECLARATION_ARRET_TRAVAIL.DAT_MOTIF_DEB, DECLARATION_ARRET_TRAVAIL.DAT_DATE_DJTP, "
          u"DECLARATION_ARRET_TRAVAIL.DAT_DATE_FIN, DECLARATION_ARRET_TRAVAIL.DAT_DATE_DEB_SUB, "
          u"DECLARATION_ARRET_TRAVAIL.DAT_DATE_FIN_SUB FROM DECLARATION_ARRET_TRAVAIL INNER JOIN DECLARATION_SALARIE ON "
          u"(DECLARATION_ARRET_TRAVAIL.SAL_ID = DECLARATION_SALARIE.SAL_ID) AND (DECLARATION_ARRET_TRAVAIL.DSN_ID = "
          u"DECLARATION_SALARIE.DSN_ID) WHERE (DECLARATION_ARRET_TRAVAIL.DSN_ID = %d) ORDER BY "
          u"DECLARATION_SALARIE.DS_CODE, DECLARATION_ARRET_TRAVAIL.DAT_DATE_DJTP",
      {DsnId});
  bool entete = false;
  for (; !q->Eof(); q->Next()) {
    Ligne l;
    l.Type = 23;
    l.Libelle = Salarie(*q);
    l.CodeMotif = LibelleOuCode(u"S21.G00.60.001", Texte(*q, u"DAT_MOTIF_DEB"));
    l.DateDeb = FormaterDate(Texte(*q, u"DAT_DATE_DJTP"));
    l.DateFin = FormaterDate(Texte(*q, u"DAT_DATE_FIN"));
    const String debSub = Texte(*q, u"DAT_DATE_DEB_SUB"), finSub = Texte(*q, u"DAT_DATE_FIN_SUB");
    // The row has just two date columns, both already used by the stoppage, so this second period
    // goes into AUTRE as one text. One known bound is enough to write it; with neither, the field
    // stays blank and no lone dash appears.
    if (!debSub.empty() || !finSub.empty())
      l.Autre = rtl::Format(u"%s - %s", {FormaterDate(debSub), FormaterDate(finSub)});
    AjouterDetail(6, 22, l, entete);
  }
}

// Dates are compared as text in the YYYYMMDD form. With FMoisDsn at 20240301 the upper bound is
// 20240399: the first six characters followed by 99, which sorts after any day of the month and
// saves working out its length. The lower bound is FMoisDsn as stored, so it has to be the first
// day of the month.
String TEditionSynthese::DansLeMois(const String& Colonne) {
  return u"(" + Colonne + u" >= " + ZYMValSQLJet::Texte(FMoisDsn) + u") AND (" + Colonne +
         u" <= " + ZYMValSQLJet::Texte(rtl::Copy(FMoisDsn, 1, 6) + u"99") + u")";
}

// Handles both arrivals and departures, which read the same tables and differ in the date tested,
// the reason shown and the columns filled. A contract that begins and ends within the month
// satisfies both conditions and is listed in each section.
void TEditionSynthese::SectionEntreeSortie(bool Entree) {
  // An arrival has a lower bound only: a contract starting after the month, if the declaration
  // includes it, is listed too. A departure must fall within the month, and a contract without an
  // end date fails the comparison.
  const String condition =
      Entree ? u"(DECLARATION_CONTRAT.DC_DATE_DEB >= " + ZYMValSQLJet::Texte(FMoisDsn) + u")"
             : DansLeMois(u"DECLARATION_CONTRAT.DC_DATE_FIN");
  auto q = OuvrirRequete(
      ConnexionDossier,
      u"SELECT " + kSalarie +
          u", DECLARATION_CONTRAT.DC_NATURE, DECLARATION_CONTRAT.DC_MOTIF_RUPTURE, DECLARATION_CONTRAT.DC_DATE_DEB, "
          u"DECLARATION_CONTRAT.DC_DATE_FIN FROM DECLARATION_CONTRAT INNER JOIN DECLARATION_SALARIE ON "
          u"(DECLARATION_CONTRAT.SAL_ID = DECLARATION_SALARIE.SAL_ID) AND (DECLARATION_CONTRAT.DSN_ID = "
          u"DECLARATION_SALARIE.DSN_ID) WHERE (DECLARATION_CONTRAT.DSN_ID = %d) AND (DECLARATION_CONTRAT.DC_B_INCLURE) "
          u"AND " +
          condition + u" ORDER BY DECLARATION_SALARIE.DS_CODE",
      {DsnId});
  bool entete = false;
  for (; !q->Eof(); q->Next()) {
    Ligne l;
    l.Libelle = Salarie(*q);
    // The date goes to a different column in each branch because DATE_ENTREE reads DATE_DEB and
    // DATE_SORTIE reads DATE_FIN in kChamps.
    if (Entree) {
      l.Type = 29;
      l.CodeMotif = LibelleOuCode(u"S21.G00.40.007", Texte(*q, u"DC_NATURE"));
      l.DateDeb = FormaterDate(Texte(*q, u"DC_DATE_DEB"));
      AjouterDetail(12, 28, l, entete);
    } else {
      l.Type = 31;
      l.CodeMotif = LibelleOuCode(u"S21.G00.62.002", Texte(*q, u"DC_MOTIF_RUPTURE"));
      l.DateFin = FormaterDate(Texte(*q, u"DC_DATE_FIN"));
      AjouterDetail(13, 30, l, entete);
    }
  }
}

namespace {

// Tells how a changed value is turned into text: as stored, as a date, through the label of its
// code, through the record of the workplace, or as an establishment number completed with the
// SIREN.
enum class Affichage { Brut, Date, Rubrique, LieuTravail, Siret };
// Describes one attribute that can change: its caption, the column with the present value, the
// column of the modification record with the former one, and the way to show them. The rubric is
// needed for the Rubrique display and null otherwise.
struct Changement {
  const char16_t* libelle;
  const char16_t* actuel;
  const char16_t* precedent;
  Affichage affichage;
  const char16_t* rubrique;
};

// SectionChangIndividu treats these entries as either Date or plain text. An entry with another
// display would need code there first, or its raw value would be printed.
const Changement kChangementsSalarie[] = {
    {u"NIR", u"DS_NIR", u"DMS_NIR", Affichage::Brut, nullptr},
    {u"Nom de famille", u"DS_NOM_FAM", u"DMS_NOM_FAM", Affichage::Brut, nullptr},
    {u"Prénom", u"DS_PRENOM", u"DMS_PRENOM", Affichage::Brut, nullptr},
    {u"Date naissance", u"DS_NAISSANCE_DATE", u"DMS_NAISSANCE_DATE", Affichage::Date, nullptr},
};

// The order of the entries is the order of the lines printed under a contract. ETA_NIC is the one
// present value that does not come from the contract table; Colonnes and SectionChangContrat
// recognise it by its Siret display.
const Changement kChangementsContrat[] = {
    {u"Statut conventionnel", u"DC_STATUT_CONV", u"DMC_STATUT_CONV", Affichage::Rubrique, u"S21.G00.40.002"},
    {u"Statut cat. ret. compl. oblig.", u"DC_STATUT_AGIRC", u"DMC_STATUT_AGIRC", Affichage::Rubrique,
     u"S21.G00.40.003"},
    {u"Nature du contrat", u"DC_NATURE", u"DMC_NATURE", Affichage::Rubrique, u"S21.G00.40.007"},
    {u"Intitulé", u"DC_INTITULE", u"DMC_INTITULE", Affichage::Rubrique, u"S21.G00.40.008"},
    {u"Unité de quotité de travail", u"DC_UNITE_TPS_TVL", u"DMC_UNITE_TPS_TVL", Affichage::Rubrique,
     u"S21.G00.40.011"},
    {u"Quotité de travail", u"DC_R_TPS_TVL", u"DMC_R_TPS_TVL", Affichage::Brut, nullptr},
    {u"Modalités", u"DC_MODALITE", u"DMC_MODALITE", Affichage::Rubrique, u"S21.G00.40.014"},
    {u"Complément de base", u"DC_ALS_MOS", u"DMC_ALS_MOS", Affichage::Rubrique, u"S21.G00.40.016"},
    {u"Convention collective", u"DC_CONV_COLL", u"DMC_CONV_COLL", Affichage::Rubrique, u"S21.G00.40.017"},
    {u"Numéro", u"DC_NUMERO", u"DMC_NUMERO", Affichage::Brut, nullptr},
    {u"Quotité pour la catégorie", u"DC_R_TPS_TVL_REF", u"DMC_R_TPS_TVL_REF", Affichage::Brut, nullptr},
    {u"Motif de recours", u"DC_MOTIF_RECOURS", u"DMC_MOTIF_RECOURS", Affichage::Rubrique, u"S21.G00.40.021"},
    {u"Déduction forfaitaire", u"DC_R_DED_FORFAIT", u"DMC_R_DED_FORFAIT", Affichage::Brut, nullptr},
    {u"Statut étranger", u"DC_STATUT_ETR", u"DMC_STATUT_ETR", Affichage::Rubrique, u"S21.G00.40.024"},
    {u"SIRET établissement", u"ETA_NIC", u"DMC_SIRET_ETAB", Affichage::Siret, nullptr},
    {u"Lieu de travail", u"DC_LT_ID", u"DMC_LT_ID", Affichage::LieuTravail, nullptr},
    {u"Profession / Catég socio-pro", u"DC_PCS", u"DMC_PCS", Affichage::Rubrique, u"S21.G00.40.004"},
    {u"Complément PCS-ESE", u"DC_COMPL_PCS", u"DMC_COMPL_PCS", Affichage::Rubrique, u"S21.G00.40.005"},
    {u"Caisse de CP", u"DC_CAISSE_CP", u"DMC_CAISSE_CP", Affichage::Brut, nullptr},
    {u"Début contrat", u"DC_DATE_DEB", u"DMC_DATE_DEB_CT", Affichage::Date, nullptr},
    {u"Statut APECITA", u"DC_STATUT_APECITA", u"DMC_STATUT_APECITA", Affichage::Rubrique, u"S21.G00.40.042"},
    {u"Tps part. cotis. Tx plein", u"DC_PARTIEL_COTIS_PLEIN", u"DMC_PARTIEL_COTIS_PLEIN", Affichage::Rubrique,
     u"S21.G00.40.044"},
    {u"Risque Acc. Trav.", u"DC_AT_RISQUE", u"DMC_AT_RISQUE", Affichage::Rubrique, u"S21.G00.40.040"},
};

// Builds the part of a SELECT list that covers a table of changes, with the present and former
// column of each entry. Every piece starts with a comma, so the result must follow at least one
// column already written.
String Colonnes(const Changement* debut, const Changement* fin, const char16_t* tableActuel,
                const char16_t* tablePrecedent) {
  String s;
  for (const Changement* c = debut; c != fin; ++c) {
    // The establishment's number lives in ETABLISSEMENT, so the query using such an entry must
    // join that table.
    const char16_t* table = c->affichage == Affichage::Siret ? u"ETABLISSEMENT" : tableActuel;
    // The qualified name is searched in kSalarie with a comma added on both sides. That comma lets
    // the last column of the list match and stops a name from matching the beginning of a longer
    // one. DS_NOM_FAM and DS_PRENOM are thus skipped, while DS_NIR is added.
    const String actuel = String(table) + u"." + c->actuel;
    // The employee's name columns are selected with the employee already.
    if (rtl::Pos(actuel + u",", kSalarie + u",") == 0) s += u", " + actuel;
    s += u", " + String(tablePrecedent) + u"." + c->precedent;
  }
  return s;
}

}  // namespace

// Writes three levels: the section heading, a line for the employee and the date of the
// modification, then one line per changed attribute. The former values come from the modification
// record and the present ones from the employee as recorded in this declaration.
void TEditionSynthese::SectionChangIndividu() {
  auto q = OuvrirRequete(
      ConnexionDossier,
      u"SELECT " + kSalarie + u", DECLARATION_MODIF_SALARIE.DMS_DATE_MODIF" +
          Colonnes(std::begin(kChangementsSalarie), std::end(kChangementsSalarie), u"DECLARATION_SALARIE",
                   u"DECLARATION_MODIF_SALARIE") +
          u" FROM DECLARATION_MODIF_SALARIE INNER JOIN DECLARATION_SALARIE ON DECLARATION_MODIF_SALARIE.SAL_ID = "
          u"DECLARATION_SALARIE.SAL_ID WHERE (DECLARATION_SALARIE.DSN_ID = %d) AND " +
          DansLeMois(u"DECLARATION_MODIF_SALARIE.DMS_DATE_MODIF") + u" ORDER BY DECLARATION_SALARIE.DS_CODE",
      {DsnId});
  bool entete = false;
  for (; !q->Eof(); q->Next()) {
    Ligne l;
    l.Type = 33;
    l.Libelle = Salarie(*q);
    l.DateDeb = FormaterDate(Texte(*q, u"DMS_DATE_MODIF"));
    // The employee's line is written before the attributes are examined, so it appears even if
    // none of them holds a former value.
    AjouterDetail(14, 32, l, entete);
    for (const auto& c : kChangementsSalarie) {
      const String precedent = Texte(*q, c.precedent);
      // An empty former value means that the attribute did not change in this modification, and it
      // gets no line.
      if (precedent.empty()) continue;
      Ligne d;
      d.Type = 34;
      d.Libelle = c.libelle;
      const String actuel = Texte(*q, c.actuel);
      d.CodeMotif = c.affichage == Affichage::Date ? FormaterDate(precedent) : precedent;
      d.Autre = c.affichage == Affichage::Date ? FormaterDate(actuel) : actuel;
      // Goes straight to Ajouter, as the heading and the employee's line are already in the table.
      // The row must follow its parent directly, because nothing but position links them.
      Ajouter(d);
    }
  }
}

// Same three levels as SectionChangIndividu, with kinds 35, 36 and 37, but for the contracts
// included in the declaration. DSN and ETABLISSEMENT are joined solely to supply the
// establishment's present number.
void TEditionSynthese::SectionChangContrat() {
  auto q = OuvrirRequete(
      ConnexionDossier,
      u"SELECT " + kSalarie + u", DECLARATION_MODIF_CONTRAT.DMC_DATE_MODIF" +
          Colonnes(std::begin(kChangementsContrat), std::end(kChangementsContrat), u"DECLARATION_CONTRAT",
                   u"DECLARATION_MODIF_CONTRAT") +
          u" FROM (((DECLARATION_MODIF_CONTRAT INNER JOIN DECLARATION_CONTRAT ON DECLARATION_MODIF_CONTRAT.CT_ID = "
          u"DECLARATION_CONTRAT.CT_ID) INNER JOIN DECLARATION_SALARIE ON (DECLARATION_CONTRAT.SAL_ID = "
          u"DECLARATION_SALARIE.SAL_ID) AND (DECLARATION_CONTRAT.DSN_ID = DECLARATION_SALARIE.DSN_ID)) INNER JOIN DSN "
          u"ON DECLARATION_CONTRAT.DSN_ID = DSN.DSN_ID) INNER JOIN ETABLISSEMENT ON DSN.ETA_ID = "
          u"ETABLISSEMENT.ETA_ID WHERE (DECLARATION_CONTRAT.DSN_ID = %d) AND (DECLARATION_CONTRAT.DC_B_INCLURE) AND " +
          DansLeMois(u"DECLARATION_MODIF_CONTRAT.DMC_DATE_MODIF") + u" ORDER BY DECLARATION_SALARIE.DS_CODE",
      {DsnId});
  bool entete = false;
  String siren;
  // The SIREN is read at most once, and not at all if no contract changed establishment. A
  // separate flag is used because an empty text could also be the result of the reading.
  bool sirenLu = false;
  for (; !q->Eof(); q->Next()) {
    Ligne l;
    l.Type = 36;
    l.Libelle = Salarie(*q);
    l.DateDeb = FormaterDate(Texte(*q, u"DMC_DATE_MODIF"));
    AjouterDetail(15, 35, l, entete);
    for (const auto& c : kChangementsContrat) {
      Ligne d;
      d.Type = 37;
      d.Libelle = c.libelle;
      // A workplace is stored as a record number, which would mean nothing to the reader, so both
      // numbers are replaced by the code, street and town of their record. This case ends with its
      // own continue and never reaches the switch below.
      if (c.affichage == Affichage::LieuTravail) {
        const int32_t precedent = q->FieldByName(c.precedent).AsInteger();
        // Zero plays the part that an empty text has for the other attributes: there was no
        // change.
        if (precedent == 0) continue;
        const int32_t actuel = q->FieldByName(c.actuel).AsInteger();
        auto lieux = OuvrirRequete(ConnexionDossier,
                                   u"SELECT LT_ID, CONCAT(LT_CODE, \" \", LT_LIB_VOIE, \" \", LT_LOCALITE) AS DONNEES "
                                   u"FROM LIEU_TRAVAIL WHERE (LT_ID = %d) OR (LT_ID = %d)",
                                   {precedent, actuel});
        // One query fetches both places and the rows may arrive in either order, so they are
        // matched by number. The optionals tell a record that was not found from one whose text is
        // empty.
        std::optional<String> texteAncien, texteNouveau;
        for (; !lieux->Eof(); lieux->Next()) {
          const int32_t id = lieux->FieldByName(u"LT_ID").AsInteger();
          // Two independent tests and no else: if both numbers are equal the query returns a
          // single row, which has to fill both texts.
          if (id == precedent) texteAncien = Texte(*lieux, u"DONNEES");
          if (id == actuel) texteNouveau = Texte(*lieux, u"DONNEES");
        }
        // A former place that cannot be found stops the whole report with an exception instead of
        // printing an incomplete line.
        if (!texteAncien)
          throw rtl::Exception(rtl::Format(u"Impossible de trouver l'enregistrement %s.%s = %d",
                                           {u"LIEU_TRAVAIL", u"LT_ID", precedent}));
        // A present number of 0 is accepted and means that the contract has no workplace now; the
        // new value then prints empty. Any other number must have its record.
        if (actuel != 0 && !texteNouveau)
          throw rtl::Exception(rtl::Format(u"Impossible de trouver l'enregistrement %s.%s = %d",
                                           {u"LIEU_TRAVAIL", u"LT_ID", actuel}));
        d.CodeMotif = *texteAncien;
        d.Autre = actuel != 0 ? *texteNouveau : String();
        Ajouter(d);
        continue;
      }
      const String precedent = Texte(*q, c.precedent);
      if (precedent.empty()) continue;
      String actuel = Texte(*q, c.actuel);
      // Former and present values go through the same conversion so that they can be compared on
      // paper; the Siret case is the exception, as its two columns do not hold the same thing.
      switch (c.affichage) {
        case Affichage::Date:
          d.CodeMotif = FormaterDate(precedent);
          d.Autre = FormaterDate(actuel);
          break;
        case Affichage::Rubrique:
          d.CodeMotif = LibelleOuCode(c.rubrique, precedent);
          d.Autre = LibelleOuCode(c.rubrique, actuel);
          break;
        case Affichage::Siret:
          if (!sirenLu) {
            siren = LireSiren();
            sirenLu = true;
          }
          d.CodeMotif = precedent;
          // The former value is printed as stored, while the present column holds just the NIC.
          // Prefixing the nine digits of the SIREN to the five of the NIC gives the 14 digits of a
          // SIRET.
          d.Autre = siren + actuel;
          break;
        default:
          d.CodeMotif = precedent;
          d.Autre = actuel;
          break;
      }
      Ajouter(d);
    }
  }
}
