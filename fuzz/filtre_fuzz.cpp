// Filter texts of the datasets: any text either compiles and filters, or
// is refused with the dataset layer's error.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/memtable/MemTable.h"

// The table is built once and serves all inputs; only its filter changes between them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<memtable::TkbmMemTable> table = [] {
    auto t = std::make_unique<memtable::TkbmMemTable>();
    t->FieldDefs().Add(u"CODE", db::ftString, 10);
    t->FieldDefs().Add(u"NB", db::ftInteger);
    t->FieldDefs().Add(u"TAUX", db::ftFloat);
    t->FieldDefs().Add(u"ACTIF", db::ftBoolean);
    t->FieldDefs().Add(u"LE", db::ftDateTime);
    t->Open();
    // The three rows give filters a plain text, a text with a quote, nulls, a negative number and
    // fields left out at the end.
    t->AppendRecord({u"A", 1, 1.5, true});
    t->AppendRecord({u"b'c", 2, db::TValue(), false});
    t->AppendRecord({db::TValue(), db::TValue(), -3.0});
    return t;
  }();
  rtl::String text = rtl::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
  try {
    // Switched off first, so that the new text is not set while the filter of the previous input
    // is active.
    table->SetFiltered(false);
    table->SetFilter(text);
    table->SetFiltered(true);
    int n = 0;
    for (table->First(); !table->Eof(); table->Next()) ++n;
    // Under a filter, the count must equal the rows the walk meets.
    if (n != table->RecordCount()) __builtin_trap();
  } catch (const db::EDatabaseError&) {
  } catch (const rtl::Exception&) {
  }
  return 0;
}
