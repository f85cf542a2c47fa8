#pragma once
// What the project XML writer's parts share (project_xml_writer.cpp, project_xml_task_writer.cpp,
// project_xml_resource_writer.cpp): values of the PROJECT object read as the format writes them,
// each refusing a value the format has no place for; elements written in the schema's order;
// and the Writer itself.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <unordered_map>
#include <vector>

#include "common/automation_error.hpp"
#include "common/dates.hpp"
#include "msproject/automation.hpp"
#include "sim/formats/project_xml.hpp"
#include "sim/formats/project_xml_fields.hpp"
#include "sim/formats/project_xml_forms.hpp"
#include "sim/formats/project_xml_order.hpp"
#include "sim/formats/project_xml_row_text.hpp"
#include "sim/formats/units.hpp"
#include "sim/formats/world_json_values.hpp"
#include "sim/formats/xml_document.hpp"
#include "sim/formats/xml_schema_values.hpp"
#include "sim/model/errors.hpp"
#include "sim/model/field_map.hpp"
#include "sim/model/field_table.hpp"
#include "sim/model/field_values.hpp"
#include "sim/model/state.hpp"

namespace marlowick::sim::xmlwrite {

using nlohmann::json;
using pugi::xml_node;
using namespace xmlforms;
using xml::childNamed;
using Order = std::span<const std::string_view>;
using xmlfields::ElementField;

[[noreturn]] inline void badValue(const std::string& what, const json& value) {
  throw AutomationError(err::TypeMismatch,
                        "cannot write a project XML document: " + what + " " +
                            value.dump(-1, ' ', false, json::error_handler_t::replace) +
                            " has no place in the format");
}

// XML 1.0 cannot carry most control characters, not even as references: a text holding one is
// refused rather than written without it.
inline const std::string& checkedText(const std::string& text, const std::string& what) {
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      char code[8];
      std::snprintf(code, sizeof code, "U+%04X", u);
      throw AutomationError(err::TypeMismatch, "cannot write a project XML document: " + what +
                                                   " holds the control character " + code +
                                                   ", which XML cannot carry");
    }
  }
  return text;
}

inline bool hasControlCharacter(std::string_view text) {
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') return true;
  }
  return false;
}

inline std::string textValue(const json& value, const std::string& what) {
  if (value.is_string()) return checkedText(value.get<std::string>(), what);
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  if (value.is_number()) return value.dump();
  if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
  badValue(what, value);
}

inline long long integerValue(const json& value, const std::string& what) {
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

inline std::string dateValue(const json& value, const std::string& what) {
  auto date = value.is_string() ? normalDate(value.get<std::string>()) : std::nullopt;
  if (!date) badValue(what, value);
  return *date;
}

// Minutes and lag format of a number (minutes) or a duration text ("2d", "1.5eh", "30m").
// What a value is called in a refusal, made only for one: the owner's name and the key.
struct Named {
  const std::string& owner;
  const char* key;
  operator std::string() const { return owner + " " + key; }
};

template <typename What>
std::pair<double, int> durationValue(const json& value, const What& what) {
  if (value.is_number()) return {value.get<double>(), 7};
  if (!value.is_string()) badValue(what, value);
  std::string_view text = xml::trimSpace(value.get_ref<const std::string&>());
  if (auto minutes = parseNumber(text)) return {*minutes, 7};
  size_t at = text.size();
  while (at > 0 && ((text[at - 1] >= 'a' && text[at - 1] <= 'z') ||
                    (text[at - 1] >= 'A' && text[at - 1] <= 'Z'))) {
    --at;
  }
  auto unit = at < text.size() ? units::unitNamed(text.substr(at)) : std::nullopt;
  if (auto amount = unit && at > 0 ? parseNumber(text.substr(0, at)) : std::nullopt) {
    return {*amount * unit->minutes, unit->format};
  }
  badValue(what, value);
}

template <typename What>
double unitsValue(const json& value, const What& what) {
  try {
    if (auto units = assignmentUnits(variantFromJson(value, ""))) return *units;
  } catch (const std::invalid_argument&) {
  }
  badValue(what, value);
}

template <typename What>
long long tenths(double minutes, const What& what, const json& value) {
  if (!std::isfinite(minutes) || std::fabs(minutes) > 1e12) badValue(what, value);
  return std::llround(minutes * 10);
}

inline bool isBlank(const json& row) {
  auto blank = row.find("blank");
  return blank != row.end() && blank->is_boolean() && blank->get<bool>();
}

// Field keys are decimal ids, field names ("Text30") or the titles of custom fields.
inline int32_t fieldId(const std::string& key, int32_t family, const json& titles) {
  if (auto id = parseFieldId(key)) return *id;
  if (const FieldInfo* field = fieldByName(key, family)) return field->id;
  for (const auto& [id, title] : titles.items()) {
    if (title.is_string() && title.get<std::string>() == key) return *parseFieldId(id);
  }
  throw AutomationError(kInvalidArgument,
                        "cannot write a project XML document: unknown field " + key);
}

// Rows without a uid get one more than the largest so far.
inline std::vector<long long> rowUids(const json& rows, const char* kind) {
  std::vector<long long> uids;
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

inline const json& listOf(const json& project, const char* key) {
  static const json kEmpty = json::array();
  auto found = project.find(key);
  if (found == project.end() || found->is_null()) return kEmpty;
  if (!found->is_array()) badValue(key, *found);
  return *found;
}

// A lag, work or delay as the application holds it once read (whole minutes, "50%").
inline json amountAsHeld(const json& value, bool percent) {
  try {
    if (auto held = parseAmount(variantFromJson(value, ""), percent, percent)) {
      return variantToJson(*held);
    }
  } catch (const std::invalid_argument&) {
  }
  return value;
}

// ---------------------------------------------------------------------------------------------
// Elements

inline std::string_view textIn(xml_node element) { return element.child_value(); }

// Raised by an Element that only looks (see Element) at its first change: the row it belongs to
// is then written again into a copy. It never leaves the writer.
struct WouldChange {};

// The element's children written in the schema's order, under the document's namespace prefix.
// Children are found by local name through an index of the element's children, made on the first
// look-up (or copy) and kept by every change made through this Element and its copies: a row of a
// document has some eighty children, and saving looks up twenty of them.
//
// While *lookOnly is true the element is a row of the opened document itself, which is never
// changed. A child given a new text, once, gets it in patches (the row is then written with it);
// any other change raises WouldChange instead of being made.
class Element {
 public:
  Element(xml_node node, Order order, const std::string& prefix, const bool* lookOnly = nullptr,
          TextPatches* patches = nullptr)
      : node_(node), order_(order), prefix_(prefix), lookOnly_(lookOnly), patches_(patches) {}
  // Copies share the index, so that a change made through one is seen by all.
  Element(const Element& other)
      : node_(other.node_),
        order_(other.order_),
        prefix_(other.prefix_),
        lookOnly_(other.lookOnly_),
        patches_(other.patches_) {
    other.index();
    index_ = other.index_;
  }
  Element& operator=(const Element&) = delete;
  xml_node node() const { return node_; }
  xml_node find(std::string_view name) const {
    for (const auto& [local, child] : index()) {
      if (local == name) return child;
    }
    return {};
  }
  // Every child of that local name, in the document's order.
  std::vector<xml_node> children(std::string_view name) const {
    std::vector<xml_node> out;
    for (const auto& [local, child] : index()) {
      if (local == name) out.push_back(child);
    }
    return out;
  }

  // A new child in its place: after the last child that comes before it in the schema.
  xml_node insert(std::string_view name) {
    changing();
    size_t rank = rankOf(name);
    std::string full = prefix_ + std::string(name);
    xml_node made;
    for (xml_node child = node_.last_child(); child && !made; child = child.previous_sibling()) {
      if (child.type() != pugi::node_element) continue;
      size_t other = rankOf(xml::localName(child));
      if (other != kUnknown && other <= rank) made = node_.insert_child_after(full.c_str(), child);
    }
    if (!made) {
      made =
          rank == kUnknown ? node_.append_child(full.c_str()) : node_.prepend_child(full.c_str());
    }
    if (index_) index_->emplace_back(xml::localName(made), made);
    return made;
  }
  // The child holding only the text, made when there is none.
  void set(std::string_view name, const std::string& text) {
    xml_node child = find(name);
    if (child && textIn(child) == text && !child.first_child().next_sibling()) return;
    if (child && patch(child, text)) return;
    changing();
    if (!child) child = insert(name);
    while (child.first_child()) child.remove_child(child.first_child());
    child.text().set(text.c_str());
  }
  void remove(std::string_view name) {
    while (xml_node child = find(name)) removeChild(child);
  }
  void removeChild(xml_node child) {
    changing();
    if (index_) {
      std::erase_if(*index_, [&](const auto& entry) { return entry.second == child; });
    }
    node_.remove_child(child);
  }

 private:
  using Index = std::vector<std::pair<std::string_view, xml_node>>;
  static constexpr size_t kUnknown = static_cast<size_t>(-1);
  void changing() const {
    if (lookOnly_ && *lookOnly_) throw WouldChange{};
  }
  // Whether the child's new text went into the patches (only while looking, and once a child).
  bool patch(xml_node child, const std::string& text) const {
    if (!lookOnly_ || !*lookOnly_ || !patches_) return false;
    for (const auto& [node, _] : *patches_) {
      if (node == child) throw WouldChange{};
    }
    patches_->emplace_back(child, text);
    return true;
  }
  size_t rankOf(std::string_view name) const {
    auto at = std::find(order_.begin(), order_.end(), name);
    return at == order_.end() ? kUnknown : static_cast<size_t>(at - order_.begin());
  }
  const Index& index() const {
    if (!index_) {
      index_ = std::make_shared<Index>();
      index_->reserve(32);
      for (xml_node child = node_.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) index_->emplace_back(xml::localName(child), child);
      }
    }
    return *index_;
  }
  xml_node node_;
  Order order_;
  const std::string& prefix_;
  const bool* lookOnly_;
  TextPatches* patches_;
  mutable std::shared_ptr<Index> index_;
};

inline std::string optionalText(const json& row, const char* key, const std::string& owner) {
  auto v = row.find(key);
  return v == row.end() ? "" : textValue(*v, owner + " " + key);
}

inline long long optionalInteger(const json& row, const char* key, long long otherwise,
                                 const std::string& owner) {
  auto v = row.find(key);
  return v == row.end() ? otherwise : integerValue(*v, owner + " " + key);
}

// A text value: kept when the document holds it already; an empty one the row does not give is
// left out.
inline void writeText(Element& e, std::string_view name, const std::string& text,
                      bool given = false) {
  xml_node held = e.find(name);
  if (held ? std::string_view(textIn(held)) == text : text.empty() && !given) return;
  if (text.empty() && !given) {
    e.remove(name);
  } else {
    e.set(name, text);
  }
}

inline void writeText(Element& e, std::string_view name, const json& row, const char* key,
                      const std::string& owner) {
  writeText(e, name, optionalText(row, key, owner), row.contains(key));
}

inline void writeText(Element& e, std::string_view name, const std::optional<std::string>& text) {
  writeText(e, name, text ? *text : std::string(), text.has_value());
}

// A whole number: kept when the document holds it already; the default value the row does not
// give is left out.
inline void writeInteger(Element& e, std::string_view name, long long value, long long otherwise,
                         bool given = false) {
  xml_node held = e.find(name);
  long long had = held ? parseInteger(textIn(held)).value_or(otherwise + 1) : otherwise;
  if (had != value || (!held && given)) e.set(name, std::to_string(value));
}

inline void writeInteger(Element& e, std::string_view name, const json& row, const char* key,
                         long long otherwise, const std::string& owner) {
  writeInteger(e, name, optionalInteger(row, key, otherwise, owner), otherwise, row.contains(key));
}

inline void writeInteger(Element& e, std::string_view name, std::optional<long long> value,
                         long long otherwise) {
  writeInteger(e, name, value.value_or(otherwise), otherwise, value.has_value());
}

// A date: kept when the document holds it already; one the document lacks is left out while it
// is the date the application took for it (absentMeans).
inline void writeDate(Element& e, std::string_view name, const json& row, const char* key,
                      const std::string& owner,
                      const std::optional<std::string>& absentMeans = {}) {
  auto v = row.find(key);
  if (v == row.end()) return;
  std::string date = dateValue(*v, owner + " " + key);
  xml_node held = e.find(name);
  if (held ? normalDate(textIn(held)) == date : absentMeans == date) return;
  e.set(name, date);
}

// The same for a date given or not; absentMeans() gives the date the application took for one the
// document lacks.
template <typename Absent>
void writeDateValue(Element& e, std::string_view name, const std::optional<json>& value,
                    const std::string& owner, const char* key, const Absent& absentMeans) {
  if (!value) return;
  std::array<char, 19> date, had;
  if (!value->is_string() || !normalDate(value->get_ref<const std::string&>(), date)) {
    badValue(owner + " " + key, *value);
  }
  const std::string_view text(date.data(), date.size());
  if (xml_node held = e.find(name)) {
    if (normalDate(textIn(held), had) && had == date) return;
  } else if (std::optional<std::string> absent = absentMeans(); absent == text) {
    return;
  }
  e.set(name, std::string(text));
}

// The rows of a collection in the document, by UID.
inline std::unordered_map<long long, xml_node> rowsByUid(xml_node list) {
  std::unordered_map<long long, xml_node> rows;
  if (!list) return rows;
  size_t count = 0;
  for (xml_node row = list.first_child(); row; row = row.next_sibling()) ++count;
  rows.reserve(count);
  for (xml_node row = list.first_child(); row; row = row.next_sibling()) {
    if (row.type() != pugi::node_element) continue;
    if (auto uid = parseInteger(textIn(childNamed(row, "UID")))) rows.emplace(*uid, row);
  }
  return rows;
}

// The row the document held with that UID, if any.
inline xml_node heldRow(const std::unordered_map<long long, xml_node>& held, long long uid) {
  auto found = held.find(uid);
  return found == held.end() ? xml_node() : found->second;
}

inline std::optional<int32_t> fieldIdOf(xml_node attribute) {
  return parseFieldId(xml::trimSpace(textIn(childNamed(attribute, "FieldID"))));
}

// ---------------------------------------------------------------------------------------------
// The document

// A document built to be written: its tree, and the text of the rows of its collections where
// they were made text as they were written (the tree then holds those collections empty).
// The text of a collection's rows, in pieces of about a megabyte: a large collection's text is
// never copied to grow.
using RowsText = std::vector<std::string>;
struct BuiltDocument {
  pugi::xml_document tree;
  std::vector<std::pair<xml_node, RowsText>> rows;
};

// The text of a document built, put out piece by piece (project_xml_text.cpp).
void textOf(const BuiltDocument& built, const std::function<void(std::string_view)>& put);

// The Name of the first task of the list with UID 0 that has one.
std::optional<std::string> summaryNameIn(xml_node tasks);

// Whether the rows of the root's collections can be made text apart from the tree: the text
// around them then comes out as it would from the whole tree (no text directly in the root).
bool rowsApart(xml_node root);

// The rows of one collection, made text one at a time (project_xml_text.cpp): each row is built
// in a small document of its own and made text when the next one begins, so that a large
// project's rows are never all held as a tree beside the document they were read from. Rows
// that cannot be apart go straight into the collection of the tree.
class RowStream {
 public:
  // A collection's first row is next; into the list when it is given, else apart.
  void begin(xml_node into, bool tasks);
  // The element a new row is appended to.
  xml_node parent();
  // Whether the rows are made text apart from the tree.
  bool apart() const { return apart_; }
  // A row of the opened document written as it is, with the patches' texts in their elements,
  // next after the rows so far (apart only); false, and nothing written, when the row has
  // patches and holds what only pugixml writes.
  bool keep(xml_node row, const TextPatches* patches = nullptr);
  // The text of the collection's rows (empty when they went into the tree).
  RowsText finish();
  // The Name of the first task with UID 0 that has one, as the tasks were written.
  const std::optional<std::string>& summaryName() const { return summaryName_; }

 private:
  void done(xml_node row, const TextPatches* patches = nullptr);
  void flush();
  // The piece being written ended once it is large enough.
  void cut();
  pugi::xml_document scratch_;
  xml_node list_;
  bool apart_ = false, tasks_ = false;
  std::string text_;
  RowsText pieces_;
  std::optional<std::string> summaryName_;
};

// A task's values as the writer takes them: each text and whole number given, checked; the dates,
// lags and fields as given (checked where they are written); the links to its predecessors in
// the project.
struct LinkValues {
  long long uid = 0;
  long long type = 1;
  json lag = 0;
};
struct TaskValues {
  bool blank = false;
  std::optional<std::string> name, wbs, notes, hyperlink, hyperlinkAddress, subproject;
  std::optional<long long> outlineLevel, type, priority, percentComplete;
  std::optional<json> start, finish;
  // The fields: the shown texts by id of a row of the State, or a PROJECT object's "fields".
  const FieldMap* shown = nullptr;
  const json* fieldValues = nullptr;
  std::vector<LinkValues> predecessors;
};
// An assignment of a task: its resource's unique ID, and its units, work and delay as given.
struct AssignmentValues {
  long long resource = 0;
  json units = 1, work = 0, delay = 0;
};

// The values of a task of a PROJECT object (or its "summary"), checked as they are taken:
// refusing what the format has no place for, named after owner ("task 12").
void taskValuesOf(const json& row, const std::string& owner, TaskValues& out);

// The shown text of each field of a PROJECT object's row ("fields"), by id.
FieldMap shownFields(const json& values, int32_t family, const json& titles,
                     const std::string& owner);

// The rows a document is written from, one at a time: the rows of a PROJECT object, or a
// project's own rows, so that no object of a whole large project is made to be written. A row
// given back may live in the slot handed in.
class ProjectRows {
 public:
  virtual ~ProjectRows() = default;
  virtual size_t tasks() const = 0;
  // The values of a task; owner names it in a refusal.
  virtual void task(size_t row, const std::string& owner, TaskValues& out) const = 0;
  virtual bool blankTask(size_t row) const = 0;
  // The assignments of the task of that unique ID (none for a blank row).
  virtual void assignments(size_t row, long long uid, std::vector<AssignmentValues>& out) const = 0;
  // Whether the assignments can be refused as they are taken (a PROJECT object's can).
  virtual bool assignmentsChecked() const { return true; }
  virtual size_t resources() const = 0;
  virtual const json& resource(size_t row, json& slot) const = 0;
  // The unique IDs of the rows, and the outline number of each task ("" for a blank one).
  virtual std::vector<long long> taskUids() const = 0;
  virtual std::vector<long long> resourceUids() const = 0;
  virtual std::vector<std::string> outlineNumbers() const = 0;
};

// The rows of a PROJECT object ("tasks", "resources"), checked as they are taken.
class JsonRows : public ProjectRows {
 public:
  explicit JsonRows(const json& project) : project_(project) {}
  size_t tasks() const override { return listOf(project_, "tasks").size(); }
  void task(size_t row, const std::string& owner, TaskValues& out) const override;
  bool blankTask(size_t row) const override { return isBlank(listOf(project_, "tasks")[row]); }
  void assignments(size_t row, long long uid, std::vector<AssignmentValues>& out) const override;
  size_t resources() const override { return listOf(project_, "resources").size(); }
  const json& resource(size_t row, json&) const override {
    return listOf(project_, "resources")[row];
  }
  std::vector<long long> taskUids() const override {
    return rowUids(listOf(project_, "tasks"), "task");
  }
  std::vector<long long> resourceUids() const override {
    return rowUids(listOf(project_, "resources"), "resource");
  }
  std::vector<std::string> outlineNumbers() const override;

 private:
  const json& project_;
};

// The outline number of each of n rows, from whether the row is blank and its level: a level
// deeper than one below the row before counts as one below it.
std::vector<std::string> outlineNumbersOf(size_t n, const std::function<bool(size_t)>& blank,
                                          const std::function<long long(size_t)>& level);

class Writer {
 public:
  // The project's values ("tasks" and "resources" aside, which come from rows).
  Writer(const json& project, const ProjectRows& rows, const xml::Document* source)
      : project_(project), from_(rows), source_(source) {
    if (!project.is_object()) badValue("the project", project);
    contextOf();
  }
  std::string format();
  // The document into out (empty), which its text is then made from.
  void build(BuiltDocument& out);

 private:
  void contextOf();
  void writeRoot(Element& root, xml_node original);
  void writeDefinitions(xml_node original);
  void writeTasks(xml_node original);
  void writeResources(xml_node original);
  void writeAssignments(xml_node original);
  void writeTaskValues(Element& task, const TaskValues& row, const std::string& owner);
  std::optional<std::string> absentDate(const TaskValues& row, bool finish, bool summary) const;
  bool summaryAsRead(xml_node original) const;
  void writeFields(Element& row, const FieldMap& shown, int32_t family, const std::string& owner);
  void writeElementFields(Element& row, const FieldMap& shown, int32_t family,
                          const std::string& owner);
  void writeLinks(Element& task, const TaskValues& row, const std::string& owner);
  void writeResource(Element& resource, const json& row, xml_node original, size_t index);
  void writeAssignment(Element& assignment, const AssignmentValues& item, xml_node original,
                       long long task, const std::string& owner);
  // A row of a collection written by write: first only looked at when the document held it,
  // and then written as the document has it when nothing of it changes; else into a copy of it
  // (or a new row when it held none). write may run twice, so it changes nothing but the row.
  void writeRow(xml_node held, std::string_view name, Order order,
                const std::function<void(Element&)>& write);
  // A row of the document written as it holds it.
  void keepRow(xml_node held);
  Element element(xml_node node, Order order) {
    return Element(node, order, prefix_, &lookOnly_, &patches_);
  }
  Element newChild(xml_node parent, std::string_view name, Order order) {
    return element(parent.append_child((prefix_ + std::string(name)).c_str()), order);
  }

  const json& project_;
  const ProjectRows& from_;
  const xml::Document* source_;
  std::string prefix_;
  // The summary task's name as the opened document gave it, when there is one.
  std::optional<std::string> readName_;
  json titles_ = json::object();
  json summary_ = json::object();
  TaskValues summaryValues_;
  std::vector<long long> taskUids_, resourceUids_;
  // Whether the row being written is new to the document: a new task gets its Duration.
  bool newRow_ = false;
  RowStream rows_;
  bool apart_ = false;
  // Whether the row being written is the opened document's own, only looked at; how many rows
  // of the collection looked at in turn changed, and how many were copied without a look since.
  bool lookOnly_ = false;
  TextPatches patches_;
  static constexpr size_t kChangedRowsBeforeCopying = 4, kLookEvery = 64;
  size_t changedRows_ = 0, copiedRows_ = 0;
  std::vector<std::pair<xml_node, RowsText>> rowTexts_;
};

}  // namespace marlowick::sim::xmlwrite
