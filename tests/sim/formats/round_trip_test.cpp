// A saved world loads again with the same meaning: saving what was loaded from a save gives the
// same world again. Checked over generated worlds (every part of the format, values at the edges
// of what fields and dates take, odd names) and over the cases that generation once found.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sim/sim_fixture.hpp"

namespace marlowick::sim::testing {
namespace {

using nlohmann::json;

// Every choice is drawn from one engine in a fixed order, and mt19937 gives the same sequence
// everywhere, so a seed in a failure message is enough to make its world again. Adding, removing
// or reordering a draw changes what the seeds after that point produce.
class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  json world() {
    json projects = json::array();
    int count = 1 + below(4);
    for (int i = 0; i < count; ++i) projects.push_back(project(i));
    // Insertion comes before the links and the selection because it adds rows to the first project
    // and numbers them; the selection reads the uids of the finished rows.
    insertProjects(projects);
    linkAcrossProjects(projects);
    json world = {{"projects", projects}};
    if (chance(3)) world["fieldTitles"] = titles();
    if (chance(4)) world["visible"] = false;
    if (chance(2)) world["selection"] = selection(projects);
    return world;
  }

 private:
  // Gives 0 to n - 1, so below(3) is 0, 1 or 2. n must be above zero, as the remainder by zero is
  // undefined.
  int below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  bool chance(int oneIn) { return below(oneIn) == 0; }
  // The result refers into items. When the list is written in the call it lives only to the end of
  // that statement, so callers copy the value at once and must not keep the reference.
  template <class T>
  const T& pick(const std::vector<T>& items) {
    return items[static_cast<size_t>(below(static_cast<int>(items.size())))];
  }

  std::string text() {
    static const std::vector<std::string> texts = {
        "",       "Design", "Łódź – Brücke", "quote \" and \\ back", "tab\tand\nline",
        " edge ", "50%",    "1/1/0050",      std::string(255, 'x'),  "\xF0\x9F\x8C\x89 bridge",
        "NA",     "&<>;",   "Ωmega",         "\x01\x1F control"};
    return pick(texts);
  }

  // The dates cover years below 1000, the last minute of year 9999, a leap day, a date without a
  // time and a time with seconds.
  std::string isoDate() {
    static const std::vector<std::string> dates = {
        "2025-01-06T08:00:00", "0100-01-01T00:00:00", "9999-12-31T23:59:00", "1899-12-30T00:00:00",
        "1900-02-28T12:30:00", "2024-02-29",          "0999-06-15T17:00:00", "2000-01-01T00:00:59"};
    return pick(dates);
  }

  // The start of the name decides the kind of value, and a name that matches no prefix gets a
  // date. The values mix strings, numbers and booleans, since a field may be given as any of them.
  json fieldValue(const std::string& name) {
    if (name.starts_with("Text") || name.starts_with("Outline Code")) return text();
    if (name.starts_with("Number"))
      return pick<json>({"2.5", 0, -1e15, "1e-7", 42, "1.79769313486231e308"});
    if (name.starts_with("Flag")) return pick<json>({"Yes", "no", true, "-1", "0"});
    if (name.starts_with("Duration"))
      return pick<json>({"3 days", "2ed", "0", "1.5w", "PT8H0M0S", "1e306d"});
    if (name.starts_with("Cost"))
      return pick<json>({"$1,234.50", "-3", "0", "1e6", "-1e12", "999999999999.99"});
    return pick<json>({"1/1/0050", "NA", "2/29/2024 5:00 PM", "12/31/9999 11:59 PM", "1/6/25",
                       "0100-01-01", "", "Mon 1/6/2025 13:05"});  // dates, starts, finishes
  }

  json fields(bool task) {
    static const std::vector<std::string> taskNames = {
        "Text1",           "Text30",        "Number1",   "Flag20",
        "Date1",           "Start3",        "Finish10",  "Duration2",
        "Cost1",           "Outline Code1", "Milestone", "Hyperlink SubAddress",
        "% Work Complete", "188744015",     "Work"};
    static const std::vector<std::string> resourceNames = {
        "Text30", "Initials", "Group", "Max Units", "Number3", "Date2", "205521140"};
    json out = json::object();
    int count = below(4);
    for (int i = 0; i < count; ++i) {
      // The same name may be drawn twice; the later value then replaces the earlier, so the object
      // can hold fewer entries than count.
      std::string name = pick(task ? taskNames : resourceNames);
      if (name == "Milestone") {
        out[name] = pick<json>({"Yes", "No"});
      } else if (name == "% Work Complete") {
        out[name] = pick<json>({"50%", 0, "100"});
      } else if (name == "Work") {
        out[name] = pick<json>({"8 hrs", "0", "2.5h", "1e307h"});
      } else if (name == "Max Units") {
        out[name] = pick<json>({"100%", "0", "250", "1e15"});
      } else if (name == "Initials" || name == "Group" || name == "Hyperlink SubAddress") {
        out[name] = text();
      } else {
        // A field given by its number has no prefix that fieldValue knows and would be handed a
        // date, so these two are passed on as "Text".
        out[name] = fieldValue(name == "188744015" || name == "205521140" ? "Text" : name);
      }
    }
    return out;
  }

  // Serves both ordinary tasks and the project summary, so it leaves out what depends on a place
  // among the rows: uid, outline level, links and assignments.
  void taskValues(json& row) {
    if (chance(2)) row["notes"] = text();
    if (chance(2)) row["start"] = isoDate();
    if (chance(3)) row["finish"] = isoDate();
    if (chance(3)) row["priority"] = pick<json>({0, 1000, 500, 7});
    if (chance(3)) row["type"] = below(3);
    if (chance(3)) row["percentComplete"] = pick<json>({0, 100, 33});
    if (chance(3)) row["wbs"] = text();
    if (chance(3)) row["hyperlink"] = text();
    if (chance(3)) row["hyperlinkAddress"] = text();
    if (chance(2)) row["fields"] = fields(true);
  }

  // Covers plain numbers, percentages, durations with units, negative values and a number wrapped
  // with its type.
  json lag() {
    return pick<json>({0, 480, -960, "50%", "2d", "1.5eh", "-3h", "3 days", 1.5, "0%", "-25%",
                       json{{"Integer", 7}}, "1mo"});
  }

  // Tasks in a random outline; links only from earlier tasks that are not their outline
  // parents, so the application takes them all.
  json tasks(int resources, std::vector<int>& uids) {
    json rows = json::array();
    // Kept in step with rows, one entry for each, so the same index j serves both in the link
    // loop.
    std::vector<int> levels;  // of the tasks so far, 0 for blank rows
    int uid = 0, level = 0;
    int count = below(9);
    for (int i = 0; i < count; ++i) {
      // Uids rise strictly but leave gaps: after 3 comes 4 most of the time, else anything from 4
      // to 8.
      uid += 1 + (chance(4) ? below(5) : 0);
      json row = {{"uid", uid}};
      // A blank row uses up a uid but is not put in uids, and it leaves level alone, so the next
      // task nests under the last real one.
      if (chance(8)) {
        row["blank"] = true;
        rows.push_back(row);
        levels.push_back(0);
        continue;
      }
      // A task goes at most one level deeper than the task before it: after level 2 it gets 1, 2
      // or 3. As level starts at 0, the first task is at level 1.
      level = 1 + below(level + 1);
      // Level 1 is left unsaid half the time, so that worlds also rely on the default.
      if (level > 1 || chance(2)) row["outlineLevel"] = level;
      row["name"] = text();
      taskValues(row);
      json preds = json::array();
      for (size_t j = 0; j < levels.size(); ++j) {
        if (levels[j] == 0 || !chance(3) || ancestorOf(levels, j, level)) continue;
        json link = {{"uid", rows[j]["uid"]}};
        if (chance(2)) link["type"] = below(4);
        if (chance(2)) link["lag"] = lag();
        preds.push_back(link);
      }
      if (!preds.empty()) row["predecessors"] = preds;
      json assignments = json::array();
      // resources() numbers its rows from 1 without gaps, so each r here is the uid of a resource
      // that exists.
      for (int r = 1; r <= resources; ++r) {
        if (!chance(3)) continue;
        json a = {{"resource", r}};
        if (chance(2)) a["units"] = pick<json>({0.5, 1, 2, 0});
        if (chance(2)) a["work"] = pick<json>({480, "3d", "2.5h", 0, "1w"});
        if (chance(2)) a["delay"] = pick<json>({0, "1d", 60});
        assignments.push_back(a);
      }
      if (!assignments.empty()) row["assignments"] = assignments;
      rows.push_back(row);
      levels.push_back(level);
      uids.push_back(uid);
    }
    return rows;
  }

  // True when task j is an outline ancestor of a task of the given level placed after all.
  static bool ancestorOf(const std::vector<int>& levels, size_t j, int level) {
    // Takes the smallest level between row j and the new task, blank rows aside; j is an ancestor
    // only if it lies above all of them. With levels {1, 2, 0, 2} and a new task at 3, row 3 is an
    // ancestor (2 < 3) and so is row 0 (1 < 2), but row 1 is not, because the later row at level 2
    // closes it.
    int least = level;
    for (size_t k = levels.size(); k > j + 1; --k) {
      if (levels[k - 1] != 0) least = std::min(least, levels[k - 1]);
    }
    return levels[j] < least;
  }

  json resources() {
    json rows = json::array();
    int count = below(4);
    for (int i = 1; i <= count; ++i) {
      json row = {{"uid", i}, {"name", pick<std::string>({"Anna", "", "Zoë Łukasz", "R&D"})}};
      if (chance(2)) row["email"] = text();
      if (chance(2)) row["type"] = below(3);
      if (chance(2)) row["fields"] = fields(false);
      rows.push_back(row);
    }
    return rows;
  }

  json properties() {
    json rows = json::array();
    int count = below(5);
    for (int i = 0; i < count; ++i) {
      // The index in the name keeps property names distinct within a project.
      json p = {{"name", "Prop" + std::to_string(i)}};
      int type = pick<int>({1, 2, 3, 4, 5});
      p["type"] = type;
      if (type == 1) p["value"] = pick<json>({3, json{{"Integer", 3}}, json{{"Double", 2.0}}, 2.5});
      if (type == 2) p["value"] = pick<json>({true, false});
      // Some values do not fit the type given, here a text that is no date and below a number
      // among texts, so the save must also settle on one form for those.
      if (type == 3) {
        p["value"] = pick<json>({json(isoDate()), json{{"String", "2025-01-06"}},
                                 json{{"Date", "0100-01-01T00:00:00"}}, json("not a date")});
      }
      if (type == 4) p["value"] = pick<json>({json(text()), json(nullptr), json(7)});
      if (type == 5) p["value"] = pick<json>({1.25, 0, json{{"Long", 5}}});
      if (chance(4)) {
        p["linkToContent"] = true;
        p["linkSource"] = "Start";
      }
      rows.push_back(p);
    }
    return rows;
  }

  json titles() {
    json out = json::object();
    if (chance(2)) out["188744016"] = "RevName";
    if (chance(2)) out["188743731"] = "Title " + std::to_string(below(9));
    if (chance(2)) out["205521140"] = "ResRev";
    return out;
  }

  json project(int index) {
    static const std::vector<std::string> names = {
        "Master.mpp", "Sub.mpp",       "Sub.mpp",   "", std::string(300, 'n') + ".mpp",
        "Nö Ext",     "dots.v1.2.mpp", "  spaced  "};
    json p = json::object();
    // The first project often goes without a name, later ones never do, though the name may be
    // empty. "Sub.mpp" stands twice in the list, which makes two projects of the same name more
    // likely.
    if (chance(4) || index > 0) p["name"] = pick(names);
    // The index in the path keeps full names distinct even when the file names are equal, so a
    // reference by full name means one project.
    if (chance(2)) p["fullName"] = "/w/" + std::to_string(index) + "/" + pick(names);
    if (chance(3)) p["start"] = isoDate();
    if (chance(4)) p["finish"] = isoDate();
    if (chance(2)) {
      json summary = json::object();
      if (chance(2)) summary["name"] = text();
      taskValues(summary);
      summary.erase("predecessors");
      p["summary"] = summary;
    }
    // Resources are made first because tasks() needs their number to assign them.
    json res = resources();
    std::vector<int> uids;
    p["tasks"] = tasks(static_cast<int>(res.size()), uids);
    p["resources"] = res;
    if (chance(2)) p["properties"] = properties();
    if (chance(4)) p["fieldTitles"] = titles();
    // uids rises, so its last entry is the largest uid of a task that is not blank: 6 gives 16,
    // and a project without such tasks gets 10.
    if (chance(4)) p["nextTaskUid"] = (uids.empty() ? 0 : uids.back()) + 10;
    return p;
  }

  // How another project names this one: by full file name when it has one.
  static std::string refOf(const json& project) {
    return project.value("fullName", project.value("name", ""));
  }

  // Later projects inserted in earlier ones: without a window some of the time, then only
  // reached through the first project.
  void insertProjects(json& projects) {
    for (size_t i = 1; i < projects.size(); ++i) {
      // The inserted row refers to the project by full name, so a project without one is passed
      // over.
      if (!chance(2) || refOf(projects[i]).empty() || !projects[i].contains("fullName")) continue;
      json row = {{"name", "Insert"}, {"subproject", projects[i]["fullName"]}};
      projects[0]["tasks"].push_back(row);
      if (chance(2)) projects[i]["window"] = false;
      // Must follow the push at once, as it numbers the last row, and the row just added has no
      // uid yet.
      fixUids(projects[0]);
    }
  }

  static void fixUids(json& project) {
    int largest = 0;
    // Blank rows count here too, and the new row counts as 0. With 7 the largest, the new row gets
    // 8, and a nextTaskUid of 8 or less is raised to 9 so that it stays beyond every uid in use.
    for (auto& t : project["tasks"]) largest = std::max(largest, t.value("uid", 0));
    json& last = project["tasks"].back();
    last["uid"] = largest + 1;
    if (project.contains("nextTaskUid") && project["nextTaskUid"] <= largest + 1) {
      project["nextTaskUid"] = largest + 2;
    }
  }

  // Links from a task of an earlier project to one of a later project, by full file name.
  void linkAcrossProjects(json& projects) {
    for (size_t i = 1; i < projects.size(); ++i) {
      // Links name the first project by its full name; without one there is nothing to link to.
      if (!projects[0].contains("fullName")) return;
      for (auto& row : projects[i]["tasks"]) {
        if (row.contains("blank") || !chance(4)) continue;
        for (const auto& from : projects[0]["tasks"]) {
          if (from.contains("blank") || from.contains("subproject")) continue;
          // A row without predecessors gets the array here, since indexing makes a null and
          // push_back turns that into an array.
          row["predecessors"].push_back(
              {{"uid", from["uid"]}, {"project", projects[0]["fullName"]}, {"lag", lag()}});
          // One link is enough for a row, so its source is the first task of the first project
          // that is neither blank nor an inserted project.
          break;
        }
      }
    }
  }

  json selection(const json& projects) {
    // Kind 0 gives just a view and 1 selects resources; 2 and 3 both select tasks, which makes
    // tasks twice as likely.
    int kind = below(4);
    if (kind == 0) return {{"view", pick<std::string>({"none", "tasks", "resources"})}};
    json rows = json::array();
    for (const auto& p : projects) {
      std::string ref = refOf(p);
      if (ref.empty()) continue;
      for (const auto& row : p[kind == 1 ? "resources" : "tasks"]) {
        // Each entry is a pair of project reference and uid, such as ["Sub.mpp", 3]. Projects that
        // share a name give pairs that cannot be told apart.
        if (!row.contains("blank") && chance(2)) rows.push_back({ref, row["uid"]});
      }
    }
    return {{kind == 1 ? "resources" : "tasks", rows}};
  }

  std::mt19937 random_;
};

TEST(RoundTrip, GeneratedWorldsSaveToAFixedPoint) {
  int loaded = 0;
  for (unsigned seed = 0; seed < 400; ++seed) {
    json world = Generator(seed).world();
    std::shared_ptr<World> first;
    try {
      first = World::load(world);
    } catch (const std::invalid_argument&) {
      continue;  // a selection may name a project twice over; such worlds are not the point
    }
    ++loaded;
    // The generated world itself is not compared, because a save may spell values differently from
    // the input; from the first save on, nothing may change.
    json saved = first->save();
    std::shared_ptr<World> again;
    try {
      // A refusal is skipped for the generated world but is a failure here: whatever save() writes
      // must load.
      again = World::load(saved);
    } catch (const std::invalid_argument& e) {
      ADD_FAILURE() << "seed " << seed << ": the save does not load: " << e.what() << "\n"
                    << saved.dump();
      continue;
    }
    EXPECT_EQ(again->save(), saved) << "seed " << seed;
  }
  // Skipped worlds check nothing, so without this bound the test could pass with nearly all of
  // them refused.
  EXPECT_GT(loaded, 300);  // the generator makes worlds that load
}

std::string textOf(const World& world) {
  std::string text;
  world.saveText([&](std::string_view part) { text.append(part); });
  return text;
}

// A world file is written row by row: its text must be the one the saved tree dumps.
TEST(RoundTrip, TheTextOfAWorldIsItsSaveDumped) {
  auto dumped = [](const World& world) {
    // The replace handler writes U+FFFD for bytes that are not UTF-8, where the default one would
    // throw. The line end is added because dump() gives none.
    return world.save().dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  };
  for (unsigned seed = 0; seed < 400; ++seed) {
    std::shared_ptr<World> world;
    try {
      world = World::load(Generator(seed).world());
    } catch (const std::invalid_argument&) {
      continue;
    }
    EXPECT_EQ(textOf(*world), dumped(*world)) << "seed " << seed;
  }
  const char* worlds[] = {
      "null",
      R"({"projects": []})",
      R"({"projects": [{"name": "Empty.mpp"}], "visible": false})",
      R"({"projects": [{"name": "A.mpp", "tasks": [{"name": "x"}, {"blank": true}],
          "resources": [{"name": "R"}]}], "selection": {"view": "none"}})",
  };
  for (const char* text : worlds) {
    auto world = World::load(json::parse(text));
    EXPECT_EQ(textOf(*world), dumped(*world)) << text;
  }
  auto invalid = World::load(json::parse(R"({"projects": [{"name": "A.mpp"}]})"));
  // The bad byte is brought in through the application because json::parse would refuse it in a
  // world text.
  invalid->application()->ActiveProject()->GetTasks()->Add(Variant(std::string("bad \xff name")),
                                                           Variant());
  // Checked first to show that the name did reach the text with its bad byte replaced, so the
  // comparison below covers that case.
  ASSERT_NE(textOf(*invalid).find("bad \xef\xbf\xbd name"), std::string::npos);
  EXPECT_EQ(textOf(*invalid), dumped(*invalid));
}

// Worlds the generator found whose save did not load, or loaded with another meaning; each with
// what the saved world holds at a place (null: nothing).
struct Found {
  // The name becomes part of the test's name, so it must be unique and made of letters and digits.
  // The pointer is a JSON pointer into the saved world, and saved is JSON text, which is why
  // expected strings carry their own quotes.
  std::string name, world, pointer, saved;
};

std::vector<Found> foundWorlds() {
  // 296 characters and ".mpp" make a file name of 300; the summary is expected to hold the name
  // without the extension.
  std::string longName(296, 'n');
  return {
      // "1/1/50" read back as 1950.
      {"DateBeforeYear1000", R"({"projects": [{"tasks": [{"fields": {"Date1": "1/1/0050"}}]}]})",
       "/projects/0/tasks/0/fields/Date1", R"("1/1/0050 8:00 AM")"},
      // "1/1/100" did not read back at all.
      {"IsoDateOfYear100", R"({"projects": [{"tasks": [{"fields": {"Finish1": "0100-01-01"}}]}]})",
       "/projects/0/tasks/0/fields/Finish1", R"("1/1/0100 5:00 PM")"},
      // Nine hours after the last day's start passed year 9999, which no date text holds.
      {"DefaultFinishOnTheLastDay",
       R"({"projects": [{"tasks": [{"start": "9999-12-31T23:59:00"}]}]})",
       "/projects/0/tasks/0/finish", R"("9999-12-31T23:59:59")"},
      // The summary task takes the project's name, which may be longer than a task name.
      {"ProjectNameOf300Characters", R"({"projects": [{"name": ")" + longName + R"(.mpp"}]})",
       "/projects/0/summary/name", "\"" + longName + "\""},
      // An active project named "" was saved as "active": "", which names no project; the first
      // project with a window is active without saying so.
      {"ActiveProjectNamedEmpty", R"({"projects": [{"name": ""}]})", "/active", "null"},
  };
}

// Lets a failure print the case's name instead of its raw contents. GoogleTest finds it by the
// argument's type, so it has to stay in the same namespace as Found.
void PrintTo(const Found& found, std::ostream* out) { *out << found.name; }

class FoundWorlds : public ::testing::TestWithParam<Found> {};

TEST_P(FoundWorlds, SaveToAFixedPoint) {
  const Found& found = GetParam();
  json saved = World::load(json::parse(found.world))->save();
  EXPECT_EQ(World::load(saved)->save(), saved);
  // A place that is not there yields the default, a null, so an expected "null" passes when the
  // save leaves the key out.
  EXPECT_EQ(saved.value(json::json_pointer(found.pointer), json()), json::parse(found.saved));
}

INSTANTIATE_TEST_SUITE_P(RoundTrip, FoundWorlds, ::testing::ValuesIn(foundWorlds()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace marlowick::sim::testing
