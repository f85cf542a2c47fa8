/*
 * Turns a JSON list of faults into armed faults on a CallCounter. Each entry is checked key by key
 * in faultOf, and the first bad one stops the reading with an error naming its place, such as
 * "faults[2].number" when where is "faults". Entries are armed as they are read, so those before a
 * bad one stay armed.
 */
#include "sim/faults/fault_reader.hpp"

#include <cstdint>
#include <limits>

#include "common/automation_error.hpp"
#include "sim/formats/project_json_reader.hpp"

namespace marlowick::sim {
namespace {

using nlohmann::json;

// "Class.Member": two names of letters, digits and underscores joined by one dot.
bool memberName(const std::string& name) {
  // This is the first dot. A second one is not a word character and stands elsewhere, so
  // "Task.Get.Field" is refused in the loop.
  const size_t dot = name.find('.');
  if (dot == 0 || dot == std::string::npos || dot + 1 == name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool word =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!word && i != dot) return false;
  }
  return true;
}

Fault faultOf(const json& item, const std::string& where) {
  checkObject(item, where, {"member", "call", "from", "number", "message"});
  Fault fault;
  if (!item.contains("member")) badWorld(where, "expected a \"member\"");
  const std::string member = textOf(item, "member", where);
  if (member != "*" && !memberName(member)) {
    badWorld(placeOf(where, "member"),
             "expected a member as \"Class.Member\" (such as \"Task.GetField\"), or \"*\"");
  }
  if (member != "*") fault.member = member;
  const bool once = item.contains("call");
  // The two flags are equal when both keys are given or neither is, and both cases are refused.
  if (once == item.contains("from")) {
    badWorld(where,
             "expected \"call\" (that call fails) or \"from\" (every call from that one "
             "on), one of the two");
  }
  constexpr int64_t kMost = std::numeric_limits<int32_t>::max();
  // The key is known to be present here, so the default of 1 is not used; the limits 1 to
  // 2147483647 apply to the given value.
  fault.call = integerOf(item, once ? "call" : "from", where, 1, 1, kMost);
  fault.onward = !once;
  if (!item.contains("number")) badWorld(where, "expected a \"number\", the error number");
  fault.number = static_cast<int32_t>(
      integerOf(item, "number", where, 0, std::numeric_limits<int32_t>::min(), kMost));
  if (fault.number == 0) badWorld(placeOf(where, "number"), "0 is no error; expected another");
  // Without a "message" the text is looked up by error number, so the number has to be read first.
  fault.text = item.contains("message") ? textOf(item, "message", where)
                                        : std::string(standardErrorText(fault.number));
  return fault;
}

}  // namespace

void readFaults(CallCounter& counter, const json& faults, const std::string& where) {
  if (!faults.is_array()) badWorld(where, "expected a list of faults");
  for (size_t i = 0; i < faults.size(); ++i) {
    counter.addFault(faultOf(faults[i], where + "[" + std::to_string(i) + "]"));
  }
}

}  // namespace marlowick::sim
