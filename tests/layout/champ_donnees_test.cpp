/*
 * Checks how fields get their value: from a formula over other fields, from a table row, or from
 * the engine's handlers. Formula tests put fields in one list, where bracketed operands are looked
 * up, and read back either a result or a marker such as #CALCUL or #DPZ. Table tests use codes of
 * the form FIELD;KEY, which pick a column and move the table to a row, for reading and for writing
 * back. The last tests cover the binary record made by Copier and read by Coller, then the link to
 * the engine.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "evaluateur_outils.h"
#include "layout/U_Bandes.h"
#include "layout/U_ChampDynamique.h"
#include "layout/U_CreationComposants.h"
#include "layout/U_ListeComposants.h"
#include "platform/memtable/MemTable.h"

namespace {

using evaltest::F;

// Fields of one band: operands are looked up in its item list.
struct OperandesFixture : ::testing::Test {
  // The list receives raw pointers; the vector owns the fields and keeps them alive for the whole
  // test.
  TListeComposants liste;
  std::vector<std::unique_ptr<TCChampDynamique>> champs;

  template <class T>
  T* Ajouter(const String& code) {
    auto c = std::make_unique<T>();
    c->SetCode(code);
    T* p = c.get();
    champs.push_back(std::move(c));
    liste.Ajoute(p);
    return p;
  }
  TCDyna* Valeur(const String& code, const String& valeur) {
    TCDyna* d = Ajouter<TCDyna>(code);
    d->SetEnChaine(valeur);
    return d;
  }
  // Formulas join the same list they read from, so a rule can name a field added after it, as F
  // does with G below.
  TCCalcul* Formule(const String& code, const String& regle) {
    TCCalcul* c = Ajouter<TCCalcul>(code);
    c->SetRegle(regle);
    c->ListeComposants = &liste;
    return c;
  }
};

TEST_F(OperandesFixture, OperandesEntreCrochets) {
  TCDyna* a = Valeur(u"A", u"4");
  TCDyna* b = Valeur(u"B", u"2");
  // Operand names ignore case: [a] finds A, so C is 4 / 2 = 2 and D is 2 * 10 = 20.
  TCCalcul* c = Formule(u"C", u"[a]/[B]");
  TCCalcul* d = Formule(u"D", u"[C]*10");
  // D reads C, which computes first.
  d->Evaluer();
  EXPECT_EQ(d->EnChaine(), u"20");
  EXPECT_EQ(c->EnChaine(), u"2");

  b->SetEnChaine(u"0");
  // C already holds 2 from the first evaluation, so the calculation is asked for again explicitly
  // once B has changed.
  c->Calculer(true);
  EXPECT_EQ(c->Caption, u"#DPZ");
  // A field reading a division by zero shows it too.
  d->Calculer(true);
  EXPECT_EQ(d->Caption, u"#DPZ");
  c->Evaluateur().IgnorerDivParZero = true;
  c->Calculer(true);
  EXPECT_EQ(c->EnChaine(), u"0");

  b->SetEnChaine(u"");  // an empty value counts as 0
  a->SetEnChaine(u"7");
  TCCalcul* e = Formule(u"E", u"[A]+[B]");
  e->Evaluer();
  EXPECT_EQ(e->EnChaine(), u"7");
}

TEST_F(OperandesFixture, OperandesManquantsEtCycles) {
  Valeur(u"A", u"4");
  // Z is in no list. While operands are mandatory the whole formula fails; once they are optional,
  // Z counts as 0 and 4 + 0 gives 4.
  TCCalcul* c = Formule(u"C", u"[A]+[Z]");
  c->Evaluer();
  EXPECT_EQ(c->Caption, u"#CALCUL");
  c->OperandeObligatoire = false;
  c->Calculer(true);
  EXPECT_EQ(c->EnChaine(), u"4");

  // A plain name goes to the engine's handler; without one it fails.
  TCCalcul* r = Formule(u"R", u"TAUX*2");
  r->Evaluer();
  EXPECT_EQ(r->Caption, u"#CALCUL");
  std::vector<std::string> refs;
  r->SurRefNonTrouvee = [&](const String& t) {
    refs.push_back(rtl::ToUtf8(t));
    return 1.5;
  };
  // The handler gets the bare name and answers 1.5, hence 3. The recorded names also prove it is
  // asked once per calculation.
  r->Calculer(true);
  EXPECT_EQ(r->EnChaine(), u"3");
  EXPECT_EQ(refs, std::vector<std::string>{"TAUX"});

  // A rule reaching its own field, directly or through another, fails
  // instead of recursing.
  TCCalcul* s = Formule(u"S", u"[S]+1");
  s->Evaluer();
  EXPECT_EQ(s->Caption, u"#CALCUL");
  TCCalcul* f = Formule(u"F", u"[G]+1");
  TCCalcul* g = Formule(u"G", u"[F]+1");
  // Only F is evaluated, yet G ends with the marker too, since F's calculation went through it.
  f->Evaluer();
  EXPECT_EQ(f->Caption, u"#CALCUL");
  EXPECT_EQ(g->Caption, u"#CALCUL");
}

TEST_F(OperandesFixture, ListeDeLaBande) {
  TCBande bande;
  TCDyna* a = Valeur(u"A", u"3");
  bande.ComposantsEnfants().Ajoute(a);
  TCCalcul c;
  c.SetRegle(u"[A]*2");
  // A field with no list of its own takes the band's child list when attached.
  c.SetBandeMere(&bande);
  EXPECT_EQ(c.ListeComposants, &bande.ComposantsEnfants());
  c.Evaluer();
  EXPECT_EQ(c.EnChaine(), u"6");
  // An explicit list stays.
  TCBande autre;
  c.SetBandeMere(&autre);
  EXPECT_EQ(c.ListeComposants, &bande.ComposantsEnfants());
}

// A table of people keyed by ID, with a formula column and its answer.
struct FusionFixture : ::testing::Test {
  memtable::TkbmMemTable t;
  void SetUp() override {
    t.FieldDefs().Add(u"ID", db::ftInteger);
    t.FieldDefs().Add(u"NOM", db::ftString, 40);
    t.FieldDefs().Add(u"REGLE", db::ftMemo);
    t.FieldDefs().Add(u"RESULTAT", db::ftString, 40);
    t.FieldDefs().Add(u"AGE", db::ftInteger);
    // ID is the active index, which lets keys be given as a bare value, as in NOM;42 or
    // ChercherCle(t, u"43").
    t.IndexDefs().Add(u"IxId", u"ID", {});
    t.SetIndexName(u"IxId");
    t.Open();
    // Each row holds its rule differently: in REGLE, in RESULTAT with a marker in REGLE pointing
    // there, and in REGLE with a trailing zero character.
    Ajouter(41, u"Dupont", u"2*21", u"", u"30");
    Ajouter(42, u"Durand", u"#CHAMP_DESTINATION", u"5+5", u"40");
    Ajouter(43, u"Martin", String(u"1+1") + u'\0', u"", u"50");
    // The appends leave the table on the last row; a code without a key reads the current row,
    // expected to be 41.
    t.First();
  }
  void Ajouter(int id, const String& nom, const String& regle, const String& resultat, const String& age) {
    t.Append();
    t.FieldByName(u"ID").SetAsString(rtl::IntToStr(id));
    t.FieldByName(u"NOM").SetAsString(nom);
    t.FieldByName(u"REGLE").SetAsString(regle);
    t.FieldByName(u"RESULTAT").SetAsString(resultat);
    t.FieldByName(u"AGE").SetAsString(age);
    t.Post();
  }
};

TEST_F(FusionFixture, FusionDesRubriques) {
  TCRubrique r;
  r.TypeChamp = tcAlphaNum;
  r.AttribuerDonnees(&t);
  r.SetCode(u"NOM");
  r.Evaluer();
  EXPECT_EQ(r.Caption, u"Dupont");
  // Setting the key appends it to the code, and evaluating then moves the shared table to row 42.
  // Changing the field afterwards keeps that key.
  r.SetCleDeFusion(u"42");
  EXPECT_EQ(r.Code(), u"NOM;42");
  r.Evaluer();
  EXPECT_EQ(r.Caption, u"Durand");
  EXPECT_EQ(t.FieldByName(u"ID").AsString(), u"42");
  r.SetChampDeFusion(u"AGE");
  EXPECT_EQ(r.Code(), u"AGE;42");
  r.Evaluer();
  EXPECT_EQ(r.EnChaine(), u"40");

  // Each failure shows the marker, clears the value and goes on.
  for (const char16_t* code : {u"NOM;99", u"INCONNU", u"INCONNU;41"}) {
    SCOPED_TRACE(rtl::ToUtf8(code));
    r.SetCode(code);
    // An old value is planted first, so that the empty result proves the failure cleared it.
    r.SetEnChaine(u"ancien");
    EXPECT_NO_THROW(r.Evaluer());
    EXPECT_EQ(r.Caption, u"#CHAMP");
    EXPECT_EQ(r.EnChaine(), u"");
  }
  TCRubrique sansDonnees;
  sansDonnees.SetCode(u"NOM");
  sansDonnees.Evaluer();
  EXPECT_EQ(sansDonnees.Caption, u"#CHAMP");
  EXPECT_TRUE(r.ExigeDonnees());
}

TEST_F(FusionFixture, EcritureEnRetour) {
  TCRubrique r;
  r.AttribuerDonnees(&t);
  r.SetCode(u"NOM;43");
  r.SetEnChaine(u"Martinez");
  r.MAJDonnees();
  EXPECT_EQ(t.State(), db::dsBrowse);
  // The row is looked up again by key, so the check doesn't depend on where the write left the
  // table.
  ASSERT_TRUE(ChercherCle(t, u"43"));
  EXPECT_EQ(t.FieldByName(u"NOM").AsString(), u"Martinez");

  // A value the field refuses: the edit is cancelled and nothing passes on.
  r.SetCode(u"AGE;43");
  r.SetEnChaine(u"abc");
  EXPECT_NO_THROW(r.MAJDonnees());
  EXPECT_EQ(t.State(), db::dsBrowse);
  EXPECT_EQ(t.FieldByName(u"AGE").AsString(), u"50");
  // Positioning failures do pass on.
  r.SetCode(u"AGE;99");
  EXPECT_ANY_THROW(r.MAJDonnees());

  TCCalculDyna c;
  c.AttribuerDonnees(&t);
  // Unlike in TCRubrique, this leaves the code alone: it names the column holding the rule, while
  // the code names the answer's field. Row 41 gives 2*21, and 42 is written to RESULTAT.
  c.SetChampDeFusion(u"REGLE");
  c.SetCode(u"RESULTAT;41");
  c.Evaluer();
  EXPECT_EQ(c.EnChaine(), u"42");
  c.MAJDonnees();
  ASSERT_TRUE(ChercherCle(t, u"41"));
  EXPECT_EQ(t.FieldByName(u"RESULTAT").AsString(), u"42");
}

TEST_F(FusionFixture, SaisieAnnuleeEtModifie) {
  TCBande bande;
  TCRubrique r;
  r.SetBandeMere(&bande);
  r.SetEnChaine(u"12");
  // Cancelling resets a numeric value to 0 and other text to empty. The field ends unmodified
  // while its band stays marked as modified.
  r.AnnulerSaisie();
  EXPECT_EQ(r.EnChaine(), u"0");
  EXPECT_FALSE(r.Modifie());
  EXPECT_TRUE(bande.Modifie);
  r.SetEnChaine(u"abc");
  r.AnnulerSaisie();
  EXPECT_EQ(r.EnChaine(), u"");

  r.CouleurModif = canvas::RGB(255, 0, 0);
  r.SetModifie(true);
  EXPECT_EQ(r.Color, canvas::RGB(255, 0, 0));
  r.SetModifie(false);
  EXPECT_EQ(r.Color, canvas::RGB(173, 210, 191));
}

TEST_F(FusionFixture, FormulesDesDonnees) {
  TCCalculDyna c;
  EXPECT_FALSE(c.OperandeObligatoire);
  c.AttribuerDonnees(&t);
  c.SetChampDeFusion(u"REGLE");
  struct Cas {
    const char16_t* code;
    const char16_t* attendu;
  } cas[] = {
      {u"RESULTAT;41", u"42"},
      {u"RESULTAT;42", u"10"},  // the rule is in the answer field
      {u"RESULTAT;43", u"2"},   // a memo's trailing zero is not part of the rule
      {u"RESULTAT;99", u"#CHAMP"},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(rtl::ToUtf8(k.code));
    c.SetCode(k.code);
    c.SetEnChaine(u"0");
    c.Evaluer();
    EXPECT_EQ(c.Caption, k.attendu);
  }
  // The rule read from the table is used for the calculation without being stored as the field's
  // own.
  EXPECT_EQ(c.Regle(), u"");
  c.SetChampDeFusion(u"ABSENT");
  c.SetCode(u"RESULTAT;41");
  c.Evaluer();
  EXPECT_EQ(c.Caption, u"#CHAMP");
}

TEST(ChampEnregTest, CopierColler) {
  TCCalculDyna c;
  c.SetCode(u"RESULTAT;7");
  c.TypeChamp = tcMonnetaire;
  c.SetFormatPerso(u"xx");
  c.NiveauTab = ntModif;
  c.TypeCalcul = tcSomme;
  c.SetRegle(u"[a]+1");
  c.SetChampDeFusion(u"REGLE");
  c.SetBounds(10, 20, 30, 40);
  TCorpsEnreg corps = c.Copier();
  // Record sizes are fixed per field class, whatever the content; a changed size would break the
  // exchange with existing records.
  ASSERT_EQ(corps.size(), 1064u);
  TCCalculDyna lu;
  lu.Coller(corps.data(), corps.size());
  EXPECT_EQ(lu.Code(), u"RESULTAT;7");
  EXPECT_EQ(lu.TypeChamp, tcMonnetaire);
  EXPECT_EQ(lu.TypeChampOrg(), tcMonnetaire);
  EXPECT_EQ(lu.FormatPerso(), u"xx");
  EXPECT_EQ(lu.NiveauTab, ntModif);
  EXPECT_EQ(lu.TypeCalcul, tcSomme);
  // The rule was set with [a] and comes back in capitals.
  EXPECT_EQ(lu.Regle(), u"[A]+1");
  EXPECT_EQ(lu.ChampDeFusion(), u"REGLE");
  EXPECT_EQ(lu.Caption, u"[RESULTAT;7]");
  EXPECT_EQ(lu.EnChaine(), u"0");
  EXPECT_EQ(lu.Width, 30);

  // A stored caption that is not the code is the value.
  TCRubrique r;
  r.TailleChamp = 12;
  r.SetEnChaine(u"Durand");
  corps = r.Copier();
  ASSERT_EQ(corps.size(), 487u);
  TCRubrique rl;
  rl.Coller(corps.data(), corps.size());
  EXPECT_EQ(rl.EnChaine(), u"Durand");
  EXPECT_EQ(rl.TailleChamp, 12);

  TCSysteme s;
  EXPECT_EQ(s.TypeEnreg(), teSysteme);
  EXPECT_EQ(TCDyna().TypeEnreg(), teDyna);
  EXPECT_EQ(s.Copier().size(), 486u);

  // A rule of 512 characters fits; one more does not.
  TCCalcul k;
  k.SetCode(u"LONG");
  k.SetRegle(String(512, u'1'));
  corps = k.Copier();
  TCCalcul kl;
  kl.Coller(corps.data(), corps.size());
  EXPECT_EQ(kl.Regle().size(), 512u);
  // The setter accepts the long rule; the limit is enforced when the record is written.
  k.SetRegle(String(513, u'1'));
  try {
    k.Copier();
    ADD_FAILURE();
  } catch (const EMoteurImpression& e) {
    EXPECT_EQ(e.CodeErreur, ceAutreErreur);
    EXPECT_NE(e.Message().find(u"Formule mathématique trop longue [LONG]"), String::npos);
  }
  // The throwing copy assigned nothing, so corps still holds the valid record and only the
  // shortened size is refused.
  EXPECT_THROW(kl.Coller(corps.data(), 998), EMoteurImpression);
}

TEST(ChampMoteurTest, LiaisonEtFormatsVivants) {
  TImpressionQNE moteur;
  int dynas = 0;
  moteur.SurEvaluerDynas = [&](TCChampDynamique& c) {
    ++dynas;
    c.SetEnChaine(u"5");
  };
  moteur.SurRefsNonTrouvees = [](const String&) { return 2.0; };
  TCDyna d;
  d.RelierMoteur(moteur);
  d.Evaluer();
  EXPECT_EQ(dynas, 1);
  TCCalcul c;
  c.RelierMoteur(moteur);
  c.SetRegle(u"X*3");
  c.Evaluer();
  EXPECT_EQ(c.EnChaine(), u"6");
  TCRubrique r;
  r.SetCode(u"NOM;42");
  // Linking keeps the key in the code under taEnreg, but strips it under taNormal.
  moteur.Header.TypeAcces = taEnreg;
  r.RelierMoteur(moteur);
  EXPECT_EQ(r.Code(), u"NOM;42");
  moteur.Header.TypeAcces = taNormal;
  r.RelierMoteur(moteur);
  EXPECT_EQ(r.Code(), u"NOM");

  // tcvCts and tcvSansCts switch only the SansCts part of a monetary type, keeping SansZero and
  // Cpt; tcNumerique is left as it is.
  struct Cas {
    TTypeChamp depart;
    TTypeChampsVivants vivants;
    TTypeChamp attendu;
  } cas[] = {
      {tcMonnetaireSansCts, tcvCts, tcMonnetaire},
      {tcMonnetaireSansZeroEtCts, tcvCts, tcMonnetaireSansZero},
      {tcMonnetaireSansZeroEtCtsCpt, tcvCts, tcMonnetaireSansZeroCpt},
      {tcMonnetaireSansCtsCpt, tcvCts, tcMonnetaireCpt},
      {tcNumerique, tcvCts, tcNumerique},
      {tcMonnetaire, tcvSansCts, tcMonnetaireSansCts},
      {tcMonnetaireCpt, tcvSansCts, tcMonnetaireSansCtsCpt},
      {tcMonnetaireSansCts, tcvOrigine, tcNumerique},  // the format read from the file
  };
  for (const Cas& k : cas) {
    // A new field per case: assigning TypeChamp doesn't change the original type, so tcvOrigine
    // returns to the default, tcNumerique.
    TCDyna f;
    f.TypeChamp = k.depart;
    f.AppliquerTypeChampsVivants(k.vivants);
    EXPECT_EQ(f.TypeChamp, k.attendu) << int(k.depart) << " " << int(k.vivants);
  }
}

}  // namespace
