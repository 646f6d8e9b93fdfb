/*
 * Runs the units' start-up calls in a fixed order, and their shutdown calls in the reverse order
 * for the units that have both. The log comes up first and goes down last, so it is there for the
 * units in between. Some units appear in one list only, so a new unit must be placed in each list
 * it needs.
 */
#include "library/Demarrage.h"

#include "base/U_Scellio.h"
#include "base/U_Test.h"
#include "base/U_UtilsDivers.h"
#include "base/U_ZYMException.h"
#include "base/U_ZYMLog.h"
#include "base/U_ZYMParametre.h"
#include "base/uEncryptedZipFile.h"
#include "layout/U_Chart.h"
#include "layout/U_Commentaire.h"
#include "layout/U_CreationComposants.h"
#include "layout/U_FichiersEditeur.h"
#include "layout/U_Impression.h"
#include "library/U_MoteurEditionDsn.h"
#include "platform/mysql/MySQLDAC.h"
#include "ui/D_Theme.h"
#include "ui/U_FicheMacro.h"
#include "ui/U_GestionCouleurs.h"
#include "ui/U_ZYMCreerFiches.h"
#include "ui/U_ZYMLangue.h"
#include "ui/d_rtf.h"
#include "ui/U_XPBitBtn.h"
#include "ui/kvTHEMES.h"

namespace library {

// Each unit that needs a start-up adds its call here, in dependency order.
void DemarrerUnites() {
  U_ZYMLog_Initialiser();
  U_ZYMException_Initialiser();
  U_ZYMParametre_Initialiser();
  U_Test_Initialiser();
  U_UtilsDivers_Initialiser();
  U_FicheMacro_Initialiser();
  // The theme library is loaded only on request and ahead of the two theme and colour units below;
  // its shutdown call is made in either case.
  if (ChargementThemesDemande) ChargerBibliothequeThemes();
  U_GestionCouleurs_Initialiser();
  D_Theme_Initialiser();
  d_rtf_Initialiser();
  U_ZYMLangue_Initialiser();
  U_ZYMCreerFiches_Initialiser();
  TDataModuleRTF::ObtenirInstance().Initialiser();
  uEncryptedZipFile_Initialiser();
  mysqlc::MySQLDAC_Initialiser();
  U_Impression_Initialiser();
  U_CreationComposants_Initialiser();
  U_FichiersEditeur_Initialiser();
  U_Commentaire_Initialiser();
  U_Chart_Initialiser();
  // Has to follow the log's start-up: it asks ZYMLog whether a file is already open before it
  // opens one.
  U_MoteurEditionDsn_Initialiser();
}

void ArreterUnites() {
  U_Chart_Finaliser();
  U_Commentaire_Finaliser();
  U_FichiersEditeur_Finaliser();
  U_CreationComposants_Finaliser();
  U_Impression_Finaliser();
  mysqlc::MySQLDAC_Finaliser();
  // Has no counterpart in the start-up list, like U_XPBitBtn further down.
  U_Scellio_Finaliser();
  U_ZYMCreerFiches_Finaliser();
  U_ZYMLangue_Finaliser();
  d_rtf_Finaliser();
  D_Theme_Finaliser();
  kvTHEMES_Finaliser();
  U_XPBitBtn_Finaliser();
  U_FicheMacro_Finaliser();
  U_Test_Finaliser();
  U_ZYMParametre_Finaliser();
  U_ZYMException_Finaliser();
  U_ZYMLog_Finaliser();
}

}  // namespace library
