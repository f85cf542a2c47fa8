#pragma once
// A host Boolean: 16 bits, True = -1, False = 0, and any other value a host may send (1, from a
// caller that writes C truth values). Flags are read by one of two explicit tests, because the
// operations differ in which they use: most take only exactly True as True, a few any non-zero.
#include <cstdint>

namespace marlowick {

class VbBool {
 public:
  constexpr VbBool() = default;
  constexpr explicit VbBool(int16_t raw) : raw_(raw) {}
  static constexpr VbBool fromBool(bool b) { return VbBool(b ? -1 : 0); }

  // Exactly True (-1): the test of most flags.
  constexpr bool isTrue() const { return raw_ == -1; }
  // Any non-zero value: the test of the few flags that take every truthy value.
  constexpr bool isNonZero() const { return raw_ != 0; }
  constexpr int16_t raw() const { return raw_; }

  friend constexpr bool operator==(VbBool, VbBool) = default;

 private:
  int16_t raw_ = 0;
};

inline constexpr VbBool VbTrue{-1};
inline constexpr VbBool VbFalse{0};

}  // namespace marlowick
