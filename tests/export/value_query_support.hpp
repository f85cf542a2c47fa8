#pragma once
// TEMPORARY, until GetValue exists on this branch: the export rows of its keyword table, run the
// way the value query runs them (name trimmed, split at ",", element 0 upper-cased and trimmed,
// the routine's error logged a second time). Tests call exportValue in place of
// call("GetValue", {objid, name}); once GetValue is there, they switch and this file goes.
#include <functional>
#include <string>
#include <vector>

#include "common/text.hpp"
#include "diagnostics/error_state.hpp"
#include "export/assignment_relations.hpp"
#include "export/records.hpp"
#include "export/task_relations.hpp"

namespace marlowick::testing {

using ExportRoutine =
    std::function<Ref<Collection>(const std::string& objid, const std::vector<std::string>& args)>;

struct ExportKeyword {
  const char* keyword;
  ExportRoutine routine;
};

// In the order of the value query's table.
inline const std::vector<ExportKeyword>& exportKeywords() {
  using A = const std::vector<std::string>&;
  using S = const std::string&;
  static const std::vector<ExportKeyword> rows = {
      {"PM_PROJECT", [](S id, A args) { return MSProjGetProjRef(id, args); }},
      {"PM_TASKS", [](S id, A args) { return MSProjGetTaskRef(id, args, VbFalse); }},
      {"PM_RESOURCES", [](S id, A args) { return MSProjGetResRef(id, args, VbFalse); }},
      {"PM_SELECTEDTASKS", [](S id, A args) { return MSProjGetTaskRef(id, args, VbTrue); }},
      {"PM_SELECTEDRESOURCES", [](S id, A args) { return MSProjGetResRef(id, args, VbTrue); }},
      {"RELPROJ2TASK", [](S id, A) { return MSProjGetProjToTaskRel(id); }},
      {"RELTASK2TASK", [](S id, A) { return MSProjGetTaskToTaskRel(id, VbFalse); }},
      {"RELSELECTEDTASK2TASK", [](S id, A) { return MSProjGetTaskToTaskRel(id, VbTrue); }},
      {"RELWBSPROJ2TASK", [](S id, A) { return MSProjGetWBSProjToTaskRel(id); }},
      {"RELWBSTASK2TASK", [](S id, A) { return MSProjGetWBSTaskToTaskRel(id); }},
      {"RELTASK2RES", [](S id, A) { return MSProjGetTaskToResRel(id, VbFalse); }},
      {"RELSELECTEDTASK2RES", [](S id, A) { return MSProjGetTaskToResRel(id, VbTrue); }},
  };
  return rows;
}

// The body of the value query for the export keywords: Empty for any other name.
inline Variant exportValue(const std::string& objid, const std::string& name) {
  const std::vector<std::string> args = split(trim(name), ",");
  if (args.empty()) return Variant();
  const std::string keyword = trim(upper(args[0]));
  for (const ExportKeyword& row : exportKeywords()) {
    if (keyword != row.keyword) continue;
    Variant result(row.routine(objid, args));
    if (HasError()) LogError();
    return result;
  }
  return Variant();
}

}  // namespace marlowick::testing
