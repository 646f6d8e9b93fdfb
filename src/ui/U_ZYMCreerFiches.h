// Forms created on demand into the caller's variables and freed together.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/vcl/Forms.h"

class TZYMCreerFiches {
 public:
  // A caller's variable: its address (identity), how to read it and how to
  // free its form and set it to none.
  struct TVariableFiche {
    const void* Adresse;
    std::function<vcl::TCustomForm*()> Lire;
    std::function<void()> Liberer;
  };

  TZYMCreerFiches() = default;
  ~TZYMCreerFiches();
  TZYMCreerFiches(const TZYMCreerFiches&) = delete;
  TZYMCreerFiches& operator=(const TZYMCreerFiches&) = delete;

  // A variable that already holds a form is left as it is (and not listed).
  // Otherwise a form of the class is made without owner into it; a failed
  // construction leaves it none and the error passes on.
  template <class T>
  void CreerFiche(T*& Fiche) {
    static_assert(std::is_base_of_v<vcl::TCustomForm, T>);
    if (Fiche) {
      TracerCreation(Fiche->ClassName());
      return;
    }
    try {
      Fiche = std::make_unique<T>(nullptr).release();
    } catch (...) {
      Fiche = nullptr;
      throw;
    }
    TracerCreation(Fiche->ClassName());
    T** adresse = &Fiche;
    FListeFiches.push_back({adresse, [adresse]() -> vcl::TCustomForm* { return *adresse; },
                            [adresse]() {
                              std::unique_ptr<T> f(*adresse);
                              *adresse = nullptr;
                            }});
  }

  // Frees every listed variable's form, going on after a failure (logged
  // and shown), then empties the list.
  void DetruireFiches();

  const std::vector<TVariableFiche>& ListeFiches() const { return FListeFiches; }

 private:
  static void TracerCreation(const String& NomClasse);
  std::vector<TVariableFiche> FListeFiches;
};

// The process-wide object, made on first use and freed at unload.
TZYMCreerFiches& ZYMCreerFiches();

void U_ZYMCreerFiches_Initialiser();
void U_ZYMCreerFiches_Finaliser();
