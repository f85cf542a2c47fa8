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
    (this->*c.write)(original ? childNamed(original, c.name) : xml_node());
    if (std::string text = rows_.finish(); !text.empty()) {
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
  writeRoot(element(root, xmlorder::kProjectOrder), original);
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
  auto out = std::make_shared<xmlwrite::BuiltDocument>();
  {
    nlohmann::json values = std::move(project);
    Writer(values, source).build(*out);
  }
  return [out](const std::function<void(std::string_view)>& put) { xmlwrite::textOf(*out, put); };
}

}  // namespace marlowick::sim
