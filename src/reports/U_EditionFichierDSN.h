// The DSN file printout: every rubric of a DSN text file with its label from
// the norm, its value in words (dates as day/month/year, coded values with
// their labels) and a heading per block instance.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/memtable/MemTable.h"
#include "reports/U_LectureDsn.h"
#include "reports/U_ZymEdition.h"

class TEditionFichierDSN : public TZymEdition {
 public:
  TEditionFichierDSN();
  ~TEditionFichierDSN() override;

  String FichierDsn;
  // Set by the engine; the printout does not use it.
  int32_t PhaseDsn = 0;
  // The declaration whose order number was last read in the file, 0 when unknown.
  int32_t DsnId() const { return FDsnId; }

  memtable::TkbmMemTable& Table() { return *FTable; }

  static String FormaterDateDsn(const String& Valeur) { return TLectureDsn::FormaterDateDsn(Valeur); }

  enum class TTitreRecherche { trEtablissement, trSalarie };

 protected:
  void ChargerDonnees() override;
  void EvaluerChampDynamique(TCChampDynamique& Champ) override;
  String NomFichierModele() override;

  void LireFichierDsn();
  void AjouterLigneDsn(const String& Ligne);
  String TitreRupture(const String& Rubrique, const String& ValeurImprimee);
  String TitreEtablissementOuSalarie(const String& Valeur, TTitreRecherche Recherche);
  int32_t DsnIdParNumeroOrdre(const String& Numero);

 private:
  std::unique_ptr<memtable::TkbmMemTable> FTable;
  TLectureDsn FLecture;
  int32_t FDsnId = 0;
};
