/*
 * Checks text translation through a dictionary, first alone and then while the layout engine loads
 * a report. Entries come from an in-memory table handed over as the source; they are read when a
 * translation first needs them and then kept in state shared by all callers. That is why the
 * fixture frees the dictionary around each test and why a source has to be set before the first
 * real lookup.
 */
#include <gtest/gtest.h>

#include <memory>

#include "../layout/moteur_outils.h"
#include "base/U_ZYMException.h"
#include "layout/U_ChampDynamique.h"
#include "layout/U_CreationComposants.h"
#include "platform/memtable/MemTable.h"
#include "ui/U_ZYMLangue.h"

namespace {

struct Ligne {
  String contexte, texte, langue1, langue2;
};

// Values are written by position, so the order of the field definitions must match the order of
// the members of Ligne. The table's ownership passes to the returned source.
std::unique_ptr<TZYMSourceDictionnaire> Source(std::initializer_list<Ligne> lignes) {
  auto t = std::make_unique<memtable::TkbmMemTable>();
  t->FieldDefs().Add(u"DI_CONTEXTE", db::ftString, 40);
  t->FieldDefs().Add(u"DI_TEXTE", db::ftString, 255);
  t->FieldDefs().Add(u"DI_LANGUE1", db::ftString, 255);
  t->FieldDefs().Add(u"DI_LANGUE2", db::ftString, 255);
  t->Open();
  for (const Ligne& l : lignes) {
    t->Append();
    t->Fields()[0].SetAsString(l.contexte);
    t->Fields()[1].SetAsString(l.texte);
    t->Fields()[2].SetAsString(l.langue1);
    t->Fields()[3].SetAsString(l.langue2);
    t->Post();
  }
  return std::make_unique<TZYMSourceDictionnaireDataSet>(std::move(t));
}

class Langue : public ::testing::Test {
 protected:
  void SetUp() override { ZYMLangue::Liberer(); }
  void TearDown() override { ZYMLangue::Liberer(); }
};

TEST_F(Langue, SansLangueNiTexteAucunDictionnaireNestNecessaire) {
  // Language 0 returns the text untouched, line breaks and blanks included. Empty text also
  // returns early, so neither call needs a source.
  EXPECT_EQ(ZYMLangue::Traduire(u"ctx", u"  Texte\r\n tel quel ", 0), u"  Texte\r\n tel quel ");
  EXPECT_EQ(ZYMLangue::Traduire(u"ctx", u"", 1), u"");
  EXPECT_FALSE(ZYMLangue::DictionnaireCharge());
  try {
    ZYMLangue::Traduire(u"ctx", u"Bonjour", 1);
    FAIL() << "pas d'erreur";
  } catch (const EZYMException& e) {
    EXPECT_NE(e.Message().find(u"Aucun dictionnaire de défini, traduction impossible !"), String::npos);
  }
}

TEST_F(Langue, TraductionParContexteEtTexteNormalise) {
  String long200(200, u'a'), cle128(128, u'a');
  ZYMLangue::DefinirSourceDictionnaire(Source({
      {u"ETAT", u"  Bonjour\r\n Monde ", u"Hello World", u"Hallo Welt"},
      {u"ETAT", u"BONJOUR MONDE", u"doublon", u"doublon"},  // same key once normalised
      {u"ETAT", u"Vide", u"", u"Leer"},
      {u"AUTRE", u"Bonjour monde", u"Hi", u""},
      {u"ETAT", cle128, u"long", u"lang"},
  }));
  // Lookup ignores case, outer blanks and line breaks, so the first two cases meet the same entry.
  // On duplicate keys the first row wins, hence Hello World and not doublon. When no translation
  // is found, or it is empty, the original text comes back.
  struct Cas {
    const char16_t* contexte;
    String texte;
    uint8_t langue;
    String attendu;
  } cas[] = {
      {u"ETAT", u"bonjour monde", 1, u"Hello World"},
      {u"ETAT", u" BONJOUR \r\nMONDE\r\n", 2, u"Hallo Welt"},
      {u"AUTRE", u"Bonjour Monde", 1, u"Hi"},
      {u"AUTRE", u"Bonjour Monde", 2, u"Bonjour Monde"},  // empty translation
      {u"ETAT", u"Vide", 1, u"Vide"},
      {u"ETAT", u"vide", 2, u"Leer"},
      {u"INCONNU", u"Bonjour monde", 1, u"Bonjour monde"},
      {u"ETAT", u"Absent", 1, u"Absent"},
      {u"ETAT", u"Bonjour monde", 7, u"Bonjour monde"},  // no column for that language
      {u"ETAT", long200, 1, u"long"},                    // the key keeps 128 characters
  };
  for (const Cas& c : cas)
    EXPECT_EQ(ZYMLangue::Traduire(c.contexte, c.texte, c.langue), c.attendu) << rtl::ToUtf8(c.texte);
  EXPECT_TRUE(ZYMLangue::DictionnaireCharge());
}

TEST_F(Langue, LeDictionnaireEstChargeUneFoisEtLaSourceLiberee) {
  ZYMLangue::DefinirSourceDictionnaire(Source({{u"C", u"Oui", u"Yes", u"Ja"}}));
  EXPECT_EQ(ZYMLangue::Traduire(u"C", u"Oui", 1), u"Yes");
  // A source set later is not read: the loaded dictionary stays.
  ZYMLangue::DefinirSourceDictionnaire(Source({{u"C", u"Oui", u"Si", u"Si"}}));
  EXPECT_EQ(ZYMLangue::Traduire(u"C", u"Oui", 2), u"Ja");
}

TEST_F(Langue, LeMoteurDeMiseEnPageTraduitLesLibellesSeulement) {
  ZYMLangue::DefinirSourceDictionnaire(Source({{u"QNE", u"Salarié", u"Employee", u""},
                                               {u"QNE", u"Code", u"Code EN", u""}}));
  TCLabel* libelle = nullptr;
  TCLabelCourt* court = nullptr;
  TCSysteme* systeme = nullptr;
  // The pointers are set each time a report is loaded and are used only while that report exists,
  // hence the inner scopes below.
  moteurtest::ChargeurMemoire chargeur([&](TImpressionQNE& m) {
    moteurtest::AjouterBande(m, tbHautDePage, 50);
    libelle = moteurtest::AjouterItem<TCLabel>(m, 0, 0, 50, 10);
    libelle->Caption = u"Salarié";
    court = moteurtest::AjouterItem<TCLabelCourt>(m, 0, 10, 50, 10);
    court->Caption = u"Sans traduction";
    systeme = moteurtest::AjouterItem<TCSysteme>(m, 0, 20, 50, 10);
    systeme->Caption = u"Code";
  });
  {
    TImpressionQNE m;
    m.Langue = 1;
    m.ContexteTraduction = u"QNE";
    m.Charger();
    EXPECT_EQ(libelle->Caption, u"Employee");
    EXPECT_EQ(court->Caption, u"Sans traduction");
    // Code has a dictionary entry, yet the system item keeps its caption. The short label stays as
    // it is because its text has no entry.
    EXPECT_EQ(systeme->Caption, u"Code");
  }
  ZYMLangue::Liberer();
  {
    // Language 0 needs no dictionary at all.
    TImpressionQNE m;
    m.Charger();
    EXPECT_EQ(libelle->Caption, u"Salarié");
  }
}

}  // namespace
