// The keyword-driven commands. Execute has no vocabulary (SetValue's keywords live in
// value_operations.cpp).
#include "integration/integration.hpp"

namespace marlowick {

// No frame: returns Empty at once; no trace lines, the error state is left as it was.
Variant Integration::CADintegr2_Execute(const std::string&, const Variant&) { return Variant(); }

}  // namespace marlowick
