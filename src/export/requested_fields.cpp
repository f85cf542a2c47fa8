#include "export/requested_fields.hpp"

#include "common/convert.hpp"
#include "diagnostics/error_state.hpp"
#include "diagnostics/routine.hpp"
#include "msproject/automation.hpp"
#include "msproject/field_constants.hpp"

namespace marlowick {

Dictionary requestedFields(const std::vector<std::string>& args, int32_t fieldFamily) {
  Dictionary fields;
  // Each statement runs with errors ignored: a failed lookup leaves the id at 0, and a name that
  // is already there is passed over, so the first occurrence wins.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& name = args[i];
    const int32_t id = fieldConstantIgnoringErrors(name, fieldFamily);
    if (id != 0) ignoringErrors([&] { fields.tryAdd(name, Variant(id)); });
  }
  ClearError();
  return fields;
}

}  // namespace marlowick
