// The class library's base of database connections (ADO, MySQL): what code
// that holds "some connection" may ask of it.
#pragma once

#include "platform/rtl/String.h"

namespace db {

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
