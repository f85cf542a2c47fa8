// Reading project XML documents into PROJECT objects of the world format.
#include "sim/formats/project_xml.hpp"

#include <array>
#include <climits>
#include <cmath>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/automation_error.hpp"
#include "common/dates.hpp"
#include "input/user_file.hpp"
#include "msproject/automation.hpp"
#include "sim/formats/project_xml_fields.hpp"
#include "sim/formats/project_xml_forms.hpp"
#include "sim/formats/units.hpp"
#include "sim/formats/xml_document.hpp"
#include "sim/formats/xml_schema_values.hpp"
#include "sim/model/errors.hpp"
#include "sim/model/field_table.hpp"
#include "sim/model/field_values.hpp"

namespace marlowick::sim {

namespace {

using nlohmann::json;
using pugi::xml_node;
using namespace xmlforms;
using xml::childNamed;

constexpr int32_t kFileError = 1004;
// The largest lag, delay or work the application holds: some two billion minutes.
constexpr double kMostMinutes = 2e9;
constexpr long long kMostTenths = 20000000000LL;
// The first day dates reach: 100-01-01.
constexpr double kFirstDay = -657434;

// A fault in the document; the caller names the document.
struct Invalid {
  std::string reason;
};

// The first child of each of the names, in one pass over the children; the children of the
// repeated name (PredecessorLink, ExtendedAttribute) in order.
template <size_t N>
struct Picked {
  std::array<xml_node, N> first{};
  std::vector<xml_node> repeated;
  xml_node operator[](size_t i) const { return first[i]; }
};

template <size_t N>
Picked<N> pick(xml_node parent, const std::array<std::string_view, N>& names,
               std::string_view repeated = {}, std::string_view repeated2 = {}) {
  Picked<N> picked;
  for (xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    std::string_view name = xml::localName(child);
    if (name == repeated || name == repeated2) {
      picked.repeated.push_back(child);
      continue;
    }
    for (size_t i = 0; i < N; ++i) {
      if (name.size() == names[i].size() && name[0] == names[i][0] && name == names[i]) {
        if (!picked.first[i]) picked.first[i] = child;
        break;
      }
    }
  }
  return picked;
}

class Reader {
 public:
  explicit Reader(const xml::Document& document) : document_(document) {}
  json project(xml_node root);

 private:
  std::string at(xml_node e) const {
    return " (line " + std::to_string(xml::lineOf(document_, e)) + ")";
  }
  std::optional<long long> integer(xml_node child, long long least = LLONG_MIN,
                                   long long most = LLONG_MAX) const;
  void copyDate(json& to, const char* key, xml_node from) const;
  void outlineLevel(json& row, xml_node element) const;
  long long required(xml_node parent, xml_node child, std::string_view name) const;
  bool flag(xml_node parent, xml_node child) const;
  std::optional<int32_t> fieldId(xml_node attribute) const;
  json fields(xml_node row, const std::vector<xml_node>& attributes, int32_t family,
              std::span<const xml_node> elements, std::span<const std::string_view> names,
              xml_node durationFormat) const;
  void skip(xml_node element, const std::string& why) const;
  json lag(xml_node link) const;
  json predecessors(const std::vector<xml_node>& links) const;
  void taskValues(json& row, xml_node task, const auto& picked) const;
  json task(xml_node task, long long uid, const auto& picked) const;
  json resource(xml_node resource, long long uid, const auto& picked) const;
  json assignment(xml_node assignment, long long resourceUid, const auto& picked) const;
  json summary(xml_node root, xml_node summaryTask) const;
  json tasks(xml_node root, xml_node& summaryTask, std::unordered_map<long long, size_t>& rows);
  json resources(xml_node root, std::unordered_set<long long>& known) const;
  void attachAssignments(xml_node root, json& tasks,
                         const std::unordered_map<long long, size_t>& rows,
                         const std::unordered_set<long long>& resources) const;
  json fieldTitles(xml_node root) const;
  void checkRoot(xml_node root) const;

  const xml::Document& document_;
  long long levelOffset_ = 0;
  mutable long long lastLevel_ = 0;

 public:
  // The values skipped, each with its line and element.
  mutable std::vector<std::string> skipped;
};

void Reader::skip(xml_node element, const std::string& why) const {
  std::string text(xml::trimSpace(element.child_value()));
  if (text.size() > 40) text = text.substr(0, 40) + "...";
  skipped.push_back("line " + std::to_string(xml::lineOf(document_, element)) + ": <" +
                    std::string(xml::localName(element)) + "> '" + text + "' skipped: " + why);
}

// A whole number from least to most; a value that is none is skipped.
std::optional<long long> Reader::integer(xml_node child, long long least, long long most) const {
  if (!child) return std::nullopt;
  auto value = parseInteger(child.child_value());
  if (!value) {
    skip(child, "is not a whole number");
  } else if (*value < least || *value > most) {
    skip(child, "is not a number from " + std::to_string(least) + " to " + std::to_string(most));
    value.reset();
  }
  return value;
}

// The numbers that tie the rows together: without them the document cannot be read.
long long Reader::required(xml_node parent, xml_node child, std::string_view name) const {
  auto value = child ? parseInteger(child.child_value()) : std::nullopt;
  if (child && !value) {
    throw Invalid{std::string(xml::localName(parent)) + " " + std::string(xml::localName(child)) +
                  " '" + child.child_value() + "' is not a whole number" + at(child)};
  }
  if (!value) {
    throw Invalid{"a " + std::string(xml::localName(parent)) + " has no " + std::string(name) +
                  at(parent)};
  }
  return *value;
}

bool Reader::flag(xml_node parent, xml_node child) const {
  if (!child) return false;
  std::string_view text = xml::trimSpace(child.child_value());
  if (text == "1" || text == "true") return true;
  if (text == "0" || text == "false" || text.empty()) return false;
  (void)parent;
  skip(child, "is not a boolean");
  return false;
}

void copyText(json& to, const char* key, xml_node from) {
  if (from) to[key] = from.child_value();
}

// A date the application takes (years 100 to 9999); another is skipped.
void Reader::copyDate(json& to, const char* key, xml_node from) const {
  if (!from) return;
  auto date = normalDate(from.child_value());
  if (date && !parseIsoDate(*date)) date.reset();
  if (date && parseIsoDate(*date)->serial < kFirstDay) date.reset();
  if (!date) {
    skip(from, "is not a date");
    return;
  }
  to[key] = *date;
}

// The FieldID of an ExtendedAttribute element; nothing without one, or for any other text than a
// 32-bit whole number in decimal (skipped).
std::optional<int32_t> Reader::fieldId(xml_node attribute) const {
  xml_node child = childNamed(attribute, "FieldID");
  if (!child) return std::nullopt;
  auto id = parseFieldId(xml::trimSpace(child.child_value()));
  if (!id) skip(child, "is not a field id (a 32-bit whole number in decimal)");
  return id;
}

// The fields with elements of their own (project_xml_fields.hpp) and the custom fields'
// ExtendedAttribute children: field id (decimal text) -> the value as the field takes it. A value
// a field cannot take is skipped, and named. An ExtendedAttribute of a built-in field is not the
// application's (it stays in the document).
// The elements are those of the names as the row's one pass over its children found them, in the
// order of elementFields (a field not among the names is looked up).
json Reader::fields(xml_node row, const std::vector<xml_node>& attributes, int32_t family,
                    std::span<const xml_node> elements, std::span<const std::string_view> names,
                    xml_node durationFormat) const {
  json out = json::object();
  std::optional<long long> format;
  if (durationFormat) format = parseInteger(durationFormat.child_value());
  auto fieldsOfFamily = xmlfields::elementFields(family);
  for (size_t i = 0; i < fieldsOfFamily.size(); ++i) {
    const xmlfields::ElementField& field = fieldsOfFamily[i];
    xml_node element = i < names.size() && names[i] == field.element
                           ? elements[i]
                           : childNamed(row, field.element);
    if (!element) continue;
    auto text = xmlfields::fieldText(field, element.child_value(), format);
    if (!text) {
      skip(element, "is not a value of the field");
      continue;
    }
    if (*text != defaultFieldText(*fieldById(field.id))) out[std::to_string(field.id)] = *text;
  }
  for (xml_node attribute : attributes) {
    if (xml::localName(attribute) != "ExtendedAttribute") continue;
    auto id = fieldId(attribute);
    if (!id) continue;
    xml_node value = childNamed(attribute, "Value");
    const FieldInfo* field = fieldById(*id);
    if (field && !field->custom) continue;
    std::string text = value ? value.child_value() : "";
    out[std::to_string(*id)] = field ? fieldValueFromXml(*field, text) : text;
  }
  return out;
}

// LinkLag is in tenths of a minute, except for the percentage formats 19 and 20.
json Reader::lag(xml_node link) const {
  long long lag = integer(childNamed(link, "LinkLag"), -kMostTenths, kMostTenths).value_or(0);
  long long format = integer(childNamed(link, "LagFormat")).value_or(7);
  if (format == 19 || format == 20) return std::to_string(lag) + "%";
  return minutesJson(static_cast<double>(lag) / 10);
}

// Links to tasks of other projects are not the application's: they stay in the document.
json Reader::predecessors(const std::vector<xml_node>& links) const {
  json out = json::array();
  for (xml_node link : links) {
    if (xml::localName(link) != "PredecessorLink") continue;
    if (flag(link, childNamed(link, "CrossProject"))) continue;
    json item = {{"uid", required(link, childNamed(link, "PredecessorUID"), "PredecessorUID")}};
    if (long long type = integer(childNamed(link, "Type"), 0, 3).value_or(1); type != 1) {
      item["type"] = type;
    }
    if (json amount = lag(link); amount != json(0)) item["lag"] = std::move(amount);
    out.push_back(std::move(item));
  }
  return out;
}

constexpr std::array<std::string_view, 21> kTaskElements = {
    "UID", "IsNull", "Name", "OutlineLevel", "Notes", "Start", "Finish", "Priority", "Type",
    "PercentComplete", "WBS", "Hyperlink", "HyperlinkAddress", "IsSubproject", "SubprojectName",
    "DurationFormat",
    // elementFields(pjTask), in order
    "Duration", "Work", "Milestone", "PercentWorkComplete", "HyperlinkSubAddress"};
enum TaskElement {
  kTaskUid,
  kTaskIsNull,
  kTaskName,
  kTaskOutlineLevel,
  kTaskNotes,
  kTaskStart,
  kTaskFinish,
  kTaskPriority,
  kTaskType,
  kTaskPercentComplete,
  kTaskWbs,
  kTaskHyperlink,
  kTaskHyperlinkAddress,
  kTaskIsSubproject,
  kTaskSubprojectName,
  kTaskDurationFormat,
  kTaskFields
};

// The values of a task that the summary task has as well.
void Reader::taskValues(json& row, xml_node task, const auto& p) const {
  copyText(row, "notes", p[kTaskNotes]);
  copyDate(row, "start", p[kTaskStart]);
  copyDate(row, "finish", p[kTaskFinish]);
  // Values the application takes by default are left out: a large document is read faster.
  if (auto v = integer(p[kTaskPriority], 0, 1000); v && *v != 500) row["priority"] = *v;
  if (auto v = integer(p[kTaskType], 0, 2); v && *v != 0) row["type"] = *v;
  if (auto v = integer(p[kTaskPercentComplete], 0, 100); v && *v != 0) {
    row["percentComplete"] = *v;
  }
  copyText(row, "wbs", p[kTaskWbs]);
  copyText(row, "hyperlink", p[kTaskHyperlink]);
  copyText(row, "hyperlinkAddress", p[kTaskHyperlinkAddress]);
  std::span<const xml_node> elements(p.first.begin() + kTaskFields, p.first.end());
  std::span<const std::string_view> names(kTaskElements.begin() + kTaskFields, kTaskElements.end());
  if (json f = fields(task, p.repeated, pjTask, elements, names, p[kTaskDurationFormat]);
      !f.empty()) {
    row["fields"] = std::move(f);
  }
}

// Outline levels counted from 0 at the top (as other producers write them) are read one deeper;
// a level deeper than one below the row before is skipped (the row goes to the top level).
void Reader::outlineLevel(json& row, xml_node element) const {
  auto level = integer(element);
  if (level) {
    *level += levelOffset_;
    if (*level < 1 || *level > lastLevel_ + 1) {
      skip(element, "is not an outline level after the row before");
      level.reset();
    }
  }
  if (level) row["outlineLevel"] = *level;
  lastLevel_ = level.value_or(1);
}

json Reader::task(xml_node task, long long uid, const auto& p) const {
  json row = {{"uid", uid}};
  if (flag(task, p[kTaskIsNull])) {
    row["blank"] = true;
    return row;
  }
  if (xml_node name = p[kTaskName]; name && textLength(name.child_value()) > 255) {
    skip(name, "is longer than a task name (255 characters)");
  } else {
    copyText(row, "name", name);
  }
  outlineLevel(row, p[kTaskOutlineLevel]);
  taskValues(row, task, p);
  if (json links = predecessors(p.repeated); !links.empty()) row["predecessors"] = std::move(links);
  xml_node subproject = p[kTaskSubprojectName];
  if (flag(task, p[kTaskIsSubproject]) && subproject &&
      !xml::trimSpace(subproject.child_value()).empty()) {
    row["subproject"] = subproject.child_value();
  }
  return row;
}

constexpr std::array<std::string_view, 18> kResourceElements = {
    "UID", "IsNull", "Name", "EmailAddress", "Type", "IsCostResource",
    // elementFields(pjResource), in order
    "Initials", "Code", "Group", "Hyperlink", "HyperlinkAddress", "HyperlinkSubAddress", "Notes",
    "MaxUnits", "StandardRate", "Work", "Start", "Finish"};
enum ResourceElement { kResUid, kResIsNull, kResName, kResEmail, kResType, kResIsCost, kResFields };

// XML Type 1 is a work resource, 0 a material one; IsCostResource makes a cost resource.
json Reader::resource(xml_node resource, long long uid, const auto& p) const {
  json row = {{"uid", uid}};
  if (flag(resource, p[kResIsNull])) {
    row["blank"] = true;
    return row;
  }
  copyText(row, "name", p[kResName]);
  copyText(row, "email", p[kResEmail]);
  auto type = integer(p[kResType], 0, 2);
  if (flag(resource, p[kResIsCost]) || type == 2) {
    row["type"] = 2;
  } else if (type == 0 || type == 1) {
    row["type"] = 1 - *type;
  }
  std::span<const xml_node> elements(p.first.begin() + kResFields, p.first.end());
  std::span<const std::string_view> names(kResourceElements.begin() + kResFields,
                                          kResourceElements.end());
  if (json f = fields(resource, p.repeated, pjResource, elements, names, xml_node()); !f.empty()) {
    row["fields"] = std::move(f);
  }
  return row;
}

constexpr std::array<std::string_view, 6> kAssignmentElements = {"UID",  "TaskUID", "ResourceUID",
                                                                 "Work", "Delay",   "Units"};
enum AssignmentElement { kAsgUid, kAsgTask, kAsgResource, kAsgWork, kAsgDelay, kAsgUnits };

// Units as a whole number when they are one that a 64-bit integer holds exactly, else as they are.
json unitsJson(double units) {
  if (units == std::floor(units) && std::fabs(units) <= 9007199254740992.0) {
    return json(static_cast<long long>(units));
  }
  return json(units);
}

json Reader::assignment(xml_node assignment, long long resourceUid, const auto& p) const {
  (void)assignment;
  double work = 0;
  if (xml_node text = p[kAsgWork]) {
    auto minutes = units::isoMinutes(xml::trimSpace(text.child_value()));
    if (!minutes || *minutes < 0 || *minutes > kMostMinutes) {
      skip(text, "is not an amount of work");
    } else {
      work = *minutes;
    }
  }
  auto tenths = integer(p[kAsgDelay], 0, kMostTenths);
  double delay = static_cast<double>(tenths.value_or(0)) / 10;
  json out = {{"resource", resourceUid}, {"work", minutesJson(work)}};
  if (delay != 0) out["delay"] = minutesJson(delay);
  if (xml_node units = p[kAsgUnits]) {
    auto value = parseNumber(units.child_value());
    if (!value || *value < 0) {
      skip(units, "is not a number of units");
    } else if (*value != 1) {
      out["units"] = unitsJson(*value);
    }
  }
  return out;
}

// The children of the collection element `list` that are `item` elements.
std::vector<xml_node> itemsOf(xml_node root, std::string_view list, std::string_view item) {
  std::vector<xml_node> items;
  if (xml_node parent = childNamed(root, list)) {
    for (xml_node child = parent.first_child(); child; child = child.next_sibling()) {
      if (child.type() == pugi::node_element && xml::localName(child) == item) {
        items.push_back(child);
      }
    }
  }
  return items;
}

void Reader::checkRoot(xml_node root) const {
  std::string_view name = root.name();
  if (xml::localName(root) != "Project") {
    throw Invalid{"the root element is <" + std::string(name) + ">, not <Project>"};
  }
  size_t colon = name.find(':');
  std::string xmlns =
      colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
  pugi::xml_attribute ns = root.attribute(xmlns.c_str());
  if (ns && std::string_view(ns.value()) != kNamespace) {
    throw Invalid{"the root element is in the namespace " + std::string(ns.value()) + ", not " +
                  std::string(kNamespace)};
  }
}

// The summary task's name is the document ID; without one the title, else the Name element.
json Reader::summary(xml_node root, xml_node summaryTask) const {
  json out = json::object();
  xml_node name = summaryTask ? childNamed(summaryTask, "Name") : xml_node();
  if (!name) name = childNamed(root, "Title");
  if (!name) name = childNamed(root, "Name");
  if (name) out["name"] = name.child_value();
  if (summaryTask)
    taskValues(out, summaryTask, pick(summaryTask, kTaskElements, "ExtendedAttribute"));
  return out;
}

json Reader::fieldTitles(xml_node root) const {
  json titles = json::object();
  for (xml_node definition : itemsOf(root, "ExtendedAttributes", "ExtendedAttribute")) {
    xml_node alias = childNamed(definition, "Alias");
    auto id = fieldId(definition);
    if (id && alias && *alias.child_value()) titles[std::to_string(*id)] = alias.child_value();
  }
  return titles;
}

// Drops links to tasks the document does not hold (or holds as blank rows).
void dropUnknownLinks(json& tasks, const std::unordered_set<long long>& known) {
  for (json& task : tasks) {
    auto links = task.find("predecessors");
    if (links == task.end()) continue;
    json kept = json::array();
    for (json& link : *links) {
      if (known.count(link["uid"].get<long long>())) kept.push_back(std::move(link));
    }
    if (kept.empty()) {
      task.erase("predecessors");
    } else {
      *links = std::move(kept);
    }
  }
}

json Reader::tasks(xml_node root, xml_node& summaryTask,
                   std::unordered_map<long long, size_t>& rows) {
  json out = json::array();
  std::unordered_set<long long> known;
  levelOffset_ = outlineLevelOffset(childNamed(root, "Tasks"));
  for (xml_node task : itemsOf(root, "Tasks", "Task")) {
    auto p = pick(task, kTaskElements, "PredecessorLink", "ExtendedAttribute");
    long long uid = required(task, p[kTaskUid], "UID");
    if (uid == 0) {
      // Saving writes the summary into the first; two would read back as another project.
      if (summaryTask) throw Invalid{"a second summary task (UID 0)" + at(task)};
      summaryTask = task;
      continue;
    }
    json row = this->task(task, uid, p);
    if (!row.contains("blank")) {
      rows[uid] = out.size();
      known.insert(uid);
    }
    out.push_back(std::move(row));
  }
  dropUnknownLinks(out, known);
  return out;
}

json Reader::resources(xml_node root, std::unordered_set<long long>& known) const {
  json out = json::array();
  for (xml_node resource : itemsOf(root, "Resources", "Resource")) {
    auto p = pick(resource, kResourceElements, "ExtendedAttribute");
    long long uid = required(resource, p[kResUid], "UID");
    if (uid == 0) continue;  // the unnamed placeholder
    json row = this->resource(resource, uid, p);
    if (!row.contains("blank")) known.insert(uid);
    out.push_back(std::move(row));
  }
  return out;
}

void Reader::attachAssignments(xml_node root, json& tasks,
                               const std::unordered_map<long long, size_t>& rows,
                               const std::unordered_set<long long>& resources) const {
  for (xml_node assignment : itemsOf(root, "Assignments", "Assignment")) {
    auto p = pick(assignment, kAssignmentElements);
    long long taskUid = required(assignment, p[kAsgTask], "TaskUID");
    long long resourceUid = required(assignment, p[kAsgResource], "ResourceUID");
    auto row = rows.find(taskUid);
    if (resourceUid == kUnassigned || row == rows.end() || !resources.count(resourceUid)) continue;
    tasks[row->second]["assignments"].push_back(this->assignment(assignment, resourceUid, p));
  }
}

json Reader::project(xml_node root) {
  checkRoot(root);
  json out = json::object();
  xml_node summaryTask;
  std::unordered_map<long long, size_t> taskRows;
  std::unordered_set<long long> resourceUids;
  json taskList = tasks(root, summaryTask, taskRows);
  json resourceList = resources(root, resourceUids);
  attachAssignments(root, taskList, taskRows, resourceUids);
  if (json s = summary(root, summaryTask); !s.empty()) out["summary"] = std::move(s);
  copyDate(out, "start", childNamed(root, "StartDate"));
  copyDate(out, "finish", childNamed(root, "FinishDate"));
  out["tasks"] = std::move(taskList);
  out["resources"] = std::move(resourceList);
  if (json titles = fieldTitles(root); !titles.empty()) out["fieldTitles"] = std::move(titles);
  return out;
}

XmlProject parseDocument(std::string text, const std::string& subject) {
  std::string reason;
  try {
    XmlProject out;
    auto source = xml::parse(std::move(text));
    Reader reader(*source);
    out.project = reader.project(source->tree.document_element());
    for (std::string& skipped : reader.skipped) out.skipped.push_back(subject + ": " + skipped);
    out.source = std::move(source);
    return out;
  } catch (const xml::ParseError& error) {
    reason = error.what();
  } catch (const Invalid& invalid) {
    reason = invalid.reason;
  }
  throw AutomationError(kFileError, subject + " is not a project XML document: " + reason);
}

std::string fileNamePart(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool projectXmlSupported() { return true; }

nlohmann::json parseProjectXml(std::string_view text) {
  return parseDocument(std::string(text), "the text").project;
}

XmlProject parseProjectXmlKept(std::string text, const std::string& subject) {
  return parseDocument(std::move(text), subject);
}

nlohmann::json readProjectXml(const std::string& path) {
  std::string text;
  try {
    text = input::readUserFile(path, input::kMaxUserFileBytes, true);
  } catch (const input::UserFileError& e) {
    throw AutomationError(kFileError, e.what());
  }
  json project = parseDocument(std::move(text), path).project;
  project["fullName"] = path;
  project["name"] = fileNamePart(path);
  return project;
}

}  // namespace marlowick::sim
