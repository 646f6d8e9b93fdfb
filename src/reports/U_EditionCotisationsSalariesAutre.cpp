/*
 * Builds and prints the per-employee report of bases and contributions for one organism type over
 * a period. ChargerDonnees writes rows whose TYPE_BANDE tells their kind: 1 and 2 for bases and
 * their closing row, 3 and 4 for contributions and their total, 5 and 6 for codes 142 and 146 and
 * their total, 7 and 8 for the organism's contributions over all employees and their total. The
 * table's index, not the insertion order, puts them in print sequence. FiltrerBande then matches
 * bands to kinds, and EvaluerChampDynamique fills the fields from the current row.
 */
#include "reports/U_EditionCotisationsSalariesAutre.h"

#include "layout/U_Bandes.h"
#include "layout/U_ChampDynamique.h"
#include "platform/db/DataSet.h"
#include "platform/memtable/MemTable.h"

namespace {

// The DS_NOM_USAGE name is preferred; null and empty both fall back to DS_NOM_FAM.
const String kNomFam = u"IIF((DS_NOM_USAGE IS NULL) OR (DS_NOM_USAGE = \"\"), DS_NOM_FAM, DS_NOM_USAGE)";

// The nested parentheses are required by Jet for joins of more than two tables. The contract is
// matched on both DSN_ID and CT_ID, which ties it to the declaration the payment belongs to.
const String kJointuresCotisation =
    u"((((DECLARATION_CAISSE DC INNER JOIN DECLARATION_CONTRAT_CAISSE DCC ON DCC.DC_ID = DC.DC_ID) "
    u"INNER JOIN COTISATION_PROPORTIONNELLE CP ON CP.DCC_ID = DCC.DCC_ID) "
    u"INNER JOIN BASE_ASSUJETTIE BA ON BA.BA_ID = CP.BA_ID) "
    u"INNER JOIN VERSEMENT V ON V.VER_ID = BA.VER_ID) "
    u"INNER JOIN DECLARATION_CONTRAT DCT ON (DCT.DSN_ID = V.DSN_ID) AND (DCT.CT_ID = V.CT_ID)";

const String kJointureSalarie =
    u" INNER JOIN DECLARATION_SALARIE DS ON (DS.SAL_ID = DCT.SAL_ID) AND (DS.DSN_ID = DCT.DSN_ID)";

const String kMontantBase = u"IIF(BA_R_MONTANT_SAISI IS NULL, BA_R_MONTANT_CALC, BA_R_MONTANT_SAISI)";

const String kColonnesBase = u"SELECT DC_OPS_ID, DC_DELEGATAIRE, DS_CODE, DS_PRENOM, " + kNomFam +
                             u" AS NOM_FAM, BA_CODE AS BA_CODE_TRI, BA.BA_ID, " + kMontantBase +
                             u" AS BA_MONTANT FROM ";
// Grouping by BA_ID brings a base back to one row however many contributions refer to it. Without
// it, a base of 1000 with three contributions would be added up as 3000. The sort keeps an
// employee's rows, and within them each base code, adjacent, as AjouterBases needs.
const String kGroupeBase = u" GROUP BY DC_OPS_ID, DC_DELEGATAIRE, DS_CODE, DS_PRENOM, " + kNomFam +
                           u", BA_CODE, BA.BA_ID, " + kMontantBase +
                           u" ORDER BY DC_OPS_ID, DC_DELEGATAIRE, DS_CODE, DS_PRENOM, " + kNomFam +
                           u", BA_CODE, BA.BA_ID";

// Needs the NOM_FAM alias in the query; the result fills the NOM column and serves as a sort key.
String Nom(db::TDataSet& q) {
  return rtl::AnsiUpperCase(q.FieldByName(u"NOM_FAM").AsString()) + u" " + q.FieldByName(u"DS_PRENOM").AsString();
}

}  // namespace

TEditionCotisationsSalariesAutre::TEditionCotisationsSalariesAutre() {
  // Each name is a column of the table and each value the rubric whose labels explain that
  // column's codes; EvaluerChampDynamique looks them up by field code.
  FRubriquesDsn.Add(u"CBA_TYPE=S21.G00.79.001");
  FRubriquesDsn.Add(u"BA_CODE=S21.G00.78.001");
  FRubriquesDsn.Add(u"CP_CODE=S21.G00.81.001");

  auto& d = TableDonnees().FieldDefs();
  d.Add(u"IDENTIFIANT_CAISSE", db::ftString, 21);
  d.Add(u"BA_CODE", db::ftString, 2);
  d.Add(u"BA_CODE_TRI", db::ftString, 2);
  d.Add(u"BA_MONTANT", db::ftFloat);
  d.Add(u"CBA_TYPE", db::ftString, 2);
  d.Add(u"CBA_MONTANT", db::ftFloat);
  d.Add(u"CP_CODE", db::ftString, 3);
  d.Add(u"CP_MONTANT", db::ftFloat);
  d.Add(u"TYPE_BANDE", db::ftInteger);
  d.Add(u"DS_CODE", db::ftString, 10);
  d.Add(u"NOM", db::ftString, 161);
  // TYPE_BANDE comes before the codes so that an employee's closing and total rows follow the
  // detail rows of their kind. IndexNom differs only in putting the name ahead of the employee
  // code.
  TableDonnees().IndexDefs().Add(u"IndexCode", u"IDENTIFIANT_CAISSE;DS_CODE;NOM;TYPE_BANDE;BA_CODE_TRI;CBA_TYPE;CP_CODE",
                                 {});
  TableDonnees().IndexDefs().Add(u"IndexNom", u"IDENTIFIANT_CAISSE;NOM;DS_CODE;TYPE_BANDE;BA_CODE_TRI;CBA_TYPE;CP_CODE",
                                 {});
  TableDonnees().SetIndexName(u"IndexCode");
}

TEditionCotisationsSalariesAutre::~TEditionCotisationsSalariesAutre() = default;

void TEditionCotisationsSalariesAutre::Initialiser(int64_t EtablissementId, const String& DateD, const String& DateF,
                                                   const String& ChampDeclaration, const String& TypeCaisse,
                                                   bool TriParNom) {
  // The call is qualified because the virtual InitialiserSelection of this class calls
  // Initialiser, and an unqualified call would recurse without end. The organism type and the
  // declaration field are passed in a different order here, and as both are strings the compiler
  // would not notice a swap. The final 0 selects by period.
  TAbstractEditionCotisation::InitialiserSelection(EtablissementId, DateD, DateF, TypeCaisse, ChampDeclaration, 0);
  FTriParNom = TriParNom;
}

void TEditionCotisationsSalariesAutre::InitialiserSelection(int64_t EtablissementId, const String& DateDeb,
                                                            const String& DateFin, const String& TypeCaisse,
                                                            const String& ChampDeclaration, int64_t) {
  // The general entry point gives the order by employee code; sorting by name is available only
  // through Initialiser.
  Initialiser(EtablissementId, DateDeb, DateFin, ChampDeclaration, TypeCaisse, false);
}

String TEditionCotisationsSalariesAutre::CleSalarieCaisse() {
  auto& t = TableDonnees();
  return t.FieldByName(u"DS_CODE").AsString() + u";" + t.FieldByName(u"IDENTIFIANT_CAISSE").AsString();
}

// Shared by all the main queries so that bases, contributions and totals cover the same
// declarations and organism type. The list cannot be empty, since the base class raises an
// exception first.
String TEditionCotisationsSalariesAutre::Conditions() const {
  return u"(DC.DSN_ID IN (" + FListeIdDsn + u")) AND (DC_TYPE = " + TypeCaisseSql() + u")";
}

void TEditionCotisationsSalariesAutre::ChargerDonnees() {
  TAbstractEditionCotisation::ChargerDonnees();
  // Without this, a second run starting with the employee who ended the first would lose that
  // employee's heading.
  FSalarieEtCaissePrecedent.clear();
  // A previous run may have left IndexNom active, while the FindKey in AjouterBases gives its
  // values in the order of IndexCode.
  TableDonnees().SetIndexName(u"IndexCode");
  AjouterBases(kColonnesBase + u"(" + kJointuresCotisation + u")" + kJointureSalarie +
                   u" WHERE (DC.DC_B_INCLURE) AND (NOT BA_B_EXCLURE) AND (NOT CP_B_EXCLURE) AND " + Conditions() +
                   kGroupeBase,
               false);
  // This second query does not go through the contributions: it ties bases to organisms by
  // declaration alone, with V.DSN_ID = DC.DSN_ID, and the grouping keeps one row per organism and
  // base. The employee may already have a closing row from the first call, hence the true flag.
  if (FTypeCaisse == u"12") {
    // Provident organisms also report the bases of code 12 no contribution refers to.
    AjouterBases(kColonnesBase +
                     u"(DECLARATION_CAISSE DC INNER JOIN DECLARATION_CONTRAT_CAISSE DCC ON DCC.DC_ID = DC.DC_ID), "
                     u"(((BASE_ASSUJETTIE BA INNER JOIN VERSEMENT V ON V.VER_ID = BA.VER_ID) "
                     u"INNER JOIN DECLARATION_CONTRAT DCT ON (DCT.DSN_ID = V.DSN_ID) AND (DCT.CT_ID = V.CT_ID))" +
                     kJointureSalarie +
                     u") WHERE (DC.DC_B_INCLURE) AND (NOT BA_B_EXCLURE) AND (V.DSN_ID = DC.DSN_ID) AND "
                     u"(BA_CODE = \"12\") AND " +
                     Conditions() + kGroupeBase,
                 true);
  }
  // The choice between the two amounts is made on each contribution before summing, so entered and
  // calculated amounts can mix in one total. The alias matches the table's column, which lets
  // CopierChamps fill it.
  const String colonnes = u"SUM(" + MontantSql(u"CP_R_COT_MONTANT") + u") AS CP_MONTANT";
  // The same query serves both groups of codes; only the operator changes. Sorting down to DS_CODE
  // is enough to form the blocks, as the index later orders the contribution codes.
  auto salaries = [&](const String& Operateur) {
    return u"SELECT DC_OPS_ID, DC_DELEGATAIRE, DS_CODE, DS_PRENOM, " + kNomFam + u" AS NOM_FAM, CP_CODE, " +
           colonnes + u" FROM (" + kJointuresCotisation + u")" + kJointureSalarie +
           u" WHERE (DC.DC_B_INCLURE) AND (NOT BA_B_EXCLURE) AND (NOT CP_B_EXCLURE) AND " + Conditions() +
           u" AND (CP_CODE " + Operateur + u" (\"142\",\"146\")) GROUP BY DC_OPS_ID, DC_DELEGATAIRE, DS_CODE, "
           u"DS_PRENOM, " + kNomFam + u", CP_CODE ORDER BY DC_OPS_ID, DC_DELEGATAIRE, DS_CODE";
  };
  AjouterCotisationsSalaries(salaries(u"NOT IN"), 3, 4);
  AjouterCotisationsSalaries(salaries(u"IN"), 5, 6);
  {
    // The organism's contributions are summed over all employees, so DECLARATION_SALARIE is not
    // joined. Codes 142 and 146 stay out of these lines and therefore out of the organism's total.
    auto q = OuvrirRequete(ConnexionDossier,
                           u"SELECT DC_OPS_ID, DC_DELEGATAIRE, CP_CODE, " + colonnes + u" FROM " +
                               kJointuresCotisation +
                               u" WHERE (DC.DC_B_INCLURE) AND (NOT BA_B_EXCLURE) AND (NOT CP_B_EXCLURE) AND " +
                               Conditions() +
                               u" AND (CP_CODE NOT IN (\"142\",\"146\")) GROUP BY DC_OPS_ID, DC_DELEGATAIRE, CP_CODE"
                               u" ORDER BY DC_OPS_ID, DC_DELEGATAIRE");
    auto& t = TableDonnees();
    rtl::Currency total;
    auto ajouter = [&](const String& cle, int type, db::TDataSet* source) {
      t.Append();
      t.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(cle);
      t.FieldByName(u"TYPE_BANDE").SetAsInteger(type);
      // Texts made of Z that fill the whole column sort these rows after the organism's employees
      // under either index.
      t.FieldByName(u"DS_CODE").SetAsString(TexteFin(10));
      t.FieldByName(u"NOM").SetAsString(TexteFin(161));
      if (source)
        CopierChamps(*source);
      else
        t.FieldByName(u"CP_MONTANT").SetAsFloat(total.ToDouble());
      t.Post();
    };
    ParcourirBlocsCaisse(
        *q,
        [&](const String& cle) {
          // The sum is kept as Currency and converted to a floating-point number only when the
          // total row is written, so rounding errors do not build up.
          total += LireMontant(q->FieldByName(u"CP_MONTANT"));
          ajouter(cle, 7, q.get());
        },
        [&](const String& cle) {
          ajouter(cle, 8, nullptr);
          // The same variable serves the next organism, which must start from zero.
          total = rtl::Currency();
        });
  }
  if (TableDonnees().RecordCount() == 0) throw ERienAImprimer(u"Aucune donnée à éditer !");
  // The switch comes last because the insertions above rely on IndexCode; from here on only the
  // print order matters.
  if (FTriParNom) TableDonnees().SetIndexName(u"IndexNom");
}

// Merges the bases of one employee and code into a single amount, then writes one row for each
// type of complement. Bases 5 and 6 of 1000 and 200 give the list "5,6" and the sum 1200. With
// FermetureUnique, a closing row is added only if the employee has none yet.
void TEditionCotisationsSalariesAutre::AjouterBases(const String& Requete, bool FermetureUnique) {
  auto q = OuvrirRequete(ConnexionDossier, Requete);
  auto& t = TableDonnees();
  rtl::Currency somme;
  String liste;
  while (!q->Eof()) {
    // The values are copied before Next because the end of a group is found by comparing them with
    // the following row.
    const String cle = CleCaisse(*q);
    const String code = q->FieldByName(u"DS_CODE").AsString();
    const String nom = Nom(*q);
    const String codeBase = q->FieldByName(u"BA_CODE_TRI").AsString();
    somme += LireMontant(q->FieldByName(u"BA_MONTANT"));
    if (!liste.empty()) liste += u",";
    liste += rtl::IntToStr(q->FieldByName(u"BA_ID").AsLargeInt());
    q->Next();
    // The end is tested first, as there is no row left to read after the last one.
    const bool memeSalarie = !q->Eof() && CleCaisse(*q) == cle && q->FieldByName(u"DS_CODE").AsString() == code;
    if (memeSalarie && q->FieldByName(u"BA_CODE_TRI").AsString() == codeBase) continue;

    auto ligne = [&](bool premiere) {
      t.Append();
      t.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(cle);
      t.FieldByName(u"TYPE_BANDE").SetAsInteger(1);
      t.FieldByName(u"DS_CODE").SetAsString(code);
      t.FieldByName(u"NOM").SetAsString(nom);
      t.FieldByName(u"BA_CODE").SetAsString(codeBase);
      t.FieldByName(u"BA_CODE_TRI").SetAsString(codeBase);
      // Only the first row of the group carries the amount: with two complement types, the 1200
      // appears once and the second row holds 0.
      t.FieldByName(u"BA_MONTANT").SetAsFloat(premiere ? somme.ToDouble() : 0.0);
    };
    // The list holds identifiers read as integers only.
    auto c = OuvrirRequete(ConnexionDossier,
                           u"SELECT CBA_TYPE, SUM(IIF(CBA_R_MONTANT_SAISI IS NULL, CBA_R_MONTANT_CALC, "
                           u"CBA_R_MONTANT_SAISI)) AS CBA_MONTANT FROM CPLT_BASE_ASSUJETTIE WHERE (BA_ID IN (" +
                               liste + u")) AND (NOT CBA_B_EXCLURE) GROUP BY CBA_TYPE ORDER BY CBA_TYPE ");
    // A group without complements still gets its row, with the complement columns left null.
    if (c->Eof()) {
      ligne(true);
      t.Post();
    }
    for (bool premiere = true; !c->Eof(); c->Next(), premiere = false) {
      ligne(premiere);
      CopierChamps(*c);
      t.Post();
    }
    // Reset after each base code, even when the same employee continues with another one.
    somme = rtl::Currency();
    liste.clear();
    // The closing row waits for the employee's last base code, so there is one for all the codes
    // together.
    if (memeSalarie) continue;
    // The four values are the leading columns of IndexCode, with 2 as the kind of the closing row.
    if (FermetureUnique && t.FindKey({cle, code, nom, 2})) continue;
    t.Append();
    t.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(cle);
    t.FieldByName(u"TYPE_BANDE").SetAsInteger(2);
    t.FieldByName(u"DS_CODE").SetAsString(code);
    t.FieldByName(u"NOM").SetAsString(nom);
    t.Post();
  }
}

// Writes a detail row for each contribution code of an employee and a total row after the last
// one, using the two kinds given by the caller.
void TEditionCotisationsSalariesAutre::AjouterCotisationsSalaries(const String& Requete, int TypeLigne,
                                                                  int TypeTotal) {
  auto q = OuvrirRequete(ConnexionDossier, Requete);
  auto& t = TableDonnees();
  String cle, code, nom;
  rtl::Currency total;
  // A block is one employee of one organism; the tab never occurs in a key.
  ParcourirBlocs(
      *q, [](db::TDataSet& r) { return CleCaisse(r) + u"\t" + r.FieldByName(u"DS_CODE").AsString(); },
      [&](const String&) {
        // Kept outside the callback because the closing one runs when the query has already moved
        // to the next employee or to its end.
        cle = CleCaisse(*q);
        code = q->FieldByName(u"DS_CODE").AsString();
        nom = Nom(*q);
        total += LireMontant(q->FieldByName(u"CP_MONTANT"));
        t.Append();
        t.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(cle);
        t.FieldByName(u"TYPE_BANDE").SetAsInteger(TypeLigne);
        t.FieldByName(u"NOM").SetAsString(nom);
        // Supplies DS_CODE, CP_CODE and CP_MONTANT; the organism key and the name are set by hand
        // because the query has no columns of those names.
        CopierChamps(*q);
        t.Post();
      },
      [&](const String&) {
        t.Append();
        t.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(cle);
        t.FieldByName(u"TYPE_BANDE").SetAsInteger(TypeTotal);
        t.FieldByName(u"DS_CODE").SetAsString(code);
        t.FieldByName(u"NOM").SetAsString(nom);
        t.FieldByName(u"CP_MONTANT").SetAsFloat(total.ToDouble());
        t.Post();
        total = rtl::Currency();
      });
}

void TEditionCotisationsSalariesAutre::FiltrerBande(TCBande& Bande) {
  const int type = TypeBandeCourant();
  if (Bande.Nom == u"ENTETE_SALARIE") {
    // Asked once per row in print order: the heading opens each employee of each organism.
    const String cle = CleSalarieCaisse();
    if (!((type == 1 || type == 3) && cle != FSalarieEtCaissePrecedent)) Bande.Masquer = true;
    // Stored on every call, whether or not the band is hidden. For an employee with rows of kinds
    // 1, 1, 2, 3 and 4, the heading prints on the first and is hidden on the other four, the kind
    // 3 row included.
    FSalarieEtCaissePrecedent = cle;
    return;
  }
  if (Bande.Nom == u"PREMIERE_BASE_ASSUJETTIE" || Bande.Nom == u"BASE_ASSUJETTIE") {
    auto& t = TableDonnees();
    const bool premiere = t.FieldByName(u"BA_CODE_TRI").AsString() == t.FieldByName(u"BA_CODE").AsString();
    if (type != 1 || premiere != (Bande.Nom == u"PREMIERE_BASE_ASSUJETTIE")) Bande.Masquer = true;
    return;
  }
  // One COTISATION band serves the detail rows of kinds 3, 5 and 7. A band that is neither listed
  // here nor handled above prints only as page header or footer.
  static const TRegleBande kRegles[] = {
      {u"ENTETE_TOUS", {7}},
      {u"TOTAL_BASE_ASSUJETTIE", {2}},
      {u"COTISATION", {3, 5, 7}},
      {u"TOTAL_COTISATION", {4, 8}},
      {u"ENTETE_COTIS_SANS_ORGA", {5}},
      {u"TOTAL_COTIS_SANS_ORGA", {6}},
  };
  FiltrerSelonTypes(Bande, kRegles);
}

void TEditionCotisationsSalariesAutre::EvaluerChampDynamique(TCChampDynamique& Champ) {
  const String code = Champ.Code();
  if (EstEntetePied(Champ)) {
    if (code == u"CAISSE")
      Champ.SetEnChaine(LibelleCaisse(TableDonnees().FieldByName(u"IDENTIFIANT_CAISSE").AsString()));
    else
      Champ.SetEnChaine(ValeurEntetePiedPage(code));
    return;
  }
  // CP_CODE, for example, finds its rubric and prints a label when there is one, while DS_CODE has
  // no rubric and prints as stored. A code that names no column leaves the field untouched.
  EvaluerColonne(Champ, RubriqueDe(FRubriquesDsn, code));
}
