// The fault sweep over SetValue's synchronisation, addition and removal keywords: every automation
// call a command makes is failed in turn. A command may pass over some failures by design (the
// extra-field pass, a lookup dictionary missing a row no record uses), so a run that ends with the
// error state clear must have written exactly what the run without a failure wrote: a failure
// never leaves a half-written record reported as applied.
#include <string>

#include "integration/fault_sweep.hpp"
#include "sync/sync_fixture.hpp"

namespace marlowick {
namespace {

namespace fs = std::filesystem;
using testing::array;
using testing::dictionary;
using testing::json;
using testing::plan;
using testing::resourceRecord;
using testing::row;
using testing::Scenario;
using testing::taskRecord;
using testing::world;

Variant i16(int16_t v) { return Variant::integer(v); }

// Master (tasks A, B, C; resources Anna, Ben) holds Sub (task S, resource Cleo). A -> B; Anna on A.
json schedule(const fs::path&) {
  json b = row("B", "TB", {{"predecessors", {{{"uid", 2}, {"type", 0}}}}});
  json a = row("A", "TA", {{"assignments", {{{"resource", 1}, {"work", 60}}}}});
  return world({plan("Master", "/data/Master.mpp", {a, b, row("C", "TC")}, {"/data/Sub.mpp"},
                     {row("Anna", "R1"), row("Ben", "R2")}),
                plan("Sub", "/data/Sub.mpp", {row("S", "TS")}, {}, {row("Cleo", "R3")})});
}

Variant projects() {
  auto record = [](const char* name, const char* start) {
    return Variant(dictionary({{"RevName", Variant(name)},
                               {"RevDes", Variant("notes")},
                               {"ProjSDate", Variant(start)},
                               {"ProjEDate", Variant("3/3/2025")},
                               {"ProjPriority", Variant(int32_t{800})}}));
  };
  return Variant(
      dictionary({{"Master", record("Master", "2/3/2025")}, {"Sub", record("Sub 2", "2/4/2025")}}));
}

Variant tasks() {
  auto changed = taskRecord("TA", "A 2");
  changed->setItem("TaskPriority", Variant(int32_t{900}));
  return Variant(dictionary({{"TA", Variant(changed)}, {"TS", Variant(taskRecord("TS", "S 2"))}}));
}

Variant addedTasks() {
  return Variant(dictionary({{"a^$&&$^TB", Variant(taskRecord("TD", "D"))},
                             {"b^$&&$^", Variant(taskRecord("TE", "E"))},
                             {"c^$&&$^", Variant(taskRecord("TC", "C 2"))}}));
}

Variant resources() {
  return Variant(dictionary({{"R1", Variant(resourceRecord("R1", "Anna 2", "a@x"))},
                             {"R3", Variant(resourceRecord("R3", "Cleo 2", "c@x"))}}));
}

Variant addedResources() {
  return Variant(dictionary({{"a^$&&$^R2", Variant(resourceRecord("R4", "Dana", "d@x"))},
                             {"b^$&&$^", Variant(resourceRecord("R5", "Eve", "e@x"))},
                             {"c^$&&$^", Variant(resourceRecord("R2", "Ben 2", "b@x"))}}));
}

Variant dependencies() {
  return Variant(dictionary({{"TA^$&&$^TB", array({"TA", "TB", i16(1), "2", i16(2)})},
                             {"TB^$&&$^TC", array({"TB", "TC", i16(3), "4", i16(1)})}}));
}

Variant assignments() {
  return Variant(dictionary({{"TA^$&&$^R1", array({"TA", "R1", "8", i16(1), "1", i16(2)})},
                             {"TC^$&&$^R2", array({"TC", "R2", "4", i16(1), "0", i16(2)})}}));
}

Scenario command(const char* name, const char* keyword, Variant value) {
  return {name, schedule, "SetValue", {"ROOT", keyword, std::move(value)}, Variant(), Variant()};
}

const Scenario kScenarios[] = {
    command("SELECTOBJECT", "SELECTOBJECT", Variant()),
    command("SYNCPROJ", "SYNCPROJ", projects()),
    command("SYNCTASK", "SYNCTASK", tasks()),
    command("SYNCRES", "SYNCRES", resources()),
    command("SYNCTBOM", "SYNCTBOM", dependencies()),
    command("SYNCRBOM", "SYNCRBOM", assignments()),
    command("ADDTASK", "ADDTASK", addedTasks()),
    command("ADDRES", "ADDRES", addedResources()),
    command("REMOVETASK", "REMOVETASK", array({"", "TC", "TS"})),
    command("REMOVERES", "REMOVERES", array({"", "R2", "R3"})),
    command("REMOVETBOM", "REMOVETBOM", array({"", "TA^$&&$^TB", "TB^$&&$^TC"})),
    command("REMOVERBOM", "REMOVERBOM", array({"", "TA^$&&$^R1", "TC^$&&$^R2"})),
};

class CommandFaultSweep : public testing::FaultSweepTest,
                          public ::testing::WithParamInterface<Scenario> {
 protected:
  void sweepCommand(const Scenario& s) {
    run(s, 0);
    ASSERT_EQ(errorNumber(), 0) << errorMessage();
    EXPECT_EQ(testing::traceViolation(log().entries()), "");
    const json clean = world_->save();
    const int64_t calls = world_->totalCalls();
    ASSERT_GT(calls, 0);
    for (int64_t k = 1; k <= calls; ++k) {
      SCOPED_TRACE("failing call " + std::to_string(k) + " of " + std::to_string(calls));
      run(s, k);
      EXPECT_GE(world_->totalCalls(), k);
      if (errorNumber() == 0) {
        EXPECT_EQ(world_->save(), clean)
            << "a failure left the command half done, reported as done; the trace: "
            << ::testing::PrintToString(lines());
      }
      EXPECT_EQ(testing::traceViolation(log().entries()), "");
    }
  }
};

TEST_P(CommandFaultSweep, AFailureIsReportedOrChangesNothingTheCommandWrites) {
  sweepCommand(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandFaultSweep, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

// The same commands with a blank row before every row and after the last: the blank rows are
// passed over, each command still applies all it is given, and with no automation call more.
class CommandAmongBlankRows : public CommandFaultSweep {};

TEST_P(CommandAmongBlankRows, BlankRowsChangeNeitherTheOutcomeNorTheCalls) {
  const int64_t plainCalls = cleanCalls(GetParam());
  const Scenario s = testing::amongBlankRows(GetParam());
  EXPECT_EQ(cleanCalls(s), plainCalls);
  sweepCommand(s);
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandAmongBlankRows, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marlowick
