/*
 * Fixes the sequence of child element names for the project root, custom-field definitions, tasks,
 * predecessor links, field values, resources and assignments. Position in an array is the only
 * thing an entry expresses: a name stands after the names before it and says nothing about whether
 * the element must be present. The same name can sit at different places in different lists, so a
 * list serves just its own parent element. Names are bare, without a namespace prefix, and case
 * counts. The arrays are inline constexpr, so sources that include the header share one definition
 * and need no set-up at run time.
 */
#pragma once
// The order in which project XML documents list the children of their elements, as the format's
// schema prescribes it: new elements are written in their place among those a document already
// holds, so an edited document stays valid. Elements of no list (written by newer versions of the
// application) keep their place.
#include <string_view>

namespace marlowick::sim::xmlorder {

// Scalar settings come first and the containers last, with ExtendedAttributes ahead of Calendars,
// Tasks, Resources and Assignments. Field definitions thus precede the records that carry their
// values. Keep that tail together when inserting a new setting.
inline constexpr std::string_view kProjectOrder[] = {
    "SaveVersion", "UID", "Name", "Title", "Subject", "Category", "Company", "Manager", "Author",
    "CreationDate", "Revision", "LastSaved", "ScheduleFromStart", "StartDate", "FinishDate",
    "FYStartDate", "CriticalSlackLimit", "CurrencyDigits", "CurrencySymbol", "CurrencyCode",
    "CurrencySymbolPosition", "CalendarUID", "DefaultStartTime", "DefaultFinishTime",
    "MinutesPerDay", "MinutesPerWeek", "DaysPerMonth", "DefaultTaskType",
    "DefaultFixedCostAccrual", "DefaultStandardRate", "DefaultOvertimeRate", "DurationFormat",
    "WorkFormat", "EditableActualCosts", "HonorConstraints", "EarnedValueMethod",
    "InsertedProjectsLikeSummary", "MultipleCriticalPaths", "NewTasksEffortDriven",
    "NewTasksEstimated", "SplitsInProgressTasks", "SpreadActualCost", "SpreadPercentComplete",
    "TaskUpdatesResource", "FiscalYearStart", "WeekStartDay", "MoveCompletedEndsBack",
    "MoveRemainingStartsBack", "MoveRemainingStartsForward", "MoveCompletedEndsForward",
    "BaselineForEarnedValue", "AutoAddNewResourcesAndTasks", "StatusDate", "CurrentDate",
    "MicrosoftProjectServerURL", "Autolink", "NewTaskStartDate", "DefaultTaskEVMethod",
    "ProjectExternallyEdited", "ExtendedCreationDate", "ActualsInSync", "RemoveFileProperties",
    "AdminProject", "BaslineCalendar", "NewTasksAreManual",
    "UpdateManuallyScheduledTasksWhenEditingLinks",
    "KeepTaskOnNearestWorkingTimeWhenMadeAutoScheduled", "OutlineCodes", "WBSMasks",
    "ExtendedAttributes", "Calendars", "Tasks", "Resources", "Assignments",
};
// Children of one custom-field definition. FieldID leads, as it does in the list for a field's
// value, but the rest differs, so the two lists cannot stand in for each other.
inline constexpr std::string_view kFieldDefinitionOrder[] = {
    "FieldID", "FieldName", "CFType", "Guid", "ElemType", "MaxMultiValues", "UserDef", "Alias",
    "SecondaryPID", "AutoRollDown", "DefaultGuid", "Ltuid", "SecondaryGuid", "PhoneticAlias",
    "RollupType", "CalculationType", "Formula", "RestrictValues", "ValuelistSortOrder",
    "AppendNewValues", "Default", "ValueList",
};
// A Deadline added to a task that already holds ConstraintDate and Notes belongs between them.
// CalendarUID splits ConstraintType from ConstraintDate, so related names are not necessarily
// neighbours. PredecessorLink, ExtendedAttribute and Baseline can occur several times in a task;
// their single entry gives the place of the whole run.
inline constexpr std::string_view kTaskOrder[] = {
    "UID", "ID", "Name", "Type", "IsNull", "CreateDate", "Contact", "WBS", "WBSLevel",
    "OutlineNumber", "OutlineLevel", "Priority", "Start", "Finish", "Duration", "DurationFormat",
    "Work", "Stop", "Resume", "ResumeValid", "EffortDriven", "Recurring", "OverAllocated",
    "Estimated", "Milestone", "Summary", "DisplayAsSummary", "Critical", "IsSubproject",
    "IsSubprojectReadOnly", "SubprojectName", "ExternalTask", "ExternalTaskProject", "EarlyStart",
    "EarlyFinish", "LateStart", "LateFinish", "StartVariance", "FinishVariance", "WorkVariance",
    "FreeSlack", "StartSlack", "FinishSlack", "TotalSlack", "FixedCost", "FixedCostAccrual",
    "PercentComplete", "PercentWorkComplete", "Cost", "OvertimeCost", "OvertimeWork",
    "ActualStart", "ActualFinish", "ActualDuration", "ActualCost", "ActualOvertimeCost",
    "ActualWork", "ActualOvertimeWork", "RegularWork", "RemainingDuration", "RemainingCost",
    "RemainingWork", "RemainingOvertimeCost", "RemainingOvertimeWork", "ACWP", "CV",
    "ConstraintType", "CalendarUID", "ConstraintDate", "Deadline", "LevelAssignments",
    "LevelingCanSplit", "LevelingDelay", "LevelingDelayFormat", "PreLeveledStart",
    "PreLeveledFinish", "Hyperlink", "HyperlinkAddress", "HyperlinkSubAddress",
    "IgnoreResourceCalendar", "Notes", "HideBar", "Rollup", "BCWS", "BCWP",
    "PhysicalPercentComplete", "EarnedValueMethod", "PredecessorLink", "ActualWorkProtected",
    "ActualOvertimeWorkProtected", "ExtendedAttribute", "Baseline", "OutlineCode", "IsPublished",
    "StatusManager", "CommitmentStart", "CommitmentFinish", "CommitmentType", "Active", "Manual",
    "StartText", "FinishText", "DurationText", "ManualStart", "ManualFinish", "ManualDuration",
    "TimephasedData",
};
// LinkLag comes before the LagFormat that qualifies it, and Type directly after PredecessorUID.
inline constexpr std::string_view kPredecessorLinkOrder[] = {
    "PredecessorUID", "Type", "CrossProject", "CrossProjectName", "LinkLag", "LagFormat",
};
// DurationFormat is last here, after Value and ValueGUID, whereas in a task it directly follows
// Duration.
inline constexpr std::string_view kFieldValueOrder[] = {
    "FieldID", "Value", "ValueGUID", "DurationFormat",
};
// Cost stands between StandardRateFormat and OvertimeRate, so the rate elements are not one block.
// SV, CV and ACWP run in that order here, while a task has ACWP before CV.
inline constexpr std::string_view kResourceOrder[] = {
    "UID", "ID", "Name", "Type", "IsNull", "Initials", "Phonetics", "NTAccount", "MaterialLabel",
    "Code", "Group", "WorkGroup", "EmailAddress", "Hyperlink", "HyperlinkAddress",
    "HyperlinkSubAddress", "MaxUnits", "PeakUnits", "OverAllocated", "AvailableFrom",
    "AvailableTo", "Start", "Finish", "CanLevel", "AccrueAt", "Work", "RegularWork",
    "OvertimeWork", "ActualWork", "RemainingWork", "ActualOvertimeWork", "RemainingOvertimeWork",
    "PercentWorkComplete", "StandardRate", "StandardRateFormat", "Cost", "OvertimeRate",
    "OvertimeRateFormat", "OvertimeCost", "CostPerUse", "ActualCost", "ActualOvertimeCost",
    "RemainingCost", "RemainingOvertimeCost", "WorkVariance", "CostVariance", "SV", "CV", "ACWP",
    "CalendarUID", "Notes", "BCWS", "BCWP", "IsGeneric", "IsInactive", "IsEnterprise",
    "BookingType", "ActualWorkProtected", "ActualOvertimeWorkProtected", "ActiveDirectoryGUID",
    "CreationDate", "ExtendedAttribute", "Baseline", "OutlineCode", "IsCostResource", "AssnOwner",
    "AssnOwnerGuid", "IsBudget", "AvailabilityPeriods", "Rates", "TimephasedData",
};
// Do not carry the task order over: Finish precedes Start here and ActualFinish precedes
// ActualStart, the reverse of a task. Overallocated is also spelt with a small second a, unlike
// OverAllocated in tasks and resources, and a comparison by exact text tells them apart.
inline constexpr std::string_view kAssignmentOrder[] = {
    "UID", "TaskUID", "ResourceUID", "PercentWorkComplete", "ActualCost", "ActualFinish",
    "ActualOvertimeCost", "ActualOvertimeWork", "ActualStart", "ActualWork", "ACWP", "Confirmed",
    "Cost", "CostRateTable", "CostVariance", "CV", "Delay", "Finish", "FinishVariance",
    "Hyperlink", "HyperlinkAddress", "HyperlinkSubAddress", "WorkVariance", "HasFixedRateUnits",
    "FixedMaterial", "LevelingDelay", "LevelingDelayFormat", "LinkedFields", "Milestone", "Notes",
    "Overallocated", "OvertimeCost", "OvertimeWork", "PeakUnits", "RateScale", "RegularWork",
    "RemainingCost", "RemainingOvertimeCost", "RemainingOvertimeWork", "RemainingWork",
    "ResponsePending", "Start", "Stop", "Resume", "StartVariance", "Summary", "SV", "Units",
    "UpdateNeeded", "VAC", "Work", "WorkContour", "BCWS", "BCWP", "BookingType",
    "ActualWorkProtected", "ActualOvertimeWorkProtected", "CreationDate", "AssnOwner",
    "AssnOwnerGuid", "BudgetCost", "BudgetWork", "ExtendedAttribute", "Baseline", "TimephasedData",
};

}  // namespace marlowick::sim::xmlorder
