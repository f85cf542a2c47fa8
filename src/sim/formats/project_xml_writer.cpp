// Writing PROJECT objects of the world format as project XML documents. A project opened from a
// document is written into a copy of that document: what the application models (rows, their
// fields, links, assignments, the outline, subproject entries) from its state, everything else
// (calendars, baselines, timephased data, fields it does not know, links to other projects) as the
// document held it. A value the state holds as it was read keeps the document's own text, so an
// unchanged project comes back as it was opened, lag formats and unrounded durations included.
#include "sim/formats/project_xml_writer.hpp"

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
  taskUids_ = rowUids(listOf(project_, "tasks"), "task");
  resourceUids_ = rowUids(listOf(project_, "resources"), "resource");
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
  explicit TextWriter(const std::function<void(std::string_view)>& put) : put(put) {}
  void write(const void* data, size_t size) override {
    std::string_view part(static_cast<const char*>(data), size);
    for (size_t cr; (cr = part.find('\r')) != std::string_view::npos; part.remove_prefix(cr + 1)) {
      put(part.substr(0, cr));
      put("&#13;");
    }
    put(part);
  }
  const std::function<void(std::string_view)>& put;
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

void Writer::build(pugi::xml_document& out) {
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
}

void textOf(const pugi::xml_document& out, const std::function<void(std::string_view)>& put) {
  TextWriter writer(put);
  out.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
}

std::string Writer::format() {
  pugi::xml_document out;
  build(out);
  std::string text;
  textOf(out, [&](std::string_view part) { text.append(part); });
  return text;
}

}  // namespace xmlwrite

using xmlwrite::Writer;

std::string formatProjectXml(const nlohmann::json& project) {
  return Writer(project, nullptr).format();
}

// Custom document properties ("properties") have no place in the format and are not written.
std::string formatProjectXml(const nlohmann::json& project, const xml::Document* source) {
  return Writer(project, source).format();
}

// The project's values are let go once the document is built, and its text is written as it is
// made: a large project's values, its document and the document's text are not all held at once.
TextProducer projectXmlText(nlohmann::json&& project, const xml::Document* source) {
  auto out = std::make_shared<pugi::xml_document>();
  {
    nlohmann::json values = std::move(project);
    Writer(values, source).build(*out);
  }
  return [out](const std::function<void(std::string_view)>& put) { xmlwrite::textOf(*out, put); };
}

}  // namespace marlowick::sim
