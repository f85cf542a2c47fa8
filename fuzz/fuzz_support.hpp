#pragma once
// What the fuzz targets share: a failed property ends the run the way a sanitizer report does, so
// libFuzzer keeps the input that shows it.
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace marlowick::fuzz {

// Reports what broke and aborts; libFuzzer writes the input as a crash.
[[noreturn]] inline void fail(std::string_view what, std::string_view detail = {}) {
  std::fprintf(stderr, "property broken: %.*s\n%.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

inline void require(bool holds, std::string_view what, std::string_view detail = {}) {
  if (!holds) fail(what, detail);
}

}  // namespace marlowick::fuzz
