/*
 * Fills an in-memory table with the rows of a contribution report grouped by fund, then decides
 * which band prints a row and what its fields show. TYPE_BANDE ties the two halves together: an
 * odd number marks detail rows and the next even number the row that closes them. ChargerDonnees
 * loads bases, contributions, establishment contributions and payments in turn, passing each
 * result through ParcourirBlocsCaisse with one callback for a row and one for the end of a fund's
 * block. The table's index, not the loading order, puts the rows in printing order. FiltrerBande
 * and EvaluerChampDynamique then work from those row types.
 */
#include "reports/U_EditionTotalCotisationsAutres.h"

#include "layout/U_Bandes.h"
#include "layout/U_ChampDynamique.h"
#include "platform/canvas/Canvas.h"
#include "platform/db/DataSet.h"
#include "platform/memtable/MemTable.h"
#include "platform/rtl/Format.h"

namespace {

// Yields one row per contribution, so a base with three contributions comes back three times; a
// reader of bases has to drop the repeats by BA_ID. The inner joins also leave out a base whose
// payment has no matching DECLARATION_CONTRAT.
const String kJointuresCotisation =
    u"((((DECLARATION_CAISSE DC INNER JOIN DECLARATION_CONTRAT_CAISSE DCC ON DCC.DC_ID = DC.DC_ID) "
    u"INNER JOIN COTISATION_PROPORTIONNELLE CP ON CP.DCC_ID = DCC.DCC_ID) "
    u"INNER JOIN BASE_ASSUJETTIE BA ON BA.BA_ID = CP.BA_ID) "
    u"INNER JOIN VERSEMENT V ON V.VER_ID = BA.VER_ID) "
    u"INNER JOIN DECLARATION_CONTRAT DCT ON (DCT.DSN_ID = V.DSN_ID) AND (DCT.CT_ID = V.CT_ID)";

// An entered amount wins over the calculated one even when it is 0; only NULL falls back to
// BA_R_MONTANT_CALC.
const String kColonnesBase = u"SELECT DC_OPS_ID, DC_DELEGATAIRE, BA_CODE AS CODE, BA.BA_ID, "
                             u"IIF(BA_R_MONTANT_SAISI IS NULL, BA_R_MONTANT_CALC, BA_R_MONTANT_SAISI) AS MONTANT FROM ";
// Fund and delegate come first so that the rows of one block are contiguous, which the block-end
// callbacks depend on.
const String kOrdreBase = u" ORDER BY DC_OPS_ID, DC_DELEGATAIRE, BA_CODE, BA.BA_ID";

}  // namespace

TEditionTotalCotisationsAutres::TEditionTotalCotisationsAutres() {
  // Keys are a field code and a row type, so one column can map to a different rubric in each
  // band: this entry becomes "CODE;5=S21.G00.82.002". EvaluerChampDynamique rebuilds the same key,
  // so the separator and the numbers must match there.
  FRubriquesDSN.Add(rtl::Format(u"CODE;%d=S21.G00.82.002", {5}));
  FRubriquesDSN.Add(rtl::Format(u"CODE;%d=S21.G00.78.001", {1}));
  FRubriquesDSN.Add(rtl::Format(u"CODE;%d=S21.G00.81.001", {3}));
  FRubriquesDSN.Add(rtl::Format(u"VO_MODE_PAIMENT;%d=S21.G00.20.010", {9}));
  FRubriquesDSN.Add(rtl::Format(u"CODE;%d=S21.G00.81.001", {7}));

  auto& d = TableDonnees().FieldDefs();
  d.Add(u"IDENTIFIANT_CAISSE", db::ftString, 21);
  d.Add(u"CODE", db::ftString, 3);
  d.Add(u"MONTANT", db::ftFloat);
  d.Add(u"TYPE_BANDE", db::ftInteger);
  d.Add(u"VO_DATE_DEB", db::ftString, 8);
  d.Add(u"VO_DATE_FIN", db::ftString, 8);
  d.Add(u"VERSEMENT_PERIODE", db::ftString, 30);
  d.Add(u"VO_MODE_PAIMENT", db::ftString, 3);
  d.Add(u"BQE_ID", db::ftInteger);
  d.Add(u"VO_ID", db::ftInteger);
  d.Add(u"VO_SIRET_PAYEUR", db::ftString, 14);
  d.Add(u"VO_DATE_PAIMENT", db::ftString, 30);
  d.Add(u"VO_B_EXCLURE", db::ftBoolean);
  // The key starts with fund, row type and code because AjouterBases searches on those leading
  // fields. It also sorts the rows of a fund by type, so bases added by a later query still land
  // before the type 2 row.
  TableDonnees().IndexDefs().Add(u"PrimaryKey", u"IDENTIFIANT_CAISSE;TYPE_BANDE;CODE;VO_DATE_DEB;VO_DATE_FIN", {});
  TableDonnees().SetIndexName(u"PrimaryKey");
}

TEditionTotalCotisationsAutres::~TEditionTotalCotisationsAutres() = default;

void TEditionTotalCotisationsAutres::Initialiser(int64_t EtablissementId, const String& DateD, const String& DateF,
                                                 const String& ChampDeclaration, const String& TypeCaisse) {
  // The type and the declaration field swap places in this call. Both are strings, so the compiler
  // would not notice a wrong order.
  InitialiserSelection(EtablissementId, DateD, DateF, TypeCaisse, ChampDeclaration, 0);
}

String TEditionTotalCotisationsAutres::Conditions() const {
  // The text relies on the alias DC for DECLARATION_CAISSE, which each query using it must
  // declare. FListeIdDsn goes in as it stands, so it must already hold the list of ids.
  return u"(DC.DSN_ID IN (" + FListeIdDsn + u")) AND (DC_TYPE = " + TypeCaisseSql() + u")";
}

void TEditionTotalCotisationsAutres::ChargerDonnees() {
  TAbstractEditionCotisation::ChargerDonnees();
  ChargerBanques();
  // Shared by both base queries, so that a base placed by the first is not added again by the
  // second.
  std::set<int64_t> comptees;
  AjouterBases(kColonnesBase + kJointuresCotisation + u" WHERE (DC.DC_B_INCLURE) AND (NOT BA_B_EXCLURE) AND " +
                   Conditions() + kOrdreBase,
               false, comptees);
  // The comma join pairs each fund contract with the code 12 bases of the same declaration. It
  // therefore returns repeats, as well as bases the first query already placed, and comptees
  // discards both.
  if (FTypeCaisse == u"12") {
    // Provident organisms also report the bases of code 12 no contribution refers to.
    AjouterBases(kColonnesBase +
                     u"(DECLARATION_CAISSE DC INNER JOIN DECLARATION_CONTRAT_CAISSE DCC ON DCC.DC_ID = DC.DC_ID), "
                     u"((BASE_ASSUJETTIE BA INNER JOIN VERSEMENT V ON V.VER_ID = BA.VER_ID) "
                     u"INNER JOIN DECLARATION_CONTRAT DCT ON (DCT.DSN_ID = V.DSN_ID) AND (DCT.CT_ID = V.CT_ID)) "
                     u"WHERE (DC.DC_B_INCLURE) AND (NOT BA_B_EXCLURE) AND (BA_CODE = \"12\") AND "
                     u"(V.DSN_ID = DC.DSN_ID) AND " +
                     Conditions() + kOrdreBase,
                 true, comptees);
  }
  // The operator splits the contributions into two groups without overlap: codes other than 142
  // and 146 go to rows 3 and 4, those two codes to rows 7 and 8.
  auto cotisations = [this](const String& Operateur) {
    return u"SELECT DC_OPS_ID, DC_DELEGATAIRE, CP_CODE AS CODE, SUM(" + MontantSql(u"CP_R_COT_MONTANT") +
           u") AS MONTANT FROM " + kJointuresCotisation +
           u" WHERE (DC.DC_B_INCLURE) AND (NOT BA_B_EXCLURE) AND (NOT CP_B_EXCLURE) AND " + Conditions() +
           u" AND (CP_CODE " + Operateur + u" (\"142\",\"146\"))" +
           u" GROUP BY DC_OPS_ID, DC_DELEGATAIRE, CP_CODE ORDER BY DC_OPS_ID, DC_DELEGATAIRE, CP_CODE";
  };
  AjouterLignesEtTotal(cotisations(u"NOT IN"), 3, 4);
  AjouterLignesEtTotal(cotisations(u"IN"), 7, 8);
  // Grouping by DCC_REFERENCE, which is not selected, keeps contracts apart: one code under two
  // references gives two type 5 rows, both added into the type 6 total.
  AjouterLignesEtTotal(u"SELECT DC_OPS_ID, DC_DELEGATAIRE, CE_CODE AS CODE, SUM(" + MontantSql(u"CE_R_MONTANT") +
                           u") AS MONTANT FROM (DECLARATION_CAISSE DC INNER JOIN DECLARATION_CONTRAT_CAISSE DCC ON "
                           u"DCC.DC_ID = DC.DC_ID) INNER JOIN COTISATION_ETABLISSEMENT CE ON CE.DCC_ID = DCC.DCC_ID "
                           u"WHERE (NOT CE_B_EXCLURE) AND " +
                           Conditions() +
                           u" GROUP BY DC_OPS_ID, DC_DELEGATAIRE, DCC_REFERENCE, CE_CODE"
                           u" ORDER BY DC_OPS_ID, DC_DELEGATAIRE, DCC_REFERENCE, CE_CODE",
                       5, 6);
  ChargerVersements();
  // Tested after the payments are loaded, so a selection that has payments but no bases or
  // contributions still prints.
  if (TableDonnees().RecordCount() == 0) throw ERienAImprimer(u"Aucune donnée à éditer !");
}

void TEditionTotalCotisationsAutres::AjouterBases(const String& Requete, bool FermetureUnique,
                                                  std::set<int64_t>& Comptees) {
  auto q = OuvrirRequete(ConnexionDossier, Requete);
  auto& t = TableDonnees();
  ParcourirBlocsCaisse(
      *q,
      [&](const String& cle) {
        // The amount is added only the first time a BA_ID is met. A base of 1000 with three
        // contributions counts for 1000, not 3000.
        if (!Comptees.insert(q->FieldByName(u"BA_ID").AsLargeInt()).second) return;
        const rtl::Currency montant = LireMontant(q->FieldByName(u"MONTANT"));
        // Different bases with the same code in one fund share a row: 1000 then 500 leaves a
        // single row of 1500. The sum is made in Currency and converted only to be stored in the
        // float column.
        if (t.FindKey({cle, 1, q->FieldByName(u"CODE").AsString()})) {
          t.Edit();
          t.FieldByName(u"MONTANT").SetAsFloat((LireMontant(t.FieldByName(u"MONTANT")) + montant).ToDouble());
          t.Post();
          return;
        }
        t.Append();
        t.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(cle);
        t.FieldByName(u"TYPE_BANDE").SetAsInteger(1);
        CopierChamps(*q);
        t.Post();
      },
      [&](const String& cle) {
        // The second base query can reach a fund the first one already closed; without this test
        // that fund would get two type 2 rows. A fund met only in the second query still gets its
        // own.
        if (FermetureUnique && t.FindKey({cle, 2})) return;
        t.Append();
        t.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(cle);
        t.FieldByName(u"TYPE_BANDE").SetAsInteger(2);
        t.Post();
      });
}

// Adds one row per query row and sums as it goes: lines of 100 and 50 under type 3 give a type 4
// row of 150. A fund with no rows in the query gets no total row.
void TEditionTotalCotisationsAutres::AjouterLignesEtTotal(const String& Requete, int TypeLigne, int TypeTotal) {
  auto q = OuvrirRequete(ConnexionDossier, Requete);
  auto& t = TableDonnees();
  rtl::Currency total;
  ParcourirBlocsCaisse(
      *q,
      [&](const String& cle) {
        total += LireMontant(q->FieldByName(u"MONTANT"));
        t.Append();
        t.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(cle);
        t.FieldByName(u"TYPE_BANDE").SetAsInteger(TypeLigne);
        CopierChamps(*q);
        t.Post();
      },
      [&](const String& cle) {
        t.Append();
        t.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(cle);
        t.FieldByName(u"TYPE_BANDE").SetAsInteger(TypeTotal);
        t.FieldByName(u"MONTANT").SetAsFloat(total.ToDouble());
        t.Post();
        // The variable outlives the block, so without this reset the next fund's total would
        // include this one's.
        total = rtl::Currency();
      });
}

void TEditionTotalCotisationsAutres::ChargerVersements() {
  // VO_ID keeps the payments of one period in the same order on every engine.
  auto q = OuvrirRequete(ConnexionDossier,
                         u"SELECT VO_ID, VO_DATE_DEB, VO_DATE_FIN, " + MontantSql(u"VO_R_MONTANT") +
                             u" AS MONTANT, VO.BQE_ID, VO_MODE_PAIMENT, VO_SIRET_PAYEUR, VO_DATE_PAIMENT, "
                             u"VO_B_EXCLURE, DC_OPS_ID, DC_DELEGATAIRE FROM DECLARATION_CAISSE DC INNER JOIN "
                             u"VERSEMENT_OPS VO ON VO.DC_ID = DC.DC_ID WHERE " +
                             Conditions() + u" ORDER BY DC_OPS_ID, DC_DELEGATAIRE, VO_ID");
  auto& t = TableDonnees();
  rtl::Currency total;
  ParcourirBlocsCaisse(
      *q,
      [&](const String& cle) {
        total += LireMontant(q->FieldByName(u"MONTANT"));
        t.Append();
        t.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(cle);
        t.FieldByName(u"TYPE_BANDE").SetAsInteger(9);
        t.FieldByName(u"VERSEMENT_PERIODE")
            .SetAsString(PeriodeTexte(q->FieldByName(u"VO_DATE_DEB").AsString(),
                                      q->FieldByName(u"VO_DATE_FIN").AsString(), u"", u" - "));
        CopierChamps(*q, true);
        // Set after CopierChamps so that the formatted date is the value left in the row.
        t.FieldByName(u"VO_DATE_PAIMENT").SetAsString(FormaterDate(q->FieldByName(u"VO_DATE_PAIMENT").AsString()));
        t.Post();
      },
      [&](const String& cle) {
        t.Append();
        t.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(cle);
        t.FieldByName(u"TYPE_BANDE").SetAsInteger(10);
        t.FieldByName(u"VO_ID").SetAsInteger(kIdentifiantFin);
        // 30 is the declared width of VERSEMENT_PERIODE. Neither this column nor VO_ID is in the
        // index; type 10 is what sorts the row after the fund's payments.
        t.FieldByName(u"VERSEMENT_PERIODE").SetAsString(TexteFin(30));
        t.FieldByName(u"MONTANT").SetAsFloat(total.ToDouble());
        t.Post();
        total = rtl::Currency();
      });
}

void TEditionTotalCotisationsAutres::FiltrerBande(TCBande& Bande) {
  // Links band names to the row types written by the loading methods, so a new type needs an entry
  // here too. DETAIL serves four kinds of row, and a type 9 row matches both a heading and a
  // detail band.
  static const TRegleBande kRegles[] = {
      {u"ENTETE_BASE_ASSUJETTIE", {1}},
      {u"TOTAL_BASE_ASSUJETTIE", {2}},
      {u"ENTETE_COTISATION_INDIVIDUELLE", {3}},
      {u"TOTAL_COTISATION_INDIVIDUELLE", {4}},
      {u"ENTETE_COTISATION_ETABLISSEMENT", {5}},
      {u"TOTAL_COTISATION_ETABLISSEMENT", {6}},
      {u"DETAIL", {1, 3, 5, 7}},
      {u"ENTETE_VERSEMENT", {9}},
      {u"DETAIL_VERSEMENT", {9}},
      {u"TOTAL_VERSEMENT", {10}},
      {u"ENTETE_COTIS_SANS_ORGA", {7}},
      {u"TOTAL_COTIS_SANS_ORGA", {8}},
  };
  FiltrerSelonTypes(Bande, kRegles);
}

void TEditionTotalCotisationsAutres::EvaluerChampDynamique(TCChampDynamique& Champ) {
  if (EvaluerChampOrganisme(Champ, 9)) return;
  const String code = Champ.Code();
  const int type = TypeBandeCourant();
  // On a type 5 row the field CODE looks up "CODE;5" and finds S21.G00.82.002; on a type 3 row it
  // finds S21.G00.81.001.
  const String rubrique = RubriqueDe(FRubriquesDSN, code + u";" + rtl::IntToStr(type));
  db::TField* f = TableDonnees().FindField(code);
  // The null test covers a layout field whose code is not a column of the table. Money fields of
  // the same row go on to EvaluerColonne.
  if (type == 5 && f && !rubrique.empty() && Champ.TypeChamp != tcMonnetaire) {
    // Starred codes are those the complementary report leaves out of its total.
    EvaluerCodeEtoile(Champ, rubrique, f->AsString());
    return;
  }
  EvaluerColonne(Champ, rubrique);
}
