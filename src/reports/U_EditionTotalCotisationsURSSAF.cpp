/*
 * Builds the contribution and payment rows of a report by organism in one in-memory table, either
 * totalled over the whole selection or detailed by contribution period. FDetaillee, set by
 * Initialiser before loading, chooses both the loading path and the layout file, so the two always
 * agree. Contributions are loaded first, then payments, and each row gets a TYPE_BANDE number that
 * later selects its bands and rubrics. Rows that belong to no single period carry the closing text
 * of TexteFin as their period, which groups them at one place in the index.
 */
#include "reports/U_EditionTotalCotisationsURSSAF.h"

#include "layout/U_Bandes.h"
#include "layout/U_ChampDynamique.h"
#include "platform/db/DataSet.h"
#include "platform/memtable/MemTable.h"
#include "platform/rtl/Format.h"

namespace {

// Serves both as the width of the period columns and as the argument of TexteFin. The two must
// stay equal, because AjouterAuTotal searches the table for that exact text.
constexpr int kTaillePeriode = 30;

// These literals are the values written to TYPE_BANDE and have to match constants such as
// kCotisation and kVersement, which the loaders use.
const TAbstractEditionCotisation::TRegleBande kBandes[] = {
    {u"ENTETE_COTISATION", {1}},  {u"DETAIL_COTISATION", {1}}, {u"SOUS_TOTAL_COTISATION", {2}},
    {u"TOTAL_COTISATION", {3}},   {u"ENTETE_VERSEMENT", {4}},  {u"DETAIL_VERSEMENT", {4}},
    {u"TOTAL_VERSEMENT", {5}},
};

// The joins are all inner, so a declaration without a bordereau or without an aggregated
// contribution yields no row. The aliases DC, BC and CA are used by name in RequeteCotisations and
// in the conditions passed to it.
const String kJointures =
    u"((DECLARATION_CAISSE DC INNER JOIN DECLARATION_CONTRAT_CAISSE DCC ON (DCC.DC_ID = DC.DC_ID)) "
    u"INNER JOIN BORDEREAU_COTISATION BC ON (BC.DCC_ID = DCC.DCC_ID)) "
    u"INNER JOIN COTISATION_AGREGEE CA ON (CA.BC_ID = BC.BC_ID)";

}  // namespace

// Rubrics are keyed by column and row type, which restricts the payment mode rubric to payment
// rows and the code rubrics to contribution lines.
TEditionTotalCotisationsURSSAF::TEditionTotalCotisationsURSSAF() {
  FRubriquesDSN.Add(rtl::Format(u"CA_CODE;%d=S21.G00.23.001", {kCotisation}));
  FRubriquesDSN.Add(rtl::Format(u"CA_ASS_QUAL;%d=S21.G00.23.002", {kCotisation}));
  FRubriquesDSN.Add(rtl::Format(u"VO_MODE_PAIMENT;%d=S21.G00.20.010", {kVersement}));
  auto& t = TableDonnees();
  auto& d = t.FieldDefs();
  d.Add(u"IDENTIFIANT_CAISSE", db::ftString, 21);
  d.Add(u"PERIODE_COTISATION", db::ftString, kTaillePeriode);
  d.Add(u"CA_R_TAUX_DECL", db::ftFloat);
  d.Add(u"CA_R_COT_TAUX_CALC", db::ftFloat);
  d.Add(u"ASSIETTE", db::ftFloat);
  d.Add(u"CA_ASS_QUAL", db::ftString, 3);
  d.Add(u"CA_INSEE", db::ftString, 5);
  d.Add(u"CA_CODE", db::ftString, 3);
  d.Add(u"VO_DATE_DEB", db::ftString, 8);
  d.Add(u"VERSEMENT_PERIODE", db::ftString, kTaillePeriode);
  d.Add(u"VO_MODE_PAIMENT", db::ftString, 3);
  d.Add(u"BQE_ID", db::ftInteger);
  d.Add(u"VO_B_EXCLURE", db::ftBoolean);
  d.Add(u"MONTANT", db::ftFloat);
  d.Add(u"TYPE_BANDE", db::ftInteger);
  // The period comes before TYPE_BANDE, so a subtotal follows the lines of its own period instead
  // of all the lines. BQE_ID and VO_DATE_DEB also precede the type, which matters for the closing
  // row of the payments.
  t.IndexDefs().Add(u"PrimaryKey",
                    u"IDENTIFIANT_CAISSE;PERIODE_COTISATION;BQE_ID;VO_DATE_DEB;TYPE_BANDE;CA_CODE;CA_ASS_QUAL;CA_INSEE;"
                    u"CA_R_COT_TAUX_CALC",
                    {});
  t.SetIndexName(u"PrimaryKey");
  // Comes last because the table is created from the field and index definitions above.
  t.CreateTable();
}

TEditionTotalCotisationsURSSAF::~TEditionTotalCotisationsURSSAF() = default;

void TEditionTotalCotisationsURSSAF::Initialiser(int64_t EtablissementId, const String& DateD, const String& DateF,
                                                 const String& ChampDeclaration, const String& TypeCaisse,
                                                 bool Detaillee) {
  // The base class is named on purpose: the override of InitialiserSelection below calls
  // Initialiser, so an unqualified call would recurse without end.
  TAbstractEditionCotisation::InitialiserSelection(EtablissementId, DateD, DateF, TypeCaisse, ChampDeclaration, 0);
  FDetaillee = Detaillee;
}

// Callers that go through the common entry point get the totalled report, and the last argument is
// ignored.
void TEditionTotalCotisationsURSSAF::InitialiserSelection(int64_t EtablissementId, const String& DateDeb,
                                                          const String& DateFin, const String& TypeCaisse,
                                                          const String& ChampDeclaration, int64_t) {
  Initialiser(EtablissementId, DateDeb, DateFin, ChampDeclaration, TypeCaisse, false);
}

String TEditionTotalCotisationsURSSAF::NomFichierModele() {
  return FDetaillee ? u"DsnDetailCotisationsUrssaf.qne" : u"DsnTotalCotisationsUrssaf.qne";
}

// The totalled report runs the same loader twice with conditions that exclude each other, so no
// contribution is read twice. If code 400 is declared as 100, 110 and 120 over three months, only
// the 120 of the last one is loaded.
void TEditionTotalCotisationsURSSAF::ChargerDonnees() {
  TAbstractEditionCotisation::ChargerDonnees();
  ChargerBanques();
  if (FDetaillee) {
    CotisationsDetaillees();
  } else {
    // Code 400 is declared as a running figure: only the last month's counts.
    CotisationsTotalisees(u"(DC.DSN_ID IN (" + FListeIdDsn + u")) AND (CA.CA_CODE NOT IN (\"400\"))");
    // Without an identifier the condition would become an empty IN list, so the second pass is
    // skipped.
    if (!FIdDerniereDsn.empty())
      CotisationsTotalisees(u"(DC.DSN_ID IN (" + FIdDerniereDsn + u")) AND (CA.CA_CODE IN (\"400\"))");
  }
  Versements();
  if (TableDonnees().RecordCount() == 0) throw ERienAImprimer();
}

// The rates are part of the grouping, so one code declared at two rates gives two rows. Condition
// is inserted as it stands and followed by AND, so a condition containing OR must bring its own
// parentheses.
String TEditionTotalCotisationsURSSAF::RequeteCotisations(const String& Condition, bool ParPeriode) {
  const String periode = ParPeriode ? u"BC.BC_DATE_DEB_RATT, BC.BC_DATE_FIN_RATT, " : u"";
  const String groupes =
      u"CA.CA_CODE, CA.CA_INSEE, CA.CA_ASS_QUAL, CA.CA_R_COT_TAUX_CALC, CA.CA_R_TAUX_DECL, DC.DC_OPS_ID, "
      u"DC.DC_DELEGATAIRE";
  String r = u"SELECT " + periode + u"CA.CA_CODE, CA.CA_INSEE, CA.CA_ASS_QUAL, SUM(" +
             MontantSql(u"CA.CA_R_ASS_MONTANT") + u") AS ASSIETTE, SUM(" + MontantSql(u"CA.CA_R_COT_MONTANT") +
             u") AS MONTANT, CA.CA_R_COT_TAUX_CALC, CA.CA_R_TAUX_DECL, DC.DC_OPS_ID, DC.DC_DELEGATAIRE FROM " +
             kJointures + u" WHERE " + Condition + u" AND (DC.DC_TYPE = " + TypeCaisseSql() + u") GROUP BY " +
             groupes;
  // The period columns must appear in the SELECT, the GROUP BY and the ORDER BY together. The
  // order is what lets CotisationsDetaillees detect the end of a period by comparing neighbouring
  // rows.
  if (ParPeriode) r += u", BC.BC_DATE_DEB_RATT, BC.BC_DATE_FIN_RATT";
  r += u" ORDER BY DC.DC_OPS_ID, DC.DC_DELEGATAIRE";
  if (ParPeriode) r += u", BC.BC_DATE_DEB_RATT, BC.BC_DATE_FIN_RATT";
  return r;
}

// Serves both subtotals, with their real period, and organism totals, with the closing text as
// period.
void TEditionTotalCotisationsURSSAF::AjouterFermeture(const String& Cle, const String& Periode, int Type,
                                                     rtl::Currency Montant) {
  auto& t = TableDonnees();
  t.Append();
  t.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(Cle);
  t.FieldByName(u"PERIODE_COTISATION").SetAsString(Periode);
  t.FieldByName(u"TYPE_BANDE").SetAsInteger(Type);
  t.FieldByName(u"MONTANT").SetAsFloat(Montant.ToDouble());
  t.Post();
}

// Walks the sorted rows and compares each with the next to close periods and organisms. For
// organism A with 100 and 50 in January and 30 in February, it writes subtotals of 150 and 30,
// then a total of 180.
void TEditionTotalCotisationsURSSAF::CotisationsDetaillees() {
  auto q = OuvrirRequete(ConnexionDossier, RequeteCotisations(u"(DC.DSN_ID IN (" + FListeIdDsn + u"))", true));
  if (q->Eof()) return;
  auto& t = TableDonnees();
  auto periode = [](db::TDataSet& d) {
    return PeriodeTexte(d.FieldByName(u"BC_DATE_DEB_RATT").AsString(), d.FieldByName(u"BC_DATE_FIN_RATT").AsString(),
                        u"du ", u" au ");
  };
  // Read after the Eof test, since both values need a current row.
  String cle = CleCaisse(*q), per = periode(*q);
  rtl::Currency sousTotal, total;
  while (!q->Eof()) {
    t.Append();
    CopierChamps(*q);
    t.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(cle);
    t.FieldByName(u"PERIODE_COTISATION").SetAsString(per);
    t.FieldByName(u"TYPE_BANDE").SetAsInteger(kCotisation);
    t.Post();
    const rtl::Currency m = LireMontant(q->FieldByName(u"MONTANT"));
    sousTotal += m;
    total += m;
    q->Next();
    // Looks ahead after Next. At the end there is no row to read, so the keys become empty and
    // finCaisse closes both levels.
    const String cleSuivante = q->Eof() ? String() : CleCaisse(*q);
    const String perSuivante = q->Eof() ? String() : periode(*q);
    const bool finCaisse = q->Eof() || cleSuivante != cle;
    // A change of organism also closes the period, because the next organism may begin with the
    // very same period and the comparison of periods alone would miss it.
    if (finCaisse || perSuivante != per) {
      AjouterFermeture(cle, per, kSousTotalPeriode, sousTotal);
      sousTotal = rtl::Currency();
    }
    if (finCaisse) {
      AjouterFermeture(cle, TexteFin(kTaillePeriode), kTotalCotisations, total);
      total = rtl::Currency();
    }
    cle = cleSuivante;
    per = perSuivante;
  }
}

// Adds to the organism's total row if one exists and creates it otherwise. A first pass of 1000
// followed by 50 for code 400 leaves a single row of 1050, and an organism that has only code 400
// still gets its total.
void TEditionTotalCotisationsURSSAF::AjouterAuTotal(const String& Cle, rtl::Currency Montant) {
  auto& t = TableDonnees();
  if (t.Locate(u"IDENTIFIANT_CAISSE;PERIODE_COTISATION;TYPE_BANDE", {Cle, TexteFin(kTaillePeriode), kTotalCotisations})) {
    t.Edit();
    db::TField& f = t.FieldByName(u"MONTANT");
    // The stored float is turned back into Currency before the addition, so the sum is made in
    // fixed decimals.
    f.SetAsFloat((rtl::Currency::FromDouble(f.AsFloat()) + Montant).ToDouble());
    t.Post();
    return;
  }
  t.Append();
  t.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(Cle);
  t.FieldByName(u"PERIODE_COTISATION").SetAsString(TexteFin(kTaillePeriode));
  t.FieldByName(u"VERSEMENT_PERIODE").SetAsString(String());
  t.FieldByName(u"TYPE_BANDE").SetAsInteger(kTotalCotisations);
  t.FieldByName(u"MONTANT").SetAsFloat(Montant.ToDouble());
  t.Post();
}

// Lines and total share the closing text as period, so TYPE_BANDE separates them in the index.
// Lines from the second pass therefore sort before the total even though it was appended earlier.
void TEditionTotalCotisationsURSSAF::CotisationsTotalisees(const String& Condition) {
  auto q = OuvrirRequete(ConnexionDossier, RequeteCotisations(Condition, false));
  auto& t = TableDonnees();
  rtl::Currency total;
  ParcourirBlocsCaisse(
      *q,
      [&](const String& cle) {
        t.Append();
        CopierChamps(*q);
        t.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(cle);
        t.FieldByName(u"PERIODE_COTISATION").SetAsString(TexteFin(kTaillePeriode));
        t.FieldByName(u"TYPE_BANDE").SetAsInteger(kCotisation);
        t.Post();
        total += LireMontant(q->FieldByName(u"MONTANT"));
      },
      [&](const String& cle) {
        AjouterAuTotal(cle, total);
        total = rtl::Currency();
      });
}

// Amounts come straight from the payment record, without going through its components. An organism
// without payments gets neither lines nor a closing row.
void TEditionTotalCotisationsURSSAF::Versements() {
  auto q = OuvrirRequete(
      ConnexionDossier,
      u"SELECT " + MontantSql(u"VO.VO_R_MONTANT") +
          u" AS MONTANT, VO.VO_DATE_DEB, VO.VO_DATE_FIN, VO.BQE_ID, VO.VO_MODE_PAIMENT, VO.VO_B_EXCLURE, "
          u"DC.DC_OPS_ID, DC.DC_DELEGATAIRE FROM DECLARATION_CAISSE DC INNER JOIN VERSEMENT_OPS VO ON "
          u"(VO.DC_ID = DC.DC_ID) WHERE (DC.DSN_ID IN (" +
          FListeIdDsn + u")) AND (DC.DC_TYPE = " + TypeCaisseSql() +
          u") ORDER BY DC.DC_OPS_ID, DC.DC_DELEGATAIRE, VO.VO_DATE_DEB, VO.VO_DATE_FIN");
  auto& t = TableDonnees();
  rtl::Currency total;
  ParcourirBlocsCaisse(
      *q,
      [&](const String& cle) {
        t.Append();
        CopierChamps(*q, true);
        t.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(cle);
        t.FieldByName(u"VERSEMENT_PERIODE")
            .SetAsString(PeriodeTexte(q->FieldByName(u"VO_DATE_DEB").AsString(),
                                      q->FieldByName(u"VO_DATE_FIN").AsString(), u"", u" - "));
        // Payments have no contribution period; the closing text keeps them out of the dated
        // periods of the detailed report.
        t.FieldByName(u"PERIODE_COTISATION").SetAsString(TexteFin(kTaillePeriode));
        t.FieldByName(u"TYPE_BANDE").SetAsInteger(kVersement);
        t.Post();
        // Payments not declared are paid all the same.
        total += LireMontant(q->FieldByName(u"MONTANT"));
      },
      [&](const String& cle) {
        t.Append();
        t.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(cle);
        // BQE_ID is compared before TYPE_BANDE, so type 5 alone would not put this row after the
        // payments of every bank. The closing identifier does that.
        t.FieldByName(u"BQE_ID").SetAsInteger(kIdentifiantFin);
        t.FieldByName(u"VERSEMENT_PERIODE").SetAsString(TexteFin(kTaillePeriode));
        t.FieldByName(u"PERIODE_COTISATION").SetAsString(TexteFin(kTaillePeriode));
        t.FieldByName(u"TYPE_BANDE").SetAsInteger(kTotalVersements);
        t.FieldByName(u"MONTANT").SetAsFloat(total.ToDouble());
        t.Post();
        total = rtl::Currency();
      });
}

void TEditionTotalCotisationsURSSAF::FiltrerBande(TCBande& Bande) { FiltrerSelonTypes(Bande, kBandes); }

// Header and footer fields are handled first because they can be evaluated when the table has no
// current row; the organism label is then empty. Other fields are left untouched in that case.
void TEditionTotalCotisationsURSSAF::EvaluerChampDynamique(TCChampDynamique& Champ) {
  auto& t = TableDonnees();
  const bool ligne = t.Active() && !t.Eof();
  if (EstEntetePied(Champ)) {
    if (Champ.Code() == u"CAISSE")
      Champ.SetEnChaine(ligne ? LibelleCaisse(t.FieldByName(u"IDENTIFIANT_CAISSE").AsString()) : String());
    else
      Champ.SetEnChaine(ValeurEntetePiedPage(Champ.Code()));
    return;
  }
  if (!ligne) return;
  const int type = TypeBandeCourant();
  const bool exclu = t.FieldByName(u"VO_B_EXCLURE").AsBoolean();
  // The style is cleared as well as set, so that italics from an undeclared payment do not stay on
  // the field for the next row.
  if (type == kVersement && exclu)
    Champ.Font.Style |= canvas::fsItalic;
  else
    Champ.Font.Style &= static_cast<canvas::TFontStyles>(~canvas::fsItalic);
  if (Champ.Code() == u"BANQUE") {
    String banque = LibelleBanque(false, t.FieldByName(u"BQE_ID").AsInteger());
    // Only payment rows copy VO_B_EXCLURE from a query; elsewhere it is unset and reads as false,
    // so the mention is not added.
    if (exclu) banque += u" / Non déclaré en DSN";
    Champ.SetEnChaine(banque);
    return;
  }
  // On a payment row the mode is looked up as "VO_MODE_PAIMENT;4".
  EvaluerColonne(Champ, RubriqueDe(FRubriquesDSN, Champ.Code() + u";" + rtl::IntToStr(type)));
}
