// Jet SQL as the Jet provider would parse it, rewritten for the SQLite
// database that stands in for a Jet file.
#pragma once

#include <sqlite3.h>

#include <utility>
#include <vector>

#include "platform/rtl/String.h"

namespace ado {

using rtl::StringView;

// Rewrites one Jet order for SQLite: double-quoted and #date# literals become
// single-quoted ones, TRUE/FALSE 1/0, & a NULL-tolerant concatenation, TOP n a
// LIMIT of the SELECT it belongs to, DELETE * FROM a plain DELETE, Jet
// functions their registered counterparts. Raises EOleException on a Jet
// construct that has no SQLite form.
String TraduireJetVersSQLite(StringView jet);

// The tables of an order's FROM clauses with the alias each one takes there
// (the table itself when it has none): Jet names a column that several
// tables of a select give by its alias and its name ("BH.BH_ID").
std::vector<std::pair<String, String>> AliasDesTables(StringView jet);

// Registers the Jet functions the translation calls (jet_left, jet_nz...).
void EnregistrerFonctionsJet(sqlite3* db);

}  // namespace ado
