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
// A string written as sent is the item's own, read where the record keeps it when the record
// lends it, not a copy of it.
class ColumnText {
 public:
  ColumnText(HostDictionary& record, const Column& column) {
    const std::string key(column.key);
    lent_ = record.lendItem(key);
    if (!lent_) copy_ = hostItem(record, key);
    const Variant& item = this->item();
    if (column.trimmed) {
      converted_ = trim(CStr(item));
    } else if (!item.isString()) {
      converted_ = CStr(item);
    } else {
      own_ = true;
    }
  }
  const std::string& text() const { return own_ ? item().asString() : converted_; }

 private:
  const Variant& item() const { return lent_ ? *lent_ : copy_; }

  const Variant* lent_ = nullptr;  // in the record; it stays where it is when this moves
  Variant copy_;                   // the item, when the record does not lend it
  std::string converted_;
  bool own_ = false;
};

// Writes the columns in order; the first write that fails ends the record, the fields after it
// unwritten.
template <class Row>
void writeColumns(const Ref<Row>& row, HostDictionary& record, std::span<const Column> columns) {
  for (const Column& column : columns) {
    const ColumnText item = describingRefusal([&] { return ColumnText(record, column); },
                                              [&] {
                                                return std::string(column.key) + " holds " +
                                                       shownValue(hostItem(record, column.key)) +
                                                       ", which has no text";
                                              });
    const std::string& text = item.text();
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
