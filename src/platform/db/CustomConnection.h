// The class library's base of database connections (ADO, MySQL): what code
// that holds "some connection" may ask of it.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/rtl/String.h"

namespace db {

// Rows as a connection reads them, before a dataset takes them: a column's
// kind, its name as the engine gives it and, for texts, a size that holds
// every value read.
using ValeurBrute = std::variant<std::monostate, int64_t, double, rtl::String, std::string>;

enum class GenreColonne { Entier, GrandEntier, Reel, Monnaie, Texte, Memo, Booleen, DateHeure, Binaire };

struct ColonneResultat {
  rtl::String Nom;
  GenreColonne Genre = GenreColonne::Texte;
  int Taille = 0;
};

struct Resultat {
  std::vector<ColonneResultat> Colonnes;
  std::vector<std::vector<ValeurBrute>> Lignes;
};

class TCustomConnection {
 public:
  TCustomConnection() = default;
  virtual ~TCustomConnection() = default;
  TCustomConnection(const TCustomConnection&) = delete;
  TCustomConnection& operator=(const TCustomConnection&) = delete;

  // The class name, as messages about an unexpected kind of connection show it.
  virtual rtl::String ClassName() const = 0;
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual bool Connected() const = 0;
  void SetConnected(bool v) { v ? Open() : Close(); }

  const rtl::String& Name() const { return name_; }
  void SetName(rtl::StringView n) { name_.assign(n.data(), n.size()); }

 private:
  rtl::String name_;
};

}  // namespace db
