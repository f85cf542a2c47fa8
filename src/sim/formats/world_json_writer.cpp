// Writing the State in the world format.
#include <functional>
#include <map>

#include "common/dates.hpp"
#include "msproject/automation.hpp"
#include "sim/formats/world_json.hpp"
#include "sim/formats/world_json_values.hpp"
#include "sim/model/field_table.hpp"

namespace marlowick::sim {

using nlohmann::json;

namespace {

// How the world names a project: its name when that finds it, else its full file name.
std::string projectRef(const State& state, const ProjectData& p) {
  // The lookup must give back this very object, not just any project of that name. Where two
  // projects share a name, the one the lookup misses is written by its full name; one without a
  // full name is left with its plain name.
  auto byName = state.findProject(p.name, false);
  return byName.get() == &p || p.fullName.empty() ? p.name : p.fullName;
}

json fieldsJson(const FieldMap& fields, bool forFile) {
  json out = json::object();
  for (const auto& [id, text] : fields) {
    const FieldInfo* f = fieldById(id);
    // A file keys fields by number, the world by name; an id the field table does not know keeps
    // its number in both.
    out[forFile || !f ? std::to_string(id) : f->name] = text;
  }
  return out;
}

// An empty text leaves no key at all, so in the output an empty value and an absent one are the
// same.
void putText(json& out, const char* key, const std::string& value) {
  if (!value.empty()) out[key] = value;
}

void putTaskValues(json& out, const TaskRow& row, bool forFile) {
  out["name"] = row.name;
  putText(out, "notes", row.notes);
  out["start"] = formatIsoDate(row.start);
  out["finish"] = formatIsoDate(row.finish);
  // Priority, type and percent complete are left out at 500, 0 and 0, so a reader has to assume
  // these same values for a missing key. Name, start and finish are always written.
  if (row.priority != 500) out["priority"] = row.priority;
  if (row.type != 0) out["type"] = row.type;
  if (row.percentComplete != 0) out["percentComplete"] = row.percentComplete;
  putText(out, "wbs", row.wbs);
  putText(out, "hyperlink", row.hyperlink);
  putText(out, "hyperlinkAddress", row.hyperlinkAddress);
  if (!row.fields.empty()) out["fields"] = fieldsJson(row.fields, forFile);
}

json predecessorsJson(const State& state, const TaskRow& row, bool forFile) {
  json out = json::array();
  for (const auto& d : state.dependenciesOf(row)) {
    // A link is written under the row it leads to, so it does not appear a second time under its
    // predecessor.
    if (d->to != &row) continue;
    bool outside = d->from->project != row.project;
    // A file holds a single project, so a link from another project's task is dropped there. In
    // the world it stays, and names that project because the uid alone does not tell which project
    // it belongs to.
    if (outside && forFile) continue;
    json link = {{"uid", d->from->uid}};
    if (d->type != 1) link["type"] = d->type;
    if (!(d->lag == Variant(0))) link["lag"] = variantToJson(d->lag);
    if (outside) link["project"] = projectRef(state, *d->from->project);
    out.push_back(std::move(link));
  }
  return out;
}

}  // namespace

json assignmentsJson(const TaskRow& row) {
  json out = json::array();
  for (const auto& a : row.assignments) {
    json item = {{"resource", a->resource->uid}};
    if (!(a->units == Variant(1))) item["units"] = variantToJson(a->units);
    item["work"] = variantToJson(a->work);
    item["delay"] = variantToJson(a->delay);
    out.push_back(std::move(item));
  }
  return out;
}

json taskJson(const State& state, const TaskRow& row, bool forFile) {
  json out = {{"uid", row.uid}};
  // A blank row is its uid and the flag; whatever else the row holds is not written.
  if (row.blank) {
    out["blank"] = true;
    return out;
  }
  out["outlineLevel"] = row.outlineLevel;
  putTaskValues(out, row, forFile);
  if (json preds = predecessorsJson(state, row, forFile); !preds.empty()) {
    out["predecessors"] = std::move(preds);
  }
  if (!row.assignments.empty()) out["assignments"] = assignmentsJson(row);
  putText(out, "subproject", row.subproject);
  return out;
}

json resourceJson(const ResourceRow& row, bool forFile) {
  json out = {{"uid", row.uid}};
  if (row.blank) {
    out["blank"] = true;
    return out;
  }
  out["name"] = row.name;
  putText(out, "email", row.email);
  if (row.type != 0) out["type"] = row.type;
  if (!row.fields.empty()) out["fields"] = fieldsJson(row.fields, forFile);
  return out;
}

namespace {

json propertyJson(const PropertyRow& row) {
  json out = {{"name", row.name}, {"type", row.type}};
  // A text in a date property that reads as a date stays a text when loaded again.
  if (row.type == msoPropertyTypeDate && row.value.isString() &&
      parseIsoDate(row.value.asString())) {
    // The value becomes an object with one member, so the text "2024-05-01" is written as
    // {"String": "2024-05-01"} and not as a bare string.
    out["value"] = {{"String", row.value.asString()}};
  } else {
    out["value"] = variantToJson(row.value);
  }
  if (row.linkToContent) out["linkToContent"] = true;
  putText(out, "linkSource", row.linkSource);
  return out;
}

// The titles, leaving out those the project starts with (the world's) when it is written in a
// world.
json titlesJson(const std::map<int32_t, std::string>& titles,
                const std::map<int32_t, std::string>* startedWith = nullptr) {
  json out = json::object();
  for (const auto& [id, title] : titles) {
    if (startedWith) {
      auto given = startedWith->find(id);
      // Both id and title must match to be left out. With 5 "Phase" in the world and 5 "Phase", 6
      // "Owner" in the project, only "6": "Owner" is written; a different title for 5 would be
      // written too.
      if (given != startedWith->end() && given->second == title) continue;
    }
    out[std::to_string(id)] = title;
  }
  return out;
}

json selectionJson(const State& state) {
  const SelectionData& s = state.selection;
  if (s.kind == SelectionData::Kind::None) return {{"view", "none"}};
  json rows = json::array();
  if (s.kind == SelectionData::Kind::Tasks) {
    // Each row becomes a two-item array of project and uid, such as ["Plan", 7], since a selection
    // may name rows of a project by uid only together with that project.
    for (const auto& t : s.tasks) rows.push_back({projectRef(state, *t->project), t->uid});
    return {{"tasks", rows}};
  }
  for (const auto& r : s.resources) rows.push_back({projectRef(state, *r->project), r->uid});
  return {{"resources", rows}};
}

int32_t largestUid(const auto& rows) {
  // Starting from 0 makes a project without rows compare its next uid with 1.
  int32_t most = 0;
  for (const auto& r : rows) most = std::max(most, r->uid);
  return most;
}

}  // namespace

// Builds everything of a project except its task and resource rows. Both the tree and the streamed
// text start from it, so a member added here reaches both. The summary row must exist, as it is
// dereferenced unchecked.
json projectHead(const State& state, const ProjectData& p, bool forFile) {
  json out = {{"name", p.name}};
  putText(out, "fullName", p.fullName);
  if (!p.window && !forFile) out["window"] = false;
  out["start"] = formatIsoDate(p.start);
  out["finish"] = formatIsoDate(p.finish);
  json summary = json::object();
  putTaskValues(summary, *p.summary, forFile);
  out["summary"] = std::move(summary);
  if (!p.properties.empty()) {
    json properties = json::array();
    for (const auto& prop : p.properties) properties.push_back(propertyJson(*prop));
    out["properties"] = std::move(properties);
  }
  // The counter is written only when the rows do not imply it. With tasks 1, 2 and 5, a next uid
  // of 6 is left out, while 9 is written, because the rows alone would suggest 6.
  if (p.nextTaskUid > largestUid(p.tasks) + 1) out["nextTaskUid"] = p.nextTaskUid;
  if (p.nextResourceUid > largestUid(p.resources) + 1) out["nextResourceUid"] = p.nextResourceUid;
  // A file stands alone and gets all its titles; within a world, those equal to the world's are
  // already in the world's head.
  json titles = titlesJson(p.fieldTitles, forFile ? nullptr : &state.fieldTitles);
  if (!titles.empty()) out["fieldTitles"] = std::move(titles);
  return out;
}

namespace {

// The world's values without its projects.
json worldHead(const State& state) {
  json world = json::object();
  // The first project with a window is active by default; saying so would also fail for one that
  // no name finds (a project named "" and never saved).
  auto windows = state.windows();
  if (state.active && (windows.empty() || state.active != windows.front())) {
    world["active"] = projectRef(state, *state.active);
  }
  const SelectionData& s = state.selection;
  // An empty task selection is the default and is left out. An empty resource selection and the
  // kind None are still written, as they differ from it.
  if (s.kind != SelectionData::Kind::Tasks || !s.tasks.empty())
    world["selection"] = selectionJson(state);
  if (!state.fieldTitles.empty()) world["fieldTitles"] = titlesJson(state.fieldTitles);
  if (!state.visible) world["visible"] = false;
  return world;
}

}  // namespace

json projectToJson(const State& state, const ProjectData& p, bool forFile) {
  json out = projectHead(state, p, forFile);
  // Both arrays are written even when empty, unlike the optional members of the head.
  json tasks = json::array();
  for (const auto& t : p.tasks) tasks.push_back(taskJson(state, *t, forFile));
  out["tasks"] = std::move(tasks);
  json resources = json::array();
  for (const auto& r : p.resources) resources.push_back(resourceJson(*r, forFile));
  out["resources"] = std::move(resources);
  return out;
}

json writeWorld(const State& state) {
  // A state that is not running is the JSON value null, not an object without projects.
  if (!state.running) return nullptr;
  json world = worldHead(state);
  json projects = json::array();
  for (const auto& p : state.projects) projects.push_back(projectToJson(state, *p, false));
  world["projects"] = std::move(projects);
  return world;
}

// ---------------------------------------------------------------------------------------------
// The world as text, made row by row: the text writeWorld's tree gives when dumped with an indent
// of two, without that tree.

namespace {

using Put = std::function<void(std::string_view)>;
// Writes a member's value that is made piece by piece, at the indentation given.
using Streamed = std::map<std::string, std::function<void(size_t)>, std::less<>>;

std::string dumped(const json& value) {
  // With the replace handler, bytes that are not valid UTF-8 come out as U+FFFD; the default
  // handler would throw in the middle of writing.
  return value.dump(2, ' ', false, json::error_handler_t::replace);
}

// A value as a tree's dump writes it at that indentation: its lines after the first indented.
void putValue(const json& value, size_t indent, const Put& put) {
  const std::string text = dumped(value);
  const std::string margin = "\n" + std::string(indent, ' ');
  size_t from = 0;
  // The dump escapes line feeds inside strings, so each one found here is a break of the layout
  // and can take the margin. The first line gets none, because the caller has already written its
  // indentation or key.
  for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1) {
    // The pieces given to put are views into local or temporary strings, so put must use or copy
    // them before it returns.
    put(std::string_view(text).substr(from, at - from));
    put(margin);
  }
  put(std::string_view(text).substr(from));
}

// An object whose members named in streamed (present in head, of any value) are written by their
// functions, the others as they are in head. Members come in the tree's order, by name.
void putObject(const json& head, size_t indent, const Streamed& streamed, const Put& put) {
  // The dump writes an empty object as {} on one line, so this case cannot go through the loop.
  if (head.empty()) return put("{}");
  put("{\n");
  size_t left = head.size();
  for (const auto& [key, value] : head.items()) {
    // The key goes through the dump as well, to be quoted and escaped as in the tree.
    put(std::string(indent + 2, ' ') +
        json(key).dump(-1, ' ', false, json::error_handler_t::replace) + ": ");
    if (auto member = streamed.find(key); member != streamed.end()) {
      member->second(indent + 2);
    } else {
      putValue(value, indent + 2, put);
    }
    put(--left ? ",\n" : "\n");
  }
  put(std::string(indent, ' ') + "}");
}

// Rows must hold pointers, as each is dereferenced for item. The item starts after its indentation
// and must end without a line break, since the comma follows directly.
template <class Rows, class Item>
void putArray(const Rows& rows, size_t indent, const Put& put, const Item& item) {
  if (rows.empty()) return put("[]");
  put("[\n");
  size_t left = rows.size();
  for (const auto& row : rows) {
    put(std::string(indent + 2, ' '));
    item(*row, indent + 2);
    put(--left ? ",\n" : "\n");
  }
  put(std::string(indent, ' ') + "]");
}

void putProject(const State& state, const ProjectData& p, size_t indent, const Put& put) {
  json head = projectHead(state, p, false);
  // The nulls only reserve the keys; putObject never prints them. The json object sorts by key, so
  // "resources" comes out before "start" and "tasks" after "summary", whatever order they are set
  // in. A member that projectToJson adds outside projectHead has to be added here too, or the two
  // outputs differ.
  head["tasks"] = nullptr;
  head["resources"] = nullptr;
  const Streamed streamed = {
      {"tasks",
       [&](size_t at) {
         putArray(p.tasks, at, put, [&](const TaskRow& row, size_t in) {
           putValue(taskJson(state, row, false), in, put);
         });
       }},
      {"resources",
       [&](size_t at) {
         putArray(p.resources, at, put, [&](const ResourceRow& row, size_t in) {
           putValue(resourceJson(row, false), in, put);
         });
       }},
  };
  // The functions in streamed capture by reference and run within this call, while what they refer
  // to still exists.
  putObject(head, indent, streamed, put);
}

}  // namespace

void writeWorldText(const State& state, const Put& put) {
  // The same null that writeWorld returns, with the line feed that ends the text in the other case
  // too.
  if (!state.running) return put("null\n");
  json head = worldHead(state);
  head["projects"] = nullptr;
  const Streamed streamed = {
      {"projects", [&](size_t at) {
         putArray(state.projects, at, put,
                  [&](const ProjectData& p, size_t in) { putProject(state, p, in, put); });
       }}};
  // Indentation grows by two at each level: the "projects" key stands at 2, each project at 4, its
  // "tasks" key at 6 and each task row at 8. Only one project's head and one row are held as trees
  // at a time, besides the world's head.
  putObject(head, 0, streamed, put);
  put("\n");
}

}  // namespace marlowick::sim
