/*
 * Gives checked access to the parts of split keys, and carries a list's first failure to its end.
 */
#include "sync/sync_support.hpp"

#include "common/text.hpp"
#include "diagnostics/error_state.hpp"

namespace marlowick::sync {

const std::string& keyPart(const std::vector<std::string>& parts, size_t index) {
  if (index >= parts.size()) throw AutomationError(err::SubscriptOutOfRange);
  return parts[index];
}

std::string anchorNameOf(const std::string& key) {
  // The text is copied out before the temporary vector it refers into is destroyed.
  return keyPart(split(key, kRelationSeparator), 1);
}

void FirstFailure::note(bool applied) {
  if (applied || kept_ || !HasError()) return;
  kept_ = recordedError();
}

void FirstFailure::recordIfClear() const {
  // An error still in the state takes precedence over the kept one.
  if (!kept_ || HasError()) return;
  setPendingError(*kept_);
  LogError();
}

}  // namespace marlowick::sync
