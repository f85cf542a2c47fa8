#include "integration/operations.hpp"

#include "common/text.hpp"

namespace marlowick {

std::string OperationInfo::label() const { return "Integration.CADintegr2_" + std::string(name); }

std::optional<Op> findOperation(std::string_view name) {
  for (const OperationInfo& info : operations()) {
    if (equalsIgnoringAsciiCase(info.name, name)) return info.op;
  }
  return std::nullopt;
}

}  // namespace marlowick
