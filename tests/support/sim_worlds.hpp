#pragma once
// Worlds for the simulated application as tests and fuzz targets build them, and the reset of the
// component's per-thread variables between two of them. No test framework: the fuzz targets use
// it too.
#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "diagnostics/error_state.hpp"
#include "diagnostics/trace.hpp"
#include "msproject/automation.hpp"
#include "msproject/connection.hpp"
#include "msproject/revision_fields.hpp"
#include "sync/lookup_dictionaries.hpp"
#include "sync/revision_names.hpp"

namespace marlowick::testing {

using nlohmann::json;

// Clears every per-thread variable the component keeps.
inline void resetGlobals() {
  gTracer.reset();
  gMSProjApp = nullptr;
  gFileSystem.reset();
  gMSProjGlobal = nullptr;
  gTaskDict.reset();
  gResDict.reset();
  gTaskRevField = gTaskLinkRevField = gResRevField = 0;
  gTaskRevFieldToName = gTaskLinkRevFieldToName = gResRevFieldToName = 0;
  gRevFieldTitle.clear();
  gLinkRevFieldTitle.clear();
  ClearError();
}

// A project of a world: summary-task name, full file name, the files of its subprojects.
inline json project(const std::string& summary, const std::string& fullName,
                    const std::vector<std::string>& subprojects = {}) {
  json tasks = json::array();
  for (const std::string& sub : subprojects) tasks.push_back({{"name", sub}, {"subproject", sub}});
  return {{"fullName", fullName}, {"summary", {{"name", summary}}}, {"tasks", tasks}};
}

// A project loaded only as inserted in another one: it has no window of its own.
inline json insertedProject(const std::string& summary, const std::string& fullName,
                            const std::vector<std::string>& subprojects = {}) {
  json p = project(summary, fullName, subprojects);
  p["window"] = false;
  return p;
}

// A world of open projects, the first active unless named.
inline json world(std::vector<json> projects, const std::string& active = "") {
  json w = {{"projects", projects}};
  if (!active.empty()) w["active"] = active;
  return w;
}

// The world with a blank row before every task and resource and one after the last: the same
// schedule as far as any walk can tell. Every row first gets the unique ID the world would give
// it by default, so that links and assignments still name the same rows; blank rows take IDs from
// 1000 up.
inline json withBlankRows(json w) {
  for (json& p : w["projects"]) {
    for (const char* rows : {"tasks", "resources"}) {
      if (!p.contains(rows)) continue;
      json spaced = json::array();
      int64_t next = 1;
      int64_t blankUid = 1000;
      for (json row : p[rows]) {
        if (!row.contains("uid")) row["uid"] = next;
        next = std::max(next, row["uid"].get<int64_t>() + 1);
        spaced.push_back({{"uid", blankUid++}, {"blank", true}});
        spaced.push_back(std::move(row));
      }
      spaced.push_back({{"uid", blankUid}, {"blank", true}});
      p[rows] = std::move(spaced);
    }
  }
  return w;
}

}  // namespace marlowick::testing
