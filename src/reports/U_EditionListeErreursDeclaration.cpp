/*
 * Lists the control results of a declaration, cut into lines that fit a column, with a sentence
 * describing the object each result points to. SetListeFiltre stores the filters and deduces their
 * form; ChargerDonnees turns them into SQL conditions by batches and writes one table row per line
 * of message. While printing, EvaluerChampDynamique works from the current row and calls
 * DescriptionCible, which picks a query from the block of the rubric. The small description
 * methods then climb from object to parent, for example from contribution to base, payment,
 * contract and employee. The filters must be set before the load.
 */
#include "reports/U_EditionListeErreursDeclaration.h"

#include "base/U_ZYMType.h"
#include "base/U_ZYMValSQL.h"
#include "layout/U_ChampDynamique.h"
#include "platform/rtl/Format.h"
#include "reports/D_Commun.h"

namespace {

// A query without a row gives an empty text, so a result whose object has been deleted still gets
// a description, with blanks in it.
String Texte(db::TDataSet& q, const char16_t* Champ) {
  return q.Eof() ? String() : q.FieldByName(Champ).AsString();
}

// Gives 0 for a missing row or a null; the description methods pass that 0 on as the next id to
// look up.
int32_t Entier(db::TDataSet& q, const char16_t* Champ) {
  if (q.Eof()) return 0;
  const db::TField& f = q.FieldByName(Champ);
  return f.IsNull() ? 0 : f.AsInteger();
}

// " au " and the date, only when there is an end.
String Fin(const String& DateFin) {
  return DateFin.empty() ? String() : u" au " + TZymEdition::FormaterDate(DateFin);
}

}  // namespace

TEditionListeErreursDeclaration::TEditionListeErreursDeclaration()
    : FTable(std::make_unique<memtable::TkbmMemTable>()) {
  FTable->FieldDefs().Add(u"RC_CIBLE_ID", db::ftInteger);
  FTable->FieldDefs().Add(u"RC_SEGMENT", db::ftString, 20);
  FTable->FieldDefs().Add(u"RC_MEMO_MSG", db::ftMemo);
  FTable->FieldDefs().Add(u"RC_I_TYPE_MSG", db::ftInteger);
  FTable->FieldDefs().Add(u"MESSAGE_LIGNE", db::ftString, 150);
  FTable->FieldDefs().Add(u"RC_ID", db::ftInteger);
  FTable->CreateTable();
  SetDonnees(FTable.get());
}

TEditionListeErreursDeclaration::~TEditionListeErreursDeclaration() = default;

String TEditionListeErreursDeclaration::NomFichierModele() { return u"liste_controles_dsn.QNE"; }

void TEditionListeErreursDeclaration::SetListeFiltre(const String& Value) {
  // One equals sign anywhere settles the form of the whole list: "1;2" holds message types, while
  // "S21.G00.30.001=15;S21.G00.50.001=8" holds pairs of rubric and target id. The two forms cannot
  // be mixed.
  FProvenance = Value.find(u'=') != String::npos ? lepFenetreDetail : lepFenetreControle;
  FFiltres.Clear();
  String Reste = Value;
  while (!Reste.empty()) FFiltres.Add(ZYMChaine::ExtraireEltSyntaxical(Reste, u';'));
}

// Joins up to Nombre filters from Debut with OR, stopping at the end of the list. Types 1 and 2
// give "(RC_I_TYPE_MSG=1) OR (RC_I_TYPE_MSG=2)". The caller puts the result in brackets, because
// AND binds tighter than OR and the filter on the declaration would otherwise cover the first term
// alone.
String TEditionListeErreursDeclaration::ConditionLot(int Debut, int Nombre) const {
  String Condition;
  for (int i = Debut; i < Debut + Nombre && i < FFiltres.Count(); ++i) {
    const String Element = FFiltres[i];
    String Test;
    if (FProvenance == lepFenetreControle) {
      // Converting to an integer and back drops surrounding blanks and raises an exception for
      // text that is not a number, before it reaches the SQL.
      Test = u"RC_I_TYPE_MSG=" + rtl::IntToStr(rtl::StrToInt(rtl::Trim(Element)));
    } else {
      const size_t Egal = Element.find(u'=');
      if (Egal == String::npos)
        throw rtl::EConvertError(rtl::Format(
            u"Le filtre \"%s\" n'est pas de la forme rubrique=identifiant", {Element}));
      // The first equals sign separates the parts: "S21.G00.30.001=15" gives the rubric
      // S21.G00.30.001 and the target 15. Both conditions must hold on the same result.
      const String Rubrique = rtl::Trim(Element.substr(0, Egal));
      const int32_t Cible = rtl::StrToInt(rtl::Trim(Element.substr(Egal + 1)));
      Test = u"(RC_SEGMENT=" + ZYMValSQLJet::Texte(Rubrique) + u") AND (RC_CIBLE_ID=" + rtl::IntToStr(Cible) + u")";
    }
    if (!Condition.empty()) Condition += u" OR ";
    Condition += u"(" + Test + u")";
  }
  return Condition;
}

// Breaks at each CR LF first, then at blanks. With a width of 10, "Bonjour tout le monde" has its
// last usable blank at index 7, giving "Bonjour"; the rest gives "tout le", then "monde". Empty
// lines inside the message are kept, and an empty message gives one empty piece, so its result
// still has a row.
std::vector<String> TEditionListeErreursDeclaration::DecouperMessage(const String& Message, int Largeur) {
  std::vector<String> Pieces;
  // A width below 1 would cut pieces of no characters and the inner loop would never end.
  const size_t Max = Largeur > 0 ? static_cast<size_t>(Largeur) : 1;
  size_t Debut = 0;
  while (true) {
    size_t FinSegment = Message.find(u"\r\n", Debut);
    const bool DernierSegment = FinSegment == String::npos;
    if (DernierSegment) FinSegment = Message.size();
    String Segment = Message.substr(Debut, FinSegment - Debut);
    while (Segment.size() > Max) {
      // The last blank among the first Max + 1 characters: the piece before it fits.
      const size_t Blanc = Segment.find_last_of(u' ', Max);
      // A blank at index 0 is refused too, as cutting there would produce an empty piece.
      if (Blanc == String::npos || Blanc == 0) {
        // No blank to cut at: cut at the width rather than overflow the column.
        Pieces.push_back(Segment.substr(0, Max));
        Segment.erase(0, Max);
      } else {
        Pieces.push_back(Segment.substr(0, Blanc));
        // The blank at the cut is dropped, so the next piece does not start with it.
        Segment.erase(0, Blanc + 1);
      }
    }
    // A message ending with a line break has no empty last line.
    if (!(DernierSegment && Segment.empty() && !Pieces.empty())) Pieces.push_back(Segment);
    if (DernierSegment) break;
    // Steps over both characters of the line break; a lone line feed is not a break and stays in
    // the text.
    Debut = FinSegment + 2;
  }
  return Pieces;
}

void TEditionListeErreursDeclaration::ChargerDonnees() {
  FTable->Close();
  FTable->Open();
  // Batches keep each OR condition to a bounded number of terms. The sort applies within a batch,
  // and the batches follow one another in filter order. Without filters no query runs, which also
  // avoids an empty pair of brackets in the SQL.
  for (int Debut = 0; Debut < FFiltres.Count(); Debut += TailleLot) {
    const String Condition = ConditionLot(Debut, TailleLot);
    auto q = OuvrirRequete(ConnexionDossier,
                           u"SELECT RC_CIBLE_ID, RC_SEGMENT, RC_MEMO_MSG, RC_I_TYPE_MSG, RC_ID FROM RESULTAT_CTRL "
                           u"WHERE DSN_ID = %d AND (%s) ORDER BY RC_I_TYPE_MSG, RC_SEGMENT, RC_CIBLE_ID",
                           {FDsnId, Condition});
    for (; !q->Eof(); q->Next()) {
      const String Memo = q->FieldByName(u"RC_MEMO_MSG").AsString();
      // Each piece has its own row, repeating the result's ids and full memo; RC_ID tells which
      // rows belong to the same message.
      for (const String& Ligne : DecouperMessage(Memo, LargeurLigne)) {
        FTable->Append();
        FTable->FieldByName(u"RC_CIBLE_ID").SetAsInteger(Entier(*q, u"RC_CIBLE_ID"));
        FTable->FieldByName(u"RC_SEGMENT").SetAsString(q->FieldByName(u"RC_SEGMENT").AsString());
        FTable->FieldByName(u"RC_MEMO_MSG").SetAsString(Memo);
        FTable->FieldByName(u"RC_I_TYPE_MSG").SetAsInteger(Entier(*q, u"RC_I_TYPE_MSG"));
        FTable->FieldByName(u"MESSAGE_LIGNE").SetAsString(Ligne);
        FTable->FieldByName(u"RC_ID").SetAsInteger(Entier(*q, u"RC_ID"));
        FTable->Post();
      }
    }
  }
}

void TEditionListeErreursDeclaration::EvaluerChampDynamique(TCChampDynamique& Champ) {
  const String& Code = Champ.Code();
  if (Code == u"CABINET") {
    Champ.SetEnChaine(CabinetRs);
  } else if (Code == u"DOSSIER") {
    Champ.SetEnChaine(LibelleDossier());
  } else if (Code == u"ETABLISSEMENT") {
    Champ.SetEnChaine(EtablissementDeclaration(FDsnId));
  } else if (Code == u"DECLARATION") {
    Champ.SetEnChaine(TitreDeclaration(FDsnId));
  } else if (Code == u"TYPE_ERREUR") {
    switch (FTable->FieldByName(u"RC_I_TYPE_MSG").AsInteger()) {
      case 1: Champ.SetEnChaine(u"Liste des avertissements"); break;
      case 2: Champ.SetEnChaine(u"Liste des informations"); break;
      // Takes in 0 as well, the value stored when the type is null.
      default: Champ.SetEnChaine(u"Liste des Erreurs"); break;
    }
  } else if (Code == u"RC_SEGMENT") {
    Champ.SetEnChaine(FTable->FieldByName(u"RC_SEGMENT").AsString());
  } else if (Code == u"CIBLE") {
    Champ.SetEnChaine(DescriptionCible(FTable->FieldByName(u"RC_CIBLE_ID").AsInteger(),
                                       FTable->FieldByName(u"RC_SEGMENT").AsString()));
  } else if (Code == u"MESSAGE_LIGNE") {
    Champ.SetEnChaine(ZYMMemo::Formater(FTable->FieldByName(u"MESSAGE_LIGNE").AsString()));
  } else {
    // A code missing from this chain stops the printout, so a new field in the model needs a
    // branch here.
    throw rtl::Exception(rtl::Format(u"Code du champ dynamique \"%s\" inconnu !", {Code}));
  }
}

// --- descriptions of the objects the results point to ---

String TEditionListeErreursDeclaration::Salarie(const String& Condition) {
  // Condition is a complete WHERE clause, and only the first row it selects is used. The name in
  // use comes first, then the family name if that is empty.
  auto q = OuvrirRequete(ConnexionDossier,
                         u"SELECT DS_CODE, DS_NOM_USAGE, DS_NOM_FAM, DS_PRENOM FROM DECLARATION_SALARIE WHERE " + Condition);
  String Nom = Texte(*q, u"DS_NOM_USAGE");
  if (Nom.empty()) Nom = Texte(*q, u"DS_NOM_FAM");
  return u"Salarié " + Texte(*q, u"DS_CODE") + u" - " + Nom + u" " + Texte(*q, u"DS_PRENOM");
}

String TEditionListeErreursDeclaration::SalarieParId(int32_t DsId) {
  return Salarie(rtl::Format(u"(DS_ID = %d)", {DsId}));
}

String TEditionListeErreursDeclaration::SalarieParSalId(int32_t SalId, int32_t Dsn) {
  // SAL_ID alone would match the employee in every declaration that includes them; DSN_ID picks
  // the copy of one declaration.
  return Salarie(rtl::Format(u"(SAL_ID = %d) AND (DSN_ID = %d)", {SalId, Dsn}));
}

String TEditionListeErreursDeclaration::Contrat(const String& Condition) {
  auto q = OuvrirRequete(ConnexionDossier,
                         u"SELECT SAL_ID, DSN_ID, DC_DATE_DEB, DC_DATE_FIN FROM DECLARATION_CONTRAT WHERE " + Condition);
  // Both ids come from the contract's own row, so the employee is described as in the declaration
  // that holds this contract.
  return SalarieParSalId(Entier(*q, u"SAL_ID"), Entier(*q, u"DSN_ID")) + u" - Contrat du " +
         FormaterDate(Texte(*q, u"DC_DATE_DEB")) + Fin(Texte(*q, u"DC_DATE_FIN"));
}

String TEditionListeErreursDeclaration::ContratParId(int32_t DcId) {
  // Here DC_ID is the key of DECLARATION_CONTRAT. The same name is also the key of
  // DECLARATION_CAISSE in other queries, and the two must not be exchanged.
  return Contrat(rtl::Format(u"(DC_ID = %d)", {DcId}));
}

String TEditionListeErreursDeclaration::ContratParCtId(int32_t CtId, int32_t Dsn) {
  return Contrat(rtl::Format(u"(CT_ID = %d) AND (DSN_ID = %d)", {CtId, Dsn}));
}

String TEditionListeErreursDeclaration::Versement(int32_t VerId) {
  auto q = OuvrirRequete(ConnexionDossier, u"SELECT CT_ID, DSN_ID, VER_DATE FROM VERSEMENT WHERE (VER_ID = %d)",
                         {VerId});
  return ContratParCtId(Entier(*q, u"CT_ID"), Entier(*q, u"DSN_ID")) + u" - Versement du " +
         FormaterDate(Texte(*q, u"VER_DATE"));
}

String TEditionListeErreursDeclaration::VersementPar(const String& Table, const String& Cle, int32_t Cible) {
  // Table and Cle go into the SQL as written, so Table may be a whole join and Cle a qualified
  // column; they must come from the code, not from data. Only the id is passed as a parameter.
  auto q = OuvrirRequete(ConnexionDossier, u"SELECT VER_ID FROM " + Table + u" WHERE (" + Cle + u" = %d)", {Cible});
  return Versement(Entier(*q, u"VER_ID"));
}

String TEditionListeErreursDeclaration::BaseAssujettie(int32_t BaId) {
  auto q = OuvrirRequete(ConnexionDossier, u"SELECT VER_ID, BA_CODE FROM BASE_ASSUJETTIE WHERE (BA_ID = %d)", {BaId});
  // Adds the label of the base code after the payment, since one payment can carry several bases.
  return Versement(Entier(*q, u"VER_ID")) + u" " + LibelleValeur(u"S21.G00.78.001", Texte(*q, u"BA_CODE"), true);
}

String TEditionListeErreursDeclaration::BaseAssujettiePar(const String& Table, const String& Cle, int32_t Cible) {
  auto q = OuvrirRequete(ConnexionDossier, u"SELECT BA_ID FROM " + Table + u" WHERE (" + Cle + u" = %d)", {Cible});
  return BaseAssujettie(Entier(*q, u"BA_ID"));
}

String TEditionListeErreursDeclaration::Affiliation(int32_t ApId) {
  // The alias sets apart the contract's DC_ID from the organism's key of the same name. The left
  // joins keep the row when the organism is missing, so the contract is still described.
  auto q = OuvrirRequete(ConnexionDossier,
                         u"SELECT AP.DC_ID AS CONTRAT_ID, DC.DC_LIBELLE FROM (AFFILIATION_PREV AP "
                         u"LEFT JOIN DECLARATION_CONTRAT_CAISSE DCC ON AP.DCC_ID = DCC.DCC_ID) "
                         u"LEFT JOIN DECLARATION_CAISSE DC ON DCC.DC_ID = DC.DC_ID WHERE (AP.AP_ID = %d)",
                         {ApId});
  return ContratParId(Entier(*q, u"CONTRAT_ID")) + u" - " + Texte(*q, u"DC_LIBELLE");
}

String TEditionListeErreursDeclaration::OrganismeContrat(int32_t DccId) {
  auto q = OuvrirRequete(ConnexionDossier,
                         u"SELECT DC.DC_LIBELLE, DCC.DCC_REFERENCE FROM DECLARATION_CONTRAT_CAISSE DCC "
                         u"LEFT JOIN DECLARATION_CAISSE DC ON DCC.DC_ID = DC.DC_ID WHERE (DCC.DCC_ID = %d)",
                         {DccId});
  // The dash is added only when there is a reference, to avoid a label ending with a bare
  // separator.
  const String Reference = Texte(*q, u"DCC_REFERENCE");
  return Texte(*q, u"DC_LIBELLE") + (Reference.empty() ? String() : u" - " + Reference);
}

// The organism and attachment period of a contribution statement.
String TEditionListeErreursDeclaration::Bordereau(const String& Source) {
  // Source holds everything after FROM, WHERE included, and must use the aliases DC and BC,
  // because the selected columns are qualified with them.
  auto q = OuvrirRequete(ConnexionDossier,
                         u"SELECT DC.DC_LIBELLE, BC.BC_DATE_DEB_RATT, BC.BC_DATE_FIN_RATT FROM " + Source);
  return Texte(*q, u"DC_LIBELLE") + u" du " + FormaterDate(Texte(*q, u"BC_DATE_DEB_RATT")) + u" au " +
         FormaterDate(Texte(*q, u"BC_DATE_FIN_RATT"));
}

String TEditionListeErreursDeclaration::DescriptionCible(int32_t Cible, const String& Segment) {
  // The first ten characters name the block: "S21.G00.71.003" gives "S21.G00.71". The block also
  // decides which table the target id belongs to, so the same number means different objects under
  // two blocks.
  const String Bloc = rtl::Copy(Segment, 1, 10);
  const auto Lire = [this](const String& Requete, int32_t Id) {
    return OuvrirRequete(ConnexionDossier, Requete, {Id});
  };
  const String JointureBordereau =
      u"(BORDEREAU_COTISATION BC INNER JOIN DECLARATION_CONTRAT_CAISSE DCC ON BC.DCC_ID = DCC.DCC_ID) "
      u"INNER JOIN DECLARATION_CAISSE DC ON DCC.DC_ID = DC.DC_ID";

  if (Bloc == u"S10.G00.00") return u"Envoi";
  if (Bloc == u"S10.G00.01") return CabinetRs;
  if (Bloc == u"S10.G00.02") return u"Collaborateur";
  if (Bloc == u"S20.G00.05") return u"Déclaration " + TitreDeclaration(FDsnId);
  if (Bloc == u"S20.G00.07") return u"Contact chez le déclaré";
  if (Bloc == u"S21.G00.06") return LibelleDossier();
  if (Bloc == u"S21.G00.11") return EtablissementDeclaration(FDsnId);
  if (Bloc == u"S21.G00.15") return OrganismeContrat(Cible);
  if (Bloc == u"S21.G00.20") {
    auto q = Lire(u"SELECT DC_LIBELLE, VO_DATE_DEB, VO_DATE_FIN FROM VERSEMENT_OPS VO INNER JOIN DECLARATION_CAISSE "
                  u"DC ON VO.DC_ID = DC.DC_ID WHERE (VO_ID = %d)",
                  Cible);
    return u"Versement OPS " + Texte(*q, u"DC_LIBELLE") + u" du " + FormaterDate(Texte(*q, u"VO_DATE_DEB")) +
           u" au " + FormaterDate(Texte(*q, u"VO_DATE_FIN"));
  }
  if (Bloc == u"S21.G00.22")
    return u"Bordereau de cotisation " + Bordereau(JointureBordereau + rtl::Format(u" WHERE (BC.BC_ID = %d)", {Cible}));
  if (Bloc == u"S21.G00.23")
    return u"Cotisation agrégée du bordereau " +
           Bordereau(u"((COTISATION_AGREGEE CA INNER JOIN BORDEREAU_COTISATION BC ON CA.BC_ID = BC.BC_ID) "
                     u"INNER JOIN DECLARATION_CONTRAT_CAISSE DCC ON BC.DCC_ID = DCC.DCC_ID) "
                     u"INNER JOIN DECLARATION_CAISSE DC ON DCC.DC_ID = DC.DC_ID" +
                     rtl::Format(u" WHERE (CA.CA_ID = %d)", {Cible}));
  if (Bloc == u"S21.G00.30") return SalarieParId(Cible);
  if (Bloc == u"S21.G00.31") {
    // The modification row only leads to the employee; the declaration being printed supplies the
    // other half of the key.
    auto q = Lire(u"SELECT SAL_ID FROM DECLARATION_MODIF_SALARIE WHERE (DMS_ID = %d)", Cible);
    return SalarieParSalId(Entier(*q, u"SAL_ID"), FDsnId);
  }
  // Targets of both blocks are keys of DECLARATION_CONTRAT, so they share one description.
  if (Bloc == u"S21.G00.40" || Bloc == u"S21.G00.62") return ContratParId(Cible);
  if (Bloc == u"S21.G00.41") {
    auto q = Lire(u"SELECT CT_ID FROM DECLARATION_MODIF_CONTRAT WHERE (DMC_ID = %d)", Cible);
    return ContratParCtId(Entier(*q, u"CT_ID"), FDsnId);
  }
  if (Bloc == u"S21.G00.50") return Versement(Cible);
  if (Bloc == u"S21.G00.51") return VersementPar(u"REMUNERATION", u"REM_ID", Cible);
  if (Bloc == u"S21.G00.52") return VersementPar(u"PRIME", u"PRI_ID", Cible);
  // An activity has no payment key of its own in this path; it is reached through its
  // remuneration. The key is qualified with A to say which side of the join it comes from.
  if (Bloc == u"S21.G00.53")
    return VersementPar(u"ACTIVITE A INNER JOIN REMUNERATION R ON A.REM_ID = R.REM_ID", u"A.ACT_ID", Cible);
  if (Bloc == u"S21.G00.54") return VersementPar(u"REVENU_BRUT", u"RB_ID", Cible);
  if (Bloc == u"S21.G00.60") {
    auto q = Lire(u"SELECT SAL_ID, DAT_DATE_DJTP, DAT_DATE_FIN FROM DECLARATION_ARRET_TRAVAIL WHERE (DAT_ID = %d)", Cible);
    // The end date is optional here, and Fin leaves out " au " when it is empty, unlike the notice
    // period below, which prints both dates.
    return SalarieParSalId(Entier(*q, u"SAL_ID"), FDsnId) + u" - Arrêt de travail du " +
           FormaterDate(Texte(*q, u"DAT_DATE_DJTP")) + Fin(Texte(*q, u"DAT_DATE_FIN"));
  }
  if (Bloc == u"S21.G00.63") {
    auto q = Lire(u"SELECT CT_ID, PRE_DATE_DEB, PRE_DATE_FIN FROM PREAVIS WHERE (PRE_ID = %d)", Cible);
    return ContratParCtId(Entier(*q, u"CT_ID"), FDsnId) + u" - Préavis du " +
           FormaterDate(Texte(*q, u"PRE_DATE_DEB")) + u" au " + FormaterDate(Texte(*q, u"PRE_DATE_FIN"));
  }
  if (Bloc == u"S21.G00.65") {
    auto q = Lire(u"SELECT CT_ID, DST_DATE_DEB, DST_DATE_FIN FROM DECLARATION_SUSPENSION_TRAVAIL WHERE (DST_ID = %d)",
                  Cible);
    return ContratParCtId(Entier(*q, u"CT_ID"), FDsnId) + u" - Suspension de travail du " +
           FormaterDate(Texte(*q, u"DST_DATE_DEB")) + Fin(Texte(*q, u"DST_DATE_FIN"));
  }
  if (Bloc == u"S21.G00.70") return Affiliation(Cible);
  // Within this block the full rubric matters: 003 points to a contract with an organism, the
  // others to an affiliation.
  if (Bloc == u"S21.G00.71") return Segment == u"S21.G00.71.003" ? OrganismeContrat(Cible) : Affiliation(Cible);
  if (Bloc == u"S21.G00.78") return BaseAssujettie(Cible);
  if (Bloc == u"S21.G00.79") return BaseAssujettiePar(u"CPLT_BASE_ASSUJETTIE", u"CBA_ID", Cible);
  if (Bloc == u"S21.G00.81") return BaseAssujettiePar(u"COTISATION_PROPORTIONNELLE", u"CP_ID", Cible);
  if (Bloc == u"S21.G00.82") {
    auto q = Lire(u"SELECT DCC_ID FROM COTISATION_ETABLISSEMENT WHERE (CE_ID = %d)", Cible);
    return OrganismeContrat(Entier(*q, u"DCC_ID"));
  }
  if (Bloc == u"S21.G00.85") {
    auto q = Lire(u"SELECT LT_CODE FROM LIEU_TRAVAIL WHERE (LT_ID = %d)", Cible);
    return u"Lieu de travail " + Texte(*q, u"LT_CODE");
  }
  if (Bloc == u"S21.G00.90") return u"Total de l'envoi";
  // A block not handled above gets an empty description, and the message itself is still printed.
  return String();
}
