#pragma once
// Routine-level tests of subsystem 5: an Integration object sets the field ids and titles, the
// application is attached, and the trace starts empty. Worlds are built from small rows.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/collection.hpp"
#include "common/dictionary.hpp"
#include "integration/integration_fixture.hpp"
#include "msproject/connection.hpp"

namespace marlowick::testing {

using Names = std::vector<std::string>;

// A task or resource row; an empty revision name leaves the field unset.
inline json row(const std::string& name, const std::string& revName = "", json extra = {}) {
  json r = extra.is_null() ? json::object() : extra;
  r["name"] = name;
  if (!revName.empty()) r["fields"]["Text30"] = revName;
  return r;
}

// A task with a hyperlink to address; linkRevName the external-file revision name (Text29).
inline json linkedTask(const std::string& name, const std::string& address,
                       const std::string& revName = "", const std::string& linkRevName = "") {
  json t = row(name, revName, {{"hyperlink", "link"}, {"hyperlinkAddress", address}});
  if (!linkRevName.empty()) t["fields"]["Text29"] = linkRevName;
  return t;
}

// A project of a world with its own tasks (after the rows standing for its subprojects) and
// resources.
inline json plan(const std::string& summary, const std::string& fullName, std::vector<json> tasks,
                 const std::vector<std::string>& subprojects = {},
                 std::vector<json> resources = {}) {
  json p = project(summary, fullName, subprojects);
  for (json& t : tasks) p["tasks"].push_back(std::move(t));
  p["resources"] = json(std::move(resources));
  return p;
}

using Entries = std::vector<std::pair<std::string, Variant>>;

// A dictionary of the entries, in order: a record, or a command's value.
inline std::shared_ptr<Dictionary> dictionary(const Entries& entries) {
  auto d = std::make_shared<Dictionary>();
  for (const auto& [key, value] : entries) d->add(key, value);
  return d;
}

// A task record of the nine fixed keys, as "PM_TASKS" gives them, for a task of the default
// schedule dates.
inline std::shared_ptr<Dictionary> taskRecord(const std::string& revName,
                                              const std::string& revDes) {
  return dictionary({{"RevName", Variant(revName)},
                     {"RevDes", Variant(revDes)},
                     {"TaskSDate", Variant("1/6/2025 8:00:00 AM")},
                     {"TaskEDate", Variant("1/6/2025 5:00:00 PM")},
                     {"TaskPriority", Variant(int32_t{500})},
                     {"TaskType", Variant("Fixed Units")},
                     {"TaskStatus", Variant("Future Task")},
                     {"TaskPntCpt", Variant("0%")},
                     {"TaskWBSCode", Variant("")}});
}

// A resource record of the three fixed keys.
inline std::shared_ptr<Dictionary> resourceRecord(const std::string& revName,
                                                  const std::string& revDes,
                                                  const std::string& email) {
  return dictionary(
      {{"RevName", Variant(revName)}, {"RevDes", Variant(revDes)}, {"EMail", Variant(email)}});
}

// An array from index 0, as a host sends relations and removal lists.
inline Variant array(std::vector<Variant> items) { return Variant(Array{0, std::move(items)}); }

class SyncTest : public IntegrationTest {
 protected:
  // A fresh application and object on every call, so a test may start several worlds.
  void start(const json& w) {
    object_.reset();
    resetGlobals();
    useWorld(w);
    freshObject();
    MSProjConnect();
    log().clear();
  }

  static Names texts(const Collection& c) {
    Names out;
    for (const Variant& v : c) out.push_back(v.asString());
    return out;
  }
  static Names keys(const std::shared_ptr<Dictionary>& d) { return d ? d->keys() : Names{}; }

  // A field of a saved row, "" when it is unset: projects[p].tasks[t].fields[field].
  std::string savedField(size_t p, const char* rows, size_t r, const char* field) const {
    const json saved = world_->save();
    const json& row = saved.at("projects").at(p).at(rows).at(r);
    if (!row.contains("fields") || !row["fields"].contains(field)) return "";
    return row["fields"][field].get<std::string>();
  }
  std::string taskField(size_t p, size_t t, const char* field = "Text30") const {
    return savedField(p, "tasks", t, field);
  }
  std::string resourceField(size_t p, size_t r) const {
    return savedField(p, "resources", r, "Text30");
  }

  // A command through SetValue on "ROOT".
  void send(const char* keyword, const Variant& value) {
    call("SetValue", {"ROOT", keyword, value});
  }
  // A saved task or resource row: projects[p].tasks[r] as the world gives it.
  json savedRow(size_t p, const char* rows, size_t r) const {
    return world_->save().at("projects").at(p).at(rows).at(r);
  }
  size_t savedCount(size_t p, const char* rows) const {
    return world_->save().at("projects").at(p).at(rows).size();
  }
  // The routines that ran, in order (their entry lines), the operation's label aside.
  Names entered() { return IntegrationTest::texts("WriteIn"); }

  // The error lines written so far, "ErrNo: n" and "ErrMsg: text".
  Names errorLines() { return IntegrationTest::texts("WriteError"); }
};

}  // namespace marlowick::testing
