/*
 * Turns a DSN text file into a printable table with one row per non-blank line: label, readable
 * value and block heading. LireFichierDsn resets the state, then hands the lines in file order to
 * AjouterLigneDsn, which cuts and translates them. FLecture builds the headings and calls back
 * into this class for labels and database lookups. Order matters, because the order number read in
 * the file sets FDsnId, which later employee lookups use.
 */
#include "reports/U_EditionFichierDSN.h"

#include "base/U_ZYMFichier.h"
#include "base/U_ZYMValSQL.h"
#include "layout/U_ChampDynamique.h"
#include "platform/rtl/Format.h"
#include "reports/D_Commun.h"

namespace {
constexpr int TailleColonne = 300;
}  // namespace

TEditionFichierDSN::TEditionFichierDSN() : FTable(std::make_unique<memtable::TkbmMemTable>()) {
  SetDonnees(FTable.get());
  FLecture.LibelleBloc = [this](const String& Bloc) { return Commun().LibelleBlocDsn(Bloc, false); };
  FLecture.TitreEtablissement = [this](const String& Nic) {
    return TitreEtablissementOuSalarie(Nic, TTitreRecherche::trEtablissement);
  };
  FLecture.TitreSalarie = [this](const String& Nir) {
    return TitreEtablissementOuSalarie(Nir, TTitreRecherche::trSalarie);
  };
  // The employee lookup filters on this id, so the order number has to be read before the
  // employees of its declaration; a later order number replaces it.
  FLecture.SurNumeroOrdre = [this](const String& Numero) { FDsnId = DsnIdParNumeroOrdre(Numero); };
}

TEditionFichierDSN::~TEditionFichierDSN() = default;

void TEditionFichierDSN::ChargerDonnees() { LireFichierDsn(); }

String TEditionFichierDSN::NomFichierModele() { return u"fichier_dsn.qne"; }

void TEditionFichierDSN::EvaluerChampDynamique(TCChampDynamique& Champ) {
  const String& Code = Champ.Code();
  if (Code == u"CABINET") {
    Champ.SetEnChaine(CabinetRs);
  } else if (Code == u"DOSSIER") {
    Champ.SetEnChaine(LibelleDossier());
  } else if (Code == u"TITRE") {
    // The host gives a Windows path; a path of this system may use "/".
    const size_t Separateur = FichierDsn.find_last_of(u"\\/");
    Champ.SetEnChaine(u"Fichier DSN : " +
                      (Separateur == String::npos ? FichierDsn : FichierDsn.substr(Separateur + 1)));
  } else {
    // Any other code is taken as a column name of the current row: SEGMENT, VALEUR or RUPTURE.
    Champ.SetEnChaine(FTable->FieldByName(Code).AsString());
  }
}

void TEditionFichierDSN::LireFichierDsn() {
  if (!ZYMFichier::Existe(FichierDsn))
    throw rtl::Exception(rtl::Format(u"Le fichier \"%s\" n'existe pas", {FichierDsn}));

  // The structure is rebuilt on each load, so a second load does not add the same fields twice.
  FTable->Close();
  FTable->FieldDefs().Clear();
  FTable->FieldDefs().Add(u"SEGMENT", db::ftString, TailleColonne, true);
  FTable->FieldDefs().Add(u"VALEUR", db::ftString, TailleColonne);
  FTable->FieldDefs().Add(u"RUPTURE", db::ftString, TailleColonne);
  FTable->CreateTable();
  FTable->Open();

  // Reader state and declaration id both go back to their start; otherwise the first headings
  // could depend on the file read before.
  FLecture.Reinitialiser();
  FDsnId = 0;
  TStringList Lignes;
  TLectureDsn::ChargerLignes(FichierDsn, Lignes);
  for (int i = 0; i < Lignes.Count(); ++i) {
    // A stray blank line (often the last one) carries no rubric; it must not
    // cost the whole printout.
    if (TLectureDsn::EstLigneVide(Lignes[i])) continue;
    AjouterLigneDsn(Lignes[i]);
  }
}

void TEditionFichierDSN::AjouterLigneDsn(const String& Ligne) {
  const TLigneDsn l = TLectureDsn::DecouperLigne(Ligne);
  String Valeur;
  if (EstRubriqueDate(l.Rubrique)) {
    Valeur = FormaterDateDsn(l.Valeur);
  } else {
    // A value without a label is printed as it stands in the file, so free text and amounts are
    // not lost.
    Valeur = LibelleValeur(l.Rubrique, l.Valeur, true);
    if (Valeur.empty()) Valeur = l.Valeur;
  }
  FTable->Append();
  try {
    FTable->FieldByName(u"SEGMENT").SetAsString(Commun().LibelleRubrique(l.Rubrique, true));
    // The heading lookup can query the database, so it sits inside the try: if it throws, the row
    // being appended is cancelled before the exception goes on.
    FTable->FieldByName(u"RUPTURE").SetAsString(TitreRupture(l.Rubrique, Valeur));
    FTable->FieldByName(u"VALEUR").SetAsString(Valeur);
    FTable->Post();
  } catch (...) {
    FTable->Cancel();
    throw;
  }
}

String TEditionFichierDSN::TitreRupture(const String& Rubrique, const String& ValeurImprimee) {
  return FLecture.TitreRupture(Rubrique, ValeurImprimee);
}

String TEditionFichierDSN::TitreEtablissementOuSalarie(const String& Valeur, TTitreRecherche Recherche) {
  if (Recherche == TTitreRecherche::trEtablissement) {
    auto q = OuvrirRequete(ConnexionDossier, u"SELECT ETA_CODE, ETA_RS FROM ETABLISSEMENT WHERE (ETA_NIC = " +
                                                 ZYMValSQLJet::Texte(Valeur) + u")");
    // An unknown establishment gives a heading that says so and keeps the NIC, and the printout
    // goes on.
    if (q->Eof()) return rtl::Format(u"Impossible de trouver l'établissement (NIC: %s).", {Valeur});
    return u"Etablissement " + q->FieldByName(u"ETA_CODE").AsString() + u" - " +
           q->FieldByName(u"ETA_RS").AsString();
  }
  // The same NIR can appear in several declarations, with another code or name each time, hence
  // the filter on FDsnId. That id is 0 while no order number has been matched.
  auto q = OuvrirRequete(ConnexionDossier,
                         u"SELECT DS_CODE, DS_NOM_USAGE, DS_NOM_FAM, DS_PRENOM FROM DECLARATION_SALARIE WHERE (DS_NIR = " +
                             ZYMValSQLJet::Texte(Valeur) + rtl::Format(u") AND (DSN_ID = %d)", {FDsnId}));
  if (q->Eof()) return rtl::Format(u"Impossible de trouver le salarié (NIR: %s).", {Valeur});
  String Nom = q->FieldByName(u"DS_NOM_USAGE").AsString();
  if (Nom.empty()) Nom = q->FieldByName(u"DS_NOM_FAM").AsString();
  return u"Salarié " + q->FieldByName(u"DS_CODE").AsString() + u" - " + rtl::AnsiUpperCase(Nom) + u" " +
         q->FieldByName(u"DS_PRENOM").AsString();
}

// Gives 0 when the database has no declaration with this order number; if there are several, the
// first row returned is used.
int32_t TEditionFichierDSN::DsnIdParNumeroOrdre(const String& Numero) {
  auto q = OuvrirRequete(ConnexionDossier,
                         u"SELECT DSN_ID FROM DSN WHERE (DSN_NUM_ORDRE = " + ZYMValSQLJet::Texte(Numero) + u")");
  return q->Eof() ? 0 : q->FieldByName(u"DSN_ID").AsInteger();
}
