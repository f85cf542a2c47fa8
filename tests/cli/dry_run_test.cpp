// --dry-run and --diff: a dry run of a synchronisation changes no file and answers as the real run
// does, and its diff lists exactly what the real run changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include <nlohmann/json.hpp>

#include "cli/host.hpp"
#include "host_run.hpp"
#include "temp_dir.hpp"

namespace marlowick::cli {
namespace {

using test_host::host;
using test_host::HostRun;

namespace fs = std::filesystem;
using nlohmann::json;
using test_files::readText;
using test_files::splitLines;
using test_files::TempDir;

// Every file below the folder: its content and whether it may be written.
std::map<std::string, std::pair<std::string, bool>> filesBelow(const fs::path& root) {
  std::map<std::string, std::pair<std::string, bool>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Folders are passed over, so a run that merely creates an empty folder makes no difference to
    // the map.
    if (!entry.is_regular_file()) continue;
    // The owner's write bit is kept beside the content because marking a file read-only changes no
    // byte of it.
    const bool writable =
        (entry.status().permissions() & fs::perms::owner_write) != fs::perms::none;
    files[fs::relative(entry.path(), root).string()] = {readText(entry.path().string()), writable};
  }
  return files;
}

// The footbridge example copied into a folder of its own, with a script of the calls.
std::string exampleScript(const TempDir& dir, const json& calls) {
  // The copy lets the real run save over the files without touching the examples. The script lies
  // next to footbridge.json, so it can name the world by its bare file name.
  fs::copy_file(MARLOWICK_EXAMPLES "/footbridge.json", dir.file("footbridge.json"));
  fs::copy(MARLOWICK_EXAMPLES "/footbridge", dir.file("footbridge"));
  return dir.write("s.json", json({{"application", "footbridge.json"}, {"calls", calls}}).dump());
}

// {"Dictionary": [[key, value], ...]}
json dictionary(const std::vector<std::pair<std::string, json>>& items) {
  // The pairs go into an array because a json object would sort them by key, while an array keeps
  // the order in which they were given.
  json pairs = json::array();
  for (const auto& [key, value] : items) pairs.push_back(json::array({key, value}));
  return {{"Dictionary", pairs}};
}

// The record has nine entries, and a sync record is applied only with more than 8, so taking one
// away would leave the task unchanged. Name, start and priority vary; the rest is the same for the
// synchronised and the added task.
json syncRecord(const std::string& name, const std::string& start, int priority) {
  return dictionary({{"RevName", name},
                     {"RevDes", "Load calculation (Eurocode 1)"},
                     {"TaskSDate", start},
                     {"TaskEDate", "4/18/2025 5:00:00 PM"},
                     {"TaskPriority", priority},
                     {"TaskType", "Fixed Units"},
                     {"TaskStatus", ""},
                     {"TaskPntCpt", "40%"},
                     {"TaskWBSCode", "2.2.1"}});
}

// A synchronisation that changes, adds and removes rows, saves over the master, saves another
// project under a new name and marks a file read-only.
json synchronisation(const TempDir& dir) {
  // The first two entries repeat the two names in the SYNCRBOM key below, the task before the
  // separator and the resource after it.
  const json bom = {
      {"Array",
       json::array({"FB-T-206", "FB-R-2", "16", {{"Integer", 1}}, "0", {{"Integer", 1}}})}};
  // The order matters. ADDTASK places FB-T-206 by the anchor FB-T-205, the part of its key after
  // the separator, and SYNCRBOM can refer to FB-T-206 only once it exists. PM_TASKS is read before
  // and after the saves, so the answers of a dry and a real run are compared at both points.
  return json::array({
      json::array(
          {"SetValue", "ROOT", "SYNCTASK",
           dictionary({{"FB-T-203", syncRecord("FB-T-203", "3/18/2025 8:00:00 AM", 700)}})}),
      json::array({"SetValue", "ROOT", "ADDTASK",
                   dictionary({{"new^$&&$^FB-T-205",
                                syncRecord("FB-T-206", "4/28/2025 8:00:00 AM", 500)}})}),
      json::array({"SetValue", "ROOT", "SYNCRBOM", dictionary({{"FB-T-206^$&&$^FB-R-2", bom}})}),
      json::array({"SetValue", "ROOT", "REMOVETASK", {{"Array", json::array({"", "FB-T-105"})}}}),
      json::array({"GetValue", "ROOT", "PM_TASKS"}),
      json::array({"Save", "ROOT"}),
      json::array({"SaveAs", "FB-STEEL", dir.file("footbridge/Steelwork-rev2.xml")}),
      json::array({"SetReadOnly", "FB-FOUND", true}),
      json::array({"GetValue", "ROOT", "PM_TASKS"}),
      json::array({"GetFileName", "FB-STEEL"}),
  });
}

// (project index, kind, uid, field) of every field a task or resource changed between two worlds;
// field "" for a row added or removed.
using FieldChange = std::tuple<size_t, std::string, int64_t, std::string>;

// Puts the entries nested under "fields" on one level with the row's own keys, so that both kinds
// are compared by plain name. The uid is left out because rows are matched by it; predecessors and
// assignments are left out too, so a change in them yields no FieldChange.
std::map<std::string, json> flat(const json& row) {
  std::map<std::string, json> fields;
  for (const auto& [key, value] : row.items()) {
    if (key == "uid" || key == "predecessors" || key == "assignments") continue;
    if (key == "fields") {
      for (const auto& [field, text] : value.items()) fields[field] = text;
    } else {
      fields[key] = value;
    }
  }
  return fields;
}

// Works out the expected changes without using the program's diff. Projects are paired by
// position, so before must hold at least as many as after, in the same order. Rows are paired by
// uid: a task 10 with another name gives {0, "task", 10, "name"}, and a task 19 found only in
// after gives {0, "task", 19, ""}.
std::set<FieldChange> changesBetween(const json& before, const json& after) {
  std::set<FieldChange> changes;
  for (size_t p = 0; p < after["projects"].size(); ++p) {
    json was = before["projects"][p], is = after["projects"][p];
    // What remains after this are the project's own fields. Tasks and resources are compared row
    // by row below, whereas summary and properties are not compared at all.
    for (const char* rows : {"summary", "tasks", "resources", "properties"}) {
      was.erase(rows);
      is.erase(rows);
    }
    for (const auto& [field, value] : is.items()) {
      if (!was.contains(field) || was[field] != value) changes.insert({p, "project", 0, field});
    }
    // The loop above sees only fields that still exist, so fields that disappeared need this
    // second pass.
    for (const auto& [field, value] : was.items()) {
      if (!is.contains(field)) changes.insert({p, "project", 0, field});
    }
    for (const char* kind : {"tasks", "resources"}) {
      std::map<int64_t, json> old, now;
      // Both worlds must hold both lists, because indexing a const json with a key it lacks is
      // undefined behaviour.
      for (const json& row : before["projects"][p][kind]) old[row["uid"]] = row;
      for (const json& row : after["projects"][p][kind]) now[row["uid"]] = row;
      // Cuts off the plural "s", "tasks" to "task", to match the kind written in the diff lines.
      const std::string singular = std::string(kind).substr(0, std::string(kind).size() - 1);
      for (const auto& [uid, row] : now) {
        // An added row counts as one change with an empty field name; its single fields are not
        // listed.
        if (!old.count(uid)) {
          changes.insert({p, singular, uid, ""});
          continue;
        }
        std::map<std::string, json> a = flat(old[uid]), b = flat(row);
        for (const auto& [field, value] : b) {
          if (!a.count(field) || a[field] != value) changes.insert({p, singular, uid, field});
        }
        for (const auto& [field, value] : a) {
          if (!b.count(field)) changes.insert({p, singular, uid, field});
        }
      }
      for (const auto& [uid, row] : old) {
        if (!now.count(uid)) changes.insert({p, singular, uid, ""});
      }
    }
  }
  return changes;
}

TEST(DryRun, ChangesNoFileAnswersAsTheRealRunAndItsDiffIsWhatTheRealRunChanged) {
  // The state, diff and trace files go into a second folder, so they do not show up when the files
  // below work are compared.
  TempDir work, outputs;
  const std::string script = exampleScript(work, synchronisation(work));
  const auto filesBefore = filesBelow(work.path());

  // A script without calls makes the host write the starting world itself, so both states have the
  // same form. The script has to lie in work because it names footbridge.json relative to its own
  // folder.
  HostRun before =
      host({"run", "--state", outputs.file("before.json"),
            work.write("none.json", R"({"application": "footbridge.json", "calls": []})")});
  ASSERT_EQ(before.code, kExitRan) << before.err;
  // filesBefore was taken before this script was written, so leaving it there would look like a
  // change made by the dry run.
  fs::remove(work.file("none.json"));

  // The dry run goes first: the real run saves over the project files, and both must start from
  // the same ones for their answers and traces to be equal.
  HostRun dry = host({"run", "--dry-run", "--diff", outputs.file("out.jsonl"), "--trace",
                      outputs.file("dry.trace"), script});
  ASSERT_EQ(dry.code, kExitRan) << dry.err;
  EXPECT_EQ(filesBelow(work.path()), filesBefore) << "a dry run changes no file";

  HostRun real = host({"run", "--state", outputs.file("after.json"), "--trace",
                       outputs.file("real.trace"), script});
  ASSERT_EQ(real.code, kExitRan) << real.err;
  EXPECT_EQ(dry.out, real.out);
  EXPECT_EQ(readText(outputs.file("dry.trace")), readText(outputs.file("real.trace")));
  // Without a real change on disk, the comparison after the dry run would prove nothing.
  EXPECT_NE(filesBelow(work.path()), filesBefore) << "the real run saves";

  const json after = json::parse(readText(outputs.file("after.json")));
  const json initial = json::parse(readText(outputs.file("before.json")));
  std::set<FieldChange> listed;
  for (const std::string& text : splitLines(readText(outputs.file("out.jsonl")))) {
    const json line = json::parse(text);
    const std::string kind = line["kind"];
    // Other kinds of diff line are skipped because changesBetween has no counterpart for them.
    if (kind != "task" && kind != "resource" && kind != "project") continue;
    if (kind == "task" && line["uid"] == 0) continue;  // the summary task: kept apart in a world
    // A diff line gives the project's name, while a FieldChange holds its index, so the name is
    // looked up among the projects after the run. A name that is not found would be counted under
    // project 0.
    size_t p = 0;
    for (size_t i = 0; i < after["projects"].size(); ++i) {
      if (after["projects"][i]["name"] == line["project"]) p = i;
    }
    // A line without a uid gets 0, the number changesBetween uses for projects. A row added or
    // removed gets the empty field name.
    listed.insert({p, kind, line.value("uid", int64_t{0}),
                   line["change"] == "changed" ? line["field"].get<std::string>() : ""});
  }
  const std::set<FieldChange> expected = changesBetween(initial, after);
  // These three checks make sure the expected set holds real changes; two empty sets would also be
  // equal.
  EXPECT_TRUE(expected.count({0, "task", 10, "name"})) << "the synchronised task";
  EXPECT_TRUE(expected.count({0, "task", 19, ""})) << "the added task";
  EXPECT_TRUE(expected.count({2, "project", 0, "fullName"})) << "the project saved as another";
  EXPECT_EQ(listed, expected);
}

// The copy exists only within the dry run, so Open can succeed only if the saved content is kept
// in memory. With "-" as the diff file, the diff is looked for on standard error and the answers
// stay on standard output.
TEST(DryRun, ASavedFileOpensAgainFromMemoryAndNoFileIsLeft) {
  TempDir work;
  const std::string copy = work.file("footbridge/Footbridge-copy.xml");
  const std::string script = exampleScript(
      work, json::array({json::array({"SaveAs", "ROOT", copy}), json::array({"Close", copy}),
                         json::array({"Open", copy, 0}), json::array({"GetFileName", "ROOT"})}));
  const auto filesBefore = filesBelow(work.path());
  HostRun dry = host({"run", "--dry-run", "--diff", "-", script});
  ASSERT_EQ(dry.code, kExitRan) << dry.err;
  EXPECT_EQ(filesBelow(work.path()), filesBefore);
  for (const std::string& line : splitLines(dry.out)) {
    EXPECT_EQ(json::parse(line)["error"]["number"], 0) << line;
  }
  // The fourth answer, at index 3, is GetFileName: the reopened copy has taken the place of ROOT.
  EXPECT_EQ(json::parse(splitLines(dry.out)[3])["result"], copy);
  // Closing and opening makes another project of it: the diff says so, readably.
  EXPECT_NE(dry.err.find("- project \"Footbridge.xml\""), std::string::npos) << dry.err;
  EXPECT_NE(dry.err.find("+ project \"Footbridge-copy.xml\""), std::string::npos) << dry.err;
}

// Each pair of clashing file names has to be refused as a usage error that names both roles of the
// file.
TEST(DryRun, OutputsMayNotOverwriteInputs) {
  TempDir dir;
  const std::string world = dir.write("w.json", R"({"projects": []})");
  const std::string script = dir.write("s.json", R"({"calls": []})");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"run", "--diff", script, script}, "--diff " + script + " is the script"},
      {{"run", "--gantt", world, "--world", world, script}, "--gantt " + world + " is the world"},
      {{"run", "--dry-run", "--world", world, "--state", world, script},
       "--state " + world + " is the world of a dry run"},
      {{"run", "--diff", dir.file("x"), "--gantt", dir.file("x"), script},
       "--diff " + dir.file("x") + " is the --gantt file"},
  };
  for (const Case& c : cases) {
    HostRun run = host(c.args);
    EXPECT_EQ(run.code, kExitUsage) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // The world was the output file in two of the cases, so its unchanged text shows that the
  // refusal came before anything was written.
  EXPECT_EQ(readText(world), R"({"projects": []})");
}

}  // namespace
}  // namespace marlowick::cli
