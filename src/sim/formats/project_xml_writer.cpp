// Writing PROJECT objects of the world format as project XML documents. A project opened from a
// document is written into a copy of that document: what the application models (rows, their
// fields, links, assignments, the outline, subproject entries) from its state, everything else
// (calendars, baselines, timephased data, fields it does not know, links to other projects) as the
// document held it. A value the state holds as it was read keeps the document's own text, so an
// unchanged project comes back as it was opened, lag formats and unrounded durations included.
#include <algorithm>
#include <cmath>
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
#include "sim/formats/units.hpp"
#include "sim/formats/world_json_values.hpp"
#include "sim/formats/xml_document.hpp"
#include "sim/formats/xml_schema_values.hpp"
#include "sim/model/errors.hpp"
#include "sim/model/field_table.hpp"
#include "sim/model/field_values.hpp"
#include "sim/model/state.hpp"

namespace marlowick::sim {
namespace {

using nlohmann::json;
using pugi::xml_node;
using namespace xmlforms;
using xml::childNamed;
using Order = std::span<const std::string_view>;
using xmlfields::ElementField;

[[noreturn]] void badValue(const std::string& what, const json& value) {
  throw AutomationError(err::TypeMismatch,
                        "cannot write a project XML document: " + what + " " +
                            value.dump(-1, ' ', false, json::error_handler_t::replace) +
                            " has no place in the format");
}

// XML 1.0 cannot carry most control characters, not even as references: a text holding one is
// refused rather than written without it.
const std::string& checkedText(const std::string& text, const std::string& what) {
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

std::string textValue(const json& value, const std::string& what) {
  if (value.is_string()) return checkedText(value.get<std::string>(), what);
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  if (value.is_number()) return value.dump();
  if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
  badValue(what, value);
}

long long integerValue(const json& value, const std::string& what) {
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
  auto date = value.is_string() ? normalDate(value.get<std::string>()) : std::nullopt;
  if (!date) badValue(what, value);
  return *date;
}

// Minutes and lag format of a number (minutes) or a duration text ("2d", "1.5eh", "30m").
std::pair<double, int> durationValue(const json& value, const std::string& what) {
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

double unitsValue(const json& value, const std::string& what) {
  try {
    Variant units = variantFromJson(value, "");
    switch (units.type()) {
      case Variant::Type::Integer:
        return units.asInteger();
      case Variant::Type::Long:
        return units.asLong();
      case Variant::Type::Double:
        if (std::isfinite(units.asDouble())) return units.asDouble();
        break;
      default:
        break;
    }
  } catch (const std::invalid_argument&) {
  }
  badValue(what, value);
}

long long tenths(double minutes, const std::string& what, const json& value) {
  if (!std::isfinite(minutes) || std::fabs(minutes) > 1e12) badValue(what, value);
  return std::llround(minutes * 10);
}

bool isBlank(const json& row) {
  auto blank = row.find("blank");
  return blank != row.end() && blank->is_boolean() && blank->get<bool>();
}

// Field keys are decimal ids, field names ("Text30") or the titles of custom fields.
int32_t fieldId(const std::string& key, int32_t family, const json& titles) {
  if (auto id = parseFieldId(key)) return *id;
  if (const FieldInfo* field = fieldByName(key, family)) return field->id;
  for (const auto& [id, title] : titles.items()) {
    if (title.is_string() && title.get<std::string>() == key) return *parseFieldId(id);
  }
  throw AutomationError(kInvalidArgument,
                        "cannot write a project XML document: unknown field " + key);
}

// Rows without a uid get one more than the largest so far.
std::vector<long long> rowUids(const json& rows, const char* kind) {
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

const json& listOf(const json& project, const char* key) {
  static const json kEmpty = json::array();
  auto found = project.find(key);
  if (found == project.end() || found->is_null()) return kEmpty;
  if (!found->is_array()) badValue(key, *found);
  return *found;
}

// A lag, work or delay as the application holds it once read (whole minutes, "50%").
json amountAsHeld(const json& value, bool percent) {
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

std::string_view textIn(xml_node element) { return element.child_value(); }

// The element's children written in the schema's order, under the document's namespace prefix.
// Children are found by local name through an index of the element's children, made on the first
// look-up (or copy) and kept by every change made through this Element and its copies: a row of a
// document has some eighty children, and saving looks up twenty of them.
class Element {
 public:
  Element(xml_node node, Order order, const std::string& prefix)
      : node_(node), order_(order), prefix_(prefix) {}
  // Copies share the index, so that a change made through one is seen by all.
  Element(const Element& other) : node_(other.node_), order_(other.order_), prefix_(other.prefix_) {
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

  // A new child in its place: after the last child that comes before it in the schema.
  xml_node insert(std::string_view name) {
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
    if (!child) child = insert(name);
    while (child.first_child()) child.remove_child(child.first_child());
    child.text().set(text.c_str());
  }
  void remove(std::string_view name) {
    while (xml_node child = find(name)) removeChild(child);
  }
  void removeChild(xml_node child) {
    if (index_) {
      std::erase_if(*index_, [&](const auto& entry) { return entry.second == child; });
    }
    node_.remove_child(child);
  }

 private:
  using Index = std::vector<std::pair<std::string_view, xml_node>>;
  static constexpr size_t kUnknown = static_cast<size_t>(-1);
  size_t rankOf(std::string_view name) const {
    auto at = std::find(order_.begin(), order_.end(), name);
    return at == order_.end() ? kUnknown : static_cast<size_t>(at - order_.begin());
  }
  const Index& index() const {
    if (!index_) {
      index_ = std::make_shared<Index>();
      for (xml_node child = node_.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) index_->emplace_back(xml::localName(child), child);
      }
    }
    return *index_;
  }
  xml_node node_;
  Order order_;
  const std::string& prefix_;
  mutable std::shared_ptr<Index> index_;
};

// ---------------------------------------------------------------------------------------------
// The document

class Writer {
 public:
  Writer(const json& project, const xml::Document* source) : project_(project), source_(source) {
    if (!project.is_object()) badValue("the project", project);
    contextOf();
  }
  std::string format();

 private:
  void contextOf();
  void writeRoot(Element root, xml_node original);
  void writeDefinitions(Element list, xml_node original);
  void writeTasks(Element list, xml_node original);
  void writeResources(Element list, xml_node original);
  void writeAssignments(Element list, xml_node original);
  void writeTaskValues(Element task, const json& row, const std::string& owner);
  std::optional<std::string> absentDate(const json& row, bool finish, bool summary) const;
  bool summaryAsRead(xml_node original) const;
  void writeFields(Element row, const json& values, int32_t family, const std::string& owner);
  void writeElementFields(Element row, const std::map<int32_t, std::string>& shown, int32_t family,
                          const std::string& owner);
  void writeLinks(Element task, const json& row, const std::string& owner);
  void writeResource(Element resource, const json& row, xml_node original, size_t index);
  void writeAssignment(Element assignment, const json& item, xml_node original, long long task,
                       const std::string& owner);
  Element element(xml_node node, Order order) { return Element(node, order, prefix_); }
  Element newChild(xml_node parent, std::string_view name, Order order) {
    return element(parent.append_child((prefix_ + std::string(name)).c_str()), order);
  }

  const json& project_;
  const xml::Document* source_;
  std::string prefix_;
  // The summary task's name as the opened document gave it, when there is one.
  std::optional<std::string> readName_;
  json titles_ = json::object();
  json summary_ = json::object();
  std::vector<long long> taskUids_, resourceUids_;
};

void Writer::contextOf() {
  if (auto titles = project_.find("fieldTitles"); titles != project_.end() && !titles->is_null()) {
    if (!titles->is_object()) badValue("fieldTitles", *titles);
    for (const auto& [id, title] : titles->items()) {
      auto number = parseFieldId(id);
      if (!number) badValue("field title id " + id, title);
      titles_[std::to_string(*number)] = title;
    }
  }
  if (auto s = project_.find("summary"); s != project_.end() && !s->is_null()) {
    if (!s->is_object()) badValue("summary", *s);
    summary_ = *s;
  }
  taskUids_ = rowUids(listOf(project_, "tasks"), "task");
  resourceUids_ = rowUids(listOf(project_, "resources"), "resource");
}

std::string optionalText(const json& row, const char* key, const std::string& owner) {
  auto v = row.find(key);
  return v == row.end() ? "" : textValue(*v, owner + " " + key);
}

long long optionalInteger(const json& row, const char* key, long long otherwise,
                          const std::string& owner) {
  auto v = row.find(key);
  return v == row.end() ? otherwise : integerValue(*v, owner + " " + key);
}

// A text value: kept when the document holds it already; an empty one the row does not give is
// left out.
void writeText(Element e, std::string_view name, const std::string& text, bool given = false) {
  xml_node held = e.find(name);
  if (held ? std::string_view(textIn(held)) == text : text.empty() && !given) return;
  if (text.empty() && !given) {
    e.remove(name);
  } else {
    e.set(name, text);
  }
}

void writeText(Element e, std::string_view name, const json& row, const char* key,
               const std::string& owner) {
  writeText(e, name, optionalText(row, key, owner), row.contains(key));
}

// A whole number: kept when the document holds it already; the default value the row does not
// give is left out.
void writeInteger(Element e, std::string_view name, long long value, long long otherwise,
                  bool given = false) {
  xml_node held = e.find(name);
  long long had = held ? parseInteger(textIn(held)).value_or(otherwise + 1) : otherwise;
  if (had != value || (!held && given)) e.set(name, std::to_string(value));
}

void writeInteger(Element e, std::string_view name, const json& row, const char* key,
                  long long otherwise, const std::string& owner) {
  writeInteger(e, name, optionalInteger(row, key, otherwise, owner), otherwise, row.contains(key));
}

// A date: kept when the document holds it already; one the document lacks is left out while it
// is the date the application took for it (absentMeans).
void writeDate(Element e, std::string_view name, const json& row, const char* key,
               const std::string& owner, const std::optional<std::string>& absentMeans = {}) {
  auto v = row.find(key);
  if (v == row.end()) return;
  std::string date = dateValue(*v, owner + " " + key);
  xml_node held = e.find(name);
  if (held ? normalDate(textIn(held)) == date : absentMeans == date) return;
  e.set(name, date);
}

// What a row of the document without a Start or Finish was given when it was read: the
// project's start, and the finish a task gets without one (the summary task's: the project's).
std::optional<std::string> Writer::absentDate(const json& row, bool finish, bool summary) const {
  if (!source_) return std::nullopt;
  auto projectDate = project_.find(finish ? "finish" : "start");
  if (projectDate == project_.end() || !projectDate->is_string()) return std::nullopt;
  if (!finish || summary) return normalDate(projectDate->get<std::string>());
  auto start = row.find("start");
  auto date = start != row.end() && start->is_string() ? parseIsoDate(start->get<std::string>())
                                                       : std::nullopt;
  if (!date) return std::nullopt;
  return formatIsoDate(defaultFinish(*date));
}

void Writer::writeTaskValues(Element task, const json& row, const std::string& owner) {
  bool summary = &row == &summary_;
  writeInteger(task, "Type", row, "type", 0, owner);
  writeText(task, "WBS", row, "wbs", owner);
  writeInteger(task, "Priority", row, "priority", 500, owner);
  writeDate(task, "Start", row, "start", owner, absentDate(row, false, summary));
  writeDate(task, "Finish", row, "finish", owner, absentDate(row, true, summary));
  writeInteger(task, "PercentComplete", row, "percentComplete", 0, owner);
  writeText(task, "Hyperlink", row, "hyperlink", owner);
  writeText(task, "HyperlinkAddress", row, "hyperlinkAddress", owner);
  writeText(task, "Notes", row, "notes", owner);
  auto fields = row.find("fields");
  writeFields(task, fields == row.end() ? json::object() : *fields, pjTask, owner);
}

// The shown text of each field the row holds, by id.
std::map<int32_t, std::string> shownFields(const json& values, int32_t family, const json& titles,
                                           const std::string& owner) {
  if (values.is_null()) return {};
  if (!values.is_object()) badValue(owner + " fields", values);
  std::map<int32_t, std::string> out;
  for (const auto& [key, value] : values.items()) {
    out[fieldId(key, family, titles)] = textValue(value, owner + " field " + key);
  }
  return out;
}

// What the application showed for the field when it read the document's value; nothing when it
// did not take the value (or it was the field's default, which rows do not hold).
std::optional<std::string> shownAsRead(int32_t id, std::string_view value) {
  const FieldInfo* field = fieldById(id);
  if (!field || field->kind == FieldKind::Own) return std::nullopt;
  auto shown = normaliseField(*field, fieldValueFromXml(*field, value));
  if (!shown || *shown == defaultFieldText(*field)) return std::nullopt;
  return shown;
}

// A field the application does not know holds the document's text as it was read.
XmlFieldValue xmlForm(int32_t id, const std::string& shown) {
  const FieldInfo* field = fieldById(id);
  return field ? fieldValueToXml(*field, shown) : XmlFieldValue{shown, std::nullopt};
}

// A field of the tables that is no custom field: never an ExtendedAttribute of ours.
bool isBuiltIn(int32_t id) {
  const FieldInfo* field = fieldById(id);
  return field && !field->custom;
}

std::optional<int32_t> fieldIdOf(xml_node attribute) {
  return parseFieldId(xml::trimSpace(textIn(childNamed(attribute, "FieldID"))));
}

void Writer::writeFields(Element row, const json& values, int32_t family,
                         const std::string& owner) {
  std::map<int32_t, std::string> shown = shownFields(values, family, titles_, owner);
  std::set<int32_t> done;
  // The values the document holds: kept while the row shows them so, else rewritten or dropped.
  std::vector<xml_node> attributes;
  for (xml_node child = row.node().first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element && xml::localName(child) == "ExtendedAttribute") {
      attributes.push_back(child);
    }
  }
  for (xml_node attribute : attributes) {
    auto id = fieldIdOf(attribute);
    if (!id || isBuiltIn(*id)) continue;  // not the application's: kept
    auto read = shownAsRead(*id, textIn(childNamed(attribute, "Value")));
    auto now = shown.find(*id);
    if (!read && now == shown.end()) continue;  // not the application's: kept
    done.insert(*id);
    if (now != shown.end() && read == now->second) continue;
    if (now == shown.end()) {
      row.removeChild(attribute);
      continue;
    }
    Element value = element(attribute, xmlorder::kFieldValueOrder);
    XmlFieldValue form = xmlForm(*id, now->second);
    value.set("Value", checkedText(form.value, owner + " field " + std::to_string(*id)));
    if (form.durationFormat) value.set("DurationFormat", std::to_string(*form.durationFormat));
  }
  writeElementFields(row, shown, family, owner);
  for (const auto& [id, text] : shown) {
    const ElementField* own = xmlfields::elementFieldById(family, id);
    if (done.count(id) || own || isBuiltIn(id)) continue;
    XmlFieldValue form = xmlForm(id, text);
    Element attribute = element(row.insert("ExtendedAttribute"), xmlorder::kFieldValueOrder);
    attribute.set("FieldID", std::to_string(id));
    attribute.set("Value", checkedText(form.value, owner + " field " + std::to_string(id)));
    if (form.durationFormat) attribute.set("DurationFormat", std::to_string(*form.durationFormat));
  }
}

// The fields with elements of their own: an element whose value the row still shows is kept as
// the document wrote it; one the row changed is rewritten in the element's form, and one the row
// no longer holds goes back to the field's default. A field at its default that the document
// has no element for gets none.
void Writer::writeElementFields(Element row, const std::map<int32_t, std::string>& shown,
                                int32_t family, const std::string& owner) {
  std::optional<long long> format;
  if (family == pjTask) format = parseInteger(textIn(row.find("DurationFormat")));
  for (const ElementField& field : xmlfields::elementFields(family)) {
    const FieldInfo& info = *fieldById(field.id);
    auto now = shown.find(field.id);
    std::string text = now == shown.end() ? defaultFieldText(info) : now->second;
    xml_node held = row.find(field.element);
    if (!held && now == shown.end()) continue;
    if (held) {
      auto read = xmlfields::fieldText(field, textIn(held), format);
      if (!read || *read == text) continue;  // a value no field takes stays as it was
    }
    int durationFormat = 0;
    std::string value = xmlfields::elementText(field, text, &durationFormat);
    row.set(field.element, checkedText(value, owner + " field " + std::to_string(field.id)));
    // The duration is now in days (or elapsed days), as the row shows it, and no estimate.
    if (field.form == xmlfields::Form::Duration) {
      row.set("DurationFormat", std::to_string(durationFormat));
    }
  }
}

// A percentage ("50%") is written as it is, in the percent lag format; other lags in tenths of a
// minute.
void writeLag(Element link, const json& lag, const std::string& what) {
  std::string text = lag.is_string() ? std::string(xml::trimSpace(lag.get<std::string>())) : "";
  if (text.size() > 1 && text.back() == '%') {
    auto percent = parseInteger(std::string_view(text).substr(0, text.size() - 1));
    if (!percent) badValue(what, lag);
    link.set("LinkLag", std::to_string(*percent));
    link.set("LagFormat", "19");
    return;
  }
  auto [minutes, format] = durationValue(lag, what);
  link.set("LinkLag", std::to_string(tenths(minutes, what, lag)));
  link.set("LagFormat", std::to_string(format));
}

// The link as the application held it when it read the document.
json linkAsRead(xml_node link) {
  long long lag = parseInteger(textIn(childNamed(link, "LinkLag"))).value_or(0);
  long long format = parseInteger(textIn(childNamed(link, "LagFormat"))).value_or(7);
  json read = format == 19 || format == 20 ? json(std::to_string(lag) + "%")
                                           : minutesJson(static_cast<double>(lag) / 10);
  return {{"type", parseInteger(textIn(childNamed(link, "Type"))).value_or(1)},
          {"lag", amountAsHeld(read, true)}};
}

void Writer::writeLinks(Element task, const json& row, const std::string& owner) {
  // The row's links by predecessor, in order; the document's links take them one by one.
  std::multimap<long long, const json*> links;
  for (const json& link : listOf(row, "predecessors")) {
    if (!link.is_object() || !link.contains("uid")) badValue(owner + " predecessor", link);
    links.emplace(integerValue(link["uid"], owner + " predecessor uid"), &link);
  }
  std::set<const json*> done;
  std::vector<xml_node> held;
  for (xml_node child = task.node().first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element && xml::localName(child) == "PredecessorLink") {
      held.push_back(child);
    }
  }
  for (xml_node link : held) {
    std::string_view cross = xml::trimSpace(textIn(childNamed(link, "CrossProject")));
    if (cross == "1" || cross == "true") continue;  // to another project's task: kept
    auto uid = parseInteger(textIn(childNamed(link, "PredecessorUID")));
    auto now = uid ? links.find(*uid) : links.end();
    if (now == links.end()) {
      task.removeChild(link);  // deleted since, or to a task the document lacks
      continue;
    }
    const json& current = *now->second;
    done.insert(now->second);
    links.erase(now);
    long long type =
        current.contains("type") ? integerValue(current["type"], owner + " link type") : 1;
    json read = linkAsRead(link);
    if (read["type"] == type && read["lag"] == amountAsHeld(current.value("lag", json(0)), true)) {
      continue;
    }
    Element e = element(link, xmlorder::kPredecessorLinkOrder);
    e.set("Type", std::to_string(type));
    writeLag(e, current.value("lag", json(0)), owner + " lag");
  }
  for (const json& link : listOf(row, "predecessors")) {
    if (done.count(&link)) continue;
    Element e = element(task.insert("PredecessorLink"), xmlorder::kPredecessorLinkOrder);
    e.set("PredecessorUID", std::to_string(integerValue(link["uid"], owner + " predecessor uid")));
    e.set("Type",
          std::to_string(link.contains("type") ? integerValue(link["type"], owner + " link type")
                                               : 1));
    writeLag(e, link.value("lag", json(0)), owner + " lag");
  }
}

// The rows of a collection in the document, by UID.
std::unordered_map<long long, xml_node> rowsByUid(xml_node list) {
  std::unordered_map<long long, xml_node> rows;
  if (!list) return rows;
  for (xml_node row = list.first_child(); row; row = row.next_sibling()) {
    if (row.type() != pugi::node_element) continue;
    if (auto uid = parseInteger(textIn(childNamed(row, "UID")))) rows.emplace(*uid, row);
  }
  return rows;
}

// A copy of the row the document held, or a new row.
Element rowElement(xml_node list, const std::unordered_map<long long, xml_node>& held,
                   long long uid, std::string_view name, Order order, const std::string& prefix) {
  auto found = held.find(uid);
  xml_node node = found == held.end() ? list.append_child((prefix + std::string(name)).c_str())
                                      : list.append_copy(found->second);
  Element e(node, order, prefix);
  e.set("UID", std::to_string(uid));
  return e;
}

// The outline number of each row ("1", "1.2", "1.2.1"; "" for a blank row), from the levels.
std::vector<std::string> outlineNumbers(const json& tasks) {
  std::vector<std::string> out;
  std::vector<long long> counters;
  for (const json& task : tasks) {
    if (!task.is_object() || isBlank(task)) {
      out.emplace_back();
      continue;
    }
    auto level = task.find("outlineLevel");
    long long depth =
        level != task.end() && level->is_number_integer() ? level->get<long long>() : 1;
    depth = std::clamp<long long>(depth, 1, static_cast<long long>(counters.size()) + 1);
    counters.resize(static_cast<size_t>(depth), 0);
    ++counters.back();
    std::string number;
    for (long long c : counters) number += (number.empty() ? "" : ".") + std::to_string(c);
    out.push_back(std::move(number));
  }
  return out;
}

// The file inserted at the task, as the reader takes it: a subproject with a name.
void writeSubproject(Element task, const std::string& subproject) {
  std::string_view flag = xml::trimSpace(textIn(task.find("IsSubproject")));
  std::string_view held = textIn(task.find("SubprojectName"));
  bool was = (flag == "1" || flag == "true") && !xml::trimSpace(held).empty();
  if (was ? held == subproject : subproject.empty()) return;
  task.set("IsSubproject", subproject.empty() ? "0" : "1");
  writeText(task, "SubprojectName", subproject);
}

// Whether the summary task is as the application made it for a document without one: the name
// the document gave it, the project's start and finish, nothing else.
bool Writer::summaryAsRead(xml_node original) const {
  for (const auto& [key, value] : summary_.items()) {
    if (key != "name" && key != "start" && key != "finish") return false;
  }
  if (readName_ && summary_.contains("name") && summary_["name"] != *readName_) return false;
  return summary_.value("start", json()) == project_.value("start", json()) &&
         summary_.value("finish", json()) == project_.value("finish", json()) && original;
}

void Writer::writeTasks(Element list, xml_node original) {
  auto held = rowsByUid(original);
  // A document without a summary task gets one only when the summary task changed.
  if (held.count(0) || !summaryAsRead(original)) {
    Element summary = rowElement(list.node(), held, 0, "Task", xmlorder::kTaskOrder, prefix_);
    if (!held.count(0) || summary.find("ID")) summary.set("ID", "0");
    std::string name = optionalText(summary_, "name", "summary");
    if (!readName_ || *readName_ != name) {
      writeText(summary, "Name", name, summary_.contains("name"));
    }
    writeInteger(summary, "OutlineLevel", 0, held.count(0) ? 0 : -1);
    writeTaskValues(summary, summary_, "summary");
  }
  const long long levelOffset = original ? outlineLevelOffset(original) : 0;
  const json& tasks = listOf(project_, "tasks");
  const std::vector<std::string> numbers = outlineNumbers(tasks);
  for (size_t row = 0; row < tasks.size(); ++row) {
    const json& task = tasks[row];
    if (!task.is_object()) badValue("task " + std::to_string(row + 1), task);
    long long uid = taskUids_[row];
    std::string owner = "task " + std::to_string(uid);
    xml_node was = held.count(uid) ? held[uid] : xml_node();
    Element e = rowElement(list.node(), held, uid, "Task", xmlorder::kTaskOrder, prefix_);
    if (!was || e.find("ID")) e.set("ID", std::to_string(row + 1));
    if (isBlank(task)) {
      e.set("IsNull", "1");
      continue;
    }
    if (!was) e.set("IsNull", "0");
    writeText(e, "Name", task, "name", owner);
    // Levels in the document's own count (from 0 at the top, for some producers).
    long long level = optionalInteger(task, "outlineLevel", 1, owner) - levelOffset;
    writeInteger(e, "OutlineLevel", level, 1 - levelOffset, task.contains("outlineLevel"));
    writeTaskValues(e, task, owner);
    // A new row is numbered in its place; a row the document numbered keeps in step.
    if (!was || e.find("OutlineNumber")) writeText(e, "OutlineNumber", numbers[row]);
    writeSubproject(e, optionalText(task, "subproject", owner));
    writeLinks(e, task, owner);
  }
}

void Writer::writeResource(Element e, const json& resource, xml_node original, size_t index) {
  std::string owner = "resource " + std::to_string(resourceUids_[index]);
  e.set("ID", std::to_string(index + 1));
  if (isBlank(resource)) {
    e.set("IsNull", "1");
    return;
  }
  if (!original) e.set("IsNull", "0");
  writeText(e, "Name", resource, "name", owner);
  long long type = optionalInteger(resource, "type", 0, owner);
  if (type < 0 || type > 2) badValue(owner + " type", resource["type"]);
  // XML Type 1 is a work resource, 0 a material or cost one; IsCostResource marks cost.
  std::string_view heldType = xml::trimSpace(textIn(e.find("Type")));
  std::string_view heldCost = xml::trimSpace(textIn(e.find("IsCostResource")));
  bool wasCost = heldCost == "1" || heldCost == "true" || heldType == "2";
  // Without a Type, the resource was read as a work resource.
  long long was = wasCost                                                    ? 2
                  : heldType == "0"                                          ? 1
                  : heldType == "1" || (heldType.empty() && !e.find("Type")) ? 0
                                                                             : -1;
  if (!original || was != type) {
    e.set("Type", type == 0 ? "1" : "0");
    e.set("IsCostResource", type == 2 ? "1" : "0");
  }
  writeText(e, "EmailAddress", resource, "email", owner);
  auto fields = resource.find("fields");
  writeFields(e, fields == resource.end() ? json::object() : *fields, pjResource, owner);
}

void Writer::writeResources(Element list, xml_node original) {
  auto held = rowsByUid(original);
  // The unnamed placeholder (UID 0) is not the application's row; it stays.
  if (auto placeholder = held.find(0); placeholder != held.end()) {
    list.node().append_copy(placeholder->second);
  }
  const json& resources = listOf(project_, "resources");
  for (size_t row = 0; row < resources.size(); ++row) {
    const json& resource = resources[row];
    if (!resource.is_object()) badValue("resource " + std::to_string(row + 1), resource);
    long long uid = resourceUids_[row];
    Element e = rowElement(list.node(), held, uid, "Resource", xmlorder::kResourceOrder, prefix_);
    writeResource(e, resource, held.count(uid) ? held[uid] : xml_node(), row);
  }
}

void Writer::writeAssignment(Element e, const json& item, xml_node original, long long task,
                             const std::string& owner) {
  if (!item.is_object() || !item.contains("resource")) badValue(owner, item);
  long long resource = integerValue(item["resource"], owner + " resource");
  e.set("TaskUID", std::to_string(task));
  e.set("ResourceUID", std::to_string(resource));
  const json work = item.value("work", json(0));
  const json delay = item.value("delay", json(0));
  double delayMinutes = durationValue(delay, owner + " delay").first;
  double workMinutes = durationValue(work, owner + " work").first;
  tenths(delayMinutes, owner + " delay", delay);
  tenths(workMinutes, owner + " work", work);  // range checks
  double heldDelay = static_cast<double>(parseInteger(textIn(e.find("Delay"))).value_or(0)) / 10;
  auto heldWork = units::isoMinutes(xml::trimSpace(textIn(e.find("Work"))));
  if (!original || amountAsHeld(minutesJson(heldDelay), false) != amountAsHeld(delay, false)) {
    e.set("Delay", std::to_string(tenths(delayMinutes, owner + " delay", delay)));
  }
  // Without a Work element the assignment was read with none.
  if (!original || (!heldWork && e.find("Work")) ||
      amountAsHeld(minutesJson(heldWork.value_or(0)), false) != amountAsHeld(work, false)) {
    e.set("Work", units::isoText(workMinutes));
  }
  // A number, or one tagged with its type ({"Double": 2.0}, as the state saves an integral
  // Double).
  const json given = item.value("units", json(1));
  double units = unitsValue(given, owner + " units");
  auto heldUnits = parseNumber(textIn(e.find("Units")));
  if (heldUnits ? *heldUnits != units : units != 1) {
    bool whole = units == std::floor(units) && std::fabs(units) < 9e15;
    e.set("Units", whole ? std::to_string(static_cast<long long>(units)) : json(units).dump());
  }
}

void Writer::writeAssignments(Element list, xml_node original) {
  // The rows the state holds, and what each assignment of theirs is.
  std::unordered_map<long long, size_t> taskRows;
  std::set<long long> resources = {0, kUnassigned};
  const json& tasks = listOf(project_, "tasks");
  for (size_t row = 0; row < tasks.size(); ++row) {
    if (!isBlank(tasks[row])) taskRows[taskUids_[row]] = row;
  }
  for (size_t row = 0; row < resourceUids_.size(); ++row) resources.insert(resourceUids_[row]);
  std::map<std::pair<long long, long long>, const json*> current;
  for (const auto& [uid, row] : taskRows) {
    for (const json& item : listOf(tasks[row], "assignments")) {
      std::string owner = "task " + std::to_string(uid) + " assignment";
      if (!item.is_object() || !item.contains("resource")) badValue(owner, item);
      current[{uid, integerValue(item["resource"], owner + " resource")}] = &item;
    }
  }
  long long largest = 0;
  std::set<std::pair<long long, long long>> done;
  if (original) {
    for (xml_node held = original.first_child(); held; held = held.next_sibling()) {
      if (held.type() != pugi::node_element) continue;
      long long uid = parseInteger(textIn(childNamed(held, "UID"))).value_or(0);
      largest = std::max(largest, uid);
      auto task = parseInteger(textIn(childNamed(held, "TaskUID")));
      auto resource = parseInteger(textIn(childNamed(held, "ResourceUID")));
      if (!task || !resource || (*task != 0 && !taskRows.count(*task)) ||
          !resources.count(*resource))
        continue;  // its task or resource was deleted
      auto now = current.find({*task, *resource});
      bool modelled = *resource != kUnassigned && *resource != 0 && *task != 0;
      if (modelled && now == current.end()) continue;  // unassigned since
      Element e = element(list.node().append_copy(held), xmlorder::kAssignmentOrder);
      if (modelled) {
        done.insert(now->first);
        writeAssignment(e, *now->second, held, *task,
                        "task " + std::to_string(*task) + " assignment");
      }
    }
  }
  for (size_t row = 0; row < tasks.size(); ++row) {
    if (isBlank(tasks[row])) continue;
    long long task = taskUids_[row];
    std::string owner = "task " + std::to_string(task) + " assignment";
    for (const json& item : listOf(tasks[row], "assignments")) {
      long long resource = integerValue(item["resource"], owner + " resource");
      if (done.count({task, resource})) continue;
      Element e = newChild(list.node(), "Assignment", xmlorder::kAssignmentOrder);
      e.set("UID", std::to_string(++largest));
      writeAssignment(e, item, xml_node(), task, owner);
    }
  }
}

void Writer::writeDefinitions(Element list, xml_node original) {
  std::set<std::string> done;
  if (original) {
    for (xml_node held = original.first_child(); held; held = held.next_sibling()) {
      if (held.type() != pugi::node_element) continue;
      Element e = element(list.node().append_copy(held), xmlorder::kFieldDefinitionOrder);
      auto id = fieldIdOf(held);
      if (!id) continue;
      std::string key = std::to_string(*id);
      done.insert(key);
      auto title = titles_.find(key);
      writeText(e, "Alias", title == titles_.end() ? "" : textValue(*title, "field title " + key));
    }
  }
  for (const auto& [id, title] : titles_.items()) {
    if (done.count(id)) continue;
    Element e = newChild(list.node(), "ExtendedAttribute", xmlorder::kFieldDefinitionOrder);
    e.set("FieldID", id);
    if (const FieldInfo* field = fieldById(*parseFieldId(id))) e.set("FieldName", field->name);
    e.set("Alias", textValue(title, "field title " + id));
  }
}

std::optional<std::string> nameAsRead(xml_node root);

void Writer::writeRoot(Element root, xml_node original) {
  writeText(root, "Name", project_, "name", "project");
  std::string name = optionalText(summary_, "name", "summary");
  xml_node title = root.find("Title");
  if (!readName_ || (*readName_ != name && title && textIn(title) == *readName_)) {
    writeText(root, "Title", name, summary_.contains("name"));
  }
  // Without them, the project was given the application's own start and finish.
  std::optional<std::string> start, finish;
  if (original) {
    start = formatIsoDate(fromParts(kDefaultProjectStart));
    finish = formatIsoDate(fromParts(kDefaultProjectFinish));
  }
  writeDate(root, "StartDate", project_, "start", "project", start);
  writeDate(root, "FinishDate", project_, "finish", "project", finish);
  // Collections are rebuilt in their places; those the document lacks are added when needed.
  bool tasks = !listOf(project_, "tasks").empty() || !summaryAsRead(original);
  bool resources = !listOf(project_, "resources").empty();
  bool assignments = false;
  for (const json& task : listOf(project_, "tasks")) {
    assignments = assignments || (task.is_object() && !listOf(task, "assignments").empty());
  }
  struct Collection {
    std::string_view name;
    void (Writer::*write)(Element, xml_node);
    bool needed;
  };
  const Collection collections[] = {
      {"ExtendedAttributes", &Writer::writeDefinitions, !titles_.empty()},
      {"Tasks", &Writer::writeTasks, !original || tasks},
      {"Resources", &Writer::writeResources, !original || resources},
      {"Assignments", &Writer::writeAssignments, !original || assignments},
  };
  for (const Collection& c : collections) {
    xml_node list = root.find(c.name);
    if (!list && !c.needed) continue;
    if (!list) list = root.insert(c.name);
    (this->*c.write)(element(list, {}), original ? childNamed(original, c.name) : xml_node());
  }
  // Where no summary task names it (none, or one this save adds), the summary name is read from
  // the title, else from the Name element, which now holds the project's name: whenever the
  // document would not read the summary name back, the title keeps it.
  if (summary_.contains("name") && nameAsRead(root.node()) != name) {
    writeText(root, "Title", name, true);
  }
}

// The document's text. A carriage return in a value is written as a reference: as it is, it would
// be read back as a line feed.
struct TextWriter : pugi::xml_writer {
  std::string text;
  void write(const void* data, size_t size) override {
    std::string_view part(static_cast<const char*>(data), size);
    for (size_t cr; (cr = part.find('\r')) != std::string_view::npos; part.remove_prefix(cr + 1)) {
      text.append(part.substr(0, cr));
      text.append("&#13;");
    }
    text.append(part);
  }
};

bool isCollection(std::string_view name) {
  return name == "Tasks" || name == "Resources" || name == "Assignments" ||
         name == "ExtendedAttributes";
}

// The summary task's name as the reader takes it: its Name, else the title, else the Name.
std::optional<std::string> nameAsRead(xml_node root) {
  xml_node name;
  for (xml_node task = childNamed(childNamed(root, "Tasks"), "Task"); task && !name;
       task = task.next_sibling()) {
    if (parseInteger(textIn(childNamed(task, "UID"))) == 0) name = childNamed(task, "Name");
  }
  if (!name) name = childNamed(root, "Title");
  if (!name) name = childNamed(root, "Name");
  if (!name) return std::nullopt;
  return std::string(textIn(name));
}

std::string Writer::format() {
  pugi::xml_document out;
  xml_node declaration = out.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  declaration.append_attribute("standalone") = "yes";
  xml_node original = source_ ? source_->tree.document_element() : xml_node();
  xml_node root;
  if (original) {
    // Comments and processing instructions around the root element stay in their places.
    for (xml_node node = source_->tree.first_child(); node; node = node.next_sibling()) {
      if (node == original) break;
      if (node.type() == pugi::node_comment || node.type() == pugi::node_pi) out.append_copy(node);
    }
    // Everything but the collections, which are written from the state.
    root = out.append_child(original.name());
    for (pugi::xml_attribute a : original.attributes()) root.append_copy(a);
    for (xml_node child = original.first_child(); child; child = child.next_sibling()) {
      if (child.type() == pugi::node_element && isCollection(xml::localName(child))) {
        root.append_child(child.name());
      } else {
        root.append_copy(child);
      }
    }
    std::string_view name = original.name();
    size_t colon = name.find(':');
    if (colon != std::string_view::npos) prefix_ = std::string(name.substr(0, colon + 1));
    readName_ = nameAsRead(original);
    if (!readName_) readName_ = "";
  } else {
    root = out.append_child("Project");
    root.append_attribute("xmlns") = std::string(kNamespace).c_str();
    Element fresh = element(root, xmlorder::kProjectOrder);
    fresh.set("SaveVersion", "14");
    fresh.set("CurrencyCode", "USD");
  }
  writeRoot(element(root, xmlorder::kProjectOrder), original);
  for (xml_node node = original ? original.next_sibling() : xml_node(); node;
       node = node.next_sibling()) {
    if (node.type() == pugi::node_comment || node.type() == pugi::node_pi) out.append_copy(node);
  }
  TextWriter text;
  out.save(text, "\t", pugi::format_default, pugi::encoding_utf8);
  return std::move(text.text);
}

}  // namespace

std::string formatProjectXml(const nlohmann::json& project) {
  return Writer(project, nullptr).format();
}

// Custom document properties ("properties") have no place in the format and are not written.
std::string formatProjectXml(const nlohmann::json& project, const xml::Document* source) {
  return Writer(project, source).format();
}

}  // namespace marlowick::sim
