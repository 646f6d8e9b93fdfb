/*
 * Fills one in-memory table with the payments of a declaration and lets each layout band pick its
 * rows by TYPE_BANDE. Initialiser looks up the establishment and hands the selection to the base
 * class, then ChargerDonnees runs one query for the organisms of type 09 and one for the others.
 * Both walk their result organism by organism, adding a detail row per line kept and a closing row
 * at the end of the organism. The running total and line count belong to one organism at a time,
 * so they are reset once its closing row has been dealt with.
 */
#include "reports/U_EditionVersementsOps.h"

#include "base/U_ZYMDateHeure.h"
#include "layout/U_Bandes.h"
#include "layout/U_ChampDynamique.h"
#include "platform/db/DataSet.h"
#include "platform/memtable/MemTable.h"
#include "platform/rtl/Format.h"

namespace {

// Used both as the size of VERSEMENT_PERIODE and as the length asked of TexteFin, so the two stay
// in step. A pair of dates such as "01/02/2024 - 29/02/2024" takes 23 characters.
constexpr int kTaillePeriode = 30;

// The figures repeat kVersement (7), kTotal (8) and kSansTotal (9) and must change with them.
// Header and detail bands both answer to payment rows, while a closing row reaches only one of the
// two total bands.
const TAbstractEditionCotisation::TRegleBande kBandes[] = {
    {u"ENTETE_VERSEMENT", {7}},
    {u"DETAIL_VERSEMENT", {7}},
    {u"TOTAL_VERSEMENT", {8}},
    {u"PAS_TOTAL_VERSEMENT", {9}},
};

bool Chiffre(char16_t c) { return c >= u'0' && c <= u'9'; }

String Jour(int Jour, int Mois, int Annee) { return rtl::Format(u"%.2d/%.2d/%.4d", {Jour, Mois, Annee}); }

}  // namespace

TEditionVersementsOPS::TEditionVersementsOPS() {
  // The name pairs a column with a row type, here "VO_MODE_PAIMENT;7", which is the key
  // EvaluerChampDynamique builds for the current row.
  FRubriquesDSN.Add(rtl::Format(u"VO_MODE_PAIMENT;%d=S21.G00.20.010", {kVersement}));
  auto& t = TableDonnees();
  auto& d = t.FieldDefs();
  d.Add(u"IDENTIFIANT_CAISSE", db::ftString, 21);
  d.Add(u"MONTANT", db::ftFloat);
  d.Add(u"TYPE_BANDE", db::ftInteger);
  d.Add(u"VERSEMENT_PERIODE", db::ftString, kTaillePeriode);
  d.Add(u"VO_MODE_PAIMENT", db::ftString, 3);
  d.Add(u"BQE_ID", db::ftInteger);
  d.Add(u"VO_ID", db::ftInteger);
  d.Add(u"VO_DATE_PAIMENT", db::ftString, 30);
  // Within an organism, TYPE_BANDE sorts the payments (7) before the closing row (8 or 9),
  // whatever the order of insertion.
  t.IndexDefs().Add(u"PrimaryKey", u"IDENTIFIANT_CAISSE;TYPE_BANDE;VO_MODE_PAIMENT;BQE_ID", {});
  t.SetIndexName(u"PrimaryKey");
  t.CreateTable();
}

TEditionVersementsOPS::~TEditionVersementsOPS() = default;

void TEditionVersementsOPS::Initialiser(int64_t DsnId) {
  int64_t etablissement = 0;
  {
    auto q = OuvrirRequete(ConnexionDossier, u"SELECT ETA_ID FROM DSN WHERE (DSN_ID = %d)", {DsnId});
    if (!q->Eof()) etablissement = q->FieldByName(u"ETA_ID").AsLargeInt();
  }
  InitialiserSelection(etablissement, String(), String(), String(), String(), DsnId);
}

// The digits are checked before StrToInt, and position 4 is left out because it holds the letter.
// "2024T02" gives months 3*2-2=4 to 3*2=6, so "01/04/2024 - 30/06/2024"; "2024S02" gives 7 to 12.
// The yearly letters ignore the number.
String TEditionVersementsOPS::PeriodeAffectationEnDates(const String& Code) {
  if (Code.size() != 7) return Code;
  for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u})
    if (!Chiffre(Code[i])) return Code;
  const char16_t lettre = Code[4];
  const int annee = rtl::StrToInt(Code.substr(0, 4));
  const int numero = rtl::StrToInt(Code.substr(5, 2));
  int premier = 0, dernier = 0;
  switch (lettre) {
    case u'M': case u'm': premier = dernier = numero; break;
    case u'T': case u't': premier = 3 * numero - 2; dernier = 3 * numero; break;
    case u'S': case u's': premier = 6 * numero - 5; dernier = 6 * numero; break;
    case u'A': case u'a': case u'E': case u'e': case u',': premier = 1; dernier = 12; break;
    default: return Code;
  }
  // Refuses numbers outside the year: "2024T05" would run from month 13 to 15, and "2024M00" would
  // start at month 0. Both come back unchanged.
  if (annee < 1 || premier < 1 || dernier > 12 || premier > dernier) return Code;
  return Jour(1, premier, annee) + u" - " + Jour(ZYMDateHeure::NbJoursMois(dernier, annee), dernier, annee);
}

void TEditionVersementsOPS::ChargerDonnees() {
  TAbstractEditionCotisation::ChargerDonnees();
  ChargerBanques();
  VersementsComplementaires();
  VersementsAutres();
  // Tested after both queries, since either of them may find nothing on its own.
  if (TableDonnees().RecordCount() == 0) throw ERienAImprimer();
}

void TEditionVersementsOPS::AjouterLigne(db::TDataSet& q, const String& Cle, const String& Periode) {
  auto& t = TableDonnees();
  t.Append();
  // The bulk copy comes first, so that the formatted date and the other values set below are the
  // ones that stay.
  CopierChamps(q);
  t.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(Cle);
  t.FieldByName(u"VO_DATE_PAIMENT").SetAsString(FormaterDate(q.FieldByName(u"VO_DATE_PAIMENT").AsString()));
  t.FieldByName(u"VERSEMENT_PERIODE").SetAsString(Periode);
  t.FieldByName(u"TYPE_BANDE").SetAsInteger(kVersement);
  t.Post();
}

// The row type depends on the number of lines: a single payment gives kSansTotal, two or more give
// kTotal. The amount is stored in both cases.
void TEditionVersementsOPS::AjouterFermeture(const String& Cle, int NbLignes, rtl::Currency Total, bool PeriodeFin) {
  auto& t = TableDonnees();
  t.Append();
  t.FieldByName(u"IDENTIFIANT_CAISSE").SetAsString(Cle);
  t.FieldByName(u"VO_ID").SetAsInteger(kIdentifiantFin);
  if (PeriodeFin) t.FieldByName(u"VERSEMENT_PERIODE").SetAsString(TexteFin(kTaillePeriode));
  t.FieldByName(u"TYPE_BANDE").SetAsInteger(NbLignes < 2 ? kSansTotal : kTotal);
  t.FieldByName(u"MONTANT").SetAsFloat(Total.ToDouble());
  t.Post();
}

// Sums the components by payment and assignment period. The subquery keeps a payment only when its
// components add up to more than zero over all periods, so a negative period may still print: 100
// for one month and -20 for another give two lines and a total of 80. The ORDER BY keeps the rows
// of an organism together for the block walk.
void TEditionVersementsOPS::VersementsComplementaires() {
  const String montant = MontantSql(u"CV.CV_R_MONTANT");
  const String montant2 = MontantSql(u"CV2.CV_R_MONTANT");
  auto q = OuvrirRequete(
      ConnexionDossier,
      u"SELECT CV.VO_ID, CV.CV_PER_AFFECTATION, VO.BQE_ID, VO.VO_MODE_PAIMENT, VO.VO_DATE_PAIMENT, DC.DC_OPS_ID, "
      u"DC.DC_DELEGATAIRE, SUM(" +
          montant +
          u") AS MONTANT FROM (DECLARATION_CAISSE DC INNER JOIN VERSEMENT_OPS VO ON (VO.DC_ID = DC.DC_ID)) "
          u"INNER JOIN COMPOSANT_VERSEMENT CV ON (CV.VO_ID = VO.VO_ID) WHERE (DC.DSN_ID IN (" +
          FListeIdDsn +
          u")) AND (DC.DC_TYPE = \"09\") AND (NOT VO.VO_B_EXCLURE) AND (VO.VO_MODE_PAIMENT <> \"06\") AND "
          u"(VO.VO_ID IN (SELECT CV2.VO_ID FROM (COMPOSANT_VERSEMENT CV2 INNER JOIN VERSEMENT_OPS VO2 ON "
          u"(VO2.VO_ID = CV2.VO_ID)) INNER JOIN DECLARATION_CAISSE DC2 ON (DC2.DC_ID = VO2.DC_ID) WHERE "
          u"(DC2.DSN_ID IN (" +
          FListeIdDsn + u")) GROUP BY CV2.VO_ID HAVING (SUM(" + montant2 +
          u") > 0))) GROUP BY CV.VO_ID, CV.CV_PER_AFFECTATION, VO.BQE_ID, VO.VO_MODE_PAIMENT, VO.VO_DATE_PAIMENT, "
          u"DC.DC_OPS_ID, DC.DC_DELEGATAIRE ORDER BY DC.DC_OPS_ID, DC.DC_DELEGATAIRE");
  rtl::Currency total;
  int lignes = 0;
  ParcourirBlocsCaisse(
      *q,
      [&](const String& cle) {
        const rtl::Currency m = LireMontant(q->FieldByName(u"MONTANT"));
        // Only a sum of exactly zero is passed over, and it does not count as a line.
        if (m == rtl::Currency()) return;
        AjouterLigne(*q, cle, PeriodeAffectationEnDates(q->FieldByName(u"CV_PER_AFFECTATION").AsString()));
        total += m;
        ++lignes;
      },
      [&](const String& cle) {
        // An organism whose lines all came to nothing gets no closing row.
        if (lignes > 0 || total != rtl::Currency()) AjouterFermeture(cle, lignes, total, false);
        total = rtl::Currency();
        lignes = 0;
      });
}

// Here the amount and the period dates come from the payment itself, so each payment gives one
// line at most, and only a positive amount is printed or counted.
void TEditionVersementsOPS::VersementsAutres() {
  auto q = OuvrirRequete(
      ConnexionDossier,
      u"SELECT VO.VO_ID, VO.VO_DATE_DEB, VO.VO_DATE_FIN, " + MontantSql(u"VO.VO_R_MONTANT") +
          u" AS MONTANT, VO.BQE_ID, VO.VO_MODE_PAIMENT, VO.VO_DATE_PAIMENT, DC.DC_OPS_ID, DC.DC_DELEGATAIRE FROM "
          u"DECLARATION_CAISSE DC INNER JOIN VERSEMENT_OPS VO ON (VO.DC_ID = DC.DC_ID) WHERE (DC.DSN_ID IN (" +
          FListeIdDsn +
          u")) AND (DC.DC_TYPE <> \"09\") AND (NOT VO.VO_B_EXCLURE) AND (VO.VO_MODE_PAIMENT <> \"06\") ORDER BY "
          u"DC.DC_OPS_ID, DC.DC_DELEGATAIRE");
  rtl::Currency total;
  int lignes = 0;
  ParcourirBlocsCaisse(
      *q,
      [&](const String& cle) {
        const rtl::Currency m = LireMontant(q->FieldByName(u"MONTANT"));
        if (!(m > rtl::Currency())) return;
        AjouterLigne(*q, cle,
                     PeriodeTexte(q->FieldByName(u"VO_DATE_DEB").AsString(), q->FieldByName(u"VO_DATE_FIN").AsString(),
                                  u"", u" - "));
        total += m;
        ++lignes;
      },
      [&](const String& cle) {
        AjouterFermeture(cle, lignes, total, true);
        total = rtl::Currency();
        lignes = 0;
      });
}

void TEditionVersementsOPS::FiltrerBande(TCBande& Bande) { FiltrerSelonTypes(Bande, kBandes); }

void TEditionVersementsOPS::EvaluerChampDynamique(TCChampDynamique& Champ) {
  // Header and footer fields do not depend on the current row, so they are answered before the
  // test on the table.
  if (EstEntetePied(Champ)) {
    Champ.SetEnChaine(ValeurEntetePiedPage(Champ.Code()));
    return;
  }
  auto& t = TableDonnees();
  if (!t.Active() || t.Eof()) return;
  if (Champ.Code() == u"CAISSE") {
    Champ.SetEnChaine(LibelleCaisse(t.FieldByName(u"IDENTIFIANT_CAISSE").AsString()));
    return;
  }
  if (Champ.Code() == u"BANQUE") {
    Champ.SetEnChaine(LibelleBanque(true, t.FieldByName(u"BQE_ID").AsInteger()));
    return;
  }
  EvaluerColonne(Champ, RubriqueDe(FRubriquesDSN, Champ.Code() + u";" + rtl::IntToStr(TypeBandeCourant())));
}
