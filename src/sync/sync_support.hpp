#pragma once
// What the synchronisation commands share: the separator of relation keys, finding a row by its
// revision name, and the failure a list keeps for the host.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/automation_error.hpp"
#include "common/convert.hpp"
#include "common/dictionary.hpp"
#include "common/host_values.hpp"
#include "diagnostics/passed_over.hpp"
#include "diagnostics/routine.hpp"
#include "msproject/automation.hpp"

namespace marlowick::sync {

// Joins the two revision names of a relation key, and the two parts of an "ADD..." key.
inline constexpr std::string_view kRelationSeparator = "^$&&$^";

// The parts of a key split at every separator; reading a part the key does not have fails with
// 9, as a key without a separator does for the second part (an empty key has no part at all).
const std::string& keyPart(const std::vector<std::string>& parts, size_t index);
// The second part of an "ADD..." key: the anchor's revision name, or "" for none.
std::string anchorNameOf(const std::string& key);

// What a row is called in a note of what a command passed over.
template <class Row>
constexpr const char* rowNoun() {
  if constexpr (std::is_same_v<Row, Task>) return "task";
  if constexpr (std::is_same_v<Row, Resource>) return "resource";
  return "project";
}

// The entry of a list in the notes of what a command passed over: its key, quoted.
inline std::string entryName(const Variant& key) {
  return collectingPassedOver() ? "entry \"" + textOf(key) + "\"" : std::string();
}

// Notes that no row carries the name (when no row does); gives the row.
template <class Row>
Ref<Row> notedIfMissing(Ref<Row> row, const std::string& name) {
  if (!row && collectingPassedOver()) {
    notePassedOver(std::string("no ") + rowNoun<Row>() + " carries the revision name \"" + name +
                   "\"");
  }
  return row;
}

// Notes a record of count entries that is not applied because it has no more than fixed.
inline void noteShortRecord(int32_t count, int32_t fixed, const char* what) {
  if (!collectingPassedOver()) return;
  notePassedOver("the record has " + std::to_string(count) +
                 (count == 1 ? " entry; " : " entries; ") + what +
                 " is applied only with more than " + std::to_string(fixed) +
                 ", so nothing of it " + "was written");
}

// The row a lookup dictionary holds under the name; null when it holds none (or was never
// built), so that the first use of the missing row fails with 91.
template <class Row>
Ref<Row> rowNamed(const std::shared_ptr<Dictionary>& dict, const std::string& name) {
  if (!dict) return Ref<Row>();
  const Variant row = dict->item(name);
  return row.isObject() ? row.as<Row>() : Ref<Row>();
}

// The position (from 1) at which a new row takes the anchor's place in a task or resource
// collection: 1 plus the rows listed before it, or the end when it is not listed. The anchor is
// recognised by its unique ID, which stays while IDs move. A blank row before the anchor holds a
// place of its own, so it is counted, though it has no ID to compare.
template <class Rows, class Row>
int32_t positionOf(const Ref<Rows>& rows, const Ref<Row>& anchor) {
  int32_t position = 1;
  for (const Ref<Row>& row : rows->Items()) {
    if (!row.isNothing() && row->UniqueID() == anchor->UniqueID()) break;
    ++position;
  }
  return position;
}

// Each record routine clears the error state on entry, so the failure of one record would be
// gone once the next one starts, and a command that wrote only part of its data would report
// success. The same holds for a lookup dictionary that a failure or a name carried twice left
// without some rows: the records then miss them, or "ADD..." creates them twice. A list keeps the
// first such failure and, when it ends with the error state clear, records that failure again.
class FirstFailure {
 public:
  // After a record routine: keeps what it left in the error state when it was not applied.
  void note(bool applied);
  // After a dictionary rebuild or family walk: keeps its failure when it left rows out.
  void noteBuild(bool everyRow) { note(everyRow); }
  // At the end of the list: logs the kept failure when the error state is clear.
  void recordIfClear() const;

 private:
  std::optional<AutomationError> kept_;
};

// Hands each entry of a list, in order, to apply(key, item), which returns whether its record was
// applied, keeping the first failure; at the end records the kept failure again when the state is
// clear. False for a list without entries, which goes through nothing.
template <class Apply>
bool applyEach(HostDictionary& records, FirstFailure& failure, Apply&& apply) {
  const bool any = records.Count() > 0;
  if (any) {
    for (const Variant& key : hostKeys(records)) {
      PassedOverEntry entry(entryName(key));
      const bool applied = apply(key, records.Item(key));
      if (!applied && !errorDetail().empty()) prefixErrorDetail("entry \"" + textOf(key) + "\"");
      failure.note(applied);
    }
  }
  failure.recordIfClear();
  return any;
}

// The body of the lists of records: rebuilds the lookup, then hands each record to apply with the
// row rowOfKey(key) gives.
template <class Row, class RowOfKey>
bool applyRecords(const Variant& value, bool (*build)(), RowOfKey&& rowOfKey,
                  bool (*apply)(const Ref<Row>&, const Variant&)) {
  Ref<HostDictionary> records = hostDictionary(value);
  FirstFailure failure;
  failure.noteBuild(build());
  return applyEach(*records, failure, [&](const Variant& key, const Variant& record) {
    return apply(rowOfKey(CStr(key)), record);
  });
}

// "SYNCTASK" and "SYNCRES": the row the key names, null when no row carries that name.
template <class Row>
bool applyByName(const Variant& value, bool (*build)(), const std::shared_ptr<Dictionary>& dict,
                 bool (*apply)(const Ref<Row>&, const Variant&)) {
  return applyRecords(
      value, build,
      [&](const std::string& key) { return notedIfMissing(rowNamed<Row>(dict, key), key); }, apply);
}

// "ADDTASK" and "ADDRES": the anchor the key's second part names, none when it is empty or no
// row carries it.
template <class Row>
bool applyAtAnchors(const Variant& value, bool (*build)(), const std::shared_ptr<Dictionary>& dict,
                    bool (*add)(const Ref<Row>&, const Variant&)) {
  return applyRecords(
      value, build,
      [&](const std::string& key) {
        const std::string anchorName = anchorNameOf(key);
        return anchorName.empty() ? Ref<Row>() : rowNamed<Row>(dict, anchorName);
      },
      add);
}

}  // namespace marlowick::sync
