#pragma once
// The field-name lookup as the passes that ignore its failure make it (On Error Resume Next): a
// name the application does not know gives 0 and leaves the refusal as the pending error, as a
// failed statement does, without an exception thrown for it.
#include <cstdint>
#include <string>

namespace marlowick {

// The field id of the name in the family (pjTask, pjResource) by gMSProjApp's
// FieldNameToFieldConstant; 0 when the application refuses the name, the call fails or its
// result is no number, that failure then the pending error.
int32_t fieldConstantIgnoringErrors(const std::string& name, int32_t fieldFamily);

}  // namespace marlowick
