/*
 * Selects the declarations a contribution report covers and supplies the table, labels, page texts
 * and band rules a subclass builds on. InitialiserSelection stores the criteria; ChargerDonnees
 * then empties the table and turns them into FListeIdDsn, the comma-separated id list that the
 * later queries insert into their SQL, so it has to run before them. A subclass fills the table
 * through ParcourirBlocs and CopierChamps and tags its rows with TYPE_BANDE, which the band filter
 * and field evaluation read back from the current row. Bank labels stay empty until ChargerBanques
 * has run.
 */
#include "reports/U_AbstractEditionCotisations.h"

#include <limits>

#include "base/U_UtilsDivers.h"
#include "base/U_ZYMValSQL.h"
#include "data/U_ZYMDAL.h"
#include "layout/U_Bandes.h"
#include "layout/U_ChampDynamique.h"
#include "platform/db/DataSet.h"
#include "platform/memtable/MemTable.h"
#include "platform/rtl/DateTime.h"
#include "reports/D_Commun.h"

namespace {

const String kCrLf = u"\r\n";

// Narrows an id parsed as 64-bit for a 32-bit use. A value out of range raises ERangeError instead
// of being cut down to the id of some other declaration.
int32_t Identifiant32(int64_t Valeur) {
  if (Valeur < std::numeric_limits<int32_t>::min() || Valeur > std::numeric_limits<int32_t>::max())
    throw rtl::ERangeError(u"Erreur de vérification d'étendue");
  return static_cast<int32_t>(Valeur);
}

}  // namespace

TAbstractEditionCotisation::TAbstractEditionCotisation()
    : FkbmMemTableDonnees(std::make_unique<memtable::TkbmMemTable>()) {
  FLibelleCaisse.SetCaseSensitive(false);
  // The base class receives a bare pointer; ownership stays with FkbmMemTableDonnees.
  SetDonnees(FkbmMemTableDonnees.get());
}

// Detaches the table first: members are destroyed before the base class destructor runs, so the
// base would otherwise still hold a pointer to a freed table.
TAbstractEditionCotisation::~TAbstractEditionCotisation() { SetDonnees(nullptr); }

bool TAbstractEditionCotisation::TypeDansListe(const String& TypesCaisse, const String& TypeCaisse) {
  if (TypeCaisse.empty()) return false;
  size_t debut = 0;
  // Compares whole pieces between commas. For the list "12","13" and the type 13, the first piece
  // gives 12, debut moves from 0 to 5, and the second piece gives 13 and matches. After the last
  // piece debut is size + 1, which ends the loop.
  while (debut <= TypesCaisse.size()) {
    size_t fin = TypesCaisse.find(u',', debut);
    if (fin == String::npos) fin = TypesCaisse.size();
    String code = TypesCaisse.substr(debut, fin - debut);
    if (code.size() >= 2 && code.front() == u'"' && code.back() == u'"') code = code.substr(1, code.size() - 2);
    if (code == TypeCaisse) return true;
    debut = fin + 1;
  }
  return false;
}

void TAbstractEditionCotisation::InitialiserSelection(int64_t EtablissementId, const String& DateDeb,
                                                      const String& DateFin, const String& TypeCaisse,
                                                      const String& ChampDeclaration, int64_t DsnId) {
  FEtabId = EtablissementId;
  FDateDeb = DateDeb;
  FDateFin = DateFin;
  FTypeCaisse = TypeCaisse;
  FChamp = ChampDeclaration;
  FDsnId = DsnId;
  // The old ids belong to the previous selection; the next ChargerDonnees builds the new list.
  FListeIdDsn.clear();
}

String TAbstractEditionCotisation::TypeCaisseSql() const { return ZYMValSQLJet::Texte(FTypeCaisse); }

// Prepares an empty open table, then loads what does not depend on the subclass. The declarations
// come first because the organism labels and the page texts both read FListeIdDsn.
void TAbstractEditionCotisation::ChargerDonnees() {
  auto& t = *FkbmMemTableDonnees;
  t.Close();
  // The structure is created once, on the first load, from the field and index definitions added
  // beforehand; later loads keep it and only remove the rows.
  if (t.FieldCount() == 0) t.CreateTable();
  t.Open();
  t.EmptyTable();
  ChoisirDeclarations();
  ChargerLibellesCaisses();
  ChargerEntetePiedPage();
}

void TAbstractEditionCotisation::ChoisirDeclarations() {
  FListeIdDsn.clear();
  FIdDerniereDsn.clear();
  // A single named declaration is taken as it is, with no search for a replacement, and
  // FIdDerniereDsn stays empty in that case.
  if (FDsnId > 0) {
    FListeIdDsn = rtl::IntToStr(FDsnId);
    return;
  }
  // Monthly declarations that replace no other; each stands for its latest
  // replacement. DSN_ID keeps two declarations of one month in a fixed order.
  auto q = OuvrirRequete(ConnexionDossier,
                         u"SELECT DSN_ID FROM DSN WHERE (ETA_ID = %d) AND (DSN_NATURE = \"01\") AND (DSN_LIEE_ID = 0) "
                         u"AND (DSN_CHAMP = %s) AND (DSN_DATE_MOIS BETWEEN %s AND %s) ORDER BY DSN_DATE_MOIS, DSN_ID",
                         {FEtabId, ZYMValSQLJet::Texte(FChamp), ZYMValSQLJet::Texte(FDateDeb),
                          ZYMValSQLJet::Texte(FDateFin)});
  for (; !q->Eof(); q->Next()) {
    // If the query returns 10 and 11 and DerniereDsnLiee gives 14 and 11 for them, the list
    // becomes "14,11" and FIdDerniereDsn ends as "11", the one for the latest month. A result of 0
    // drops the declaration.
    const int32_t derniere = DerniereDsnLiee(q->FieldByName(u"DSN_ID").AsInteger());
    if (derniere == 0) continue;
    FIdDerniereDsn = rtl::IntToStr(derniere);
    if (!FListeIdDsn.empty()) FListeIdDsn += u",";
    FListeIdDsn += FIdDerniereDsn;
  }
  // An empty list would reach every later query as "IN ()".
  if (FListeIdDsn.empty()) throw rtl::Exception(u"Aucune déclaration trouvée");
}

void TAbstractEditionCotisation::ChargerLibellesCaisses() {
  String requete =
      u"SELECT DSN_DATE_MOIS, DC_OPS_ID, DC_DELEGATAIRE, DC_LIBELLE FROM DSN INNER JOIN DECLARATION_CAISSE DC ON "
      u"(DC.DSN_ID = DSN.DSN_ID) WHERE (DC.DSN_ID IN (" +
      FListeIdDsn + u"))";
  // With no organism type selected, the labels of all types in the chosen declarations are loaded.
  if (!FTypeCaisse.empty()) requete += u" AND (DC_TYPE = " + TypeCaisseSql() + u")";
  requete += u" ORDER BY DSN_DATE_MOIS";
  auto q = OuvrirRequete(ConnexionDossier, requete);
  // Rows arrive in month order, so when an organism's label changed during the period, the later
  // month's label replaces the earlier one.
  for (; !q->Eof(); q->Next()) FLibelleCaisse.SetValue(CleCaisse(*q), q->FieldByName(u"DC_LIBELLE").AsString());
}

// Turns "20240301" into the month name and 2024: positions 1 to 4 give the year, 5 and 6 the
// month, and the day is ignored. Text that does not yield a valid year and month comes back
// unchanged.
String TAbstractEditionCotisation::MoisEnLettres(const String& Date) {
  int annee = 0, mois = 0;
  if (!rtl::TryStrToInt(rtl::Copy(Date, 1, 4), annee) || !rtl::TryStrToInt(rtl::Copy(Date, 5, 2), mois) ||
      mois < 1 || mois > 12 || annee < 1)
    return Date;
  return rtl::FormatDateTime(u"mmmm yyyy", rtl::EncodeDate(annee, mois, 1));
}

void TAbstractEditionCotisation::ChargerEntetePiedPage() {
  FEntetePiedPage.Clear();
  auto ajouter = [this](const String& nom, const String& valeur) { FEntetePiedPage.Add(nom + u"=" + valeur); };
  ajouter(u"DOSSIER", LibelleDossier());
  ajouter(u"CABINET", CabinetRs);
  // In this format nn stands for minutes, since mm is the month.
  ajouter(u"DATE_HEURE", rtl::FormatDateTime(u"dd/mm/yyyy - hh:nn", rtl::Now()));
  String nic, ape, rs, voie, cp, localite;
  {
    auto q = OuvrirRequete(ConnexionDossier,
                           u"SELECT ETA_NIC, ETA_APE, ETA_RS, EA_LIB_VOIE, EA_CODE_POSTAL, EA_LOCALITE FROM "
                           u"ETABLISSEMENT E INNER JOIN ETABLISSEMENT_ADRESSE EA ON EA.ETA_ID = E.ETA_ID WHERE "
                           u"(E.ETA_ID = %d)",
                           {FEtabId});
    // Without a matching establishment and address the strings stay empty, and the page texts are
    // still built from them.
    if (!q->Eof()) {
      nic = q->FieldByName(u"ETA_NIC").AsString();
      ape = q->FieldByName(u"ETA_APE").AsString();
      rs = q->FieldByName(u"ETA_RS").AsString();
      voie = rtl::Trim(q->FieldByName(u"EA_LIB_VOIE").AsString());
      cp = q->FieldByName(u"EA_CODE_POSTAL").AsString();
      localite = q->FieldByName(u"EA_LOCALITE").AsString();
    }
  }
  ajouter(u"SIRET", LireSiren() + nic);
  ajouter(u"ETA_APE", ape);
  ajouter(u"ETABLISSEMENT", rs + kCrLf + voie + kCrLf + cp + u" " + localite);
  String dsn;
  // A comma means several declarations, so the title names the period, with one month only if both
  // bounds are equal. A period that yields a single declaration gets that declaration's own title.
  if (FListeIdDsn.find(u',') != String::npos) {
    dsn = u"DSN mensuelles - " + MoisEnLettres(FDateDeb);
    if (FDateFin != FDateDeb) dsn += u" à " + MoisEnLettres(FDateFin);
    dsn += kCrLf + LibelleValeur(u"S20.G00.05.008", FChamp, false);
  } else {
    dsn = TitreDeclaration(Identifiant32(rtl::StrToInt64(FListeIdDsn)));
  }
  ajouter(u"DSN", dsn);
}

String TAbstractEditionCotisation::ValeurEntetePiedPage(const String& Code) const {
  // Values hold line breaks: read the line after its name, never by Values.
  const int i = FEntetePiedPage.IndexOfName(Code);
  return i < 0 ? String() : FEntetePiedPage.ValueFromIndex(i);
}

// Rebuilds the bank table from scratch on each call. The active index and all definitions are
// removed before the load, which recreates the fields from the query; the index on BQE_ID is added
// afterwards because it needs that field.
void TAbstractEditionCotisation::ChargerBanques() {
  if (!FkbmMemTableBanque) FkbmMemTableBanque = std::make_unique<memtable::TkbmMemTable>();
  auto& b = *FkbmMemTableBanque;
  b.Close();
  b.SetIndexName(u"");
  b.IndexDefs().Clear();
  b.FieldDefs().Clear();
  b.DeleteFields();
  auto q = OuvrirRequete(ConnexionDossier, u"SELECT BQE_ID, BQE_IBAN, BQE_BIC, BQE_LIB FROM BANQUE");
  b.LoadFromDataSet(*q, {memtable::mtcpoStructure});
  b.AddIndex(u"BQE_ID", u"BQE_ID", {db::ixPrimary, db::ixUnique});
  b.SetIndexName(u"BQE_ID");
}

String TAbstractEditionCotisation::LibelleBanque(bool Detail, int64_t BqeId) {
  if (!FkbmMemTableBanque || !FkbmMemTableBanque->Active()) return String();
  auto& b = *FkbmMemTableBanque;
  // FindKey searches the active index, which ChargerBanques left on BQE_ID.
  if (!b.FindKey({static_cast<int>(static_cast<int32_t>(BqeId))})) return u"Banque non renseignée";
  String r = b.FieldByName(u"BQE_LIB").AsString();
  if (Detail) r += u" - " + b.FieldByName(u"BQE_IBAN").AsString() + u" / " + b.FieldByName(u"BQE_BIC").AsString();
  return r;
}

// Splits the key made by CleCaisse. With label L, "A;B" gives "L - A / B", and "A;" gives "L - A"
// because nothing follows the semicolon. An unknown key gives the same text without the label.
String TAbstractEditionCotisation::LibelleCaisse(const String& IdentifiantCaisse) {
  String r;
  const int i = FLibelleCaisse.IndexOfName(IdentifiantCaisse);
  if (i >= 0) r = FLibelleCaisse.ValueFromIndex(i);
  if (!r.empty()) r += u" - ";
  const size_t pv = IdentifiantCaisse.find(u';');
  r += IdentifiantCaisse.substr(0, pv);
  if (pv != String::npos && pv + 1 < IdentifiantCaisse.size()) r += u" / " + IdentifiantCaisse.substr(pv + 1);
  return r;
}

String TAbstractEditionCotisation::PeriodeTexte(const String& Debut, const String& Fin, const String& Prefixe,
                                                const String& Separateur) {
  if (Debut == Fin) return Prefixe + FormaterDate(Debut);
  // Comparing the texts orders the dates correctly because year, month and day come in that order.
  if (Debut < Fin) return Prefixe + FormaterDate(Debut) + Separateur + FormaterDate(Fin);
  return Prefixe + FormaterDate(Fin) + Separateur + FormaterDate(Debut);
}

bool TAbstractEditionCotisation::CompteDansTotal(const String& Code) { return Code != u"023" && Code != u"024"; }

// The separator is present even when the delegate is empty, so LibelleCaisse can split the key and
// the pairs A, BC and AB, C stay distinct.
String TAbstractEditionCotisation::CleCaisse(db::TDataSet& q) {
  return q.FieldByName(u"DC_OPS_ID").AsString() + u";" + q.FieldByName(u"DC_DELEGATAIRE").AsString();
}

// Rows must be sorted so that equal keys are adjacent; a key that returned later would open a
// second block. For keys A, A, B the calls are Ligne(A), Ligne(A), Fermer(A), Ligne(B), Fermer(B).
// When Fermer runs, the query is already on the next row or at its end, so the callback must use
// the key it receives or values saved by Ligne.
void TAbstractEditionCotisation::ParcourirBlocs(db::TDataSet& q, const std::function<String(db::TDataSet&)>& Cle,
                                                const std::function<void(const String&)>& Ligne,
                                                const std::function<void(const String&)>& Fermer) {
  if (q.Eof()) return;
  String courante = Cle(q);
  while (!q.Eof()) {
    Ligne(courante);
    q.Next();
    if (!q.Eof()) {
      String suivante = Cle(q);
      if (suivante == courante) continue;
      Fermer(courante);
      courante = std::move(suivante);
    } else {
      Fermer(courante);
    }
  }
}

// The table must already be in an append or edit state, as the values go straight into its current
// record. Query columns with no namesake in the table are skipped, so key columns may be selected
// freely.
void TAbstractEditionCotisation::CopierChamps(db::TDataSet& q, bool BooleensTypes) {
  auto& t = *FkbmMemTableDonnees;
  for (int i = 0; i < q.FieldCount(); ++i) {
    db::TField& source = q.Fields()[i];
    db::TField* cible = t.FindField(source.FieldName());
    if (!cible) continue;
    // A null flag read as text would turn true.
    if (source.IsNull()) {
      cible->Clear();
      continue;
    }
    if (BooleensTypes && cible->DataType() == db::ftBoolean)
      cible->SetAsBoolean(source.AsBoolean());
    else
      TZYMDAL::AttribuerValeurChamp(*cible, source.AsString());
  }
}

// The _SAISI column wins whenever it is not null, so an entered 0 replaces the calculated amount.
String TAbstractEditionCotisation::MontantSql(const String& Colonne) {
  return u"IIF(" + Colonne + u"_SAISI IS NULL, " + Colonne + u"_CALC, " + Colonne + u"_SAISI)";
}

rtl::Currency TAbstractEditionCotisation::LireMontant(db::TField& f) {
  return f.IsNull() ? rtl::Currency() : rtl::Currency::FromDouble(f.AsFloat());
}

bool TAbstractEditionCotisation::EstEntetePied(const TCChampDynamique& Champ) {
  const TCBande* b = Champ.BandeMere();
  return b && (b->TypeBande() == tbHautDePage || b->TypeBande() == tbBasDePage);
}

// Returns 0 when there is no current row or no TYPE_BANDE column. FiltrerSelonTypes never matches
// 0, so named bands are then hidden.
int TAbstractEditionCotisation::TypeBandeCourant() {
  auto& t = *FkbmMemTableDonnees;
  if (!t.Active() || t.Eof()) return 0;
  db::TField* f = t.FindField(u"TYPE_BANDE");
  return f ? f->AsInteger() : 0;
}

void TAbstractEditionCotisation::FiltrerSelonTypes(TCBande& Bande, std::span<const TRegleBande> Regles) {
  // The first rule bearing the band's name decides. A rule written {2} is stored as 2, 0, 0, 0,
  // and the zeros are passed over. Masquer is only ever set to true here, never reset.
  for (const auto& r : Regles) {
    if (Bande.Nom != r.Nom) continue;
    const int type = TypeBandeCourant();
    for (int k : r.Types)
      if (k != 0 && k == type) return;
    Bande.Masquer = true;
    return;
  }
  if (Bande.TypeBande() != tbHautDePage && Bande.TypeBande() != tbBasDePage) Bande.Masquer = true;
}

bool TAbstractEditionCotisation::EvaluerChampOrganisme(TCChampDynamique& Champ, int TypeVersement) {
  auto& t = TableDonnees();
  const String code = Champ.Code();
  if (EstEntetePied(Champ)) {
    // This text depends on the row being printed; the other page texts were fixed when the data
    // was loaded.
    if (code == u"CAISSE")
      Champ.SetEnChaine(LibelleCaisse(t.FieldByName(u"IDENTIFIANT_CAISSE").AsString()));
    else
      Champ.SetEnChaine(ValeurEntetePiedPage(code));
    return true;
  }
  const bool nonDeclare = t.FieldByName(u"VO_B_EXCLURE").AsBoolean();
  // The italic flag is also cleared explicitly, because the field keeps its font from one row to
  // the next and would otherwise stay italic after the first undeclared payment.
  if (TypeBandeCourant() == TypeVersement && nonDeclare)
    Champ.Font.Style |= canvas::fsItalic;
  else
    Champ.Font.Style &= static_cast<canvas::TFontStyles>(~canvas::fsItalic);
  if (code == u"BANQUE") {
    String banque = LibelleBanque(false, t.FieldByName(u"BQE_ID").AsLargeInt());
    if (nonDeclare) banque += u" / Non déclaré en DSN";
    Champ.SetEnChaine(banque);
    return true;
  }
  return false;
}

void TAbstractEditionCotisation::EvaluerCodeEtoile(TCChampDynamique& Champ, const String& Rubrique,
                                                   const String& Valeur) {
  String libelle = LibelleValeur(Rubrique, Valeur, true);
  // This return comes before the star is considered, so a code without a label is shown bare even
  // if it is 023 or 024.
  if (libelle.empty()) {
    Champ.SetEnChaine(Valeur);
    return;
  }
  if (!CompteDansTotal(Valeur)) libelle += u"*";
  Champ.SetEnChaine(libelle);
}

bool TAbstractEditionCotisation::EvaluerColonne(TCChampDynamique& Champ, const String& Rubrique) {
  db::TField* f = FkbmMemTableDonnees->FindField(Champ.Code());
  if (!f) return false;
  // Currency fields are set as numbers and leave before the label lookup, so a rubric has no
  // effect on them.
  if (Champ.TypeChamp == tcMonnetaire) {
    Champ.SetEnDecimal(f->AsFloat());
    return true;
  }
  String texte = f->AsString();
  if (!Rubrique.empty()) {
    const String libelle = LibelleValeur(Rubrique, texte, true);
    if (!libelle.empty()) texte = libelle;
  }
  Champ.SetEnChaine(texte);
  return true;
}

String TAbstractEditionCotisation::RubriqueDe(const rtl::TStringList& Rubriques, const String& Cle) {
  const int i = Rubriques.IndexOfName(Cle);
  return i < 0 ? String() : Rubriques.ValueFromIndex(i);
}
