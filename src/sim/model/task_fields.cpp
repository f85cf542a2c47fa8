// Task field text by field id, and the field-name lookup.
#include <algorithm>
#include <cmath>

#include "common/convert.hpp"
#include "common/text.hpp"
#include "msproject/automation.hpp"
#include "sim/model/errors.hpp"
#include "sim/model/field_values.hpp"
#include "sim/model/row_fields.hpp"

namespace marlowick::sim {
namespace {

const char* const kTaskTypes[] = {"Fixed Units", "Fixed Duration", "Fixed Work"};
const char* const kLinkTypes[] = {"FF", "FS", "SF", "SS"};

const FieldInfo& taskField(int32_t id) {
  const FieldInfo* f = fieldById(id);
  if (!f || f->family != pjTask) invalidArgument();
  return *f;
}

std::string statusOf(const TaskRow& row) {
  if (row.percentComplete >= 100) return "Complete";
  return row.percentComplete > 0 ? "On Schedule" : "Future Task";
}

std::string lagText(const Variant& lag) {
  Variant minutes = parseAmount(lag, true, true).value_or(Variant(0));
  if (minutes.isString()) {
    const std::string& t = minutes.asString();
    return t[0] == '-' ? t : "+" + t;
  }
  double days = std::round(minutes.asLong() / kMinutesPerDay * 100) / 100;
  std::string unit = std::fabs(days) == 1 ? " day" : " days";
  return (days < 0 ? "" : "+") + formatDouble(days) + unit;
}

// "3", "5SS", "7FS+2 days": the application's list of a task's links.
std::string linkList(const State& state, const TaskRow& row, bool predecessors) {
  std::string out;
  for (const auto& d : state.dependenciesOf(row)) {
    const TaskRow* other = predecessors ? d->from : d->to;
    if ((predecessors ? d->to : d->from) != &row) continue;
    std::string item = other->project == row.project
                           ? std::to_string(other->id)
                           : other->project->fullName + "\\" + std::to_string(other->id);
    bool lagged = !(d->lag == Variant(0));
    if (d->type != 1 || lagged) item += kLinkTypes[d->type];
    if (lagged) item += lagText(d->lag);
    out += (out.empty() ? "" : ",") + item;
  }
  return out;
}

std::string resourceNames(const TaskRow& row) {
  std::string out;
  for (const auto& a : row.assignments) out += (out.empty() ? "" : ",") + a->resource->name;
  return out;
}

std::string outlineNumber(const TaskRow& row) {
  if (row.summary) return "0";
  std::vector<int> counters;
  for (const auto& t : row.project->tasks) {
    if (t->blank) continue;
    counters.resize(static_cast<size_t>(t->outlineLevel), 0);
    ++counters.back();
    if (t.get() == &row) break;
  }
  std::string out;
  for (int c : counters) out += (out.empty() ? "" : ".") + std::to_string(c);
  return out;
}

std::string hyperlinkHref(const TaskRow& row, int32_t subAddressId) {
  auto it = row.fields.find(subAddressId);
  std::string sub = it == row.fields.end() ? "" : it->second;
  return row.hyperlinkAddress + (sub.empty() ? "" : "#" + sub);
}

int32_t subAddressId() { return fieldByName("Hyperlink SubAddress", pjTask)->id; }

std::string readOwn(const State& state, const TaskRow& row, const FieldInfo& f) {
  switch (f.role) {
    case Role::Name:
      return row.name;
    case Role::Notes:
      return row.notes;
    case Role::Start:
      return formatAppDate(row.start);
    case Role::Finish:
      return formatAppDate(row.finish);
    case Role::Priority:
      return std::to_string(row.priority);
    case Role::PercentComplete:
      return std::to_string(row.percentComplete) + "%";
    case Role::TaskType:
      return kTaskTypes[row.type];
    case Role::Status:
      return statusOf(row);
    case Role::Wbs:
      return row.wbs;
    case Role::Hyperlink:
      return row.hyperlink;
    case Role::HyperlinkAddress:
      return row.hyperlinkAddress;
    case Role::HyperlinkHref:
      return hyperlinkHref(row, subAddressId());
    case Role::Id:
      return std::to_string(row.id);
    case Role::UniqueId:
      return std::to_string(row.uid);
    case Role::OutlineLevel:
      return std::to_string(row.outlineLevel);
    case Role::Summary:
      return row.summary || !state.outlineChildren(row, *row.project).empty() ? "Yes" : "No";
    case Role::Predecessors:
      return linkList(state, row, true);
    case Role::Successors:
      return linkList(state, row, false);
    case Role::ResourceNames:
      return resourceNames(row);
    case Role::OutlineNumber:
      return outlineNumber(row);
    default:
      invalidArgument();
  }
}

std::optional<int32_t> percentFrom(std::string_view text) {
  std::string t = trim(text);
  if (!t.empty() && t.back() == '%') t.pop_back();
  auto n = parseNumber(t);
  if (!n || *n < 0 || *n > 100) return std::nullopt;
  return static_cast<int32_t>(roundHalfEven(*n));
}

std::optional<int32_t> taskTypeFrom(std::string_view text) {
  static const char* const kUpperTaskTypes[] = {"FIXED UNITS", "FIXED DURATION", "FIXED WORK"};
  static const char* const kNumbers[] = {"0", "1", "2"};
  const std::string t = upper(trim(text));
  for (int32_t i = 0; i < 3; ++i) {
    if (t == kUpperTaskTypes[i] || t == kNumbers[i]) return i;
  }
  return std::nullopt;
}

// A priority the row takes: a whole number from 0 to 1000.
bool setPriority(TaskRow& row, std::optional<int64_t> priority) {
  if (!priority || *priority < 0 || *priority > 1000) return false;
  row.priority = static_cast<int32_t>(*priority);
  return true;
}

// Any time of the last day dates reach (9999-12-31) too: the application shows and exports such
// dates, and takes them back.
std::optional<Date> withinTaskDates(std::optional<Date> d) {
  if (!d || d->serial < -657434 || d->serial >= 2958466) return std::nullopt;
  return d;
}

// Moves the row and its outline children to another level; false for a level the row cannot
// take.
bool setOutlineLevel(TaskRow& row, std::string_view text) {
  auto n = parseNumber(trim(text));
  if (row.summary || !n || *n != std::floor(*n)) return false;
  int32_t deepest = 1;
  auto& rows = row.project->tasks;
  size_t i = static_cast<size_t>(row.id - 1);
  for (size_t j = i; j > 0; --j) {
    if (!rows[j - 1]->blank) {
      deepest = rows[j - 1]->outlineLevel + 1;
      break;
    }
  }
  if (*n < 1 || *n > deepest) return false;
  int32_t delta = static_cast<int32_t>(*n) - row.outlineLevel;
  int32_t old = row.outlineLevel;
  row.outlineLevel += delta;
  for (size_t j = i + 1; j < rows.size() && (rows[j]->blank || rows[j]->outlineLevel > old); ++j) {
    if (!rows[j]->blank) rows[j]->outlineLevel += delta;
  }
  return true;
}

// Writes a value the row keeps itself; false, the row unchanged, for a value the field cannot
// take or a field that cannot be written.
bool writeOwn(TaskRow& row, const FieldInfo& f, std::string_view text) {
  switch (f.role) {
    case Role::Name:
      return trySetTaskName(row, text);
    case Role::Notes:
      row.notes = std::string(text);
      return true;
    case Role::Start:
    case Role::Finish: {
      const bool finish = f.role == Role::Finish;
      auto date = taskDateOfText(text, finish);
      if (!date) return false;
      (finish ? row.finish : row.start) = *date;
      return true;
    }
    case Role::Priority:
      return setPriority(row, wholeNumberOfText(text));
    case Role::PercentComplete: {
      auto percent = percentFrom(text);
      if (percent) row.percentComplete = *percent;
      return percent.has_value();
    }
    case Role::TaskType: {
      auto type = taskTypeFrom(text);
      if (type) row.type = *type;
      return type.has_value();
    }
    case Role::Wbs: {
      // Codes generated from the outline stay generated while every row keeps its own: an
      // empty code, as a host sends for a new row, is the generated one, and the row's own code
      // written back is no code of the user's. Writing it back changes nothing, so the project's
      // codes are not compared again: a command that writes every row's code would compare them
      // all for each row.
      const bool unchanged = row.wbs == text;
      row.wbs = std::string(text);
      ProjectData& project = *row.project;
      if (project.wbsFromOutline && row.wbs.empty()) {
        State::renumberWbsOf(project, row);  // the other rows keep their codes
      } else if (!unchanged) {
        project.wbsFromOutline = project.wbsFromOutline && hasOutlineWbs(project);
      }
      return true;
    }
    case Role::Hyperlink:
      row.hyperlink = std::string(text);
      return true;
    case Role::HyperlinkAddress:
      row.hyperlinkAddress = std::string(text);
      return true;
    case Role::HyperlinkHref: {
      size_t hash = text.find('#');
      row.hyperlinkAddress = std::string(text.substr(0, hash));
      std::string sub = hash == std::string_view::npos ? "" : std::string(text.substr(hash + 1));
      if (sub.empty())
        row.fields.erase(subAddressId());
      else
        row.fields[subAddressId()] = sub;
      return true;
    }
    case Role::OutlineLevel:
      return setOutlineLevel(row, text);
    default:
      return false;  // derived fields cannot be written
  }
}

}  // namespace

std::string getTaskField(const State& state, const TaskRow& row, int32_t fieldId) {
  const FieldInfo& f = taskField(fieldId);
  if (f.kind == FieldKind::Own) return readOwn(state, row, f);
  auto it = row.fields.find(fieldId);
  return it == row.fields.end() ? defaultFieldText(f) : it->second;
}

void setTaskField(State& state, TaskRow& row, int32_t fieldId, std::string_view text) {
  if (!trySetTaskField(state, row, fieldId, text)) invalidArgument();
}

bool trySetTaskField(State& state, TaskRow& row, int32_t fieldId, std::string_view text) {
  const FieldInfo* f = fieldById(fieldId);
  if (!f || f->family != pjTask) return false;
  if (f->kind == FieldKind::Own) {
    if (!writeOwn(row, *f, text)) return false;
    if (f->role == Role::OutlineLevel) {
      State::renumberWbs(*row.project);
      state.structureChanged();
    }
    return true;
  }
  auto value = normaliseField(*f, text);
  if (!value) return false;
  if (*value == defaultFieldText(*f))
    row.fields.erase(fieldId);
  else
    row.fields[fieldId] = std::move(*value);
  return true;
}

std::optional<int32_t> fieldIdByName(const State& state, std::string_view name, int32_t family) {
  return fieldIdByName(state.titlesInUse(), name, family);
}

std::optional<int32_t> fieldIdByName(const std::map<int32_t, std::string>& titles,
                                     std::string_view name, int32_t family) {
  // Most names asked for are ASCII and no custom field is titled: no string is made for them.
  if (titles.empty()) {
    if (std::optional<const FieldInfo*> f = fieldByAsciiName(name, family)) {
      if (!*f) return std::nullopt;
      return (*f)->id;
    }
  }
  const std::string key = upper(name);
  if (const FieldInfo* f = fieldByUpperName(key, family)) return f->id;
  for (const auto& [id, title] : titles) {
    const FieldInfo* f = fieldById(id);
    if (f && f->family == family && upper(title) == key) return id;
  }
  return std::nullopt;
}

// The summary task bears the project's document ID, which may be longer than a task name (both
// file formats hold it): saving under a new name writes it back.
void setTaskName(TaskRow& row, std::string_view name) {
  if (!trySetTaskName(row, name)) invalidArgument();
}

bool trySetTaskName(TaskRow& row, std::string_view name) {
  if (!row.summary && textLength(name) > 255) return false;
  row.name = std::string(name);
  return true;
}

void setTaskPriority(TaskRow& row, const Variant& priority) {
  if (!trySetTaskPriority(row, priority)) invalidArgument();
}

bool trySetTaskPriority(TaskRow& row, const Variant& priority) {
  return setPriority(row, toWholeNumber(priority));
}

Date toTaskDate(const Variant& value, bool finish) {
  auto d = taskDateOf(value, finish);
  if (!d) invalidArgument();
  return *d;
}

std::optional<Date> taskDateOf(const Variant& value, bool finish) {
  return withinTaskDates(toAppDate(value, finish));
}

std::optional<Date> taskDateOfText(std::string_view text, bool finish) {
  return withinTaskDates(parseAppDate(text, finish));
}

}  // namespace marlowick::sim
