#pragma once
// Export routines against the simulated application: a world attached, the revision fields set
// as an Integration object sets them, and results written out as text for comparison.
#include <string>
#include <vector>

#include "common/collection.hpp"
#include "common/convert.hpp"
#include "common/dates.hpp"
#include "common/dictionary.hpp"
#include "common/globals.hpp"
#include "msproject/connection.hpp"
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
