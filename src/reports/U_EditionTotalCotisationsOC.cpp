/*
 * Fills one in-memory table with the rows of a contribution report by organism, section after
 * section, then decides which layout bands and field values each row gives. Every row carries its
 * organism key and a TYPE_BANDE number: 1 and 2 for bases, 3 and 4 for individual contributions, 5
 * and 6 for establishment contributions, 7 and 9 for payments. The index, not the order of
 * insertion, puts the rows in print order, so the loaders can append their sections independently.
 * FiltrerBande and EvaluerChampDynamique then read that number from the current row to pick its
 * bands and its DSN rubrics.
 */
#include "reports/U_EditionTotalCotisationsOC.h"

#include <memory>

#include "layout/U_Bandes.h"
#include "layout/U_ChampDynamique.h"
#include "platform/canvas/Canvas.h"
#include "platform/db/DataSet.h"
#include "platform/memtable/MemTable.h"
#include "platform/rtl/Format.h"

namespace {

// Contract side of the personal contributions and complementary bases: the
// contract's employee payment, reached through its declaration and contract.
const String kJointuresAffiliation =
    u"((((((DECLARATION_CAISSE DC INNER JOIN DECLARATION_CONTRAT_CAISSE DCC ON DCC.DC_ID = DC.DC_ID) "
    u"INNER JOIN AFFILIATION_PREV AP ON AP.DCC_ID = DCC.DCC_ID) "
    u"INNER JOIN BASE_ASSUJETTIE BA ON BA.AP_ID = AP.AP_ID) "
    u"INNER JOIN %s) "
    u"INNER JOIN VERSEMENT V ON V.VER_ID = BA.VER_ID) "
    u"INNER JOIN DECLARATION_CONTRAT DCT ON (DCT.DSN_ID = V.DSN_ID) AND (DCT.CT_ID = V.CT_ID))";

}  // namespace

// The rubric list is keyed by column and row type, so one column can have a rubric on one kind of
// row and none on another: "CE_CODE;5" finds S21.G00.82.002, while "CE_CODE;6", the total row, has
// no entry.
TEditionTotalCotisationsOC::TEditionTotalCotisationsOC() {
  FRubriquesDSN.Add(rtl::Format(u"VO_MODE_PAIMENT;%d=S21.G00.20.010", {7}));
  FRubriquesDSN.Add(rtl::Format(u"CE_CODE;%d=S21.G00.82.002", {5}));
  FRubriquesDSN.Add(rtl::Format(u"CBA_TYPE;%d=S21.G00.79.001", {1}));

  auto& d = TableDonnees().FieldDefs();
  // Except for the key, the row type and the raw date, these fields bear the names of the columns
  // or aliases the queries select. A column renamed in a query has to be renamed here too.
  d.Add(u"IDENTIFIANT_CAISSE", db::ftString, 21);
  d.Add(u"DCC_REFERENCE", db::ftString, 30);
  d.Add(u"AP_OPTION", db::ftString, 30);
  d.Add(u"AP_POPULATION", db::ftString, 30);
  d.Add(u"CBA_TYPE", db::ftString, 2);
  d.Add(u"CE_CODE", db::ftString, 3);
  d.Add(u"VO_MODE_PAIMENT", db::ftString, 3);
  d.Add(u"BQE_ID", db::ftInteger);
  d.Add(u"VO_ID", db::ftInteger);
  d.Add(u"VO_SIRET_PAYEUR", db::ftString, 14);
  d.Add(u"VO_DATE_PAIMENT", db::ftString, 30);
  // Holds the date as the database gives it, for sorting, while VO_DATE_PAIMENT holds the
  // formatted text on payment rows.
  d.Add(u"VO_DATE_PAIMENT_INIT", db::ftString, 8);
  d.Add(u"VO_B_EXCLURE", db::ftBoolean);
  d.Add(u"CV_ID", db::ftInteger);
  d.Add(u"CV_TYPE_POP", db::ftString, 30);
  d.Add(u"CV_CODE_AFF", db::ftString, 30);
  d.Add(u"CV_PER_AFFECTATION", db::ftString, 7);
  d.Add(u"MONTANT", db::ftFloat);
  d.Add(u"TYPE_BANDE", db::ftInteger);
  // TYPE_BANDE comes right after the organism, so each organism prints its sections in numeric
  // order with each total after its lines. Payment date and VO_ID come before CV_ID, which keeps
  // the components of a payment next to it.
  TableDonnees().IndexDefs().Add(u"PrimaryKey",
                                 u"IDENTIFIANT_CAISSE;TYPE_BANDE;DCC_REFERENCE;AP_OPTION;AP_POPULATION;CBA_TYPE;"
                                 u"CE_CODE;VO_DATE_PAIMENT_INIT;VO_ID;CV_ID;BQE_ID;CV_CODE_AFF;CV_TYPE_POP;"
                                 u"CV_PER_AFFECTATION",
                                 {});
  TableDonnees().SetIndexName(u"PrimaryKey");
}

TEditionTotalCotisationsOC::~TEditionTotalCotisationsOC() = default;

void TEditionTotalCotisationsOC::Initialiser(int64_t EtablissementId, const String& DateD, const String& DateF,
                                             const String& ChampDeclaration, const String& TypeCaisse) {
  // The type and the declaration field swap places between the two signatures. Both are strings,
  // so a wrong order would still compile.
  InitialiserSelection(EtablissementId, DateD, DateF, TypeCaisse, ChampDeclaration, 0);
}

// The text relies on the alias DC, so each query using it must name DECLARATION_CAISSE that way.
String TEditionTotalCotisationsOC::Conditions() const {
  return u"(DC.DSN_ID IN (" + FListeIdDsn + u")) AND (DC_TYPE = " + TypeCaisseSql() + u")";
}

// Line rows pass the query as Source and leave their amount to the field copy. Closing rows pass a
// null Source and give their total in Montant. When AvecMontant is false, Montant is ignored, so
// the 0 passed by line rows is not written over the copied amount.
void TEditionTotalCotisationsOC::AjouterLigne(const String& Cle, int TypeBande, db::TDataSet* Source, double Montant,
                                              bool AvecMontant) {
  auto& t = TableDonnees();
  t.Append();
  t.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(Cle);
  t.FieldByName(u"TYPE_BANDE").SetAsInteger(TypeBande);
  if (Source) CopierChamps(*Source, true);
  if (AvecMontant) t.FieldByName(u"MONTANT").SetAsFloat(Montant);
  t.Post();
}

// An organism may lack any of the sections. The row count is therefore tested once all loaders
// have run, and printing is refused only when all of them together produced nothing.
void TEditionTotalCotisationsOC::ChargerDonnees() {
  TAbstractEditionCotisation::ChargerDonnees();
  ChargerBanques();
  ChargerBasesComplementaires();
  ChargerCotisationsIndividuelles();
  ChargerCotisationsEtablissement();
  ChargerVersements();
  ChargerComposantsVersement();
  if (TableDonnees().RecordCount() == 0) throw ERienAImprimer(u"Aucune donnée à éditer !");
}

// The sum is made per contract reference, option, population and base type. The closing row of
// type 2 carries no amount, because bases of different types are not added together here; it only
// gives the total band a row to print on. The ORDER BY keeps the rows of an organism contiguous,
// which the block walk needs to close each organism once.
void TEditionTotalCotisationsOC::ChargerBasesComplementaires() {
  auto q = OuvrirRequete(
      ConnexionDossier,
      u"SELECT DC_OPS_ID, DC_DELEGATAIRE, DCC_REFERENCE, AP_OPTION, AP_POPULATION, CBA_TYPE, SUM(" +
          MontantSql(u"CBA_R_MONTANT") + u") AS MONTANT FROM " +
          rtl::Format(kJointuresAffiliation, {u"CPLT_BASE_ASSUJETTIE CBA ON CBA.BA_ID = BA.BA_ID"}) +
          u" WHERE (DC.DC_B_INCLURE) AND (NOT BA_B_EXCLURE) AND (NOT CBA_B_EXCLURE) AND " + Conditions() +
          u" GROUP BY DC_OPS_ID, DC_DELEGATAIRE, DCC_REFERENCE, AP_OPTION, AP_POPULATION, CBA_TYPE"
          u" ORDER BY DC_OPS_ID, DC_DELEGATAIRE, DCC_REFERENCE");
  ParcourirBlocsCaisse(
      *q, [&](const String& cle) { AjouterLigne(cle, 1, q.get(), 0, false); },
      [&](const String& cle) { AjouterLigne(cle, 2, nullptr, 0, false); });
}

// Rows of 120.50 and 30.25 for one organism give two rows of type 3 and a closing row of type 4
// with 150.75.
void TEditionTotalCotisationsOC::ChargerCotisationsIndividuelles() {
  auto q = OuvrirRequete(
      ConnexionDossier,
      u"SELECT DC_OPS_ID, DC_DELEGATAIRE, DCC_REFERENCE, AP_OPTION, AP_POPULATION, SUM(" +
          MontantSql(u"CP_R_COT_MONTANT") + u") AS MONTANT FROM " +
          rtl::Format(kJointuresAffiliation, {u"COTISATION_PROPORTIONNELLE CP ON CP.BA_ID = BA.BA_ID"}) +
          u" WHERE (DC.DC_B_INCLURE) AND (NOT BA_B_EXCLURE) AND (NOT CP_B_EXCLURE) AND " + Conditions() +
          u" GROUP BY DC_OPS_ID, DC_DELEGATAIRE, DCC_REFERENCE, AP_OPTION, AP_POPULATION"
          u" ORDER BY DC_OPS_ID, DC_DELEGATAIRE, DCC_REFERENCE");
  rtl::Currency total;
  ParcourirBlocsCaisse(
      *q,
      [&](const String& cle) {
        total += LireMontant(q->FieldByName(u"MONTANT"));
        AjouterLigne(cle, 3, q.get(), 0, false);
      },
      [&](const String& cle) {
        AjouterLigne(cle, 4, nullptr, total.ToDouble(), true);
        // The accumulator outlives the block, so without this reset the next organism would start
        // from the previous one's total.
        total = rtl::Currency();
      });
}

// Each code gets its row, but CompteDansTotal decides whether its amount enters the closing row.
// With 100 on a counted code and 40 on one that is not, both lines print and the total is 100.
void TEditionTotalCotisationsOC::ChargerCotisationsEtablissement() {
  auto q = OuvrirRequete(
      ConnexionDossier,
      u"SELECT DC_OPS_ID, DC_DELEGATAIRE, DCC_REFERENCE, CE_CODE, SUM(" + MontantSql(u"CE_R_MONTANT") +
          u") AS MONTANT FROM (DECLARATION_CAISSE DC INNER JOIN DECLARATION_CONTRAT_CAISSE DCC ON DCC.DC_ID = "
          u"DC.DC_ID) INNER JOIN COTISATION_ETABLISSEMENT CE ON CE.DCC_ID = DCC.DCC_ID WHERE (NOT CE_B_EXCLURE) AND " +
          Conditions() +
          u" GROUP BY DC_OPS_ID, DC_DELEGATAIRE, DCC_REFERENCE, CE_CODE"
          u" ORDER BY DC_OPS_ID, DC_DELEGATAIRE, DCC_REFERENCE, CE_CODE");
  rtl::Currency total;
  ParcourirBlocsCaisse(
      *q,
      [&](const String& cle) {
        if (CompteDansTotal(q->FieldByName(u"CE_CODE").AsString())) total += LireMontant(q->FieldByName(u"MONTANT"));
        AjouterLigne(cle, 5, q.get(), 0, false);
      },
      [&](const String& cle) {
        AjouterLigne(cle, 6, nullptr, total.ToDouble(), true);
        total = rtl::Currency();
      });
}

// Writes one row of type 7 per payment and one of type 9 per organism. The amounts come from a
// second query, summed by payment and looked up by VO_ID during the walk. The component rows are
// added afterwards by ChargerComposantsVersement.
void TEditionTotalCotisationsOC::ChargerVersements() {
  auto q = OuvrirRequete(ConnexionDossier,
                         u"SELECT VO_ID, VO.BQE_ID, VO_MODE_PAIMENT, VO_SIRET_PAYEUR, VO_DATE_PAIMENT, VO_B_EXCLURE, "
                         u"DC_OPS_ID, DC_DELEGATAIRE FROM DECLARATION_CAISSE DC INNER JOIN VERSEMENT_OPS VO ON "
                         u"VO.DC_ID = DC.DC_ID WHERE " +
                             Conditions() + u" ORDER BY DC_OPS_ID, DC_DELEGATAIRE");
  if (q->Eof()) return;
  // The amount of a payment is what its components add up to.
  memtable::TkbmMemTable sommes;
  {
    auto c = OuvrirRequete(ConnexionDossier,
                           u"SELECT CV.VO_ID, SUM(" + MontantSql(u"CV_R_MONTANT") +
                               u") AS MONTANT FROM (DECLARATION_CAISSE DC INNER JOIN VERSEMENT_OPS VO ON VO.DC_ID = "
                               u"DC.DC_ID) INNER JOIN COMPOSANT_VERSEMENT CV ON CV.VO_ID = VO.VO_ID WHERE " +
                               Conditions() + u" GROUP BY CV.VO_ID");
    // The structure is copied along with the rows, so the field VO_ID exists before the index on
    // it is added. That index can be unique because the query groups by VO_ID.
    sommes.LoadFromDataSet(*c, {memtable::mtcpoStructure});
  }
  sommes.AddIndex(u"VO_ID", u"VO_ID", {db::ixUnique});
  sommes.SetIndexName(u"VO_ID");
  auto& t = TableDonnees();
  rtl::Currency total;
  ParcourirBlocsCaisse(
      *q,
      [&](const String& cle) {
        // A payment without components finds no sum and stays at zero, but still gets its row.
        rtl::Currency montant;
        if (sommes.FindKey({q->FieldByName(u"VO_ID").AsInteger()})) {
          montant = LireMontant(sommes.FieldByName(u"MONTANT"));
          // The floor applies to each payment before it is added. Payments summing to 300 and -50
          // print as 300 and 0 and total 300, not 250.
          if (montant < rtl::Currency()) montant = rtl::Currency();
        }
        total += montant;
        const String date = q->FieldByName(u"VO_DATE_PAIMENT").AsString();
        t.Append();
        t.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(cle);
        t.FieldByName(u"TYPE_BANDE").SetAsInteger(7);
        CopierChamps(*q);
        t.FieldByName(u"VO_DATE_PAIMENT_INIT").SetAsString(date);
        // Must follow CopierChamps, which would otherwise put the unformatted date back over the
        // formatted one.
        t.FieldByName(u"VO_DATE_PAIMENT").SetAsString(FormaterDate(date));
        t.FieldByName(u"MONTANT").SetAsFloat(montant.ToDouble());
        t.Post();
      },
      [&](const String& cle) {
        t.Append();
        t.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(cle);
        // TYPE_BANDE precedes the payment fields in the index, so 9 places this total after the
        // organism's rows of type 7.
        t.FieldByName(u"TYPE_BANDE").SetAsInteger(9);
        t.FieldByName(u"VO_ID").SetAsInteger(kIdentifiantFin);
        t.FieldByName(u"MONTANT").SetAsFloat(total.ToDouble());
        t.Post();
        total = rtl::Currency();
      });
}

// Components share type 7 with their payment and differ from it by a CV_ID that is not zero. They
// add nothing to a total, since ChargerVersements has already counted their sums.
void TEditionTotalCotisationsOC::ChargerComposantsVersement() {
  auto q = OuvrirRequete(ConnexionDossier,
                         u"SELECT CV.VO_ID, VO_DATE_PAIMENT, " + MontantSql(u"CV_R_MONTANT") +
                             u" AS MONTANT, CV_ID, CV_TYPE_POP, CV_CODE_AFF, CV_PER_AFFECTATION, DC_OPS_ID, "
                             u"DC_DELEGATAIRE, VO_B_EXCLURE FROM (DECLARATION_CAISSE DC INNER JOIN VERSEMENT_OPS VO ON "
                             u"VO.DC_ID = DC.DC_ID) INNER JOIN COMPOSANT_VERSEMENT CV ON CV.VO_ID = VO.VO_ID WHERE " +
                             Conditions() + u" ORDER BY DC_OPS_ID, DC_DELEGATAIRE");
  auto& t = TableDonnees();
  for (; !q->Eof(); q->Next()) {
    t.Append();
    t.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(CleCaisse(*q));
    t.FieldByName(u"TYPE_BANDE").SetAsInteger(7);
    // Has to be the same raw date as on the payment row, because it is sorted on before VO_ID;
    // another value would separate the component from its payment.
    t.FieldByName(u"VO_DATE_PAIMENT_INIT").SetAsString(q->FieldByName(u"VO_DATE_PAIMENT").AsString());
    CopierChamps(*q, true);
    t.Post();
  }
}

// Type 7 alone cannot tell a payment from a component, so these bands are settled here and the
// others through the rule table. An unset CV_ID reads as 0 and means a payment: its header and
// detail bands stay and the component band is hidden. With a CV_ID of 31 it is the other way
// round.
void TEditionTotalCotisationsOC::FiltrerBande(TCBande& Bande) {
  auto& t = TableDonnees();
  const bool versement = Bande.Nom == u"ENTETE_VERSEMENT" || Bande.Nom == u"DETAIL_VERSEMENT";
  if (versement || Bande.Nom == u"DETAIL_COMPOSANT_VERSEMENT") {
    const bool composant = TypeBandeCourant() == 7 && t.FieldByName(u"CV_ID").AsInteger() != 0;
    const bool paiement = TypeBandeCourant() == 7 && !composant;
    if (versement ? !paiement : !composant) Bande.Masquer = true;
    return;
  }
  // Pairs each band with the row types it may print on. A new TYPE_BANDE value needs an entry here
  // as well as a loader.
  static const TRegleBande kRegles[] = {
      {u"ENTETE_BASE_ASSUJETTIE", {1}},
      {u"DETAIL_BASE_ASSUJETTIE", {1}},
      {u"TOTAL_BASE_ASSUJETTIE", {2}},
      {u"ENTETE_COTISATION_INDIVIDUELLE", {3}},
      {u"DETAIL_COTISATION_INDIVIDUELLE", {3}},
      {u"TOTAL_COTISATION_INDIVIDUELLE", {4}},
      {u"ENTETE_COTISATION_ETABLISSEMENT", {5}},
      {u"DETAIL_COTISATION_ETABLISSEMENT", {5}},
      {u"TOTAL_COTISATION_ETABLISSEMENT", {6}},
      {u"TOTAL_VERSEMENT", {9}},
  };
  FiltrerSelonTypes(Bande, kRegles);
}

// Organism fields are tried first, and a true result ends the evaluation. The rest are looked up
// by code and current row type, and a code without a rubric still goes to EvaluerColonne.
void TEditionTotalCotisationsOC::EvaluerChampDynamique(TCChampDynamique& Champ) {
  if (EvaluerChampOrganisme(Champ, 7)) return;
  const String code = Champ.Code();
  const String rubrique = RubriqueDe(FRubriquesDSN, code + u";" + rtl::IntToStr(TypeBandeCourant()));
  if (code == u"CE_CODE" && !rubrique.empty() && Champ.TypeChamp != tcMonnetaire) {
    // A starred code is shown but left out of the establishment total.
    EvaluerCodeEtoile(Champ, rubrique, TableDonnees().FieldByName(u"CE_CODE").AsString());
    return;
  }
  EvaluerColonne(Champ, rubrique);
}
