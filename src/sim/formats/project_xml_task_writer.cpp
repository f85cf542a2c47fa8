// Writing tasks into a project XML document: the summary task and the rows in order, numbered,
// with their values, fields, links and subproject entries.
#include "sim/formats/project_xml_writer.hpp"

namespace marlowick::sim::xmlwrite {

namespace {

std::optional<std::string> givenText(const json& row, const char* key, const std::string& owner) {
  auto v = row.find(key);
  if (v == row.end()) return std::nullopt;
  return textValue(*v, owner + " " + key);
}

std::optional<long long> givenInteger(const json& row, const char* key, const std::string& owner) {
  auto v = row.find(key);
  if (v == row.end()) return std::nullopt;
  return integerValue(*v, owner + " " + key);
}

std::optional<json> givenValue(const json& row, const char* key) {
  auto v = row.find(key);
  if (v == row.end()) return std::nullopt;
  return *v;
}

}  // namespace

void taskValuesOf(const json& row, const std::string& owner, TaskValues& out) {
  out = TaskValues();
  out.name = givenText(row, "name", owner);
  out.outlineLevel = givenInteger(row, "outlineLevel", owner);
  out.type = givenInteger(row, "type", owner);
  out.wbs = givenText(row, "wbs", owner);
  out.priority = givenInteger(row, "priority", owner);
  out.start = givenValue(row, "start");
  out.finish = givenValue(row, "finish");
  out.percentComplete = givenInteger(row, "percentComplete", owner);
  out.hyperlink = givenText(row, "hyperlink", owner);
  out.hyperlinkAddress = givenText(row, "hyperlinkAddress", owner);
  out.notes = givenText(row, "notes", owner);
  if (auto fields = row.find("fields"); fields != row.end()) out.fieldValues = &*fields;
  out.subproject = givenText(row, "subproject", owner);
  for (const json& link : listOf(row, "predecessors")) {
    if (!link.is_object() || !link.contains("uid")) badValue(owner + " predecessor", link);
    LinkValues& made = out.predecessors.emplace_back();
    made.uid = integerValue(link["uid"], owner + " predecessor uid");
    if (link.contains("type")) made.type = integerValue(link["type"], owner + " link type");
    made.lag = link.value("lag", json(0));
  }
}

void JsonRows::task(size_t row, const std::string& owner, TaskValues& out) const {
  const json& task = listOf(project_, "tasks")[row];
  if (!task.is_object()) badValue("task " + std::to_string(row + 1), task);
  if (isBlank(task)) {
    out = TaskValues();
    out.blank = true;
    return;
  }
  taskValuesOf(task, owner, out);
}

std::optional<std::string> Writer::absentDate(const TaskValues& row, bool finish,
                                              bool summary) const {
  if (!source_) return std::nullopt;
  auto projectDate = project_.find(finish ? "finish" : "start");
  if (projectDate == project_.end() || !projectDate->is_string()) return std::nullopt;
  if (!finish || summary) return normalDate(projectDate->get<std::string>());
  auto date = row.start && row.start->is_string()
                  ? parseIsoDate(row.start->get_ref<const std::string&>())
                  : std::nullopt;
  if (!date) return std::nullopt;
  return formatIsoDate(defaultFinish(*date));
}

void Writer::writeTaskValues(Element& task, const TaskValues& row, const std::string& owner) {
  bool summary = &row == &summaryValues_;
  writeInteger(task, "Type", row.type, 0);
  writeText(task, "WBS", row.wbs);
  writeInteger(task, "Priority", row.priority, 500);
  writeDateValue(task, "Start", row.start, owner, "start",
                 [&] { return absentDate(row, false, summary); });
  writeDateValue(task, "Finish", row.finish, owner, "finish",
                 [&] { return absentDate(row, true, summary); });
  writeInteger(task, "PercentComplete", row.percentComplete, 0);
  writeText(task, "Hyperlink", row.hyperlink);
  writeText(task, "HyperlinkAddress", row.hyperlinkAddress);
  writeText(task, "Notes", row.notes);
  if (row.shown) {
    for (const auto& [id, text] : *row.shown) {
      if (hasControlCharacter(text)) checkedText(text, owner + " field " + std::to_string(id));
    }
    writeFields(task, *row.shown, pjTask, owner);
  } else {
    writeFields(
        task,
        shownFields(row.fieldValues ? *row.fieldValues : json::object(), pjTask, titles_, owner),
        pjTask, owner);
  }
}

// The shown text of each field the row holds, by id.
FieldMap shownFields(const json& values, int32_t family, const json& titles,
                     const std::string& owner) {
  if (values.is_null()) return {};
  if (!values.is_object()) badValue(owner + " fields", values);
  FieldMap out;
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

void Writer::writeFields(Element& row, const FieldMap& shown, int32_t family,
                         const std::string& owner) {
  // The fields the document's values are for (a row holds a few).
  std::vector<int32_t> done;
  // The values the document holds: kept while the row shows them so, else rewritten or dropped.
  for (xml_node attribute : row.children("ExtendedAttribute")) {
    auto id = fieldIdOf(attribute);
    if (!id || isBuiltIn(*id)) continue;  // not the application's: kept
    auto read = shownAsRead(*id, textIn(childNamed(attribute, "Value")));
    auto now = shown.find(*id);
    if (!read && now == shown.end()) continue;  // not the application's: kept
    done.push_back(*id);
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
    if (std::find(done.begin(), done.end(), id) != done.end() || own || isBuiltIn(id)) continue;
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
void Writer::writeElementFields(Element& row, const FieldMap& shown, int32_t family,
                                const std::string& owner) {
  std::optional<long long> format;
  if (family == pjTask) format = parseInteger(textIn(row.find("DurationFormat")));
  for (const ElementField& field : xmlfields::elementFields(family)) {
    const FieldInfo& info = *fieldById(field.id);
    auto now = shown.find(field.id);
    std::string text = now == shown.end() ? defaultFieldText(info) : now->second;
    xml_node held = row.find(field.element);
    bool always = newRow_ && family == pjTask && field.form == xmlfields::Form::Duration;
    if (!held && now == shown.end() && !always) continue;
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
void writeLag(Element& link, const json& lag, const std::string& what) {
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
struct LinkAsRead {
  long long type;
  json lag;
};
LinkAsRead linkAsRead(xml_node link) {
  long long lag = parseInteger(textIn(childNamed(link, "LinkLag"))).value_or(0);
  long long format = parseInteger(textIn(childNamed(link, "LagFormat"))).value_or(7);
  json read = format == 19 || format == 20 ? json(std::to_string(lag) + "%")
                                           : minutesJson(static_cast<double>(lag) / 10);
  return {parseInteger(textIn(childNamed(link, "Type"))).value_or(1), amountAsHeld(read, true)};
}

void Writer::writeLinks(Element& task, const TaskValues& row, const std::string& owner) {
  // The row's links by predecessor, in order; the document's links take them one by one.
  std::multimap<long long, const LinkValues*> links;
  for (const LinkValues& link : row.predecessors) links.emplace(link.uid, &link);
  std::set<const LinkValues*> done;
  for (xml_node link : task.children("PredecessorLink")) {
    std::string_view cross = xml::trimSpace(textIn(childNamed(link, "CrossProject")));
    if (cross == "1" || cross == "true") continue;  // to another project's task: kept
    auto uid = parseInteger(textIn(childNamed(link, "PredecessorUID")));
    auto now = uid ? links.find(*uid) : links.end();
    if (now == links.end()) {
      task.removeChild(link);  // deleted since, or to a task the document lacks
      continue;
    }
    const LinkValues& current = *now->second;
    done.insert(now->second);
    links.erase(now);
    LinkAsRead read = linkAsRead(link);
    if (read.type == current.type && read.lag == amountAsHeld(current.lag, true)) continue;
    Element e = element(link, xmlorder::kPredecessorLinkOrder);
    e.set("Type", std::to_string(current.type));
    writeLag(e, current.lag, owner + " lag");
  }
  for (const LinkValues& link : row.predecessors) {
    if (done.count(&link)) continue;
    Element e = element(task.insert("PredecessorLink"), xmlorder::kPredecessorLinkOrder);
    e.set("PredecessorUID", std::to_string(link.uid));
    e.set("Type", std::to_string(link.type));
    writeLag(e, link.lag, owner + " lag");
  }
}
std::vector<std::string> outlineNumbersOf(size_t n, const std::function<bool(size_t)>& blank,
                                          const std::function<long long(size_t)>& level) {
  std::vector<std::string> out;
  out.reserve(n);
  std::vector<long long> counters;
  for (size_t row = 0; row < n; ++row) {
    if (blank(row)) {
      out.emplace_back();
      continue;
    }
    long long depth =
        std::clamp<long long>(level(row), 1, static_cast<long long>(counters.size()) + 1);
    counters.resize(static_cast<size_t>(depth), 0);
    ++counters.back();
    std::string number;
    for (long long c : counters) number += (number.empty() ? "" : ".") + std::to_string(c);
    out.push_back(std::move(number));
  }
  return out;
}

std::vector<std::string> JsonRows::outlineNumbers() const {
  const json& tasks = listOf(project_, "tasks");
  return outlineNumbersOf(
      tasks.size(), [&](size_t row) { return !tasks[row].is_object() || isBlank(tasks[row]); },
      [&](size_t row) {
        auto level = tasks[row].find("outlineLevel");
        return level != tasks[row].end() && level->is_number_integer() ? level->get<long long>()
                                                                       : 1;
      });
}

// The file inserted at the task, as the reader takes it: a subproject with a name.
void writeSubproject(Element& task, const std::string& subproject) {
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

void Writer::writeTasks(xml_node original) {
  auto held = rowsByUid(original);
  // A document without a summary task gets one only when the summary task changed.
  if (held.count(0) || !summaryAsRead(original)) {
    taskValuesOf(summary_, "summary", summaryValues_);
    writeRow(heldRow(held, 0), "Task", xmlorder::kTaskOrder, [&](Element& summary) {
      summary.set("UID", "0");
      if (!held.count(0) || summary.find("ID")) summary.set("ID", "0");
      std::string name = optionalText(summary_, "name", "summary");
      if (!readName_ || *readName_ != name) {
        writeText(summary, "Name", name, summary_.contains("name"));
      }
      writeInteger(summary, "OutlineLevel", 0, held.count(0) ? 0 : -1);
      writeTaskValues(summary, summaryValues_, "summary");
    });
  }
  const long long levelOffset = original ? outlineLevelOffset(original) : 0;
  const std::vector<std::string> numbers = from_.outlineNumbers();
  TaskValues task;
  for (size_t row = 0; row < from_.tasks(); ++row) {
    long long uid = taskUids_[row];
    std::string owner = "task " + std::to_string(uid);
    from_.task(row, owner, task);
    xml_node was = heldRow(held, uid);
    writeRow(was, "Task", xmlorder::kTaskOrder, [&](Element& e) {
      e.set("UID", std::to_string(uid));
      if (!was || e.find("ID")) e.set("ID", std::to_string(row + 1));
      if (task.blank) {
        e.set("IsNull", "1");
        return;
      }
      if (!was) e.set("IsNull", "0");
      writeText(e, "Name", task.name);
      // Levels in the document's own count (from 0 at the top, for some producers).
      long long level = task.outlineLevel.value_or(1) - levelOffset;
      writeInteger(e, "OutlineLevel", level, 1 - levelOffset, task.outlineLevel.has_value());
      newRow_ = !was;
      writeTaskValues(e, task, owner);
      newRow_ = false;
      // A new row is numbered in its place; a row the document numbered keeps in step.
      if (!was || e.find("OutlineNumber")) writeText(e, "OutlineNumber", numbers[row]);
      writeSubproject(e, task.subproject.value_or(""));
      writeLinks(e, task, owner);
    });
  }
}

}  // namespace marlowick::sim::xmlwrite
