// Translation of interface texts through a dictionary that the application
// provides. Language 0 is the source language: no dictionary is needed.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/db/DataSet.h"
#include "platform/rtl/String.h"

// Gives the dictionary rows: context, source text, then one column per
// language (language 1 first). Freed once the dictionary is loaded.
class TZYMSourceDictionnaire {
 public:
  virtual ~TZYMSourceDictionnaire() = default;
  virtual db::TDataSet& DataSet() = 0;
};

// A source over a dataset it owns (opened when read).
class TZYMSourceDictionnaireDataSet : public TZYMSourceDictionnaire {
 public:
  explicit TZYMSourceDictionnaireDataSet(std::unique_ptr<db::TDataSet> DataSet) : dataset_(std::move(DataSet)) {}
  db::TDataSet& DataSet() override { return *dataset_; }

 private:
  std::unique_ptr<db::TDataSet> dataset_;
};

class ZYMLangue {
 public:
  ZYMLangue() = delete;

  static String Traduire(const String& Contexte, const String& Chaine, uint8_t Langue);

  // Set by the application before the first translation; this library sets none.
  static void DefinirSourceDictionnaire(std::unique_ptr<TZYMSourceDictionnaire> Source);
  static bool DictionnaireCharge();
  // Forgets the loaded dictionary and the source (unload, tests).
  static void Liberer();
  // Lower case, trimmed, line breaks removed: how source texts are compared.
  static String Normaliser(const String& Chaine);
};

void U_ZYMLangue_Initialiser();
void U_ZYMLangue_Finaliser();
