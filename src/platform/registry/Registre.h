// The registry, kept in two hive files in the .reg text form ("Windows
// Registry Editor Version 5.00"): the current user's under
// $XDG_CONFIG_HOME/velun-morit/HKCU.reg, the machine's under
// /etc/velun-morit/HKLM.reg (the classes root lives in the machine hive under
// SOFTWARE\Classes). ZYM_REGISTRY_DIR, or DefinirRepertoire, moves both into
// one folder. Key paths and value names are compared without case and keep
// the case they were created with. Every write reads, changes and renames the
// hive into place under a lock, so processes sharing it lose nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"

namespace registry {

using HKEY = uint32_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;

// Value types as stored.
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;
inline constexpr uint32_t REG_MULTI_SZ = 7;
inline constexpr uint32_t REG_QWORD = 11;

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

class ERegistryException : public rtl::Exception {
  using rtl::Exception::Exception;
};

// Folder holding both hives; empty goes back to the defaults (or ZYM_REGISTRY_DIR).
void DefinirRepertoire(const std::string& repertoire);
// The hive file behind a root key; empty for a root that has none here.
std::string FichierRuche(HKEY racine);

// One open key, as the run time's registry object: OpenKey, then reads and writes.
class TRegistry {
 public:
  TRegistry();
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  HKEY RootKey = HKEY_CURRENT_USER;
  // Writes always reach the hive at once; kept for callers that set it.
  bool LazyWrite = true;

  // A key beginning with "\" is taken from the root, otherwise from the open key.
  bool OpenKey(rtl::StringView Key, bool CanCreate);
  bool OpenKeyReadOnly(rtl::StringView Key);
  void CloseKey();
  const String& CurrentPath() const { return chemin_; }
  bool KeyExists(rtl::StringView Key);
  bool CreateKey(rtl::StringView Key);
  bool DeleteKey(rtl::StringView Key);

  bool ValueExists(rtl::StringView Name);
  std::vector<String> GetValueNames();
  std::vector<String> GetKeyNames();
  TRegDataType GetDataType(rtl::StringView Name);
  uint32_t GetRawType(rtl::StringView Name);  // 0 when absent

  // An absent value reads as ""; an integer or binary one raises ERegistryException.
  String ReadString(rtl::StringView Name);
  // An absent value or one of another type raises ERegistryException.
  int32_t ReadInteger(rtl::StringView Name);
  bool ReadBool(rtl::StringView Name);
  std::vector<uint8_t> ReadBinaryData(rtl::StringView Name);

  void WriteString(rtl::StringView Name, rtl::StringView Value);
  void WriteExpandString(rtl::StringView Name, rtl::StringView Value);
  void WriteInteger(rtl::StringView Name, int32_t Value);
  void WriteBool(rtl::StringView Name, bool Value);
  void WriteBinaryData(rtl::StringView Name, const std::vector<uint8_t>& Value);
  bool DeleteValue(rtl::StringView Name);

 private:
  String Absolu(rtl::StringView key) const;
  void Ecrire(rtl::StringView nom, uint32_t type, String texte, uint32_t dword, std::vector<uint8_t> octets);

  bool ouvert_ = false;
  bool lectureSeule_ = false;
  String chemin_;  // of the open key, under the root, without a leading "\"
};

}  // namespace registry
