// Registry settings: one string (ZYMRegistre) and the typed values of one
// key loaded and saved whole (TRegistre).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/registry/Registre.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"

class EGestionRegistre : public rtl::Exception {
  using rtl::Exception::Exception;
};

class ZYMRegistre {
 public:
  ZYMRegistre() = delete;
  // The string value Entree of the key CleLocale; empty when the key or the value is absent.
  static String Lire(registry::HKEY CleGlobale, rtl::StringView CleLocale, rtl::StringView Entree);
  // Creates the key when missing.
  static void Ecrire(registry::HKEY CleGlobale, rtl::StringView CleLocale, rtl::StringView Entree,
                     rtl::StringView Valeur);
};

// One value of a key, read and written as any of the three types.
class TValReg {
 public:
  explicit TValReg(String Nom) : FNom(std::move(Nom)) {}
  virtual ~TValReg() = default;
  TValReg(const TValReg&) = delete;
  TValReg& operator=(const TValReg&) = delete;

  const String& Nom() const { return FNom; }

  virtual String GetAsString() const = 0;
  virtual void SetAsString(rtl::StringView Valeur) = 0;
  virtual int32_t GetAsInteger() const = 0;
  virtual void SetAsInteger(int32_t Valeur) = 0;
  virtual bool GetAsBoolean() const = 0;
  virtual void SetAsBoolean(bool Valeur) = 0;
  // Writes the value under its name into the open key.
  virtual void EcrireValeur(registry::TRegistry& Registre) const = 0;

  String AsString() const { return GetAsString(); }
  int32_t AsInteger() const { return GetAsInteger(); }
  bool AsBoolean() const { return GetAsBoolean(); }

 protected:
  String FNom;
};

class TValRegString : public TValReg {
 public:
  TValRegString(String Nom, String Valeur) : TValReg(std::move(Nom)), FValeur(std::move(Valeur)) {}
  String GetAsString() const override;
  void SetAsString(rtl::StringView Valeur) override;
  int32_t GetAsInteger() const override;
  void SetAsInteger(int32_t Valeur) override;
  bool GetAsBoolean() const override;
  void SetAsBoolean(bool Valeur) override;
  void EcrireValeur(registry::TRegistry& Registre) const override;

 private:
  String FValeur;
};

class TValRegInteger : public TValReg {
 public:
  TValRegInteger(String Nom, int32_t Valeur) : TValReg(std::move(Nom)), FValeur(Valeur) {}
  String GetAsString() const override;
  void SetAsString(rtl::StringView Valeur) override;
  int32_t GetAsInteger() const override;
  void SetAsInteger(int32_t Valeur) override;
  bool GetAsBoolean() const override;
  void SetAsBoolean(bool Valeur) override;
  void EcrireValeur(registry::TRegistry& Registre) const override;

 private:
  int32_t FValeur;
};

class TValRegBoolean : public TValReg {
 public:
  TValRegBoolean(String Nom, bool Valeur) : TValReg(std::move(Nom)), FValeur(Valeur) {}
  String GetAsString() const override;
  void SetAsString(rtl::StringView Valeur) override;
  int32_t GetAsInteger() const override;
  void SetAsInteger(int32_t Valeur) override;
  bool GetAsBoolean() const override;
  void SetAsBoolean(bool Valeur) override;
  void EcrireValeur(registry::TRegistry& Registre) const override;

 private:
  bool FValeur;
};

// The typed values of one registry key (by default the current user's
// "Software\VELUN-MORIT"), in load or creation order. Its owner holds it.
class TRegistre {
 public:
  TRegistre();
  ~TRegistre();
  TRegistre(const TRegistre&) = delete;
  TRegistre& operator=(const TRegistre&) = delete;

  registry::HKEY RootKey() const { return FRootKey; }
  void SetRootKey(registry::HKEY Valeur) { FRootKey = Valeur; }
  const String& Chemin() const { return FChemin; }
  void SetChemin(rtl::StringView Valeur) { FChemin = String(Valeur); }

  bool Existe(rtl::StringView Nom) const;
  // The value named Nom whatever its type; when absent, a new value of the
  // type of Defaut holding Defaut.
  TValReg& Champ(rtl::StringView Nom, rtl::StringView Defaut);
  TValReg& Champ(rtl::StringView Nom, const char16_t* Defaut) { return Champ(Nom, rtl::StringView(Defaut)); }
  TValReg& Champ(rtl::StringView Nom, int32_t Defaut);
  TValReg& Champ(rtl::StringView Nom, bool Defaut);

  // Replaces the values by those of the key (created when missing): strings
  // and integers; values of other types are left out.
  void Charger();
  // Writes every value at once, in list order; other values of the key stay.
  void Enregistrer();

  int Count() const { return static_cast<int>(FValeurs.size()); }
  TValReg& Valeur(int Index) const { return *FValeurs.at(static_cast<size_t>(Index)); }

 private:
  int IndexValeur(rtl::StringView Nom) const;
  int AjouterValeur(rtl::StringView Nom, rtl::StringView Valeur);
  int AjouterValeur(rtl::StringView Nom, int32_t Valeur);
  int AjouterValeur(rtl::StringView Nom, bool Valeur);
  void Ouvrir(registry::TRegistry& r) const;

  registry::HKEY FRootKey = registry::HKEY_CURRENT_USER;
  String FChemin = u"Software\\VELUN-MORIT";
  std::vector<std::unique_ptr<TValReg>> FValeurs;
};
