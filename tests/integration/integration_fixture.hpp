#pragma once
// Host calls on Integration objects against the simulated application, by member name as a
// late-bound caller makes them.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "integration/dispatch.hpp"
#include "integration/integration.hpp"
#include "msproject/sim_fixture.hpp"

namespace marlowick::testing {

class IntegrationTest : public SimTest {
 protected:
  void TearDown() override {
    object_.reset();
    SimTest::TearDown();
  }

  // The object under test, created on first use.
  Integration& object() {
    if (!object_) object_.emplace();
    return *object_;
  }

  // A host call by name; the trace of the creation is not part of what the tests read.
  Variant call(Integration& target, std::string_view name, const std::vector<Variant>& args = {}) {
    const Member* member = findMember(name);
    if (!member) throw std::invalid_argument("no member " + std::string(name));
    return invoke(target, *member, args);
  }
  Variant call(std::string_view name, const std::vector<Variant>& args = {}) {
    return call(object(), name, args);
  }

  int32_t errorNumber() { return object().CADintegr2_GetErrorNumber(); }
  std::string errorMessage() { return object().CADintegr2_GetErrorMessage(); }

  // Creates the object and forgets the trace lines so far.
  void freshObject() {
    object();
    log().clear();
  }

  std::optional<Integration> object_;
};

}  // namespace marlowick::testing
