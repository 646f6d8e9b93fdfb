// Delphi's "set of" an enumeration: a small bit set keyed by the enum.
#pragma once

#include <bitset>
#include <initializer_list>

namespace rtl {

template <typename E, unsigned N = 64>
class Set {
 public:
  Set() = default;
  Set(std::initializer_list<E> items) {
    for (E e : items) Include(e);
  }
  void Include(E e) { bits_.set(static_cast<unsigned>(e)); }
  void Exclude(E e) { bits_.reset(static_cast<unsigned>(e)); }
  bool Contains(E e) const { return bits_.test(static_cast<unsigned>(e)); }
  bool Empty() const { return bits_.none(); }
  size_t Count() const { return bits_.count(); }
  bool operator==(const Set&) const = default;

 private:
  std::bitset<N> bits_;
};

}  // namespace rtl
