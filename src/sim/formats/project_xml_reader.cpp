// Reading project XML documents into PROJECT objects of the world format.
#include "sim/formats/project_xml.hpp"

#include <array>
#include <bit>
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
#include "sim/formats/project_xml_sink.hpp"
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

// For each length of a name, the names of that length, a bit each (names of 64 characters or
// more are none of ours): a child's name is compared with those alone.
using NamesByLength = std::array<uint32_t, 64>;

template <size_t N>
constexpr NamesByLength byLength(const std::array<std::string_view, N>& names) {
  static_assert(N <= 32);
  NamesByLength out{};
  for (size_t i = 0; i < N; ++i) {
    if (names[i].size() < 64) out[names[i].size()] |= uint32_t{1} << i;
  }
  return out;
}

// Fills picked again for each row: its list of repeated children keeps its room.
template <size_t N>
void pick(Picked<N>& picked, xml_node parent, const std::array<std::string_view, N>& names,
          const NamesByLength& lengths, std::string_view repeated = {},
          std::string_view repeated2 = {}) {
  picked.first.fill(xml_node());
  picked.repeated.clear();
  for (xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    std::string_view name = xml::localName(child);
    if (name == repeated || name == repeated2) {
      picked.repeated.push_back(child);
      continue;
    }
    // Most children of a row are one name or none (an ID, an OutlineNumber).
    if (name.size() >= 64) continue;
    for (uint32_t candidates = lengths[name.size()]; candidates; candidates &= candidates - 1) {
      const auto i = static_cast<size_t>(std::countr_zero(candidates));
      if (name == names[i]) {
        if (!picked.first[i]) picked.first[i] = child;
        break;
      }
    }
  }
}

// Where each task that is not blank lies among the tasks, by unique ID. Unique IDs mostly run
// from 1 up with few gaps: those below a few times the number of tasks have a place in a list,
// which is looked up as fast in a large document as in a small one; others are in a map.
class TaskPlaces {
 public:
  explicit TaskPlaces(size_t tasks) : dense_(4 * tasks + 64, kNone) {}

  void set(long long uid, size_t place) {
    if (uid >= 0 && static_cast<unsigned long long>(uid) < dense_.size() && place < kNone) {
      dense_[static_cast<size_t>(uid)] = static_cast<uint32_t>(place);
    } else {
      sparse_[uid] = place;
    }
  }

  std::optional<size_t> find(long long uid) const {
    if (uid >= 0 && static_cast<unsigned long long>(uid) < dense_.size()) {
      uint32_t place = dense_[static_cast<size_t>(uid)];
      if (place != kNone) return place;
    }
    auto it = sparse_.find(uid);
    if (it == sparse_.end()) return std::nullopt;
    return it->second;
  }

 private:
  // No place in the list; a place beyond what the list holds goes to the map as well.
  static constexpr uint32_t kNone = UINT32_MAX;
  std::vector<uint32_t> dense_;
  std::unordered_map<long long, size_t> sparse_;
};

class Reader {
 public:
  Reader(const xml::Document& document, XmlProjectSink& sink) : document_(document), sink_(sink) {}
  void project(xml_node root);

 private:
  std::string at(xml_node e) const {
    return " (line " + std::to_string(xml::lineOf(document_, e)) + ")";
  }
  std::optional<long long> integer(xml_node child, long long least = LLONG_MIN,
                                   long long most = LLONG_MAX) const;
  std::optional<XmlDate> date(xml_node from) const;
  std::optional<long long> outlineLevel(xml_node element) const;
  long long required(xml_node parent, xml_node child, std::string_view name) const;
  bool flag(xml_node child) const;
  std::optional<int32_t> fieldId(xml_node attribute) const;
  std::optional<int32_t> fieldIdOf(xml_node fieldIdElement) const;
  void fields(std::vector<XmlField>& out, xml_node row, const std::vector<xml_node>& attributes,
              int32_t family, std::span<const xml_node> elements,
              std::span<const std::string_view> names, xml_node durationFormat) const;
  void skip(xml_node element, const std::string& why) const;
  json lag(xml_node amount, xml_node format) const;
  void links(std::vector<XmlLink>& out, const std::vector<xml_node>& links) const;
  void taskValues(XmlTaskValues& out, xml_node task, const auto& picked) const;
  void task(XmlTask& out, xml_node task, long long uid, const auto& picked) const;
  void resource(XmlResource& out, xml_node resource, long long uid, const auto& picked) const;
  XmlAssignment assignment(long long resourceUid, const auto& picked) const;
  void summary(xml_node root, xml_node summaryTask) const;
  void tasks(xml_node root, xml_node& summaryTask, TaskPlaces& rows);
  void resources(xml_node root, std::unordered_set<long long>& known) const;
  void assignments(xml_node root, const TaskPlaces& rows,
                   const std::unordered_set<long long>& resources) const;
  std::vector<std::pair<int32_t, std::string_view>> fieldTitles(xml_node root) const;
  void checkRoot(xml_node root) const;

  // The text each element field was last read from, and what it gave: a column of a schedule
  // mostly repeats its values, each of which is worked out once.
  struct LastValue {
    std::string element;
    std::optional<long long> format;
    std::optional<std::string> text;
    bool given = false;
  };
  std::optional<std::string> fieldText(const xmlfields::ElementField& field, int32_t family,
                                       size_t index, std::string_view element,
                                       std::optional<long long> format) const;

  const xml::Document& document_;
  XmlProjectSink& sink_;
  mutable std::vector<LastValue> lastValues_[2];  // of task and of resource fields
  mutable Picked<5> linkElements_;
  long long levelOffset_ = 0;
  mutable long long lastLevel_ = 0;

 public:
  // The values skipped, each with its line and element, in document order.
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

bool Reader::flag(xml_node child) const {
  if (!child) return false;
  std::string_view text = xml::trimSpace(child.child_value());
  if (text == "1" || text == "true") return true;
  if (text == "0" || text == "false" || text.empty()) return false;
  skip(child, "is not a boolean");
  return false;
}

std::optional<std::string_view> textOf(xml_node from) {
  if (!from) return std::nullopt;
  return std::string_view(from.child_value());
}

// A date the application takes (years 100 to 9999); another is skipped.
std::optional<XmlDate> Reader::date(xml_node from) const {
  if (!from) return std::nullopt;
  XmlDate out;
  std::optional<Date> date;
  if (normalDate(from.child_value(), out.text)) {
    date = parseIsoDate(std::string_view(out.text.data(), out.text.size()));
  }
  if (!date || date->serial < kFirstDay) {
    skip(from, "is not a date");
    return std::nullopt;
  }
  out.date = *date;
  return out;
}

// The FieldID of an ExtendedAttribute element; nothing without one, or for any other text than a
// 32-bit whole number in decimal (skipped).
std::optional<int32_t> Reader::fieldId(xml_node attribute) const {
  return fieldIdOf(childNamed(attribute, "FieldID"));
}

std::optional<int32_t> Reader::fieldIdOf(xml_node child) const {
  if (!child) return std::nullopt;
  auto id = parseFieldId(xml::trimSpace(child.child_value()));
  if (!id) skip(child, "is not a field id (a 32-bit whole number in decimal)");
  return id;
}

// The fields with elements of their own (project_xml_fields.hpp) and the custom fields'
// ExtendedAttribute children, each with the value as the field takes it. A value a field cannot
// take is skipped, and named. An ExtendedAttribute of a built-in field is not the application's
// (it stays in the document).
// The elements are those of the names as the row's one pass over its children found them, in the
// order of elementFields (a field not among the names is looked up).
void Reader::fields(std::vector<XmlField>& out, xml_node row,
                    const std::vector<xml_node>& attributes, int32_t family,
                    std::span<const xml_node> elements, std::span<const std::string_view> names,
                    xml_node durationFormat) const {
  out.clear();
  std::optional<long long> format;
  if (durationFormat) format = parseInteger(durationFormat.child_value());
  auto fieldsOfFamily = xmlfields::elementFields(family);
  for (size_t i = 0; i < fieldsOfFamily.size(); ++i) {
    const xmlfields::ElementField& field = fieldsOfFamily[i];
    xml_node element = i < names.size() && names[i] == field.element
                           ? elements[i]
                           : childNamed(row, field.element);
    if (!element) continue;
    auto text = fieldText(field, family, i, element.child_value(), format);
    if (!text) {
      skip(element, "is not a value of the field");
      continue;
    }
    const FieldInfo* info = fieldById(field.id);
    if (*text != defaultFieldText(*info)) out.push_back({field.id, *text, info});
  }
  for (xml_node attribute : attributes) {
    if (xml::localName(attribute) != "ExtendedAttribute") continue;
    // Its FieldID and Value, the first of each, in one pass over its children.
    xml_node idElement, value;
    for (xml_node c = attribute.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      std::string_view name = xml::localName(c);
      if (!idElement && name == "FieldID") idElement = c;
      if (!value && name == "Value") value = c;
    }
    auto id = fieldIdOf(idElement);
    if (!id) continue;
    const FieldInfo* field = fieldById(*id);
    if (field && !field->custom) continue;
    std::string_view text = value ? value.child_value() : "";
    out.push_back({*id, field ? fieldValueFromXml(*field, text) : std::string(text), field});
  }
}

std::optional<std::string> Reader::fieldText(const xmlfields::ElementField& field, int32_t family,
                                             size_t index, std::string_view element,
                                             std::optional<long long> format) const {
  std::vector<LastValue>& last = lastValues_[family == pjTask ? 0 : 1];
  if (last.size() <= index) last.resize(index + 1);
  LastValue& value = last[index];
  if (!value.given || value.element != element || value.format != format) {
    value.element = element;
    value.format = format;
    value.text = xmlfields::fieldText(field, element, format);
    value.given = true;
  }
  return value.text;
}

// LinkLag is in tenths of a minute, except for the percentage formats 19 and 20.
json Reader::lag(xml_node amount, xml_node lagFormat) const {
  long long lag = integer(amount, -kMostTenths, kMostTenths).value_or(0);
  long long format = integer(lagFormat).value_or(7);
  if (format == 19 || format == 20) return std::to_string(lag) + "%";
  return minutesJson(static_cast<double>(lag) / 10);
}

constexpr std::array<std::string_view, 5> kLinkElements = {"CrossProject", "PredecessorUID", "Type",
                                                           "LinkLag", "LagFormat"};
constexpr NamesByLength kLinkLengths = byLength(kLinkElements);
enum LinkElement { kLinkCrossProject, kLinkUid, kLinkType, kLinkLag, kLinkLagFormat };

// Links to tasks of other projects are not the application's: they stay in the document.
void Reader::links(std::vector<XmlLink>& out, const std::vector<xml_node>& links) const {
  out.clear();
  for (xml_node link : links) {
    if (xml::localName(link) != "PredecessorLink") continue;
    pick(linkElements_, link, kLinkElements, kLinkLengths);
    const auto& p = linkElements_;
    if (flag(p[kLinkCrossProject])) continue;
    long long uid = required(link, p[kLinkUid], "PredecessorUID");
    auto type = static_cast<int32_t>(integer(p[kLinkType], 0, 3).value_or(1));
    out.push_back({uid, type, lag(p[kLinkLag], p[kLinkLagFormat])});
  }
}

constexpr std::array<std::string_view, 21> kTaskElements = {
    "UID", "IsNull", "Name", "OutlineLevel", "Notes", "Start", "Finish", "Priority", "Type",
    "PercentComplete", "WBS", "Hyperlink", "HyperlinkAddress", "IsSubproject", "SubprojectName",
    "DurationFormat",
    // elementFields(pjTask), in order
    "Duration", "Work", "Milestone", "PercentWorkComplete", "HyperlinkSubAddress"};
constexpr NamesByLength kTaskLengths = byLength(kTaskElements);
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

// A number other than the application's default; another is skipped as integer() skips it.
std::optional<int32_t> unlessDefault(std::optional<long long> value, long long otherwise) {
  if (!value || *value == otherwise) return std::nullopt;
  return static_cast<int32_t>(*value);
}

// The values of a task that the summary task has as well.
void Reader::taskValues(XmlTaskValues& out, xml_node task, const auto& p) const {
  out.notes = textOf(p[kTaskNotes]);
  out.start = date(p[kTaskStart]);
  out.finish = date(p[kTaskFinish]);
  // Values the application takes by default are left out: a large document is read faster.
  out.priority = unlessDefault(integer(p[kTaskPriority], 0, 1000), 500);
  out.type = unlessDefault(integer(p[kTaskType], 0, 2), 0);
  out.percentComplete = unlessDefault(integer(p[kTaskPercentComplete], 0, 100), 0);
  out.wbs = textOf(p[kTaskWbs]);
  out.hyperlink = textOf(p[kTaskHyperlink]);
  out.hyperlinkAddress = textOf(p[kTaskHyperlinkAddress]);
  std::span<const xml_node> elements(p.first.begin() + kTaskFields, p.first.end());
  std::span<const std::string_view> names(kTaskElements.begin() + kTaskFields, kTaskElements.end());
  fields(out.fields, task, p.repeated, pjTask, elements, names, p[kTaskDurationFormat]);
}

// Outline levels counted from 0 at the top (as other producers write them) are read one deeper;
// a level deeper than one below the row before is skipped (the row goes to the top level).
std::optional<long long> Reader::outlineLevel(xml_node element) const {
  auto level = integer(element);
  if (level) {
    *level += levelOffset_;
    if (*level < 1 || *level > lastLevel_ + 1) {
      skip(element, "is not an outline level after the row before");
      level.reset();
    }
  }
  lastLevel_ = level.value_or(1);
  return level;
}

void Reader::task(XmlTask& out, xml_node task, long long uid, const auto& p) const {
  out.uid = uid;
  out.blank = flag(p[kTaskIsNull]);
  if (out.blank) return;
  out.name.reset();
  if (xml_node name = p[kTaskName]; name && textLength(name.child_value()) > 255) {
    skip(name, "is longer than a task name (255 characters)");
  } else {
    out.name = textOf(name);
  }
  out.outlineLevel = outlineLevel(p[kTaskOutlineLevel]);
  taskValues(out.values, task, p);
  links(out.links, p.repeated);
  out.subproject.reset();
  xml_node subproject = p[kTaskSubprojectName];
  if (flag(p[kTaskIsSubproject]) && subproject &&
      !xml::trimSpace(subproject.child_value()).empty()) {
    out.subproject = subproject.child_value();
  }
}

constexpr std::array<std::string_view, 18> kResourceElements = {
    "UID", "IsNull", "Name", "EmailAddress", "Type", "IsCostResource",
    // elementFields(pjResource), in order
    "Initials", "Code", "Group", "Hyperlink", "HyperlinkAddress", "HyperlinkSubAddress", "Notes",
    "MaxUnits", "StandardRate", "Work", "Start", "Finish"};
constexpr NamesByLength kResourceLengths = byLength(kResourceElements);
enum ResourceElement { kResUid, kResIsNull, kResName, kResEmail, kResType, kResIsCost, kResFields };

// XML Type 1 is a work resource, 0 a material one; IsCostResource makes a cost resource.
void Reader::resource(XmlResource& out, xml_node resource, long long uid, const auto& p) const {
  out.uid = uid;
  out.blank = flag(p[kResIsNull]);
  if (out.blank) return;
  out.name = textOf(p[kResName]);
  out.email = textOf(p[kResEmail]);
  auto type = integer(p[kResType], 0, 2);
  out.type.reset();
  if (flag(p[kResIsCost]) || type == 2) {
    out.type = 2;
  } else if (type == 0 || type == 1) {
    out.type = static_cast<int32_t>(1 - *type);
  }
  std::span<const xml_node> elements(p.first.begin() + kResFields, p.first.end());
  std::span<const std::string_view> names(kResourceElements.begin() + kResFields,
                                          kResourceElements.end());
  fields(out.fields, resource, p.repeated, pjResource, elements, names, xml_node());
}

constexpr std::array<std::string_view, 6> kAssignmentElements = {"UID",  "TaskUID", "ResourceUID",
                                                                 "Work", "Delay",   "Units"};
constexpr NamesByLength kAssignmentLengths = byLength(kAssignmentElements);
enum AssignmentElement { kAsgUid, kAsgTask, kAsgResource, kAsgWork, kAsgDelay, kAsgUnits };

// Units as a whole number when they are one that a 64-bit integer holds exactly, else as they are.
json unitsJson(double units) {
  if (units == std::floor(units) && std::fabs(units) <= 9007199254740992.0) {
    return json(static_cast<long long>(units));
  }
  return json(units);
}

XmlAssignment Reader::assignment(long long resourceUid, const auto& p) const {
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
  XmlAssignment out{resourceUid, minutesJson(work), nullptr, nullptr};
  if (delay != 0) out.delay = minutesJson(delay);
  if (xml_node units = p[kAsgUnits]) {
    auto value = parseNumber(units.child_value());
    if (!value || *value < 0) {
      skip(units, "is not a number of units");
    } else if (*value != 1) {
      out.units = unitsJson(*value);
    }
  }
  return out;
}

// Each child of the collection element `list` that is an `item` element.
void eachItem(xml_node root, std::string_view list, std::string_view item, const auto& visit) {
  if (xml_node parent = childNamed(root, list)) {
    for (xml_node child = parent.first_child(); child; child = child.next_sibling()) {
      if (child.type() == pugi::node_element && xml::localName(child) == item) visit(child);
    }
  }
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
void Reader::summary(xml_node root, xml_node summaryTask) const {
  xml_node name = summaryTask ? childNamed(summaryTask, "Name") : xml_node();
  if (!name) name = childNamed(root, "Title");
  if (!name) name = childNamed(root, "Name");
  if (!summaryTask) return sink_.summary(textOf(name), nullptr);
  Picked<kTaskElements.size()> picked;
  pick(picked, summaryTask, kTaskElements, kTaskLengths, "ExtendedAttribute");
  XmlTaskValues values;
  taskValues(values, summaryTask, picked);
  sink_.summary(textOf(name), &values);
}

std::vector<std::pair<int32_t, std::string_view>> Reader::fieldTitles(xml_node root) const {
  std::vector<std::pair<int32_t, std::string_view>> titles;
  eachItem(root, "ExtendedAttributes", "ExtendedAttribute", [&](xml_node definition) {
    xml_node alias = childNamed(definition, "Alias");
    auto id = fieldId(definition);
    if (id && alias && *alias.child_value()) titles.emplace_back(*id, alias.child_value());
  });
  return titles;
}

void Reader::tasks(xml_node root, xml_node& summaryTask, TaskPlaces& rows) {
  levelOffset_ = outlineLevelOffset(childNamed(root, "Tasks"));
  Picked<kTaskElements.size()> picked;
  XmlTask row;
  size_t count = 0;
  eachItem(root, "Tasks", "Task", [&](xml_node task) {
    pick(picked, task, kTaskElements, kTaskLengths, "PredecessorLink", "ExtendedAttribute");
    long long uid = required(task, picked[kTaskUid], "UID");
    if (uid == 0) {
      // Saving writes the summary into the first; two would read back as another project.
      if (summaryTask) throw Invalid{"a second summary task (UID 0)" + at(task)};
      summaryTask = task;
      return;
    }
    this->task(row, task, uid, picked);
    if (!row.blank) rows.set(uid, count);
    sink_.task(row);
    ++count;
  });
}

void Reader::resources(xml_node root, std::unordered_set<long long>& known) const {
  Picked<kResourceElements.size()> picked;
  XmlResource row;
  eachItem(root, "Resources", "Resource", [&](xml_node resource) {
    pick(picked, resource, kResourceElements, kResourceLengths, "ExtendedAttribute");
    long long uid = required(resource, picked[kResUid], "UID");
    if (uid == 0) return;  // the unnamed placeholder
    this->resource(row, resource, uid, picked);
    if (!row.blank) known.insert(uid);
    sink_.resource(row);
  });
}

void Reader::assignments(xml_node root, const TaskPlaces& rows,
                         const std::unordered_set<long long>& resources) const {
  Picked<kAssignmentElements.size()> picked;
  eachItem(root, "Assignments", "Assignment", [&](xml_node assignment) {
    pick(picked, assignment, kAssignmentElements, kAssignmentLengths);
    long long taskUid = required(assignment, picked[kAsgTask], "TaskUID");
    long long resourceUid = required(assignment, picked[kAsgResource], "ResourceUID");
    auto row = rows.find(taskUid);
    if (resourceUid == kUnassigned || !row || !resources.count(resourceUid)) return;
    sink_.assignment(*row, this->assignment(resourceUid, picked));
  });
}

// The project's own values come first to the sink (its rows start from its dates), but are named
// among the skipped values after the rows, where the document holds them.
void Reader::project(xml_node root) {
  checkRoot(root);
  std::optional<XmlDate> start = date(childNamed(root, "StartDate"));
  std::optional<XmlDate> finish = date(childNamed(root, "FinishDate"));
  auto titles = fieldTitles(root);
  std::vector<std::string> ownSkipped = std::move(skipped);
  skipped.clear();
  size_t count = 0;
  eachItem(root, "Tasks", "Task", [&](xml_node) { ++count; });
  sink_.project(start, finish, titles, count);
  xml_node summaryTask;
  TaskPlaces taskRows(count);
  std::unordered_set<long long> resourceUids;
  tasks(root, summaryTask, taskRows);
  resources(root, resourceUids);
  assignments(root, taskRows, resourceUids);
  summary(root, summaryTask);
  sink_.end();
  for (std::string& s : ownSkipped) skipped.push_back(std::move(s));
}

// The PROJECT object of the world format for the document.
class JsonProject : public XmlProjectSink {
 public:
  json out = json::object();

  void project(const std::optional<XmlDate>& start, const std::optional<XmlDate>& finish,
               const std::vector<std::pair<int32_t, std::string_view>>& titles, size_t) override {
    if (start) out["start"] = start->shown();
    if (finish) out["finish"] = finish->shown();
    json byId = json::object();
    for (const auto& [id, title] : titles) byId[std::to_string(id)] = std::string(title);
    if (!byId.empty()) out["fieldTitles"] = std::move(byId);
  }

  void task(const XmlTask& task) override {
    json row = {{"uid", task.uid}};
    if (task.blank) {
      row["blank"] = true;
      tasks_.push_back(std::move(row));
      return;
    }
    known_.insert(task.uid);
    if (task.name) row["name"] = std::string(*task.name);
    if (task.outlineLevel) row["outlineLevel"] = *task.outlineLevel;
    values(row, task.values);
    json links = json::array();
    for (const XmlLink& link : task.links) {
      json item = {{"uid", link.uid}};
      if (link.type != 1) item["type"] = link.type;
      if (link.lag != json(0)) item["lag"] = link.lag;
      links.push_back(std::move(item));
    }
    if (!links.empty()) row["predecessors"] = std::move(links);
    if (task.subproject) row["subproject"] = std::string(*task.subproject);
    tasks_.push_back(std::move(row));
  }

  void resource(const XmlResource& resource) override {
    json row = {{"uid", resource.uid}};
    if (resource.blank) {
      row["blank"] = true;
    } else {
      if (resource.name) row["name"] = std::string(*resource.name);
      if (resource.email) row["email"] = std::string(*resource.email);
      if (resource.type) row["type"] = *resource.type;
      if (json f = fields(resource.fields); !f.empty()) row["fields"] = std::move(f);
    }
    resources_.push_back(std::move(row));
  }

  void assignment(size_t task, const XmlAssignment& a) override {
    json item = {{"resource", a.resource}, {"work", a.work}};
    if (!a.delay.is_null()) item["delay"] = a.delay;
    if (!a.units.is_null()) item["units"] = a.units;
    tasks_[task]["assignments"].push_back(std::move(item));
  }

  void summary(std::optional<std::string_view> name, const XmlTaskValues* given) override {
    json s = json::object();
    if (name) s["name"] = std::string(*name);
    if (given) values(s, *given);
    if (!s.empty()) out["summary"] = std::move(s);
  }

  void end() override {
    dropUnknownLinks();
    out["tasks"] = std::move(tasks_);
    out["resources"] = std::move(resources_);
  }

 private:
  static json fields(const std::vector<XmlField>& given) {
    json out = json::object();
    for (const XmlField& field : given) out[std::to_string(field.id)] = field.text;
    return out;
  }

  static void values(json& row, const XmlTaskValues& v) {
    auto text = [&](const char* key, const std::optional<std::string_view>& value) {
      if (value) row[key] = std::string(*value);
    };
    text("notes", v.notes);
    if (v.start) row["start"] = v.start->shown();
    if (v.finish) row["finish"] = v.finish->shown();
    if (v.priority) row["priority"] = *v.priority;
    if (v.type) row["type"] = *v.type;
    if (v.percentComplete) row["percentComplete"] = *v.percentComplete;
    text("wbs", v.wbs);
    text("hyperlink", v.hyperlink);
    text("hyperlinkAddress", v.hyperlinkAddress);
    if (json f = fields(v.fields); !f.empty()) row["fields"] = std::move(f);
  }

  // Drops links to tasks the document does not hold (or holds as blank rows).
  void dropUnknownLinks() {
    for (json& task : tasks_) {
      auto links = task.find("predecessors");
      if (links == task.end()) continue;
      json kept = json::array();
      for (json& link : *links) {
        if (known_.count(link["uid"].get<long long>())) kept.push_back(std::move(link));
      }
      if (kept.empty()) {
        task.erase("predecessors");
      } else {
        *links = std::move(kept);
      }
    }
  }

  json tasks_ = json::array();
  json resources_ = json::array();
  std::unordered_set<long long> known_;
};

// The skipped values come back named with the subject; what the sink raises goes through.
XmlProject parseDocument(std::string text, const std::string& subject, XmlProjectSink& sink) {
  std::string reason;
  try {
    XmlProject out;
    auto source = xml::parse(std::move(text));
    Reader reader(*source, sink);
    reader.project(source->tree.document_element());
    out.skipped.reserve(reader.skipped.size());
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

XmlProject parseDocument(std::string text, const std::string& subject) {
  JsonProject project;
  XmlProject out = parseDocument(std::move(text), subject, project);
  out.project = std::move(project.out);
  return out;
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

XmlProject readProjectXmlInto(std::string text, const std::string& subject, XmlProjectSink& sink) {
  return parseDocument(std::move(text), subject, sink);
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
