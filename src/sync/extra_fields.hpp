#pragma once
// The extra-field pass, the last step of every record a synchronisation applies: each key of the
// record that the application knows as a field name is written into that field of the row, the
// keys already written by name included. It cannot fail the record: a key the application does
// not know, and any write it refuses, are passed over; both refusals come back as values.
#include <cstdint>

#include "common/convert.hpp"
#include "common/host_values.hpp"
#include "diagnostics/error_state.hpp"
#include "diagnostics/routine.hpp"
#include "msproject/automation.hpp"
#include "msproject/field_constants.hpp"

namespace marlowick::sync {

// fieldFamily: pjTask for tasks and summary tasks, pjResource for resources.
template <class Row>
void writeExtraFields(const Ref<Row>& row, HostDictionary& record, int32_t fieldFamily) {
  HostKeys keys;  // none when the record gives no keys
  ignoringErrors([&] { keys = hostKeys(record); });
  for (const Variant& key : keys) {
    // Most keys are no field name: the application's refusal comes back as a value. A key that
    // is a string already is asked for as it is.
    std::string converted;
    if (!key.isString() && !ignoringErrors([&] { converted = CStr(key); })) continue;
    const std::string& name = key.isString() ? key.asString() : converted;
    const int32_t fieldId = fieldConstantIgnoringErrors(name, fieldFamily);
    if (fieldId == 0) continue;
    ignoringErrors([&] {
      Outcome<Variant> written = row->TrySetField(fieldId, CStr(record.Item(key)));
      if (!written) setPendingError(written.error());
    });
  }
  // What the pass passed over is no failure of the record.
  clearPendingError();
}

}  // namespace marlowick::sync
