#pragma once
// Field text of task and resource rows, read and written by field id as the application does:
// reading shows the value as text, writing parses the text and raises the invalid-argument error
// (errors.hpp) for a value the field cannot take, an unknown id or a read-only field.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "sim/model/state.hpp"

namespace marlowick::sim {

std::string getTaskField(const State& state, const TaskRow& row, int32_t fieldId);
void setTaskField(State& state, TaskRow& row, int32_t fieldId, std::string_view text);
std::string getResourceField(const ResourceRow& row, int32_t fieldId);
void setResourceField(ResourceRow& row, int32_t fieldId, std::string_view text);
// The same writes, a refusal given back as false with the row unchanged, raising nothing.
bool trySetTaskField(State& state, TaskRow& row, int32_t fieldId, std::string_view text);
bool trySetResourceField(ResourceRow& row, int32_t fieldId, std::string_view text);

// The id of a field name of the family: a table name (letter case ignored, "E-mail Address" as
// well) or a custom field title. Nothing for a name the application does not know.
std::optional<int32_t> fieldIdByName(const State& state, std::string_view name, int32_t family);
// The same among the titles given (a project's).
std::optional<int32_t> fieldIdByName(const std::map<int32_t, std::string>& titles,
                                     std::string_view name, int32_t family);

// The values the task properties take; each try form gives a refusal back as false (the row
// unchanged) or nothing.
void setTaskName(TaskRow& row, std::string_view name);
bool trySetTaskName(TaskRow& row, std::string_view name);
void setResourceName(ResourceRow& row, std::string_view name);
bool trySetResourceName(ResourceRow& row, std::string_view name);
void setTaskPriority(TaskRow& row, const Variant& priority);
bool trySetTaskPriority(TaskRow& row, const Variant& priority);
Date toTaskDate(const Variant& value, bool finish);
std::optional<Date> taskDateOf(const Variant& value, bool finish);
// The same for a date text, as taskDateOf takes a String.
std::optional<Date> taskDateOfText(std::string_view text, bool finish);

}  // namespace marlowick::sim
