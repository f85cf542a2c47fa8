#pragma once
// Helpers for the simulated application's tests: a world from JSON text, and short ways to the
// objects a test looks at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/model/world.hpp"

namespace marlowick::sim::testing {

inline std::shared_ptr<World> worldOf(const std::string& json) {
  return World::load(nlohmann::json::parse(json));
}

inline Ref<Project> projectNamed(World& world, const std::string& name) {
  return world.application()->GetProjects()->Item(Variant(name));
}

inline std::vector<std::string> namesOf(const Ref<Tasks>& tasks) {
  std::vector<std::string> out;
  for (auto& t : tasks->Items()) out.push_back(t ? t->Name() : "(blank)");
  return out;
}

inline Ref<Task> taskNamed(const Ref<Project>& project, const std::string& name) {
  for (auto& t : project->GetTasks()->Items()) {
    if (t && t->Name() == name) return t;
  }
  ADD_FAILURE() << "no task " << name;
  return Ref<Task>();
}

// The number of the AutomationError the call raises, 0 when it raises none.
template <class F>
int32_t errorOf(F&& call) {
  try {
    call();
  } catch (const AutomationError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace marlowick::sim::testing
