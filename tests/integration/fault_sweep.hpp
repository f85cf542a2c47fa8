#pragma once
// The fault sweep: every automation call an operation makes is failed in turn, the file system
// object's calls included. The operation must return normally with a non-zero error number and
// the result its failure rules give, leave the files as they were (leaks show in the sanitizer
// build), and leave a trace that keeps the rules of msproject/trace_invariants.hpp, as the run
// without a failure does.
//
// A table of scenarios is a test file of its own: it declares a fixture deriving from
// FaultSweepTest and runs sweep() on each row (see fault_sweep_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "integration/integration_fixture.hpp"
#include "msproject/trace_invariants.hpp"

namespace marlowick::testing {

struct Scenario {
  const char* name;  // the test's name: letters, digits and underscores
  // The world, given the test's folder (for scenarios that need real files).
  std::function<json(const std::filesystem::path& dir)> world;
  const char* operation;
  std::vector<Variant> args;
  Variant success;  // the result without a failure
  Variant failure;  // the result when a call fails
  // Checks on the files after a failed run; none when unset.
  std::function<void(const std::filesystem::path& dir)> filesAfterFailure = {};
  // A member the run without a failure must call, so the sweep fails it too; none when null.
  const char* reaches = nullptr;
  // Checks a result by its content (collections and dictionaries are compared by identity
  // otherwise); when set, it replaces the comparisons with success and failure. It is given the
  // result and whether a call was failed.
  std::function<void(const Variant& result, bool failed)> checkResult = {};
  // A member whose failure the operation passes over by design (the field-name lookup of a
  // requested field): a run that fails one of its calls may end without an error, at most as
  // many runs as the run without a failure calls it. checkResult still judges those results.
  const char* absorbed = nullptr;
  // For an operation that works on an application attached before (Replace): an attaching call
  // is made first, outside the sweep.
  bool attachedBefore = false;
};

inline void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

// The scenario on its world with blank rows among the rows (withBlankRows): a walk passes over
// them, so the results are the same.
inline Scenario amongBlankRows(Scenario s) {
  s.world = [plain = std::move(s.world)](const std::filesystem::path& dir) {
    return withBlankRows(plain(dir));
  };
  return s;
}

class FaultSweepTest : public IntegrationTest {
 protected:
  // A fresh application and object, with the k-th call armed to fail (none for k = 0).
  Variant run(const Scenario& s, int64_t k) {
    object_.reset();
    resetGlobalsAndFiles();
    sim::World& w = useWorld(s.world(dir()));
    if (s.attachedBefore) {
      call("GetCurrentID");
      w.resetCounts();
    }
    if (k > 0) w.failAnyCall(k, 1004, "Simulated failure");
    freshObject();
    return call(s.operation, s.args);
  }

  void checkResult(const Scenario& s, const Variant& result, bool failed) {
    if (s.checkResult) {
      s.checkResult(result, failed);
    } else {
      EXPECT_EQ(result, failed ? s.failure : s.success);
    }
  }

  // The automation calls of the run without a failure.
  int64_t cleanCalls(const Scenario& s) {
    run(s, 0);
    return world_->totalCalls();
  }

  // The run without a failure, then one run for each call it makes, that call failing.
  void sweep(const Scenario& s) {
    Variant clean = run(s, 0);
    ASSERT_EQ(errorNumber(), 0) << errorMessage();
    checkResult(s, clean, false);
    EXPECT_EQ(traceViolation(log().entries()), "");
    const int64_t calls = world_->totalCalls();
    ASSERT_GT(calls, 0) << "the scenario makes no automation call";
    if (s.reaches) {
      ASSERT_GT(world_->calls(s.reaches), 0) << s.reaches << " is never called";
    }
    const int64_t absorbable = s.absorbed ? world_->calls(s.absorbed) : 0;
    int64_t absorbedRuns = 0;
    for (int64_t k = 1; k <= calls; ++k) {
      SCOPED_TRACE("failing call " + std::to_string(k) + " of " + std::to_string(calls));
      Variant result = run(s, k);
      EXPECT_GE(world_->totalCalls(), k);  // the armed call was made
      if (s.absorbed && errorNumber() == 0) {
        ++absorbedRuns;
      } else {
        EXPECT_NE(errorNumber(), 0);
      }
      checkResult(s, result, true);
      EXPECT_EQ(traceViolation(log().entries()), "");
      if (s.filesAfterFailure) s.filesAfterFailure(dir());
    }
    EXPECT_LE(absorbedRuns, absorbable)
        << "more runs ended without an error than " << s.absorbed << " has calls";
  }

 private:
  void resetGlobalsAndFiles() {
    resetGlobals();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir(), ec)) {
      std::filesystem::remove_all(entry.path(), ec);
    }
  }
};

}  // namespace marlowick::testing
