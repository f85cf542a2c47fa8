#pragma once
// Whether a project XML document is valid against the format's schema (kept with the fixtures),
// as xmllint judges it. For test targets, which define MARLOWICK_FIXTURES.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace marlowick::testing {

inline bool validatesAgainstSchema(const std::filesystem::path& file) {
  const std::filesystem::path schema =
      std::filesystem::path(MARLOWICK_FIXTURES) / "mspdi" / "mspdi_pj15-correct.xsd";
  const std::string command =
      "xmllint --noout --schema '" + schema.string() + "' '" + file.string() + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

}  // namespace marlowick::testing
