// The keyword operations: GetValue asks for data, SetValue sends data or a command. Each keyword
// is one row of a table, tested in the table's order; the routines behind them do the work.
#include <string>
#include <string_view>
#include <vector>

#include "common/automation_error.hpp"
#include "common/convert.hpp"
#include "common/text.hpp"
#include "export/assignment_relations.hpp"
#include "export/records.hpp"
#include "export/task_relations.hpp"
#include "integration/call_frame.hpp"
#include "integration/integration.hpp"
#include "integration/keywords.hpp"
#include "msproject/document_links.hpp"
#include "msproject/document_names.hpp"
#include "msproject/subproject_structure.hpp"
#include "sync/project_sync.hpp"
#include "sync/relation_sync.hpp"
#include "sync/removal.hpp"
#include "sync/resource_sync.hpp"
#include "sync/revision_names.hpp"
#include "sync/task_sync.hpp"

namespace marlowick {
namespace {

using Arguments = std::vector<std::string>;

// --- GetValue --------------------------------------------------------------------------------

struct Query {
  std::string_view keyword;
  Variant (*run)(const std::string& objid, const Arguments& args);
};

// The routines that take a document ID and the selected-only flag.
template <auto Routine, bool selectedOnly>
Variant flagged(const std::string& objid, const Arguments&) {
  return Variant(Routine(objid, VbBool::fromBool(selectedOnly)));
}
template <auto Routine>
Variant byId(const std::string& objid, const Arguments&) {
  return Variant(Routine(objid));
}
// The record routines, which also read the argument array (the requested fields).
template <auto Routine>
Variant withFields(const std::string& objid, const Arguments& args) {
  return Variant(Routine(objid, args));
}
template <auto Routine, bool selectedOnly>
Variant withFieldsFlagged(const std::string& objid, const Arguments& args) {
  return Variant(Routine(objid, args, VbBool::fromBool(selectedOnly)));
}

const Query kQueries[] = {
    {"COMPONENTNAME", byId<&MSProjGetComponentName>},
    {"PM_PROJECT", withFields<&MSProjGetProjRef>},
    {"PM_TASKS", withFieldsFlagged<&MSProjGetTaskRef, false>},
    {"PM_RESOURCES", withFieldsFlagged<&MSProjGetResRef, false>},
    {"PM_SELECTEDTASKS", withFieldsFlagged<&MSProjGetTaskRef, true>},
    {"PM_SELECTEDRESOURCES", withFieldsFlagged<&MSProjGetResRef, true>},
    {"EMPTYREVTASKNAMES", flagged<&MSProjGetEmptyRevTaskNames, false>},
    {"SELECTEDEMPTYREVTASKNAMES", flagged<&MSProjGetEmptyRevTaskNames, true>},
    {"EMPTYREVRESNAMES", flagged<&MSProjGetEmptyRevResourceNames, false>},
    {"SELECTEDEMPTYREVRESNAMES", flagged<&MSProjGetEmptyRevResourceNames, true>},
    {"EMPTYREVEXTFILENAMES", flagged<&MSProjGetEmptyRevExtFileNames, false>},
    {"SELECTEDEMPTYREVEXTFILENAMES", flagged<&MSProjGetEmptyRevExtFileNames, true>},
    {"RELPROJ2TASK", byId<&MSProjGetProjToTaskRel>},
    {"RELTASK2TASK", flagged<&MSProjGetTaskToTaskRel, false>},
    {"RELSELECTEDTASK2TASK", flagged<&MSProjGetTaskToTaskRel, true>},
    {"RELWBSPROJ2TASK", byId<&MSProjGetWBSProjToTaskRel>},
    {"RELWBSTASK2TASK", byId<&MSProjGetWBSTaskToTaskRel>},
    {"RELTASK2RES", flagged<&MSProjGetTaskToResRel, false>},
    {"RELSELECTEDTASK2RES", flagged<&MSProjGetTaskToResRel, true>},
    {"EXTERNALDOCS", byId<&MSProjGetExternalDocPaths>},
    {"LINKPROJ2DOC", byId<&MSProjGetProjDocLinks>},
    {"LINKTASK2DOC", flagged<&MSProjGetTaskDocLinks, false>},
    {"LINKSELECTEDTASK2DOC", flagged<&MSProjGetTaskDocLinks, true>},
};

const Query* findQuery(std::string_view keyword) {
  for (const Query& query : kQueries) {
    if (query.keyword == keyword) return &query;
  }
  return nullptr;
}

// --- SetValue --------------------------------------------------------------------------------

struct Command {
  std::string_view keyword;
  void (*run)(const std::string& objid, const Variant& value);
};

template <auto Routine, bool selectedOnly>
void fill(const std::string& objid, const Variant& value) {
  Routine(objid, value, VbBool::fromBool(selectedOnly));
}

// The synchronisation, addition and removal routines: the document ID and the value, their
// result not used.
template <auto Routine>
void send(const std::string& objid, const Variant& value) {
  Routine(objid, value);
}

// Selecting reads no value.
void select(const std::string& objid, const Variant&) { MSProjSelectAssyComponent(objid); }

// The value converts before the routine is called: a value that does not is an error of the
// operation, and nothing is cleaned. The routine's result is not used.
void cleanRevNames(const std::string& objid, const Variant& value) {
  const int16_t scope = CInt(value);
  MSProjCleanRevNames(objid, scope);
}

const Command kCommands[] = {
    {"SELECTOBJECT", select},
    {"CLEANREVNAMES", cleanRevNames},
    {"FILLEMPTYREVTASK", fill<&MSProjSetEmptyRevTask, false>},
    {"FILLSELECTEDEMPTYREVTASK", fill<&MSProjSetEmptyRevTask, true>},
    {"FILLEMPTYREVRES", fill<&MSProjSetEmptyRevResource, false>},
    {"FILLSELECTEDEMPTYREVRES", fill<&MSProjSetEmptyRevResource, true>},
    {"FILLEMPTYREVEXTFILE", fill<&MSProjSetEmptyRevExtFile, false>},
    {"FILLSELECTEDEMPTYREVEXTFILE", fill<&MSProjSetEmptyRevExtFile, true>},
    {"SYNCPROJ", send<&MSProjSyncProjList>},
    {"SYNCTASK", send<&MSProjSyncTaskList>},
    {"SYNCRES", send<&MSProjSyncResList>},
    {"SYNCTBOM", send<&MSProjSyncTBOMList>},
    {"SYNCRBOM", send<&MSProjSyncRBOMList>},
    {"ADDTASK", send<&MSProjAddTaskList>},
    {"ADDRES", send<&MSProjAddResList>},
    {"REMOVETASK", send<&MSProjRemoveTaskList>},
    {"REMOVERES", send<&MSProjRemoveResList>},
    {"REMOVETBOM", send<&MSProjRemoveDepList>},
    {"REMOVERBOM", send<&MSProjRemoveAssoList>},
};

const Command* findCommand(std::string_view keyword) {
  for (const Command& command : kCommands) {
    if (command.keyword == keyword) return &command;
  }
  return nullptr;
}

template <class Row, size_t n>
std::vector<std::string_view> keywordsOf(const Row (&table)[n]) {
  std::vector<std::string_view> keywords;
  for (const Row& row : table) keywords.push_back(row.keyword);
  return keywords;
}

}  // namespace

const std::vector<std::string_view>& queryKeywords() {
  static const std::vector<std::string_view> keywords = keywordsOf(kQueries);
  return keywords;
}

const std::vector<std::string_view>& commandKeywords() {
  static const std::vector<std::string_view> keywords = keywordsOf(kCommands);
  return keywords;
}

// name: a keyword, then optionally "," and the arguments the record queries read (field
// names), passed on as split, blanks and letter case kept. Blanks around the keyword and its
// letter case do not count. An empty name has no keyword to read: that fails with 9.
Variant Integration::CADintegr2_GetValue(const std::string& objid, const std::string& name) {
  return runOperation<Variant, Op::GetValue>([&](Variant& result, OperationCall& call) {
    const Arguments args = split(trim(name), ",");
    if (args.empty()) throw AutomationError(err::SubscriptOutOfRange);
    const Query* query = findQuery(trim(upper(args[0])));
    if (!query) return;
    result = query->run(objid, args);
    call.failed();
  });
}

// The keyword is the name upper-cased, nothing else: blanks or a comma make it unknown, and an
// unknown keyword does nothing. A routine's failure is logged by the routine alone and stays in
// the error state.
void Integration::CADintegr2_SetValue(const std::string& objid, const std::string& name,
                                      const Variant& value) {
  runOperation<Op::SetValue>([&](OperationCall&) {
    if (const Command* command = findCommand(upper(name))) command->run(objid, value);
  });
}

}  // namespace marlowick
