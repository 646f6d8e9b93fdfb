/*
 * Fills an in-memory table with three kinds of row told apart by TYPE_TOTAL: 0 for a payment or a
 * regularisation, 1 for an employee's total, 2 for the grand total. ChargerDonnees runs one query
 * for the payments and one for the regularisations, and AjouterLigne turns each result into a
 * detail row while it updates the employee's total and the running grand total. The index of the
 * table, not the order of insertion, puts the rows in printing order. FiltrerBande then hides the
 * bands that do not suit the current row's kind, and EvaluerChampDynamique fills in the fields.
 */
#include "reports/U_EditionPrelevementALaSource.h"

#include "layout/U_Bandes.h"
#include "layout/U_ChampDynamique.h"
#include "layout/U_ListeComposants.h"
#include "platform/db/DataSet.h"
#include "platform/memtable/MemTable.h"
#include "platform/rtl/DateTime.h"

namespace {

const String kCrLf = u"\r\n";

// The employee, their contract of the declaration and its payment.
String RequetePaiements(const String& ColonnesEnPlus, const String& JointureEnPlus, const String& ListeDsn) {
  // Keeps the entered amount if there is one, else the computed one, under the bare column name,
  // so that readers need not know which was taken. The test is on NULL, so an entered 0 still wins
  // over a computed 150.
  auto m = [](const char16_t* c) {
    const String x = String(u"V.") + c;
    return u"IIF(" + x + u"_SAISI IS NULL, " + x + u"_CALC, " + x + u"_SAISI) AS " + c;
  };
  // ColonnesEnPlus must start with a comma and JointureEnPlus with a space, since both are pasted
  // in as they are; an extra join also wraps the first two in one more pair of parentheses.
  // ListeDsn goes straight into IN, so it must hold at least one id.
  return u"SELECT DS.DS_CODE, DS.DS_PRENOM, IIF((DS.DS_NOM_USAGE IS NULL) OR (DS.DS_NOM_USAGE = \"\"), DS.DS_NOM_FAM, "
         u"DS.DS_NOM_USAGE) AS NOM_FAM, DC.DC_DATE_DEB, DC.DC_DATE_FIN, DC.DC_NUMERO, DC.DC_ID, " +
         m(u"VER_R_NET_FISCAL") + u", " + m(u"VER_R_MTT_NON_IMPOSABLE") + u", " + m(u"VER_R_MTT_ABATTEMENT_FISCAL") +
         u", " + m(u"VER_R_MTT_SOUMIS_PAS") +
         u", V.VER_R_TAUX_PAS, V.VER_TYPE_TAUX_PAS, V.VER_ID_TAUX_PAS, V.VER_R_MTT_PAS, V.VER_DATE, V.VER_ID AS VER_ID" +
         ColonnesEnPlus + u" FROM " + (JointureEnPlus.empty() ? u"" : u"(") +
         u"(DECLARATION_SALARIE DS INNER JOIN DECLARATION_CONTRAT DC ON (DS.DSN_ID = DC.DSN_ID) AND (DS.SAL_ID = "
         u"DC.SAL_ID)) INNER JOIN VERSEMENT V ON (V.DSN_ID = DC.DSN_ID) AND (V.CT_ID = DC.CT_ID)" +
         (JointureEnPlus.empty() ? u"" : u")" + JointureEnPlus) + u" WHERE (V.DSN_ID IN (" + ListeDsn + u"))";
}

// A NULL amount counts as zero, so it can be added to the totals without a test in the caller.
rtl::Currency Montant(db::TDataSet& q, const char16_t* Champ) {
  db::TField& f = q.FieldByName(Champ);
  return f.IsNull() ? rtl::Currency() : rtl::Currency::FromDouble(f.AsFloat());
}

// Copy counts from 1, so "20240301" gives year 2024 and month 3, printed as the month's name and
// the year. A text that is not numeric there, or has a month such as 13, comes back unchanged
// instead of reaching EncodeDate.
String MoisDeLaPeriode(const String& Date) {
  int annee = 0, mois = 0;
  if (!rtl::TryStrToInt(rtl::Copy(Date, 1, 4), annee) || !rtl::TryStrToInt(rtl::Copy(Date, 5, 2), mois) || mois < 1 ||
      mois > 12 || annee < 1)
    return Date;
  return rtl::FormatDateTime(u"mmmm yyyy", rtl::EncodeDate(annee, mois, 1));
}

}  // namespace

TZymEditionPrelevementALaSource::TZymEditionPrelevementALaSource() {
  // Ties a column to its rubric; EvaluerChampDynamique looks the rubric up here by the field's
  // code and hands it to EvaluerColonne.
  FRubriquesDSN.Add(u"VER_TYPE_TAUX_PAS=S21.G00.50.007");
  FRubriquesDSN.Add(u"RP_TYPE=S21.G00.56.002");
  auto& t = TableDonnees();
  auto& d = t.FieldDefs();
  d.Add(u"DS_CODE", db::ftString, 10);
  d.Add(u"NOM", db::ftString, 161);
  d.Add(u"DC_ID", db::ftInteger);
  d.Add(u"CONTRAT", db::ftString, 80);
  d.Add(u"VER_ID", db::ftInteger);
  d.Add(u"VER_I_NUMERO", db::ftInteger);
  d.Add(u"VER_R_NET_FISCAL", db::ftFloat);
  d.Add(u"VER_R_MTT_PAS", db::ftFloat);
  d.Add(u"VER_R_TAUX_PAS", db::ftFloat);
  d.Add(u"VER_TYPE_TAUX_PAS", db::ftString, 100);
  d.Add(u"VER_ID_TAUX_PAS", db::ftString, 18);
  d.Add(u"VER_DATE", db::ftString, 10);
  d.Add(u"VER_R_MTT_NON_IMPOSABLE", db::ftFloat);
  d.Add(u"VER_R_MTT_ABATTEMENT_FISCAL", db::ftFloat);
  d.Add(u"VER_R_MTT_SOUMIS_PAS", db::ftFloat);
  d.Add(u"RP_ID", db::ftInteger);
  d.Add(u"RP_DATE_MOIS", db::ftString, 10);
  d.Add(u"RP_TYPE", db::ftString, 100);
  for (const char16_t* c : {u"RP_R_NET_FISCAL_ECART", u"RP_R_NET_FISCAL_ERREUR", u"RP_R_TAUX_ECART", u"RP_R_TAUX_ERREUR",
                            u"RP_R_MTT", u"RP_R_MTT_NON_IMPOSABLE", u"RP_R_MTT_ABATTEMENT_FISCAL",
                            u"RP_R_MTT_SOUMIS_PAS", u"TOTAL"})
    d.Add(c, db::ftFloat);
  d.Add(u"TYPE_TOTAL", db::ftInteger);
  d.Add(u"ORDRE", db::ftBoolean);
  // False sorts before true, so the grand total, the one row with ORDRE true, comes last. Within
  // an employee, TYPE_TOTAL puts the details (0) before their total (1), although AjouterLigne
  // creates the total first.
  t.IndexDefs().Add(u"IndexCode", u"ORDRE;DS_CODE;NOM;TYPE_TOTAL;VER_ID", {});
  t.IndexDefs().Add(u"IndexNom", u"ORDRE;NOM;DS_CODE;VER_I_NUMERO;TYPE_TOTAL;VER_ID", {});
  t.CreateTable();
}

TZymEditionPrelevementALaSource::~TZymEditionPrelevementALaSource() = default;

void TZymEditionPrelevementALaSource::Initialiser(int64_t EtablissementId, const String& DateDeb,
                                                  const String& DateFin, const String& Champ, bool TriParNom) {
  InitialiserSelection(EtablissementId, DateDeb, DateFin, String(), Champ, 0);
  FTriParNom = TriParNom;
}

String TZymEditionPrelevementALaSource::NomFichierModele() { return u"DsnPrelevementAlaSource.qne"; }

String TZymEditionPrelevementALaSource::PeriodeDsn() {
  String dsn = u"DSN mensuelles - " + MoisDeLaPeriode(FDateDeb);
  if (FDateFin != FDateDeb) dsn += u" à " + MoisDeLaPeriode(FDateFin);
  return dsn + kCrLf + LibelleValeur(u"S20.G00.05.008", FChamp, false);
}

void TZymEditionPrelevementALaSource::AjouterLigne(db::TDataSet& q, const char16_t* ChampMontant,
                                                   bool Regularisation) {
  auto& t = TableDonnees();
  const String code = q.FieldByName(u"DS_CODE").AsString();
  const String nom = rtl::AnsiUpperCase(q.FieldByName(u"NOM_FAM").AsString()) + u" " +
                     q.FieldByName(u"DS_PRENOM").AsString();
  const rtl::Currency montant = Montant(q, ChampMontant);
  // The total row is sought by DS_CODE and TYPE_TOTAL 1, so the months of an employee and both
  // queries meet in one total, created by the first row met. The sum is made in Currency to keep
  // binary rounding errors from building up: 120.10 then -20.10 leaves 100.00.
  if (t.Locate(u"DS_CODE;TYPE_TOTAL", {db::TValue(code), db::TValue(int32_t(1))})) {
    t.Edit();
    const rtl::Currency total = rtl::Currency::FromDouble(t.FieldByName(u"TOTAL").AsFloat()) + montant;
    t.FieldByName(u"TOTAL").SetAsFloat(total.ToDouble());
    t.Post();
  } else {
    t.Append();
    t.FieldByName(u"DS_CODE").SetAsString(code);
    t.FieldByName(u"DC_ID").SetAsInteger(q.FieldByName(u"DC_ID").AsInteger());
    t.FieldByName(u"VER_ID").SetAsInteger(q.FieldByName(u"VER_ID").AsInteger());
    t.FieldByName(u"NOM").SetAsString(nom);
    t.FieldByName(u"RP_ID").SetAsInteger(0);
    t.FieldByName(u"ORDRE").SetAsBoolean(false);
    t.FieldByName(u"TYPE_TOTAL").SetAsInteger(1);
    t.FieldByName(u"TOTAL").SetAsFloat(montant.ToDouble());
    t.Post();
  }
  FTotalGeneral += montant;

  t.Append();
  // The assignments below must stay after this copy: the query returns VER_DATE and RP_DATE_MOIS
  // unformatted under the same names, and the formatted text is what has to remain in the row.
  CopierChamps(q);
  t.FieldByName(u"NOM").SetAsString(nom);
  String contrat = u"Contrat du " + FormaterDate(q.FieldByName(u"DC_DATE_DEB").AsString());
  const String fin = q.FieldByName(u"DC_DATE_FIN").AsString();
  if (!fin.empty()) contrat += u" au " + FormaterDate(fin);
  contrat += u" - Numéro : " + q.FieldByName(u"DC_NUMERO").AsString();
  t.FieldByName(u"CONTRAT").SetAsString(contrat);
  t.FieldByName(u"VER_DATE").SetAsString(FormaterDate(q.FieldByName(u"VER_DATE").AsString()));
  if (Regularisation) t.FieldByName(u"RP_DATE_MOIS").SetAsString(FormaterMois(q.FieldByName(u"RP_DATE_MOIS").AsString()));
  t.FieldByName(u"ORDRE").SetAsBoolean(false);
  t.FieldByName(u"TYPE_TOTAL").SetAsInteger(0);
  t.Post();
}

void TZymEditionPrelevementALaSource::ChargerDonnees() {
  TAbstractEditionCotisation::ChargerDonnees();
  auto& t = TableDonnees();
  t.SetIndexName(FTriParNom ? u"IndexNom" : u"IndexCode");
  FTotalGeneral = rtl::Currency();

  bool lignes = false;
  {
    auto q = OuvrirRequete(ConnexionDossier, RequetePaiements(String(), String(), FListeIdDsn));
    for (; !q->Eof(); q->Next(), lignes = true) AjouterLigne(*q, u"VER_R_MTT_PAS", false);
  }
  {
    // Each regularisation comes back with the columns of its payment, but RP_R_MTT is the amount
    // added, so the payment is not counted twice: a payment of 50 with a regularisation of -10
    // totals 40.
    auto q = OuvrirRequete(
        ConnexionDossier,
        RequetePaiements(u", RP.RP_ID, RP.RP_DATE_MOIS, RP.RP_TYPE, RP.RP_R_NET_FISCAL_ECART, RP.RP_R_NET_FISCAL_ERREUR, "
                         u"RP.RP_R_TAUX_ECART, RP.RP_R_TAUX_ERREUR, RP.RP_R_MTT, RP.RP_R_MTT_NON_IMPOSABLE, "
                         u"RP.RP_R_MTT_ABATTEMENT_FISCAL, RP.RP_R_MTT_SOUMIS_PAS",
                         u" INNER JOIN REGULARISATION_PAS RP ON RP.VER_ID = V.VER_ID", FListeIdDsn));
    for (; !q->Eof(); q->Next(), lignes = true) AjouterLigne(*q, u"RP_R_MTT", true);
  }
  // Tested before the grand total is appended, as that row alone would make an empty report look
  // filled.
  if (!lignes) throw ERienAImprimer();

  t.Append();
  t.FieldByName(u"TYPE_TOTAL").SetAsInteger(2);
  t.FieldByName(u"ORDRE").SetAsBoolean(true);
  t.FieldByName(u"TOTAL").SetAsFloat(FTotalGeneral.ToDouble());
  t.Post();

  // One declaration or several, the heading names the period.
  FEntetePiedPage.SetValue(u"DSN", PeriodeDsn());
  t.First();
}

void TZymEditionPrelevementALaSource::FiltrerBande(TCBande& Bande) {
  auto& t = TableDonnees();
  const bool ligne = t.Active() && !t.Eof();
  // Without a current row the type is -1, which matches no kind, so the detail and total bands
  // named below are all hidden. A band with any other name is hidden only when it has no
  // components.
  const int type = ligne ? t.FieldByName(u"TYPE_TOTAL").AsInteger() : -1;
  bool masquer = Bande.ComposantsEnfants().Count() == 0;
  if (Bande.Nom == u"REGULARISATION")
    masquer = masquer || !ligne || t.FieldByName(u"RP_ID").AsInteger() == 0 || type != 0;
  else if (Bande.Nom == u"VERSEMENT" || Bande.Nom == u"CONTRAT")
    masquer = masquer || type != 0;
  else if (Bande.Nom == u"TOTAL_SALARIE")
    masquer = masquer || type != 1;
  else if (Bande.Nom == u"TOTAL_GLOBAL")
    masquer = masquer || type != 2;
  Bande.Masquer = masquer;
}

void TZymEditionPrelevementALaSource::EvaluerChampDynamique(TCChampDynamique& Champ) {
  if (EstEntetePied(Champ)) {
    Champ.SetEnChaine(ValeurEntetePiedPage(Champ.Code()));
    return;
  }
  auto& t = TableDonnees();
  // The tests run from left to right, so the column is read only when there is a current row; a
  // code that EvaluerColonne does not handle prints as empty text.
  if (!t.Active() || t.Eof() || !EvaluerColonne(Champ, RubriqueDe(FRubriquesDSN, Champ.Code())))
    Champ.SetEnChaine(String());
}
