// Writing PROJECT objects of the world format as project XML documents. A project opened from a
// document is written into a copy of that document: what the application models (rows, their
// fields, links, assignments, the outline, subproject entries) from its state, everything else
// (calendars, baselines, timephased data, fields it does not know, links to other projects) as the
// document held it. A value the state holds as it was read keeps the document's own text, so an
// unchanged project comes back as it was opened, lag formats and unrounded durations included.
#include "sim/formats/project_xml_writer.hpp"

#include "sim/formats/world_json.hpp"

namespace marlowick::sim {
namespace xmlwrite {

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
  taskUids_ = from_.taskUids();
  resourceUids_ = from_.resourceUids();
}

void Writer::writeDefinitions(xml_node original) {
  std::set<std::string> done;
  if (original) {
    for (xml_node held = original.first_child(); held; held = held.next_sibling()) {
      if (held.type() != pugi::node_element) continue;
      Element e = element(rows_.parent().append_copy(held), xmlorder::kFieldDefinitionOrder);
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
    Element e = newChild(rows_.parent(), "ExtendedAttribute", xmlorder::kFieldDefinitionOrder);
    e.set("FieldID", id);
    if (const FieldInfo* field = fieldById(*parseFieldId(id))) e.set("FieldName", field->name);
    e.set("Alias", textValue(title, "field title " + id));
  }
}

std::optional<std::string> nameAsRead(xml_node root);
std::optional<std::string> nameAsRead(const std::optional<std::string>& summaryName, xml_node root);

void Writer::writeRoot(Element& root, xml_node original) {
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
  bool tasks = from_.tasks() > 0 || !summaryAsRead(original);
  bool resources = from_.resources() > 0;
  bool assignments = false;
  std::vector<AssignmentValues> items;
  for (size_t row = 0; row < from_.tasks() && !assignments; ++row) {
    from_.assignments(row, taskUids_[row], items);
    assignments = !items.empty();
  }
  struct Collection {
    std::string_view name;
    void (Writer::*write)(xml_node);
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
    rows_.begin(apart_ ? xml_node() : list, c.name == "Tasks");
    changedRows_ = copiedRows_ = 0;
    (this->*c.write)(original ? childNamed(original, c.name) : xml_node());
    if (RowsText text = rows_.finish(); !text.empty()) {
      rowTexts_.emplace_back(list, std::move(text));
    }
  }
  // Where no summary task names it (none, or one this save adds), the summary name is read from
  // the title, else from the Name element, which now holds the project's name: whenever the
  // document would not read the summary name back, the title keeps it.
  if (summary_.contains("name") && nameAsRead(rows_.summaryName(), root.node()) != name) {
    writeText(root, "Title", name, true);
  }
}

void Writer::writeRow(xml_node held, std::string_view name, Order order,
                      const std::function<void(Element&)>& write) {
  xml_node list = rows_.parent();
  // Looking first pays where rows stay as they were read or change only in texts (a document
  // whose outline numbers are not the outline's); where they keep changing more, it is tried
  // again now and then only.
  const bool look = changedRows_ < kChangedRowsBeforeCopying || ++copiedRows_ % kLookEvery == 0;
  if (held && rows_.apart() && look) {
    lookOnly_ = true;
    patches_.clear();
    struct Reset {
      bool& flag;
      ~Reset() { flag = false; }
    } reset{lookOnly_};
    try {
      Element looked = element(held, order);
      write(looked);
      if (!rows_.keep(held, &patches_)) throw WouldChange{};
      changedRows_ = 0;
      return;
    } catch (const WouldChange&) {
      // the row changes: written again below, into a copy
      ++changedRows_;
    }
  }
  xml_node node =
      held ? list.append_copy(held) : list.append_child((prefix_ + std::string(name)).c_str());
  Element written = element(node, order);
  write(written);
}

void Writer::keepRow(xml_node held) {
  xml_node list = rows_.parent();
  if (rows_.apart()) {
    rows_.keep(held);
  } else {
    list.append_copy(held);
  }
}

bool isCollection(std::string_view name) {
  return name == "Tasks" || name == "Resources" || name == "Assignments" ||
         name == "ExtendedAttributes";
}

// The summary task's name as the reader takes it: its Name, else the title, else the Name.
std::optional<std::string> nameAsRead(const std::optional<std::string>& summaryName,
                                      xml_node root) {
  if (summaryName) return summaryName;
  xml_node name = childNamed(root, "Title");
  if (!name) name = childNamed(root, "Name");
  if (!name) return std::nullopt;
  return std::string(textIn(name));
}

std::optional<std::string> nameAsRead(xml_node root) {
  return nameAsRead(summaryNameIn(childNamed(root, "Tasks")), root);
}

void Writer::build(BuiltDocument& built) {
  pugi::xml_document& out = built.tree;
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
  apart_ = rowsApart(root);
  Element top = element(root, xmlorder::kProjectOrder);
  writeRoot(top, original);
  built.rows = std::move(rowTexts_);
  for (xml_node node = original ? original.next_sibling() : xml_node(); node;
       node = node.next_sibling()) {
    if (node.type() == pugi::node_comment || node.type() == pugi::node_pi) out.append_copy(node);
  }
}

std::string Writer::format() {
  BuiltDocument out;
  build(out);
  std::string text;
  textOf(out, [&](std::string_view part) { text.append(part); });
  return text;
}

// A text of a row of the State, refused as the same text of its PROJECT object would be.
const std::string& checkedText(const std::string& text, const std::string& owner, const char* key) {
  if (hasControlCharacter(text)) checkedText(text, owner + " " + key);
  return text;
}

// A text of a row of the State as its PROJECT object holds it: only when it is not empty (into
// the room the last row's text left).
void putText(std::optional<std::string>& out, const std::string& text, const std::string& owner,
             const char* key, bool always = false) {
  if (text.empty() && !always) return out.reset();
  checkedText(text, owner, key);
  if (out) {
    *out = text;
  } else {
    out.emplace(text);
  }
}

void putInteger(std::optional<long long>& out, long long value, long long otherwise) {
  if (value == otherwise) {
    out.reset();
  } else {
    out = value;
  }
}

// A project's own rows, each taken as its PROJECT object (as a file holds it) would give it.
class ModelRows : public ProjectRows {
 public:
  ModelRows(const State& state, const ProjectData& project) : state_(state), project_(project) {}
  size_t tasks() const override { return project_.tasks.size(); }
  void task(size_t row, const std::string& owner, TaskValues& out) const override {
    const TaskRow& task = *project_.tasks[row];
    out.blank = task.blank;
    out.predecessors.clear();
    out.fieldValues = nullptr;
    out.shown = &task.fields;
    if (task.blank) return;
    putText(out.name, task.name, owner, "name", true);
    out.outlineLevel = task.outlineLevel;
    putInteger(out.type, task.type, 0);
    putText(out.wbs, task.wbs, owner, "wbs");
    putInteger(out.priority, task.priority, 500);
    out.start = formatIsoDate(task.start);
    out.finish = formatIsoDate(task.finish);
    putInteger(out.percentComplete, task.percentComplete, 0);
    putText(out.hyperlink, task.hyperlink, owner, "hyperlink");
    putText(out.hyperlinkAddress, task.hyperlinkAddress, owner, "hyperlinkAddress");
    putText(out.notes, task.notes, owner, "notes");
    putText(out.subproject, task.subproject, owner, "subproject");
    // Links to other projects' tasks have no place in the file.
    for (const auto& d : state_.dependenciesOf(task)) {
      if (d->to != &task || d->from->project != task.project) continue;
      LinkValues& link = out.predecessors.emplace_back();
      link.uid = d->from->uid;
      link.type = d->type;
      if (!(d->lag == Variant(0))) link.lag = variantToJson(d->lag);
    }
  }
  bool blankTask(size_t row) const override { return project_.tasks[row]->blank; }
  void assignments(size_t row, long long, std::vector<AssignmentValues>& out) const override {
    out.clear();
    const TaskRow& task = *project_.tasks[row];
    if (task.blank) return;
    for (const auto& a : task.assignments) {
      AssignmentValues& made = out.emplace_back();
      made.resource = a->resource->uid;
      if (!(a->units == Variant(1))) made.units = variantToJson(a->units);
      made.work = variantToJson(a->work);
      made.delay = variantToJson(a->delay);
    }
  }
  bool assignmentsChecked() const override { return false; }
  size_t resources() const override { return project_.resources.size(); }
  const json& resource(size_t row, json& slot) const override {
    return slot = resourceJson(*project_.resources[row], true);
  }
  std::vector<long long> taskUids() const override { return uidsOf(project_.tasks); }
  std::vector<long long> resourceUids() const override { return uidsOf(project_.resources); }
  std::vector<std::string> outlineNumbers() const override {
    return outlineNumbersOf(
        project_.tasks.size(), [&](size_t row) { return project_.tasks[row]->blank; },
        [&](size_t row) { return static_cast<long long>(project_.tasks[row]->outlineLevel); });
  }

 private:
  static std::vector<long long> uidsOf(const auto& rows) {
    std::vector<long long> uids;
    uids.reserve(rows.size());
    for (const auto& row : rows) uids.push_back(row->uid);
    return uids;
  }
  const State& state_;
  const ProjectData& project_;
};

}  // namespace xmlwrite

using xmlwrite::JsonRows;
using xmlwrite::Writer;

std::string formatProjectXml(const nlohmann::json& project) {
  return Writer(project, JsonRows(project), nullptr).format();
}

// Custom document properties ("properties") have no place in the format and are not written.
std::string formatProjectXml(const nlohmann::json& project, const xml::Document* source) {
  return Writer(project, JsonRows(project), source).format();
}

namespace {

// The document built, and its text written as it is made: a large project's document and the
// document's text are not both held at once.
TextProducer producerOf(const std::shared_ptr<xmlwrite::BuiltDocument>& built) {
  return
      [built](const std::function<void(std::string_view)>& put) { xmlwrite::textOf(*built, put); };
}

}  // namespace

// The project's values are let go once the document is built.
TextProducer projectXmlText(nlohmann::json&& project, const xml::Document* source) {
  auto out = std::make_shared<xmlwrite::BuiltDocument>();
  {
    nlohmann::json values = std::move(project);
    Writer(values, JsonRows(values), source).build(*out);
  }
  return producerOf(out);
}

TextProducer projectXmlText(const State& state, const ProjectData& project,
                            const nlohmann::json& head) {
  auto out = std::make_shared<xmlwrite::BuiltDocument>();
  Writer(head, xmlwrite::ModelRows(state, project), project.source.get()).build(*out);
  return producerOf(out);
}

}  // namespace marlowick::sim
