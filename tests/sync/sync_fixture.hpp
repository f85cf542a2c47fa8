#pragma once
// Routine-level tests of subsystem 5: an Integration object sets the field ids and titles, the
// application is attached, and the trace starts empty. Worlds are built from small rows.
#include <string>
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

  // The error lines written so far, "ErrNo: n" and "ErrMsg: text".
  Names errorLines() { return IntegrationTest::texts("WriteError"); }
};

}  // namespace marlowick::testing
