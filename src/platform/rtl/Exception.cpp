/*
 * Builds exceptions with their text in both the run time's String and UTF-8, and turns system
 * error codes into EOSError. Each newly built exception is passed to the capture hook, if
 * installed, to record its call stack.
 */
#include "platform/rtl/Exception.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/rtl/Format.h"

namespace rtl {

namespace {
std::atomic<Exception::CaptureHook> g_capture{nullptr};
}

Exception::Exception(String message) : message_(std::move(message)), what_(ToUtf8(message_)) {
  // Members are already initialised here, so the hook can fill StackInfo, but the derived class is
  // not yet built.
  if (auto hook = g_capture.load(std::memory_order_acquire)) {
    try {
      hook(*this);
    } catch (...) {
      // A failed capture must never replace the failure being raised.
      stack_.clear();
    }
  }
}

Exception::~Exception() = default;

void Exception::SetMessage(String m) {
  message_ = std::move(m);
  what_ = ToUtf8(message_);
}

void Exception::SetCaptureHook(CaptureHook hook) { g_capture.store(hook, std::memory_order_release); }

String ExceptionMessage(const std::exception& e) {
  if (auto* ours = dynamic_cast<const Exception*>(&e)) return ours->Message();
  if (dynamic_cast<const std::bad_alloc*>(&e)) return u"Mémoire insuffisante";
  return FromUtf8(e.what());
}

void RaiseLastOSError(int err) {
  char buf[256];
  // This strerror_r returns the text's address, which need not be buf.
  const char* text = strerror_r(err, buf, sizeof buf);
  throw EOSError(Format(u"Erreur système. Code : %d.\n%s", {err, FromUtf8(text)}), err);
}

void RaiseLastOSError() { RaiseLastOSError(errno); }

}  // namespace rtl
