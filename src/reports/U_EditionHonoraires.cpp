/*
 * Pivots the fees of one declaration into a memory table: each beneficiary has one row, with
 * numbered slots for the amounts of each kind. ChargerDonnees runs one query for the beneficiaries
 * and a second, summed by type and code, for a last row marked by a special BH_ID; both fill their
 * slots through AjouterHonoraire. FiltrerBande uses that mark to choose between the beneficiary
 * band and the totals title. Page headers and footers read a separate list of name=value pairs,
 * built at the end of the load. Initialiser must give the declaration id beforehand.
 */
#include "reports/U_EditionHonoraires.h"

#include <limits>

#include "data/U_ZYMDAL.h"
#include "layout/U_Bandes.h"
#include "layout/U_ChampDynamique.h"
#include "platform/db/DataSet.h"
#include "platform/memtable/MemTable.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

namespace {

const String kCrLf = u"\r\n";
// Stands in BH_ID on the totals row, so it must never equal the id of a real beneficiary.
constexpr int32_t kLigneTotaux = -1;

struct TGenreHonoraire {
  const char16_t* Type;
  const char16_t* Libelle;
  const char16_t* Montant;
  const char16_t* Total;
  int Emplacements;
  int TailleLibelle;
};

// The constructor creates the columns from this table and AjouterHonoraire finds them again by the
// same names: type 43 has MONTANT_REMUN1 to MONTANT_REMUN9, for instance. Changing a slot count
// therefore changes both, and the print model refers to these names too.
const TGenreHonoraire kGenres[] = {
    {u"43", u"LIBELLE_REMUN", u"MONTANT_REMUN", u"TOTAL_REMUN", 9, 35},
    {u"33", u"LIBELLE_NATURE", u"MONTANT_NATURE", u"TOTAL_NATURE", 5, 70},
    {u"35", u"LIBELLE_INDEMNITE", u"MONTANT_INDEMNITE", u"TOTAL_INDEMNITE", 3, 40},
};

// Null means a type without slots; its amount then counts in TOTAL_BENEFICIAIRE alone.
const TGenreHonoraire* Genre(const String& Type) {
  for (const auto& g : kGenres)
    if (Type == g.Type) return &g;
  return nullptr;
}

rtl::Currency Valeur(db::TField& f) { return f.IsNull() ? rtl::Currency() : rtl::Currency::FromDouble(f.AsFloat()); }

// The sum is made in Currency, a fixed-point type, so that repeated additions do not gather binary
// rounding errors. A null field counts as zero.
void Ajouter(db::TField& f, rtl::Currency m) { f.SetAsFloat((Valeur(f) + m).ToDouble()); }

String Texte(db::TDataSet& q, const char16_t* Champ) { return q.FieldByName(Champ).AsString(); }

// Explicit columns: over a join, only Jet names the beneficiary's key
// "BH.BH_ID"; the other engines would give two fields named BH_ID.
const char16_t kRequeteHonoraires[] =
    u"SELECT BH.BH_ID AS BH_ID, BH.BH_QUALITE, BH.BH_SIREN, BH.BH_NIC, BH.BH_RAISON_SOCIALE, BH.BH_NOM, BH.BH_PRENOM, "
    u"BH.BH_LIB_VOIE, BH.BH_CPLT_LOC, BH.BH_SERVICE_DISTRIB, BH.BH_CODE_POSTAL, BH.BH_LOCALITE, "
    u"BH.BH_CODE_DISTRIBUTION, BH.BH_PAYS, BH.BH_CODE_TAUX, BH.BH_R_TVA_DROIT_AUTEUR, BH.BH_I_MILLESIME, H.HON_TYPE, "
    u"H.HON_CODE, H.HON_R_MONTANT FROM BENEFICIAIRE_HONORAIRE AS BH INNER JOIN HONORAIRE AS H ON BH.BH_ID = H.BH_ID "
    u"WHERE BH.DSN_ID = %d ORDER BY H.HON_TYPE, H.HON_CODE";

}  // namespace

TZymEditionHonoraires::TZymEditionHonoraires() : FkbmMemTableDonnees(std::make_unique<memtable::TkbmMemTable>()) {
  auto& t = *FkbmMemTableDonnees;
  auto& d = t.FieldDefs();
  d.Add(u"BH_ID", db::ftInteger);
  d.Add(u"IDENTIFIANT", db::ftString, 121);
  d.Add(u"BH_QUALITE", db::ftString, 40);
  d.Add(u"SIRET", db::ftString, 14);
  d.Add(u"ADRESSE", db::ftString, 450);
  d.Add(u"BH_CODE_TAUX", db::ftString, 45);
  d.Add(u"BH_R_TVA_DROIT_AUTEUR", db::ftFloat);
  d.Add(u"BH_I_MILLESIME", db::ftInteger);
  for (const auto& g : kGenres)
    for (int i = 1; i <= g.Emplacements; ++i) {
      d.Add(String(g.Libelle) + rtl::IntToStr(i), db::ftString, g.TailleLibelle);
      d.Add(String(g.Montant) + rtl::IntToStr(i), db::ftFloat);
    }
  for (const char16_t* c : {u"TOTAL_REMUN", u"TOTAL_NATURE", u"TOTAL_INDEMNITE", u"TOTAL_BENEFICIAIRE"})
    d.Add(c, db::ftFloat);
  t.IndexDefs().Add(u"indexId", u"BH_ID", {db::ixDescending});
  t.CreateTable();
  SetDonnees(FkbmMemTableDonnees.get());
}

// The table is destroyed before the base class, which would otherwise be left holding a pointer to
// it.
TZymEditionHonoraires::~TZymEditionHonoraires() { SetDonnees(nullptr); }

void TZymEditionHonoraires::Initialiser(int64_t DsnId) { FDsnId = DsnId; }

String TZymEditionHonoraires::NomFichierModele() { return u"honoraires_dsn.qne"; }

void TZymEditionHonoraires::AjouterHonoraire(db::TDataSet& Source) {
  auto& t = *FkbmMemTableDonnees;
  const String type = Texte(Source, u"HON_TYPE");
  const rtl::Currency montant = Valeur(Source.FieldByName(u"HON_R_MONTANT"));
  if (const TGenreHonoraire* g = Genre(type)) {
    for (int i = 1; i <= g->Emplacements; ++i) {
      db::TField& m = t.FieldByName(String(g->Montant) + rtl::IntToStr(i));
      // A slot is free while its amount is null. A null source amount is written as 0, so it takes
      // a slot as well, and the next fee goes to the following one.
      if (!m.IsNull()) continue;
      m.SetAsFloat(montant.ToDouble());
      Ajouter(t.FieldByName(g->Total), montant);
      String libelle = LibelleValeur(u"S89.G00." + type + u".001", Texte(Source, u"HON_CODE"), true);
      db::TField& l = t.FieldByName(String(g->Libelle) + rtl::IntToStr(i));
      l.SetAsString(libelle);
      // Cuts a long label to 46 characters plus three dots, 49 in all: one of 60 characters is
      // shortened, one of 46 stays whole.
      if (type == u"33" && l.AsString().size() > 46) l.SetAsString(l.AsString().substr(0, 46) + u"...");
      break;
    }
  }
  Ajouter(t.FieldByName(u"TOTAL_BENEFICIAIRE"), montant);
}

void TZymEditionHonoraires::ChargerDonnees() {
  auto& t = *FkbmMemTableDonnees;
  t.Close();
  t.SetIndexName(u"indexId");
  t.Open();
  {
    auto q = OuvrirRequete(ConnexionDossier, kRequeteHonoraires, {FDsnId});
    for (; !q->Eof(); q->Next()) {
      const int32_t id = q->FieldByName(u"BH_ID").AsInteger();
      // Fees arrive sorted by type and code, so those of one beneficiary are not next to each
      // other. The search on BH_ID, which needs the index set above, finds the row opened by the
      // first fee and completes it.
      if (t.FindKey({db::TValue(id)})) {
        t.Edit();
        AjouterHonoraire(*q);
        t.Post();
        continue;
      }
      t.Append();
      for (int i = 0; i < q->FieldCount(); ++i) {
        db::TField& source = q->Fields()[i];
        // Columns of the query without a namesake in the table, such as BH_SIREN or HON_CODE, are
        // passed over; they are used separately below.
        db::TField* cible = t.FindField(source.FieldName());
        if (!cible) continue;
        if (source.IsNull()) cible->Clear();
        else TZYMDAL::AttribuerValeurChamp(*cible, source.AsString());
      }
      t.FieldByName(u"BH_ID").SetAsInteger(id);
      const String siret = Texte(*q, u"BH_SIREN") + Texte(*q, u"BH_NIC");
      t.FieldByName(u"SIRET").SetAsString(siret);
      const String rs = Texte(*q, u"BH_RAISON_SOCIALE"), nom = Texte(*q, u"BH_NOM"), prenom = Texte(*q, u"BH_PRENOM");
      // A company name counts only together with a SIRET; failing that, the person's name and
      // first name are needed together. With neither pair, IDENTIFIANT stays unset.
      if (!rs.empty() && !siret.empty()) t.FieldByName(u"IDENTIFIANT").SetAsString(rs);
      else if (!nom.empty() && !prenom.empty())
        t.FieldByName(u"IDENTIFIANT").SetAsString(rtl::AnsiUpperCase(nom) + u" " + prenom);
      t.FieldByName(u"ADRESSE")
          .SetAsString(FormaterAdresse(Texte(*q, u"BH_LIB_VOIE"), Texte(*q, u"BH_CPLT_LOC"),
                                       Texte(*q, u"BH_SERVICE_DISTRIB"), Texte(*q, u"BH_CODE_POSTAL"),
                                       Texte(*q, u"BH_LOCALITE"), Texte(*q, u"BH_PAYS"),
                                       Texte(*q, u"BH_CODE_DISTRIBUTION")));
      // Replaces the raw code, copied by the loop above, with its label, so it must come after
      // that loop.
      t.FieldByName(u"BH_CODE_TAUX").SetAsString(LibelleValeur(u"S89.G00.32.015", Texte(*q, u"BH_CODE_TAUX"), true));
      AjouterHonoraire(*q);
      t.Post();
    }
  }
  {
    auto q = OuvrirRequete(ConnexionDossier,
                           u"SELECT H.HON_TYPE, H.HON_CODE, SUM(H.HON_R_MONTANT) AS HON_R_MONTANT FROM "
                           u"BENEFICIAIRE_HONORAIRE AS BH INNER JOIN HONORAIRE AS H ON BH.BH_ID = H.BH_ID WHERE "
                           u"BH.DSN_ID = %d GROUP BY H.HON_TYPE, H.HON_CODE ORDER BY H.HON_TYPE, H.HON_CODE",
                           {FDsnId});
    // No fees means no totals row either, which leaves the table empty for the check at the end.
    if (!q->Eof()) {
      t.Append();
      t.FieldByName(u"BH_ID").SetAsInteger(kLigneTotaux);
      for (; !q->Eof(); q->Next()) AjouterHonoraire(*q);
      t.Post();
    }
  }
  ChargerEntetePiedPage();
  // Back to the order of the first fee of each beneficiary, totals last.
  t.SetIndexName(u"");
  if (t.IsEmpty()) throw ERienAImprimer();
  t.First();
}

void TZymEditionHonoraires::ChargerEntetePiedPage() {
  FEntetePiedPage.Clear();
  auto ajouter = [this](const String& nom, const String& valeur) { FEntetePiedPage.Add(nom + u"=" + valeur); };
  ajouter(u"DOSSIER", LibelleDossier());
  ajouter(u"CABINET", CabinetRs);
  ajouter(u"DATE_HEURE", rtl::FormatDateTime(u"dd/mm/yyyy - hh:nn", rtl::Now()));
  // The id is held on 64 bits but TitreDeclaration takes 32: 3000000000 raises an error here
  // instead of being narrowed into another id.
  if (FDsnId < std::numeric_limits<int32_t>::min() || FDsnId > std::numeric_limits<int32_t>::max())
    throw rtl::ERangeError(u"Erreur de vérification d'étendue");
  ajouter(u"DSN", TitreDeclaration(static_cast<int32_t>(FDsnId)));
  String nic, ape, rs, voie, cp, localite;
  auto q = OuvrirRequete(ConnexionDossier,
                         u"SELECT ETA_NIC, ETA_APE, ETA_RS, EA_LIB_VOIE, EA_CODE_POSTAL, EA_LOCALITE FROM ETABLISSEMENT "
                         u"E INNER JOIN ETABLISSEMENT_ADRESSE EA ON EA.ETA_ID = E.ETA_ID WHERE (E.ETA_ID IN (SELECT "
                         u"ETA_ID FROM DSN WHERE DSN_ID = %d))",
                         {FDsnId});
  // Without an address the join gives no row, and the establishment texts stay empty rather than
  // stopping the printout.
  if (!q->Eof()) {
    nic = Texte(*q, u"ETA_NIC");
    ape = Texte(*q, u"ETA_APE");
    rs = Texte(*q, u"ETA_RS");
    voie = rtl::Trim(Texte(*q, u"EA_LIB_VOIE"));
    cp = Texte(*q, u"EA_CODE_POSTAL");
    localite = Texte(*q, u"EA_LOCALITE");
  }
  ajouter(u"SIRET_ETAB", LireSiren() + nic);
  ajouter(u"ETA_APE", ape);
  ajouter(u"ETABLISSEMENT", rs + kCrLf + voie + kCrLf + cp + u" " + localite);
}

String TZymEditionHonoraires::ValeurEntetePiedPage(const String& Code) const {
  const int i = FEntetePiedPage.IndexOfName(Code);
  return i < 0 ? String() : FEntetePiedPage.ValueFromIndex(i);
}

void TZymEditionHonoraires::FiltrerBande(TCBande& Bande) {
  auto& t = *FkbmMemTableDonnees;
  // The field is read only when there is a current row. Without one the row counts as ordinary,
  // and the totals title stays hidden.
  const bool totaux = t.Active() && !t.Eof() && t.FieldByName(u"BH_ID").AsInteger() == kLigneTotaux;
  if (Bande.Nom == u"BENEFICIAIRE") Bande.Masquer = totaux;
  else if (Bande.Nom == u"TITRE_TOTAL") Bande.Masquer = !totaux;
  else Bande.Masquer = false;
}

void TZymEditionHonoraires::EvaluerChampDynamique(TCChampDynamique& Champ) {
  const TCBande* b = Champ.BandeMere();
  if (b && (b->TypeBande() == tbHautDePage || b->TypeBande() == tbBasDePage)) {
    Champ.SetEnChaine(ValeurEntetePiedPage(Champ.Code()));
    return;
  }
  auto& t = *FkbmMemTableDonnees;
  // A code that matches no column, or a table without a current row, prints an empty text. A null
  // amount in a monetary field prints as zero.
  db::TField* f = t.Active() && !t.Eof() ? t.FindField(Champ.Code()) : nullptr;
  if (!f) Champ.SetEnChaine(String());
  else if (Champ.TypeChamp == tcMonnetaire) Champ.SetEnDecimal(f->IsNull() ? 0.0 : f->AsFloat());
  else Champ.SetEnChaine(f->AsString());
}
