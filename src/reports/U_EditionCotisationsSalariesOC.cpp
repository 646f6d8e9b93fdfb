/*
 * Prints what employees contribute to complementary organisms, from two summed queries over the
 * same joins. ChargerDonnees writes both results into one memory table, where TYPE_BANDE tells the
 * rows apart: 1 and 2 are the employees and the total of one contract, 3 and 4 those of the
 * organism across its contracts. The index picked from FTriParNom gives the printing order,
 * FiltrerBande ties bands to row types, and EvaluerChampDynamique fills the fields. An initialiser
 * has to run before loading, since it sets the selection and the sort.
 */
#include "reports/U_EditionCotisationsSalariesOC.h"

#include "layout/U_Bandes.h"
#include "layout/U_ChampDynamique.h"
#include "platform/db/DataSet.h"
#include "platform/memtable/MemTable.h"

namespace {

// The name in use wins; the family name replaces it when it is null or empty. The queries repeat
// the whole expression in GROUP BY, where the alias NOM_FAM would not do, so both places must
// share this text.
const String kNomFam = u"IIF((DS_NOM_USAGE IS NULL) OR (DS_NOM_USAGE = \"\"), DS_NOM_FAM, DS_NOM_USAGE)";

// Goes from organism to contract, affiliation, base and contribution, then through the payment to
// the employee. The last two joins also match DSN_ID; without it, a contract present in several
// declarations would multiply the summed amounts.
const String kJointures =
    u"(((((((DECLARATION_CAISSE DC INNER JOIN DECLARATION_CONTRAT_CAISSE DCC ON DCC.DC_ID = DC.DC_ID) "
    u"INNER JOIN AFFILIATION_PREV AP ON AP.DCC_ID = DCC.DCC_ID) "
    u"INNER JOIN BASE_ASSUJETTIE BA ON BA.AP_ID = AP.AP_ID) "
    u"INNER JOIN COTISATION_PROPORTIONNELLE CP ON CP.BA_ID = BA.BA_ID) "
    u"INNER JOIN VERSEMENT V ON V.VER_ID = BA.VER_ID) "
    u"INNER JOIN DECLARATION_CONTRAT DCT ON (DCT.DSN_ID = V.DSN_ID) AND (DCT.CT_ID = V.CT_ID)) "
    u"INNER JOIN DECLARATION_SALARIE DS ON (DS.SAL_ID = DCT.SAL_ID) AND (DS.DSN_ID = DCT.DSN_ID))";

// Three columns declared at 30 characters plus two separators make 92, the size of CONTRAT_CAISSE;
// widening one means widening the other.
String CleContrat(db::TDataSet& q) {
  return q.FieldByName(u"DCC_REFERENCE").AsString() + u";" + q.FieldByName(u"AP_OPTION").AsString() + u";" +
         q.FieldByName(u"AP_POPULATION").AsString();
}

}  // namespace

TEditionCotisationsSalariesOC::TEditionCotisationsSalariesOC() {
  auto& d = TableDonnees().FieldDefs();
  d.Add(u"IDENTIFIANT_CAISSE", db::ftString, 21);
  d.Add(u"DCC_REFERENCE", db::ftString, 30);
  d.Add(u"AP_OPTION", db::ftString, 30);
  d.Add(u"AP_POPULATION", db::ftString, 30);
  d.Add(u"CONTRAT_CAISSE", db::ftString, 92);
  d.Add(u"MONTANT", db::ftFloat);
  d.Add(u"TYPE_BANDE", db::ftInteger);
  d.Add(u"DS_CODE", db::ftString, 10);
  d.Add(u"NOM", db::ftString, 161);
  // TYPE_BANDE comes before the employee columns, so a total of type 2 follows the type 1 rows of
  // its contract whatever their codes or names.
  TableDonnees().IndexDefs().Add(u"IndexCode", u"IDENTIFIANT_CAISSE;CONTRAT_CAISSE;TYPE_BANDE;DS_CODE;NOM", {});
  TableDonnees().IndexDefs().Add(u"IndexNom", u"IDENTIFIANT_CAISSE;CONTRAT_CAISSE;TYPE_BANDE;NOM;DS_CODE", {});
  TableDonnees().SetIndexName(u"IndexCode");
}

TEditionCotisationsSalariesOC::~TEditionCotisationsSalariesOC() = default;

void TEditionCotisationsSalariesOC::Initialiser(int64_t EtablissementId, const String& DateD, const String& DateF,
                                                const String& ChampDeclaration, const String& TypeCaisse,
                                                bool TriParNom) {
  // The base version is named explicitly: an unqualified call would reach the override below,
  // which calls Initialiser again, without end. The order of the arguments also changes here.
  TAbstractEditionCotisation::InitialiserSelection(EtablissementId, DateD, DateF, TypeCaisse, ChampDeclaration, 0);
  FTriParNom = TriParNom;
}

void TEditionCotisationsSalariesOC::InitialiserSelection(int64_t EtablissementId, const String& DateDeb,
                                                         const String& DateFin, const String& TypeCaisse,
                                                         const String& ChampDeclaration, int64_t) {
  Initialiser(EtablissementId, DateDeb, DateFin, ChampDeclaration, TypeCaisse, false);
}

void TEditionCotisationsSalariesOC::AjouterSalarie(db::TDataSet& q, const String& Cle, const String& Contrat,
                                                   int TypeBande) {
  auto& t = TableDonnees();
  t.Append();
  t.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(Cle);
  t.FieldByName(u"CONTRAT_CAISSE").SetAsString(Contrat);
  t.FieldByName(u"TYPE_BANDE").SetAsInteger(TypeBande);
  CopierChamps(q);
  t.FieldByName(u"NOM").SetAsString(rtl::AnsiUpperCase(q.FieldByName(u"NOM_FAM").AsString()) + u" " +
                                    q.FieldByName(u"DS_PRENOM").AsString());
  t.Post();
}

void TEditionCotisationsSalariesOC::AjouterTotal(const String& Cle, const String& Contrat, int TypeBande,
                                                 rtl::Currency Total) {
  auto& t = TableDonnees();
  t.Append();
  t.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(Cle);
  t.FieldByName(u"CONTRAT_CAISSE").SetAsString(Contrat);
  t.FieldByName(u"TYPE_BANDE").SetAsInteger(TypeBande);
  t.FieldByName(u"MONTANT").SetAsFloat(Total.ToDouble());
  t.Post();
}

void TEditionCotisationsSalariesOC::ChargerDonnees() {
  TAbstractEditionCotisation::ChargerDonnees();
  TableDonnees().SetIndexName(FTriParNom ? u"IndexNom" : u"IndexCode");
  const String montant = u"SUM(" + MontantSql(u"CP_R_COT_MONTANT") + u") AS MONTANT";
  // Both queries share this text, so the totals by contract and by organism leave out the same
  // organisms, bases and contributions.
  const String conditions = u" WHERE (DC.DC_B_INCLURE) AND (NOT BA_B_EXCLURE) AND (NOT CP_B_EXCLURE) AND (DC.DSN_ID IN (" +
                            FListeIdDsn + u")) AND (DC_TYPE = " + TypeCaisseSql() + u")";
  {
    auto q = OuvrirRequete(ConnexionDossier,
                           u"SELECT DC_OPS_ID, DC_DELEGATAIRE, DCC_REFERENCE, AP_OPTION, AP_POPULATION, DS_CODE, "
                           u"DS_PRENOM, " +
                               kNomFam + u" AS NOM_FAM, " + montant + u" FROM " + kJointures + conditions +
                               u" GROUP BY DC_OPS_ID, DC_DELEGATAIRE, DCC_REFERENCE, AP_OPTION, AP_POPULATION, "
                               u"DS_CODE, DS_PRENOM, " +
                               kNomFam + u" ORDER BY DC_OPS_ID, DC_DELEGATAIRE, DCC_REFERENCE, AP_OPTION, AP_POPULATION");
    // A block is one contract of one organism; the tab never occurs in a key.
    String cle, contrat;
    rtl::Currency total;
    // Amounts of 100.00 and 50.00 in one contract give two rows of type 1, then one of type 2 with
    // 150.00. The closing function uses the keys kept from the last row instead of reading the
    // query, then clears the sum for the next contract.
    ParcourirBlocs(
        *q, [](db::TDataSet& r) { return CleCaisse(r) + u"\t" + CleContrat(r); },
        [&](const String&) {
          cle = CleCaisse(*q);
          contrat = CleContrat(*q);
          total += LireMontant(q->FieldByName(u"MONTANT"));
          AjouterSalarie(*q, cle, contrat, 1);
        },
        [&](const String&) {
          AjouterTotal(cle, contrat, 2, total);
          total = rtl::Currency();
        });
  }
  {
    // Regroups the same amounts without the contract: an employee with 100.00 under one contract
    // and 50.00 under another gets a single row of 150.00.
    auto q = OuvrirRequete(ConnexionDossier, u"SELECT DC_OPS_ID, DC_DELEGATAIRE, DS_CODE, DS_PRENOM, " + kNomFam +
                                                 u" AS NOM_FAM, " + montant + u" FROM " + kJointures + conditions +
                                                 u" GROUP BY DC_OPS_ID, DC_DELEGATAIRE, DS_CODE, DS_PRENOM, " +
                                                 kNomFam + u" ORDER BY DC_OPS_ID, DC_DELEGATAIRE");
    // CONTRAT_CAISSE precedes TYPE_BANDE in both indexes, so this text, sized to the column,
    // decides where rows of types 3 and 4 fall among the contracts of the organism.
    const String tous = TexteFin(92);
    rtl::Currency total;
    ParcourirBlocsCaisse(
        *q,
        [&](const String& cle) {
          total += LireMontant(q->FieldByName(u"MONTANT"));
          AjouterSalarie(*q, cle, tous, 3);
        },
        [&](const String& cle) {
          AjouterTotal(cle, tous, 4, total);
          total = rtl::Currency();
        });
  }
  if (TableDonnees().RecordCount() == 0) throw ERienAImprimer(u"Aucune donnée à éditer !");
}

void TEditionCotisationsSalariesOC::FiltrerBande(TCBande& Bande) {
  static const TRegleBande kRegles[] = {
      {u"ENTETE_COTISATION_REFERENCE", {1}},
      {u"ENTETE_COTISATION_TOUS", {3}},
      {u"DETAIL", {1, 3}},
      {u"TOTAL", {2, 4}},
  };
  FiltrerSelonTypes(Bande, kRegles);
}

void TEditionCotisationsSalariesOC::EvaluerChampDynamique(TCChampDynamique& Champ) {
  const String code = Champ.Code();
  if (EstEntetePied(Champ)) {
    // The organism is read from the current row, so the page heading follows the data being
    // printed.
    if (code == u"CAISSE")
      Champ.SetEnChaine(LibelleCaisse(TableDonnees().FieldByName(u"IDENTIFIANT_CAISSE").AsString()));
    else
      Champ.SetEnChaine(ValeurEntetePiedPage(code));
    return;
  }
  EvaluerColonne(Champ, String());
}
