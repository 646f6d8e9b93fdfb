/*
 * Translates interface texts by looking up a context and a normalised source text in an in-memory
 * table. The first Traduire call that needs a dictionary copies the source dataset into that table
 * and then drops the source, and later calls only search the table. Both are globals of the unit,
 * so a source has to be set before that first call. Liberer empties both.
 */
#include "ui/U_ZYMLangue.h"

#include <exception>
#include <vector>

#include "base/U_ZYMException.h"
#include "base/U_ZYMLog.h"
#include "platform/memtable/MemTable.h"
#include "platform/rtl/Format.h"

namespace {

constexpr int kLongueurCle = 128;

std::unique_ptr<TZYMSourceDictionnaire> g_source;
std::unique_ptr<memtable::TkbmMemTable> g_dictionnaire;

void ChargerDictionnaire() {
  if (!g_source) throw EZYMException(u"ZYMLangue.Traduire()", u"Aucun dictionnaire de défini, traduction impossible !");
  db::TDataSet& src = g_source->DataSet();
  if (!src.Active()) src.Open();
  // The first two columns form the key, so a source with fewer cannot be indexed.
  if (src.FieldCount() < 2)
    throw EZYMException(u"ZYMLangue.Traduire()", u"Aucun dictionnaire de défini, traduction impossible !");
  auto table = std::make_unique<memtable::TkbmMemTable>();
  for (int i = 0; i < src.FieldCount(); ++i) {
    db::TField& f = src.Fields()[i];
    // Texts of any declared size: a short column must not cut a translation.
    table->FieldDefs().Add(f.FieldName(), db::ftWideString, 0);
  }
  String cle = src.Fields()[0].FieldName() + u";" + src.Fields()[1].FieldName();
  table->IndexDefs().Add(u"PrimaryKey", cle, {db::ixPrimary, db::ixUnique});
  table->Open();
  table->SetIndexName(u"PrimaryKey");
  // Rows are normalised as they are copied; a row whose normalised key is
  // already there is left out, as a cancelled edit would leave it unusable.
  const int n = src.FieldCount();
  src.First();
  while (!src.Eof()) {
    std::vector<String> valeurs(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) valeurs[static_cast<size_t>(i)] = src.Fields()[i].AsString();
    // Only the source text is normalised; the context is stored as given, and Traduire likewise
    // passes its context unchanged.
    valeurs[1] = ZYMLangue::Normaliser(valeurs[1]);
    table->Append();
    try {
      for (int i = 0; i < n; ++i) table->Fields()[i].SetAsString(valeurs[static_cast<size_t>(i)]);
      table->Post();
    } catch (const std::exception& e) {
      table->Cancel();
      ZYMLog::Signaler(rtl::Format(u"Erreur chargement dictionnaire (%s) : \"%s\"",
                                   {valeurs[0], rtl::FromUtf8(e.what())}));
    }
    src.Next();
  }
  // An exception that escapes before this point leaves the source in place and no dictionary, so
  // the next call tries the load again. src refers into the source and must not be used after the
  // reset.
  g_source.reset();
  g_dictionnaire = std::move(table);
}

}  // namespace

String ZYMLangue::Normaliser(const String& Chaine) {
  // Only CR LF pairs are removed and nothing replaces them: "Ab\r\nCd" gives "abcd", while a lone
  // LF inside the text stays.
  return rtl::StringReplaceAll(rtl::Trim(rtl::AnsiLowerCase(Chaine)), u"\r\n", u"");
}

String ZYMLangue::Traduire(const String& Contexte, const String& Chaine, uint8_t Langue) {
  // Returns before any load, so these two cases work without a source.
  if (Langue == 0 || Chaine.empty()) return Chaine;
  if (!g_dictionnaire) ChargerDictionnaire();
  memtable::TkbmMemTable& t = *g_dictionnaire;
  // Columns 0 and 1 hold the key, so language 1 reads column 2. With four columns, language 3 asks
  // for column 4 and the source text comes back.
  const int champ = Langue + 1;
  if (champ >= t.FieldCount()) return Chaine;
  String cle = Normaliser(Chaine).substr(0, kLongueurCle);
  if (!t.FindKey({db::TValue(Contexte), db::TValue(cle)})) return Chaine;
  String traduction = t.Fields()[champ].AsString();
  return traduction.empty() ? Chaine : traduction;
}

// A source set while a dictionary is loaded is not read. To change dictionary, call Liberer first
// and then this, since Liberer drops the source too.
void ZYMLangue::DefinirSourceDictionnaire(std::unique_ptr<TZYMSourceDictionnaire> Source) {
  g_source = std::move(Source);
}

bool ZYMLangue::DictionnaireCharge() { return g_dictionnaire != nullptr; }

void ZYMLangue::Liberer() {
  g_dictionnaire.reset();
  g_source.reset();
}

void U_ZYMLangue_Initialiser() { ZYMLangue::Liberer(); }
void U_ZYMLangue_Finaliser() { ZYMLangue::Liberer(); }
