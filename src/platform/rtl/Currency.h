// Delphi's Currency: a fixed-point number with four decimals, held as an
// integer count of 1/10000. Report totals add up in it without drift.
#pragma once

#include <cmath>
#include <cstdint>
#include <compare>

namespace rtl {

class Currency {
 public:
  constexpr Currency() = default;
  static constexpr Currency FromRaw(int64_t units) {
    Currency c;
    c.v_ = units;
    return c;
  }
  // Rounds to the nearest 1/10000, ties to even, as the FPU stores a Currency.
  static Currency FromDouble(double d) {
    double scaled = std::nearbyint(d * 10000.0);
    return FromRaw(static_cast<int64_t>(scaled));
  }
  static constexpr Currency FromInt(int64_t i) { return FromRaw(i * 10000); }

  constexpr int64_t Raw() const { return v_; }
  double ToDouble() const { return static_cast<double>(v_) / 10000.0; }

  constexpr Currency operator+(Currency o) const { return FromRaw(v_ + o.v_); }
  constexpr Currency operator-(Currency o) const { return FromRaw(v_ - o.v_); }
  constexpr Currency operator-() const { return FromRaw(-v_); }
  Currency& operator+=(Currency o) {
    v_ += o.v_;
    return *this;
  }
  Currency& operator-=(Currency o) {
    v_ -= o.v_;
    return *this;
  }
  constexpr auto operator<=>(const Currency&) const = default;

 private:
  int64_t v_ = 0;
};

}  // namespace rtl

using Currency = rtl::Currency;
