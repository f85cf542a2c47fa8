#pragma once
// Export routines against the simulated application: a world attached, the revision fields set
// as an Integration object sets them, and results written out as text for comparison.
#include <algorithm>
#include <string>
#include <vector>

#include "common/collection.hpp"
#include "common/convert.hpp"
#include "common/dates.hpp"
#include "common/dictionary.hpp"
#include "msproject/connection.hpp"
#include "msproject/revision_fields.hpp"
#include "msproject/sim_fixture.hpp"

namespace marlowick::testing {

// A value with its type: "A" (String), "0%" (Integer), "1&" (Long), "8#" (Double), a date as
// ISO text, "(empty)".
inline std::string typed(const Variant& v) {
  switch (v.type()) {
    case Variant::Type::String:
      return v.asString();
    case Variant::Type::Integer:
      return std::to_string(v.asInteger()) + "%";
    case Variant::Type::Long:
      return std::to_string(v.asLong()) + "&";
    case Variant::Type::Double:
      return formatDouble(v.asDouble()) + "#";
    case Variant::Type::Date:
      return formatIsoDate(v.asDate());
    case Variant::Type::Empty:
      return "(empty)";
    default:
      return "(" + typeName(v) + ")";
  }
}

// A relation: its elements, typed.
inline std::vector<std::string> elements(const Variant& relation) {
  std::vector<std::string> out;
  for (const Variant& v : *relation.as<Collection>()) out.push_back(typed(v));
  return out;
}

using Rows = std::vector<std::vector<std::string>>;

// A collection of relations, or of records as "key=value" entries.
inline Rows rowsOf(const Ref<Collection>& result) {
  Rows out;
  for (const Variant& row : *result) {
    if (row.as<Object>()->typeName() == "Collection") {
      out.push_back(elements(row));
      continue;
    }
    std::vector<std::string> entries;
    for (const auto& [key, value] : *row.as<Dictionary>())
      entries.push_back(key + "=" + typed(value));
    out.push_back(entries);
  }
  return out;
}

// How the rows of a run that failed stand to those of the run without a failure: the rows up to
// the failure, or (a walk that goes on past a failure) the rows with some left out.
enum class Part { Prefix, Subsequence };

inline bool isPart(const Rows& part, const Rows& whole, Part how) {
  if (how == Part::Prefix)
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
  size_t at = 0;
  for (const auto& row : whole) {
    if (at < part.size() && part[at] == row) ++at;
  }
  return at == part.size();
}

// A task row of a world named by its revision name (task Text30), with the name "Task " + rev.
inline json task(const std::string& rev, int uid, int level = 1) {
  return {{"uid", uid},
          {"name", "Task " + rev},
          {"outlineLevel", level},
          {"fields", {{"Text30", rev}}}};
}

inline json resource(const std::string& rev, int uid, int type = 0) {
  return {{"uid", uid},
          {"name", "Res " + rev},
          {"type", type},
          {"fields", {{"Text30", rev}}},
          {"email", rev + "@example.com"}};
}

// Two top-level tasks over summaries two levels deep, and the outline walk through it: the
// children of the top-level tasks first, then level by level, each level in the order its
// parents were reached.
inline json deepOutlineWorld() {
  json deep = project("D", "/data/D.mpp");
  deep["tasks"] = {task("P1", 1),      task("Q1", 2, 2),   task("Q1a", 3, 3),
                   task("Q1ai", 4, 4), task("P2", 5),      task("Q2", 6, 2),
                   task("Q2a", 7, 3),  task("Q2ai", 8, 4), task("Q2b", 9, 3)};
  return world({deep});
}
inline const Rows kDeepOutlineWalk = {{"P1", "Q1"},  {"P2", "Q2"},    {"Q1", "Q1a"},  {"Q2", "Q2a"},
                                      {"Q2", "Q2b"}, {"Q1a", "Q1ai"}, {"Q2a", "Q2ai"}};

class ExportTest : public SimTest {
 protected:
  // Loads the world, attaches and sets the revision fields as an Integration object does; the
  // trace and the call counts start empty.
  sim::World& attach(const json& w) {
    gMSProjApp = nullptr;  // a second world in one test is attached afresh
    sim::World& loaded = useWorld(w);
    StartTracer("Marlowick");
    EXPECT_TRUE(MSProjConnect());
    gTaskRevField = 0x0B400150;  // task Text30
    gResRevField = 0x0C4000F4;   // resource Text30
    log().clear();
    loaded.resetCounts();
    return loaded;
  }

  // The lines a routine wrote at entry and exit.
  std::vector<std::string> framed(const std::string& name) {
    std::vector<std::string> out;
    for (const std::string& line : lines()) {
      if (line == "WriteIn\t" + name || line == "WriteOut\t" + name) out.push_back(line);
    }
    return out;
  }
};

}  // namespace marlowick::testing
