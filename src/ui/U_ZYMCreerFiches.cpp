/*
 * Keeps the process-wide list of forms made on demand and frees them in the order they were
 * listed. The list holds addresses of the callers' variables, so those variables must still exist
 * when the forms are freed, be it by a direct call or through the destructor.
 */
#include "ui/U_ZYMCreerFiches.h"

#include <exception>

#include "base/U_Test.h"
#include "base/U_ZYMLog.h"
#include "platform/rtl/Format.h"

namespace {
std::unique_ptr<TZYMCreerFiches> g_creerFiches;
}

TZYMCreerFiches::~TZYMCreerFiches() { DetruireFiches(); }

void TZYMCreerFiches::TracerCreation(const String& NomClasse) {
  if (ZYMLog::EstActive()) ZYMLog::Ecrire(u"CreerFiche", NomClasse);
}

void TZYMCreerFiches::DetruireFiches() {
  for (size_t i = 0; i < FListeFiches.size(); ++i) {
    TVariableFiche& v = FListeFiches[i];
    String nom;
    try {
      vcl::TCustomForm* f = v.Lire();
      if (!f) continue;
      // The name is copied before the form is freed, because the catch block can no longer ask the
      // form for it.
      nom = f->Name;
      if (ZYMLog::EstActive()) ZYMLog::Ecrire(u"DetruireFiches", nom);
      v.Liberer();
    } catch (const std::exception& e) {
      String designation = nom.empty() ? rtl::Format(u"Fiche n°%d", {static_cast<int>(i)}) : nom;
      String message = rtl::Format(u"Erreur lors de la libération d'une fiche : \"%s\"", {designation});
      // Reporting can fail too; swallowing that failure lets the loop go on to the next form.
      try {
        ZYMLog::Signaler(message + u" " + rtl::FromUtf8(e.what()));
        ZymMessageDlg::Afficher(message, vcl::mtError, {vcl::mbOK});
      } catch (const std::exception&) {
      }
    }
  }
  FListeFiches.clear();
}

TZYMCreerFiches& ZYMCreerFiches() {
  if (!g_creerFiches) g_creerFiches = std::make_unique<TZYMCreerFiches>();
  return *g_creerFiches;
}

void U_ZYMCreerFiches_Initialiser() { g_creerFiches.reset(); }
void U_ZYMCreerFiches_Finaliser() { g_creerFiches.reset(); }
