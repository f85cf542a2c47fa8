#pragma once
// The named fields a record writes into its row: which key goes to which field, and whether the
// text loses its outer blanks first.
#include <cstdint>
#include <span>
#include <string>

#include "common/convert.hpp"
#include "common/host_values.hpp"
#include "common/text.hpp"
#include "diagnostics/refusal.hpp"
#include "msproject/automation.hpp"

namespace marlowick::sync {

struct Column {
  const char* key;
  int32_t field;
  bool trimmed;
};

// The item of the key as text, trimmed when the column says so. A value that has no text fails.
inline std::string columnText(HostDictionary& record, const Column& column) {
  std::string text = CStr(hostItem(record, column.key));
  return column.trimmed ? trim(text) : text;
}

// Writes the columns in order; the first write that fails ends the record, the fields after it
// unwritten.
template <class Row>
void writeColumns(const Ref<Row>& row, HostDictionary& record, std::span<const Column> columns) {
  for (const Column& column : columns) {
    const std::string text = describingRefusal([&] { return columnText(record, column); },
                                               [&] {
                                                 return std::string(column.key) + " holds " +
                                                        shownValue(hostItem(record, column.key)) +
                                                        ", which has no text";
                                               });
    try {
      row->SetField(column.field, text);
    } catch (AutomationError& e) {
      e.setDetail(row ? std::string(column.key) + " \"" + text + "\" was refused"
                      : std::string("no row carries this revision name, so ") + column.key +
                            " could not be written");
      throw;
    }
  }
}

}  // namespace marlowick::sync
