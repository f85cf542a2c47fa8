// Dependencies made many at once, as worlds and documents bring them, against a plain model of
// the application's rules applied one link at a time: the same links are made, the same first
// refused link is reported. And the places a world names for the links it refuses.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "sim/model/state.hpp"
#include "sim/sim_fixture.hpp"

namespace marlowick::sim::testing {
namespace {

using nlohmann::json;

// Two projects of small random outlines, some rows blank, no links yet.
json randomWorld(std::mt19937& random) {
  json projects = json::array();
  for (const char* name : {"A.mpp", "B.mpp"}) {
    json tasks = json::array();
    int level = 0;
    int count = 3 + static_cast<int>(random() % 8);
    for (int i = 0; i < count; ++i) {
      if (random() % 8 == 0) {
        tasks.push_back({{"blank", true}});
        continue;
      }
      level = 1 + static_cast<int>(random() % static_cast<unsigned>(level + 1));
      tasks.push_back({{"name", "T" + std::to_string(i)}, {"outlineLevel", level}});
    }
    projects.push_back({{"name", name}, {"tasks", tasks}});
  }
  return {{"projects", projects}};
}

std::vector<TaskRow*> rowsOf(State& state) {
  std::vector<TaskRow*> rows;
  for (const auto& p : state.projects) {
    rows.push_back(p->summary.get());
    for (const auto& t : p->tasks) rows.push_back(t.get());
  }
  return rows;
}

std::vector<State::PendingLink> randomLinks(std::mt19937& random,
                                            const std::vector<TaskRow*>& rows) {
  std::vector<State::PendingLink> links;
  int count = static_cast<int>(random() % 16);
  links.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    TaskRow* from = rows[random() % rows.size()];
    TaskRow* to = rows[random() % rows.size()];
    auto type = static_cast<int32_t>(random() % 9 == 0 ? 4 : random() % 4);
    State::PendingLink& link = links.emplace_back();
    link.from = from;
    link.to = to;
    link.type = type;
    link.lag = Variant(static_cast<int32_t>(random() % 3) * 480);
  }
  return links;
}

// The application's rules, written the plain way: a search of every link made so far for a
// path back, and the outline walked up through the outline parents.
class Model {
 public:
  struct Edge {
    TaskRow* from;
    TaskRow* to;
    int32_t type;
    Variant lag;
  };

  bool link(const State::PendingLink& l) {
    if (l.type < 0 || l.type > 3 || l.from == l.to) return false;
    if (l.from->summary || l.to->summary || l.from->blank || l.to->blank) return false;
    for (Edge& e : edges) {
      if (e.from == l.from && e.to == l.to) {
        e.type = l.type;
        e.lag = l.lag;
        return true;
      }
    }
    if (reaches(l.to, l.from) || ancestor(*l.from, *l.to) || ancestor(*l.to, *l.from)) return false;
    edges.push_back({l.from, l.to, l.type, l.lag});
    return true;
  }

  std::vector<Edge> edges;

 private:
  bool reaches(const TaskRow* from, const TaskRow* to) const {
    if (from == to) return true;
    for (const Edge& e : edges) {
      if (e.from == from && reaches(e.to, to)) return true;
    }
    return false;
  }
  // a is among the rows above row that each open a lower level than the one before.
  static bool ancestor(const TaskRow& a, const TaskRow& row) {
    if (a.project != row.project) return false;
    int32_t level = row.outlineLevel;
    for (size_t i = static_cast<size_t>(row.id - 1); i > 0 && level > 1; --i) {
      const TaskRow& above = *row.project->tasks[i - 1];
      if (above.blank || above.outlineLevel >= level) continue;
      if (&above == &a) return true;
      level = above.outlineLevel;
    }
    return false;
  }
};

// What each task shows of its dependencies, in order, against what the model made.
void expectSameLinks(State& state, const Model& model, const std::string& what) {
  for (TaskRow* row : rowsOf(state)) {
    std::vector<std::tuple<TaskRow*, TaskRow*, int32_t, Variant>> shown, made;
    for (const auto& d : state.dependenciesOf(*row))
      shown.emplace_back(d->from, d->to, d->type, d->lag);
    for (const auto& e : model.edges) {
      if (e.from == row || e.to == row) made.emplace_back(e.from, e.to, e.type, e.lag);
    }
    EXPECT_EQ(shown, made) << what << ", task " << row->name;
  }
}

// One link made as a user makes it: whether the application took it.
bool linkedOneByOne(State& state, const State::PendingLink& l) {
  try {
    state.link(*l.from, *l.to, l.type, l.lag);
  } catch (const AutomationError&) {
    return false;
  }
  return true;
}

// Each of 300 seeds: its random world, loaded afresh to be linked without and then with refused
// links skipped. check(seed, random, state, skipRefused, what) gets the seed's generator as the
// world left it, and what names the case.
template <class Check>
void forEachSeededWorld(Check check) {
  for (unsigned seed = 0; seed < 300; ++seed) {
    std::mt19937 random(seed);
    json world = randomWorld(random);
    for (bool skipRefused : {false, true}) {
      auto loaded = World::load(world);
      check(seed, random, loaded->state(), skipRefused,
            "seed " + std::to_string(seed) + (skipRefused ? ", skipping" : ""));
    }
  }
}

// Links all at once what the model links one by one: the same first refused link (or, skipping
// refused ones, none), and the same links made.
void linksAllAsTheModel(State& state, Model& model, std::vector<State::PendingLink>& links,
                        bool skipRefused, const std::string& what) {
  size_t firstRefused = links.size();
  for (size_t i = 0; i < links.size(); ++i) {
    if (!model.link(links[i]) && !skipRefused) {
      firstRefused = i;
      break;
    }
  }
  EXPECT_EQ(state.linkAll(links, skipRefused), firstRefused) << what;
  if (skipRefused || firstRefused == links.size()) expectSameLinks(state, model, what);
}

TEST(LinkAll, MakesWhatLinkingOneByOneMakesAndStopsAtTheSameLink) {
  forEachSeededWorld(
      [](unsigned seed, std::mt19937&, State& state, bool skipRefused, const std::string& what) {
        std::mt19937 same(seed);
        auto links = randomLinks(same, rowsOf(state));
        Model model;
        linksAllAsTheModel(state, model, links, skipRefused, what);
      });
}

// Links within one project, from a row to a later one as a schedule mostly has them, are made
// without a search for circles. A circle can still close through a link made before or one
// backward link among them: each seed makes a few links one by one first, then links many at
// once, each mostly forward.
TEST(LinkAll, ForwardLinksOfOneProjectMakeWhatTheModelMakes) {
  forEachSeededWorld([](unsigned seed, std::mt19937& random, State& state, bool skipRefused,
                        const std::string& what) {
    Model model;
    const auto& rows = state.projects.front()->tasks;
    auto row = [&](size_t i) { return rows[i].get(); };
    auto forward = [&]() {
      size_t a = random() % rows.size(), b = random() % rows.size();
      if (a > b) std::swap(a, b);
      if (random() % 10 == 0) std::swap(a, b);  // now and then one backward
      return State::PendingLink{row(a), row(b), 1, Variant(0)};
    };
    for (int i = static_cast<int>(random() % 3); i > 0; --i) {
      State::PendingLink l = forward();
      if (random() % 2) std::swap(l.from, l.to);
      EXPECT_EQ(linkedOneByOne(state, l), model.link(l)) << "seed " << seed;
    }
    std::vector<State::PendingLink> links;
    for (int i = static_cast<int>(random() % 12); i > 0; --i) links.push_back(forward());
    linksAllAsTheModel(state, model, links, skipRefused, what);
  });
}

TEST(LinkAll, LinkOneByOneRefusesWhatTheModelRefuses) {
  for (unsigned seed = 0; seed < 300; ++seed) {
    std::mt19937 random(seed);
    auto loaded = World::load(randomWorld(random));
    State& state = loaded->state();
    Model model;
    for (const auto& l : randomLinks(random, rowsOf(state))) {
      EXPECT_EQ(linkedOneByOne(state, l), model.link(l)) << "seed " << seed;
    }
    expectSameLinks(state, model, "seed " + std::to_string(seed));
  }
}

// Worlds whose links fail: the message names the first link at fault, in the order given.
TEST(WorldLinks, TheFirstLinkAtFaultIsNamed) {
  const std::pair<const char*, const char*> cases[] = {
      // 1 -> 2 -> 3 -> 1: the third link closes the circle, though listed on the first task.
      {R"({"projects": [{"tasks": [{"uid": 1, "predecessors": [{"uid": 3}]},
                                   {"uid": 2, "predecessors": [{"uid": 1}]},
                                   {"uid": 3, "predecessors": [{"uid": 2}]}]}]})",
       "projects[0].tasks[2].predecessors[0]: the application would refuse this link"},
      // A missing task after a circular link: the circle is named.
      {R"({"projects": [{"tasks": [{"uid": 1, "predecessors": [{"uid": 2}]},
                                   {"uid": 2, "predecessors": [{"uid": 1}, {"uid": 9}]}]}]})",
       "projects[0].tasks[1].predecessors[0]: the application would refuse this link"},
      // A missing task before a circular link: the missing task is named.
      {R"({"projects": [{"tasks": [{"uid": 1, "predecessors": [{"uid": 9}, {"uid": 2}]},
                                   {"uid": 2, "predecessors": [{"uid": 1}]}]}]})",
       "projects[0].tasks[0].predecessors[0].uid: no such task"},
      // A summary task and its own subtask, two levels down.
      {R"({"projects": [{"tasks": [{"uid": 1}, {"uid": 2, "outlineLevel": 2},
                                   {"uid": 3, "outlineLevel": 3, "predecessors": [{"uid": 1}]}]}]})",
       "projects[0].tasks[2].predecessors[0]: the application would refuse this link"},
      // A link to a blank row names no task.
      {R"({"projects": [{"tasks": [{"uid": 1, "blank": true}, {"uid": 2, "predecessors": [{"uid": 1}]}]}]})",
       "projects[0].tasks[1].predecessors[0].uid: no such task"},
      // A2 -> B1 -> A3 -> A2 through two projects: closed by the second link between them.
      {R"({"projects": [
             {"name": "A", "tasks": [{"uid": 2, "predecessors": [{"uid": 3}]},
                                    {"uid": 3, "predecessors": [{"uid": 1, "project": "B"}]}]},
             {"name": "B", "tasks": [{"uid": 1, "predecessors": [{"uid": 2, "project": "A"}]}]}]})",
       "projects[1].tasks[0].predecessors[0]: the application would refuse this link"},
      {R"({"projects": [{"name": "A", "tasks": [{"uid": 1, "predecessors": [{"uid": 1, "project": "C"}]}]}]})",
       "projects[0].tasks[0].predecessors[0].project: no open project 'C'"},
  };
  for (const auto& [world, message] : cases) {
    try {
      World::load(json::parse(world));
      ADD_FAILURE() << "loaded: " << world;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

}  // namespace
}  // namespace marlowick::sim::testing
