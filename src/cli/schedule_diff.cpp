/*
 * Compares two snapshots of a state's projects and lists the differences as JSON lines, which
 * readableChange turns into text. takeSnapshot stores each project as JSON beside a handle to the
 * project object, and diffSnapshots pairs projects by that handle, so a renamed project counts as
 * changed, not as removed and added. For each pair, RowReader flattens both sides into keyed rows
 * with defaults filled in, and diffProject matches the rows by key and compares them field by
 * field.
 */
#include "cli/schedule_diff.hpp"

#include <map>
#include <set>
#include <utility>

#include "sim/formats/world_json.hpp"
#include "sim/model/state.hpp"

namespace marlowick::cli {
namespace {

using nlohmann::json;

// One row of a project as the diff compares it: the kind, what tells it apart from the other rows
// of its kind, the members that name it in a line, its name and its fields, every field given
// (a field the world format leaves out has its default).
struct Row {
  Row(std::string kindOf, std::string keyOf) : kind(std::move(kindOf)), key(std::move(keyOf)) {}
  std::string kind;
  std::string key;
  OrderedJson identity = OrderedJson::object();
  std::string name;
  std::map<std::string, json> fields;
};

// The world format leaves these out when they hold their default.
const std::map<std::string, json>& taskDefaults() {
  static const std::map<std::string, json> defaults{
      {"blank", false},       {"notes", ""}, {"priority", 500}, {"type", 0},
      {"percentComplete", 0}, {"wbs", ""},   {"hyperlink", ""}, {"hyperlinkAddress", ""},
      {"subproject", ""}};
  return defaults;
}
const std::map<std::string, json>& resourceDefaults() {
  static const std::map<std::string, json> defaults{{"blank", false}, {"email", ""}, {"type", 0}};
  return defaults;
}

// The members of a row object as fields: custom fields by their names, those kept apart (the
// unique ID, the rows of other kinds) left out.
std::map<std::string, json> fieldsOf(const json& object, const std::set<std::string>& apart,
                                     const std::map<std::string, json>& defaults) {
  // Starting from the defaults makes a member left out equal to one that states its default: a
  // task without priority does not differ from one with priority 500.
  std::map<std::string, json> fields = defaults;
  for (const auto& [key, value] : object.items()) {
    if (apart.count(key)) continue;
    if (key == "fields" && value.is_object()) {
      // Custom fields move up one level: {"fields": {"Text1": "x"}} becomes the field Text1 with
      // the value "x".
      for (const auto& [field, text] : value.items()) fields[field] = text;
    } else {
      fields[key] = value;
    }
  }
  return fields;
}

std::string textOf(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

// A missing or non-integer member gives 0, the number the rows also use for the summary task.
int64_t uidOf(const json& object, const char* key = "uid") {
  auto it = object.find(key);
  return it != object.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

// Gives a reference into object, or to a shared empty array when the member is missing or no
// array, so callers can loop without a check. The object must outlive the loop.
const json& membersOf(const json& object, const char* key) {
  static const json none = json::array();
  auto it = object.find(key);
  return it != object.end() && it->is_array() ? *it : none;
}

class RowReader {
 public:
  // The names are gathered before any row is made, because a link may come from a task further
  // down the list. The order of the calls below is the order of the rows, and so of the added and
  // changed lines.
  explicit RowReader(const json& project) {
    for (const json& task : membersOf(project, "tasks"))
      taskNames_[uidOf(task)] = textOf(task, "name");
    for (const json& r : membersOf(project, "resources"))
      resourceNames_[uidOf(r)] = textOf(r, "name");
    taskNames_[0] = textOf(project.value("summary", json::object()), "name");
    projectRow(project);
    for (const json& task : membersOf(project, "tasks")) taskRow(task);
    for (const json& r : membersOf(project, "resources")) resourceRow(r);
    for (const json& task : membersOf(project, "tasks")) dependencyRows(task);
    for (const json& task : membersOf(project, "tasks")) assignmentRows(task);
    for (const json& p : membersOf(project, "properties")) propertyRow(p);
  }
  std::vector<Row> rows;

 private:
  void add(Row row) {
    // Two rows of one key (two links between the same tasks) are told apart by their order.
    const std::string key = row.key;
    // The insert fails while a key is taken: a second "dependency /4>5" becomes "dependency
    // /4>5#2", a third ends in "#3". Keys must be unique, since diffProject looks rows up by them.
    for (int n = 2; !keys_.insert(row.key).second; ++n) row.key = key + "#" + std::to_string(n);
    rows.push_back(std::move(row));
  }

  void projectRow(const json& project) {
    Row row{"project", "project"};
    row.name = textOf(project, "name");
    // The members named here get rows of their own or are covered by the summary row. The
    // project's name stays a field, so a rename is reported as a change.
    row.fields = fieldsOf(project, {"summary", "tasks", "resources", "properties"},
                          {{"fullName", ""}, {"window", true}});
    add(std::move(row));
    // Made even when the project has no "summary" member, so both sides have this row and its
    // defaults can be compared.
    Row summary{"task", "task 0"};
    summary.identity["uid"] = 0;
    summary.name = taskNames_[0];
    summary.fields = fieldsOf(project.value("summary", json::object()), {}, taskDefaults());
    add(std::move(summary));
  }

  void taskRow(const json& task) {
    // Keyed by uid alone, so a renamed task still matches itself; its place in the list takes no
    // part in the match.
    Row row{"task", "task " + std::to_string(uidOf(task))};
    row.identity["uid"] = uidOf(task);
    row.name = textOf(task, "name");
    row.fields = fieldsOf(task, {"uid", "predecessors", "assignments"}, taskDefaults());
    add(std::move(row));
  }

  void resourceRow(const json& resource) {
    Row row{"resource", "resource " + std::to_string(uidOf(resource))};
    row.identity["uid"] = uidOf(resource);
    row.name = textOf(resource, "name");
    row.fields = fieldsOf(resource, {"uid"}, resourceDefaults());
    add(std::move(row));
  }

  void dependencyRows(const json& task) {
    for (const json& link : membersOf(task, "predecessors")) {
      const std::string outside = textOf(link, "project");
      // A link inside the project has nothing before the slash: from 4 to 5 it is "dependency
      // /4>5", while one from project P is "dependency P/4>5". The two stay apart even though the
      // uids agree.
      Row row{"dependency", "dependency " + outside + "/" + std::to_string(uidOf(link)) + ">" +
                                std::to_string(uidOf(task))};
      row.identity["from"] = uidOf(link);
      if (!outside.empty()) row.identity["fromProject"] = outside;
      row.identity["to"] = uidOf(task);
      // The uid of a task in another project means nothing in taskNames_, so the text of the
      // link's "project" member is shown instead.
      const std::string from = outside.empty() ? taskNames_[uidOf(link)] : outside;
      row.name = from + " -> " + textOf(task, "name");
      row.fields = fieldsOf(link, {"uid", "project"}, {{"type", 1}, {"lag", 0}});
      add(std::move(row));
    }
  }

  void assignmentRows(const json& task) {
    for (const json& a : membersOf(task, "assignments")) {
      const int64_t resource = uidOf(a, "resource");
      // The key holds both ends, so giving a task another resource shows as one assignment removed
      // and one added, not as a change.
      Row row{"assignment",
              "assignment " + std::to_string(uidOf(task)) + "/" + std::to_string(resource)};
      row.identity["task"] = uidOf(task);
      row.identity["resource"] = resource;
      row.name = textOf(task, "name") + ": " + resourceNames_[resource];
      row.fields = fieldsOf(a, {"resource"}, {{"units", 1}});
      add(std::move(row));
    }
  }

  void propertyRow(const json& property) {
    Row row{"property", "property " + textOf(property, "name")};
    row.name = textOf(property, "name");
    // The name is the key here, so it is left out of the fields; a renamed property comes out as
    // added and removed.
    row.fields = fieldsOf(property, {"name"}, {{"linkToContent", false}, {"linkSource", ""}});
    add(std::move(row));
  }

  std::map<int64_t, std::string> taskNames_, resourceNames_;
  std::set<std::string> keys_;
};

OrderedJson lineFor(const std::string& project, const Row& row, const char* change) {
  OrderedJson line = OrderedJson::object();
  line["project"] = project;
  line["kind"] = row.kind;
  for (const auto& [key, value] : row.identity.items()) line[key] = value;
  line["name"] = row.name;
  line["change"] = change;
  return line;
}

OrderedJson valuesOf(const Row& row) {
  OrderedJson values = OrderedJson::object();
  for (const auto& [field, value] : row.fields) values[field] = value;
  return values;
}

void diffProject(const json& before, const json& after, std::vector<OrderedJson>& lines) {
  // Removed rows too are reported under the project's later name.
  const std::string project = textOf(after, "name");
  // oldByKey holds pointers into this vector, so it must not change while the map is in use.
  const std::vector<Row> old = RowReader(before).rows;
  std::map<std::string, const Row*> oldByKey;
  for (const Row& row : old) oldByKey[row.key] = &row;
  std::set<std::string> kept;
  // Naming the member directly in the loop header keeps the temporary RowReader alive until the
  // loop ends.
  for (const Row& row : RowReader(after).rows) {
    auto it = oldByKey.find(row.key);
    if (it == oldByKey.end()) {
      OrderedJson line = lineFor(project, row, "added");
      line["values"] = valuesOf(row);
      lines.push_back(std::move(line));
      continue;
    }
    kept.insert(row.key);
    std::map<std::string, json> was = it->second->fields;
    // Adds the fields that only the later row has, with null as their earlier value; try_emplace
    // leaves existing ones alone. The loop below then covers the fields of both sides.
    for (const auto& [field, value] : row.fields) was.try_emplace(field, nullptr);
    for (const auto& [field, earlier] : was) {
      auto now = row.fields.find(field);
      const json later = now == row.fields.end() ? json() : now->second;
      // JSON numbers compare by value, so units of 1 and 1.0 are no change.
      if (earlier == later) continue;
      OrderedJson line = lineFor(project, row, "changed");
      line["field"] = field;
      line["before"] = earlier;
      line["after"] = later;
      lines.push_back(std::move(line));
    }
  }
  for (const Row& row : old) {
    if (kept.count(row.key)) continue;
    OrderedJson line = lineFor(project, row, "removed");
    line["values"] = valuesOf(row);
    lines.push_back(std::move(line));
  }
}

bool same(const std::weak_ptr<const sim::ProjectData>& a,
          const std::weak_ptr<const sim::ProjectData>& b) {
  // Neither sorting before the other means both share one owner. This holds even after a project
  // is freed, when a plain address could have been reused for a new one.
  return !a.owner_before(b) && !b.owner_before(a);
}

// A whole project added or removed gives this single line; its tasks and other rows are not
// listed.
OrderedJson projectLine(const json& project, const char* change) {
  OrderedJson line = OrderedJson::object();
  line["project"] = textOf(project, "name");
  line["kind"] = "project";
  line["name"] = textOf(project, "name");
  line["change"] = change;
  line["values"] = OrderedJson{{"fullName", textOf(project, "fullName")}};
  return line;
}

}  // namespace

ScheduleSnapshot takeSnapshot(const sim::State& state) {
  ScheduleSnapshot snapshot;
  for (const auto& project : state.projects) {
    // The JSON is built now, so later changes to the project do not reach the snapshot.
    snapshot.projects.push_back({project, sim::projectToJson(state, *project, false)});
  }
  return snapshot;
}

// Works in either direction: diffSnapshots also passes the later snapshot, to find projects that
// are gone. The pointer leads into the given snapshot and lasts only as long as it does; null
// means no match.
const json* earlierProject(const ScheduleSnapshot& before,
                           const ScheduleSnapshot::Project& project) {
  for (const auto& old : before.projects) {
    if (same(old.identity, project.identity)) return &old.data;
  }
  return nullptr;
}

std::vector<OrderedJson> diffSnapshots(const ScheduleSnapshot& before,
                                       const ScheduleSnapshot& after) {
  std::vector<OrderedJson> lines;
  for (const auto& project : after.projects) {
    if (const json* old = earlierProject(before, project)) {
      diffProject(*old, project.data, lines);
    } else {
      lines.push_back(projectLine(project.data, "added"));
    }
  }
  for (const auto& old : before.projects) {
    if (!earlierProject(after, old)) lines.push_back(projectLine(old.data, "removed"));
  }
  return lines;
}

namespace {

std::string shown(const OrderedJson& value) {
  // Invalid UTF-8 is replaced rather than throwing, so a damaged name cannot stop the report.
  return value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

// "task 12", "dependency 4 -> 5", "assignment 2/1", "property", "project".
std::string rowText(const OrderedJson& change) {
  std::string text = change.value("kind", "");
  // The identity members present decide the text; project and property lines have none of them and
  // show the kind alone.
  if (change.contains("uid")) text += " " + shown(change["uid"]);
  if (change.contains("from")) text += " " + shown(change["from"]) + " -> " + shown(change["to"]);
  if (change.contains("task"))
    text += " " + shown(change["task"]) + "/" + shown(change["resource"]);
  return text;
}

}  // namespace

// A changed priority reads: "Plan": task 12 "Dig": priority 500 -> 700. Added and removed rows
// have a + or - before the kind and do not show their values.
std::string readableChange(const OrderedJson& change) {
  // Names are shown as JSON texts: a control character in one reaches no terminal.
  std::string text = shown(change.value("project", OrderedJson(""))) + ": ";
  const std::string kind = change.value("change", "");
  if (kind == "added") text += "+ ";
  if (kind == "removed") text += "- ";
  text += rowText(change) + " " + shown(change.value("name", OrderedJson("")));
  if (kind == "changed") {
    // Only changed lines carry before and after, and reading a missing key of a const object is
    // undefined, so the test on kind must come first.
    text += ": " + change.value("field", "") + " " + shown(change["before"]) + " -> " +
            shown(change["after"]);
  }
  return text;
}

}  // namespace marlowick::cli
