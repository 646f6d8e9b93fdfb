// The fifteen exports. Placeholder until the boundary is built: every call
// fails cleanly.
#include "ZymEditionDsn.h"

namespace {
// Gives 1, the status TGestionErreur also uses for a failure without a code of its own, so a host
// that tests for nonzero sees a failure.
uint32_t NonDisponible() { return 1; }
}  // namespace

extern "C" {
// C linkage keeps the exported names unmangled and rules out overloads, hence a separate name for
// the Jet and the MySQL form.
uint32_t CreerMoteurEditionJet(const char16_t*, const char16_t*, const char16_t*, const char16_t*, const char16_t*) { return NonDisponible(); }
uint32_t CreerMoteurEditionMySql(const char16_t*, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                                 const char16_t*, const char16_t*, const char16_t*, const char16_t*, const char16_t*) { return NonDisponible(); }
// Gives 0, the value SetPasDErreur stands for: no engine is held here, so there is nothing to
// free.
uint32_t LibererMoteurEdition(void) { return 0; }
// Leaves the caller's buffer untouched, so its content must not be read as a message.
int32_t RetournerMessageErreur(uint8_t*, int32_t, int32_t) { return 0; }
uint32_t EditerListeErreursDeclaration(int64_t, const char16_t*, const char16_t*) { return NonDisponible(); }
uint32_t EditerFichierDsn(const char16_t*, const char16_t*) { return NonDisponible(); }
// The identifier and file name are followed by fifteen int32_t flags, as many as
// SectionsDepuisIndicateurs takes. They share one type, so two swapped flags still compile.
uint32_t EditerSynthese(int64_t, const char16_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                        int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return NonDisponible(); }
uint32_t EditerTotalCotisations(int64_t, const char16_t*, const char16_t*, const char16_t*, const char16_t*, const char16_t*) { return NonDisponible(); }
uint32_t EditerDetailCotisations(int64_t, const char16_t*, const char16_t*, const char16_t*, const char16_t*, const char16_t*) { return NonDisponible(); }
uint32_t EditerCotisationsParSalarie(int64_t, const char16_t*, const char16_t*, const char16_t*, const char16_t*, int32_t, const char16_t*) { return NonDisponible(); }
uint32_t EditerRemunerationAnnuelle(int64_t, int64_t, int32_t, const char16_t*) { return NonDisponible(); }
uint32_t EditerPaiementsDeclaration(int64_t, const char16_t*) { return NonDisponible(); }
uint32_t EditerPrelevementALaSource(int64_t, const char16_t*, const char16_t*, const char16_t*, int32_t, const char16_t*) { return NonDisponible(); }
uint32_t EditerHonoraires(int64_t, const char16_t*) { return NonDisponible(); }
uint32_t EditerXmlActivitePartielle(const char16_t*, const char16_t*) { return NonDisponible(); }
}
