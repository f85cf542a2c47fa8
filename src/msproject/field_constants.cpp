/*
 * Resolves a field name to its id; a refused name comes back as an Outcome and becomes the pending
 * error.
 */
#include "msproject/field_constants.hpp"

#include "common/convert.hpp"
#include "diagnostics/error_state.hpp"
#include "diagnostics/routine.hpp"
#include "msproject/automation.hpp"
#include "msproject/connection.hpp"

namespace marlowick {

int32_t fieldConstantIgnoringErrors(const std::string& name, int32_t fieldFamily) {
  int32_t id = 0;
  ignoringErrors([&] {
    Outcome<Variant> constant = gMSProjApp->TryFieldNameToFieldConstant(name, fieldFamily);
    if (!constant) {
      setPendingError(constant.error());
      return;
    }
    // The id changes only once CLng succeeds, so a failed conversion still returns 0.
    id = CLng(*constant);
  });
  return id;
}

}  // namespace marlowick
