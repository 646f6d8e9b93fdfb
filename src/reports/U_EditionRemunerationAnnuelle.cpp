/*
 * Builds a single-row table holding one employee's pay for a year at one establishment, then
 * serves it to the report's fields. ChargerDonnees works out the bounds of the tax year, selects
 * the declarations to use and has AjouterIdentite append the row; the Lire methods then run SQL
 * sums and put them on that row through Ajouter and Affecter. The selected ids travel as
 * comma-separated text in FIdDerniereDsn and FIdDerniereDsnLimiteRegul, which the queries paste
 * into their IN conditions. The selection must therefore come before the sums, and the identity
 * row too, because amounts are dropped while the table is empty.
 */
#include "reports/U_EditionRemunerationAnnuelle.h"

#include <map>
#include <tuple>

#include "base/U_ZYMFormater.h"
#include "layout/U_Bandes.h"
#include "layout/U_ChampDynamique.h"
#include "platform/db/DataSet.h"
#include "platform/memtable/MemTable.h"

namespace {

const char16_t kAucuneDeclaration[] = u"Aucune déclaration trouvée";

// The value kept when it is entered, else the computed one.
String Montant(const String& Colonne) {
  // Colonne is the name without its suffix, with any table alias: "RB.RB_R_MONTANT" is tested as
  // RB.RB_R_MONTANT_SAISI. An entered 0 is not NULL, so it replaces the computed amount.
  return u"IIF(" + Colonne + u"_SAISI IS NULL, " + Colonne + u"_CALC, " + Colonne + u"_SAISI)";
}

// A SUM over no rows still returns one row, with NULL in it; reading that as zero lets the callers
// add the result without a test of their own.
rtl::Currency LireMontant(db::TDataSet& q, const char16_t* Champ) {
  db::TField& f = q.FieldByName(Champ);
  return f.IsNull() ? rtl::Currency() : rtl::Currency::FromDouble(f.AsFloat());
}

String Texte(db::TDataSet& q, const char16_t* Champ) { return q.FieldByName(Champ).AsString(); }

// No blank follows the comma: HeuresSupplementairesAvant2024 splits this text again and compares
// the pieces with ids read as text.
String Joindre(const TStringList& Liste) {
  String r;
  for (int i = 0; i < Liste.Count(); ++i) {
    if (i) r += u",";
    r += Liste[i];
  }
  return r;
}

bool Parmi(const String& Valeur, std::initializer_list<const char16_t*> Codes) {
  for (const char16_t* c : Codes)
    if (Valeur == c) return true;
  return false;
}

}  // namespace

TZymEditionRemunerationAnnuelle::TZymEditionRemunerationAnnuelle()
    : FListeIdDsn(std::make_unique<TStringList>()),
      FListeIdDsnLimiteRegul(std::make_unique<TStringList>()),
      FkbmMemTableDonnees(std::make_unique<memtable::TkbmMemTable>()) {
  auto& d = FkbmMemTableDonnees->FieldDefs();
  d.Add(u"NOM", db::ftString, 161);
  d.Add(u"DS_NIR", db::ftString, 13);
  d.Add(u"DS_NTT", db::ftString, 40);
  d.Add(u"ADRESSE_SALARIE", db::ftString, 450);
  d.Add(u"DS_NAISSANCE_DATE", db::ftString, 10);
  d.Add(u"DS_NAISSANCE_DEP", db::ftString, 2);
  d.Add(u"DS_NAISSANCE_PAYS", db::ftString, 200);
  d.Add(u"DS_NAISSANCE_LIEU", db::ftString, 30);
  d.Add(u"NET_IMPOSABLE", db::ftCurrency);
  d.Add(u"MTT_PAS", db::ftCurrency);
  d.Add(u"MTT_AVANTAGE_NATURE_TOTAL", db::ftCurrency);
  // "%2.2d" pads to two digits, so the columns run from MTT_AVANTAGE_NATURE_01 to _05. This count,
  // and the 3 of the loop for expenses below, must cover the maximum that ChargerDonnees passes to
  // LireRevenusBruts, which builds the same names.
  for (int i = 1; i <= 5; ++i) {
    d.Add(rtl::Format(u"MTT_AVANTAGE_NATURE_%2.2d", {i}), db::ftCurrency);
    d.Add(rtl::Format(u"LIB_AVANTAGE_NATURE_%2.2d", {i}), db::ftString, 200);
  }
  d.Add(u"AUTRE_REVENU_NET_IMPOSABLE", db::ftCurrency);
  d.Add(u"MTT_FRAIS_PROFESSIONNEL_TOTAL", db::ftCurrency);
  for (int i = 1; i <= 3; ++i) {
    d.Add(rtl::Format(u"MTT_FRAIS_PROFESSIONNEL_%2.2d", {i}), db::ftCurrency);
    d.Add(rtl::Format(u"LIB_FRAIS_PROFESSIONNEL_%2.2d", {i}), db::ftString, 200);
  }
  d.Add(u"INDEMNITE_EXPATRIATION", db::ftCurrency);
  d.Add(u"RETENUE_SOURCE", db::ftCurrency);
  d.Add(u"EPARGNE_RETRAITE", db::ftCurrency);
  d.Add(u"CHEQUES_VACANCES", db::ftCurrency);
  d.Add(u"REMUNERATION_POURBOIRE", db::ftString, 200);
  d.Add(u"MTT_NET_HS_EXO", db::ftCurrency);
  d.Add(u"PRIME_PARTAGE_VALEUR", db::ftCurrency);
  FkbmMemTableDonnees->CreateTable();
  SetDonnees(FkbmMemTableDonnees.get());
}

// The members of this class are destroyed before its base, so the table is detached first;
// otherwise the base would be left holding a pointer to a freed table.
TZymEditionRemunerationAnnuelle::~TZymEditionRemunerationAnnuelle() { SetDonnees(nullptr); }

void TZymEditionRemunerationAnnuelle::Initialiser(int64_t EtablissementId, int64_t SalarieId, int32_t Annee) {
  FEtablissementId = EtablissementId;
  FSalarieId = SalarieId;
  FAnnee = Annee;
  FListeIdDsn->Clear();
  FListeIdDsnLimiteRegul->Clear();
}

String TZymEditionRemunerationAnnuelle::NomFichierModele() { return u"DeclarationRemuneration.qne"; }

// Decalage 1 runs from December to November, 2 starts in December but ends in December, 3 starts
// in January and ends in November, and any other value gives the calendar year. For 2023, 1 gives
// "20221201" to "20231130" and 0 gives "20230101" to "20231231". Year, month and day in that order
// let the queries compare the dates as text.
void TZymEditionRemunerationAnnuelle::BornesExercice(int32_t Annee, int32_t Decalage, String& Debut, String& Fin) {
  Debut = (Decalage == 1 || Decalage == 2) ? rtl::Format(u"%d1201", {Annee - 1}) : rtl::Format(u"%d0101", {Annee});
  Fin = (Decalage == 1 || Decalage == 3) ? rtl::Format(u"%d1130", {Annee}) : rtl::Format(u"%d1231", {Annee});
}

// A code without a label is printed as it is, so an unknown value stays visible on the report.
String TZymEditionRemunerationAnnuelle::Libelle(const String& Rubrique, const String& Valeur) {
  const String l = LibelleValeur(Rubrique, Valeur, false);
  return l.empty() ? Valeur : l;
}

// Returns the joins together with an open WHERE, so callers put it last in their FROM and may add
// only " AND (...)" conditions, then GROUP BY or ORDER BY. Table must carry a VER_ID; the employee
// is reached from the payment through the contract of the same declaration.
String TZymEditionRemunerationAnnuelle::JointurePaiement(const String& Table, const String& Alias,
                                                         const String& ListeDsn) const {
  return rtl::Format(u"(%s %s INNER JOIN VERSEMENT ON %s.VER_ID = VERSEMENT.VER_ID) INNER JOIN DECLARATION_CONTRAT ON "
                     u"(VERSEMENT.DSN_ID = DECLARATION_CONTRAT.DSN_ID) AND (VERSEMENT.CT_ID = DECLARATION_CONTRAT.CT_ID) "
                     u"WHERE (VERSEMENT.DSN_ID IN (%s)) AND (DECLARATION_CONTRAT.SAL_ID = %d)",
                     {Table, Alias, Alias, ListeDsn, FSalarieId});
}

// Adds to what the column already holds, NULL counting as zero, so several readers can feed one
// column: a net of 30000 followed by a regularisation of -200 leaves 29800. Running a reader twice
// on the same row would count its amounts twice.
void TZymEditionRemunerationAnnuelle::Ajouter(const String& Colonne, rtl::Currency Valeur) {
  auto& t = *FkbmMemTableDonnees;
  // Nothing to add to when the employee's identity was never found.
  if (t.IsEmpty()) return;
  t.Edit();
  db::TField& f = t.FieldByName(Colonne);
  const rtl::Currency actuel = f.IsNull() ? rtl::Currency() : f.AsCurrency();
  f.SetAsCurrency(actuel + Valeur);
  t.Post();
}

// Replaces the text where Ajouter accumulates, and likewise does nothing while there is no row.
void TZymEditionRemunerationAnnuelle::Affecter(const String& Colonne, const String& Valeur) {
  auto& t = *FkbmMemTableDonnees;
  if (t.IsEmpty()) return;
  t.Edit();
  t.FieldByName(Colonne).SetAsString(Valeur);
  t.Post();
}

void TZymEditionRemunerationAnnuelle::LireEtablissement() {
  auto q = OuvrirRequete(
      ConnexionDossier,
      u"SELECT ETA_RS, EA_LIB_VOIE, EA_CODE_POSTAL, EA_LOCALITE, ETA_NIC, EA_CPLT_LOC, EA_SERVICE_DISTRIB, "
      u"EA_CODE_DISTRIB, EA_PAYS FROM ETABLISSEMENT INNER JOIN ETABLISSEMENT_ADRESSE ON ETABLISSEMENT.ETA_ID = "
      u"ETABLISSEMENT_ADRESSE.ETA_ID WHERE (ETABLISSEMENT.ETA_ID = %d)",
      {FEtablissementId});
  if (!q->Eof()) {
    FRaisonSociale = Texte(*q, u"ETA_RS");
    FNic = Texte(*q, u"ETA_NIC");
    FInfosEtablissement =
        FormaterAdresse(Texte(*q, u"EA_LIB_VOIE"), Texte(*q, u"EA_CPLT_LOC"), Texte(*q, u"EA_SERVICE_DISTRIB"),
                        Texte(*q, u"EA_CODE_POSTAL"), Texte(*q, u"EA_LOCALITE"),
                        Libelle(u"S21.G00.11.015", Texte(*q, u"EA_PAYS")), Texte(*q, u"EA_CODE_DISTRIB"));
  }
  // Read apart from the query above; EvaluerChampDynamique joins it to FNic to print the SIRET.
  FSiren = LireSiren();
}

int32_t TZymEditionRemunerationAnnuelle::LireDecalageFiscal() {
  auto q = OuvrirRequete(ConnexionDossier,
                         u"SELECT EM_I_DECAL_FISCAL FROM ETABLISSEMENT_MILLESIME WHERE (ETA_ID = %d) AND "
                         u"(EM_I_ANNEE = %d)",
                         {FEtablissementId, FAnnee});
  // No record for the year, or no value in it, means no shift: BornesExercice then gives the
  // calendar year.
  if (q->Eof() || q->FieldByName(u"EM_I_DECAL_FISCAL").IsNull()) return 0;
  return q->FieldByName(u"EM_I_DECAL_FISCAL").AsInteger();
}

// Reduces the employee's declarations of a period to the last one of each chain of replacements,
// most recent month first. If 12 was replaced by 15 and both fall in the period, each leads to 15,
// which is kept once. Fails when nothing is found, so on return Texte holds at least one id.
void TZymEditionRemunerationAnnuelle::SelectionnerDeclarations(const String& Debut, const String& Fin,
                                                               TStringList& Liste, String& Texte) {
  Liste.Clear();
  auto q = OuvrirRequete(
      ConnexionDossier,
      u"SELECT DSN.DSN_ID FROM DSN INNER JOIN DECLARATION_SALARIE DS ON DSN.DSN_ID = DS.DSN_ID WHERE (ETA_ID = %d) "
      u"AND (DSN_NATURE = \"01\") AND (DSN_DATE_MOIS >= \"%s\") AND (DSN_DATE_MOIS <= \"%s\") AND (SAL_ID = %d)"
      u"ORDER BY DSN_DATE_MOIS DESC",
      {FEtablissementId, Debut, Fin, FSalarieId});
  if (q->Eof()) throw rtl::Exception(kAucuneDeclaration);
  std::vector<int32_t> lignes;
  // The parameter Texte hides the helper function of that name in this method, so the fields are
  // read directly.
  for (; !q->Eof(); q->Next()) lignes.push_back(q->FieldByName(u"DSN_ID").AsInteger());
  const std::set<int32_t> parmi(lignes.begin(), lignes.end());
  std::set<int32_t> gardes;
  for (int32_t id : lignes) {
    // An id already kept as somebody's replacement needs no second search; the insert below
    // catches the other case, where two different ids lead to the same one.
    if (gardes.count(id)) continue;
    const int32_t derniere = DerniereDsnLiee(id);
    // A replacement outside the period stands for a declaration of another year.
    if (!parmi.count(derniere) || !gardes.insert(derniere).second) continue;
    Liste.Add(rtl::IntToStr(derniere));
  }
  // Without this every later query would read "IN ()".
  if (Liste.Count() == 0) throw rtl::Exception(kAucuneDeclaration);
  Texte = Joindre(Liste);
}

void TZymEditionRemunerationAnnuelle::AjouterIdentite() {
  auto& t = *FkbmMemTableDonnees;
  // The list starts with the most recent month and the loop stops once a row exists, so the name
  // and address come from the latest declaration that has the employee. If none has, the table
  // stays empty and ChargerDonnees fails.
  for (int i = 0; i < FListeIdDsn->Count() && t.IsEmpty(); ++i) {
    auto q = OuvrirRequete(
        ConnexionDossier,
        u"SELECT DSN_ID, DS_PRENOM, IIF((DS_NOM_USAGE IS NULL) OR (DS_NOM_USAGE = \"\"), DS_NOM_FAM, DS_NOM_USAGE) AS "
        u"NOM_FAM, DS_NIR, DS_NTT, DS_LIB_VOIE, DS_CPLT_LOC, DS_SERVICE_DISTRIB, DS_CODE_POSTAL, DS_CODE_DISTRIB, "
        u"DS_LOCALITE, DS_PAYS, DS_NAISSANCE_DATE, DS_NAISSANCE_DEP, DS_NAISSANCE_PAYS, DS_NAISSANCE_LIEU FROM "
        u"DECLARATION_SALARIE WHERE (DSN_ID = %s) AND (SAL_ID = %d)",
        {(*FListeIdDsn)[i], FSalarieId});
    if (q->Eof()) continue;
    const String paysNaissance = Texte(*q, u"DS_NAISSANCE_PAYS");
    t.Append();
    t.FieldByName(u"NOM").SetAsString(rtl::AnsiUpperCase(Texte(*q, u"NOM_FAM")) + u" " + Texte(*q, u"DS_PRENOM"));
    t.FieldByName(u"DS_NIR").SetAsString(Texte(*q, u"DS_NIR"));
    t.FieldByName(u"DS_NTT").SetAsString(Texte(*q, u"DS_NTT"));
    t.FieldByName(u"ADRESSE_SALARIE")
        .SetAsString(FormaterAdresse(Texte(*q, u"DS_LIB_VOIE"), Texte(*q, u"DS_CPLT_LOC"),
                                     Texte(*q, u"DS_SERVICE_DISTRIB"), Texte(*q, u"DS_CODE_POSTAL"),
                                     Texte(*q, u"DS_LOCALITE"), Libelle(u"S21.G00.30.011", Texte(*q, u"DS_PAYS")),
                                     Texte(*q, u"DS_CODE_DISTRIB")));
    t.FieldByName(u"DS_NAISSANCE_DATE").SetAsString(FormaterDate(Texte(*q, u"DS_NAISSANCE_DATE")));
    t.FieldByName(u"DS_NAISSANCE_DEP").SetAsString(Texte(*q, u"DS_NAISSANCE_DEP"));
    // An empty country of birth stands for France, while a filled one goes through its label.
    t.FieldByName(u"DS_NAISSANCE_PAYS")
        .SetAsString(paysNaissance.empty() ? String(u"FRANCE") : Libelle(u"S21.G00.30.015", paysNaissance));
    t.FieldByName(u"DS_NAISSANCE_LIEU").SetAsString(Texte(*q, u"DS_NAISSANCE_LIEU"));
    t.Post();
  }
}

// One contract with the code "01" in any selected declaration is enough; otherwise the column is
// left unset.
void TZymEditionRemunerationAnnuelle::LirePourboire() {
  auto q = OuvrirRequete(ConnexionDossier,
                         u"SELECT DECLARATION_CONTRAT.DC_ID FROM DECLARATION_CONTRAT WHERE (DECLARATION_CONTRAT.DSN_ID "
                         u"IN (%s)) AND (DECLARATION_CONTRAT.SAL_ID = %d) AND (DECLARATION_CONTRAT.DC_POURBOIRE = "
                         u"\"01\")",
                         {FIdDerniereDsn, FSalarieId});
  if (!q->Eof()) Affecter(u"REMUNERATION_POURBOIRE", Libelle(u"S21.G00.40.045", u"01"));
}

// The contract is joined to filter on the employee. The net takes the entered amount before the
// computed one, whereas the tax withheld is a plain sum of its single column.
void TZymEditionRemunerationAnnuelle::LireNetImposableEtPas() {
  auto q = OuvrirRequete(ConnexionDossier, u"SELECT SUM(" + Montant(u"VERSEMENT.VER_R_NET_FISCAL") +
                                               u") AS NET_IMPOSABLE, SUM(VERSEMENT.VER_R_MTT_PAS) AS MTT_PAS FROM " +
                                               rtl::Format(u"(VERSEMENT INNER JOIN DECLARATION_CONTRAT ON "
                                                           u"(VERSEMENT.DSN_ID = DECLARATION_CONTRAT.DSN_ID) AND "
                                                           u"(VERSEMENT.CT_ID = DECLARATION_CONTRAT.CT_ID)) WHERE "
                                                           u"(VERSEMENT.DSN_ID IN (%s)) AND "
                                                           u"(DECLARATION_CONTRAT.SAL_ID = %d)",
                                                           {FIdDerniereDsn, FSalarieId}));
  if (q->Eof()) return;
  Ajouter(u"NET_IMPOSABLE", LireMontant(*q, u"NET_IMPOSABLE"));
  Ajouter(u"MTT_PAS", LireMontant(*q, u"MTT_PAS"));
}

// Widens the selection to 31 January of the next year, so that a correction declared after the
// year's end is still found: for 2023 it reads declarations up to "20240131", whatever the end of
// the tax year. The list it leaves in FIdDerniereDsnLimiteRegul also serves the overtime of the
// years before 2024, so this must run before LireHeuresSupplementaires.
void TZymEditionRemunerationAnnuelle::LireRegularisations() {
  String debut, fin;
  BornesExercice(FAnnee, LireDecalageFiscal(), debut, fin);
  SelectionnerDeclarations(debut, rtl::Format(u"%d0131", {FAnnee + 1}), *FListeIdDsnLimiteRegul,
                           FIdDerniereDsnLimiteRegul);
  // The lower bound has no day: as text, "202301" sorts before "20230101", so January passes with
  // or without a day.
  auto q = OuvrirRequete(
      ConnexionDossier,
      u"SELECT SUM(RP.RP_R_NET_FISCAL_ECART) AS ECART, SUM(RP.RP_R_MTT) AS MTT FROM " +
          JointurePaiement(u"REGULARISATION_PAS", u"RP", FIdDerniereDsnLimiteRegul) +
          rtl::Format(u" AND (RP.RP_DATE_MOIS >= \"%d01\") AND (RP.RP_DATE_MOIS <= \"%d0131\")", {FAnnee, FAnnee + 1}));
  if (q->Eof()) return;
  // These are differences, added to the amounts already put on the row by LireNetImposableEtPas; a
  // negative one lowers them.
  Ajouter(u"NET_IMPOSABLE", LireMontant(*q, u"ECART"));
  Ajouter(u"MTT_PAS", LireMontant(*q, u"MTT"));
}

// Types is a list already quoted for SQL. The numbered columns are filled in the order of the
// types found, not by type: with only "03" and "05" present, they take 01 and 02, which is why
// each amount is stored with its own label. The total adds up just the amounts placed, so types
// beyond Maximum would be left out of it.
void TZymEditionRemunerationAnnuelle::LireRevenusBruts(const String& Types, int Maximum, const String& PrefixeMontant,
                                                       const String& PrefixeLibelle, const String& ColonneTotal) {
  auto q = OuvrirRequete(ConnexionDossier, u"SELECT RB.RB_TYPE, SUM(" + Montant(u"RB.RB_R_MONTANT") +
                                               u") AS MONTANT FROM " +
                                               JointurePaiement(u"REVENU_BRUT", u"RB", FIdDerniereDsn) +
                                               u" AND (RB.RB_TYPE IN (" + Types +
                                               u")) AND (NOT RB.RB_B_EXCLURE) GROUP BY RB.RB_TYPE ORDER BY RB.RB_TYPE");
  for (int i = 1; !q->Eof() && i <= Maximum; q->Next(), ++i) {
    const rtl::Currency m = LireMontant(*q, u"MONTANT");
    Ajouter(PrefixeMontant + rtl::Format(u"%2.2d", {i}), m);
    Affecter(PrefixeLibelle + rtl::Format(u"%2.2d", {i}), Libelle(u"S21.G00.54.001", Texte(*q, u"RB_TYPE")));
    Ajouter(ColonneTotal, m);
  }
}

void TZymEditionRemunerationAnnuelle::LireSommes() {
  // Each query given to this helper must name its result MONTANT; with nothing to sum it adds
  // zero.
  auto somme = [&](const String& Requete, const String& Colonne) {
    auto q = OuvrirRequete(ConnexionDossier, Requete);
    if (!q->Eof()) Ajouter(Colonne, LireMontant(*q, u"MONTANT"));
  };
  somme(u"SELECT SUM(" + Montant(u"BA.BA_R_MONTANT") + u") AS MONTANT FROM " +
            JointurePaiement(u"BASE_ASSUJETTIE", u"BA", FIdDerniereDsn) +
            u" AND (BA.BA_CODE = \"90\") AND (NOT BA.BA_B_EXCLURE)",
        u"AUTRE_REVENU_NET_IMPOSABLE");
  somme(u"SELECT SUM(" + Montant(u"RB.RB_R_MONTANT") + u") AS MONTANT FROM " +
            JointurePaiement(u"REVENU_BRUT", u"RB", FIdDerniereDsn) +
            u" AND (RB.RB_TYPE = \"91\") AND (NOT RB.RB_B_EXCLURE)",
        u"CHEQUES_VACANCES");
  somme(u"SELECT SUM(" + Montant(u"PR.PRI_R_MONTANT") + u") AS MONTANT FROM " +
            JointurePaiement(u"PRIME", u"PR", FIdDerniereDsn) +
            u" AND (PR.PRI_TYPE IN (\"900\", \"901\")) AND (NOT PR.PRI_B_EXCLURE)",
        u"INDEMNITE_EXPATRIATION");

  // A contribution hangs from a base, and the base from the payment, so JointurePaiement does not
  // fit and the joins are written out. Excluding either the base or the contribution leaves the
  // amount out.
  auto q = OuvrirRequete(
      ConnexionDossier,
      u"SELECT CP.CP_CODE, SUM(" + Montant(u"CP.CP_R_COT_MONTANT") +
          u") AS MONTANT FROM ((COTISATION_PROPORTIONNELLE CP INNER JOIN BASE_ASSUJETTIE BA ON CP.BA_ID = BA.BA_ID) "
          u"INNER JOIN VERSEMENT ON BA.VER_ID = VERSEMENT.VER_ID) INNER JOIN DECLARATION_CONTRAT ON "
          u"(VERSEMENT.DSN_ID = DECLARATION_CONTRAT.DSN_ID) AND (VERSEMENT.CT_ID = DECLARATION_CONTRAT.CT_ID) " +
          rtl::Format(u"WHERE (VERSEMENT.DSN_ID IN (%s)) AND (DECLARATION_CONTRAT.SAL_ID = %d)",
                      {FIdDerniereDsn, FSalarieId}) +
          u" AND (CP.CP_CODE IN (\"077\", \"901\")) AND (NOT BA.BA_B_EXCLURE) AND (NOT CP.CP_B_EXCLURE) "
          u"GROUP BY CP.CP_CODE");
  for (; !q->Eof(); q->Next()) {
    const String code = Texte(*q, u"CP_CODE");
    // The query lets through just "077" and "901", so the second branch means "901". Grouping
    // gives one row per code, which is why the amount can be assigned and not added; a further
    // code in the IN would overwrite EPARGNE_RETRAITE.
    const String colonne = code == u"077" ? u"RETENUE_SOURCE" : u"EPARGNE_RETRAITE";
    auto& t = *FkbmMemTableDonnees;
    if (t.IsEmpty()) break;
    t.Edit();
    t.FieldByName(colonne).SetAsCurrency(LireMontant(*q, u"MONTANT"));
    t.Post();
  }

  somme(u"SELECT SUM(" + Montant(u"PR.PRI_R_MONTANT") + u") AS MONTANT FROM " +
            JointurePaiement(u"PRIME", u"PR", FIdDerniereDsn) +
            u" AND (PR.PRI_TYPE IN (\"904\", \"905\", \"906\")) AND (NOT PR.PRI_B_EXCLURE)",
        u"PRIME_PARTAGE_VALEUR");
}

void TZymEditionRemunerationAnnuelle::HeuresSupplementairesAvant2024(const String& ListeDsn) {
  // Either declared in its own month in the listed declarations, or worked
  // within the year and declared in another month (up to the regularisation
  // window's end).
  const String candidates = FIdDerniereDsnLimiteRegul.empty() ? ListeDsn : ListeDsn + u"," + FIdDerniereDsnLimiteRegul;
  std::set<String> listees;
  for (const String& id : rtl::SplitString(ListeDsn, u",")) listees.insert(id);
  const String debutAnnee = rtl::Format(u"%d0101", {FAnnee}), finAnnee = rtl::Format(u"%d1231", {FAnnee});

  auto q = OuvrirRequete(
      ConnexionDossier,
      u"SELECT DSN.DSN_ID, DSN.DSN_DATE_MOIS, REM.REM_DATE_DEB, REM.REM_DATE_FIN, VERSEMENT.VER_ID, "
      u"DECLARATION_CONTRAT.DC_INTITULE, DECLARATION_CONTRAT.DC_STATUT_ETR, " +
          Montant(u"REM.REM_R_MONTANT") +
          u" AS MONTANT FROM ((REMUNERATION REM INNER JOIN VERSEMENT ON REM.VER_ID = VERSEMENT.VER_ID) INNER JOIN "
          u"DECLARATION_CONTRAT ON (VERSEMENT.DSN_ID = DECLARATION_CONTRAT.DSN_ID) AND (VERSEMENT.CT_ID = "
          u"DECLARATION_CONTRAT.CT_ID)) INNER JOIN DSN ON VERSEMENT.DSN_ID = DSN.DSN_ID " +
          rtl::Format(u"WHERE (VERSEMENT.DSN_ID IN (%s)) AND (DECLARATION_CONTRAT.SAL_ID = %d)", {candidates, FSalarieId}) +
          u" AND (REM.REM_TYPE = \"026\") AND (REM.REM_DATE_DEB < \"20240101\") AND (NOT REM.REM_B_EXCLURE) "
          u"ORDER BY VERSEMENT.VER_ID, REM.REM_ID");

  struct Groupe {
    String intitule, statut;
    int32_t versement;
    double brut = 0;
  };
  std::map<std::tuple<String, String, int32_t>, Groupe> groupes;
  std::set<int32_t> vus;
  std::vector<int32_t> versements;
  for (; !q->Eof(); q->Next()) {
    const String dsn = Texte(*q, u"DSN_ID");
    const String mois = rtl::Copy(Texte(*q, u"DSN_DATE_MOIS"), 1, 6);
    const String deb = Texte(*q, u"REM_DATE_DEB"), fin = Texte(*q, u"REM_DATE_FIN");
    const bool memeMois = mois == rtl::Copy(deb, 1, 6);
    // For 2023, hours of December 2023 declared in January 2024 are kept by the second case, and
    // hours of December 2022 declared in January 2023 are refused. A missing end date also rules
    // out the second case. When the year is 2024, the query's limit on REM_DATE_DEB makes that
    // case impossible, so only hours declared in their own month count.
    const bool retenue = (memeMois && listees.count(dsn)) || (!memeMois && deb >= debutAnnee && !fin.empty() &&
                                                              fin <= finAnnee);
    if (!retenue) continue;
    const int32_t ver = q->FieldByName(u"VER_ID").AsInteger();
    // Lines of one payment with the same DC_INTITULE and DC_STATUT_ETR share a group, and each
    // amount is rounded to two decimals before it is added to the gross.
    Groupe& g = groupes[{Texte(*q, u"DC_INTITULE"), Texte(*q, u"DC_STATUT_ETR"), ver}];
    g.intitule = Texte(*q, u"DC_INTITULE");
    g.statut = Texte(*q, u"DC_STATUT_ETR");
    g.versement = ver;
    g.brut += ZYMFormater::ArrondiDecimal(q->FieldByName(u"MONTANT").AsFloat(), 2);
    if (vus.insert(ver).second) versements.push_back(ver);
  }
  // Leaves before the next query, whose IN would otherwise be empty.
  if (groupes.empty()) return;

  String liste;
  for (int32_t v : versements) liste += (liste.empty() ? u"" : u",") + rtl::IntToStr(v);
  // Payments that have a base "04", not excluded and different from zero; the choice of net below
  // depends on it.
  std::set<int32_t> avecBase04;
  auto b = OuvrirRequete(ConnexionDossier, u"SELECT BA.VER_ID FROM BASE_ASSUJETTIE BA WHERE (BA.VER_ID IN (" + liste +
                                               u")) AND (BA.BA_CODE = \"04\") AND (NOT BA.BA_B_EXCLURE) AND (" +
                                               Montant(u"BA.BA_R_MONTANT") + u" <> 0)");
  for (; !b->Eof(); b->Next()) avecBase04.insert(b->FieldByName(u"VER_ID").AsInteger());

  // The net equals the gross for the three DC_INTITULE codes, and for the three DC_STATUT_ETR
  // codes when the payment has no base "04". In the other cases it is the gross times 0.93319, so
  // 1000 gives 933.19. Rounding is done per group, so the printed total is a sum of rounded nets.
  for (const auto& [cle, g] : groupes) {
    double net;
    if (Parmi(g.intitule, {u"64", u"65", u"81"})) net = g.brut;
    else if (Parmi(g.statut, {u"01", u"02", u"03"}) && !avecBase04.count(g.versement)) net = g.brut;
    else net = g.brut * 0.93319;
    Ajouter(u"MTT_NET_HS_EXO", ZYMFormater::ArrondiMonnetaire(net));
  }
}

void TZymEditionRemunerationAnnuelle::LireHeuresSupplementaires(int32_t Decalage) {
  if (FAnnee < 2024) {
    HeuresSupplementairesAvant2024(FIdDerniereDsn);
    return;
  }
  // With a shift of 1 or 2 the 2024 tax year starts in December 2023, and that month still follows
  // the older calculation. Its result is added to the column first, and the amounts read below are
  // then added to it.
  if (FAnnee == 2024 && (Decalage == 1 || Decalage == 2)) {
    auto q = OuvrirRequete(
        ConnexionDossier,
        u"SELECT DSN.DSN_ID, DSN.DSN_DATE_MOIS FROM ((DSN INNER JOIN VERSEMENT ON DSN.DSN_ID = VERSEMENT.DSN_ID) "
        u"INNER JOIN DECLARATION_CONTRAT ON (VERSEMENT.DSN_ID = DECLARATION_CONTRAT.DSN_ID) AND (VERSEMENT.CT_ID = "
        u"DECLARATION_CONTRAT.CT_ID)) INNER JOIN REMUNERATION REM ON REM.VER_ID = VERSEMENT.VER_ID WHERE "
        u"(DSN.ETA_ID = %d) AND (DSN.DSN_NATURE = \"01\") AND (DSN.DSN_DATE_MOIS >= \"20231201\") AND "
        u"(DSN.DSN_DATE_MOIS <= \"20231231\") AND (DECLARATION_CONTRAT.SAL_ID = %d) ORDER BY DSN.DSN_DATE_MOIS, "
        u"DSN.DSN_ID",
        {FEtablissementId, FSalarieId});
    if (!q->Eof()) HeuresSupplementairesAvant2024(Texte(*q, u"DSN_ID"));
  }
  auto q = OuvrirRequete(ConnexionDossier, u"SELECT " + Montant(u"ERN.ERN_R_MTT") + u" AS MONTANT FROM " +
                                               JointurePaiement(u"ELT_REVENU_NET", u"ERN", FIdDerniereDsn) +
                                               u" AND (ERN.ERN_TYPE = \"01\") AND (NOT ERN.ERN_B_EXCLURE)");
  rtl::Currency total;
  // Each line is rounded before the addition instead of summing in SQL: 10.004 twice gives 20.00,
  // where rounding the sum would give 20.01. NULL amounts are passed over.
  for (; !q->Eof(); q->Next())
    if (!q->FieldByName(u"MONTANT").IsNull())
      total += rtl::Currency::FromDouble(ZYMFormater::ArrondiDecimal(q->FieldByName(u"MONTANT").AsFloat(), 2));
  Ajouter(u"MTT_NET_HS_EXO", total);
}

void TZymEditionRemunerationAnnuelle::ChargerDonnees() {
  auto& t = *FkbmMemTableDonnees;
  // The load has to start without a row: AjouterIdentite appends only to an empty table and
  // Ajouter accumulates, so a row left from an earlier load would keep its old identity and double
  // its amounts.
  t.Close();
  t.Open();
  LireEtablissement();
  const int32_t decalage = LireDecalageFiscal();
  String debut, fin;
  BornesExercice(FAnnee, decalage, debut, fin);
  SelectionnerDeclarations(debut, fin, *FListeIdDsn, FIdDerniereDsn);
  AjouterIdentite();
  if (t.IsEmpty()) throw rtl::Exception(kAucuneDeclaration);
  LirePourboire();
  LireNetImposableEtPas();
  LireRegularisations();
  // The types carry their own quotes because they are pasted into the SQL, and 5 and 3 match the
  // numbered columns created in the constructor.
  LireRevenusBruts(u"\"02\", \"03\", \"04\", \"05\", \"06\"", 5, u"MTT_AVANTAGE_NATURE_", u"LIB_AVANTAGE_NATURE_",
                   u"MTT_AVANTAGE_NATURE_TOTAL");
  LireRevenusBruts(u"\"07\", \"08\", \"09\"", 3, u"MTT_FRAIS_PROFESSIONNEL_", u"LIB_FRAIS_PROFESSIONNEL_",
                   u"MTT_FRAIS_PROFESSIONNEL_TOTAL");
  LireSommes();
  LireHeuresSupplementaires(decalage);
  t.First();
}

// Forces the bands that open and close a group to show; the other kinds keep the state they arrive
// with.
void TZymEditionRemunerationAnnuelle::FiltrerBande(TCBande& Bande) {
  if (Bande.TypeBande() == tbDebutRupture || Bande.TypeBande() == tbFinRupture) Bande.Masquer = false;
}

void TZymEditionRemunerationAnnuelle::EvaluerChampDynamique(TCChampDynamique& Champ) {
  auto& t = *FkbmMemTableDonnees;
  const bool ligne = t.Active() && !t.Eof();
  const String code = Champ.Code();
  // The label and the number both depend on this value, so they stay in step: with a NIR they show
  // it, otherwise the label announces the temporary number and the value comes from DS_NTT.
  // Without a row the number is empty.
  const String nir = ligne ? t.FieldByName(u"DS_NIR").AsString() : String();
  if (code == u"TITRE") Champ.SetEnChaine(rtl::Format(u"Déclaration des rémunérations annuelles %d", {FAnnee}));
  else if (code == u"ETA_RS") Champ.SetEnChaine(FRaisonSociale);
  else if (code == u"SIRET") Champ.SetEnChaine(FSiren + FNic);
  else if (code == u"ETABLISSEMENT") Champ.SetEnChaine(FInfosEtablissement);
  else if (code == u"LIB_NIR_NTT")
    Champ.SetEnChaine(nir.empty() ? u"Numéro technique temporaire" : u"Numéro d'inscription au répertoire");
  else if (code == u"NIR_NTT") Champ.SetEnChaine(!nir.empty() || !ligne ? nir : t.FieldByName(u"DS_NTT").AsString());
  else if (db::TField* f = ligne ? t.FindField(code) : nullptr) {
    // A monetary field receives a number, with NULL as 0, and the others receive text. The lookup
    // comes after the fixed codes above, so a column given one of those names would not be
    // reached.
    if (Champ.TypeChamp == tcMonnetaire) Champ.SetEnDecimal(f->IsNull() ? 0.0 : f->AsCurrency().ToDouble());
    else Champ.SetEnChaine(f->AsString());
  } else {
    Champ.SetEnChaine(String());
  }
}
