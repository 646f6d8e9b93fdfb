// The run time's exception hierarchy. Only the library boundary catches
// everything; it maps EOutOfMemory and EOSError to their statuses.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/rtl/String.h"

namespace rtl {

class Exception : public std::exception {
 public:
  explicit Exception(String message);
  ~Exception() override;
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;

  const String& Message() const { return message_; }
  void SetMessage(String m);
  const char* what() const noexcept override { return what_.c_str(); }

  // Return addresses captured when the exception was created, as offsets
  // from the load base of the module that holds them (empty when the
  // capture hook is not installed).
  const std::vector<uintptr_t>& StackInfo() const { return stack_; }
  std::vector<uintptr_t>& StackInfo() { return stack_; }

  // Installed by the base services at start-up to capture the call stack of
  // every exception created afterwards.
  using CaptureHook = void (*)(Exception&);
  static void SetCaptureHook(CaptureHook hook);

 private:
  String message_;
  std::string what_;
  std::vector<uintptr_t> stack_;
};

class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception(u"Mémoire insuffisante") {}
};

// A failed system call, with the system's error code.
class EOSError : public Exception {
 public:
  EOSError(String message, int32_t code) : Exception(std::move(message)), ErrorCode(code) {}
  int32_t ErrorCode;
};

class EConvertError : public Exception { using Exception::Exception; };
class ERangeError : public Exception { using Exception::Exception; };
class EIntOverflow : public Exception { using Exception::Exception; };
class EArgumentException : public Exception { using Exception::Exception; };
class EArgumentOutOfRangeException : public EArgumentException { using EArgumentException::EArgumentException; };
class EAbort : public Exception { using Exception::Exception; };
class EInOutError : public Exception {
 public:
  EInOutError(String message, int32_t code) : Exception(std::move(message)), ErrorCode(code) {}
  int32_t ErrorCode;
};
class EStreamError : public Exception { using Exception::Exception; };
class EFOpenError : public EStreamError { using EStreamError::EStreamError; };
class EFCreateError : public EStreamError { using EStreamError::EStreamError; };
class EReadError : public EStreamError { using EStreamError::EStreamError; };
class EWriteError : public EStreamError { using EStreamError::EStreamError; };

// The message of any exception as system text (std::exception's what() read
// as UTF-8 when it is not one of ours).
String ExceptionMessage(const std::exception& e);

// errno -> the EOSError a failed system call raises ("Erreur système. Code : %d. %s").
[[noreturn]] void RaiseLastOSError(int err);
[[noreturn]] void RaiseLastOSError();

}  // namespace rtl
