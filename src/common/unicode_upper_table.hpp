#pragma once
// The one-to-one upper-case mappings of Unicode as ranges (generated: unicode_upper_table.cpp).
#include <cstddef>
#include <cstdint>

namespace marlowick::unicode {

// Code points start, start + step, ... (count of them) map to themselves plus delta.
struct UpperRange {
  char32_t start;
  uint16_t count;
  uint8_t step;
  int32_t delta;
};

// Sorted by start; the ranges do not overlap.
extern const UpperRange kUpperRanges[];
extern const size_t kUpperRangeCount;

}  // namespace marlowick::unicode
