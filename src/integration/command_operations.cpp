// The keyword-driven commands. Execute has no vocabulary; SetValue joins this file.
#include "integration/integration.hpp"

namespace marlowick {

// No frame: returns Empty at once; no trace lines, the error state is left as it was.
Variant Integration::CADintegr2_Execute(const std::string&, const Variant&) { return Variant(); }

}  // namespace marlowick
