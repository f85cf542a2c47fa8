/*
 * Defines the revision field ids; every thread starts with its own zeros.
 */
#include "msproject/revision_fields.hpp"

namespace marlowick {

thread_local int32_t gTaskRevField = 0;
thread_local int32_t gTaskLinkRevField = 0;
thread_local int32_t gResRevField = 0;

}  // namespace marlowick
