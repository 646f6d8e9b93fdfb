// A manual-reset event: once signalled it stays so until reset; any thread
// may wait on it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace winapi {

class TEvenement {
 public:
  void Signaler() {
    {
      std::lock_guard<std::mutex> l(m_);
      etat_ = true;
    }
    cv_.notify_all();
  }
  void Reinitialiser() {
    std::lock_guard<std::mutex> l(m_);
    etat_ = false;
  }
  bool EstSignale() const {
    std::lock_guard<std::mutex> l(m_);
    return etat_;
  }
  // True when signalled within the delay.
  bool Attendre(std::chrono::milliseconds Delai) {
    std::unique_lock<std::mutex> l(m_);
    return cv_.wait_for(l, Delai, [this] { return etat_; });
  }

 private:
  mutable std::mutex m_;
  std::condition_variable cv_;
  bool etat_ = false;
};

}  // namespace winapi
