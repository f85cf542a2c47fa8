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

// The value under key in a dictionary as the host prints it (a list of [key, value] pairs); null
// when the key is absent.
json valueOf(const json& dictionary, const std::string& key) {
  for (const json& pair : dictionary)
    if (pair.at(0) == key) return pair.at(1);
  return nullptr;
}

// The answers to the calls of the script that ask for the keyword, in the order the calls run.
std::vector<json> answersTo(const std::vector<json>& answers, const json& script,
                            const std::string& keyword) {
  std::vector<json> found;
  for (const json& answer : answers) {
    const json& call = script["calls"].at(answer["call"].get<size_t>() - 1);
    if (call.size() > 2 && call[2] == keyword) found.push_back(answer);
  }
  return found;
}

// The task record with the revision name in a query's answer (a collection of dictionaries).
json recordNamed(const json& answer, const std::string& revName) {
  for (const json& record : answer["result"]["Collection"])
    if (valueOf(record["Dictionary"], "RevName") == revName) return record["Dictionary"];
  return nullptr;
}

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
  // The selected tasks, read before and after the first SYNCTASK.
  const std::vector<json> selected = answersTo(answers, script, "PM_SELECTEDTASKS");
  ASSERT_EQ(selected.size(), 2u);
  const json before = recordNamed(selected[0], "FB-T-203");
  const json after = recordNamed(selected[1], "FB-T-203");
  EXPECT_EQ(valueOf(before, "RevDes"), "Load calculation");
  EXPECT_EQ(valueOf(after, "RevDes"), "Load calculation (Eurocode 1)");
  EXPECT_EQ(valueOf(after, "TaskPriority"), json({{"Long", 700}}));
}

}  // namespace
}  // namespace marlowick
