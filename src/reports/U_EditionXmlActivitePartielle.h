// The list of employees of a partial-activity XML file: one line per
// employee, category and working-time arrangement shown with their labels.
// Reads no payroll table; only the page header asks the firm's name.
#pragma once

#include <memory>

#include "platform/rtl/StringList.h"
#include "reports/U_ZymEdition.h"

namespace memtable {
class TkbmMemTable;
}

struct TCodeValeur {
  const char16_t* Code;
  const char16_t* Valeur;
};

class TZymEditionXmlActivitePartielle : public TZymEdition {
 public:
  TZymEditionXmlActivitePartielle();
  ~TZymEditionXmlActivitePartielle() override;

  void Initialiser(const String& FichierXml);

  memtable::TkbmMemTable& Table() { return *FkbmMemTableDonnees; }
  // The header and footer values, name=value, once the data are loaded.
  const TStringList& EntetePiedPage() const { return *FEntetePiedPage; }
  // The page title of a file: its name without folder, "_" read as blanks.
  static String TitreFichier(const String& FichierXml);

 protected:
  void ChargerDonnees() override;
  void EvaluerChampDynamique(TCChampDynamique& Champ) override;
  void FiltrerBande(TCBande& Bande) override;
  String NomFichierModele() override;

 private:
  String Valeur(const String& Colonne, const String& Texte) const;

  String FFichierXml;
  std::unique_ptr<TStringList> FEntetePiedPage;
  std::unique_ptr<TStringList> FListeAmenagement;
  std::unique_ptr<TStringList> FListeCsp;
  std::unique_ptr<memtable::TkbmMemTable> FkbmMemTableDonnees;
};
