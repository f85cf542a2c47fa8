#pragma once
// A test against the simulated application: recording tracers, a world installed as the running
// application, and the per-thread variables put back after every test (they outlive a test in
// one program).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "diagnostics/error_state.hpp"
#include "diagnostics/trace.hpp"
#include "msproject/automation.hpp"
#include "msproject/connection.hpp"
#include "msproject/revision_fields.hpp"
#include "sim/model/world.hpp"
#include "support/recording_tracer.hpp"
#include "support/sim_worlds.hpp"
#include "sync/lookup_dictionaries.hpp"
#include "sync/revision_names.hpp"

namespace marlowick::testing {

using nlohmann::json;

class SimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetGlobals();
    sim::install(nullptr);
  }
  void TearDown() override {
    resetGlobals();
    sim::install(nullptr);
    if (!dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }

  // Loads the world and makes it the running application.
  sim::World& useWorld(const json& world) {
    world_ = sim::World::load(world);
    sim::install(world_);
    return *world_;
  }

  // A fresh folder for the test's files, removed afterwards.
  std::filesystem::path dir() {
    if (dir_.empty()) {
      dir_ = std::filesystem::temp_directory_path() /
             ("marlowick_" + std::to_string(std::random_device{}()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
      std::filesystem::create_directories(dir_);
    }
    return dir_;
  }

  // The recorded lines, "OPERATION\tTEXT".
  std::vector<std::string> lines() const { return tracers_.lines(); }
  std::vector<std::string> texts(std::string_view operation) const {
    return tracers_.log().texts(operation);
  }
  TraceLog& log() { return tracers_.log(); }

  RecordingTracers tracers_;
  std::shared_ptr<sim::World> world_;

 private:
  std::filesystem::path dir_;
};

}  // namespace marlowick::testing
