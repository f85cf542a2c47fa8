/*
 * Turns host-supplied names into operation keys by scanning the operation table, and builds the
 * prefixed trace labels.
 */
#include "integration/operations.hpp"

#include "common/text.hpp"

namespace marlowick {

std::string OperationInfo::label() const {
  return "Integration." + std::string(kMemberPrefix) + std::string(name);
}

std::string_view withoutMemberPrefix(std::string_view name) {
  const size_t n = kMemberPrefix.size();
  if (name.size() > n && equalsIgnoringAsciiCase(name.substr(0, n), kMemberPrefix)) {
    name.remove_prefix(n);
  }
  return name;
}

// Rows hold bare names, so "CADintegr2_Open" finds nothing until withoutMemberPrefix has cut it to
// "Open".
std::optional<Op> findOperation(std::string_view name) {
  for (const OperationInfo& info : operations()) {
    if (equalsIgnoringAsciiCase(info.name, name)) return info.op;
  }
  return std::nullopt;
}

}  // namespace marlowick
