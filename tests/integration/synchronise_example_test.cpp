// The synchronisation example the demo runs: every command is applied, and the one record the
// application refuses is reported while the record after it is still written.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/host.hpp"

namespace marlowick {
namespace {

using nlohmann::json;

TEST(SynchroniseExampleTest, TheHostsDataLandsAndTheRefusedRecordIsReported) {
  std::istringstream in;
  std::ostringstream out, err;
  ASSERT_EQ(cli::runHost({"run", MARLOWICK_EXAMPLES "/synchronise.json"}, in, out, err),
            cli::kExitRan)
      << err.str();
  std::vector<json> answers;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) answers.push_back(json::parse(line));
  const json script = json::parse(std::ifstream(MARLOWICK_EXAMPLES "/synchronise.json"));
  ASSERT_EQ(answers.size(), script["calls"].size());
  std::vector<int> errors;
  for (const json& answer : answers) errors.push_back(answer["error"]["number"]);
  // The resource list's rebuild passes over the unnamed resources; the refused priority is 1101.
  EXPECT_EQ(errors, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1101, 1101, 1101, 0, 0, 0}));
  const json& before = answers[3]["result"]["Collection"][0]["Dictionary"];
  const json& after = answers[6]["result"]["Collection"][0]["Dictionary"];
  EXPECT_EQ(before[1][1], "Load calculation");
  EXPECT_EQ(after[1][1], "Load calculation (Eurocode 1)");
  EXPECT_EQ(after[4][1], json({{"Long", 700}}));
}

}  // namespace
}  // namespace marlowick
