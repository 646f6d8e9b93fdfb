/*
 * Drives a report from its data to the layout engine and gives derived reports their common
 * queries and text formats. Executer loads the data, connects the two virtual handlers to the
 * engine, locates the layout file and starts the base printing. The lookups open short-lived
 * queries on ConnexionDossier, which must be set beforehand, while labels and rubric types come
 * from the data module through Commun.
 */
#include "reports/U_ZymEdition.h"

#include <set>

#include "base/U_ZYMException.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/DateTime.h"
#include "platform/winapi/Fichiers.h"
#include "reports/D_Commun.h"

namespace {

bool FinitParSeparateur(const String& chemin) {
  return !chemin.empty() && (chemin.back() == u'/' || chemin.back() == u'\\');
}

// Windows finds a file whatever the case of its name; here the layout
// folder is searched for the same name in another case.
String TrouverSansCasse(const String& chemin) {
  if (winapi::FichierExiste(chemin)) return chemin;
  String dossier, nom;
  winapi::SeparerDossierEtNom(chemin, dossier, nom);
  // Files only: the attribute mask holds no directory bit.
  for (const auto& e : winapi::ChercherEntrees(dossier.empty() ? String(u".") : dossier, u"*", 0)) {
    if (rtl::AnsiSameText(e.Nom, nom)) return dossier + e.Nom;
  }
  return chemin;
}

}  // namespace

TZymEdition::TZymEdition() = default;
TZymEdition::~TZymEdition() = default;

// Every use of the data module in this class goes through here, so a report started without one
// fails with a clear message instead of a null access.
TDataModuleCommun& TZymEdition::Commun() {
  if (!DataModuleCommun) throw rtl::Exception(u"La base de donnée n'a pas été initialisée.");
  return *DataModuleCommun;
}

String TZymEdition::CheminModele() {
  String dossier = RepertoireQne;
  if (!FinitParSeparateur(dossier)) dossier += u'/';
  return dossier + NomFichierModele();
}

void TZymEdition::Executer() {
  // Loading comes first, so an exception such as ERienAImprimer ends the report before the layout
  // is looked for.
  ChargerDonnees();
  // Both handlers capture this, so the report must stay alive for as long as the engine may call
  // them.
  SurImprimerBande = [this](TCBande& Bande) { FiltrerBande(Bande); };
  SurEvaluerDynas = [this](TCChampDynamique& Champ) { EvaluerChampDynamique(Champ); };
  SetFichierSource(TrouverSansCasse(CheminModele()));
  MultiThread = true;
  TImpressionQNE::Executer();
}

// By default no band is touched; a report overrides this to hide some of them.
void TZymEdition::FiltrerBande(TCBande&) {}

// The caller owns the data set returned, which is released when its unique_ptr goes out of scope.
std::unique_ptr<db::TDataSet> TZymEdition::OuvrirRequete(db::TCustomConnection* Connexion, const String& Requete) {
  return TDataModuleCommun::CreerDataSetRequete(Connexion, Requete);
}

std::unique_ptr<db::TDataSet> TZymEdition::OuvrirRequete(db::TCustomConnection* Connexion, const String& Requete,
                                                         std::initializer_list<rtl::FormatArg> Args) {
  return TDataModuleCommun::CreerDataSetRequete(Connexion, Requete, Args);
}

String TZymEdition::LibelleValeur(const String& Rubrique, const String& Valeur, bool AffichageCode) {
  return Commun().LibelleRubriqueValeur(Rubrique, Valeur, AffichageCode);
}

bool TZymEdition::EstRubriqueDate(const String& Rubrique) { return Commun().EstTypeDate(Rubrique); }

// Cuts by position without checking the digits, so the value must be laid out as year, month, day.
String TZymEdition::FormaterDate(const String& Valeur) {
  if (Valeur.empty()) return String();
  return rtl::Copy(Valeur, 7, 2) + u"/" + rtl::Copy(Valeur, 5, 2) + u"/" + rtl::Copy(Valeur, 1, 4);
}

String TZymEdition::FormaterMois(const String& Valeur) {
  if (Valeur.empty()) return String();
  return rtl::Copy(Valeur, 5, 2) + u"/" + rtl::Copy(Valeur, 1, 4);
}

// Empty parts leave no blank line, except the street line, which is written in any case. The
// postal code wins over the distribution code, and the locality is printed only next to one of
// them. The country ends the text without a line break.
String TZymEdition::FormaterAdresse(const String& LibVoie, const String& CpltLoc, const String& ServiceDistrib,
                                    const String& CodePostal, const String& Localite, const String& Pays,
                                    const String& CodeDistrib) {
  const String crlf = u"\r\n";
  String r = LibVoie + crlf;
  if (!CpltLoc.empty()) r += CpltLoc + crlf;
  if (!ServiceDistrib.empty()) r += ServiceDistrib + crlf;
  if (!CodePostal.empty()) r += CodePostal + u" " + Localite + crlf;
  else if (!CodeDistrib.empty()) r += CodeDistrib + u" " + Localite + crlf;
  if (!Pays.empty()) r += Pays;
  return r;
}

String TZymEdition::LireSiren() {
  auto q = OuvrirRequete(ConnexionDossier, u"SELECT ENT_SIREN FROM ENTREPRISE");
  return q->Eof() ? String() : q->FieldByName(u"ENT_SIREN").AsString();
}

String TZymEdition::LibelleDossier() {
  auto q = OuvrirRequete(ConnexionDossier,
                         u"SELECT ETA_CODE, ETA_RS FROM ENTREPRISE INNER JOIN ETABLISSEMENT ON "
                         u"(ENTREPRISE.ETA_ID = ETABLISSEMENT.ETA_ID)");
  if (q->Eof()) return String();
  return q->FieldByName(u"ETA_CODE").AsString() + u" - " + q->FieldByName(u"ETA_RS").AsString();
}

// The inner joins require an establishment with an address row; without one the lookup ends in the
// exception, just as for an unknown declaration.
String TZymEdition::EtablissementDeclaration(int32_t DsnId) {
  auto q = OuvrirRequete(
      ConnexionDossier,
      u"SELECT ETA_CODE, ETA_RS, EA_CODE_POSTAL, EA_LOCALITE FROM (ETABLISSEMENT INNER JOIN ETABLISSEMENT_ADRESSE "
      u"ON ETABLISSEMENT_ADRESSE.ETA_ID = ETABLISSEMENT.ETA_ID) INNER JOIN DSN ON DSN.ETA_ID = ETABLISSEMENT.ETA_ID "
      u"WHERE DSN_ID = %d",
      {DsnId});
  if (q->Eof()) throw rtl::Exception(rtl::Format(u"Impossible de trouver la déclaration (Id: %d).", {DsnId}));
  return q->FieldByName(u"ETA_CODE").AsString() + u" - " + q->FieldByName(u"ETA_RS").AsString() + u" - " +
         q->FieldByName(u"EA_CODE_POSTAL").AsString() + u" " + q->FieldByName(u"EA_LOCALITE").AsString();
}

// Builds two lines: nature and type, then the order number. For nature "01" the first line also
// ends with the period, as in " - Mars 2024"; for other natures TrouverPeriode would return
// nothing, so it is not called.
String TZymEdition::TitreDeclaration(int32_t DsnId) {
  auto q = OuvrirRequete(ConnexionDossier,
                         u"SELECT DSN_NATURE, DSN_TYPE, DSN_I_FRACTION, DSN_I_PHASE, DSN_NUM_ORDRE FROM DSN WHERE "
                         u"(DSN_ID = %d)",
                         {DsnId});
  if (q->Eof()) throw rtl::Exception(rtl::Format(u"Impossible de trouver la déclaration (Id: %d).", {DsnId}));
  const String nature = q->FieldByName(u"DSN_NATURE").AsString();
  String titre = LibelleValeur(u"S20.G00.05.001", nature, false);
  String type = LibelleValeur(u"S20.G00.05.002", q->FieldByName(u"DSN_TYPE").AsString(), false);
  // A type without label stays empty rather than failing the whole report.
  if (!type.empty()) type = rtl::AnsiUpperCase(type.substr(0, 1)) + type.substr(1);
  titre += u" / " + type;
  if (nature == u"01") titre += u" - " + TrouverPeriode(DsnId);
  titre += u"\r\nNuméro d'ordre : " + q->FieldByName(u"DSN_NUM_ORDRE").AsString();
  return titre;
}

String TZymEdition::TrouverPeriode(int32_t DsnId) {
  auto q = OuvrirRequete(ConnexionDossier, u"SELECT DSN_NATURE, DSN_DATE_MOIS FROM DSN WHERE DSN_ID = %d", {DsnId});
  if (q->Eof()) throw rtl::Exception(rtl::Format(u"La DSN ayant pour identifiant %d est inexistante !", {DsnId}));
  if (q->FieldByName(u"DSN_NATURE").AsString() != u"01") return String();
  const String mois = q->FieldByName(u"DSN_DATE_MOIS").AsString();
  // "202403" gives month 3 and year 2024. Day 1 merely completes a valid date, since only month
  // and year are formatted, and the first letter is then put in upper case.
  const int m = rtl::StrToInt(rtl::Copy(mois, 5, 2));
  const int a = rtl::StrToInt(rtl::Copy(mois, 1, 4));
  String periode = rtl::FormatDateTime(u"mmmm yyyy", rtl::EncodeDate(a, m, 1));
  if (!periode.empty()) periode = rtl::AnsiUpperCase(periode.substr(0, 1)) + periode.substr(1);
  return periode;
}

// Follows DSN_LIEE_ID forward: if 15 refers to 12 and 20 refers to 15, a call with 12 returns 20.
// An identifier of 0 returns 0 without any query.
int32_t TZymEdition::DerniereDsnLiee(int32_t DsnId) {
  std::set<int32_t> vus;
  int32_t courant = DsnId;
  while (courant != 0) {
    // The insertion fails for an identifier already visited, which is how a loop is detected.
    if (!vus.insert(courant).second)
      throw rtl::Exception(
          rtl::Format(u"Les déclarations liées à la déclaration %d se remplacent en boucle !", {DsnId}));
    auto q = OuvrirRequete(ConnexionDossier, u"SELECT DSN_ID FROM DSN WHERE (DSN_LIEE_ID = %d)", {courant});
    if (q->Eof()) return courant;
    courant = q->FieldByName(u"DSN_ID").AsInteger();
  }
  return 0;
}
