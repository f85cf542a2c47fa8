/*
 * Converts projects between Microsoft Project's XML format and a JSON form. Reading turns the
 * element tree into rows: tasks, then resources, then assignments, which are kept only where both
 * ends were read. Faults met on the way are thrown as Invalid or ParseError, and parseDocument
 * turns them into one AutomationError naming the document. Writing first builds a Context with the
 * checked field titles and a uid for each row, then puts the elements out in order; a value that
 * does not fit raises through badValue. The file functions add names taken from the path and
 * replace the target by renaming.
 */
#include "sim/project_xml.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "common/automation_error.hpp"
#include "input/user_file.hpp"
#include "msproject/automation.hpp"
#include "sim/errors.hpp"
#include "sim/field_table.hpp"
#include "sim/xml.hpp"

namespace marlowick::sim {

namespace {

using nlohmann::json;
using xml::Element;

constexpr int32_t kFileError = 1004;
constexpr std::string_view kNamespace = "http://schemas.microsoft.com/project";
constexpr long long kUnassigned = -65535;  // the resource UID of an assignment without resource

// ---------------------------------------------------------------------------------------------
// Shared helpers

// Numbers as XML Schema writes them: white space around them, no "&H" hexadecimal and no
// thousands separators, unlike the application's own reading of a number.
std::optional<long long> parseInteger(std::string_view text) {
  text = xml::trimSpace(text);
  // from_chars takes a minus sign but no plus, which XML Schema allows.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end must be reached, so "12a" is refused even though 12 was parsed. A number too large for
  // long long fails through ec.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> parseXmlNumber(std::string_view text) {
  text = xml::trimSpace(text);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // from_chars also reads "inf" and "nan", which have no use as an amount here.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// A whole number of minutes as an integer, anything else as a double.
json minutesJson(double minutes) {
  double rounded = std::round(minutes);
  // The tolerance absorbs rounding noise, so 480.0000000001 becomes 480 while 22.5 stays a double.
  // Below 9e15 a double still holds whole numbers exactly and the cast cannot overflow.
  if (std::fabs(minutes - rounded) < 1e-9 && std::fabs(rounded) < 9e15) {
    return static_cast<long long>(rounded);
  }
  return minutes;
}

bool isDigits(std::string_view s, size_t from, size_t count) {
  // Text that is too short gives false, before any character is read.
  if (s.size() < from + count) return false;
  for (size_t i = from; i < from + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

// "YYYY-MM-DD", "YYYY-MM-DDTHH:MM" or "YYYY-MM-DDTHH:MM:SS" as "YYYY-MM-DDTHH:MM:SS".
std::optional<std::string> normalDate(std::string_view text) {
  text = xml::trimSpace(text);
  bool date = isDigits(text, 0, 4) && text[4] == '-' && isDigits(text, 5, 2) && text[7] == '-' &&
              isDigits(text, 8, 2);
  if (!date) return std::nullopt;
  if (text.size() == 10) return std::string(text) + "T00:00:00";
  bool time = text.size() >= 16 && text[10] == 'T' && isDigits(text, 11, 2) && text[13] == ':' &&
              isDigits(text, 14, 2);
  if (time && text.size() == 16) return std::string(text) + ":00";
  if (time && text.size() == 19 && text[16] == ':' && isDigits(text, 17, 2)) {
    return std::string(text);
  }
  // Other forms, such as a time with a zone suffix, are not normalized: copyDate keeps them as
  // written, while dateValue refuses them.
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Reading

// A fault in the document; the caller names the document.
struct Invalid {
  std::string reason;
};

std::string at(const Element& e) { return " (line " + std::to_string(e.line) + ")"; }

// Null means the child is missing, which differs from a child with empty text. The pointer leads
// into the element tree and is valid only as long as that tree.
const std::string* textOf(const Element& parent, std::string_view name) {
  const Element* child = parent.child(name);
  return child ? &child->text : nullptr;
}

// A missing child gives nothing, but one that is present must hold a whole number: an empty
// element is a fault, not a default.
std::optional<long long> integerOf(const Element& parent, std::string_view name) {
  const Element* child = parent.child(name);
  if (!child) return std::nullopt;
  auto value = parseInteger(child->text);
  if (!value) {
    throw Invalid{std::string(parent.localName()) + " " + std::string(name) + " '" + child->text +
                  "' is not a whole number" + at(*child)};
  }
  return value;
}

long long requiredInteger(const Element& parent, std::string_view name) {
  auto value = integerOf(parent, name);
  if (!value)
    throw Invalid{"a " + std::string(parent.localName()) + " has no " + std::string(name) +
                  at(parent)};
  return *value;
}

// Missing and empty both count as false. The words are matched in lower case only, and any other
// text is a fault.
bool flagOf(const Element& parent, std::string_view name) {
  const Element* child = parent.child(name);
  if (!child) return false;
  std::string_view text = xml::trimSpace(child->text);
  if (text == "1" || text == "true") return true;
  if (text == "0" || text == "false" || text.empty()) return false;
  throw Invalid{std::string(parent.localName()) + " " + std::string(name) + " '" + child->text +
                "' is not a boolean" + at(*child)};
}

void copyText(json& to, const char* key, const Element& from, std::string_view name) {
  if (const std::string* text = textOf(from, name)) to[key] = *text;
}

void copyInteger(json& to, const char* key, const Element& from, std::string_view name) {
  if (auto value = integerOf(from, name)) to[key] = *value;
}

// Dates in another form than the usual one are kept as written.
void copyDate(json& to, const char* key, const Element& from, std::string_view name) {
  if (const std::string* text = textOf(from, name)) to[key] = normalDate(*text).value_or(*text);
}

// The FieldID of an ExtendedAttribute element; nothing without one. Any other text than a 32-bit
// whole number in decimal makes the document unreadable.
std::optional<int32_t> fieldIdOf(const Element& attribute) {
  const Element* child = attribute.child("FieldID");
  if (!child) return std::nullopt;
  auto id = parseFieldId(xml::trimSpace(child->text));
  if (!id) {
    throw Invalid{"ExtendedAttribute FieldID '" + child->text +
                  "' is not a field id (a 32-bit whole number in decimal)" + at(*child)};
  }
  return id;
}

// ExtendedAttribute children: field id (decimal text) -> value text.
json readFields(const Element& owner) {
  json fields = json::object();
  for (const Element& attribute : owner.children) {
    if (attribute.localName() != "ExtendedAttribute") continue;
    const std::string* value = textOf(attribute, "Value");
    // An attribute without a FieldID is skipped, and one without a Value is kept with empty text.
    // If an id occurs twice, the later one replaces the earlier.
    if (auto id = fieldIdOf(attribute)) fields[std::to_string(*id)] = value ? *value : "";
  }
  return fields;
}

// LinkLag is in tenths of a minute, except for the percentage formats 19 and 20.
json readLag(const Element& link) {
  // A LinkLag of 4800 becomes 480 minutes, and 50 with format 19 becomes "50%". The unit of other
  // formats is not kept: a lag given in hours ends up as plain minutes, which writeLag puts out
  // with format 7.
  long long lag = integerOf(link, "LinkLag").value_or(0);
  long long format = integerOf(link, "LagFormat").value_or(7);
  if (format == 19 || format == 20) return std::to_string(lag) + "%";
  return minutesJson(static_cast<double>(lag) / 10);
}

json readPredecessors(const Element& task) {
  json links = json::array();
  for (const Element& link : task.children) {
    // Links across projects are passed over before their uid is asked for, so they need not have
    // one.
    if (link.localName() != "PredecessorLink" || flagOf(link, "CrossProject")) continue;
    links.push_back({{"uid", requiredInteger(link, "PredecessorUID")},
                     {"type", integerOf(link, "Type").value_or(1)},
                     {"lag", readLag(link)}});
  }
  return links;
}

json readTask(const Element& task) {
  // The UID is required of blank rows too, since this comes before the IsNull check.
  json row = {{"uid", requiredInteger(task, "UID")}};
  if (flagOf(task, "IsNull")) {
    // A blank row carries its uid and this mark alone; whatever else the element holds is ignored.
    row["blank"] = true;
    return row;
  }
  copyText(row, "name", task, "Name");
  copyInteger(row, "outlineLevel", task, "OutlineLevel");
  copyText(row, "notes", task, "Notes");
  copyDate(row, "start", task, "Start");
  copyDate(row, "finish", task, "Finish");
  copyInteger(row, "priority", task, "Priority");
  copyInteger(row, "type", task, "Type");
  copyInteger(row, "percentComplete", task, "PercentComplete");
  copyText(row, "wbs", task, "WBS");
  copyText(row, "hyperlink", task, "Hyperlink");
  copyText(row, "hyperlinkAddress", task, "HyperlinkAddress");
  // Empty collections leave no key behind, here and for the links below, so a row has these keys
  // only when there is something in them.
  if (json fields = readFields(task); !fields.empty()) row["fields"] = std::move(fields);
  if (json links = readPredecessors(task); !links.empty()) row["predecessors"] = std::move(links);
  const std::string* subproject = textOf(task, "SubprojectName");
  // Both the flag and a name that is more than white space are needed; either one alone leaves an
  // ordinary task.
  if (flagOf(task, "IsSubproject") && subproject && !xml::trimSpace(*subproject).empty()) {
    row["subproject"] = *subproject;
  }
  return row;
}

// XML Type 1 is a work resource, 0 a material one; IsCostResource makes a cost resource.
json readResource(const Element& resource) {
  json row = {{"uid", requiredInteger(resource, "UID")}};
  if (flagOf(resource, "IsNull")) {
    row["blank"] = true;
    return row;
  }
  copyText(row, "name", resource, "Name");
  copyText(row, "email", resource, "EmailAddress");
  auto type = integerOf(resource, "Type");
  // The cost flag is tested first because a cost resource is written with Type 0, which would
  // otherwise be read as material.
  if (flagOf(resource, "IsCostResource") || type == 2) {
    row["type"] = 2;
  } else if (type == 0 || type == 1) {
    // Turns the XML numbering round: work goes from 1 to 0 and material from 0 to 1. Without a
    // Type the key is left out, and writeResource takes that as 0, work.
    row["type"] = 1 - *type;
  } else if (type) {
    throw Invalid{"resource Type " + std::to_string(*type) + " is not 0 or 1" + at(resource)};
  }
  if (json fields = readFields(resource); !fields.empty()) row["fields"] = std::move(fields);
  return row;
}

json readAssignment(const Element& assignment) {
  // An assignment without a Work element has no work; one whose text is not a duration is a fault.
  double work = 0;
  if (const std::string* text = textOf(assignment, "Work")) {
    auto minutes = xml::durationMinutes(xml::trimSpace(*text));
    if (!minutes)
      throw Invalid{"assignment Work '" + *text + "' is not a duration" + at(assignment)};
    work = *minutes;
  }
  // Delay is in tenths of a minute, so 600 gives 60 minutes.
  double delay = static_cast<double>(integerOf(assignment, "Delay").value_or(0)) / 10;
  return {{"resource", requiredInteger(assignment, "ResourceUID")},
          {"work", minutesJson(work)},
          {"delay", minutesJson(delay)}};
}

// The children of the collection element `list` that are `item` elements.
std::vector<const Element*> itemsOf(const Element& root, std::string_view list,
                                    std::string_view item) {
  // Stays empty when the document lacks the collection. The pointers lead into root's tree, so
  // root must outlive the result.
  std::vector<const Element*> items;
  if (const Element* parent = root.child(list)) {
    for (const Element& child : parent->children) {
      if (child.localName() == item) items.push_back(&child);
    }
  }
  return items;
}

void checkRoot(const Element& root) {
  if (root.localName() != "Project") {
    throw Invalid{"the root element is <" + root.name + ">, not <Project>"};
  }
  // The declaration to look for depends on the root's prefix: "p:Project" is checked against
  // "xmlns:p", and a plain "Project" against "xmlns".
  size_t colon = root.name.find(':');
  std::string xmlns = colon == std::string::npos ? "xmlns" : "xmlns:" + root.name.substr(0, colon);
  const std::string* ns = root.attribute(xmlns);
  // A root that declares no namespace is accepted; only a different one is refused.
  if (ns && *ns != kNamespace) {
    throw Invalid{"the root element is in the namespace " + *ns + ", not " +
                  std::string(kNamespace)};
  }
}

// The summary task's name is the document ID; without one the title, else the Name element.
json readSummary(const Element& root, const Element* summaryTask) {
  json summary = json::object();
  // An element that is present but empty still counts, so an empty Name on the summary task wins
  // over the Title.
  const std::string* name = summaryTask ? textOf(*summaryTask, "Name") : nullptr;
  if (!name) name = textOf(root, "Title");
  if (!name) name = textOf(root, "Name");
  if (name) summary["name"] = *name;
  if (summaryTask) {
    copyText(summary, "notes", *summaryTask, "Notes");
    copyInteger(summary, "priority", *summaryTask, "Priority");
    if (json fields = readFields(*summaryTask); !fields.empty()) summary["fields"] = fields;
  }
  return summary;
}

json readFieldTitles(const Element& root) {
  json titles = json::object();
  for (const Element* definition : itemsOf(root, "ExtendedAttributes", "ExtendedAttribute")) {
    const std::string* alias = textOf(*definition, "Alias");
    // Read even when there is no alias, so a malformed id refuses the document in either case.
    auto id = fieldIdOf(*definition);
    if (id && alias && !alias->empty()) titles[std::to_string(*id)] = *alias;
  }
  return titles;
}

// Drops links to tasks the document does not hold (or holds as blank rows).
void dropUnknownLinks(json& tasks, const std::set<long long>& known) {
  for (json& task : tasks) {
    if (!task.contains("predecessors")) continue;
    json kept = json::array();
    for (json& link : task["predecessors"]) {
      // readPredecessors gives each link a uid, so the lookup finds one.
      if (known.count(link["uid"].get<long long>())) kept.push_back(std::move(link));
    }
    if (kept.empty()) {
      // A task left without links loses the key and looks like one that never had any.
      task.erase("predecessors");
    } else {
      task["predecessors"] = std::move(kept);
    }
  }
}

// Returns the rows in document order. It also points summaryTask at the element with UID 0 and
// maps the uid of each row that is not blank to its index in the result, which attachAssignments
// uses.
json readTasks(const Element& root, const Element*& summaryTask,
               std::map<long long, size_t>& rows) {
  json tasks = json::array();
  std::set<long long> known;
  for (const Element* task : itemsOf(root, "Tasks", "Task")) {
    long long uid = requiredInteger(*task, "UID");
    if (uid == 0) {
      // The project's summary task is not a row of its own; readSummary reads it later through
      // this pointer.
      summaryTask = task;
      continue;
    }
    json row = readTask(*task);
    if (!row.contains("blank")) {
      // Taken before the push_back, so the size is the index this row is about to get. Blank rows
      // take up an index too but are not entered in the map.
      rows[uid] = tasks.size();
      known.insert(uid);
    }
    tasks.push_back(std::move(row));
  }
  // Has to wait until the loop is done, because a link may point to a task further down the
  // document.
  dropUnknownLinks(tasks, known);
  return tasks;
}

json readResources(const Element& root, std::set<long long>& known) {
  json resources = json::array();
  for (const Element* resource : itemsOf(root, "Resources", "Resource")) {
    if (requiredInteger(*resource, "UID") == 0) continue;  // the unnamed placeholder
    json row = readResource(*resource);
    // A blank resource keeps its row but is not known, so assignments to it are dropped later.
    if (!row.contains("blank")) known.insert(row["uid"].get<long long>());
    resources.push_back(std::move(row));
  }
  return resources;
}

void attachAssignments(const Element& root, json& tasks, const std::map<long long, size_t>& rows,
                       const std::set<long long>& resources) {
  for (const Element* assignment : itemsOf(root, "Assignments", "Assignment")) {
    long long taskUid = requiredInteger(*assignment, "TaskUID");
    long long resourceUid = requiredInteger(*assignment, "ResourceUID");
    auto row = rows.find(taskUid);
    // Such assignments are skipped before readAssignment runs, so a malformed Work in one of them
    // does not refuse the document.
    if (resourceUid == kUnassigned || row == rows.end() || !resources.count(resourceUid)) continue;
    // The first push_back turns the new null entry into an array, so only tasks with assignments
    // get the key.
    tasks[row->second]["assignments"].push_back(readAssignment(*assignment));
  }
}

json readProject(const Element& root) {
  checkRoot(root);
  json project = json::object();
  const Element* summaryTask = nullptr;
  std::map<long long, size_t> taskRows;
  std::set<long long> resourceUids;
  json tasks = readTasks(root, summaryTask, taskRows);
  json resources = readResources(root, resourceUids);
  attachAssignments(root, tasks, taskRows, resourceUids);
  // The summary is left out when nothing was found for it, whereas tasks and resources are set
  // below even when they are empty.
  if (json summary = readSummary(root, summaryTask); !summary.empty()) project["summary"] = summary;
  copyDate(project, "start", root, "StartDate");
  copyDate(project, "finish", root, "FinishDate");
  project["tasks"] = std::move(tasks);
  project["resources"] = std::move(resources);
  if (json titles = readFieldTitles(root); !titles.empty()) project["fieldTitles"] = titles;
  return project;
}

json parseDocument(std::string_view text, const std::string& subject) {
  std::string reason;
  try {
    // The element tree is a temporary that ends with this statement; the JSON returned holds
    // copies of its texts.
    return readProject(xml::parse(text));
  } catch (const xml::ParseError& error) {
    reason = error.what();
  } catch (const Invalid& invalid) {
    reason = invalid.reason;
  }
  // Both kinds of fault meet here, so callers see a single error type whether the XML or its
  // content was wrong.
  throw AutomationError(kFileError, subject + " is not a project XML document: " + reason);
}

// ---------------------------------------------------------------------------------------------
// Writing

[[noreturn]] void badValue(const std::string& what, const json& value) {
  // Bytes that are not valid UTF-8 are replaced in the message; a strict dump would throw an error
  // of its own here. As this function never returns, the converters below can end with a call to
  // it.
  throw AutomationError(err::TypeMismatch,
                        "cannot write a project XML document: " + what + " " +
                            value.dump(-1, ' ', false, json::error_handler_t::replace) +
                            " has no place in the format");
}

std::string textValue(const json& value, const std::string& what) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  if (value.is_number()) return value.dump();
  if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
  // Null, arrays and objects have no text form.
  badValue(what, value);
}

long long integerValue(const json& value, const std::string& what) {
  // Takes 3, 3.0 and "3" alike and refuses 2.5. The bound on doubles keeps the cast exact and in
  // range.
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_number_float()) {
    double d = value.get<double>();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15)
      return static_cast<long long>(d);
  }
  if (value.is_string()) {
    if (auto parsed = parseInteger(value.get<std::string>())) return *parsed;
  }
  badValue(what, value);
}

std::string dateValue(const json& value, const std::string& what) {
  // Only strings can be dates. A date without a time gets midnight, so "2024-05-01" is written as
  // "2024-05-01T00:00:00".
  auto date = value.is_string() ? normalDate(value.get<std::string>()) : std::nullopt;
  if (!date) badValue(what, value);
  return *date;
}

// Duration units of lag, work and delay texts ("2d", "1.5eh", "30m") with their lengths in
// minutes (8-hour days, 5-day weeks, 20-day months, as new projects have) and lag formats.
struct DurationUnit {
  std::string_view suffix;
  double minutes;
  int lagFormat;
};
// The units starting with "e" run around the clock: 1440 minutes are 24 hours, 10080 are 7 such
// days and 43200 are 30. The others count working time, so "2d" is 960 minutes and "2ed" is 2880.
constexpr DurationUnit kUnits[] = {
    {"emo", 43200, 12}, {"ew", 10080, 10}, {"ed", 1440, 8}, {"eh", 60, 6}, {"em", 1, 4},
    {"mo", 9600, 11},   {"w", 2400, 9},    {"d", 480, 7},   {"h", 60, 5},  {"m", 1, 3}};

// Minutes and lag format of a number (minutes) or a duration text.
std::pair<double, int> durationValue(const json& value, const std::string& what) {
  if (value.is_number()) return {value.get<double>(), 7};
  if (!value.is_string()) badValue(what, value);
  std::string_view text = xml::trimSpace(value.get_ref<const std::string&>());
  // A bare number in a string means minutes, just like a JSON number.
  if (auto minutes = parseXmlNumber(text)) return {*minutes, 7};
  for (const DurationUnit& unit : kUnits) {
    // The text must be longer than the suffix, so a lone "d" is refused.
    if (text.size() <= unit.suffix.size() || !text.ends_with(unit.suffix)) continue;
    // If what stands before the suffix is no number, the loop goes on. "1.5eh" matches "eh" with
    // 1.5 before it and gives 90 minutes and lag format 6.
    if (auto amount = parseXmlNumber(text.substr(0, text.size() - unit.suffix.size()))) {
      return {*amount * unit.minutes, unit.lagFormat};
    }
  }
  badValue(what, value);
}

long long tenths(double minutes, const std::string& what, const json& value) {
  // The bound keeps ten times the value well inside long long, as llround needs.
  if (!std::isfinite(minutes) || std::fabs(minutes) > 1e12) badValue(what, value);
  // Rounds to the nearest tenth, halves away from zero: 2.25 minutes become 23 tenths.
  return std::llround(minutes * 10);
}

bool isBlank(const json& row) {
  auto blank = row.find("blank");
  // Only a boolean true marks a blank row; a missing key or a value of another type does not.
  return blank != row.end() && blank->is_boolean() && blank->get<bool>();
}

// Field keys are decimal ids, field names ("Text30") or the titles of custom fields.
std::string fieldId(const std::string& key, int32_t family, const json& titles) {
  // The first match wins: a decimal id, then a field name of the family, then a custom title. A
  // title that equals a field name of the family therefore resolves to that field.
  if (auto id = parseFieldId(key)) return std::to_string(*id);
  if (const FieldInfo* field = fieldByName(key, family)) return std::to_string(field->id);
  for (const auto& [id, title] : titles.items()) {
    if (title.is_string() && title.get<std::string>() == key) return id;
  }
  throw AutomationError(kInvalidArgument,
                        "cannot write a project XML document: unknown field " + key);
}

// What the writers need to know about the whole project before the first element goes out.
// contextOf fills it, and the writers only read it.
struct Context {
  // Title by field id, the ids in plain decimal as contextOf rewrites them.
  json titles = json::object();
  std::vector<long long> taskUids;  // by row
  std::vector<long long> resourceUids;
};

// Rows without a uid get one more than the largest so far.
std::vector<long long> rowUids(const json& rows, const char* kind) {
  std::vector<long long> uids;
  // Rows with the uids 5, none, 2 and none get 5, 6, 2 and 7; a first row without one gets 1.
  long long largest = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const json& row = rows[i];
    long long uid =
        row.contains("uid")
            ? integerValue(row["uid"], std::string(kind) + " " + std::to_string(i + 1) + " uid")
            : largest + 1;
    largest = std::max(largest, uid);
    uids.push_back(uid);
  }
  return uids;
}

const json& listOf(const json& project, const char* key) {
  // Static, so that the reference returned for a missing or null list stays valid after the call.
  static const json kEmpty = json::array();
  auto found = project.find(key);
  if (found == project.end() || found->is_null()) return kEmpty;
  if (!found->is_array()) badValue(key, *found);
  return *found;
}

// A missing key writes no element. A key present with null is not the same as a missing one:
// textValue refuses it. writeInteger and writeDate treat keys in the same way.
void writeText(xml::Writer& w, const json& row, const char* key, std::string_view element,
               const std::string& owner) {
  if (auto v = row.find(key); v != row.end()) w.leaf(element, textValue(*v, owner + " " + key));
}

void writeInteger(xml::Writer& w, const json& row, const char* key, std::string_view element,
                  const std::string& owner) {
  if (auto v = row.find(key); v != row.end()) {
    w.leaf(element, std::to_string(integerValue(*v, owner + " " + key)));
  }
}

void writeDate(xml::Writer& w, const json& row, const char* key, std::string_view element,
               const std::string& owner) {
  if (auto v = row.find(key); v != row.end()) w.leaf(element, dateValue(*v, owner + " " + key));
}

void writeFields(xml::Writer& w, const json& row, int32_t family, const Context& context,
                 const std::string& owner) {
  auto fields = row.find("fields");
  if (fields == row.end() || fields->is_null()) return;
  // Missing and null fields mean none, but any other value that is not an object is refused.
  if (!fields->is_object()) badValue(owner + " fields", *fields);
  for (const auto& [key, value] : fields->items()) {
    w.open("ExtendedAttribute");
    // An unknown key throws with the element still open; that does no harm to any file, because
    // the text is used only once finish() has returned it.
    w.leaf("FieldID", fieldId(key, family, context.titles));
    w.leaf("Value", textValue(value, owner + " field " + key));
    w.close();
  }
}

// A percentage ("50%") is written as it is, in the percent lag format; other lags in tenths of a
// minute.
void writeLag(xml::Writer& w, const json& lag, const std::string& what) {
  std::string text = lag.is_string() ? std::string(xml::trimSpace(lag.get<std::string>())) : "";
  // "50%" gives LinkLag 50 with LagFormat 19. A lone "%" goes on to durationValue, which refuses
  // it.
  if (text.size() > 1 && text.back() == '%') {
    auto percent = parseInteger(std::string_view(text).substr(0, text.size() - 1));
    if (!percent) badValue(what, lag);
    w.leaf("LinkLag", std::to_string(*percent));
    // A percentage read from format 20 is written as 19 as well, since readLag keeps only the
    // number and the sign.
    w.leaf("LagFormat", "19");
    return;
  }
  auto [minutes, format] = durationValue(lag, what);
  // "2d" is 960 minutes, so LinkLag is 9600 and LagFormat 7.
  w.leaf("LinkLag", std::to_string(tenths(minutes, what, lag)));
  w.leaf("LagFormat", std::to_string(format));
}

void writePredecessors(xml::Writer& w, const json& task, const std::string& owner) {
  for (const json& link : listOf(task, "predecessors")) {
    // The uid is the one key a link must have; without the others it gets type 1 and no lag.
    if (!link.is_object() || !link.contains("uid")) badValue(owner + " predecessor", link);
    w.open("PredecessorLink");
    w.leaf("PredecessorUID", std::to_string(integerValue(link["uid"], owner + " predecessor uid")));
    w.leaf("Type",
           std::to_string(link.contains("type") ? integerValue(link["type"], owner + " link type")
                                                : 1));
    writeLag(w, link.value("lag", json(0)), owner + " lag");
    w.close();
  }
}

// Writes the task with UID 0 that readTasks sets aside. It goes out even for an empty summary, and
// its dates come from the project, not from the summary.
void writeSummary(xml::Writer& w, const json& summary, const json& project,
                  const Context& context) {
  w.open("Task");
  w.leaf("UID", "0");
  w.leaf("ID", "0");
  writeText(w, summary, "name", "Name", "summary");
  w.leaf("OutlineLevel", "0");
  writeInteger(w, summary, "priority", "Priority", "summary");
  writeDate(w, project, "start", "Start", "project");
  writeDate(w, project, "finish", "Finish", "project");
  writeText(w, summary, "notes", "Notes", "summary");
  writeFields(w, summary, pjTask, context, "summary");
  w.close();
}

void writeTask(xml::Writer& w, const json& task, size_t row, const Context& context) {
  // Checked before any key is looked up; rowUids lets a row that is no object pass and just
  // numbers it.
  if (!task.is_object()) badValue("task " + std::to_string(row + 1), task);
  // Error messages name the task by its uid, not by its position.
  std::string owner = "task " + std::to_string(context.taskUids[row]);
  w.open("Task");
  w.leaf("UID", std::to_string(context.taskUids[row]));
  // The ID is the position counted from 1, and blank rows use one up too, so later rows keep their
  // places.
  w.leaf("ID", std::to_string(row + 1));
  // As in readTask, a blank row has nothing beyond its identity; its other keys are ignored
  // without being checked.
  if (isBlank(task)) {
    w.leaf("IsNull", "1");
    w.close();
    return;
  }
  writeText(w, task, "name", "Name", owner);
  writeInteger(w, task, "type", "Type", owner);
  w.leaf("IsNull", "0");
  writeText(w, task, "wbs", "WBS", owner);
  writeInteger(w, task, "outlineLevel", "OutlineLevel", owner);
  writeInteger(w, task, "priority", "Priority", owner);
  writeDate(w, task, "start", "Start", owner);
  writeDate(w, task, "finish", "Finish", owner);
  if (task.contains("subproject")) {
    // readTask takes the subproject name only together with this flag, so the two are written as a
    // pair.
    w.leaf("IsSubproject", "1");
    writeText(w, task, "subproject", "SubprojectName", owner);
  }
  writeInteger(w, task, "percentComplete", "PercentComplete", owner);
  writeText(w, task, "hyperlink", "Hyperlink", owner);
  writeText(w, task, "hyperlinkAddress", "HyperlinkAddress", owner);
  writeText(w, task, "notes", "Notes", owner);
  writePredecessors(w, task, owner);
  writeFields(w, task, pjTask, context, owner);
  w.close();
}

// XML Type 1 is a work resource, 0 a material or cost one; IsCostResource marks cost.
void writeResource(xml::Writer& w, const json& resource, size_t row, const Context& context) {
  if (!resource.is_object()) badValue("resource " + std::to_string(row + 1), resource);
  std::string owner = "resource " + std::to_string(context.resourceUids[row]);
  w.open("Resource");
  w.leaf("UID", std::to_string(context.resourceUids[row]));
  w.leaf("ID", std::to_string(row + 1));
  if (isBlank(resource)) {
    w.leaf("IsNull", "1");
    w.close();
    return;
  }
  writeText(w, resource, "name", "Name", owner);
  // A resource without a type is a work resource.
  long long type = resource.contains("type") ? integerValue(resource["type"], owner + " type") : 0;
  // A missing type gave 0 and passes, so the key is there whenever the message looks it up.
  if (type < 0 || type > 2) badValue(owner + " type", resource["type"]);
  w.leaf("Type", type == 0 ? "1" : "0");
  w.leaf("IsNull", "0");
  writeText(w, resource, "email", "EmailAddress", owner);
  writeFields(w, resource, pjResource, context, owner);
  // Tells a cost resource from a material one, as both have Type 0 above.
  w.leaf("IsCostResource", type == 2 ? "1" : "0");
  w.close();
}

void writeAssignments(xml::Writer& w, const json& tasks, const Context& context) {
  w.open("Assignments");
  // Assignments are numbered from 1 through the whole document, not per task.
  long long uid = 0;
  for (size_t row = 0; row < tasks.size(); ++row) {
    // Assignments listed under a blank row are left out, and no check is made of them.
    if (isBlank(tasks[row])) continue;
    std::string owner = "task " + std::to_string(context.taskUids[row]) + " assignment";
    for (const json& assignment : listOf(tasks[row], "assignments")) {
      if (!assignment.is_object() || !assignment.contains("resource")) badValue(owner, assignment);
      // Work and delay may be missing and then count as 0. Both take minutes or a duration text
      // such as "2d"; the unit's lag format is not used here.
      const json work = assignment.value("work", json(0));
      const json delay = assignment.value("delay", json(0));
      w.open("Assignment");
      w.leaf("UID", std::to_string(++uid));
      w.leaf("TaskUID", std::to_string(context.taskUids[row]));
      w.leaf("ResourceUID",
             std::to_string(integerValue(assignment["resource"], owner + " resource")));
      // Delay goes out in tenths of a minute, the unit in which readAssignment expects it: "1h"
      // becomes 600.
      w.leaf("Delay", std::to_string(tenths(durationValue(delay, owner + " delay").first,
                                            owner + " delay", delay)));
      double minutes = durationValue(work, owner + " work").first;
      tenths(minutes, owner + " work", work);  // range check
      w.leaf("Work", xml::formatDuration(minutes));
      w.close();
    }
  }
  w.close();
}

void writeFieldTitles(xml::Writer& w, const Context& context) {
  if (context.titles.empty()) return;
  w.open("ExtendedAttributes");
  for (const auto& [id, title] : context.titles.items()) {
    w.open("ExtendedAttribute");
    w.leaf("FieldID", id);
    if (const FieldInfo* field = fieldById(*parseFieldId(id))) {  // checked by contextOf
      // An id that the field table does not hold is written with its alias alone.
      w.leaf("FieldName", field->name);
    }
    w.leaf("Alias", textValue(title, "field title " + id));
    w.close();
  }
  w.close();
}

// Checks the titles and numbers the rows. It must run before the writers, which index the uids by
// row and look titles up by id.
Context contextOf(const json& project) {
  Context context;
  if (auto titles = project.find("fieldTitles"); titles != project.end() && !titles->is_null()) {
    if (!titles->is_object()) badValue("fieldTitles", *titles);
    for (const auto& [id, title] : titles->items()) {
      auto number = parseFieldId(id);
      if (!number) badValue("field title id " + id, title);
      // The key is rewritten from the parsed number, so titles and the FieldIDs found through them
      // share one form.
      context.titles[std::to_string(*number)] = title;
    }
  }
  context.taskUids = rowUids(listOf(project, "tasks"), "task");
  context.resourceUids = rowUids(listOf(project, "resources"), "resource");
  return context;
}

std::string fileNamePart(const std::string& path) {
  // Both kinds of slash count on any platform, so "C:\plans\a.xml" gives "a.xml". A path without
  // one is returned whole.
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

nlohmann::json parseProjectXml(std::string_view xml) { return parseDocument(xml, "the text"); }

// Custom document properties ("properties") have no place in the format and are not written.
std::string formatProjectXml(const nlohmann::json& project) {
  if (!project.is_object()) badValue("the project", project);
  // Runs before the writer exists, so malformed lists, uids and title ids raise before any element
  // is opened.
  Context context = contextOf(project);
  const json& tasks = listOf(project, "tasks");
  const json& resources = listOf(project, "resources");
  json summary = project.value("summary", json::object());
  // A null summary is treated like a missing one; any other value that is not an object is
  // refused.
  if (summary.is_null()) summary = json::object();
  if (!summary.is_object()) badValue("summary", summary);
  xml::Writer w;
  // Has to be the namespace that checkRoot accepts, or the result could not be read back.
  w.open("Project", {{"xmlns", kNamespace}});
  w.leaf("SaveVersion", "14");
  writeText(w, project, "name", "Name", "project");
  writeText(w, summary, "name", "Title", "summary");
  writeDate(w, project, "start", "StartDate", "project");
  writeDate(w, project, "finish", "FinishDate", "project");
  writeFieldTitles(w, context);
  w.open("Tasks");
  writeSummary(w, summary, project, context);
  for (size_t row = 0; row < tasks.size(); ++row) writeTask(w, tasks[row], row, context);
  w.close();
  w.open("Resources");
  for (size_t row = 0; row < resources.size(); ++row) {
    writeResource(w, resources[row], row, context);
  }
  w.close();
  // Comes after both lists: writeTask has by then refused any task that is not an object, so
  // isBlank and listOf get proper rows.
  writeAssignments(w, tasks, context);
  return w.finish();
}

nlohmann::json readProjectXml(const std::string& path) {
  std::string text;
  try {
    text = input::readUserFile(path);
  } catch (const input::UserFileError& e) {
    // A file that cannot be read raises the same error number as one that is no project document.
    throw AutomationError(kFileError, e.what());
  }
  json project = parseDocument(text, path);
  project["fullName"] = path;
  // The project is named after its file; a Name element in the document serves only as a fallback
  // for the summary's name.
  project["name"] = fileNamePart(path);
  return project;
}

// Written beside the target first and renamed over it, so a failed write leaves the old file.
void writeProjectXml(const nlohmann::json& project, const std::string& path) {
  // A copy, so that the caller's project keeps its own name. A value that is no object is left as
  // it is for formatProjectXml to refuse.
  json named = project;
  if (named.is_object()) named["name"] = fileNamePart(path);
  // Formatting is finished before any file is opened, so a value that cannot be written leaves the
  // disk untouched.
  std::string text = formatProjectXml(named);
  std::string partial = path + ".partial";
  std::error_code ignored;
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    // The flush is part of the test because a buffered write may report a full disk only then.
    if (out && out.write(text.data(), static_cast<std::streamsize>(text.size())) && out.flush()) {
      // Closed before the rename, since Windows does not normally rename a file that is still
      // open.
      out.close();
      std::filesystem::rename(partial, path, ignored);
      // Despite its name, the code is looked at here: a clear one means the new file is in place.
      if (!ignored) return;
    }
  }
  // Reached when opening, writing or renaming failed. The stream is closed by the end of its
  // block, and the outcome of the removal is not looked at, so the caller gets the write error
  // below.
  std::filesystem::remove(partial, ignored);
  throw AutomationError(kFileError, "cannot write file " + path);
}

}  // namespace marlowick::sim
