// Macro playback: a script named on the command line drives the windows,
// block by block ("#" + window name), so that a whole treatment runs
// unattended; a control file lets an operator pause or stop the run, and the
// run writes a report. Every window of the framework derives from TFicheMacro.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/rtl/String.h"
#include "platform/vcl/Printers.h"
#include "platform/winapi/Processus.h"
#include "ui/E_QRTexte.h"
#include "ui/U_ZYMForm.h"

// Process-wide playback state. MacroEnCours() (base/U_Test.h) tells whether a
// script is playing: one is loaded and IndexMacro is below its line count.
inline std::unique_ptr<std::vector<String>> ScriptMacro;
inline int IndexMacro = 0;
inline int DelaiMacro = 100;  // milliseconds after each component command
inline bool NomsActifs = false;
inline std::unique_ptr<TQRTexte> CompteRenduMacro;

inline constexpr uint32_t WM_MACRO_RESULTAT = vcl::WM_USER + 0x100;

// The control file in the user's temporary folder: "STOP", "PAUSE" or "LECTURE".
String FichierControleMacro();

void ChargerMacro(const std::optional<String>& Fichier = std::nullopt);
void AjouterCompteRendu(const String& Texte);
void ArreterMacro(const String& Texte);
void ImprimerCompteRendu();
bool LireParametreMacro(const String& Mot, String& Valeur);
bool ExecuterDialogueImpression(vcl::TPrintDialog& Dialogue);
// The source's dataset put in edit mode unless already editing or inserting;
// false without a dataset.
bool MettreEnEdition(vcl::TDataSource* Source);

// What "EXECUTER" runs: a class registered by name, created with no
// argument, executed once and freed.
class TExecutableMacro {
 public:
  virtual ~TExecutableMacro() = default;
  virtual void Executer() = 0;
};
using TFabriqueExecutableMacro = std::function<std::unique_ptr<TExecutableMacro>()>;
void RecenserClasseMacro(const String& NomClasse, TFabriqueExecutableMacro Fabrique);
void OublierClasseMacro(const String& NomClasse);

// "SQL" lines: the logical database by name and the statement. The data
// layer installs the executor; without one the line fails.
using TExecuteurSQLMacro = std::function<void(const String& Base, const String& Requete)>;
void DefinirExecuteurSQLMacro(TExecuteurSQLMacro Executeur);

// The run's waits (DelaiMacro, pause polling); tests replace it.
using TAttenteMacro = std::function<void(int Millisecondes)>;
void DefinirAttenteMacro(TAttenteMacro Attente);

// Ends the host process given to ExecuterMacro once the last line is consumed.
using TTerminaisonProcessus = std::function<void(winapi::THandle)>;
void DefinirTerminaisonProcessus(TTerminaisonProcessus Terminaison);

class TFicheMacro : public TZYMForm {
 public:
  explicit TFicheMacro(vcl::TComponent* AOwner);
  String ClassName() const override { return u"TFicheMacro"; }

  bool GererMacros = true;
  bool Activation = false;

  void ExecuterMacro(winapi::THandle HandleVLRMacro = 0);

  void WndProc(uint32_t Msg, intptr_t WParam) override;
  void KeyDown(uint16_t& Key) override;

 protected:
  void DoShow() override;
  void Activate() override;
  // The panel colour and the names shown as help, on the window's own
  // components; each component is adapted once.
  void AppliquerCouleurEtNoms();

 private:
  void ExecuterLigneComposant(const String& Ligne);
  std::unordered_set<const vcl::TComponent*> adaptes_;
};

void U_FicheMacro_Initialiser();
void U_FicheMacro_Finaliser();
