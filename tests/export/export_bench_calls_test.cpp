// What the export benchmark claims, checked on a small schedule of its kind: each query makes
// exactly the automation calls its formula gives, and the direct loop it is timed against makes
// the same calls, member by member, and builds the same rows.
#include <gtest/gtest.h>

#include "export/export_fixture.hpp"
#include "support/export_queries.hpp"

namespace marlowick {
namespace {

using bench::ExportQuery;

class ExportBenchCallsTest : public testing::ExportTest,
                             public ::testing::WithParamInterface<ExportQuery> {};

TEST_P(ExportBenchCallsTest, TheQueryMakesTheCallsItsFormulaGivesAndTheDirectLoopTheSame) {
  const ExportQuery& query = GetParam();
  for (int n : {100, 250}) {
    SCOPED_TRACE(std::to_string(n) + " tasks");
    sim::World& world = attach(bench::exportSchedule(n));
    const testing::Rows rows = testing::rowsOf(query.component());
    ASSERT_EQ(gErrNumber, 0);
    EXPECT_FALSE(rows.empty());
    EXPECT_EQ(world.totalCalls(), query.calls(n));
    const std::map<std::string, int64_t> calls = world.callCounts();

    world.resetCounts();
    EXPECT_EQ(testing::rowsOf(query.direct()), rows);
    EXPECT_EQ(world.callCounts(), calls);
  }
}

INSTANTIATE_TEST_SUITE_P(Queries, ExportBenchCallsTest, ::testing::ValuesIn(bench::exportQueries()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marlowick
