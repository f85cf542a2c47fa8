#pragma once
// Document attributes of a project: five names stand for project fields, every other name is a
// custom document property. Also the component status and rename behind the host's attributes.
// Every routine runs in the routine frame; a failure is logged, recorded, and the routine returns
// False (or what its result held).
//
// The five names, compared upper-cased (no trimming):
//   "PM_NAME"     summary-task name (the document ID), written and read trimmed
//   "PM_DESC"     summary-task notes, written and read trimmed
//   "STARTDATE"   summary-task start; the project start when the property existed already
//   "FINISHDATE"  summary-task finish; the project finish when the property existed already
//   "PRIORITY"    summary-task priority
// A custom property is found by its name upper-cased, the first in collection order.
#include <cstdint>
#include <string>

#include "common/variant.hpp"
#include "msproject/automation.hpp"

namespace marlowick {

// Writes the attribute. A property not there yet is added first: for the five names linked to
// its field (link-to-content True, types 4, 4, 3, 3, 1), unlinked text otherwise. The name
// "DOCNAME" (exactly) is refused afterwards when it equals the summary-task name (letter case
// ignored): the line "Document Name and Project name are identical, please rename project summary
// name " at TraceInfo, LogError without an error, and False, though the property was written.
// The attribute type is accepted and not used.
bool MSProjSetProperty(const Ref<Project>& project, const std::string& name, int32_t type,
                       const Variant& value);

// Reads the attribute; Nothing when no custom property has the name ("Doesn't get the property
// for the name " and the name at TraceInfo, LogError without an error). The application's calls
// 2034 (once) and 607 (once for every property examined) run around the walk of the properties.
// The exit line is "MSProjGetProperty: NAME=VALUE" (the value as text; empty for none).
Variant MSProjGetProperty(const Ref<Project>& project, const std::string& name);

// Deletes the custom property of that name; False (with the line of the read) when there is none.
// The five names are ordinary here: no project field changes.
bool MSProjDelProperty(const Ref<Project>& project, const std::string& name);

// The component status: nothing is kept. The setter changes nothing and returns True; the getter
// returns 0. Neither looks at the document.
bool MSProjSetCompStatus(const std::string& id, int32_t status);
int32_t MSProjGetCompStatus(const std::string& id);

// Gives the document's project a new name (its own name, not its summary-task name, so the
// document ID stays): "Rename the Document: " OLD and "to new Name: " NEW at TraceInfo.
bool MSProjRenameComponent(const std::string& id, const std::string& newName);

}  // namespace marlowick
